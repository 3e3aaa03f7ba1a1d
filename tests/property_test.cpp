// Over a long random run of clicks and ticks, the button always stands where
// the number of ticks since the last start puts it.
#include "RandomRun.h"

namespace {

TEST_F(RandomRunTest, TenMinutesOfRandomClicks) { RandomRun(10 * 60 * 1000, 0.2, 20261215); }

}  // namespace
