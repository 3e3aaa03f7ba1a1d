// The Win32 widget set: a form is an overlapped window of this widget set's
// class, a button a BUTTON child control, a timer a SetTimer timer of a
// message-only window, re-armed on each expiry to keep to its grid of due
// points (common/DueGrid.h).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ResourceNames.h"
#include "WidgetSet.h"
#include "common/DueGrid.h"

struct widgetset::Handle {
  HWND Window = nullptr;
  TForm* Form = nullptr;
  TButton* Button = nullptr;
  TTimer* Timer = nullptr;
  UINT_PTR TimerId = 0;
  widgetset::DueGrid Grid;
  // What the library holds, and what Windows was last given or reported.
  widgetset::Bounds Pending;
  widgetset::Bounds Applied;
  bool Queued = false;
};

namespace {

constexpr wchar_t kWindowClass[] = L"ComponentForm";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr UINT kPlacementFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

static_assert(widgetset::kWin32TimerClock.MinimumDelayMs == USER_TIMER_MINIMUM);

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Microseconds on the performance counter, split so that the product cannot
// overflow however long the machine has been up.
std::int64_t NowUs() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart / frequency * 1000000 + counter.QuadPart % frequency * 1000000 / frequency;
}

std::wstring Widen(const std::string& text) {
  const int size = static_cast<int>(text.size());
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

widgetset::Handle* HandleOf(HWND window) { return reinterpret_cast<widgetset::Handle*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void Attach(HWND window, widgetset::Handle* handle) {
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handle));
  if (handle) handle->Window = window;
}

// The icons go with the class rather than to each window by WM_SETICON: the
// system then reads them once, as it maps the window, where it would
// otherwise convert them again for each message.
bool RegisterWindowClass(HICON bigIcon, HICON smallIcon) {
  WNDCLASSEXW windowClass{.cbSize = sizeof(WNDCLASSEXW)};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = Instance();
  windowClass.hIcon = bigIcon;
  windowClass.hIconSm = smallIcon;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExW(&windowClass) != 0;
}

std::string Narrow(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  std::string narrow(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
  return narrow;
}

HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics{.cbSize = sizeof(NONCLIENTMETRICSW)};
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

HICON LoadMainIcon(int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageW(Instance(), Widen(resourcenames::kIcon).c_str(), IMAGE_ICON,
                                       GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0));
}

// The rectangle Windows places: a form's frame around its client size, a
// button as it is.
RECT WindowRect(const widgetset::Handle& handle) {
  const widgetset::Bounds& b = handle.Pending;
  RECT rect{b.Left, b.Top, b.Left + std::max(b.Width, 0), b.Top + std::max(b.Height, 0)};
  if (!handle.Form) return rect;
  AdjustWindowRectEx(&rect, GetWindowLongW(handle.Window, GWL_STYLE), FALSE, GetWindowLongW(handle.Window, GWL_EXSTYLE));
  OffsetRect(&rect, b.Left - rect.left, b.Top - rect.top);
  return rect;
}

void FocusFirstControl(HWND form) {
  if (HWND control = GetNextDlgTabItem(form, nullptr, FALSE)) SetFocus(control);
}

BOOL CALLBACK Forget(HWND window, LPARAM) {
  if (widgetset::Handle* handle = HandleOf(window)) handle->Window = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return TRUE;
}

class Win32Driver final : public widgetset::Driver {
public:
  ~Win32Driver() override;

  std::string ProgramName() override;
  std::string Connect() override;
  widgetset::Handle* CreateForm(TForm& form) override;
  widgetset::Handle* CreateButton(TButton& button, widgetset::Handle* parent) override;
  void DestroyHandle(widgetset::Handle* handle) override;
  void SetBounds(widgetset::Handle* handle, const widgetset::Bounds& bounds) override;
  void SetCaption(widgetset::Handle* handle, const std::string& text) override;
  void Show(widgetset::Handle* handle) override;
  widgetset::Handle* StartTimer(TTimer& timer, int intervalMs) override;
  void StopTimer(widgetset::Handle* timer) override;
  void Run(widgetset::Handle* mainForm) override;
  void ShowError(const std::string& title, const std::string& text) override;
  // A message box needs no window class of the program's.
  bool ShowsErrorsUnconnected() override { return true; }
  std::optional<std::string_view> SystemResource(std::string_view name) override;

  void OnCommand(HWND control, WORD code);
  void OnTimer(UINT_PTR id);
  void OnClose(HWND window);

private:
  template <class Call>
  void Dispatch(Call&& call);
  void Apply(widgetset::Handle& handle);
  void ApplyQueued();

