// The facade's own conversions and lists: the element geometry with its
// stand-in for a probe without element data, the picture row's sample and
// the gain list, and the probe link's state as the probe pages show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/probe_data/ProbeDataContent.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HCineParaRecorder.h"
#include "zivudid/application/UltraSys/FeCalc/HFeConvert.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/driver/HSimSpiFlash.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

using FeFacade = FeProbeFixture;

TEST_F(FeFacade, TheElementGeometryIsTheProbesOrTheStandInWithoutOne) {
  const std::vector<uint8_t> general = MakeBlockBytes(0, 512, &Linear());
  int32_t count = 0;
  float pitch = 0;
  HFeParamFacade::GetElementGeometry(count, pitch);
  EXPECT_EQ(count, Le16(general, 34));
  EXPECT_FLOAT_EQ(pitch, static_cast<float>(Le16(general, 36)) / 1000.0f);
  ASSERT_GT(count, 0);
  HProbeModel bare = Linear();
  bare.elements = 0;
  bare.pitchUm = 0;
  WriteProbe("BARE", bare, false, 77, "BARE");
  ReleasePodStore();  // the store reads the probe folders again
  ASSERT_FALSE(SelectProbePodSet(77, 0, 0).empty());
  HFeParamFacade::GetElementGeometry(count, pitch);
  EXPECT_EQ(count, 128);
  EXPECT_FLOAT_EQ(pitch, 0.39f);
}

TEST_F(FeFacade, ARowIsItsShareOfTheUploadedPointsAndNeverPastTheLine) {
  struct Case {
    int32_t row, upload, linePoints, sample;
  };
  for (const Case& c : {Case{0, 512, 600, 0}, Case{479, 512, 600, 512}, Case{479, 512, 400, 399},
                        Case{240, 480, 600, 240}}) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " of " << c.upload << " uploaded, " << c.linePoints);
    info.BUploadPointNum = c.upload;
    info.B_LinePointNum = c.linePoints;
    EXPECT_EQ(HFeParamFacade::RowToSample(c.row), c.sample);
  }
}

// A saved cine's B/C record keeps the front end's figures as its facade
// gives them: absolute receive lines, the uploaded points, the line spacing
// in millimetres, the colour frequency in Hz, the probe's colour threshold
// and the colour PRF rounded up.
TEST_F(FeFacade, TheCineRecordKeepsTheFrontEndsFiguresInTheirOwnUnits) {
  calc->UpdateBRecvLine();  // the probe's receive lines
  info.BUploadPointNum = 300;
  info.B_LinePointNum = 299;
  info.C_Freq = 1;
  info.C_FlowStatus = 2;
  info.C_Prf = 2.0004f;
  const std::vector<uint8_t> general = MakeBlockBytes(0, 512, &Linear());
  const auto i32 = [](const uint8_t* r, size_t at) {
    return static_cast<int32_t>(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<uint32_t>(r[at + 3]) << 24);
  };
  const auto f32 = [&](const uint8_t* r, size_t at) {
    const auto bits = static_cast<uint32_t>(i32(r, at));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  };
  // The colour frequency answer 3 is the second colour entry; gain level 4.
  const HBcParaAnswer answer = [](int32_t object, int32_t, uint16_t) -> intptr_t {
    return object == 3626 ? 3 : object == 3627 ? 4 : 0;
  };
  uint8_t r[kBcRecordBytes];
  HCineParaRecorder::BuildBC(answer, r);
  ASSERT_GT(info.B_LineCount, 0);
  EXPECT_GE(i32(r, 32), 0) << "the receive lines counted from the first, not from the centre";
  EXPECT_EQ(i32(r, 36) - i32(r, 32) + 1, info.B_LineCount);
  EXPECT_EQ(i32(r, 44), 300) << "the points a line uploads";
  const float pitchMm = static_cast<float>(Le16(general, 36)) / 1000.0f;
  EXPECT_FLOAT_EQ(f32(r, 204), static_cast<float>(info.B_LineDistanceCode) / 1024.0f * pitchMm);
  EXPECT_EQ(i32(r, 288), 1);
  EXPECT_FLOAT_EQ(f32(r, 292), static_cast<float>(Linear().cFreq10[1]) * 1e5f);
  EXPECT_EQ(i32(r, 296), 4);
  // The generated probe's thresholds: 20 + 3 x level + 5 x blood-flow state.
  EXPECT_FLOAT_EQ(f32(r, 300), 20.0f + 3 * 4 + 5 * 2);
  EXPECT_EQ(i32(r, 312), 2001);
}

