// Tables the front end fills from the probe's data and library and writes
// to the simulated probe: the receive apodisation curves (B in the first
// half of the table, colour and Zivudid in the second), the apodisation
// steps (B in the low halves, colour or Zivudid in the high), the colour
// wall's matrix multiply with its index in the control block, the colour
// keyhole threshold, the colour noise thresholds and the pulser's
// high-voltage switch table. The expected words are
// taken from the probe data generator's own bytes, not from the store the
// front end reads them through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "tools/probe_data/ProbeDataContent.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr uint32_t kApodisation = 0xAC00, kMatrix = 0xDE00;
constexpr uint32_t kApoSteps = 0xA800;
constexpr uint32_t kHvSwitch = 0x12000;
constexpr uint32_t kMatrixControlWord = HSimProbe::kCtrlBase + 4 * 60;
constexpr uint32_t kKeyholeWord = HSimProbe::kCtrlBase + 4 * 49, kThresholdWord = HSimProbe::kCtrlBase + 4 * 51;

class FeProbeTables : public FeProbeFixture {
 protected:
  // The global package with the two libraries, before the probe is chosen.
  void SetUp() override {
    std::vector<HPodSection> libraries;
    for (const auto& [id, size] : {std::pair<uint16_t, uint32_t>{2050, 2048}, {2052, 61440}, {2053, kPriorityLib}})
      libraries.push_back({"Global" + HPodNameTable::GetInstance().IdToName(id) + ".bin",
                           MakeBlockSection(id, MakeBlockBytes(id, size, nullptr))});
    WritePackage("GLOBAL.pod", "Global", libraries);
    FeProbeFixture::SetUp();
  }
  const HProbeModel& probe = Linear();
  static constexpr uint32_t kPriorityLib = 116736;
};

// The wireless probe's answer which switch table its pulser takes.
class PulserAnswer : public HObject {
 public:
  explicit PulserAnswer(uint8_t second) : HObject(nullptr, WIRELESS_PROBE_ID), m_second(second) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_PROBE_READ && r.param == 99 && r.data) *reinterpret_cast<uint8_t*>(r.data) = m_second;
  }

 private:
  uint8_t m_second;
};

TEST_F(FeProbeTables, TheHighVoltageSwitchTableIsTheProbesOneTheWirelessProbeNames) {
  struct Case {
    int32_t answer;    // -1: no wireless probe answers
    uint16_t blockId;  // the probe's table the probe receives
  };
  for (const Case& c : {Case{-1, 65284}, Case{0, 65284}, Case{1, 65285}}) {
    SCOPED_TRACE(testing::Message() << "answer " << c.answer);
    std::unique_ptr<PulserAnswer> terminal;
    if (c.answer >= 0) terminal = std::make_unique<PulserAnswer>(static_cast<uint8_t>(c.answer));
    const std::map<uint32_t, uint32_t> got = Batch([] { HFeParamFacade::SetScanMode(0); });
    const std::vector<uint8_t> table = MakeBlockBytes(c.blockId, 4096, &probe);
    for (uint32_t i = 0; i < 1024; ++i) {
      const uint32_t address = kHvSwitch + 4 * i;
      ASSERT_EQ(got.count(address), 1u) << "word " << i << " never reached the probe";
      ASSERT_EQ(got.at(address), Le32(table, 4 * i)) << "word " << i;
    }
  }
}

