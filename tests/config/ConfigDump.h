#pragma once
// The whole configuration of an engine as text, for comparing it before and
// after a call: profiles with their pages and functions, process bindings,
// joystick assignments with remaps and pair sources, and the engine flags the
// configuration and control calls set. Read under the engine's lock.
#include <ostream>
#include <string>
#include <vector>

class OrvMain;

struct ConfigDump {
    std::string flags;
    std::string profiles;
    std::string bindings;
    std::vector<std::string> assignments;  // one per record

    bool operator==(const ConfigDump& o) const {
        return flags == o.flags && profiles == o.profiles && bindings == o.bindings && assignments == o.assignments;
    }
    bool operator!=(const ConfigDump& o) const { return !(*this == o); }
    std::string Text() const;
};

ConfigDump DumpConfig(OrvMain& engine);

// gtest prints a dump in full when a comparison fails.
inline void PrintTo(const ConfigDump& d, std::ostream* os) { *os << "\n" << d.Text(); }
