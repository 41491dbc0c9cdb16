// The B picture's grey maps and tint: the map key steps round the eighteen
// maps, the tint's switch and index follow each other, and the engine's
// palette of the image's area is the chosen map (remapped and rejected) in
// grey or through the tint. The anatomical M strip's pair draws the strip's
// display map the same way.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

using Log = std::vector<std::string>;

// Three tints: tint n shows level v as red v, green v / n, no blue.
int32_t BTintCount(int32_t) { return 3; }
bool BTintTable(int32_t, int32_t index, uint32_t* out256) {
  if (index < 1 || index > 3) return false;
  for (uint32_t v = 0; v < 256; ++v) out256[v] = v << 16 | (v / static_cast<uint32_t>(index)) << 8;
  return true;
}
constexpr HSpectrumTints kBTints{&BTintCount, &BTintTable};

// A curve twice as steep as the straight one, clipped at white: far from
// every built-in map, so a picture drawn through it is told apart.
std::array<uint8_t, 256> SteepCurve() {
  std::array<uint8_t, 256> steep{};
  for (int32_t i = 0; i < 256; ++i) steep[static_cast<size_t>(i)] = static_cast<uint8_t>(std::min(255, 2 * i));
  return steep;
}

class BPseudoColor : public ImageFixture {
 protected:
  static constexpr int32_t kImage = 3737;
  BPseudoColor() {
    image.Unfreeze();
    TakeLog();
  }
  ~BPseudoColor() override {
    SetSpectrumTints(nullptr);
    SetColourFlowMaps(nullptr);
  }
  // A key's op, as the B link hands it to its image.
  intptr_t Ask(int32_t mail, uint16_t op, intptr_t data = 0) {
    HImgParaQuery query{op, mail, data, 0};
    HObject asker;
    asker.SendMail(kImage, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
    return query.result;
  }
  std::array<uint32_t, 256> Palette() {
    return HBeImgParam::GetInstance()->GetRecord(image.GetImgIndex())->grayPalette;
  }
  // B at column 4, a map the store does not name, edited to the steep curve
  // with no gamma and the given reject, stored as store map `slot`: 1 when
  // the store took it.
  intptr_t StoreSteepMap(int32_t slot, int32_t reject) {
    Ask(HPostProcess::kNumberMail, ParaOp::kSet, 4);
    const std::array<uint8_t, 256> steep = SteepCurve();
    Ask(IMG_MAIL_GRAY_CURVE, ParaOp::kSet, reinterpret_cast<intptr_t>(steep.data()));
    Ask(IMG_MAIL_GRAY_GAMMA, ParaOp::kSet, 0);
    Ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, reject);
    HGrayMapSaveRecord record{slot, {0, 32, 64, 96, 128, 160, 192, 224, 255}};
    return Ask(IMG_MAIL_GRAY_CURVE, 51, reinterpret_cast<intptr_t>(&record));
  }
  HPostProcess* GrayMaps() {
    auto* tint = dynamic_cast<HBPseudoColor*>(image.FindChildById(HBPseudoColor::kLocalId));
    return tint ? tint->GetGrayMaps() : nullptr;
  }
  HBCImg image{nullptr, kImage};
  PublicationLog publications{log, {HPostProcess::kNumberTarget, HBPseudoColor::kIndexTarget,
                                    HBPseudoColor::kSwitchTarget}};
};

TEST_F(BPseudoColor, TheMapKeyStepsRoundTheEighteenMapsAndThePaletteFollows) {
  ASSERT_NE(GrayMaps(), nullptr);
  // Without a preset the straight map stands: the picture as the echoes are.
  EXPECT_EQ(image.GetDispParaRec().graySelection, HMGrayMap::kDefaultPosition);
  struct Step {
    uint16_t op;
    intptr_t data;
    int32_t number;
  };
  // Up to the last, round to the first, back down round to the last.
  const Step steps[] = {{ParaOp::kSet, 18, 18}, {ParaOp::kStepUp, 0, 1}, {ParaOp::kStepDown, 0, 18},
                        {ParaOp::kSet, 1, 1}};
  for (const Step& s : steps) {
    TakeLog();
    Ask(HPostProcess::kNumberMail, s.op, s.data);
    EXPECT_EQ(GrayMaps()->GetNumber(), s.number) << s.op;
    EXPECT_EQ(image.GetDispParaRec().graySelection, s.number);
    uint8_t curve[256];
    HMGrayMap::BuildCurve(s.number, curve);
    EXPECT_EQ(Palette()[64], curve[64] * 0x010101u) << s.number;
  }
  EXPECT_EQ(TakeLog(), (Log{"publish 2259(65,1)"}));
  // Map 1 lifts the weak echoes, map 18 presses them down.
  EXPECT_GT(Palette()[64] & 0xFF, 64u);
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 18);
  EXPECT_LT(Palette()[64] & 0xFF, 64u);
  // The same map again announces nothing.
  TakeLog();
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 18);
  EXPECT_EQ(TakeLog(), Log{});
}

// A reset takes the preset's grey map number, or the other default number
// where B's frequency default is 3, 4 or 5; the picture follows.
// The image preset: grey map 4 by default, 9 as the other default, and B's
// frequency default when it has one.
struct BPresets : HObject {
  bool hasFrequency = false;
  intptr_t frequency = 0;
  BPresets() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
  void OnMail(HMessage& r) override {
    auto* found = reinterpret_cast<int32_t*>(r.data);
    if ((r.param & 0xFF) != ParaOp::kDefaultQuery || (r.param >> 8) != 0 || !found) return;
    std::pair<bool, intptr_t> answer{false, 0};
    if (r.mailId == HBPseudoColor::kFrequencyMail) answer = {hasFrequency, frequency};
    if (r.mailId == HPostProcess::kNumberMail) answer = {true, 4};
    if (r.mailId == kBPostProcMode.alternativeDefaultKey) answer = {true, 9};
    *found = answer.first ? 1 : 0;
    r.result = answer.second;
  }
};

TEST_F(BPseudoColor, AResetTakesTheOtherDefaultMapWhereBsFrequencyDefaultAsksForIt) {
  BPresets presets;
  const struct {
    bool hasFrequency;
    intptr_t frequency;
    int32_t number;
  } cases[] = {{false, 3, 4}, {true, 2, 4}, {true, 3, 9}, {true, 5, 9}, {true, 6, 4}, {true, 4, 9}, {true, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frequency);
    presets.hasFrequency = c.hasFrequency;
    presets.frequency = c.frequency;
    Ask(HPostProcess::kNumberMail, ParaOp::kSet, 12);
    image.ResetImage();
    ASSERT_NE(GrayMaps(), nullptr);
    EXPECT_EQ(GrayMaps()->GetNumber(), c.number);
    EXPECT_EQ(image.GetDispParaRec().graySelection, c.number);
    uint8_t curve[256];
    HMGrayMap::BuildCurve(c.number, curve);
    EXPECT_EQ(Palette()[64], curve[64] * 0x010101u);
  }
}

