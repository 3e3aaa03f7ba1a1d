// The due points of a periodic timer, kept on a fixed grid: the start plus a
// whole number of intervals, on a monotonic clock in microseconds.
//
// Windows makes WM_TIMER on its own timer tick (15.6 ms by default), so each
// expiry of a periodic SetTimer timer comes up to a tick late, and the
// lateness adds up: a 50 ms timer runs at about 62.5 ms. Re-arming the timer
// on each expiry for the time left to the next due point lets one late tick
// shorten the wait for the next, so the average period is the interval. When
// the program falls a whole interval behind (the machine slept, a handler
// ran long), the due points already passed are skipped, not made up in a
// burst. Nothing here depends on Windows, so a test can drive it with a
// simulated clock.
#pragma once

#include <algorithm>
#include <cstdint>

struct TickGrid {
  // Windows' USER_TIMER_MINIMUM: SetTimer waits at least this long.
  static constexpr unsigned kMinimumDelayMs = 10;

  std::int64_t IntervalUs = 0;
  std::int64_t DueUs = 0;

  // A grid whose first due point is one interval after `nowUs`.
  static TickGrid Starting(std::int64_t nowUs, int intervalMs) {
    const std::int64_t interval = std::int64_t{intervalMs} * 1000;
    return {interval, nowUs + interval};
  }

  // Called once for each expiry of the timer, at `nowUs`, early or late; it
  // serves the current due point. Moves to the next due point after `nowUs`
  // and returns the milliseconds to arm the timer for. They are rounded down:
  // Windows waits up to one of its ticks longer than asked, and rounding up
  // would add a millisecond to that.
  unsigned Tick(std::int64_t nowUs) {
    DueUs += IntervalUs;
    if (DueUs <= nowUs) DueUs += ((nowUs - DueUs) / IntervalUs + 1) * IntervalUs;
    const std::int64_t leftMs = (DueUs - nowUs) / 1000;
    return static_cast<unsigned>(std::max<std::int64_t>(leftMs, kMinimumDelayMs));
  }
};
