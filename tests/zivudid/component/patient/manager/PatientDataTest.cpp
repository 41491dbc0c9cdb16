/*
 * Exercises the helpers around a patient record: overlay line, ages, obstetric dates, export names
 * and reports, drive space, text conversions and input checks, mostly as tables of input and
 * expected result. Tests on the PatientTest fixture start and end exams through its manager, reach
 * DOS-style paths through root and see the user's messages through a reporter. Results that depend
 * on today count from a program clock at 1 June 2012. Configuration, gestation length, validation
 * language and the patient data folder are shared by the whole process, so a test that changes one
 * puts it back at its end.
 */
#include <sys/stat.h>

#include "PatientTestSupport.h"
#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/database/HDBEventNotify.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

TEST(PatientData, TheConvertedPicturesInformationLineHoldsWhatItsSwitchesSelect) {
  HPatientRecord record;
  record.basic->TAG_PatientsLastName = "Rex";
  record.basic->TAG_PatientsFirstName = "Max";
  record.basic->TAG_PatientID = "VET-7";
  record.basic->TAG_PatientsSex = 3;
  record.study->TAG_PatientsAgeValue = 5;
  record.study->TAG_PatientsAgeUnit = 21002;
  const std::string sex = SexCodeToText(3);
  const struct {
    // The first three switches select name, ID and age; the last two cover the age's unit and the
    // sex. The unit shows only along with an age: the third case has both last switches on but no
    // age, and gets no "M". An age of -1 and an unknown sex code drop out together with their
    // two-blank separators.
    HOverlayInfoSwitches switches;
    int32_t ageValue, sexCode;
    std::string line;
  } kCases[] = {
      {{}, 5, 3, "Rex Max  VET-7  5M  " + sex},
      {{false, true, true, false, false}, 5, 3, "VET-7  5"},
      {{true, false, false, true, true}, 5, 3, "Rex Max  " + sex},
      {{}, -1, 9, "Rex Max  VET-7"},
      {{false, false, false, false, false}, 5, 3, ""},
  };
  for (const auto& c : kCases) {
    record.study->TAG_PatientsAgeValue = c.ageValue;
    record.basic->TAG_PatientsSex = c.sexCode;
    // The old text shows that the line is replaced and not appended to, even when nothing is
    // selected and the result is empty.
    std::string line = "stale";
    BuildOverlayInfoLine(record, line, c.switches);
    EXPECT_EQ(line, c.line);
  }
}

int32_t Day(int32_t y, int32_t m, int32_t d) { return PackDate(y, m, d); }

TEST_F(PatientTest, IdsTextsAndLimits) {
  char a[32], b[32];
  ASSERT_TRUE(MakeTimeStampId(a, sizeof a));
  ASSERT_TRUE(MakeTimeStampId(b, sizeof b));
  EXPECT_NE(std::string(a), std::string(b));
  // The first 14 characters agree, so what tells two IDs made in quick succession apart has to
  // come after them.
  EXPECT_EQ(std::string(a).substr(0, 14), std::string(b).substr(0, 14).substr(0, 14));
  EXPECT_FALSE(MakeTimeStampId(nullptr, 32));

  // The second number picks a narrower text within the exam type, such as "CART" in type 3, while
  // 0 gives the type's own name. Type 8 lies past the last type and has no text.
  EXPECT_STREQ(ExamTypeText(3, 11), "CART");
  EXPECT_STREQ(ExamTypeText(5, 6), "KDY");
  EXPECT_STREQ(ExamTypeText(6, 24), "NRV");
  EXPECT_STREQ(ExamTypeText(6, 0), "SMP");
  EXPECT_STREQ(ExamTypeText(8, 0), "");
  EXPECT_STREQ(SexCodeToText(3), "Female_Vet_neutered");
  EXPECT_STREQ(SexCodeToText(5), "");
  EXPECT_STREQ(ObDateKindText(9), "UNDEFINED TYPE");
  EXPECT_STREQ(GetObDateBasisName(4), "EDD");
  EXPECT_STREQ(GetObDateBasisName(7), "UNDEFINED TYPE");
  // Unit 21002 is months and 21003 years. The limit is 150 years inclusive in either unit: 150 *
  // 12 = 1800 months pass, 1801 do not.
  EXPECT_TRUE(IsAgeWithinLimit(1800, 21002));
  EXPECT_FALSE(IsAgeWithinLimit(1801, 21002));
  EXPECT_TRUE(IsAgeWithinLimit(150, 21003));
  // A weight of 0 gives an area of 0, and a weight of -1 comes back as -1, so neither goes through
  // the formula.
  EXPECT_EQ(CalcBsaFromWeightAndHeight(0, 8000, 50, 3001), 0.0f);
  EXPECT_EQ(CalcBsaFromWeight(-1, 8000), -1.0f);

  std::vector<std::vector<std::string>> lists(3);
  // "Dr 0" to "Dr 20" fill list 1 to its 21 entries. A repeated name and an empty one leave the
  // size alone, and "Dr 21" pushes out the oldest, which leaves "Dr 1" in front.
  for (int i = 0; i < 21; ++i) AddRecentEntry(lists, ("Dr " + std::to_string(i)).c_str(), 1);
  AddRecentEntry(lists, "Dr 3", 1);
  AddRecentEntry(lists, "", 1);
  EXPECT_EQ(lists[1].size(), 21u);
  AddRecentEntry(lists, "Dr 21", 1);
  EXPECT_EQ(lists[1].size(), 21u);
  EXPECT_EQ(lists[1].front(), "Dr 1");
}

