#include "FormText.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "FormStream.h"

namespace formtext {
namespace {

using formstream::Tag;

class Compiler {
public:
  explicit Compiler(std::string_view text) : FText(text) {}

  std::string Run() {
    FOut = formstream::Signature;
    Object();
    SkipSpace();
    if (FPos != FText.size()) Fail("text after the last 'end'");
    return FOut;
  }

private:
  void Object() {
    Expect("object");
    std::string name = Word();
    Symbol(':');
    std::string className = Word();
    Name(className);
    Name(name);
    while (!AtKeyword("object") && !AtKeyword("end")) Property();
    FOut += '\0';
    while (AtKeyword("object")) Object();
    Expect("end");
    FOut += '\0';
  }

  void Property() {
    Name(Word());
    Symbol('=');
    SkipSpace();
    if (Peek() == '\'') return String();
    if (Peek() == '-' || std::isdigit(static_cast<unsigned char>(Peek()))) return Integer();
    std::string word = Word();
    if (word == "True" || word == "False") {
      FOut += static_cast<char>(word == "True" ? Tag::True : Tag::False);
      return;
    }
    FOut += static_cast<char>(Tag::Ident);
    Name(word);
  }

  void String() {
    std::string value;
    ++FPos;
    for (;;) {
      if (FPos >= FText.size() || FText[FPos] == '\n') Fail("unterminated string");
      char c = FText[FPos++];
      if (c == '\'' && Peek() != '\'') break;
      if (c == '\'') ++FPos;
      value += c;
    }
    FOut += static_cast<char>(Tag::String);
    U32(static_cast<std::uint32_t>(value.size()));
    FOut += value;
  }

  void Integer() {
    std::size_t start = FPos;
    if (Peek() == '-') ++FPos;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) ++FPos;
    std::string digits(FText.substr(start, FPos - start));
    long long value = 0;
    try {
      value = std::stoll(digits);
    } catch (const std::exception&) {
      Fail("bad integer " + digits);
    }
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
      Fail("integer out of range " + digits);
    FOut += static_cast<char>(Tag::Int);
    U32(static_cast<std::uint32_t>(value));
  }

  void Name(const std::string& name) {
    if (name.empty() || name.size() > 255) Fail("bad name '" + name + "'");
    FOut += static_cast<char>(name.size());
    FOut += name;
  }

  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) FOut += static_cast<char>(value >> (8 * i) & 0xFF);
  }

  std::string Word() {
    SkipSpace();
    std::size_t start = FPos;
    while (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_' || Peek() == '.') ++FPos;
    if (start == FPos) Fail("a name was expected");
    return std::string(FText.substr(start, FPos - start));
  }

  bool AtKeyword(std::string_view keyword) {
    SkipSpace();
    if (FText.substr(FPos, keyword.size()) != keyword) return false;
    char after = FPos + keyword.size() < FText.size() ? FText[FPos + keyword.size()] : ' ';
    return !std::isalnum(static_cast<unsigned char>(after)) && after != '_';
  }

  void Expect(std::string_view keyword) {
    if (!AtKeyword(keyword)) Fail("'" + std::string(keyword) + "' was expected");
    FPos += keyword.size();
  }

  void Symbol(char symbol) {
    SkipSpace();
    if (Peek() != symbol) Fail(std::string("'") + symbol + "' was expected");
    ++FPos;
  }

  void SkipSpace() {
    while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos]))) ++FPos;
  }

  char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

  [[noreturn]] void Fail(const std::string& what) const {
    std::size_t line = 1;
    for (std::size_t i = 0; i < FPos && i < FText.size(); ++i) line += FText[i] == '\n';
    throw SyntaxError("line " + std::to_string(line) + ": " + what);
  }

  std::string_view FText;
  std::size_t FPos = 0;
  std::string FOut;
};

}  // namespace

std::string Compile(std::string_view text) { return Compiler(text).Run(); }

}  // namespace formtext
