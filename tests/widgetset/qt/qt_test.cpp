// The Qt widget set on a real X server: real windows, real clicks, the real
// timer. Each test waits on what it expects, with a generous limit.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "FailingHandlers.h"
#include "Lacking.h"
#include "ProgramFixture.h"

namespace {

QRect Rect(const widgetset::Bounds& b) { return {b.Left, b.Top, b.Width, b.Height}; }

// The system timers the driver holds: the application's QTimer children.
QList<QTimer*> DriverTimers() { return qApp->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly); }

// Whether the window's pixels on the X server, inside `area`, hold any colour
// other than the one at `background`.
bool DrawnOn(QWidget& window, const QRect& area, const QPoint& background) {
  const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (shot.pixel(x, y) != shot.pixel(background)) return true;
  return false;
}

std::vector<QMessageBox*> ErrorBoxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.push_back(box);
  return boxes;
}

// Acts as the user on every error box from inside the box's own loop, then
// dismisses it, for as long as it lives.
class ErrorBoxUser {
public:
  explicit ErrorBoxUser(std::function<void(QMessageBox&)> user) {
    QObject::connect(&FPoll, &QTimer::timeout, [this, user] {
      const std::vector<QMessageBox*> boxes = ErrorBoxes();
      if (boxes.empty()) return;
      FPoll.stop();
      user(*boxes.front());
      boxes.front()->done(QMessageBox::Ok);
      FPoll.start();
    });
    FPoll.start(20);
  }

private:
  QTimer FPoll;
};

class QtTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZHMI_NEEDS(qEnvironmentVariableIsSet("DISPLAY"), "X display in DISPLAY");
    StartProgram();
    Form1->Show();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible()) Window = widget;
    ASSERT_NE(Window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
    Button = Window->findChild<QPushButton*>();
    ASSERT_NE(Button, nullptr);
  }
  // Qt cannot connect a second time in one process, so the application stays.
  void TearDown() override { FreeForms(); }

  void Press() const { QTest::mouseClick(Button, Qt::LeftButton, {}, Button->rect().center()); }

  // Waits for `ticks` more ticks, then checks the real button against the cycle.
  void ExpectTicks(int ticks) const {
    const int until = O + ticks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return O >= until; }, 10000));
    EXPECT_EQ(Button->geometry(), Rect(ExpectedAfter(O)));
  }

  QWidget* Window = nullptr;
  QPushButton* Button = nullptr;
};

TEST_F(QtTest, OpensWithTheDesignedGeometry) {
  EXPECT_EQ(Window->frameGeometry().topLeft(), QPoint(facts::kPlaceLeft, facts::kPlaceTop));
  EXPECT_EQ(Window->geometry().size(), QSize(facts::kClientWidth, facts::kClientHeight));
  EXPECT_EQ(Window->windowTitle(), QString::fromUtf8(facts::kCaption));
  EXPECT_FALSE(QApplication::windowIcon().availableSizes().isEmpty());
  EXPECT_EQ(Button->geometry(), Rect(Home));
  EXPECT_EQ(Button->text(), QString::fromUtf8(facts::kButtonCaption));
  EXPECT_TRUE(Button->isVisible());
}

TEST_F(QtTest, AssistiveTechnologySeesAPushButtonNamedZhmi) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Button);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Button);
  EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(facts::kButtonCaption));
  EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  QAccessibleInterface* frame = accessible->parent();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(frame->text(QAccessible::Name), Window->windowTitle());
}

TEST_F(QtTest, AClickAnimatesAndAnotherStopsAndResets) {
  Press();
  EXPECT_TRUE(Form1->Timer1->Enabled);
  ExpectTicks(5);
  ExpectTicks(50);
  Press();
  EXPECT_FALSE(Form1->Timer1->Enabled);
  EXPECT_EQ(Button->geometry(), Rect(Home));
  EXPECT_EQ(Window->geometry().size(), QSize(facts::kClientWidth, facts::kClientHeight));
  QTest::qWait(300);
  EXPECT_EQ(O, 0) << "a tick arrived after the stop";
  EXPECT_EQ(Button->geometry(), Rect(Home));
}

TEST_F(QtTest, SpaceOnTheFocusedButtonClicksIt) {
  Window->activateWindow();
  Button->setFocus();
  QTest::keyClick(Button, Qt::Key_Space);
  EXPECT_TRUE(Form1->Timer1->Enabled);
  ExpectTicks(2);
}

