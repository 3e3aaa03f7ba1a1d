// The timer: a non-visual component that raises OnTimer every Interval
// milliseconds while it is enabled.
#pragma once

#include "Component.h"
#include "WidgetSet.h"

class TTimer : public TComponent {
public:
  using TComponent::TComponent;
  ~TTimer() override;

  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(const bool& value);
  Property<TTimer, bool, &TTimer::GetEnabled, &TTimer::SetEnabled> Enabled{this};

  std::int32_t GetInterval() const { return FInterval; }
  void SetInterval(const std::int32_t& value);
  Property<TTimer, std::int32_t, &TTimer::GetInterval, &TTimer::SetInterval> Interval{this};

  TNotifyEvent GetOnTimer() const { return FOnTimer; }
  void SetOnTimer(const TNotifyEvent& value);
  Property<TTimer, TNotifyEvent, &TTimer::GetOnTimer, &TTimer::SetOnTimer> OnTimer{this};

  void Loaded() override;
  // Raises OnTimer, as an expiry of the system timer does.
  void Timer();

private:
  // Brings the system timer in line with Enabled, Interval and OnTimer.
  void UpdateTimer();

  bool FEnabled = true;
  std::int32_t FInterval = 1000;
  TNotifyEvent FOnTimer;
  widgetset::Handle* FHandle = nullptr;
};
