// Body-mark pictures, definitions, libraries, the probe glyph, the control
// and the dock, on the pictograms the build draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "support/StrongerClaims.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HBodyMarkBrowser.h"
#include "zivudid/component/patient/annotation/HBodyMarkInterfaces.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/patient/annotation/HBodyMarkPresetParam.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HPointListPicture.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

namespace fs = std::filesystem;

using Points = std::set<std::pair<int32_t, int32_t>>;

Points PointSet(const HPointList& p) {
  Points s;
  for (int32_t i = 0; i < HPointListPicture::Count(p); ++i) s.insert({HPointListPicture::X(p, i), HPointListPicture::Y(p, i)});
  return s;
}

// A 1-bit BMP of the rows given as strings ('#' set), bottom-up unless
// topDown; palette black then white, or the other way round.
std::string Bitmap(const std::vector<std::string>& rows, bool topDown = false, bool inverted = false) {
  const auto w = static_cast<int32_t>(rows[0].size()), h = static_cast<int32_t>(rows.size());
  const int32_t stride = (w + 31) / 32 * 4;
  std::string b(62 + static_cast<size_t>(stride * h), '\0');
  auto put = [&b](size_t at, uint32_t v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()), 4);
  put(10, 62, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(topDown ? -h : h), 4);
  put(26, 1, 2);
  put(28, 1, 2);
  put(54, inverted ? 0xFFFFFF : 0, 4);
  put(58, inverted ? 0 : 0xFFFFFF, 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool set = (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') != inverted;
      const int32_t fileRow = topDown ? y : h - 1 - y;
      if (set) b[62 + static_cast<size_t>(fileRow * stride + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
  return b;
}

HPointList Parse(const std::string& b) {
  return HPointListPicture::FromBitmap(reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

TEST(PointListPicture, ABitmapGivesItsForegroundPixelsRowByRow) {
  const std::vector<std::string> rows = {"#..#", ".##.", "...#"};
  const Points expected = {{0, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 2}};
  for (const auto& [topDown, inverted] : {std::pair{false, false}, {true, false}, {false, true}}) {
    SCOPED_TRACE(testing::Message() << "top-down " << topDown << " inverted " << inverted);
    const HPointList p = Parse(Bitmap(rows, topDown, inverted));
    ASSERT_TRUE(HPointListPicture::IsValid(p));
    EXPECT_EQ(HPointListPicture::Width(p), 4);
    EXPECT_EQ(HPointListPicture::Height(p), 3);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], -1);
    EXPECT_EQ(PointSet(p), expected);
    // y ascending, x ascending within a row.
    EXPECT_EQ(HPointListPicture::X(p, 0), 0);
    EXPECT_EQ(HPointListPicture::X(p, 1), 3);
    EXPECT_EQ(HPointListPicture::Y(p, 4), 2);
  }
}

TEST(PointListPicture, AnythingButAWholeOneBitPictureIsRefused) {
  const std::string good = Bitmap({"#.", ".#"});
  struct Case {
    const char* name;
    size_t at;
    char value;
  };
  const Case cases[] = {{"24 bits deep", 28, 24}, {"compressed", 30, 1}, {"no width", 18, 0},
                        {"two planes", 26, 2},    {"not BM", 0, 'X'},    {"data past the end", 10, 100}};
  for (const Case& c : cases) {
    std::string b = good;
    b[c.at] = c.value;
    EXPECT_TRUE(Parse(b).empty()) << c.name;
  }
  EXPECT_TRUE(Parse(good.substr(0, good.size() - 1)).empty()) << "rows cut short";
  std::string huge = good;
  huge[19] = 0x7F;  // 32 k pixels wide
  EXPECT_TRUE(Parse(huge).empty());
  // More foreground than a picture may hold.
  const std::vector<std::string> full(80, std::string(80, '#'));
  EXPECT_TRUE(Parse(Bitmap(full)).empty());
}

TEST(PointListPicture, OutsideWordsAreCheckedForSizeAndPlace) {
  HPointList p = HPointListPicture::Make(4, 4, 0, 0, 0);
  HPointListPicture::AddPoint(p, 3, 3);
  EXPECT_TRUE(HPointListPicture::IsValid(p));
  HPointList outside = p;
  outside[8] = 4;
  EXPECT_FALSE(HPointListPicture::IsValid(outside));
  HPointList miscounted = p;
  miscounted[0] = 2;
  EXPECT_FALSE(HPointListPicture::IsValid(miscounted));
  HPointList negative = p;
  negative[0] = -1;
  EXPECT_FALSE(HPointListPicture::IsValid(negative));
}

TEST(PointListTransform, MirroringTwiceFourQuarterTurnsAndAShiftBackGiveThePictureBack) {
  const HPointList& probe = ProbeMarkerPicture();
  ASSERT_EQ(HPointListPicture::Count(probe), 51);
  const HPointList mirrored = HPointListTransform(probe).MirrorX();
  EXPECT_NE(PointSet(mirrored), PointSet(probe));
  EXPECT_EQ(PointSet(HPointListTransform(mirrored).MirrorX()), PointSet(probe));
  const HPointList flipped = HPointSetTool::MirrorUpDown(probe);
  EXPECT_NE(PointSet(flipped), PointSet(probe));
  EXPECT_EQ(PointSet(HPointSetTool::MirrorUpDown(flipped)), PointSet(probe));
  // Shifted there and back: what left the canvas is gone, the rest returns.
  const HPointList right = HPointSetTool::Shift(probe, 3, 0);
  const Points back = PointSet(HPointSetTool::Shift(right, -3, 0));
  const Points all = PointSet(probe);
  EXPECT_TRUE(std::includes(all.begin(), all.end(), back.begin(), back.end()));
  const int32_t width = HPointListPicture::Width(probe);
  for (const auto& [x, y] : all) EXPECT_EQ(back.count({x, y}) == 1, x + 3 < width) << x << "," << y;
  HPointList turned = probe;
  for (int32_t i = 0; i < 4; ++i) turned = HPointListTransform(turned).Rotate(90, 8, 8);
  EXPECT_EQ(PointSet(turned), PointSet(probe));
  // A quarter turn (clockwise on the screen) points the marker down.
  const Points down = PointSet(HPointListTransform(probe).Rotate(90, 8, 8));
  EXPECT_TRUE(down.count({9, 13}) && down.count({6, 11}) && !down.count({13, 9}));
  // The point tool turns the same pixels; on the drawing's tall canvas a
  // corner point turns off it and comes back after the fourth turn.
  EXPECT_EQ(PointSet(HPointSetTool::Rotate(probe, 90, 8, 8)), down);
  EXPECT_EQ(PointSet(HPointSetTool::Rotate(probe, -270, 8, 8)), down);
  HPointList tall = HPointListPicture::Make(56, 70, 1, 255, -1);
  HPointListPicture::AddPoint(tall, 0, 0);
  HPointListPicture::AddPoint(tall, 30, 40);
  HPointList round = HPointSetTool::Rotate(tall, 90, 28, 35);
  EXPECT_EQ(PointSet(round), (Points{{23, 37}, {63, 7}})) << "the corner lies right of the canvas";
  for (int32_t i = 0; i < 3; ++i) round = HPointSetTool::Rotate(round, 90, 28, 35);
  EXPECT_EQ(PointSet(round), PointSet(tall));
}

TEST(PointListTransform, EnlargingMakesBlocks) {
  HPointList p = HPointListPicture::Make(2, 2, 0, 0, 0);
  HPointListPicture::AddPoint(p, 1, 0);
  const HPointList big = HPointListTransform(p).Enlarge(3);
  EXPECT_EQ(HPointListPicture::Width(big), 6);
  EXPECT_EQ(HPointListPicture::Count(big), 9);
  EXPECT_TRUE(PointSet(big).count({5, 2}));
  EXPECT_FALSE(PointSet(big).count({2, 0}));
}

// A drive tree with the pictograms the build drew, and fresh pools.
class BodyMarks : public ::testing::Test {
 protected:
  BodyMarks() {
    const fs::path from = fs::path(HALCYRA_BINARY_DIR) / "root/C/T7/app/bodymark_vet";
    const fs::path to = root.Host("C:\\T7\\app\\bodymark_vet");
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    HEnvironmentConfig::Instance().Reset();
    HBodyMarkLibPool::Destroy();
    HBodyMarkDefPool::Destroy();
  }
  ~BodyMarks() override {
    HBodyMarkLibPool::Destroy();
    HBodyMarkDefPool::Destroy();
  }
  TempRoot root;
  // Body-mark mode runs as the run mode.
  HModeResManager modes{nullptr};
};

TEST_F(BodyMarks, StandardDefinitionsLoadTheirPictogramsAndFallBackToThePlaceholder) {
  HBodyMarkDefPool& pool = HBodyMarkDefPool::Instance();
  ASSERT_EQ(pool.Count(), 18);
  auto* dog = dynamic_cast<HBodyMarkDefStd*>(pool.Find(6));
  ASSERT_NE(dog, nullptr);
  EXPECT_STREQ(dog->PictureFile(), "DOG_1.bmp");
  EXPECT_STREQ(dog->SmallPictureFile(), "DOG_1_Small.bmp");
  EXPECT_EQ(dog->PictureWidth(), 56);
  EXPECT_EQ(dog->PictureHeight(), 70);
  EXPECT_TRUE(HPointListPicture::IsValid(dog->GetPicture()));
  EXPECT_NE(PointSet(dog->GetPicture()), PointSet(BodyMarkPlaceholderPicture()));
  EXPECT_NE(PointSet(dog->GetPicture()), PointSet(pool.Find(3)->GetPicture())) << "the cat is another picture";
  int16_t x = 0, y = 0;
  dog->ProbePosition(x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(int16_t{28}, int16_t{35}));
  EXPECT_EQ(dog->Angle(), 6);
  // Without the file the placeholder stands in.
  fs::remove(root.Host("C:\\T7\\app\\bodymark_vet\\CAT_2.bmp"));
  EXPECT_EQ(PointSet(pool.Find(4)->GetPicture()), PointSet(BodyMarkPlaceholderPicture()));
  EXPECT_TRUE(HPointListPicture::IsValid(BodyMarkPlaceholderPicture()));
}

TEST_F(BodyMarks, AFreshSystemListsTheSixStandardLibrariesThenTheUserOne) {
  std::vector<int32_t> ids;
  HBodyMarkLibList all = HBodyMarkLibList::ForExam(3, false);
  for (int32_t i = 0; i < all.Count(); ++i) ids.push_back(all.At(i)->Id());
  EXPECT_EQ(ids, (std::vector<int32_t>{1006, 1007, 1008, 1009, 1011, 1014, 2000}));
  EXPECT_EQ(HBodyMarkLibList::ForExam(3, true).Count(), 6) << "the empty user library is left out";
  HBodyMarkLibDef* abdomen = HBodyMarkLibPool::Instance().Find(1006);
  ASSERT_EQ(abdomen->RefCount(), 18);
  EXPECT_EQ(abdomen->VisibleCount(), 18);
  int16_t x = 0, y = 0;
  abdomen->RefPosition(6, x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(int16_t{20}, int16_t{27}));
  // A standard library keeps the centred place even when told another.
  abdomen->AddDefAt(HBodyMarkDefPool::Instance().Find(6), 3, 4, 9, 0);
  abdomen->RefPosition(6, x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(int16_t{20}, int16_t{27}));
  EXPECT_EQ(abdomen->RefAngle(6), 9);
}

TEST_F(BodyMarks, CustomIdsStartAt10002AndStopBeforeTheLastWord) {
  HBodyMarkDefPool& pool = HBodyMarkDefPool::Instance();
  EXPECT_EQ(pool.NextCustomId(), 10002);
  const HPointList picture = HPointListPicture::Make(56, 70, 0, 0, 0);
  pool.Add(std::make_unique<HBodyMarkDefCustom>(10005, true, 1, 2, 3, picture, "Liver"));
  EXPECT_EQ(pool.NextCustomId(), 10006);
  EXPECT_EQ(pool.FindCustomIdByName("Liver"), 10005);
  EXPECT_EQ(pool.FindCustomIdByName("liver"), -1);
  EXPECT_EQ(pool.FindCustomIdByName("DOG_1.bmp"), -1) << "standard definitions have no name";
  pool.Add(std::make_unique<HBodyMarkDefCustom>(32766, true, 1, 2, 3, picture, nullptr));
  EXPECT_EQ(pool.NextCustomId(), -1) << "no id is left";
  // A nameless one gets a unique name of at most 64 characters.
  const char* made = pool.Find(32766)->Name();
  ASSERT_NE(made, nullptr);
  EXPECT_LE(std::string(made).size(), 64u);
  EXPECT_NE(std::string(made), HBodyMarkDefCustom(10010, false, 0, 0, 0, picture, "").Name());
}

TEST_F(BodyMarks, CategoriesNameTheirLibraryAndOnesTheStandardSetLacksShowTheAbdominalOne) {
  struct Case {
    int32_t category, library, shown;
  };
  const Case cases[] = {{0, 1006, 1006}, {1, 1009, 1009}, {3, 1007, 1007}, {5, 1010, 1006},
                        {6, 1012, 1006}, {7, 1006, 1006}, {9, 1015, 1006}, {-1, 1006, 1006}};
  HBodyMarkLibPool& pool = HBodyMarkLibPool::Instance();
  for (const Case& c : cases) {
    EXPECT_EQ(BodyMarkLibraryOfCategory(c.category), c.library) << c.category;
    ASSERT_NE(pool.FindShown(c.library), nullptr) << c.library;
    EXPECT_EQ(pool.FindShown(c.library)->Id(), c.shown) << c.library;
  }
  EXPECT_TRUE(IsBodyMarkLibraryAvailable(1010));
  EXPECT_FALSE(IsBodyMarkLibraryAvailable(1013));
  EXPECT_FALSE(IsBodyMarkLibraryAvailable(1016));
}

TEST_F(BodyMarks, TheExamMapReusesAnExamModesEntry) {
  HBodyMarkLibPool& pool = HBodyMarkLibPool::Instance();
  HBodyMarkLibDef* seven = pool.GetOrCreateExamLib(6, "Mine", 6);
  ASSERT_EQ(seven->Id(), 7);
  EXPECT_EQ(seven->GetName(), "Mine");
  seven->AddDef(HBodyMarkDefPool::Instance().Find(6), -1, true);
  pool.SetExamLib(7, 6);
  pool.SetExamLib(7, 6);
  EXPECT_EQ(pool.ExamLibId(6), 7);
  EXPECT_EQ(HBodyMarkLibList::ForExam(6, false).At(0), seven) << "the exam mode's own library comes first";
  std::unique_ptr<HBodyMarkLibDef> gone = pool.Remove(seven);
  EXPECT_EQ(gone.get(), seven);
  EXPECT_EQ(pool.ExamLibId(6), 0);
  HBodyMarkLibList list = HBodyMarkLibList::ForExam(6, false);
  EXPECT_EQ(list.Count(), 7);
  pool.GetOrCreateDefaultLib(9, -1);
  pool.SetExamLib(9, 6);
  EXPECT_EQ(pool.ExamLibId(6), 9);
  // A recorded library that is gone gives a null first entry, which First skips.
  auto nine = pool.Remove(pool.Find(9));
  pool.SetExamLib(9, 6);
  HBodyMarkLibList stale = HBodyMarkLibList::ForExam(6, false);
  EXPECT_EQ(stale.At(0), nullptr);
  EXPECT_EQ(stale.First()->Id(), 1006);
  // A cursor past the end comes back to the first entry.
  while (stale.Next()) {
  }
  EXPECT_EQ(stale.Current(), nullptr);
}

TEST_F(BodyMarks, TheProbeGlyphTurnsInStepsOf15Degrees) {
  const HBodyMarkProbeGlyph zero = HBodyMarkProbeGlyph::Create(0);
  EXPECT_EQ(PointSet(zero.Picture()), PointSet(ProbeMarkerPicture()));
  EXPECT_EQ(PointSet(HBodyMarkProbeGlyph::Create(24).Picture()), PointSet(zero.Picture()));
  EXPECT_EQ(HBodyMarkProbeGlyph::Create(-1).Direction(), 23);
  EXPECT_EQ(PointSet(HBodyMarkProbeGlyph::Create(6).Picture()),
            PointSet(HPointListTransform(ProbeMarkerPicture()).Rotate(90, 8, 8)));
  EXPECT_EQ(PointSet(HBodyMarkProbeGlyph::Create(6).SourcePicture()), PointSet(ProbeMarkerPicture()))
      << "without the folder's picture the built-in one is turned";
  const HBodyMarkProbeGlyph large = HBodyMarkProbeGlyph::CreateLarge(0);
  EXPECT_EQ(HPointListPicture::Width(large.Picture()), 64);
  EXPECT_EQ(HPointListPicture::Count(large.Picture()), 51 * 16);
}

TEST_F(BodyMarks, TheControlShowsItsPictogramAndTurnsItsMarkerWithTheEncoder) {
  HBodyMarkDef* dog = HBodyMarkDefPool::Instance().Find(6);
  HBodyMarkCtrl mark(nullptr, 2641, 100, 200, 1006, dog);
  EXPECT_EQ(mark.GetPicture()->GetPointCount(), dog->PicturePointCount());
  ASSERT_TRUE(mark.HasProbe());
  int32_t x = 0, y = 0;
  mark.GetProbePosition(x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(120, 227)) << "the library's place for the marker";
  EXPECT_EQ(mark.GetProbeDirection(), 6);
  struct Turn {
    uint16_t param;
    intptr_t steps;
    int32_t direction;
  };
  // Three steps one way, then back through 0, then a whole turn.
  for (const Turn& t : {Turn{2, 3, 9}, Turn{3, 10, 23}, Turn{2, 1, 0}, Turn{2, 24, 0}}) {
    HMessage knob(nullptr, 0, INPUT_MAIL_KNOB_STEP, t.param, t.steps);
    mark.OnMail(knob);
    EXPECT_EQ(mark.GetProbeDirection(), t.direction);
  }
  EXPECT_EQ(mark.GetProbe()->GetPointCount(), 51) << "direction 0 is the marker as drawn";
  // A marker position from the touch panel: x high, y low.
  HMessage at(nullptr, 0, BODYMARK_MAIL_MARKER_AT, 0, (5 << 16) | 7);
  mark.OnMail(at);
  mark.GetProbePosition(x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(105, 207));
}

// What a converter gives for a value, released.
std::string TextOf(const HParamToStr& c, intptr_t value) {
  char* text = c.ToText(value);
  std::string out = text ? text : "<none>";
  delete[] text;
  return out;
}

TEST_F(BodyMarks, TheConvertersPrintTheirValuesAsTheKeysShowThem) {
  // A language whose words differ from the source texts.
  static const char kWords[] = "On\0Ein\0Off\0Aus\0Mid\0Mittel\0English\0Englisch\0Chinese#02\0Chinesisch";
  LoadDictionary(kWords, sizeof kWords);
  const HAnnotationConverters& c = InstallAnnotationConverters();
  EXPECT_EQ(&InstallAnnotationConverters(), &c) << "made once";
  HBoolToStrWithValue shown("On", "Off");
  HBoolToStrWithValue hidden("On", "Off");
  shown.SetValue(true);
  HLibPageToStr fresh, second, long1;
  second.SetPage(2, 5);
  long1.SetPage(1000, 1000);
  HSizeToStr big(2), wrapped(4);
  HSizeToStr stepped(2);
  stepped.Step();
  const char* arrow = "Big";
  const HBodyMarkLibDef* abdomen = HBodyMarkLibPool::Instance().Find(1006);
  ASSERT_NE(abdomen, nullptr);
  // The current exam's menu libraries: the exam's standard one first.
  const HCommentLibDef* menuFirst = HCommentLibDefPool::GetInstance().GetLibraryForExamMode(0);
  ASSERT_NE(menuFirst, nullptr);
  struct Case {
    const HParamToStr* converter;
    intptr_t value;
    std::string text;
  };
  for (const Case& k : {
           Case{&c.libraryId, 0, ""},
           Case{&c.libraryId, 1006, abdomen->GetName()},
           Case{&c.libraryId, 4321, ""},       // names no library
           Case{&c.commentLibraryName, 0, menuFirst->GetName()},
           Case{&c.commentLibraryName, 64, ""},  // past the list's end
           Case{&c.commentLibraryName, -1, ""},
           Case{&fresh, 0, "(0/0)"},
           Case{&second, 77, "(2/5)"},         // the value is not used
           Case{&long1, 0, "(1000/100"},       // cut at nine characters
           Case{&shown, 0, "Ein"},
           Case{&hidden, 1, "Aus"},
           Case{&c.commentSwitch, 1, "Aus"},   // set: the key hides the comments
           Case{&c.commentSwitch, 0, "Ein"},
           Case{&c.commentEnglish, 1, "Englisch"},
           Case{&c.commentEnglish, 0, "Chinesisch"},
           Case{&c.commentFontSize, 0, "Mittel"},
           Case{&big, 0, "Big"},
           Case{&wrapped, 0, "Mittel"},
           Case{&stepped, 0, "Small"},         // round after Big
           Case{&c.arrowSize, reinterpret_cast<intptr_t>(arrow), "Big"},
           Case{&c.arrowSize, 0, "<none>"},
           Case{&c.commentText, reinterpret_cast<intptr_t>("Mid"), "Mid"},  // not translated
       })
    EXPECT_EQ(TextOf(*k.converter, k.value), k.text) << k.text;
  UnloadLanguage();
}

// The marker carried over its 56 x 70 mark at (100, 200).
TEST(BodyMarkProbeDrag, TheMarkerStaysInsideItsMarkAndAPushBelowHandsThePointerOn) {
  const HRect mark(100, 200, 156, 270);
  struct Case {
    HRect probe;
    int32_t dx, dy, mx, my;
    bool toBrowser;
  };
  const HRect small(120, 227, 136, 243);
  for (const Case& c : {
           Case{small, 5, -3, 5, -3, false},
           Case{small, -30, 0, -20, 0, false},          // stops at the left edge
           Case{small, 40, 0, 20, 0, false},            // and at the right one
           Case{small, 0, -40, 0, -27, false},          // and at the top
           Case{small, 0, 37, 0, 37, false},            // 10 below the bottom
           Case{small, 0, 38, 0, 27, true},             // 11: back to the bottom, the pointer goes on
           Case{HRect(100, 227, 156, 243), 5, 2, 0, 2, false},  // as wide as the mark: no sideways step
           Case{HRect(120, 200, 136, 270), 3, 5, 3, 0, false},  // as high: no step up or down
       }) {
    int32_t mx = -99, my = -99;
    EXPECT_EQ(HBodyMarkProbeCtrl::ClampDrag(c.probe, mark, c.dx, c.dy, mx, my), c.toBrowser) << c.dx << "," << c.dy;
    EXPECT_EQ(std::pair(mx, my), std::pair(c.mx, c.my)) << c.dx << "," << c.dy;
  }
}

TEST_F(BodyMarks, AMarkWithoutProbeNeverEdits) {
  HPointList picture = HPointListPicture::Make(56, 70, 0, 0, 0);
  HPointListPicture::AddPoint(picture, 1, 1);
  HBodyMarkDefPool::Instance().Add(std::make_unique<HBodyMarkDefCustom>(10002, false, 0, 0, 0, picture, "Flat"));
  HBodyMarkCtrl mark(nullptr, 2641, 0, 0, 2000, HBodyMarkDefPool::Instance().Find(10002));
  EXPECT_FALSE(mark.HasProbe());
  mark.BeginEdit(false);
  EXPECT_EQ(mark.GetStateId(), 0);
  EXPECT_EQ(mark.GetProbeDirection(), 0);
}

TEST_F(BodyMarks, TheDockNumbersItsMarksAndKeepsTheirPlaceInTheCreationOrder) {
  HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  HBodyMarkDock* dock = layer.GetDock(0);
  ASSERT_NE(dock, nullptr);
  HBodyMarkCtrl* first = dock->PlaceMark(0, 1006, 6);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetObjectId(), 2641);
  EXPECT_EQ(first->GetX() - dock->GetX(), 30) << "slot 0's default place";
  EXPECT_EQ(first->GetY() - dock->GetY(), 480 - 80);
  HBodyMarkCtrl* second = dock->PlaceMark(1, 1006, 3);
  EXPECT_EQ(second->GetObjectId(), 2642);
  EXPECT_EQ(second->GetX() - dock->GetX(), 640 / 2 + 30);
  // A replacement takes the old mark's place in the order.
  HBodyMarkCtrl* replaced = dock->PlaceMark(0, 1006, 7);
  EXPECT_EQ(replaced->GetObjectId(), 2643);
  EXPECT_EQ(layer.CreationOrder(), (std::vector<int32_t>{2643, 2642}));
  EXPECT_EQ(dock->Record(0).id, 7);
  EXPECT_EQ(dock->Record(0).direction, 6);
  EXPECT_EQ(dock->Record(0).libraryId, 1006);
  // Stale ids at the end are dropped until a mark is found.
  layer.CreationOrder().push_back(2999);
  EXPECT_TRUE(layer.DeleteLastMark());
  EXPECT_EQ(dock->GetMark(1), nullptr);
  EXPECT_EQ(dock->Record(1).id, -1) << "the slot is reported empty";
  EXPECT_TRUE(layer.ClearIfAny());
  EXPECT_EQ(layer.MarkCount(), 0);
  EXPECT_FALSE(layer.ClearIfAny());
  EXPECT_FALSE(layer.DeleteLastMark());
}

// Through the mail front, Clear takes the newest mark per press and lets the
// key go on once none is left; with the marks hidden it takes the key and
// nothing goes; Clear All takes every mark and goes on; the exam's end
// takes every mark.
TEST_F(BodyMarks, TheMailFrontsClearTakesOneMarkPerPressNewestFirst) {
  HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
  HBodyMarkLayerMng front(nullptr, 0, &layer);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  HBodyMarkDock* dock = layer.GetDock(0);
  ASSERT_NE(dock, nullptr);
  auto mail = [&](int32_t id) {
    HMessage m(nullptr, 0, id, 0, 0);
    front.OnMail(m);
    return IsHandled(m);
  };
  auto lay = [&] {
    ASSERT_NE(dock->PlaceMark(0, 1006, 6), nullptr);
    ASSERT_NE(dock->PlaceMark(1, 1006, 3), nullptr);
  };
  lay();
  EXPECT_TRUE(mail(COMMENT_MAIL_CLEAR));
  EXPECT_EQ(dock->GetMark(1), nullptr) << "the newest goes first";
  ASSERT_NE(dock->GetMark(0), nullptr);
  EXPECT_TRUE(mail(COMMENT_MAIL_CLEAR));
  EXPECT_EQ(layer.MarkCount(), 0);
  EXPECT_FALSE(mail(COMMENT_MAIL_CLEAR)) << "nothing left: the key goes on";

  lay();
  layer.ToggleShown();
  ASSERT_FALSE(layer.MarksShown());
  EXPECT_TRUE(mail(COMMENT_MAIL_CLEAR)) << "hidden marks keep the key";
  EXPECT_EQ(layer.MarkCount(), 2) << "and stay";
  layer.ToggleShown();

  EXPECT_FALSE(mail(COMMENT_MAIL_CLEAR_ALL));
  EXPECT_EQ(layer.MarkCount(), 0);
  lay();
  EXPECT_FALSE(mail(COMMENT_MAIL_EXAM_CLOSING));
  EXPECT_EQ(layer.MarkCount(), 0) << "the exam's end takes them all";
  EXPECT_TRUE(layer.CreationOrder().empty());
}

// With a dock over each image area, body-mark mode lays its mark in the
// dock of the area being worked on, and the first dock when none is known.
TEST_F(BodyMarks, TheMarkGoesIntoTheDockOfTheAreaBeingWorkedOn) {
  struct AreaLayer : HBodyMarkLayer {
    AreaLayer() : HBodyMarkLayer(nullptr, 0, nullptr, 0) {}
    int32_t ActiveAreaId() const override { return active; }
    int32_t active = -1;
  } layer;
  HMultiEncResManager knobs(nullptr, 11);
  layer.Relayout({{3001, HRect(0, 60, 400, 540)}, {3002, HRect(400, 60, 800, 540)}});
  ASSERT_EQ(layer.DockCount(), 2);
  for (const int32_t active : {3002, 3001, -1}) {
    layer.ClearAll();
    layer.active = active;
    layer.Toggle();
    layer.Toggle();
    const int32_t expected = active == 3002 ? 1 : 0;
    EXPECT_NE(layer.GetDock(expected)->GetMark(0), nullptr) << active;
    EXPECT_EQ(layer.GetDock(1 - expected)->MarkCount(), 0) << active;
  }
}

// A dragged picture may be dropped wholly inside the dock while a slot is
// free, or on a mark it then replaces (which keeps its place); dropped, it
// lays its mark where it lies, pushed back inside the dock.
TEST_F(BodyMarks, ADroppedPictureTakesAFreeSlotWhereItLiesOrReplacesTheMarkUnderIt) {
  HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  HBodyMarkDock* dock = layer.GetDock(0);
  ASSERT_NE(dock, nullptr);
  auto drag = [](int32_t id, const HRect& r) {
    HBodyMarkDrag d;
    d.bodyMarkId = id;
    d.libraryId = 1006;
    d.rect = r;
    return d;
  };
  struct Over {
    HRect at;
    bool accepted;
  };
  for (const Over& o : {Over{HRect(200, 100, 232, 140), true}, Over{HRect(780, 100, 812, 140), false},
                        Over{HRect(100, 100, 132, 140), false}, Over{HRect(300, 520, 332, 560), false}}) {
    EXPECT_EQ(dock->DragOver(o.at), o.accepted) << o.at.left << "," << o.at.top;
    EXPECT_EQ(dock->DropHighlightShown(), o.accepted);
  }
  EXPECT_FALSE(dock->Drop(drag(3, HRect(780, 100, 812, 140)))) << "sticking out of the dock";
  ASSERT_TRUE(dock->Drop(drag(3, HRect(200, 100, 232, 140))));
  EXPECT_FALSE(dock->DropHighlightShown());
  HBodyMarkCtrl* first = dock->GetMark(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->BodyMarkId(), 3);
  EXPECT_EQ(first->GetX(), 200);
  EXPECT_EQ(first->GetY(), 100);
  // The second goes into the other slot; near the dock's corner the mark,
  // larger than the picture, is pushed back inside.
  ASSERT_TRUE(dock->Drop(drag(4, HRect(760, 495, 792, 535))));
  ASSERT_NE(dock->GetMark(1), nullptr);
  EXPECT_EQ(dock->GetMark(1)->GetX(), 800 - 56);
  EXPECT_EQ(dock->GetMark(1)->GetY(), 540 - 70);
  // Full: only a picture over a mark may be dropped, and it replaces it
  // where it stood.
  EXPECT_FALSE(dock->DragOver(HRect(400, 200, 432, 240)));
  EXPECT_FALSE(dock->Drop(drag(5, HRect(400, 200, 432, 240))));
  EXPECT_TRUE(dock->DragOver(HRect(205, 110, 237, 150)));
  EXPECT_TRUE(dock->GetMark(0)->HighlightShown()) << "the mark it would replace is framed";
  EXPECT_FALSE(dock->GetMark(1)->HighlightShown());
  EXPECT_FALSE(dock->DragOver(HRect(400, 200, 432, 240)));
  EXPECT_FALSE(dock->GetMark(0)->HighlightShown()) << "and no longer once the picture leaves it";
  EXPECT_TRUE(dock->DragOver(HRect(205, 110, 237, 150)));
  ASSERT_TRUE(dock->Drop(drag(5, HRect(205, 110, 237, 150))));
  EXPECT_EQ(dock->GetMark(0)->BodyMarkId(), 5);
  EXPECT_EQ(dock->GetMark(0)->GetX(), 200);
  EXPECT_EQ(dock->GetMark(0)->GetY(), 100);
  EXPECT_EQ(dock->Record(0).id, 5) << "the slot is reported";
}

TEST_F(BodyMarks, TurningOnLaysTheDogAndEditsItsMarker) {
  // The encoder's resource manager, which an editing mark applies to.
  HMultiEncResManager knobs(nullptr, 11);
  HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  layer.Toggle();
  ASSERT_TRUE(layer.IsActive());
  HBodyMarkCtrl* mark = layer.GetDock(0)->GetMark(0);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->BodyMarkId(), HBodyMarkLayer::kDefaultBodyMark);
  EXPECT_EQ(mark->GetStateId(), 2) << "editing the probe marker";
  // The turned knob reaches the mark through its manager.
  HMessage knob(nullptr, 11, INPUT_MAIL_KNOB_STEP, 2, 3);
  knobs.OnMail(knob);
  EXPECT_EQ(mark->GetProbeDirection(), 9);
  layer.Toggle();
  EXPECT_FALSE(layer.IsActive());
  EXPECT_EQ(mark->GetStateId(), 0);
  // The exam mode's own library names the mark to start with.
  HBodyMarkLibPool::Instance().GetOrCreateExamLib(4, "Feline", 3)->AddDef(HBodyMarkDefPool::Instance().Find(3), -1, true);
  layer.ClearAll();
  layer.SetExamMode(4);
  layer.Toggle();
  ASSERT_NE(layer.GetDock(0)->GetMark(0), nullptr);
  EXPECT_EQ(layer.GetDock(0)->GetMark(0)->BodyMarkId(), 3);
  EXPECT_EQ(layer.GetDock(0)->GetMark(0)->LibraryId(), 5);
}

// The multifunction control's press (published select mail) puts the
// edited marker down as a click does; the marker hears it before the
// browser's thumbnails, which subscribed earlier, and only while carried.
TEST_F(BodyMarks, TheSelectPressPutsTheEditedMarkerDownAndIsLeftToOthersOtherwise) {
  HMultiEncResManager knobs(nullptr, 11);
  HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  struct Earlier : HObject {
    Earlier() { SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER); }
    void OnMail(HMessage& m) override { heard += m.mailId == INPUT_MAIL_SELECT; }
    int32_t heard = 0;
  } earlier;
  layer.Toggle();
  HBodyMarkCtrl* mark = layer.GetDock(0)->GetMark(0);
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->GetStateId(), 2);
  ASSERT_TRUE(mark->GetProbe()->IsDragging());
  HObject panel;
  panel.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  EXPECT_EQ(mark->GetStateId(), 0) << "put down";
  EXPECT_FALSE(mark->GetProbe()->IsDragging());
  EXPECT_EQ(earlier.heard, 0) << "the marker took the press";
  panel.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  EXPECT_EQ(earlier.heard, 1) << "put down, it leaves the press to others";
}