// An exam whose pattern of the probe is another scans with that pattern's
// data: the exam manager names the pattern, and the probe's element count
// in control word 0 is the pattern's once the change is out, and the
// first exam's pattern brings the first data back.
TEST_F(FeFacade, AnExamScansWithTheProbeDataOfItsOwnPattern) {
  HProbeModel narrow = Linear();
  narrow.elements = 96;
  WritePackage("LV-5/pattern1/Normal.pod", "LV-5\\pattern1\\Normal", Sections(narrow, "LV-5", true));
  ReleasePodStore();  // the store reads the probe folders again
  // Exam 7 has pattern 1 of every probe, the others pattern 0.
  struct ExamManager : HObject {
    ExamManager() : HObject(nullptr, EXAM_MODE_MANAGER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == EXAM_MAIL_POD_GET) r.result = r.param == 7 ? 1 : 0;
    }
  } manager;
  HFeParamFacade::BeginParaChange();
  ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(Linear().id, 0));
  HFeParamFacade::EndParaChange();
  image.SetNullScanBeforeD(0);
  struct Step {
    int32_t exam;
    uint32_t elements;
  };
  for (const Step& s : {Step{7, 96}, Step{7, 96}, Step{3, Linear().elements}}) {
    SCOPED_TRACE(testing::Message() << "exam " << s.exam);
    sim.TakeWriteLog();
    HFeParamFacade::SetExamMode(s.exam);
    EXPECT_EQ(Received()[HSimProbe::kCtrlBase] & 0xFFu, s.elements);
    EXPECT_EQ(HFeParamFacade::GetExamMode(), s.exam);
    EXPECT_EQ(image.GetNullScanBeforeD(), 1) << "the probe's null line before a Zivudid line";
  }
}

// Tissue Doppler scans with the probe's tissue folder: the colour pulse the
// probe receives is that folder's colour frequency while it is on, the
// normal folder's again once it is off; a probe without the folder keeps
// its normal data.
TEST_F(FeFacade, TissueDopplerScansWithTheProbesTissueFolder) {
  HProbeModel tissue = Linear();
  tissue.cFreq10[0] = 50;
  WritePackage("LV-5/pattern0/TDI.pod", "LV-5\\pattern0\\TDI", Sections(tissue, "LV-5", true));
  ReleasePodStore();  // the store reads the probe folders again
  HFeParamFacade::BeginParaChange();
  ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(Linear().id, 0));
  HFeParamFacade::SetScanMode(8);
  HFeParamFacade::EndParaChange();
  info.C_Freq = 0;
  // The colour zone's pulse among what the probe received (0 when its
  // codes were not sent).
  const auto colourPulseMhz = [&](std::map<uint32_t, uint32_t> got) {
    uint32_t words[32] = {};
    for (uint32_t w = 0; w < 32; ++w) words[w] = got[HSimProbe::kTxCodeBase + 4 * (128 + w)];
    return HSimProbe::PulseHz(words, 32) / 1e6;
  };
  const double normal = 160.0 / (2 * std::lround(800.0 / Linear().cFreq10[0]));
  struct Step {
    int32_t tdi;
    double mhz;
    const char* folder;
  };
  for (const Step& s : {Step{1, 5.0, "TDI"}, Step{0, normal, "Normal"}}) {
    SCOPED_TRACE(testing::Message() << "tissue Doppler " << s.tdi);
    sim.TakeWriteLog();
    HFeParamFacade::SetTdiMode(s.tdi);
    EXPECT_EQ(info.TDI_Mode, s.tdi);
    EXPECT_NE(calc->CurPodDir().find(s.folder), std::string::npos) << calc->CurPodDir();
    EXPECT_NEAR(colourPulseMhz(Received()), s.mhz, 1e-9);
  }
  const HProbeModel& convex = Convex();
  WriteProbe("CV-33", convex, true);
  ReleasePodStore();
  HFeParamFacade::BeginParaChange();
  ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(convex.id, 0));
  HFeParamFacade::EndParaChange();
  HFeParamFacade::SetTdiMode(1);
  EXPECT_NE(calc->CurPodDir().find("Normal"), std::string::npos) << "a probe without the folder";
  EXPECT_EQ(info.TDI_Mode, 1);
}

