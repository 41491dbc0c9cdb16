#pragma once
// Log helpers of the network services: progress lines at level 2, socket
// failures with the platform error number, and peer text made safe to log.
#include <string>

namespace DcmNetLog {
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RecordPlatformError(const char* text);
// Peer text with control characters replaced, so a log line stays one line.
std::string Clean(const std::string& text);
}  // namespace DcmNetLog
