// The scan sequence each mode builds, played by the simulated probe after
// the end of a reconfiguration: the frame rate the computation reports is
// the one the probe scans at. And the scan control around it: start and
// stop, probe selection, mode change, reset and freeze.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"

#include "FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

// The 16-bit half, byte or field at an FPGA control address.
uint32_t CtrlAt(const HFeRegImage& image, uint32_t address, int32_t width) {
  const uint32_t offset = address - 0x8000;
  const uint32_t word = image.Ctrl(static_cast<int32_t>(offset / 4)) >> (offset % 4 * 8);
  return word & ((1u << width) - 1);
}

class ScanSequenceTest : public FeProbeFixture {
 protected:
  // A reconfiguration in the mode: the sequence is built and sent.
  void Reconfigure(int32_t mode) {
    info.CurScanMode = mode;
    calc->BeginParaChange();
    calc->EndParaChange();
  }
};

// A maximum frame rate below the probe's target of 30 slows the B line
// period to it (A = ceil(4e7 / rate / 96) + 250 ticks over the 96 slots of
// a group); one above the target, or none, leaves the target's rate.
TEST_F(ScanSequenceTest, TheMaximumFrameRateSlowsTheScanTheProbePlays) {
  const struct {
    float maximum;
    double fps;
  } cases[] = {{15.0f, 4e7 / (96.0 * 28028)}, {100.0f, 4e7 / (96.0 * 14139)}, {10.0f, 4e7 / (96.0 * 41917)},
               {0.0f, 4e7 / (96.0 * 14139)}};
  info.CurScanMode = 0;
  for (const auto& c : cases) {
    HFeParamFacade::SetMaxFrameRate(c.maximum);
    EXPECT_NEAR(image.GetFrameRate(), c.fps, 1e-3) << c.maximum;
    EXPECT_EQ(sim.BFramePeriodUs(), std::lround(1e6 / c.fps)) << "the probe plays it: " << c.maximum;
  }
  EXPECT_FLOAT_EQ(image.GetMaxFrameRate(), HFeRegImage::kNoFrameRateLimit) << "0 limits nothing";
}

// The persistence weights are time constants in frames: when the scan's
// frame rate changes (here by its maximum), the record takes the new rate,
// the B weight is exp(-1 / (rate x k)) of the level's constant k, and the
// colour weight the probe receives at once in control word 74 weakens with
// a slower rate.
TEST_F(ScanSequenceTest, ThePersistenceWeightsFollowTheFrameRateTheScanRunsAt) {
  info.CurScanMode = 0;
  HFeParamFacade::SetCPowerMode(1);
  HFeParamFacade::SetCFrameCorre(3);
  HFeParamFacade::SetBFrameCorre(5);
  const float k = PodGetBAvgCoef(5);
  ASSERT_GT(k, 0.0f);
  const uint32_t corre = HSimProbe::kCtrlBase + 4 * 74;
  std::vector<float> rates;
  std::vector<uint32_t> colour;
  for (const float maximum : {0.0f, 4.0f}) {
    SCOPED_TRACE(maximum);
    Received();
    HFeParamFacade::SetMaxFrameRate(maximum);
    const std::map<uint32_t, uint32_t> got = Received();
    const float fps = image.GetFrameRate();
    EXPECT_FLOAT_EQ(info.FrameRate, fps);
    EXPECT_EQ(info.B_FrameCorre, static_cast<int32_t>(std::exp(-1.0f / (fps * k)) * 255.0f));
    ASSERT_EQ(got.count(corre), 1u) << "the colour weights reach the probe";
    rates.push_back(fps);
    colour.push_back(got.at(corre) & 0xFFFFu);
  }
  ASSERT_LT(rates[1], rates[0] * 0.8f) << "the maximum must slow the scan";
  EXPECT_LT(colour[1] & 0xFFu, colour[0] & 0xFFu);
  EXPECT_LE(colour[1] >> 8, colour[0] >> 8) << "the second weight, capped at 200";
}

