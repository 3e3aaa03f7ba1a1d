// Form descriptions: from text to stream to components, and streams that
// must be refused with an error naming the component and property.
#include <gtest/gtest.h>

#include "FormStream.h"
#include "FormText.h"
#include "ProgramFixture.h"
#include "Resources.h"

namespace {

// A form with a field for each kind of child and a handler that counts its calls, so that a test
// can see whether reading filled the fields and bound the event to this very object.
class TTestForm : public TForm {
public:
  TButton* OkButton = nullptr;
  TTimer* Clock = nullptr;
  int Clicks = 0;
  void OkButtonClick(TObject*) { ++Clicks; }
};

// Registered at start-up, before any test runs. The reader finds fields and handlers by these
// strings, so they must match the names used in the descriptions below.
const TPublished<TTestForm, TForm> TestFormClass("TTestForm",
    {Field<&TTestForm::OkButton>("OkButton"), Field<&TTestForm::Clock>("Clock")},
    {Method<&TTestForm::OkButtonClick>("OkButtonClick")});

// Collects the awkward values: a doubled quote that stands for one, text outside ASCII, a negative
// number, both ends of the 32-bit range, an empty string and an interval of zero. Left and Top on
// the timer, which has no bounds, are its place in the designer.
const char kTestForm[] = R"(
object TestForm: TTestForm
  Left = -20
  Width = 640
  Caption = 'It''s a "form" — Ünïcode'
  object OkButton: TButton
    Left = 2147483647
    Top = -2147483648
    Caption = ''
    OnClick = OkButtonClick
    TabOrder = 3
  end
  object Clock: TTimer
    Enabled = True
    Interval = 0
    Left = 38
    Top = 51
  end
end
)";

class FormStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    RestartApplication();
    Application->Initialize();
  }
  void TearDown() override { RestartApplication(); }

  // Makes a form without reading a description into it. The application owns the form, so one that
  // a test does not delete is freed when TearDown restarts the application.
  template <class Form>
  static Form& NewForm() {
    auto* form = new Form;
    Application->InsertComponent(form);
    return *form;
  }
};

