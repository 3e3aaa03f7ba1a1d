// Every input that ever made the form-stream reader fail other than by
// refusing it is read again here; each must now be read or refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ReadForm.h"

namespace {

// A missing or empty folder of findings would pass with nothing read, so it
// fails instead.
TEST(FuzzRegressionTest, PastFindingsAreReadOrRefused) {
  RequireDerivedFormResource = true;
  Application->Initialize();
  const std::filesystem::path folder = ZHMI_FUZZ_REGRESSIONS;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " is not a folder of past findings";
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    ASSERT_TRUE(in) << entry.path() << " cannot be read";
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NO_THROW(fuzz::ReadIntoForm1(bytes.str()));
    ++read;
  }
  EXPECT_GT(read, 0) << folder << " holds no past findings";
}

}  // namespace
