// What assistive technology reads of the Win32 button: its window text and
// class, and the role and name Active Accessibility gives it. An oleacc that
// gives no answer is lacking, with what it returned: run alone the test is
// skipped, and where nothing may be skipped it fails. Only the role that
// Wine's oleacc gives a button is skipped in every run, for the platform.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <ios>
#include <memory>
#include <string>

#include "Lacking.h"
#include "ProgramFixture.h"
#include "WindowText.h"

namespace {

struct Release {
  void operator()(IUnknown* object) const { object->Release(); }
};

struct ComApartment {
  ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() { CoUninitialize(); }
};

class Win32AccessibilityTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZHMI_NEEDS(!UnderWine() || GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) != 0,
               "X display for Wine: DISPLAY is not set");
    StartProgram();
    Form1->Show();
    Button = FindWindowExW(ThreadWindow(L"ComponentForm"), nullptr, L"Button", nullptr);
    ASSERT_NE(Button, nullptr);
  }
  void TearDown() override { RestartApplication(); }

  HWND Button = nullptr;
};

TEST_F(Win32AccessibilityTest, TheButtonIsAPushButtonNamedZhmi) {
  EXPECT_EQ(Text(Button), facts::kButtonCaptionWide);
  EXPECT_EQ(ClassName(Button), L"Button");

  const ComApartment apartment;
  // MinGW's liboleacc.a has IID_IAccessible as an import thunk, not the
  // GUID; the compiler's own copy of the GUID is the one to pass.
  IAccessible* raw = nullptr;
  const HRESULT found =
      AccessibleObjectFromWindow(Button, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&raw));
  ZHMI_NEEDS(SUCCEEDED(found) && raw, "object from AccessibleObjectFromWindow: HRESULT 0x" << std::hex << found);
  const std::unique_ptr<IAccessible, Release> accessible(raw);

  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT nameRead = accessible->get_accName(self, &name);
  ZHMI_NEEDS(SUCCEEDED(nameRead), "name from get_accName: HRESULT 0x" << std::hex << nameRead);
  const std::wstring text = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
  SysFreeString(name);
  EXPECT_EQ(text, facts::kButtonCaptionWide);

  VARIANT role{};
  const HRESULT roleRead = accessible->get_accRole(self, &role);
  ZHMI_NEEDS(SUCCEEDED(roleRead), "role from get_accRole: HRESULT 0x" << std::hex << roleRead);
  ASSERT_EQ(role.vt, VT_I4);
  // Wine's oleacc has no proxy of its own for the Button class and answers
  // with the plain client object's role.
  if (UnderWine() && role.lVal == ROLE_SYSTEM_CLIENT)
    ZHMI_SKIP_FOR_PLATFORM() << "Wine's oleacc answers only the client role: it does not know the Button class "
                             << "(get_accRole: HRESULT 0x" << std::hex << roleRead << ", ROLE_SYSTEM_CLIENT)";
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
}

}  // namespace
