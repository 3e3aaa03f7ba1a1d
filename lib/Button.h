// The push button.
#pragma once

#include "Control.h"

class TButton : public TWinControl {
public:
  using TWinControl::TWinControl;

  Property<TControl, std::string, &TControl::GetCaption, &TControl::SetCaption> Caption{this};

  TNotifyEvent GetOnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& value) { FOnClick = value; }
  Property<TButton, TNotifyEvent, &TButton::GetOnClick, &TButton::SetOnClick> OnClick{this};

  // Does what a click by the user does.
  void Click();

protected:
  widgetset::Handle* CreateHandle(widgetset::Handle* parent) override;

private:
  TNotifyEvent FOnClick;
};
