// The soak's end check of pressed keys and buttons: a press at the target
// counts as let go only when an up of the same key follows it, at the
// target or at the host's window that took the front meanwhile, or, for a
// key, when the window that took the press lost the keyboard focus after it.
#include <gtest/gtest.h>

#include "SoakPairs.h"

namespace {
InputMessage At(unsigned long ms, const char* what, bool down, bool atTarget = true) {
    return {ms, what, down, atTarget};
}
InputMessage FocusLost(unsigned long ms, bool atTarget = true) { return {ms, kFocusLost, false, atTarget}; }
}  // namespace

TEST(SoakPairs, EachCaseCountsItsPairsAndNamesWhatStayedDown) {
    struct Row {
        const char* name;
        std::vector<InputMessage> messages;
        unsigned long paired;
        size_t unpaired;
    };
    const Row rows[] = {
        {"down then up at the target", {At(10, "key 41", true), At(20, "key 41", false)}, 1, 0},
        {"the up reached the host's window", {At(10, "key 41", true), At(20, "key 41", false, false)}, 1, 0},
        {"down and up in the same millisecond", {At(10, "key 41", true), At(10, "key 41", false)}, 1, 0},
        {"an up before the down does not release it", {At(5, "key 41", false), At(10, "key 41", true)}, 0, 1},
        {"another key's up does not release it", {At(10, "key 41", true), At(20, "key 42", false)}, 0, 1},
        {"a second press after the last up stays down",
         {At(10, "key 41", true), At(20, "key 41", false), At(30, "key 41", true)}, 1, 1},
        {"a button and a key of the same time",
         {At(10, "button left", true), At(10, "key 10", true), At(11, "key 10", false), At(12, "button left", false)},
         2, 0},
        {"presses at the host's window are not the target's", {At(10, "key 41", true, false), At(20, "key 41", false)},
         0, 0},
        {"a press that never came up at the host's window",
         {At(10, "key 41", true, false)}, 0, 1},
        // The up of a key reaches the window in front, or none while the
        // front is changing hands: a window that lost the focus gets none.
        {"the target lost the focus after the down", {At(10, "key 41", true), FocusLost(12)}, 1, 0},
        {"a focus loss in the same millisecond", {At(10, "key 41", true), FocusLost(10)}, 1, 0},
        {"a focus loss before the down does not release it", {FocusLost(5), At(10, "key 41", true)}, 0, 1},
        {"the host's window losing the focus does not release the target's key",
         {At(10, "key 41", true), FocusLost(12, false)}, 0, 1},
        {"the host's window's key let go by its focus loss", {At(10, "key 41", true, false), FocusLost(12, false)}, 0, 0},
        {"a focus loss lets no mouse button go: its up goes to the window under the pointer",
         {At(10, "button left", true), FocusLost(12)}, 0, 1},
        {"a press after the focus came back needs its own up",
         {At(10, "key 41", true), FocusLost(12), At(30, "key 41", true)}, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PairResult result = PairUp(r.messages);
        EXPECT_EQ(result.paired, r.paired);
        EXPECT_EQ(result.unpaired.size(), r.unpaired);
    }
}

TEST(SoakPairs, AnUnpairedPressIsNamedOnceWithWhereItArrived) {
    PairResult result = PairUp({At(10, "key 53", true), At(15, "key 53", true), At(40, "button x1", true, false)});
    ASSERT_EQ(result.unpaired.size(), 2u);
    EXPECT_EQ(result.unpaired[0], "key 53 at 10 ms (target)");
    EXPECT_EQ(result.unpaired[1], "button x1 at 40 ms (host window)");
}
