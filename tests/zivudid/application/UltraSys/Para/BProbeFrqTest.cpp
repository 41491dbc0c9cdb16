// The B transmit frequency on the simulated linear probe with frequency
// tables of its own: each set's range ends below the first entry the probe
// lacks, ordinary and contrast imaging keep their own index, nothing outside
// the six entries is taken, and the front end transmits the entry chosen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"

namespace {

using Table = std::array<uint8_t, 6>;  // the B frequencies in tenths of a MHz, 0: none

class BProbeFrq : public FeProbeFixture {
 protected:
  // The linear probe with that table, selected, and the frequency reset as
  // a new probe makes it.
  void Probe(const Table& tenths) {
    HProbeModel model = Linear();
    for (size_t i = 0; i < tenths.size(); ++i) model.bFreq10[i] = tenths[i];
    WriteProbe("LV-5", model, true);
    ReleasePodStore();
    HFeParamFacade::BeginParaChange();
    ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(model.id, 0));
    HFeParamFacade::EndParaChange();
    Send(ParaOp::kReset);
  }
  intptr_t Send(uint8_t op, intptr_t data = 0, int32_t mail = HBProbeFrq::kMailId) {
    return sender.SendMail(HBProbeFrq::kObjectId, mail, op, data);
  }
  intptr_t Value() { return Send(ParaOp::kQuery); }
  std::pair<intptr_t, intptr_t> Range() { return {Send(ParaOp::kMinimum), Send(ParaOp::kMaximum)}; }
  // The first B zone's pulse the probe received (MHz; 0 when none came).
  double PulseMhz() {
    for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) received[w.address] = w.value;
    uint32_t words[32] = {};
    for (uint32_t w = 0; w < 32; ++w) words[w] = received[HSimProbe::kTxCodeBase + 4 * w];
    return HSimProbe::PulseHz(words, 32) / 1e6;
  }
  // The pulse of a frequency as the probe data's half periods give it.
  static double PulseOf(uint8_t tenths) { return 160.0 / (2 * std::lround(800.0 / tenths)); }

  FakePresetProxy preset;
  ScanModeAnswer scanMode;
  ChangeWatch parent;
  HBProbeFrq frequency{&parent};
  HObject sender{nullptr, HObject::AutoId{}};
  std::map<uint32_t, uint32_t> received;
};

