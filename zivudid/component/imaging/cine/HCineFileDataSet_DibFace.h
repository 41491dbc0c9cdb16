#pragma once
// The cover picture of an own image or cine file: a 24-bit copy of the
// screen's image save area, kept as application group 5 so that thumbnails,
// picture export, printing and DICOM export need not decode frames. Rows
// top first without gaps; each pixel is the three colour bytes of a screen
// pixel in the screen's byte order, its fourth byte dropped.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/framework/simulator/HRegion.h"

class HDIB;

// Pixels a reader fills: with capacity 0 the read sizes the bytes itself,
// else the caller's buffer of capacity bytes must hold the whole picture.
struct HDibPixelHolder {
  std::vector<uint8_t> bytes;
  bool owned = false;
};

class HCineFileDataSet_DibFace {
 public:
  HCineFileDataSet_DibFace() { Reset(); }
  virtual ~HCineFileDataSet_DibFace();
  HCineFileDataSet_DibFace(const HCineFileDataSet_DibFace&) = delete;
  HCineFileDataSet_DibFace& operator=(const HCineFileDataSet_DibFace&) = delete;

  // Takes the area of the composed screen of display 0; false when there is
  // no screen or the area does not lie on it.
  bool Capture(const HRect& area);
  // The picture from 32-bit screen pixels (tests and other sources).
  bool Take(const uint32_t* pixels, int32_t width, int32_t height);
  // Hands the picture to the application data as group 5; the face keeps
  // no pixels afterwards. False without pixels.
  bool Write(HOwnFileAppData& data);
  // Group 5 of a file already read.
  bool Read(const HOwnFileInfo& info);
  // Reads into the caller's holder (see HDibPixelHolder) and describes the
  // pixels in picture; the holder keeps them.
  bool FillPicture(const HOwnFileInfo& info, HDIB& picture, HDibPixelHolder& holder, int32_t capacity);
  void Reset();

  // Keys 0..3: width, height, bits, byte count; -1 until set.
  int32_t Key(int32_t k) const { return k >= 0 && k < 4 ? m_keys[k] : -1; }
  const std::vector<uint8_t>& Pixels() const { return m_own.bytes; }

 private:
  bool ReadInto(const HOwnFileInfo& info, HDibPixelHolder& holder, int32_t capacity);

  int32_t m_keys[4] = {-1, -1, -1, -1};
  HDibPixelHolder m_own;
};