// A finger on the mark: a touch ends the marker's editing, the next one
// carries the mark, and lifting the finger puts it down.
TEST_F(BodyMarks, ATouchCarriesTheMarkAndLiftingTheFingerPutsItDown) {
  HMultiEncResManager knobs(nullptr, 11);
  HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  layer.Toggle();
  HBodyMarkCtrl* mark = layer.GetDock(0)->GetMark(0);
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->GetStateId(), 2);
  HMessage touch(nullptr, 0, 0, 0, 0);
  mark->OnTouchDown(touch);
  EXPECT_TRUE(mark->TouchPressed());
  EXPECT_EQ(mark->GetStateId(), 0) << "editing ends";
  mark->OnTouchDown(touch);
  EXPECT_EQ(mark->GetStateId(), 3) << "carried";
  mark->OnPointerUp(touch);
  EXPECT_EQ(mark->GetStateId(), 0) << "put down";
  HMessage click(nullptr, 0, 0, 0, 0);
  mark->OnLButtonDown(click);
  EXPECT_FALSE(mark->TouchPressed());
  EXPECT_EQ(mark->GetStateId(), 1) << "the pointer selects it as before";
}

// The browser's pages of nine: how many, which thumbnail a point hits, and
// where the encoder's walk lands, for libraries of 18, 10 and 9 marks.
TEST_F(BodyMarks, TheBrowserPagesNineMarksAndTheEncoderWalksAcrossPages) {
  HBodyMarkDefPool& defs = HBodyMarkDefPool::Instance();
  struct Walk {
    int32_t page, item;
    bool forward;
    int32_t steps, wantPage, wantItem;
  };
  struct Case {
    int32_t marks, pages, lastOnLastPage;
    std::vector<Walk> walks;
  };
  const Case cases[] = {
      // The last page of 18 is full; from beside the thumbnails a backward
      // step starts at the page's last one; past either end stops there.
      {18, 2, 8, {{1, -1, false, 1, 1, 8}, {0, 3, false, 9, 0, 0}, {1, 2, true, 40, 1, 8}}},
      // One step on from the ninth of 10 turns the page onto its only one.
      {10, 2, 0, {{0, 8, true, 1, 1, 0}, {1, -1, false, 1, 1, 0}, {1, 0, false, 1, 0, 8}}},
      {9, 1, 8, {{0, -1, true, 3, 0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marks);
    HBodyMarkLibDefStd library(1900, "Test");
    for (int32_t i = 0; i < c.marks; ++i) library.AddDef(defs.At(i % defs.Count()), -1, true);
    HBodyMarkBrowser browser(nullptr, BODYMARK_BROWSER_ID, &library, -1, false);
    EXPECT_EQ(browser.PageCount(), c.pages);
    // With one page there are no page buttons to show.
    EXPECT_EQ(browser.PageButton(true) != nullptr, c.pages > 1);
    browser.Layout(&library, c.pages - 1, -1);
    EXPECT_EQ(browser.CurrentPage(), c.pages - 1);
    for (int32_t i = 0; i < HBodyMarkBrowser::kPerPage; ++i) {
      const int32_t x = HBodyMarkBrowser::kX + HBodyMarkBrowser::kFirstItemX + 62 * i + 28;
      EXPECT_EQ(browser.HitItem(x, HBodyMarkBrowser::kY + 20), i <= c.lastOnLastPage ? i : -1) << i;
    }
    EXPECT_EQ(browser.HitItem(HBodyMarkBrowser::kX + 10, HBodyMarkBrowser::kY + 20), -1) << "the page button";
    for (const Walk& w : c.walks) {
      int32_t page = w.page, item = w.item;
      browser.Step(page, item, w.forward, w.steps);
      EXPECT_EQ(std::pair(page, item), std::pair(w.wantPage, w.wantItem)) << w.page << "/" << w.item;
    }
    // A page asked beyond the last is the last.
    browser.Layout(&library, 7, -1);
    EXPECT_EQ(browser.CurrentPage(), c.pages - 1);
  }
  HBodyMarkLibDefStd empty(1901, "Empty");
  HBodyMarkBrowser none(nullptr, BODYMARK_BROWSER_ID, &empty, -1, false);
  EXPECT_EQ(none.PageCount(), 0);
  EXPECT_EQ(none.HitItem(HBodyMarkBrowser::kX + 70, HBodyMarkBrowser::kY + 20), -1);
  EXPECT_EQ(none.HelpText(), "");
}

// The application as the layer asks it: one exam mode and its category.
class ExamModeParam : public HBodyMarkPresetParamInterface {
 public:
  int32_t exam = 0, category = 0;
  void Init() override {}
  int32_t GetCurrentExamMode() override { return exam; }
  int32_t GetExamCategory(int32_t asked) override { return asked == exam ? category : -1; }
  int32_t GetPresetLibraryOffset() override { return -1; }
  void GetExamModeList(intptr_t) override {}
  void SendExamModeCommand(int16_t) override {}
  bool IsInImageArea(HBodyMarkPoint) override { return true; }
};

// Turned on, the layer lays the mark from the library of the exam mode the
// image is shown under: the exam mode's own library when it has a default
// mark, else the standard library of its category, else the abdominal one.
TEST_F(BodyMarks, TheFirstMarkComesFromTheCurrentExamModesLibrary) {
  struct Case {
    int32_t exam, category, library, mark;
  };
  const Case cases[] = {
      {1, 3, 1007, HBodyMarkLayer::kDefaultBodyMark},  // cardiac
      {2, 2, 1008, HBodyMarkLayer::kDefaultBodyMark},  // gynecological
      {6, 5, 1006, HBodyMarkLayer::kDefaultBodyMark},  // a library the standard set lacks
      {18, 7, 1006, HBodyMarkLayer::kDefaultBodyMark}, // a category without a library
      {4, 1, 5, 3},                                    // its own library, whose default is the cat
  };
  HBodyMarkLibPool::Instance().GetOrCreateExamLib(4, "Feline", 3)->AddDef(HBodyMarkDefPool::Instance().Find(3), -1, true);
  HMultiEncResManager knobs(nullptr, 11);
  ExamModeParam param;
  HBodyMarkPresetParamInterface* before = BodyMarkConfig().param;
  BodyMarkConfig().param = &param;
  HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  for (const Case& c : cases) {
    param.exam = c.exam;
    param.category = c.category;
    layer.ClearAll();
    layer.Toggle();
    HBodyMarkCtrl* mark = layer.GetDock(0)->GetMark(0);
    ASSERT_NE(mark, nullptr) << c.exam;
    EXPECT_EQ(layer.GetExamMode(), c.exam);
    EXPECT_EQ(mark->LibraryId(), c.library) << c.exam;
    EXPECT_EQ(mark->BodyMarkId(), c.mark) << c.exam;
    layer.Toggle();
  }
  BodyMarkConfig().param = before;
}

// Only the categories the system offers count: a standard library of
// another one does not, and a mark held only by such libraries or by the
// user's own is not offered.
std::vector<int32_t> OnlyCardiac() { return {3}; }

TEST_F(BodyMarks, OnlyOfferedCategoriesMakeLibrariesAndMarksAvailable) {
  HBodyMarkDefPool& defs = HBodyMarkDefPool::Instance();
  defs.Add(std::make_unique<HBodyMarkDefCustom>(10002, true, 0, 0, 0, HPointListPicture::Make(56, 70, 0, 0, 0), "Paw"));
  HBodyMarkLibPool::Instance().Find(HBodyMarkLibPool::kUserLibraryId)->AddDef(defs.Find(10002), -1, true);
  EXPECT_TRUE(IsBodyMarkDefinitionAvailable(defs.Find(6)));
  EXPECT_FALSE(IsBodyMarkDefinitionAvailable(defs.Find(10002))) << "only in the user's library";
  EXPECT_FALSE(IsBodyMarkDefinitionAvailable(nullptr));
  SetBodyMarkCategorySource(&OnlyCardiac);
  EXPECT_TRUE(IsBodyMarkLibraryAvailable(1007));
  EXPECT_FALSE(IsBodyMarkLibraryAvailable(1006));
  EXPECT_TRUE(IsBodyMarkDefinitionAvailable(defs.Find(6))) << "the cardiac library holds it";
  HBodyMarkLibPool::Instance().Find(1007)->RemoveDef(defs.Find(6));
  EXPECT_FALSE(IsBodyMarkDefinitionAvailable(defs.Find(6))) << "only libraries not offered hold it";
  SetBodyMarkCategorySource(nullptr);
  EXPECT_TRUE(IsBodyMarkLibraryAvailable(1006)) << "without a source all ten categories count";
}

TEST(BodyMarkPositions, DefaultsFollowTheLayoutKeyAndSlot) {
  struct Case {
    int32_t key, slot, x, y;
  };
  const Case cases[] = {{0, 0, 30, 400},  {12, 0, 30, 160},  {13, 0, 30, 80},   {2, 1, 554, 400},
                        {16, 1, 554, 160}, {21, 1, 554, 80}, {-1, 1, 350, 400}, {4, 1, 350, 400},
                        {5, 2, 0, 0}};
  for (const Case& c : cases) {
    int32_t x = -5, y = -5;
    HBodyMarkPosiMng::DefaultPosition(c.key, c.slot, 640, 480, x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(c.x, c.y)) << "key " << c.key << " slot " << c.slot;
  }
}

TEST(BodyMarkRecords, EncodedLittleEndianAndCheckedOnTheWayBack) {
  BodyMarkRecord r;
  r.id = 10003;
  r.probeX = 20;
  r.probeY = -3;
  r.direction = 9;
  r.libraryId = 2000;
  r.name = std::string(80, 'n');
  uint8_t block[BodyMarkRecord::kBlockBytes];
  r.Encode(block);
  EXPECT_EQ(block[0], 0x13);
  EXPECT_EQ(block[1], 0x27);
  EXPECT_EQ(block[8], 0xFD);
  EXPECT_EQ(block[11], 0xFF);
  EXPECT_EQ(block[20 + 63], 0) << "the name is cut to 63 characters";
  BodyMarkRecord back;
  ASSERT_TRUE(back.Decode(block));
  EXPECT_EQ(back.id, 10003);
  EXPECT_EQ(back.probeY, -3);
  EXPECT_EQ(back.name, std::string(63, 'n'));
  uint8_t hostile[BodyMarkRecord::kBlockBytes];
  std::copy(std::begin(block), std::end(block), hostile);
  hostile[12] = 99;
  EXPECT_FALSE(BodyMarkRecord().Decode(hostile)) << "direction 99";
  std::copy(std::begin(block), std::end(block), hostile);
  std::fill(hostile + 20, hostile + 84, 'x');
  EXPECT_FALSE(BodyMarkRecord().Decode(hostile)) << "a name without its end";
  EXPECT_TRUE(BodyMarkRecord().IsEmpty());
}

}  // namespace

namespace {

// The application as the layer reaches it: each call written down.
struct RecordedApplication : HBodyMarkInterface, HBodyMarkEventNotifyInterface {
  std::vector<std::string> calls;
  std::vector<BodyMarkRecord> reported;
  HResourceApplicant* applicant = nullptr;
  void ShowMultiButtons(HResourceApplicant* a, HBodyMarkLayer* layer) override {
    calls.push_back(a == applicant && layer ? "keys shown" : "keys shown elsewhere");
  }
  void HideMultiButtons(HResourceApplicant*) override { calls.push_back("keys hidden"); }
  HResourceApplicant* CreateMultiButtonApplicant(HObject* owner) override {
    calls.push_back("applicant");
    return applicant = new HResourceApplicant(owner);
  }
  int32_t GetLibraryOfExamMode(int32_t) override { return 1006; }
  int32_t GetLibraryOfCategory(int32_t) override { return 1007; }
  void OnLayerActivated() override { calls.push_back("start"); }
  void OnLayerDeactivated() override { calls.push_back("end"); }
  void SetBodyMarkKeyActive(bool on) override { calls.push_back(on ? "key on" : "key off"); }
  void OnMarkEditing(bool) override {}
  void ReportPlacement(int32_t area, const BodyMarkRecord& r, int32_t slot) override {
    calls.push_back("report " + std::to_string(area) + "/" + std::to_string(slot) + " " + std::to_string(r.id));
    reported.push_back(r);
  }
};

}  // namespace

// Body-mark mode starts and ends through the application's interfaces: its
// soft keys, the browser kept by the browser interface, the key's lamp, and
// every record of a slot handed to the image area through the notices.
TEST_F(BodyMarks, TheLayerReachesTheApplicationOnlyThroughItsInterfaces) {
  HMultiEncResManager knobs(nullptr, 11);
  HGraphGroup system(nullptr, SYSTEM_LAYER_ID, 0, 0, 1368, 768);
  RecordedApplication app;
  InstallBodyMarkInterfaces(&app, nullptr, &app);
  HBodyMarkBrowserInterface& browsers = GetBodyMarkBrowserInterface();
  {
    HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
    layer.Relayout({{4097, HRect(160, 60, 800, 540)}});
    EXPECT_FALSE(layer.OnExitKey()) << "Exit is left to others while the mode is off";
    layer.Toggle();
    EXPECT_EQ(layer.State().GetStateId(), 1);
    ASSERT_NE(browsers.GetBrowser(), nullptr);
    EXPECT_EQ(browsers.GetBrowser(), layer.GetBrowser());
    EXPECT_EQ(browsers.GetBrowser()->GetParent(), &system);
    EXPECT_EQ(browsers.GetShownLibrary()->Id(), 1007) << "the category's library, as the interface names it";
    const std::vector<std::string> on = {"start", "key on", "applicant", "keys shown", "report 4097/0 6"};
    EXPECT_EQ(app.calls, on);
    // The "Change" key shows the next library through the interface.
    layer.NextLibrary();
    EXPECT_NE(browsers.GetShownLibrary()->Id(), 1007);
    app.calls.clear();
    EXPECT_TRUE(layer.OnExitKey());
    EXPECT_EQ(layer.State().GetStateId(), 0);
    EXPECT_EQ(browsers.GetBrowser(), nullptr);
    const std::vector<std::string> off = {"keys hidden", "end", "key off", "report 4097/0 6"};
    EXPECT_EQ(app.calls, off);
    app.calls.clear();
    layer.ClearAll();
    ASSERT_EQ(app.calls, std::vector<std::string>{"report 4097/0 -1"});
    EXPECT_TRUE(app.reported.back().IsEmpty()) << "an emptied slot reports a cleared record";
  }
  InstallBodyMarkInterfaces(nullptr, nullptr, nullptr);
}

// The browser keeper pages within the strip's pages and forgets a strip
// its parent took away.
TEST_F(BodyMarks, TheBrowserKeeperPagesWithinItsPagesAndForgetsAStripTakenAway) {
  HBodyMarkBrowserInterfaceImp keeper;
  HBodyMarkLibDefStd library(1900, "Test");
  for (int32_t i = 0; i < 20; ++i)
    library.AddDef(HBodyMarkDefPool::Instance().At(i % HBodyMarkDefPool::Instance().Count()), -1, true);
  auto* parent = new HGraphGroup(nullptr, SYSTEM_LAYER_ID, 0, 0, 1368, 768);
  HBodyMarkBrowser* browser = keeper.CreateBrowser(parent, BODYMARK_BROWSER_ID, &library, -1);
  ASSERT_EQ(keeper.GetBrowser(), browser);
  EXPECT_FALSE(keeper.IsBrowserSuspended());
  const struct {
    bool forward;
    int32_t page;
  } steps[] = {{false, 0}, {true, 1}, {true, 2}, {true, 2}, {false, 1}};
  for (const auto& s : steps) {
    keeper.StepBrowserPage(s.forward);
    EXPECT_EQ(browser->CurrentPage(), s.page) << s.forward;
  }
  HBodyMarkLibDefStd other(1901, "Other");
  other.AddDef(HBodyMarkDefPool::Instance().At(0), -1, true);
  keeper.ShowLibrary(&other, 3, -1);
  EXPECT_EQ(keeper.GetShownLibrary(), &other);
  EXPECT_EQ(browser->CurrentPage(), 0) << "clamped to the one page";
  delete parent;  // the strip goes with it
  EXPECT_EQ(keeper.GetBrowser(), nullptr);
  EXPECT_EQ(keeper.GetShownLibrary(), nullptr);
  keeper.DestroyBrowser();  // nothing left to delete
  keeper.ShowLibrary(&library, 0, -1);
}

// While body-mark mode is on, the "Update Mode" key steps the library the
// browser shows; before and after it does not.
TEST_F(BodyMarks, TheUpdateModeKeyStepsTheLibraryOnlyWhileBodyMarkModeIsOn) {
  HMultiEncResManager knobs(nullptr, 11);
  HGraphGroup system(nullptr, SYSTEM_LAYER_ID, 0, 0, 1368, 768);
  HBodyMarkLayer layer(nullptr, BODY_MARK_LAYER_ID, nullptr, 0);
  new HBodyMarkLayerMng(&layer, BODY_MARK_LAYER_MNG_ID, &layer);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  HObject key;
  key.PublishMail(UPDATE_MODE_KEY_MAIL, 0, 0);  // nobody listens yet
  layer.Toggle();
  ASSERT_NE(layer.GetBrowser(), nullptr);
  const HBodyMarkLibDef* first = layer.GetBrowser()->Library();
  key.PublishMail(UPDATE_MODE_KEY_MAIL, 0, 0);
  EXPECT_EQ(layer.GetBrowser()->Library(), first) << "the component's notices do not start the key";
  HObject().SendMail(BODY_MARK_LAYER_MNG_ID, BODYMARK_MAIL_MODE_STARTED, 0, 0);
  key.PublishMail(UPDATE_MODE_KEY_MAIL, 0, 0);
  EXPECT_NE(layer.GetBrowser()->Library(), first);
  HObject().SendMail(BODY_MARK_LAYER_MNG_ID, BODYMARK_MAIL_MODE_ENDED, 0, 0);
  const HBodyMarkLibDef* second = layer.GetBrowser()->Library();
  key.PublishMail(UPDATE_MODE_KEY_MAIL, 0, 0);
  EXPECT_EQ(layer.GetBrowser()->Library(), second);
  layer.Toggle();
}

// Of the marks on the screen the oldest one being worked on goes; the
// newest one's corner is answered; the docks go and the marks come back
// shown.
TEST_F(BodyMarks, TheOldestWorkedOnMarkGoesAndTheNewestsCornerIsAnswered) {
  HMultiEncResManager knobs(nullptr, 11);
  HBodyMarkLayer layer(nullptr, BODY_MARK_LAYER_ID, nullptr, 0);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}, {1, HRect(800, 60, 1360, 540)}});
  EXPECT_EQ(layer.DockForArea(1), layer.GetDock(1));
  EXPECT_EQ(layer.DockForArea(7), nullptr);
  HBodyMarkCtrl* a = layer.GetDock(0)->PlaceMark(0, 1006, 6);
  HBodyMarkCtrl* b = layer.GetDock(1)->PlaceMark(0, 1006, 3);
  HBodyMarkCtrl* c = layer.GetDock(0)->PlaceMark(1, 1006, 7);
  ASSERT_TRUE(a && b && c);
  int32_t corner[2] = {0, 0};
  HObject().SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_LAST_POSITION, 0, reinterpret_cast<intptr_t>(corner));
  EXPECT_EQ(std::pair(corner[0], corner[1]), std::pair(c->GetRect().left, c->GetRect().top));
  EXPECT_FALSE(layer.DeleteSelectedMark()) << "none is selected or edited";
  b->BeginEdit(false);
  c->BeginEdit(false);
  EXPECT_TRUE(layer.DeleteSelectedMark());
  EXPECT_EQ(layer.GetDock(1)->GetMark(0), nullptr) << "the older of the two edited";
  ASSERT_EQ(layer.GetDock(0)->GetMark(1), c);
  EXPECT_EQ(layer.CreationOrder(), (std::vector<int32_t>{a->GetObjectId(), c->GetObjectId()}));
  layer.StorePositions();
  EXPECT_EQ(layer.GetDock(0)->Record(1).id, 7);
  layer.DeselectAll();
  layer.ToggleShown();
  EXPECT_FALSE(layer.MarksShown());
  layer.ResetShown();
  EXPECT_TRUE(layer.MarksShown());
  EXPECT_FALSE(layer.GetDock(0)->IsShown()) << "the docks are left as they were";
  layer.RemoveAllDocks();
  EXPECT_EQ(layer.DockCount(), 0);
  EXPECT_TRUE(layer.CreationOrder().empty());
  layer.LastMarkPosition(corner[0], corner[1]);
  EXPECT_EQ(std::pair(corner[0], corner[1]), std::pair(-1, -1));
}

