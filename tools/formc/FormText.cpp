/*
 * Compiles the text of a form in one pass: a recursive-descent parser looks one token ahead and
 * appends bytes to the output as it recognises each construct. Scanning, parsing and writing share
 * one object, which holds the read position, the current token and the growing output. A fault
 * throws SyntaxError and the partial output is dropped, so a caller gets a whole stream or none.
 * Positions are kept as byte offsets and become a line and column only when a message needs them.
 */
#include "FormText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

#include "FormStream.h"

namespace formtext {

// The base class gets the message with its position in front, for callers that print what(). The
// parts are also kept separately, so that formc can put a file name before them.
SyntaxError::SyntaxError(std::size_t line, std::size_t column, const std::string& message)
    : std::runtime_error(std::to_string(line) + ":" + std::to_string(column) + ": " + message),
      FLine(line), FColumn(column), FMessage(message) {}

namespace {

using formstream::Tag;

// Text is a view into the source, so a token is cheap to copy but valid only while that source
// lives. A string token still has its outer quotes and its doubled inner ones.
struct Token {
  enum class Kind { Word, Number, String, Symbol, End };
  Kind Type;
  std::size_t Start;
  std::string_view Text;
};

// The cast matters here and below: the bytes of UTF-8 text above 0x7F can be negative as char,
// which the <cctype> functions do not accept.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// A dot may continue a word but not begin one, so Font.Size is a single name.
bool IsWordPart(char c) { return IsWordStart(c) || IsDigit(c) || c == '.'; }
// A number runs on over everything that could belong to it, so that `12x`
// and `--5` are refused whole rather than read as a number and a name.
bool IsNumberPart(char c) { return IsWordPart(c) || c == '-' || c == '+'; }
// True for the second and later bytes of a UTF-8 character: of C3 A9 (é), only A9 matches.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Compiles one text, once. Object, Property, End, TakeName and TakeSymbol start with FToken on the
// first token of their construct and leave it on the first token after; the three value methods
// leave FToken alone, and Property steps past the value for them.
class Compiler {
public:
  explicit Compiler(std::string_view text) : FText(text) {}

  std::string Run() {
    FOut = formstream::Signature;
    Advance();
    Object(0);
    if (FToken.Type != Token::Kind::End)
      Fail(FToken, AtKeyword("end") ? "'end' without an open object" : "text after the last 'end'");
    return FOut;
  }

private:
  void Object(int depth) {
    // A copy, because Advance overwrites FToken and End still needs the place where this object
    // began.
    const Token object = FToken;
    if (!AtKeyword("object")) Expected("'object'");
    // The root is at depth 0, so depth MaxDepth itself is accepted. This also bounds the recursion
    // of this method.
    if (depth > formstream::MaxDepth)
      Fail(object, "objects are nested more than " + std::to_string(formstream::MaxDepth) + " levels deep");
    Advance();
    // The text gives the name before the class and the stream wants the class first, so the name
    // is held back: `Form1: TForm1` is written as 6 TForm1 5 Form1.
    const Token name = TakeName("a name");
    TakeSymbol(':');
    Name(TakeName("a class name"));
    Name(name);
    while (FToken.Type == Token::Kind::Word && !AtKeyword("object") && !AtKeyword("end")) Property();
    // A zero byte ends the properties, and a second one below ends the children. Neither can be
    // taken for a name, since a word has at least one character and its length byte is therefore
    // never 0.
    FOut += '\0';
    while (AtKeyword("object")) Object(depth + 1);
    End(object, name);
    FOut += '\0';
  }

  void End(const Token& object, const Token& name) {
    if (AtKeyword("end")) return Advance();
    if (FToken.Type == Token::Kind::End)
      Fail(FToken, "end of text inside object " + std::string(name.Text) + " (begun at " + Place(object.Start) +
                       "): 'end' is missing");
    // The property loop in Object takes words up to the first 'object' or 'end', so another word
    // can only turn up here after a child.
    if (FToken.Type == Token::Kind::Word)
      Fail(FToken, "property " + std::string(FToken.Text) + " after a child object: properties come first");
    Expected("a property, 'object' or 'end'");
  }

  void Property() {
    Name(FToken);
    Advance();
    TakeSymbol('=');
    switch (FToken.Type) {
      case Token::Kind::String: StringValue(FToken); break;
      case Token::Kind::Number: IntegerValue(FToken); break;
      case Token::Kind::Word: WordValue(FToken); break;
      default: Expected("a value");
    }
    // Only now, because the value methods were handed FToken by reference and advancing earlier
    // would change the token under them.
    Advance();
  }

  // Walks between the outer quotes and skips the second of each doubled quote: 'It''s' gives It's
  // with length 4. The length counts bytes, not characters, and is 0 for ''.
  void StringValue(const Token& token) {
    std::string value;
    for (std::size_t i = 1; i + 1 < token.Text.size(); ++i) {
      value += token.Text[i];
      if (token.Text[i] == '\'') ++i;
    }
    FOut += static_cast<char>(Tag::String);
    U32(static_cast<std::uint32_t>(value.size()));
    FOut += value;
  }

  void IntegerValue(const Token& token) {
    std::string_view digits = token.Text;
    const bool negative = digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    // The scanner lets a lone '-' and runs such as 12x through as number tokens; they are refused
    // here.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit))
      Fail(token, "bad number '" + std::string(token.Text) + "'");
    // Past 2^32 the exact value no longer matters, only that it is too large.
    constexpr std::int64_t tooLarge = std::int64_t{1} << 32;
    std::int64_t value = 0;
    // Capping at each digit keeps value * 10 + 9 well inside 64 bits however many digits follow.
    for (char digit : digits) value = std::min(value * 10 + (digit - '0'), tooLarge);
    if (negative) value = -value;
    // Tested after the sign is applied, so -2147483648 passes while 2147483648 does not.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
      Fail(token, "number " + std::string(token.Text) + " is out of the 32-bit range");
    FOut += static_cast<char>(Tag::Int);
    U32(static_cast<std::uint32_t>(value));
  }

