// Bounds of controls that are not square, written in code, read from a form
// description and set before a control has its parent: each of the four
// goes where it belongs, in the program and on the screen.
#include <functional>

#include "FormStream.h"
#include "FormText.h"
#include "ProgramFixture.h"

namespace {

using widgetset::Bounds;

class BoundsTest : public FormFixture<TForm> {};

struct Written {
  const char* what;
  std::function<void(TControl&)> write;
  Bounds bounds;  // from {1, 2, 3, 4}
  // False where write casts the control to TForm, which a button is not.
  bool buttonToo;
};

// The four starting values differ and none is 10, so a value written to the wrong side, or a side
// changed along with another, shows up in the comparison.
TEST_F(BoundsTest, EachPropertyWritesItsOwnSide) {
  const Written cases[] = {
      {"Left", [](TControl& c) { c.Left = 10; }, {10, 2, 3, 4}, true},
      {"Top", [](TControl& c) { c.Top = 10; }, {1, 10, 3, 4}, true},
      {"Width", [](TControl& c) { c.Width = 10; }, {1, 2, 10, 4}, true},
      {"Height", [](TControl& c) { c.Height = 10; }, {1, 2, 3, 10}, true},
      {"ClientWidth", [](TControl& c) { static_cast<TForm&>(c).ClientWidth = 10; }, {1, 2, 10, 4}, false},
      {"ClientHeight", [](TControl& c) { static_cast<TForm&>(c).ClientHeight = 10; }, {1, 2, 3, 10}, false},
  };
  auto* button = new TButton(Form);
  button->Parent = Form;
  for (const Written& c : cases) {
    SCOPED_TRACE(c.what);
    // The casts give both list elements one type; TForm and TButton pointers together would not
    // deduce.
    for (TControl* control : {static_cast<TControl*>(Form), static_cast<TControl*>(button)}) {
      if (control == button && !c.buttonToo) continue;
      control->SetBounds({1, 2, 3, 4});
      c.write(*control);
      EXPECT_EQ(control->BoundsRect(), c.bounds);
      EXPECT_EQ(headless::ScreenBounds(*control), c.bounds);
    }
  }
  // On the headless widget set a window has no frame, so its client area is as large as its
  // bounds.
  Form->SetBounds({1, 2, 30, 40});
  EXPECT_EQ(Form->ClientWidth, 30);
  EXPECT_EQ(Form->ClientHeight, 40);
}

TEST_F(BoundsTest, AControlTakesWhatWasSetBeforeItHadAParent) {
  Form->SetBounds({0, 0, 200, 100});
  auto* button = new TButton(Form);
  button->Left = 7;
  button->Top = 9;
  button->Width = 60;
  button->Height = 20;
  button->Caption = "OK";
  // Without a parent there is no window yet, so the values above are only stored; setting Parent
  // creates the window with them.
  EXPECT_EQ(button->Handle(), nullptr) << "a button without a parent has a window";
  button->Parent = Form;
  ASSERT_NE(button->Handle(), nullptr);
  EXPECT_EQ(headless::ScreenBounds(*button), (Bounds{7, 9, 60, 20}));
  EXPECT_EQ(headless::ScreenCaption(*button), "OK");
  Form->Show();
  // The button covers x from 7 to 66 and y from 9 to 28, since 7 + 60 = 67 and 9 + 20 = 29 are the
  // first positions outside.
  EXPECT_TRUE(headless::ClickAt(*Form, 66, 28));
  EXPECT_FALSE(headless::ClickAt(*Form, 67, 28));
  EXPECT_FALSE(headless::ClickAt(*Form, 66, 29));
}

TEST_F(BoundsTest, FreeingAFormDestroysItsWindowAndItsButtons) {
  for (int i = 0; i < 2; ++i) (new TButton(Form))->Parent = Form;
  // One window for the form and one for each of its two buttons.
  EXPECT_EQ(headless::WindowsAndButtons(), 3);
  delete Form;
  EXPECT_EQ(headless::WindowsAndButtons(), 0);
}

TEST_F(BoundsTest, AFormDescriptionSetsEachSide) {
  const std::string stream = formtext::Compile(
      "object F: TForm\n  Left = 1\n  Top = 2\n  Width = 640\n  Height = 480\n  ClientWidth = 320\n"
      "  ClientHeight = 200\n  object B: TButton\n    Left = 3\n    Top = 4\n    Width = 60\n"
      "    Height = 40\n  end\nend\n");
  formstream::Read(*Form, stream);
  // Properties are applied in the order written, so ClientWidth 320 and ClientHeight 200 replace
  // the 640 by 480 set before them.
  EXPECT_EQ(Form->BoundsRect(), (Bounds{1, 2, 320, 200}));
  EXPECT_EQ(headless::ScreenBounds(*Form), (Bounds{1, 2, 320, 200}));
  ASSERT_EQ(Form->Components().size(), 1u);
  // The form is a plain TForm with no field for the button, so it is found through the form's
  // components.
  auto* button = dynamic_cast<TButton*>(Form->Components().front());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->BoundsRect(), (Bounds{3, 4, 60, 40}));
  EXPECT_EQ(headless::ScreenBounds(*button), (Bounds{3, 4, 60, 40}));
}

}  // namespace
