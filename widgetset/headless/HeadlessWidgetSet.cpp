// A widget set without a window system: windows, buttons and timers are
// plain records, and the clock is virtual: it only moves when a test advances
// it or the loop waits for the next timer. Events reach the library as they
// do from a real widget set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <utility>

#include "Headless.h"

struct widgetset::Handle {
  TForm* Form = nullptr;
  TButton* Button = nullptr;
  TTimer* Timer = nullptr;
  Handle* Parent = nullptr;
  Bounds Place;
  std::string Caption;
  bool Shown = false;
  bool Closed = false;
  int Interval = 0;
  std::int64_t Due = 0;
};

namespace {

using widgetset::Handle;

// How long the loop waits for the window to be closed before it gives up:
// a real loop would wait for ever.
constexpr std::int64_t kPatienceMs = 60 * 60 * 1000;

// The hooks a test sets; they last until the application that was meant to
// meet them ends, so that one a failed test left cannot reach the next.
std::string NextConnectFailure;
std::function<void()> User;
std::function<void(const std::string&)> ErrorBoxUser;
bool ErrorBoxesAtOnce = false;
bool ErrorBoxesUnconnected = true;

void ResetHooks() {
  NextConnectFailure.clear();
  User = {};
  ErrorBoxUser = {};
  ErrorBoxesAtOnce = false;
  ErrorBoxesUnconnected = true;
}

class HeadlessDriver final : public widgetset::Driver {
public:
  HeadlessDriver() { Current = this; }
  ~HeadlessDriver() override {
    Current = nullptr;
    ResetHooks();
  }

  std::string ProgramName() override { return "program"; }
  std::string Connect() override { return std::exchange(NextConnectFailure, {}); }
  Handle* CreateForm(TForm& form) override { return Add({.Form = &form}); }
  Handle* CreateButton(TButton& button, Handle* parent) override { return Add({.Button = &button, .Parent = parent}); }
  void DestroyHandle(Handle* handle) override { Remove(handle); }
  void SetBounds(Handle* handle, const widgetset::Bounds& bounds) override { handle->Place = bounds; }
  void SetCaption(Handle* handle, const std::string& text) override { handle->Caption = text; }
  void Show(Handle* handle) override {
    if (!handle->Shown) ++WindowsShown;
    handle->Shown = true;
    if (!Focused) Focused = FirstButtonIn(handle);
  }
  Handle* StartTimer(TTimer& timer, int intervalMs) override {
    if (!TimersAvailable) return nullptr;
    return Add({.Timer = &timer, .Interval = intervalMs, .Due = Now + intervalMs});
  }
  void StopTimer(Handle* timer) override { Remove(timer); }
  void Run(Handle* mainForm) override;
  void ShowError(const std::string&, const std::string& text) override {
    Errors.push_back(text);
    if (ErrorBoxUser && !ErrorBoxesAtOnce) ErrorBoxUser(text);
  }
  bool ShowsErrorsUnconnected() override { return ErrorBoxesUnconnected; }
  std::optional<std::string_view> SystemResource(std::string_view) override { return std::nullopt; }

  // Runs the timer expiries due up to `until`, in time order. An expiry may
  // open an error box in which the user lets more time pass.
  void AdvanceTo(std::int64_t until) {
    while (Handle* timer = NextDue(until)) Expire(*timer);
    Now = std::max(Now, until);
  }
  Handle* ButtonAt(const Handle* form, int x, int y);
  void Press(Handle* button) {
    Focused = button;
    widgetset::Clicked(*button->Button);
  }

