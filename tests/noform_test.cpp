// The program built without the form description of TForm1.
#include <gtest/gtest.h>

#include "Headless.h"
#include "Unit1.h"

int ZhmiMain();

namespace {

// The two checks in the first test use this text differently: it must equal the one recorded error
// exactly, but need only occur somewhere in what is written to stderr.
const char kMessage[] =
    "Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. "
    "See the global variable RequireDerivedFormResource.";

TEST(MissingFormDescriptionTest, EndsWithTheMessageAndWithoutAWindow) {
  bool looped = false;
  headless::OnRun([&] { looped = true; });
  testing::internal::CaptureStderr();

  EXPECT_EQ(ZhmiMain(), 1);

  EXPECT_NE(testing::internal::GetCapturedStderr().find(kMessage), std::string::npos);
  EXPECT_EQ(headless::Errors(), std::vector<std::string>{kMessage});
  EXPECT_EQ(Form1, nullptr);
  EXPECT_FALSE(looped);
  EXPECT_EQ(headless::WindowsShown(), 0);
  EXPECT_TRUE(Application->Components().empty()) << "the half-made form was not freed";
}

// The flag is a global that nothing here sets back, so it stays false for the rest of the process;
// a test that expects the missing description to be an error has to run before this one.
TEST(MissingFormDescriptionTest, AFormWithoutDescriptionIsFineWhenNotRequired) {
  RequireDerivedFormResource = false;
  TForm1* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Button1, nullptr);
}

}  // namespace
