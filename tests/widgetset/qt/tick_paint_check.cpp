// On the Qt widget set, a tick that writes two to four of the button's
// bounds repaints the real QPushButton once: Qt coalesces the updates that
// each geometry change asks for into one paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "Lacking.h"
#include "Startup.h"

namespace {

class PaintCounter : public QObject {
public:
  int Paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

TEST(TickPaintCheck, EachTickPaintsTheButtonOnce) {
  ZHMI_NEEDS(qEnvironmentVariableIsSet("DISPLAY"), "X display in DISPLAY");
  StartProgram();
  Form1->Show();
  QPushButton* button = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) button = widget->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(button->window()));

  PaintCounter counter;
  button->installEventFilter(&counter);
  // Paints between one tick and the next belong to the earlier tick.
  std::vector<int> paintsPerTick;
  int paintsAtLastTick = 0;
  Form1->Timer1->OnTimer = [&](TObject* sender) {
    if (O > 140) paintsPerTick.push_back(counter.Paints - paintsAtLastTick);
    paintsAtLastTick = counter.Paints;
    Form1->Timer1Timer(sender);
  };
  Form1->Button1->Click();
  // From the ticks that write three properties into those that write four.
  O = 140;
  ASSERT_TRUE(QTest::qWaitFor([&] { return O >= 152; }, 10000));
  Form1->Button1->Click();
  EXPECT_EQ(paintsPerTick, std::vector<int>(paintsPerTick.size(), 1));
  EXPECT_FALSE(paintsPerTick.empty());
}

}  // namespace
