#pragma once
// The built-in layout values: every position, size, colour, key code and
// switch that the interface reads by name has a value here, so a layout file
// that omits a key, or cannot be read, still leaves a complete layout on the
// 1368 x 768 screen. The layout file overrides any of them.
#include <cstddef>
#include <cstdint>
#include <span>

class HLayoutInfoFile;

struct HLayoutDefault {
  const char* name;
  int32_t value;
};

constexpr size_t kLayoutDefaultCount = 915;

// The table in installation order.
std::span<const HLayoutDefault> LayoutDefaults();

// Enters every built-in value into the table (through HLayoutInfoFile::Apply
// at start-up, before the layout file is read).
void InstallLayoutDefaults(HLayoutInfoFile& table);
