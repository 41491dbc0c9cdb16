// The mechanical and thermal indices on the main screen in the whole running
// program on the simulated probe: the information area shows them, and they
// follow the acoustic power, the depth and the B frequency. The
// values are read off the panel that shows them; the pulser's supply the
// probe is given follows the power.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "AppFixture.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "zivudid/application/UltraSys/FeCalc/HFeAcoustic.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

struct Shown {
  bool ok = false;
  double mi = 0, tis = 0, tib = 0;
  std::string text;
};

class AcousticOutputLive : public AppFixture {
 protected:
  static constexpr uint8_t kCtrl = 4;
  static constexpr int32_t kPowerFunction = 53502, kFrequencyFunction = 53267;
  AcousticOutputLive() : AppFixture(WithProbeData) {}

  // What the index panel shows, as its text reads.
  static Shown Panel() {
    Shown s;
    auto* panel = dynamic_cast<HMITIPanelCtrl*>(FindObjectById(HMITIPanelCtrl::kObjectId));
    if (!panel || !panel->GetText()) return s;
    s.text = panel->GetText();
    double tic = 0;
    s.ok = std::sscanf(s.text.c_str(), "MI %lf TIC %lf TIS %lf TIB %lf", &s.mi, &tic, &s.tis, &s.tib) == 4;
    return s;
  }
  // The panel once it shows something other than before.
  Shown ChangedFrom(const Shown& before) {
    Shown now;
    EXPECT_TRUE(Eventually([&] {
      now = Panel();
      return now.ok && now.text != before.text;
    }, 10)) << "the panel still shows '" << before.text << "'";
    return now;
  }
  // Turns a function's knob a step at a time until the level read by
  // level() is want.
  void StepTo(int32_t function, int32_t want, int32_t (*level)()) {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, function);
    ASSERT_EQ(item.id, function);
    HObject sender;
    for (int32_t i = 0; i < 40 && level() != want; ++i) {
      HMessage record;
      HUICenter::BuildItemMail(UI_INC_DEC, level() < want ? 1 : -1, item, record);
      sender.SendMail(static_cast<int32_t>(record.receiver), record.mailId, record.param, record.data);
      Pump();
    }
    ASSERT_EQ(level(), want) << "function " << function;
  }
  // Steps the depth keys until the display depth level is want.
  void DepthTo(int32_t want) {
    for (int32_t i = 0; i < 40 && GetFeParaInfo().DisplayH_Level != want; ++i)
      Key(GetFeParaInfo().DisplayH_Level > want ? SDLK_COMMA : SDLK_PERIOD, kCtrl);
    ASSERT_EQ(GetFeParaInfo().DisplayH_Level, want);
  }
  // The panel once it shows these thermal indices (it may already).
  Shown ShowingTi(double tis, double tib) {
    Shown now;
    Eventually([&] {
      now = Panel();
      return now.ok && std::fabs(now.tis - tis) < 1e-6 && std::fabs(now.tib - tib) < 1e-6;
    }, 10);
    return now;
  }
  static int32_t Power() { return GetFeParaInfo().ApowerLevel; }
  static int32_t Frequency() { return GetFeParaInfo().B_Freq; }
};

