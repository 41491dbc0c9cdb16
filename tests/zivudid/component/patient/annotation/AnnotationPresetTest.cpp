// The body-mark and comment preset stores: what the pools hold survives a
// save and a load (and saves again to the same bytes, read by the Python
// reader of table-shaped preset files), rows from a damaged or hostile file
// are skipped, and the exchange of user marks takes fresh ids for new names.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/presetframework/HMetaRowCells.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

namespace {

using namespace MetaCells;

// The ids of this exam mode's own libraries follow from it: 4 for body marks, 13 for comments and
// 3043 for the touch pad.
constexpr int32_t kExam = 3;

// The picture is 8 by 8, so x from 0 to 7 is valid, and 8 gives a point just outside, which one of
// the row cases needs.
HPointList SmallPicture(int32_t x) {
  HPointList p = HPointListPicture::Make(8, 8, 0, 0, 0);
  HPointListPicture::AddPoint(p, x, 1);
  HPointListPicture::AddPoint(p, 7, 7);
  return p;
}

// The pools outlast a test, so each test has to start from new ones. Libraries refer to
// definitions, so each library pool goes before its definition pool.
void ResetPools() {
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
  HCommentLibDefPool::DestroyInstance();
  HCommentDefPool::DestroyInstance();
}

// The stores in the tests are locals built on raw pointers to `common` and `exam`. They end with
// the test body, before TearDown takes those servers away.
class AnnotationPresets : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPools();
    GetPresetFramworkInterfaceHolder().Set(new HPsdHeader);
    root = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
    common = std::make_unique<HPlainDataServer>(root.get(), 0, 1036, "EXAM_COMMON_DATA", "CommonData\\", nullptr);
    exam = std::make_unique<HPlainDataServer>(root.get(), 0, 1037, "EXAM_DATA", "Exam3\\", nullptr);
  }
  void TearDown() override {
    // Both data servers were given the root as a raw pointer, so they go first and the root after
    // them.
    exam.reset();
    common.reset();
    root.reset();
    GetPresetFramworkInterfaceHolder().Destroy();
    ResetPools();
  }
  // A server names its file by a drive path; Host turns that into a path on the machine running
  // the test, which an outside program can open.
  std::string PathOf(HDataServerBase& s) {
    char path[kPresetPathBuffer] = {};
    EXPECT_TRUE(s.GetDataFilePath(path, sizeof path));
    return temp.Host(path);
  }
  // Prints the saved file with a reader that shares no code with the stores, one row per line as
  // column=value. A mistake that save and load make alike, and so hide from each other, shows up
  // here.
  std::string Rows(HDataServerBase& s) {
    ProgramResult r = RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", PathOf(s)},
                                 "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  // ReadFile is given a path inside the temporary root, so the root's own part is cut off the
  // front of the host path.
  std::string Bytes(HDataServerBase& s) { return temp.ReadFile(PathOf(s).substr(temp.Path().size())); }

  TempRoot temp;
  std::unique_ptr<HPresetRootServer> root;
  std::unique_ptr<HPlainDataServer> common, exam;
};

// A row of a store's own table shape, for the handlers to take.
struct RowCase {
  const char* what;
  int32_t id, angle, x;
  std::vector<uint8_t> image;
  bool taken;
};

// Gives bytes as the reader prints the picture column: 0x0a becomes "0a". Two digits and the NUL
// fill the three characters of `b`.
std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string hex;
  char b[3];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02x", v);
    hex += b;
  }
  return hex;
}

// A user mark in the user library, and an exam mode's library holding a
// built-in mark and the user mark at positions of their own.
void MakeMarks() {
  HBodyMarkDefPool& defs = HBodyMarkDefPool::Instance();
  HBodyMarkLibPool& libs = HBodyMarkLibPool::Instance();
  defs.Add(std::make_unique<HBodyMarkDefCustom>(10002, true, 20, 30, 5, SmallPicture(2), "Left paw"));
  HBodyMarkDef* paw = defs.Find(10002);
  // Added without a place of its own, the reference takes that of the definition: the saved row
  // shows 20, 30 and 5.
  libs.Find(HBodyMarkLibPool::kUserLibraryId)->AddDef(paw, -1, false);
  // For exam mode 3 this makes library 4, with 10002 as its default mark.
  HBodyMarkLibDef* own = libs.GetOrCreateExamLib(kExam, "Paws", 10002);
  // Places and directions differ from those of the definitions, so a load that fell back on the
  // definitions would be noticed.
  own->AddDefAt(defs.Find(6), 11, 12, 9, -1);
  own->AddDefAt(paw, 3, 4, 23, -1);
  own->RebuildVisible();
  // The library id comes first, then the exam mode.
  libs.SetExamLib(kExam + 1, kExam);
}

