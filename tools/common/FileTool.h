// The main of a build tool that makes one file from the files its arguments
// name: it checks the arguments, writes the output only when all went well,
// and reports an error on standard error as a compiler does.
#pragma once

#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace filetool {

// An error in the file `file`, at `where` in it (LINE:COLUMN), or anywhere when `where` is empty.
class InputError : public std::runtime_error {
public:
  InputError(const std::string& file, const std::string& where, const std::string& message)
      : std::runtime_error(file + (where.empty() ? "" : ":" + where) + ": " + message) {}
};

// The bytes of the file at `path`.
inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path, "", "cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Tool {
  // The usage line, the tool's name and its arguments.
  const char* Usage;
  // How many arguments it takes: exactly, or at least when MoreAllowed.
  std::size_t Arguments;
  bool MoreAllowed;
  // The argument that names the output.
  std::size_t Output;
  // The output's bytes, made from the arguments; raises InputError.
  std::string (*Make)(const std::vector<std::string>& arguments);
};

// Exits with 0 when the output is written, 1 on an error, 2 on a wrong use.
inline int Main(const Tool& tool, int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < tool.Arguments || (!tool.MoreAllowed && arguments.size() > tool.Arguments)) {
    std::cerr << "usage: " << tool.Usage << '\n';
    return 2;
  }
  try {
    const std::string bytes = tool.Make(arguments);
    const std::string& output = arguments[tool.Output];
    std::ofstream out(output, std::ios::binary);
    if (!(out << bytes).flush()) throw InputError(output, "", "cannot be written");
  } catch (const InputError& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace filetool
