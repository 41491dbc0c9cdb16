// The report screen in the whole program: the "Report" key opens the report
// of the exam in progress, its preview turns pages, "Print" prints it through
// the page device into PNG pages and a PDF that poppler reads, the "Print
// View" key exports it as RTF and the "Report" key closes it; with no report
// open the "Print View" key opens the print preview, which prints too, to a
// CUPS queue when one is configured.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "FetusValueSteps.h"
#include "RegistrationSteps.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HInputQueues.h"
#include "support/MessageBoxes.h"
#include "support/PdfFonts.h"
#include "support/PrivateCupsd.h"
#include "support/RunProgram.h"
#include "support/UserGaTable.h"
#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HWinFile.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/measure/presets/HEMDefinitions.h"
#include "zivudid/application/report/HIMTTemplateCreator.h"
#include "zivudid/application/report/HIMTItemDefs.h"
#include "zivudid/application/report/HIMTClearPageDataProxy.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/application/report/HGrowCurveChoice.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HGrowthCurveDlg.h"
#include "zivudid/application/report/HReportGrowthCurve.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/measure/HGrowCurveGeometry.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/report/growth/HGrowCurve.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/application/report/HMeasRptMsgProcessor.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/component/measure/runtime/HReportCalcController.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/report/print/HPrintViewWidget.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

constexpr int32_t kValues = 70;  // enough for more than one sheet
constexpr int32_t kPrintViewDialogId = 1415;
constexpr uint16_t kObExamMode = 4;

// Steps inside the report's modal loop (and the preview's).
class Driver : public DialogStepDriver {
 public:
  explicit Driver(HObject* parent) : DialogStepDriver(parent, {HFileManager::kDialogId, kPrintViewDialogId, CURRENT_REPORT_DIALOG_ID, GROWTH_DIALOG_ID}) {}
};

// The boxes the program shows, kept instead of shown, on the test's thread
// (the program's own start names its application thread, which the boxes
// are shown on); both go back at the end.
class ShownBoxes {
 public:
  ShownBoxes()
      : m_standIn(boxes),
        m_dialogs(dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID))),
        m_thread(GetApplicationThreadId()) {
    if (m_dialogs) m_previous = m_dialogs->SetPresenter(&m_standIn);
    RecordApplicationThread();
  }
  ~ShownBoxes() {
    SetApplicationThreadId(m_thread);
    if (m_dialogs) m_dialogs->SetPresenter(m_previous);
  }
  ShownBoxes(const ShownBoxes&) = delete;
  ShownBoxes& operator=(const ShownBoxes&) = delete;
  bool Installed() const { return m_dialogs != nullptr; }
  MessageBoxes boxes;

 private:
  DialogBoxStandIn m_standIn;
  HCommonDlgManager* m_dialogs;
  HCommonDlgPresenter* m_previous = nullptr;
  uint32_t m_thread;
};

class ReportScreenTest : public AppFixture {
 protected:
  // The program as shipped: its fonts, font groups and configuration.
  ReportScreenTest() : AppFixture(&WithShippedProgramFolder) {
    HPatientRecord record;
    record.basic->TAG_PatientID = "REX-7";
    record.basic->TAG_PatientsLastName = "Rex";
    record.series->TAG_ExamType = 4;
    patients->NewExam(&record, nullptr, nullptr, EXAM_OP_NEW);
    for (int32_t i = 0; i < kValues; ++i) {
      HMeasValueRecord value;
      value.measId = 100 + i;
      value.dataId = i + 1;
      value.value = std::to_string(10 + i) + ".5";
      value.unit = 3002;
      patients->StoreMeasRecord(value);
    }
    GetPageDeviceSettings().resolution = 50;
    driver = new Driver(app);
  }
  ~ReportScreenTest() override { GetPageDeviceSettings() = HPageDeviceSettings{}; }

  static HCurPatientReportDlg* Report() {
    return dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
  }
  // Whether the report that shows runs, and its preview's page count.
  static void ReadOpenReport(bool& running, int32_t& pageCount) {
    HCurPatientReportDlg* report = Report();
    ASSERT_NE(report, nullptr);
    running = report->IsRunning();
    ASSERT_NE(report->GetPreview(), nullptr);
    pageCount = report->GetPreview()->PageCount();
  }
  // The current exam's report printed with the template its exam mode
  // names (which must be `key`), as poppler reads every page.
  void PrintWithTemplate(const std::string& key, std::string& text) {
    HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, 0, 0, 0, 0, nullptr, 0, 0, false);
    ASSERT_NE(report.GetReportData().reportData, nullptr);
    ASSERT_EQ(report.GetReportData().reportData->GetTemplate()->id, key);
    report.PrintReport();
    ASSERT_FALSE(GetLastPrintJob().pdf.empty());
    text.clear();
    for (const std::string& page : PrintedPages()) text += page;
  }
  // The text of each page of the last printout, as poppler reads its PDF.
  std::vector<std::string> PrintedPages() {
    std::vector<std::string> pages;
    const ProgramResult text = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"});
    for (size_t from = 0, ff; (ff = text.out.find('\f', from)) != std::string::npos; from = ff + 1)
      pages.push_back(text.out.substr(from, ff - from));
    return pages;
  }

  HPatientManager* patients = HPatientManager::Instance();
  // The file dialog the export runs.
  static HFileDialog* ExportDialog() { return dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId)); }
  Driver* driver = nullptr;
};