// The colour scale's thirty levels span the exam preset's slowest and
// fastest scale: the colour PRF the probe is given at a level, measured as
// the velocity its flow wraps at, follows the preset's range each time the
// colour mode sets tissue Doppler; a preset without a usable range leaves
// 5 to 100 cm/s.
TEST_F(FeFacade, TheColourScaleLevelsSpanTheExamPresetsRange) {
  struct Presets : HObject {
    Presets() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
    float lo = 0, hi = 0;
    void OnMail(HMessage& r) override {
      const float* v = r.mailId == IMG_PRESET_MAIL_SCALE_MIN   ? &lo
                       : r.mailId == IMG_PRESET_MAIL_SCALE_MAX ? &hi
                                                               : nullptr;
      if (!v || (r.param & 0xFF) != 24 || *v == 0) return;
      *reinterpret_cast<int32_t*>(r.data) = 1;
      r.result = reinterpret_cast<intptr_t>(v);
    }
  } presets;
  struct DefaultRangeAfter {
    ~DefaultRangeAfter() { HFeImgFacade::SetVelocityRange(5.0, 100.0); }
  } restore;
  HFeParamFacade::BeginParaChange();
  ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(Linear().id, 0));
  HFeParamFacade::SetScanMode(8);
  HFeParamFacade::EndParaChange();
  constexpr int32_t kLevel = 12;
  HFeParamFacade::SetCScale(kLevel);
  HFeParamFacade::SetTdiMode(0);
  const double defaultWrap = sim.ColourNyquistMs();
  ASSERT_GT(defaultWrap, 0);
  struct Case {
    float lo, hi;
    double spanLo, spanHi;
    int32_t tdi;
  };
  for (const Case& c : {Case{2.5f, 60.0f, 2.5, 60.0, 0}, Case{40.0f, 20.0f, 5, 100, 0}, Case{3.0f, 80.0f, 3.0, 80.0, 1},
                        Case{0, 0, 5, 100, 0}}) {
    SCOPED_TRACE(testing::Message() << "preset " << c.lo << " to " << c.hi << ", tissue Doppler " << c.tdi);
    presets.lo = c.lo;
    presets.hi = c.hi;
    HFeParamFacade::SetTdiMode(c.tdi);
    ASSERT_EQ(info.C_Scale_Level, kLevel);
    EXPECT_NEAR(sim.ColourNyquistMs() / defaultWrap, ScaleVelocity(kLevel, c.spanLo, c.spanHi) / ScaleVelocity(kLevel),
                0.01);
  }
}

