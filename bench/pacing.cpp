// The program's own form, handler and widget set with a stopwatch around the
// handler: creates Form1 as the program does, clicks the button, and prints
// the steady-clock time of each of the first N ticks in nanoseconds.
//
//   pacing N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Startup.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QApplication>
#include <QWidget>
#endif

namespace {

#ifdef _WIN32
BOOL CALLBACK CloseIfVisible(HWND window, LPARAM) {
  if (IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}
#endif

// Closes the program's window from inside the loop, which ends Run.
void CloseMainWindow() {
#ifdef _WIN32
  EnumThreadWindows(GetCurrentThreadId(), CloseIfVisible, 0);
#else
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->close();
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t wanted = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 386;
  std::vector<long long> ticks;
  ticks.reserve(wanted);
  try {
    StartProgram();
    Form1->Show();
    Form1->Timer1->OnTimer = [&](TObject* sender) {
      ticks.push_back(std::chrono::steady_clock::now().time_since_epoch().count());
      Form1->Timer1Timer(sender);
      if (ticks.size() == wanted) CloseMainWindow();
    };
    Form1->Button1->Click();
    Application->Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pacing: %s\n", error.what());
    return 1;
  }
  for (long long t : ticks) std::printf("%lld\n", t);
  return ticks.size() == wanted ? 0 : 1;
}
