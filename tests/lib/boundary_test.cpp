// The rules of widgetset/WidgetSet.h that the library relies on, shown on the
// headless widget set: what may be done from inside a call up, when a handle
// goes, what follows when ShowError returns at once, and which calls come
// with no connection.
#include <functional>

#include "FailingHandlers.h"
#include "ProgramFixture.h"

namespace {

class BoundaryTest : public ProgramTest {};

TEST_F(BoundaryTest, ATimerStoppedFromInsideItsOwnTickTicksNoMore) {
  int ticks = 0;
  Form1->Timer1->OnTimer = [&ticks](TObject*) {
    ++ticks;
    Form1->Timer1->Enabled = false;
  };
  Form1->Timer1->Enabled = true;
  Ticks(10);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(headless::RunningTimers(), 0);
}

struct CallUp {
  const char* what;
  std::function<void()> enter;  // makes the call up whose handler moves the button
};

TEST_F(BoundaryTest, BoundsSetFromInsideACallUpReachTheScreen) {
  const CallUp callsUp[] = {
      {"a click", [] { Click(); }},
      {"a tick", [] { Form1->Timer1->Enabled = true; Ticks(1); }},
  };
  for (const CallUp& c : callsUp) {
    SCOPED_TRACE(c.what);
    SetUp();
    const auto moveButton = [](TObject*) { Form1->Button1->SetBounds({7, 9, 61, 43}); };
    Form1->Button1->OnClick = moveButton;
    Form1->Timer1->OnTimer = moveButton;
    c.enter();
    EXPECT_EQ(headless::ScreenBounds(*Form1->Button1), (widgetset::Bounds{7, 9, 61, 43}));
  }
}

TEST_F(BoundaryTest, AHandleGoesWithItsComponent) {
  Form1->Timer1->Enabled = true;
  ASSERT_EQ(headless::RunningTimers(), 1);
  const int windowsAndButtons = headless::WindowsAndButtons();
  delete Form1->Button1;
  Form1->Button1 = nullptr;
  EXPECT_EQ(headless::WindowsAndButtons(), windowsAndButtons - 1);
  delete Form1->Timer1;
  Form1->Timer1 = nullptr;
  EXPECT_EQ(headless::RunningTimers(), 0);
}

// Where ShowError returns with its box still open, no tick is dropped: each
// failure is shown, and the program goes on behind the box.
TEST_F(BoundaryTest, WhereAnErrorBoxReturnsAtOnceTicksGoOnBehindIt) {
  int ticks = 0;
  FailOnEveryTickAndClick(ticks);
  headless::ErrorBoxesReturnAtOnce(true);
  headless::WhileErrorShown([](const std::string&) { ADD_FAILURE() << "the box held the program until dismissed"; });
  Form1->Timer1->Enabled = true;
  testing::internal::CaptureStderr();
  Ticks(3);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(headless::Errors(), (std::vector<std::string>{"tick failed", "tick failed", "tick failed"}));
  EXPECT_FALSE(Application->ShowingError());
}

// Before Connect the library asks only for the program's name; after a
// failed one it shows the failure in a box only where the driver can show it
// unconnected, and on standard error in any case.
TEST(ConnectionTest, AFailedConnectIsShownInABoxOnlyWhereTheDriverCanUnconnected) {
  struct Case {
    bool boxNeedsConnection;
    std::vector<std::string> boxes;
  };
  for (const Case& c : {Case{false, {"There is no display"}}, Case{true, {}}}) {
    SCOPED_TRACE(c.boxNeedsConnection ? "a box that needs the connection" : "a box that needs none");
    RestartApplication();
    headless::ErrorBoxesNeedAConnection(c.boxNeedsConnection);
    headless::FailNextConnect("There is no display");
    testing::internal::CaptureStderr();
    EXPECT_THROW(Application->Initialize(), Exception);
    Application->ShowException(Exception("There is no display"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "program: There is no display\n");
    EXPECT_EQ(headless::Errors(), c.boxes);
    EXPECT_EQ(headless::WindowsShown(), 0);
    RestartApplication();
  }
}

}  // namespace