// High PRF switched off keeps the PW scale it had; switched on again, while
// the scale follows the gate, the scale goes back to it: the front end times
// the Zivudid line by it and the scale parameter is told. Tissue Doppler
// keeps its own scale and, entered, keeps the one it found.
TEST_F(FeFacade, HighPrfOnAgainTakesBackTheScaleItHadWhenSwitchedOff) {
  struct Scale : HObject {
    Scale() : HObject(nullptr, PW_SCALE_ID) {}
    std::vector<std::pair<int32_t, intptr_t>> told;
    void OnMail(HMessage& r) override {
      if (r.mailId == 24369) told.emplace_back(r.param & 0xFF, r.data);
    }
  } scale;
  HFeParamFacade::BeginParaChange();
  ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(Linear().id, 0));
  HFeParamFacade::SetScanMode(5);
  HFeParamFacade::EndParaChange();
  const HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  // Nothing kept yet: the scale stays.
  HFeParamFacade::SetPwScale(7);
  HFeParamFacade::SetHprf(true);
  EXPECT_EQ(info.D_Scale_Level, 7);
  EXPECT_TRUE(scale.told.empty());
  HFeParamFacade::SetPwScale(20);
  const uint32_t atTwenty = setup.dPrfCode;
  HFeParamFacade::SetHprf(false);
  HFeParamFacade::SetPwScale(5);
  ASSERT_NE(setup.dPrfCode, atTwenty);
  HFeParamFacade::SetHprf(true);
  EXPECT_EQ(info.D_Scale_Level, 20);
  EXPECT_EQ(setup.dPrfCode, atTwenty) << "the line is not timed by the scale taken back";
  EXPECT_EQ(scale.told, (std::vector<std::pair<int32_t, intptr_t>>{{4, 20}}));
  // The switch applied off again while off keeps what high PRF had.
  HFeParamFacade::SetHprf(false);
  HFeParamFacade::SetPwScale(9);
  HFeParamFacade::SetHprf(false);
  HFeParamFacade::SetHprf(true);
  EXPECT_EQ(info.D_Scale_Level, 20);
  // A scale that no longer follows the gate stays where it is.
  scale.told.clear();
  HFeParamFacade::SetHprf(false);
  HFeParamFacade::SetPwScale(5);
  info.PW_ScaleFollow = 0;
  HFeParamFacade::SetHprf(true);
  EXPECT_EQ(info.D_Scale_Level, 5);
  info.PW_ScaleFollow = 1;
  // Tissue Doppler entered keeps the scale it found; inside it the switch
  // leaves the scale alone.
  HFeParamFacade::SetPwScale(12);
  HFeParamFacade::SetTdiMode(1);
  HFeParamFacade::SetPwScale(3);
  HFeParamFacade::SetHprf(false);
  HFeParamFacade::SetHprf(true);
  EXPECT_EQ(info.D_Scale_Level, 3);
  EXPECT_TRUE(scale.told.empty());
  HFeParamFacade::SetTdiMode(0);
  HFeParamFacade::SetHprf(true);
  EXPECT_EQ(info.D_Scale_Level, 12);
  EXPECT_EQ(scale.told, (std::vector<std::pair<int32_t, intptr_t>>{{4, 12}}));
}

// The picture's geometry as the facade answers it: the convex face's arc
// reaches (1 - cos(half the face's angle)) x radius below its middle, a
// straight face not at all; a depth is the display row the depth's share
// of 480 rows gives, inside the picture's rows; the Zivudid PRF in kHz is
// the one the probe is timed by (its period code), rounded up, at the
// slowest and the fastest scale.
TEST_F(FeFacade, TheArcTheRowsAndTheZivudidPrfAreThePicturesAndTheProbes) {
  const HProbeModel& convex = Convex();
  WriteProbe("CV-33", convex, true);
  ReleasePodStore();
  struct Probe {
    const HProbeModel& model;
    double arcMm;
  };
  const double halfAngle = (convex.elements - 1) * 0.5 * (convex.pitchUm / 1000.0) / (convex.radius100 / 100.0);
  for (const Probe& p : {Probe{convex, (1 - std::cos(halfAngle)) * convex.radius100 / 100.0}, Probe{Linear(), 0.0}}) {
    SCOPED_TRACE(p.model.name);
    HFeParamFacade::BeginParaChange();
    ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(p.model.id, 0));
    HFeParamFacade::EndParaChange();
    EXPECT_NEAR(HFeParamFacade::GetBArcDepth(), p.arcMm, 1e-3);
  }
  const double depth = calc->DisplayDepthMm();
  ASSERT_GT(depth, 0);
  const auto row = [&](double mm) { return static_cast<int32_t>(std::clamp(std::lround(mm * 480 / depth), 0L, 479L)); };
  for (const auto& [top, bottom] : {std::pair{0.0, 10.0}, std::pair{depth / 3, depth}, std::pair{-2.0, 2 * depth}}) {
    int32_t first = -1, last = -1;
    HFeParamFacade::MmToDisplayPoints(static_cast<float>(top), static_cast<float>(bottom), first, last);
    EXPECT_EQ(first, row(top)) << top << " mm";
    EXPECT_EQ(last, row(bottom)) << bottom << " mm";
  }
  HFeParamFacade::SetScanMode(5);
  const HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
  int32_t slowest = 0;
  for (const int32_t level : {0, 29}) {
    SCOPED_TRACE(testing::Message() << "PW scale level " << level);
    HFeParamFacade::SetPwScale(level);
    ASSERT_GT(s.dPrfCode, 0u);
    const double timedKHz = 4e4 / s.dPrfCode;
    EXPECT_GE(HFeParamFacade::GetDPrfKHz(), timedKHz - 0.01);
    EXPECT_LT(HFeParamFacade::GetDPrfKHz(), timedKHz + 1);
    if (level == 0) {
      slowest = HFeParamFacade::GetDPrfKHz();
    } else {
      EXPECT_GT(HFeParamFacade::GetDPrfKHz(), 2 * slowest) << "the fastest scale wants the faster PRF";
    }
  }
}