TEST_F(ReportScreenTest, TheReportKeyOpensTheExamsReportWhichTurnsPagesPrintsExportsAndCloses) {
  int32_t pagesShownFirst = 0, pagesShownAfterTurn = 0, pageCount = 0;
  std::string exportName;
  bool running = false;
  driver->OnNextDialog([&] {
    ReadOpenReport(running, pageCount);
    if (HasFatalFailure()) return;
    HCurPatientReportDlg* report = Report();
    pagesShownFirst = report->GetPreview()->FirstPageShown();
    driver->SendMail(CURRENT_REPORT_DIALOG_ID, MAIL_PREVIEW_NEXT, 0, 0);
    pagesShownAfterTurn = report->GetPreview()->FirstPageShown();
    driver->SendMail(CURRENT_REPORT_DIALOG_ID, REPORT_MAIL_PRINT, 0, 0);
    // "Print View" exports while the report is open, into the file the file
    // dialog names; the report key again closes the report.
    driver->OnNextDialog([&] {
      HFileDialog* files = ExportDialog();
      ASSERT_NE(files, nullptr);
      exportName = files->GetNameBox()->GetText();
      files->OnOK();
      PostUiInput(REPORT_FUNC_ITEM, UI_CLICK, 0);
    });
    PostUiInput(PRINT_VIEW_FUNC_ITEM, UI_CLICK, 0);
  });
  PostUiInput(REPORT_FUNC_ITEM, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(driver->ran);
  EXPECT_TRUE(running);
  EXPECT_EQ(Report(), nullptr);
  EXPECT_GE(pageCount, 2);
  EXPECT_EQ(pagesShownFirst, 1);
  EXPECT_EQ(pagesShownAfterTurn, 2);

  const HPrintJobFiles& job = GetLastPrintJob();
  EXPECT_EQ(job.printer, kFilePrinterName);
  EXPECT_EQ(static_cast<int32_t>(job.pages.size()), pageCount);
  for (const std::string& page : job.pages) EXPECT_TRUE(std::filesystem::exists(root.Host(page))) << page;
  if (ProgramAvailable("pdfinfo")) {
    const ProgramResult info = RunProgram({"pdfinfo", root.Host(job.pdf)});
    ASSERT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("Pages:           " + std::to_string(pageCount)), std::string::npos) << info.out;
    const std::vector<std::string> pages = PrintedPages();
    ASSERT_EQ(static_cast<int32_t>(pages.size()), pageCount);
    EXPECT_NE(pages[0].find("REX-7"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Rex"), std::string::npos);
    // The default kind's patient table: the owner's row ("Host") and the
    // gender, which the OB table leaves out.
    EXPECT_NE(pages[0].find("Host"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Gender"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("- 1 / " + std::to_string(pageCount) + " Page"), std::string::npos) << pages[0];
    // The values' title row heads the sheet they run onto.
    EXPECT_NE(pages[1].find("Value"), std::string::npos) << pages[1];
    EXPECT_NE(pages.back().find(std::to_string(10 + kValues - 1) + ".5"), std::string::npos);
  }
  EXPECT_EQ(exportName, "REX-7.rtf") << "the patient's name is suggested";
  const std::string rtf = root.ReadFile("D:\\T7\\USERDATA\\Report\\REX-7.rtf");
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(rtf.find("REX-7"), std::string::npos);
  // An RTF reader of its own gives the patient and the last value, with no
  // tag left.
  if (!ProgramAvailable("unrtf")) GTEST_SKIP() << "unrtf is not installed";
  const ProgramResult text = RunProgram({"unrtf", "--text", root.Host("D:\\T7\\USERDATA\\Report\\REX-7.rtf")});
  ASSERT_EQ(text.status, 0);
  for (const std::string& shown : {std::string("REX-7"), std::to_string(10 + kValues - 1) + ".5"})
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;
  EXPECT_EQ(text.out.find_first_of("$@"), std::string::npos) << text.out;
}

// A dark square no text makes at the page's resolution: a picture's; where
// it is found first (its right edge) goes to `x`.
bool HasPicture(const HDIB& page, int32_t* at = nullptr) {
  constexpr int32_t kSide = 12;
  const int32_t w = page.GetWidth(), h = page.GetHeight();
  std::vector<int32_t> run(static_cast<size_t>(w), 0);  // dark pixels straight above, per column
  for (int32_t y = 0; y < h; ++y) {
    int32_t across = 0;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = page.GetBits() + (static_cast<size_t>(y) * w + x) * 3;
      run[static_cast<size_t>(x)] = p[0] < 40 && p[1] < 40 && p[2] < 40 ? run[static_cast<size_t>(x)] + 1 : 0;
      across = run[static_cast<size_t>(x)] >= kSide ? across + 1 : 0;
      if (across >= kSide) {
        if (at) *at = x;
        return true;
      }
    }
  }
  return false;
}

// The still's picture is taken from the screen, which needs a display.
class ReportWithStill : public ReportScreenTest {
 public:
  ReportWithStill() { started = StartDisplay(&presenter); }
  ~ReportWithStill() override {
    // The views leave the display before it stops.
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  // Ctrl+R opens the report, which prints and closes again; the text of the
  // printout as poppler reads it (empty without poppler).
  void PrintWithCtrlR(std::string& text) {
    driver->OnNextDialog([&] {
      driver->SendMail(CURRENT_REPORT_DIALOG_ID, REPORT_MAIL_PRINT, 0, 0);
      WindowInputCapture().KeyDown(SDLK_r, kCtrl, false, false);
    });
    Key(SDLK_r, kCtrl);
    ASSERT_TRUE(driver->ran);
    if (!ProgramAvailable("pdftotext")) return;
    for (const std::string& page : PrintedPages()) text += page;
  }
  // A dog's exam under the id, the one in progress ended first.
  void NewDogExam(const char* id, int32_t fetuses = 1) {
    HPatientRecord record;
    record.basic->TAG_PatientID = id;
    record.basic->TAG_AnimalSpecies = 0;
    record.series->TAG_Gestation = fetuses;
    MessageBoxes boxes;
    ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
    ASSERT_TRUE(patients->NewExam(&record, &boxes, nullptr, EXAM_OP_NEW));
  }
  // The Info key registers an animal; the user's steps run in the dialog.
  void Register(std::vector<InDialog::Step> steps) {
    InDialog user(app, std::move(steps));
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  }
  // Whether the archive lists a saved file of the exam in progress.
  static bool ExamHasSavedFile() {
    HPatientRecord exam;
    HPatientManager::Instance()->GetCurrentRecord(exam);
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
    std::vector<std::string> files;
    const int32_t n = archives ? archives->GetStudyImageFiles(MakeQueryRecord(exam), files, nullptr) : 0;
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    return n > 0;
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

// A still saved into the exam of a patient named in Chinese and Cyrillic:
// Ctrl+R opens the report with the still as its picture, and the printout
// shows the picture and gives the names back in its PDF, in fonts that travel
// with the file.
TEST_F(ReportWithStill, TheReportOfAnExamWithAStillPrintsItsPictureAndTheNamesInAnyScript) {
  // GBK, with its Cyrillic letters, is the code page of the Chinese
  // installation.
  struct ChineseWhileItRuns {
    ChineseWhileItRuns() { SetLanguage(13); }
    ~ChineseWhileItRuns() { SetLanguage(1); }
  } chinese;
  HPatientRecord record;
  record.basic->TAG_PatientID = "WANG-1";
  record.basic->TAG_PatientsLastName = "\xCD\xF5\xD0\xA1\xC3\xF7";  // in the code page (GBK)
  record.basic->TAG_PatientsFirstName = "\xA7\xAA\xA7\xD3\xA7\xD1\xA7\xDF";
  MessageBoxes boxes;
  ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
  ASSERT_TRUE(patients->NewExam(&record, &boxes, nullptr, EXAM_OP_NEW));
  // A freeze before the first picture arrived leaves no still to save.
  ASSERT_TRUE(UntilLive());
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  HObject keys;
  ASSERT_EQ(keys.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 1);
  ASSERT_TRUE(Eventually(ExamHasSavedFile)) << "no still was saved";
  ToggleFreeze();

  bool running = false;
  int32_t pageCount = 0;
  driver->OnNextDialog([&] {
    ReadOpenReport(running, pageCount);
    if (HasFatalFailure()) return;
    driver->SendMail(CURRENT_REPORT_DIALOG_ID, REPORT_MAIL_PRINT, 0, 0);
    WindowInputCapture().KeyDown(SDLK_r, kCtrl, false, false);
  });
  Key(SDLK_r, kCtrl);
  ASSERT_TRUE(driver->ran);
  EXPECT_TRUE(running) << "the report did not open";
  EXPECT_EQ(Report(), nullptr) << "Ctrl+R again closes it";
  EXPECT_GE(pageCount, 1);

  const HPrintJobFiles& job = GetLastPrintJob();
  ASSERT_EQ(static_cast<int32_t>(job.pages.size()), pageCount);
  bool picture = false;
  for (const std::string& path : job.pages) {
    HPngFile png;
    HDIB page;
    ASSERT_TRUE(png.Load(path.c_str())) << path;
    png.GetDib(page);
    picture = picture || HasPicture(page);
  }
  EXPECT_TRUE(picture) << "the still is on no page";
  if (!ProgramAvailable("pdftotext") || !ProgramAvailable("pdffonts")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), std::string::npos) << pages[0];
  const std::vector<PdfFont> fonts = ListPdfFonts(root.Host(job.pdf));
  EXPECT_FALSE(fonts.empty());
  for (const PdfFont& f : fonts) {
    EXPECT_TRUE(f.embedded) << f.name;
    EXPECT_TRUE(f.unicode) << f.name;
  }
}

// Values of built-in items are printed under their definitions' names (and
// their qualifiers); only an id that no definition knows shows its number.
TEST_F(ReportWithStill, CtrlRPrintsValueRowsUnderTheirDefinitionsNames) {
  const struct {
    int32_t id;
    const char* qualifier;
  } rows[] = {{108937, ""}, {108947, "Fetus 2"}, {45001, ""}};
  int32_t data = 1000;
  for (const auto& r : rows) {
    HMeasValueRecord value;
    value.measId = ++data;
    value.dataId = r.id;
    value.qualifier = r.qualifier;
    value.value = "2.0";
    value.unit = 3001;
    patients->StoreMeasRecord(value);
  }
  std::string text;
  ASSERT_NO_FATAL_FAILURE(PrintWithCtrlR(text));
  if (text.empty()) GTEST_SKIP() << "poppler-utils is not installed";
  EXPECT_NE(text.find("CRL"), std::string::npos) << text;
  EXPECT_NE(text.find("HD (Fetus 2)"), std::string::npos) << text;
  EXPECT_EQ(text.find("Item 108937"), std::string::npos);
  EXPECT_EQ(text.find("Item 108947"), std::string::npos);
  EXPECT_NE(text.find("Item 45001"), std::string::npos) << "an unknown id keeps its number";
  // The report page is the report fetus's: the first fetus's CRL is a row of
  // its study, another fetus's value is none and follows the rows of no study.
  EXPECT_LT(text.find("Fetal Growth"), text.find("CRL")) << text;
  EXPECT_GT(text.find("HD (Fetus 2)"), text.find("Item 70 ")) << text;
}

// A dog's head diameter written through the data interface into the exam in
// progress, as a measurement writes it: Ctrl+R prints it with the age it
// gives, 50 days with its unit, and the due date 14 days after the exam.
// Head and body diameters measured as the calipers keep them give the
// composite HD/BD, printed with its value.
TEST_F(ReportWithStill, AnObValueWrittenIntoTheExamPrintsWithItsGestationalAge) {
  ASSERT_NO_FATAL_FAILURE(NewDogExam("DOG-HD"));
  HDBMeasManage* meas = patients->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  ASSERT_TRUE(WriteFetusValue(meas, 108947, 2.0f, 3001));
  std::vector<HMeasControllerResult> measured = {{108947, 15, 2.0f, true}, {108950, 15, 1.0f, true}};
  ASSERT_EQ(CommitMeasResults(measured), 2);
  ASSERT_EQ(UpdateDependentCalcItems(measured).size(), 1u) << "HD/BD";
  std::string text;
  ASSERT_NO_FATAL_FAILURE(PrintWithCtrlR(text));
  if (text.empty()) GTEST_SKIP() << "poppler-utils is not installed";
  EXPECT_NE(text.find("HD (Fetus=A)"), std::string::npos) << text;
  const size_t ga = text.find("HD (Fetus=A) GA");
  ASSERT_NE(ga, std::string::npos) << text;
  const std::string line = text.substr(ga, text.find('\n', ga) - ga);
  EXPECT_TRUE(std::regex_search(line, std::regex("GA +50 +Day( |$)"))) << line;
  EXPECT_NE(text.find("HD (Fetus=A) EDD"), std::string::npos) << text;
  // 6*HD + 3*BD.
  EXPECT_TRUE(std::regex_search(text, std::regex("\nHD/BD +15.00 +cm\n"))) << text;
}

// The growth-curve key (its function item, as a key assigned to it presses
// it) opens "Obstetric Growth Curve" over the exam in progress: the head
// diameter's chart with fetus A's value placed. Its print box taken off and
// OK: the printed report has no growth chart; ticked again, it has. With
// twins, B ticked in the dialog puts B's cross on the printed chart too.
TEST_F(ReportWithStill, TheGrowthCurveKeyOpensTheCurvesAndTheirChoiceReachesTheReport) {
  constexpr int32_t kHd = 108947;
  for (int32_t fetuses : {1, 2}) {
    SCOPED_TRACE(fetuses);
    ASSERT_NO_FATAL_FAILURE(NewDogExam(fetuses == 1 ? "DOG-GROW" : "DOG-TWINS", fetuses));
    ForgetGrowthCurveChoice();
    HDBMeasManage* meas = patients->GetMeasDatabase();
    ASSERT_NE(meas, nullptr);
    ASSERT_TRUE(WriteFetusValue(meas, kHd, 2.0f, 3001, 1));
    if (fetuses == 2) {
      ASSERT_TRUE(WriteFetusValue(meas, kHd, 1.5f, 3001, 2));
    }
    ASSERT_TRUE(GetFuncItemCatalog().Exists(GROWTH_FUNC_ITEM));
    // The printed report's growth charts now, and the first of them.
    std::unique_ptr<HPictureGlyph> chart;
    const auto growthCharts = [&] {
      HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, 0, 0, 0, 0, nullptr, 0, 0, false);
      const HCurExamReportData& data = report.GetReportData();
      if (!data.reportData) return -1;
      HOBReportDataProvider provider(data.reportData->GetTemplate(),
                                     BuildReportPageData(data.reportData->GetTemplate(),
                                                         data.reportData->GetDataSource(),
                                                         data.reportData->GetDataStore(), 1),
                                     data.reportData->GetDataSource(), 1, 0);
      provider.LoadGrowthCurves();
      provider.AddGrowthCurveNode();
      std::vector<HReportDataPair> curve(1);
      curve[0].key = "FetalGrowth";
      provider.GetTagData(-1001, "", curve);
      chart.reset(curve[0].picture);
      return static_cast<int32_t>(provider.GrowthCurveCount());
    };
    ASSERT_EQ(growthCharts(), 1);
    int32_t aDays = -1, bDays = -1;
    for (bool print : {false, true}) {
      driver->ran = false;
      driver->OnNextDialog([&] {
        auto* dialog = dynamic_cast<HGrowthCurveDlg*>(FindObjectById(GROWTH_DIALOG_ID));
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->GetCharts().size(), 1u);
        EXPECT_GE(dialog->GetCharts()[0]->Mark(0).x, 0) << "A's value is placed";
        EXPECT_EQ(dialog->GetFetusBox(1)->IsShown(), fetuses == 2);
        if (fetuses == 2 && print) {
          // B drawn in A's place.
          aDays = dialog->GetCharts()[0]->Data().slots[0].gaDays;
          dialog->GetFetusBox(1)->SetCheck(true);
          HChildMessage tickB{GROWTH_ID_FETUS_B, WN_CHECK_TOGGLED, 1, 0, 0};
          dialog->OnChildMail(tickB);
          dialog->GetFetusBox(0)->SetCheck(false);
          HChildMessage untickA{GROWTH_ID_FETUS_A, WN_CHECK_TOGGLED, 0, 0, 0};
          dialog->OnChildMail(untickA);
          ASSERT_EQ(dialog->GetCharts().size(), 1u);
          EXPECT_GE(dialog->GetCharts()[0]->Mark(1).x, 0) << "B's value is placed";
          EXPECT_EQ(dialog->GetCharts()[0]->Mark(0).x, -1) << "A's is not";
          bDays = dialog->GetCharts()[0]->Data().slots[1].gaDays;
        }
        auto* box = dynamic_cast<HCheckBox*>(dialog->GetChartControl(0, GROWTH_CHART_PRINT));
        ASSERT_NE(box, nullptr);
        box->SetCheck(print);
        HChildMessage tick{box->GetObjectId(), WN_CHECK_TOGGLED, static_cast<uint16_t>(print), 0, 0};
        dialog->OnChildMail(tick);
        HChildMessage ok{GROWTH_ID_OK, WN_CLICK, 0, 0, 0};
        dialog->OnChildMail(ok);
      });
      PostUiInput(GROWTH_FUNC_ITEM, UI_CLICK, 0);
      ASSERT_TRUE(Eventually([&] { return driver->ran && !FindObjectById(GROWTH_DIALOG_ID); }));
      EXPECT_EQ(growthCharts(), print ? 1 : 0);
    }
    if (fetuses == 2) {
      ASSERT_NE(chart, nullptr);
      ASSERT_GT(bDays, 0);
      const HGrowthTable* table = FindGrowthTable(HObMeasStudyDef().GetDefaultFormula(kHd));
      ASSERT_NE(table, nullptr);
      float maximum = 0;
      for (const HGrowthRow& r : table->rows) maximum = std::max(maximum, r.upper);
      const HGrowCurveLayout layout(kGrowCurveChartWidth, kGrowCurveChartHeight, maximum);
      const HGrowCurvePoint b = layout.MarkPoint(bDays, 1.5f, 64), a = layout.MarkPoint(aDays, 2.0f, 64);
      ASSERT_GT(b.x, 0);
      ASSERT_GT(a.x, 0);
      const auto pixel = [&](int32_t x, int32_t y) {
        const uint8_t* bits = chart->dib.GetBits() + (static_cast<size_t>(y) * kGrowCurveChartWidth + x) * 3;
        return bits[0] | bits[1] << 8 | bits[2] << 16;
      };
      EXPECT_EQ(pixel(b.x - 6, b.y - 6), 0) << "B's cross on the printed chart";
      EXPECT_NE(pixel(a.x - 7, a.y), 0) << "no plus of A's, which the dialog took off";
      EXPECT_NE(pixel(a.x, a.y + 7), 0);
    }
    ForgetGrowthCurveChoice();
  }
}

// The age a report prints follows the user's GA table as the OB table store
// holds it now: a row changed in the store changes the next printout, and a
// removed GA part leaves the value without an age, with no restart between.
TEST_F(ReportWithStill, ACustomGaTableChangedInTheObTableStoreDatesTheNextPrintout) {
  constexpr int32_t kDogHD = 108947;
  ASSERT_NO_FATAL_FAILURE(NewDogExam("DOG-TABLE"));
  HCustomObTable table = SiteGaTable(kDogHD, kFirstUserObTableId + 5);
  auto edit = [&](uint16_t kind, const void* data) {
    driver->SendMail(OB_TABLE_STORE_ID, OB_MAIL_EDIT_TABLE, kind, reinterpret_cast<intptr_t>(data));
  };
  edit(OB_EDIT_ADD, &table);
  HDBMeasManage* meas = patients->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  ASSERT_TRUE(ChooseGaAuthor(*meas, kDogHD, 1, table.tableId));
  ASSERT_TRUE(WriteFetusValue(meas, kDogHD, 2.0f, 3001));
  auto printedAge = [&] {
    std::string text;
    PrintWithCtrlR(text);
    const size_t at = text.find("HD (Fetus=A) GA");
    return at == std::string::npos ? std::string("none") : text.substr(at, text.find('\n', at) - at);
  };
  const std::string first = printedAge();
  if (!ProgramAvailable("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  // A failed check ends the test: the driver cancels every later dialog.
  ASSERT_TRUE(std::regex_search(first, std::regex("GA +40 +Day( |$)"))) << first;
  table.gaRows[1].gaDays = 44;
  edit(OB_EDIT_CHANGE, &table);
  const std::string changed = printedAge();
  ASSERT_TRUE(std::regex_search(changed, std::regex("GA +44 +Day( |$)"))) << changed;
  HObTablePartRemoval removal;
  removal.tableId = static_cast<int16_t>(table.tableId);
  removal.part = 1;
  edit(OB_EDIT_REMOVE_PART, &removal);
  EXPECT_EQ(printedAge(), "none");
}

// A dog's head diameter of 2.0 cm written through the exam's database
// interface into the running exam: Ctrl+R's printout lists it with the age
// the shipped table gives it, 50 days.
TEST_F(ReportWithStill, ADogsHeadDiameterWrittenIntoTheExamPrintsTheShippedTablesAge) {
  constexpr int32_t kDogHD = 108947;
  ASSERT_NO_FATAL_FAILURE(NewDogExam("DOG-SHIPPED"));
  HDBMeasManage* meas = patients->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  ASSERT_TRUE(WriteFetusValue(meas, kDogHD, 2.0f, 3001));
  std::string text;
  PrintWithCtrlR(text);
  if (!ProgramAvailable("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const size_t at = text.find("HD (Fetus=A) GA");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string row = text.substr(at, text.find('\n', at) - at);
  EXPECT_TRUE(std::regex_search(row, std::regex("GA +50 +Day( |$)"))) << row;
}

// A dog's exam in the OB exam mode, values stored out of the studies' order
// and one item of no study among them; Ctrl+R's printout.
void PrintObExam(ReportWithStill& test, HPatientManager& patients, std::string& text) {
  HPatientRecord record;
  record.basic->TAG_PatientID = "DOG-OB";
  record.basic->TAG_AnimalSpecies = 0;
  record.series->TAG_ExamType = 0;
  record.series->TAG_ExamMode = kObExamMode;
  MessageBoxes boxes;
  ASSERT_TRUE(patients.EndExam(&boxes, EXAM_OP_END_QUIET));
  ASSERT_TRUE(patients.NewExam(&record, &boxes, nullptr, EXAM_OP_NEW));
  const int32_t ids[] = {108950, 45001, 108937, 108942};
  int32_t measId = 2000;
  for (int32_t id : ids) {
    HMeasValueRecord value;
    value.measId = ++measId;
    value.dataId = id;
    value.value = std::to_string(id % 100) + ".5";
    value.unit = 3001;
    patients.StoreMeasRecord(value);
  }
  test.PrintWithCtrlR(text);
}

// The OB exam mode names no template of its own: Ctrl+R lays the values out
// by its shipped one, the dog's, each of its studies' title row above its
// items in the study's order, the items of no study after them.
TEST_F(ReportWithStill, CtrlRLaysAnObExamsValuesOutByItsTemplatesStudies) {
  std::string text;
  ASSERT_NO_FATAL_FAILURE(PrintObExam(*this, *patients, text));
  if (text.empty()) GTEST_SKIP() << "poppler-utils is not installed";
  // Each line of the values table in the order printed.
  std::vector<size_t> at;
  for (const char* line : {"Gestational Sac", "GS ", "Fetal Growth", "CRL ", "BD ", "Item 45001"}) {
    at.push_back(text.find(line));
    ASSERT_NE(at.back(), std::string::npos) << line << "\n" << text;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
  std::smatch crl;
  ASSERT_TRUE(std::regex_search(text, crl, std::regex("CRL +([0-9.]+)"))) << text;
  EXPECT_EQ(crl[1].str(), "37.50") << "the values follow their rows";
  // The obstetric kind's patient table above the values: the animal's id,
  // its number and the exam date, and no gender (the default table's).
  for (const char* label : {"DOG-OB", "Animal ID", "No.", "Exam Date"})
    EXPECT_LT(text.find(label), at.front()) << label << "\n" << text;
  EXPECT_EQ(text.find("Gender"), std::string::npos) << "the default kind's table is not the OB one";
}

// With the cat's template named for the OB exam mode, the dog's studies are
// not the template's: their values print as items of no study.
TEST_F(ReportWithStill, TheTemplateTheExamModeNamesDecidesTheStudies) {
  std::string key = "OB_CAT";
  driver->SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, kObExamMode, reinterpret_cast<intptr_t>(&key));
  std::string text;
  ASSERT_NO_FATAL_FAILURE(PrintObExam(*this, *patients, text));
  if (text.empty()) GTEST_SKIP() << "poppler-utils is not installed";
  EXPECT_NE(text.find("CRL "), std::string::npos) << text;
  EXPECT_EQ(text.find("Gestational Sac"), std::string::npos) << text;
  // The growth charts' title reads as the dog's study does; it follows the
  // values, and no study title stands above them.
  const size_t growth = text.find("Fetal Growth");
  EXPECT_TRUE(growth == std::string::npos || growth > text.find("CRL ")) << text;
}

// The report's template is the store's working copy, with the edits not yet
// stored, whether chosen by the exam mode or by its display name.
void ExpectTheWorkingListsTemplatesAreChosen() {
  auto* store = dynamic_cast<HReportTemplatePresetServer*>(FindObjectById(REPORT_TEMPLATE_STORE_ID));
  ASSERT_NE(store, nullptr);
  HReportTemplateList working;
  store->GetTemplateData().CopyWorkingTemplates(&working);
  for (HReportTemplate* t : working)
    if (t->id == "OB_DOG") t->name = "OB Dog Edited";
  ASSERT_TRUE(store->GetTemplateData().SetPresetData(&working));
  DeleteReportTemplates(working);
  HReportDataManager manager(nullptr, 0, 0, 0);
  ASSERT_TRUE(manager.SelectTemplateForExamMode(kObExamMode));
  EXPECT_EQ(manager.GetTemplate()->name, "OB Dog Edited");
  EXPECT_TRUE(manager.CreateReportTemplates("OB Dog Edited"));
  EXPECT_EQ(manager.GetTemplate()->id, "OB_DOG");
  EXPECT_TRUE(manager.CreateReportTemplates("OB Cat"));
  EXPECT_EQ(manager.GetTemplate()->id, "OB_CAT");
  EXPECT_FALSE(manager.CreateReportTemplates("OB Dog")) << "the stored name is not the working one";
  EXPECT_EQ(manager.GetTemplate(), nullptr);
  // The stored list was never touched.
  store->GetTemplateData().RebuildWorkingTemplates();
  ASSERT_TRUE(manager.SelectTemplateForExamMode(kObExamMode));
  EXPECT_EQ(manager.GetTemplate()->name, "OB Dog");
}

// A dog's OB exam with a sac measured, a finding, the five fetal scores, a
// prompt kept through the report's data and a still: Ctrl+R's printout lays
// them out by the OB template from the OB provider: the sac's age row, the
// finding group, the scores with their total and what they say, the sac's
// growth curve under its title, the prompt, and the still as the template's
// picture. An exam with scores alone prints them too.
TEST_F(ReportWithStill, CtrlRPrintsAnObExamsAgesFindingsScoresPromptAndPicture) {
  HPatientRecord record;
  record.basic->TAG_PatientID = "DOG-BPP";
  record.basic->TAG_AnimalSpecies = 0;
  record.series->TAG_ExamType = 0;
  record.series->TAG_ExamMode = kObExamMode;
  MessageBoxes boxes;
  ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
  ASSERT_TRUE(patients->NewExam(&record, &boxes, nullptr, EXAM_OP_NEW));
  {
    HDBInterface db(patients->GetMeasDatabase(), -1);
    HMeasQualifier fetus;
    fetus.SetFetus(1);
    // The dog's GS as a measurement keeps it: 6 days a centimetre and 20 more.
    HDBFloatData gs;
    gs.state = 2;
    gs.unit = 3001;
    gs.value = 2.5f;
    ASSERT_TRUE(db.SetFloatData(&gs, 108942, MEAS_RESULT_NEXT, &fetus));
    std::vector<HMeasControllerResult> measured = {{108942, 15, 2.5f, true}};
    ASSERT_EQ(CommitMeasResults(measured), 1);
    HDBStrData finding;
    finding.state = 2;
    finding.value = "Seen";
    ASSERT_TRUE(db.SetStrData(&finding, 8015, MEAS_RESULT_LAST, &fetus));  // Cardiac Activity
    for (int32_t item = 8046; item <= 8050; ++item) {
      HDBIntData score;
      score.state = 2;
      score.value = item == 8049 ? 0 : 2;
      ASSERT_TRUE(db.SetIntSlotData(&score, item, MEAS_RESULT_LAST, 0, &fetus));
    }
  }
  {
    // What the diagnosis panel keeps, as its OK keeps it.
    HPatientRecord exam;
    patients->GetCurrentRecord(exam);
    HReportDataManager manager(nullptr, exam.basic->TAG_PatientIndex, exam.study->TAG_StudyIndex,
                               exam.series->TAG_SeriesIndex);
    ASSERT_TRUE(manager.IsRunningExam());
    ASSERT_TRUE(manager.SelectTemplateForExamMode(kObExamMode));
    ASSERT_NE(manager.OpenCurrentExam(patients->GetMeasDatabase()), nullptr);
    HReportDataHandler handler(&manager);
    ASSERT_TRUE(handler.SetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, "Two sacs"));
    ASSERT_TRUE(handler.Commit());
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheWorkingListsTemplatesAreChosen());
  ASSERT_NO_FATAL_FAILURE(SaveStillsOfTheFrozenPicture(1));
  ASSERT_TRUE(Eventually(ExamHasSavedFile)) << "no still was saved";
  ToggleFreeze();
  std::string text;
  ASSERT_NO_FATAL_FAILURE(PrintWithCtrlR(text));
  if (text.empty()) GTEST_SKIP() << "poppler-utils is not installed";
  std::vector<size_t> at;
  for (const char* line : {"GS ", "GA ", "Fetal Heart", "Cardiac Activity", "Fetus Score", "Amniotic Fluid Volume",
                           "Fetal Breathing", "Total Score", "Fetal Growth", "Two sacs"}) {
    at.push_back(text.find(line));
    ASSERT_NE(at.back(), std::string::npos) << line << "\n" << text;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("GA +5w0d\\b"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Cardiac Activity +Seen"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Amniotic Fluid Volume +2 +One or more AF"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Fetal Breathing +0 +No FBM"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Total Score +8 +Normal"))) << text;
  // The still is laid out in the template's first picture cell, the left
  // half of the page (the report's own fallback centres it).
  bool found = false;
  for (const std::string& path : GetLastPrintJob().pages) {
    HPngFile png;
    HDIB page;
    ASSERT_TRUE(png.Load(path.c_str())) << path;
    png.GetDib(page);
    int32_t x = 0;
    if (!HasPicture(page, &x)) continue;
    found = true;
    EXPECT_LT(x, page.GetWidth() / 8) << "the picture starts at " << x << " of " << page.GetWidth();
  }
  EXPECT_TRUE(found) << "the still is on no page";

  // The next animal's exam holds scores and no measured value: its report
  // prints the scores all the same.
  HPatientRecord next;
  next.basic->TAG_PatientID = "DOG-BPP-2";
  next.basic->TAG_AnimalSpecies = 0;
  next.series->TAG_ExamType = 0;
  next.series->TAG_ExamMode = kObExamMode;
  ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
  ASSERT_TRUE(patients->NewExam(&next, &boxes, nullptr, EXAM_OP_NEW));
  {
    HDBInterface db(patients->GetMeasDatabase(), -1);
    HMeasQualifier fetus;
    fetus.SetFetus(1);
    for (int32_t item = 8046; item <= 8050; ++item) {
      HDBIntData score;
      score.state = 2;
      score.value = 2;
      ASSERT_TRUE(db.SetIntSlotData(&score, item, MEAS_RESULT_LAST, 0, &fetus));
    }
  }
  text.clear();
  ASSERT_NO_FATAL_FAILURE(PrintWithCtrlR(text));
  EXPECT_TRUE(std::regex_search(text, std::regex("Total Score +10 +Normal"))) << text;
  EXPECT_EQ(text.find("No measured values."), std::string::npos) << text;
}

void AcceptRegistration(HPatientInfoInputDialog*) { WindowInputCapture().KeyDown(SDLK_i, kCtrl, false, false); }

// The line of the printout that holds the label, from the label on.
std::string LineFrom(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

// A dog registered through the Info key, once with its sex and (on the CARD
// page) its weight, once with the LMP of 20 days ago on the OB page: the
// patient table of each exam's template kind prints the values the animal
// was registered with, and those derived from them (the cardiac surface
// area).
TEST_F(ReportWithStill, TheHeaderPrintsWhatTheAnimalWasRegisteredWith) {
  MessageBoxes boxes;
  ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
  // The registered exam's mode lays its reports out by the template named.
  auto useTemplate = [&](std::string key) {
    HPatientRecord exam;
    patients->GetCurrentRecord(exam);
    driver->SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, exam.series->TAG_ExamMode,
                     reinterpret_cast<intptr_t>(&key));
  };
  ASSERT_NO_FATAL_FAILURE(Register({[](HPatientInfoInputDialog* d) {
                d->GetForm().animalId->SetText("VET-CARD");
                d->GetForm().species->SetCurSel(0);
                d->GetForm().sex->SetCurSel(3);
                d->GetPageCtrl()->SetCurrentPageById(HExamInfoPageCARD::kPageId);
              },
              [](HPatientInfoInputDialog* d) {
                auto* card = dynamic_cast<HExamInfoPageCARD*>(d->GetPageCtrl()->GetCurrentPage());
                ASSERT_NE(card, nullptr);
                card->Control<HWeightControl>(HExamInfoPageCARD::kWeightId)->GetEdit()->SetText("28.25");
              },
              AcceptRegistration}));
  useTemplate("CARD");
  std::string card;
  ASSERT_NO_FATAL_FAILURE(PrintWithCtrlR(card));
  if (card.empty()) GTEST_SKIP() << "poppler-utils is not installed";
  // The sex's text wraps in its narrow cell: its first word stands beside
  // the label.
  const std::string sex = SexCodeToText(3);
  EXPECT_NE(LineFrom(card, "Gender").find(sex.substr(0, sex.find('_'))), std::string::npos) << card;
  EXPECT_NE(LineFrom(card, "Animal").find("Dog"), std::string::npos) << card;
  // A dog's surface area: 0.112 x 28.25^0.67 square metres.
  EXPECT_TRUE(std::regex_search(LineFrom(card, "BSA"), std::regex("BSA +1\\.05"))) << card;
  EXPECT_NE(LineFrom(card, "Weight").find("28.2"), std::string::npos) << card;

  HDate today;
  GetCurrentDate(today);
  const HDate lmp = today.AddDays(-20);
  const int32_t packed = (lmp.GetYear() << 16) | (lmp.GetMonth() << 8) | lmp.GetDay();
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([&] {
    HPatientRecord current;
    patients->GetCurrentRecord(current);
    return current.basic->TAG_PatientID != "VET-CARD";
  }));
  std::vector<InDialog::Step> steps = DogWithLmpSteps("VET-OB", packed);
  steps.push_back(AcceptRegistration);
  ASSERT_NO_FATAL_FAILURE(Register(std::move(steps)));
  useTemplate("OB_DOG");
  std::string ob;
  ASSERT_NO_FATAL_FAILURE(PrintWithCtrlR(ob));
  ASSERT_FALSE(ob.empty());
  // The OB table: the animal's id and species; its LMP is no field of it.
  EXPECT_NE(LineFrom(ob, "Animal ID").find("VET-OB"), std::string::npos) << ob;
  EXPECT_NE(LineFrom(ob, "Animal").find("Dog"), std::string::npos) << ob;
  EXPECT_EQ(ob.find("GA(LMP)"), std::string::npos) << ob;
}

TEST_F(ReportScreenTest, WithNoReportOpenThePrintViewKeyOpensThePreviewWhosePrintPrintsTheReport) {
  int32_t shownAfterTurn = 0;
  driver->OnNextDialog([&] {
    auto* view = dynamic_cast<HPrintViewDialog*>(FindObjectById(kPrintViewDialogId));
    ASSERT_NE(view, nullptr);
    driver->SendMail(kPrintViewDialogId, MAIL_PREVIEW_NEXT, 0, 0);
    shownAfterTurn = view->GetPreview()->FirstPageShown();
    driver->SendMail(kPrintViewDialogId, MAIL_PRINT_REPORT, 0, 0);
    view->OnCancel();
  });
  PostUiInput(PRINT_VIEW_FUNC_ITEM, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(driver->ran);
  EXPECT_EQ(FindObjectById(kPrintViewDialogId), nullptr);
  EXPECT_EQ(Report(), nullptr);
  EXPECT_EQ(shownAfterTurn, 2);
  EXPECT_GE(GetLastPrintJob().pages.size(), 2u);
}

// The report printer named in the configuration is a queue of a real CUPS
// scheduler: the preview's Print sends the report's PDF there, and a
// disabled queue is told as an offline printer and receives nothing.
TEST_F(ReportScreenTest, ThePreviewPrintsToTheConfiguredCupsQueueAndADisabledQueueIsOffline) {
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  ShownBoxes shown;
  ASSERT_TRUE(shown.Installed());
  MessageBoxes& boxes = shown.boxes;
  const struct {
    const char* queue;
    bool printed;
  } cases[] = {{"Stopped", false}, {"Ready", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    boxes.errors.clear();
    root.WriteFile("C:\\cups.ini", std::string("[CONFIG]\nREPORT_PRINTER=") + c.queue + "\nPRINT_SERVER=" +
                                       cupsd.Server() + "\n");
    HEnvironmentConfig::Instance().SetFile("C:\\cups.ini");
    HEnvironmentConfig::Instance().Load();
    ConfigurePageDevice();
    driver->OnNextDialog([&] {
      auto* view = dynamic_cast<HPrintViewDialog*>(FindObjectById(kPrintViewDialogId));
      ASSERT_NE(view, nullptr);
      driver->SendMail(kPrintViewDialogId, MAIL_PRINT_REPORT, 0, 0);
      view->OnCancel();
    });
    PostUiInput(PRINT_VIEW_FUNC_ITEM, UI_CLICK, 0);
    Pump();
    ASSERT_TRUE(driver->ran);
    if (!c.printed) {
      EXPECT_EQ(boxes.errors, std::vector<std::string>{"Printer is offline! Please check and try again."});
      continue;
    }
    EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front();
    EXPECT_EQ(GetLastPrintJob().printer, "Ready");
    const std::string sent = cupsd.WaitForOutput("Ready");
    ASSERT_EQ(sent.compare(0, 5, "%PDF-"), 0);
    if (ProgramAvailable("pdftotext")) {
      const ProgramResult text = RunProgram({"pdftotext", "-layout", cupsd.Output("Ready"), "-"});
      EXPECT_NE(text.out.find("REX-7"), std::string::npos) << text.out;
    }
  }
  // The disabled queue was never given the job.
  EXPECT_EQ(cupsd.JobsOf("Stopped"), 0);
  EXPECT_EQ(cupsd.JobsOf("Ready"), 1);
}

TEST_F(ReportScreenTest, WithoutAReportPrinterThePreviewStaysEmptyAndTheRtfKeepsItsA4Page) {
  root.WriteFile("C:\\report.ini", "[CONFIG]\nREPORT_PRINTER=not a printer\nREPORT_EXPORT_DIR=D:\\Exports\\RTF\n");
  HEnvironmentConfig::Instance().SetFile("C:\\report.ini");
  HEnvironmentConfig::Instance().Load();
  HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, 0, 0, 0, 0, nullptr, 0, 0, false);
  EXPECT_EQ(report.GetPreview(), nullptr);
  // The file dialog saves RTF files, from the configured export folder (made
  // when missing) under the first free name of the patient's report; its
  // OK exports, its Cancel does not.
  const struct {
    bool ok;
    const char* suggested;
  } cases[] = {{true, "REX-7.rtf"}, {false, "REX-7_1.rtf"}, {true, "REX-7_1.rtf"}};
  std::vector<std::string> written;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    std::string folder, name, filter;
    driver->OnNextDialog([&] {
      HFileDialog* files = ExportDialog();
      ASSERT_NE(files, nullptr);
      folder = files->GetCurrentFolder();
      name = files->GetNameBox()->GetText();
      filter = files->GetFilter();
      if (c.ok)
        files->OnOK();
      else
        files->OnCancel();
    });
    report.ExportReport();
    ASSERT_TRUE(driver->ran);
    driver->ran = false;
    EXPECT_EQ(folder, "D:\\Exports\\RTF");
    EXPECT_EQ(name, c.suggested);
    EXPECT_EQ(filter, "RTF");
    EXPECT_EQ(report.GetExportPath().empty(), !c.ok) << report.GetExportPath();
    if (c.ok) {
      ASSERT_EQ(report.GetExportResult(), 60);
      EXPECT_EQ(GetLastRtfExportResult(), 60);
      written.push_back(report.GetExportPath());
    }
  }
  EXPECT_EQ(written, (std::vector<std::string>{"D:\\Exports\\RTF\\REX-7.rtf", "D:\\Exports\\RTF\\REX-7_1.rtf"}));
  const std::string rtf = root.ReadFile(written.at(0));
  EXPECT_NE(rtf.find("\\paperw11907\\paperh16839"), std::string::npos) << rtf.substr(0, 400);
  EXPECT_EQ(rtf.find('$'), std::string::npos) << "a tag was left unresolved";
  // An office suite opens the file, on A4.
  if (!ProgramAvailable("soffice") || !ProgramAvailable("pdfinfo")) GTEST_SKIP() << "soffice or pdfinfo is not installed";
  const std::string out = root.Path() + "/converted";
  const ProgramResult converted = RunProgram({"soffice", "--headless", "-env:UserInstallation=file://" + out + "/profile",
                                              "--convert-to", "pdf", "--outdir", out, root.Host(written[0])});
  ASSERT_EQ(converted.status, 0) << converted.out;
  const ProgramResult info = RunProgram({"pdfinfo", out + "/REX-7.pdf"});
  ASSERT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
}

// A drive that is full for a file whose name holds "_OB_Dog": its writes
// fail as a full disk's do, the other files' go through.
class FullOnNamedFile : public HWinFile {
 public:
  bool Open(const char* path, uint32_t mode) override {
    m_full = path && std::strstr(path, "_OB_Dog") != nullptr;
    return HWinFile::Open(path, mode);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    if (!m_full) return HWinFile::Write(buffer, count);
    m_error = FILE_ERR_NO_SPACE;
    return -1;
  }

 private:
  bool m_full = false;
};
HMediumFile* CreateFullOnNamedFile() { return new FullOnNamedFile; }

// The patient screens' report export (Send To's "Export Report"): the
// exam's report by each report template with something of its own to
// report (the exam's own template always), named after the file the
// screens chose, in that file's folder whatever the template's name holds;
// the chosen file itself is deleted, not written. The ended exam's reports
// come from its archive alike.
TEST_F(ReportScreenTest, TheExamsReportsGoOneATemplateIntoTheChosenFolder) {
  // A dog's head diameter, which the dog's OB template lists; two templates
  // named to climb out of the folder, listing every item, whose names
  // become one.
  ASSERT_TRUE(WriteFetusValue(patients->GetMeasDatabase(), 108947, 2.0f, 3001));
  HObject mailer;
  HReportTemplateList templates;
  mailer.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_WORKING, 0, reinterpret_cast<intptr_t>(&templates));
  templates.push_back(new HImpReportTemplate("ClimbOut", "..\\..\\Out:side"));
  templates.push_back(new HImpReportTemplate("ClimbAgain", "../../Out*side"));
  // No emergency report is written, and no IMT report for an exam without
  // thickness values (the store ships the IMT template).
  templates.push_back(new HImpReportTemplate("EM_FAST", "FAST"));
  ASSERT_EQ(mailer.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_SET, 0, reinterpret_cast<intptr_t>(&templates)),
            1);
  DeleteReportTemplates(templates);
  HPatientRecord running;
  patients->GetCurrentRecord(running);
  {
    // The exam's report keeps a prompt, as its OK keeps one.
    HReportDataManager texts(nullptr, running.basic->TAG_PatientIndex, running.study->TAG_StudyIndex,
                             running.series->TAG_SeriesIndex);
    ASSERT_TRUE(texts.SelectTemplateForExamMode(-1));
    texts.OpenCurrentExam(patients->GetMeasDatabase());
    const std::unique_ptr<HReportDataHandler> handler = texts.CreateGeneralHandler();
    ASSERT_TRUE(handler->SetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, "Two sacs seen"));
    ASSERT_TRUE(handler->Commit());
  }
  HDateTime studied;
  MsToDateTime(running.study->TAG_StudyDateTime, studied);
  const std::string base = "D:\\out\\Rex\\" + FormatDateTime(studied, "ABD%Y%m%d%H%M%S") + "_1";
  const std::vector<std::string> expected{base + "_General.RTF", base + "_OB_Dog.RTF", base + "_______Out_side.RTF",
                                        base + "_______Out_side_2.RTF"};
  root.WriteFile(base + ".RTF", "earlier");
  for (const bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "ended" : "running");
    if (ended) {
      ASSERT_TRUE(patients->EndExam(nullptr, EXAM_OP_END_QUIET));
    }
    std::vector<std::string> files;
    ASSERT_TRUE(ExportReports(running, "D:\\out\\Rex", 41, files));
    EXPECT_EQ(files, expected);
    EXPECT_FALSE(std::filesystem::exists(root.Host(base + ".RTF")));
    // An RTF reader of its own finds the patient and no tag left.
    for (const std::string& f : files) {
      if (!ProgramAvailable("unrtf")) break;
      const ProgramResult text = RunProgram({"unrtf", "--text", root.Host(f)});
      ASSERT_EQ(text.status, 0) << f;
      EXPECT_NE(text.out.find("REX-7"), std::string::npos) << f << "\n" << text.out;
      EXPECT_EQ(text.out.find_first_of("$@"), std::string::npos) << f << "\n" << text.out;
      if (f == expected[0]) {
        EXPECT_NE(text.out.find("Two sacs seen"), std::string::npos) << "the exam's own report keeps its prompt";
      }
    }
  }
  int32_t outside = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root.Host("D:\\")))
    if (e.path().extension() == ".RTF" && e.path().parent_path() != root.Host("D:\\out\\Rex")) ++outside;
  EXPECT_EQ(outside, 0);

  // Paths the name assembly cannot take are refused and write nothing.
  const std::string folder = "D:\\refused";
  const struct {
    std::string path;
    bool written;
  } cases[] = {
      {folder + "\\exam.txt", false},                          // no ".rtf"
      {"exam.rtf", false},                                     // no folder
      {folder + "\\.rtf", false},                              // no base
      {folder + "\\" + std::string(240, 'x') + ".rtf", false}, // the template's name would not fit
      {folder + "\\" + std::string(250, 'x') + ".rtf", false}, // over 255 characters
      {folder + "\\a.rtf\\exam.RTF", true},                    // the folder's ".rtf" is no base
  };
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    std::vector<std::string> files;
    EXPECT_EQ(WriteReportRtf(running, archives, c.path.c_str(), 1, &files), c.written);
    if (c.written) {
      ASSERT_FALSE(files.empty());
      EXPECT_EQ(files[0], folder + "\\a.rtf\\exam_General.RTF");
    } else {
      EXPECT_TRUE(files.empty());
    }
  }

  // A drive that fills up while the second report is written: the first
  // file stays whole, the second is not left behind half written, no later
  // template is tried, and the export says it failed.
  struct BrokenDrive {
    BrokenDrive() {
      HDrvSymbol::Instance().RegisterCreator(&CreateFullOnNamedFile, 9);
      HDrvSymbol::Instance().SetFsType('E', 9);
      HDrvSymbol::Instance().SetMounted('E', true);
    }
    ~BrokenDrive() {
      HDrvSymbol::Instance().SetFsType('E', fsType);
      HDrvSymbol::Instance().SetMounted('E', mounted);
      HDrvSymbol::Instance().UnregisterCreator(9);
    }
    const int32_t fsType = HDrvSymbol::Instance().GetFsType('E');
    const bool mounted = HDrvSymbol::Instance().IsMounted('E');
  };
  std::vector<std::string> partly;
  {
    const BrokenDrive broken;
    EXPECT_FALSE(WriteReportRtf(running, archives, "E:\\out\\exam.rtf", 1, &partly));
  }
  EXPECT_EQ(GetLastRtfExportResult(), FILE_ERR_NO_SPACE) << "what the failed export's message tells";
  EXPECT_EQ(partly, std::vector<std::string>{"E:\\out\\exam_General.RTF"});
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(root.Host("E:\\out")))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"exam_General.RTF"});
  if (ProgramAvailable("unrtf")) {
    const ProgramResult text = RunProgram({"unrtf", "--text", root.Host("E:\\out\\exam_General.RTF")});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("REX-7"), std::string::npos) << "the first file is whole\n" << text.out;
  }
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
}

