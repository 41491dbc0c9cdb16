/*
 * Answers mails for a preset page by filling the value list that the sender's record points to.
 * OnMail finds the mail id in kMails and passes the record to one of the Fill methods, which clamp
 * the request's geometry, ask the replaceable front end for pulse rates, counts or angles, and
 * write the list in place. For the scales the front end names the usable ladder steps, and
 * VelocityLimit turns each step's pulse rate into a velocity in cm/s. Some requests are altered on
 * the way, so a sender must not expect its record back unchanged.
 */
#include "zivudid/application/preset/imgpreset/HParaPresetRangeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zivudid/application/UltraSys/FeCalc/HFeConvert.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/application/preset/imgpreset/HPresetConverters.h"

namespace {

// What a mail of the manager's table lists.
enum class ListKind { kDefaultRange, kColourMaps, kAngles, kPwScale, kCwScale, kColourScale };
struct RangeMail {
  int32_t mailId;
  ListKind kind;
  int32_t arg;  // the colour-map kind, or the steer kind
};
// For colour maps the third value is the front end's map kind (1 TVI, 2 power, 5 TEI), not the
// kind of HPresetColourScaleRequest, where 1 is power and 2 TVI.
constexpr RangeMail kMails[] = {
    {24996, ListKind::kDefaultRange, 0},  // colour base line
    {25134, ListKind::kDefaultRange, 0},  // TVI base line
    {24998, ListKind::kDefaultRange, 0},  {25139, ListKind::kDefaultRange, 0},
    {25010, ListKind::kColourMaps, 0},    // colour
    {25011, ListKind::kColourMaps, 2},    // power
    {25133, ListKind::kColourMaps, 1},    // TVI
    {25138, ListKind::kColourMaps, 5},    // TEI
    {24378, ListKind::kAngles, 1},        // colour steer
    {24382, ListKind::kAngles, 2},        // PW steer
    {24396, ListKind::kAngles, 0},        {24369, ListKind::kPwScale, 0},
    {24444, ListKind::kCwScale, 0},       {24400, ListKind::kColourScale, 0},
};

// The front end's default range of the base lines.
constexpr int32_t kDefaultMinimum = 0, kDefaultMaximum = 16, kDefaultStep = 1;
constexpr int32_t kColourMapKeys = 50;
// A list longer than a combo could ever show is no list.
constexpr int64_t kMostEntries = 65536;
constexpr double kPi = 3.1415926;

// The front end's velocity ladder: scale level i is the Nyquist limit
// ScaleVelocity(i) (m/s), so its pulse repetition frequency is
// 4 x v x f0 / c.
double LadderPrfHz(int32_t step, double f0Hz) {
  constexpr double kSoundSpeedMPerS = 1540.0;
  // Solves the Nyquist limit v = c x PRF / (4 x f0) for the PRF: 0.77 m/s at 2 MHz gives 4 x 0.77
  // x 2000000 / 1540 = 4000 Hz.
  return 4.0 * ScaleVelocity(step) * f0Hz / kSoundSpeedMPerS;
}

// Keeps a step reported by a front end within 0 to 29, so the scale loops stay on the ladder
// whatever a replacement answers.
int32_t LastOf(int32_t reported) { return std::clamp(reported, 0, HParaPresetRangeManager::kSteps - 1); }

}  // namespace

// ------------------------------------------------------------ front end

int32_t HPresetRangeFrontEnd::ColourMapCount(int32_t key, int32_t kind) {
  return HColorSpectrumStore::Instance().ColorMapCountByKind(kind, key).count;
}

double HPresetRangeFrontEnd::SteerAngleRadians(int32_t kind, int32_t index, int32_t context) {
  float radians = 0.0f;
  // The return value is not looked at; radians starts at 0, so an entry left unwritten counts as
  // an unsteered beam.
  HFeParamFacade::GetKindTable(context, kind, index, 1, &radians);
  return radians;
}

int32_t HPresetRangeFrontEnd::PwLastStep(const HPresetPwScaleRequest& r, float lineCm, float sizeCm) {
  // The deepest gate end limits the pulse rate: a step whose period is
  // shorter than the echo's way back from there cannot be used.
  const double gateEndCm = static_cast<double>(lineCm) + static_cast<double>(sizeCm) / 2.0;
  if (gateEndCm <= 0) return HParaPresetRangeManager::kSteps - 1;
  // An echo travels down and back, hence the 2: a gate centred at 7.5 cm and 0.4 cm long ends at
  // 7.7 cm and allows 154000 / 15.4 = 10000 Hz.
  const double most = HParaPresetRangeManager::kSoundSpeedCmPerS / (2.0 * gateEndCm);
  // Step 0 stays the answer even when its own rate is too high, so a scale list has at least one
  // step. The loop tests the whole ladder and keeps the highest step that fits.
  int32_t last = 0;
  for (int32_t e = 0; e < HParaPresetRangeManager::kSteps; ++e)
    if (PwPrfHz(e, r) <= most) last = e;
  return last;
}

