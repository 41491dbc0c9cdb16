// The play list of the slide-show players over a temporary drive root: the
// type list, the folder scan, and stepping, wrapping and dropping files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/application/periapp/player/HDcmView.h"
#include "zivudid/application/periapp/player/HMediaPlayList.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

class MediaPlayList : public ::testing::Test {
 protected:
  MediaPlayList() {
    // The drive table is shared by the whole process, so the drive is entered for each test and
    // the destructor puts the table back.
    HDrvSymbol::Instance().SetDriveKind('E', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('E', true);
  }
  ~MediaPlayList() override { HDrvSymbol::Instance().ResetToHostDefaults(); }
  // A list of the named files, made in E:\p.
  HMediaPlayList Make(const std::vector<std::string>& names, bool loop) {
    // The files must be there before the list is built, because the folder is scanned in its
    // constructor.
    for (const std::string& n : names) root.WriteFile("E:\\p\\" + n, n);
    return HMediaPlayList("E:\\p", loop);
  }
  TempRoot root;
};

// An entry counts only once a bar closes it, so "A|B" yields A alone and "|A|" starts with an
// empty entry. The output is emptied first, which the "stale" value proves. An empty type list
// admits an extension of whatever name, but not a missing one.
TEST(MediaTypes, TheTypeListSplitsAtEachClosingBarAndExtensionsMatchWithoutCase) {
  const struct {
    const char* text;
    std::vector<std::string> entries;
  } cases[] = {{"A|B", {"A"}}, {"A|B|", {"A", "B"}}, {"|A|", {"", "A"}}, {"", {}}, {kMediaTypeList,
               {"ALL", "BMP", "JPG", "AVI", "MFR", "SFR", "DCM", "TIF"}}};
  for (const auto& c : cases) {
    std::vector<std::string> out{"stale"};
    SplitTypeList(c.text, out);
    EXPECT_EQ(out, c.entries) << c.text;
  }
  EXPECT_TRUE(IsTypeListed({"BMP"}, "bmp"));
  EXPECT_FALSE(IsTypeListed({"BMP"}, "jpeg"));
  EXPECT_TRUE(IsTypeListed({}, "any"));
  EXPECT_FALSE(IsTypeListed({}, nullptr));
  EXPECT_STREQ(GetExtension("E:\\a.b\\c.JPG"), "JPG");
  EXPECT_EQ(GetExtension("noext"), nullptr);
}

TEST_F(MediaPlayList, AScanTakesListedTypesOfTheFolderAndItsVisibleSubFolders) {
  for (const char* name : {"x.bmp", "y.JPG", "z.jpeg", "sub\\w.avi", ".hidden\\v.bmp"})
    root.WriteFile(std::string("E:\\m\\") + name, "m");
  std::vector<std::string> types, full, bare;
  SplitTypeList(kMediaTypeList, types);
  // z.jpeg is left out because the list knows JPG only and compares whole extensions; the file in
  // .hidden is left out because of its folder. The last argument chooses full paths or bare names,
  // and w.avi then loses its "sub".
  ASSERT_TRUE(ScanMediaFolder("E:\\m", full, types, true));
  EXPECT_EQ(full, (std::vector<std::string>{"E:\\m\\sub\\w.avi", "E:\\m\\x.bmp", "E:\\m\\y.JPG"}));
  ASSERT_TRUE(ScanMediaFolder("E:\\m\\", bare, types, false));
  EXPECT_EQ(bare, (std::vector<std::string>{"w.avi", "x.bmp", "y.JPG"}));
  EXPECT_FALSE(ScanMediaFolder("E:\\missing", bare, types, true));
  EXPECT_FALSE(ScanMediaFolder("", bare, types, true));
  EXPECT_TRUE(IsFolderPath("E:\\m"));
  EXPECT_FALSE(IsFolderPath("E:\\m\\"));
  EXPECT_FALSE(IsFolderPath("E:\\m\\x.bmp"));
  EXPECT_TRUE(IsMediaFileExist("E:\\m\\x.bmp"));
  EXPECT_FALSE(IsMediaFileExist("E:\\m"));
  EXPECT_FALSE(IsMediaFileExist(nullptr));
}

TEST_F(MediaPlayList, StepsStopAtTheEndsUnlessItLoops) {
  HMediaPlayList list = Make({"a.bmp", "b.bmp"}, false);
  ASSERT_EQ(list.GetFiles().size(), 2u);
  // A new list is held and ignores steps until the hold is released. Step(1) goes forward and
  // Step(0) back: with looping on, index 1 wraps to 0 and back to 1. First brings the hold back.
  list.Step(1);
  EXPECT_EQ(list.GetIndex(), 0) << "held after the build";
  list.SetHold(false);
  list.Step(1);
  list.Step(1);
  EXPECT_EQ(list.GetIndex(), 1);
  list.ToggleLoop();
  list.Step(1);
  EXPECT_EQ(list.GetIndex(), 0);
  list.Step(0);
  EXPECT_EQ(list.GetCurrent(), "E:\\p\\b.bmp");
  EXPECT_TRUE(list.First());
  EXPECT_TRUE(list.IsHeld());
}

TEST_F(MediaPlayList, ADroppedFileLeavesTheNextStepOnItsNeighbour) {
  // Of a, b and c: the current file, the direction, the current file after
  // the drop and after one more step.
  const struct {
    int32_t current, direction;
    std::string after, next;
  } cases[] = {{0, 1, "b.bmp", "c.bmp"}, {1, 1, "a.bmp", "c.bmp"}, {2, 1, "b.bmp", "a.bmp"},
               {1, 0, "c.bmp", "a.bmp"}, {0, 0, "c.bmp", "b.bmp"}, {2, 0, "a.bmp", "b.bmp"}};
  // The drop moves to the file before the gap as seen in the direction of play, so the next step
  // lands on the one after it: dropping b going forward shows a, then c. Going forward from the
  // first file there is none before, so b is shown and c follows. Going back from a, the list
  // wraps to c.
  for (const auto& c : cases) {
    HMediaPlayList list = Make({"a.bmp", "b.bmp", "c.bmp"}, true);
    list.SetPosition(c.current);
    list.SetHold(false);
    list.EraseCurrent(c.direction);
    EXPECT_EQ(list.GetCurrent(), "E:\\p\\" + c.after) << c.current << "/" << c.direction;
    list.Step(c.direction);
    EXPECT_EQ(list.GetCurrent(), "E:\\p\\" + c.next) << c.current << "/" << c.direction;
  }
  root.WriteFile("E:\\q\\a.bmp", "a");
  HMediaPlayList one("E:\\q", true);
  ASSERT_EQ(one.GetFiles().size(), 1u);
  one.EraseCurrent(1);
  EXPECT_TRUE(one.IsEmpty());
  EXPECT_EQ(one.GetCurrent(), "");
}

TEST_F(MediaPlayList, AListOfEntriesStartsAtTheStartEntrysFirstFile) {
  for (const char* name : {"A\\1.bmp", "A\\2.bmp", "A\\3.bmp", "B\\4.bmp", "B\\5.bmp", "C\\notes.txt"})
    root.WriteFile(std::string("E:\\") + name, "m");
  // The start entry is turned into an index among the files: A holds three, so entry 1 begins at
  // index 3. C has no media file and 7 is no entry, so both begin at 0. A\2.bmp is kept twice,
  // which makes six.
  const struct {
    int32_t start;
    int32_t index;
  } cases[] = {{1, 3}, {0, 0}, {2, 0}, {7, 0}};
  for (const auto& c : cases) {
    HMediaPlayList list({"E:\\A", "E:\\B", "E:\\C", "E:\\A\\2.bmp"}, c.start, false);
    EXPECT_EQ(list.GetFiles().size(), 6u);
    EXPECT_EQ(list.GetIndex(), c.index) << c.start;
  }
}

}  // namespace