TEST_F(PatientTest, ExportNamesAreFileNameSafe) {
  HPatientRecord record = Patient("12/3", "A.B C");
  record.series->TAG_ExamType = 0;
  HDateTime when(HDate::HDateYMD(2012, 5, 6), HTime::HTimeHMS(7, 8, 9, 0));
  record.study->TAG_StudyDateTime = DateTimeToMs(when);
  record.series->TAG_Gestation = 2;
  char out[300];
  int32_t length = sizeof out;
  ASSERT_TRUE(MakeExportExamFolder(record, "F:\\export", out, length));
  // The patient's folder is the name followed directly by the ID, with dot, blank and slash turned
  // into underscores: "A.B C" and "12/3" give "A_B_C12_3". The exam's folder is the type's text
  // and the study time.
  EXPECT_STREQ(out, "F:\\export\\A_B_C12_3\\OB20120506070809");
  // The length goes in as the buffer's size and, when that is too small, comes back as the size
  // needed: 36 characters and the terminator make 37.
  length = 4;
  EXPECT_FALSE(MakeExportExamFolder(record, "F:\\export", out, length));
  EXPECT_EQ(length, 37);
  length = sizeof out;
  // The 2 becomes the suffix after the exam's name, and type 41 selects the RTF extension.
  ASSERT_TRUE(MakeExportFileName(record, 2, 41, out, length));
  EXPECT_STREQ(out, "OB20120506070809_2.RTF");
  record.basic->TAG_PatientsLastName = std::string(300, 'x');
  length = sizeof out;
  // The 300 character name alone exceeds the 300 byte buffer, and the call fails instead of
  // succeeding with a shortened folder.
  EXPECT_FALSE(MakeExportExamFolder(record, "F:\\export", out, length));

  // A stored exam is named from its rows.
  HPatientRecord stored = Patient("12/3", "A.B C");
  stored.study->TAG_StudyID = "S-1";
  stored.study->TAG_StudyDateTime = DateTimeToMs(when);
  stored.series->TAG_ExamType = 0;
  ASSERT_TRUE(manager->NewExam(&stored, &reporter, nullptr, EXAM_OP_NEW));
  length = sizeof out;
  ASSERT_TRUE(GetExportFilePath(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), 1, 1, 41,
                                "F:\\export", out, length));
  EXPECT_STREQ(out, "F:\\export\\A_B_C12_3\\OB20120506070809\\OB20120506070809_1.RTF");
  length = sizeof out;
  EXPECT_FALSE(GetExportExamFolder(kFolder, 99, "F:\\export", out, length, &reporter));
  // With no such row there is no size to ask for. The -1 tells this failure from a buffer that is
  // too small, where the length holds the size needed.
  EXPECT_EQ(length, -1);
}

TEST_F(PatientTest, ExportFoldersSpellChineseNamesByPinyinInChinese) {
  // GBK: 张 D5C5 zhang, 三 C8FD san.
  root.WriteFile("C:\\res\\map.txt", "san\t\xC8\xFD\r\nzhang\t\xD5\xC5\r\n");
  // The map has one character to a line: the pinyin, a tab, then the two GBK bytes. The
  // configuration has to name the file before it is loaded below.
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\npinyinmap=C:\\res\\map.txt\n");
  HEnvironmentConfig::Instance().Reset();
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  // An ID with a Chinese character anywhere, at any byte position.
  HPatientIdVerifier id;
  // A lead byte without its second byte is not a character, so "\xD5" alone gives false. The
  // literal before "9" is split because the compiler would otherwise read the 9 as part of the hex
  // escape.
  for (const auto& [text, chinese] : {std::pair{"VET-12", false}, std::pair{"VET-\xD5\xC5", true},
                                      std::pair{"A\xD5\xC5" "9", true}, std::pair{"\xD5", false}, std::pair{"", false}})
    EXPECT_EQ(id.ContainsChineseCharacter(text), chinese) << text;
  EXPECT_FALSE(id.ContainsChineseCharacter(nullptr));
  // The blank in front of the name is dropped, while the blank and the dot inside the ID become
  // underscores, hence "zhangsan" followed by "zhang_7_1".
  HPatientRecord record = Patient("\xD5\xC5 7.1", " \xD5\xC5\xC8\xFD");
  record.series->TAG_ExamType = 1;
  record.study->TAG_StudyDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2012, 5, 6), HTime::HTimeHMS(7, 8, 9, 0)));
  const struct {
    int32_t language;
    const char* folder;
  } kCases[] = {
      {13, "F:\\export\\zhangsanzhang_7_1\\GYN20120506070809"},
      // Other languages keep the double-byte characters.
      {1, "F:\\export\\\xD5\xC5\xC8\xFD\xD5\xC5_7_1\\GYN20120506070809"},
  };
  for (const auto& c : kCases) {
    SetValidationLanguage(c.language);
    char out[300];
    int32_t length = sizeof out;
    ASSERT_TRUE(MakeExportExamFolder(record, "F:\\export", out, length)) << c.language;
    EXPECT_STREQ(out, c.folder) << c.language;
  }
  // The validation language is process-wide; left at the last case's value or at 13, it would
  // change the names that later tests expect.
  SetValidationLanguage(1);
  HEnvironmentConfig::Instance().Reset();
}

