#pragma once
#include "engine/ElementTrigger.h"
#include "engine/RunProfile.h"

// One element operation. Elements are guarded by the engine lock (see
// RunProfile); the scope marks the element busy, so that a cross-element
// call that comes back round to it waits instead of re-entering it halfway
// through, and delivers the calls that waited once the outermost operation
// ends.
class ElementTrigger::Scope {
public:
    explicit Scope(ElementTrigger& e) : e_(e) {
        if (e_.busy) return;
        e_.busy = true;
        open_ = true;
    }
    // Passes on what a delivered call throws (a test's host may throw once
    // to stop a runaway step). Nothing here asks whether an exception is
    // under way: that query makes the thread runtime keep a record of the
    // thread, which a library unloaded on it would leak.
    ~Scope() noexcept(false) {
        if (!open_) return;
        e_.busy = false;
        e_.engine->DeliverDeferred();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    explicit operator bool() const { return open_; }

private:
    ElementTrigger& e_;
    bool open_ = false;
};