TEST_F(ScanSequenceTest, TheProbeScansAtTheFrameRateEachModeComputes) {
  // The linear probe's 128 lines less the one the scan range starts past
  // (127) at interleave 2 (64 a group with the idle pad), 32 idle slots a
  // group, a target of 30 frames a second and a line
  // period of 5000 ticks at this depth.
  struct Case {
    int32_t mode;
    double fps;
    int32_t slots;
  };
  const Case cases[] = {
      {0, 4e7 / (96.0 * 14139), 192},            // A = ceil(4e7 / 30 / 96) + 250
      {17, 4e7 / (96.0 * 14139), 192},
      {16, 4e7 / (96.0 * 14139), 192},          // contrast scans B's lines
      {9, 2 / (14222.0 * 225 / 4e7), 225},      // 5 groups of an M line and 44 B or idle slots
  };
  for (const Case& c : cases) {
    Reconfigure(c.mode);
    const HScanSequence& seq = calc->ScanSequence();
    EXPECT_EQ(seq.Slots(), c.slots) << c.mode;
    EXPECT_NEAR(image.GetFrameRate(), c.fps, 1e-3) << c.mode;
    const HSimProbe::SequenceTiming played = sim.Timing();
    EXPECT_EQ(played.slots, c.slots) << c.mode;
    EXPECT_EQ(played.bFrames, 2) << "one frame a line group: " << c.mode;
    EXPECT_NEAR(played.FramePeriodUs(), 1e6 / image.GetFrameRate(), 0.01) << c.mode;
    EXPECT_EQ(sim.BFramePeriodUs(), std::lround(1e6 / c.fps)) << c.mode;
  }
}

TEST_F(ScanSequenceTest, BWithColourScansAtTheFrameRateTheCalculatorsColourLinesGive) {
  // LV-5 at colour scale level 0: packets of 8 firings after one settling
  // firing, 12 lines a packet, one colour line group, the colour PRF in
  // slots of floor(40000 / kHz) ticks. A receive range of one line leaves a
  // transmit window narrower than a packet: its lines stay on the window.
  struct Case {
    int32_t recvEnd;
    const char* what;
  };
  for (const Case c : {Case{63, "the whole colour window"}, Case{0, "a window of one line"}}) {
    info.C_RecvLineEnd = c.recvEnd;
    calc->BeginParaChange();
    calc->SetScanMode(8);
    calc->EndParaChange();
    const HScanSequence& seq = calc->ScanSequence();
    const HFeRegImage::ScanSetup& setup = image.Setup();
    ASSERT_GT(setup.cPrfHz, 0.0f) << c.what;
    EXPECT_EQ(seq.PeriodL(), static_cast<int32_t>(std::floor(40000.0 / (setup.cPrfHz / 1000.0)))) << c.what;
    EXPECT_EQ(seq.CEntries(), 2 * info.C_LineGroups * (info.C_PacketSize + 1) * info.C_LinesPerPacket) << c.what;
    EXPECT_EQ(seq.CEntries(), 216) << c.what;
    const int32_t txLines = std::max(1, setup.cTxLast - setup.cTxFirst + 1);
    for (int32_t i = 0; i < seq.CEntries(); ++i) {
      const uint32_t word = seq.StagingB()[static_cast<size_t>(HScanSequence::kSeqStart + i)];
      const auto line = static_cast<int32_t>(word >> 24) + 1;
      ASSERT_GE(line, 1) << c.what << " word " << i;
      ASSERT_LE(line, txLines) << c.what << " word " << i;
    }
    EXPECT_EQ(sim.Timing().slots, seq.Slots()) << c.what;
  }
  EXPECT_EQ(calc->ScanSequence().Slots(), 940) << "the golden write log's mode-8 step";
}

