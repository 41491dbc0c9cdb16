// The pulser's supply as the simulated probe's link registers receive it:
// the transmit voltage of the mode and acoustic power (register 14) and the
// probe's high-voltage switch (register 16); and the front end held and let
// go with the power board told; the M line the cursor sets, as the line the
// probe runs its M lines along. Expected words are worked out here from the
// probe data generator's own bytes, not read back through the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "tools/probe_data/ProbeDataContent.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HVoltAdjuster.h"
#include "zivudid/application/UltraSys/probedata/HPod.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr uint32_t kSupplyRegister = HSimProbe::kRegisterBase + 4 * 14;
constexpr uint32_t kSwitchRegister = HSimProbe::kRegisterBase + 4 * 16;

class FeFrontEndSupply : public FeProbeFixture {
 protected:
  void SetUp() override {
    FeProbeFixture::SetUp();
    info.ProbeCode = 5;
    sockets = HProbeLink::GetInstance().Sockets();
    HProbeLink::GetInstance().Sockets().ids = {5, 0, 0};
    HProbeLink::GetInstance().Sockets().current = 0;
    HFeParamCalc::SetPowerBoardNotice([this](bool running) { notices.push_back(running); });
  }
  void TearDown() override {
    HFeParamCalc::SetPowerBoardNotice(nullptr);
    HProbeLink::GetInstance().Sockets() = sockets;
    FeProbeFixture::TearDown();
  }
  // The supply word of a limit in volts at a power level, on a front end
  // whose reference is below 2.6 V: at least 30 V, at most 60 V; the
  // positive rail's code in the low byte, the negative level above it.
  static uint32_t SupplyWord(int32_t limit, int32_t power) {
    return SupplyWordOf(limit, std::sqrt((power * 6.0 + 10.0) / 100.0));
  }
  static uint32_t SupplyWordOf(int32_t limit, double factor) {
    const double scaled = limit * factor;
    const int32_t volts = std::min(60, static_cast<int32_t>(scaled < 30.0 ? 30.0 : scaled));
    const auto code = static_cast<uint32_t>(std::floor((1.347 - volts * 0.0216) / 1.7 * 255.0));
    return static_cast<uint32_t>(volts * 5 / 4) << 8 | code;
  }

  // The linear probe with every B transmit-voltage pair set to byte 0,
  // byte 1.
  bool LoadBPairs(uint8_t byte0, uint8_t byte1) {
    std::vector<HPodSection> sections = Sections(probe, "LV-5", true);
    std::vector<uint8_t> bPulses = MakeBlockBytes(257, 6912, &probe);
    for (size_t at = 6528; at < 6912; at += 2) {
      bPulses[at] = byte0;
      bPulses[at + 1] = byte1;
    }
    const std::string name = HPodNameTable::GetInstance().IdToName(257) + ".bin";
    for (HPodSection& section : sections)
      if (section.name.ends_with(name)) section.bytes = MakeBlockSection(257, bPulses);
    WritePackage("LV-5/pattern0/Normal.pod", "LV-5\\pattern0\\Normal", sections);
    return !SelectProbePodSet(5, 0, 0).empty();
  }

  const HProbeModel& probe = Linear();
  HProbeSockets sockets;
  std::vector<bool> notices;
};

