/*
 * Holds a control's bounds, caption and parent, and passes bounds and caption on once the control
 * has a handle. The setters store a value first, so it can be set before a handle exists. Placing
 * the control in a parent that has a handle asks for its own, and attaching that handle sends over
 * what was stored so far.
 */
#include "Control.h"

#include "Application.h"
#include "Registry.h"

void TControl::SetLeft(const std::int32_t& value) { SetBounds({value, FBounds.Top, FBounds.Width, FBounds.Height}); }
void TControl::SetTop(const std::int32_t& value) { SetBounds({FBounds.Left, value, FBounds.Width, FBounds.Height}); }
void TControl::SetWidth(const std::int32_t& value) { SetBounds({FBounds.Left, FBounds.Top, value, FBounds.Height}); }
void TControl::SetHeight(const std::int32_t& value) { SetBounds({FBounds.Left, FBounds.Top, FBounds.Width, value}); }

void TControl::SetBounds(const widgetset::Bounds& bounds) {
  FBounds = bounds;
  if (FHandle) Application->ConnectedDriver().SetBounds(FHandle, FBounds);
}

void TControl::SetCaption(const std::string& value) {
  FCaption = value;
  if (FHandle) Application->ConnectedDriver().SetCaption(FHandle, FCaption);
}

void TControl::SetParent(TWinControl* const& value) {
  FParent = value;
  // A control that has a handle keeps it. Where CreateHandle is not overridden the result is null,
  // and the control goes on with its stored values alone.
  if (!FHandle && FParent && FParent->Handle()) AttachHandle(CreateHandle(FParent->Handle()));
}

widgetset::Handle* TControl::CreateHandle(widgetset::Handle*) { return nullptr; }

void TControl::AttachHandle(widgetset::Handle* handle) {
  FHandle = handle;
  if (!FHandle) return;
  Application->ConnectedDriver().SetBounds(FHandle, FBounds);
  Application->ConnectedDriver().SetCaption(FHandle, FCaption);
}

void TControl::DestroyHandle() {
  if (FHandle) Application->ConnectedDriver().DestroyHandle(FHandle);
  // Cleared so that a second call, or a later setter, does not reach the destroyed handle.
  FHandle = nullptr;
}

TWinControl::~TWinControl() {
  // Owned components go first, while this control's handle still exists; the base destructor then
  // finds the list empty.
  DestroyComponents();
  DestroyHandle();
}

static const TRegisterClass<TControl, TComponent> ControlClass("TControl", {
    {"Left", PropertyInfo<&TControl::SetLeft>()},
    {"Top", PropertyInfo<&TControl::SetTop>()},
    {"Width", PropertyInfo<&TControl::SetWidth>()},
    {"Height", PropertyInfo<&TControl::SetHeight>()},
});
// A form description gives each control its tab order. The widget sets move
// the focus in the order the controls are made in, which is the
// description's, so the value is read and dropped.
static const TRegisterClass<TWinControl, TControl> WinControlClass("TWinControl", {
    {"TabOrder", {TValue::Kind::Int, [](TComponent&, const TValue&) {}}},
});