// Export onto a blank CD-R in the recorder behind E:: the report goes to a
// copy of its own on the hard disk, which a burn job writes under the name
// chosen in the file dialog; isoinfo lists it and unrtf reads it from the
// disc. The second export takes the next name and is added in a session of
// its own beside the first; each burn's copy goes once the burn is done.
TEST_F(ReportScreenTest, AReportExportedOntoADiscIsBurntFromACopyOfItsOwn) {
  if (!ProgramAvailable("isoinfo") || !ProgramAvailable("unrtf")) GTEST_SKIP() << "isoinfo or unrtf missing";
  root.WriteFile("C:\\report.ini", "[CONFIG]\nREPORT_EXPORT_DIR=E:\\\n");
  HEnvironmentConfig::Instance().SetFile("C:\\report.ini");
  HEnvironmentConfig::Instance().Load();
  // The drive goes back to the host's even when an assertion ends the case.
  struct DiscInRecorder {
    ~DiscInRecorder() {
      HISOFile::ReleaseAll();
      HSimMmcDrive::Instance().Unload();
      resetScsiTransport();
      HDrvSymbol::Instance().ResetToHostDefaults();
    }
  } disc;
  const std::string image = root.Host("D:\\disc.img");
  ASSERT_TRUE(UseSimulatedDisc('E', image, "CD-R"));
  HBurnMng::Instance()->SetRecorderDrive('E');
  HDiscStatusMng::GetInstance().SetPollPause(0);
  HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, 0, 0, 0, 0, nullptr, 0, 0, false);
  std::vector<std::string> copies;
  bool firstSession = true;
  for (const char* name : {"REX-7.rtf", "REX-7_1.rtf"}) {
    SCOPED_TRACE(name);
    driver->OnNextDialog([&] {
      HFileDialog* files = ExportDialog();
      ASSERT_NE(files, nullptr);
      EXPECT_EQ(std::string(files->GetNameBox()->GetText()), name);
      files->OnOK();
    });
    report.ExportReport();
    ASSERT_TRUE(driver->ran);
    driver->ran = false;
    EXPECT_EQ(report.GetExportPath(), std::string("E:\\") + name);
    ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
    // isoinfo reads the disc's first session.
    if (firstSession) {
      firstSession = false;
      const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", image});
      EXPECT_NE(listed.find(name), std::string::npos) << listed;
    }
    HFile onDisc;
    ASSERT_TRUE(onDisc.Open((std::string("E:\\") + name).c_str(), HFile::MODE_READ));
    std::string bytes(static_cast<size_t>(onDisc.GetSize()), '\0');
    ASSERT_EQ(onDisc.Read(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    onDisc.Close();
    const std::string read = root.Path() + "/read.rtf";
    std::ofstream(read, std::ios::binary) << bytes;
    const ProgramResult text = RunProgram({"unrtf", "--text", read});
    EXPECT_NE(text.out.find("REX-7"), std::string::npos) << text.out;
    copies.clear();
    for (const auto& e : std::filesystem::directory_iterator(root.Host("D:\\T7\\USERDATA\\Temp\\ReportDisc")))
      copies.push_back(e.path().filename().string());
  }
  EXPECT_EQ(copies, std::vector<std::string>{}) << "each copy went once its burn was done";
  EXPECT_GE(HSimMmcDrive::Instance().Tracks().size(), 3u) << "two closed sessions and the open one";
  EXPECT_TRUE(HFsObj().IsFileExist("E:\\REX-7.rtf"));

  // Once the machine is going off no burn starts: the box says why, and
  // neither the disc nor the copy folder gets the report.
  ShownBoxes shown;
  ASSERT_TRUE(shown.Installed());
  MessageBoxes& boxes = shown.boxes;
  ASSERT_TRUE(HBurnMng::Instance()->QueryPowerOff());
  driver->OnNextDialog([&] { ExportDialog()->OnOK(); });
  report.ExportReport();
  HBurnMng::Instance()->ResetPowerState();
  EXPECT_EQ(report.GetExportResult(), BURN_NO_MANAGER);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{HFileErrInfo::GetErrorText(BURN_NO_MANAGER)});
  EXPECT_FALSE(HFsObj().IsFileExist("E:\\REX-7_2.rtf"));
  EXPECT_TRUE(std::filesystem::is_empty(root.Host("D:\\T7\\USERDATA\\Temp\\ReportDisc")));
}

