// Random use of the program on the virtual clock: over long runs of clicks
// and ticks, the button always stands where the number of ticks since the
// last start puts it, nothing is reported and no timer is left behind.
#include <algorithm>
#include <cstdint>
#include <random>

#include "ProgramFixture.h"

namespace {

struct RandomUse {
  const char* what;
  std::int64_t durationMs;
  double clicksPerSecond;
  unsigned seed;
};

// One click every 20 s on average is about one cycle's length, so that runs
// both stop part-way and wrap around the end of the cycle many times.
const RandomUse kRuns[] = {
    {"ten minutes of frequent clicks", 10 * 60 * 1000, 0.2, 20261215},
    {"an hour of clicks about a cycle apart", 60 * 60 * 1000, 0.05, 7321},
};

class RandomRunTest : public ProgramTest {
protected:
  // Clicks at random for the run's duration; after every step the button
  // must stand where the ticks since the last start put it.
  void Run(const RandomUse& use) {
    std::mt19937 random(use.seed);
    std::exponential_distribution<double> gap(use.clicksPerSecond / 1000.0);
    std::uniform_int_distribution<int> step(1, 120);
    bool running = false;
    std::int64_t startedAt = 0;
    std::int64_t nextClick = static_cast<std::int64_t>(gap(random));
    while (headless::Now() < use.durationMs) {
      if (headless::Now() >= nextClick) {
        Click();
        running = !running;
        startedAt = headless::Now();
        nextClick = headless::Now() + 1 + static_cast<std::int64_t>(gap(random));
      }
      headless::Advance(std::min<std::int64_t>(step(random), nextClick - headless::Now()));
      const int ticks = running ? static_cast<int>((headless::Now() - startedAt) / 50) : 0;
      ASSERT_EQ(Button(), ExpectedAfter(ticks)) << "at " << headless::Now() << " ms, " << ticks << " ticks in";
      ASSERT_EQ(O, ticks % facts::kCycleTicks);
    }
  }
};

TEST_F(RandomRunTest, TheCycleStaysExactUnderRandomClicks) {
  for (const RandomUse& use : kRuns) {
    SCOPED_TRACE(use.what);
    SetUp();
    Run(use);
    EXPECT_TRUE(headless::Errors().empty());
    EXPECT_EQ(headless::RunningTimers(), Form1->Timer1->Enabled ? 1 : 0);
  }
}

}  // namespace
