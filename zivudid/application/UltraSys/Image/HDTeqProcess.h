#pragma once
// The B tissue-equalisation processor of the image side, in its least
// form: it keeps the switch and the two levels and, with no analysis of
// the live picture yet, gives the front end a flat profile over depth at
// unity gain, so that switching equalisation on leaves the sliders' own
// shape and every later profile reaches the receive weights the same way.
#include <cstdint>

#include "zivudid/application/UltraSys/FeCalc/HFeTeqProcessor.h"

class HDTeqProcess : public HFeTeqProcessor {
 public:
  static HDTeqProcess& GetInstance();
  void SetEnhance(bool on) override { m_on = on; }
  void SetLevel1(int32_t level) override { m_level1 = level; }
  void SetLevel2(int32_t level) override { m_level2 = level; }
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