// Bounds that are not square, so that a width given for a height shows.
TEST_F(QtTest, TheButtonAndTheWindowTakeExactlyTheBoundsWritten) {
  for (int size : {1, 5, 10, 50, 290, 400}) {
    Form1->Button1->SetBounds({size / 3, size / 5 + 1, size, size / 2 + 1});
    EXPECT_EQ(Button->geometry(), QRect(size / 3, size / 5 + 1, size, size / 2 + 1));
  }
  Form1->Left = 210;
  Form1->Top = 140;
  Form1->ClientWidth = 420;
  Form1->ClientHeight = 240;
  EXPECT_EQ(Window->geometry().size(), QSize(420, 240));
  ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Left == 210 && Form1->Top == 140; }, 5000))
      << "the window went to " << Form1->Left << ", " << Form1->Top;
  EXPECT_EQ(Window->frameGeometry().topLeft(), QPoint(210, 140));
  EXPECT_EQ(Form1->Width, 420);
  EXPECT_EQ(Form1->Height, 240);
}

TEST_F(QtTest, ResizingIsUndoneByAClick) {
  Window->resize(520, 410);
  ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Width == 520; }, 5000));
  EXPECT_EQ(Form1->Height, 410);
  EXPECT_EQ(Button->geometry(), Rect(Home));
  Press();
  EXPECT_EQ(Window->geometry().size(), QSize(facts::kClientWidth, facts::kClientHeight));
  QTest::qWait(200);
  EXPECT_EQ(Window->geometry().size(), QSize(facts::kClientWidth, facts::kClientHeight));
  EXPECT_EQ(Form1->Width, facts::kWidth);
  EXPECT_EQ(Form1->Height, facts::kHeight);
}

// A tick handler that always fails opens one box at a time; behind it ticks
// wait and a failing click is reported on standard error only. Once it is
// dismissed the ticks go on and fail again, and a failing click with no box
// open shows its own.
TEST_F(QtTest, OneErrorBoxAtATimeAndNoErrorIsLost) {
  int ticks = 0;
  FailOnEveryTickAndClick(ticks);
  std::vector<std::string> shown;
  ErrorBoxUser user([&](QMessageBox& box) {
    shown.push_back(box.text().toStdString());
    const int before = ticks;
    QTest::qWait(300);
    EXPECT_EQ(ticks, before) << "a tick ran behind the box";
    Button->click();
    EXPECT_EQ(ErrorBoxes().size(), 1u);
    if (shown.size() == 2) Form1->Timer1->Enabled = false;
  });
  testing::internal::CaptureStderr();

  Form1->Timer1->Enabled = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 10000));
  Press();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(shown, (std::vector<std::string>{"tick failed", "tick failed", "click failed"}));
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(Count(errors, ": tick failed\n"), 2) << errors;
  EXPECT_EQ(Count(errors, ": click failed\n"), 4) << errors;
}

TEST_F(QtTest, ClosingMidAnimationEndsTheLoop) {
  QTimer::singleShot(0, [this] { Press(); });
  QTimer::singleShot(500, [this] { Window->close(); });
  Application->Run();
  EXPECT_FALSE(Window->isVisible());
  EXPECT_TRUE(Form1->Timer1->Enabled);
  EXPECT_GT(O, 0);
  EXPECT_EQ(Button->geometry(), Rect(ExpectedAfter(O))) << "after " << O << " ticks";
}

TEST_F(QtTest, FreeingTheFormDestroysItsWindowAndButton) {
  const QPointer<QWidget> window(Window), button(Button);
  FreeForms();
  EXPECT_TRUE(window.isNull()) << "the window outlived its form";
  EXPECT_TRUE(button.isNull()) << "the button outlived its form";
}

// Qt ends its loop by itself when its last window closes; the main form's
// window must end it also while another window stays open.
TEST_F(QtTest, ClosingTheMainFormEndsTheLoopWhileAnotherWindowIsOpen) {
  auto* other = new TForm;
  Application->InsertComponent(other);
  other->Show();
  QTimer::singleShot(0, [this] { Window->close(); });
  bool gaveUp = false;
  QTimer patience;
  patience.setSingleShot(true);
  QObject::connect(&patience, &QTimer::timeout, [&gaveUp] {
    gaveUp = true;
    QCoreApplication::quit();
  });
  patience.start(5000);
  Application->Run();
  EXPECT_FALSE(gaveUp) << "the loop went on after the main form was closed";
}

// The user moves the window through Qt, or through the X server as a window
// manager would; either way the form learns where it now stands.
TEST_F(QtTest, AMoveByTheUserIsReportedToTheForm) {
  struct Move {
    const char* by;
    QPoint to;
    std::function<void(QPoint)> move;
  };
  const Move moves[] = {
      {"QWidget::move", {220, 170}, [this](QPoint to) { Window->move(to); }},
      {"xdotool windowmove", {340, 210}, [this](QPoint to) {
         QProcess xdotool;
         xdotool.start("xdotool", {"windowmove", QString::number(Window->winId()), QString::number(to.x()),
                                   QString::number(to.y())});
         EXPECT_TRUE(xdotool.waitForFinished(5000) && xdotool.exitCode() == 0)
             << "xdotool did not move the window: " << xdotool.errorString().toStdString()
             << xdotool.readAllStandardError().toStdString();
       }},
  };
  for (const Move& m : moves) {
    m.move(m.to);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form1->Left == m.to.x() && Form1->Top == m.to.y(); }, 5000))
        << "moved by " << m.by << " to " << m.to.x() << ", " << m.to.y() << ", the window stands at "
        << Window->x() << ", " << Window->y() << " and the form says " << Form1->Left << ", " << Form1->Top;
    EXPECT_EQ(Form1->Width, facts::kWidth) << "moved by " << m.by;
    EXPECT_EQ(Form1->Height, facts::kHeight) << "moved by " << m.by;
  }
}

