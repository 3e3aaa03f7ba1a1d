#include "Button.h"

#include "Application.h"
#include "Errors.h"
#include "Registry.h"

void TButton::Click() {
  if (FOnClick) FOnClick(this);
}

widgetset::Handle* TButton::CreateHandle(widgetset::Handle* parent) {
  widgetset::Handle* handle = Application->Driver().CreateButton(*this, parent);
  if (!handle) throw EOutOfResources("A button cannot be created");
  return handle;
}

void widgetset::Clicked(TButton& button) { Application->Dispatch(&button, [&button] { button.Click(); }); }

static const TRegisterClass<TButton, TWinControl> ButtonClass("TButton", {
    {"Caption", StringProperty<TControl, &TControl::SetCaption>()},
    {"OnClick", EventProperty<TButton, &TButton::SetOnClick>()},
});
