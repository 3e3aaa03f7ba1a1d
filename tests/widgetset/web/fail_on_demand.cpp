// Linked into a copy of the program's page for the browser test of the error
// dialogs: once the window is shown, the test calls in to make its handlers
// fail, as the desktop's tests replace them with failing ones.
#include <emscripten.h>

#include <string>

#include "Errors.h"
#include "Unit1.h"

namespace {
int TicksToFail = 0;
int TicksFailed = 0;
}  // namespace

// From now on a click starts the timer and then fails, and each of the next
// `ticks` ticks fails with its number; the last of them stops the timer.
extern "C" EMSCRIPTEN_KEEPALIVE void zhmi_fail_on_demand(int ticks) {
  TicksToFail = ticks;
  TicksFailed = 0;
  Form1->Button1->OnClick = [](TObject*) {
    Form1->Timer1->Enabled = true;
    throw Exception("click failed");
  };
  Form1->Timer1->OnTimer = [](TObject*) {
    if (++TicksFailed == TicksToFail) Form1->Timer1->Enabled = false;
    throw Exception("tick " + std::to_string(TicksFailed) + " failed");
  };
}