double HPresetRangeFrontEnd::PwPrfHz(int32_t step, const HPresetPwScaleRequest& r) {
  return LadderPrfHz(step, r.txFrequencyHz);
}

double HPresetRangeFrontEnd::CwPrfHz(int32_t step) {
  // CW has no gate: its ladder is the PW one at a nominal 2 MHz.
  return LadderPrfHz(step, 2e6);
}

int32_t HPresetRangeFrontEnd::ColourLastStep(float bottomTenthsCm, const HPresetColourScaleRequest& r) {
  // The depth arrives in tenths of a cm, unlike the PW gate: 250 means 25 cm and allows at most
  // 154000 / 50 = 3080 Hz.
  const double bottomCm = static_cast<double>(bottomTenthsCm) / 10.0;
  if (bottomCm <= 0) return HParaPresetRangeManager::kSteps - 1;
  const double most = HParaPresetRangeManager::kSoundSpeedCmPerS / (2.0 * bottomCm);
  int32_t last = 0;
  for (int32_t e = 0; e < HParaPresetRangeManager::kSteps; ++e)
    if (ColourPrfHz(e, r) <= most) last = e;
  return last;
}

double HPresetRangeFrontEnd::ColourPrfHz(int32_t step, const HPresetColourScaleRequest& r) {
  return LadderPrfHz(step, r.txFrequencyHz);
}

// ------------------------------------------------------------ manager

HParaPresetRangeManager::HParaPresetRangeManager(HObject* parent, int32_t id)
    : HObject(parent, id), m_frontEnd(std::make_unique<HPresetRangeFrontEnd>()) {}

bool HParaPresetRangeManager::FillIntRange(HPresetValueList& list, int32_t minimum, int32_t maximum, int32_t step) {
  if (step <= 0) return false;
  const int64_t span = static_cast<int64_t>(maximum) - minimum;
  // Counts intervals, one fewer than the entries: 0 to 16 by 1 gives 16 here and 17 values. A
  // maximum below the minimum is no failure; it empties the list and returns true. The 64-bit
  // arithmetic keeps the span, and the loop's last addition, from overflowing near the 32-bit
  // limits.
  const int64_t count = span < 0 ? -1 : span / step;
  if (count > std::numeric_limits<int32_t>::max() || count >= kMostEntries) return false;
  list = HPresetValueList{};
  for (int64_t v = minimum; v <= maximum; v += step) list.indices.push_back(static_cast<int32_t>(v));
  list.intValues = list.indices;
  return true;
}

double HParaPresetRangeManager::VelocityLimit(double v, int32_t baseLine, int32_t steps, int32_t subtraction,
                                              bool mean) {
  const int32_t n = steps - subtraction;
  // Without steps to split over, the base line sits at zero.
  if (n <= 0) return mean ? std::fabs(v) / 2.0 : std::fabs(v);
  const double positive = std::fabs(static_cast<double>(n - baseLine) * v / n);
  const double negative = std::fabs(-static_cast<double>(baseLine) * v / n);
  return mean ? (positive + negative) / 2.0 : std::max(positive, negative);
}

float HParaPresetRangeManager::TrimColourScale(double value) {
  const double whole = std::floor(value);
  // 120.97 would print as 121.0 with one decimal, so it becomes 120.9; 99.97 is left as it is.
  if (value > 100.0 && value - whole > 0.95) return static_cast<float>(whole + 0.9);
  return static_cast<float>(value);
}

void HParaPresetRangeManager::OnMail(HMessage& r) {
  const RangeMail* mail = nullptr;
  for (const RangeMail& m : kMails)
    if (m.mailId == r.mailId) mail = &m;
  if (!mail) {
    HObject::OnMail(r);
    return;
  }
  // Colour maps branch off before the operation check because they read their key from param and
  // set a result even without a list.
  if (mail->kind == ListKind::kColourMaps) {
    FillColourMaps(r, mail->arg);
    return;
  }
  if (ParaOpOf(r) != ParaOp::kValueList || !r.data) return;
  // The mail id alone decides which record type data is cast to, so the sender must pass the type
  // that belongs to its id.
  switch (mail->kind) {
    case ListKind::kDefaultRange:
      FillIntRange(*reinterpret_cast<HPresetValueList*>(r.data), kDefaultMinimum, kDefaultMaximum, kDefaultStep);
      break;
    case ListKind::kAngles: FillAngles(reinterpret_cast<HPresetAngleRequest*>(r.data), mail->arg); break;
    case ListKind::kPwScale: FillPwScale(*reinterpret_cast<HPresetPwScaleRequest*>(r.data), false); break;
    case ListKind::kCwScale: FillPwScale(*reinterpret_cast<HPresetPwScaleRequest*>(r.data), true); break;
    case ListKind::kColourScale: FillColourScale(*reinterpret_cast<HPresetColourScaleRequest*>(r.data)); break;
    case ListKind::kColourMaps: break;
  }
  r.result = r.data;
}

