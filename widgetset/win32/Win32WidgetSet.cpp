// The Win32 widget set: a form is an overlapped window of this widget set's
// class, a button a BUTTON child control, a timer a SetTimer timer of a
// message-only window, re-armed on each expiry to keep to its grid of due
// points (TickGrid.h).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TickGrid.h"

struct ws::Handle {
  HWND Window = nullptr;
  TForm* Form = nullptr;
  TButton* Button = nullptr;
  TTimer* Timer = nullptr;
  UINT_PTR TimerId = 0;
  TickGrid Grid;
  // What the library holds, and what Windows was last given or reported.
  ws::Bounds Pending;
  ws::Bounds Applied;
  bool Queued = false;
};

namespace {

constexpr wchar_t kWindowClass[] = L"ZhmiForm";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr UINT kPlacementFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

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

ws::Handle* HandleOf(HWND window) { return reinterpret_cast<ws::Handle*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void Attach(HWND window, ws::Handle* handle) {
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handle));
  if (handle) handle->Window = window;
}

void RegisterWindowClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass{.cbSize = sizeof(WNDCLASSEXW)};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass);
  }();
  if (!atom) throw EOutOfResources("The window class cannot be registered");
}

HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics{.cbSize = sizeof(NONCLIENTMETRICSW)};
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

HICON LoadMainIcon(int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(widthMetric),
                                       GetSystemMetrics(heightMetric), 0));
}

// The rectangle Windows places: a form's frame around its client size, a
// button as it is.
RECT WindowRect(const ws::Handle& handle) {
  const ws::Bounds& b = handle.Pending;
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
  if (ws::Handle* handle = HandleOf(window)) handle->Window = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return TRUE;
}

class Win32WidgetSet final : public ws::WidgetSet {
public:
  Win32WidgetSet();
  ~Win32WidgetSet() override;

  void Initialize() override;
  ws::Handle* CreateForm(TForm& form) override;
  ws::Handle* CreateButton(TButton& button, ws::Handle* parent) override;
  void DestroyHandle(ws::Handle* handle) override;
  void SetBounds(ws::Handle* handle, const ws::Bounds& bounds) override;
  void SetCaption(ws::Handle* handle, const std::string& text) override;
  void Show(ws::Handle* handle) override;
  ws::Handle* StartTimer(TTimer& timer, int intervalMs) override;
  void StopTimer(ws::Handle* timer) override;
  void Run(ws::Handle* mainForm) override;
  void ShowError(const std::string& title, const std::string& text) override;

  void OnCommand(HWND control, WORD code);
  void OnTimer(UINT_PTR id);
  void OnClose(HWND window);

private:
  template <class Call>
  void Dispatch(Call&& call);
  void Apply(ws::Handle& handle);
  void ApplyQueued();

  HFONT FFont = CreateMessageFont();
  HICON FBigIcon = nullptr;
  HICON FSmallIcon = nullptr;
  HWND FTimerWindow = nullptr;
  HWND FMainWindow = nullptr;
  std::map<UINT_PTR, ws::Handle*> FTimers;
  UINT_PTR FLastTimerId = 0;
  std::vector<ws::Handle*> FQueued;
  int FDispatching = 0;
};

Win32WidgetSet* TheWidgetSet = nullptr;

Win32WidgetSet::Win32WidgetSet() {
  TheWidgetSet = this;
  RegisterWindowClass();
  FTimerWindow = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(), nullptr);
}

Win32WidgetSet::~Win32WidgetSet() {
  TheWidgetSet = nullptr;
  DestroyWindow(FTimerWindow);
  DeleteObject(FFont);
  DestroyIcon(FBigIcon);
  DestroyIcon(FSmallIcon);
}

void Win32WidgetSet::Initialize() {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  FBigIcon = LoadMainIcon(SM_CXICON, SM_CYICON);
  FSmallIcon = LoadMainIcon(SM_CXSMICON, SM_CYSMICON);
}

ws::Handle* Win32WidgetSet::CreateForm(TForm& form) {
  auto handle = std::make_unique<ws::Handle>(ws::Handle{.Form = &form});
  HWND window = CreateWindowExW(0, kWindowClass, L"", kFormStyle, 0, 0, 0, 0, nullptr, nullptr, Instance(), handle.get());
  if (!window) throw EOutOfResources("The window of a form cannot be created");
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FBigIcon));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon));
  return handle.release();
}

ws::Handle* Win32WidgetSet::CreateButton(TButton& button, ws::Handle* parent) {
  HWND window = CreateWindowExW(0, L"BUTTON", L"", kButtonStyle, 0, 0, 0, 0, parent->Window, nullptr, Instance(), nullptr);
  if (!window) throw EOutOfResources("A button cannot be created");
  auto* handle = new ws::Handle{.Button = &button};
  Attach(window, handle);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
  return handle;
}

void Win32WidgetSet::DestroyHandle(ws::Handle* handle) {
  std::erase(FQueued, handle);
  if (handle->Window) DestroyWindow(handle->Window);
  delete handle;
}