// Writes each report as the number of measurement rows it was given.
class ReportWriter : public RecordingFace {
 public:
  // A failing fetus is turned away before anything is recorded, and a path is listed only after
  // its file was written, so the list names finished reports only.
  bool WriteReportFile(const char* path, int32_t fetus, HDBMeasManage* measurements, const HPatientRecord&,
                       HPatientArchives*, std::vector<std::string>& written) override {
    if (fetus == failAt || !measurements) return false;
    given.push_back(measurements);
    std::vector<HMeasRowData> rows;
    measurements->ReadAllRows(rows);
    if (!TestFileHandlers::WriteBytes(path, std::to_string(rows.size()) + " rows")) return false;
    written.push_back(path);
    return true;
  }
  // Fetuses are numbered from 1, so 0 matches none and lets the reports through.
  int32_t failAt = 0;
  // Borrowed pointers, kept for comparing addresses with the manager's own measurement database;
  // the tests do not dereference them later.
  std::vector<HDBMeasManage*> given;
};

TEST_F(PatientTest, ReportsExportOnePerFetusFromTheExamsMeasurements) {
  ReportWriter writer;
  SetPatientManagerInterface(&writer);
  HPatientRecord twins = Patient("OB-2", "Bella");
  twins.series->TAG_ExamType = 0;
  twins.series->TAG_Gestation = 2;
  twins.study->TAG_StudyDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2012, 5, 6), HTime::HTimeHMS(7, 8, 9, 0)));
  ASSERT_TRUE(manager->NewExam(&twins, &reporter, nullptr, EXAM_OP_NEW));
  // Taken after NewExam, since the series index and study time used below are those of the started
  // exam.
  const HPatientRecord running = Current();

  // The running exam reports from its own measurements.
  std::vector<std::string> files;
  ASSERT_TRUE(ExportReports(running, "D:\\out\\Bella", 41, files));
  HDateTime studied;
  MsToDateTime(running.study->TAG_StudyDateTime, studied);
  // Built from the running record's own study time, so the expectation holds whatever time the
  // exam was started with.
  const std::string name = "D:\\out\\Bella\\" + FormatDateTime(studied, "OB%Y%m%d%H%M%S");
  EXPECT_EQ(files, (std::vector<std::string>{name + "_1.RTF", name + "_2.RTF"}));
  // Both fetuses report from one database, the manager's own, because this exam is still running.
  EXPECT_EQ(writer.given, (std::vector<HDBMeasManage*>{manager->GetMeasDatabase(), manager->GetMeasDatabase()}));
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));

  // An ended exam reports from what the archive stored of it.
  const int32_t series = running.series->TAG_SeriesIndex;
  // Emptying the table first leaves exactly three rows: two of this exam's series and one of
  // series 99. A report that counts two therefore read its own series and no other.
  Sql("DELETE FROM HistMeasTable; INSERT INTO HistMeasTable(TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, "
      "Category, DataId, DataItemId, Value) VALUES (1, 1, " + std::to_string(series) + ", 10, 1, 0, '3'), (1, 1, " +
      std::to_string(series) + ", 10, 2, 0, '4'), (1, 1, 99, 10, 3, 0, '5');");
  files.clear();
  // The writer only ever appends to this list, so the running exam's two pointers have to go
  // before the next export is counted.
  writer.given.clear();
  ASSERT_TRUE(ExportReports(running, "D:\\out\\Bella", 41, files));
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(writer.given.size(), 2u);
  EXPECT_NE(writer.given[0], manager->GetMeasDatabase());
  for (const std::string& file : files) EXPECT_EQ(root.ReadFile(file), "2 rows") << file;

  // The first report that cannot be written ends the export; refused
  // types and folders write nothing.
  writer.failAt = 2;
  // Fetus 1 succeeds and fetus 2 fails, so the call returns false with one file listed. A caller
  // cannot take false to mean that nothing was written.
  files.clear();
  EXPECT_FALSE(ExportReports(running, "D:\\out\\Bella", 41, files));
  EXPECT_EQ(files.size(), 1u);
  // The writer accepts everything again, so the refusals below come from ExportReports itself.
  writer.failAt = 0;
  // Types 27 and 28 are refused with a good folder, then an empty folder and one of 3 + 252 = 255
  // characters are refused with a good type.
  for (const auto& [folder, type] : {std::pair<std::string, int32_t>{"D:\\out", 27}, {"D:\\out", 28}, {"", 41},
                                     {"D:\\" + std::string(252, 'x'), 41}}) {
    files.clear();
    EXPECT_FALSE(ExportReports(running, folder.c_str(), type, files)) << folder.size() << " " << type;
    EXPECT_TRUE(files.empty());
  }
}