TEST_F(ScanSequenceTest, EveryModeTheCalculatorSetsScansAtWhatItComputes) {
  // Each mode as a mode change sets it up (its PRFs, colour lines and
  // line periods from the probe): what the probe plays is what the
  // computation reports. Modes with B frames keep the frame rate; M alone
  // keeps the M line period, PW alone its PRF.
  info.C_RecvLineEnd = 63;
  for (int32_t mode : {0, 1, 5, 7, 8, 9}) {
    calc->BeginParaChange();
    calc->SetScanMode(mode);
    calc->EndParaChange();
    const HScanSequence& seq = calc->ScanSequence();
    const HSimProbe::SequenceTiming played = sim.Timing();
    ASSERT_GT(seq.Slots(), 0) << mode;
    EXPECT_EQ(played.slots, seq.Slots()) << mode;
    if (mode == 1) {
      EXPECT_EQ(played.bFrames, 0);
      EXPECT_EQ(sim.MLinePeriodUs(), std::lround(seq.PeriodA() / 40.0));
    } else if (mode == 5) {
      ASSERT_GT(info.D_Prf, 0.0f);
      EXPECT_EQ(seq.PeriodL(), static_cast<int32_t>(std::floor(40000.0 / info.D_Prf)));
      EXPECT_DOUBLE_EQ(played.PulsePeriodUs(), seq.PeriodL() / 40.0);
    } else {
      EXPECT_EQ(played.bFrames, 2) << mode;
      // The frame rate is kept as a float: equal to its precision.
      EXPECT_NEAR(played.FramePeriodUs() * image.GetFrameRate() / 1e6, 1.0, 1e-6) << mode;
    }
  }
}

TEST_F(ScanSequenceTest, EachModeFillsTheBeamTablesItFires) {
  // B fires B lines: their delays and quantisation; colour adds its own
  // behind them and numbers its lines by packet; PW has one line whose
  // quantisation both its words carry.
  info.C_RecvLineEnd = 63;
  const uint32_t* delays = image.GetBlock(30).source;
  const auto mode = [this](int32_t m) {
    calc->BeginParaChange();
    calc->SetScanMode(m);
    calc->EndParaChange();
  };
  mode(0);
  EXPECT_NE(CtrlAt(image, 0x812C, 29) >> 18, 0u) << "the largest B delay";
  EXPECT_NE(delays[0], 0u);
  EXPECT_EQ(CtrlAt(image, 0x8130, 29), 0u) << "no colour lines yet";
  EXPECT_NE(image.GetBlock(31).source[256], 0u) << "sub-frame 1's receive steering";
  mode(8);
  const int32_t channels = HFeParamCalc::IsSixteenChannelCase() ? 16 : 64;
  EXPECT_NE(CtrlAt(image, 0x8130, 29) >> 18, 0u);
  EXPECT_NE(delays[120 * channels], 0u) << "the colour delays behind the B part";
  EXPECT_NE(image.ScanRam()[(0x1000 + 0xC00) / 4], 0u) << "the first colour transmit line's centre element";
  // The colour words index lines of a packet in four bits; the ensemble
  // field counts them.
  ASSERT_GE(info.C_LinesPerPacket, 1);
  EXPECT_EQ(CtrlAt(image, 0x80B4, 4), static_cast<uint32_t>(info.C_LinesPerPacket - 1));
  // A later colour batch of another packet size keeps that count.
  calc->BeginParaChange();
  info.PacketSize_Level = info.PacketSize_Level == 0 ? 3 : 0;
  calc->UpdateCScanCtrl();
  calc->EndParaChange();
  ASSERT_GE(info.C_PacketSize, 1);
  EXPECT_EQ(CtrlAt(image, 0x80B4, 4), static_cast<uint32_t>(info.C_LinesPerPacket - 1));
  mode(5);
  EXPECT_EQ(CtrlAt(image, 0x8138, 29), CtrlAt(image, 0x8130, 29));
  EXPECT_NE(CtrlAt(image, 0x8138, 29) >> 18, 0u);
}

