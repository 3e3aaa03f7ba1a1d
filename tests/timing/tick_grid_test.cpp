// The Win32 timer's grid of due points, driven by a simulated Windows timer:
// an expiry comes on the first tick of the system timer (every 15.625 ms) at
// or after the time it was armed for, and each expiry calls the handler
// once, which re-arms the timer. The clock is simulated, so nothing is timed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "TickGrid.h"

namespace {

constexpr std::int64_t kQuantumUs = 15625;
constexpr int kIntervalMs = 50;
constexpr std::int64_t kIntervalUs = kIntervalMs * 1000;
constexpr int kCycleTicks = 385;
constexpr std::int64_t kCycleUs = kCycleTicks * kIntervalUs;

std::int64_t Expiry(std::int64_t armedAtUs, unsigned delayMs) {
  const std::int64_t due = armedAtUs + std::int64_t{delayMs} * 1000;
  return (due + kQuantumUs - 1) / kQuantumUs * kQuantumUs;
}

// The machine sleeps through the expiry of tick `atTick`, which comes
// `forUs` late.
struct Sleep {
  int atTick = -1;
  std::int64_t forUs = 0;
};

// The times of the first `ticks` expiries of a timer started at `startUs`;
// `rearm` is the handler's re-arm, given the time of its expiry.
template <class Rearm>
std::vector<std::int64_t> Expiries(std::int64_t startUs, int ticks, Rearm rearm, Sleep sleep = {}) {
  std::vector<std::int64_t> times;
  std::int64_t at = Expiry(startUs, kIntervalMs);
  for (int tick = 0; tick < ticks; ++tick) {
    if (tick == sleep.atTick) at = Expiry(at + sleep.forUs, 0);
    times.push_back(at);
    at = Expiry(at, rearm(at));
  }
  return times;
}

std::vector<std::int64_t> RunOnGrid(std::int64_t startUs, int ticks, Sleep sleep = {}) {
  TickGrid grid = TickGrid::Starting(startUs, kIntervalMs);
  return Expiries(startUs, ticks, [&](std::int64_t now) { return grid.Tick(now); }, sleep);
}

// The due point each tick served: n for start + n intervals. A tick may come
// up to a millisecond early, as the grid rounds its delays down.
std::vector<std::int64_t> DuePoints(std::int64_t startUs, const std::vector<std::int64_t>& times) {
  std::vector<std::int64_t> points;
  for (const std::int64_t t : times) points.push_back((t - startUs + 1000) / kIntervalUs);
  return points;
}

TEST(TickGridTest, ACycleTakesItsNominalTimeOnTheSystemTimerTickAndAFixedReArmDoesNot) {
  // Starts anywhere in a quantum, and after three days of uptime.
  for (const std::int64_t start : {0LL, 1LL, 7300LL, 15624LL, 259'200'000'004'321LL}) {
    const std::vector<std::int64_t> grid = RunOnGrid(start, kCycleTicks);
    const std::int64_t gridCycle = grid.back() - start;
    EXPECT_LT(std::abs(gridCycle - kCycleUs), kQuantumUs) << "start " << start;
    const std::vector<std::int64_t> points = DuePoints(start, grid);
    for (int tick = 0; tick < kCycleTicks; ++tick)
      ASSERT_EQ(points[tick], tick + 1) << "start " << start << ": tick " << tick << " at " << grid[tick];

    const std::int64_t fixedCycle = Expiries(start, kCycleTicks, [](std::int64_t) { return unsigned{kIntervalMs}; }).back() - start;
    EXPECT_GT(fixedCycle, 24'000'000) << "start " << start;
    std::printf("start %lld us: %d ticks take %.4f s on the grid, %.4f s re-armed for a fixed %d ms\n",
                static_cast<long long>(start), kCycleTicks, gridCycle / 1e6, fixedCycle / 1e6, kIntervalMs);
  }
}

// Each expiry serves one due point, never two, so no tick comes in a burst;
// those passed in the sleep are skipped and the grid goes on where it was.
TEST(TickGridTest, AfterASleepTheMissedDuePointsAreSkippedNotMadeUp) {
  const Sleep sleep{.atTick = 100, .forUs = 1'003'000};
  for (const std::int64_t start : {0LL, 9000LL}) {
    const std::vector<std::int64_t> times = RunOnGrid(start, kCycleTicks, sleep);
    const std::vector<std::int64_t> points = DuePoints(start, times);
    for (int tick = 1; tick < kCycleTicks; ++tick) {
      const std::int64_t step = points[tick] - points[tick - 1];
      if (tick == sleep.atTick)
        EXPECT_GE(step, sleep.forUs / kIntervalUs) << "start " << start;
      else
        ASSERT_EQ(step, 1) << "start " << start << ": tick " << tick << " at " << times[tick];
    }
  }
}

}  // namespace
