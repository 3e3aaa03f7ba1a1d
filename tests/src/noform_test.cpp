// The program built without the form description of TForm1.
#include <gtest/gtest.h>

#include "Headless.h"
#include "Messages.h"
#include "Resources.h"
#include "Startup.h"
#include "Unit1.h"

int ZhmiMain();

namespace {

const std::string kMessage = messages::FormResourceNotFound("TForm1");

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

TEST(MissingFormDescriptionTest, AFormWithoutDescriptionIsFineWhenNotRequired) {
  RequireDerivedFormResource = false;
  TForm1* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Button1, nullptr);
}

// What the message offers: a form made without a description reads none,
// even one that is there and cannot be read, and is the program's main form.
TEST(MissingFormDescriptionTest, AFormMadeWithoutDescriptionReadsNoneWhetherOrNotOneIsRequired) {
  resources::EmbedForTheProcess("TFORM", "TPF0\x05TForm\x05" "Form1\x05" "Bogus");
  for (const bool required : {true, false}) {
    SCOPED_TRACE(required ? "required" : "not required");
    RestartApplication();
    RequireDerivedFormResource = required;
    TForm* form = nullptr;
    Application->CreateFormWithoutDescription(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_EQ(Application->Components(), std::vector<TComponent*>{form});
  }
}

}  // namespace
