// The Patient List's model and its manager: rows are series keys whose
// records are read when shown and kept until dropped, and every change
// reaches a listening list view as the item views' model mails, so that the
// view's rows and chosen rows follow the exams. Rows written with sqlite3.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PatientTestSupport.h"
#include "zivudid/component/patient/HPatientArchivesAccess.h"
#include "zivudid/component/patient/HPatientStudyListViewMng.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HNewTreeView.h"

namespace {

// The model's mails as a view receives them, in order.
class MailLog : public HObject {
 public:
  // Subscribes to the model's mails from any sender; ProcessMail then keeps those of one model. In
  // the expected strings 96 is rows inserted, 97 rows removed, 98 sorted, 99 reordered, 100 an
  // index changed, 101 the notice sent ahead of a removal, and 103 a reset, which lies past the
  // skipped 102 and so needs its own subscription.
  explicit MailLog(HAbstractModel* model) : m_model(model) {
    // 102 is the selection's repaint, not a change of the model.
    for (int32_t mail = MODEL_ROWS_INSERTED; mail <= MODEL_INDEX_CHANGED + 1; ++mail) SubscribeMail(mail, ANY_SENDER);
    SubscribeMail(MODEL_RESET, ANY_SENDER);
  }
  void ProcessMail(HMessage& record) override {
    // The views' selection models publish too.
    if (record.sender != m_model) return;
    // A line is the mail's number and, for some mails, a detail. The detail is turned into text
    // during the call, so the log keeps no pointer into the record.
    std::string line = std::to_string(record.mailId);
    switch (record.mailId) {
      case MODEL_ROWS_INSERTED:
      case MODEL_ROWS_REMOVED: {
        const auto& r = *reinterpret_cast<const HModelStructureRecord*>(record.data);
        // Written as first row, plus sign, count: "96 2+2" is two rows inserted from row 2 on.
        line += " " + std::to_string(r.first) + "+" + std::to_string(r.count);
        break;
      }
      case MODEL_ROWS_REORDERED: {
        const auto& r = *reinterpret_cast<const HModelReorderRecord*>(record.data);
        // The map is indexed by old row and holds the new one. Going from 1423 to 4321 gives "3 0
        // 2 1": series 1 moves from row 0 to row 3, series 4 from row 1 to row 0, series 2 stays,
        // and series 3 moves from row 3 to row 1.
        for (int32_t to : r.rowMap) line += " " + std::to_string(to);
        break;
      }
      case MODEL_SORTED: line += " kind " + std::to_string(record.param); break;
      case MODEL_INDEX_CHANGED:
        line += " row " + std::to_string(reinterpret_cast<const HModelIndex*>(record.data)->Row());
        break;
      default: break;
    }
    lines.push_back(line);
  }
  // Joins the lines with "; " and empties the log, so a check sees only the mails sent since the
  // previous Take.
  std::string Take() {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "; ") + l;
    lines.clear();
    return out;
  }
  std::vector<std::string> lines;

 private:
  // Compared by address with a mail's sender; the log does not own the model.
  HAbstractModel* m_model;
};

// Column 0 the last name, 1 the image count, 2 the exam's date and time.
HStudyListColumn g_cells[3] = {HStudyListColumn(0, HStudyListColumn::kText, 1, 0, 0, 0),
                            HStudyListColumn(1, HStudyListColumn::kNumber, 0, 0, 1, 0),
                            HStudyListColumn(2, HStudyListColumn::kDateTime, 0, 0, 1, 0)};
int32_t g_fills = 0;
// The callback the manager gets for turning an exam record into a cell. The cell's infoType picks
// the field, matching the three entries of g_cells; a name too long for the text buffer is cut but
// still terminated.
void Fill(HStudyListColumn* cell, const HExamNodeData* record) {
  ++g_fills;
  if (cell->infoType == 0) std::snprintf(cell->text, sizeof cell->text, "%s", record->TAG_PatientsLastName.c_str());
  if (cell->infoType == 1) cell->number = record->TAG_ImageNumber;
  if (cell->infoType == 2) {
    cell->date = record->date;
    cell->time = record->time;
  }
}

