#include "watch/ShellApi.h"

#include <shellapi.h>
#include <shlwapi.h>

ShellApi& Shell() {
    static ShellApi api{&PathFileExistsW, &ShellExecuteW};
    return api;
}
