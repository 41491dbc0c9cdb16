// The B frequency key in the whole running program on the simulated probe:
// each step takes the next of the probe's six entries, round to the first
// after the last harmonic one; the probe transmits that entry's pulse, its
// harmonic entries with the pulse inversion on, and the B image's frequency
// row names the entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class FrequencyKeyLive : public AppFixture {
 protected:
  static constexpr int32_t kFrequencyKey = 53267, kContrastKey = 53514;
  FrequencyKeyLive() : AppFixture(WithProbeData) {}
  static int32_t Entry() {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, ParaOp::kQuery, 0));
  }
  // The first B zone's pulse (MHz) as the probe last received it. The
  // probe's log holds only so many writes: a case reads it before each key
  // it presses, so that what the key sends is in it.
  double PulseMhz(HSimProbe& probe) {
    for (const HSimProbe::RegisterWrite& w : probe.TakeWriteLog()) received[w.address] = w.value;
    uint32_t words[32] = {};
    for (uint32_t w = 0; w < 32; ++w) words[w] = received[HSimProbe::kTxCodeBase + 4 * w];
    return HSimProbe::PulseHz(words, 32) / 1e6;
  }
  // The probe data's pulse of a frequency, in whole 160-MHz ticks.
  static double PulseOf(float mhz) { return 160.0 / (2 * std::lround(80.0 / mhz)); }
  // The probe, the B image live with its frequency row, and the probe's
  // frequency table, each entry of which it has.
  void Start() {
    probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(Eventually([] { return !FrequencyRow().empty(); })) << "no frequency row";
    uint8_t flags[HFeParamFacade::kFrequencies] = {};
    HFeParamFacade::GetBFrqTable(table, flags);
    for (int32_t e = 0; e < HFeParamFacade::kFrequencies; ++e) ASSERT_EQ(flags[e], 1) << "the probe lacks entry " << e;
  }
  std::map<uint32_t, uint32_t> received;
  HSimProbe* probe = nullptr;
  float table[HFeParamFacade::kFrequencies] = {};
  static std::string FrequencyRow() {
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    HBParaArea* area = view ? view->GetBParaArea() : nullptr;
    HImageParameterItem* row = area ? area->GetFrequencyItem() : nullptr;
    return row ? row->GetValueText() : std::string();
  }
};

TEST_F(FrequencyKeyLive, EachStepTransmitsTheNextEntryOfTheProbeAndNamesIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HObject asker;
  EXPECT_EQ(asker.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kHarmonicItemMail, ParaOp::kQuery, 0), 1);
  const int32_t start = Entry();
  for (int32_t step = 1; step <= HFeParamFacade::kFrequencies; ++step) {
    const int32_t e = (start + step) % HFeParamFacade::kFrequencies;
    SCOPED_TRACE(testing::Message() << "entry " << e << ", " << table[e] << " MHz");
    PulseMhz(*probe);
    PostUiInput(kFrequencyKey, UI_INC_DEC, 1);
    Pump();
    ASSERT_EQ(Entry(), e);
    EXPECT_EQ(GetFeParaInfo().B_Freq, e);
    EXPECT_TRUE(Eventually([&] { return std::fabs(PulseMhz(*probe) - PulseOf(table[e])) < 1e-6; }))
        << PulseMhz(*probe) << " MHz";
    EXPECT_EQ(probe->CtrlWord(12) >> 8 & 1u, e >= 3 ? 1u : 0u) << "the pulse inversion of harmonic imaging";
    char figure[16];
    std::snprintf(figure, sizeof figure, "%.1f", static_cast<double>(table[e]));
    EXPECT_TRUE(Eventually([&] {
      const std::string row = FrequencyRow();
      return row.find(figure) != std::string::npos && (row[0] == 'H') == (e >= 3);
    })) << "the row shows " << FrequencyRow();
  }
  PostUiInput(kFrequencyKey, UI_INC_DEC, -1);
  Pump();
  EXPECT_EQ(Entry(), (start + HFeParamFacade::kFrequencies - 1) % HFeParamFacade::kFrequencies) << "a step down";
}

// Contrast imaging is harmonic imaging: it transmits its own entry, the
// probe's top harmonic one, and ordinary imaging gets back the entry it had.
TEST_F(FrequencyKeyLive, ContrastTransmitsItsOwnHarmonicEntryAndGivesTheOrdinaryOneBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // A fundamental entry to start from.
  for (int32_t i = 0; i < HFeParamFacade::kFrequencies && Entry() != 1; ++i) {
    PostUiInput(kFrequencyKey, UI_INC_DEC, 1);
    Pump();
  }
  ASSERT_EQ(Entry(), 1);
  struct Step {
    const char* name;
    int32_t scanMode, entry;
  };
  for (const Step& s : {Step{"contrast", 16, HFeParamFacade::kFrequencies - 1}, Step{"B again", 0, 1}}) {
    SCOPED_TRACE(s.name);
    PulseMhz(*probe);
    PostUiInput(kContrastKey, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().CurScanMode == s.scanMode; })) << GetFeParaInfo().CurScanMode;
    EXPECT_TRUE(Eventually([&] { return Entry() == s.entry && GetFeParaInfo().B_Freq == s.entry; })) << Entry();
    EXPECT_TRUE(Eventually([&] { return std::fabs(PulseMhz(*probe) - PulseOf(table[s.entry])) < 1e-6; }))
        << PulseMhz(*probe) << " MHz";
    EXPECT_EQ(probe->CtrlWord(12) >> 8 & 1u, s.entry >= 3 ? 1u : 0u) << "the pulse inversion of harmonic imaging";
  }
}

}  // namespace