class ExamModelTest : public PatientTest {
 protected:
  // The order matters: the archive is attached before the manager gets the handle, the columns are
  // set before the first listing, and the log is created last so that the listing's own mails are
  // not in it.
  void SetUp() override {
    PatientTest::SetUp();
    access.Attach(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter));
    ASSERT_NE(access.GetArchives(), nullptr);
    // Two animals, four exams; newest first the list reads 3, 2, 4, 1.
    Sql("INSERT INTO PatientBasicInfo (TAG_PatientIndex, TAG_PatientID, TAG_PatientsLastName) "
        "VALUES (1, 'A-1', 'Rex'), (2, 'B-2', 'Bella');"
        "INSERT INTO PatientStudyInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_StudyID, TAG_StudyPath) "
        "VALUES (1, 1, 'S1', 'A\\S1'), (2, 2, 'S2', 'B\\S2'), (1, 3, 'S3', 'A\\S3');"
        "INSERT INTO PatientSeriesInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, TAG_SeriesID, "
        "TAG_SeriesPath, TAG_SeriesDateTime, TAG_ImageNumber) VALUES "
        "(1, 1, 1, 'E1', 'E1', " + Ms(1) + ", 1), (2, 2, 2, 'E2', 'E2', " + Ms(3) + ", 2),"
        "(2, 2, 3, 'E3', 'E3', " + Ms(5) + ", 3), (1, 3, 4, 'E4', 'E4', " + Ms(2) + ", 4);");
    g_fills = 0;
    view = new HNewTreeView(nullptr, 0x7A00, 0, 0, 400, 300);
    manager = new HPatientStudyListViewMng(nullptr, view, &Fill, &access);
    manager->SetColumns(g_cells, 3);
    for (int32_t c = 0; c < 3; ++c) manager->GetModel()->SetHeaderData(c, 0, HVariant("h"), ROLE_DISPLAY);
    // The browser lists once its columns are set.
    manager->SetFilter(nullptr, 0);
    log = new MailLog(Model());
  }
  // Takes things down in reverse: the manager holds pointers to the view and to the access handle,
  // so it goes before both, and the archive is released before the base class cleans up.
  void TearDown() override {
    delete log;
    delete manager;
    delete view;
    access.Release();
    PatientTest::TearDown();
  }
  // The stored count for 09:15 on a day of March 2012. Series 1 to 4 get days 1, 3, 5 and 2, hence
  // the order 3, 2, 4, 1 from newest to oldest.
  static std::string Ms(int32_t day) {
    return std::to_string(DateTimeToMs(HDateTime(HDate::HDateYMD(2012, 3, day), HTime::HTimeHMS(9, 15, 0, 0))));
  }
  HPatientExamModel* Model() const { return manager->GetModel(); }
  // The series of the view's laid-out rows, as the view's own indexes name
  // them, each checked against the model's row.
  std::string ViewRows() const {
    std::string out;
    for (int32_t row = 0; row < view->RowCount(); ++row) {
      const HModelIndex index = view->IndexOfRow(row);
      // The index's item pointer is the series key itself cast to a pointer, not an address, so it
      // must be cast back and never dereferenced.
      const auto series = static_cast<int32_t>(reinterpret_cast<intptr_t>(index.Item()));
      EXPECT_EQ(Model()->SeriesOfRow(index.Row()), series) << "row " << row;
      // Keys are joined without a separator, which stays readable only while the test data keeps
      // to one-digit series.
      out += std::to_string(series);
    }
    return out;
  }
  // Reads through the model, not the view. A dash stands for a value the model left empty, such as
  // a row or column that does not exist.
  std::string Cell(int32_t row, int32_t column) {
    HVariant value;
    Model()->Data(Model()->Index(row, column, HModelIndex()), value, ROLE_DISPLAY);
    return value.IsEmpty() ? "-" : value.ToString();
  }
  std::string Chosen() {
    std::string out;
    for (int32_t series : manager->SelectedSeries()) out += std::to_string(series);
    return out;
  }
  HPatientArchivesAccess access;
  // These start as null because a failed assertion in SetUp skips the test body but still runs
  // TearDown, where deleting null does nothing.
  HNewTreeView* view = nullptr;
  HPatientStudyListViewMng* manager = nullptr;
  MailLog* log = nullptr;
};