// An image's decision table A is the probe's decision-table data from the
// 1,024-byte step its selector's byte names (7 + 3 x power kind + c); the
// table B the one its second selector names. A selector byte past the
// selector, or a step whose 65,536 bytes leave the library (past 50), is
// refused and the table stays.
TEST_F(FeProbeTables, TheColourTablesAreTheProbesDecisionTablesItsSelectorsName) {
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  const int32_t image = facade.AllocBImgIndex();
  ASSERT_GE(image, 0);
  HProbePodSet* pods = GetCurProbePodSet();
  ASSERT_NE(pods, nullptr);
  ASSERT_EQ(pods->m_CodingLut.GetSize(), 14u);
  uint8_t* selector = pods->m_CodingLut.Data();
  selector[7 + 1] = 50;
  selector[7 + 3 + 2] = 51;
  const std::vector<uint8_t> library = MakeBlockBytes(2053, kPriorityLib, nullptr);
  const auto tableA = [&] {
    const uint8_t* a = HBeImgParam::GetDscPriorityLut(image);
    return a ? std::vector<uint8_t>(a, a + 65536) : std::vector<uint8_t>();
  };
  const struct {
    int32_t b, c;
    int32_t step;  // -1: refused
  } cases[] = {{1, 1, 50}, {2, 0, selector[10]}, {4, 1, selector[11]}, {4, 2, -1}, {0, 7, -1}, {3, -8, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "b " << c.b << ", c " << c.c);
    const std::vector<uint8_t> before = tableA();
    const bool fits = c.step >= 0 && c.step <= 50;
    EXPECT_EQ(facade.SetColorTableA(image, c.b, 9, c.c), fits);
    if (fits) {
      EXPECT_TRUE(std::equal(library.begin() + 1024 * c.step, library.begin() + 1024 * c.step + 65536, tableA().begin()));
    } else {
      EXPECT_EQ(tableA(), before) << "a refused table changed";
    }
    EXPECT_EQ(GetZivudidProcSelection()->colourTable[1], c.b) << "the choice is remembered";
  }
  pods->m_PriorSmthLut.Data()[0] = 2;
  ASSERT_TRUE(facade.SetColorTableB(image));
  const uint8_t* b = HBeImgParam::GetDscPriorityInd(image);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(std::equal(library.begin() + 18432 + 2 * 32768, library.begin() + 18432 + 3 * 32768, b));
  pods->m_PriorSmthLut.Data()[0] = 3;
  EXPECT_FALSE(facade.SetColorTableB(image)) << "table B 3 ends past the library";
  facade.ReleaseBImgIndex(image);
}

TEST_F(FeProbeTables, TheApodisationTableHoldsTheLibraryCurvesTheProbeNames) {
  const std::map<uint32_t, uint32_t> got = Batch([] { HFeParamFacade::SetScanMode(8); });
  const std::vector<uint8_t> apodize = MakeBlockBytes(771, 5634, &probe);
  const std::vector<uint8_t> library = MakeBlockBytes(2050, 2048, nullptr);
  const uint8_t curves[2] = {apodize[5632], apodize[5633]};
  ASSERT_NE(curves[0], curves[1]) << "the probe must name two curves to tell the halves apart";
  for (int32_t half = 0; half < 2; ++half) {
    SCOPED_TRACE(half == 0 ? "B" : "colour");
    for (int32_t i = 0; i < 128; ++i) {
      const uint32_t address = kApodisation + 4 * static_cast<uint32_t>(128 * half + i);
      ASSERT_EQ(got.count(address), 1u) << "word " << 128 * half + i << " never reached the probe";
      EXPECT_EQ(got.at(address), Le32(library, 512u * curves[half] + 4u * i)) << "word " << 128 * half + i;
    }
  }
}

