#pragma once
// Single values of INI files, read and written one at a time by section and
// key (both compared without regard to letter case), the way the system's
// settings files have always been kept. Every write rewrites the whole file
// beside the old one and puts it in its place.
#include <cstdint>

// Copies the value (trimmed) into buffer, at most size - 1 characters and a
// NUL; the default text when the file, the section or the key is missing.
// Answers the number of characters copied.
uint32_t GetPrivateProfileText(const char* section, const char* key, const char* defaultText, char* buffer,
                               uint32_t size, const char* path);
// Sets key=value in the section, making the file (and its folders), the
// section or the key when missing. False when the file cannot be read or
// written.
bool WritePrivateProfileText(const char* section, const char* key, const char* value, const char* path);
