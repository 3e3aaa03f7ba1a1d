/*
 * Animates the button through a cycle counted by O. A click toggles the timer, restores the
 * starting bounds and sets O to 0; each tick then takes steps of 5 chosen by O, in eight phases of
 * 48 ticks. The names registered here are those a form description uses to reach the fields and
 * handlers.
 */
#include "Unit1.h"

#include "Registry.h"

TForm1* Form1 = nullptr;
std::int32_t O = 0;

static const TPublished<TForm1, TForm> Published("TForm1",
    {Field<&TForm1::Button1>("Button1"), Field<&TForm1::Timer1>("Timer1")},
    {Method<&TForm1::Button1Click>("Button1Click"), Method<&TForm1::Timer1Timer>("Timer1Timer")});

void TForm1::Button1Click(TObject*) {
  // Goes first because starting the timer can throw, which leaves the bounds and O as they were.
  Timer1->Enabled = !Timer1->Enabled;
  Button1->Left = 5;
  Button1->Top = 5;
  Button1->Width = 50;
  Button1->Height = 50;
  Form1->Width = 300;
  Form1->Height = 300;
  O = 0;
}

void TForm1::Timer1Timer(TObject*) {
  if (O < 48) {
    Button1->Width = Button1->Width + 5;
    Button1->Height = Button1->Height + 5;
  } else if (O < 96) {
    Button1->Width = Button1->Width - 5;
    Button1->Height = Button1->Height - 5;
    Button1->Left = Button1->Left + 5;
  } else if (O < 144) {
    Button1->Width = Button1->Width + 5;
    Button1->Height = Button1->Height + 5;
    Button1->Left = Button1->Left - 5;
  } else if (O < 192) {
    Button1->Width = Button1->Width - 5;
    Button1->Height = Button1->Height - 5;
    Button1->Left = Button1->Left + 5;
    Button1->Top = Button1->Top + 5;
  } else if (O < 240) {
    Button1->Width = Button1->Width + 5;
    Button1->Height = Button1->Height + 5;
    Button1->Left = Button1->Left - 5;
    Button1->Top = Button1->Top - 5;
  } else if (O < 288) {
    Button1->Width = Button1->Width - 5;
    Button1->Height = Button1->Height - 5;
    Button1->Top = Button1->Top + 5;
  } else if (O < 336) {
    Button1->Width = Button1->Width + 5;
    Button1->Height = Button1->Height + 5;
    Button1->Top = Button1->Top - 5;
  } else if (O < 384) {
    Button1->Width = Button1->Width - 5;
    Button1->Height = Button1->Height - 5;
  } else {
    // At 384 nothing moves; -1 becomes 0 below, so a full cycle takes 385 ticks.
    O = -1;
  }
  O = O + 1;
}
