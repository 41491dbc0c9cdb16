#pragma once
// What the overlays drawn over a B image (mark lines, mark parameter areas,
// finders, icons) read of the B image and of the M, PW and CW images whose
// marks it shows. An image's view face offers these values when it is also
// this face; a face that is not reads as nothing to draw.
#include <cstdint>

#include "zivudid/component/imaging/views/HViewImgQuery.h"

// A box over part of the scan: two scan lines and two depths (samples).
struct HScanBox {
  float startLine = 0, endLine = 0;
  int32_t nearDepth = 0, farDepth = 0;
};

class HMarkImgQuery : public HViewImgQuery {
 public:
  // B geometry: millimetres per screen pixel, depth (cm), start depth and
  // sample spacing (mm), the displayed samples.
  virtual float GetPixelScale() const { return 0; }
  virtual float GetDepth() const { return 0; }
  virtual float GetStartDepth() const { return 0; }
  virtual float GetSampleSpacing() const { return 0; }
  virtual void GetLineSpan(int32_t& first, int32_t& last) const { first = last = 0; }
  // 0 sector, 1 linear, 2 trapezoid, -1 other.
  virtual int32_t GetScanShape() const { return -1; }
  virtual int32_t GetProbeCode() const { return 0; }
  virtual bool IsColorOn() const { return false; }
  virtual HScanBox GetColorBox() const { return {}; }
  virtual HScanBox GetZoomBox() const { return {}; }
  virtual bool IsBiopsyGuideOn() const { return false; }
  virtual int32_t GetValidIconKind() const { return -1; }
  virtual bool IsLeftRightFlipped() const { return false; }
  virtual bool IsUpDownFlipped() const { return false; }
  // The picture's turn on the screen, degrees (0, 90, 180, 270).
  virtual int32_t GetRotation() const { return 0; }
  virtual int32_t GetTeeAngle() const { return 0; }
  // The mark line position kept with the B image's own parameters.
  virtual float GetStoredMarkLinePos() const { return 0; }
  virtual bool IsImgActive() const { return false; }

  // Mark values (depths and sizes in cm, angles in whole degrees).
  virtual float GetPwLinePos() const { return 0; }
  virtual float GetPwGateDepth() const { return 0; }
  virtual float GetPwGateSize() const { return 0; }
  virtual int32_t GetPwExtraGateCount() const { return 0; }
  virtual float GetPwExtraGateDepth(int32_t) const { return 0; }
  virtual int32_t GetPwAngle() const { return 0; }
  virtual float GetCwLinePos() const { return 0; }
  virtual float GetCwGateDepth() const { return 0; }
  virtual int32_t GetCwAngle() const { return 0; }
  virtual float GetMLinePos() const { return 0; }
  // 0 off, 1 colour, 2 power, 3 tissue velocity, 4 tissue energy.
  virtual int32_t GetColorMKind() const { return 0; }
  virtual void GetColorRange(int32_t& first, int32_t& last) const { first = last = 0; }
};

inline const HMarkImgQuery* MarkQueryOf(const HViewImgQuery* face) { return dynamic_cast<const HMarkImgQuery*>(face); }

// The mark face of image imageId (its own kind), none without one.
inline const HMarkImgQuery* QueryMarkImage(int32_t imageId) {
  return MarkQueryOf(QueryViewImage(imageId, IMG_PROXY_OWN));
}