TEST(FeGainList, FiftyFourStepsFromNothingToAHundred) {
  int32_t list[54] = {};
  EXPECT_EQ(HFeParamFacade::GainList(list), 100);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 1);    // 100 / 53, the integer quotient
  EXPECT_EQ(list[27], 50);  // 2700 / 53
  EXPECT_EQ(list[53], 100);
}

// The ECG channel rides beside whatever the mode acquires, and leaves it
// as it was when switched off.
TEST_F(FeFacade, TheEcgChannelJoinsTheModesChannelsAndLeavesThemAsTheyWere) {
  HFeParamFacade::SetScanMode(9);
  const HFeImgParam& fe = HFeImgParam::GetInstance();
  const auto modes = [&] { return std::vector<uint8_t>(std::begin(fe.m_Fe.modes), std::end(fe.m_Fe.modes)); };
  const std::vector<uint8_t> without = modes();
  ASSERT_FALSE(without[FE_IMG_ECG]);
  HFeParamFacade::SetAuxChannel(true);
  std::vector<uint8_t> with = modes();
  EXPECT_TRUE(with[FE_IMG_ECG]);
  with[FE_IMG_ECG] = 0;
  EXPECT_EQ(with, without) << "B and M stay on";
  HFeParamFacade::SetAuxChannel(false);
  EXPECT_EQ(modes(), without);
}

// The colour box's lines set the colour lines the front end fires: inside
// the box's frame lines, the receive lines about the field's centre (as
// signed bytes), the transmit span of a narrow box shorter than of a wide
// one; the image parameters hear the receive line count.
TEST_F(FeFacade, TheColourBoxsLinesAreTheLinesTheColourScanFires) {
  HFeParamFacade::SetScanMode(8);
  const int32_t n = calc->CalcBLineCount();
  ASSERT_GT(n, 16);
  const auto span = [&](int32_t first, int32_t last) {
    HFeParamFacade::SetCDispLineRange(first, last);
    EXPECT_EQ(info.C_DispLineStart, first + 1);
    EXPECT_EQ(info.C_DispLineEnd, last - 1);
    const HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
    EXPECT_EQ(s.cDispFirst, first + 1);
    EXPECT_EQ(s.cDispLast, last - 1);
    return s.cTxSpan;
  };
  // The box stands on the picture's lines.
  const int32_t lines = HFeImgParam::GetInstance().m_Bc.BLineCount;
  const int32_t wide = span(2, lines - 3), narrow = span(lines / 2 - 12, lines / 2 + 12);
  EXPECT_GT(wide, narrow) << "a narrow box fires fewer colour lines";
  const int32_t h = (n + 1) / 2;
  EXPECT_EQ(info.C_RecvLineStart, std::max(-128, -h));
  EXPECT_EQ(info.C_RecvLineEnd, std::min(127, h - 1));
  int32_t first = 0, last = 0;
  HFeParamFacade::GetCRecvLineRange(first, last);
  EXPECT_EQ(first, n / 2 + info.C_RecvLineStart);
  EXPECT_EQ(last, n / 2 + info.C_RecvLineEnd);
  EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.cDispLines, info.C_RecvLineEnd - info.C_RecvLineStart + 1);
}