TEST_F(PatientTest, ObstetricDating) {
  // The due dates below rest on this gestation: 1 May plus 63 days is 3 July. The setting outlives
  // the test, so tests that need another length set it and restore 63.
  SetGestationDays(63);
  const int32_t today = Day(2012, 6, 1);
  int32_t age = 0;
  // An LMP of today is not valid; a BBT date of today is, when its age is.
  EXPECT_FALSE(IsObDateValid(today, 0, 0, today));
  EXPECT_TRUE(IsObDateValid(Day(2012, 5, 1), 0, 0, today));
  ASSERT_TRUE(CalcGestationalAge(age, Day(2012, 5, 1), 0, today, 0));
  EXPECT_EQ(age, 31);
  EXPECT_TRUE(IsObDateValid(Day(2012, 5, 25), 3, 0, today));
  int32_t edd = 0;
  ASSERT_TRUE(CalcEddFromObDate(edd, Day(2012, 5, 1), 0, today, 0));
  EXPECT_EQ(edd, Day(2012, 7, 3));
  int32_t lmp = 0;
  // The way back takes the 63 days off again and must land on the very day the due date was
  // computed from.
  ASSERT_TRUE(CalcLmpFromEdd(lmp, edd, today));
  EXPECT_EQ(lmp, Day(2012, 5, 1));
  // A due date gives the age at the reference date while that is an age.
  EXPECT_TRUE(IsObDateValid(Day(2012, 7, 3), 4, 0, today));
  ASSERT_TRUE(CalcAgeFromEdd(age, Day(2012, 7, 3), today));
  EXPECT_EQ(age, 31);
  // A due date of 20 May lies 12 days before the reference date, which would make the age 63 + 12
  // = 75 days, more than the whole gestation.
  EXPECT_FALSE(CalcAgeFromEdd(age, Day(2012, 5, 20), today));
  // Kind 5 is not a dating kind, so a date that passes as kind 0 is refused under it.
  EXPECT_FALSE(IsObDateValid(Day(2012, 5, 1), 5, 0, today));

  HPatientRecord record = Patient("OB");
  record.study->TAG_StudyDateTime = DateTimeToMs(CurrentDateTime());
  record.series->TAG_EDDInputType = 0;
  record.series->TAG_EDDInputdate = Day(2012, 5, 1);
  UpdateDerivedLmp(record);
  EXPECT_EQ(record.series->TAG_LMP, Day(2012, 5, 1));
  // A date of -1 means none was entered. The LMP derived just before must then be cleared to -1
  // and not linger in the record.
  record.series->TAG_EDDInputdate = -1;
  UpdateDerivedLmp(record);
  EXPECT_EQ(record.series->TAG_LMP, -1);
}

TEST_F(PatientTest, ObDatesCarryOverWhileTheyStillApply) {
  // With a gestation of 400 days both dates still lie inside it, so it is the carry-over's own
  // limit of 315 days that separates the two cases.
  SetGestationDays(400);
  struct Case {
    int32_t lmp;
    bool carried;
  } cases[] = {{Day(2011, 7, 22), true}, {Day(2011, 7, 21), false}};  // 315 and 316 days before 1 June 2012
  for (const Case& c : cases) {
    HPatientRecord earlier = Patient("OBC");
    earlier.series->TAG_EDDInputType = 0;
    earlier.series->TAG_EDDInputdate = c.lmp;
    // The earlier exam is dated after both LMPs, so that either was a plausible date when it was
    // entered.
    earlier.series->TAG_SeriesDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2011, 8, 1), HTime()));
    earlier.study->TAG_StudyDateTime = earlier.series->TAG_SeriesDateTime;
    ASSERT_TRUE(manager->NewExam(&earlier, &reporter, nullptr, EXAM_OP_NEW));
    ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
    HPatientRecord next = Patient("OBC");
    next.study->TAG_StudyDateTime = DateTimeToMs(CurrentDateTime());
    // The next exam is only a record here and is not stored; the carried date is filled in from
    // the patient's earlier series in the archive.
    CarryOverObDate(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), next);
    EXPECT_EQ(next.series->TAG_EDDInputdate, c.carried ? c.lmp : -1) << c.lmp;
    // Both cases use the patient ID "OBC". Without this the second would still find the first
    // one's series and could carry its date.
    Sql("DELETE FROM PatientSeriesInfo;");
  }
  SetGestationDays(63);
}

// The drive limits as the configuration writes them: the dead line in
// megabytes (any positive number), the two warnings as shares of the drive
// (strictly between 0 and 1); a text out of range or without a leading
// number keeps the default.
TEST(PatientDiskLimits, EachLimitIsTakenOnlyInItsRange) {
  const struct {
    const char *deadLine, *start, *newExam;
    float wantDeadLine, wantStart, wantNewExam;
  } cases[] = {
      {nullptr, nullptr, nullptr, 1.0f, 0.1f, 0.01f},
      {"2.5", "0.2", "0.05", 2.5f, 0.2f, 0.05f},
      {"0", "1", "0", 1.0f, 0.1f, 0.01f},
      {"-3", "1.5", "-0.1", 1.0f, 0.1f, 0.01f},
      {" 500MB", "0.25 of it", "x0.5", 500.0f, 0.25f, 0.01f},
      {"", "", "", 1.0f, 0.1f, 0.01f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.deadLine ? c.deadLine : "(none)") + " " + (c.start ? c.start : "(none)"));
    // Each text is judged on its own, so a bad one does not drag the others to their defaults: "
    // 500MB" gives 500 and "0.25 of it" gives 0.25, while "x0.5" beside them falls back to 0.01.
    const HPatientDiskLimits limits = ReadPatientDiskLimits(c.deadLine, c.start, c.newExam);
    EXPECT_FLOAT_EQ(limits.deadLineMB, c.wantDeadLine);
    EXPECT_FLOAT_EQ(limits.startWarning, c.wantStart);
    EXPECT_FLOAT_EQ(limits.newExamWarning, c.wantNewExam);
  }
}

