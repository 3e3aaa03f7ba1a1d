// The boundary between the component library and a widget set. Exactly one
// widget set is linked into a program: it implements Driver and CreateDriver,
// includes this header and its platform's, and reaches the library only
// through the calls at the end of this header. A driver reports failure by
// its return value; raising errors is the library's part.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TButton;
class TForm;
class TTimer;

namespace widgetset {

// A widget set's own state for one window, button or timer.
struct Handle;

// A rectangle in pixels: a form's frame position with its client size, or a
// button's place in its form's client area.
struct Bounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const Bounds&) const = default;
};

class Driver {
public:
  virtual ~Driver() = default;
  // The program's name as the system started it, for titles and error reports.
  virtual std::string ProgramName() = 0;
  // Connects to the window system and gives the program its icon; says why it could not, or nothing.
  virtual std::string Connect() = 0;
  // Makes the hidden top-level window of a form; null when the system has none to give.
  virtual Handle* CreateForm(TForm& form) = 0;
  // Makes a push button in the client area of the window `parent`; null on failure.
  virtual Handle* CreateButton(TButton& button, Handle* parent) = 0;
  // Destroys a window or button made by this driver.
  virtual void DestroyHandle(Handle* handle) = 0;
  // Moves and sizes a window (its client area, in the normal state) or a button to `bounds`.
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
  // Shows an error in a message box, if one can be shown, until the user dismisses it.
  virtual void ShowError(const std::string& title, const std::string& text) = 0;
  // A raw-data resource that the system keeps in the program file, or nothing.
  virtual std::optional<std::string_view> SystemResource(std::string_view name) = 0;
};

// Makes the driver of the widget set this program was built with; it connects later.
std::unique_ptr<Driver> CreateDriver();

// Calls from a widget set into the library, all defined in lib/WidgetSetCalls.cpp.
// Each reports whatever the library or the program raises, so nothing unwinds
// back into the window system.

// The user clicked the button.
void Clicked(TButton& button) noexcept;
// The timer's interval has passed.
void TimerExpired(TTimer& timer) noexcept;
// The user or the system resized or moved the form's window.
void FormBoundsChanged(TForm& form, const Bounds& bounds) noexcept;
// Reports the exception being handled, one that escaped the widget set's own
// code; call it from a catch block.
void ReportEscapedException() noexcept;
// The raw-data resource `name` that the program carries, such as TFORM1, or
// nothing, also when looking it up failed.
std::optional<std::string_view> ProgramResource(std::string_view name) noexcept;

}  // namespace widgetset
