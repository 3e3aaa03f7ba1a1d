// The program's embedded resources linked from a static library, of which a
// linker takes only the members that the program refers to.
#include <gtest/gtest.h>

#include "Resources.h"
#include "Startup.h"

namespace {

TEST(EmbeddedResourcesTest, ReachTheProgramFromAStaticLibrary) {
  EXPECT_TRUE(resources::FindEmbedded("TFORM1"));
  StartProgram();
  ASSERT_NE(Form1, nullptr);
  EXPECT_NE(Form1->Button1, nullptr) << "the form was made without its description";
}

}  // namespace