// Each change moves the indices the way the transmit moves: less voltage,
// a deeper system depth and a higher frequency each lower the MI. At low
// power no index meets its reference's limit, so each step shows.
TEST_F(AcousticOutputLive, TheIndicesFollowPowerDepthAndFrequency) {
  ASSERT_TRUE(Eventually([] { return Panel().ok; })) << "the panel shows '" << Panel().text << "'";
  ASSERT_EQ(Mode(), 0x1101);
  Pump();
  // The front end's levels outlive the program in this process: the next
  // program must start from those this one found.
  const int32_t startPower = Power(), startFrequency = Frequency(), startDepth = GetFeParaInfo().DisplayH_Level;
  // Full power first: the reference's voltage.
  StepTo(kPowerFunction, 15, &Power);
  Pump();
  // The thermal indices follow the line rate. At the reference's
  // frequency and voltage, at the depth row it was measured in, only the
  // line period differs from the reference's: the indices are the
  // reference's times the reference's period over the current one. The
  // reference's period is worked out here from the probe's data: the
  // round trip of its depth and the line overhead, held to the probe's
  // rate limit of its line-time index.
  Shown full;
  {
    uint8_t record[30] = {};
    PodFillMiTiRecord(0, record);
    ASSERT_EQ(record[14], Power()) << "the reference was not measured at full power";
    StepTo(kFrequencyFunction, record[12], &Frequency);
    const FeAcousticReference ref = AcousticReferenceOf(record);
    const int32_t refDepth = record[13], refIndex = record[15];
    const double c = PodGetTsi(GetFeParaInfo().TSI_Level) / 1000.0;
    const double overhead = GetFeRegImage().Setup().bSampleDiv * 0.25 * 38.0 * PodGetBDSFilterWord(refDepth) / 40.0 +
                            (PodGetBlindAreaEntry(record[12]) & 0xFF) / 40.0;
    const double roundTrip = PodGetDepthStep() * (refDepth + 2) * 10.0 * 2.0 / c;
    const double refKHz = std::min(1000.0 / (overhead + roundTrip), static_cast<double>(PodGetBScanCtrlF39(refIndex)));
    const double refPeriod = std::ceil(1000.0 / refKHz * 40.0);
    const auto truncated = [](double v) { return std::floor(v * 10.0 + 1e-9) / 10.0; };
    // The reference was measured with its lines held to its index's limit:
    // the depth row of that index fires so, and with at least the
    // reference row's pressure the reference's indices stand.
    for (int32_t i = 0; i < 40 && GetFeParaInfo().SysDepth_Level > refIndex; ++i) Key(SDLK_COMMA, kCtrl);
    const int32_t shallowRow = GetFeParaInfo().SysDepth_Level, shallowLevel = GetFeParaInfo().DisplayH_Level;
    ASSERT_EQ(shallowRow, refIndex);
    ASSERT_EQ(GetFeRegImage().Setup().bLinePeriod, refPeriod) << "the index's row is not timed as the reference";
    const Shown same = ShowingTi(truncated(ref.indices.tis), truncated(ref.indices.tib));
    EXPECT_NEAR(same.tis, truncated(ref.indices.tis), 1e-6) << same.text;
    EXPECT_NEAR(same.tib, truncated(ref.indices.tib), 1e-6) << same.text;
    // At the reference's own depth the probe holds the lines to its
    // slower limit of that row.
    DepthTo(refDepth);
    ASSERT_GT(GetFeParaInfo().SysDepth_Level, shallowRow) << "the reference's depth shares the shallower row";
    const double period = GetFeRegImage().Setup().bLinePeriod;
    ASSERT_GT(period, refPeriod) << "the reference's row fires as fast as the reference: nothing to see";
    const double tis = truncated(ref.indices.tis * refPeriod / period),
                 tib = truncated(ref.indices.tib * refPeriod / period);
    ASSERT_LT(tis, truncated(ref.indices.tis)) << "the period's share is too small to show";
    const Shown slower = ShowingTi(tis, tib);
    EXPECT_NEAR(slower.tis, tis, 1e-6) << same.text << " -> " << slower.text << " (periods " << refPeriod << ", "
                                       << period << ")";
    EXPECT_NEAR(slower.tib, tib, 1e-6) << same.text << " -> " << slower.text;
    std::printf("line periods: reference %.0f, current %.0f; %s -> %s\n", refPeriod, period, same.text.c_str(),
                slower.text.c_str());
    // Back where the lines fire fastest, so the power steps below show.
    DepthTo(shallowLevel);
    full = ShowingTi(same.tis, same.tib);
  }
  ASSERT_TRUE(full.ok) << full.text;

  // Each step down reaches the pulser's supply at once, while the probe
  // scans: the supply word's voltage falls with every step and the probe
  // scans on.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto volts = [probe] { return probe->Register(HSimProbe::kSupplyRegister) >> 8 & 0xFF; };
  const uint32_t fullVolts = volts();
  ASSERT_GT(fullVolts, 30u * 5 / 4) << "full power fires at the supply's floor: no step could show";
  for (int32_t level = 14; level >= 5; --level) {
    SCOPED_TRACE(level);
    const uint32_t before = volts();
    probe->TakeWriteLog();
    StepTo(kPowerFunction, level, &Power);
    int32_t supplyWrites = 0;
    for (const HSimProbe::RegisterWrite& w : probe->TakeWriteLog())
      if (w.address == HSimProbe::kRegisterBase + 4 * HSimProbe::kSupplyRegister) ++supplyWrites;
    EXPECT_GE(supplyWrites, 1) << "the step did not reach the supply";
    EXPECT_LE(volts(), before);
    EXPECT_TRUE(GetFeParaInfo().Scanning) << "the probe stands after the step";
  }
  EXPECT_LT(volts(), fullVolts) << "ten steps down left the supply where it was";

  const Shown low = ChangedFrom(full);
  EXPECT_LT(low.mi, full.mi) << low.text;
  EXPECT_LT(low.tis, full.tis) << low.text;
  const uint32_t lowVolts = volts();
  std::printf("pulser supply code: full power %u, power 5 %u\n", fullVolts, lowVolts);

  // Deeper until the system depth level moves on by two.
  for (int32_t i = 0; i < 20; ++i) Key(SDLK_COMMA, kCtrl);
  Pump();
  const Shown shallow = Panel();
  const int32_t row = GetFeParaInfo().SysDepth_Level;
  for (int32_t i = 0; i < 30 && GetFeParaInfo().SysDepth_Level < row + 2; ++i) Key(SDLK_PERIOD, kCtrl);
  ASSERT_GE(GetFeParaInfo().SysDepth_Level, row + 2) << "the depth keys reach no deeper row";
  const Shown deep = ChangedFrom(shallow);
  EXPECT_LT(deep.mi, shallow.mi) << shallow.text << " -> " << deep.text;

  StepTo(kFrequencyFunction, 1, &Frequency);
  const Shown higher = ChangedFrom(deep);
  EXPECT_LT(higher.mi, deep.mi) << deep.text << " -> " << higher.text;

  StepTo(kFrequencyFunction, startFrequency, &Frequency);
  StepTo(kPowerFunction, startPower, &Power);
  for (int32_t i = 0; i < 30 && GetFeParaInfo().DisplayH_Level != startDepth; ++i)
    Key(GetFeParaInfo().DisplayH_Level > startDepth ? SDLK_COMMA : SDLK_PERIOD, kCtrl);
}

}  // namespace
