#pragma once
// An output device that draws into an HImage instead of the frame buffer, so
// that a picture can be made off the screen and then turned into a DIB. It
// has no software cursor: the cursor-aware operations are the plain ones.
#include <cstdint>
#include <string>

#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HShapeGenerator.h"

class HImageDevice : public HPixelArrayDevice {
 public:
  // The image is not owned and must keep its size while the device is on it.
  // Rows are always addressed by the image's width; a pitch that differs
  // from it is not honoured, so that no operation can step past the image.
  HImageDevice(HImage* image, int32_t pitch);
  HImage* GetImage() const { return m_image; }

 private:
  HImage* m_image;
};

// An image device for pictures that leave the screen (printed or put in a
// report): a glyph's soft edges blend against a fixed paper colour instead
// of what the screen shows at that point.
class HPrinterLikeImageDevice : public HImageDevice {
 public:
  HPrinterLikeImageDevice(HImage* image, int32_t pitch, uint32_t paper);
};

// The region of a skinned widget: its rectangle less the transparent
// corners of its skin picture.
class HImageRectGenerator : public HShapeGenerator {
 public:
  explicit HImageRectGenerator(const char* name = nullptr) : m_name(name ? name : "") {}
  // False, leaving the plain rectangle, without a name or a usable picture.
  bool Generate(const HRect& rect, HRegion& out) override;

 private:
  std::string m_name;
};
