// The time-line images of the engine draw through the factory's algorithms:
// a PW line becomes a column at its track's position, an M line is swept in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HEcgImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HMImgAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/SurfaceRecorder.h"
#include "zivudid/application/UltraSys/Image/Algm/ZivudidLineFixture.h"
#include "support/GoldenFrame.h"
#include "support/MemoryCine.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HCurveManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

namespace {
class HLineFactory : public HImgFactory {
 public:
  HTImgPostprocAlgm* CreatePwPostproc() override { return new HPwImgPostprocAlgm; }
  HTImgPostprocAlgm* CreateCwPostproc() override { return new HCwImgPostprocAlgm; }
  HTImgAlgm* CreateMAlgm() override { return new HMImgAlgm; }
  HTImgPostprocAlgm* CreateEcgPostproc() override { return new HEcgImgPostprocAlgm; }
};

class TimeLineImages : public ::testing::Test {
 protected:
  void SetUp() override {
    HFeImgParam::GetInstance().ResetForTests();
    HBaseImgParam::ResetForTests();
    HTrackRegistry::GetInstance().Clear();
    HImgFactory::Install(&factory);
  }
  void TearDown() override {
    HImgFactory::Install(nullptr);
    HBaseImgParam::ResetForTests();
    HTrackRegistry::GetInstance().Clear();
  }
  // An ECG area shown at (100, 300)-(400, 500), size 32, its band half way:
  // rows 327 to 463.
  static int32_t AddShownEcgArea() {
    const int32_t sn = HBaseImgParam::AddEcgParam();
    HBaseImgParam::SetEcgRect(sn, 100, 300, 400, 500);
    HBaseImgParam::SetEcgGain(sn, 32);
    HBaseImgParam::SetEcgPos(sn, 0.5f);
    HBaseImgParam::SetEcgShow(sn, true);
    return sn;
  }
  HLineFactory factory;
  HSurfaceRecorder surface;
};
}  // namespace

TEST_F(TimeLineImages, APwLineBecomesAColumnAtItsTrackPosition) {
  HRealPWImg pw;  // its post stage brings the PW line ring
  HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_PW);
  ASSERT_NE(ring, nullptr);
  const int32_t sn = HBaseImgParam::AddPwParam();
  HBaseImgParam::SetPwRect(sn, 100, 200, 300, 457);
  HBaseImgParam::SetPwShow(sn, true);
  HTrackRegistry::GetInstance().SetLimit(TRACK_TABLE_PW, sn, 200);
  HTrackRegistry::GetInstance().SetPosition(TRACK_TABLE_PW, sn, 42);
  std::vector<uint8_t> line(HSpectralLine::kBytes, 0);
  PutLE32(line.data() + HSpectralLine::kWindowLengthOffset, 256);
  ring->Lock();
  ring->Write(line.data(), 1);
  ring->Unlock();
  EXPECT_TRUE(pw.HasData(false));
  ASSERT_TRUE(pw.Step());
  ASSERT_EQ(surface.locks.size(), 1u);
  EXPECT_EQ(surface.locks[0].left, 142);
  EXPECT_EQ(surface.locks[0].right, 143);
  EXPECT_EQ(surface.kinds[0], 1);
  // A silent line: black above and below the white base line in the middle.
  EXPECT_EQ(surface.At(142, 200 + 128) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(surface.At(142, 200 + 10), 0u);
  EXPECT_EQ(HTrackRegistry::GetInstance().GetPosition(TRACK_TABLE_PW, sn), 43);
  EXPECT_FALSE(pw.Step());  // nothing more stored
}

// The band: as tall as the size asks (never over 480 rows nor the area),
// its highest sample's row at the position's line and kept inside the area.
TEST_F(TimeLineImages, TheEcgBandFollowsTheSizeAndPositionInsideItsArea) {
  const int32_t sn = HBaseImgParam::AddEcgParam();
  const struct {
    int32_t top, bottom, gain;
    float pos;
    int32_t bandTop, bandBottom;
  } cases[] = {
      {300, 500, 32, 0.5f, 327, 464}, {300, 500, 32, 0.0f, 300, 437}, {100, 300, 32, 0.5f, 127, 264},
      {0, 700, 200, 1.0f, 220, 700},  {300, 350, 32, 0.5f, 300, 350},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    HBaseImgParam::SetEcgRect(sn, 100, c.top, 400, c.bottom);
    HBaseImgParam::SetEcgGain(sn, static_cast<uint8_t>(c.gain));
    HBaseImgParam::SetEcgPos(sn, c.pos);
    const HImgRect band = HRealEcgImg::BandOf(sn);
    EXPECT_EQ(band.top, c.bandTop);
    EXPECT_EQ(band.bottom, c.bandBottom);
    EXPECT_EQ(band.left, 100);
    EXPECT_EQ(band.right, 400);
  }
}

