#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/FrozenRoot.h"
#include "zivudid/framework/commontool/ui/HShell.h"
#include "support/PodPackage.h"
#include "ConsoleFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetCmdAgent.h"
#include "zivudid/application/UltraSys/FeConsole/HPidDriver.h"
#include "zivudid/application/UltraSys/FeConsole/HPodAdjust.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

std::vector<std::string>& Shown() {
  static std::vector<std::string> texts;
  return texts;
}

std::vector<int32_t>& Waits() {
  static std::vector<int32_t> waits;
  return waits;
}

// The help bar: what the agents show on it.
class HelpBar : public HObject {
 public:
  HelpBar() : HObject(nullptr, HELP_BAR_MANAGER_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == RES_MAIL_APPLY) Shown().emplace_back(reinterpret_cast<const char*>(record.data));
    if (record.mailId == RES_MAIL_RELEASE) Shown().emplace_back("(cleared)");
  }
};

std::vector<uint8_t> Bytes(const HPod& block) { return std::vector<uint8_t>(block.Data(), block.Data() + block.GetSize()); }

std::vector<uint8_t> AvgBlock(float coefficient) {
  std::vector<uint8_t> data(HB_Avg::kDefaultSize, 0);
  for (int i = 0; i < 8; ++i) std::memcpy(&data[4 * i], &coefficient, 4);
  return data;
}

// The front end on the simulated probe LV-5 (id 5), its blocks loaded.
class PodTune : public FeProbeFixture {
 protected:
  void SetUp() override {
    FeProbeFixture::SetUp();
    Shown().clear();
    Waits().clear();
    SetScriptSleeper([](int32_t ms) { Waits().push_back(ms); });
    SetServiceShellAllowed(true);
    set = GetCurProbePodSet();
    ASSERT_NE(set, nullptr);
  }
  void TearDown() override {
    SetScriptSleeper(nullptr);
    SetServiceShellAllowed(false);
    HPidNetServer::GetInstance().Stop();
    FeProbeFixture::TearDown();
  }
  // The package through the tuning link, as the PC tool sends it.
  std::vector<std::string> SendOn2012(const std::vector<uint8_t>& package) {
    HFeLinkConfig config;
    config.address = "127.0.0.1";
    EXPECT_TRUE(HPidNetServer::GetInstance().Start(config));
    return RunClient(HPidNetServer::GetInstance().GetPort(), {"raw", PodPackageMessage(package)},
                     [&](HMessage& m) { agent.OnMail(m); });
  }

  // The block's new data straight through the package reader; what the
  // driver ran.
  std::vector<std::string> Tune(const HPod& block, const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> p = PodPackage(5, {{block.GetId(), data}});
    EXPECT_EQ(ApplyPidPackage(p.data(), static_cast<uint32_t>(p.size())), kPidUpgradeSuccess);
    return IPidDriver::GetInstance().LastRun();
  }

  HProbePodSet* set = nullptr;
  HelpBar bar;
  HPodAdjustAgent agent{nullptr};
  AppMailQueue mails;
};

TEST_F(PodTune, ATwoBlockPackageOnTheTuningLinkAppliesBoth) {
  const std::vector<uint8_t> avg = AvgBlock(8.0f);
  const std::vector<uint8_t> tsi(HTsi::kDefaultSize, 0x21);
  EXPECT_EQ(SendOn2012(PodPackage(5, {{set->m_B_Avg.GetId(), avg}, {set->m_basic.m_Tsi.GetId(), tsi}})),
            std::vector<std::string>{"RAW 4f4b"});
  EXPECT_EQ(Shown(), (std::vector<std::string>{kPidTransfering, kPidUpgradeSuccess, kPidUpgradeSuccess}));
  EXPECT_EQ(Bytes(set->m_B_Avg), avg);
  EXPECT_EQ(Bytes(set->m_basic.m_Tsi), tsi);
  // Each block stopped the scan and waited its second.
  EXPECT_EQ(Waits(), (std::vector<int32_t>{1000, 1000}));
}