// The colour firings cover the box wherever it stands: the window's
// transmit lines span the field, and the sequence fires the run of them
// that starts on the box's first line (or, at the field's right edge, ends
// on the window's last one) and reaches its last line. The box stands on
// the picture's lines, which the probe's transmit lines spread under (the
// picture holds twice as many on this probe).
TEST_F(FeFacade, TheColourFiringsBeginAtTheBoxAndCoverItWhereverItStands) {
  HFeParamFacade::SetScanMode(8);
  calc->UpdateBRecvLine();
  const int32_t n = calc->CalcBLineCount();
  const int32_t lines = HFeImgParam::GetInstance().m_Bc.BLineCount;
  ASSERT_GT(n, 64);
  // The picture holds the lines received, one a transmit line.
  ASSERT_EQ(lines, n);
  const auto txLine = [&](int32_t pictureLine) {
    return static_cast<int32_t>(std::lround(pictureLine * (n - 1.0) / (lines - 1.0))) - n / 2;
  };
  struct Box {
    const char* name;
    int32_t first, last;
  };
  for (const Box& b : {Box{"left", 1, lines / 3}, Box{"middle", lines / 2 - 40, lines / 2 + 40},
                       Box{"narrow, in the middle", lines / 2 - 12, lines / 2 + 12},
                       Box{"right", lines - 80, lines - 2}, Box{"wide", 2, lines - 3}}) {
    SCOPED_TRACE(b.name);
    for (const int32_t scale : {0, 19}) {
      SCOPED_TRACE(testing::Message() << "scale level " << scale);
      HFeParamFacade::SetCScale(scale);
      HFeParamFacade::SetCDispLineRange(b.first, b.last);
      HScanSeqInput in;
      calc->FillColourSequenceInput(in);
      const HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
      const int32_t half = calc->ColourLineStep() / 2;
      ASSERT_GT(in.cLineGroups * in.cEnsemble, 0);
      // The lines fired, from the centre line as the window counts them.
      const int32_t firstEntry = in.cLineOffset;
      const int32_t lastEntry = std::min(in.cLineOffset + 2 * in.cLineGroups * in.cEnsemble, in.cTxLines) - 1;
      const int32_t firstFired = s.cTxFirst + firstEntry * half, lastFired = s.cTxFirst + lastEntry * half;
      const int32_t boxFirst = txLine(info.C_DispLineStart), boxLast = txLine(info.C_DispLineEnd);
      EXPECT_LE(firstFired, boxFirst);
      EXPECT_GE(lastFired + half, boxLast);
      if (lastEntry < in.cTxLines - 1) {
        EXPECT_GT(firstFired + half, boxFirst) << "the firings begin before the box";
      }
    }
  }
}

// Each volume sweep scans with the probe data of its own mode folder: the
// B pulse the probe receives is that folder's, the normal one's again once
// the sweep is left; the kind in force already sends nothing, and a probe
// without the folder keeps its normal data.
TEST_F(FeFacade, EachVolumeSweepScansWithThePulseOfItsOwnModeFolder) {
  const HProbeModel& volume = ShippedProbes()[4];
  struct Folder {
    const char* name;
    uint8_t mhz10;  // the first B frequency, tenths of a MHz
  };
  const Folder folders[] = {{"Normal", 25}, {"4D", 40}, {"Static3D", 20}, {"Freehand3D", 50}};
  for (const Folder& f : folders) {
    HProbeModel m = volume;
    m.bFreq10[0] = f.mhz10;
    WritePackage(std::string("VV-216/pattern0/") + f.name + ".pod", std::string("VV-216\\pattern0\\") + f.name,
                 Sections(m, "VV-216", true));
  }
  ReleasePodStore();  // the store reads the probe folders again
  const auto selectProbe = [&](int32_t id) {
    HFeParamFacade::BeginParaChange();
    ASSERT_TRUE(HFeParamFacade::SetProbeAndExam(id, 0));
    HFeParamFacade::SetScanMode(0);
    HFeParamFacade::EndParaChange();
  };
  info.B_Freq = 0;
  selectProbe(volume.id);
  // The first B zone's pulse among what the probe received (0 when its
  // codes were not sent).
  const auto pulseMhz = [&](std::map<uint32_t, uint32_t> got) {
    uint32_t words[32] = {};
    for (uint32_t w = 0; w < 32; ++w) words[w] = got[HSimProbe::kTxCodeBase + 4 * w];
    return HSimProbe::PulseHz(words, 32) / 1e6;
  };
  struct Step {
    int32_t kind;
    double mhz;  // 0: nothing sent
  };
  for (const Step& s : {Step{2, 2.0}, Step{2, 0}, Step{1, 4.0}, Step{3, 5.0}, Step{0, 2.5}, Step{7, 0}}) {
    SCOPED_TRACE(testing::Message() << "kind " << s.kind);
    sim.TakeWriteLog();
    HFeParamFacade::SetVolumeScanKind(s.kind);
    EXPECT_NEAR(pulseMhz(Received()), s.mhz, 1e-9);
    EXPECT_EQ(HFeParamFacade::GetVolumeScanKind(), s.kind);
  }
  selectProbe(Linear().id);
  sim.TakeWriteLog();
  HFeParamFacade::SetVolumeScanKind(0);
  HFeParamFacade::SetVolumeScanKind(3);
  const double mhz10 = Linear().bFreq10[0];
  EXPECT_NEAR(pulseMhz(Received()), 160.0 / (2 * std::lround(800.0 / mhz10)), 1e-9) << "the normal folder's pulse";
  HFeParamFacade::SetVolumeScanKind(0);
}

