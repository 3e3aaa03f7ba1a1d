// Visual controls: bounds that read back at once, and the widget set's
// handle of a control that owns a window.
#pragma once

#include "Component.h"
#include "WidgetSet.h"

class TWinControl;

class TControl : public TComponent {
public:
  using TComponent::TComponent;

  std::int32_t GetLeft() const { return FBounds.Left; }
  std::int32_t GetTop() const { return FBounds.Top; }
  std::int32_t GetWidth() const { return FBounds.Width; }
  std::int32_t GetHeight() const { return FBounds.Height; }
  void SetLeft(const std::int32_t& value);
  void SetTop(const std::int32_t& value);
  void SetWidth(const std::int32_t& value);
  void SetHeight(const std::int32_t& value);
  void SetBounds(const widgetset::Bounds& bounds);
  const widgetset::Bounds& BoundsRect() const { return FBounds; }

  Property<TControl, std::int32_t, &TControl::GetLeft, &TControl::SetLeft> Left{this};
  Property<TControl, std::int32_t, &TControl::GetTop, &TControl::SetTop> Top{this};
  Property<TControl, std::int32_t, &TControl::GetWidth, &TControl::SetWidth> Width{this};
  Property<TControl, std::int32_t, &TControl::GetHeight, &TControl::SetHeight> Height{this};

  TWinControl* GetParent() const { return FParent; }
  void SetParent(TWinControl* const& value);
  Property<TControl, TWinControl*, &TControl::GetParent, &TControl::SetParent> Parent{this};

  std::string GetCaption() const { return FCaption; }
  void SetCaption(const std::string& value);

  // The widget set's record of this control, or null before it has one.
  widgetset::Handle* Handle() const { return FHandle; }
  // Takes bounds that the window system changed, without sending them back.
  void BoundsChangedBySystem(const widgetset::Bounds& bounds) { FBounds = bounds; }

protected:
  // Asks the widget set for this control's handle inside `parent`; raises when it has none.
  virtual widgetset::Handle* CreateHandle(widgetset::Handle* parent);
  void AttachHandle(widgetset::Handle* handle);
  void DestroyHandle();

private:
  widgetset::Bounds FBounds;
  std::string FCaption;
  TWinControl* FParent = nullptr;
  widgetset::Handle* FHandle = nullptr;
};

class TWinControl : public TControl {
public:
  using TControl::TControl;
  ~TWinControl() override;
};