TEST_F(ExamModelTest, RowsAreReadWhenShownAndKeptUntilARefreshReadsTheArchiveAgain) {
  EXPECT_EQ(ViewRows(), "3241") << "newest first";
  EXPECT_EQ(Cell(0, 0), "Bella");
  EXPECT_EQ(Cell(0, 1), "3");
  EXPECT_EQ(Cell(0, 2), "2012/03/05 09:15:00");
  EXPECT_EQ(Cell(0, 3), "-") << "no fourth header, no fourth column";
  HVariant tooltip;
  Model()->Data(Model()->Index(0, 0, HModelIndex()), tooltip, ROLE_TOOLTIP);
  EXPECT_TRUE(tooltip.IsEmpty()) << "only the display role is answered";
  EXPECT_EQ(Model()->RowCount(Model()->Index(0, 0, HModelIndex())), 0) << "rows have no rows";

  Sql("UPDATE PatientSeriesInfo SET TAG_ImageNumber = 30 WHERE TAG_SeriesIndex = 3;");
  EXPECT_EQ(Cell(0, 1), "3") << "the cached record is shown until the row is refreshed";
  // Makes the model drop the record it kept for this row, so the next Cell call reads 30 from the
  // archive.
  manager->RefreshRow(0);
  EXPECT_EQ(log->Take(), "100 row 0");
  EXPECT_EQ(Cell(0, 1), "30");

  // A new listing reads the exams again, handing the list a row per exam
  // as read; a reset empties both.
  Sql("UPDATE PatientSeriesInfo SET TAG_ImageNumber = 31 WHERE TAG_SeriesIndex = 3;");
  manager->SetFilter(nullptr, 0);
  EXPECT_EQ(Cell(0, 1), "31");
  EXPECT_EQ(log->Take(), "103; 96 0+1; 96 1+1; 96 2+1; 96 3+1") << "emptied, then the rows as read";
  manager->ResetModel();
  EXPECT_EQ(log->Take(), "103");
  EXPECT_EQ(view->RowCount(), 0);
  manager->SetFilter(nullptr, 0);
  EXPECT_EQ(ViewRows(), "3241");
  EXPECT_EQ(Cell(0, 1), "31");
}

// A read handed to the list: emptied once, a row per exam read in the read's
// order, each shown as read (its date from the stored count).
TEST_F(ExamModelTest, AnArchiveReadFillsTheListRowByRowInItsOrderAndShowsTheRowsAsRead) {
  log->Take();
  const struct {
    const char* id;
    const char* mails;
    const char* rows;
    const char* secondDate;
  } kCases[] = {
      {"A-1", "103; 96 0+1; 96 1+1", "14", "2012/03/02 09:15:00"},
      {"B-2", "103; 96 0+1; 96 1+1", "23", "2012/03/05 09:15:00"},
      {"none", "103", "", "-"},
  };
  for (const auto& c : kCases) {
    HPatientFilter filter;
    filter.GetExpression()->AddAnd(MakeCharEqual("TAG_PatientID", c.id));
    HOutputToListView output(manager);
    output.GetProperties()->AddOrderByAsc("TAG_SeriesDateTime");
    // Each expected key is one digit, so the length of the rows string is also the number of exams
    // the read should return. With no match the list is still emptied: only the reset is mailed
    // and row 1 has no date.
    EXPECT_EQ(access.GetArchives()->QueryInto(&filter, &output, -1), static_cast<int32_t>(std::strlen(c.rows))) << c.id;
    EXPECT_EQ(log->Take(), c.mails) << c.id;
    EXPECT_EQ(ViewRows(), c.rows) << c.id;
    EXPECT_EQ(Cell(1, 2), c.secondDate) << c.id;
  }
  HOutputToListView output(manager);
  output.GetProperties()->AddOrderByAsc("TAG_SeriesDateTime");
  // The last argument caps the read: -1 above took all matches, while 1 stops after the oldest of
  // the four exams, series 1 with one image.
  ASSERT_EQ(access.GetArchives()->QueryInto(nullptr, &output, 1), 1);
  Sql("UPDATE PatientSeriesInfo SET TAG_ImageNumber = 30;");
  EXPECT_EQ(Cell(0, 1), "1") << "the read's own row, not read again";
}