// Velocity imaging: the matrix of each flow state's index, for the
// ensemble's packet size; power imaging takes its own row of indexes.
// In colour M the colour-M type chooses the matrix (its flow state stays).
TEST_F(FeProbeTables, TheColourMatrixIsTheFlowStatesForTheEnsembleAndItsIndexIsInTheControlBlock) {
  Batch([] { HFeParamFacade::SetScanMode(8); });
  std::vector<uint8_t> indexes = MakeBlockBytes(1536, 7, &probe);
  // Power's row of indexes apart from velocity's, so that the type shows.
  for (size_t state = 0; state < 3; ++state) {
    indexes[3 + state] = static_cast<uint8_t>((state + 2) % 3);
    GetCurProbePodSet()->m_CMMPara.Data()[3 + state] = indexes[3 + state];
  }
  const std::vector<uint8_t> library = MakeBlockBytes(2052, 61440, nullptr);
  struct Case {
    int32_t scanMode;  // 8 B with colour, 3 colour M
    int32_t menuMode;  // the colour menu's mode: 1 velocity, 2 power
    int32_t type;      // the colour type it gives
    int32_t state;
  };
  std::vector<uint32_t> previous;
  for (const Case& c : {Case{8, 1, 0, 0}, Case{8, 1, 0, 2}, Case{8, 2, 1, 1}, Case{3, 1, 0, 1}, Case{3, 2, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.scanMode << ", type " << c.type << ", flow state " << c.state);
    const std::map<uint32_t, uint32_t> got = Batch([&] {
      HFeParamFacade::SetScanMode(c.scanMode);
      if (c.scanMode == 3) {
        HFeParamFacade::SetCMPowerMode(c.menuMode);
        return;
      }
      HFeParamFacade::SetCPowerMode(c.menuMode);
      HFeParamFacade::SetCBloodStatus(c.state);
    });
    const uint32_t index = indexes[static_cast<size_t>(3 * c.type + c.state)];
    ASSERT_EQ(got.count(kMatrixControlWord), 1u);
    EXPECT_EQ(got.at(kMatrixControlWord) & 0xFu, index);
    const size_t matrix = 5120u * index + 1024u * static_cast<size_t>(info.PacketSize_Level);
    std::vector<uint32_t> words;
    for (uint32_t w = 0; w < 128; ++w) {
      ASSERT_EQ(got.count(kMatrix + 4 * w), 1u) << "word " << w << " never reached the probe";
      words.push_back(got.at(kMatrix + 4 * w));
    }
    // Half 16 i + n of the table is row n's entry in column 2 i.
    for (uint32_t half = 0; half < 256; ++half) {
      const uint32_t column = 2 * (half / 16), row = half % 16;
      const uint16_t want = Le16(library, matrix + 2 * (32 * row + column));
      const uint32_t word = words[half / 2];
      EXPECT_EQ(half % 2 ? word >> 16 : word & 0xFFFFu, want) << "row " << row << ", column " << column;
    }
    EXPECT_NE(words, previous) << "another index, another matrix";
    previous = words;
  }
}

// The high halves follow the colour frequency in B with colour and the PW
// frequency in PW; the low halves stay B's.
TEST_F(FeProbeTables, TheApodisationStepsOfColourAndZivudidSitBesideBs) {
  const std::vector<uint8_t> apodize = MakeBlockBytes(771, 5634, &probe);
  struct Case {
    int32_t mode;
    size_t curve;
  };
  for (const Case& c : {Case{8, static_cast<size_t>(info.C_Freq + 6)}, Case{7, static_cast<size_t>(info.PW_Freq + 8)}}) {
    SCOPED_TRACE(testing::Message() << "scan mode " << c.mode);
    const std::map<uint32_t, uint32_t> got = Batch([&] { HFeParamFacade::SetScanMode(c.mode); });
    const size_t b = 512u * static_cast<size_t>(info.B_Freq);
    for (uint32_t i = 0; i < 256; ++i) {
      ASSERT_EQ(got.count(kApoSteps + 4 * i), 1u) << "word " << i << " never reached the probe";
      const uint32_t word = got.at(kApoSteps + 4 * i);
      EXPECT_EQ(word & 0xFFFFu, Le16(apodize, b + 2 * i)) << "B step " << i;
      EXPECT_EQ(word >> 16, Le16(apodize, 512 * c.curve + 2 * i)) << "step " << i;
    }
  }
}

TEST_F(FeProbeTables, TheKeyholeThresholdIsTheColourTypesAndTheNoiseThresholdsFollowTheProbe) {
  const std::map<uint32_t, uint32_t> entered = Batch([] { HFeParamFacade::SetScanMode(8); });
  const std::vector<uint8_t> noise = MakeBlockBytes(1537, 16, &probe);
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t word = HSimProbe::kCtrlBase + 4 * (46 + k);
    ASSERT_EQ(entered.count(word), 1u) << "noise threshold " << k;
    EXPECT_EQ(entered.at(word), Le32(noise, 4 * k)) << "noise threshold " << k;
  }
  const std::vector<uint8_t> keyhole = MakeBlockBytes(1539, 5382, &probe);
  struct Case {
    int32_t menuMode, type;  // the colour menu's mode and the colour type it gives
  };
  std::vector<uint32_t> thresholds;
  for (const Case& c : {Case{1, 0}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    const std::map<uint32_t, uint32_t> got = Batch([&] { HFeParamFacade::SetCPowerMode(c.menuMode); });
    ASSERT_EQ(got.count(kKeyholeWord), 1u);
    EXPECT_EQ(got.at(kKeyholeWord) >> 8 & 0xFFu, keyhole[5380]);
    EXPECT_EQ(got.at(kKeyholeWord) >> 4 & 0xFu, keyhole[5381] & 0xFu);
    ASSERT_EQ(got.count(kThresholdWord), 1u);
    const size_t at = 24u * static_cast<size_t>(c.type) + 8u * static_cast<size_t>(info.C_FlowStatus) +
                      static_cast<size_t>(info.V_TH_Level);
    EXPECT_EQ(got.at(kThresholdWord), keyhole[at]);
    thresholds.push_back(got.at(kThresholdWord));
  }
  EXPECT_NE(thresholds.front(), thresholds.back()) << "the probe must give the types different thresholds";
}

// The B setters the probe sees: the pulse inversion bit of control word 12
// and the enhancement level's nine background suppression values in
// control words 62 to 66 (two a word, low half first; enhancement above 4
// keeps level 4's).
TEST_F(FeProbeTables, PulseInversionAndEnhancementReachTheControlBlock) {
  const std::vector<uint8_t> suppression = MakeBlockBytes(1297, 90, &probe);
  for (const int32_t inverted : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "inversion " << inverted);
    const std::map<uint32_t, uint32_t> got = Batch([&] { HFeParamFacade::SetThiPn(inverted); });
    const uint32_t word = HSimProbe::kCtrlBase + 4 * 12;
    ASSERT_EQ(got.count(word), 1u);
    EXPECT_EQ(got.at(word) >> 8 & 1u, static_cast<uint32_t>(inverted));
  }
  for (const int32_t level : {0, 3, 6}) {
    SCOPED_TRACE(testing::Message() << "enhancement " << level);
    const std::map<uint32_t, uint32_t> got = Batch([&] { HFeParamFacade::SetBEnhanceLevel(level); });
    const size_t entry = 18u * static_cast<size_t>(std::min(level, 4));
    for (uint32_t i = 0; i < 9; ++i) {
      const uint32_t word = HSimProbe::kCtrlBase + 4 * (62 + i / 2);
      ASSERT_EQ(got.count(word), 1u) << "value " << i;
      EXPECT_EQ(got.at(word) >> (16 * (i % 2)) & 0xFFFFu, Le16(suppression, entry + 2 * i)) << "value " << i;
    }
    EXPECT_EQ(got.at(HSimProbe::kCtrlBase + 4 * 66) >> 16 & 1u, 0u);
  }
}