TEST_F(BProbeFrq, EachSetEndsBelowTheFirstEntryTheProbeLacks) {
  struct Case {
    const char* name;
    Table tenths;
    intptr_t mode, ordinary, contrast;  // the scan mode and the preset's two indices
    intptr_t value, minimum, maximum, harmonic;
  };
  const Case cases[] = {
      {"all six", {60, 75, 100, 120, 140, 160}, 0, 4, 6, 4, 0, 5, 1},
      // Flags 1, 0, 1, 1, 0, 0: the ordinary set is entry 0 alone.
      {"a gap after the first", {60, 0, 100, 120, 0, 0}, 0, 3, 6, 0, 0, 0, 1},
      // An index past the set wraps to its first entry.
      {"no harmonic entry", {60, 75, 100, 0, 0, 0}, 0, 5, 6, 0, 0, 2, 0},
      // Contrast keeps the top entry; a preset index past the six is
      // brought to it.
      {"contrast", {60, 75, 100, 120, 140, 160}, 16, 1, 6, 5, 5, 5, 1},
      // A probe without it leaves the clamped index, still one of the six.
      {"contrast without the top entry", {60, 75, 100, 120, 140, 0}, 16, 1, 6, 5, 5, 4, 1},
      {"no entry at all", {0, 0, 0, 0, 0, 0}, 0, 2, 6, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scanMode.code = c.mode;
    preset.values = {{HBProbeFrq::kOrdinaryIndexMail, c.ordinary}, {HBProbeFrq::kContrastIndexMail, c.contrast}};
    ASSERT_NO_FATAL_FAILURE(Probe(c.tenths));
    EXPECT_EQ(Value(), c.value);
    EXPECT_EQ(Range(), std::make_pair(c.minimum, c.maximum));
    EXPECT_EQ(Send(ParaOp::kQuery, 0, HBProbeFrq::kHarmonicMail), c.harmonic);
    EXPECT_EQ(Send(ParaOp::kQuery, 0, HBProbeFrq::kHarmonicItemMail), c.harmonic);
    EXPECT_EQ(Send(ParaOp::kQueryAlt), std::lround(c.tenths[static_cast<size_t>(c.value)] * 100000.0));
    // A step up wraps inside the set, never onto an entry it lacks.
    Send(ParaOp::kStepUp);
    const intptr_t stepped = c.value + 1 <= c.maximum ? c.value + 1 : c.minimum;
    EXPECT_EQ(Value(), c.maximum < c.minimum ? c.value : stepped);
    EXPECT_GE(info.B_Freq, 0);
    EXPECT_LE(info.B_Freq, 5);
    // The list names the entries the set has.
    HParamValueList list;
    Send(ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
    const size_t listed = list.entries ? list.entries->size() : 0;
    EXPECT_EQ(listed, static_cast<size_t>(c.maximum >= c.minimum ? c.maximum - c.minimum + 1 : 0));
  }
}

TEST_F(BProbeFrq, TheKeysEntryIsWhatTheProbeTransmitsAndNamesIt) {
  const Table tenths = {60, 75, 100, 120, 140, 160};
  preset.values = {{HBProbeFrq::kOrdinaryIndexMail, 0}};
  ASSERT_NO_FATAL_FAILURE(Probe(tenths));
  PulseMhz();
  for (intptr_t entry = 1; entry <= 6; ++entry) {
    const auto e = static_cast<size_t>(entry % 6);
    SCOPED_TRACE(testing::Message() << "entry " << e);
    // The key's step, in the change bracket the parameter tree opens.
    HFeParamFacade::BeginParaChange();
    Send(ParaOp::kStepUp);
    HFeParamFacade::EndParaChange();
    ASSERT_EQ(Value(), entry % 6);
    EXPECT_EQ(info.B_Freq, entry % 6);
    EXPECT_NEAR(PulseMhz(), PulseOf(tenths[e]), 1e-9);
    // The harmonic entries switch the probe's pulse inversion on.
    EXPECT_EQ(sim.CtrlWord(12) >> 8 & 1u, e >= 3 ? 1u : 0u);
    char label[16];
    std::snprintf(label, sizeof label, "%s%.1fM", e >= 3 ? "H" : "", tenths[e] / 10.0);
    EXPECT_STREQ(HFeParamFacade::BFreqText(static_cast<int32_t>(e)), label);
  }
  EXPECT_STREQ(HFeParamFacade::BFreqText(6), "") << "past the six entries";
}

TEST_F(BProbeFrq, AnIndexOutsideTheSixIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Probe({60, 75, 100, 120, 140, 160}));
  Send(ParaOp::kSet, 3);
  ASSERT_EQ(Value(), 3);
  for (intptr_t v : {6, -1, 1000}) {
    SCOPED_TRACE(v);
    Send(ParaOp::kSet, v);
    EXPECT_EQ(Value(), 3);
  }
  // Nor does the front end take one from another caller.
  HFeParamFacade::SetBFreq(6);
  HFeParamFacade::SetBFreq(-1);
  EXPECT_EQ(info.B_Freq, 3);
}

TEST_F(BProbeFrq, OrdinaryAndContrastImagingKeepTheirOwnIndex) {
  preset.values = {{HBProbeFrq::kOrdinaryIndexMail, 1}, {HBProbeFrq::kContrastIndexMail, 5}};
  ASSERT_NO_FATAL_FAILURE(Probe({60, 75, 100, 120, 140, 160}));
  Send(ParaOp::kSet, 2);
  const auto sets = [&] {
    return std::make_pair(Send(ParaOp::kQuery, 0, HBProbeFrq::kOrdinaryIndexMail),
                          Send(ParaOp::kQuery, 0, HBProbeFrq::kContrastIndexMail));
  };
  EXPECT_EQ(sets(), std::make_pair(intptr_t{2}, intptr_t{5})) << "the current value answers for its set";
  scanMode.code = 16;
  Send(ParaOp::kRecalculate);
  EXPECT_EQ(Value(), 5);
  EXPECT_EQ(info.B_Freq, 5);
  EXPECT_EQ(sets(), std::make_pair(intptr_t{2}, intptr_t{5}));
  scanMode.code = 0;
  Send(ParaOp::kRecalculate);
  EXPECT_EQ(Value(), 2) << "ordinary imaging gets back what it had";
  EXPECT_EQ(info.B_Freq, 2);
  EXPECT_EQ(Range(), std::make_pair(intptr_t{0}, intptr_t{5}));
}

}  // namespace
