// The animation cycle, tick by tick on the virtual clock.
#include "ProgramFixture.h"

namespace {

struct AfterTicks {
  int ticks;  // ticks since the click that started the timer
  widgetset::Bounds bounds;
  int counter;
};

// The first rows are the ticks with O = 0, 47, 48, 143, 144, 383, 384 and
// the one after; the rest are the ends of the phases.
const AfterTicks kCycle[] = {
    {1, {5, 5, 55, 55}, 1},        {48, {5, 5, 290, 290}, 48},   {49, {10, 5, 285, 285}, 49},
    {144, {5, 5, 290, 290}, 144},  {145, {10, 10, 285, 285}, 145}, {facts::kCycleTicks - 1, Home, facts::kCycleTicks - 1},
    {facts::kCycleTicks, Home, 0},  {facts::kCycleTicks + 1, {5, 5, 55, 55}, 1},       {96, {245, 5, 50, 50}, 96},
    {192, {245, 245, 50, 50}, 192}, {240, {5, 5, 290, 290}, 240}, {288, {5, 245, 50, 50}, 288},
    {336, {5, 5, 290, 290}, 336},  {facts::kCycleTicks + 96, {245, 5, 50, 50}, 96},
};

class CycleTest : public ProgramTest {};

TEST_F(CycleTest, StartsAtHomeWithTheDesignedWindow) {
  EXPECT_EQ(Button(), Home);
  EXPECT_EQ(Client(), ClientArea);
  EXPECT_EQ(headless::ScreenBounds(*Form1), Designed);
  EXPECT_FALSE(Form1->Timer1->Enabled);
  Ticks(100);
  EXPECT_EQ(Button(), Home);
  EXPECT_EQ(O, 0);
}

TEST_F(CycleTest, BoundsAfterEachNamedTick) {
  for (const AfterTicks& row : kCycle) {
    SCOPED_TRACE("after " + std::to_string(row.ticks) + " ticks");
    SetUp();
    Click();
    Ticks(row.ticks);
    EXPECT_EQ(Button(), row.bounds);
    EXPECT_EQ(O, row.counter);
    EXPECT_EQ(ExpectedAfter(row.ticks), row.bounds) << "the model used by the other tests disagrees";
  }
}

// The designed button is always square, so here it is made taller at the
// start of each phase: a tick must move each side by the phase's own step.
TEST_F(CycleTest, EachTickMovesEachSideOnItsOwn) {
  int start = 0;
  for (const Phase& s : kPhases) {
    SCOPED_TRACE("the phase from tick " + std::to_string(start));
    SetUp();
    Click();
    Ticks(start);
    Form1->Button1->Height = Form1->Button1->Height + 30;
    const widgetset::Bounds b = Button();
    Ticks(1);
    EXPECT_EQ(Button(), (widgetset::Bounds{b.Left + s.left, b.Top + s.top, b.Width + s.size, b.Height + s.size}));
    start += s.ticks;
  }
}

TEST_F(CycleTest, FirstTickComesOneIntervalAfterTheClick) {
  Click();
  headless::Advance(49);
  EXPECT_EQ(Button(), Home);
  headless::Advance(1);
  EXPECT_EQ(Button(), (widgetset::Bounds{5, 5, 55, 55}));
}

TEST_F(CycleTest, RunsOnWhateverTheWindowSize) {
  Click();
  headless::Resize(*Form1, 120, 80);
  Ticks(96);
  EXPECT_EQ(Button(), (widgetset::Bounds{245, 5, 50, 50}));
  EXPECT_EQ(Client(), (widgetset::Bounds{0, 0, 120, 80}));
}

}  // namespace