TEST_F(FeFrontEndSupply, TheSupplyTakesTheTransmittingModesLimitTimesThePowersFactor) {
  const std::vector<uint8_t> bPulses = MakeBlockBytes(257, 6912, &probe);
  const std::vector<uint8_t> cdPulses = MakeBlockBytes(259, 1660, &probe);
  const std::vector<uint8_t> chip = MakeBlockBytes(261, 1, &probe);
  struct Case {
    int32_t mode, power;
    const char* table;  // whose limit the mode fires with
  };
  const Case cases[] = {{0, 15, "B"}, {0, 7, "B"}, {0, 0, "floor"}, {9, 10, "B"},
                        {5, 15, "PW"}, {8, 15, "colour"}, {2, 15, "none"}};
  std::vector<uint32_t> words;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", power " << c.power);
    const std::map<uint32_t, uint32_t> got = Batch([&] {
      HFeParamFacade::SetScanMode(c.mode);
      HFeParamFacade::SetAcousticPower(c.power);
    });
    ASSERT_LT(info.FeReference, 2.6f);
    int32_t limit = 0;
    const std::string table = c.table;
    if (table == "B" || table == "floor") limit = Le16(bPulses, 6528 + 48 * info.SysDepth_Level + 8 * info.B_Freq) & 0xFF;
    if (table == "PW") limit = Le16(cdPulses, 1360 + 60 * (info.PW_Freq + 2) + 2 * info.PW_FocusNo) & 0xFF;
    if (table == "colour") limit = Le16(cdPulses, 1360 + 60 * info.C_Freq + 2 * info.CFocusNo) & 0xFF;
    ASSERT_EQ(got.count(kSupplyRegister), 1u) << "the supply never reached the probe";
    EXPECT_EQ(got.at(kSupplyRegister), SupplyWord(limit, c.power)) << "limit " << limit;
    ASSERT_EQ(got.count(kSwitchRegister), 1u);
    EXPECT_EQ(got.at(kSwitchRegister), chip[0]);
    words.push_back(got.at(kSupplyRegister));
  }
  // The cases must tell the tables and levels apart to prove anything.
  EXPECT_NE(words[0], words[1]);
  EXPECT_NE(words[1], words[2]);
  EXPECT_NE(words[4], words[5]);
  EXPECT_NE(words[0], words[4]);
}

// While the probe scans, a power step changes the supply at once; a stopped
// front end gets it with its next set-up.
TEST_F(FeFrontEndSupply, APowerStepWhileScanningReachesTheSupplyAtOnce) {
  Batch([] { HFeParamFacade::SetScanMode(0); });
  const std::vector<uint8_t> bPulses = MakeBlockBytes(257, 6912, &probe);
  const int32_t limit = Le16(bPulses, 6528 + 48 * info.SysDepth_Level + 8 * info.B_Freq) & 0xFF;
  calc->StartScanning();
  sim.TakeWriteLog();
  HFeParamFacade::SetAcousticPower(4);
  std::map<uint32_t, uint32_t> got = Received();
  ASSERT_EQ(got.count(kSupplyRegister), 1u);
  EXPECT_EQ(got.at(kSupplyRegister), SupplyWord(limit, 4));
  calc->StopScanning();
  sim.TakeWriteLog();
  HFeParamFacade::SetAcousticPower(12);
  EXPECT_EQ(Received().count(kSupplyRegister), 0u) << "nothing is sent to a stopped pulser";
}

// A contrast destruction fires at its power's share of the mode's limit
// (the pulse's pressure, so the square root of the power's percent) and its
// end gives the acoustic power's supply back.
TEST_F(FeFrontEndSupply, ADestructionFiresAtItsPowerAndItsEndGivesThePowersSupplyBack) {
  Batch([] { HFeParamFacade::SetScanMode(0); });
  const std::vector<uint8_t> bPulses = MakeBlockBytes(257, 6912, &probe);
  const int32_t limit = Le16(bPulses, 6528 + 48 * info.SysDepth_Level + 8 * info.B_Freq) & 0xFF;
  calc->StartScanning();
  HFeParamFacade::SetAcousticPower(4);
  std::vector<uint32_t> words;
  for (const int32_t power : {80, 40, 10}) {
    SCOPED_TRACE(power);
    sim.TakeWriteLog();
    HFeParamFacade::BeginContrastDestruction(power);
    std::map<uint32_t, uint32_t> got = Received();
    ASSERT_EQ(got.count(kSupplyRegister), 1u);
    EXPECT_EQ(got.at(kSupplyRegister), SupplyWordOf(limit, std::sqrt(power / 100.0))) << "limit " << limit;
    words.push_back(got.at(kSupplyRegister));
    HFeParamFacade::EndContrastDestruction();
    got = Received();
    ASSERT_EQ(got.count(kSupplyRegister), 1u);
    EXPECT_EQ(got.at(kSupplyRegister), SupplyWord(limit, 4)) << "the acoustic power's supply is not back";
  }
  EXPECT_GT(words[0] >> 8, words[1] >> 8) << "the cases must tell the powers apart";
  sim.TakeWriteLog();
  HFeParamFacade::EndContrastDestruction();
  EXPECT_EQ(Received().count(kSupplyRegister), 0u) << "an end without a destruction gives nothing back";
  calc->StopScanning();
}

