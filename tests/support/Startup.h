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

// Frees the application's forms and zeroes the counter, as at a new start;
// the application stays connected to the window system.
inline void FreeForms() {
  Application->DestroyComponents();
  Form1 = nullptr;
  O = 0;
}

// Form1 created afresh from its form description, not yet shown.
inline void StartProgram() {
  FreeForms();
  RequireDerivedFormResource = true;
  Application->Initialize();
  Application->CreateForm(Form1);
}