// The library menu's entries count from 1 over the exam mode's libraries
// that show marks; an entry outside the list changes nothing, and the
// shown library's id is answered.
TEST_F(BodyMarks, TheLibraryMenuPicksTheExamModesShownLibrariesCountingFromOne) {
  HMultiEncResManager knobs(nullptr, 11);
  HGraphGroup system(nullptr, SYSTEM_LAYER_ID, 0, 0, 1368, 768);
  HMenuResManager menus(&system);
  HBodyMarkLayer layer(nullptr, BODY_MARK_LAYER_ID, nullptr, 0);
  new HBodyMarkLayerMng(&layer, BODY_MARK_LAYER_MNG_ID, &layer);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  EXPECT_EQ(layer.SelectLibrary(9, 0), 0) << "no browser, no library";
  layer.Toggle();
  HBodyMarkLibList all = HBodyMarkLibList::ForExamShown(0, true);
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < all.Count(); ++i)
    if (all.At(i)->VisibleCount() > 0) ids.push_back(all.At(i)->Id());
  ASSERT_GE(ids.size(), 2u);
  // Body-mark mode holds the menu; its title names the shown library.
  auto menuTitle = [&]() -> std::string {
    const HCascadingMenuSpec* spec = layer.GetMenuSpec();
    const auto* title = spec ? dynamic_cast<const HMenuSelectableTitleSpec*>(spec->GetHeaderSpec()) : nullptr;
    return title ? title->GetTitle() : "<no title>";
  };
  EXPECT_NE(menus.GetHolder(), nullptr);
  for (size_t k = ids.size(); k >= 1; --k) {
    layer.SelectLibrary(4, static_cast<intptr_t>(k));
    EXPECT_EQ(HObject().SendMail(BODY_MARK_LAYER_ID, BODYMARK_MAIL_SELECT_LIBRARY, 9, 0), ids[k - 1]) << k;
    EXPECT_EQ(menuTitle(), HBodyMarkLibPool::Instance().Find(ids[k - 1])->ShownName()) << k;
  }
  for (intptr_t outside : {intptr_t{0}, static_cast<intptr_t>(ids.size() + 1)}) {
    layer.SelectLibrary(4, outside);
    EXPECT_EQ(layer.SelectLibrary(9, 0), ids[0]) << outside;
  }
  layer.SelectLibrary(3, 0);
  EXPECT_EQ(layer.SelectLibrary(9, 0), ids.back()) << "the one before the first is the last";
  layer.Toggle();
  EXPECT_EQ(layer.GetMenuSpec(), nullptr);
  EXPECT_EQ(menus.GetHolder(), nullptr) << "the menu goes with the mode";
}

