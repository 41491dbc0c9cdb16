#pragma once
// Icon parsers: how the icon library finds the picture files of a skin
// folder and turns one of them into an image. This header names the image
// class only by declaration, so that it can be used beside the picture
// files, whose picture record is a different class of the same name.
#include <cstdint>

class HImage;

class HIconParser {
 public:
  virtual ~HIconParser() = default;
  // A new 32-bit image of the file (the caller owns it), or none.
  virtual HImage* Load(const char* path) = 0;
  // Registers the folder's icon files with the icon library.
  virtual void ScanFolder(const char* folder) = 0;
};

// BMP icons of a skin folder. Loading goes through the picture file for the
// path's extension, so other picture formats load as well.
class HBmpIconFileParser : public HIconParser {
 public:
  // None when the file does not load or its picture has other than 1, 8, 24
  // or 32 bits per pixel.
  HImage* Load(const char* path) override;
  // Every file matching folder + "*.bmp" is registered under its name less
  // the ".bmp", with the path folder + name. The folder ends with "\".
  void ScanFolder(const char* folder) override;
};