// An emergency report prints through the shipped EM layout: the FAST
// worksheet's study with its findings, each with its answers, the answer the
// exam holds marked by a cross before it; a finding with no answer has
// none marked.
TEST_F(ReportScreenTest, AnEmergencyReportMarksTheAnswerEachFindingHolds) {
  if (!ProgramAvailable("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  constexpr int32_t kPericardial = 2002, kTamponade = 2007;
  HPatientRecord exam;
  patients->GetCurrentRecord(exam);
  const std::string key = "EM_FAST";
  driver->SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, exam.series->TAG_ExamMode,
                   reinterpret_cast<intptr_t>(&key));
  {
    HDBInterface db{patients->GetMeasDatabase(), -1};
    for (const auto& [item, answer] : {std::pair{kPericardial, 3}, std::pair{kTamponade, 1}}) {
      // Under the report's fetus, as the worksheet keeps its answers.
      HMeasQualifier q;
      q.SetFetus(1);
      HDBIntData v;
      v.state = 2;
      v.value = answer;
      ASSERT_TRUE(db.SetIntSlotData(&v, item, 0, MEAS_SLOT_MAIN, &q)) << item;
    }
  }
  std::string text;
  ASSERT_NO_FATAL_FAILURE(PrintWithTemplate(key, text));
  const auto line = [&](const char* finding) {
    const size_t at = text.find(Translate(finding));
    if (at == std::string::npos) return std::string();
    return text.substr(at, text.find('\n', at) - at);
  };
  const HEMDefineData* pericardial = GetEMDefineData(kPericardial);
  const HEMDefineData* tamponade = GetEMDefineData(kTamponade);
  ASSERT_NE(pericardial, nullptr);
  ASSERT_NE(tamponade, nullptr);
  EXPECT_NE(text.find(GetEMStudyDefineData(2424)->name), std::string::npos) << text;
  const std::string effusion = line("Pericardial Effusion");
  EXPECT_NE(effusion.find("X " + pericardial->answers[2]), std::string::npos) << effusion;
  EXPECT_EQ(effusion.find("X " + pericardial->answers[1]), std::string::npos) << effusion;
  EXPECT_NE(line("Cardiac Tamponade").find("X " + tamponade->answers[0]), std::string::npos) << text;
  EXPECT_EQ(text.find("Pericardial Effusion"), text.rfind("Pericardial Effusion")) << "printed once";
  const std::string unanswered = line("LUQ/Splenic");
  EXPECT_NE(unanswered.find(pericardial->answers[4]), std::string::npos) << unanswered;
  EXPECT_EQ(unanswered.find("X "), std::string::npos) << unanswered;
}

namespace {
// One IMT thickness in millimetres as a measurement keeps it.
bool WriteIMTThickness(HDBInterface& db, int32_t item, float mm, int32_t side, int32_t angle, int32_t wall = 1,
                       int32_t repetition = 0) {
  HMeasQualifier q;
  q.SetLoc(side);
  q.SetAngle(angle);
  q.SetWall(wall);
  HDBFloatData v;
  v.state = 2;
  v.unit = 3002;
  v.value = mm;
  return SetIMTFloatData(db, &v, item, repetition, &q, false);
}
}  // namespace

// The exam's IMT report (the shipped IMT template chosen for its exam
// mode) prints through the shipped IMT layout: a row per measured site with
// its view and its Max, Mean and SD in millimetres, the sites' composite
// mean (0.6 and 0.8: 0.700mm) and the study's risk factors, as poppler
// reads the printout.
TEST_F(ReportScreenTest, TheIMTReportPrintsEachSiteAndTheCompositeMean) {
  if (!ProgramAvailable("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  constexpr int32_t kMax = 107344, kMean = 107352;
  HPatientRecord exam;
  patients->GetCurrentRecord(exam);
  exam.study->TAG_IsSmoker = 1;
  exam.study->TAG_TotalCholesterol = 212.0f;
  ASSERT_TRUE(patients->UpdateExam(&exam, nullptr));
  const std::string key = "IMTReportTemplate";
  driver->SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, exam.series->TAG_ExamMode,
                   reinterpret_cast<intptr_t>(&key));
  {
    HDBInterface db{patients->GetMeasDatabase(), -1};
    const auto write = [&](int32_t item, float mm, int32_t side, int32_t angle) {
      return WriteIMTThickness(db, item, mm, side, angle);
    };
    ASSERT_TRUE(write(kMax, 0.7f, 2, 1));
    ASSERT_TRUE(write(kMean, 0.6f, 2, 1));
    ASSERT_TRUE(write(kMax, 0.9f, 1, 5));
    ASSERT_TRUE(write(kMean, 0.8f, 1, 5));
  }
  {
    // Its cells are the IMT template's: thicknesses in millimetres.
    HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, 0, 0, 0, 0, nullptr, 0, 0, false);
    EXPECT_NE(dynamic_cast<HIMTReportDataHandler*>(report.GetReportDataHandler()), nullptr);
  }
  std::string text;
  ASSERT_NO_FATAL_FAILURE(PrintWithTemplate(key, text));
  for (const char* want : {"0.700mm", "0.600mm", "0.800mm", "0.900mm", "Composite Mean IMT", "Mean IMT", "Smoker",
                           "true", "212"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  EXPECT_EQ(text.find("not available"), std::string::npos);

  if (!ProgramAvailable("unrtf")) return;
  // The report screen's export of the IMT template writes the IMT report;
  // without report data, or without a folder, nothing is written.
  {
    const HCurExamReportData data = ReadCurrentExamReport(*patients);
    ASSERT_TRUE(IsImtTemplateOrCurrent(data.reportData ? data.reportData->GetTemplate() : nullptr));
    EXPECT_TRUE(IsImtTemplateOrCurrent(nullptr)) << "the exam mode's template is the IMT one";
    HImpReportTemplate general;
    general.id = "General";
    EXPECT_FALSE(IsImtTemplateOrCurrent(&general));
    EXPECT_EQ(HIMTReportRtfExporter(data).Export("D:\\out\\Own\\imt.rtf"), FILE_ERR_NONE);
    const ProgramResult own = RunProgram({"unrtf", "--text", root.Host("D:\\out\\Own\\imt.rtf")});
    EXPECT_NE(own.out.find("0.700mm"), std::string::npos) << own.out;
    const HCurExamReportData none;
    EXPECT_EQ(HIMTReportRtfExporter(none).Export("D:\\out\\Own\\none.rtf"), FILE_ERR_NOT_FOUND);
    EXPECT_EQ(GetLastRtfExportResult(), FILE_ERR_NOT_FOUND);
    EXPECT_FALSE(ExportCurrentReportRtf(none, "D:\\out\\Own\\none.rtf"));
    EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\out\\Own\\none.rtf")));
    EXPECT_EQ(HIMTReportRtfExporter(data).Export("imt.rtf"), FILE_ERR_GENERAL) << "a path without a folder";
  }
  // The exam's reports as Send To exports them: the IMT one among them.
  std::vector<std::string> files;
  ASSERT_TRUE(ExportReports(exam, "D:\\out\\Imt", 41, files));
  const auto imt = std::find_if(files.begin(), files.end(),
                                [](const std::string& f) { return f.find("_IMT") != std::string::npos; });
  ASSERT_NE(imt, files.end()) << files.size();
  const ProgramResult rtf = RunProgram({"unrtf", "--text", root.Host(*imt)});
  EXPECT_NE(rtf.out.find("0.700mm"), std::string::npos) << rtf.out;
}

// The running exam's report shows a calculation that reads a typed
// pressure as the measurement taken now gives it: the jet's velocity that
// only its step controller holds, with the pressure typed into the exam
// (4 x 2.5 m/s squared + 7 mmHg), over the value the exam kept from
// before. Once the measurement is gone, the kept value stands again.
TEST_F(ReportScreenTest, TheReportsSystolicPressureFollowsTheJetOfTheMeasurementTakenNow) {
  constexpr int32_t kJetOperation = 104735, kJetItem = 103142, kRvspItem = 103735, kRapItem = 102514;
  const auto rows = [this](int32_t item) {
    std::vector<std::string> values;
    for (const HReportValueRow& row : ReadCurrentExamReport(*patients).values)
      if (row.dataId == item) values.push_back(row.value);
    return values;
  };
  auto* manager = dynamic_cast<HMeasManager*>(FindObjectById(MEAS_MANAGER_OBJECT_ID));
  ASSERT_NE(manager, nullptr);
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(kJetOperation));
  ASSERT_NE(op, nullptr);
  auto* jet = new HStepController(manager->GetRoot(), *op, 3, 255);
  jet->Start();
  ASSERT_NE(jet->CurrentStep(), nullptr);
  jet->CurrentStep()->OnRulerValuesByMeaning({{32, 5002, 250.0f}});
  jet->CurrentStep()->OnRulerFinished();
  jet->NextStep();
  // Whatever the finished step told the program is carried out now, not
  // while the report is read.
  for (int32_t i = 0; i < 20; ++i) Pump();
  ASSERT_EQ(jet->MeasuredResults().size(), 1u);
  // What its finished step wrote goes: the exam keeps the typed pressure
  // and a systolic pressure from before, and no jet.
  {
    HDBInterface db{patients->GetMeasDatabase(), -1};
    HMeasQualifier none;
    for (int32_t item : {kJetItem, kRvspItem}) db.DeleteItem(item, &none);
  }
  std::vector<HMeasControllerResult> kept = {{kRapItem, 61, 7.0f, true}, {kRvspItem, 0, 99.0f, true}};
  ASSERT_EQ(CommitMeasResults(kept), 2);
  EXPECT_EQ(FindMeasurementTakenNow(), jet) << "the measurement taken now";
  EXPECT_TRUE(rows(kJetItem).empty());
  EXPECT_EQ(rows(kRvspItem), std::vector<std::string>{"32.00"});
  delete jet;
  EXPECT_EQ(rows(kRvspItem), std::vector<std::string>{"99.00"});
}

// The IMT report's template from an exam's IMT values: the stored IMT
// template's settings and texts (its title the store's "IMT Report", its
// findings and prompt off), then an item per side, vessel and angle, the
// right side first, holding the averaged Max and Mean and the Mean's
// standard deviation.
TEST_F(ReportScreenTest, TheIMTReportTemplateCarriesTheExamsThicknessValues) {
  constexpr int32_t kCca = 113268, kMax = 107344, kMean = 107352;
  HObject mailer;
  HReportTemplateList templates;
  mailer.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_WORKING, 0, reinterpret_cast<intptr_t>(&templates));
  // The shipped IMT template, its settings changed.
  const auto shipped = std::find_if(templates.begin(), templates.end(),
                                    [](const HReportTemplate* t) { return t->id == "IMTReportTemplate"; });
  ASSERT_NE(shipped, templates.end());
  HReportTemplate* stored = *shipped;
  stored->ftFlag = true;
  stored->uwFlag = true;
  stored->udFlag = true;
  stored->imagesPerRow = 3;
  ASSERT_EQ(mailer.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_SET, 0, reinterpret_cast<intptr_t>(&templates)),
            1);
  DeleteReportTemplates(templates);

  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  HDBInterface db{&exam, -1};
  const auto write = [&](int32_t item, float mm, int32_t side, int32_t angle, int32_t wall) {
    return WriteIMTThickness(db, item, mm, side, angle, wall);
  };
  ASSERT_TRUE(write(kMax, 0.7f, 2, 1, 1));
  for (int32_t wall = 1; wall <= 3; ++wall) ASSERT_TRUE(write(kMean, 0.45f + 0.05f * wall, 2, 1, wall));
  ASSERT_TRUE(write(kMax, 0.61f, 1, 5, 2));

  std::unique_ptr<HReportTemplate> built = HIMTReportTemplateCreator(&db).CreateTemplate();
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->name, Translate("IMT Report"));
  EXPECT_EQ(built->id, "IMTReportTemplate");
  EXPECT_EQ(built->userPath, "IMT.xml");
  EXPECT_TRUE(built->ftFlag);
  EXPECT_TRUE(built->ntFlag) << "the comments stay";
  EXPECT_FALSE(built->uwFlag);
  EXPECT_FALSE(built->udFlag);
  EXPECT_EQ(built->imagesPerRow, 3);
  HReportItemDataDef* root = built->GetReportItemRoot();
  ASSERT_EQ(root->GetChildCount(), 2);
  const struct {
    int32_t side, angle;
    const char* word;
    const char* max;
    const char* mean;
    const char* sd;
  } want[] = {{2, 1, "Right", "0.700", "0.550", "0.050"}, {1, 5, "Left", "0.610", "kept", "kept"}};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* item = dynamic_cast<HIMTWorkSheetItemDef*>(root->GetChild(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetId(), kCca);
    EXPECT_EQ(item->GetMeasId(), kCca);
    const std::string name = HMeasPoolDefEx::GetInstance()->FindOpDef(kCca)->GetName();
    EXPECT_EQ(std::string(item->GetName()), std::string(Translate(want[i].word)) + " " + Translate(name.c_str()));
    EXPECT_EQ(item->GetProperty(IMT_PROP_SIDE), want[i].side);
    EXPECT_EQ(item->GetProperty(IMT_PROP_ANGLE), want[i].angle);
    EXPECT_FALSE(item->HasProperty(IMT_PROP_WALL));
    const char* texts[] = {want[i].max, want[i].mean, want[i].sd};
    for (int32_t p = 0; p < 3; ++p) {
      std::string out = "kept";
      item->GetValueText(p, out);
      EXPECT_EQ(out, texts[p]) << p;
    }
  }
}

