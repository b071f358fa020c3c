#include "VJoyScript.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "VJoyDriver.h"
#include "VJoySection.h"

namespace {
const char* const kAxisNames[kVJoyAxisCount] = {"x", "y", "z", "rx", "ry", "rz", "slider0", "slider1"};

// A whole decimal integer (optionally signed) in [lo, hi].
bool ParseInt(const std::string& s, long lo, long hi, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseLine(const std::string& line, VJoyStep& step, std::string& error) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    long t;
    if (word.compare(0, 2, "t=") != 0 || !ParseInt(word.substr(2), 0, 0x7FFFFFFF, t)) {
        error = "expected t=<ms> first";
        return false;
    }
    step.timeMs = static_cast<uint32_t>(t);
    int device = 0;
    while (in >> word) {
        std::string key = word, value;
        size_t eq = word.find('=');
        if (eq != std::string::npos) {
            key = word.substr(0, eq);
            value = word.substr(eq + 1);
        }
        long v;
        if (key == "button" && eq == std::string::npos) {
            std::string number, state;
            if (!(in >> number >> state) || !ParseInt(number, 1, kVJoyButtonCount, v) ||
                (state != "down" && state != "up")) {
                error = "expected button <1..32> down|up";
                return false;
            }
            step.changes.push_back({VJoyChange::kButton, device, static_cast<int>(v), state == "down" ? 1 : 0});
            continue;
        }
        if (key == "centre" && eq == std::string::npos) {
            step.changes.push_back({VJoyChange::kCentre, device, 0, 0});
            continue;
        }
        if ((key == "unplug" || key == "plug") && eq == std::string::npos) {
            step.changes.push_back({VJoyChange::kPlug, device, 0, key == "plug" ? 1 : 0});
            continue;
        }
        if (eq == std::string::npos) {
            error = "unknown change '" + word + "'";
            return false;
        }
        if (key == "dev") {
            if (!ParseInt(value, 0, kVJoyMaxDevices - 1, v)) {
                error = "dev takes 0..3";
                return false;
            }
            device = static_cast<int>(v);
            continue;
        }
        if (key == "devices") {
            if (!ParseInt(value, 0, kVJoyMaxDevices, v)) {
                error = "devices takes 0..4";
                return false;
            }
            step.changes.push_back({VJoyChange::kDevices, 0, 0, static_cast<int32_t>(v)});
            continue;
        }
        if (key.size() == 4 && key.compare(0, 3, "pov") == 0 && key[3] >= '0' && key[3] < '0' + kVJoyPovCount) {
            int32_t pov;
            if (value == "centre" || value == "-1") pov = static_cast<int32_t>(kVJoyPovCentred);
            else if (ParseInt(value, 0, 35999, v)) pov = static_cast<int32_t>(v);
            else {
                error = "a hat takes 0..35999 or centre";
                return false;
            }
            step.changes.push_back({VJoyChange::kPov, device, key[3] - '0', pov});
            continue;
        }
        int axis = -1;
        for (int a = 0; a < kVJoyAxisCount; ++a)
            if (key == kAxisNames[a]) axis = a;
        if (axis < 0) {
            error = "unknown change '" + word + "'";
            return false;
        }
        if (!ParseInt(value, kVJoyAxisMin, kVJoyAxisMax, v)) {
            error = "an axis takes -1000..1000";
            return false;
        }
        step.changes.push_back({VJoyChange::kAxis, device, axis, static_cast<int32_t>(v)});
    }
    if (step.changes.empty()) {
        error = "no change";
        return false;
    }
    return true;
}
}  // namespace

bool ParseVJoyScript(const std::string& text, std::vector<VJoyStep>& steps, std::string& error) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        VJoyStep step;
        std::string why;
        if (!ParseLine(line, step, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (!steps.empty() && step.timeMs < steps.back().timeMs) {
            error = "line " + std::to_string(number) + ": time goes back";
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

bool ApplyVJoyStep(VJoyDriver& driver, const VJoyStep& step) {
    bool ok = true;
    for (const VJoyChange& c : step.changes) {
        switch (c.kind) {
        case VJoyChange::kDevices: ok = driver.SetDeviceCount(c.value) && ok; break;
        case VJoyChange::kButton: ok = driver.SetButton(c.device, c.index, c.value != 0) && ok; break;
        case VJoyChange::kAxis: ok = driver.SetAxis(c.device, c.index, c.value) && ok; break;
        case VJoyChange::kPov: ok = driver.SetPov(c.device, c.index, static_cast<uint32_t>(c.value)) && ok; break;
        case VJoyChange::kCentre: ok = driver.Centre(c.device) && ok; break;
        case VJoyChange::kPlug: ok = driver.SetPlugged(c.device, c.value != 0) && ok; break;
        }
    }
    return ok;
}

bool PlayVJoyScript(VJoyDriver& driver, const std::vector<VJoyStep>& steps) {
    DWORD start = GetTickCount();
    bool ok = true;
    for (const VJoyStep& step : steps) {
        for (;;) {
            DWORD elapsed = GetTickCount() - start;
            if (elapsed >= step.timeMs) break;
            Sleep(step.timeMs - elapsed < 10 ? step.timeMs - elapsed : 10);
        }
        ok = ApplyVJoyStep(driver, step) && ok;
    }
    return ok;
}
