// Handlers that fail on every event, for the tests of the error box.
#pragma once

#include "Errors.h"
#include "Unit1.h"

// Form1's timer fails on every tick, counted in `ticks`, and its button on every click.
inline void FailOnEveryTickAndClick(int& ticks) {
  Form1->Timer1->OnTimer = [&ticks](TObject*) {
    ++ticks;
    throw Exception("tick failed");
  };
  Form1->Button1->OnClick = [](TObject*) { throw Exception("click failed"); };
}