// The IMT worksheet's rows: a place measured three times (right CCA, angle
// 1, near wall) is three groups with the ids 11, 12 and 13, each holding
// its statistics Min, Max, Mean, ROI length and SD in that order; a place measured only
// in its second repetition is one group, 12. Clearing the worksheet's page
// deletes every one of those results; clearing the IMT report's template
// (value items only) deletes nothing.
TEST_F(ReportScreenTest, TheIMTWorksheetHasARowPerSingleMeasurementAndItsClearDeletesThem) {
  constexpr int32_t kMax = 107344, kMean = 107352;
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  HDBInterface db{&exam, -1};
  const auto write = [&](int32_t item, int32_t repetition, float mm, int32_t side, int32_t angle, int32_t wall) {
    return WriteIMTThickness(db, item, mm, side, angle, wall, repetition);
  };
  for (int32_t r = 0; r < 3; ++r) {
    ASSERT_TRUE(write(kMax, r, 0.70f + 0.01f * static_cast<float>(r), 2, 1, 1));
    ASSERT_TRUE(write(kMean, r, 0.50f, 2, 1, 1));
  }
  ASSERT_TRUE(write(kMax, 1, 0.61f, 1, 5, 2));
  std::unique_ptr<HReportTemplate> sheet = HIMTWorkSheetHorTemplateCreator(&db).CreateTemplate();
  ASSERT_NE(sheet, nullptr);
  const HReportItemDataDef* root = sheet->GetReportItemRoot();
  ASSERT_EQ(root->GetChildCount(), 4);
  const struct {
    int32_t id, side, angle, wall;
    const char* max;
  } want[] = {{11, 2, 1, 1, "0.700"}, {12, 2, 1, 1, "0.710"}, {13, 2, 1, 1, "0.720"}, {12, 1, 5, 2, "0.610"}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto* row = dynamic_cast<HIMTWorkSheetTemplateHorItemDef*>(root->GetChild(i));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetId(), want[i].id);
    EXPECT_TRUE(row->IsGroup());
    EXPECT_EQ(row->GetProperty(IMT_PROP_SIDE), want[i].side);
    EXPECT_EQ(row->GetProperty(IMT_PROP_ANGLE), want[i].angle);
    EXPECT_EQ(row->GetProperty(IMT_PROP_WALL), want[i].wall);
    EXPECT_EQ(std::string(row->GetName()),
              HIMTTemplateCreator::MakeStudyLabel(want[i].side, HMeasPoolDefEx::GetInstance()->FindOpDef(
                                                                     row->GetMeasId())->GetName()));
    std::string statistics;
    for (int32_t p = 0; row->FindItem(p); ++p) statistics += std::string(row->FindItem(p)->GetName()) + ";";
    EXPECT_EQ(statistics, std::string(Translate("Min IMT")) + "(mm);" + Translate("Max IMT") + "(mm);" +
                              Translate("Mean IMT") + "(mm);" + Translate("ROI Length") + "(mm);" + Translate("SD") +
                              "(mm);");
    std::string max = "none";
    row->GetValueText(1, max);
    EXPECT_EQ(max, want[i].max);
  }
  std::unique_ptr<HReportTemplate> report = HIMTReportTemplateCreator(&db).CreateTemplate();
  EXPECT_FALSE(HIMTClearPageDataProxy(&db, report.get()).ClearPageData());
  std::vector<HStudyItem<HIMTWorksheetMeasItem>> left;
  FormatIMTResultRows(db, left);
  EXPECT_EQ(left.size(), 2u) << "the report's template cleared something";
  EXPECT_FALSE(HIMTClearPageDataProxy(&db, sheet.get()).ClearPageData());
  left.clear();
  FormatIMTResultRows(db, left);
  EXPECT_TRUE(left.empty()) << left.size() << " places kept values";
  EXPECT_EQ(HIMTWorkSheetHorTemplateCreator(&db).CreateTemplate()->GetReportItemRoot()->GetChildCount(), 0);
}

