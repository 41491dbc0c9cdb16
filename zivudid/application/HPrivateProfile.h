#pragma once
// Single values of INI files by section and key, the file named by its
// system path on every call and no state kept. Reading answers the default
// for a missing file, section or key; writing creates what is missing and
// replaces the file through a temporary, so a failed write leaves the old
// file whole. Texts are cut to capacity - 1 bytes.
#include <cstddef>
#include <cstdint>
#include <string>

// The value's text (at most capacity - 1 bytes) or the default; answers the
// number of bytes copied.
size_t ReadProfileText(const char* section, const char* key, const char* fallback, char* out, size_t capacity,
                       const char* file);
// False when the file cannot be written (a read-only file stays as it is).
bool WriteProfileText(const char* section, const char* key, const char* value, const char* file);

// Numbers: a present, non-empty text is converted by its leading number
// (0 when it has none); otherwise the default.
float ReadProfileFloat(const char* section, const char* key, float fallback, const char* file);
int32_t ReadProfileInt(const char* section, const char* key, int32_t fallback, const char* file);
// "%f" (six decimals) and "%i".
void WriteProfileFloat(const char* section, const char* key, float value, const char* file);
int32_t WriteProfileInt(const char* section, const char* key, int32_t value, const char* file);