  // Case counts: True becomes a bare tag, while true is written as an identifier.
  void WordValue(const Token& token) {
    if (AtKeyword("object") || AtKeyword("end")) Expected("a value");
    if (token.Text == "True" || token.Text == "False") {
      FOut += static_cast<char>(token.Text == "True" ? Tag::True : Tag::False);
      return;
    }
    FOut += static_cast<char>(Tag::Ident);
    Name(token);
  }

  // The length goes into one byte, hence the limit of 255.
  void Name(const Token& token) {
    if (token.Text.size() > 255)
      Fail(token, "a name of " + std::to_string(token.Text.size()) + " characters is longer than 255");
    FOut += static_cast<char>(token.Text.size());
    FOut += token.Text;
  }

  // Low byte first: 300 is written as 2C 01 00 00, and -1, cast by IntegerValue, as four FF bytes.
  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) FOut += static_cast<char>(value >> (8 * i) & 0xFF);
  }

  Token TakeName(const char* what) {
    const Token name = FToken;
    if (name.Type != Token::Kind::Word || AtKeyword("object") || AtKeyword("end")) Expected(what);
    Advance();
    return name;
  }

  void TakeSymbol(char symbol) {
    if (FToken.Type != Token::Kind::Symbol || FToken.Text.front() != symbol)
      Expected(std::string("'") + symbol + "'");
    Advance();
  }

  // To the scanner a keyword is an ordinary word, so each place that takes a name or value must
  // rule keywords out itself. The match is exact: End is a usable name.
  bool AtKeyword(std::string_view keyword) const {
    return FToken.Type == Token::Kind::Word && FToken.Text == keyword;
  }

  [[noreturn]] void Expected(const std::string& what) const {
    Fail(FToken, what + " was expected, found " + Described(FToken));
  }

  static std::string Described(const Token& token) {
    if (token.Type == Token::Kind::End) return "the end of the text";
    if (token.Type == Token::Kind::String) return "a string";
    return "'" + std::string(token.Text) + "'";
  }

  void Advance() { FToken = Scan(); }

  // Line breaks are skipped like other white space, so they do not end a property.
  Token Scan() {
    while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos]))) ++FPos;
    const std::size_t start = FPos;
    const char c = Peek();
    // The end is decided by position, not by Peek's '\0', so a real zero byte in the text is
    // reported as an unexpected character.
    if (FPos == FText.size()) return Taken(Token::Kind::End, start);
    if (IsWordStart(c)) return Scan(Token::Kind::Word, IsWordPart);
    if (IsDigit(c) || c == '-') return Scan(Token::Kind::Number, IsNumberPart);
    if (c == '\'') return QuotedString();
    if (c != ':' && c != '=') Fail(start, "unexpected character " + Shown(start));
    ++FPos;
    return Taken(Token::Kind::Symbol, start);
  }

  // The character that selected the kind also satisfies `part`, so at least one is consumed and
  // scanning moves on.
  Token Scan(Token::Kind kind, bool (*part)(char)) {
    const std::size_t start = FPos;
    while (FPos < FText.size() && part(FText[FPos])) ++FPos;
    return Taken(kind, start);
  }

  // A quote ends the string only if no other quote follows; a pair is stepped over and stays in
  // the token for StringValue to reduce. A fault is placed at the opening quote.
  Token QuotedString() {
    const std::size_t start = FPos++;
    for (;;) {
      if (FPos == FText.size() || FText[FPos] == '\n') Fail(start, "unterminated string");
      if (FText[FPos++] != '\'') continue;
      if (Peek() != '\'') return Taken(Token::Kind::String, start);
      ++FPos;
    }
  }

  Token Taken(Token::Kind kind, std::size_t start) const {
    return {kind, start, FText.substr(start, FPos - start)};
  }

  char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

  // The character at `at` as it would be written, or its code if it has no
  // visible form.
  std::string Shown(std::size_t at) const {
    const auto c = static_cast<unsigned char>(FText[at]);
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      return code;
    }
    // Takes in the rest of a multi-byte character, so that the message does not show half of one.
    std::size_t end = at + 1;
    while (c >= 0xC0 && end < FText.size() && IsContinuation(FText[end])) ++end;
    return "'" + std::string(FText.substr(at, end - at)) + "'";
  }

  // Rescans from the start on each call, which only faults do. In `é = 5` the '=' is at byte
  // offset 3 but in column 3, as é counts once.
  std::pair<std::size_t, std::size_t> LineAndColumn(std::size_t at) const {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (FText[i] == '\n') {
        ++line;
        column = 1;
      } else if (!IsContinuation(FText[i])) {
        ++column;
      }
    }
    return {line, column};
  }

  std::string Place(std::size_t at) const {
    const auto [line, column] = LineAndColumn(at);
    return std::to_string(line) + ":" + std::to_string(column);
  }

  [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
    const auto [line, column] = LineAndColumn(at);
    throw SyntaxError(line, column, what);
  }

  [[noreturn]] void Fail(const Token& token, const std::string& what) const { Fail(token.Start, what); }

  std::string_view FText;
  // The offset just past FToken.
  std::size_t FPos = 0;
  Token FToken{Token::Kind::End, 0, {}};
  std::string FOut;
};

}  // namespace

std::string Compile(std::string_view text) { return Compiler(text).Run(); }

}  // namespace formtext