// Whoever opens an exam through the report's manager with the IMT template
// gets the one made from the exam's values, not the stored copy without
// sites: after the exam is opened, after the template is chosen by its name,
// and afresh (with a value added since) when asked. Another template stays
// the stored copy.
TEST_F(ReportScreenTest, TheManagersIMTTemplateIsMadeFromTheOpenedExamsValues) {
  constexpr int32_t kMax = 107344;
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  HDBInterface db{&exam, -1};
  const auto write = [&](float mm, int32_t side, int32_t angle) { return WriteIMTThickness(db, kMax, mm, side, angle); };
  ASSERT_TRUE(write(0.7f, 2, 1));
  HObject mailer;
  HReportTemplateList templates;
  mailer.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_WORKING, 0, reinterpret_cast<intptr_t>(&templates));
  const auto imt = std::find_if(templates.begin(), templates.end(),
                                [](const HReportTemplate* t) { return t->IsImtTemplate(); });
  const auto other = std::find_if(templates.begin(), templates.end(), [](const HReportTemplate* t) {
    return !t->IsImtTemplate() && !t->IsEmergencyTemplate();
  });
  ASSERT_NE(imt, templates.end());
  ASSERT_NE(other, templates.end());
  const std::string imtName = GetReportTemplateDisplayName(**imt), otherName = GetReportTemplateDisplayName(**other);
  const int32_t otherItems = (*other)->GetReportItemRoot()->GetChildCount();
  auto plain = std::make_unique<HImpReportTemplate>(**imt);
  DeleteReportTemplates(templates);
  const auto sites = [](const HReportDataManager& m) {
    const HReportTemplate* t = m.GetTemplate();
    return t && t->IsImtTemplate() ? t->GetReportItemRoot()->GetChildCount() : -1;
  };
  HReportDataManager manager(nullptr, 0, 0, 0);
  manager.SetTemplate(std::move(plain));
  EXPECT_EQ(sites(manager), 0) << "the stored copy names no site";
  ASSERT_NE(manager.OpenCurrentExam(&exam), nullptr);
  EXPECT_EQ(sites(manager), 1);
  ASSERT_TRUE(write(0.61f, 1, 5));
  EXPECT_EQ(sites(manager), 1) << "made when the exam was opened";
  manager.RenewIMTTemplate();
  EXPECT_EQ(sites(manager), 2);
  ASSERT_TRUE(manager.CreateReportTemplates(otherName));
  EXPECT_EQ(manager.GetTemplate()->GetReportItemRoot()->GetChildCount(), otherItems);
  manager.RenewIMTTemplate();
  EXPECT_EQ(manager.GetTemplate()->GetReportItemRoot()->GetChildCount(), otherItems) << "no IMT template";
  ASSERT_TRUE(manager.CreateReportTemplates(imtName));
  EXPECT_EQ(sites(manager), 2);
}