TEST_F(BPseudoColor, ACurveEditedInTheDialogStaysWithItsMap) {
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 3);
  std::array<uint8_t, 256> flat{};
  flat.fill(100);
  Ask(IMG_MAIL_GRAY_CURVE, ParaOp::kSet, reinterpret_cast<intptr_t>(flat.data()));
  Ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, 2);
  EXPECT_EQ(Palette()[200], 100 * 0x010101u);
  EXPECT_EQ(Palette()[21], 0u) << "rejected";
  Ask(HPostProcess::kNumberMail, ParaOp::kStepUp);
  EXPECT_NE(Palette()[200], 100 * 0x010101u);
  Ask(HPostProcess::kNumberMail, ParaOp::kStepDown);
  EXPECT_EQ(image.GetDispParaRec().graySecond, 2);
  EXPECT_EQ(Palette()[200], 100 * 0x010101u) << "map 3 came back edited";
}

// The store op hands the shown map, its remap and reject and the record's
// levels to the program's store, and only levels a spline can pass
// through; the band lays its colour over the levels it names and goes
// again with colour 0.
struct SavedGrayMap {
  int32_t calls = 0, row = -1, number = 0, remap = -1, reject = -1;
  std::array<uint8_t, 256> curve{};
  std::array<int32_t, 9> levels{};
};
SavedGrayMap g_saved;
bool SaveForTest(int32_t row, const HGrayMapSaveRecord& r, const uint8_t* curve, int32_t remap, int32_t reject) {
  ++g_saved.calls;
  g_saved.row = row;
  g_saved.number = r.number;
  std::copy_n(curve, 256, g_saved.curve.begin());
  std::copy_n(r.levels, 9, g_saved.levels.begin());
  g_saved.remap = remap;
  g_saved.reject = reject;
  return true;
}
constexpr HGrayMapFiles kTestSaver{&SaveForTest, nullptr};

TEST_F(BPseudoColor, TheStoreOpHandsTheShownMapToTheStoreAndTheBandColoursItsLevels) {
  std::array<uint8_t, 256> curve{};
  for (int32_t i = 0; i < 256; ++i) curve[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
  Ask(IMG_MAIL_GRAY_CURVE, ParaOp::kSet, reinterpret_cast<intptr_t>(curve.data()));
  Ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, 3);
  Ask(IMG_MAIL_GRAY_GAMMA, ParaOp::kSet, 1);
  HGrayMapSaveRecord record{7, {0, 20, 64, 96, 128, 160, 192, 224, 255}};
  const auto store = [&] { return Ask(IMG_MAIL_GRAY_CURVE, 51, reinterpret_cast<intptr_t>(&record)); };
  g_saved = {};
  EXPECT_EQ(store(), 0) << "no store installed";
  SetGrayMapFiles(&kTestSaver);
  struct Uninstall {
    ~Uninstall() { SetGrayMapFiles(nullptr); }
  } uninstall;
  EXPECT_EQ(store(), 1);
  ASSERT_EQ(g_saved.calls, 1);
  EXPECT_EQ(g_saved.row, 0);
  EXPECT_EQ(g_saved.number, 7);
  EXPECT_EQ(g_saved.curve, curve);
  EXPECT_EQ(g_saved.levels, (std::array<int32_t, 9>{0, 20, 64, 96, 128, 160, 192, 224, 255}));
  EXPECT_EQ(g_saved.remap, 1);
  EXPECT_EQ(g_saved.reject, 3);
  const uint8_t* shown = image.GetDispParaRec().grayCurve;
  EXPECT_TRUE(std::equal(curve.begin(), curve.end(), shown)) << "storing changes nothing";
  struct Bad {
    int32_t at, level;
  };
  for (const Bad b : {Bad{4, 96}, Bad{4, 90}, Bad{0, -1}, Bad{8, 256}}) {
    HGrayMapSaveRecord bad = record;
    bad.levels[b.at] = b.level;
    EXPECT_EQ(Ask(IMG_MAIL_GRAY_CURVE, 51, reinterpret_cast<intptr_t>(&bad)), 0) << b.at << " " << b.level;
  }
  EXPECT_EQ(Ask(IMG_MAIL_GRAY_CURVE, 51, 0), 0);
  EXPECT_EQ(g_saved.calls, 1) << "refused records reach no store";

  const std::array<uint32_t, 256> before = Palette();
  HGrayLevelBand band{0x620000, 10, 20};
  EXPECT_EQ(Ask(IMG_MAIL_GRAY_BAND, 0, reinterpret_cast<intptr_t>(&band)), 1);
  const std::array<uint32_t, 256> banded = Palette();
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(banded[i], i >= 10 && i <= 20 ? 0x620000u : before[i]) << i;
  // A later edit of the map keeps the band over the new palette.
  Ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, 0);
  EXPECT_EQ(Palette()[15], 0x620000u);
  band.colour = 0;
  Ask(IMG_MAIL_GRAY_BAND, 0, reinterpret_cast<intptr_t>(&band));
  Ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, 3);
  EXPECT_EQ(Palette(), before);
}

