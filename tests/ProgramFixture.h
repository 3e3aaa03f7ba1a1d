// A fresh application with Form1 created from its form description and
// shown, on the headless widget set.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "Headless.h"
#include "Unit1.h"

namespace ws {
inline std::ostream& operator<<(std::ostream& out, const Bounds& b) {
  return out << "(" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << ")";
}
}  // namespace ws

inline constexpr ws::Bounds Home{5, 5, 50, 50};

// Frees the application with everything it owns and starts a new one, as if
// the program had been started again.
inline void RestartApplication() {
  delete Application;
  Application = new TApplication;
  Form1 = nullptr;
  O = 0;
}

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    RestartApplication();
    RequireDerivedFormResource = true;
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->Show();
  }
  void TearDown() override { RestartApplication(); }

  static void Ticks(int count) { headless::Advance(50 * count); }
  static void Click() { ASSERT_TRUE(headless::Click(*Form1->Button1)); }

  // The button's bounds as the program reads them, checked against what the
  // window system was told.
  static ws::Bounds Button() {
    ws::Bounds read{Form1->Button1->Left, Form1->Button1->Top, Form1->Button1->Width, Form1->Button1->Height};
    EXPECT_EQ(read, headless::ScreenBounds(*Form1->Button1));
    return read;
  }
  static ws::Bounds Client() { return {0, 0, Form1->ClientWidth, Form1->ClientHeight}; }
};

// Where the button stands after `ticks` ticks since a start, worked out from
// the cycle's table of phases rather than by running the handler.
inline ws::Bounds ExpectedAfter(int ticks) {
  struct Phase {
    int size, left, top;
  };
  static constexpr Phase phases[] = {{+5, 0, 0},   {-5, +5, 0},  {+5, -5, 0}, {-5, +5, +5},
                                     {+5, -5, -5}, {-5, 0, +5}, {+5, 0, -5}, {-5, 0, 0}};
  ws::Bounds b = Home;
  for (int done = 0, tick = ticks % 385; done < tick && done < 384; ++done) {
    const Phase& p = phases[done / 48];
    b = {b.Left + p.left, b.Top + p.top, b.Width + p.size, b.Height + p.size};
  }
  return b;
}