// A drive's space is the host folder's, in kilobytes as df gives it; the
// patient-data drive keeps back a tenth of its reserve (10 MB here); drive S
// counts as empty; a drive without a folder cannot be read.
TEST_F(PatientTest, ADrivesSpaceIsDfsLessATenthOfTheReserveOnThePatientDrive) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nPatDiskDeadLine=10\n");
  HEnvironmentConfig::Instance().Reset();
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  // Writing a file creates the folders above it, and drive D must have a folder before its space
  // can be read.
  root.WriteFile("D:\\T7\\PATIENTDATA\\kept", "");
  const ProgramResult df = RunProgram({"df", "-k", "--output=size,avail", root.Host("C:\\")});
  ASSERT_EQ(df.status, 0) << df.out;
  unsigned long long dfTotal = 0, dfAvailable = 0;
  // Parsing starts at the end of df's heading line; the first %llu skips the line break and reads
  // the size below it.
  ASSERT_EQ(std::sscanf(df.out.c_str() + df.out.find('\n'), "%llu %llu", &dfTotal, &dfAvailable), 2) << df.out;
  uint32_t total = 1, available = 1;
  ASSERT_TRUE(GetDriveSpace("C:\\", total, available));
  // The figures are 32-bit kilobytes, so a disk of about 4 TB or more is reported as the largest
  // value and does not wrap round to a small one.
  EXPECT_EQ(total, std::min<unsigned long long>(dfTotal, 0xFFFFFFFFu));
  // Others write to the same disk meanwhile: the free space moves a little.
  EXPECT_NEAR(double(available), double(dfAvailable), 262144.0);
  uint32_t dataTotal = 0, dataAvailable = 0;
  ASSERT_TRUE(GetDriveSpace("d:", dataTotal, dataAvailable)) << "one tree: the same file system as C";
  // A tenth of the 10 MB reserve is 1 MB, or 1024 KB. The total shows it exactly, whereas the free
  // space is only compared to within 262144 KB, which is 256 MB.
  EXPECT_EQ(dataTotal, total - 1024);
  EXPECT_NEAR(double(dataAvailable), double(available) - 1024.0, 262144.0);
  for (const char* empty : {"S:\\", "s"}) {
    // Starting from 1 shows that zeros were really written. Drive S succeeds with zeros, while the
    // unreadable drives below fail with the same zeros, so only the return value tells them apart.
    total = available = 1;
    EXPECT_TRUE(GetDriveSpace(empty, total, available)) << empty;
    EXPECT_EQ(total + available, 0u) << empty;
  }
  for (const char* unreadable : {"Q:\\", "", "\\"}) {
    total = available = 1;
    EXPECT_FALSE(GetDriveSpace(unreadable, total, available)) << unreadable;
    EXPECT_EQ(total + available, 0u) << unreadable;
  }
  HEnvironmentConfig::Instance().Reset();
}

TEST(PatientVerifiers, CharactersAndRecords) {
  HIPAddrVerifier ip;
  EXPECT_TRUE(ip.Verify("192.168.0.1"));
  EXPECT_FALSE(ip.Verify("192.168.0.a"));
  // The flag decides whether the search wildcards "*" and "?" may appear in a study ID, and a
  // clone has to carry it along, as the check on "A?" shows.
  HStudyIdVerifier study(false), wildcards(true);
  EXPECT_TRUE(study.IsTextValid("AB-12.3"));
  EXPECT_FALSE(study.IsTextValid("AB*"));
  EXPECT_TRUE(wildcards.IsTextValid("AB*"));
  std::unique_ptr<HEditCtrlVerifier> copy(wildcards.Clone());
  EXPECT_TRUE(copy->IsTextValid("A?"));
  // Typed text (IsTextValid) and finished text (Verify) of the other
  // verifiers; "\xD5\x5C" is one double-byte character whose second byte
  // is the path separator's.
  HQueryPatientNameVerifier query;
  HPathVerifier path;
  // While typing, a text passes if it can still be completed or corrected; finished, it must be a
  // number in range. So an empty text is typed but not finished, and "-1" is refused at once where
  // the range starts at 0. The twenty-digit number must not overflow into the range.
  HStrictIntVerifier percent(0, 100), signed10(-10, 10);
  struct Text {
    HEditCtrlVerifier* verifier;
    const char* text;
    bool typed, finished;
  } texts[] = {
      {&query, "Rex*?,=^", true, true},      {&query, "Rex\\", false, true},
      {&query, "\xD5\x5C\xC8\xFD", true, true}, {&path, "D:\\T7_BACKUP\\2", true, true},
      {&path, "D:/T7", false, true},          {&path, "", true, true},
      {&percent, "99", true, true},           {&percent, "100", true, true},
      {&percent, "101", false, false},        {&percent, "-1", false, false},
      {&percent, "", true, false},            {&percent, "99999999999999999999", false, false},
      {&signed10, "-10", true, true},         {&signed10, "-11", true, false},
      {&signed10, "1-", false, false},
  };
  // The two checks are independent: "Rex\\" and "D:/T7" are stopped as typed text, yet Verify
  // accepts them. A caller that needs the character rules has to ask IsTextValid as well.
  for (const Text& t : texts) {
    EXPECT_EQ(t.verifier->IsTextValid(t.text), t.typed) << t.text;
    EXPECT_EQ(t.verifier->Verify(t.text), t.finished) << t.text;
    std::unique_ptr<HEditCtrlVerifier> clone(t.verifier->Clone());
    EXPECT_EQ(clone->IsTextValid(t.text), t.typed) << t.text;
  }

  // Birth and LMP are judged against the program's clock. This test has no fixture to set it, so
  // it does so itself through the reference returned.
  CurrentDateTime() = HDateTime(HDate::HDateYMD(2012, 6, 1), HTime());
  struct Case {
    const char* what;
    void (*change)(HPatientRecord&);
    bool valid;
    // The code names the group of fields that failed first, from 0 for an empty ID and 1 for a bad
    // one up to 8 for the LMP. The -1 of the valid cases is a filler that is not compared.
    int32_t code;
  } cases[] = {
      {"all fine", [](HPatientRecord&) {}, true, -1},
      {"64 character ID", [](HPatientRecord& r) { r.basic->TAG_PatientID = std::string(64, 'a'); }, true, -1},
      {"65 character ID", [](HPatientRecord& r) { r.basic->TAG_PatientID = std::string(65, 'a'); }, false, 1},
      {"empty ID", [](HPatientRecord& r) { r.basic->TAG_PatientID = ""; }, false, 0},
      {"backslash in the ID", [](HPatientRecord& r) { r.basic->TAG_PatientID = "a\\b"; }, false, 1},
      {"caret in a name", [](HPatientRecord& r) { r.basic->TAG_PatientsLastName = "a^b"; }, false, 2},
      {"two-letter middle name", [](HPatientRecord& r) { r.basic->TAG_PatientsMiName = "ab"; }, false, 2},
      {"born today", [](HPatientRecord& r) { r.basic->TAG_Birth = PackDate(2012, 6, 1); }, false, 3},
      {"born yesterday", [](HPatientRecord& r) { r.basic->TAG_Birth = PackDate(2012, 5, 31); }, true, -1},
      {"study ID with a blank", [](HPatientRecord& r) { r.study->TAG_StudyID = "a b"; }, false, 4},
      {"151 years", [](HPatientRecord& r) { r.study->TAG_PatientsAgeValue = 151; }, false, 5},
      {"1800 months", [](HPatientRecord& r) {
         r.study->TAG_PatientsAgeValue = 1800;
         r.study->TAG_PatientsAgeUnit = 21002;
       }, true, -1},
      {"height 1000", [](HPatientRecord& r) { r.study->TAG_Height = 1000; }, false, 6},
      {"weight 1000", [](HPatientRecord& r) { r.study->TAG_Weight = 1000; }, false, 7},
      {"LMP tomorrow", [](HPatientRecord& r) { r.series->TAG_LMP = PackDate(2012, 6, 2); }, false, 8},
  };
  // A fresh record that passes gets a single change, so the code can come from that field only.
  // Its age of 150 already sits on the limit, and one year more fails.
  for (const Case& c : cases) {
    HPatientRecord record;
    record.basic->TAG_PatientID = "ID-1";
    record.basic->TAG_PatientsLastName = "Rex";
    record.study->TAG_StudyID = "S-1";
    record.study->TAG_PatientsAgeValue = 150;
    c.change(record);
    EXPECT_EQ(ValidatePatientRecord(record), c.valid) << c.what;
    if (!c.valid) {
      EXPECT_EQ(GetLastValidationError(), c.code) << c.what;
    }
  }
}

