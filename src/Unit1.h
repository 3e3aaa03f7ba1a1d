/*
 * Declares the form, whose button and timer stay null until its description is read.
 */
#pragma once

#include "Application.h"
#include "Button.h"
#include "Timer.h"

class TForm1 : public TForm {
public:
  TButton* Button1 = nullptr;
  TTimer* Timer1 = nullptr;
  void Button1Click(TObject* Sender);
  void Timer1Timer(TObject* Sender);
};

extern TForm1* Form1;
extern std::int32_t O;