TEST_F(FormStreamTest, TextToStreamToComponents) {
  auto& form = NewForm<TTestForm>();
  formstream::Read(form, formtext::Compile(kTestForm));

  EXPECT_EQ(form.GetName(), "TestForm");
  EXPECT_EQ(form.Left, -20);
  EXPECT_EQ(form.Width, 640);
  EXPECT_EQ(std::string(form.Caption), "It's a \"form\" — Ünïcode");
  ASSERT_NE(form.OkButton, nullptr);
  EXPECT_EQ(form.OkButton->Owner(), &form);
  EXPECT_EQ(form.OkButton->GetParent(), &form);
  EXPECT_EQ(form.OkButton->Left, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would have a
  // wider type.
  EXPECT_EQ(form.OkButton->Top, -2147483647 - 1);
  EXPECT_EQ(std::string(form.OkButton->Caption), "");
  // Clicking the button shows that OnClick reached the handler of this form.
  form.OkButton->Click();
  EXPECT_EQ(form.Clicks, 1);
  ASSERT_NE(form.Clock, nullptr);
  EXPECT_TRUE(form.Clock->Enabled);
  // Zero is stored as written; the timer stays enabled, but UpdateTimer starts no system timer for
  // it.
  EXPECT_EQ(form.Clock->Interval, 0);
  EXPECT_EQ(form.Clock->DesignLeft, 38);
  EXPECT_EQ(form.Clock->DesignTop, 51);
}

// Reads the description the program itself carries, so a change to the designed form or a missing
// resource fails here.
TEST_F(FormStreamTest, TheProgramCarriesTheDesignedForm) {
  std::optional<std::string_view> stream = Application->Resource("TFORM1");
  ASSERT_TRUE(stream);
  auto& form = NewForm<TForm1>();
  formstream::Read(form, *stream);

  EXPECT_EQ(form.GetName(), "Form1");
  EXPECT_EQ(form.BoundsRect(), Designed);
  EXPECT_EQ(std::string(form.Caption), facts::kCaption);
  EXPECT_EQ(form.LibraryVersion, "1.6.0.4");
  ASSERT_NE(form.Button1, nullptr);
  EXPECT_EQ(form.Button1->BoundsRect(), Home);
  EXPECT_EQ(std::string(form.Button1->Caption), facts::kButtonCaption);
  ASSERT_NE(form.Timer1, nullptr);
  // The timer is designed disabled, so the first click on the button is what starts it.
  EXPECT_FALSE(form.Timer1->Enabled);
  EXPECT_EQ(form.Timer1->Interval, facts::kIntervalMs);
  EXPECT_EQ(form.Timer1->DesignLeft, 38);
  EXPECT_EQ(form.Timer1->DesignTop, 51);
  // The conversion yields the event itself, which tests true when a handler is bound; nothing is
  // called.
  EXPECT_TRUE(TNotifyEvent(form.Button1->OnClick));
  EXPECT_TRUE(TNotifyEvent(form.Timer1->OnTimer));
}

// Cuts the stream at every length from nothing to one byte short of the whole. Even without its
// last byte, the end mark of the form, it must be refused, and for being too short rather than for
// some other reason.
TEST_F(FormStreamTest, EveryTruncationIsAnError) {
  const std::string stream = formtext::Compile(kTestForm);
  for (std::size_t length = 0; length < stream.size(); ++length) {
    // A new form each time, because a refused read may already have created some of the
    // components.
    auto& form = NewForm<TTestForm>();
    try {
      formstream::Read(form, std::string_view(stream).substr(0, length));
      ADD_FAILURE() << "a stream cut to " << length << " bytes was read";
    } catch (const EReadError& error) {
      EXPECT_NE(std::string(error.what()).find("ends too early"), std::string::npos) << error.what();
    }
    delete &form;
  }
}

struct Malformed {
  const char* what;
  std::string stream;
  const char* message;
};

// Compiles a TForm1 named Form1 around `body`, whose lines must each end in a line break so that
// the closing end stands on its own line.
std::string Form(const std::string& body) {
  return formtext::Compile("object Form1: TForm1\n" + body + "end\n");
}

// Replaces the first occurrence of `from`, to make streams the form compiler would not write. When
// `from` does not occur, replace throws std::out_of_range, so a case cannot silently run on an
// unchanged stream.
std::string Patched(std::string stream, std::string_view from, std::string_view to) {
  stream.replace(stream.find(from), from.size(), to);
  return stream;
}

TEST_F(FormStreamTest, MalformedStreamsAreRefusedByName) {
  const std::string button = "object Button1: TButton\n";
  // Most cases are text that compiles but does not fit the form; the rest edit the bytes. Names
  // carry their length in front, so "\x04Left\x01" is the name Left followed by its value type,
  // and a single zero byte in place of "\x07" "Button1" is an empty name. That literal is split
  // because the B would otherwise be read as a further hex digit.
  const Malformed cases[] = {
      {"bad signature", "TPF1" + Form("").substr(4), "Error reading TForm1: not a form description (bad signature)"},
      {"another form's description", formtext::Compile("object Form2: TForm2\nend\n"),
       "Error reading TForm1: the description is of class TForm2, not TForm1"},
      {"unknown class", Form("object Button1: TBogus\nend\n"), "Error reading Button1: class TBogus not found"},
      {"unknown property", Form(button + "Colour = 5\nend\n"), "Error reading Button1.Colour: property not found"},
      {"unknown form property", Form("Colour = 5\n"), "Error reading Form1.Colour: property not found"},
      {"unknown handler", Form(button + "OnClick = Button1Klick\nend\n"),
       "Error reading Button1.OnClick: handler Button1Klick not found"},
      {"string for an integer", Form(button + "Width = 'wide'\nend\n"),
       "Error reading Button1.Width: expected an integer, found a string"},
      {"integer for a boolean", Form("object Timer1: TTimer\nEnabled = 1\nend\n"),
       "Error reading Timer1.Enabled: expected a boolean, found an integer"},
      {"handler for a string", Form(button + "Caption = Button1Click\nend\n"),
       "Error reading Button1.Caption: expected a string, found a handler name"},
      {"field of another class", Form("object Button1: TTimer\nend\n"),
       "Error reading Button1: the form's field Button1 cannot hold a TTimer"},
      {"unknown value type", Patched(Form("Left = 1\n"), "\x04Left\x01", "\x04Left\x09"),
       "Error reading Form1.Left: unknown value type"},
      {"empty component name", Patched(Form(button + "end\n"), "\x07" "Button1", std::string(1, '\0')),
       "Error reading Form1: a name is empty"},
      {"data after the end", Form("") + "x", "Error reading Form1: data after the end of the form"},
      {"data after the end of a form with a child", Form(button + "Left = 1\nend\n") + "x",
       "Error reading Form1: data after the end of the form"},
      {"unknown class after a property", Form("Left = 1\nobject Button1: TBogus\nend\n"),
       "Error reading Button1: class TBogus not found"},
      {"empty name after a child", Patched(Form(button + "end\nobject Timer1: TTimer\nend\n"), "\x06" "Timer1",
                                           std::string(1, '\0')),
       "Error reading Form1: a name is empty"},
      {"unknown property of a nested child",
       Form(button + "object Inner: TButton\nColour = 1\nend\nend\n"), "Error reading Inner.Colour: property not found"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    auto& form = NewForm<TForm1>();
    try {
      formstream::Read(form, c.stream);
      ADD_FAILURE() << "was read";
    } catch (const EReadError& error) {
      // The whole message is compared, so the component and property it names count as much as the
      // reason.
      EXPECT_STREQ(error.what(), c.message);
    }
    delete &form;
  }
}

TEST_F(FormStreamTest, ANestedControlIsPlacedInItsEnclosingControlAndOwnedByTheForm) {
  auto& form = NewForm<TTestForm>();
  formstream::Read(form, formtext::Compile("object TestForm: TTestForm\n"
                                           "  object OkButton: TButton\n    object Inner: TButton\n    end\n  end\n"
                                           "end\n"));
  ASSERT_EQ(form.Components().size(), 2u);
  // Components stand in the order they were read, so the enclosing button is at 0 and Inner at 1.
  TComponent* inner = form.Components()[1];
  EXPECT_EQ(inner->GetName(), "Inner");
  EXPECT_EQ(inner->Owner(), &form);
  EXPECT_EQ(dynamic_cast<TControl&>(*inner).GetParent(), form.OkButton);
  EXPECT_EQ(form.OkButton->GetParent(), &form);
}

// Objects nested `levels` deep below a TTestForm, as the form compiler writes them.
std::string NestedStream(int levels) {
  // Puts the length in front as a single byte, which is enough for the short names used here.
  auto name = [](const std::string& text) { return static_cast<char>(text.size()) + text; };
  std::string stream = std::string(formstream::Signature) + name("TTestForm") + name("TestForm") + '\0';
  // The zero byte ends the object's empty property list; the next object follows at once, as its
  // child.
  for (int level = 1; level <= levels; ++level) stream += name("TButton") + name("B" + std::to_string(level)) + '\0';
  // One zero byte closes the list of children of each object, and one more that of the form. For
  // one level the stream ends in three zeros: the end of B1's properties, then of its children,
  // then of the form's.
  return stream + std::string(levels + 1, '\0');
}

std::string NestedText(int levels) {
  std::string text = "object TestForm: TTestForm\n";
  for (int level = 1; level <= levels; ++level) text += "object B" + std::to_string(level) + ": TButton\n";
  // Runs once more than there are levels, for the form's own end.
  for (int level = 0; level <= levels; ++level) text += "end\n";
  return text;
}

// The compiler refuses text beyond the limit, so the stream that is too deep has to be built by
// hand. Comparing both at the limit first shows that NestedStream writes what the compiler would.
TEST_F(FormStreamTest, TheReaderTakesTheDeepestNestingTheCompilerWritesAndNoDeeper) {
  ASSERT_EQ(formtext::Compile(NestedText(formstream::MaxDepth)), NestedStream(formstream::MaxDepth));
  auto& deepest = NewForm<TTestForm>();
  EXPECT_NO_THROW(formstream::Read(deepest, NestedStream(formstream::MaxDepth)));
  EXPECT_EQ(deepest.Components().size(), static_cast<std::size_t>(formstream::MaxDepth));

  auto& tooDeep = NewForm<TTestForm>();
  // The error names the first object past the limit, not the form.
  const std::string last = "B" + std::to_string(formstream::MaxDepth + 1);
  try {
    formstream::Read(tooDeep, NestedStream(formstream::MaxDepth + 1));
    ADD_FAILURE() << "a stream nested one level too deep was read";
  } catch (const EReadError& error) {
    EXPECT_EQ(error.what(), "Error reading " + last + ": objects are nested too deeply");
  }
  EXPECT_THROW(formtext::Compile(NestedText(formstream::MaxDepth + 1)), formtext::SyntaxError);

  std::string siblings = "object TestForm: TTestForm\n";
  // Makes one sibling more than the allowed depth, so a reader that failed to count back down at
  // the end of an object would refuse them.
  for (int n = 0; n <= formstream::MaxDepth; ++n) siblings += "object B" + std::to_string(n) + ": TButton\nend\n";
  auto& flat = NewForm<TTestForm>();
  EXPECT_NO_THROW(formstream::Read(flat, formtext::Compile(siblings + "end\n"))) << "siblings counted as levels";
}

class TDerivedForm : public TForm1 {
public:
  TObject* Pressed = nullptr;
  void ButtonPressed(TObject* sender) { Pressed = sender; }
};

// The field list is empty because Button1 and Timer1 are registered with TForm1, and are looked up
// there.
const TPublished<TDerivedForm, TForm1> DerivedFormClass("TDerivedForm", {},
    {Method<&TDerivedForm::ButtonPressed>("ButtonPressed")});

// A form class derived from TForm1 binds its own handlers and those it
// inherits, fills the fields it inherits, and is made from its own form
// description; the first form made stays the main form, and a plain form
// needs no description.
TEST_F(FormStreamTest, ADerivedFormBindsWhatItInheritsAndTheFirstFormStaysMain) {
  // Static because the registration below keeps only a view of the text, and outlives this test.
  static const std::string derived = formtext::Compile(
      "object Derived: TDerivedForm\n  ClientWidth = 200\n  ClientHeight = 100\n"
      "  object Button1: TButton\n    Left = 10\n    Top = 20\n    Width = 60\n    Height = 30\n"
      "    OnClick = ButtonPressed\n  end\n"
      "  object Timer1: TTimer\n    Interval = 50\n    OnTimer = Timer1Timer\n  end\nend\n");
  // Registered under the class name in capitals, the name by which CreateForm looks for it.
  resources::EmbedForTheProcess("TDERIVEDFORM", derived);
  RequireDerivedFormResource = true;
  Application->CreateForm(Form1);
  TForm* plain = nullptr;
  EXPECT_NO_THROW(Application->CreateForm(plain)) << "a plain form needs no description";
  TDerivedForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(form->GetName(), "Derived");
  ASSERT_NE(form->Button1, nullptr);
  ASSERT_NE(form->Timer1, nullptr);

  form->Show();
  // The button covers x from 10 to 69 and y from 20 to 49, so this is its last corner.
  ASSERT_TRUE(headless::ClickAt(*form, 69, 49));
  EXPECT_EQ(form->Pressed, form->Button1);
  // The description leaves Enabled at its default of true, so the timer is already running. O is 0
  // after the restart, so the one tick falls in the growing phase and 60 by 30 becomes 65 by 35.
  // The button of Form1 must not move, as the handler works on the form it is bound to.
  headless::Advance(50);
  EXPECT_EQ(form->Button1->BoundsRect(), (widgetset::Bounds{10, 20, 65, 35})) << "the inherited handler";
  EXPECT_EQ(Form1->Button1->BoundsRect(), Home);

  delete Form1;
  Form1 = nullptr;
  // Neither of the two remaining forms takes the place of the freed main form.
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(FormStreamTest, CreateFormFreesAFormItCouldNotRead) {
  // The stream breaks off after a property name of five bytes, so the read fails once the form
  // already exists and has to be freed.
  resources::EmbedForTheProcess("TTESTFORM", "TPF0\x09TTestForm\x08TestForm\x05" "Bogus");
  RequireDerivedFormResource = true;
  // A value that is neither null nor a real form shows that CreateForm resets the pointer on
  // failure; it is not dereferenced here.
  TTestForm* form = reinterpret_cast<TTestForm*>(1);
  EXPECT_THROW(Application->CreateForm(form), EReadError);
  EXPECT_EQ(form, nullptr);
  EXPECT_TRUE(Application->Components().empty());
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