TEST_F(ScanSequenceTest, CompoundingFiresEachLineOnceASubFrame) {
  Reconfigure(0);
  const int32_t single = calc->ScanSequence().BEntries();
  const int32_t slots = calc->ScanSequence().Slots();
  info.Strovi_On = 1;
  Reconfigure(0);
  EXPECT_EQ(calc->ScanSequence().BEntries(), 3 * single);
  EXPECT_EQ(sim.Timing().slots, calc->ScanSequence().Slots());
  EXPECT_GT(calc->ScanSequence().Slots(), slots);
  // The steered frames take the probe's B steering angles; the last one's
  // sine is the steering word.
  EXPECT_EQ(CtrlAt(image, 0x80A0, 16),
            static_cast<uint32_t>(std::lround(std::fabs(std::sin(PodGetDeflectAngle(0, 2))) * 32768.0)));
  EXPECT_NE(CtrlAt(image, 0x80A0, 16), 0u);
  info.Strovi_On = 0;
  Reconfigure(0);
  EXPECT_EQ(CtrlAt(image, 0x80A0, 16), 0u) << "one unsteered frame";
}

TEST_F(ScanSequenceTest, ReconfigurationWritesTheArraysTimingWords) {
  // LV-5 is a plain linear array: its lines sit symmetrically about the
  // centre, their spacing in mm, the start code the 35 mm depth in 480ths
  // of 256.
  calc->SetDepth(5);
  Reconfigure(0);
  EXPECT_EQ(CtrlAt(image, 0x8048, 8) & 0x41u, 0x41u) << "plain and linear";
  EXPECT_EQ(CtrlAt(image, 0x807C, 8), 19u);
  const auto first = static_cast<int16_t>(CtrlAt(image, 0x8058, 16));
  const auto last = static_cast<int16_t>(CtrlAt(image, 0x805A, 16));
  EXPECT_LT(first, 0) << "the first line lies half an aperture in";
  EXPECT_EQ(first, -last);
  EXPECT_EQ(CtrlAt(image, 0x8066, 16), 847u) << "256 / spacing";
  EXPECT_EQ(CtrlAt(image, 0x807A, 16), 847u) << "the second set is the same unsteered frame";
}

TEST_F(ScanSequenceTest, TheColourDisplayRangeBecomesSamplesOfTheColourLine) {
  // 35 mm of colour line at a decimation of 8: 228 samples over the 480
  // display points, behind one sample of blind area.
  calc->BeginParaChange();
  calc->SetScanMode(8);
  calc->EndParaChange();
  struct Case {
    int32_t start, end;
    uint32_t minDot, maxDot, first420, last420;
  };
  for (const Case c : {Case{0, 480, 1, 229, 0, 420}, Case{120, 240, 58, 115, 105, 210}}) {
    calc->SetCDispPointRange(c.start, c.end);
    EXPECT_EQ(info.CSSRDown, 8);
    EXPECT_EQ(CtrlAt(image, 0x8110, 16), c.minDot) << c.start;
    EXPECT_EQ(CtrlAt(image, 0x8112, 16), c.maxDot) << c.start;
    EXPECT_EQ(CtrlAt(image, 0x8114, 16), c.first420) << c.start;
    EXPECT_EQ(CtrlAt(image, 0x8116, 16), c.last420) << c.start;
  }
}

TEST_F(ScanSequenceTest, MAndZivudidLinesTakeTheirPeriodsFromTheSequence) {
  Reconfigure(1);
  EXPECT_EQ(calc->ScanSequence().PeriodA(), 14222) << "16 ms over 45 slots";
  EXPECT_EQ(sim.Timing().slots, 225);
  EXPECT_DOUBLE_EQ(sim.Timing().SlotPeriodUs(), 14222 / 40.0);
  EXPECT_EQ(sim.MLinePeriodUs(), 356);

  info.D_Prf = 4.0f;  // kHz
  Reconfigure(5);
  EXPECT_EQ(calc->ScanSequence().PeriodL(), 10000);
  EXPECT_EQ(sim.Timing().slots, 1);
  EXPECT_EQ(sim.Timing().ticks, 10000) << "one Zivudid line a PRF period";
  EXPECT_EQ(image.Ctrl(3) & 0xFFFu, 0u);
}