TEST_F(ExamModelTest, ChangesReachTheListeningViewAndItsChosenRowsStayWithTheirExams) {
  // Two chosen: series 2 and 1 (listed by row).
  manager->SelectRow(1, true);
  // SelSelect adds to the choice already made and SelRows widens the cell to its row, so rows 1
  // and 3 are chosen together.
  view->GetSelectionModel()->Select(Model()->Index(3, 0, HModelIndex()), SelSelect | SelRows);
  ASSERT_EQ(Chosen(), "21");
  // The cases form a chain on one fixture: each starts from the rows and the choice the case
  // before it left. Moving or dropping one changes the expected strings of those after it.
  const struct {
    const char* what;
    void (*change)(HPatientStudyListViewMng& m);
    const char* mails;
    const char* rows;
    const char* chosen;
  } kCases[] = {
      {"sorted by date, oldest first: the row map and the kind",
       [](HPatientStudyListViewMng& m) { m.GetModel()->Sort(HExamListSource::kByDate, 1); }, "99 3 2 1 0; 98 kind 3",
       "1423", "12"},
      {"sorted by images, most first",
       [](HPatientStudyListViewMng& m) { m.GetModel()->Sort(HExamListSource::kByImages, -1); },
       "99 3 0 2 1; 98 kind 4", "4321", "21"},
      {"an exam removed leaves its row, announced while it can still be read",
       [](HPatientStudyListViewMng& m) { m.RemoveExam(3); }, "101; 97 1+1", "421", "21"},
      {"a series not listed: nothing", [](HPatientStudyListViewMng& m) { m.RemoveExam(3); }, "", "421", "21"},
      {"a chosen exam removed", [](HPatientStudyListViewMng& m) { m.RemoveExam(2); }, "101; 97 1+1", "41", "1"},
      {"exams listed already are not appended",
       [](HPatientStudyListViewMng& m) {
         HExamNodeData listed;
         listed.TAG_SeriesIndex = 4;
         m.AppendExams({listed});
       },
       "", "41", "1"},
      {"new exams join at the end",
       [](HPatientStudyListViewMng& m) {
         // Only the keys are set, as a listed exam is recognised by its series. Both rows arrive
         // in one insert mail, in the order handed over: 41 becomes 4132.
         HExamNodeData two, three;
         two.TAG_SeriesIndex = 2;
         three.TAG_SeriesIndex = 3;
         m.AppendExams({three, two});
       },
       "96 2+2", "4132", "1"},
      {"a header's column sorts by the order the owner gave it",
       [](HPatientStudyListViewMng& m) {
         // Once the columns have kinds, Sort takes a column number: column 1 means by date, and -1
         // puts the newest first. The sorted mail carries the argument as passed, so it says 1
         // here, while the first case passed kByDate itself and got 3.
         m.GetModel()->SetColumnSortKinds({HExamListSource::kByName, HExamListSource::kByDate});
         m.GetModel()->Sort(1, -1);
       },
       "99 2 3 0 1; 98 kind 1", "3241", "1"},
      {"a reset", [](HPatientStudyListViewMng& m) { m.ResetModel(); }, "103", "", ""},
  };
  // The chosen series are compared as well as the rows, since a selection tied to row numbers
  // would point at other exams after a sort or a removal.
  for (const auto& c : kCases) {
    c.change(*manager);
    EXPECT_EQ(log->Take(), c.mails) << c.what;
    EXPECT_EQ(ViewRows(), c.rows) << c.what;
    EXPECT_EQ(Chosen(), c.chosen) << c.what;
  }
}

