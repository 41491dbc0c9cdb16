#pragma once
// The small settings files of the touch screen (the keyboard switch, the
// TGC values): a few bytes at a path named by the configuration.
#include <cstdint>

// The configured path of a key; none when the key is absent or empty.
const char* TouchSettingsPath(const char* key);

enum HSettingsRead : int32_t { SETTINGS_ABSENT = -1, SETTINGS_UNREADABLE = -2 };
// Reads up to count bytes from the start of the file: the bytes read, or
// SETTINGS_ABSENT / SETTINGS_UNREADABLE. A file that exists but cannot be
// read is never taken for an absent one, so it is not written over.
int32_t ReadTouchSettings(const char* path, uint8_t* out, int32_t count);
// Replaces the file with the bytes in one step (a file holding just these
// bytes already stays as it is); false when it could not.
bool WriteTouchSettings(const char* path, const uint8_t* bytes, int32_t count);
