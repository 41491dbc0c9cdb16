#pragma once
// Number values of INI files (the project options, the deliver device's
// settings): read with a default for a missing or empty value, written in
// the fixed formats the files have always had.
#include <cstdint>

// The value's leading number, or the default when the key gives no text; a
// text that starts with no number reads as 0.
float ReadProfileFloat(const char* section, const char* key, float defaultValue, const char* path);
int32_t ReadProfileInt(const char* section, const char* key, int32_t defaultValue, const char* path);
// "%f" (six decimals) and "%i".
bool WriteProfileFloat(const char* section, const char* key, float value, const char* path);
bool WriteProfileInt(const char* section, const char* key, int32_t value, const char* path);
