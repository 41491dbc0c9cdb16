#pragma once
// A help manual for the whole-program tests: page pictures drawn by PIL in
// the manual's folder, each filled with its colour and marked with as many
// white squares as its place in the manual, so that a page turned to shows
// on the screen as another picture. The squares keep off the picture's
// first pixel and its centre, which show the colour alone.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProgram.h"

struct ManualPage {
  const char* file;  // below the manual's folder
  uint32_t colour;   // 0x00RRGGBB
};

// 600 x 400 pictures; false when PIL did not write one of them.
inline bool DrawManualPages(const std::string& manual, const std::vector<ManualPage>& pages) {
  static const char* const kScript =
      "from PIL import Image, ImageDraw\n"
      "import sys\n"
      "n, c = int(sys.argv[1]), int(sys.argv[2], 16)\n"
      "im = Image.new('RGB', (600, 400), ((c >> 16) & 255, (c >> 8) & 255, c & 255))\n"
      "d = ImageDraw.Draw(im)\n"
      "for i in range(n):\n"
      "    d.rectangle((20 + 60 * i, 20, 59 + 60 * i, 59), fill=(255, 255, 255))\n"
      "im.save(sys.argv[3])\n";
  int32_t place = 0;
  for (const ManualPage& p : pages) {
    const std::string path = manual + "/" + p.file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", p.colour);
    if (RunProgram({"/usr/bin/python3", "-c", kScript, std::to_string(++place), colour, path}).status != 0)
      return false;
  }
  return true;
}
