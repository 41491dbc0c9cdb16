#pragma once
// The headless desktop with a fresh drive tree, and pictures written into
// it through the picture files, for the file panels and thumbnail grids.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

class PanelFixture : public WidgetHarness {
 protected:
  // Thumbnails are read through the image factories, as in the program.
  PanelFixture() { RegisterImageFactories(); }

  // A 24-bit BMP whose colours run from the seed's hue across the picture,
  // so that every thumbnail in a golden frame is told apart.
  static void WritePicture(const std::string& path, int32_t w, int32_t h, uint8_t seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = static_cast<uint8_t>(seed * 40 + x * 200 / w);
        p[1] = static_cast<uint8_t>(y * 255 / h);
        p[2] = static_cast<uint8_t>(255 - seed * 40);
      }
    ASSERT_TRUE(CreateParentFolder(path.c_str()));
    HBmpFile f;
    ASSERT_TRUE(f.SetPixels(w, h, 24, px.data()));
    ASSERT_TRUE(f.Save(path.c_str())) << f.GetErrorCode();
  }

  TempRoot root;
};
