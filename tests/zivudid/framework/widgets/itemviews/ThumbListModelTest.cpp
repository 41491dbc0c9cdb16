// The thumbnail model: which files get rows, and how pictures are loaded on
// ticks for the reported rows and dropped outside them when idle.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "support/TempRoot.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/widgets/HThumbListModel.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

namespace {

// Pictures of 2 x 2 pixels for every name but "broken.MFR"; counts what it
// handed out and took back.
class FakeSource : public HImageList {
 public:
  void SetFolder(const char* folder) override { this->folder = folder; }
  // Each request is noted, failed ones too, so the list also shows which rows never reached the
  // source.
  HDIB* GetImage(const char* fileName) override {
    asked.push_back(fileName);
    if (std::string(fileName) == "broken.MFR") return nullptr;
    ++out;
    return new HDIB(2, 2, 32, pixels);
  }
  // A null picture counts as released but leaves the out count alone, because the model hands back
  // a failed result as well.
  void ReleaseImage(HDIB* picture) override {
    ++released;
    if (picture) --out;
    delete picture;
  }
  uint16_t GetThumbWidth() override { return 64; }
  uint16_t GetThumbHeight() override { return 48; }
  void SetThumbWidth(uint16_t) override {}
  void SetThumbHeight(uint16_t) override {}

  std::string folder;
  std::vector<std::string> asked;
  // The out count holds pictures not yet handed back. If it is 0 while rows still show pictures,
  // the model is keeping pictures of its own.
  int32_t out = 0, released = 0;
  uint8_t pixels[16] = {};
};

class CountingWait : public HWaitingPresenter {
 public:
  void Show(const char* text, const char*) override { shown.push_back(text); }
  void Hide() override { ++hidden; }
  std::vector<std::string> shown;
  int32_t hidden = 0;
};

class ThumbListModelTest : public ::testing::Test {
 protected:
  ThumbListModelTest() {
    // The presenter found here is put back by the destructor; otherwise the holder would keep
    // pointing at a member of a destroyed fixture.
    previous = HWaitingDlgHolder::SetPresenter(&wait);
    model.SetSource(&source);
  }
  ~ThumbListModelTest() override { HWaitingDlgHolder::SetPresenter(previous); }

  void Fill(int32_t rows) {
    std::vector<std::string> files;
    for (int32_t i = 0; i < rows; ++i) files.push_back("f" + std::to_string(i) + ".MFR");
    model.SetFiles("D:\\IMAGES", files, true, {});
  }
  // Both bounds are included. Reported rows without a picture become pending; nothing loads until
  // a tick mail arrives.
  void Report(int32_t first, int32_t last) {
    model.BeginVisibleRows();
    for (int32_t r = first; r <= last; ++r) model.RowVisible(model.Index(r, 0, HModelIndex()));
    model.EndVisibleRows();
  }
  void Mail(int32_t id, intptr_t data = 1) {
    HMessage record(nullptr, 0, id, 0, data);
    model.OnMail(record);
  }
  // Asking for a thumbnail loads nothing, so this can run between mails. The picture is checked
  // apart from the thumbnail, since a row not yet loaded has a thumbnail with a name but no
  // picture.
  std::set<int32_t> RowsWithPictures() {
    std::set<int32_t> out;
    for (int32_t r = 0; r < model.RowCount(HModelIndex()); ++r) {
      HVariant v;
      model.Data(model.Index(r, 0, HModelIndex()), v, ROLE_THUMBNAIL);
      if (v.Thumbnail() && v.Thumbnail()->Picture()) out.insert(r);
    }
    return out;
  }

