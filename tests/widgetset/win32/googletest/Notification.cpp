/*
 * Lets one thread wait for another's signal through a kernel event.
 */
#include "gtest/internal/custom/gtest-port.h"

#include <windows.h>

namespace testing::internal {

// Manual reset: once set it stays set, so a later wait returns at once.
Notification::Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Notification::~Notification() { CloseHandle(event_); }

void Notification::Notify() { SetEvent(event_); }

void Notification::WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

}  // namespace testing::internal
