// The web timer's grid of due points, driven by a simulated browser: a
// timeout runs some time after the delay it was armed for, and in a hidden
// tab only on the next whole second. Each expiry calls the handler once and
// re-arms the timeout. The clock is simulated, so nothing is timed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "DueGrid.h"

namespace {

constexpr int kIntervalMs = 50;
constexpr int kCycleTicks = 385;

// When a timeout armed at `armedAt` for `delay` ms runs.
using Browser = std::function<double(double armedAt, double delay)>;

std::vector<double> Expiries(double start, int ticks, const Browser& browser) {
  DueGrid grid = DueGrid::Starting(start, kIntervalMs);
  std::vector<double> times;
  double at = browser(start, grid.FirstDelay(start));
  for (int tick = 0; tick < ticks; ++tick) {
    times.push_back(at);
    at = browser(at, grid.Tick(at));
  }
  return times;
}

struct LateCase {
  const char* name;
  Browser browser;
};

// However late each timeout runs, as long as it is under an interval, tick n
// comes near start + n intervals: the lateness does not add up over a cycle.
TEST(DueGridTest, TheCycleKeepsItsLengthWhateverEachTimeoutsLateness) {
  int n = 0;
  const LateCase cases[] = {
      {"on time", [](double armed, double delay) { return armed + delay; }},
      {"4 ms late", [](double armed, double delay) { return armed + delay + 4; }},
      {"whole milliseconds", [](double armed, double delay) { return std::ceil(armed + delay) + 1; }},
      {"0 to 30 ms late in turn", [&n](double armed, double delay) { return armed + delay + (n++ % 7) * 5; }},
  };
  for (const LateCase& c : cases) {
    for (const double start : {0.0, 0.3, 123456.789}) {
      const std::vector<double> times = Expiries(start, kCycleTicks, c.browser);
      for (int tick = 0; tick < kCycleTicks; ++tick) {
        const double due = start + (tick + 1) * kIntervalMs;
        ASSERT_GE(times[tick], due) << c.name << ", start " << start << ": tick " << tick;
        ASSERT_LT(times[tick], due + kIntervalMs) << c.name << ", start " << start << ": tick " << tick;
      }
    }
  }
}

// A hidden tab runs timeouts once a second at most. Each expiry still serves
// one due point, never two, so the ticks slow down without a burst; once the
// tab is shown again the ticks come back onto the grid they started on.
TEST(DueGridTest, AHiddenTabSlowsTheTicksWithoutABurstAndTheGridResumesAfter) {
  const double start = 10.0, shownAt = 20'000;
  const Browser browser = [&](double armed, double delay) {
    const double due = armed + delay;
    return due < shownAt ? std::ceil(due / 1000) * 1000 : due + 1;
  };
  const std::vector<double> times = Expiries(start, 100, browser);
  int hidden = 0;
  const auto slot = [&](double t) { return std::floor((t - start) / kIntervalMs); };
  for (std::size_t tick = 1; tick < times.size(); ++tick) {
    ASSERT_GT(slot(times[tick]), slot(times[tick - 1])) << "tick " << tick << " came in a burst";
    if (times[tick] < shownAt) ++hidden;
    if (times[tick] > shownAt + kIntervalMs) {
      const double phase = std::fmod(times[tick] - start, kIntervalMs);
      ASSERT_NEAR(phase, 1, 1e-6) << "tick " << tick << " at " << times[tick] << " is off the grid";
    }
  }
  EXPECT_LE(hidden, 20) << "more than one tick a second while hidden";
}

}  // namespace
