// Every input that ever made the form-stream reader fail other than by
// refusing it is read again here; each must now be read or refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ReadForm.h"

namespace {

TEST(FuzzRegressionTest, PastFindingsAreReadOrRefused) {
  RequireDerivedFormResource = true;
  Application->Initialize();
  for (const auto& entry : std::filesystem::directory_iterator(ZHMI_FUZZ_REGRESSIONS)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NO_THROW(fuzz::ReadIntoForm1(bytes.str()));
  }
}

// Processor time to free an owner of `count` components, the best of a few
// tries. Processor time rather than time on the clock: the time this process
// waits while other programs run on a busy machine is not counted.
double SecondsToFree(int count) {
  double best = 1e9;
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto* owner = new TComponent;
    for (int i = 0; i < count; ++i) new TComponent(owner);
    const std::clock_t start = std::clock();
    delete owner;
    best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

// Freeing eight times as many components must take about eight times as
// long (twelve where the larger run no longer fits the caches, and up to
// about twenty on a machine busy with other work that evicts them), not
// sixty-four as a quadratic search would: a ratio of two runs, so that the
// speed of the machine cancels out, with the bound halfway between twenty
// and sixty-four on a log scale.
TEST(FuzzRegressionTest, FreeingManyComponentsTakesLinearTime) {
  constexpr int kMany = 4000;
  const double few = SecondsToFree(kMany), many = SecondsToFree(8 * kMany);
  EXPECT_LT(many, 36 * few) << "freeing " << kMany << " components took " << few << " s, eight times as many "
                            << many << " s";
}

}  // namespace