  static HeadlessDriver* Current;
  std::list<Handle> Handles;
  std::int64_t Now = 0;
  bool TimersAvailable = true;
  int WindowsShown = 0;
  Handle* Focused = nullptr;
  std::vector<std::string> Errors;
  bool GaveUp = false;

private:
  Handle* Add(Handle handle) { return &Handles.emplace_back(std::move(handle)); }
  // A real widget set frees the handle, so a second stop or destroy of it
  // would reach freed memory there; here it ends the test at once.
  void Remove(Handle* handle) {
    auto it = std::find_if(Handles.begin(), Handles.end(), [handle](const Handle& h) { return &h == handle; });
    if (it == Handles.end()) {
      std::fputs("headless: a handle that is not alive was stopped or destroyed\n", stderr);
      std::abort();
    }
    if (Focused == handle) Focused = nullptr;
    Handles.erase(it);
  }
  Handle* NextDue(std::int64_t until) {
    Handle* next = nullptr;
    for (Handle& h : Handles)
      if (h.Timer && h.Due <= until && (!next || h.Due < next->Due)) next = &h;
    return next;
  }
  void Expire(Handle& timer) {
    Now = timer.Due;
    timer.Due += timer.Interval;
    widgetset::TimerExpired(*timer.Timer);
  }
  Handle* FirstButtonIn(const Handle* form) {
    for (Handle& h : Handles)
      if (h.Parent == form) return &h;
    return nullptr;
  }
};

HeadlessDriver* HeadlessDriver::Current = nullptr;

// Dispatches what the user does, then every timer expiry in time order,
// until the main window is closed.
void HeadlessDriver::Run(Handle* mainForm) {
  GaveUp = false;
  if (User) std::exchange(User, {})();
  const std::int64_t deadline = Now + kPatienceMs;
  while (!mainForm->Closed) {
    Handle* timer = NextDue(deadline);
    if (!timer) {
      Now = deadline;
      GaveUp = true;
      return;
    }
    Expire(*timer);
  }
}

Handle* HeadlessDriver::ButtonAt(const Handle* form, int x, int y) {
  const widgetset::Bounds& client = form->Place;
  if (!form->Shown || x < 0 || y < 0 || x >= client.Width || y >= client.Height) return nullptr;
  for (auto it = Handles.rbegin(); it != Handles.rend(); ++it) {
    const widgetset::Bounds& b = it->Place;
    if (it->Parent == form && x >= b.Left && y >= b.Top && x < b.Left + b.Width && y < b.Top + b.Height) return &*it;
  }
  return nullptr;
}

HeadlessDriver& Headless() { return *HeadlessDriver::Current; }

}  // namespace

std::unique_ptr<widgetset::Driver> widgetset::CreateDriver() { return std::make_unique<HeadlessDriver>(); }

namespace headless {

std::int64_t Now() { return Headless().Now; }
void Advance(std::int64_t ms) { Headless().AdvanceTo(Headless().Now + ms); }

bool ClickAt(Handle* window, int x, int y) {
  Handle* button = Headless().ButtonAt(window, x, y);
  if (!button) return false;
  Headless().Press(button);
  return true;
}

bool Click(Handle* button) {
  const Bounds& b = button->Place;
  return ClickAt(button->Parent, b.Left + b.Width / 2, b.Top + b.Height / 2);
}

bool PressSpace(Handle* window) {
  Handle* focused = Headless().Focused;
  if (!window->Shown || !focused || focused->Parent != window) return false;
  Headless().Press(focused);
  return true;
}

void Resize(Handle* window, int width, int height) {
  window->Place.Width = width;
  window->Place.Height = height;
  widgetset::FormBoundsChanged(*window->Form, window->Place);
}

void Close(Handle* window) {
  window->Shown = false;
  window->Closed = true;
}

void SetTimersAvailable(bool available) { Headless().TimersAvailable = available; }
void FailNextConnect(const std::string& reason) { NextConnectFailure = reason; }
void OnRun(std::function<void()> user) { User = std::move(user); }
void WhileErrorShown(std::function<void(const std::string&)> user) { ErrorBoxUser = std::move(user); }
void ErrorBoxesReturnAtOnce(bool atOnce) { ErrorBoxesAtOnce = atOnce; }
void ErrorBoxesNeedAConnection(bool need) { ErrorBoxesUnconnected = !need; }
bool RunGaveUp() { return Headless().GaveUp; }

Bounds ScreenBounds(const Handle* handle) { return handle->Place; }
std::string ScreenCaption(const Handle* handle) { return handle->Caption; }
bool IsShown(const Handle* window) { return window->Shown; }
int WindowsShown() { return Headless().WindowsShown; }

int RunningTimers() {
  const auto& handles = Headless().Handles;
  return static_cast<int>(std::count_if(handles.begin(), handles.end(), [](const Handle& h) { return h.Timer; }));
}

int WindowsAndButtons() { return static_cast<int>(Headless().Handles.size()) - RunningTimers(); }

const std::vector<std::string>& Errors() { return Headless().Errors; }

}  // namespace headless