TEST(FeLinkState, TheLinksTypeAsTheProbePagesShowIt) {
  HProbeLink& link = HProbeLink::GetInstance();
  struct Case {
    int32_t type, state;
  };
  for (const Case& c : {Case{1, 0}, Case{3, 2}, Case{4, 3}, Case{0, 1}, Case{5, 1}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << "link type " << c.type);
    link.SetLinkType(0);
    link.SetLinkType(c.type);
    EXPECT_EQ(HFeParamFacade::GetLinkStatus(), c.type);
    EXPECT_EQ(HFeParamFacade::GetLinkState(), c.state);
  }
  link.SetLinkType(0);
}

// The boards' versions by name, in any case: the CW board's from its
// version register (none answering there: 255); while the board device is
// closed, from its register image (0 until the unit sets it); the probe and
// emit boards answer none of their own.
TEST(FeBoardVersion, TheCwBoardAnswersItsRegisterAndNoneAnswersAllOnes) {
  HSimBackboneBoard simulated;
  InstallBoardDriver(&simulated);
  HBackboneDev& board = HBackboneDev::Instance();
  board.ResetForTests();
  EXPECT_EQ(HFeParamFacade::GetBoardVersion("CwBoard"), 0) << "the board device closed";
  board.SetImageReg(HFeParamFacade::kCwBoardVersionRegister, 0xFFFFFFFFu);
  EXPECT_EQ(HFeParamFacade::GetBoardVersion("CwBoard"), HFeParamFacade::kNoBoard) << "a unit without the CW board";
  board.SetImageReg(HFeParamFacade::kCwBoardVersionRegister, 0x1207);
  EXPECT_EQ(HFeParamFacade::GetBoardVersion("CwBoard"), 0x07);
  ASSERT_TRUE(board.Open());
  const auto cwRegister = [&](uint32_t word) {
    ASSERT_TRUE(board.WriteRegs(HFeParamFacade::kCwBoardVersionRegister, &word, 1));
  };
  cwRegister(0x1235);
  for (const char* name : {"CwBoard", "cwboard", "CWBOARD"}) {
    EXPECT_EQ(HFeParamFacade::GetBoardVersion(name), 0x35) << name;
  }
  for (const char* name : {"ProbeBoard", "probeboard", "EmitBoard", "Cw", "CwBoards", ""}) {
    EXPECT_EQ(HFeParamFacade::GetBoardVersion(name), 0) << name;
  }
  EXPECT_EQ(HFeParamFacade::GetBoardVersion(nullptr), 0);
  cwRegister(0xFFFFFFFFu);
  EXPECT_EQ(HFeParamFacade::GetBoardVersion("CwBoard"), HFeParamFacade::kNoBoard);
  cwRegister(0);
  EXPECT_EQ(HFeParamFacade::GetBoardVersion("CwBoard"), 0) << "a board of version 0";
  InstallBoardDriver(nullptr);
  board.ResetForTests();
}

}  // namespace