// The error log goes through the file layer to the configured folder and is
// moved aside once it grows too big.
TEST_F(PatientTest, TheErrorLogStaysBounded) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nUDBTempDir=E:\\T7\\temporary\\\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  root.WriteFile("E:\\T7\\temporary\\keep", "");
  HDBEventNotify notify;
  // The quoted text of a statement is replaced by "?" before it is logged, which keeps owners' and
  // patients' names out of the file.
  notify.OnError(1, "first", "SELECT 'Owner Name'");
  const std::string log = root.ReadFile("E:\\T7\\temporary\\sqlite_error.txt");
  EXPECT_NE(log.find("SELECT '?'\nDB_ERROR[1]: first\n\n"), std::string::npos);
  const std::string big(200, 'x');
  // Six entries of 200 bytes make 1200 against a limit of 500, so the log has to be moved to its
  // ".old" name at least once on the way.
  for (int i = 0; i < 6; ++i) GetDBHost().AppendToLog("E:\\T7\\temporary\\sqlite_error.txt", big, 500);
  struct stat st {};
  ASSERT_EQ(stat(root.Host("E:\\T7\\temporary\\sqlite_error.txt").c_str(), &st), 0);
  EXPECT_LE(st.st_size, 800);
  EXPECT_EQ(stat(root.Host("E:\\T7\\temporary\\sqlite_error.txt.old").c_str(), &st), 0);
  HEnvironmentConfig::Instance().Reset();
}

}  // namespace