// Sample records go from the pre-processing through the line buffer into
// the ECG cine and the band, each a column of the overlay at the sweep
// position, the jump between two samples split between their columns.
TEST_F(TimeLineImages, EcgSamplesAreSweptIntoTheirBandOnTheOverlay) {
  HEcgImgPreprocAlgm pre;
  std::vector<uint8_t> records(4 * HEcgImgPostprocAlgm::kRecordBytes, 0);
  const int32_t amplitudes[] = {0, 0, 127, 127};
  for (int32_t i = 0; i < 4; ++i) PutLE32(records.data() + i * HEcgImgPostprocAlgm::kRecordBytes + 36, amplitudes[i]);
  EXPECT_FALSE(pre.ProcessSamples(records.data(), 4)) << "no line buffer before the drawing side";
  std::vector<uint8_t> cineBlock;
  ASSERT_TRUE(CreateMemoryCine(cineBlock, CINE_KIND_ECG, 0, HEcgImgPostprocAlgm::kRecordBytes, 16));
  auto ecg = std::make_unique<HRealEcgImg>();
  const int32_t sn = AddShownEcgArea();
  ecg->Start(8);
  EXPECT_FALSE(ecg->HasData(false));
  ASSERT_TRUE(pre.ProcessSamples(records.data(), 4));
  for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(ecg->Step());
  EXPECT_FALSE(ecg->Step());
  EXPECT_EQ(ecg->LinesStored(), 4);
  const int32_t bottom = 463;  // the band's last row; trace row r is at bottom - r
  const uint32_t green = HEcgImgPostprocAlgm::kTraceColour;
  struct Pixel {
    int32_t x, row;
    uint32_t want;
  };
  const auto expectPixels = [&](std::initializer_list<Pixel> pixels) {
    for (const Pixel& p : pixels) {
      SCOPED_TRACE(p.x * 1000 + p.row);
      EXPECT_EQ(surface.At(p.x, bottom - p.row), p.want);
    }
  };
  const std::initializer_list<Pixel> swept = {Pixel{100, 5, green},   Pixel{100, 6, 0u},     Pixel{101, 5, green},
                                              Pixel{102, 5, green},   Pixel{102, 68, green}, Pixel{102, 69, 0u},
                                              Pixel{103, 69, green},  Pixel{103, 132, green}, Pixel{103, 68, 0u},
                                              Pixel{104, 5, 0u}};
  expectPixels(swept);
  EXPECT_TRUE(std::all_of(surface.kinds.begin(), surface.kinds.end(), [](int32_t k) { return k == 2; }));
  // The trace is the curve layer's: its trace curve holds what the overlay
  // shows.
  const auto onCurve = [](int32_t x, int32_t y) {
    HColorDot dot{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
    HCurveManager::GetInstance().GetDot(HCurveManager::kTraceCurve, dot);
    return dot.colour;
  };
  EXPECT_EQ(onCurve(102, bottom - 68), green);
  EXPECT_EQ(onCurve(102, bottom - 69), 0u);
  EXPECT_EQ(HTrackRegistry::GetInstance().GetPosition(TRACK_TABLE_ECG, sn), 4);
  // Each column's sample is noted in the area's screen store.
  HScreenImg* store = HBaseImgParam::GetEcgScreenImg(sn);
  ASSERT_NE(store, nullptr);
  const auto shown = [store] {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < store->GetFrameNumberCount(); ++i) frames.push_back(store->GetFrameNumber(i));
    return frames;
  };
  EXPECT_EQ(shown(), (std::vector<int32_t>{0, 1, 2, 3}));
  // Shown again over a frozen picture: the band is drawn again from the
  // stored samples, as it stood.
  ASSERT_EQ(ecg->OnRequest(HRealEcgImg::kRedrawRequest, sn), 1);
  expectPixels(swept);
  EXPECT_EQ(HTrackRegistry::GetInstance().GetPosition(TRACK_TABLE_ECG, sn), 4);
  EXPECT_EQ(shown(), (std::vector<int32_t>{0, 1, 2, 3}));
  // The review's window of two records ends at the band's right edge, the
  // rest of the band clear; drawn again, the band keeps that window.
  TImgPageRange window;
  window.StartPage = 2;
  window.EndPage = 3;
  const std::initializer_list<Pixel> reviewed = {Pixel{398, 132, green}, Pixel{398, 68, 0u}, Pixel{399, 132, green},
                                                 Pixel{100, 5, 0u}, Pixel{103, 132, 0u}};
  for (const uint32_t request : {HRealEcgImg::kPageRangeRequest, HRealEcgImg::kRedrawRequest}) {
    SCOPED_TRACE(request);
    ASSERT_EQ(ecg->OnRequest(request, request == HRealEcgImg::kRedrawRequest ? sn : reinterpret_cast<intptr_t>(&window)), 1);
    expectPixels(reviewed);
    EXPECT_EQ(shown(), (std::vector<int32_t>{2, 3}));
  }
  // Laid out anew: the band is clear and the sweep starts at the left.
  ASSERT_EQ(ecg->OnRequest(1035, sn), 1);
  EXPECT_EQ(surface.At(103, bottom - 132), 0u);
  EXPECT_EQ(onCurve(399, bottom - 132), 0u);
  EXPECT_EQ(HTrackRegistry::GetInstance().GetPosition(TRACK_TABLE_ECG, sn), 0);
  ecg.reset();
  EXPECT_FALSE(pre.ProcessSamples(records.data(), 4)) << "the line buffer goes with the drawing side";
  // A range of stored samples fewer than the band is wide ends at its right
  // edge, a new curve from its first sample; the rest of the band is clear.
  HEcgImgPostprocAlgm post;
  const HImgRect band = HRealEcgImg::BandOf(sn);
  EXPECT_FALSE(post.RedrawRange(band, 0, -1, sn));
  ASSERT_TRUE(post.RedrawRange(band, 2, 3, sn));
  expectPixels({Pixel{398, 132, green}, Pixel{398, 68, 0u}, Pixel{399, 132, green}, Pixel{399, 5, 0u},
                Pixel{100, 5, 0u}, Pixel{103, 132, 0u}});
  EXPECT_EQ(shown(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(HTrackRegistry::GetInstance().GetPosition(TRACK_TABLE_ECG, sn), 0) << "the sweep wraps at the edge";
  EXPECT_TRUE(HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_ECG, 0));
}

// The simulated lead, two beats of it grouped three samples a column as
// the package processor groups them (the R wave's marked sample taking its
// group), is swept green across its band: the P wave, the QRS complex and
// the T wave of each beat.
TEST_F(TimeLineImages, TheSimulatedLeadSweepsItsBeatsAcrossTheBand) {
  constexpr int32_t kSampleUs = 2000, kGroup = 3, kSamples = 800;
  std::vector<uint8_t> lead(static_cast<size_t>(kSamples) * 16);
  HSimPhantom::MakeEcgSamples(lead.data(), HSimHeart{}, 200000, kSampleUs, kSamples, 0);
  const int32_t columns = kSamples / kGroup;
  std::vector<uint8_t> records(static_cast<size_t>(columns) * HEcgImgPostprocAlgm::kRecordBytes, 0);
  for (int32_t j = 0; j < columns; ++j) {
    int32_t pick = j * kGroup;
    bool marked = false;
    for (int32_t i = j * kGroup; i < (j + 1) * kGroup; ++i)
      if (lead[static_cast<size_t>(i) * 16 + 8] == 3) pick = i, marked = true;
    uint8_t* out = records.data() + static_cast<size_t>(j) * HEcgImgPostprocAlgm::kRecordBytes;
    out[32] = marked ? 1 : 0;
    PutLE32(out + 36, (GetLE16(lead.data() + static_cast<size_t>(pick) * 16 + 12) & 0x3FF) * 127 / 1023);
  }
  std::vector<uint8_t> cineBlock;
  ASSERT_TRUE(CreateMemoryCine(cineBlock, CINE_KIND_ECG, 0, HEcgImgPostprocAlgm::kRecordBytes, 512));
  HEcgImgPreprocAlgm pre;
  auto ecg = std::make_unique<HRealEcgImg>();
  const int32_t sn = AddShownEcgArea();
  ecg->Start(8);
  ASSERT_TRUE(pre.ProcessSamples(records.data(), columns));
  while (ecg->Step()) {
  }
  const HImgRect band = HRealEcgImg::BandOf(sn);
  const int32_t w = band.right - band.left, h = band.bottom - band.top;
  std::vector<uint32_t> shown;
  for (int32_t y = band.top; y < band.bottom; ++y)
    for (int32_t x = band.left; x < band.right; ++x) shown.push_back(surface.At(x, y));
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/Algm/golden/ecg_two_beats.png",
                    shown, w, h);
  ecg.reset();
  EXPECT_TRUE(HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_ECG, 0));
}