namespace {
// Another run mode, counting what the mode manager tells it.
struct OtherMode : HObject, HRunMode {
  OtherMode() : HObject(nullptr, -1) {}
  void OnMail(HMessage& record) override {
    if (record.data != MODE_MANAGER_ID) return;
    if (record.mailId == RES_MAIL_LOST) ++lost;
    if (record.mailId == RES_MAIL_GAINED) ++gained;
  }
  int32_t lost = 0, gained = 0;
};
}  // namespace

// Body-mark mode is the run mode while it is on: it takes it from the
// imaging, gives it back when it ends, ends when another mode takes it, and
// does not keep a run mode that comes back to it later.
TEST_F(BodyMarks, BodyMarkModeHoldsTheRunModeAndEndsWhenAnotherModeTakesIt) {
  HMultiEncResManager knobs(nullptr, 11);
  HGraphGroup system(nullptr, SYSTEM_LAYER_ID, 0, 0, 1368, 768);
  HBodyMarkLayer layer(nullptr, BODY_MARK_LAYER_ID, nullptr, 0);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  OtherMode imaging, comments;
  ASSERT_TRUE(imaging.Enter(&imaging, 1));
  layer.Toggle();
  ASSERT_TRUE(layer.IsActive());
  constexpr int32_t kHolds = 2;  // the manager's answer to its holder
  EXPECT_EQ(layer.Query(), kHolds);
  EXPECT_EQ(imaging.lost, 1);
  layer.Toggle();
  EXPECT_EQ(layer.Query(), 0);
  EXPECT_EQ(imaging.gained, 1) << "the imaging runs again";

  layer.Toggle();
  ASSERT_TRUE(comments.Enter(&comments, 3));
  EXPECT_FALSE(layer.IsActive()) << "another mode ended body-mark mode";
  EXPECT_EQ(layer.Query(), 0);
  comments.Leave();

  // A claim left waiting (lost while off) is given back when it comes round.
  ASSERT_TRUE(layer.Enter(&layer, HBodyMarkLayer::kRunMode));
  ASSERT_TRUE(comments.Enter(&comments, 3));
  comments.Leave();
  EXPECT_EQ(layer.Query(), 0);
  EXPECT_EQ(imaging.Query(), kHolds);
}