TEST(PatientDicomTexts, DatesTimesAgesAndNamesConvertBothWays) {
  const struct {
    const char* text;
    bool valid;
    int32_t packed;
  } dates[] = {
      {"20120601", true, Day(2012, 6, 1)}, {"17520914", true, Day(1752, 9, 14)}, {"17520913", false, 0},
      {"20120230", false, 0},              {"2012061", false, 0},                {"201206011", false, 0},
      {"", false, 0},                      {nullptr, false, 0},
  };
  for (const auto& c : dates) {
    SCOPED_TRACE(c.text ? c.text : "(none)");
    // The 7 shows that a refused text sets the result to 0. Packing that 0 back is refused in turn
    // and leaves an empty text, so both directions agree on what is no date.
    int32_t packed = 7;
    EXPECT_EQ(DicomTextToPackedDate(c.text, packed), c.valid);
    EXPECT_EQ(packed, c.packed);
    char back[9] = "x";
    EXPECT_EQ(PackedDateToDicomText(c.packed, back, sizeof back), c.valid);
    EXPECT_STREQ(back, c.valid ? c.text : "");
    HDate date;
    EXPECT_EQ(DicomTextToDate(c.text, date), c.valid);
    if (c.valid) {
      EXPECT_TRUE(DateToDicomText(date, back, sizeof back));
      EXPECT_STREQ(back, c.text);
    }
  }
  // Eight bytes hold the digits but not the terminator. A date is then refused and the buffer
  // emptied, because a shortened date would read as another one.
  char tooSmall[8] = "x";
  EXPECT_FALSE(DateToDicomText(HDate::HDateYMD(2012, 6, 1), tooSmall, sizeof tooSmall));
  EXPECT_STREQ(tooSmall, "");

  const struct {
    const char* text;
    bool valid;
    int32_t h, m, s;
  } times[] = {{"235959", true, 23, 59, 59}, {"0930", true, 9, 30, 0},    {"07", true, 7, 0, 0},
               {"101010.123", true, 10, 10, 10}, {"240000", false, 0, 0, 0}, {"1260", false, 0, 0, 0},
               {"", false, 0, 0, 0}};
  for (const auto& c : times) {
    SCOPED_TRACE(c.text);
    HTime time(5);
    EXPECT_EQ(DicomTextToTime(c.text, time), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(time, HTime::HTimeHMS(c.h, c.m, c.s, 0));
    char text[7] = {};
    EXPECT_TRUE(TimeToDicomText(time, text, sizeof text));
    // The text back is the first six characters filled up with zeros: "0930" returns as "093000",
    // and "101010.123" loses its fraction.
    EXPECT_EQ(std::string(text), std::string(c.text).substr(0, 6) + std::string(6 - std::min<size_t>(6, std::strlen(c.text)), '0'));
  }
  // Unlike a date, a time may be shortened: five bytes take "1234" and the call still succeeds.
  char cut[5] = {};
  EXPECT_TRUE(TimeToDicomText(HTime::HTimeHMS(12, 34, 56, 0), cut, sizeof cut));
  EXPECT_STREQ(cut, "1234");

  const HDateTime when(HDate::HDateYMD(2012, 6, 1), HTime::HTimeHMS(8, 5, 9, 0));
  char stamp[15] = {};
  int32_t size = 14;
  EXPECT_FALSE(DateTimeToDicomText(when, stamp, size));
  // The refused call leaves the size needed, 14 digits and the terminator, and the next call
  // passes it straight back in. A date and time that is not set gives -1 instead, since no buffer
  // would help.
  EXPECT_EQ(size, 15);
  EXPECT_TRUE(DateTimeToDicomText(when, stamp, size));
  EXPECT_STREQ(stamp, "20120601080509");
  EXPECT_FALSE(DateTimeToDicomText(HDateTime(), stamp, size));
  EXPECT_EQ(size, -1);

  const struct {
    const char* text;
    bool read;
    int32_t value, unit;
  } ages[] = {{"003Y", true, 3, 21003}, {"012M", true, 12, 21002}, {"006W", true, 6, 21001},
              {"000D", true, 0, 21000}, {"45X", true, 45, 21003},  {"9Y", false, -5, -5},
              {"99999999999999Y", true, 999999999, 21003}};
  for (const auto& c : ages) {
    SCOPED_TRACE(c.text);
    // A text too short to be an age leaves both values untouched, hence the -5. An unknown unit
    // letter counts as years, and a number with too many digits stops at 999999999.
    int32_t value = -5, unit = -5;
    EXPECT_EQ(ParseDicomAge(value, unit, c.text), c.read);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(unit, c.unit);
  }

  const struct {
    const char *first, *middle, *last;
    int32_t size;
    const char* want;
  } names[] = {{"Rex", "J", "Smith", 1000, "Smith^Rex^J"}, {"Rex", "", "Smith", 1000, "Smith^Rex"},
               {"", "J", "", 1000, "J"},                   {"", "", "", 1000, ""},
               {"Rex", nullptr, "Smith", 8, "Smith^R"}};
  for (const auto& c : names) {
    char buffer[1000] = "x";
    // The parts go in as first, middle, last and come out last name first, with a caret only
    // between parts that are there. Size 8 keeps seven characters and the terminator, so
    // "Smith^Rex" ends as "Smith^R".
    JoinPersonName(c.first, c.middle, c.last, buffer, c.size, '^');
    EXPECT_STREQ(buffer, c.want);
  }
}

// The age is counted at the program's clock, 1 June 2012.
TEST_F(PatientTest, AgesCountYearsThenMonthsThenDaysUpToToday) {
  const struct {
    int32_t packed;
    bool valid;
    int32_t value, unit;
  } cases[] = {
      {Day(2010, 6, 1), true, 2, 21003},  {Day(2011, 6, 2), true, 1, 21003},  {Day(2011, 6, 3), true, 12, 21002}, {Day(2012, 5, 1), true, 1, 21002},
      {Day(2012, 5, 3), true, 29, 21000}, {Day(2012, 6, 1), true, 0, 21000},  {Day(2012, 6, 2), false, -1, 21003},
      {Day(2012, 2, 30), false, -1, 21003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed);
    int32_t value = 9, unit = 9;
    // Years count as 365 days: 2 June 2011 is 365 days back and already gives 1 year. One day
    // later is 364 days, which at 30 days a month gives 12 months. Below 30 days the days
    // themselves are given, as the 29 since 3 May. A future or impossible date gives -1 in years.
    EXPECT_EQ(ComputeAgeFromBirth(c.packed, &value, &unit), c.valid);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(unit, c.unit);
  }
  int32_t unit = 0;
  EXPECT_FALSE(AgeFromDate(HDate::HDateYMD(2010, 1, 1), nullptr, &unit));
}

TEST(PatientCodes, ArchiveErrorsAndExamTypesByName) {
  const struct {
    int32_t code;
    const char* text;
  } errors[] = {{0, ""},
                {1, "No dicom server"},
                {8, "Failed"},
                {11, "Destination has not enough space"},
                {13, "Commit burn task failed"},
                {18, "There is an unspecified problem."},
                {19, "Failed"},
                {-1, "Failed"}};
  for (const auto& c : errors) EXPECT_STREQ(ArchiveErrorKey(c.code), c.text) << c.code;
  // The plain names of types 0 to 7 must lead back to their numbers, and 8 stands for no type. The
  // match is exact in case, and a narrower text such as "CART" does not lead back to its type.
  for (int32_t type = 0; type < 8; ++type) EXPECT_EQ(ExamTypeFromText(ExamTypeText(type, 0)), type) << type;
  for (const char* none : {"ob", "Card", "", "CART"}) EXPECT_EQ(ExamTypeFromText(none), 8) << none;
  EXPECT_EQ(ExamTypeFromText(nullptr), 8);
}

// Every ratio reaches the drive's real figures: a share of 1 is always low
// (what is free never exceeds the total), 0 only on a full drive; a drive
// without a folder counts as full and the full-drive messages show.
TEST_F(PatientTest, TheDiskChecksWarnWhenLowAndTreatAnUnreadableDriveAsFull) {
  root.WriteFile("D:\\T7\\PATIENTDATA\\kept", "");
  // Hides the fixture's reporter, so the lists start empty and hold only what this test causes.
  RecordingReporter reporter;
  EXPECT_TRUE(CheckDiskFreeSpace(0, &reporter, true));
  EXPECT_TRUE(RefuseIfDiskFull(&reporter));
  WarnIfDiskFull(&reporter);
  EXPECT_TRUE(reporter.messages.empty() && reporter.errors.empty() && reporter.warnings.empty());
  // With the last argument false the check gives its result without a message, which is why the
  // two calls of that kind add nothing to the list compared below.
  EXPECT_FALSE(CheckDiskFreeSpace(1.0, &reporter, false));
  EXPECT_TRUE(reporter.messages.empty());
  // The language's text takes the share once; nothing else in it is a
  // format.
  static const char kPairs[] = "FreeSpace Less Warning\0Only %s%% free %d %s\0";
  // The dictionary is a run of keys and texts, each closed by a zero byte. The size leaves out the
  // terminator the compiler adds, so the data ends with the last text's own zero.
  LoadDictionary(kPairs, sizeof kPairs - 1);
  EXPECT_FALSE(CheckDiskFreeSpace(1.0, &reporter, true));
  // A reserve beyond the disk leaves no room at any share; 0.29 reads 29.
  UseConfig("PatDiskDeadLine=100000000\n");
  // In floating point 0.29 * 100 comes out just below 29, so plain truncation would show 28 in the
  // message.
  EXPECT_FALSE(CheckDiskFreeSpace(0.29, &reporter, true));
  EXPECT_FALSE(CheckDiskFreeSpace(0, &reporter, false));
  HEnvironmentConfig::Instance().Reset();
  UnloadLanguage();
  EXPECT_EQ(reporter.messages, (std::vector<std::string>{"Only 100% free %d %s", "Only 29% free %d %s"}));

  // A reference to the process-wide setting, so assigning to it moves the patient data for
  // everything that runs later. The checks up to the restoring line are EXPECTs, which do not
  // leave the test early and skip it.
  std::string& data = PatientDataSettings::Instance().patientDataFolder;
  const std::string kept = data;
  data = "Q:\\T7\\PATIENTDATA";
  RecordingReporter full;
  EXPECT_FALSE(CheckDiskFreeSpace(0, &full, true));
  EXPECT_TRUE(full.messages.empty()) << "an unreadable drive is not reported as low";
  EXPECT_FALSE(RefuseIfDiskFull(&full));
  WarnIfDiskFull(&full);
  EXPECT_EQ(full.errors, std::vector<std::string>{"Operation failed. No enough space. Please clean the disk and retry."});
  EXPECT_EQ(full.warnings, std::vector<std::string>{"No Space Warning"});
  // These two come after the lists were compared, so only their results are checked here and not
  // what they report.
  EXPECT_FALSE(CheckNewExamDiskSpace(&full));
  EXPECT_FALSE(CheckStartupDiskSpace(&full));
  data = kept;
}

// The measurement block takes the record's values and gives them back: a
// value changed in the block reaches a record, the others come along.
TEST(PatientMeasBlock, TheBlockTakesTheRecordsValuesAndGivesThemBack) {
  HPatientRecord record;
  record.study->TAG_Weight = 12.5f;
  record.series->TAG_RAPress = 7;
  record.basic->TAG_AnimalHost = "Ada Quill";
  MeasPatientInfo block;
  FillMeasPatientInfo(block, record);
  EXPECT_FLOAT_EQ(block.weight, 12.5f);
  EXPECT_EQ(block.raPress, 7);
  EXPECT_EQ(block.host, "Ada Quill");
  block.weight = 14.0f;
  // A new record holds none of the values yet, so the pressure and the host's name found in it can
  // only have travelled through the block.
  HPatientRecord written;
  FillArchivePatientInfo(written, block);
  EXPECT_FLOAT_EQ(written.study->TAG_Weight, 14.0f);
  EXPECT_EQ(written.series->TAG_RAPress, 7);
  EXPECT_EQ(written.basic->TAG_AnimalHost, "Ada Quill");
}