// The program's store behind the maps: where it keeps a map for the exam
// mode's column the image shows that map (remap and reject within the
// keys' ranges), elsewhere its own curve; a map stored under a number is
// what every column the store names by that number shows from then on,
// the map being edited staying as it is. Store maps 1 and 2: columns 2 and
// 5 name map 1, column 9 map 2.
struct FakeGrayStore {
  std::array<HGrayMapEntry, 2> maps{};
  int32_t row = -1, key = -1;
  static int32_t NumberOf(int32_t column) { return column == 2 || column == 5 ? 1 : column == 9 ? 2 : 0; }
};
FakeGrayStore g_store;
bool SaveToFake(int32_t, const HGrayMapSaveRecord& r, const uint8_t* curve, int32_t remap, int32_t reject) {
  if (r.number < 1 || r.number > 2) return false;
  HGrayMapEntry& e = g_store.maps[static_cast<size_t>(r.number - 1)];
  std::copy_n(curve, 256, e.curve);
  e.first = remap;
  e.second = reject;
  return true;
}
int32_t LoadFromFake(int32_t row, int32_t key, int32_t column, HGrayMapEntry& entry) {
  g_store.row = row;
  g_store.key = key;
  const int32_t n = FakeGrayStore::NumberOf(column);
  if (n) entry = g_store.maps[static_cast<size_t>(n - 1)];
  return n;
}
constexpr HGrayMapFiles kFakeStore{&SaveToFake, &LoadFromFake};
// A key's op as the M link hands it to the trace, and the trace's palette
// in the engine.
intptr_t AskTrace(HMImg& trace, int32_t mail, uint16_t op, intptr_t data = 0) {
  HImgParaQuery query{op, mail, data, 0};
  trace.QueryPara(&query);
  return query.result;
}
std::vector<uint32_t> DrawnTrace() {
  const uint32_t* m = HBeImgParam::GetMColorMap(0);
  return m ? std::vector<uint32_t>(m, m + 256) : std::vector<uint32_t>{};
}
// The grays a curve shows, remapped and rejected.
std::vector<uint32_t> GrayThrough(const uint8_t* curve, int32_t remap, int32_t reject) {
  uint8_t effective[256];
  HGrayMapCompute::EffectiveMap(curve, remap, reject, effective);
  std::vector<uint32_t> out(256);
  for (size_t i = 0; i < 256; ++i) out[i] = effective[i] * 0x010101u;
  return out;
}

// The fake installed for a case's length: store map 1 halves the levels
// with remap 2 and a reject beyond the keys' levels, map 2 turns them over.
struct FakeStoreInstalled {
  FakeStoreInstalled() {
    g_store = {};
    for (int32_t i = 0; i < 256; ++i) {
      g_store.maps[0].curve[i] = static_cast<uint8_t>(i / 2);
      g_store.maps[1].curve[i] = static_cast<uint8_t>(255 - i);
    }
    g_store.maps[0].first = 2;
    g_store.maps[0].second = 9;
    SetGrayMapFiles(&kFakeStore);
  }
  ~FakeStoreInstalled() { SetGrayMapFiles(nullptr); }
  FakeStoreInstalled(const FakeStoreInstalled&) = delete;
  FakeStoreInstalled& operator=(const FakeStoreInstalled&) = delete;
};

TEST_F(BPseudoColor, TheMapsAreTheStoresWhereItKeepsThemAndAStoredMapIsWhatItsColumnsShow) {
  const auto builtIn = [](int32_t n) {
    std::array<uint8_t, 256> c{};
    HMGrayMap::BuildCurve(n, c.data());
    return c;
  };
  const auto curveOf = [&](int32_t column) {
    std::array<uint8_t, 256> c{};
    std::copy_n(GrayMaps()->GetSet().entries[column - 1].curve, 256, c.begin());
    return c;
  };
  // Without a store the image's own curves, neither remapped nor rejected.
  image.ResetImage();
  ASSERT_NE(GrayMaps(), nullptr);
  for (int32_t n = 1; n <= 18; ++n) {
    EXPECT_EQ(curveOf(n), builtIn(n)) << n;
    EXPECT_EQ(GrayMaps()->GetSet().entries[n - 1].first, 0);
    EXPECT_EQ(GrayMaps()->GetSet().entries[n - 1].second, 0);
  }
  const FakeStoreInstalled installed;
  image.ResetImage();
  EXPECT_EQ(g_store.row, 0) << "the 2-D maps";
  for (int32_t n = 1; n <= 18; ++n) {
    const int32_t stored = FakeGrayStore::NumberOf(n);
    const HGrayMapEntry& e = GrayMaps()->GetSet().entries[n - 1];
    EXPECT_TRUE(std::equal(e.curve, e.curve + 256, stored ? g_store.maps[stored - 1].curve : builtIn(n).data())) << n;
  }
  EXPECT_EQ(GrayMaps()->GetSet().entries[1].first, 2);
  EXPECT_EQ(GrayMaps()->GetSet().entries[1].second, 5);
  // The picture shows the stored map its column names.
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 9);
  EXPECT_EQ(Palette()[10], 245 * 0x010101u);

  // Another picture's block on the same row shows column 5 (store map 1);
  // a spectrum's block keeps its maps in the other row.
  struct Listener : HObject {
    using HObject::HObject;
    int32_t sets = 0;
    void OnChildNotify(HChildMessage& r) override {
      if (r.mailId == HImgIds::kNoteDispValue && r.data &&
          reinterpret_cast<const HImgParaValue*>(r.data)->paraId == kAMPostProcMode.setTarget)
        ++sets;
    }
  } listener(nullptr, 0);
  HPostProcess other(&listener, kAMPostProcMode);
  other.ResetToDefault();
  HMessage choose{};
  choose.mailId = kAMPostProcMode.numberMail;
  choose.param = ParaOp::kSet;
  choose.data = 5;
  other.OnMail(choose);
  ASSERT_EQ(other.GetNumber(), 5);
  HPostProcess spectrum(nullptr, kPwPostProcMode);
  spectrum.ResetToDefault();
  const HGrayMapValue spectrumBefore = spectrum.GetSet();
  listener.sets = 0;

  // Map 9 edited and stored as store map 1: columns 2 and 5 show it, map 9
  // stays as edited, the others as they were.
  const std::array<uint8_t, 256> steep = SteepCurve();
  Ask(IMG_MAIL_GRAY_CURVE, ParaOp::kSet, reinterpret_cast<intptr_t>(steep.data()));
  Ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, 1);
  HGrayMapSaveRecord record{1, {0, 32, 64, 96, 128, 160, 192, 224, 255}};
  ASSERT_EQ(Ask(IMG_MAIL_GRAY_CURVE, 51, reinterpret_cast<intptr_t>(&record)), 1);
  EXPECT_EQ(GrayMaps()->GetNumber(), 9);
  EXPECT_EQ(curveOf(9), steep);
  EXPECT_EQ(curveOf(4), builtIn(4));
  std::array<uint32_t, 256> expected{};
  uint8_t effective[256];
  HGrayMapCompute::EffectiveMap(steep.data(), 0, 1, effective);
  for (size_t i = 0; i < 256; ++i) expected[i] = effective[i] * 0x010101u;
  for (const int32_t column : {2, 5}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(curveOf(column), steep);
    Ask(HPostProcess::kNumberMail, ParaOp::kSet, column);
    EXPECT_EQ(Palette(), expected) << "the picture shows the map stored";
  }
  // The other picture's block took the map into its columns and told its
  // image, as its shown map changed; the spectrum's kept its own.
  for (const int32_t column : {2, 5}) {
    EXPECT_TRUE(std::equal(steep.begin(), steep.end(), other.GetSet().entries[column - 1].curve)) << column;
  }
  EXPECT_EQ(other.GetSet().entries[4].second, 1);
  EXPECT_EQ(listener.sets, 1);
  EXPECT_TRUE(std::equal(spectrumBefore.entries[4].curve, spectrumBefore.entries[4].curve + 256,
                         spectrum.GetSet().entries[4].curve))
      << "another row's block took the map";
  // The spectra's maps come from the store's other row.
  spectrum.ResetToDefault();
  EXPECT_EQ(g_store.row, 1);
  EXPECT_EQ(spectrum.GetSet().entries[4].second, 1);
  EXPECT_TRUE(std::equal(steep.begin(), steep.end(), spectrum.GetSet().entries[4].curve));
}

