/*
 * Makes a form's window in the constructor, so that controls placed in the form later find a
 * parent handle, and registers the properties a description may set on it.
 */
#include "Form.h"

#include "Application.h"
#include "Errors.h"
#include "Registry.h"

TForm::TForm() {
  widgetset::Handle* handle = Application->ConnectedDriver().CreateForm(*this);
  // Raised before a handle is attached, so the base destructor has none to destroy.
  if (!handle) throw EOutOfResources("The window of a form cannot be created");
  AttachHandle(handle);
}

void TForm::Show() { Application->ConnectedDriver().Show(Handle()); }

static const TRegisterClass<TForm, TWinControl> FormClass("TForm", {
    {"Caption", PropertyInfo<&TControl::SetCaption>()},
    {"ClientWidth", PropertyInfo<&TControl::SetWidth>()},
    {"ClientHeight", PropertyInfo<&TControl::SetHeight>()},
    {"LibraryVersion", PropertyInfo<&TForm::SetLibraryVersion>()},
});
