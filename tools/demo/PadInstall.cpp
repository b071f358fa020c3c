#include "PadInstall.h"

#include <cstdio>
#include <vector>

#include "orvane/OrvaneRun.h"

const wchar_t* const kPadFileNames[3] = {L"xinput1_3.dll", L"xinput1_4.dll", L"xinput9_1_0.dll"};

namespace {
std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".\\") : path.substr(0, slash + 1);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    return value;
}

bool HasOrvanePadVersion(const std::wstring& path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data())) return false;
    return VersionString(info, L"CompanyName") == L"Orvane" && VersionString(info, L"InternalName") == L"OrvanePad";
}

// The engine's own probe of a program's or library's bitness, loaded once
// for every image a switch judges.
class ImageJudge {
public:
    explicit ImageJudge(const std::wstring& hostFolder)
        : dll_(LoadLibraryW((hostFolder + L"OrvaneRun.dll").c_str())),
          judge_(dll_ ? reinterpret_cast<decltype(&API_JudgeX64Exe)>(
                            reinterpret_cast<void*>(GetProcAddress(dll_, "API_JudgeX64Exe")))
                      : nullptr) {}
    ~ImageJudge() {
        if (dll_) FreeLibrary(dll_);
    }
    ImageJudge(const ImageJudge&) = delete;
    ImageJudge& operator=(const ImageJudge&) = delete;

    bool operator()(const std::wstring& image, bool& isX64) const {
        ORV_BOOL x64 = 0;
        bool ok = judge_ && judge_(image.c_str(), &x64);
        isX64 = x64 != 0;
        return ok;
    }

private:
    HMODULE dll_;
    decltype(&API_JudgeX64Exe) judge_;
};

// The proxy of that bitness: beside the host as the package lays it out
// (bin/OrvanePad.dll, bin/x64/OrvanePad.dll), or up from a build tree's
// host folder (bin/e2e, bin/x64/e2e). A place alone does not tell the
// bitness (a 64-bit host's folder has the 64-bit proxy where a 32-bit one
// has the 32-bit proxy), so each candidate is judged as the game was.
std::wstring ProxyFor(const std::wstring& hostFolder, const ImageJudge& judge, bool isX64) {
    for (const std::wstring& folder : {hostFolder, hostFolder + L"..\\", hostFolder + L"..\\..\\"}) {
        for (const wchar_t* file : {L"OrvanePad.dll", L"x64\\OrvanePad.dll"}) {
            bool candidateX64 = false;
            const std::wstring path = folder + file;
            if (IsOrvanePad(path) && judge(path, candidateX64) && candidateX64 == isX64) return path;
        }
    }
    return {};
}
}  // namespace


bool IsOrvanePad(const std::wstring& path) {
    if (!Exists(path)) return false;
    // The version query maps the file through the loader, which may answer
    // for a file named like a system DLL with that DLL (Wine does): a copy
    // under a neutral name is asked instead.
    wchar_t tempFolder[MAX_PATH] = {};
    wchar_t probe[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, tempFolder) || !GetTempFileNameW(tempFolder, L"opd", 0, probe)) return false;
    bool pad = CopyFileW(path.c_str(), probe, FALSE) && HasOrvanePadVersion(probe);
    DeleteFileW(probe);
    return pad;
}

int InstallPad(const std::wstring& hostFolder, const std::wstring& game) {
    const ImageJudge judge(hostFolder);
    bool isX64 = false;
    if (!judge(game, isX64)) {
        wprintf(L"%ls is not a Windows program (or OrvaneRun.dll is missing)\n", game.c_str());
        return 1;
    }
    const std::wstring proxy = ProxyFor(hostFolder, judge, isX64);
    if (proxy.empty()) {
        wprintf(L"no %ls OrvanePad.dll beside the host\n", isX64 ? L"64-bit" : L"32-bit");
        return 1;
    }
    const std::wstring folder = FolderOf(game);
    // All names are checked before anything is copied: a refusal changes nothing.
    for (const wchar_t* name : kPadFileNames) {
        const std::wstring target = folder + name;
        if (Exists(target) && !IsOrvanePad(target)) {
            wprintf(L"refused: %ls is not an OrvanePad; it stays as it is\n", target.c_str());
            return 1;
        }
    }
    for (const wchar_t* name : kPadFileNames) {
        const std::wstring target = folder + name;
        if (!CopyFileW(proxy.c_str(), target.c_str(), FALSE)) {
            wprintf(L"cannot copy %ls to %ls (error %lu)\n", proxy.c_str(), target.c_str(), GetLastError());
            return 1;
        }
        wprintf(L"installed %ls as %ls\n", proxy.c_str(), target.c_str());
    }
    return 0;
}

int RemovePad(const std::wstring& game) {
    const std::wstring folder = FolderOf(game);
    int result = 0;
    for (const wchar_t* name : kPadFileNames) {
        const std::wstring target = folder + name;
        if (!Exists(target)) continue;
        if (!IsOrvanePad(target)) {
            wprintf(L"kept %ls: it is not an OrvanePad\n", target.c_str());
            continue;
        }
        if (!DeleteFileW(target.c_str())) {
            wprintf(L"cannot remove %ls (error %lu)\n", target.c_str(), GetLastError());
            result = 1;
            continue;
        }
        wprintf(L"removed %ls\n", target.c_str());
    }
    return result;
}