// The M trace's maps come from the same row of the store as B's: each
// position the store names shows the stored map, remapped and rejected as
// B draws it, the others their own curve; a map B stores under a number
// is what the trace's position of that number draws at once. A record
// written before the trace took the reject (255 there) draws no reject.
TEST_F(BPseudoColor, TheTracesMapsAreTheStoresAndAMapStoredFromBIsWhatTheTraceDraws) {
  const FakeStoreInstalled installed;
  HMImg trace(nullptr);
  EXPECT_EQ(g_store.row, 0) << "the 2-D maps";
  const auto ask = [&](int32_t mail, uint16_t op, intptr_t data = 0) { return AskTrace(trace, mail, op, data); };
  const auto drawn = DrawnTrace;
  const auto through = GrayThrough;
  std::array<uint8_t, 256> straight{};
  HMGrayMap::BuildCurve(HMGrayMap::kDefaultPosition, straight.data());
  ASSERT_EQ(trace.GetGrayMap()->GetPosition(), HMGrayMap::kDefaultPosition);
  EXPECT_EQ(drawn(), through(straight.data(), 0, 0)) << "a position the store does not name";
  ask(HMGrayMap::kMailId, ParaOp::kSet, 5);
  EXPECT_EQ(drawn(), through(g_store.maps[0].curve, 2, 5)) << "store map 1, its reject within the keys' levels";
  ask(HMGrayMap::kMailId, ParaOp::kSet, 9);
  EXPECT_EQ(drawn(), through(g_store.maps[1].curve, 0, 0)) << "store map 2";

  // B, at a map of its own, stores a steep one with reject 1 as map 2.
  ASSERT_EQ(StoreSteepMap(2, 1), 1);
  const std::array<uint8_t, 256> steep = SteepCurve();
  EXPECT_EQ(drawn(), through(steep.data(), 0, 1)) << "the trace did not take the map B stored";
  EXPECT_EQ(trace.GetDispParaRec().graySecond, 1) << "the display record keeps the map drawn";
  ask(HMGrayMap::kMailId, ParaOp::kSet, 2);
  EXPECT_EQ(drawn(), through(g_store.maps[0].curve, 2, 5)) << "another number's positions stay";

  HMDispParaRec old = trace.GetDispParaRec();
  old.graySelection = 3;
  std::copy_n(steep.begin(), 256, old.grayCurve);
  old.grayFirst = 0;
  old.graySecond = 255;
  trace.ApplyDispParaRec(old);
  EXPECT_EQ(drawn(), through(steep.data(), 0, 0)) << "an old record's reject";
}

