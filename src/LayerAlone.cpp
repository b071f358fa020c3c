// The program each folder's library is linked into alone, with every one of
// its objects (src/CMakeLists.txt): it links only while the folder calls
// nothing above it.
int main() { return 0; }