TEST_F(ScanSequenceTest, TheMLineIndexesTheBLineTableItLiesOn) {
  // 128 lines numbered -64..63 from the centre, as the M line is; the scan
  // range starts one line in, so the table holds -63..63 and line m is
  // table line m + 63, held to the table at both ends. M alone fires its
  // line from the same table, and so does colour M, alone and beside B.
  for (int32_t mode : {9, 1, 20, 19})
    for (auto [line, index] : {std::pair{0, 63u}, std::pair{-63, 0u}, std::pair{-64, 0u}, std::pair{63, 126u},
                               std::pair{136, 126u}}) {
      info.M_TxLineNum = line;
      Reconfigure(mode);
      EXPECT_EQ(image.ScanRam()[HScanSequence::kSeqStart] >> 24, index) << "mode " << mode << " line " << line;
    }
}

TEST_F(ScanSequenceTest, BWithZivudidFitsBLinesIntoEachZivudidPeriod) {
  // B as above (2 groups of 64 lines and 32 idle slots, A = 14139); one
  // Zivudid line alone takes 3200 ticks (12.5 kHz).
  struct Case {
    float prfKHz;
    int32_t periodA, periodL, burst, slots;
    double fps;
    const char* what;
  };
  const Case cases[] = {
      {1.0f, 16800, 3200, 0, 384, 2 / (40000.0 * 96 / 4e7),
       "40000 ticks hold two B lines besides two Zivudid lines: 96 bursts of 2 B and 2 Zivudid slots"},
      {4.0f, 14761, 10000, 32, 2780, 2 / ((14761.0 * 21 + 10000.0 * 257) * 10 / 4e7),
       "a burst of 32 periods holds 21 B lines; 10 bursts carry the frame, each ending in 257 Zivudid lines"},
  };
  for (const Case& c : cases) {
    info.D_Prf = c.prfKHz;
    image.Setup().dPeriodValue = 12.5f;
    Reconfigure(7);
    const HScanSequence& seq = calc->ScanSequence();
    EXPECT_EQ(seq.PeriodA(), c.periodA) << c.what;
    EXPECT_EQ(seq.PeriodL(), c.periodL) << c.what;
    EXPECT_EQ(seq.Burst(), c.burst) << c.what;
    EXPECT_EQ(seq.Slots(), c.slots) << c.what;
    EXPECT_NEAR(image.GetFrameRate(), c.fps, 1e-3) << c.what;
    const HSimProbe::SequenceTiming played = sim.Timing();
    EXPECT_EQ(played.slots, c.slots) << c.what;
    EXPECT_EQ(played.bFrames, 2) << c.what;
    EXPECT_NEAR(played.FramePeriodUs(), 1e6 / image.GetFrameRate(), 0.01) << c.what;
  }
  // Without a Zivudid line time there is nothing to interleave by.
  const uint32_t period = image.Ctrl(1);
  image.Setup().dPeriodValue = 0.0f;
  Reconfigure(7);
  EXPECT_EQ(image.Ctrl(1), period);
}

TEST_F(ScanSequenceTest, TheProbesSamplesPerLineFollowTheDepth) {
  // LV-5 receives 20 clocks of blind area before the window; at a divisor
  // of 1 (3 at 95 mm) and the folds 4 and 2 the round trip to the depth
  // takes depth x 80 / 1.54 / divisor / 8 samples.
  struct Case {
    int32_t level, samples;
    const char* what;
  };
  const Case cases[] = {
      {5, 248, "35 mm: 228 and 20"},
      {4, 214, "30 mm: 195 and 20, halved into the register"},
      {17, 212, "95 mm: 206 and 6 at a divisor of 3"},
  };
  for (const Case& c : cases) {
    calc->SetDepth(c.level);
    Reconfigure(0);
    EXPECT_EQ(sim.SamplesPerLine(), c.samples) << c.what;
  }
}

