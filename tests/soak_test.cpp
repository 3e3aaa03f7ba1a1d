// An hour of random use on the virtual clock: the cycle stays exact, nothing
// is reported and no timer is left behind.
#include "RandomRun.h"

namespace {

// One click every 20 s on average, about one cycle's length, so that runs
// both stop part-way and wrap around the end of the cycle many times.
TEST_F(RandomRunTest, AnHourOfRandomClicks) {
  RandomRun(60 * 60 * 1000, 0.05, 7321);
  EXPECT_TRUE(headless::Errors().empty());
  EXPECT_EQ(headless::RunningTimers(), Form1->Timer1->Enabled ? 1 : 0);
}

}  // namespace
