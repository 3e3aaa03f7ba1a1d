// The Win32 widget set on real windows: what Windows itself holds for the
// form and the button, real click, key and timer messages, and the resources
// of the exe. Each wait is on a condition, with a generous limit.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FailingHandlers.h"
#include "ImportHooks.h"
#include "Lacking.h"
#include "ObjectCounts.h"
#include "ProgramFixture.h"
#include "WindowText.h"

namespace {

bool UnderWineWithoutDisplay() { return UnderWine() && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0; }

// What the program asked of SetTimer and of LoadImageW, in order.
struct ArmedTimer {
  HWND Window;
  UINT_PTR Id;
  UINT DelayMs;
};
std::vector<ArmedTimer> Armed;
struct LoadedImage {
  HANDLE Image;
  int Width;
};
std::vector<LoadedImage> Loaded;

auto* const RealSetTimer = User32<decltype(SetTimer)>("SetTimer");
auto* const RealKillTimer = User32<decltype(KillTimer)>("KillTimer");
auto* const RealLoadImage = User32<decltype(LoadImageW)>("LoadImageW");

UINT_PTR WINAPI RecordSetTimer(HWND window, UINT_PTR id, UINT delayMs, TIMERPROC call) {
  Armed.push_back({window, id, delayMs});
  return RealSetTimer(window, id, delayMs, call);
}

HANDLE WINAPI RecordLoadImage(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags) {
  HANDLE image = RealLoadImage(module, name, type, width, height, flags);
  Loaded.push_back({image, width});
  return image;
}

const bool Recording = RedirectImports(reinterpret_cast<const void*>(RealSetTimer),
                                       reinterpret_cast<const void*>(RecordSetTimer)) > 0 &&
                       RedirectImports(reinterpret_cast<const void*>(RealLoadImage),
                                       reinterpret_cast<const void*>(RecordLoadImage)) > 0;

// The icon last loaded as wide as the system metric `width` asks, as a class
// holds it.
ULONG_PTR LoadedIcon(int width) {
  for (auto image = Loaded.rbegin(); image != Loaded.rend(); ++image)
    if (image->Width == GetSystemMetrics(width)) return reinterpret_cast<ULONG_PTR>(image->Image);
  return 0;
}

// This thread's message-only window, which the driver's timers go to.
HWND TimerWindow() {
  HWND timers = nullptr;
  do timers = FindWindowExW(HWND_MESSAGE, timers, L"ComponentForm", nullptr);
  while (timers && GetWindowThreadProcessId(timers, nullptr) != GetCurrentThreadId());
  return timers;
}

// The form's place and client size as Windows has them.
widgetset::Bounds FormBounds(HWND form) {
  RECT frame, client;
  GetWindowRect(form, &frame);
  GetClientRect(form, &client);
  return {frame.left, frame.top, client.right, client.bottom};
}

// The button's rectangle in its form's client area, as Windows has it.
widgetset::Bounds BoundsOf(HWND button) {
  RECT r;
  GetWindowRect(button, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(button), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Dispatches messages as the program's loop does until `done` holds; false
// if ten seconds pass first.
template <class Condition>
bool PumpUntil(Condition done) {
  const ULONGLONG limit = GetTickCount64() + 10000;
  MSG message;
  while (!done()) {
    if (GetTickCount64() > limit) return false;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// Dispatches what is queued now, and nothing that comes later.
void PumpQueued() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Counts the moves and resizes Windows makes of a window.
LRESULT CALLBACK CountPlacements(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR count) {
  if (message == WM_WINDOWPOSCHANGED) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) ++*reinterpret_cast<int*>(count);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

BOOL CALLBACK CollectBox(HWND window, LPARAM boxes) {
  if (IsWindowVisible(window) && ClassName(window) == L"#32770")
    reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(window);
  return TRUE;
}

// The message boxes of this thread that are on screen.
std::vector<HWND> ErrorBoxes() {
  std::vector<HWND> boxes;
  EnumThreadWindows(GetCurrentThreadId(), CollectBox, reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

// Acts as the user on every error box from inside the box's own loop, then
// dismisses it, for as long as it lives. A thread timer polls, since the
// box's loop dispatches it like any other message. A box that opens over the
// one being handled is counted and dismissed at once, so that a cascade of
// boxes ends and fails the test rather than hanging it.
class ErrorBoxUser {
public:
  explicit ErrorBoxUser(std::function<void(HWND)> user) : FUser(std::move(user)) {
    Current = this;
    FTimer = SetTimer(nullptr, 0, 20, Poll);
  }
  ~ErrorBoxUser() {
    KillTimer(nullptr, FTimer);
    Current = nullptr;
  }

  int Nested = 0;

private:
  static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
    if (Current) Current->Act();
  }
  void Act() {
    for (HWND box : ErrorBoxes()) {
      if (box == FHandling) continue;
      if (FHandling) {
        ++Nested;
        SendMessageW(box, WM_COMMAND, IDOK, 0);
        continue;
      }
      FHandling = box;
      FUser(box);
      SendMessageW(box, WM_COMMAND, IDOK, 0);
      FHandling = nullptr;
      return;
    }
  }

  static inline ErrorBoxUser* Current = nullptr;
  std::function<void(HWND)> FUser;
  UINT_PTR FTimer = 0;
  HWND FHandling = nullptr;
};

class Win32Test : public ::testing::Test {
protected:
  void SetUp() override {
    ZHMI_NEEDS(!UnderWineWithoutDisplay(), "X display for Wine: DISPLAY is not set");
    ASSERT_TRUE(Recording) << "the exe imports no SetTimer or LoadImageW to record";
    Loaded.clear();
    StartProgram();
    Window = ThreadWindow(L"ComponentForm");
    ASSERT_NE(Window, nullptr);
    Button = FindWindowExW(Window, nullptr, L"Button", nullptr);
    ASSERT_NE(Button, nullptr);
  }
  void TearDown() override { RestartApplication(); }

  void Show() const {
    Form1->Show();
    PumpQueued();
  }
  void Click() const { SendMessageW(Button, BM_CLICK, 0, 0); }

  // Waits until the counter reaches `ticks`, then checks the real button
  // against the cycle and against what the program reads.
  void ExpectTicks(int ticks) const {
    ASSERT_TRUE(PumpUntil([&] { return O >= ticks; })) << "only " << O << " ticks came";
    EXPECT_EQ(BoundsOf(Button), ExpectedAfter(O));
    EXPECT_EQ(Form1->Button1->BoundsRect(), BoundsOf(Button));
  }

  widgetset::Bounds Client() const {
    RECT r;
    GetClientRect(Window, &r);
    return {0, 0, r.right, r.bottom};
  }

  HWND Window = nullptr;
  HWND Button = nullptr;
};

TEST_F(Win32Test, TheFormAndItsButtonAreWhereTheDescriptionPutsThem) {
  RECT frame;
  GetWindowRect(Window, &frame);
  EXPECT_EQ(frame.left, facts::kPlaceLeft);
  EXPECT_EQ(frame.top, facts::kPlaceTop);
  EXPECT_EQ(Client(), ClientArea);
  EXPECT_EQ(GetWindowLongW(Window, GWL_STYLE) & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN),
            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
  EXPECT_EQ(Text(Window), facts::kCaptionWide);
  EXPECT_NE(GetClassLongPtrW(Window, GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(Window, GCLP_HICONSM), 0);
  // A class given no small icon gets one the system makes of the big one, so
  // only the handles tell that the class holds the program's own two sizes.
  EXPECT_EQ(GetClassLongPtrW(Window, GCLP_HICON), LoadedIcon(SM_CXICON));
  EXPECT_EQ(GetClassLongPtrW(Window, GCLP_HICONSM), LoadedIcon(SM_CXSMICON));

  EXPECT_EQ(BoundsOf(Button), Home);
  EXPECT_EQ(Text(Button), facts::kButtonCaptionWide);
  EXPECT_EQ(ClassName(Button), L"Button");
  EXPECT_EQ(GetWindowLongW(Button, GWL_STYLE) & (BS_TYPEMASK | WS_TABSTOP), BS_PUSHBUTTON | WS_TABSTOP);
  EXPECT_NE(SendMessageW(Button, WM_GETFONT, 0, 0), 0);

  Show();
  EXPECT_TRUE(IsWindowVisible(Window));
  EXPECT_EQ(GetFocus(), Button);
}

TEST_F(Win32Test, AClickAnimatesWithRealTimerMessagesAndAnotherStopsAndResets) {
  Show();
  Click();
  EXPECT_TRUE(Form1->Timer1->Enabled);
  ExpectTicks(5);
  EXPECT_EQ(BoundsOf(Button), (widgetset::Bounds{5, 5, 75, 75}));
  ExpectTicks(60);

  Click();
  EXPECT_FALSE(Form1->Timer1->Enabled);
  EXPECT_EQ(O, 0);
  EXPECT_EQ(BoundsOf(Button), Home);
  EXPECT_EQ(Client(), ClientArea);
}

// Ticks already queued when the timer stops must not reach the program.
TEST_F(Win32Test, NoTickArrivesAfterTheStop) {
  Show();
  Click();
  ExpectTicks(2);
  Click();
  const HWND timers = TimerWindow();
  ASSERT_NE(timers, nullptr);
  for (UINT_PTR id = 1; id <= 16; ++id) PostMessageW(timers, WM_TIMER, id, 0);
  PumpQueued();
  EXPECT_EQ(O, 0);
  EXPECT_EQ(BoundsOf(Button), Home);
}

// Each tick writes two to four properties of the button; Windows gets one
// move per tick, so the form is erased and the button painted once.
TEST_F(Win32Test, ATickMovesTheButtonOnceHoweverManyPropertiesItWrites) {
  int placements = 0;
  ASSERT_TRUE(SetWindowSubclass(Button, CountPlacements, 1, reinterpret_cast<DWORD_PTR>(&placements)));
  Show();
  Click();
  for (const int phaseStart : {0, 144}) {
    O = phaseStart;
    Form1->Button1->SetBounds(ExpectedAfter(phaseStart));
    placements = 0;
    ExpectTicks(phaseStart + 10);
    EXPECT_EQ(placements, O - phaseStart) << "from tick " << phaseStart;
  }
  RemoveWindowSubclass(Button, CountPlacements, 1);
}

TEST_F(Win32Test, SpaceOnTheFocusedButtonClicksIt) {
  Show();
  ASSERT_EQ(GetFocus(), Button);
  PostMessageW(Button, WM_KEYDOWN, VK_SPACE, 0x00390001);
  PostMessageW(Button, WM_KEYUP, VK_SPACE, 0xC0390001);
  EXPECT_TRUE(PumpUntil([] { return bool(Form1->Timer1->Enabled); }));
}

// Showing a form that is already on screen activates nothing by itself: the
// focus it gives its first control brings it forward, and Space then works
// before any click.
TEST_F(Win32Test, ShowingTheFormAgainOverAnotherWindowFocusesTheButton) {
  Show();
  HWND other = CreateWindowExW(0, L"Static", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetFocus(other);
  ASSERT_EQ(GetFocus(), other);
  Show();
  EXPECT_EQ(GetActiveWindow(), Window);
  EXPECT_EQ(GetFocus(), Button) << "the focus is on a window of class " << ClassName(GetFocus());
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_SPACE, 0x00390001);
  PostMessageW(GetFocus(), WM_KEYUP, VK_SPACE, 0xC0390001);
  EXPECT_TRUE(PumpUntil([] { return bool(Form1->Timer1->Enabled); })) << "Space started nothing";
  DestroyWindow(other);
}

// The driver arms the timer for one interval, then on each expiry for the
// time left to the next due point, which SetTimer with the same id does; and
// a stop leaves no timer in the system. A running timer that KillTimer
// finds is killed by it, so it is asked last.
TEST_F(Win32Test, EachExpiryReArmsTheTimerForTheNextDuePointAndAStopKillsIt) {
  Show();
  const HWND timers = TimerWindow();
  ASSERT_NE(timers, nullptr);
  Armed.clear();
  Click();
  ExpectTicks(8);
  std::vector<ArmedTimer> armed;
  for (const ArmedTimer& a : Armed)
    if (a.Window == timers) armed.push_back(a);
  ASSERT_EQ(armed.size(), O + 1u) << "the timer was armed " << armed.size() << " times for " << O << " expiries";
  EXPECT_EQ(armed[0].DelayMs, 50u) << "the first due point is one interval after the click";
  for (std::size_t i = 1; i < armed.size(); ++i) {
    EXPECT_EQ(armed[i].Id, armed[0].Id) << "expiry " << i;
    EXPECT_GE(armed[i].DelayMs, UINT(USER_TIMER_MINIMUM)) << "expiry " << i;
    EXPECT_LE(armed[i].DelayMs, 50u) << "expiry " << i;
  }
  Click();
  EXPECT_FALSE(RealKillTimer(timers, armed[0].Id)) << "the stopped timer " << armed[0].Id << " still runs";
  Click();
  EXPECT_TRUE(RealKillTimer(timers, Armed.back().Id)) << "KillTimer finds no timer running";
}

// A form the system maximises reports the bounds it then has; a minimised
// one keeps its normal bounds; a restore brings back the designed ones. A
// click on a maximised form gives it back its designed size where it stands,
// no longer maximised.
TEST_F(Win32Test, AMaximisedOrMinimisedFormReportsItsBoundsAndComesBackNormal) {
  Show();
  ASSERT_EQ(FormBounds(Window), Designed);
  struct Case {
    const char* what;
    int command;
    bool keepsDesigned;
  };
  for (const Case& c : {Case{"maximised", SW_MAXIMIZE, false}, Case{"minimised", SW_MINIMIZE, true}}) {
    ShowWindow(Window, c.command);
    PumpQueued();
    EXPECT_EQ(IsZoomed(Window), c.command == SW_MAXIMIZE) << c.what;
    EXPECT_EQ(IsIconic(Window), c.command == SW_MINIMIZE) << c.what;
    if (c.keepsDesigned)
      EXPECT_EQ(Form1->BoundsRect(), Designed) << c.what;
    else {
      EXPECT_NE(FormBounds(Window), Designed) << c.what;
      EXPECT_EQ(Form1->BoundsRect(), FormBounds(Window)) << c.what;
    }
    ShowWindow(Window, SW_RESTORE);
    PumpQueued();
    EXPECT_EQ(FormBounds(Window), Designed) << "restored from " << c.what;
    EXPECT_EQ(Form1->BoundsRect(), Designed) << "restored from " << c.what;
  }
  ShowWindow(Window, SW_MAXIMIZE);
  PumpQueued();
  Click();
  EXPECT_FALSE(IsZoomed(Window)) << "a click left the form maximised";
  EXPECT_EQ(Client(), ClientArea);
  EXPECT_EQ(Form1->BoundsRect(), FormBounds(Window));
}

// Clicks and ticks make and free what they draw with: the process holds as
// many GDI objects after a run of them as before. The count itself must see
// an object made.
TEST_F(Win32Test, ClicksAndTicksLeaveNoGdiObjectBehind) {
  Show();
  const auto startAndStop = [this] {
    Click();
    ASSERT_TRUE(PumpUntil([] { return O >= 2; })) << "only " << O << " ticks came";
    Click();
    PumpQueued();
  };
  startAndStop();
  const std::optional<int> before = GdiObjects(GetCurrentProcess());
  ASSERT_TRUE(before) << "this system gives no count of GDI objects";
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(GdiObjects(GetCurrentProcess()), *before + 1) << "the count does not see a brush made";
  DeleteObject(brush);
  for (int round = 0; round < 10; ++round) startAndStop();
  EXPECT_EQ(GdiObjects(GetCurrentProcess()), before);
}

TEST_F(Win32Test, TheClientSizeReadsBackWhoeverSetsIt) {
  Show();
  struct Case {
    const char* who;
    int width, height;
    bool byProgram;
  };
  for (const Case& c : {Case{"the program", 420, 240, true}, Case{"the user", 350, 380, false}}) {
    if (c.byProgram) {
      Form1->Width = c.width;
      Form1->Height = c.height;
    } else {
      RECT frame{0, 0, c.width, c.height};
      AdjustWindowRectEx(&frame, GetWindowLongW(Window, GWL_STYLE), FALSE, GetWindowLongW(Window, GWL_EXSTYLE));
      SetWindowPos(Window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    }
    EXPECT_EQ(Client(), (widgetset::Bounds{0, 0, c.width, c.height})) << c.who;
    EXPECT_EQ(int(Form1->ClientWidth), c.width) << c.who;
    EXPECT_EQ(int(Form1->Height), c.height) << c.who;
  }
  Click();
  EXPECT_EQ(Client(), ClientArea);
}

TEST_F(Win32Test, ClosingTheWindowEndsTheLoopAlsoMidAnimation) {
  Show();
  Click();
  ExpectTicks(3);
  PostMessageW(Window, WM_CLOSE, 0, 0);
  Application->Run();
  EXPECT_FALSE(IsWindowVisible(Window));
  RestartApplication();
  EXPECT_FALSE(IsWindow(Window));
  EXPECT_FALSE(IsWindow(Button));
}

// A tick handler that always fails opens one box at a time; behind it ticks
// wait and a failing click is reported on standard error only. Once it is
// dismissed the ticks go on and fail again, and a failing click with no box
// open shows its own.
TEST_F(Win32Test, OneErrorBoxAtATimeAndNoErrorIsLost) {
  Show();
  int ticks = 0;
  FailOnEveryTickAndClick(ticks);
  std::vector<std::wstring> shown;
  ErrorBoxUser user([&](HWND box) {
    shown.push_back(Text(GetDlgItem(box, 0xFFFF)));
    EXPECT_EQ(GetWindow(box, GW_OWNER), Window) << "the box is not the form's";
    EXPECT_FALSE(IsWindowEnabled(Window)) << "the form takes input behind its box";
    const int before = ticks;
    const ULONGLONG until = GetTickCount64() + 300;
    PumpUntil([until] { return GetTickCount64() >= until; });
    EXPECT_EQ(ticks, before) << "a tick ran behind the box";
    SendMessageW(Window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Button), BN_CLICKED), reinterpret_cast<LPARAM>(Button));
    EXPECT_EQ(ErrorBoxes().size(), 1u);
    if (shown.size() == 2) Form1->Timer1->Enabled = false;
  });
  testing::internal::CaptureStderr();

  Form1->Timer1->Enabled = true;
  ASSERT_TRUE(PumpUntil([&] { return shown.size() == 2; }));
  Click();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(shown, (std::vector<std::wstring>{L"tick failed", L"tick failed", L"click failed"}));
  EXPECT_EQ(user.Nested, 0) << "boxes opened over a box";
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(Count(errors, ": tick failed\n"), 2) << errors;
  EXPECT_EQ(Count(errors, ": click failed\n"), 4) << errors;
}

TEST(Win32ResourcesTest, TheExeCarriesTheFormTheIconAndOneManifest) {
  HRSRC form = FindResourceW(nullptr, L"TFORM1", MAKEINTRESOURCEW(10));  // RT_RCDATA
  ASSERT_NE(form, nullptr);
  const std::optional<std::string_view> stream = Application->Resource("TFORM1");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->size(), SizeofResource(nullptr, form));
  EXPECT_EQ(stream->substr(0, 4), "TPF0");
  EXPECT_FALSE(Application->Resource("TFORM2"));

  EXPECT_NE(FindResourceW(nullptr, L"MAINICON", MAKEINTRESOURCEW(14)), nullptr);  // RT_GROUP_ICON
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr);
  DestroyIcon(icon);

  HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, manifest))),
                         SizeofResource(nullptr, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(text.find("requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
}

}  // namespace