TEST_F(AnnotationPresets, BodyMarksOfTheUserAndOfAnExamModeComeBackAndSaveToTheSameBytes) {
  MakeMarks();
  // Building a store also loads it. There is no file yet, so the marks made just before stay in
  // the pools and can be saved.
  auto shared = std::make_unique<HBodyMarkPresetCommonSvr>(common.get(), 1354, 2053);
  auto mine = std::make_unique<HBodyMarkPresetSvrEx>(exam.get(), 0, 2053, kExam);
  ASSERT_TRUE(shared->Save());
  ASSERT_TRUE(mine->Save());
  const std::string sharedBytes = Bytes(*shared), mineBytes = Bytes(*mine);
  // In BM, column 1 is the id, 4 the direction, 5 and 6 the probe's place, 7 the picture and 8 the
  // name. BM2Lib has the library, the mark, its place and its direction.
  EXPECT_EQ(Rows(*shared), "2053 BM 1=10002 2=1 3=1 4=5 5=20 6=30 7=" + Hex(BodyMarkPictureBytes(SmallPicture(2))) +
                              " 8=\"Left paw\"\n2053 BM2Lib 1=2000 2=10002 3=20 4=30 5=5\n");
  EXPECT_EQ(Rows(*mine),
            "2053 BMLib 1=4 2=\"Paws\" 3=10002\n2053 BM2Lib 1=4 2=6 3=11 4=12 5=9\n"
            "2053 BM2Lib 1=4 2=10002 3=3 4=4 5=23\n2053 Lib2Exm 1=4 2=3\n");

  // Loading in start-up order: the shared store rebuilds both pools, then
  // the exam mode's store its library.
  mine.reset();
  shared.reset();
  // With the pools started anew, a user mark found below can only have come from the files.
  ResetPools();
  // The shared store has to come first: the library of `mine` refers to mark 10002, which is in
  // the pool only after the shared file is loaded.
  shared = std::make_unique<HBodyMarkPresetCommonSvr>(common.get(), 1354, 2053);
  mine = std::make_unique<HBodyMarkPresetSvrEx>(exam.get(), 0, 2053, kExam);
  HBodyMarkDef* back = HBodyMarkDefPool::Instance().Find(10002);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->Name(), "Left paw");
  EXPECT_EQ(back->GetPicture(), SmallPicture(2));
  HBodyMarkLibDef* lib = HBodyMarkLibPool::Instance().Find(kExam + 1);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(HBodyMarkLibPool::Instance().ExamLibId(kExam), kExam + 1);
  EXPECT_EQ(lib->GetName(), "Paws");
  ASSERT_EQ(lib->RefCount(), 2);
  // Reference 1 is the user mark, added second with direction 23.
  EXPECT_EQ(lib->GetRef(1).angle, 23);
  ASSERT_TRUE(shared->Save());
  ASSERT_TRUE(mine->Save());
  EXPECT_EQ(Bytes(*shared), sharedBytes);
  EXPECT_EQ(Bytes(*mine), mineBytes);
}

