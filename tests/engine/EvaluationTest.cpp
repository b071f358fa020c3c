#include "EngineHarness.h"

using namespace harness;

namespace {

class Evaluation : public EngineTest {};

TEST_F(Evaluation, ButtonPressStartsAndReleaseStopsTheKeys) {
    build.AddKeys(build.AddPage(L"main"), Button(3), Act::Keys(), {"AB"});
    ASSERT_TRUE(Load());
    Press(3);
    EXPECT_EQ(host.Take(), Log({"keys AB"}));
    Hold();
    Tick(3);
    EXPECT_EQ(host.Take(), Log());  // held: nothing new
    Release(3);
    EXPECT_EQ(host.Take(), Log({"stop AB"}));
    EXPECT_TRUE(host.Playing().empty());
}

TEST_F(Evaluation, JoystickIdsOutsideThePadGroupsAreIgnored) {
    build.AddKeys(build.AddPage(L"main"), Button(1), Act::Keys(), {"A"});
    build.AddKeys(build.PageAt(0), trigger::kAxisX | trigger::kPositive, Act::Keys(), {"X"});
    ASSERT_TRUE(Load());
    for (int32_t joyId : {7, -2, 4}) {
        SCOPED_TRACE(joyId);
        Press(1, joyId);
        engine.OnXYZRot(joyId, 800, 0, 0, 0, 0, 0);
        Tick(2);
        Release(1, joyId);
        EXPECT_EQ(host.Take(), Log());
        EXPECT_FALSE(engine.Find(Button(1))->GroupState(-1).active);
    }
    // The valid IDs -1 and 3 do reach it (both share the one group here).
    for (int32_t joyId : {-1, 3}) {
        SCOPED_TRACE(joyId);
        Press(1, joyId);
        Release(1, joyId);
        EXPECT_EQ(host.Take(), Log({"keys A", "stop A"}));
    }
}

TEST_F(Evaluation, ButtonsAboveTwentyFourNeverTrigger) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, 25 * 0x10000u, Act::Keys(), {"Z"});
    build.AddKeys(page, 1 * 0x1000000u, Act::Keys(), {"Y"});  // bound, but no evaluator takes it
    ASSERT_TRUE(Load());
    Press(25);
    Press(32);
    Press(1);
    EXPECT_EQ(host.Take(), Log());
}

