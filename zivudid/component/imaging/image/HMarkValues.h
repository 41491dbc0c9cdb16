#pragma once
// The cursor values an image keeps for the marks drawn over the B picture,
// read without the image's record types: the M image's line, the PW image's
// line, gate centre, gate length and correction angle. Another image, or
// none, reads 0.
#include <cstdint>

class HImg;

struct HPwMarkValues {
  float line = 0;
  float gateDepth = 0;
  float gateSize = 0;
  int32_t angle = 0;
};

float MMarkLine(const HImg* image);
HPwMarkValues PwMarkValues(const HImg* image);
// The CW image's line, gate (focus) depth and correction angle.
struct HCwMarkValues {
  float line = 0;
  float gateDepth = 0;
  int32_t angle = 0;
};
HCwMarkValues CwMarkValues(const HImg* image);
