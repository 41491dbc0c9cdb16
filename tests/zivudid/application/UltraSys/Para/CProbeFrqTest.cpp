// The colour frequency's value list on the simulated linear probe: each
// value with the MHz of the probe's colour entry it transmits at, an entry
// the probe lacks left out, and the bare values without colour entries.
// Reset for a probe, each of its two sets (colour, and tissue Doppler's)
// is cut back to the entries the probe has, so that no step or preset
// value reaches the front end as an entry it lacks.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

namespace {

class CProbeFrq : public FeProbeFixture {
 protected:
  void Probe(std::array<uint8_t, 2> tenths) {
    HProbeModel model = Linear();
    model.cFreq10[0] = tenths[0];
    model.cFreq10[1] = tenths[1];
    WriteProbe("LV-5", model, true);
    ReleasePodStore();
    HFeParamFacade::BeginParaChange();
    ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(model.id, 0));
    HFeParamFacade::EndParaChange();
  }

  ChangeWatch parent;
  HCProbeFrq frequency{&parent};
  HObject sender{nullptr, HObject::AutoId{}};
};

TEST_F(CProbeFrq, TheValuesListTheMhzOfTheProbesColourEntries) {
  struct Case {
    const char* name;
    std::array<uint8_t, 2> tenths;
    std::vector<int32_t> entries;
    std::vector<float> mhz;
  };
  const Case cases[] = {
      {"both entries", {60, 75}, {0, 1}, {6.0f, 7.5f}},
      {"the second missing", {45, 0}, {0}, {4.5f}},
      // No colour frequency: the values alone, as any integer parameter.
      {"none", {0, 0}, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Probe(c.tenths));
    HParamValueList list;
    sender.SendMail(HCProbeFrq::kObjectId, HCProbeFrq::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
    ASSERT_TRUE(list.entries);
    EXPECT_EQ(*list.entries, c.entries);
    EXPECT_EQ(list.apart != 0, !c.mhz.empty());
    if (!c.mhz.empty()) {
      ASSERT_TRUE(list.values);
      ASSERT_EQ(list.values->size(), c.mhz.size());
      for (size_t i = 0; i < c.mhz.size(); ++i) EXPECT_FLOAT_EQ((*list.values)[i], c.mhz[i]) << i;
    }
  }
}

TEST_F(CProbeFrq, EachSetIsCutBackToBelowTheFirstEntryTheProbeLacks) {
  struct Case {
    const char* name;
    std::array<uint8_t, 2> tenths;
    // maximum, minimum of the colour set and of the tissue set
    std::array<int32_t, 2> colour, tissue;
  };
  const Case cases[] = {
      {"both entries", {60, 75}, {1, 0}, {3, 2}},
      {"the second missing", {45, 0}, {0, 0}, {2, 2}},
      // Nothing left: the set keeps its first value.
      {"none", {0, 0}, {-1, 0}, {1, 2}},
  };
  FakePresetProxy presets;
  // Each set's preset value, the second beyond what the probe has.
  presets.kindValues = {{{HCProbeFrq::kMailId, 0}, 1}, {{HCProbeFrq::kMailId, 1}, 3}};
  ValueAnswer colourMode(HFeColorMode::kObjectId, HFeColorMode::kMainMail, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Probe(c.tenths));
    colourMode.value = 0;
    frequency.ResetToDefault();
    const auto range = [&] {
      int32_t maximum = 0, minimum = 0;
      frequency.GetRange(maximum, minimum);
      return std::array<int32_t, 2>{maximum, minimum};
    };
    const auto inSet = [](int32_t value, std::array<int32_t, 2> set) {
      return set[0] < set[1] ? value == set[1] : value >= set[1] && value <= set[0];
    };
    EXPECT_EQ(range(), c.colour);
    EXPECT_TRUE(inSet(frequency.GetValue(), c.colour)) << frequency.GetValue();
    // Steps round the set never reach an entry the probe lacks, nor does
    // the front end transmit at one.
    for (int32_t step = 0; step < 3; ++step) {
      sender.SendMail(HCProbeFrq::kObjectId, HCProbeFrq::kMailId, ParaOp::kStepUp, 0);
      EXPECT_TRUE(inSet(frequency.GetValue(), c.colour)) << "step " << step << ": " << frequency.GetValue();
      EXPECT_EQ(GetFeParaInfo().C_Freq, frequency.GetValue()) << "step " << step;
    }
    // Tissue Doppler's set, with its own preset value cut to it.
    colourMode.value = 1;
    frequency.Recalculate();
    EXPECT_EQ(range(), c.tissue);
    EXPECT_TRUE(inSet(frequency.GetValue(), c.tissue)) << frequency.GetValue();
    // And back to the colour set's value.
    const int32_t colourValue = frequency.GetValue();
    colourMode.value = 0;
    frequency.Recalculate();
    EXPECT_EQ(range(), c.colour);
    EXPECT_TRUE(inSet(frequency.GetValue(), c.colour)) << frequency.GetValue() << " after " << colourValue;
    // Reset under tissue Doppler, its set stays in force.
    colourMode.value = 1;
    frequency.ResetToDefault();
    EXPECT_EQ(range(), c.tissue) << "reset under tissue Doppler";
    EXPECT_TRUE(inSet(frequency.GetValue(), c.tissue)) << frequency.GetValue();
  }
}

}  // namespace