// While the program handles an event, its writes only collect: Windows
// repaints on every geometry change, and one visible step per event is wanted.
void Win32WidgetSet::SetBounds(ws::Handle* handle, const ws::Bounds& bounds) {
  handle->Pending = bounds;
  if (!FDispatching)
    Apply(*handle);
  else if (!std::exchange(handle->Queued, true))
    FQueued.push_back(handle);
}

void Win32WidgetSet::SetCaption(ws::Handle* handle, const std::string& text) {
  SetWindowTextW(handle->Window, Widen(text).c_str());
}

void Win32WidgetSet::Show(ws::Handle* handle) {
  ApplyQueued();
  ShowWindow(handle->Window, SW_SHOW);
  UpdateWindow(handle->Window);
  FocusFirstControl(handle->Window);
}

ws::Handle* Win32WidgetSet::StartTimer(TTimer& timer, int intervalMs) {
  const UINT_PTR id = ++FLastTimerId;
  const TickGrid grid = TickGrid::Starting(NowUs(), intervalMs);
  if (!SetTimer(FTimerWindow, id, static_cast<UINT>(intervalMs), nullptr)) return nullptr;
  return FTimers[id] = new ws::Handle{.Timer = &timer, .TimerId = id, .Grid = grid};
}

// Windows leaves a tick already queued in the queue; OnTimer drops it, as the
// id is no longer known.
void Win32WidgetSet::StopTimer(ws::Handle* timer) {
  KillTimer(FTimerWindow, timer->TimerId);
  FTimers.erase(timer->TimerId);
  delete timer;
}

void Win32WidgetSet::Run(ws::Handle* mainForm) {
  FMainWindow = mainForm->Window;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(FMainWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  FMainWindow = nullptr;
}

void Win32WidgetSet::ShowError(const std::string& title, const std::string& text) {
  MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR);
}

void Win32WidgetSet::OnCommand(HWND control, WORD code) {
  ws::Handle* handle = control ? HandleOf(control) : nullptr;
  if (code != BN_CLICKED || !handle || !handle->Button) return;
  Dispatch([handle] { ws::Clicked(*handle->Button); });
}

void Win32WidgetSet::OnTimer(UINT_PTR id) {
  auto timer = FTimers.find(id);
  if (timer == FTimers.end()) return;
  ws::Handle* handle = timer->second;
  // Re-armed before the handler runs, which may stop the timer and free its
  // handle. SetTimer with the same id replaces the timer.
  SetTimer(FTimerWindow, id, handle->Grid.Tick(NowUs()), nullptr);
  Dispatch([handle] { ws::TimerExpired(*handle->Timer); });
}

void Win32WidgetSet::OnClose(HWND window) {
  ShowWindow(window, SW_HIDE);
  if (window == FMainWindow) PostQuitMessage(0);
}

template <class Call>
void Win32WidgetSet::Dispatch(Call&& call) {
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

void Win32WidgetSet::Apply(ws::Handle& handle) {
  if (handle.Pending == handle.Applied) return;
  handle.Applied = handle.Pending;
  const RECT r = WindowRect(handle);
  SetWindowPos(handle.Window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, kPlacementFlags);
}

// The list keeps its storage, so that a tick allocates nothing.
void Win32WidgetSet::ApplyQueued() {
  for (ws::Handle* handle : FQueued) {
    handle->Queued = false;
    Apply(*handle);
  }
  FQueued.clear();
}

void OnNcCreate(HWND window, LPARAM lParam) {
  Attach(window, static_cast<ws::Handle*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
}

// Reports the frame's place and the client size of a form the user or the
// system moved or sized; a minimized window keeps what it had.
void OnBoundsChanged(HWND window) {
  ws::Handle* handle = HandleOf(window);
  if (!handle || !handle->Form || IsIconic(window)) return;
  RECT frame, client;
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  handle->Pending = handle->Applied = {frame.left, frame.top, client.right, client.bottom};
  ws::FormBoundsChanged(*handle->Form, handle->Applied);
}

// The children go with their form; their handles must not destroy them again.
void OnDestroy(HWND window) {
  EnumChildWindows(window, Forget, 0);
  Forget(window, 0);
}

void OnSetFocus(HWND window) { FocusFirstControl(window); }

void OnEscapedException() {
  try {
    Application->HandleException(nullptr);
  } catch (...) {
  }
}

// Nothing may unwind through Windows' frames: the i686 compiler's unwinder
// cannot pass them.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_NCCREATE: OnNcCreate(window, lParam); break;
      case WM_MOVE:
      case WM_SIZE: OnBoundsChanged(window); break;
      case WM_SETFOCUS: OnSetFocus(window); return 0;
      case WM_COMMAND: TheWidgetSet->OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam)); return 0;
      case WM_TIMER: TheWidgetSet->OnTimer(wParam); return 0;
      case WM_CLOSE: TheWidgetSet->OnClose(window); return 0;
      case WM_DESTROY: OnDestroy(window); break;
    }
  } catch (...) {
    OnEscapedException();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<ws::WidgetSet> ws::CreateWidgetSet() { return std::make_unique<Win32WidgetSet>(); }
