// When an area's tables are rebuilt, what is published, and the view
// transform derived from the area's values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HSpatCoefTable.h"

namespace {

class DscCtrlTest : public DscFixture {
 protected:
  void SetUp() override {
    DscFixture::SetUp();
    DscFan::Of(DscProbe::Linear).Apply(0);
  }
  static DscAreaParam& Area() { return HDscCoefParam::GetInstance()->Area(0); }
  static HDscCoefCtrl& Ctrl() { return *HDscCoefCtrl::GetInstance(); }
  // Updates the area once more after a change and answers whether its scan
  // tables were rebuilt.
  static bool RebuildsAfter(const std::function<void()>& change) {
    Record()->dscUpdated = 0;
    change();
    Area().m_bChanged = 1;
    Ctrl().UpdateArea(0);
    EXPECT_EQ(Area().m_bChanged, 0);
    return Record()->dscUpdated != 0;
  }
};

TEST_F(DscCtrlTest, FirstUpdatePublishesEverySlotAndColour) {
  Ctrl().UpdateArea(0);
  HBeImgRecord* r = Record();
  EXPECT_EQ(r->dscUpdated, 1);
  EXPECT_EQ(r->bTableCapacity, HDscCoefTable::kEntries);
  for (int32_t slot = 0; slot < DSC_B_SLOTS; ++slot) {
    int64_t entries = 0;
    for (int32_t c : r->bLineCounts[static_cast<size_t>(slot)]) entries += c;
    EXPECT_GT(entries, 100000) << slot;
  }
  int64_t colour = 0;
  for (int32_t c : r->colourLineCounts) colour += c;
  EXPECT_GT(colour, 100000);
  EXPECT_EQ(r->colourRowRanges[0].first, 100);
  EXPECT_EQ(r->colourRowRanges[0].last, 699);
}

TEST_F(DscCtrlTest, OnlyComparedValuesRebuild) {
  Ctrl().UpdateArea(0);
  struct Case {
    std::string what;
    std::function<void()> change;
    bool rebuilds;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, false},
      {"pixel size only", [] { Area().m_PixelSize = 1.5f; }, false},
      {"line count", [] { Area().m_BLineCount = 128; }, true},
      {"sum of drifts 1e-5", [] { Area().m_CHalfSpan += 4e-6f; Area().m_BHalfSpan += 4e-6f; }, false},
      {"drift above 1e-5", [] { Area().m_BHalfSpan += 3e-5f; }, true},
      {"engine samples per line", [] { Record()->bSamplesPerLine = 400; }, true},
      {"scale", [] { Area().m_Scale = 2.0f; }, true},
      // A sound speed or colour decimation of its own moves the samples
      // under the same pixels.
      {"B sample spacing", [] { Area().m_BSampleSpacing *= 1.02f; }, true},
      {"colour sample spacing", [] { Area().m_CSampleSpacing *= 2.0f; }, true},
      {"start depth", [] { Area().m_BStartDepth += 0.5f; }, true},
  };
  for (const Case& c : cases) EXPECT_EQ(RebuildsAfter(c.change), c.rebuilds) << c.what;
}

TEST_F(DscCtrlTest, UnchangedAreaIsLeftAlone) {
  Area().m_bChanged = 0;
  Ctrl().UpdateArea(0);
  EXPECT_EQ(Record()->dscUpdated, 0);
  EXPECT_EQ(Record()->bTableCapacity, 0);
}

TEST_F(DscCtrlTest, ResetAreaRebuildsOnTheNextChange) {
  Ctrl().UpdateArea(0);
  Ctrl().ResetArea(0);
  EXPECT_TRUE(RebuildsAfter([] {}));
}

// A build the user stopped leaves a partial table; the next change of the
// area, even of a value no build compares, builds it again.
TEST_F(DscCtrlTest, StoppedBuildIsRebuiltOnTheNextChange) {
  PostUiInput2(HDscCoefTable::kStopItem, HDscCoefTable::kStopAction, 0);
  Ctrl().UpdateArea(0);
  EXPECT_EQ(Record()->bLineCounts[0][0], 0);
  // The colour table, built beside the B tables, stops as well.
  EXPECT_EQ(Record()->colourLineCounts[0], 0);
  ClearUiInputs();
  EXPECT_TRUE(RebuildsAfter([] { Area().m_PixelSize = 1.0f; }));
  EXPECT_GT(Record()->bLineCounts[0][0], 0);
}