// The power board's two rails: each mode's probe pairs (byte 1 rail 1,
// byte 0 rail 2; every shipped probe's byte 1 is 0) ramped by the power
// from 20 V up to the pair, sent in millivolts at the end of each set-up
// and with each power step while scanning.
TEST_F(FeFrontEndSupply, ThePowerBoardsRailsFollowTheProbesPairsAndThePower) {
  std::vector<HPhvCommand> board;
  HVoltAdjuster::SetBoard([&board](const HPhvCommand& c) {
    board.push_back(c);
    return true;
  });
  const std::vector<uint8_t> bPulses = MakeBlockBytes(257, 6912, &probe);
  const std::vector<uint8_t> cdPulses = MakeBlockBytes(259, 1660, &probe);
  const auto rail = [](int32_t pair, int32_t power) {
    return static_cast<int32_t>(((pair - 20.0f) * static_cast<float>(power) / 15.0f + 20.0f) * 1000.0f);
  };
  const struct {
    int32_t mode, power;
  } cases[] = {{0, 15}, {0, 0}, {0, 8}, {5, 10}, {8, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", power " << c.power);
    board.clear();
    Batch([&] {
      HFeParamFacade::SetScanMode(c.mode);
      HFeParamFacade::SetAcousticPower(c.power);
    });
    const int32_t b = bPulses[6528 + 48 * info.SysDepth_Level + 8 * info.B_Freq];
    const int32_t colour = cdPulses[1360 + 60 * info.C_Freq + 2 * info.CFocusNo];
    const int32_t pw = cdPulses[1360 + 60 * (info.PW_Freq + 2) + 2 * info.PW_FocusNo];
    const int32_t pair = c.mode == 5 ? pw : (c.mode == 8 ? std::min(b, colour) : b);
    ASSERT_EQ(board.size(), 1u) << "one command at the set-up's end";
    EXPECT_EQ(board[0].volts[0], 0) << "the pair's byte 1 is 0";
    EXPECT_EQ(board[0].volts[1], rail(pair, c.power)) << "pair " << pair;
    EXPECT_EQ(board[0].limits[1], 80000);
  }
  // Still in B with colour.
  const int32_t pair = std::min<int32_t>(bPulses[6528 + 48 * info.SysDepth_Level + 8 * info.B_Freq],
                                         cdPulses[1360 + 60 * info.C_Freq + 2 * info.CFocusNo]);
  calc->StartScanning();
  board.clear();
  HFeParamFacade::SetAcousticPower(3);
  ASSERT_EQ(board.size(), 1u) << "a power step while scanning";
  EXPECT_EQ(board[0].volts[1], rail(pair, 3));
  calc->StopScanning();
  HVoltAdjuster::SetBoard(nullptr);
}

// A probe that may be driven with less than the link supply's 30 V floor,
// or less than the board's ramp start of 20 V, gets no more than that.
TEST_F(FeFrontEndSupply, AProbesLowLimitHoldsBothSuppliesBelowIt) {
  std::vector<HPhvCommand> board;
  HVoltAdjuster::SetBoard([&board](const HPhvCommand& c) {
    board.push_back(c);
    return true;
  });
  constexpr uint8_t kLimit = 12;
  ASSERT_TRUE(LoadBPairs(kLimit, 0));
  for (const int32_t power : {0, 15}) {
    SCOPED_TRACE(power);
    board.clear();
    const std::map<uint32_t, uint32_t> got = Batch([&] {
      HFeParamFacade::SetScanMode(0);
      HFeParamFacade::SetAcousticPower(power);
    });
    ASSERT_EQ(got.count(kSupplyRegister), 1u);
    EXPECT_EQ(got.at(kSupplyRegister) >> 8, kLimit * 5u / 4u) << "the link supply's negative level";
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].volts[1], kLimit * 1000);
  }
  HVoltAdjuster::SetBoard(nullptr);
}