// A run mode, menu or pointer kept by a stronger holder leaves body-mark
// mode off with nothing of it held, not even a claim waiting its turn.
TEST_F(BodyMarks, ARefusedResourceLeavesBodyMarkModeOffHoldingNothing) {
  HMultiEncResManager knobs(nullptr, 11);
  HMouseResManager pointers(nullptr, nullptr);
  HGraphGroup system(nullptr, SYSTEM_LAYER_ID, 0, 0, 1368, 768);
  HMenuResManager menus(&system);
  HBodyMarkLayer layer(nullptr, BODY_MARK_LAYER_ID, nullptr, 0);
  new HBodyMarkLayerMng(&layer, BODY_MARK_LAYER_MNG_ID, &layer);
  layer.Relayout({{0, HRect(160, 60, 800, 540)}});
  StrongerClaims stronger;
  auto held = [&] { return StrongerClaims::HeldBy({&modes, &menus, &pointers, &knobs}, &layer); };
  for (const StrongerClaims::Row& c : stronger.Rows()) {
    c.take();
    layer.Toggle();
    EXPECT_FALSE(layer.IsActive()) << c.resource;
    EXPECT_EQ(held(), "") << c.resource;
    c.give();
    EXPECT_EQ(held(), "") << c.resource << ": no claim was left to come round";
    layer.Toggle();
    EXPECT_TRUE(layer.IsActive()) << c.resource;
    EXPECT_EQ(held().substr(0, 9), "27 16 13 ") << c.resource;
    layer.Toggle();
  }
}