TEST_F(DscCtrlTest, ViewTransformFollowsZoomMirrorAndRotation) {
  struct Case {
    float zoomX, zoomY, rotation;
    uint8_t mirrorH, keep;
    int32_t panX, panY;
    int32_t window[4];
    uint8_t needed;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 0.0f, 0, 0, 0, 0, {0, 0, 800, 480}, 0},
      {2.0f, 1.0f, 0.0f, 0, 0, 0, 0, {200, 0, 600, 480}, 0},
      {1.0f, 2.0f, 0.0f, 0, 0, 0, 0, {0, 120, 800, 360}, 0},
      {1.0f, 1.0f, 1.5708f, 0, 0, 0, 0, {0, 0, 800, 480}, 1},
      {1.0f, 1.0f, 1.4137f, 0, 0, 0, 0, {0, 0, 800, 480}, 0},
      {1.0f, 1.0f, 0.0f, 1, 0, 0, 0, {0, 0, 800, 480}, 1},
      {0.0f, -1.0f, 0.0f, 0, 0, 0, 0, {0, 0, 800, 480}, 0},
      // Pans move a zoomed window, which stays on the picture.
      {2.0f, 2.0f, 0.0f, 0, 0, 100, -50, {300, 70, 700, 310}, 0},
      {2.0f, 2.0f, 0.0f, 0, 0, 1000, -1000, {400, 0, 800, 240}, 0},
      {1.0f, 1.0f, 0.0f, 0, 0, 30, 30, {0, 0, 800, 480}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoomX * 100 + c.zoomY * 10 + c.rotation);
    Area().m_ZoomX = c.zoomX;
    Area().m_ZoomY = c.zoomY;
    Area().m_Rotation = c.rotation;
    Area().m_bMirrorH = c.mirrorH;
    Area().m_TransValue1 = c.panX;
    Area().m_TransValue2 = c.panY;
    Area().m_bChanged = 1;
    Ctrl().UpdateArea(0);
    HBeImgRecord* r = Record();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r->zoomWindow[i], c.window[i]) << i;
    EXPECT_EQ(r->mirrorH, c.mirrorH);
    EXPECT_FLOAT_EQ(r->rotation, c.rotation);
    EXPECT_EQ(r->transformNeeded, c.needed);
  }
  // A kept zoom window is not recomputed.
  Record()->zoomWindow[0] = 17;
  Area().m_bKeepZoomWindow = 1;
  Area().m_ZoomX = 4.0f;
  Area().m_bChanged = 1;
  Ctrl().UpdateArea(0);
  EXPECT_EQ(Record()->zoomWindow[0], 17);
  EXPECT_EQ(Record()->transformNeeded, 1);
}

// Compounding areas get one table per frame; a second area with the same
// inputs takes the first one's. Three unsteered frames of weight 1 without
// taper each take a third: position (2, 1) blends samples 0 and 1 of line
// 2, all of it from sample 1.
TEST_F(DscCtrlTest, SpatialTablesArePublishedPerFrameAndShared) {
  for (int32_t area : {0, 1}) {
    HBSpatCompPara& s = Record(area)->spatCompPara;
    s.m_bSpatComp = 1;
    s.m_SpatCompType = 1;
    s.m_nScanAngleNum = 3;
    s.m_LineCount = 256;
    s.m_DotPerLine = 512;
    for (float& w : s.m_Frame_Weight) w = 1.0f;
  }
  Ctrl().UpdateArea(0);
  for (int32_t slot = 0; slot < 3; ++slot) {
    const SpatCoefEntry* t = HBeImgParam::GetInstance()->GetSpatCompTable(0, slot);
    ASSERT_NE(t, nullptr) << slot;
    const SpatCoefEntry& e = t[2 * 512 + 1];
    EXPECT_EQ(e.line, 2);
    EXPECT_EQ(e.sample, 0);
    EXPECT_EQ(e.w00, 0);
    EXPECT_EQ(e.w01, 1364) << "a third of 4095, through the reciprocal of 3 x 8192";
  }
  const int32_t areas[] = {0, 1};
  HBaseImgParam::GetInstance()->SetActiveAreas(areas, 2);
  DscFan::Of(DscProbe::Linear).Apply(1);
  Ctrl().UpdateArea(1);
  for (int32_t slot = 0; slot < 3; ++slot) EXPECT_NE(HBeImgParam::GetInstance()->GetSpatCompTable(1, slot), nullptr);
}

