/* Links OrvaneRun through its import library and calls two exports. */
#include <stdio.h>
#include <wchar.h>

#include <orvane/OrvaneRun.h>

int main(void) {
    wchar_t folder[300] = {0};
    API_GetUserFolder(folder);
    if (wcslen(folder) < 7 || wcscmp(folder + wcslen(folder) - 7, L"\\Orvane") != 0) return 2;
    if (API_GetJoystickCount() != -1) return 3; /* not started: the gate is closed */
    printf("consumer ok\n");
    return 0;
}