// The control bit reaches the probe at once, without a download, and
// only when it changes; the rest of control word 13 stays as it was.
TEST_F(FeProbeTables, TheControlBitReachesTheProbeAtOnceOnlyWhenItChanges) {
  const uint32_t word = HSimProbe::kCtrlBase + 4 * 13;
  Received();
  const uint32_t before = image.Ctrl(13);
  ASSERT_EQ(before >> 5 & 1u, 1u) << "on from the start";
  const struct {
    bool on;
    bool written;
  } cases[] = {{true, false}, {false, true}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    HFeParamFacade::SetControlBit(c.on);
    const std::map<uint32_t, uint32_t> got = Received();
    ASSERT_EQ(got.count(word), c.written ? 1u : 0u) << c.on;
    if (c.written) {
      EXPECT_EQ(got.at(word) >> 5 & 1u, c.on ? 1u : 0u);
      EXPECT_EQ(got.at(word) & ~(1u << 5), before & ~(1u << 5)) << "the word's other bits";
    }
  }
}

// The colour setters the probe sees: the frequency entry picks the high
// halves of the apodisation steps, the velocity threshold the colour
// type's threshold byte, the ensemble level the matrix of the flow state.
TEST_F(FeProbeTables, TheColourFrequencyThresholdAndEnsembleReachTheirTables) {
  Batch([] {
    HFeParamFacade::SetScanMode(8);
    HFeParamFacade::SetCPowerMode(1);
  });
  const std::vector<uint8_t> apodize = MakeBlockBytes(771, 5634, &probe);
  std::vector<uint32_t> highs;
  for (const int32_t entry : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "colour frequency " << entry);
    const std::map<uint32_t, uint32_t> got = Batch([&] { HFeParamFacade::SetCFreq(entry); });
    for (uint32_t i = 0; i < 256; i += 51) {
      ASSERT_EQ(got.count(kApoSteps + 4 * i), 1u) << "step " << i;
      EXPECT_EQ(got.at(kApoSteps + 4 * i) >> 16, Le16(apodize, 512u * static_cast<size_t>(entry + 6) + 2 * i)) << "step " << i;
    }
    highs.push_back(got.at(kApoSteps + 4 * 51) >> 16);
  }
  EXPECT_NE(highs.front(), highs.back()) << "the probe must give the entries different steps";

  const std::vector<uint8_t> keyhole = MakeBlockBytes(1539, 5382, &probe);
  std::vector<uint32_t> thresholds;
  for (const int32_t level : {3, 0}) {
    SCOPED_TRACE(testing::Message() << "velocity threshold " << level);
    const std::map<uint32_t, uint32_t> got = Batch([&] { HFeParamFacade::SetVThLevel(level); });
    ASSERT_EQ(got.count(kThresholdWord), 1u);
    EXPECT_EQ(got.at(kThresholdWord), keyhole[8u * static_cast<size_t>(info.C_FlowStatus) + static_cast<size_t>(level)]);
    thresholds.push_back(got.at(kThresholdWord));
  }
  EXPECT_NE(thresholds.front(), thresholds.back());

  const std::vector<uint8_t> indexes = MakeBlockBytes(1536, 7, &probe);
  const std::vector<uint8_t> library = MakeBlockBytes(2052, 61440, nullptr);
  std::vector<uint32_t> firsts;
  for (const int32_t level : {2, 0}) {
    SCOPED_TRACE(testing::Message() << "ensemble level " << level);
    const std::map<uint32_t, uint32_t> got = Batch([&] { HFeParamFacade::SetPacketSize(level); });
    const size_t matrix = 5120u * indexes[static_cast<size_t>(info.C_FlowStatus)] + 1024u * static_cast<size_t>(level);
    for (uint32_t w = 0; w < 128; w += 17) {
      ASSERT_EQ(got.count(kMatrix + 4 * w), 1u) << "word " << w;
      const uint32_t row = (2 * w) % 16, column = 2 * (2 * w / 16);
      EXPECT_EQ(got.at(kMatrix + 4 * w) & 0xFFFFu, Le16(library, matrix + 2 * (32 * row + column))) << "word " << w;
    }
    firsts.push_back(got.at(kMatrix + 4 * 17));
  }
  EXPECT_NE(firsts.front(), firsts.back());
}