TEST_F(TimeLineImages, MLinesAreSweptIntoTheMArea) {
  HRealMImg m;
  const int32_t sn = HBaseImgParam::AddMParam();
  HBaseImgParam::GetInstance()->SetCurMSn(sn);
  HBaseImgParam::SetMRect(sn, 0, 100, 400, 612);
  HBaseImgParam::SetMShow(sn, true);
  m.Start(8);
  std::vector<uint8_t> lines(3 * HMImgAlgm::kLineBytes, 0);
  for (int32_t n = 0; n < 3; ++n)
    std::fill_n(lines.begin() + n * HMImgAlgm::kLineBytes + HMImgAlgm::kHeaderBytes, HMImgAlgm::kSamples, 40 * (n + 1));
  HFeImgParam::GetInstance().m_M.LineUpCount = 3;
  ASSERT_EQ(m.OnRequest(1039, reinterpret_cast<intptr_t>(lines.data())), 1);
  for (int32_t n = 0; n < 3; ++n) ASSERT_TRUE(m.Step());
  // Two columns a present: columns 0 and 1 are on the surface, column 2 not yet.
  EXPECT_EQ(surface.At(0, 300), 40u * 0x010101u);
  EXPECT_EQ(surface.At(1, 300), 80u * 0x010101u);
  EXPECT_EQ(surface.At(2, 300), 0u);
}

