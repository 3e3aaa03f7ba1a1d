// formc INPUT OUTPUT: compiles a text form description into its binary stream.
#include <fstream>
#include <iostream>
#include <sstream>

#include "FormText.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: formc INPUT.form OUTPUT.bin\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "formc: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    std::string stream = formtext::Compile(text.str());
    std::ofstream out(argv[2], std::ios::binary);
    out << stream;
    if (!out.flush()) {
      std::cerr << "formc: cannot write " << argv[2] << "\n";
      return 1;
    }
  } catch (const formtext::SyntaxError& error) {
    std::cerr << argv[1] << ':' << error.Line() << ':' << error.Column() << ": " << error.Message() << '\n';
    return 1;
  }
  return 0;
}
