// Every input that ever made the form-stream reader fail other than by
// refusing it is read again here; each must now be read or refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// Seconds to free an owner of `count` components, the best of a few tries.
double SecondsToFree(int count) {
  double best = 1e9;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto* owner = new TComponent;
    for (int i = 0; i < count; ++i) new TComponent(owner);
    const auto start = std::chrono::steady_clock::now();
    delete owner;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Freeing eight times as many components must take about eight times as
// long, not sixty-four: a ratio, so that the speed of the machine cancels out.
TEST(FuzzRegressionTest, FreeingManyComponentsTakesLinearTime) {
  constexpr int kMany = 4000;
  const double ratio = SecondsToFree(8 * kMany) / SecondsToFree(kMany);
  EXPECT_LT(ratio, 24) << "freeing components grows faster than their number";
}

}  // namespace