TEST(ReportPaper, MarginsAndExportScaleFollowThePaper) {
  const struct {
    float w, h;
    HReportMargins margins;
    float scale;
  } cases[] = {
      {216, 279, {10.8f, 10.8f, 11.16f, 11.16f}, 1.0f},  // letter: shorter top and bottom
      {176, 250, {7.04f, 7.04f, 12.5f, 12.5f}, 0.95f},   // B5: narrower sides
      {100, 150, {6, 6, 6, 6}, 0.75f},                   // small paper
      {210, 297, {10.5f, 10.5f, 14.85f, 14.85f}, 1.0f},
  };
  for (const auto& c : cases) {
    const HReportMargins m = HWorkSheetDlg::PrintMargins(c.w, c.h);
    EXPECT_FLOAT_EQ(m.left, c.margins.left) << c.w;
    EXPECT_FLOAT_EQ(m.right, c.margins.right) << c.w;
    EXPECT_FLOAT_EQ(m.top, c.margins.top) << c.w;
    EXPECT_FLOAT_EQ(m.bottom, c.margins.bottom) << c.w;
    EXPECT_FLOAT_EQ(HWorkSheetDlg::ExportScale(c.w, c.h), c.scale) << c.w;
  }
  EXPECT_FLOAT_EQ(HWorkSheetDlg::ExportScale(180, 255), 0.95f);
  EXPECT_FLOAT_EQ(HWorkSheetDlg::ExportScale(186, 250), 1.0f);
}

}  // namespace