TEST_F(AnnotationPresets, UserMarkRowsThatCannotBeShownAreSkipped) {
  HBodyMarkPresetCommonSvr shared(common.get(), 1354, 2053);
  std::vector<uint8_t> good = BodyMarkPictureBytes(SmallPicture(2));
  std::vector<uint8_t> outside = BodyMarkPictureBytes(SmallPicture(8));
  // Pictures are made of 16-bit words, so this takes away one whole word and the size stays even,
  // unlike in `odd`.
  std::vector<uint8_t> shortOne(good.begin(), good.end() - 2);
  std::vector<uint8_t> odd = good;
  odd.push_back(0);
  // Directions run from 0 to 23, and 32766 is the last id a user mark can have. 70000 cut to 16
  // bits would be 4464, which looks like an ordinary coordinate, so the range has to be checked
  // before the value is narrowed.
  const RowCase cases[] = {
      {"a good row", 10002, 3, 20, good, true},
      {"a point outside its picture", 10003, 3, 20, outside, false},
      {"fewer words than its count says", 10004, 3, 20, shortOne, false},
      {"half a word", 10005, 3, 20, odd, false},
      {"direction 99", 10006, 99, 20, good, false},
      {"direction -1", 10007, -1, 20, good, false},
      {"a probe past 16 bits", 10008, 3, 70000, good, false},
      {"a built-in id", 6, 3, 20, good, false},
      {"past the last id", 32767, 3, 20, good, false},
      {"the good row's id again", 10002, 4, 20, good, false},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case fills a table set of its own but uses the same store. The case after the good row
    // expects no user mark, so ApplyTables has to drop what the case before left behind.
    std::unique_ptr<MetaTableSet> tables = shared.DescribeTables();
    MetaTable* marks = tables->FindByType(2);
    const auto add = [&](int32_t id, int32_t angle, int32_t x, const std::vector<uint8_t>& image) {
      auto row = marks->CreateRow();
      for (auto [column, value] : {std::pair{1, id}, {2, 1}, {3, 1}, {4, angle}, {5, x}, {6, 35}})
        PutInt(*row, column, value);
      PutBytes(*row, 7, image);
      marks->AddRow(std::move(row));
    };
    // For the repeated id a good row with direction 3 goes in first and the case's row with 4
    // after it; the first has to win.
    const bool clash = c.id == 10002 && !c.taken;
    if (clash) add(10002, 3, 20, good);
    add(c.id, c.angle, c.x, c.image);
    shared.ApplyTables(*tables);
    int32_t user = 0;
    for (int32_t i = 0; i < HBodyMarkDefPool::Instance().Count(); ++i)
      user += HBodyMarkDefPool::Instance().At(i)->GetKind() == 1;
    EXPECT_EQ(user, c.taken || clash ? 1 : 0);
    if (clash) {
      EXPECT_EQ(HBodyMarkDefPool::Instance().Find(10002)->Angle(), 3);
    }
  }
}

// Kind 1 is a user's mark. The built-in ones are in the same pool from the start and must not be
// counted.
int32_t UserMarkCount() {
  int32_t user = 0;
  for (int32_t i = 0; i < HBodyMarkDefPool::Instance().Count(); ++i)
    user += HBodyMarkDefPool::Instance().At(i)->GetKind() == 1;
  return user;
}

