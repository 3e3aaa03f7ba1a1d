// A widget set without a window system: controls are plain records, the
// clock is virtual and only moves when a test advances it.
#include "Headless.h"

#include <algorithm>
#include <list>

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

// One record type serves windows, buttons and timers: Timer is set only for a timer, Parent only
// for a button.
struct ws::Handle {
  TControl* Control = nullptr;
  TTimer* Timer = nullptr;
  Handle* Parent = nullptr;
  ws::Bounds Bounds;
  std::string Caption;
  bool Shown = false;
  bool Closed = false;
  // Counts calls of SetBounds; a Resize by the user leaves it alone.
  int BoundsUpdates = 0;
  int Interval = 0;
  std::int64_t Due = 0;
};

namespace {

class HeadlessWidgetSet final : public ws::WidgetSet {
public:
  void Initialize() override {}
  ws::Handle* CreateForm(TForm& form) override { return Add({.Control = &form}); }
  ws::Handle* CreateButton(TButton& button, ws::Handle* parent) override {
    return Add({.Control = &button, .Parent = parent});
  }
  void DestroyHandle(ws::Handle* handle) override { Remove(handle); }
  void SetBounds(ws::Handle* handle, const ws::Bounds& bounds) override {
    handle->Bounds = bounds;
    ++handle->BoundsUpdates;
  }
  void SetCaption(ws::Handle* handle, const std::string& text) override { handle->Caption = text; }
  // A repeated Show is not counted, but showing a window again after Close is. If nothing has the
  // focus, the window's first button gets it.
  void Show(ws::Handle* handle) override {
    if (!handle->Shown) ++WindowsShown;
    handle->Shown = true;
    if (!Focused) Focused = FirstButtonIn(handle);
  }
  ws::Handle* StartTimer(TTimer& timer, int intervalMs) override {
    if (!TimersAvailable) return nullptr;
    return Add({.Timer = &timer, .Interval = intervalMs, .Due = Now + intervalMs});
  }
  void StopTimer(ws::Handle* timer) override { Remove(timer); }
  void Run(ws::Handle*) override {
    if (User) User();
  }
  void ShowError(const std::string&, const std::string& text) override { Errors.push_back(text); }


  // The strict comparison lets the timer started first win when two are due at the same moment.
  ws::Handle* NextDue(std::int64_t until) {
    ws::Handle* next = nullptr;
    for (ws::Handle& h : Handles)
      if (h.Timer && h.Due <= until && (!next || h.Due < next->Due)) next = &h;
    return next;
  }

  // Searches from the newest button back, so where two overlap the later one is hit. Right and
  // bottom edges are outside: Left 10 with Width 20 covers x from 10 to 29.
  ws::Handle* ButtonAt(const ws::Handle* form, int x, int y) {
    if (!form->Shown || x < 0 || y < 0 || x >= form->Bounds.Width || y >= form->Bounds.Height) return nullptr;
    for (auto it = Handles.rbegin(); it != Handles.rend(); ++it) {
      const ws::Bounds& b = it->Bounds;
      if (it->Parent == form && x >= b.Left && y >= b.Top && x < b.Left + b.Width && y < b.Top + b.Height)
        return &*it;
    }
    return nullptr;
  }

  ws::Handle* FirstButtonIn(const ws::Handle* form) {
    for (ws::Handle& h : Handles)
      if (h.Parent == form) return &h;
    return nullptr;
  }

  // A list, because the handles given out, Parent and Focused are addresses of its elements, which
  // must not move as others come and go.
  std::list<ws::Handle> Handles;
  std::int64_t Now = 0;
  bool TimersAvailable = true;
  int WindowsShown = 0;
  ws::Handle* Focused = nullptr;
  std::vector<std::string> Errors;
  std::function<void()> User;

private:
  ws::Handle* Add(ws::Handle handle) { return &Handles.emplace_back(handle); }
  void Remove(ws::Handle* handle) {
    // Cleared before the record is freed, or PressSpace would follow a dangling pointer.
    if (Focused == handle) Focused = nullptr;
    Handles.remove_if([handle](const ws::Handle& h) { return &h == handle; });
  }
};

// The unchecked cast holds because CreateWidgetSet below makes no other class.
HeadlessWidgetSet& Headless() { return static_cast<HeadlessWidgetSet&>(Application->WidgetSet()); }

void Press(ws::Handle* button) { ws::Clicked(static_cast<TButton&>(*button->Control)); }

}  // namespace

std::unique_ptr<ws::WidgetSet> ws::CreateWidgetSet() { return std::make_unique<HeadlessWidgetSet>(); }

namespace headless {

std::int64_t Now() { return Headless().Now; }

// With a 50 ms timer started at 0, Advance(120) raises expiries at 50 and 100, then leaves the
// clock at 120 and the timer due at 150.
void Advance(std::int64_t ms) {
  HeadlessWidgetSet& set = Headless();
  const std::int64_t until = set.Now + ms;
  // Looked up afresh each round, since a handler may start or stop timers.
  while (ws::Handle* timer = set.NextDue(until)) {
    set.Now = timer->Due;
    // Moved on before the call, because the handler may stop this timer and so free its record.
    timer->Due += timer->Interval;
    ws::TimerExpired(*timer->Timer);
  }
  set.Now = until;
}

bool ClickAt(TForm& form, int x, int y) {
  ws::Handle* button = Headless().ButtonAt(form.Handle(), x, y);
  if (!button) return false;
  // Set before the press: the click handler may destroy the button, and Remove then clears the
  // focus again.
  Headless().Focused = button;
  Press(button);
  return true;
}

// Goes through the hit test at the button's middle, so a hidden form gives false and a later
// button covering that point takes the click.
bool Click(TButton& button) {
  const ws::Bounds b = ScreenBounds(button);
  return ClickAt(static_cast<TForm&>(*button.GetParent()), b.Left + b.Width / 2, b.Top + b.Height / 2);
}

bool PressSpace(TForm& form) {
  ws::Handle* focused = Headless().Focused;
  // The whole widget set has one focus, so it may belong to another form.
  if (!form.Handle()->Shown || !focused || focused->Parent != form.Handle()) return false;
  Press(focused);
  return true;
}

// Changes the record directly, as the system would, and then tells the library; the position stays
// as it was.
void Resize(TForm& form, int width, int height) {
  ws::Handle* window = form.Handle();
  window->Bounds.Width = width;
  window->Bounds.Height = height;
  ws::FormBoundsChanged(form, window->Bounds);
}

void Close(TForm& form) {
  form.Handle()->Shown = false;
  form.Handle()->Closed = true;
}

void SetTimersAvailable(bool available) { Headless().TimersAvailable = available; }

ws::Bounds ScreenBounds(const TControl& control) { return control.Handle()->Bounds; }
std::string ScreenCaption(const TControl& control) { return control.Handle()->Caption; }
int BoundsUpdates(const TControl& control) { return control.Handle()->BoundsUpdates; }
bool IsShown(const TForm& form) { return form.Handle()->Shown; }
int WindowsShown() { return Headless().WindowsShown; }

int RunningTimers() {
  const auto& handles = Headless().Handles;
  return static_cast<int>(std::count_if(handles.begin(), handles.end(), [](const ws::Handle& h) { return h.Timer; }));
}

// Refers to the widget set's own list, so it grows with later errors and is valid only while the
// widget set lives.
const std::vector<std::string>& Errors() { return Headless().Errors; }
void OnRun(std::function<void()> user) { Headless().User = std::move(user); }

}  // namespace headless
