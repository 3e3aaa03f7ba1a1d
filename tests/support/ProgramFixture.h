// A fresh application with Form1 created from its form description and
// shown, on the headless widget set.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "Errors.h"
#include "Facts.h"
#include "Headless.h"
#include "Registry.h"
#include "Startup.h"

namespace widgetset {
inline std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "(" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << ")";
}
}  // namespace widgetset

inline constexpr widgetset::Bounds Home{facts::kHomeLeft, facts::kHomeTop, facts::kHomeSide, facts::kHomeSide};
// The form as designed: its place and client area on the screen, and the client area in itself.
inline constexpr widgetset::Bounds Designed{facts::kPlaceLeft, facts::kPlaceTop, facts::kClientWidth, facts::kClientHeight};
inline constexpr widgetset::Bounds ClientArea{0, 0, facts::kClientWidth, facts::kClientHeight};

// How many times `part` occurs in `text`, such as a message in what was written to standard error.
inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    RestartApplication();
    StartProgram();
    Form1->Show();
  }
  void TearDown() override { RestartApplication(); }

  static void Ticks(int count) { headless::Advance(50 * count); }
  // A click that misses the button stops the test: an assertion in a helper
  // would only leave the helper, and the test would go on to judge a program
  // that was never clicked.
  static void Click() {
    if (headless::Click(*Form1->Button1)) return;
    ADD_FAILURE() << "the button could not be clicked";
    throw std::logic_error("the button could not be clicked");
  }

  // The button's bounds as the program reads them, checked against what the
  // window system was told.
  static widgetset::Bounds Button() {
    widgetset::Bounds read{Form1->Button1->Left, Form1->Button1->Top, Form1->Button1->Width, Form1->Button1->Height};
    EXPECT_EQ(read, headless::ScreenBounds(*Form1->Button1));
    return read;
  }
  static widgetset::Bounds Client() { return {0, 0, Form1->ClientWidth, Form1->ClientHeight}; }
};

// A connected application that owns a fresh form of class F, not shown.
template <class F>
class FormFixture : public ::testing::Test {
protected:
  void SetUp() override {
    RestartApplication();
    Application->Initialize();
    Form = new F;
    Application->InsertComponent(Form);
  }
  void TearDown() override { RestartApplication(); }

  F* Form = nullptr;
};

// The cycle's phases, as tests/support/CycleTable.h lists them: how many
// ticks each lasts and what each of its ticks adds to the button's width and
// height, its left and its top.
struct Phase {
  int ticks, size, left, top;
};
inline constexpr Phase kPhases[] = {
#include "CycleTable.h"
};

inline constexpr int CycleTicks() {
  int ticks = 0;
  for (const Phase& p : kPhases) ticks += p.ticks;
  return ticks;
}

// Where the button stands after `ticks` ticks since a start, worked out from
// the cycle's table of phases rather than by running the handler.
inline widgetset::Bounds ExpectedAfter(int ticks) {
  widgetset::Bounds b = Home;
  int left = ticks % CycleTicks();
  for (const Phase& p : kPhases) {
    const int done = left < p.ticks ? left : p.ticks;
    b = {b.Left + done * p.left, b.Top + done * p.top, b.Width + done * p.size, b.Height + done * p.size};
    left -= done;
  }
  return b;
}
