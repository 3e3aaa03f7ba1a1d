/*
 * Runs a button's click handler, creates its native control through the application's driver and
 * registers its published properties by name.
 */
#include "Button.h"

#include "Application.h"
#include "Errors.h"
#include "Registry.h"

void TButton::Click() {
  if (FOnClick) FOnClick(this);
}

widgetset::Handle* TButton::CreateHandle(widgetset::Handle* parent) {
  // Connects to the window system first if needed, so this can raise too.
  widgetset::Handle* handle = Application->ConnectedDriver().CreateButton(*this, parent);
  if (!handle) throw EOutOfResources("A button cannot be created");
  return handle;
}

// Caption's setter is inherited from TControl.
static const TRegisterClass<TButton, TWinControl> ButtonClass("TButton", {
    {"Caption", PropertyInfo<&TControl::SetCaption>()},
    {"OnClick", PropertyInfo<&TButton::SetOnClick>()},
});
