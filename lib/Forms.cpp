/*
 * Runs the application: it owns the forms, fills them from their descriptions, and carries window
 * system events to their handlers. Initialize prepares the widget set, AdoptForm takes each new
 * form and makes the first the main one, and Run shows that form and enters the loop. Exceptions
 * from click and timer handlers end in HandleException. Finalize frees everything at exit and may
 * be called several times.
 */
#include "Forms.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>

#include "ExtCtrls.h"
#include "FormStream.h"
#include "Resources.h"
#include "StdCtrls.h"

bool RequireDerivedFormResource = false;

TApplication* Application = new TApplication;

namespace {

// Frees the application, and with it every form, once the program's entry
// has returned.
void Finalize() {
  // The pointer must stay valid during the deletion, because the forms reach the widget set
  // through it to destroy their handles.
  delete Application;
  // Later calls then delete a null pointer, which does nothing.
  Application = nullptr;
}

struct Finalization {
  ~Finalization() { Finalize(); }
} finalization;

std::string ResourceName(const std::string& className) {
  std::string name = className;
  // The cast keeps characters above 127 from reaching toupper as negative numbers, which it does
  // not allow. As an example, TForm1 becomes TFORM1.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

ws::WidgetSet& WidgetSet() { return Application->WidgetSet(); }

TForm::TForm() { AttachHandle(WidgetSet().CreateForm(*this)); }

void TForm::Show() { WidgetSet().Show(Handle()); }

TApplication::TApplication() : FWidgetSet(ws::CreateWidgetSet()) {}

// The forms are freed here, before the member that holds the widget set is destroyed.
TApplication::~TApplication() { DestroyComponents(); }

void TApplication::Initialize() {
  if (FInitialized) return;
  FWidgetSet->Initialize();
  FInitialized = true;
  FinalizeFirst();
}

void TApplication::AdoptForm(TForm& form, const std::type_info& type) {
  InsertComponent(&form);
  try {
    const TClassInfo* info = ClassOf(type);
    // A class that is not registered falls back to the description of TForm.
    std::string className = info ? info->Name : "TForm";
    std::optional<std::string_view> stream = resources::Find(ResourceName(className));
    if (stream)
      formstream::Read(form, *stream);
    else if (RequireDerivedFormResource && typeid(form) != typeid(TForm))
      throw EResNotFound("Form resource " + className +
                         " not found. For resourceless forms CreateNew constructor must be used. See the global "
                         "variable RequireDerivedFormResource.");
  } catch (...) {
    // The form's destructor also takes it off the application's list, so no dangling entry stays
    // behind.
    delete &form;
    throw;
  }
  // Reached after a successful read, so a form that failed never becomes the main form.
  if (!FMainForm) FMainForm = &form;
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show();
  FWidgetSet->Run(FMainForm->Handle());
  FinalizeFirst();
}

// A window system's libraries register their own clean-up at exit as they go,
// and the forms must be freed before it runs. Exit handlers run last first, so
// this registers the application's after whatever the libraries have so far.
void TApplication::FinalizeFirst() { std::atexit(Finalize); }

void TApplication::HandleException(TObject*) {
  try {
    // Throws the current exception again so that the clauses below can sort it by type. With none
    // being handled, this would terminate the program.
    throw;
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(Exception("Unknown error"));
  }
}

void TApplication::ShowException(const std::exception& error) {
  std::fputs((Title + ": " + error.what() + "\n").c_str(), stderr);
  // Before Initialize has finished, the message goes to stderr alone.
  if (!FInitialized) return;
  FWidgetSet->ShowError(Title, error.what());
  FinalizeFirst();
}

namespace ws {

// Stops a handler's exception here, so that it is reported and does not unwind through the event
// loop.
template <class F>
static void Dispatch(TObject* sender, F&& handler) {
  try {
    handler();
  } catch (...) {
    Application->HandleException(sender);
  }
}

void Clicked(TButton& button) { Dispatch(&button, [&] { button.Click(); }); }
void TimerExpired(TTimer& timer) { Dispatch(&timer, [&] { timer.Timer(); }); }
// Stores the bounds without sending them back, which would answer a change by the system with
// another request.
void FormBoundsChanged(TForm& form, const Bounds& bounds) { form.BoundsChangedBySystem(bounds); }

}  // namespace ws

static const TRegisterClass<TForm, TWinControl> FormClass("TForm", {
    {"Caption", StringProperty<TControl, &TControl::SetCaption>()},
    {"ClientWidth", IntProperty<TControl, &TControl::SetWidth>()},
    {"ClientHeight", IntProperty<TControl, &TControl::SetHeight>()},
    {"LibraryVersion", StringProperty<TForm, &TForm::SetLibraryVersion>()},
});