// The curve dialog's mails on the trace's shown map, as the M link hands
// them over: op 4 sets the curve, the rejection and the gamma, op 12 makes
// the curve straight, op 9 answers them; the trace is drawn through each,
// each change published once under its own id, and the map keeps its edit
// when it is chosen again. A frozen trace shown is drawn again from its
// cine; a live one takes the map in its next columns. The store op stores
// the map shown, and the trace's positions of that number show it.
TEST_F(BPseudoColor, TheTracesCurveMailsEditItsShownMapAndAFrozenTraceIsDrawnAgain) {
  const FakeStoreInstalled installed;
  HMImg trace(nullptr);
  PublicationLog told{log, {M_CHANGE_GRAY_CURVE, M_CHANGE_GRAY_REJECTION, M_CHANGE_GRAY_GAMMA}};
  const auto ask = [&](int32_t mail, uint16_t op, intptr_t data = 0) { return AskTrace(trace, mail, op, data); };
  const auto value = [&](int32_t mail) {
    HImgParaValue query{mail, 0, -1};
    trace.GetParaValue(&query);
    return query.value;
  };
  const auto through = GrayThrough;
  // The ids published, in order, and whether the frozen trace was drawn again.
  const auto changes = [&] {
    Log out;
    for (const std::string& line : TakeLog()) {
      if (line.rfind("publish ", 0) == 0) out.push_back(line.substr(0, line.find('(') + 4));
      if (line.rfind("RedrawMStrip", 0) == 0) out.push_back("redraw");
    }
    return out;
  };
  // Position 4: a map the store does not name.
  ask(HMGrayMap::kMailId, ParaOp::kSet, 4);
  const std::array<uint8_t, 256> steep = SteepCurve();
  TakeLog();
  ask(M_MAIL_GRAY_CURVE, ParaOp::kSet, reinterpret_cast<intptr_t>(steep.data()));
  EXPECT_EQ(DrawnTrace(), through(steep.data(), 0, 0));
  ask(M_MAIL_GRAY_REJECTION, ParaOp::kSet, 2);
  EXPECT_EQ(DrawnTrace(), through(steep.data(), 0, 2));
  ask(M_MAIL_GRAY_GAMMA, ParaOp::kSet, 3);
  EXPECT_EQ(DrawnTrace(), through(steep.data(), 3, 2));
  ask(M_MAIL_GRAY_GAMMA, ParaOp::kSet, 3);
  EXPECT_EQ(changes(), (Log{"publish 2254(65,", "publish 2255(65,", "publish 2256(65,"}))
      << "one publication a change, none for the same gamma again, and no redraw of a trace not shown";
  const auto* curve = reinterpret_cast<const uint8_t*>(value(M_MAIL_GRAY_CURVE));
  ASSERT_NE(curve, nullptr);
  EXPECT_TRUE(std::equal(steep.begin(), steep.end(), curve));
  EXPECT_EQ(value(M_MAIL_GRAY_REJECTION), 2);
  EXPECT_EQ(value(M_MAIL_GRAY_GAMMA), 3);
  EXPECT_EQ(ask(M_MAIL_GRAY_REJECTION, ParaOp::kMaximum), 5);
  EXPECT_EQ(ask(M_MAIL_GRAY_GAMMA, ParaOp::kMaximum), 3);

  // Another map and this one again: the edit stays with its map.
  ask(HMGrayMap::kMailId, ParaOp::kSet, 7);
  EXPECT_NE(DrawnTrace(), through(steep.data(), 3, 2));
  ask(HMGrayMap::kMailId, ParaOp::kSet, 4);
  EXPECT_EQ(DrawnTrace(), through(steep.data(), 3, 2)) << "the map came back without its edit";

  // Shown and frozen, every change is drawn again at once; live, not.
  trace.SetActive(true);
  TakeLog();
  ask(M_MAIL_GRAY_CURVE, 12);
  std::array<uint8_t, 256> straight{};
  for (int32_t i = 0; i < 256; ++i) straight[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  EXPECT_EQ(DrawnTrace(), through(straight.data(), 3, 2));
  EXPECT_EQ(changes(), (Log{"redraw", "publish 2254(65,"}));
  trace.Unfreeze();
  TakeLog();
  ask(M_MAIL_GRAY_REJECTION, ParaOp::kSet, 0);
  EXPECT_EQ(changes(), (Log{"publish 2255(65,"}));
  EXPECT_EQ(DrawnTrace(), through(straight.data(), 3, 0));

  // The steep curve stored as store map 1: positions 2 and 5 show it.
  ask(M_MAIL_GRAY_CURVE, ParaOp::kSet, reinterpret_cast<intptr_t>(steep.data()));
  HGrayMapSaveRecord record{1, {0, 32, 64, 96, 128, 160, 192, 224, 255}};
  ASSERT_EQ(ask(M_MAIL_GRAY_CURVE, 51, reinterpret_cast<intptr_t>(&record)), 1);
  EXPECT_TRUE(std::equal(steep.begin(), steep.end(), g_store.maps[0].curve));
  EXPECT_EQ(g_store.maps[0].first, 3);
  EXPECT_EQ(g_store.maps[0].second, 0);
  EXPECT_EQ(DrawnTrace(), through(steep.data(), 3, 0)) << "storing changes the map shown";
  ask(HMGrayMap::kMailId, ParaOp::kSet, 5);
  EXPECT_EQ(DrawnTrace(), through(steep.data(), 3, 0)) << "position 5 does not show the map stored";
  EXPECT_EQ(trace.GetDispParaRec().graySelection, 5);
}

// A swap puts the grey maps in use aside and takes fresh ones at the
// default the flag names; each later swap takes the set put aside back,
// edits and all, and puts aside the one it leaves. A reset forgets it.
TEST_F(BPseudoColor, ASwapTradesTheGreyMapsInUseForTheSetItKeeps) {
  BPresets presets;
  image.ResetImage();
  std::array<uint8_t, 256> flat{};
  flat.fill(100);
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 12);
  Ask(IMG_MAIL_GRAY_CURVE, ParaOp::kSet, reinterpret_cast<intptr_t>(flat.data()));
  auto* tint = dynamic_cast<HBPseudoColor*>(image.FindChildById(HBPseudoColor::kLocalId));
  ASSERT_NE(tint, nullptr);
  const auto expectMap = [&](int32_t number, uint32_t grey64) {
    EXPECT_EQ(GrayMaps()->GetNumber(), number);
    EXPECT_EQ(image.GetDispParaRec().graySelection, number);
    EXPECT_EQ(Palette()[64], grey64 * 0x010101u);
  };
  const auto curve64 = [](int32_t number) {
    uint8_t curve[256];
    HMGrayMap::BuildCurve(number, curve);
    return uint32_t{curve[64]};
  };
  struct Step {
    int32_t flag;
    int32_t number;
    uint32_t grey64;
  };
  const Step steps[] = {{0x10001, 9, curve64(9)},  // the other default's, fresh; the high half is no flag
                        {0x10000, 12, 100},        // the set put aside, edited
                        {1, 9, curve64(9)}};       // the fresh one again, as it was left
  for (const Step& s : steps) {
    SCOPED_TRACE(s.flag);
    tint->SwapGrayMapSet(s.flag);
    expectMap(s.number, s.grey64);
  }
  image.ResetImage();
  expectMap(4, curve64(4));
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 7);
  tint->SwapGrayMapSet(0);
  expectMap(4, curve64(4));
  tint->SwapGrayMapSet(0);
  expectMap(7, curve64(7));
}

// A map stored while a swap keeps a set aside is in that set when a later
// swap takes it back, as it is in the set in use: the column the store
// names by its number shows it.
TEST_F(BPseudoColor, AMapStoredWhileASetIsPutAsideIsInItWhenASwapTakesItBack) {
  const FakeStoreInstalled installed;
  image.ResetImage();
  auto* tint = dynamic_cast<HBPseudoColor*>(image.FindChildById(HBPseudoColor::kLocalId));
  ASSERT_NE(tint, nullptr);
  // Column 5 shows store map 1; the set goes aside for a fresh one.
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 5);
  tint->SwapGrayMapSet(0);
  // At a column the store does not name, a steep map stored as map 1.
  ASSERT_EQ(StoreSteepMap(1, 0), 1);
  const std::array<uint8_t, 256> steep = SteepCurve();

  tint->SwapGrayMapSet(0);
  ASSERT_EQ(GrayMaps()->GetNumber(), 5);
  const HGrayMapEntry& shown = GrayMaps()->GetSet().entries[4];
  EXPECT_TRUE(std::equal(steep.begin(), steep.end(), shown.curve)) << "the set put aside kept the map from before";
  EXPECT_EQ(shown.first, 0);
  std::array<uint32_t, 256> expected{};
  uint8_t effective[256];
  HGrayMapCompute::EffectiveMap(steep.data(), 0, 0, effective);
  for (size_t i = 0; i < 256; ++i) expected[i] = effective[i] * 0x010101u;
  EXPECT_EQ(Palette(), expected) << "the picture shows the map stored";
  // The set this swap put aside, at column 4, comes back as it was left.
  tint->SwapGrayMapSet(0);
  EXPECT_EQ(GrayMaps()->GetNumber(), 4);
  EXPECT_TRUE(std::equal(steep.begin(), steep.end(), GrayMaps()->GetSet().entries[3].curve));
}

