// The calls from a widget set into the library, declared at the end of
// WidgetSet.h. Each enters through the application's barrier, so whatever the
// library or the program raises is reported and nothing unwinds back into the
// window system.
#include "Application.h"
#include "Button.h"
#include "Form.h"
#include "Timer.h"
#include "WidgetSet.h"

void widgetset::Clicked(TButton& button) noexcept {
  Application->Guarded(&button, [&button] { button.Click(); });
}

// While an error box is open the tick is dropped (Application.h says why).
void widgetset::TimerExpired(TTimer& timer) noexcept {
  Application->Guarded(&timer, [&timer] {
    if (!Application->ShowingError()) timer.Timer();
  });
}

void widgetset::FormBoundsChanged(TForm& form, const Bounds& bounds) noexcept {
  Application->Guarded(&form, [&form, &bounds] { form.BoundsChangedBySystem(bounds); });
}

void widgetset::ReportEscapedException() noexcept { Application->HandleException(nullptr); }

std::optional<std::string_view> widgetset::ProgramResource(std::string_view name) noexcept {
  std::optional<std::string_view> found;
  Application->Guarded(nullptr, [&found, name] { found = Application->Resource(name); });
  return found;
}
