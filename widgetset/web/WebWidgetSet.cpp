// The web widget set, for a page in a browser: a form is an element laid out
// like a desktop window, a button a real <button>, a timer a one-shot
// setTimeout re-armed on a grid of due points. The elements live in page.js;
// this file holds the driver and the entries through which the page calls
// back into the library.
#include <emscripten.h>

#include "WidgetSet.h"
#include "common/DueGrid.h"

struct widgetset::Handle {
  TForm* Form = nullptr;
  TButton* Button = nullptr;
  TTimer* Timer = nullptr;
  widgetset::DueGrid Grid;
};

namespace {

using widgetset::Handle;

// The calls into page.js. A handle's address names its element or timeout there.
EM_JS(int, PageReady, (), { return zhmiPage.ready(); });
EM_JS(void, PageCreateWindow, (Handle* handle), { zhmiPage.createWindow(handle); });
EM_JS(void, PageCreateButton, (Handle* handle, Handle* parent), { zhmiPage.createButton(handle, parent); });
EM_JS(void, PageRemove, (Handle* handle), { zhmiPage.remove(handle); });
EM_JS(void, PageSetBounds, (Handle* handle, int left, int top, int width, int height),
      { zhmiPage.setBounds(handle, left, top, width, height); });
EM_JS(void, PageSetCaption, (Handle* handle, const char* text), { zhmiPage.setCaption(handle, UTF8ToString(text)); });
EM_JS(void, PageShow, (Handle* handle), { zhmiPage.show(handle); });
EM_JS(void, PageArmTimer, (Handle* handle, double delayMs), { zhmiPage.armTimer(handle, delayMs); });
EM_JS(void, PageStopTimer, (Handle* handle), { zhmiPage.stopTimer(handle); });
EM_JS(void, PageRun, (Handle* mainWindow), { zhmiPage.run(mainWindow); });
EM_JS(void, PageEnd, (), { zhmiPage.end(); });
EM_JS(void, PageShowError, (const char* title, const char* text),
      { zhmiPage.showError(UTF8ToString(title), UTF8ToString(text)); });
EM_JS(void, PageProgramName, (char* name, int size), { stringToUTF8(zhmiPage.programName(), name, size); });

class WebDriver final : public widgetset::Driver {
public:
  std::string ProgramName() override {
    char name[256];
    PageProgramName(name, sizeof name);
    return name;
  }
  // The page's icon is named by the page itself, in its links to the icon files.
  std::string Connect() override {
    if (!PageReady()) return "There is no page to show the window in: the program runs in a web browser.";
    return {};
  }
  Handle* CreateForm(TForm& form) override {
    auto* handle = new Handle{.Form = &form};
    PageCreateWindow(handle);
    return handle;
  }
  Handle* CreateButton(TButton& button, Handle* parent) override {
    auto* handle = new Handle{.Button = &button};
    PageCreateButton(handle, parent);
    return handle;
  }
  void DestroyHandle(Handle* handle) override {
    PageRemove(handle);
    delete handle;
  }
  void SetBounds(Handle* handle, const widgetset::Bounds& b) override {
    PageSetBounds(handle, b.Left, b.Top, b.Width, b.Height);
  }
  void SetCaption(Handle* handle, const std::string& text) override { PageSetCaption(handle, text.c_str()); }
  void Show(Handle* handle) override { PageShow(handle); }
  Handle* StartTimer(TTimer& timer, int intervalMs) override {
    const double now = emscripten_get_now();
    auto* handle = new Handle{.Timer = &timer, .Grid = {widgetset::kWebTimerClock, now, intervalMs}};
    PageArmTimer(handle, handle->Grid.FirstDelayMs(now));
    return handle;
  }
  void StopTimer(Handle* timer) override {
    PageStopTimer(timer);
    delete timer;
  }
  // The page's event loop is the browser's, and it must be given back to:
  // the program's stack unwinds here without returning from main, so its
  // objects stay alive until the window is closed and the program exits.
  void Run(Handle* mainForm) override {
    PageRun(mainForm);
    emscripten_exit_with_live_runtime();
  }
  void ShowError(const std::string& title, const std::string& text) override {
    PageShowError(title.c_str(), text.c_str());
  }
  // Without the page there is nowhere to show the box.
  bool ShowsErrorsUnconnected() override { return false; }
  std::optional<std::string_view> SystemResource(std::string_view) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<widgetset::Driver> widgetset::CreateDriver() { return std::make_unique<WebDriver>(); }

// The entries page.js calls when the user or the page's clock acts.
extern "C" {

EMSCRIPTEN_KEEPALIVE void zhmi_web_clicked(Handle* button) { widgetset::Clicked(*button->Button); }

// The timeout is re-armed before the handler runs, so that a handler that
// stops or frees the timer also clears the next timeout.
EMSCRIPTEN_KEEPALIVE void zhmi_web_expired(Handle* timer) {
  PageArmTimer(timer, timer->Grid.NextDelayMs(emscripten_get_now()));
  widgetset::TimerExpired(*timer->Timer);
}

EMSCRIPTEN_KEEPALIVE void zhmi_web_bounds_changed(Handle* window, int left, int top, int width, int height) {
  widgetset::FormBoundsChanged(*window->Form, {left, top, width, height});
}

// Closing the main window ends the program as on the desktop: the page stops
// every timer and removes the windows at once, then the run time's exit frees
// the application and its forms.
EMSCRIPTEN_KEEPALIVE void zhmi_web_main_closed() {
  PageEnd();
  emscripten_force_exit(0);
}

}  // extern "C"
