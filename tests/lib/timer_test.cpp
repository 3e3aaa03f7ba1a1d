// A timer's life on the virtual clock: when its ticks come as it is enabled,
// re-timed and freed while it runs, and while a form description is read.
#include <functional>
#include <memory>

#include "FormStream.h"
#include "FormText.h"
#include "ProgramFixture.h"

namespace {

using Times = std::vector<std::int64_t>;

class TTimerForm : public TForm {
public:
  TTimer* Clock = nullptr;
  Times Ticks;
  TObject* Sender = nullptr;
  void ClockTimer(TObject* sender) {
    Ticks.push_back(headless::Now());
    Sender = sender;
  }
};

const TPublished<TTimerForm, TForm> TimerFormClass("TTimerForm", {Field<&TTimerForm::Clock>("Clock")},
                                                   {Method<&TTimerForm::ClockTimer>("ClockTimer")});

class TimerTest : public FormFixture<TTimerForm> {
protected:
  // A timer made in code, every 50 ms, recording its ticks in the form.
  TTimer& Running() {
    Form->Clock = new TTimer(Form);
    Form->Clock->Interval = 50;
    Form->Clock->OnTimer = [this](TObject* sender) { Form->ClockTimer(sender); };
    return *Form->Clock;
  }
};

struct WhileRunning {
  const char* what;
  std::function<void(TTimerForm*&)> act;  // done 30 ms after the timer started
  Times ticks;                           // the ticks up to 300 ms
};

TEST_F(TimerTest, WhatIsDoneToARunningTimerDecidesItsNextTicks) {
  const WhileRunning cases[] = {
      {"nothing", [](TTimerForm*&) {}, {50, 100, 150, 200, 250, 300}},
      {"enabled again", [](TTimerForm*& f) { f->Clock->Enabled = true; }, {50, 100, 150, 200, 250, 300}},
      {"given the same interval", [](TTimerForm*& f) { f->Clock->Interval = 50; }, {50, 100, 150, 200, 250, 300}},
      {"re-timed", [](TTimerForm*& f) { f->Clock->Interval = 100; }, {130, 230}},
      {"given an interval of 0", [](TTimerForm*& f) { f->Clock->Interval = 0; }, {}},
      {"given a negative interval", [](TTimerForm*& f) { f->Clock->Interval = -50; }, {}},
      {"disabled", [](TTimerForm*& f) { f->Clock->Enabled = false; }, {}},
      {"disabled and enabled", [](TTimerForm*& f) { f->Clock->Enabled = false; f->Clock->Enabled = true; },
       {80, 130, 180, 230, 280}},
      {"left without a handler", [](TTimerForm*& f) { f->Clock->OnTimer = {}; }, {}},
  };
  for (const WhileRunning& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Running();
    headless::Advance(30);
    c.act(Form);
    headless::Advance(270);
    EXPECT_EQ(Form->Ticks, c.ticks);
    EXPECT_EQ(headless::RunningTimers(), c.ticks.empty() ? 0 : 1);
  }
}

// A tick that would come after its timer or the timer's form is freed
// would reach freed memory.
TEST_F(TimerTest, FreeingATimerOrItsFormWhileItRunsStopsIt) {
  const std::function<void(TTimerForm*&)> frees[] = {
      [](TTimerForm*& f) { delete f->Clock; },
      [](TTimerForm*& f) {
        delete f;
        f = nullptr;
      },
  };
  for (const auto& free : frees) {
    SetUp();
    Running();
    headless::Advance(30);
    free(Form);
    EXPECT_EQ(headless::RunningTimers(), 0);
    headless::Advance(300);
  }
}

TEST_F(TimerTest, ATimerMadeInCodeTicksEverySecondWithItselfAsSender) {
  Form->Clock = new TTimer(Form);
  EXPECT_TRUE(Form->Clock->Enabled);
  EXPECT_EQ(Form->Clock->Interval, 1000);
  EXPECT_EQ(headless::RunningTimers(), 0) << "a timer without a handler runs";
  Form->Clock->OnTimer = [this](TObject* sender) { Form->ClockTimer(sender); };
  headless::Advance(2000);
  EXPECT_EQ(Form->Ticks, (Times{1000, 2000}));
  EXPECT_EQ(Form->Sender, Form->Clock);
}

struct Described {
  const char* what;
  const char* timer;  // the properties of Clock, in the order written
  bool timersAvailable;
  Times ticks;        // the ticks up to 100 ms after the form was read
};

// The timer starts once the whole description is read, whatever the order
// of its properties, and not at all if they leave it disabled: it asks for
// no system timer on the way, so a system without one to give does not fail.
TEST_F(TimerTest, ATimerReadFromADescriptionStartsOnceItIsRead) {
  const Described cases[] = {
      {"enabled", "Interval = 20\nOnTimer = ClockTimer\n", true, {20, 40, 60, 80, 100}},
      {"handler before the interval", "OnTimer = ClockTimer\nEnabled = True\nInterval = 30\n", true, {30, 60, 90}},
      {"handler before Enabled = False", "OnTimer = ClockTimer\nInterval = 20\nEnabled = False\n", false, {}},
      {"handler before Interval = 0", "OnTimer = ClockTimer\nInterval = 0\n", false, {}},
  };
  for (const Described& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    headless::SetTimersAvailable(c.timersAvailable);
    const std::string stream =
        formtext::Compile(std::string("object F: TTimerForm\nobject Clock: TTimer\n") + c.timer + "end\nend\n");
    ASSERT_NO_THROW(formstream::Read(*Form, stream));
    headless::Advance(100);
    EXPECT_EQ(Form->Ticks, c.ticks);
    if (!c.ticks.empty()) {
      EXPECT_EQ(Form->Sender, Form->Clock);
    }
  }
}

}  // namespace
