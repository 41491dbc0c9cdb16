#pragma once
// The value lists of the preset pages whose values hang on the probe and on
// the front end's timing rather than on a parameter's own range: base lines,
// colour-map counts, steer angles and the velocity scales of PW, CW and the
// colour family. The image preset panel owns one (object 3651); a page mails
// it with the parameter's mail id and a record to fill. Nothing is kept
// between requests: every list is computed afresh.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"

constexpr int32_t kPresetRangeManagerId = 3651;

// What the manager fills. Integer lists: the values are the indices (and the
// integer values). Real lists: the values are floats and the indices their
// step numbers. Angle lists: the indices are the inputs and the integer
// values the angles in degrees, one per input.
struct HPresetValueList {
  uint8_t real = 0;
  std::vector<int32_t> indices;
  std::vector<int32_t> intValues;
  std::vector<float> realValues;
};

// Steer angles: a probe context handed on to the front end, and the list
// whose indices are the steer codes to turn into degrees.
struct HPresetAngleRequest {
  int32_t context = 0;
  HPresetValueList* list = nullptr;
};

// The PW (all fields) and CW (transmit frequency onwards) scale requests.
struct HPresetPwScaleRequest {
  float depthCm = 0;
  int32_t frequencyCode = 0;
  int32_t gatePosition = 0;  // tenths of the depth
  int32_t gateSize = 0;      // hundredths of a cm
  int32_t frontEndB = 0;
  int32_t frontEndC = 0;
  int32_t flag = 0;
  int32_t linePhase = 0;
  int32_t txFrequencyHz = 0;
  int32_t steerDegrees = 0;
  int32_t baseLine = 0;
  int32_t baseLineSteps = 0;
  int32_t baseLineSubtraction = 0;
  int32_t probe = 0;
  HPresetValueList* list = nullptr;
};

// The colour family's scale request; kind 0 colour, 1 power, 2 TVI, 3 TEI.
struct HPresetColourScaleRequest {
  float depthCm = 0;
  float minimumScale = 0;
  float maximumScale = 0;
  int32_t unused3 = 0;
  int32_t frontEndC = 0;
  int32_t roiHeight = 0;  // 1-based position of the ROI height list
  int32_t roiCentre = 0;  // 1-based position of the ROI centre depth list
  int32_t frequencyCode = 0;
  int32_t unused8 = 0;
  int32_t txFrequencyHz = 0;
  int32_t baseLine = 0;
  int32_t baseLineSteps = 0;
  int32_t baseLineSubtraction = 0;
  int32_t probe = 0;
  int32_t kind = 0;
  HPresetValueList* list = nullptr;
  int32_t unused16 = 0;
};

// The front-end answers the manager computes from. The shipped one asks the
// colour-map catalogue, the probe's steer table and the velocity ladder of
// the front end's scale levels; tests put their own in its place.
class HPresetRangeFrontEnd {
 public:
  virtual ~HPresetRangeFrontEnd() = default;
  // Colour maps of a kind (0 colour, 1 TVI, 2 power, 5 TEI) for a probe key.
  virtual int32_t ColourMapCount(int32_t key, int32_t kind);
  virtual double SteerAngleRadians(int32_t kind, int32_t index, int32_t context);
  // The last usable PW step for a gate centred at lineCm, sizeCm long.
  virtual int32_t PwLastStep(const HPresetPwScaleRequest& request, float lineCm, float sizeCm);
  virtual double PwPrfHz(int32_t step, const HPresetPwScaleRequest& request);
  virtual double CwPrfHz(int32_t step);
  virtual int32_t CwFirstStep() { return 0; }
  virtual int32_t ColourLastStep(float bottomTenthsCm, const HPresetColourScaleRequest& request);
  virtual double ColourPrfHz(int32_t step, const HPresetColourScaleRequest& request);
};

class HParaPresetRangeManager : public HObject {
 public:
  static constexpr int32_t kSteps = 30;
  static constexpr int32_t kSoundSpeedCmPerS = 154000;
  static constexpr float kDeepestRoiCm = 25.0f;

  explicit HParaPresetRangeManager(HObject* parent = nullptr, int32_t id = kPresetRangeManagerId);
  const char* GetClassName() const override { return "HParaPresetRangeManager"; }
  void OnMail(HMessage& record) override;
  void SetFrontEnd(std::unique_ptr<HPresetRangeFrontEnd> frontEnd) { m_frontEnd = std::move(frontEnd); }

  // minimum, minimum + step, ... up to the maximum; false, the list left
  // alone, when the count does not fit 32 bits or the step is not positive.
  static bool FillIntRange(HPresetValueList& list, int32_t minimum, int32_t maximum, int32_t step);
  // The larger magnitude of the positive and negative limits of velocity
  // range v split by the base line over (steps - subtraction) steps; mean
  // instead gives the mean of both magnitudes.
  static double VelocityLimit(double v, int32_t baseLine, int32_t steps, int32_t subtraction, bool mean);
  // A colour-scale value above 100 whose fraction exceeds 0.95 shows as its
  // integer part and 0.9, so that it never rounds up to the next whole value.
  static float TrimColourScale(double value);

 private:
  void FillColourMaps(HMessage& record, int32_t kind);
  void FillAngles(HPresetAngleRequest* request, int32_t kind);
  void FillPwScale(HPresetPwScaleRequest& request, bool cw);
  void FillColourScale(HPresetColourScaleRequest& request);

  std::unique_ptr<HPresetRangeFrontEnd> m_frontEnd;
};
