// Random use of the program on the virtual clock, checked against the cycle's
// table at every step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "ProgramFixture.h"

class RandomRunTest : public ProgramTest {
protected:
  // Clicks at random, `clicksPerSecond` on average, for `duration` virtual
  // milliseconds; after every step the button must stand where the number of
  // ticks since the last start puts it.
  void RandomRun(std::int64_t duration, double clicksPerSecond, unsigned seed) {
    std::mt19937 random(seed);
    std::exponential_distribution<double> gap(clicksPerSecond / 1000.0);
    std::uniform_int_distribution<int> step(1, 120);
    bool running = false;
    std::int64_t startedAt = 0;
    std::int64_t nextClick = static_cast<std::int64_t>(gap(random));
    while (headless::Now() < duration) {
      if (headless::Now() >= nextClick) {
        Click();
        running = !running;
        startedAt = headless::Now();
        nextClick = headless::Now() + 1 + static_cast<std::int64_t>(gap(random));
      }
      headless::Advance(std::min<std::int64_t>(step(random), nextClick - headless::Now()));
      const int ticks = running ? static_cast<int>((headless::Now() - startedAt) / 50) : 0;
      ASSERT_EQ(Button(), ExpectedAfter(ticks)) << "at " << headless::Now() << " ms, " << ticks << " ticks in";
      ASSERT_EQ(O, ticks % 385);
    }
  }
};
