#pragma once
// The B tissue-equalisation processor of the image side as the front-end
// calculator drives it: its two levels, its overall gain, its profile update
// and its apply step. The image side lends it to the calculator from above,
// so the calculator needs no link to it.
#include <cstdint>

class HFeTeqProcessor {
 public:
  virtual ~HFeTeqProcessor() = default;
  // Its B enhancement on or off, with the equalisation switch.
  virtual void SetEnhance(bool on) = 0;
  virtual void SetLevel1(int32_t level) = 0;
  virtual void SetLevel2(int32_t level) = 0;
  virtual float OverallGain() = 0;
  // A new gain profile over depth from the live image and the gain given,
  // into the front-end record; it then hands its gain to ApplyTeqGain.
  virtual void UpdateProfile(float gain) = 0;
  // Takes the levels in force; the front end's tables go out after it.
  virtual void ApplyStep() = 0;
};
