// The form compiler refuses faulty text with the line and column of the
// fault, and formc reports them on standard error as compilers do.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FormStream.h"
#include "FormText.h"

// Checks the form compiler at two levels: in process, by calling formtext::Compile on short texts,
// and as a built program, by spawning formc on a file in a temporary directory. The in-process
// tests walk a table of faulty texts and then try the nesting limit from its permitted side. The
// formc tests share a fixture that writes the input, sends the child's standard error to a file
// and returns the exit status, after which each test reads the files back. The variable declared
// here is the environment handed to the child; POSIX leaves its declaration to the program.
extern char** environ;

namespace {

// A form with `levels` levels of child objects, each indented one space more.
std::string Nested(int levels) {
  std::string text;
  for (int depth = 0; depth <= levels; ++depth)
    text += std::string(depth, ' ') + "object O" + std::to_string(depth) + ": TButton\n";
  // The ends run from the deepest object outwards, so Nested(1) is O0, O1 inside it, then two
  // ends: levels + 1 objects in all.
  for (int depth = levels; depth >= 0; --depth) text += std::string(depth, ' ') + "end\n";
  return text;
}

struct Faulty {
  const char* name;
  std::string text;
  std::size_t line;
  std::size_t column;
  // Only a part of the message need be given, as it is searched for and not compared whole.
  const char* message;
};

TEST(FormTextTest, FaultsAreRefusedAtTheirLineAndColumn) {
  // Nested opens the object of depth d on line d + 1, after d spaces. The first one too deep has
  // depth MaxDepth + 1, so both its line and its column are MaxDepth + 2.
  const auto tooDeep = static_cast<std::size_t>(formstream::MaxDepth) + 2;
  // Lines and columns count from 1. Something missing is reported where the next token stands:
  // after `Left =` that is the `end` at 3:1. In the Cyrillic case the stray letter is the 19th
  // character of its line but begins at its 22nd byte.
  const Faulty cases[] = {
      {"unterminated string", "object F: T\n  Caption = 'abc\nend\n", 2, 13, "unterminated string"},
      {"string cut off by the end of the text", "object F: T\n  Caption = 'it''s", 2, 13, "unterminated string"},
      {"unexpected character for a value", "object F: T\n  Left = @\nend\n", 2, 10, "unexpected character '@'"},
      {"unexpected character for a property", "object F: T\n  $Left = 1\nend\n", 2, 3, "unexpected character '$'"},
      {"columns count characters, not bytes", "object F: T\n  Caption = 'ЖМИ' ж\nend\n", 2, 19,
       "unexpected character 'ж'"},
      {"a tab is one column", "object F: T\n\tLeft = #1\nend\n", 2, 9, "unexpected character '#'"},
      {"invisible character", std::string("object F: T\n  Left = \x01\nend\n"), 2, 10, "unexpected character 0x01"},
      {"lines ended by CR LF", "object F: T\r\n  Left = @\r\nend\r\n", 2, 10, "unexpected character '@'"},
      {"end of text inside the form", "object F: T\n  Left = 1\n", 3, 1,
       "end of text inside object F (begun at 1:1): 'end' is missing"},
      {"end of text inside a child", "object F: T\n  object B: T\n    Left = 1\n", 4, 1,
       "end of text inside object B (begun at 2:3)"},
      {"end of text after a child", "object F: T\n  object B: T\n  end\n", 4, 1, "inside object F"},
      {"number with letters", "object F: T\n  Left = 12x\nend\n", 2, 10, "bad number '12x'"},
      {"number with two signs", "object F: T\n  Left = --5\nend\n", 2, 10, "bad number '--5'"},
      {"sign without digits", "object F: T\n  Left = - 5\nend\n", 2, 10, "bad number '-'"},
      {"number above 32 bits", "object F: T\n  Left = 2147483648\nend\n", 2, 10,
       "number 2147483648 is out of the 32-bit range"},
      {"number below 32 bits", "object F: T\n  Top = -2147483649\nend\n", 2, 9, "out of the 32-bit range"},
      {"number beyond 64 bits", "object F: T\n  Top = 123456789012345678901234567890\nend\n", 2, 9,
       "out of the 32-bit range"},
      {"nested deeper than the reader takes", Nested(formstream::MaxDepth + 1), tooDeep, tooDeep,
       "objects are nested more than"},
      {"end without an open object", "object F: T\nend\nend\n", 3, 1, "'end' without an open object"},
      {"text after the last end", "object F: T\nend\nobject G: T\nend\n", 3, 1, "text after the last 'end'"},
      {"empty text", "", 1, 1, "'object' was expected, found the end of the text"},
      {"property outside an object", "Left = 1\n", 1, 1, "'object' was expected, found 'Left'"},
      {"colon missing", "object F T\nend\n", 1, 10, "':' was expected, found 'T'"},
      {"equals sign missing", "object F: T\n  Left 1\nend\n", 2, 8, "'=' was expected, found '1'"},
      {"value missing", "object F: T\n  Left =\nend\n", 3, 1, "a value was expected, found 'end'"},
      {"two values", "object F: T\n  Left = 1 2\nend\n", 2, 12,
       "a property, 'object' or 'end' was expected, found '2'"},
      {"property after a child", "object F: T\n  object B: T\n  end\n  Left = 1\nend\n", 4, 3,
       "property Left after a child object"},
      {"name too long", "object F: T\n  " + std::string(256, 'L') + " = 1\nend\n", 2, 3,
       "a name of 256 characters is longer than 255"},
  };
  for (const Faulty& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      formtext::Compile(c.text);
      // Not fatal, so the remaining cases still run; the trace above names the one that failed.
      ADD_FAILURE() << "was compiled";
    } catch (const formtext::SyntaxError& error) {
      EXPECT_EQ(error.Line(), c.line) << error.what();
      EXPECT_EQ(error.Column(), c.column) << error.what();
      EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.what();
      // Pins the "line:column: message" form, to which formc's report adds the file's path in
      // front.
      EXPECT_EQ(error.what(), std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + error.Message());
    }
  }
}

