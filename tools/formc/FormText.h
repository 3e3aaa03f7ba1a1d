// The text form of a form description, as kept beside a unit, and its
// compilation into the binary stream that the program reads.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace formtext {

// A fault in the text, at a 1-based line and column. A column counts
// characters, not bytes, and a tab as one; what() reads "LINE:COLUMN: message".
class SyntaxError : public std::runtime_error {
public:
  SyntaxError(std::size_t line, std::size_t column, const std::string& message);

  std::size_t Line() const { return FLine; }
  std::size_t Column() const { return FColumn; }
  const std::string& Message() const { return FMessage; }

private:
  std::size_t FLine;
  std::size_t FColumn;
  std::string FMessage;
};

// Compiles text such as
//   object Form1: TForm1
//     Caption = 'Hello'
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
// into a binary form stream. Values are 32-bit integers, 'quoted strings'
// (with '' for a quote), True, False and handler names. An object's
// properties come before its child objects.
std::string Compile(std::string_view text);

}  // namespace formtext
