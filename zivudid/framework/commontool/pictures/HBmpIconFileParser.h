#pragma once
// The icon parser of a skin folder's BMP icons.
#include "zivudid/framework/simulator/HIconParser.h"

// Loading goes through the picture file for the path's extension, so other
// picture formats load as well.
class HBmpIconFileParser : public HIconParser {
 public:
  // None when the file does not load or its picture has other than 1, 8, 24
  // or 32 bits per pixel.
  HImage* Load(const char* path) override;
  // Every file matching folder + "*.bmp" is registered under its name less
  // the ".bmp", with the path folder + name. The folder ends with "\".
  void ScanFolder(const char* folder) override;
};
