// Start, stop and reset by clicking the button.
#include "ProgramFixture.h"

namespace {

class ClickTest : public ProgramTest {};

TEST_F(ClickTest, StopsAndResetsAtAnyMoment) {
  // After 384 ticks the button is already back at Home while O is still 384, so for that count
  // only the check of O shows the reset.
  for (int ticks : {1, 47, 48, 96, 200, 383, 384}) {
    SCOPED_TRACE("stopped after " + std::to_string(ticks) + " ticks");
    // Each count needs a freshly started program, because the loop runs inside one test.
    SetUp();
    Click();
    Ticks(ticks);
    Click();
    EXPECT_FALSE(Form1->Timer1->Enabled);
    EXPECT_EQ(headless::RunningTimers(), 0);
    EXPECT_EQ(Button(), Home);
    EXPECT_EQ(Client(), ClientArea);
    EXPECT_EQ(O, 0);
    // A timer that survived the stop would show in O: 1000 ticks over a cycle of 385 leave it at
    // 230.
    Ticks(1000);
    EXPECT_EQ(Button(), Home) << "a tick arrived after the stop";
    EXPECT_EQ(O, 0);
  }
}

TEST_F(ClickTest, StopThenStartBeginsTheCycleAgain) {
  Click();
  Ticks(100);
  Click();
  Click();
  EXPECT_TRUE(Form1->Timer1->Enabled);
  // Had the second start kept the old count, this tick would make O 101.
  Ticks(1);
  EXPECT_EQ(Button(), (widgetset::Bounds{5, 5, 55, 55}));
  EXPECT_EQ(O, 1);
}

TEST_F(ClickTest, AnywhereOnTheGrownButtonStopsIt) {
  Click();
  Ticks(48);
  ASSERT_EQ(Button(), (widgetset::Bounds{5, 5, 290, 290}));
  // The button spans 5 to 295 on both axes, so 294 is the last position inside it and far outside
  // the button at Home.
  EXPECT_TRUE(headless::ClickAt(*Form1, 294, 294));
  EXPECT_FALSE(Form1->Timer1->Enabled);
  EXPECT_EQ(Button(), Home);
}

TEST_F(ClickTest, MissingTheButtonDoesNothing) {
  EXPECT_FALSE(headless::ClickAt(*Form1, 100, 100));
  EXPECT_FALSE(Form1->Timer1->Enabled);
}

TEST_F(ClickTest, SpaceOnTheFocusedButtonClicksIt) {
  ASSERT_TRUE(headless::PressSpace(*Form1));
  EXPECT_TRUE(Form1->Timer1->Enabled);
  Ticks(10);
  ASSERT_TRUE(headless::PressSpace(*Form1));
  EXPECT_FALSE(Form1->Timer1->Enabled);
  EXPECT_EQ(Button(), Home);
}

TEST_F(ClickTest, RestoresTheWindowSizeAfterTheUserResizedIt) {
  headless::Resize(*Form1, 640, 480);
  EXPECT_EQ(Client(), (widgetset::Bounds{0, 0, 640, 480}));
  // This click starts the timer, so the designed size comes back on a start and not only on a
  // stop.
  Click();
  EXPECT_EQ(Client(), ClientArea);
  EXPECT_EQ(headless::ScreenBounds(*Form1).Width, facts::kWidth);
  EXPECT_EQ(headless::ScreenBounds(*Form1).Height, facts::kHeight);
}

}  // namespace
