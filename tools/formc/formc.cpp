// formc INPUT OUTPUT: compiles a text form description into its binary stream.
#include "FileTool.h"
#include "FormText.h"

namespace {

// The compiler knows no file name, so its fault is rethrown with the input's name and a place such
// as 3:5. Message() is passed rather than what(), which already begins with the place and would
// repeat it.
std::string Compile(const std::vector<std::string>& arguments) {
  const std::string& input = arguments[0];
  const std::string text = filetool::Read(input);
  try {
    return formtext::Compile(text);
  } catch (const formtext::SyntaxError& error) {
    throw filetool::InputError(input, std::to_string(error.Line()) + ':' + std::to_string(error.Column()),
                               error.Message());
  }
}

}  // namespace

int main(int argc, char** argv) {
  return filetool::Main({.Usage = "formc INPUT.form OUTPUT.bin", .Arguments = 2, .MoreAllowed = false, .Output = 1,
                         .Make = Compile},
                        argc, argv);
}
