/*
 * Creates the form and runs the event loop, returning 1 after a standard exception.
 */
#include "Unit1.h"

int main() {
  try {
    RequireDerivedFormResource = true;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const std::exception& error) {
    Application->ShowException(error);
    return 1;
  }
  return 0;
}
