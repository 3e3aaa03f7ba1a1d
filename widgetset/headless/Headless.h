// What tests do to the headless widget set: drive its virtual clock, act as
// the user, and read back what a screen would show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "WidgetSet.h"

class TButton;
class TControl;
class TForm;

namespace headless {

// Virtual milliseconds since the widget set was made.
std::int64_t Now();
// Moves the clock on by `ms`, raising every timer expiry due on the way in time order.
void Advance(std::int64_t ms);
// Clicks the mouse at (x, y) in the form's client area; true if it hit a button.
bool ClickAt(TForm& form, int x, int y);
// Clicks the middle of the button, as the user would.
bool Click(TButton& button);
// Presses Space on the form's focused button; true if one had the focus.
bool PressSpace(TForm& form);
// Resizes the window's client area as the user would by dragging its frame.
void Resize(TForm& form, int width, int height);
// Closes the window as the user would.
void Close(TForm& form);
// Makes every later request for a timer fail, or succeed again.
void SetTimersAvailable(bool available);

// The bounds the window system holds for a control.
ws::Bounds ScreenBounds(const TControl& control);
// The caption the window system holds for a control.
std::string ScreenCaption(const TControl& control);
// How many times the window system was asked to move or size a control.
int BoundsUpdates(const TControl& control);
bool IsShown(const TForm& form);
// How many windows have been shown since the widget set was made.
int WindowsShown();
// Timers currently running.
int RunningTimers();
// The messages of the error boxes shown so far.
const std::vector<std::string>& Errors();
// Makes Run call `user` for what happens while the loop runs.
void OnRun(std::function<void()> user);

}  // namespace headless
