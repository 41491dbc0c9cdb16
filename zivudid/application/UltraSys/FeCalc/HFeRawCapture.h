#pragma once
// Raw receive data of the probe's channels, as the board hands it over for
// the channel-group gain calibration. Lent to the calculator from above;
// without one no calibration runs and the weights stay as they are.
#include <cstddef>
#include <cstdint>

class HFeRawCapture {
 public:
  enum Kind { kReference, kSignal };
  virtual ~HFeRawCapture() = default;
  virtual void StopAcquisition() = 0;
  virtual void StartAcquisition() = 0;
  // Fills up to bytes of the capture of that kind; false (the buffer as it
  // was) when the board gave nothing.
  virtual bool Capture(Kind kind, uint8_t* out, size_t bytes) = 0;
};
