// The due points of a periodic timer on the page: the start plus a whole
// number of intervals, in milliseconds of the page's monotonic clock
// (performance.now()).
//
// A browser runs a setTimeout callback a little after the time asked, and a
// periodic setInterval lets that lateness add up. Arming a one-shot timeout
// on each expiry for the time left to the next due point keeps the average
// period at the interval. When the page falls a whole interval behind (a
// hidden tab, whose timers the browser slows to one a second, or a long
// handler), the due points already passed are skipped rather than made up in
// a burst. Nothing here touches the page, so a test can drive it.
#pragma once

#include <cmath>

struct DueGrid {
  double IntervalMs = 0;
  double DueMs = 0;

  // A grid whose first due point is one interval after `nowMs`.
  static DueGrid Starting(double nowMs, int intervalMs) { return {double(intervalMs), nowMs + intervalMs}; }

  // The delay to arm the first timeout for.
  double FirstDelay(double nowMs) const { return DueMs - nowMs; }

  // Called once for each expiry, at `nowMs`, early or late; it serves the
  // current due point. Moves to the next due point after `nowMs` and returns
  // the milliseconds to arm the next timeout for.
  double Tick(double nowMs) {
    DueMs += IntervalMs;
    if (DueMs <= nowMs) DueMs += (std::floor((nowMs - DueMs) / IntervalMs) + 1) * IntervalMs;
    return DueMs - nowMs;
  }
};
