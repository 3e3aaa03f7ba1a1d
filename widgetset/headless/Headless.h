// What tests do to the headless widget set: drive its virtual clock, act as
// the user, inject faults, and read back what a screen would show. Controls
// are passed as anything with a Handle(), so that this header needs none of
// the library's.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "WidgetSet.h"

namespace headless {

using widgetset::Bounds;
using widgetset::Handle;

// A control of the library: anything that has a handle of this widget set.
template <class C>
concept Control = requires(const C& control) {
  { control.Handle() } -> std::convertible_to<Handle*>;
};

// Virtual milliseconds since the widget set was made.
std::int64_t Now();
// Moves the clock on by `ms`, raising every timer expiry due on the way in time order.
void Advance(std::int64_t ms);
// Clicks the mouse at (x, y) in the window's client area; true if it hit a button.
bool ClickAt(Handle* window, int x, int y);
// Clicks the middle of the button, as the user would; true if it was there to click.
bool Click(Handle* button);
// Presses Space on the window's focused button; true if one had the focus.
bool PressSpace(Handle* window);
// Resizes the window's client area as the user would by dragging its frame.
void Resize(Handle* window, int width, int height);
// Closes the window as the user would.
void Close(Handle* window);
// Makes every later request for a timer fail, or succeed again.
void SetTimersAvailable(bool available);
// The five hooks below are dropped when the application's driver ends, with
// the application that was to meet them.
// Makes the next connection to the window system fail for `reason`.
void FailNextConnect(const std::string& reason);
// Makes Run call `user` for what the user does once the loop runs.
void OnRun(std::function<void()> user);
// Makes every error box call `user` with its message while it is open, for
// what the user does then; the box is dismissed when `user` returns.
void WhileErrorShown(std::function<void(const std::string&)> user);
// Makes ShowError return at once, leaving its box open, as a browser's
// dialog does; WhileErrorShown's user then meets no box.
void ErrorBoxesReturnAtOnce(bool atOnce);
// Makes ShowError unable to show its box with no connection, as Qt's and the
// page's, or able again, as Win32's.
void ErrorBoxesNeedAConnection(bool need);
// True when the last Run ended with its window still open, after a virtual
// hour in which nothing closed it.
bool RunGaveUp();

// The bounds the window system holds for a window or button.
Bounds ScreenBounds(const Handle* handle);
// The caption the window system holds for a window or button.
std::string ScreenCaption(const Handle* handle);
bool IsShown(const Handle* window);
// How many windows have been shown since the widget set was made.
int WindowsShown();
// Timers currently running.
int RunningTimers();
// Windows and buttons the window system holds now.
int WindowsAndButtons();
// The messages of the error boxes shown so far.
const std::vector<std::string>& Errors();

template <Control C>
bool ClickAt(const C& window, int x, int y) { return ClickAt(window.Handle(), x, y); }
template <Control C>
bool Click(const C& button) { return Click(button.Handle()); }
template <Control C>
bool PressSpace(const C& window) { return PressSpace(window.Handle()); }
template <Control C>
void Resize(const C& window, int width, int height) { Resize(window.Handle(), width, height); }
template <Control C>
void Close(const C& window) { Close(window.Handle()); }
template <Control C>
Bounds ScreenBounds(const C& control) { return ScreenBounds(control.Handle()); }
template <Control C>
std::string ScreenCaption(const C& control) { return ScreenCaption(control.Handle()); }
template <Control C>
bool IsShown(const C& window) { return IsShown(window.Handle()); }

}  // namespace headless