// A probe whose pairs drive the first rail (byte 1 set): the power board,
// checking as the real one does, takes the front end's command at every
// power, the unused rails at its least.
TEST_F(FeFrontEndSupply, AProbeThatDrivesTheFirstRailGetsItsVoltagesOntoTheBoard) {
  std::vector<HPhvCommand> board;
  HVoltAdjuster::SetBoard([&board](const HPhvCommand& c) {
    board.push_back(c);
    uint32_t units[4];
    return HKT30MonitorCtr::PhvGroupInRange(c.volts, c.flags[0], units) &&
           HKT30MonitorCtr::PhvGroupInRange(c.limits, c.flags[0], units);
  });
  ASSERT_TRUE(LoadBPairs(50, 40));
  for (const int32_t power : {0, 15}) {
    SCOPED_TRACE(power);
    board.clear();
    Batch([&] {
      HFeParamFacade::SetScanMode(0);
      HFeParamFacade::SetAcousticPower(power);
    });
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].volts[0], power == 15 ? 40000 : 20000);
    EXPECT_EQ(board[0].volts[1], power == 15 ? 50000 : 20000);
    EXPECT_TRUE(HVoltAdjuster::GetInstance().Apply()) << "the board took the command";
  }
  HVoltAdjuster::SetBoard(nullptr);
}

// The pulser is let go only for the probe in the active socket; holding it
// always tells the power board.
TEST_F(FeFrontEndSupply, TheFrontEndRunsOnlyForTheActiveSocketsProbeAndThePowerBoardHears) {
  struct Case {
    int32_t socketProbe;
    bool runs;
  };
  for (const Case& c : {Case{5, true}, Case{33, false}}) {
    SCOPED_TRACE(testing::Message() << "socket holds probe " << c.socketProbe);
    HProbeLink::GetInstance().Sockets().ids = {c.socketProbe, 0, 0};
    notices.clear();
    calc->StartScanning();
    EXPECT_EQ(info.FrontEndRunning != 0, c.runs);
    EXPECT_EQ(notices, c.runs ? std::vector<bool>{true} : std::vector<bool>{});
    HFeParamFacade::DisableEmitVolt();
    EXPECT_FALSE(info.FrontEndRunning);
    HFeParamFacade::EnableEmitVolt();
    EXPECT_EQ(info.FrontEndRunning != 0, c.runs);
    calc->StopScanning();
    EXPECT_FALSE(info.FrontEndRunning);
    const std::vector<bool> want = c.runs ? std::vector<bool>{true, false, true, false} : std::vector<bool>{false, false};
    EXPECT_EQ(notices, want);
  }
}

