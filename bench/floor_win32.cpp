// The floor on Win32: what a skilled engineer writes without the component
// library. One window, one BUTTON, SetTimer at 50 ms; each WM_TIMER makes the
// same geometry changes the program makes, one SetWindowPos per property.
//
//   floor_win32             waits for the user's click, like the program
//   floor_win32 --pace N    clicks itself, prints the steady-clock time of
//                           each of N ticks in nanoseconds, then exits
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Phase {
  int size, left, top;
};
constexpr Phase kPhases[] = {{+5, 0, 0},   {-5, +5, 0}, {+5, -5, 0}, {-5, +5, +5},
                             {+5, -5, -5}, {-5, 0, +5}, {+5, 0, -5}, {-5, 0, 0}};
constexpr UINT_PTR kTimer = 1;
constexpr int kButtonId = 1;

HWND button;
RECT place;  // the button's rectangle in the client area, as last written
bool running = false;
int counter = 0;
std::vector<long long>* stamps = nullptr;
std::size_t wanted = 0;

void Place(int left, int top, int width, int height) {
  place = {left, top, left + width, top + height};
  SetWindowPos(button, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeClient(HWND window, int width, int height) {
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void Click(HWND window) {
  running = !running;
  if (running)
    SetTimer(window, kTimer, 50, nullptr);
  else
    KillTimer(window, kTimer);
  Place(5, 5, 50, 50);
  SizeClient(window, 300, 300);
  counter = 0;
}

// Each write reads the last value and changes one property, as the
// program's handler does through its properties.
void Tick(HWND window) {
  if (stamps) {
    stamps->push_back(std::chrono::steady_clock::now().time_since_epoch().count());
    if (stamps->size() == wanted) PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (counter < 384) {
    const Phase& p = kPhases[counter / 48];
    const auto w = [] { return place.right - place.left; };
    const auto h = [] { return place.bottom - place.top; };
    Place(place.left, place.top, w() + p.size, h());
    Place(place.left, place.top, w(), h() + p.size);
    if (p.left) Place(place.left + p.left, place.top, w(), h());
    if (p.top) Place(place.left, place.top + p.top, w(), h());
  } else {
    counter = -1;
  }
  ++counter;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) Click(window);
      return 0;
    case WM_TIMER:
      Tick(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateFloorWindow(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"ZhmiFloor";
  RegisterClassW(&windowClass);
  RECT frame{0, 0, 300, 300};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowW(L"ZhmiFloor", L"zhmi floor", WS_OVERLAPPEDWINDOW, 300, 129, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  button = CreateWindowW(L"BUTTON", L"\u0416\u041c\u0418", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 50, 50, window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
  place = {5, 5, 55, 55};
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  HWND window = CreateFloorWindow(GetModuleHandleW(nullptr));
  std::vector<long long> ticks;
  if (argc == 3 && std::strcmp(argv[1], "--pace") == 0) {
    wanted = std::strtoul(argv[2], nullptr, 10);
    ticks.reserve(wanted);
    stamps = &ticks;
    Click(window);
  }
  ShowWindow(window, SW_SHOWNORMAL);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  for (long long t : ticks) std::printf("%lld\n", t);
  return 0;
}