TEST_F(ScanSequenceTest, ModesWithoutASequenceAndProbesWithoutTiming) {
  for (int32_t mode : {14, 15, 18, 4}) {
    Reconfigure(mode);
    EXPECT_EQ(calc->ScanSequence().Slots(), 0) << mode;
    EXPECT_EQ(image.Ctrl(3) & 0xFFFu, 0xFFFu) << mode;
  }
  // Mode 5 without a PRF and B without the probe's target frame rate keep
  // the sequence they had.
  Reconfigure(0);
  const uint32_t period = image.Ctrl(1);
  info.D_Prf = 0.0f;
  Reconfigure(5);
  EXPECT_EQ(image.Ctrl(1), period);
  ReleasePodStore();
  Reconfigure(0);
  EXPECT_EQ(image.Ctrl(1), period);
}

class MailLog : public HObject {
 public:
  MailLog(int32_t id, std::vector<std::pair<int32_t, int32_t>>* log) : HObject(nullptr, id), m_id(id), m_log(log) {}
  void OnMail(HMessage& m) override { m_log->push_back({m_id, m.mailId}); }

 private:
  int32_t m_id;
  std::vector<std::pair<int32_t, int32_t>>* m_log;
};

using ScanControlTest = ScanSequenceTest;

TEST_F(ScanControlTest, StartAndStopDriveTheProbesRunModeAndTheRecord) {
  calc->StartScanning();
  EXPECT_TRUE(info.Scanning);
  EXPECT_TRUE(info.FrontEndRunning);
  EXPECT_EQ(HFeCtrlParams::GetInstance().GetRunFlag(), 1);
  EXPECT_TRUE(sim.IsRunning());
  EXPECT_FALSE(calc->IsStartInProgress());
  calc->BeginParaChange();
  EXPECT_FALSE(info.Scanning) << "the first level of a reconfiguration stops";
  EXPECT_FALSE(info.FrontEndRunning);
  EXPECT_FALSE(sim.IsRunning());
  calc->EndParaChange();
  EXPECT_FALSE(sim.IsRunning()) << "the end sets the front end up; starting is the cine table's";
  // The full-scale reference of the front end sets the two level bytes.
  EXPECT_EQ(image.Ctrl(70) >> 16 & 0xFF, 180u);
  EXPECT_EQ(image.Ctrl(70) >> 24, 120u);
}

TEST_F(ScanControlTest, ProbeSelectionIsOneChangeAndSetsTheProbesWords) {
  std::vector<std::pair<int32_t, int32_t>> mails;
  MailLog transmitter(POST_TRANSMITTER_ID, &mails);
  MailLog holders(3783, &mails);
  MailLog lines(3610, &mails);
  // The processing table's first set comes from the probe selected.
  HZivudidProcSet& procFirst = GetZivudidProcTable()->first;
  std::memset(&procFirst, 0xA5, sizeof procFirst);
  info.ProbeCode = 5;
  calc->SelectProbe(0);
  ASSERT_GE(mails.size(), 4u);
  EXPECT_EQ(mails.front(), std::make_pair(POST_TRANSMITTER_ID, FeMail::kPostParaChangeBegin));
  EXPECT_EQ(mails.back(), std::make_pair(POST_TRANSMITTER_ID, FeMail::kPostParaChangeEnd));
  // The display ranges are refreshed inside the holders' bracket: the
  // line range is reset and worked out again.
  ASSERT_GE(mails.size(), 6u);
  const std::vector<std::pair<int32_t, int32_t>> refresh(mails.end() - 5, mails.end() - 1);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{3783, 24453}, {3610, 24367}, {3610, 24367}, {3783, 24454}};
  EXPECT_EQ(refresh, expected);
  const HZivudidProcSet filled = procFirst;
  FillZivudidProcTable();
  EXPECT_EQ(std::memcmp(&filled, &procFirst, sizeof filled), 0) << "the table was filled from the probe's blocks";
  HZivudidProcSet untouched;
  std::memset(&untouched, 0xA5, sizeof untouched);
  EXPECT_NE(std::memcmp(&filled, &untouched, sizeof filled), 0);
  EXPECT_EQ(image.Ctrl(0) & 0xFF, 128u) << "elements";
  EXPECT_EQ(calc->CurPodDir(), "LV-5\\pattern0\\Normal");
  EXPECT_EQ(info.ModeIndex, 0);
}