// A layout's docks: one over each area, one over the whole of a link group
// of more than one area; an area without a dock gets one only in the
// layouts of two and four images, never when linked, never past four.
TEST_F(BodyMarks, TheLayoutGivesEachAreaOrLinkedGroupADockAndTwoAndFourImagesMakeMissingOnes) {
  const HRect a(160, 60, 480, 540), b(480, 60, 800, 540), c(160, 540, 480, 760), d(480, 540, 800, 760);
  enum Answer { kOwn, kMade, kNone };
  struct Case {
    const char* what;
    HBodyMarkLayout layout;
    std::vector<std::pair<int32_t, HRect>> docks;  // area, rectangle
    int32_t asked;                                 // an area asked for later
    Answer answer;
  } cases[] = {
      {"one image", {1, {{1, a}}, {}}, {{1, a}}, 2, kNone},
      {"two images", {2, {{1, a}, {2, b}}, {}}, {{1, a}, {2, b}}, 3, kMade},
      {"four, one missing", {3, {{1, a}, {2, b}, {3, c}}, {}}, {{1, a}, {2, b}, {3, c}}, 4, kMade},
      {"four taken", {3, {{1, a}, {2, b}, {3, c}, {4, d}}, {}}, {{1, a}, {2, b}, {3, c}, {4, d}}, 5, kNone},
      {"B with its line", {5, {{1, a}, {9, b}}, {{{1, 9}, {}}}}, {{1, HRect(160, 60, 800, 540)}}, 9, kNone},
      {"two linked pairs", {3, {{1, a}, {2, b}, {3, c}, {4, d}}, {{{1, 2}, {3, 4}}}},
       {{1, HRect(160, 60, 800, 540)}, {3, HRect(160, 540, 800, 760)}}, 4, kNone},
      {"a group of one", {2, {{1, a}, {2, b}}, {{{2}, {}}}}, {{1, a}, {2, b}}, 2, kOwn},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HBodyMarkLayer layer(nullptr, BODY_MARK_LAYER_ID, nullptr, 0);
    layer.Relayout(k.layout);
    std::vector<std::pair<int32_t, HRect>> docks;
    for (int32_t i = 0; i < layer.DockCount(); ++i)
      docks.emplace_back(layer.GetDock(i)->AreaId(), layer.GetDock(i)->GetRect());
    EXPECT_EQ(docks, k.docks);
    const int32_t before = layer.DockCount();
    HBodyMarkDock* found = layer.DockForArea(k.asked, d);
    EXPECT_EQ(found != nullptr, k.answer != kNone);
    EXPECT_EQ(layer.DockCount(), before + (k.answer == kMade ? 1 : 0));
    if (!found) continue;
    EXPECT_EQ(found->AreaId(), k.asked);
    if (k.answer == kMade) {
      EXPECT_EQ(found->GetRect(), d) << "over the area's own rectangle";
    }
    EXPECT_EQ(layer.DockForArea(k.asked, d), found) << "made once";
  }
}

