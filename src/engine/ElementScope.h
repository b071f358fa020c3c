#pragma once
#include "engine/ElementTrigger.h"

// One element operation. Elements are guarded by the engine lock (see
// RunProfile); the scope only marks the element busy, so that a cross-element
// call that comes back round to an element whose operation is still on the
// stack is skipped instead of re-entering it halfway through.
class ElementTrigger::Scope {
public:
    explicit Scope(ElementTrigger& e) : e_(e) {
        if (e_.busy) return;
        e_.busy = true;
        open_ = true;
    }
    ~Scope() {
        if (open_) e_.busy = false;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    explicit operator bool() const { return open_; }

private:
    ElementTrigger& e_;
    bool open_ = false;
};
