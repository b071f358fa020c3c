// The preview report: what is listed, for how long, and when it falls silent.
#include "OutputFixture.h"

namespace {
class OutputReport : public OutputFixture {
protected:
    void SetUp() override { out->SetPreview(true); }
    size_t Send() {
        size_t before = target.Reports().size();
        out->Reporter().SendReport();
        return target.Reports().size() - before;
    }
};

TEST_F(OutputReport, ShortPressLingersThenTwoEmptyReportsThenSilence) {
    ASSERT_TRUE(Keys(0, {'A', VK_SHIFT}));
    Step();
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    Step();
    Step();  // nothing changed: no update
    for (int i = 0; i < 6; ++i) Send();
    auto reports = target.Reports();
    const std::vector<std::vector<uint8_t>> expectedKeys = {
        {VK_SHIFT, 'A'}, {VK_SHIFT, 'A'}, {}, {}};
    ASSERT_EQ(reports.size(), expectedKeys.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "report " << i);
        EXPECT_EQ(reports[i].keys, expectedKeys[i]);
        EXPECT_TRUE(reports[i].buttons.empty());
        const int32_t none[6] = {0, 0, 0, 0, -1, -1};
        for (int v = 0; v < 6; ++v) EXPECT_EQ(reports[i].values[v], none[v]) << "value " << v;
    }
    // A new update wakes the reporter again.
    ASSERT_TRUE(Keys(1, {'B'}));
    Step();
    EXPECT_EQ(Send(), 1u);
    EXPECT_EQ(target.Reports().back().keys, std::vector<uint8_t>{'B'});
}

TEST_F(OutputReport, HeldItemsAndValuesAreListedWhileTheyLast) {
    MouseArgs m;
    m.speedX = 2500;
    m.speedY = 999;  // below one report unit
    m.vWheel = -1999;
    m.absX = 7;
    m.buttons = {false, false, true, false, true};
    ASSERT_TRUE(Mouse(0, m));
    ASSERT_TRUE(Keys(1, {'Z'}));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Step();
        ASSERT_EQ(Send(), 1u);
        const ReportRecord r = target.Reports().back();
        EXPECT_EQ(r.keys, std::vector<uint8_t>{'Z'});
        EXPECT_EQ(r.buttons, (std::vector<uint8_t>{2, 4}));
        const int32_t expected[6] = {2, 0, 0, -1, 7, -1};
        for (int v = 0; v < 6; ++v) EXPECT_EQ(r.values[v], expected[v]) << "value " << v;
    }
    ASSERT_TRUE(out->StopAction(Owner(0), false));
    Step();
    ASSERT_EQ(Send(), 1u);
    const ReportRecord after = target.Reports().back();
    EXPECT_EQ(after.keys, std::vector<uint8_t>{'Z'});
    EXPECT_EQ(after.buttons, (std::vector<uint8_t>{2, 4}));  // still lingering
    EXPECT_EQ(after.values[0], 0);
    EXPECT_EQ(after.values[4], -1);
}

TEST_F(OutputReport, NothingIsReportedOutsidePreview) {
    out->SetPreview(false);
    ASSERT_TRUE(Keys(0, {'A'}));
    Step();
    EXPECT_EQ(Send(), 0u);
    EXPECT_EQ(sys.CallCount(), 1u);
}
}  // namespace
