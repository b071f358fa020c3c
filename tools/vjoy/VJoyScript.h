#pragma once
// Scripts of timed controller changes, one step per line:
//
//   # a comment; blank lines are ignored
//   t=<ms> <change> [<change> ...]
//
// <ms> counts from the start of the script and never decreases. Changes:
//   devices=<n>         the number of controllers the next enumeration sees (0..4)
//   dev=<n>             the following changes of this line go to controller n (0..3; default 0)
//   button <n> down     button 1..32 pressed (also "up")
//   x=<v> y= z= rx= ry= rz= slider0= slider1=
//                       an axis at physical position -1000..1000 (0 centre; positive x is
//                       right, positive y is down)
//   pov<h>=<v>          hat 0..3 at <v> hundredths of a degree (0..35999, 0 up, 9000 right),
//                       or "centre" (also -1)
//   centre              every axis, hat and button of the controller at rest
//   unplug, plug        the controller drops out (its reads fail) or comes back unacquired
//
// Example:  t=0 button 1 down   /   t=300 x=1000 y=-500   /   t=600 pov0=9000   /   t=900 button 1 up
#include <cstdint>
#include <string>
#include <vector>

class VJoyDriver;

struct VJoyChange {
    enum Kind { kDevices, kButton, kAxis, kPov, kCentre, kPlug };
    Kind kind;
    int device;  // 0..3; unused for kDevices
    int index;   // button 1..32, axis 0..7, hat 0..3
    int32_t value;  // count, 0/1 for a button or plugged, position, hat value
};

struct VJoyStep {
    uint32_t timeMs;
    std::vector<VJoyChange> changes;
};

// Parses a whole script; on failure `error` names the line and the fault.
bool ParseVJoyScript(const std::string& text, std::vector<VJoyStep>& steps, std::string& error);
bool ApplyVJoyStep(VJoyDriver& driver, const VJoyStep& step);
// Plays the steps at their times from now, sleeping in between.
bool PlayVJoyScript(VJoyDriver& driver, const std::vector<VJoyStep>& steps);