// The other side of the limit from the table's case: one level more is refused there, so together
// they fix the exact bound.
TEST(FormTextTest, TheDeepestNestingTheReaderTakesCompiles) {
  EXPECT_NO_THROW(formtext::Compile(Nested(formstream::MaxDepth)));
}

// A file that cannot be opened gives an empty string, just as an empty file does, so a test that a
// file is absent has to ask the file system.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class FormcTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs a writable string, and the name it leaves
    // there is the directory's.
    std::string pattern = ::testing::TempDir() + "formc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  // Runs formc on `text` without a shell; returns its exit status.
  int Formc(const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before formc starts.
    std::ofstream(Input(), std::ios::binary) << text;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is opened on the file in the child alone; the test's own standard error stays
    // as it was.
    posix_spawn_file_actions_addopen(&actions, 2, Errors().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = FORMC, input = Input(), output = Output();
    // The strings above must outlive the spawn, as argv only points into them; the null ends the
    // list.
    char* argv[] = {program.data(), input.data(), output.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: after a failed spawn there is no child to wait for. A formc killed by a
    // signal also gives -1, which no exit status can equal, as those run from 0 to 255.
    if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  std::filesystem::path Input() const { return FDir / "Unit2.form"; }
  std::filesystem::path Output() const { return FDir / "Unit2.bin"; }
  std::filesystem::path Errors() const { return FDir / "errors.txt"; }

private:
  std::filesystem::path FDir;
};

TEST_F(FormcTest, ReportsTheFileLineAndColumnOnStandardError) {
  EXPECT_EQ(Formc("object Form2: TForm2\n  Left = @\nend\n"), 1);
  // The whole file is compared, so anything more on standard error fails the test.
  EXPECT_EQ(Contents(Errors()), Input().string() + ":2:10: unexpected character '@'\n");
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(FormcTest, WritesTheCompiledStream) {
  const std::string text = "object Form2: TForm2\n  Caption = 'ЖМИ'\nend\n";
  EXPECT_EQ(Formc(text), 0);
  EXPECT_EQ(Contents(Errors()), "");
  // Compile, run here on the same text, supplies the expected bytes, so this checks formc's
  // reading and writing, not the format itself.
  EXPECT_EQ(Contents(Output()), formtext::Compile(text));
}

}  // namespace
