// The query/retrieve result store: what it holds is found by UID level by
// level, the retrieve count goes up per filed image, a study's contents go
// while the study stays, and the whole store follows a restart through the
// saved file that sqlite3 reads; a damaged saved file is set aside.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/database/HDBHost.h"

namespace {

class QRArchivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    m_previous = SetDBHost(nullptr);
    InstallDatabaseHost();
  }
  void TearDown() override { SetDBHost(m_previous); }
  std::string File() const { return root.Host(std::string(kFolder) + "\\DicomCheck.pid"); }
  // A study with two series, the second without a UID, and two images.
  static void Fill(HQRArchives& store) {
    DcmAppStruct::QueryResult study;
    study.patientId = "VET-9";
    study.sex = 1;
    study.studyInstanceUid = "1.2.9";
    ASSERT_TRUE(store.SaveStudyRow(study));
    for (const char* uid : {"1.2.9.1", ""}) {
      DcmAppStruct::SeriesRecord series;
      series.modality = "US";
      series.studyInstanceUid = "1.2.9";
      series.seriesInstanceUid = uid;
      ASSERT_TRUE(store.SaveSeriesRow(series));
    }
    for (const char* uid : {"1.2.9.1.1", "1.2.9.1.2"}) {
      DcmAppStruct::ImgRecord image;
      image.seriesInstanceUid = "1.2.9.1";
      image.studyInstanceUid = "1.2.9";
      image.sopInstanceUid = uid;
      ASSERT_TRUE(store.SaveImageRow(image));
    }
  }
  static constexpr const char* kFolder = "D:\\T7\\temporary\\PatientInfo";
  TempRoot root;
  HDBHost* m_previous = nullptr;
};

TEST_F(QRArchivesTest, RowsAreFoundByUidAndFollowARestart) {
  {
    HQRArchives store(kFolder);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_FALSE(store.SavedCopySetAside());
    Fill(store);
    std::vector<DcmAppStruct::SeriesRecord> series;
    store.GetSeriesList("1.2.9", series);
    // A series without its own UID is kept but never listed.
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].seriesInstanceUid, "1.2.9.1");
    EXPECT_EQ(store.GetStudyIndex(""), 0);
    EXPECT_EQ(store.GetStudyIndex("1.2.9"), 1);
    EXPECT_EQ(store.GetStudyIndex("1.2.8"), 0);
    DcmAppStruct::QueryResult missing;
    store.GetStudy("1.2.8", missing);
    EXPECT_EQ(missing.sex, QR_SEX_UNKNOWN);
    EXPECT_TRUE(store.IncreaseRetrieveStatus("1.2.9"));
    EXPECT_TRUE(store.IncreaseRetrieveStatus("1.2.9"));
  }
  // Written at the end, read by the shell as it was.
  EXPECT_EQ(RunProgram({"sqlite3", File(),
                        "SELECT TAG_PatientIndex, TAG_PatientID, TAG_RetrieveStatus FROM QRTableName; "
                        "SELECT count(*) FROM Img_QRTableName;"})
                .out,
            "1|VET-9|2\n2\n");
  HQRArchives again(kFolder);
  DcmAppStruct::QueryResult study;
  again.GetStudy("1.2.9", study);
  EXPECT_EQ(study.key, 1);
  EXPECT_EQ(study.sex, 1);
  EXPECT_EQ(study.retrieveStatus, 2);
  std::vector<DcmAppStruct::ImgRecord> images;
  again.GetImageList("1.2.9.1", images);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].sopInstanceUid, "1.2.9.1.2");
  EXPECT_EQ(images[1].key, 2);
  // The study's contents go; the study stays.
  EXPECT_TRUE(again.DeleteStudyContents(study));
  again.GetImageList("1.2.9.1", images);
  EXPECT_TRUE(images.empty());
  EXPECT_EQ(again.GetStudyIndex("1.2.9"), 1);
  EXPECT_TRUE(again.ClearAll());
  EXPECT_EQ(again.GetStudyIndex("1.2.9"), 0);
}

TEST_F(QRArchivesTest, ADamagedSavedFileIsSetAsideAndTheStoreStartsEmpty) {
  {
    HQRArchives store(kFolder);
    Fill(store);
  }
  ASSERT_EQ(RunProgram({"sqlite3", File(), "DROP TABLE Img_MultiQR;"}).status, 0);
  HQRArchives store(kFolder);
  ASSERT_TRUE(store.IsOpen());
  EXPECT_TRUE(store.SavedCopySetAside());
  EXPECT_EQ(store.GetStudyIndex("1.2.9"), 0);
  std::ifstream aside(File() + ".damaged");
  EXPECT_TRUE(aside.good());
}

// A statement the working database refuses (here a table another program
// dropped) is no damage: the store keeps what it holds. Damage met while
// running (the working file overwritten) makes it start over from the
// saved copy, in memory, and answer the same call from there.
TEST_F(QRArchivesTest, OnlyDamageMetWhileRunningStartsTheStoreOverFromTheSavedCopy) {
  const std::string working = root.Path() + "/working.db";
  HQRArchives store(kFolder, working.c_str());
  ASSERT_TRUE(store.IsOpen());
  Fill(store);
  ASSERT_TRUE(store.SaveToFile());
  DcmAppStruct::QueryResult unsaved;
  unsaved.studyInstanceUid = "1.2.10";
  ASSERT_TRUE(store.SaveStudyRow(unsaved));

  ASSERT_EQ(RunProgram({"sqlite3", working, "DROP TABLE Img_QRTableName;"}).status, 0);
  std::vector<DcmAppStruct::ImgRecord> images;
  store.GetImageList("1.2.9.1", images);
  EXPECT_TRUE(images.empty());
  EXPECT_EQ(store.Recoveries(), 0);
  EXPECT_NE(store.GetStudyIndex("1.2.10"), 0) << "a refused statement empties nothing";

  ASSERT_EQ(RunProgram({"dd", "if=/dev/urandom", "of=" + working, "bs=512", "count=2", "conv=notrunc", "status=none"})
                .status,
            0);
  EXPECT_EQ(store.GetStudyIndex("1.2.10"), 0) << "what was never saved is gone";
  EXPECT_EQ(store.Recoveries(), 1);
  EXPECT_NE(store.GetStudyIndex("1.2.9"), 0);
  store.GetImageList("1.2.9.1", images);
  EXPECT_EQ(images.size(), 2u) << "the saved copy's images are back";
  EXPECT_EQ(store.Recoveries(), 1);
  EXPECT_FALSE(store.SavedCopySetAside());
}

}  // namespace
