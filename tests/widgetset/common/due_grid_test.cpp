// The timer's grid of due points, as each widget set's clock configures it,
// driven by a simulated system timer: Windows' expires on the first tick of
// the system timer (every 15.625 ms) at or after the time it was armed for, a
// browser's some time after the delay asked, and in a hidden tab only on the
// next whole second. Each expiry calls the handler once, which re-arms the
// timer. The clock is simulated, so nothing is timed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "Facts.h"
#include "common/DueGrid.h"

namespace {

using widgetset::DueGrid;
using widgetset::GridClock;

using facts::kCycleTicks;
using facts::kIntervalMs;
constexpr double kQuantumUs = 15625;
// What a clock in fractions of a millisecond may lose in the sums.
constexpr double kRoundingMs = 1e-6;

// When a timer armed at `armedAt` for `delayMs` expires, in the clock's units.
using System = std::function<double(double armedAt, double delayMs)>;

double OnWindowsTick(double armedAtUs, double delayMs) {
  return std::ceil((armedAtUs + delayMs * 1000) / kQuantumUs) * kQuantumUs;
}

// A span of the run, in milliseconds after the start, in which the timer
// expires late: the machine sleeps, or the tab is hidden.
struct Interruption {
  double FromMs = 0, UntilMs = 0;
};

struct GridCase {
  const char* Name;
  GridClock Clock;
  std::vector<double> Starts;  // in the clock's units
  // Made for each start, as an interruption is placed after it.
  std::function<System(double start)> Make;
  // How far from its due point each expiry outside an interruption comes.
  double EarlyMs, LateMs;
  Interruption Behind;
  // How much longer a cycle takes, at least, when the timer is re-armed for
  // the interval instead of the time left; none where the expiries come on time.
  double DriftMs = 0;
};

std::function<System(double)> Always(System system) {
  return [system](double) { return system; };
}

const std::vector<double> kWindowsStarts = {0, 1, 7300, 15624, 259'200'000'004'321};
const std::vector<double> kPageStarts = {0, 0.3, 123456.789};

std::vector<GridCase> Cases() {
  const GridClock win32 = widgetset::kWin32TimerClock, web = widgetset::kWebTimerClock;
  return {
      // Windows rounds a delay up to its tick; the grid rounds down, so an
      // expiry may come up to a millisecond early.
      {"Windows tick", win32, kWindowsStarts, Always(OnWindowsTick), 1, kQuantumUs / 1000, {}, 4750},
      {"Windows tick, asleep for 1.003 s", win32, {0, 9000},
       [](double start) -> System {
         return [start](double armed, double delayMs) {
           const double due = OnWindowsTick(armed, delayMs);
           return due >= start + 5'010'000 && due < start + 6'013'000 ? OnWindowsTick(start + 6'013'000, 0) : due;
         };
       },
       1, kQuantumUs / 1000, {5010, 6013}},
      {"browser on time", web, kPageStarts, Always([](double armed, double delay) { return armed + delay; }), 0, 0, {}},
      {"browser 4 ms late", web, kPageStarts, Always([](double armed, double delay) { return armed + delay + 4; }), 0,
       4, {}, 1500},
      {"browser on whole milliseconds", web, kPageStarts,
       Always([](double armed, double delay) { return std::ceil(armed + delay) + 1; }), 0, 2, {}, 380},
      {"browser 0 to 30 ms late in turn", web, kPageStarts,
       Always([turn = 0](double armed, double delay) mutable { return armed + delay + (turn++ % 7) * 5; }), 0, 30,
       {}, 5000},
      // The expiry of the 100th due point comes on the 101st, as a handler ran long.
      {"browser behind a long handler", web, kPageStarts,
       [](double start) -> System {
         return [start](double armed, double delay) {
           const double due = armed + delay, slow = start + 100 * kIntervalMs;
           return due >= slow && due < slow + 1 ? due + kIntervalMs : due;
         };
       },
       0, 0, {100 * kIntervalMs, 101 * kIntervalMs}},
      // A hidden tab runs timeouts once a second at most.
      {"browser tab hidden for 20 s", web, {0, 10},
       [](double start) -> System {
         return [start](double armed, double delay) {
           const double due = armed + delay;
           return due < start + 20'000 ? std::ceil(due / 1000) * 1000 : due + 1;
         };
       },
       0, 1, {0, 20'000}},
  };
}

std::vector<double> Expiries(const GridClock& clock, double start, int ticks, const System& system,
                             bool onGrid = true) {
  DueGrid grid(clock, start, kIntervalMs);
  std::vector<double> times;
  double at = system(start, grid.FirstDelayMs(start));
  for (int tick = 0; tick < ticks; ++tick) {
    times.push_back(at);
    at = system(at, onGrid ? grid.NextDelayMs(at) : kIntervalMs);
  }
  return times;
}

// Each expiry serves one due point, never two, so no tick comes in a burst
// and a cycle keeps its length whatever each expiry's lateness. After an
// interruption the due points passed are skipped, not made up, and the ticks
// come back onto the grid they started on.
TEST(DueGridTest, EachExpiryServesTheNextDuePointOnTheGridItStartedOn) {
  for (const GridCase& c : Cases()) {
    const double unit = c.Clock.UnitsPerMs;
    const bool interrupted = c.Behind.UntilMs > 0;
    for (const double start : c.Starts) {
      const std::vector<double> times = Expiries(c.Clock, start, kCycleTicks, c.Make(start));
      const auto inside = [&](double t) {
        return t >= start + c.Behind.FromMs * unit && t < start + (c.Behind.UntilMs + kIntervalMs) * unit;
      };
      int point = 0, late = 0;
      for (int tick = 0; tick < kCycleTicks; ++tick) {
        const double t = times[tick];
        const double sinceMs = (t - start) / unit;
        const int served = static_cast<int>(std::floor((sinceMs + c.EarlyMs + kRoundingMs) / kIntervalMs));
        ASSERT_GT(served, point) << c.Name << ", start " << start << ": tick " << tick << " came in a burst";
        point = served;
        if (!interrupted) {
          ASSERT_EQ(served, tick + 1) << c.Name << ", start " << start << ": tick " << tick;
        }
        if (interrupted && inside(t)) {
          ++late;
          continue;
        }
        const double fromDueMs = sinceMs - served * kIntervalMs;
        ASSERT_GE(fromDueMs, -c.EarlyMs - kRoundingMs) << c.Name << ", start " << start << ": tick " << tick;
        ASSERT_LE(fromDueMs, c.LateMs + kRoundingMs) << c.Name << ", start " << start << ": tick " << tick;
      }
      if (interrupted) {
        EXPECT_LE(late, (c.Behind.UntilMs - c.Behind.FromMs) / 1000 + 1) << c.Name << ": ticks made up";
        EXPECT_GT(times.back(), start + (c.Behind.UntilMs + kIntervalMs) * unit) << c.Name << ": too few ticks";
      }
    }
  }
}

// Over a long run the grid keeps its promise: after any number of cycles the
// last tick is as far from its due point as any one tick may be, and it
// serves the due point of its own count, no later than an interruption's
// skipped points allow, so nothing drifts. Without the grid the lateness adds
// up: re-armed for the interval, a cycle takes longer by about the lateness of
// every tick.
TEST(DueGridTest, TheGridKeepsItsCyclesWhereAFixedReArmLetsTheLatenessAddUp) {
  constexpr int kCycles = 20, kTicks = kCycles * kCycleTicks;
  for (const GridCase& c : Cases()) {
    const double unit = c.Clock.UnitsPerMs;
    const int skippable = static_cast<int>(std::ceil((c.Behind.UntilMs - c.Behind.FromMs) / kIntervalMs)) + 1;
    for (const double start : c.Starts) {
      const std::vector<double> times = Expiries(c.Clock, start, kTicks, c.Make(start));
      for (int cycle = 1; cycle <= kCycles; ++cycle) {
        const double sinceMs = (times[cycle * kCycleTicks - 1] - start) / unit;
        const double points = std::floor((sinceMs + c.EarlyMs + kRoundingMs) / kIntervalMs);
        const double fromDueMs = sinceMs - points * kIntervalMs;
        const int skipped = static_cast<int>(points) - cycle * kCycleTicks;
        ASSERT_GE(fromDueMs, -c.EarlyMs - kRoundingMs) << c.Name << ", start " << start << ", cycle " << cycle;
        ASSERT_LE(fromDueMs, c.LateMs + kRoundingMs) << c.Name << ", start " << start << ", cycle " << cycle;
        ASSERT_GE(skipped, 0) << c.Name << ", start " << start << ", cycle " << cycle << ": ticks made up";
        ASSERT_LE(skipped, c.Behind.UntilMs > 0 ? skippable : 0)
            << c.Name << ", start " << start << ", cycle " << cycle << ": the ticks fell behind their due points";
      }
    }
    if (c.DriftMs == 0) continue;
    const double start = c.Starts.front();
    const double grid = (Expiries(c.Clock, start, kCycleTicks, c.Make(start)).back() - start) / unit;
    const double fixed = (Expiries(c.Clock, start, kCycleTicks, c.Make(start), false).back() - start) / unit;
    EXPECT_GT(fixed, kCycleTicks * kIntervalMs + c.DriftMs) << c.Name;
    std::printf("%s: %d ticks take %.4f s on the grid, %.4f s re-armed for a fixed %d ms\n", c.Name, kCycleTicks,
                grid / 1000, fixed / 1000, kIntervalMs);
  }
}

}  // namespace