// What each scan-control step puts on the probe's link registers, in the
// order sent: the receive chip's serial words (register 9), the run word
// (register 15) and the pulser's supply (register 14), and beside them the
// front end's running byte and what the power board hears.
TEST_F(FeFrontEndSupply, EachScanControlStepsWordsReachTheProbesLinkRegisters) {
  Batch([] { HFeParamFacade::SetScanMode(0); });
  const std::vector<uint8_t> bPulses = MakeBlockBytes(257, 6912, &probe);
  const int32_t limit = Le16(bPulses, 6528 + 48 * info.SysDepth_Level + 8 * info.B_Freq) & 0xFF;
  const auto link = [](int32_t r) { return HSimProbe::kRegisterBase + 4 * static_cast<uint32_t>(r); };
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<uint32_t> chip;  // the first serial words
    size_t chipWords;
    std::vector<uint32_t> run, supply;
    bool running;
    std::vector<bool> told;
  };
  const Step steps[] = {
      {"scan start", [this] { calc->StartScanning(); }, {}, 0, {1}, {}, true, {true}},
      {"hold", [] { HFeParamFacade::DisableEmitVolt(); }, {}, 0, {}, {}, false, {false}},
      {"resume", [] { HFeParamFacade::EnableEmitVolt(); }, {}, 0, {}, {}, true, {true}},
      {"emit voltage at power 4",
       [this] {
         info.ApowerLevel = 4;
         calc->RefreshEmitVoltage();
       },
       {}, 0, {}, {SupplyWord(limit, 4)}, true, {}},
      {"scan stop", [this] { calc->StopScanning(false); }, {}, 0, {2}, {}, false, {false}},
      {"emit voltage while stopped",
       [this] {
         info.ApowerLevel = 12;
         calc->RefreshEmitVoltage();
       },
       {}, 0, {}, {}, false, {}},
      // Freezing opens a change level, which stops the scan first.
      {"freeze", [] { HFeParamFacade::SetFrozen(true); }, {0x0802, 0xFF01}, 2, {2}, {}, false, {false}},
      // The thaw wakes the chip and sends its eight set-up words again,
      // each latched by a word of its own.
      {"thaw", [] { HFeParamFacade::SetFrozen(false); }, {0x0800, 0xFF01}, 2 + 16, {}, {}, false, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    sim.TakeWriteLog();
    notices.clear();
    s.act();
    std::vector<uint32_t> chip, run, supply;
    for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) {
      if (w.address == link(9)) chip.push_back(w.value);
      if (w.address == link(15)) run.push_back(w.value & 3u);
      if (w.address == link(14)) supply.push_back(w.value);
    }
    ASSERT_EQ(chip.size(), s.chipWords);
    EXPECT_TRUE(std::equal(s.chip.begin(), s.chip.end(), chip.begin()));
    EXPECT_EQ(run, s.run);
    EXPECT_EQ(supply, s.supply);
    EXPECT_EQ(info.FrontEndRunning != 0, s.running);
    EXPECT_EQ(notices, s.told);
  }
  HFeParamFacade::EndParaChange();  // the freeze's level
}

// CW on its digital path decimates on the probe as PW does: entering CW
// fills the probe's Zivudid filter block; on its analogue path CW leaves
// that block as the PW scan had it. The path is not switched under a
// running CW scan.
TEST_F(FeFrontEndSupply, TheCwPathDecidesWhetherCwEntersWithADecimationFilter) {
  const HFeRegImage::Block& fir = image.GetBlock(14);
  ASSERT_EQ(fir.address, 0xD400u);
  const auto filterAtProbe = [&](const std::map<uint32_t, uint32_t>& got) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < fir.words; ++i) {
      const auto at = got.find(fir.address + 4 * i);
      words.push_back(at == got.end() ? 0 : at->second);
    }
    return words;
  };
  for (const bool digital : {false, true}) {
    SCOPED_TRACE(digital ? "digital" : "analogue");
    Batch([] { HFeParamFacade::SetScanMode(0); });
    calc->SetCwPath(digital);
    const std::vector<uint32_t> pw = filterAtProbe(Batch([] { HFeParamFacade::SetScanMode(5); }));
    const std::vector<uint32_t> cw = filterAtProbe(Batch([] { HFeParamFacade::SetScanMode(4); }));
    EXPECT_EQ(info.CW_DigitalPath != 0, digital);
    const auto taps = std::count_if(cw.begin(), cw.end(), [](uint32_t w) { return w != 0; });
    if (digital) {
      EXPECT_GT(taps, 4) << "no filter reached the probe";
      EXPECT_NE(cw, pw);
    } else {
      EXPECT_EQ(cw, pw);
    }
    calc->SetCwPath(!digital);
    EXPECT_EQ(info.CW_DigitalPath != 0, digital) << "switched under the running CW scan";
  }
}

}  // namespace

namespace {
using FeMLine = FeProbeFixture;

// The M line the cursor sets is the line the probe's M lines run along:
// the picture's left, middle and right lines land on the phantom's lines
// in the same order and spread, the middle on its centre.
TEST_F(FeMLine, TheProbeRunsItsMLinesAlongTheLineTheCursorSets) {
  Batch([] { HFeParamFacade::SetScanMode(9); });
  const int32_t picture = HFeImgParam::GetInstance().m_Bc.BLineCount;
  ASSERT_GT(picture, 2);
  const double scale = (HSimPhantom::kLines - 1.0) / (picture - 1.0);
  int32_t previous = -1;
  for (const float at : {0.0f, picture / 4.0f, (picture - 1) / 2.0f, picture - 1.0f}) {
    SCOPED_TRACE(testing::Message() << "picture line " << at);
    HFeParamFacade::SetMLine(at);
    const int32_t line = sim.MLine();
    // Within a transmit line's spacing (two picture lines a transmit).
    EXPECT_NEAR(line, at * scale, 2.0 * scale + 0.5);
    EXPECT_GT(line, previous);
    previous = line;
  }
}
}  // namespace

