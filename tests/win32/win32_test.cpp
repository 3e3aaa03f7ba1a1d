// The Win32 widget set on real windows: what Windows itself holds for the
// form and the button, real click, key and timer messages, and the resources
// of the exe. Each wait is on a condition, with a generous limit.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ProgramFixture.h"
#include "WindowText.h"

namespace {

bool UnderWineWithoutDisplay() { return UnderWine() && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0; }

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

class Win32Test : public ::testing::Test {
protected:
  void SetUp() override {
    if (UnderWineWithoutDisplay()) GTEST_SKIP() << "Wine has no X display: DISPLAY is not set";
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
  EXPECT_EQ(frame.left, 300);
  EXPECT_EQ(frame.top, 129);
  EXPECT_EQ(Client(), (widgetset::Bounds{0, 0, 300, 300}));
  EXPECT_EQ(GetWindowLongW(Window, GWL_STYLE) & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN),
            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
  EXPECT_EQ(Text(Window).rfind(L"Задание с сайта https://", 0), 0u) << Text(Window).size();
  EXPECT_NE(GetClassLongPtrW(Window, GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(Window, GCLP_HICONSM), 0);

  EXPECT_EQ(BoundsOf(Button), Home);
  EXPECT_EQ(Text(Button), L"ЖМИ");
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
  EXPECT_EQ(Client(), (widgetset::Bounds{0, 0, 300, 300}));
}

// Ticks already queued when the timer stops must not reach the program.
TEST_F(Win32Test, NoTickArrivesAfterTheStop) {
  Show();
  Click();
  ExpectTicks(2);
  Click();
  HWND timers = nullptr;
  do timers = FindWindowExW(HWND_MESSAGE, timers, L"ComponentForm", nullptr);
  while (timers && GetWindowThreadProcessId(timers, nullptr) != GetCurrentThreadId());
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
  EXPECT_EQ(Client(), (widgetset::Bounds{0, 0, 300, 300}));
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