TEST_F(BPseudoColor, TheTintsSwitchAndIndexFollowEachOther) {
  // No tint map to be had: the switch stays off.
  Ask(HBPseudoColor::kSwitchMail, ParaOp::kOn);
  EXPECT_EQ(image.GetDispParaRec().pseudoColorOn, 0);
  EXPECT_EQ(Palette()[200], 200 * 0x010101u);

  SetSpectrumTints(&kBTints);
  TakeLog();
  Ask(HBPseudoColor::kSwitchMail, ParaOp::kOn);
  EXPECT_EQ(TakeLog(), (Log{"publish 2244(65,1)", "publish 2302(65,1)"})) << "on at index 0 chooses the first";
  EXPECT_EQ(Palette()[200], 200u << 16 | 200u << 8);
  Ask(HBPseudoColor::kIndexMail, ParaOp::kStepUp);
  EXPECT_EQ(image.GetDispParaRec().pseudoColorMap, 2);
  EXPECT_EQ(Palette()[200], 200u << 16 | 100u << 8);
  // Up past the last tint wraps to 0, which is off.
  Ask(HBPseudoColor::kIndexMail, ParaOp::kStepUp);
  TakeLog();
  Ask(HBPseudoColor::kIndexMail, ParaOp::kStepUp);
  EXPECT_EQ(TakeLog(), (Log{"publish 2244(65,0)", "publish 2302(65,0)"}));
  EXPECT_EQ(Palette()[200], 200 * 0x010101u);
  // An index chosen switches it on again, through the grey map in use.
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 1);
  Ask(HBPseudoColor::kIndexMail, ParaOp::kSet, 1);
  EXPECT_EQ(image.GetDispParaRec().pseudoColorOn, 1);
  uint8_t lifted[256];
  HMGrayMap::BuildCurve(1, lifted);
  EXPECT_EQ(Palette()[64], static_cast<uint32_t>(lifted[64]) << 16 | static_cast<uint32_t>(lifted[64]) << 8);
}

// Three velocity maps, each its own reds over the flow codes.
int32_t FlowMapCount(int32_t, int32_t) { return 3; }
bool FlowMap(int32_t, int32_t, int32_t index, uint32_t* line256, char* name) {
  if (index < 1 || index > 3) return false;
  for (uint32_t v = 0; v < 256; ++v) line256[v] = static_cast<uint32_t>(index) * 60u << 16 | v;
  name[0] = static_cast<char>('0' + index);
  return true;
}
constexpr HColourFlowMaps kFlowMaps{&FlowMapCount, &FlowMap};

// The scan-conversion record's display map follows the palettes the picture
// is shown through, key by key: every second entry of the grey palette
// below, the colour codes' colours above (two-sided for velocity, one-sided
// for power).
TEST_F(BPseudoColor, TheDisplayMapHoldsThePicturesGreyMapAndColourBar) {
  SetSpectrumTints(&kBTints);
  SetColourFlowMaps(&kFlowMaps);
  constexpr int32_t kFlowMapMail = 25010, kFlowInvertMail = 24995;
  const struct {
    const char* name;
    int32_t colourMode;
    int32_t mail;
    intptr_t value;
    int32_t barType;
  } cases[] = {
      {"a grey map", 1, HPostProcess::kNumberMail, 5, 0},
      {"its rejection", 1, IMG_MAIL_GRAY_REJECTION, 3, 0},
      {"the tint on", 1, HBPseudoColor::kSwitchMail, 1, 0},
      {"another colour map", 1, kFlowMapMail, 2, 0},
      {"the colour map inverted", 1, kFlowInvertMail, 1, 0},
      {"power", 2, HPostProcess::kNumberMail, 7, 2},
  };
  std::array<uint32_t, 256> before = HBeImgParam::GetDscDisplayMap(image.GetImgIndex());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (image.GetParaRec().colorMode != c.colourMode) {
      HBCImgParaRec record = image.GetParaRec();
      record.colorMode = c.colourMode;
      image.ApplyParaRec(&record);
    }
    Ask(c.mail, ParaOp::kSet, c.value);
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(image.GetImgIndex());
    std::array<uint32_t, 256> expected{};
    for (size_t i = 0; i < 128; ++i) {
      expected[i] = r->grayPalette[2 * i];
      expected[128 + i] = r->colourPalette[128 + i];
    }
    const std::array<uint32_t, 256> map = HBeImgParam::GetDscDisplayMap(image.GetImgIndex());
    EXPECT_EQ(map, expected);
    EXPECT_NE(map, before) << "the key left the display map";
    EXPECT_EQ(HBeImgParam::GetDscColorType(image.GetImgIndex()), c.barType);
    before = map;
  }
}

// Maps of every style, by name, for each colour kind alike.
constexpr const char* kStyledNames[] = {"V1", "VV2", "VR3", "P4", "dP5", "Q6", "X7"};
int32_t StyledMapCount(int32_t, int32_t) { return static_cast<int32_t>(std::size(kStyledNames)); }
bool StyledMap(int32_t, int32_t, int32_t index, uint32_t* line256, char* name) {
  if (index < 1 || index > StyledMapCount(0, 0)) return false;
  for (uint32_t v = 0; v < 256; ++v) line256[v] = static_cast<uint32_t>(index) << 16 | v;
  const std::string shown = kStyledNames[index - 1];
  std::copy(shown.begin(), shown.end(), name);
  return true;
}
constexpr HColourFlowMaps kStyledMaps{&StyledMapCount, &StyledMap};

// The UI centre: whether it was last told to grey each item.
class GreyedItems : public HObject {
 public:
  GreyedItems() : HObject(nullptr, UI_CENTER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == UI_MAIL_SET_MASKED) greyed[static_cast<int32_t>(r.data)] = r.param != 0;
  }
  std::map<int32_t, bool> greyed;
};

// The shown kind's map decides its invert and base-line items: the
// velocity styles ("V", "VV") and the unnamed ones offer both, "VR" and
// power ("P") grey both, directional power ("dP") offers only the invert.
TEST_F(BPseudoColor, TheShownMapsStyleGreysOrOffersItsKindsInvertAndBaseLineItems) {
  SetColourFlowMaps(&kStyledMaps);
  GreyedItems ui;
  const struct {
    int32_t colourMode, indexMail, invertItem, baseLineItem;
  } kinds[] = {{1, 25010, 53345, 53491}, {2, 25011, 53346, 53491}, {3, 25133, 53562, 53570}, {4, 25138, 53563, 53570}};
  // Per map: invert greyed, base line greyed.
  const std::pair<bool, bool> expected[] = {{false, false}, {false, false}, {true, true}, {true, true},
                                            {false, true},  {false, false}, {false, false}};
  for (const auto& k : kinds) {
    HBCImgParaRec record = image.GetParaRec();
    record.colorMode = k.colourMode;
    image.ApplyParaRec(&record);
    for (int32_t map = 1; map <= StyledMapCount(0, 0); ++map) {
      SCOPED_TRACE(std::to_string(k.colourMode) + " " + kStyledNames[map - 1]);
      // The map before it, then it: each step tells both items afresh.
      Ask(k.indexMail, ParaOp::kSet, map == 1 ? 2 : map - 1);
      ui.greyed.clear();
      Ask(k.indexMail, ParaOp::kSet, map);
      ASSERT_EQ(ui.greyed.count(k.invertItem), 1u);
      ASSERT_EQ(ui.greyed.count(k.baseLineItem), 1u);
      EXPECT_EQ(ui.greyed[k.invertItem], expected[map - 1].first);
      EXPECT_EQ(ui.greyed[k.baseLineItem], expected[map - 1].second);
      EXPECT_EQ(ui.greyed.size(), 2u) << "another kind's items were told";
    }
  }
}