  HFONT FFont = nullptr;
  HICON FBigIcon = nullptr;
  HICON FSmallIcon = nullptr;
  HWND FTimerWindow = nullptr;
  HWND FMainWindow = nullptr;
  std::map<UINT_PTR, widgetset::Handle*> FTimers;
  UINT_PTR FLastTimerId = 0;
  std::vector<widgetset::Handle*> FQueued;
  int FDispatching = 0;
};

Win32Driver* TheDriver = nullptr;

Win32Driver::~Win32Driver() {
  TheDriver = nullptr;
  if (FTimerWindow) DestroyWindow(FTimerWindow);
  if (FFont) DeleteObject(FFont);
  UnregisterClassW(kWindowClass, Instance());
  if (FBigIcon) DestroyIcon(FBigIcon);
  if (FSmallIcon) DestroyIcon(FSmallIcon);
}

// The program's file name without its folder and extension.
std::string Win32Driver::ProgramName() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  const std::size_t start = path.find_last_of(L"\\/") + 1;
  const std::size_t dot = path.find_last_of(L'.');
  return Narrow(path.substr(start, dot == std::wstring::npos || dot < start ? std::wstring::npos : dot - start));
}

std::string Win32Driver::Connect() {
  TheDriver = this;
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  FBigIcon = LoadMainIcon(SM_CXICON, SM_CYICON);
  FSmallIcon = LoadMainIcon(SM_CXSMICON, SM_CYSMICON);
  if (!RegisterWindowClass(FBigIcon, FSmallIcon)) return "The window class cannot be registered";
  FTimerWindow = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(), nullptr);
  if (!FTimerWindow) return "The window for timers cannot be created";
  FFont = CreateMessageFont();
  return {};
}

widgetset::Handle* Win32Driver::CreateForm(TForm& form) {
  auto handle = std::make_unique<widgetset::Handle>(widgetset::Handle{.Form = &form});
  HWND window = CreateWindowExW(0, kWindowClass, L"", kFormStyle, 0, 0, 0, 0, nullptr, nullptr, Instance(), handle.get());
  if (!window) return nullptr;
  return handle.release();
}

widgetset::Handle* Win32Driver::CreateButton(TButton& button, widgetset::Handle* parent) {
  HWND window = CreateWindowExW(0, L"BUTTON", L"", kButtonStyle, 0, 0, 0, 0, parent->Window, nullptr, Instance(), nullptr);
  if (!window) return nullptr;
  auto* handle = new widgetset::Handle{.Button = &button};
  Attach(window, handle);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  return handle;
}

void Win32Driver::DestroyHandle(widgetset::Handle* handle) {
  std::erase(FQueued, handle);
  if (handle->Window) DestroyWindow(handle->Window);
  delete handle;
}

// While the program handles an event, its writes only collect: Windows
// repaints on every geometry change, and one visible step per event is wanted.
void Win32Driver::SetBounds(widgetset::Handle* handle, const widgetset::Bounds& bounds) {
  handle->Pending = bounds;
  if (!FDispatching)
    Apply(*handle);
  else if (!std::exchange(handle->Queued, true))
    FQueued.push_back(handle);
}

void Win32Driver::SetCaption(widgetset::Handle* handle, const std::string& text) {
  SetWindowTextW(handle->Window, Widen(text).c_str());
}

void Win32Driver::Show(widgetset::Handle* handle) {
  ApplyQueued();
  ShowWindow(handle->Window, SW_SHOW);
  UpdateWindow(handle->Window);
  FocusFirstControl(handle->Window);
}

widgetset::Handle* Win32Driver::StartTimer(TTimer& timer, int intervalMs) {
  const UINT_PTR id = ++FLastTimerId;
  const double now = static_cast<double>(NowUs());
  const widgetset::DueGrid grid(widgetset::kWin32TimerClock, now, intervalMs);
  if (!SetTimer(FTimerWindow, id, static_cast<UINT>(grid.FirstDelayMs(now)), nullptr)) return nullptr;
  return FTimers[id] = new widgetset::Handle{.Timer = &timer, .TimerId = id, .Grid = grid};
}

// Windows leaves a tick already queued in the queue; OnTimer drops it, as the
// id is no longer known.
void Win32Driver::StopTimer(widgetset::Handle* timer) {
  KillTimer(FTimerWindow, timer->TimerId);
  FTimers.erase(timer->TimerId);
  delete timer;
}

