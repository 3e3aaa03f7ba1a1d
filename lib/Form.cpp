#include "Form.h"

#include "Application.h"
#include "Errors.h"
#include "Registry.h"

TForm::TForm() {
  widgetset::Handle* handle = Application->ConnectedDriver().CreateForm(*this);
  if (!handle) throw EOutOfResources("The window of a form cannot be created");
  AttachHandle(handle);
}

void TForm::Show() { Application->ConnectedDriver().Show(Handle()); }

static const TRegisterClass<TForm, TWinControl> FormClass("TForm", {
    {"Caption", StringProperty<TControl, &TControl::SetCaption>()},
    {"ClientWidth", IntProperty<TControl, &TControl::SetWidth>()},
    {"ClientHeight", IntProperty<TControl, &TControl::SetHeight>()},
    {"LibraryVersion", StringProperty<TForm, &TForm::SetLibraryVersion>()},
});