  FakeSource source;
  CountingWait wait;
  HWaitingPresenter* previous = nullptr;
  // Declared last, so it is destroyed first, while the source it was given still exists.
  HThumbListModel model{nullptr};
};

TEST_F(ThumbListModelTest, OnlyFilesWithAListedExtensionGetRows) {
  // Only a.MFR and e.JPG get rows; b.mfr falls out because case counts. The icons line up with
  // these files, not with the rows: row 1 is e.JPG, entry 5 here, and takes icon entry 5.
  const std::vector<std::string> files = {"a.MFR", "b.mfr", "c.txt", "noext", "", "e.JPG"};
  model.SetFiles("D:\\IMAGES", files, true, {"IconA", "", "", "", "", "0"});
  ASSERT_EQ(model.RowCount(HModelIndex()), 2);
  EXPECT_EQ(source.folder, "D:\\IMAGES");
  EXPECT_STREQ(model.GetSourceName(), "D:\\IMAGES");
  HVariant tip, icon, lastIcon, thumb;
  model.Data(model.Index(0, 0, HModelIndex()), tip, ROLE_TOOLTIP);
  model.Data(model.Index(0, 0, HModelIndex()), icon, ROLE_ICON);
  model.Data(model.Index(1, 0, HModelIndex()), lastIcon, ROLE_ICON);
  model.Data(model.Index(1, 0, HModelIndex()), thumb, ROLE_THUMBNAIL);
  EXPECT_STREQ(tip.ToString(), "a.MFR");
  EXPECT_STREQ(icon.ToString(), "IconA");
  EXPECT_TRUE(lastIcon.IsEmpty());  // "0" stands for no icon
  ASSERT_NE(thumb.Thumbnail(), nullptr);
  EXPECT_STREQ(thumb.Thumbnail()->Name(), "e.JPG");
  EXPECT_EQ(thumb.Thumbnail()->Picture(), nullptr);  // not loaded yet

  model.AddExtension("");  // files without extension
  model.SetFiles("D:\\IMAGES", files, false, {});
  // The new list replaces the old rows: a.MFR, noext and e.JPG make 3, while the empty name still
  // gets none.
  EXPECT_EQ(model.RowCount(HModelIndex()), 3);
}

TEST_F(ThumbListModelTest, ShownRowsLoadOnePerTicksThenAllAtOnceBehindOneWaitBox) {
  Fill(20);
  // With 1, a load takes two ticks since the last load. The two early ticks already fill that, so
  // row 3 loads on the first tick after the report and row 4 two ticks later.
  model.SetTicksPerLoad(1);
  Mail(LOOP_MAIL_IDLE_TICKS);
  Mail(LOOP_MAIL_IDLE_TICKS);  // the count ran on while nothing was pending
  Report(3, 4);
  Mail(LOOP_MAIL_IDLE_TICKS);
  EXPECT_EQ(RowsWithPictures(), (std::set<int32_t>{3}));
  Mail(LOOP_MAIL_IDLE_TICKS);
  EXPECT_EQ(RowsWithPictures(), (std::set<int32_t>{3}));
  Mail(LOOP_MAIL_IDLE_TICKS);
  EXPECT_EQ(RowsWithPictures(), (std::set<int32_t>{3, 4}));
  EXPECT_TRUE(wait.shown.empty());

  // With 0, one tick empties the whole pending list: rows 5 to 16 are 12, and with rows 3 and 4
  // that makes 14.
  model.SetTicksPerLoad(0);
  model.SetWaitDialogEnabled(true);
  Report(5, 16);
  Mail(LOOP_MAIL_IDLE_TICKS);
  EXPECT_EQ(RowsWithPictures().size(), 14u);
  EXPECT_EQ(wait.shown.size(), 1u);
  EXPECT_EQ(wait.hidden, 1);
  EXPECT_TRUE(model.PendingRows().empty());
  EXPECT_EQ(source.out, 0);  // every picture handed back
}

TEST_F(ThumbListModelTest, RowsThatCannotLoadLeaveThePendingListInsteadOfLooping) {
  model.SetFiles("D:\\IMAGES", {"broken.MFR", "good.MFR"}, false, {});
  model.InsertRows(2, 1, HModelIndex());  // a row put there by hand, without a name
  HVariant nameless;
  nameless.SetThumbnailName(nullptr);
  model.SetData(model.Index(2, 0, HModelIndex()), nameless, ROLE_THUMBNAIL, false);
  model.SetTicksPerLoad(0);
  Report(0, 2);
  ASSERT_EQ(model.PendingRows().size(), 3u);
  Mail(LOOP_MAIL_IDLE_TICKS);
  EXPECT_TRUE(model.PendingRows().empty());
  EXPECT_EQ(RowsWithPictures(), (std::set<int32_t>{1}));
  // The row without a name leaves the pending list without the source being asked.
  EXPECT_EQ(source.asked, (std::vector<std::string>{"broken.MFR", "good.MFR"}));
  EXPECT_EQ(source.released, 2);

  // Without a source the rows wait for one.
  model.SetSource(nullptr);
  // Row 1 already has its picture, so only rows 0 and 2 become pending, and the tick leaves both
  // there.
  Report(0, 2);
  Mail(LOOP_MAIL_IDLE_TICKS);
  EXPECT_EQ(model.PendingRows().size(), 2u);
}

TEST_F(ThumbListModelTest, IdlePreloadsAMarginAndDropsEveryOtherPicture) {
  Fill(20);
  model.SetTicksPerLoad(0);
  // Two rows before and three after the shown ones: showing 8 to 10 keeps 6 to 13.
  model.SetPreloadRows(2, 3);
  Report(0, 19);
  Mail(LOOP_MAIL_IDLE_TICKS);
  ASSERT_EQ(RowsWithPictures().size(), 20u);
  Report(8, 10);  // scrolled: three rows shown, all loaded already
  EXPECT_TRUE(model.PendingRows().empty());
  for (int32_t i = 0; i < 4; ++i) Mail(LOOP_MAIL_LONG_IDLE);
  EXPECT_EQ(RowsWithPictures().size(), 20u);  // nothing before the fifth idle mail
  Mail(LOOP_MAIL_LONG_IDLE);
  EXPECT_EQ(RowsWithPictures(), (std::set<int32_t>{6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_FALSE(model.IsIdleSubscribed());
  // Row 15 lost its picture in the clean-up, so it has to load again, and the report also brings
  // the idle mails back.
  Report(15, 15);
  EXPECT_TRUE(model.IsIdleSubscribed());
  Mail(LOOP_MAIL_IDLE_TICKS);
  Mail(LOOP_MAIL_LONG_IDLE);  // the count was not reset: the clean-up runs at once
  // The kept range is now 13 to 18. The clean-up drops 6 to 12 but only queues 14 and 16 to 18,
  // which wait for the next tick.
  EXPECT_EQ(RowsWithPictures(), (std::set<int32_t>{13, 15}));  // 13 kept its picture
  Mail(LOOP_MAIL_IDLE_TICKS);  // the preloaded rows load
  EXPECT_EQ(RowsWithPictures(), (std::set<int32_t>{13, 14, 15, 16, 17, 18}));
}

TEST(ThumbListFolderTest, LoadFolderMakesRowsOfThePictureFilesOnly) {
  TempRoot root;
  for (const char* name : {"D:\\IMAGES\\a.MFR", "D:\\IMAGES\\b.MFR", "D:\\IMAGES\\c.txt", "D:\\IMAGES\\sub.MFR\\x.MFR"})
    root.WriteFile(name, "x");
  // No source is set: rows, tips and icons come from the file names alone.
  HThumbListModel model(nullptr);
  // The icon of each file comes from its folder and name.
  model.LoadFolder("D:\\IMAGES", true, [](const char* folder, const char* name) -> const char* {
    return std::string(folder) == "D:\\IMAGES" && name[0] == 'a' ? "IconA" : nullptr;
  });
  // Sets are compared because the order in which a folder lists its files is not fixed.
  std::set<std::string> rows, tips, icons;
  for (int32_t r = 0; r < model.RowCount(HModelIndex()); ++r) {
    HVariant thumb, tip, icon;
    const HModelIndex index = model.Index(r, 0, HModelIndex());
    model.Data(index, thumb, ROLE_THUMBNAIL);
    model.Data(index, tip, ROLE_TOOLTIP);
    model.Data(index, icon, ROLE_ICON);
    rows.insert(thumb.Thumbnail()->Name());
    tips.insert(tip.ToString());
    icons.insert(icon.IsEmpty() ? "" : icon.ToString());
  }
  const std::set<std::string> pictures = {"a.MFR", "b.MFR"};
  EXPECT_EQ(rows, pictures);  // a folder with a picture's extension is no picture
  EXPECT_EQ(tips, pictures);
  EXPECT_EQ(icons, (std::set<std::string>{"", "IconA"}));

  model.LoadFolder("D:\\NOWHERE", false, nullptr);  // a missing folder leaves no rows
  EXPECT_EQ(model.RowCount(HModelIndex()), 0);
}

}  // namespace