TEST_F(AnnotationPresets, AnExchangeGivesNewNamesFreshIdsKeepsKnownOnesAndStopsAtTheLastId) {
  MakeMarks();
  HBodyMarkPresetCommonSvr shared(common.get(), 1354, 2053);
  std::vector<uint8_t> exported;
  ASSERT_TRUE(shared.ExportCustom(exported));

  ResetPools();
  // "Nose" holds the id that "Left paw" was exported with, so the import has to give the newcomer
  // the next free one, 10003.
  HBodyMarkDefPool::Instance().Add(std::make_unique<HBodyMarkDefCustom>(10002, false, 1, 1, 0, SmallPicture(3), "Nose"));
  ASSERT_EQ(shared.ImportCustom(exported.data(), static_cast<int32_t>(exported.size())),
            HBodyMarkDataExport::Import::kApplied);
  // The clash with the mark already here is remapped, and so is its reference.
  EXPECT_EQ(HBodyMarkDefPool::Instance().FindCustomIdByName("Nose"), 10002);
  EXPECT_EQ(HBodyMarkDefPool::Instance().FindCustomIdByName("Left paw"), 10003);
  // The import adds to the user library already there, so this pointer holds through the second
  // import. The load further down starts the pools afresh, and the pointer is not used after it.
  HBodyMarkLibDef* user = HBodyMarkLibPool::Instance().Find(HBodyMarkLibPool::kUserLibraryId);
  EXPECT_TRUE(user->ContainsId(10003));
  EXPECT_FALSE(user->ContainsId(10002));
  // This time the name is known, so no mark is added and the library's reference is not doubled.
  ASSERT_EQ(shared.ImportCustom(exported.data(), static_cast<int32_t>(exported.size())),
            HBodyMarkDataExport::Import::kApplied);
  EXPECT_EQ(UserMarkCount(), 2);
  EXPECT_EQ(user->RefCount(), 1);

  // Once the exchange is over the store loads as before: the pools start
  // afresh.
  shared.LoadTables(*shared.GetCurrentTableSet());
  EXPECT_EQ(UserMarkCount(), 0);

  // 32766 is the last id, so none is free. The import still answers kApplied and leaves out the
  // mark it has no id for.
  HBodyMarkDefPool::Instance().Add(std::make_unique<HBodyMarkDefCustom>(32766, false, 1, 1, 0, SmallPicture(3), "Top"));
  ASSERT_EQ(shared.ImportCustom(exported.data(), static_cast<int32_t>(exported.size())),
            HBodyMarkDataExport::Import::kApplied);
  EXPECT_EQ(HBodyMarkDefPool::Instance().FindCustomIdByName("Left paw"), -1);
  EXPECT_EQ(UserMarkCount(), 1);
}

// A user comment in two user libraries, an exam mode's "General" library
// with a built-in and the user comment, and its touch-pad library.
void MakeComments() {
  HCommentDefPool& defs = HCommentDefPool::GetInstance();
  HCommentLibDefPool& libs = HCommentLibDefPool::GetInstance();
  HCommentDef* cyst = defs.GetOrCreateCustom(20112, "Kidney cyst");
  libs.FindById(2030)->AddCustomRef(cyst);
  libs.FindById(2031)->AddCustomRef(cyst);
  HCommentLibDef* general = libs.GetOrCreateDefault(kExam + 10, "General");
  general->Append(defs.FindById(311));
  general->AddCustomRef(cyst);
  libs.Assign(kExam + 10, kExam);
  HCommentLibDef* pad = libs.GetOrCreateTouchpad(kExam + 3040, "Pad");
  pad->Append(defs.FindById(312));
  // A touch-pad library keeps repeats, so both references have to be saved and loaded.
  pad->Append(defs.FindById(312));
  libs.Assign(kExam + 3040, kExam);
  libs.RefreshAvailability();
}

TEST_F(AnnotationPresets, CommentLibrariesComeBackAndSaveToTheSameBytes) {
  MakeComments();
  auto shared = std::make_unique<HCommentPresetCommonSvr>(common.get(), 2901, 2052);
  auto mine = std::make_unique<HCommentPresetSvrEx>(exam.get(), 0, 2052, kExam);
  ASSERT_TRUE(shared->Save());
  ASSERT_TRUE(mine->Save());
  // The Comment row comes once for each user library holding the comment, here 2030 and 2031, so a
  // load meets the same id twice and has to make one comment of it.
  EXPECT_EQ(Rows(*shared),
            "2052 Comment 1=20112 2=\"Kidney cyst\"\n2052 Comment 1=20112 2=\"Kidney cyst\"\n"
            "2052 Com2Lib 1=2030 2=20112\n2052 Com2Lib 1=2031 2=20112\n");
  // This file refers to the user comment by its id 20112 alone; the text is in the shared file.
  // Lib2Exm ties both libraries to exam mode 3.
  EXPECT_EQ(Rows(*mine),
            "2052 CommLib 1=13 2=\"General\"\n2052 TpLib 1=3043 2=\"Pad\"\n"
            "2052 Com2Lib 1=13 2=311\n2052 Com2Lib 1=13 2=20112\n2052 Com2Lib 1=3043 2=312\n"
            "2052 Com2Lib 1=3043 2=312\n2052 Lib2Exm 1=13 2=3\n2052 Lib2Exm 1=3043 2=3\n");
  const std::string sharedBytes = Bytes(*shared), mineBytes = Bytes(*mine);

  mine.reset();
  shared.reset();
  ResetPools();
  // The shared store again goes first, so that comment 20112 exists when the exam mode's rows
  // refer to it.
  shared = std::make_unique<HCommentPresetCommonSvr>(common.get(), 2901, 2052);
  mine = std::make_unique<HCommentPresetSvrEx>(exam.get(), 0, 2052, kExam);
  HCommentLibDefPool& libs = HCommentLibDefPool::GetInstance();
  HCommentLibDef* general = libs.GetLibraryForExamMode(kExam);
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(general->GetId(), kExam + 10);
  EXPECT_STREQ(general->GetName(), "General");
  EXPECT_EQ(general->GetRawCount(), 2);
  EXPECT_EQ(libs.GetTouchpadLibraryForExamMode(kExam)->GetRawCount(), 2);
  EXPECT_TRUE(libs.FindById(2031)->ContainsId(20112));
  ASSERT_TRUE(shared->Save());
  ASSERT_TRUE(mine->Save());
  EXPECT_EQ(Bytes(*shared), sharedBytes);
  EXPECT_EQ(Bytes(*mine), mineBytes);
}

