#pragma once
// The application monitor: an outside supervisor program that may run beside
// Halcyra. It switches the machine off or restarts it, restarts the program
// and starts helper programs for it; what it does with a message is its own
// business, and whether it exists at all depends on the installation. Every
// caller falls back to doing the work itself when no monitor answers.
//
// The monitor listens on a local datagram socket. Its path is the setting
// APP_MONITOR_SOCKET, or "application-monitor.sock" in $XDG_RUNTIME_DIR when
// that is not set. One message is one datagram: the message number, its first
// and second parameter and the length of the data that follow, each a 32-bit
// little-endian word, then the data.
#include <cstdint>
#include <string>

enum HAppMonitorMessage : uint32_t {
  APP_MONITOR_CLOSE = 0x0010,      // the monitor itself should end
  APP_MONITOR_COPY_DATA = 0x004A,  // carries data; the first parameter is its kind
  APP_MONITOR_NOTIFY = 0x0400,     // the power-save state changed
  APP_MONITOR_POWER = 0x0401,      // first parameter 0: power off, 1: restart
  APP_MONITOR_RUN = 0x0402,        // act on the text sent just before (low byte: a code)
};

// The socket path in use (the setting, or the default).
std::string AppMonitorPath();
// Tests and installations point the link elsewhere; empty: back to the setting.
void SetAppMonitorPath(const std::string& path);

// True when a monitor is listening at the path.
bool AppMonitorExists();
// Hands the monitor one message; false when there is no monitor.
bool AppMonitorPost(uint32_t message, uint32_t first, uint32_t second);
// Hands the monitor a block of data of the given kind (at most 64 KiB).
bool AppMonitorSendData(uint32_t kind, const void* data, uint32_t size);
// The text with its terminating NUL as data of kind 0, then APP_MONITOR_RUN
// with the low byte of the code; nothing without a monitor.
bool NotifyApplicationMonitor(const char* text, uint32_t code);
