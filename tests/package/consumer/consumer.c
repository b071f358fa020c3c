/* Links OrvaneRun through its import library, calls two exports and
 * registers a callback as the host guide shows, under a name of its own. */
#include <stdio.h>
#include <wchar.h>

#include <orvane/OrvaneRun.h>

static int32_t ORV_CALLBACK HostOnStatus(const wchar_t* text) {
    return wcscmp(text, L"consumer") == 0 ? 7 : 1;
}

int main(void) {
    wchar_t folder[300] = {0};
    API_GetUserFolder(folder);
    if (wcslen(folder) < 7 || wcscmp(folder + wcslen(folder) - 7, L"\\Orvane") != 0) return 2;
    if (API_GetJoystickCount() != -1) return 3; /* not started: the gate is closed */
    SetCBOnStatus(HostOnStatus);
    if (OnStatus(L"consumer") != 7) return 4; /* the trampoline reaches the host's callback */
    printf("consumer ok\n");
    return 0;
}