TEST_F(ExamModelTest, TheManagerAnswersWhatIsChosenFromTheViewAtThatMoment) {
  // Several chosen: no current exam, the first chosen gives the keys.
  manager->SelectRow(1, true);
  view->GetSelectionModel()->Select(Model()->Index(3, 0, HModelIndex()), SelSelect | SelRows);
  HExamNodeData current;
  // Leftover values are planted so that the checks below prove a refused call resets the record
  // instead of leaving it untouched.
  current.TAG_SeriesIndex = 77;
  current.TAG_ExamType = 2;
  EXPECT_FALSE(manager->GetCurrentExam(current));
  EXPECT_EQ(current.TAG_SeriesIndex, 0);
  EXPECT_EQ(current.TAG_ExamType, HExamNodeData::kNoExamType);
  EXPECT_EQ(current.TAG_ExamMode, -1);
  HExamSelection selection;
  ASSERT_EQ(manager->GetSelectedExams(selection), 2);
  EXPECT_EQ(selection.exams[0]->TAG_SeriesIndex, 2);
  EXPECT_EQ(selection.exams[1]->TAG_SeriesIndex, 1);
  EXPECT_EQ(selection.series, 2);
  EXPECT_EQ(selection.study, 2);
  EXPECT_EQ(selection.patient, 2);
  HPatientTransRequest request;
  view->GetSelectionModel()->Select(Model()->Index(3, 2, HModelIndex()), SelSelect);  // another cell of a chosen row
  manager->GetSelectedExamData(request);
  // The extra cell was selected without SelRows in a row already chosen, so a count by cell would
  // give three exams here.
  ASSERT_EQ(request.exams.size(), 2u) << "each chosen exam once";
  EXPECT_TRUE(manager->IsSeriesSelected(1));
  EXPECT_FALSE(manager->IsSeriesSelected(0));
  EXPECT_TRUE(manager->IsSeriesIdSelected("E2"));
  EXPECT_FALSE(manager->IsSeriesIdSelected("E3"));

  // One chosen: it is the current exam.
  manager->SelectByStudyId("S2");
  EXPECT_EQ(Chosen(), "3") << "the upper of the study's two rows, alone";
  ASSERT_TRUE(manager->GetCurrentExam(current));
  EXPECT_EQ(current.TAG_SeriesID, "E3");

  // A listing chooses the exam asked for, or nothing.
  manager->SetFilter(nullptr, 4);
  EXPECT_EQ(Chosen(), "4");
  // The second argument is the series to choose after listing. 99 is not among the rows, so the
  // choice of series 4 is cleared and not carried over.
  manager->SetFilter(nullptr, 99);
  EXPECT_EQ(Chosen(), "") << "the earlier rows name other exams now";
}

