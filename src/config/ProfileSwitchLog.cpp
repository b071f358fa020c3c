#include "config/ProfileSwitchLog.h"

#include "config/Records.h"
#include "log/EngineLog.h"

void LogProfileSwitch(const Profile* profile, const wchar_t* cause, const wchar_t* binding, const wchar_t* program) {
    if (!profile) {
        EngineLog(L"profile none cause=%s", cause);
        return;
    }
    const wchar_t* q = L"\"";
    EngineLog(L"profile name=\"%s\" cause=%s%s%s%s%s%s%s", profile->name.c_str(), cause,
              binding ? L" binding=\"" : L"", binding ? binding : L"", binding ? q : L"",
              program ? L" program=\"" : L"", program ? program : L"", program ? q : L"");
}