// A stored picture is drawn through the maps it was stored with, whatever
// was chosen live since, and the keys step on from them; the live record
// given back (the review's end) draws the live maps again. A record that
// names no grey map keeps the map in use and then names it.
TEST_F(BPseudoColor, AStoredPictureIsDrawnThroughTheMapsItWasStoredWith) {
  SetSpectrumTints(&kBTints);
  SetColourFlowMaps(&kFlowMaps);
  HBCImgParaRec velocity = image.GetParaRec();
  velocity.colorMode = 1;
  image.ApplyParaRec(&velocity);
  constexpr int32_t kFlowMapMail = 25010, kFlowInvertMail = 24995;
  const auto choose = [&] {
    Ask(HPostProcess::kNumberMail, ParaOp::kSet, 5);
    Ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kSet, 3);
    Ask(HBPseudoColor::kIndexMail, ParaOp::kSet, 2);
    Ask(HBPseudoColor::kSwitchMail, ParaOp::kOn);
    Ask(kFlowMapMail, ParaOp::kSet, 2);
    Ask(kFlowInvertMail, ParaOp::kOff);
  };
  struct Drawn {
    std::array<uint32_t, 256> grey, colour;
    bool operator==(const Drawn&) const = default;
  };
  const auto drawn = [&] {
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(image.GetImgIndex());
    return Drawn{r->grayPalette, r->colourPalette};
  };
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, intptr_t>> liveKeys;  // mail, value set
  } cases[] = {
      {"another grey map", {{HPostProcess::kNumberMail, 11}}},
      {"the stored map edited", {{IMG_MAIL_GRAY_REJECTION, 0}}},
      {"the tint off", {{HBPseudoColor::kSwitchMail, 0}}},
      {"another tint", {{HBPseudoColor::kIndexMail, 3}}},
      {"another colour map", {{kFlowMapMail, 3}}},
      {"the colour map inverted", {{kFlowInvertMail, 1}}},
      {"all of them", {{kFlowMapMail, 1}, {HBPseudoColor::kIndexMail, 0}, {HPostProcess::kNumberMail, 11}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    choose();
    const HBCDispParaRec stored = image.GetDispParaRec();
    const Drawn shown = drawn();
    for (const auto& [mail, value] : c.liveKeys) Ask(mail, ParaOp::kSet, value);
    const HBCDispParaRec live = image.GetDispParaRec();
    const Drawn liveShown = drawn();
    ASSERT_NE(liveShown, shown);
    image.ApplyDispParaRec(stored);
    EXPECT_EQ(drawn(), shown) << "the stored picture is not drawn as it was stored";
    EXPECT_EQ(Ask(HPostProcess::kNumberMail, ParaOp::kQuery), 5);
    EXPECT_EQ(Ask(IMG_MAIL_GRAY_REJECTION, ParaOp::kQuery), 3);
    EXPECT_EQ(Ask(HBPseudoColor::kIndexMail, ParaOp::kQuery), 2);
    EXPECT_EQ(Ask(HBPseudoColor::kSwitchMail, ParaOp::kQuery), 1);
    EXPECT_EQ(Ask(kFlowMapMail, ParaOp::kQuery), 2);
    image.ApplyDispParaRec(live);
    EXPECT_EQ(drawn(), liveShown) << "the live maps are not drawn again";
  }
  // The map key steps on from the stored map, not the live one.
  choose();
  const HBCDispParaRec stored = image.GetDispParaRec();
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 11);
  image.ApplyDispParaRec(stored);
  Ask(HPostProcess::kNumberMail, ParaOp::kStepUp);
  EXPECT_EQ(image.GetDispParaRec().graySelection, 6);
  // A record saved before there were grey maps.
  Ask(HPostProcess::kNumberMail, ParaOp::kSet, 9);
  const Drawn nine = drawn();
  HBCDispParaRec old = image.GetDispParaRec();
  old.graySelection = 0;
  image.ApplyDispParaRec(old);
  EXPECT_EQ(drawn(), nine) << "a record without a map changed the map in use";
  EXPECT_EQ(image.GetDispParaRec().graySelection, 9) << "the record does not name the map shown";
}

// The M trace's tint comes back with its stored record as well.
TEST_F(BPseudoColor, AStoredTraceIsTintedAsItWasStored) {
  SetSpectrumTints(&kBTints);
  HMImg trace(nullptr);
  const auto ask = [&](int32_t mail, uint16_t op, intptr_t data = 0) { return AskTrace(trace, mail, op, data); };
  const auto drawn = DrawnTrace;
  ask(HMPseudoColor::kIndexMail, ParaOp::kSet, 2);
  const HMDispParaRec stored = trace.GetDispParaRec();
  const std::vector<uint32_t> shown = drawn();
  ask(HMPseudoColor::kIndexMail, ParaOp::kSet, 0);
  ASSERT_NE(drawn(), shown);
  trace.ApplyDispParaRec(stored);
  EXPECT_EQ(drawn(), shown) << "the stored trace is not tinted as it was stored";
  EXPECT_EQ(ask(HMPseudoColor::kIndexMail, ParaOp::kQuery), 2);
  EXPECT_EQ(ask(HMPseudoColor::kSwitchMail, ParaOp::kQuery), 1);
}

class AMPseudoColor : public ImageFixture {
 protected:
  static constexpr int32_t kImage = 3867;
  // The anatomical M switch: the strip's values are published while it is
  // on.
  class AMSwitch : public HObject {
   public:
    AMSwitch() : HObject(nullptr, 3898) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 25132) r.result = on ? 1 : 0;
    }
    bool on = true;
  };
  AMPseudoColor() {
    SetSpectrumTints(&kBTints);
    image.SetActive(true);
    TakeLog();
  }
  ~AMPseudoColor() override { SetSpectrumTints(nullptr); }
  intptr_t Ask(int32_t mail, uint16_t op, intptr_t data = 0) {
    HImgParaQuery query{op, mail, data, 0};
    HObject asker;
    asker.SendMail(kImage, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
    return query.result;
  }
  // What the strip's link reads for a value's cell.
  intptr_t Value(int32_t mail) {
    HImgParaValue query{mail, 0, -1};
    HObject asker;
    asker.SendMail(kImage, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&query));
    return query.value;
  }
  static uint32_t Strip(int32_t level) { return HBeImgParam::GetAmColorMap(0)[level]; }
  Log Published() {
    Log out;
    for (const std::string& line : TakeLog())
      if (line.rfind("publish", 0) == 0) out.push_back(line);
    return out;
  }
  AMSwitch amSwitch;
  HAMImg image{nullptr, kImage};
  PublicationLog publications{log, {HAMPseudoColor::kIndexTarget, HAMPseudoColor::kSwitchTarget,
                                    kAMPostProcMode.numberTarget, kAMGrayCurveMails.rejectTarget}};
};

