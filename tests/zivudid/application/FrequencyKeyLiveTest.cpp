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
  static constexpr int32_t kFrequencyKey = 53267;
  FrequencyKeyLive() : AppFixture(WithProbeData) {}
  static std::string FrequencyRow() {
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    HBParaArea* area = view ? view->GetBParaArea() : nullptr;
    HImageParameterItem* row = area ? area->GetFrequencyItem() : nullptr;
    return row ? row->GetValueText() : std::string();
  }
};

TEST_F(FrequencyKeyLive, EachStepTransmitsTheNextEntryOfTheProbeAndNamesIt) {
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(Eventually([] { return !FrequencyRow().empty(); })) << "no frequency row";
  float table[HFeParamFacade::kFrequencies] = {};
  uint8_t flags[HFeParamFacade::kFrequencies] = {};
  HFeParamFacade::GetBFrqTable(table, flags);
  for (int32_t e = 0; e < HFeParamFacade::kFrequencies; ++e) ASSERT_EQ(flags[e], 1) << "the probe lacks entry " << e;
  HObject asker;
  const auto entry = [&] {
    return static_cast<int32_t>(asker.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, ParaOp::kQuery, 0));
  };
  EXPECT_EQ(asker.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kHarmonicItemMail, ParaOp::kQuery, 0), 1);
  // The first B zone's pulse and the inversion bit as the probe last
  // received them.
  std::map<uint32_t, uint32_t> received;
  const auto take = [&] {
    for (const HSimProbe::RegisterWrite& w : probe->TakeWriteLog()) received[w.address] = w.value;
  };
  const auto pulseMhz = [&] {
    take();
    uint32_t words[32] = {};
    for (uint32_t w = 0; w < 32; ++w) words[w] = received[HSimProbe::kTxCodeBase + 4 * w];
    return HSimProbe::PulseHz(words, 32) / 1e6;
  };
  const int32_t start = entry();
  for (int32_t step = 1; step <= HFeParamFacade::kFrequencies; ++step) {
    const int32_t e = (start + step) % HFeParamFacade::kFrequencies;
    SCOPED_TRACE(testing::Message() << "entry " << e << ", " << table[e] << " MHz");
    PostUiInput(kFrequencyKey, UI_INC_DEC, 1);
    Pump();
    ASSERT_EQ(entry(), e);
    EXPECT_EQ(GetFeParaInfo().B_Freq, e);
    // The probe data's pulse of the entry, in whole 160-MHz ticks.
    const double mhz = 160.0 / (2 * std::lround(80.0 / table[e]));
    EXPECT_TRUE(Eventually([&] { return std::fabs(pulseMhz() - mhz) < 1e-6; })) << pulseMhz() << " MHz";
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
  EXPECT_EQ(entry(), (start + HFeParamFacade::kFrequencies - 1) % HFeParamFacade::kFrequencies) << "a step down";
}

}  // namespace