TEST_F(AnnotationPresets, AnExamModesCommentRowsUseOnlyTheRangeOfTheirLibraryId) {
  HCommentPresetSvrEx mine(exam.get(), 0, 2052, kExam);
  std::unique_ptr<MetaTableSet> tables = mine.DescribeTables();
  // In the rows below, type 1 names the menu library, 6 the touch-pad one, 3 puts a comment into a
  // library and 4 ties a library to an exam mode.
  const auto add = [&](uint8_t type, std::vector<std::pair<int32_t, int32_t>> ints, const char* caption) {
    MetaTable* t = tables->FindByType(type);
    auto row = t->CreateRow();
    for (auto [column, value] : ints) PutInt(*row, column, value);
    if (caption) PutText(*row, 2, caption);
    t->AddRow(std::move(row));
  };
  // The library ids in these rows are not the store's own 13 and 3043. For the comment rows their
  // range decides: 500 leads to the menu library, 3999 to the touch-pad library and 2000 to
  // neither.
  add(1, {{1, 999}}, "Mine");
  add(6, {{1, 5}}, "Pad");
  add(3, {{1, 500}, {2, 311}}, nullptr);
  add(3, {{1, 500}, {2, 311}}, nullptr);   // once in the menu library
  add(3, {{1, 2000}, {2, 313}}, nullptr);  // neither range
  add(3, {{1, 3999}, {2, 312}}, nullptr);
  add(3, {{1, 3999}, {2, 312}}, nullptr);  // the touch pad keeps both
  add(3, {{1, 500}, {2, 9999}}, nullptr);  // no such comment
  add(3, {{1, 500}}, nullptr);             // no comment id
  // Exam mode 77 is not the store's either; the checks below expect both libraries under kExam.
  add(4, {{1, 1010}, {2, 77}}, nullptr);
  add(4, {{1, 1011}, {2, 77}}, nullptr);
  mine.ApplyTables(*tables);
  HCommentLibDefPool& libs = HCommentLibDefPool::GetInstance();
  HCommentLibDef* own = libs.FindById(kExam + 10);
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(own->GetName(), "Mine");
  // Comment 311 is what remains: its repeat, the unknown 9999 and the row without a comment id
  // fall away.
  EXPECT_EQ(own->GetRawCount(), 1);
  EXPECT_EQ(libs.FindById(kExam + 3040)->GetRawCount(), 2);
  EXPECT_EQ(libs.GetLibraryForExamMode(kExam), own);
  EXPECT_EQ(libs.GetTouchpadLibraryForExamMode(kExam), libs.FindById(kExam + 3040));
  // A library that shows nothing is not written: none after a reload.
  own->RemoveAllRows();
  libs.FindById(kExam + 3040)->RemoveAllRows();
  ASSERT_TRUE(mine.Save());
  // The reload takes the library away, so `own` must not be used after it; the pool is asked again
  // instead.
  ASSERT_TRUE(mine.Reload());
  EXPECT_EQ(libs.FindById(kExam + 10), nullptr);
}

}  // namespace