TEST_F(AMPseudoColor, TheStripsMapIsItsGreyMapThroughTheTintWhileItIsOn) {
  EXPECT_EQ(Strip(200), 200 * 0x010101u) << "the straight grey map to start";
  Ask(HAMPseudoColor::kSwitchMail, ParaOp::kOn);
  EXPECT_EQ(Published(), (Log{"publish 2350(65,1)", "publish 2349(65,1)"}));
  EXPECT_EQ(Value(HAMPseudoColor::kSwitchMail), 1);
  EXPECT_EQ(Strip(200), 200u << 16 | 200u << 8) << "the first tint";
  Ask(HAMPseudoColor::kIndexMail, ParaOp::kStepUp);
  EXPECT_EQ(Value(HAMPseudoColor::kIndexMail), 2);
  EXPECT_EQ(Strip(200), 200u << 16 | 100u << 8);
  // The lifting grey map, through the tint.
  Ask(kAMPostProcMode.numberMail, ParaOp::kSet, 1);
  uint8_t lifted[256];
  HMGrayMap::BuildCurve(1, lifted);
  EXPECT_EQ(Strip(64), static_cast<uint32_t>(lifted[64]) << 16 | static_cast<uint32_t>(lifted[64] / 2) << 8);
  Ask(HAMPseudoColor::kSwitchMail, ParaOp::kOff);
  EXPECT_EQ(Strip(64), lifted[64] * 0x010101u) << "grey again, in the map chosen";
  // The B picture's tint is not the strip's: the strip answers nothing for it.
  EXPECT_EQ(Value(HBPseudoColor::kSwitchMail), -1);
  // With anatomical M off, the strip still follows but nothing is told.
  TakeLog();
  amSwitch.on = false;
  Ask(HAMPseudoColor::kSwitchMail, ParaOp::kOn);
  EXPECT_EQ(Published(), Log{});
  EXPECT_EQ(Strip(200) & 0xFF, 0u) << "tinted: no blue";
  EXPECT_GT(Strip(200) >> 16 & 0xFF, 200u) << "through the lifting map";
}

// The Gray Rejection key steps the strip's rejection round its six levels
// (and the remap selector its four tables), the strip drawn through each;
// the curve is made straight by op 12. Each change is told once.
TEST_F(AMPseudoColor, TheRejectionStepsRoundItsLevelsAndTheStripFollows) {
  Ask(kAMGrayCurveMails.curveMail, 12);
  const auto* curve = reinterpret_cast<const uint8_t*>(Value(kAMGrayCurveMails.curveMail));
  ASSERT_NE(curve, nullptr);
  for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(curve[i], i) << "straight";
  EXPECT_EQ(Ask(kAMGrayCurveMails.rejectMail, ParaOp::kMaximum), 5);
  EXPECT_EQ(Ask(kAMGrayCurveMails.rejectMail, ParaOp::kMinimum), 0);
  struct Step {
    int32_t mail;
    uint16_t op;
    intptr_t data;
    int32_t value;
  };
  const Step steps[] = {
      {kAMGrayCurveMails.rejectMail, ParaOp::kStepUp, 1, 1},  {kAMGrayCurveMails.rejectMail, ParaOp::kSet, 5, 5},
      {kAMGrayCurveMails.rejectMail, ParaOp::kStepUp, 1, 0},  {kAMGrayCurveMails.rejectMail, ParaOp::kStepDown, 1, 5},
      {kAMGrayCurveMails.remapMail, ParaOp::kSet, 3, 3},      {kAMGrayCurveMails.remapMail, ParaOp::kStepUp, 1, 0},
      {kAMGrayCurveMails.rejectMail, ParaOp::kSet, 2, 2},
  };
  for (const Step& s : steps) {
    Ask(s.mail, s.op, s.data);
    EXPECT_EQ(Value(s.mail), s.value) << s.mail << " op " << s.op;
  }
  // Level 2: the weakest echoes are gone, the rest pressed towards them.
  for (int32_t level = 1; level <= 21; ++level) EXPECT_EQ(Strip(level), 0u) << level;
  EXPECT_LE(Strip(40) & 0xFF, 28u);
  EXPECT_EQ(Strip(200), 200 * 0x010101u);
  TakeLog();
  Ask(kAMGrayCurveMails.rejectMail, ParaOp::kSet, 2);
  EXPECT_EQ(Published(), Log{}) << "the same level again is no change";
  Ask(kAMGrayCurveMails.rejectMail, ParaOp::kStepDown, 1);
  EXPECT_EQ(Published(), (Log{"publish 2353(65,1)"}));
}

// Remap and reject as every part that shows a grey map computes them.
TEST(GrayMapCompute, RemapAndRejectOfTheEffectiveMap) {
  std::array<uint8_t, 256> identity{};
  for (int32_t i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  struct Row {
    int32_t remap, reject, level, expected;
  };
  const Row rows[] = {
      {0, 0, 0, 0},   {0, 0, 128, 128}, {0, 0, 255, 255},
      {0, 2, 1, 0},   {0, 2, 21, 0},    {0, 2, 22, 1},    {0, 2, 40, 28},  {0, 2, 200, 200},
      {3, 0, 128, static_cast<int32_t>(HGrayMapCompute::RemapCurve(3)[128])},
      {7, 0, 128, 128},  // a selector outside the four curves reads the curve as it is
      {0, 5, 42, 0},  {0, 5, 100, 87},
  };
  for (const Row& r : rows) {
    uint8_t out[256];
    HGrayMapCompute::EffectiveMap(identity.data(), r.remap, r.reject, out);
    EXPECT_EQ(out[r.level], r.expected) << "remap " << r.remap << " reject " << r.reject << " level " << r.level;
  }
  EXPECT_LT(HGrayMapCompute::RemapCurve(3)[128], 128);
}

}  // namespace