TEST_F(PodTune, ABadSecondChecksumKeepsTheFirstBlockAndStops) {
  const std::vector<uint8_t> avg = AvgBlock(6.0f);
  const std::vector<uint8_t> before = Bytes(set->m_basic.m_DeflectAngle);
  std::vector<uint8_t> angles(before.size(), 7);
  EXPECT_EQ(SendOn2012(PodPackage(5, {{set->m_B_Avg.GetId(), avg}, {set->m_basic.m_DeflectAngle.GetId(), angles, true}})),
            std::vector<std::string>{"RAW 4f4b"});
  EXPECT_EQ(Shown(), (std::vector<std::string>{kPidTransfering, kPidUpgradeSuccess, kPidInvalidData}));
  EXPECT_EQ(Bytes(set->m_B_Avg), avg);
  EXPECT_EQ(Bytes(set->m_basic.m_DeflectAngle), before);
}

TEST_F(PodTune, AnAvgBlockRerunsOnlyTheFrameCorrelation) {
  info.B_PersistLevel = 1;
  info.FrameRate = 20.0f;
  const std::vector<uint8_t> avg = AvgBlock(0.5f);
  EXPECT_EQ(ApplyPidPackage(PodPackage(5, {{set->m_B_Avg.GetId(), avg}}).data(),
                            static_cast<uint32_t>(PodPackage(5, {{set->m_B_Avg.GetId(), avg}}).size())),
            kPidUpgradeSuccess);
  EXPECT_EQ(IPidDriver::GetInstance().LastRun(), std::vector<std::string>{"UpdateBFrameCorre"});
  EXPECT_EQ(info.B_FrameCorre, static_cast<int32_t>(std::exp(-1.0f / (info.FrameRate * 0.5f)) * 255.0f));
  // A colour map's block changes, stops and restarts, and recomputes nothing.
  Waits().clear();
  const std::vector<uint8_t> tint(set->m_library.m_Tintmap.GetSize(), 3);
  EXPECT_EQ(ApplyPidPackage(PodPackage(5, {{set->m_library.m_Tintmap.GetId(), tint}}).data(),
                            static_cast<uint32_t>(27 + 12 + tint.size())),
            kPidUpgradeSuccess);
  EXPECT_TRUE(IPidDriver::GetInstance().LastRun().empty());
  EXPECT_EQ(Waits(), std::vector<int32_t>{1000});
  EXPECT_EQ(Bytes(set->m_library.m_Tintmap), tint);
}

TEST_F(PodTune, ColourBlocksRerunTheColourLinesDistanceAndEnhancement) {
  auto apply = [&](const HPod& block, const std::vector<uint8_t>& data) {
    const std::vector<std::string> run = Tune(block, data);
    return std::set<std::string>(run.begin(), run.end());
  };
  // The colour scan block: one set of lines for the one colour beam, so the
  // ensemble is the packet.
  info.C_LineSetNum = 0;
  info.C_BeamNum = 0;
  const std::set<std::string> scanRun = apply(set->m_CScanCtrl, Bytes(set->m_CScanCtrl));
  EXPECT_TRUE(scanRun.count("UpdateCBeamNum") && scanRun.count("UpdateCLineSetNum"));
  EXPECT_EQ(info.C_BeamNum, 1);
  EXPECT_EQ(info.C_LineSetNum, 1);
  EXPECT_GT(info.C_PacketSize, 0);
  EXPECT_EQ(info.C_EnsembleLines, info.C_PacketSize);
  // 64 lines in place of 128: the linear probe's colour lines twice as far
  // apart.
  info.DisplayScale = 0.1f;
  std::vector<uint8_t> density(4);
  const float lines = 64.0f;
  std::memcpy(density.data(), &lines, 4);
  EXPECT_TRUE(apply(set->m_basic.m_LineDensity, density).count("UpdateCTxLineDis"));
  EXPECT_NEAR(info.C_LineDistance, 128.0f / 62.0f * 0.3f / 0.1f, 1e-3f);
  // Record n of the new enhancement block is all n + 1; velocity, the first
  // frequency, unsteered steering level 0 and no smoothing read record 5.
  std::vector<uint8_t> enhance(set->m_CEnhance.GetSize());
  for (size_t i = 0; i < enhance.size(); ++i) enhance[i] = static_cast<uint8_t>(i / 56 + 1);
  EXPECT_TRUE(apply(set->m_CEnhance, enhance).count("UpdateCImgEnhance"));
  EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.cEnhance[4], 6);
}

