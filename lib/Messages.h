// What the library tells its users when a program cannot start, said once:
// the library builds its messages from here, and the tests read them here too
// (tests/support/facts.py for the scripts).
#pragma once

#include <string>

namespace messages {

// %s stands for the form's class.
inline constexpr char kFormResourceNotFound[] =
    "Form resource %s not found. A form without a description is made by "
    "Application->CreateFormWithoutDescription. See the global variable RequireDerivedFormResource.";

inline std::string FormResourceNotFound(const std::string& className) {
  std::string text = kFormResourceNotFound;
  return text.replace(text.find("%s"), 2, className);
}

}  // namespace messages
