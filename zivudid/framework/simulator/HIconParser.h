#pragma once
// How the icon library finds the picture files of a skin folder and turns
// one of them into an image; the picture-file layer above installs the real
// parser. This header names the image class only by declaration, so that it
// can be used beside the picture files, whose picture record is a different
// class of the same name.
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
