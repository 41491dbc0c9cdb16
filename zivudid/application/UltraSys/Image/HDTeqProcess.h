#pragma once
// The B tissue-equalisation processor of the image side, in its least
// form: it keeps the switch and the two levels and, with no analysis of
// the live picture yet, gives the front end a flat profile over depth at
// unity gain, so that switching equalisation on leaves the sliders' own
// shape and every later profile reaches the receive weights the same way.
// Switched on, it has the equalisation service put the governed imaging
// values back at their defaults; the levels are the service's selections.
// The service's gain step is not applied: with no analysis its gain is 0,
// which would drop the B gain to its lowest step at every level change.
#include <cstdint>

#include "zivudid/application/UltraSys/FeCalc/HFeTeqProcessor.h"

class HDTeqProcess : public HFeTeqProcessor {
 public:
  static HDTeqProcess& GetInstance();
  void SetEnhance(bool on) override;
  void SetLevel1(int32_t level) override;
  void SetLevel2(int32_t level) override;
  float OverallGain() override { return 1.0f; }
  void UpdateProfile(float gain) override;
  void ApplyStep() override;

  bool IsOn() const { return m_on; }
  int32_t Level1() const { return m_level1; }
  int32_t Level2() const { return m_level2; }

 private:
  bool m_on = false;
  int32_t m_level1 = 0, m_level2 = 0;
};
