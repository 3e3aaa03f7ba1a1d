// Every input that ever made the form-stream reader fail other than by
// refusing it is read again here; each must now be read or refused.
#include <gtest/gtest.h>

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

}  // namespace
