#pragma once
// Precondition checks of the DICOM library. A failed check reports the
// condition text, the source path and the line and then lets the caller take
// its documented way out (false, null, an error status); it never aborts.
#include <atomic>
#include <cstdint>

typedef void (*DcmAssertHandler)(const char* condition, const char* file, int line);

// Replaces the reporter (tests count failures); null restores the default,
// which writes the report to standard error.
void DcmSetAssertHandler(DcmAssertHandler handler);
void DcmAssertFailed(const char* condition, const char* file, int line);
// Number of failed checks since program start.
uint64_t DcmAssertCount();

#define DCM_ASSERT(cond) \
  do { \
    if (!(cond)) DcmAssertFailed(#cond, __FILE__, __LINE__); \
  } while (0)