// Each B slot shows the table of its own steering angle, whether the slots
// share one angle (compounding off, one build serving all three) or not; the
// colour table is the one its own build makes.
TEST_F(DscCtrlTest, EverySlotHoldsTheTableOfItsAngle) {
  auto same = [](const DscCoefEntry& a, const DscCoefEntry& b) {
    return a.dst == b.dst && a.line == b.line && a.sample == b.sample && a.w00 == b.w00 && a.w01 == b.w01 &&
           a.w10 == b.w10 && a.w11 == b.w11;
  };
  // The compounding's angles, and the image's B steering, which a linear or
  // convex probe's frames are fired at while they are not compounded: the
  // slots' tables are built along it then (a phased probe's B lines are not
  // steered so).
  struct Case {
    DscProbe probe;
    float angles[3];
    float steer;
    bool compounded;
    float built[3];
  };
  const Case cases[] = {{DscProbe::Linear, {0.0f, 0.0f, 0.0f}, 0.0f, false, {0.0f, 0.0f, 0.0f}},
                        {DscProbe::Linear, {-0.1f, 0.0f, 0.1f}, 0.0f, true, {-0.1f, 0.0f, 0.1f}},
                        {DscProbe::Linear, {0.0f, 0.0f, 0.0f}, 0.26f, false, {0.26f, 0.26f, 0.26f}},
                        {DscProbe::Linear, {-0.1f, 0.0f, 0.1f}, 0.26f, true, {-0.1f, 0.0f, 0.1f}},
                        {DscProbe::Convex, {0.0f, 0.0f, 0.0f}, 0.0f, false, {0.0f, 0.0f, 0.0f}},
                        {DscProbe::Convex, {0.1f, 0.0f, 0.1f}, 0.0f, true, {0.1f, 0.0f, 0.1f}},
                        {DscProbe::Convex, {0.0f, 0.0f, 0.0f}, 0.14f, false, {0.14f, 0.14f, 0.14f}},
                        {DscProbe::Convex, {0.1f, 0.0f, 0.1f}, 0.14f, true, {0.1f, 0.0f, 0.1f}},
                        {DscProbe::Phased, {-0.05f, 0.0f, 0.05f}, 0.0f, true, {-0.05f, 0.0f, 0.05f}},
                        {DscProbe::Phased, {0.0f, 0.0f, 0.0f}, 0.14f, false, {0.0f, 0.0f, 0.0f}}};
  for (const Case& c : cases) {
    DscFan::Of(c.probe).Apply(0);
    HBSpatCompPara& s = Record()->spatCompPara;
    for (int32_t slot = 0; slot < 3; ++slot) s.m_ScanAngle[slot] = c.angles[slot];
    s.m_bSpatComp = c.compounded ? 1 : 0;
    Area().m_BSteerAngle = c.steer;
    Ctrl().ResetArea(0);
    Area().m_bChanged = 1;
    Ctrl().UpdateArea(0);
    // The reference: builds of their own, an unsteered one first as the
    // steered sector builds clip to its footprint.
    HDscCoefTable reference;
    if (c.probe != DscProbe::Linear) reference.Build(Area().m_BGeometry, Area().m_BLineCount, 0.0f, 0, 0);
    for (int32_t slot : {1, 0, 2}) {
      reference.Build(Area().m_BGeometry, Area().m_BLineCount, c.built[slot], 0, 0);
      const std::vector<DscCoefEntry>& want = reference.BTable();
      const std::vector<DscCoefEntry>& got = Record()->bTables[static_cast<size_t>(slot)];
      ASSERT_EQ(got.size(), want.size());
      const int32_t n = reference.EntryCount();
      ASSERT_GT(n, 1000) << static_cast<int>(c.probe) << " slot " << slot;
      for (int32_t i = 0; i < n; ++i)
        ASSERT_TRUE(same(got[static_cast<size_t>(i)], want[static_cast<size_t>(i)]))
            << static_cast<int>(c.probe) << " slot " << slot << " entry " << i;
      for (int32_t line = 0; line < DSC_MAX_LINES; ++line)
        ASSERT_EQ(Record()->bLineCounts[static_cast<size_t>(slot)][static_cast<size_t>(line)],
                  reference.LineCounts()[static_cast<size_t>(line)])
            << static_cast<int>(c.probe) << " slot " << slot << " line " << line;
    }
    // The colour table is built beside them on a thread of its own: it is
    // the table a build alone makes, with its line counts and row spans.
    HDscCoefTable colour;
    colour.Build(Area().m_CGeometry, Area().m_CLineCount, Area().m_CGeometry == 1 ? Area().m_CSteerAngle : 0.0f, 1, 0);
    const int32_t n = colour.EntryCount();
    ASSERT_GT(n, 1000) << static_cast<int>(c.probe);
    ASSERT_EQ(Record()->colourTable.size(), colour.ColourTable().size());
    for (int32_t i = 0; i < n; ++i)
      ASSERT_TRUE(same(Record()->colourTable[static_cast<size_t>(i)], colour.ColourTable()[static_cast<size_t>(i)]))
          << static_cast<int>(c.probe) << " colour entry " << i;
    EXPECT_EQ(Record()->colourLineCounts, colour.LineCounts()) << static_cast<int>(c.probe);
    for (int32_t row = 0; row < DSC_HEIGHT; ++row) {
      const HDscRowSpan& got = Record()->colourRowRanges[static_cast<size_t>(row)];
      const HDscRowSpan& want = colour.RowRanges()[static_cast<size_t>(row)];
      ASSERT_TRUE(got.first == want.first && got.last == want.last) << static_cast<int>(c.probe) << " row " << row;
    }
  }
}