TEST_F(ExamModelTest, AnEditedNameRefreshesEveryRowOfThatAnimalAndAnExamsCountOnlyItsRow) {
  // Reads every row once so that the model already holds records with the old name, which the
  // update must replace.
  for (int32_t row = 0; row < 4; ++row) Cell(row, 0);
  log->Take();
  Sql("UPDATE PatientBasicInfo SET TAG_PatientsLastName = 'Rexo' WHERE TAG_PatientIndex = 1;");
  // A copy, so that the edit leaves the model's own record as it was and UpdateRecord has a
  // difference to find. The last call of this test passes an unchanged record and no mail follows.
  HExamNodeData edited = *Model()->GetRecord(4);
  edited.TAG_PatientsLastName = "Rexo";
  manager->UpdateRecord(edited);
  EXPECT_EQ(log->Take(), "100 row 2; 100 row 3") << "series 4 and 1 are Rex's";
  // Row 3 is series 1, whose record was not the one handed in; it shows the new name because it
  // belongs to the same animal.
  EXPECT_EQ(Cell(3, 0), "Rexo");

  Sql("UPDATE PatientSeriesInfo SET TAG_ImageNumber = 9 WHERE TAG_SeriesIndex = 2;");
  edited = *Model()->GetRecord(2);
  edited.TAG_ImageNumber = 9;
  manager->UpdateRecord(edited);
  EXPECT_EQ(log->Take(), "100 row 1") << "Bella's other exam keeps its row";
  manager->UpdateRecord(*Model()->GetRecord(3));
  EXPECT_EQ(log->Take(), "") << "nothing changed";
}

TEST_F(ExamModelTest, TheAccessHandleDeletesExamsInPortionsAndTheListFollowsTheirMails) {
  // A handle without an archive refuses even an empty deletion and counts as read-only, whereas
  // the attached handle below accepts an empty list of exams.
  HPatientArchivesAccess none;
  EXPECT_FALSE(none.DeleteExams({}));
  EXPECT_TRUE(none.IsReadOnly());
  EXPECT_FALSE(access.DeleteFiles(*Model()->GetRecord(3), {})) << "an empty list deletes nothing";
  EXPECT_TRUE(access.DeleteExams({})) << "nothing to delete";

  // A list that follows the deletion's mails, as the Patient List does.
  struct Follower : HObject {
    HPatientStudyListViewMng* list;
    explicit Follower(HPatientStudyListViewMng* m) : list(m) { SubscribeMail(PATIENT_MAIL_EXAMS_DELETED, ANY_SENDER); }
    // The mail's number needs no check because this object subscribes to a single mail. Its data
    // is the request naming the deleted exams, and each is removed from the list by its series.
    void ProcessMail(HMessage& record) override {
      for (const HExamNodeData& exam : reinterpret_cast<const HPatientTransRequest*>(record.data)->exams)
        list->RemoveExam(exam.TAG_SeriesIndex);
    }
  } follower(manager);
  // The exams' folders, where the archive keeps their files.
  for (int32_t series : {2, 4}) {
    std::string folder;
    // Only the folder is wanted, so the other two outputs are passed as null. The exams exist only
    // as table rows so far; creating their folders gives the deletion something to remove on disk.
    ASSERT_TRUE(access.GetExamFolderAndFiles(*Model()->GetRecord(series), &folder, nullptr, nullptr));
    ASSERT_EQ(RunProgram({"mkdir", "-p", root.Host(folder)}).status, 0) << folder;
  }
  ASSERT_TRUE(access.DeleteExams({*Model()->GetRecord(2), *Model()->GetRecord(4)}));
  EXPECT_EQ(ViewRows(), "31");
  // Both removals name row 1: taking series 2 out of 3241 leaves 341, where series 4 has moved up
  // to row 1.
  EXPECT_EQ(log->Take(), "101; 97 1+1; 101; 97 1+1");
  EXPECT_EQ(Sql("SELECT TAG_SeriesIndex FROM PatientSeriesInfo ORDER BY 1;"), "1\n3\n");
  // The path is the archive's folder, then the study path B\S2 and the series path E2 from the
  // inserted rows. The folder was created above, so its absence now is the deletion's work.
  EXPECT_NE(RunProgram({"test", "-e", root.Host(std::string(kFolder) + "\\B\\S2\\E2")}).status, 0)
      << "the exam's folder went with it";
}

}  // namespace
