#pragma once
// Waking the application thread when a port has taken in bytes, with a mute
// per port (four ports). Only port 0, the control panel's key port, wakes
// it. Any thread.
#include <cstdint>

constexpr int32_t PORT_NOTIFY_COUNT = 4;

void NotifyPortData(int32_t index);
void SetPortNotifyMute(int32_t value, int32_t index);
void ClearPortNotifyMutes();