namespace {

// An image area that keeps its two slots' blocks as the image does.
class KeepingArea : public HObject {
 public:
  explicit KeepingArea(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& record) override {
    auto* block = reinterpret_cast<uint8_t*>(record.data);
    if (!block || record.param > 1) return;
    if (record.mailId == BODYMARK_MAIL_STORE_BLOCK) {
      kept[record.param].Decode(block);
      ++reports[record.param];
    }
    if (record.mailId == BODYMARK_MAIL_LOAD_BLOCK) kept[record.param].Encode(block);
  }
  BodyMarkRecord kept[2];
  int32_t reports[2] = {0, 0};
};

BodyMarkRecord Kept(int32_t id, int32_t library, int32_t direction, int32_t px, int32_t py, const char* name = "") {
  BodyMarkRecord r;
  r.id = id;
  r.libraryId = library;
  r.direction = direction;
  r.probeX = px;
  r.probeY = py;
  r.name = name;
  return r;
}

}  // namespace

// A dock made over an area lays the marks the area's records name, each
// marker turned and placed as recorded; a drawn mark is found by its name
// (its record takes the new number), one whose name is gone is reported
// empty. The layer rebuilt after an image was opened lays the new records.
TEST_F(BodyMarks, ADockLaysTheMarksItsAreasRecordsNameAgain) {
  HBodyMarkDefPool& pool = HBodyMarkDefPool::Instance();
  const HPointList picture = HPointListPicture::Make(56, 70, 0, 0, 0);
  pool.Add(std::make_unique<HBodyMarkDefCustom>(10002, true, 20, 30, 0, picture, "Mine"));
  struct Case {
    const char* what;
    BodyMarkRecord slot1;
    int32_t laidId;  // -1: nothing laid, reported empty
    int32_t reports;
  };
  const Case cases[] = {
      {"a standard mark", Kept(3, 1006, 0, 0, 0), 3, 0},
      {"a drawn mark renumbered", Kept(10007, 2000, 4, 20, 30, "Mine"), 10002, 1},
      {"a drawn mark still numbered so", Kept(10002, 2000, 4, 20, 30, "Mine"), 10002, 0},
      {"a drawn mark whose name is gone", Kept(10009, 2000, 4, 20, 30, "Gone"), -1, 1},
      {"a marker put off its mark", Kept(6, 1006, 4, 5000, -7), 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeepingArea area(4097);
    area.kept[0] = Kept(6, 1006, 9, 12, 40);
    area.kept[1] = c.slot1;
    HBodyMarkLayer layer(nullptr, 0, nullptr, 0);
    layer.Relayout({{4097, HRect(160, 60, 800, 540)}});
    HBodyMarkDock* dock = layer.GetDock(0);
    ASSERT_NE(dock, nullptr);
    HBodyMarkCtrl* dog = dock->GetMark(0);
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->BodyMarkId(), 6);
    ASSERT_NE(dog->GetProbe(), nullptr);
    EXPECT_EQ(dog->GetProbe()->GetDirection(), 9);
    EXPECT_EQ(dog->GetProbe()->GetX() - dog->GetX(), 12);
    EXPECT_EQ(dog->GetProbe()->GetY() - dog->GetY(), 40);
    EXPECT_EQ(area.reports[0], 0) << "a mark laid again is not reported";
    HBodyMarkCtrl* second = dock->GetMark(1);
    EXPECT_EQ(second ? second->BodyMarkId() : -1, c.laidId);
    EXPECT_EQ(area.reports[1], c.reports);
    EXPECT_EQ(area.kept[1].id, c.laidId == -1 ? -1 : c.laidId) << "the area keeps what the dock shows";
    EXPECT_EQ(layer.MarkCount(), c.laidId == -1 ? 1 : 2);
    if (second && second->GetProbe()) {
      const HRect& m = second->GetRect();
      const int32_t px = second->GetProbe()->GetX() - m.left, py = second->GetProbe()->GetY() - m.top;
      EXPECT_TRUE(px >= 0 && py >= 0 && px < m.Width() && py < m.Height()) << px << "," << py;
    }
    EXPECT_EQ(layer.CreationOrder().size(), static_cast<size_t>(layer.MarkCount()));

    // An image opened over the area: its records replace the marks.
    area.kept[0] = BodyMarkRecord();
    area.kept[1] = Kept(7, 1006, 2, 0, 0);
    layer.RestoreDocks();
    EXPECT_EQ(dock->GetMark(0), nullptr);
    ASSERT_NE(dock->GetMark(1), nullptr);
    EXPECT_EQ(dock->GetMark(1)->BodyMarkId(), 7);
    EXPECT_EQ(dock->GetMark(1)->GetProbe()->GetDirection(), 2);
    EXPECT_EQ(layer.CreationOrder(), std::vector<int32_t>{dock->GetMark(1)->GetObjectId()});
  }
}

