// The boundary between the component library and a widget set. Exactly one
// widget set is linked into a program: it implements Driver and CreateDriver,
// includes this header and its platform's, and reaches the library only
// through the calls at the end of this header.
//
// The contract every driver keeps, and the library relies on:
// - Ending. Run and ShowError may return before what they name has ended: a
//   browser's loop and dialog block nothing, so there Run gives the loop back
//   without returning to its caller and ShowError returns while its box is
//   still open. The library makes Run the last thing the program does, and
//   drops ticks only while ShowError has not returned (lib/Application.h).
// - Re-entry. From inside a call up (Clicked, TimerExpired,
//   FormBoundsChanged) and from inside ShowError's modal loop, the library
//   may make any driver call but Connect and Run, StopTimer of the very
//   timer being handled included. A driver may hold
//   back what SetBounds shows until the call up returns, never drop it.
// - Handles. A driver makes and owns every handle; the library gives each
//   back exactly once, a window's or button's to DestroyHandle when its
//   component dies, a timer's to StopTimer, and never uses it afterwards.
//   A window the user closes is hidden, not destroyed.
// - Calls up from inside calls down. A driver may call up from inside the
//   library's own call to it, as the system answers the driver there: Qt's
//   resize and move events inside SetBounds, Win32's WM_SIZE inside
//   SetWindowPos, the page's placement inside SetBounds and Show. The
//   library takes a call up whenever it has handed control to the driver.
// - Connection. ProgramName and SystemResource may be called before Connect,
//   and ShowError after a Connect that failed; a driver answers them without
//   its connection. The library calls ShowError unconnected only where the
//   driver says ShowsErrorsUnconnected, and makes every other call only once
//   Connect has succeeded.
// - One thread. Every call, down and up, happens on the thread that called
//   Connect; no driver calls up from another thread, and nothing here locks.
// - Failure. A driver reports failure by its return value and raises
//   nothing; raising errors is the library's part. An exception that escapes
//   the driver's own code inside a call from the system goes to
//   ReportEscapedException.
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
  // Destroys a window or button made by this driver, and frees its handle.
  virtual void DestroyHandle(Handle* handle) = 0;
  // Moves and sizes a window (its client area, in the normal state) or a button to `bounds`.
  virtual void SetBounds(Handle* handle, const Bounds& bounds) = 0;
  // Sets a window's title or a button's caption, given in UTF-8.
  virtual void SetCaption(Handle* handle, const std::string& text) = 0;
  // Shows a form's window.
  virtual void Show(Handle* handle) = 0;
  // Starts a periodic timer; null when the system has no timer to give.
  virtual Handle* StartTimer(TTimer& timer, int intervalMs) = 0;
  // Stops a timer made by StartTimer and frees its handle; no tick of it arrives afterwards.
  virtual void StopTimer(Handle* timer) = 0;
  // Dispatches events until the window `mainForm` is closed, or gives the loop back to the system at once.
  virtual void Run(Handle* mainForm) = 0;
  // Shows an error in a message box, if one can be shown, until the user dismisses it or at once.
  virtual void ShowError(const std::string& title, const std::string& text) = 0;
  // Whether ShowError can show its box with no connection to the window system.
  virtual bool ShowsErrorsUnconnected() = 0;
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