void HParaPresetRangeManager::FillColourMaps(HMessage& r, int32_t kind) {
  const int32_t key = r.param;
  // The key is returned even when it is refused. A key outside 0 to 49 leaves the list untouched,
  // whereas a count below 1 empties it.
  r.result = key;
  auto* list = reinterpret_cast<HPresetValueList*>(r.data);
  if (key < 0 || key >= kColourMapKeys || !list) return;
  const int32_t count = m_frontEnd->ColourMapCount(key, kind);
  if (count < 1) {
    *list = HPresetValueList{};
    return;
  }
  FillIntRange(*list, 1, count, 1);
}

void HParaPresetRangeManager::FillAngles(HPresetAngleRequest* request, int32_t kind) {
  if (!request || !request->list) return;
  HPresetValueList& list = *request->list;
  list.real = 0;
  list.realValues.clear();
  list.intValues.clear();
  for (int32_t v : list.indices) {
    // Front-end entries count from 1. For kind 0 each code has its own entry; for the others two
    // codes share one, so codes 0 and 1 read entry 1, and 2 and 3 read entry 2.
    const int32_t index = kind == 0 ? v + 1 : (v + 2) / 2;
    list.intValues.push_back(SteerAngleDegrees(m_frontEnd->SteerAngleRadians(kind, index, request->context)));
  }
}

void HParaPresetRangeManager::FillPwScale(HPresetPwScaleRequest& q, bool cw) {
  if (!q.list) return;
  int32_t last = kSteps - 1, first = 0;
  if (!cw) {
    const float h = static_cast<float>(q.gateSize) / 100.0f;
    float l = q.depthCm * static_cast<float>(q.gatePosition) / 10.0f;
    // Shifts the gate's centre so that the gate stays inside the image: at 10 cm depth, position
    // 10 and size 100 put a 1 cm gate at 10 cm, which moves up to 9.5 cm. The top edge takes
    // precedence if the gate is longer than the image.
    if (h / 2 > l)
      l = h / 2;
    else if (l + h / 2 > q.depthCm)
      l = q.depthCm - h / 2;
    // Changes the sender's record before the front end sees it (0 becomes 2, 3 becomes 1), so a
    // record mailed again needs its phase set afresh.
    q.linePhase = (q.linePhase + 2) % 4;
    last = LastOf(m_frontEnd->PwLastStep(q, l, h));
  } else {
    first = LastOf(m_frontEnd->CwFirstStep());
  }
  HPresetValueList& list = *q.list;
  list = HPresetValueList{};
  list.real = 1;
  const double cosine = std::cos(q.steerDegrees * kPi / 180.0);
  // No transmit frequency, or a beam across the flow, measures nothing.
  if (q.txFrequencyHz <= 0 || std::fabs(cosine) < 1e-6) return;
  // PW and CW list the fastest step first, the reverse of the colour scale; indices keep the
  // ladder step that belongs to each value.
  for (int32_t e = last; e >= first; --e) {
    const double prf = cw ? m_frontEnd->CwPrfHz(e) : m_frontEnd->PwPrfHz(e, q);
    // The whole velocity span, both directions together: 4000 Hz at 2 MHz gives 154 cm/s along the
    // beam and 308 at 60 degrees.
    const double v = kSoundSpeedCmPerS * prf / (cosine * 2.0 * q.txFrequencyHz);
    list.realValues.push_back(
        static_cast<float>(VelocityLimit(v, q.baseLine, q.baseLineSteps, q.baseLineSubtraction, false)));
    list.indices.push_back(e);
  }
}

void HParaPresetRangeManager::FillColourScale(HPresetColourScaleRequest& q) {
  if (!q.list) return;
  // b is half the ROI height and c its centre, both as fractions of the depth. Height 4 and centre
  // 18 give 0.2 and 0.9; c is pulled back to 0.8 so that the ROI ends at the image's bottom.
  const double b = q.roiHeight / 10.0 * 0.5;
  double c = q.roiCentre / 20.0;
  if (b >= c)
    c = b;
  else if (c >= 1.0 - b)
    c = 1.0 - b;
  const float bottom = std::min(static_cast<float>((b + c) * q.depthCm), kDeepestRoiCm);
  // Must precede ColourLastStep, which receives this record; the lowered code also stays in the
  // sender's copy.
  if (q.kind == 2 || q.kind == 3) q.frequencyCode -= 2;
  const int32_t last = LastOf(m_frontEnd->ColourLastStep(bottom * 10.0f, q));
  HPresetValueList& list = *q.list;
  list = HPresetValueList{};
  list.real = 1;
  if (q.txFrequencyHz <= 0) return;
  const bool mean = q.kind == 1 || q.kind == 3;
  for (int32_t i = 0; i <= last; ++i) {
    const double v = kSoundSpeedCmPerS * m_frontEnd->ColourPrfHz(i, q) / (2.0 * q.txFrequencyHz);
    list.realValues.push_back(
        TrimColourScale(VelocityLimit(v, q.baseLine, q.baseLineSteps, q.baseLineSubtraction, mean)));
    list.indices.push_back(i);
  }
}