// A tuned block's tables as the probe receives them once the tuning ends:
// the receive apodisation curves (0xAC00, 256 words: B's curve in the first
// half, colour's in the second) and steps (0xA800, colour's in the high
// halves), the colour wall's matrix (0xDE00, 128 words) with its index in
// control word 60, the colour noise thresholds (control words 46 to 48),
// the keyhole bytes and threshold (words 49 and 51) and the pulser's
// supply and switch (link registers 14 and 16). Each case's expected words
// are worked out from the new bytes.
TEST_F(PodTune, TunedApodisationMatrixThresholdAndPulserBlocksReachTheProbe) {
  struct Word {
    uint32_t address, value, mask = 0xFFFFFFFFu;
  };
  struct Case {
    const char* name;
    HPod* block;
    int32_t scanMode;
    std::function<void(std::vector<uint8_t>&)> change;
    uint32_t table, words;  // a table every word of which is sent again
    std::vector<const char*> runs;
    std::function<std::vector<Word>(const std::vector<uint8_t>&, const std::map<uint32_t, uint32_t>&)> expect;
  };
  constexpr uint32_t kCtrl = HSimProbe::kCtrlBase, kLink = HSimProbe::kRegisterBase;
  constexpr uint32_t kApodisation = 0xAC00, kApoSteps = 0xA800, kMatrix = 0xDE00;
  const auto le16 = [](const std::vector<uint8_t>& b, size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); };
  const auto le32 = [&](const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; };
  const auto pattern = [](uint32_t step) {
    return [step](std::vector<uint8_t>& d) {
      for (size_t k = 0; k < d.size(); ++k) d[k] = static_cast<uint8_t>(k * step + k / 509 + 3);
    };
  };
  const auto curves = [&] { return std::pair<size_t, size_t>{Bytes(set->m_ApodizePara)[5632], Bytes(set->m_ApodizePara)[5633]}; };
  // The matrix of the index the probe got, for the ensemble: the first
  // word pairs rows 0 and 1 of column 0, the last rows 14 and 15 of column 30.
  const auto matrixWords = [&](const std::map<uint32_t, uint32_t>& got) {
    const std::vector<uint8_t> library = Bytes(set->m_library.m_CMMParaLib);
    const size_t at = 5120u * (got.at(kCtrl + 4 * 60) & 0xFu) + 1024u * static_cast<size_t>(info.PacketSize_Level);
    return std::vector<Word>{{kMatrix, le16(library, at) | le16(library, at + 64) << 16},
                             {kMatrix + 4 * 127, le16(library, at + 2 * (32 * 14 + 30)) | le16(library, at + 2 * (32 * 15 + 30)) << 16}};
  };
  const Case cases[] = {
      {"apodisation curve library", &set->m_library.m_ApoCurveLib, 0, pattern(7), kApodisation, 256,
       {"UpdateZivudidATGC", "UpdateBPresetApo", "UpdateCPresetApo"},
       [&](const std::vector<uint8_t>& d, const std::map<uint32_t, uint32_t>&) {
         const auto [b, c] = curves();
         return std::vector<Word>{{kApodisation, le32(d, 512 * b)}, {kApodisation + 4 * 128, le32(d, 512 * c)},
                                  {kApodisation + 4 * 255, le32(d, 512 * c + 508)}};
       }},
      {"apodisation block: curves swapped, colour's steps new", &set->m_ApodizePara, 0,
       [&](std::vector<uint8_t>& d) {
         std::swap(d[5632], d[5633]);
         for (size_t i = 0; i < 256; ++i) PutLE16(&d[512 * static_cast<size_t>(info.C_Freq + 6) + 2 * i], static_cast<uint16_t>(0x1234 + i));
       },
       kApodisation, 256, {"UpdateBApoStep", "UpdateCApoStep", "UpdateBPresetApo", "UpdateCPresetApo", "UpdateBAtgc"},
       [&](const std::vector<uint8_t>& d, const std::map<uint32_t, uint32_t>&) {
         const std::vector<uint8_t> library = Bytes(set->m_library.m_ApoCurveLib);
         const auto [b, c] = curves();
         return std::vector<Word>{{kApodisation, le32(library, 512 * b)},
                                  {kApodisation + 4 * 128, le32(library, 512 * c)},
                                  {kApoSteps, 0x1234u << 16 | le16(d, 512 * static_cast<size_t>(info.B_Freq))},
                                  {kApoSteps + 4 * 255, (0x1234u + 255) << 16, 0xFFFF0000u}};
       }},
      {"colour matrix library", &set->m_library.m_CMMParaLib, 8, pattern(13), kMatrix, 128,
       {"UpdateCMatrixMultiplyCoef"},
       [&](const std::vector<uint8_t>&, const std::map<uint32_t, uint32_t>& got) { return matrixWords(got); }},
      {"colour matrix indexes", &set->m_CMMPara, 8,
       [](std::vector<uint8_t>& d) {
         for (size_t i = 0; i < 6; ++i) d[i] = static_cast<uint8_t>((d[i] + 5) % 12);
       },
       kMatrix, 128, {"UpdateMatCInd", "UpdateCMatrixMultiplyCtrl", "UpdateCMatrixMultiplyCoef"},
       [&](const std::vector<uint8_t>& d, const std::map<uint32_t, uint32_t>& got) {
         const size_t type = info.C_PowerMode == 2 ? 1 : 0;
         std::vector<Word> words = matrixWords(got);
         words.push_back({kCtrl + 4 * 60, d[3 * type + static_cast<size_t>(info.C_FlowStatus)], 0xFu});
         return words;
       }},
      {"colour noise thresholds", &set->m_NdrThre, 8,
       [](std::vector<uint8_t>& d) {
         PutLE32(&d[0], 0x11223344u);
         PutLE32(&d[4], 0x55667788u);
         PutLE32(&d[8], 0x0A0B0C0Du);
       },
       0, 0, {"UpdateCNDRThreData"},
       [&](const std::vector<uint8_t>&, const std::map<uint32_t, uint32_t>&) {
         return std::vector<Word>{{kCtrl + 4 * 46, 0x11223344u}, {kCtrl + 4 * 47, 0x55667788u}, {kCtrl + 4 * 48, 0x0A0B0C0Du}};
       }},
      {"keyhole", &set->m_Keyhole, 8,
       [](std::vector<uint8_t>& d) {
         for (size_t k = 0; k < 48; ++k) d[k] = static_cast<uint8_t>(0x40 + k);
         d[5380] = 0x5A;
         d[5381] = 0x0C;
       },
       0, 0, {"UpdateCDownNoiseThre", "UpdateCModuleThreInitTable", "UpdateCBPowerModuleTable", "UpdateCKeyholeThre"},
       [&](const std::vector<uint8_t>& d, const std::map<uint32_t, uint32_t>&) {
         const size_t at = 24 * static_cast<size_t>(info.C_PowerMode) + 8 * static_cast<size_t>(info.C_FlowStatus) +
                           static_cast<size_t>(info.V_TH_Level);
         return std::vector<Word>{{kCtrl + 4 * 49, 0x5Au << 8 | 0xCu << 4, 0xFFF0u}, {kCtrl + 4 * 51, d[at]}};
       }},
      {"pulser's switch", &set->m_TxChipCtrl, 0, [](std::vector<uint8_t>& d) { d[0] ^= 0x5A; }, 0, 0,
       {"UpdateEmitVolt"},
       [&](const std::vector<uint8_t>& d, const std::map<uint32_t, uint32_t>& got) {
         EXPECT_EQ(got.count(kLink + 4 * 14), 1u) << "the supply with it";
         return std::vector<Word>{{kLink + 4 * 16, d[0]}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Batch([&] { HFeParamFacade::SetScanMode(c.scanMode); });
    ASSERT_LT(info.C_PowerMode, 2);
    const std::vector<uint8_t> before = Bytes(*c.block);
    std::vector<uint8_t> data = before;
    c.change(data);
    ASSERT_NE(data, before);
    sim.TakeWriteLog();
    const std::vector<std::string> run = Tune(*c.block, data);
    const std::map<uint32_t, uint32_t> got = Received();
    EXPECT_EQ(run, std::vector<std::string>(c.runs.begin(), c.runs.end()));
    for (uint32_t w = 0; w < c.words; ++w) {
      ASSERT_EQ(got.count(c.table + 4 * w), 1u) << "word " << w << " of the table never reached the probe";
    }
    for (const Word& w : c.expect(data, got)) {
      ASSERT_EQ(got.count(w.address), 1u) << std::hex << "0x" << w.address << " never reached the probe";
      EXPECT_EQ(got.at(w.address) & w.mask, w.value & w.mask) << std::hex << "at 0x" << w.address;
    }
  }
}

// Float words of a block's size, every one the filler but those given.
std::vector<uint8_t> FloatBlock(const HPod& block, float filler, const std::vector<std::pair<int, float>>& words) {
  std::vector<uint8_t> data(block.GetSize());
  for (size_t at = 0; at + 4 <= data.size(); at += 4) std::memcpy(&data[at], &filler, 4);
  for (const auto& [word, value] : words) std::memcpy(&data[4 * static_cast<size_t>(word)], &value, 4);
  return data;
}

TEST_F(PodTune, SpectrumBlocksAreReadAgainAndTheirSettingsTakenAtTheUsersSelection) {
  HZivudidProcSelection& chosen = *GetZivudidProcSelection();
  chosen.pwGain = 10;
  chosen.pwCompression = 48;
  chosen.pwThreshold = 2;
  chosen.pwSmoothing = 2;
  HRealDImgBePara& pw = *HBeImgParam::GetPwPara(0);
  pw.NoiseUpLimit = 20.0;
  // A rising gain curve: entry 10 is 1.5.
  std::vector<std::pair<int, float>> curve;
  for (int i = 0; i < 62; ++i) curve.emplace_back(i, 0.5f + 0.1f * static_cast<float>(i % 31));
  EXPECT_EQ(Tune(set->m_DPWGain, FloatBlock(set->m_DPWGain, 0.0f, curve)),
            (std::vector<std::string>{"RefreshDscParamTable", "ReapplyDPWGainSetting"}));
  EXPECT_NEAR(pw.IQSpecGain, 1.5, 1e-6);
  // Contrast 10 at the middle value 48 stays 10.
  EXPECT_EQ(Tune(set->m_DSPCompress, FloatBlock(set->m_DSPCompress, 0.0f, {{1, 5.0f}, {3, 10.0f}, {4, 1.0f}, {5, 3.0f}})),
            (std::vector<std::string>{"RefreshDscParamTable", "ReapplyDSPCompressSetting"}));
  EXPECT_FLOAT_EQ(pw.LogCoef[1], 5.0f);
  EXPECT_FLOAT_EQ(pw.LogCoef[3], 10.0f);
  // Level 2's envelope values are words 8 to 11 (B, D, C, A).
  EXPECT_EQ(Tune(set->m_DEnvelop, FloatBlock(set->m_DEnvelop, 0.5f, {{8, 6.0f}, {9, 2.0f}, {10, 0.9f}, {11, 5.0f}})),
            (std::vector<std::string>{"RefreshDscParamTable", "ReapplyDEnvelopSetting", "ReapplyDEnvelopCurve"}));
  EXPECT_DOUBLE_EQ(pw.ThSpec, 6.0);
  EXPECT_DOUBLE_EQ(pw.NoiseThresh, 5.0);
  // Level 2's smoothing taps are words 6 to 8.
  EXPECT_EQ(Tune(set->m_Denvsmooth, FloatBlock(set->m_Denvsmooth, 0.0f, {{6, 0.1f}, {7, 0.2f}, {8, 0.4f}})),
            (std::vector<std::string>{"RefreshDscParamTable", "ReapplyDEnvelopSetting"}));
  EXPECT_EQ(std::vector<float>(pw.SmoothEdgeCoef, pw.SmoothEdgeCoef + 3), (std::vector<float>{0.1f, 0.2f, 0.4f}));
  EXPECT_EQ(chosen.pwGain, 10);
}

TEST_F(PodTune, PriorityScanRangeAndGeneralBlocksReachTheirRegistersAndReceivers) {
  // The bits packed once at the start are gone; every byte of the new
  // table on packs to words of all ones.
  HFeRegImage::Block& bits = GetFeRegImage().GetBlock(23);
  std::fill(bits.source, bits.source + 1024, 0u);
  std::vector<uint8_t> table(set->m_library.m_PriorityParaLib.GetSize(), 1);
  EXPECT_EQ(Tune(set->m_library.m_PriorityParaLib, table), std::vector<std::string>{"ReapplyPrioritySetting"});
  EXPECT_EQ(std::count(bits.source, bits.source + 1024, 0xFFFFFFFFu), 1024);
  // The scan range block's words 0, 2 and 8 go straight into control words
  // 5, 7 and 8 (12, 14 and 13 bits).
  std::vector<uint8_t> range(set->m_ScanRngCtrl.GetSize(), 0);
  PutLE16(&range[0], 0x1ABC);
  PutLE16(&range[2], 0x2345);
  PutLE16(&range[8], 0x0678);
  EXPECT_EQ(Tune(set->m_ScanRngCtrl, range),
            (std::vector<std::string>{"UpdateBTxLStartTime", "UpdateDPrf", "WriteScanRangeWords"}));
  const HFeRegImage& words = GetFeRegImage();
  EXPECT_EQ(words.Ctrl(5) & 0xFFF, 0xABCu);
  EXPECT_EQ(words.Ctrl(7) & 0x3FFF, 0x2345u);
  EXPECT_EQ(words.Ctrl(8) & 0x1FFF, 0x0678u);
  // The probe's general information goes to the chief controller.
  EXPECT_EQ(Tune(set->m_basic.m_GenInfo, Bytes(set->m_basic.m_GenInfo)),
            std::vector<std::string>{"NotifyProbeGeneralInfo"});
}

int32_t& FrozenChanges() {
  static int32_t told = 0;
  return told;
}

// A block applied while frozen is told upward once its computations ran
// (a colour map's block, which recomputes nothing, too); live, nothing.
TEST_F(PodTune, ABlockTunedWhileFrozenIsToldToTheFrozenPicturesKeeper) {
  FrozenRoot root;
  FrozenChanges() = 0;
  IPidDriver::SetFrozenChangeHook([] { ++FrozenChanges(); });
  info.FrameRate = 20.0f;
  Tune(set->m_B_Avg, AvgBlock(0.5f));
  EXPECT_EQ(FrozenChanges(), 0) << "live";
  root.frozen = 1;
  Tune(set->m_B_Avg, AvgBlock(0.6f));
  EXPECT_EQ(FrozenChanges(), 1);
  Tune(set->m_library.m_Tintmap, std::vector<uint8_t>(set->m_library.m_Tintmap.GetSize(), 3));
  EXPECT_EQ(FrozenChanges(), 2);
  IPidDriver::SetFrozenChangeHook(nullptr);
  Tune(set->m_B_Avg, AvgBlock(0.7f));
  EXPECT_EQ(FrozenChanges(), 2);
}

TEST_F(PodTune, PackagesOfAnotherProbeOrOutsideTheirBytesChangeNothing) {
  const std::vector<uint8_t> before = Bytes(set->m_B_Avg);
  const std::vector<uint8_t> other = PodPackage(9, {{set->m_B_Avg.GetId(), AvgBlock(3.0f)}});
  EXPECT_EQ(ApplyPidPackage(other.data(), static_cast<uint32_t>(other.size())), kPidUpgradeSuccess);
  std::vector<uint8_t> cut = PodPackage(5, {{set->m_B_Avg.GetId(), AvgBlock(3.0f)}});
  cut.resize(cut.size() - 5);  // the packet reaches past what arrived
  std::vector<uint8_t> badSync = PodPackage(5, {{set->m_B_Avg.GetId(), AvgBlock(3.0f)}});
  badSync[0] = 0;
  EXPECT_EQ(ApplyPidPackage(cut.data(), static_cast<uint32_t>(cut.size())), kPidInvalidData);
  EXPECT_EQ(ApplyPidPackage(badSync.data(), static_cast<uint32_t>(badSync.size())), kPidInvalidData);
  EXPECT_EQ(ApplyPidPackage(PodPackage(5, {}).data(), 27), nullptr);
  EXPECT_EQ(Bytes(set->m_B_Avg), before);
  EXPECT_TRUE(Waits().empty());
}

// A package through the front-end command link: its progress on the help
// bar, cleared after 300 idle mails.
TEST_F(PodTune, ThroughTheCommandLinkAPackageReportsOnTheHelpBar) {
  HFeNetCmdAgent console(nullptr);
  const std::vector<uint8_t> avg = AvgBlock(4.0f);
  const std::vector<uint8_t> package = PodPackage(5, {{set->m_B_Avg.GetId(), avg}});
  HFeNetDataInfo message(0, nullptr, 0);
  std::memcpy(message.Header(), package.data(), 8);
  PutLE32(message.Header() + 4, static_cast<uint32_t>(package.size() - 27));
  ASSERT_EQ(console.Handle(FE_NET_MAIL_HEADER, message), 1);
  ASSERT_TRUE(message.AllocatePayload());
  ASSERT_EQ(message.BufferSize(), package.size());
  std::memcpy(message.Payload(), package.data() + 8, package.size() - 8);
  EXPECT_EQ(console.Handle(FE_NET_MAIL_PAYLOAD, message), 1);
  EXPECT_EQ(Bytes(set->m_B_Avg), avg);
  // Too long a package: refused at its header.
  HFeNetDataInfo big(0, nullptr, 0);
  std::memcpy(big.Header(), package.data(), 4);
  PutLE32(big.Header() + 4, kFeNetMaxPayload + 1);
  EXPECT_EQ(console.Handle(FE_NET_MAIL_HEADER, big), 0);
  console.Handle(FE_NET_MAIL_FAILED, big);
  EXPECT_EQ(Shown(), (std::vector<std::string>{kPidTransfering, kPidTransfering, kPidTransferFailed}));
  ASSERT_TRUE(console.IsShowingText());
  HMessage idle(nullptr, 0, LOOP_MAIL_IDLE_TICKS, 0, 0);
  for (int i = 0; i < 299; ++i) console.OnMail(idle);
  EXPECT_EQ(Shown().back(), kPidTransferFailed);
  console.OnMail(idle);
  EXPECT_EQ(Shown().back(), "(cleared)");
  EXPECT_FALSE(console.IsShowingText());
}

// Probe data reaches the front end only with the service login.
TEST_F(PodTune, APackageWithoutTheServiceLoginChangesNothing) {
  const std::vector<uint8_t> before = Bytes(set->m_B_Avg);
  const std::vector<uint8_t> avg = AvgBlock(6.0f);
  ASSERT_NE(avg, before);
  const std::vector<uint8_t> p = PodPackage(5, {{set->m_B_Avg.GetId(), avg}});
  SetServiceShellAllowed(false);
  EXPECT_EQ(ApplyPidPackage(p.data(), static_cast<uint32_t>(p.size())), kPidInvalidData);
  EXPECT_EQ(SendOn2012(p), std::vector<std::string>{"RAW 4f4b"});
  EXPECT_EQ(Bytes(set->m_B_Avg), before);
  SetServiceShellAllowed(true);
  EXPECT_EQ(ApplyPidPackage(p.data(), static_cast<uint32_t>(p.size())), kPidUpgradeSuccess);
  EXPECT_EQ(Bytes(set->m_B_Avg), avg);
}

// The application thread's queue refuses the received package (full, or
// the program ending): the PC is not told "OK" for what nobody applied.
bool RefuseThePackage(int32_t mailId, uint16_t param, intptr_t data) {
  return mailId != PID_MAIL_PACKAGE && PostToAppThread(mailId, param, data);
}

TEST_F(PodTune, APackageTheApplicationNeverGotIsNotAnsweredOk) {
  const std::vector<uint8_t> before = Bytes(set->m_B_Avg);
  const std::vector<uint8_t> p = PodPackage(5, {{set->m_B_Avg.GetId(), AvgBlock(7.0f)}});
  HPidNetServer::SetPoster(&RefuseThePackage);
  const std::vector<std::string> answer = SendOn2012(p);
  HPidNetServer::SetPoster(nullptr);
  EXPECT_EQ(std::count(answer.begin(), answer.end(), "RAW 4f4b"), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{kPidTransfering, kPidTransferFailed}));
  EXPECT_EQ(Bytes(set->m_B_Avg), before);
}

TEST_F(PodTune, TheLinkAnswersItsProbeAndTheBoardImageStream) {
  HFeLinkConfig config;
  config.address = "127.0.0.1";
  ASSERT_TRUE(HPidNetServer::GetInstance().Start(config));
  const uint16_t port = HPidNetServer::GetInstance().GetPort();
  auto deliver = [&](HMessage& m) { agent.OnMail(m); };
  EXPECT_EQ(RunClient(port, {"raw", "F3F3F3F3:hex:"}, deliver), std::vector<std::string>{"RAW 4f4b"});
  // The image data is the simulated board's "2222" stream: its magic, the
  // length of all that follows it, its six 2 MiB windows and the
  // parameter text among its blocks; the help bar says it was taken.
  HMemSimIO::GetInstance().WriteWord(0x0200010, 0xA5A5A5A5u);
  const std::vector<std::string> stream = RunClient(port, {"raw", "32323232:hex:"}, deliver);
  ASSERT_EQ(stream.size(), 1u);
  const std::string& hex = stream[0];
  ASSERT_GT(hex.size(), 4u + 24u);
  EXPECT_EQ(hex.substr(0, 12), "RAW 32323232");
  const auto word = [&](size_t at) {
    uint32_t v = 0;
    for (int32_t k = 3; k >= 0; --k) v = v << 8 | static_cast<uint32_t>(std::stoul(hex.substr(4 + 2 * (at + k), 2), nullptr, 16));
    return v;
  };
  EXPECT_EQ(static_cast<size_t>(word(4)) + 8, (hex.size() - 4) / 2) << "the length field";
  const uint32_t count = word(8);
  ASSERT_GE(count, 7u) << "the parameter text and six windows";
  const size_t data = 12 + 12 * static_cast<size_t>(count);
  bool written = false;
  for (uint32_t i = 0; i < count; ++i)
    if (word(12 + 12 * i) == 33) written = word(data + word(16 + 12 * i) + 0x10) == 0xA5A5A5A5u;
  EXPECT_TRUE(written) << "window 1 holds the word written into it";
  EXPECT_EQ(Shown().back(), "Require image data Successfully !");
  // Nobody answers the generic request: a bounded wait, then four zeros.
  HPidNetServer::GetInstance().SetAnswerWaitMs(100);
  EXPECT_EQ(RunClient(port, {"raw", "F2F2F2F2:counted:0000"}, deliver), std::vector<std::string>{"RAW 00000000"});
  HPidNetServer::GetInstance().SetAnswerWaitMs(5000);
}

}  // namespace