TEST_F(ScanControlTest, ModeChangeSetsFamilyReferenceAndDropsCompounding) {
  struct Case {
    int32_t mode;
    int32_t compoundAfter;
  };
  for (const Case c : {Case{0, 1}, Case{7, 0}, Case{8, 0}, Case{9, 0}, Case{10, 0}, Case{12, 0}, Case{1, 1}}) {
    info.Strovi_On = 1;
    EXPECT_TRUE(calc->SetScanMode(c.mode));
    EXPECT_EQ(info.Strovi_On, c.compoundAfter) << c.mode;
    EXPECT_EQ(image.GetScanMode(), c.mode);
  }
  struct Family {
    int32_t id, family;
  };
  for (const Family f : {Family{5, 0}, Family{81, 16}, Family{95, 16}, Family{40, 32}, Family{130, 32},
                         Family{96, 48}, Family{127, 48}, Family{144, 0}})
    EXPECT_EQ(HFeParamCalc::ProbeFamilyOf(f.id), f.family) << f.id;
  struct Reference {
    int32_t family, board;
    float ref;
  };
  for (const Reference r : {Reference{48, 0, 1.7f}, Reference{16, 0, 1.7f}, Reference{32, 6, 2.5f},
                            Reference{2, 6, 3.3f}, Reference{1, 6, 2.7f}, Reference{3, 6, 2.7f},
                            Reference{0, 6, 1.7f}, Reference{2, 0, 1.7f}})
    EXPECT_EQ(HFeParamCalc::FeReferenceOf(r.family, r.board), r.ref) << r.family << " " << r.board;
}

TEST_F(ScanControlTest, ResetEmptiesTheListEvenInsideABatchAndRestoresTheViews) {
  calc->BeginDeferredUpdates();
  calc->UpdateBApoStep();
  calc->UpdateBPrf();
  ASSERT_EQ(calc->Updates().Count(), 2);
  info.C_RecvLineEnd = 5;
  info.PW_GatePos = 3.0f;
  calc->ResetParams();
  EXPECT_EQ(calc->Updates().Count(), 0);
  EXPECT_EQ(info.C_RecvLineEnd, 63);
  EXPECT_EQ(info.C_DispPointStart, 10);
  EXPECT_EQ(info.C_DispPointEnd, 20);
  EXPECT_EQ(info.PW_GatePos, 1.0f);
  EXPECT_EQ(info.PW_GateSize, 0.5f);
  EXPECT_EQ(info.PW_SampleCount, 8000);
  calc->RunDeferredUpdates();
  EXPECT_FALSE(image.GetBlock(7).dirty) << "nothing of before the reset runs";
}

TEST_F(ScanControlTest, FreezeSuspendsTheReceiveChipAndUnfreezeProgramsItAgain) {
  sim.TakeWriteLog();
  calc->Freeze();
  EXPECT_TRUE(info.Frozen);
  const size_t suspendWrites = sim.TakeWriteLog().size();
  EXPECT_GT(suspendWrites, 0u);
  calc->Unfreeze();
  EXPECT_FALSE(info.Frozen);
  EXPECT_GT(sim.TakeWriteLog().size(), suspendWrites) << "woken, then set up from the probe's chip bytes";
}

}  // namespace
