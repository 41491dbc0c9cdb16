#pragma once
// Pictures compiled into the program. A picture record is: byte 0 the
// format (0: 8 bits per pixel, 1: 32, 2: 16), byte 1 the width, byte 2 the
// height, then the pixel rows, top first, without padding (32-bit pixels as
// blue, green, red, unused). The records are drawn once, on first use, by
// the code in HBuiltInIcons.cpp, and live until the process ends.
#include <cstddef>
#include <cstdint>

struct HBuiltInPicture {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

constexpr size_t kBuiltInPictureHeader = 3;

// The record of a compiled-in picture by its exact name, or none.
const HBuiltInPicture* FindBuiltInPicture(const char* name);
// The picture the icon library shows for a name it cannot resolve (13 x 15).
const HBuiltInPicture* FallbackPicture();

// The fifteen pictures the skin set-up registers after each scan of the
// skin folder.
constexpr int32_t kSkinBuiltInCount = 15;
extern const char* const kSkinBuiltInNames[kSkinBuiltInCount];
// Registers those fifteen with the icon library.
void RegisterBuiltinIcons();
