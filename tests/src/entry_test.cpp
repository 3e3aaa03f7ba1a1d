// The program's entry runs the whole program through the loop, and ends it
// when the window system cannot be reached.
#include "ProgramFixture.h"

int ZhmiMain();

namespace {

TEST(EntryTest, RunsTheProgramUntilTheWindowIsClosed) {
  RestartApplication();
  bool looped = false;
  headless::OnRun([&] {
    looped = true;
    ASSERT_NE(Form1, nullptr);
    EXPECT_TRUE(headless::IsShown(*Form1));
    EXPECT_EQ(headless::ScreenCaption(*Form1->Button1), facts::kButtonCaption);
    headless::Click(*Form1->Button1);
    headless::Advance(50 * 200);
    headless::Close(*Form1);
  });
  EXPECT_EQ(ZhmiMain(), 0);
  EXPECT_TRUE(looped);
  EXPECT_FALSE(headless::RunGaveUp()) << "the loop went on after the window was closed";
  EXPECT_EQ(O, 200) << "ticks were dispatched after the close";
  EXPECT_EQ(headless::WindowsShown(), 1);
  EXPECT_TRUE(headless::Errors().empty());
  RestartApplication();
}

TEST(EntryTest, TheLoopGoesOnWhileTheWindowIsOpen) {
  RestartApplication();
  headless::OnRun([] { headless::Click(*Form1->Button1); });
  EXPECT_EQ(ZhmiMain(), 0);
  EXPECT_TRUE(headless::RunGaveUp());
  EXPECT_EQ(headless::Now(), 60 * 60 * 1000);
  EXPECT_EQ(O, 60 * 60 * 1000 / facts::kIntervalMs % facts::kCycleTicks) << "the loop stopped dispatching ticks";
  RestartApplication();
}

TEST(EntryTest, AWindowSystemThatCannotBeReachedIsReportedAndEndsTheProgram) {
  RestartApplication();
  headless::FailNextConnect("There is no display");
  bool looped = false;
  headless::OnRun([&] { looped = true; });
  testing::internal::CaptureStderr();

  EXPECT_EQ(ZhmiMain(), 1);

  EXPECT_EQ(testing::internal::GetCapturedStderr(), "program: There is no display\n");
  EXPECT_EQ(headless::Errors(), std::vector<std::string>{"There is no display"});
  EXPECT_EQ(Form1, nullptr);
  EXPECT_FALSE(looped);
  EXPECT_EQ(headless::WindowsShown(), 0);
  headless::OnRun({});
  RestartApplication();
}

// What a test set up for the window system and the user ends with the
// application, so that a test that failed before meeting it leaves nothing
// behind for the next.
TEST(EntryTest, TheHooksOfATestEndWithItsApplication) {
  RestartApplication();
  Application->Initialize();
  headless::FailNextConnect("There is no display");
  EXPECT_NO_THROW(Application->Initialize()) << "a connected application connected again";
  headless::OnRun([] { ADD_FAILURE() << "the user of an earlier application acted"; });
  headless::WhileErrorShown([](const std::string&) { ADD_FAILURE() << "an earlier error box user acted"; });
  RestartApplication();

  EXPECT_EQ(ZhmiMain(), 0);
  Application->ShowException(Exception("shown"));
  EXPECT_EQ(headless::Errors(), std::vector<std::string>{"shown"});
  RestartApplication();
}

}  // namespace
