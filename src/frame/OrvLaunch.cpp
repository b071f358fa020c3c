// The launch special action of the mapping engine.
#include "frame/OrvMain.h"

bool OrvMain::LaunchProgram(uint32_t launchCode) {
    ProcessBinding* binding = nullptr;
    for (const auto& b : config.processBindings)
        if (b->launchCode == launchCode) {
            binding = b.get();
            break;
        }
    // A code without a binding launches nothing; the action still fired.
    if (!binding) return true;
    if (preview) {
        ReportLaunch(binding->displayName);
    } else if (engineRunning) {
        // Call point: booter.Enqueue(binding->programPath) - the program
        // launcher starts it on its own thread when the file exists.
    }
    return true;
}
