/*
 * Keeps a control's bounds and caption in its own fields and sends them to the widget set whenever
 * there is a handle. Values set earlier wait in the fields until AttachHandle delivers them. The
 * registrations at the end let a form description set the properties by name.
 */
#include "Controls.h"

// Each of these four changes one number and keeps the rest: with bounds 10, 20, 75, 25, setting
// Left to 40 passes on 40, 20, 75, 25.
void TControl::SetLeft(const std::int32_t& value) { SetBounds({value, FBounds.Top, FBounds.Width, FBounds.Height}); }
void TControl::SetTop(const std::int32_t& value) { SetBounds({FBounds.Left, value, FBounds.Width, FBounds.Height}); }
void TControl::SetWidth(const std::int32_t& value) { SetBounds({FBounds.Left, FBounds.Top, value, FBounds.Height}); }
void TControl::SetHeight(const std::int32_t& value) { SetBounds({FBounds.Left, FBounds.Top, FBounds.Width, value}); }

void TControl::SetBounds(const ws::Bounds& bounds) {
  FBounds = bounds;
  if (FHandle) WidgetSet().SetBounds(FHandle, FBounds);
}

void TControl::SetCaption(const std::string& value) {
  FCaption = value;
  if (FHandle) WidgetSet().SetCaption(FHandle, FCaption);
}

void TControl::SetParent(TWinControl* const& value) {
  FParent = value;
  if (!FHandle && FParent && FParent->Handle()) AttachHandle(CreateHandle(FParent->Handle()));
}

ws::Handle* TControl::CreateHandle(ws::Handle*) { return nullptr; }

void TControl::AttachHandle(ws::Handle* handle) {
  FHandle = handle;
  if (!FHandle) return;
  WidgetSet().SetBounds(FHandle, FBounds);
  WidgetSet().SetCaption(FHandle, FCaption);
}

void TControl::DestroyHandle() {
  if (FHandle) WidgetSet().DestroyHandle(FHandle);
  FHandle = nullptr;
}

TWinControl::~TWinControl() {
  DestroyComponents();
  DestroyHandle();
}

// TComponent is given as its own parent, which marks the end of the chain that lookups climb.
static const TRegisterClass<TComponent, TComponent> ComponentClass("TComponent", {
    {"Left", IntProperty<TComponent, &TComponent::SetDesignLeft>()},
    {"Top", IntProperty<TComponent, &TComponent::SetDesignTop>()},
});
// Left and Top hide the entries of the same name in TComponent, because a lookup starts at the
// most derived class; for a control they move its bounds, not its place in the designer.
static const TRegisterClass<TControl, TComponent> ControlClass("TControl", {
    {"Left", IntProperty<TControl, &TControl::SetLeft>()},
    {"Top", IntProperty<TControl, &TControl::SetTop>()},
    {"Width", IntProperty<TControl, &TControl::SetWidth>()},
    {"Height", IntProperty<TControl, &TControl::SetHeight>()},
});
static const TRegisterClass<TWinControl, TControl> WinControlClass("TWinControl", {
    {"TabOrder", IntProperty<TWinControl, &TWinControl::SetTabOrder>()},
});
