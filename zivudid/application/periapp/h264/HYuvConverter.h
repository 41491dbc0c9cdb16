#pragma once
// Planar YUV 4:2:0 pictures for the screen's grey path: the luma plane as a
// tight grey image. The colour tables (16.16 fixed point, BT.601) and the
// clamp table are made once for a colour conversion; the grey copy needs
// none of them.
#include <cstdint>

class HYuvConverter {
 public:
  HYuvConverter();
  // Copies height rows of width luma bytes (rows lineSize apart) into a
  // tight buffer of capacity bytes; false when it would not fit.
  bool ToGrey(const uint8_t* luma, int32_t lineSize, int32_t width, int32_t height, uint8_t* out,
              uint32_t capacity) const;
  // One pixel in colour through the tables (0x00RRGGBB).
  uint32_t ToRgb(uint8_t y, uint8_t u, uint8_t v) const;

 private:
  int32_t m_rFromCr[256];
  int32_t m_bFromCb[256];
  int32_t m_gFromCb[256];
  int32_t m_gFromCr[256];
  int32_t m_y[256];
  uint8_t m_clamp[1024];  // indices -384..639
};
