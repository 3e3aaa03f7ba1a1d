// The boundary between the component library and a widget set. Exactly one
// widget set is linked into a program; it implements WidgetSet and
// CreateWidgetSet, and calls back into the library through the functions at
// the end of this header.
#pragma once

#include <memory>
#include <string>

class TButton;
class TForm;
class TTimer;

namespace ws {

// A widget set's own state for one window, button or timer.
struct Handle;

// A rectangle in pixels: a form's frame position with its client size, or a
// button's place in its form's client area.
struct Bounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const Bounds&) const = default;
};

class WidgetSet {
public:
  virtual ~WidgetSet() = default;
  // Connects to the window system and loads the application icon MAINICON.
  virtual void Initialize() = 0;
  // Makes the hidden top-level window of a form.
  virtual Handle* CreateForm(TForm& form) = 0;
  // Makes a push button in the client area of the window `parent`.
  virtual Handle* CreateButton(TButton& button, Handle* parent) = 0;
  // Destroys a window or button made by this widget set.
  virtual void DestroyHandle(Handle* handle) = 0;
  // Moves and sizes a window (its client area) or button to `bounds`.
  virtual void SetBounds(Handle* handle, const Bounds& bounds) = 0;
  // Sets a window's title or a button's caption, given in UTF-8.
  virtual void SetCaption(Handle* handle, const std::string& text) = 0;
  // Shows a form's window.
  virtual void Show(Handle* handle) = 0;
  // Starts a periodic timer; null when the system has no timer to give.
  virtual Handle* StartTimer(TTimer& timer, int intervalMs) = 0;
  // Stops a timer made by StartTimer; no tick of it arrives afterwards.
  virtual void StopTimer(Handle* timer) = 0;
  // Dispatches events until the window `mainForm` is closed.
  virtual void Run(Handle* mainForm) = 0;
  // Shows an error in a message box and waits until the user dismisses it.
  virtual void ShowError(const std::string& title, const std::string& text) = 0;
};

// Makes the widget set this program was built with.
std::unique_ptr<WidgetSet> CreateWidgetSet();

// Calls from a widget set into the library. Each catches whatever the
// program raises and reports it, so nothing crosses back into the system.

// The user clicked the button.
void Clicked(TButton& button);
// The timer's interval has passed.
void TimerExpired(TTimer& timer);
// The user or the system resized or moved the form's window.
void FormBoundsChanged(TForm& form, const Bounds& bounds);

}  // namespace ws