// The body-mark menu: a title row named after the given library, whose
// sub-menu offers the exam mode's other shown libraries by the position
// "Library" selects; "Display" last. Without a library only "Display".
TEST_F(BodyMarks, TheLibraryMenuOffersTheOtherShownLibrariesByTheirPosition) {
  HBodyMarkLayer layer(nullptr, BODY_MARK_LAYER_ID, nullptr, 0);
  HBodyMarkLayerMng front(nullptr, BODY_MARK_LAYER_MNG_ID, &layer);
  const std::vector<HBodyMarkLibDef*> shown = layer.ShownLibraries();
  ASSERT_GE(shown.size(), 3u);
  for (int32_t given : {-1, 0, 1}) {
    SCOPED_TRACE(given);
    const HBodyMarkLibDef* library = given < 0 ? nullptr : shown[static_cast<size_t>(given)];
    std::unique_ptr<HCascadingMenuSpec> menu = front.BuildLibraryMenu(library, 0, layer.DisplayConverter());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetChildCount(), 1);
    const auto* display = dynamic_cast<const HMenuParamItemSpec*>(menu->GetChild(0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetFunctionId(), BODYMARK_FUNC_DISPLAY);
    EXPECT_EQ(display->GetConverter(), layer.DisplayConverter());
    const auto* title = dynamic_cast<const HMenuSelectableTitleSpec*>(menu->GetHeaderSpec());
    if (!library) {
      EXPECT_EQ(title, nullptr);
      continue;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetTitle(), library->ShownName());
    std::vector<int32_t> positions, expected;
    for (int32_t i = 0; i < title->GetChildCount(); ++i) {
      const auto* item = dynamic_cast<const HMenuShareFuncItemSpec*>(title->GetChild(i));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetFunctionId(), BODYMARK_FUNC_LIBRARY);
      EXPECT_STREQ(item->GetText(), shown[static_cast<size_t>(item->GetValue() - 1)]->ShownName());
      positions.push_back(item->GetValue());
    }
    for (int32_t k = 1; k <= static_cast<int32_t>(shown.size()); ++k)
      if (k != given + 1) expected.push_back(k);
    EXPECT_EQ(positions, expected);
  }
}
