#pragma once
// The B tissue-equalisation service of the application thread: it keeps
// the two selections, answers the equalisation gain, puts back the imaging
// values equalisation governs when it comes on, and turns a gain into the
// B gain step and the front end's gain factor.
#include <array>
#include <cstdint>

#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HBTeqService {
 public:
  // Objects and mails it reads and sets; the parameter system owns them.
  static constexpr int32_t kHarmonicObject = B_THI_PARAMETER_ID, kHarmonicMail = B_THI_MAIL;
  static constexpr int32_t kSteps = 54;

  static HBTeqService& Instance();

  void SetLevel(int32_t value) { m_level = value; }
  void SetCurve(int32_t value) { m_curve = value; }
  int32_t GetLevel() const { return m_level; }
  int32_t GetCurve() const { return m_curve; }
  // No analysis of the picture feeds the gain.
  float GetGain() const { return 0.0f; }
  void Disable() {}
  // The five governed values back at the current preset's defaults, the
  // harmonic set while harmonic imaging is on. A value the preset does not
  // hold goes back to its parameter's own default (the one it starts at
  // without a preset): a missing default is not a zero.
  void RestoreDefaults();
  // The B gain step the gain (percent) falls on goes to the gain parameter,
  // and the factor over the selected gain range to the front end; answers
  // the factor.
  float ApplyGain(float gain);

  // The step table in percent, rising from 0 to 100.
  static const std::array<int32_t, kSteps>& GainSteps();
  // The first step at or above the gain's whole part; 0 above 100.
  static int32_t GainStepIndex(float gain);
  // The linear factor of the gain (percent) over a range in dB.
  static float GainFactor(int8_t lowDb, int8_t highDb, float gain);

 private:
  int32_t m_curve = 5;
  int32_t m_level = 1;
};
