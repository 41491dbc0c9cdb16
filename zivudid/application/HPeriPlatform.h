#pragma once
// The peripheral library's platform for the scanner (disc writing and the
// file layer run over it): time on the kernel's clock, turned into the
// reference time by the locale's time zone, and text in the local code page
// of the user-interface language. One lock serialises the codec and the
// calendar record for the library's threads.
#include <cstdint>

// Fills the table, registers it with the peripheral library and makes the
// default codec (ISO 8859-15).
void RegisterPlatform();
// Reads the locale's time zone and language from the locale store and,
// when the language changed, takes its codec.
void RefreshLocalCharset();
// The codec goes (the operations answer 0 without one).
void ReleaseLocalCharset();
// Seconds added to local calendar time to give the reference time.
int64_t PlatformZoneOffset();
// The language code whose codec is in use.
int32_t PlatformLanguage();
