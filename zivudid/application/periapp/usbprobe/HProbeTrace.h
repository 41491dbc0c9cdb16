#pragma once
// Debug lines of the probe code: printf-style, cut at 1024 bytes, written
// to standard error only when HALCYRA_PROBE_TRACE is set.
void ProbeTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