void Win32Driver::Run(widgetset::Handle* mainForm) {
  FMainWindow = mainForm->Window;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(FMainWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  FMainWindow = nullptr;
}

void Win32Driver::ShowError(const std::string& title, const std::string& text) {
  MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR);
}

std::optional<std::string_view> Win32Driver::SystemResource(std::string_view name) {
  HMODULE exe = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(exe, Widen(std::string(name)).c_str(), MAKEINTRESOURCEW(resourcenames::kRawDataType));
  HGLOBAL loaded = info ? LoadResource(exe, info) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::string_view(static_cast<const char*>(data), SizeofResource(exe, info));
}

void Win32Driver::OnCommand(HWND control, WORD code) {
  widgetset::Handle* handle = control ? HandleOf(control) : nullptr;
  if (code != BN_CLICKED || !handle || !handle->Button) return;
  Dispatch([handle] { widgetset::Clicked(*handle->Button); });
}

void Win32Driver::OnTimer(UINT_PTR id) {
  auto timer = FTimers.find(id);
  if (timer == FTimers.end()) return;
  widgetset::Handle* handle = timer->second;
  // Re-armed before the handler runs, which may stop the timer and free its
  // handle. SetTimer with the same id replaces the timer.
  SetTimer(FTimerWindow, id, static_cast<UINT>(handle->Grid.NextDelayMs(static_cast<double>(NowUs()))), nullptr);
  Dispatch([handle] { widgetset::TimerExpired(*handle->Timer); });
}

void Win32Driver::OnClose(HWND window) {
  ShowWindow(window, SW_HIDE);
  if (window == FMainWindow) PostQuitMessage(0);
}

template <class Call>
void Win32Driver::Dispatch(Call&& call) {
  struct Scope {
    int& depth;
    explicit Scope(int& d) : depth(++d) {}
    ~Scope() { --depth; }
  };
  {
    Scope scope(FDispatching);
    call();
  }
  ApplyQueued();
}

// The library's bounds of a form are those of its normal state. SetWindowPos
// keeps a maximised window maximised: on Windows it would be a window of the
// new size that can be neither dragged nor restored, and a window manager
// under Wine keeps it filling the screen. So it is restored first, which
// reports the normal place in between.
void Win32Driver::Apply(widgetset::Handle& handle) {
  if (handle.Pending == handle.Applied) return;
  const widgetset::Bounds target = handle.Pending;
  if (handle.Form && IsZoomed(handle.Window)) ShowWindow(handle.Window, SW_SHOWNOACTIVATE);
  handle.Pending = handle.Applied = target;
  const RECT r = WindowRect(handle);
  SetWindowPos(handle.Window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, kPlacementFlags);
}

// The list keeps its storage, so that a tick allocates nothing.
void Win32Driver::ApplyQueued() {
  for (widgetset::Handle* handle : FQueued) {
    handle->Queued = false;
    Apply(*handle);
  }
  FQueued.clear();
}

void OnNcCreate(HWND window, LPARAM lParam) {
  Attach(window, static_cast<widgetset::Handle*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
}

// Reports the frame's place and the client size of a form the user or the
// system moved or sized; a minimized window keeps what it had.
void OnBoundsChanged(HWND window) {
  widgetset::Handle* handle = HandleOf(window);
  if (!handle || !handle->Form || IsIconic(window)) return;
  RECT frame, client;
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  handle->Pending = handle->Applied = {frame.left, frame.top, client.right, client.bottom};
  widgetset::FormBoundsChanged(*handle->Form, handle->Applied);
}

// The children go with their form; their handles must not destroy them again.
void OnDestroy(HWND window) {
  EnumChildWindows(window, Forget, 0);
  Forget(window, 0);
}

void OnSetFocus(HWND window) { FocusFirstControl(window); }

// Nothing may unwind through Windows' frames: the i686 compiler's unwinder
// cannot pass them.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_NCCREATE: OnNcCreate(window, lParam); break;
      case WM_MOVE:
      case WM_SIZE: OnBoundsChanged(window); break;
      case WM_SETFOCUS: OnSetFocus(window); return 0;
      case WM_COMMAND: TheDriver->OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam)); return 0;
      case WM_TIMER: TheDriver->OnTimer(wParam); return 0;
      case WM_CLOSE: TheDriver->OnClose(window); return 0;
      case WM_DESTROY: OnDestroy(window); break;
    }
  } catch (...) {
    widgetset::ReportEscapedException();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<widgetset::Driver> widgetset::CreateDriver() { return std::make_unique<Win32Driver>(); }
