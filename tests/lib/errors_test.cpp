// What the platform raises is reported and the program goes on.
#include "FailingHandlers.h"
#include "ProgramFixture.h"

namespace {

class ErrorsTest : public ProgramTest {};

TEST_F(ErrorsTest, NoTimerLeavesTheClickUndone) {
  Click();
  Ticks(10);
  Click();
  headless::SetTimersAvailable(false);
  Ticks(3);
  Form1->Button1->Left = 77;
  O = 12;

  Click();
  EXPECT_EQ(headless::Errors(), std::vector<std::string>{"No timers available"});
  EXPECT_FALSE(Form1->Timer1->Enabled);
  EXPECT_EQ(Form1->Button1->Left, 77) << "the click went on past the failure";
  EXPECT_EQ(O, 12);

  headless::SetTimersAvailable(true);
  Click();
  Ticks(1);
  EXPECT_EQ(Button(), (widgetset::Bounds{5, 5, 55, 55}));
}

TEST_F(ErrorsTest, WhatIsNotAStandardExceptionIsReportedAsAnUnknownError) {
  Form1->Button1->OnClick = [](TObject*) { throw 42; };
  testing::internal::CaptureStderr();
  Click();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "program: Unknown error\n");
  EXPECT_EQ(headless::Errors(), std::vector<std::string>{"Unknown error"});
}

TEST_F(ErrorsTest, AnErrorInEitherHandlerIsReportedAndTheProgramGoesOn) {
  Form1->Button1->OnClick = [](TObject*) { throw Exception("click failed"); };
  Click();
  Form1->Button1->OnClick = [](TObject* sender) { Form1->Button1Click(sender); };
  Click();
  Form1->Timer1->OnTimer = [](TObject*) { throw Exception("tick failed"); };
  Ticks(2);
  EXPECT_EQ(headless::Errors(), (std::vector<std::string>{"click failed", "tick failed", "tick failed"}));
  EXPECT_TRUE(Form1->Timer1->Enabled);
}

// A handler that fails on every tick opens one box. Behind it ticks are
// dropped and a failing click is reported on standard error only; once the
// box is dismissed the ticks go on and the next failure opens a box again.
TEST_F(ErrorsTest, OneErrorBoxAtATimeAndNoErrorIsLost) {
  int ticks = 0;
  FailOnEveryTickAndClick(ticks);
  Form1->Timer1->Enabled = true;
  int boxes = 0;
  headless::WhileErrorShown([&](const std::string& message) {
    ++boxes;
    EXPECT_EQ(message, "tick failed");
    const int before = ticks;
    Ticks(20);
    EXPECT_EQ(ticks, before) << "a tick ran behind the box";
    Click();
    EXPECT_EQ(headless::Errors().size(), static_cast<std::size_t>(boxes)) << "a second box opened";
  });
  testing::internal::CaptureStderr();

  Ticks(1);
  EXPECT_EQ(boxes, 1);
  const std::int64_t dismissed = headless::Now();
  Ticks(1);
  headless::WhileErrorShown({});

  EXPECT_EQ(boxes, 2) << "no box after the first was dismissed";
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(headless::Now(), dismissed + 50 + 20 * 50) << "time ran backwards after a box";
  EXPECT_EQ(headless::Errors(), (std::vector<std::string>{"tick failed", "tick failed"}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "program: tick failed\nprogram: click failed\nprogram: tick failed\nprogram: click failed\n");
  EXPECT_TRUE(Form1->Timer1->Enabled);
}

}  // namespace
