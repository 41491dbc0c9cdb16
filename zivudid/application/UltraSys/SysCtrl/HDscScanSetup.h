#pragma once
// The scan conversion that draws an image's picture from its lines, as the
// image's scan-conversion area holds it: the geometry of the B and colour
// lines, their sample spacings and counts, the pixel size and the display
// transform. A saved image carries it, so that its frames are drawn again
// as they were drawn when it was saved, whatever probe and depth the system
// has now. Application thread; the area is changed under the engine's lock.
#include <array>
#include <cstdint>

struct HDscScanSetup {
  static constexpr int32_t kValues = 33;
  // Each value 32 bits: numbers as they are, floats by their bits.
  std::array<uint32_t, kValues> values{};

  // The area's present set-up; false when the area has drawn nothing yet
  // (it has no pixel size), out untouched then.
  static bool Capture(int32_t area, HDscScanSetup& out);
  // Whether an area can draw with it: finite numbers, a pixel size and a
  // sample spacing above 0, known line shapes, line and sample counts the
  // scan converter holds.
  bool IsValid() const;
  // The area draws with this set-up from its next picture on, its tables
  // rebuilt; false, and the area as it was, when the set-up is not valid.
  bool ApplyTo(int32_t area) const;
};
