/*
 * Talks to the parameter objects by mail and to the front-end calculator directly. RestoreDefaults
 * collects all five defaults before it sets the first value, and ApplyGain turns one gain
 * percentage into both a step index for the gain parameter and a linear factor for the front end.
 */
#include "zivudid/application/UltraSys/Image/HBTeqService.h"

#include <cmath>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

constexpr uint16_t kSetOp = 4, kQueryOp = 9, kDefaultQueryOp = 24, kResetOp = 69;

// A governed value: the object and mail it is set through, and which of the
// five defaults it takes.
struct Governed {
  // The source is a column of kDefaultMails, not a position in kGoverned: the B gain is set third
  // but takes the fifth default.
  int32_t object, mail, source;
};
// Set in this order; the defaults are asked for in their own order.
constexpr Governed kGoverned[5] = {
    {3566, 24344, 0}, {3581, 24356, 1}, {B_GAIN_PARAMETER_ID, GAIN_MAIL_LEVEL, 4},
    {3568, 24347, 3}, {3794, 24986, 2},
};
// The defaults' mails, harmonic set first.
constexpr int32_t kDefaultMails[2][5] = {
    {24585, 24356, 25085, 24586, 24512},
    {24344, 24356, 24986, 24347, 24511},
};

}  // namespace

HBTeqService& HBTeqService::Instance() {
  static HBTeqService service;
  return service;
}

const std::array<int32_t, HBTeqService::kSteps>& HBTeqService::GainSteps() {
  static const std::array<int32_t, kSteps> steps = [] {
    // The five ranges give 11 + 10 + 14 + 9 + 10 = 54 values and must fill kSteps exactly; the
    // search below relies on their rising order.
    std::array<int32_t, kSteps> t{};
    size_t n = 0;
    for (int32_t v = 0; v <= 10; ++v) t[n++] = v;
    for (int32_t v = 12; v <= 30; v += 2) t[n++] = v;
    for (int32_t v = 33; v <= 72; v += 3) t[n++] = v;
    for (int32_t v = 74; v <= 90; v += 2) t[n++] = v;
    for (int32_t v = 91; v <= 100; ++v) t[n++] = v;
    return t;
  }();
  return steps;
}

int32_t HBTeqService::GainStepIndex(float gain) {
  // A gain beyond what an int holds is above every step.
  if (!(gain < 2147483520.0f)) return 0;
  // The fraction is dropped before the search: 12.9 finds step 12 at index 11, while 31 moves up
  // to 33 at index 21. NaN has already left with 0.
  const int32_t whole = static_cast<int32_t>(gain);
  const auto& steps = GainSteps();
  for (int32_t i = 0; i < kSteps; ++i)
    if (steps[static_cast<size_t>(i)] >= whole) return i;
  return 0;
}

float HBTeqService::GainFactor(int8_t lowDb, int8_t highDb, float gain) {
  // The percentage runs linearly in dB: from -10 to 10 dB, a gain of 75 gives 5 dB, a factor of
  // about 1.78.
  const float db = static_cast<float>(highDb - lowDb) * (gain / 100.0f) + static_cast<float>(lowDb);
  return std::pow(10.0f, db / 20.0f);
}

void HBTeqService::RestoreDefaults() {
  HObject sender;
  const int32_t set = sender.SendMail(kHarmonicObject, kHarmonicMail, kQueryOp, 0) != 0 ? 0 : 1;
  intptr_t values[5] = {};
  bool found[5] = {};
  for (int32_t i = 0; i < 5; ++i) {
    // The flag comes back through its address, so a default of zero can be told from one that is
    // absent.
    int32_t flag = 0;
    values[i] = sender.SendMail(IMG_PRESET_PROXY_ID, kDefaultMails[set][i], kDefaultQueryOp, reinterpret_cast<intptr_t>(&flag));
    found[i] = flag != 0;
  }
  for (const Governed& g : kGoverned) {
    if (found[g.source])
      sender.SendMail(g.object, g.mail, kSetOp, values[g.source]);
    else
      sender.SendMail(g.object, g.mail, kResetOp, 0);
  }
}

float HBTeqService::ApplyGain(float gain) {
  HObject sender;
  sender.SendMail(B_GAIN_PARAMETER_ID, GAIN_MAIL_LEVEL, kSetOp, GainStepIndex(gain));
  HFeParamCalc* calc = HFeParamCalc::GetInstance();
  // The step has already been sent by now; without a calculator the answer is unity.
  if (!calc) return 1.0f;
  int8_t low = 0, high = 0;
  calc->GetBGainRange(low, high);
  const float factor = GainFactor(low, high, gain);
  calc->ApplyTeqGain(factor);
  return factor;
}