// A strip that leaves the screen gets no new area of its own: the next strip
// laid out clears what it covered (M/B's trace is a row taller and five
// columns wider than PW+B's spectrum), once, except where a B picture is
// shown now.
TEST_F(TimeLineImages, WhatAStripThatLeftCoveredIsClearedWhenTheNextIsLaidOut) {
  HRealPWImg pw;
  HRealMImg m;
  const int32_t msn = HBaseImgParam::AddMParam();
  HBaseImgParam::SetMRect(msn, 485, 60, 760, 540);
  HBaseImgParam::SetMShow(msn, true);
  ASSERT_EQ(m.OnRequest(1035, msn), 1);
  constexpr uint32_t kOldTrace = 0x00808080u;
  std::fill(surface.pixels.begin(), surface.pixels.end(), kOldTrace);
  HBeImgRecord* b = HBeImgParam::GetInstance()->GetRecord(0);
  ASSERT_NE(b, nullptr);
  const HBeImgRecord saved = *b;
  b->active = true;
  b->imageRect = HViewRect{758, 0, 900, 600};
  HBaseImgParam::SetMShow(msn, false);
  const int32_t psn = HBaseImgParam::AddPwParam();
  HBaseImgParam::SetPwRect(psn, 480, 60, 755, 539);
  HBaseImgParam::SetPwShow(psn, true);
  ASSERT_EQ(pw.OnRequest(1035, psn), 1);
  struct Point {
    int32_t x, y;
    uint32_t want;
  };
  for (const Point& p : {Point{600, 539, 0u}, Point{485, 539, 0u}, Point{756, 300, 0u}, Point{757, 539, 0u},
                         Point{758, 300, kOldTrace}, Point{600, 540, kOldTrace}, Point{760, 300, kOldTrace},
                         Point{479, 300, kOldTrace}})
    EXPECT_EQ(surface.At(p.x, p.y), p.want) << p.x << "," << p.y;
  std::fill(surface.pixels.begin(), surface.pixels.end(), kOldTrace);
  ASSERT_EQ(pw.OnRequest(1035, psn), 1);
  EXPECT_EQ(surface.At(600, 539), kOldTrace) << "cleared once";
  *b = saved;
}