// A convex fan steered while it is not compounded: every slot's table is
// the straight one turned as a whole by the angle about the face's middle
// (each entry's pixel, turned back, lies at the straight fan's place of the
// line and sample it blends, to within the weights' steps), kept within the
// straight fan's footprint (between its edge lines' rounded columns), and
// every pixel clear inside that footprint whose place turned back lies clear
// inside the straight fan is covered; to either side.
TEST_F(DscCtrlTest, AConvexFanSteeredTurnsAboutTheFacesMiddleWithinTheStraightFootprint) {
  const DscFan fan = DscFan::Of(DscProbe::Convex);
  const double apexRow = fan.faceRow - fan.apex, edge = std::tan(fan.halfSpan);
  // The straight fan's edge columns in row k (centred columns).
  const auto left = [&](int32_t k) { return std::nearbyint(-edge * (k - apexRow)); };
  const auto right = [&](int32_t k) { return std::nearbyint(edge * (k - apexRow)); };
  for (const float steer : {0.14f, -0.14f}) {
    SCOPED_TRACE(steer);
    fan.Apply(0);
    Record()->spatCompPara = HBSpatCompPara{};
    Area().m_BSteerAngle = steer;
    Ctrl().ResetArea(0);
    Ctrl().UpdateArea(0);
    const double cs = std::cos(steer), sn = std::sin(steer);
    // A pixel's place in the straight fan: turned back about the face's
    // middle (centred column 0 of the face's row).
    const auto straightPlace = [&](int32_t dst, double& line, double& sample) {
      const double x = dst % DSC_WIDTH - 400.0, y = dst / DSC_WIDTH - fan.faceRow;
      return fan.InverseCentred(x * cs - y * sn, x * sn + y * cs + fan.faceRow, line, sample);
    };
    for (int32_t slot = 0; slot < 3; ++slot) {
      const std::vector<DscCoefEntry>& table = Record()->bTables[static_cast<size_t>(slot)];
      int32_t count = 0;
      for (int32_t n : Record()->bLineCounts[static_cast<size_t>(slot)]) count += n;
      ASSERT_GT(count, 50000) << "slot " << slot;
      std::vector<bool> covered(DSC_WIDTH * DSC_HEIGHT, false);
      double worst = 0;
      int32_t outside = 0;
      for (int32_t i = 0; i < count; ++i) {
        const DscCoefEntry& e = table[static_cast<size_t>(i)];
        covered[static_cast<size_t>(e.dst)] = true;
        const int32_t c = e.dst % DSC_WIDTH - 400, k = e.dst / DSC_WIDTH;
        outside += c < left(k) || c > right(k);
        double line, sample;
        straightPlace(e.dst, line, sample);
        const double S = (e.w10 + e.w11) / 255.0, f = (e.w01 + e.w11) / 255.0;
        worst = std::max({worst, std::fabs(line - (e.line + S)), std::fabs(sample - (e.sample + f))});
      }
      EXPECT_LT(worst, 0.02) << "slot " << slot << ": a pixel lies this far (lines or samples) off its place turned back";
      EXPECT_EQ(outside, 0) << "slot " << slot << ": entries outside the straight footprint";
      int32_t missing = 0;
      for (int32_t dst = 0; dst < DSC_WIDTH * DSC_HEIGHT; ++dst) {
        const int32_t c = dst % DSC_WIDTH - 400, k = dst / DSC_WIDTH;
        double line, sample;
        if (c > left(k) && c < right(k) && straightPlace(dst, line, sample) && line >= 1 && line <= fan.lines - 2 &&
            sample >= 1 && sample <= fan.samples - 3)
          missing += !covered[static_cast<size_t>(dst)];
      }
      EXPECT_EQ(missing, 0) << "slot " << slot << ": pixels of the turned fan without an entry";
    }
  }
}

