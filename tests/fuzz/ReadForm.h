// Reads a form description into a fresh TForm1, as the program does at
// start-up. Bad input must be refused with EReadError; anything else that
// happens (a crash, a sanitizer report, another exception, a leak) is a bug.
#pragma once

#include <memory>
#include <string_view>

#include "Errors.h"
#include "FormStream.h"
#include "Unit1.h"

namespace fuzz {

// True when the stream was read, false when it was refused.
inline bool ReadIntoForm1(std::string_view stream) {
  std::unique_ptr<TForm1> form(new TForm1);
  Application->InsertComponent(form.get());
  try {
    formstream::Read(*form, stream);
  } catch (const EReadError&) {
    return false;
  }
  return true;
}

}  // namespace fuzz
