// "Patient Recycle Bin" over a bin of 250 items on the headless desktop: the
// first hundred rows when the dialog starts, a hundred more on each long idle
// pass while the page before was full, then no more.
#include <gtest/gtest.h>

#include <string>

#include "WidgetHarness.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/application/patient/HPatientRecycleDlg.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/manager/PatientTestSupport.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// The archive side of the patient tests, set up around the desktop.
struct BinArchive : PatientTest {
  void TestBody() override {}
  HPatientArchives* Archives() { return HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter); }
};

class RecycleBinPaging : public WidgetHarness {
 protected:
  void SetUp() override { archive.SetUp(); }
  void TearDown() override { archive.TearDown(); }
  BinArchive archive;
};

TEST_F(RecycleBinPaging, ABinOf250RowsShows100ThenAHundredMoreOnEachIdlePass) {
  HPatientArchives* archives = archive.Archives();
  ASSERT_NE(archives, nullptr);
  ASSERT_TRUE(archives->EnableRecycleBin(true));
  std::string rows = "BEGIN;";
  for (int i = 1; i <= 250; ++i) {
    const std::string n = std::to_string(i);
    rows += "INSERT INTO PatientBasicInfoBak (TAG_PatientIndex, TAG_PatientID) VALUES (" + n + ", 'P-" + n + "');"
            "INSERT INTO PatientStudyInfoBak (TAG_StudyIndex, TAG_PatientIndex) VALUES (" + n + ", " + n + ");"
            "INSERT INTO PatientSeriesInfoBak (TAG_SeriesIndex, TAG_PatientIndex, TAG_StudyIndex, SeDeleteDateTime) "
            "VALUES (" + n + ", " + n + ", " + n + ", " + n + ");"
            "INSERT INTO ExamFilesBak (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex) VALUES (" + n + ", " + n +
            ", " + n + ");";
  }
  archive.Sql(rows + "COMMIT;");
  {
    HPatientRecycleDlg bin(archives, "", "");
    bin.OnInitDialog();
    HListView* list = bin.GetList();
    HMessage idle{};
    idle.mailId = LOOP_MAIL_LONG_IDLE;
    const struct {
      int32_t rows;
      bool more;
    } passes[] = {{100, true}, {200, true}, {250, false}, {250, false}};
    for (const auto& p : passes) {
      EXPECT_EQ(list->GetItemCount(), p.rows);
      EXPECT_EQ(bin.HasMoreRows(), p.more) << p.rows;
      bin.OnMail(idle);
    }
    EXPECT_STREQ(list->GetItemText(0, 0), "P-250") << "newest first";
    EXPECT_STREQ(list->GetItemText(0, 249), "P-1");
    EXPECT_EQ(bin.GetPanel()->GetOutput()->EntryCount(), 250u) << "one entry copy per row";
  }
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

}  // namespace