TEST_F(Evaluation, AxisHalvesPressOnTheirOwnSide) {
    Page& page = build.AddPage(L"main");
    build.AddKeys(page, trigger::kAxisZ | trigger::kPositive, Act::Keys(), {"P"});
    build.AddKeys(page, trigger::kAxisZ | trigger::kNegative, Act::Keys(), {"N"});
    ASSERT_TRUE(Load());
    const struct {
        int32_t z;
        Log want;
    } rows[] = {
        {0, {}},
        {1, {"keys P"}},
        {1, {}},                 // same value: the running output stays
        {600, {"keys P"}},       // a new value refreshes it
        {0, {"stop P"}},
        {-1, {"keys N"}},
        {700, {"keys P", "stop N"}},  // straight across, in class-list order: positive, negative
        {0, {"stop P"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.z);
        engine.OnXYZRot(0, 0, 0, r.z, 0, 0, 0);
        EXPECT_EQ(host.Take(), r.want);
    }
}

TEST_F(Evaluation, HatsFourWayAndEightWay) {
    PageWords eight{static_cast<uint32_t>(-1), 0, 0, 1, 0, 0, 0};
    Page& four = build.AddPage(L"four");
    Page& eightPage = build.AddPage(L"eight", eight);
    const char* names[8] = {"U", "1", "R", "3", "D", "5", "L", "7"};  // sub-index 3..10
    for (Page* page : {&four, &eightPage})
        for (uint32_t sub = 3; sub <= 10; ++sub) build.AddKeys(*page, trigger::kHat0 | sub, Act::Keys(), {names[sub - 3]});
    const struct {
        const char* page;
        uint32_t dirs;
        std::multiset<std::string> playing;
    } rows[] = {
        {"four", 9, {"U", "R"}},  // up-right: up and right
        {"four", 1, {"U"}},
        {"four", 6, {"D", "L"}},
        {"four", 0, {}},
        {"eight", 9, {"1"}},  // up-right: only the diagonal
        {"eight", 1, {"U"}},
        {"eight", 6, {"5"}},
        {"eight", 3, {}},     // no exact direction
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.page << " dirs " << r.dirs);
        build.profile->startPage = std::wstring(r.page, r.page + strlen(r.page));
        engine.Disarm();
        ASSERT_TRUE(Load());
        engine.OnPov(0, r.dirs, 0, 0, 0, 1000, 0, 0, 0);
        EXPECT_EQ(host.Playing(), r.playing);
        engine.OnPov(0, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(host.Playing().empty());
    }
}

// Stick directions by angle: sectors of 90/45 degrees, only the four main
// ones without diagonals, only diagonals in the diagonal mode.
TEST_F(Evaluation, StickSectorsAndDiagonals) {
    const char* names[8] = {"U", "1", "R", "3", "D", "5", "L", "7"};
    auto addPage = [&](const wchar_t* name, uint32_t pairWord) {
        Page& page = build.AddPage(name, PageWords{static_cast<uint32_t>(-1), pairWord, 0, 0, 0, 0, 0});
        for (uint32_t sub = 3; sub <= 10; ++sub) build.AddKeys(page, trigger::kPair0 | sub, Act::Keys(), {names[sub - 3]});
    };
    addPage(L"eight", PairWord(1, 90, 45));      // W1 900, W2 450: eight 45-degree sectors
    addPage(L"four", PairWord(7, 90, 0));        // sector-wide, no diagonals
    addPage(L"diagonal", PairWord(3, 90, 0));    // quadrants between the axes
    addPage(L"wide", PairWord(3, 110, 0));
    const struct {
        const wchar_t* page;
        int32_t angle;
        const char* want;  // "" none
    } rows[] = {
        {L"eight", 0, "R"},      {L"eight", 225, "R"},     {L"eight", 226, "3"},  {L"eight", 900, "D"},
        {L"eight", -900, "U"},   {L"eight", 1800, "L"},    {L"eight", -1800, "L"}, {L"eight", -1125, "7"},
        {L"eight", -1124, "U"},  {L"eight", 1350, "5"},    {L"four", 449, "R"},   {L"four", 450, "R"},
        {L"four", 451, "D"},     {L"four", -1349, "U"},    {L"four", -1350, "L"}, {L"diagonal", 450, "3"},
        {L"diagonal", -450, "1"}, {L"diagonal", 0, "1"},   {L"diagonal", 1, "3"}, {L"diagonal", 1800, "5"},
        {L"diagonal", -1799, "7"},
        // W1 1100: D = 100 moves every boundary by 100 the same way round.
        {L"wide", -750, "1"},     {L"wide", -50, "3"},      {L"wide", 950, "3"},   {L"wide", 1050, "5"},
        {L"wide", 1750, "7"},     {L"wide", -850, "7"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.angle);
        build.profile->startPage = r.page;
        engine.Disarm();
        ASSERT_TRUE(Load());
        engine.OnPair(0, 500, 0, 0, 0, r.angle, 0, 800, 0, 0, 0);
        std::multiset<std::string> want;
        if (*r.want) want.insert(r.want);
        EXPECT_EQ(host.Playing(), want);
        engine.OnPair(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_TRUE(host.Playing().empty());
    }
}

TEST_F(Evaluation, AStickUsedAsAPairSilencesItsAxisFunctions) {
    const uint32_t pairOn = PairWord(1, 90, 45);
    Page& page = build.AddPage(L"main", PageWords{static_cast<uint32_t>(-1), pairOn, 0, 0, 0, 0, 0});
    build.AddKeys(page, trigger::kAxisX | trigger::kPositive, Act::Keys(), {"X"});
    build.AddKeys(page, trigger::kAxisRx | trigger::kPositive, Act::Keys(), {"Q"});  // pair 1 stays axes
    build.AddKeys(page, trigger::kPair0 | trigger::kRight, Act::Keys(), {"R"});
    build.AddKeys(page, trigger::kPair1 | trigger::kRight, Act::Keys(), {"S"});    // pair 1 is off
    ASSERT_TRUE(Load());
    engine.OnXYZRot(0, 900, 0, 0, 900, 0, 0);
    EXPECT_EQ(host.Take(), Log({"keys Q"}));
    engine.OnPair(0, 900, 0, 900, 0, 0, 0, 900, 0, 0, 900);
    EXPECT_EQ(host.Take(), Log({"keys R"}));
}

TEST_F(Evaluation, ASecondJoystickWithTheSameIdIsIgnoredWhileTheFirstHolds) {
    build.AddKeys(build.AddPage(L"main"), trigger::kAxisY | trigger::kPositive, Act::Keys(), {"D"});
    ASSERT_TRUE(Load());
    // Joystick ID -1 and 2 share the group; the first press owns it.
    engine.OnXYZRot(-1, 0, 700, 0, 0, 0, 0);
    engine.OnXYZRot(2, 0, 900, 0, 0, 0, 0);
    engine.OnXYZRot(2, 0, 0, 0, 0, 0, 0);  // not its press: no release
    EXPECT_EQ(host.Take(), Log({"keys D"}));
    EXPECT_EQ(engine.Find(trigger::kAxisY | 1)->GroupState(-1).value, 700);
    engine.OnXYZRot(-1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(host.Take(), Log({"stop D"}));
}

TEST_F(Evaluation, ADisarmedEngineIgnoresEvents) {
    build.AddKeys(build.AddPage(L"main"), Button(1), Act::Keys(), {"A"});
    Press(1);
    EXPECT_EQ(host.Take(), Log());  // not loaded yet
    ASSERT_TRUE(Load());
    engine.ReleaseAll();
    Release(1);
    Press(1);
    EXPECT_EQ(host.Take(), Log());
    engine.Rearm();
    Release(1);
    Press(1);
    EXPECT_EQ(host.Take(), Log({"keys A"}));
}

}  // namespace