namespace {

// The players' type table: the row of an extension and the object showing
// it (0: the system's own cine files).
TEST(MediaTypes, AnExtensionsRowNamesTheObjectThatShowsIt) {
  // A name without an extension is treated like dcm, whereas an empty or missing path has no row.
  // Row -1 may be passed on and gives viewer -1, which differs from the 0 of the system's own
  // files.
  const struct {
    const char* path;
    int32_t row, viewer;
    bool own;
  } cases[] = {{"E:\\a.dcm", 0, HDcmView::kId, false}, {"E:\\noext", 0, HDcmView::kId, false},
               {"E:\\a.Jpeg", 3, HPhotoView::kId, false}, {"E:\\a.avi", 5, 259, false},
               {"E:\\a.mfr", 7, 0, true}, {"E:\\a.SFR", 6, 0, true},
               {"E:\\a.png", -1, -1, false}, {"", -1, -1, false}, {nullptr, -1, -1, false}};
  for (const auto& c : cases) {
    const char* name = c.path ? c.path : "null";
    EXPECT_EQ(GetMediaTypeIndex(c.path), c.row) << name;
    EXPECT_EQ(GetMediaViewerId(GetMediaTypeIndex(c.path)), c.viewer) << name;
    EXPECT_EQ(IsOwnImageFile(c.path), c.own) << name;
  }
}

}  // namespace
