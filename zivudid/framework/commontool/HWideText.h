#pragma once
// Texts of the system's code page (ISO-8859-1, or GBK on a double-byte
// installation) as UTF-16, for the interfaces that take wide texts.
#include <memory>

// A new NUL-ended UTF-16 text, or null when the text is not valid in the
// code page.
std::unique_ptr<char16_t[]> ToWide(const char* text);