// A button made on a form already on the screen shows at once; one made
// before the form was shown shows with it (OpensWithTheDesignedGeometry).
TEST_F(QtTest, AButtonMadeOnAShownFormIsShown) {
  auto* late = new TButton(Form1);
  late->SetBounds({120, 150, 90, 40});
  late->Caption = std::string("late");
  late->Parent = Form1;
  QPushButton* widget = nullptr;
  for (QPushButton* button : Window->findChildren<QPushButton*>())
    if (button->text() == "late") widget = button;
  ASSERT_NE(widget, nullptr) << "no QPushButton for the new button";
  EXPECT_EQ(widget->geometry(), QRect(120, 150, 90, 40));
  EXPECT_TRUE(widget->isVisible()) << "the new button is hidden";
  EXPECT_TRUE(QTest::qWaitFor([&] { return DrawnOn(*Window, widget->geometry(), {260, 260}); }, 5000))
      << "the screen shows only the form's background where the new button stands";
}

// The system is asked for exactly the interval the timer has, on a precise
// timer, and keeps no timer once it is stopped, moved to another interval
// or freed with its form.
TEST_F(QtTest, TheSystemTimerHasTheIntervalPreciselyAndGoesWithTheTimer) {
  ASSERT_EQ(DriverTimers().size(), 0) << "QTimers run before the first click, or were left by the tests before";
  for (int interval : {1, 50, 999, 60000}) {
    Form1->Timer1->Interval = interval;
    Form1->Timer1->Enabled = true;
    const QList<QTimer*> timers = DriverTimers();
    ASSERT_EQ(timers.size(), 1) << "started with an interval of " << interval;
    EXPECT_EQ(timers[0]->interval(), interval);
    EXPECT_EQ(timers[0]->timerType(), Qt::PreciseTimer) << "at an interval of " << interval;
    EXPECT_TRUE(timers[0]->isActive());
    EXPECT_FALSE(timers[0]->isSingleShot());
    Form1->Timer1->Enabled = false;
    EXPECT_TRUE(DriverTimers().isEmpty()) << "a timer stopped at " << interval << " left its QTimer";
  }
  Form1->Timer1->Enabled = true;
  Form1->Timer1->Interval = 70;
  ASSERT_EQ(DriverTimers().size(), 1) << "a running timer given a new interval";
  EXPECT_EQ(DriverTimers()[0]->interval(), 70);
  FreeForms();
  EXPECT_TRUE(DriverTimers().isEmpty()) << "a running timer freed with its form left its QTimer";
}

// Pressing the button is not yet a click: releasing it over the button is,
// and releasing it elsewhere after moving away is none.
TEST_F(QtTest, AClickIsHeardOnReleaseOverTheButtonOnly) {
  int clicks = 0;
  Form1->Button1->OnClick = [&clicks](TObject*) { ++clicks; };
  const QPoint inside = Button->rect().center(), outside = Button->rect().bottomRight() + QPoint(20, 20);
  QTest::mousePress(Button, Qt::LeftButton, {}, inside);
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 0) << "a click was heard on the press";
  QTest::mouseRelease(Button, Qt::LeftButton, {}, inside);
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1) << "the release over the button";
  QTest::mousePress(Button, Qt::LeftButton, {}, inside);
  QTest::mouseMove(Button, outside);
  QTest::mouseRelease(Button, Qt::LeftButton, {}, outside);
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1) << "a press taken away from the button and released outside it";
}

// An error is shown in a critical box, titled as the application, with the
// error's message.
TEST_F(QtTest, AnErrorIsShownInACriticalBox) {
  Form1->Button1->OnClick = [](TObject*) { throw Exception("click failed"); };
  std::vector<QMessageBox::Icon> icons;
  QString title, text;
  ErrorBoxUser user([&](QMessageBox& box) {
    icons.push_back(box.icon());
    title = box.windowTitle();
    text = box.text();
  });
  testing::internal::CaptureStderr();
  Press();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(icons, std::vector<QMessageBox::Icon>{QMessageBox::Critical});
  EXPECT_EQ(title.toStdString(), Application->Title);
  EXPECT_EQ(text, "click failed");
}

}  // namespace
