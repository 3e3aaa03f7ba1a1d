// The text form of a form description, as kept beside a unit, and its
// compilation into the binary stream that the program reads.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace formtext {

class SyntaxError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Compiles text such as
//   object Form1: TForm1
//     Caption = 'Hello'
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
// into a binary form stream. Values are integers, 'quoted strings' (with ''
// for a quote), True, False and handler names.
std::string Compile(std::string_view text);

}  // namespace formtext
