#pragma once

class BaseLog;

// The library's log, null when it could not be opened or outside
// attach..detach. The library entry (dll/Library.cpp) owns it and sets it
// here, so every layer can write to it without depending on the entry.
BaseLog* LibraryLog();
void SetLibraryLog(BaseLog* log);
