/*
 * Keeps a system timer in step with the component's properties. The setters and Loaded end in
 * UpdateTimer, which stops the old timer and starts another only if loading is over and the
 * properties allow it. Changing the interval thus restarts the wait.
 */
#include "Timer.h"

#include "Application.h"
#include "Errors.h"
#include "Registry.h"

TTimer::~TTimer() {
  if (FHandle) Application->ConnectedDriver().StopTimer(FHandle);
}

void TTimer::SetEnabled(const bool& value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(const std::int32_t& value) {
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& value) {
  FOnTimer = value;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

void TTimer::UpdateTimer() {
  if (FHandle) Application->ConnectedDriver().StopTimer(FHandle);
  // Cleared before the early return, so a stopped handle is not stopped again later.
  FHandle = nullptr;
  if (Loading() || !FEnabled || FInterval <= 0 || !FOnTimer) return;
  FHandle = Application->ConnectedDriver().StartTimer(*this, FInterval);
  if (FHandle) return;
  // Cleared before the throw, so Enabled reads false after a failed start.
  FEnabled = false;
  throw EOutOfResources("No timers available");
}

static const TRegisterClass<TTimer, TComponent> TimerClass("TTimer", {
    {"Enabled", PropertyInfo<&TTimer::SetEnabled>()},
    {"Interval", PropertyInfo<&TTimer::SetInterval>()},
    {"OnTimer", PropertyInfo<&TTimer::SetOnTimer>()},
});