// The second trigger's window shows B's conversion beside the picture: a
// strip that covered it (the trace over the whole single-B window) leaves
// it as it clears the rest of its old area.
TEST_F(TimeLineImages, AStripThatLeftKeepsTheTwinWindowOfAPicture) {
  HRealMImg m;
  HRealPWImg pw;
  const int32_t msn = HBaseImgParam::AddMParam();
  HBaseImgParam::SetMRect(msn, 160, 60, 800, 608);
  HBaseImgParam::SetMShow(msn, true);
  ASSERT_EQ(m.OnRequest(1035, msn), 1);
  constexpr uint32_t kShown = 0x00808080u;
  std::fill(surface.pixels.begin(), surface.pixels.end(), kShown);
  HBeImgRecord* b = HBeImgParam::GetInstance()->GetRecord(0);
  ASSERT_NE(b, nullptr);
  const HBeImgRecord saved = *b;
  b->active = true;
  b->imageRect = HViewRect{160, 60, 480, 540};
  HBaseImgParam::SetBcTwin(0, 480, 60, 800, 540);
  HBaseImgParam::SetMShow(msn, false);
  const int32_t psn = HBaseImgParam::AddPwParam();
  HBaseImgParam::SetPwRect(psn, 160, 580, 800, 608);
  HBaseImgParam::SetPwShow(psn, true);
  ASSERT_EQ(pw.OnRequest(1035, psn), 1);
  EXPECT_EQ(surface.At(300, 300), kShown) << "the picture";
  EXPECT_EQ(surface.At(600, 300), kShown) << "its twin";
  EXPECT_EQ(surface.At(600, 560), 0u) << "below both";
  HBaseImgParam::SetBcTwin(0, 0, 0, 0, 0);
  *b = saved;
}

// A layout that moves a strip (PW+B after M/B, or back) gives its area anew:
// the area is cleared on the screen at once instead of showing the other
// strip's trace until the sweep has passed; the screen beside it is left.
// Each strip clears its own area (the CW strip once cleared the PW one),
// and what its area before covered beyond the new one.
TEST_F(TimeLineImages, ANewStripAreaIsClearedOnTheScreen) {
  HRealPWImg pw;
  HRealCWImg cw;
  HRealMImg m;
  struct Case {
    const char* name;
    HRealTImg* image;
    int32_t (*add)();
    void (*setRect)(int32_t, int32_t, int32_t, int32_t, int32_t);
  };
  const Case cases[] = {{"CW", &cw, &HBaseImgParam::AddCwParam, &HBaseImgParam::SetCwRect},
                        {"PW", &pw, &HBaseImgParam::AddPwParam, &HBaseImgParam::SetPwRect},
                        {"M", &m, &HBaseImgParam::AddMParam, &HBaseImgParam::SetMRect}};
  constexpr uint32_t kOldTrace = 0x00808080u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(surface.pixels.begin(), surface.pixels.end(), kOldTrace);
    const int32_t sn = c.add();
    c.setRect(sn, 480, 60, 755, 539);
    ASSERT_EQ(c.image->OnRequest(1035, sn), 1);
    for (const auto& [x, y] : {std::pair{480, 60}, std::pair{754, 60}, std::pair{600, 300}, std::pair{754, 538}})
      EXPECT_EQ(surface.At(x, y), 0u) << x << "," << y;
    EXPECT_EQ(surface.At(479, 300), kOldTrace);
    EXPECT_EQ(surface.At(755, 300), kOldTrace);
    // The next layout's area is a row shorter: the row the old area had
    // below it is cleared too, nothing beyond the old area is.
    std::fill(surface.pixels.begin(), surface.pixels.end(), kOldTrace);
    c.setRect(sn, 480, 60, 755, 538);
    ASSERT_EQ(c.image->OnRequest(1035, sn), 1);
    for (const auto& [x, y] : {std::pair{480, 538}, std::pair{754, 538}, std::pair{600, 537}})
      EXPECT_EQ(surface.At(x, y), 0u) << x << "," << y;
    for (const auto& [x, y] : {std::pair{600, 539}, std::pair{755, 538}, std::pair{479, 538}})
      EXPECT_EQ(surface.At(x, y), kOldTrace) << x << "," << y;
  }
}

