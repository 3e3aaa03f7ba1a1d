/*
 * Passes clicks to OnClick, has the widget set make the button's window, and registers what form
 * descriptions may set.
 */
#include "StdCtrls.h"

void TButton::Click() {
  if (FOnClick) FOnClick(this);
}

ws::Handle* TButton::CreateHandle(ws::Handle* parent) { return WidgetSet().CreateButton(*this, parent); }

static const TRegisterClass<TButton, TWinControl> ButtonClass("TButton", {
    {"Caption", StringProperty<TControl, &TControl::SetCaption>()},
    {"OnClick", EventProperty<TButton, &TButton::SetOnClick>()},
});