namespace {
// What the wireless probe's terminal is sent: each mail's code and value.
class TerminalLog : public HObject {
 public:
  explicit TerminalLog(std::vector<std::pair<int32_t, uint32_t>>* log) : HObject(nullptr, WIRELESS_PROBE_ID), m_log(log) {}
  void OnMail(HMessage& m) override {
    if (m.mailId == MAIL_PROBE_PARAMETER) m_log->push_back({m.param, *reinterpret_cast<const uint32_t*>(m.data)});
  }

 private:
  std::vector<std::pair<int32_t, uint32_t>>* m_log;
};

using FeEcho = FeProbeFixture;

// The gate, the lines and the colour box's points a wireless probe applies
// itself go to its terminal too (the gate as its float's bits, the lines
// truncated, the points at seven eighths, last above first), but not while the
// front end is frozen nor while the probe's own values are being applied;
// the front end takes the value either way.
TEST_F(FeEcho, TheGateAndLinesGoToTheWirelessProbeUnlessFrozenOrItsOwn) {
  std::vector<std::pair<int32_t, uint32_t>> log;
  TerminalLog terminal(&log);
  struct Case {
    const char* name;
    bool frozen, sync;
  };
  for (const Case& c : {Case{"live", false, false}, Case{"frozen", true, false}, Case{"the probe's own", false, true}}) {
    SCOPED_TRACE(c.name);
    log.clear();
    if (c.frozen) HFeParamFacade::SetFrozen(true);
    HFeParamFacade::SetProbeSync(c.sync);
    HFeParamFacade::SetPwGatePosition(2.5f);
    HFeParamFacade::SetMLine(40.7f);
    HFeParamFacade::SetDLine(12.2f);
    HFeParamFacade::SetCDispPointRange(41, 300);
    HFeParamFacade::SetCDispLineRange(20, 90);
    HFeParamFacade::SetProbeSync(false);
    if (c.frozen) {
      HFeParamFacade::SetFrozen(false);
      HFeParamFacade::EndParaChange();
    }
    EXPECT_FLOAT_EQ(info.PW_GatePos, 2.5f);
    EXPECT_EQ(info.C_DispPointEnd, 300);
    const std::vector<std::pair<int32_t, uint32_t>> sent = {
        {HFeParamFacade::kEchoPwGatePos, std::bit_cast<uint32_t>(2.5f)}, {HFeParamFacade::kEchoMLine, 40u},
        {HFeParamFacade::kEchoDLine, 12u}, {HFeParamFacade::kEchoCDispPoints, 262u << 16 | 35u},
        {HFeParamFacade::kEchoCDispLines, (320u & 0xFFFFu) ^ (90u << 20)}};
    EXPECT_EQ(log, c.frozen || c.sync ? decltype(log){} : sent);
    info.PW_GatePos = 1.0f;
  }
}

// In CW a new Zivudid line makes the CW processing settle again; in PW the
// line leaves that mark alone (its gate has its own).
TEST_F(FeFrontEndSupply, TheZivudidLineMarksTheCwProcessingToSettleAgain) {
  std::atomic<uint8_t>& mark = HFeImgParam::GetInstance().m_bDLineChanged;
  for (const int32_t mode : {4, 5}) {
    SCOPED_TRACE(mode);
    Batch([mode] { HFeParamFacade::SetScanMode(mode); });
    mark = 0;
    Batch([] { HFeParamFacade::SetDLine(30.0f); });
    EXPECT_EQ(mark.load(), mode == 4 ? 1 : 0);
  }
  mark = 0;
}
}  // namespace