// A still of a strip is saved from the strip's screen store: it holds the
// lines the strip shows, those swept in while scanning and, once a frozen
// window is redrawn, that window's lines, with the cine they come from.
TEST_F(TimeLineImages, EachStripsScreenStoreHoldsTheLinesItShows) {
  HRealPWImg pw;
  HRealMImg m;
  HTImgBuffer* pwRing = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_PW);
  ASSERT_NE(pwRing, nullptr);
  struct Case {
    const char* name;
    HRealTImg* image;
    int32_t cineKind;
    int32_t lineBytes;
    int32_t (*add)();
    void (*setRect)(int32_t, int32_t, int32_t, int32_t, int32_t);
    void (*show)(int32_t, bool);
    HScreenImg* (*store)(int32_t);
    // Hands three lines to the image.
    std::function<void(int32_t sn)> feed;
  };
  const Case cases[] = {
      {"M", &m, CINE_KIND_M, HMImgAlgm::kLineBytes, &HBaseImgParam::AddMParam, &HBaseImgParam::SetMRect,
       &HBaseImgParam::SetMShow, &HBaseImgParam::GetMScreenImg,
       [&m](int32_t sn) {
         HBaseImgParam::GetInstance()->SetCurMSn(sn);
         m.Start(8);
         std::vector<uint8_t> lines(3 * HMImgAlgm::kLineBytes, 0);
         HFeImgParam::GetInstance().m_M.LineUpCount = 3;
         m.OnRequest(1039, reinterpret_cast<intptr_t>(lines.data()));
       }},
      {"PW", &pw, CINE_KIND_PW, HSpectralLine::kBytes, &HBaseImgParam::AddPwParam, &HBaseImgParam::SetPwRect,
       &HBaseImgParam::SetPwShow, &HBaseImgParam::GetPwScreenImg,
       [pwRing](int32_t sn) {
         HTrackRegistry::GetInstance().SetLimit(TRACK_TABLE_PW, sn, 275);
         std::vector<uint8_t> line(HSpectralLine::kBytes, 0);
         PutLE32(line.data() + HSpectralLine::kWindowLengthOffset, 256);
         pwRing->Lock();
         for (int32_t n = 0; n < 3; ++n) pwRing->Write(line.data(), 1);
         pwRing->Unlock();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t sn = c.add();
    std::vector<uint8_t> block;
    ASSERT_TRUE(CreateMemoryCine(block, c.cineKind, c.cineKind == CINE_KIND_M ? sn : 0, c.lineBytes, 16));
    HRealCinePartition* cine = HRealCineDevice::GetInstance().GetCineMemory(c.cineKind, c.cineKind == CINE_KIND_M ? sn : 0);
    c.setRect(sn, 480, 60, 755, 539);
    c.show(sn, true);
    c.feed(sn);
    for (int32_t n = 0; n < 3; ++n) ASSERT_TRUE(c.image->Step());
    HScreenImg* store = c.store(sn);
    ASSERT_NE(store, nullptr);
    auto shown = [store] {
      std::vector<int32_t> frames;
      for (int32_t i = 0; i < store->GetFrameNumberCount(); ++i) frames.push_back(store->GetFrameNumber(i));
      return frames;
    };
    EXPECT_EQ(store->GetPartition(), cine);
    EXPECT_EQ(shown(), (std::vector<int32_t>{0, 1, 2}));
    // Frozen: the window of lines 1..2 is drawn again, and only it is shown.
    TImgPageRange window;
    window.StartPage = 1;
    window.EndPage = 2;
    ASSERT_EQ(c.image->OnRequest(1030, reinterpret_cast<intptr_t>(&window)), 1);
    EXPECT_EQ(shown(), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(HRealCineDevice::GetInstance().RemovePartition(c.cineKind, c.cineKind == CINE_KIND_M ? sn : 0));
  }
}

namespace {
// An M algorithm that only notes the heights it is given.
std::vector<std::pair<int32_t, int32_t>> g_heights;
class HHeightNotingAlgm : public HTImgAlgm {
 public:
  void SetHeight(int32_t height, int32_t serial) override { g_heights.emplace_back(height, serial); }
};
class HHeightNotingFactory : public HImgFactory {
 public:
  HTImgAlgm* CreateMAlgm() override { return new HHeightNotingAlgm; }
};

// Another number of dots a line of an M record (1077 with its serial) lays
// the strip's columns out anew for that record's height.
TEST_F(TimeLineImages, AnotherNumberOfDotsALineLaysTheMColumnsOutForItsRecordsHeight) {
  HHeightNotingFactory noting;
  HImgFactory::Install(&noting);
  HRealMImg m;
  const int32_t first = HBaseImgParam::AddMParam();
  const int32_t second = HBaseImgParam::AddMParam();
  HBaseImgParam::SetMRect(first, 0, 100, 400, 340);
  HBaseImgParam::SetMRect(second, 0, 60, 400, 540);
  g_heights.clear();
  ASSERT_EQ(m.OnRequest(1077, second), 1);
  ASSERT_EQ(m.OnRequest(1077, first), 1);
  EXPECT_EQ(g_heights, (std::vector<std::pair<int32_t, int32_t>>{{480, second}, {240, first}}));
}
}  // namespace
