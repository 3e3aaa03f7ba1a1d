// The due points of a periodic timer, kept on a fixed grid: the start plus a
// whole number of intervals, on a monotonic clock.
//
// A system runs a timer's expiry some time after it was due: Windows on the
// next tick of its own timer (15.6 ms by default), a browser a little later
// than asked. A periodic timer lets that lateness add up, so a 50 ms timer
// runs at about 62.5 ms on Windows. Re-arming a timer on each expiry for the
// time left to the next due point lets one late expiry shorten the wait for
// the next, so the average period is the interval. When the program falls a
// whole interval behind (the machine slept, a tab was hidden, a handler ran
// long), the due points already passed are skipped, not made up in a burst.
// Nothing here touches a platform, so a test can drive it with a simulated
// clock.
#pragma once

#include <algorithm>
#include <cmath>

namespace widgetset {

// What differs between the systems a grid serves.
struct GridClock {
  // How many of the clock's units make a millisecond: 1000 for microseconds.
  double UnitsPerMs = 1;
  // The shortest delay the system's timer waits.
  double MinimumDelayMs = 0;
  // Whether delays are rounded down to whole milliseconds, for a timer that
  // takes no fractions and waits longer than asked anyway: rounding up would
  // add a millisecond to that.
  bool WholeMs = false;
};

// Windows' timer: the performance counter read in microseconds, and
// SetTimer's USER_TIMER_MINIMUM. Windows waits up to one of its ticks longer
// than asked.
inline constexpr GridClock kWin32TimerClock{.UnitsPerMs = 1000, .MinimumDelayMs = 10, .WholeMs = true};
// The page's timeout: performance.now() in milliseconds, and setTimeout's
// delay, which takes fractions.
inline constexpr GridClock kWebTimerClock{.UnitsPerMs = 1, .MinimumDelayMs = 0, .WholeMs = false};

class DueGrid {
public:
  DueGrid() = default;
  // A grid whose first due point is one interval after `now`.
  DueGrid(const GridClock& clock, double now, int intervalMs)
      : FClock(clock), FInterval(intervalMs * clock.UnitsPerMs), FDue(now + FInterval) {}

  // The milliseconds to arm the timer for, to expire on the first due point.
  double FirstDelayMs(double now) const { return DelayMs(now); }

  // Called once for each expiry of the timer, at `now`, early or late; it
  // serves the current due point. Moves to the next due point after `now`
  // and returns the milliseconds to arm the timer for.
  double NextDelayMs(double now) {
    FDue += FInterval;
    if (FDue <= now) FDue += (std::floor((now - FDue) / FInterval) + 1) * FInterval;
    return DelayMs(now);
  }

private:
  double DelayMs(double now) const {
    const double left = (FDue - now) / FClock.UnitsPerMs;
    return std::max(FClock.WholeMs ? std::floor(left) : left, FClock.MinimumDelayMs);
  }

  GridClock FClock;
  double FInterval = 0;
  double FDue = 0;
};

}  // namespace widgetset