// The probe keeps no CW wall filters: CW's sound and spectrum take the
// front end's sections of the CW level chosen, each level its own.
TEST_F(FeProbeTables, CwTakesTheWallFilterSectionsOfTheLevelChosen) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  std::vector<float> previous;
  for (const int32_t level : {0, 4}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    HFeParamFacade::SetCwWallFilter(level);
    double a[9], b[9];
    ASSERT_TRUE(HFeParamCalc::CwWallFilterSections(HFeParamFacade::GetZivudidWallFilterRatio(5, level), a, b));
    const std::vector<float> cw(fe.m_CwProc.wallB, fe.m_CwProc.wallB + 9);
    EXPECT_EQ(cw, std::vector<float>(b, b + 9));
    EXPECT_EQ(std::vector<float>(fe.m_CwProc.wallA, fe.m_CwProc.wallA + 9), std::vector<float>(a, a + 9));
    EXPECT_NE(cw, previous);
    previous = cw;
  }
  fe.ResetForTests();
}

// The colour and Zivudid pulses' apertures (control word 19) and half
// lengths (word 20) sit beside B's: byte 2 colour's, byte 3 Zivudid's, each
// the probe's for its frequency row and focus; another Zivudid focus moves
// Zivudid's bytes alone.
TEST_F(FeProbeTables, TheColourAndZivudidPulsesTakeTheirBytesBesideBs) {
  const std::vector<uint8_t> focus = MakeBlockBytes(260, 660, &probe);
  const std::vector<uint8_t> pulses = MakeBlockBytes(259, 1660, &probe);
  const auto half = [&](int32_t row, int32_t column) {
    const size_t at = 8u * static_cast<size_t>(row) + static_cast<size_t>(column);
    return static_cast<uint32_t>(FeKernel::CalcHalfPulse(pulses.data() + 640 + 128 * row + 16 * column, pulses[1320 + at],
                                                         std::min<uint8_t>(pulses[1280 + at], 16))) & 0xFFu;
  };
  const auto aperture = [&](int32_t row, int32_t index) { return Le16(focus, 480u + 32u * row + 2u * index) & 0xFFu; };
  const uint32_t apertures = HSimProbe::kCtrlBase + 4 * 19, halves = HSimProbe::kCtrlBase + 4 * 20;
  struct Case {
    const char* name;
    int32_t mode, focusIndex;  // the Zivudid focus, -1 to leave it
    int32_t byte;
  };
  for (const Case& c : {Case{"colour", 8, -1, 2}, Case{"PW", 5, -1, 3}, Case{"PW, a near focus", 5, 3, 3},
                        Case{"PW, a deep focus", 5, 12, 3}}) {
    SCOPED_TRACE(c.name);
    const std::map<uint32_t, uint32_t> got = Batch([&] {
      HFeParamFacade::SetScanMode(c.mode);
      if (c.focusIndex >= 0) HFeParamFacade::SetPwFocus(c.focusIndex);
    });
    const bool colour = c.byte == 2;
    const int32_t row = colour ? info.C_Freq : info.PW_Freq + 2, index = colour ? info.CFocusNo : info.PW_FocusNo;
    if (c.focusIndex >= 0) {
      ASSERT_EQ(info.PW_FocusNo, c.focusIndex);
    }
    ASSERT_EQ(got.count(apertures), 1u);
    ASSERT_EQ(got.count(halves), 1u);
    EXPECT_EQ(got.at(apertures) >> (8 * c.byte) & 0xFFu, aperture(row, index));
    EXPECT_EQ(got.at(halves) >> (8 * c.byte) & 0xFFu, half(row, index / 2));
  }
}

}  // namespace
