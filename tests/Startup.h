// The program's start-up up to its event loop, as its entry runs it, for the
// tests and benchmarks that drive the loop themselves.
#pragma once

#include "Unit1.h"

// Frees the application with everything it owns and starts a new one, as if
// the program had been started again.
inline void RestartApplication() {
  delete Application;
  Application = new TApplication;
  Form1 = nullptr;
  O = 0;
}

// A fresh application with Form1 created from its form description, not yet shown.
inline void StartProgram() {
  RestartApplication();
  RequireDerivedFormResource = true;
  Application->Initialize();
  Application->CreateForm(Form1);
}
