#pragma once
// A picture file's pixels as PIL decodes it, row by row, 0x00RRGGBB: the
// outside reader a drawn frame is compared with.
#include <cstdint>
#include <string>
#include <vector>

#include "support/RunProgram.h"

inline std::vector<uint32_t> PilRgbPixels(const std::string& hostPath) {
  const ProgramResult r = RunProgram({"/usr/bin/python3", "-c",
                                      "import sys\nfrom PIL import Image\n"
                                      "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())",
                                      hostPath});
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i + 2 < r.out.size(); i += 3)
    pixels.push_back(static_cast<uint32_t>(static_cast<uint8_t>(r.out[i])) << 16 |
                     static_cast<uint32_t>(static_cast<uint8_t>(r.out[i + 1])) << 8 |
                     static_cast<uint8_t>(r.out[i + 2]));
  return pixels;
}

// The pixels of a frame (width wide) that differ from the picture's, leaving
// out the rectangles given as {left, top, right, bottom}. Black shows as
// 0x010101 on the screen, where 0 is the layers' see-through colour.
inline size_t FrameDifferences(const std::vector<uint32_t>& frame, std::vector<uint32_t> picture, int32_t width,
                               const std::vector<std::vector<int32_t>>& skip) {
  if (picture.size() != frame.size()) return picture.size() + frame.size() + 1;
  size_t wrong = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(width));
    const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(width));
    bool skipped = false;
    for (const auto& r : skip) skipped = skipped || (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]);
    if (skipped) continue;
    const uint32_t want = picture[i] == 0 ? 0x010101u : picture[i];
    wrong += (frame[i] & 0xFFFFFF) != want;
  }
  return wrong;
}