// The compounding tables against an independent numpy model of the steered
// frames' geometry, byte for byte: convex and linear probes, steering, offset
// apexes, tapered edges, frame weights, fewer window lines than lines, and
// compounding off (every weight 0). Where all the frames see a position,
// their weights add up to one.
TEST_F(DscFixture, CompoundingTablesEqualTheNumpyModelAndAddUpToOne) {
  struct Case {
    const char* name;
    DscProbe probe;
    int32_t lines, samples;
    float scale;
    uint8_t comp;
    int32_t frames;
    float angles[3], offAngles[3], offDists[3];
    uint8_t left[3], right[3];
    float weights[3];
    int16_t windowLines, dots;
  };
  const Case cases[] = {
      {"convex-three-tapered", DscProbe::Convex, 256, 512, 1.0f, 1, 3, {-0.12f, 0.0f, 0.12f}, {0.01f, 0.0f, -0.01f},
       {3.0f, 0.0f, 3.0f}, {5, 0, 9}, {7, 1, 0}, {0.3f, 0.4f, 0.3f}, 256, 512},
      {"convex-one-off-centre", DscProbe::Convex, 128, 300, 1.25f, 1, 1, {0.2f, 0, 0}, {0.03f, 0, 0}, {4.0f, 0, 0},
       {0, 0, 0}, {0, 0, 0}, {1.0f, 0, 0}, 128, 300},
      {"linear-three-steered", DscProbe::Linear, 256, 512, 1.0f, 1, 3, {-0.15f, 0.0f, 0.15f}, {0.02f, 0.0f, 0.0f},
       {2.0f, 1.0f, 2.0f}, {4, 4, 4}, {4, 4, 4}, {0.5f, 1.0f, 0.5f}, 200, 400},
      {"linear-off", DscProbe::Linear, 256, 512, 1.0f, 0, 3, {-0.15f, 0.0f, 0.15f}, {}, {}, {4, 4, 4}, {4, 4, 4},
       {1.0f, 1.0f, 1.0f}, 256, 512},
  };
  TempRoot root;
  const std::string list = root.Path() + "/spat_cases.txt";
  std::FILE* f = std::fopen(list.c_str(), "w");
  ASSERT_NE(f, nullptr);
  const auto triple = [](const auto& v, const char* format) {
    std::string out;
    for (int32_t k = 0; k < 3; ++k) {
      char text[40];
      std::snprintf(text, sizeof text, format, static_cast<double>(v[k]));
      out += (k ? "," : "") + std::string(text);
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    DscFan::Of(c.probe).Apply(0);
    DscAreaParam& a = HDscCoefParam::GetInstance()->Area(0);
    a.m_Scale = c.scale;
    Record()->bSamplesPerLine = static_cast<uint16_t>(c.samples);
    HBSpatCompPara& p = Record()->spatCompPara;
    p.m_bSpatComp = c.comp;
    p.m_nScanAngleNum = c.frames;
    for (int32_t k = 0; k < 3; ++k) {
      p.m_ScanAngle[k] = c.angles[k];
      p.m_SteerOffsetAngle[k] = c.offAngles[k];
      p.m_SteerOffsetDist[k] = c.offDists[k];
      p.m_Win_Len_L[k] = c.left[k];
      p.m_Win_Len_R[k] = c.right[k];
      p.m_Frame_Weight[k] = c.weights[k];
    }
    p.m_LineCount = c.windowLines;
    p.m_DotPerLine = c.dots;
    auto table = std::make_unique<HSpatCoefTable>();
    if (c.probe == DscProbe::Convex) table->BuildSector(c.lines, 0);
    else table->BuildLinear(c.lines, 0);

    std::vector<uint8_t> bytes;
    bytes.reserve(3u * SPAT_SLOT_ENTRIES * 12);
    int32_t weighted = 0;
    for (int32_t s = 0; s < 3; ++s)
      for (int32_t i = 0; i < 256; ++i)
        for (int32_t j = 0; j < 512; ++j) {
          const SpatCoefEntry& e = table->Entry(s, i, j);
          for (int16_t v : {e.line, e.sample, e.w00, e.w01, e.w10, e.w11}) {
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
          }
          weighted += e.w00 || e.w01 || e.w10 || e.w11;
        }
    if (!c.comp) {
      EXPECT_EQ(weighted, 0) << "compounding off weighs nothing";
    } else {
      EXPECT_GT(weighted, 20000) << "the table is filled";
      // The middle of the picture lies in every frame and in no taper.
      for (int32_t i : {c.lines / 2 - 10, c.lines / 2 + 5})
        for (int32_t j : {c.samples / 3, c.samples / 2}) {
          int32_t sum = 0;
          for (int32_t s = 0; s < c.frames; ++s) {
            const SpatCoefEntry& e = table->Entry(s, i, j);
            sum += e.w00 + e.w01 + e.w10 + e.w11;
          }
          EXPECT_NEAR(sum, 4095, 12) << i << "," << j;
        }
    }
    const std::string path = root.Path() + "/" + c.name + ".bin";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
    std::fprintf(f,
                 "%s %s geometry=%d lines=%d samples=%d radius=%.9g halfspan=%.9g width=%.9g scale=%.9g comp=%d num=%d "
                 "angles=%s offangles=%s offdists=%s winl=%s winr=%s weights=%s linecount=%d dots=%d\n",
                 c.name, path.c_str(), a.m_BGeometry, c.lines, c.samples, static_cast<double>(a.m_BRadius),
                 static_cast<double>(a.m_BHalfSpan), static_cast<double>(a.m_BWidth), static_cast<double>(a.m_Scale),
                 c.comp, c.frames, triple(c.angles, "%.9g").c_str(), triple(c.offAngles, "%.9g").c_str(),
                 triple(c.offDists, "%.9g").c_str(), triple(c.left, "%.0f").c_str(), triple(c.right, "%.0f").c_str(),
                 triple(c.weights, "%.9g").c_str(), c.windowLines, c.dots);
  }
  std::fclose(f);
  const ProgramResult r = RunProgram(
      {"/usr/bin/python3",
       std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/SysCtrl/spat_coef_reference.py", list},
      "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "ok " + std::to_string(std::size(cases)) + "\n");
}

}  // namespace
