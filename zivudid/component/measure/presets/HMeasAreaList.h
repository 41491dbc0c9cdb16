#pragma once
// The image areas of the display layout as the image side describes them to
// the measurement views.
#include <cstdint>

// One image area as the image side describes it. The head is common; each
// type reads its own tail. In memory only.
struct HMeasAreaDesc {
  enum Type : int32_t { kB = 0, kM = 1, kSpectrum = 2, kExternal = 3, kVolume = 4 };
  int32_t keep = 0;
  int32_t areaId = 0;
  int32_t type = kB;
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool live = false;
  bool frozen = false;
  bool current = false;
  struct BTail {
    int32_t scanShape = -1;
    float pixelScale = 0.2f;
    uint8_t flagA = 0, flagB = 0;
    int32_t rotation = 0;
    int32_t zoomed = 0;
    int32_t wordC = 0, wordD = 0, wordE = 0;
    int32_t colourMode = 0;
    float colour1 = 0.0f, colour2 = 0.0f;
    float offset = 10.0f;
    uint8_t block[256] = {};
    bool IsColour() const { return colourMode == 1 || colourMode == 3; }
  } b;
  struct MTail {
    float depthScale = 0.2f, timeScale = 1.0f;
    int32_t unused = 0;
    float offset = 0.0f;
  } m;
  struct DTail {
    float velocityScale = 0.5f, timeScale = 1.0f;
    int32_t baselineRow = 230;
    int32_t valueF = 0;
    int32_t inverted = 0;
    float minVelocity = 0.0f, maxVelocity = 0.0f;
    int32_t spectrumKind = 4;
  } d;
  struct ExtTail {
    float pixelScale = 0.2f;
  } e;
  struct VolumeTail {
    uint8_t ready = 0;
    float pixelScale = 0.2f;
    float offset = 0.0f;
    uint8_t volumeFlag = 0;
  } v;
};

// The areas of one display layout, in the display's order.
struct HMeasAreaList {
  static constexpr int32_t kMaxAreas = 4;
  int32_t layoutKind = 0;  // 1 one area, 2 two side by side
  int32_t count = 0;
  HMeasAreaDesc entries[kMaxAreas];
  int32_t jointAllowed = 0;
};
