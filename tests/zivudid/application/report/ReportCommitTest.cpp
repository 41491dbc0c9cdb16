// The report of a dog's OB exam in the whole program: Ctrl+R opens it (its
// frame as committed), "Edit" opens the "Diagnostic" dialog, whose prompt
// takes typed characters; the report's OK keeps the text in the exam's
// measurement rows, which End Exam stores in the patient database (read by
// the sqlite3 shell, again after a restart), and its Close keeps nothing.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <string>

#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "FetusValueSteps.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/application/periapp/powersave/HPowerSaveCtrl.h"
#include "support/ExamDatabaseCopy.h"
#include "support/GoldenFrame.h"
#include "support/MessageBoxes.h"
#include "support/RunProgram.h"
#include "support/TiedChild.h"
#include "zivudid/component/measure/HGrowCurveGeometry.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/application/report/DigTemplateStore.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/application/report/HDiagnosEditDlg.h"
#include "zivudid/application/report/HDiagnosMaintainDlg.h"
#include "zivudid/application/report/HDiagnosTemplateTreeView.h"
#include "zivudid/application/report/HGeneralWorkSheetDlg.h"
#include "zivudid/application/report/HGrowCurveChoice.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HGrowthCurveDlg.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/report/growth/HGrowCurve.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/report/worksheet/HWorkSheetPageCreateProxy.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "PointerClick.h"
#include "zivudid/application/preset/keypresets/HKeyFunctionPages.h"
#include "KeyPresetSteps.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/application/report/HReportImgSelectWidget.h"
#include "zivudid/application/report/HReportValueEditWidget.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/results/HResultWindow.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/report/print/HPrintViewWidget.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HEMDefinitions.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/report/HMeasRptMsgProcessor.h"

namespace {

constexpr uint8_t kCommitCtrl = 4;
constexpr int32_t kCommitScreenWidth = 1368, kCommitScreenHeight = 768;
constexpr int32_t kReportWidth = 1024, kReportHeight = 768;
constexpr int32_t kTitleProbeX = 500, kTitleProbeY = 5;
constexpr int64_t kMaxSettlePasses = 1000000;
constexpr uint32_t kDrawnBrightness = 150;  // the imaging screen under the report is darker
constexpr int32_t kCommitDogHd = 108947;
constexpr int32_t kCommitDogHdTable = 10075;  // its growth table
// Decodes every JPEG picture group of an RTF file with PIL and with djpeg:
// "format WxH quality djpeg <exit status>" lines, where "quality" says the
// luminance table is libjpeg's for the quality given.
constexpr const char* kDecodeRtfJpegs =
    "import io, re, subprocess, sys\n"
    "from PIL import Image\n"
    "text = open(sys.argv[1], 'rb').read().decode('latin-1')\n"
    "q = int(sys.argv[2])\n"
    "base = [16,11,10,16,24,40,51,61,12,12,14,19,26,58,60,55,14,13,16,24,40,57,69,56,14,17,22,29,51,87,80,62,\n"
    "        18,22,37,56,68,109,103,77,24,35,55,64,81,104,113,92,49,64,78,87,103,121,120,101,72,92,95,98,112,100,103,99]\n"
    "scale = 5000 // q if q < 50 else 200 - 2 * q\n"
    "want = sorted(max(1, min(255, (v * scale + 50) // 100)) for v in base)\n"
    "for group in text.split('\\\\jpegblip')[1:]:\n"
    "    body = group.split('}')[0].split('\\r\\n', 1)[1]\n"
    "    data = bytes.fromhex(re.sub(r'\\s', '', body))\n"
    "    picture = Image.open(io.BytesIO(data))\n"
    "    picture.load()\n"
    "    table = 'quality' if sorted(picture.quantization[0]) == want else 'table %s' % list(picture.quantization[0])[:8]\n"
    "    decoded = subprocess.run(['djpeg', '-outfile', '/dev/null'], input=data).returncode\n"
    "    print('%s %dx%d %s djpeg %d' % (picture.format, picture.size[0], picture.size[1], table, decoded))\n";
constexpr int32_t kPictureQualityMail = 23578;

// Runs an action at the first idle pass of a modal loop at which a
// condition holds: after the loop has handled the input queued before it.
class CommitIdleStep : public HObject {
 public:
  explicit CommitIdleStep(HObject* parent) : HObject(parent, HObject::AutoId{}) { SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  ~CommitIdleStep() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void When(std::function<bool()> ready, std::function<void()> action) {
    m_ready = std::move(ready);
    m_action = std::move(action);
  }
  void OnMail(HMessage& mail) override {
    if (mail.mailId != LOOP_MAIL_IDLE || !m_ready || !m_ready()) return;
    std::function<void()> action = std::move(m_action);
    m_ready = nullptr;
    m_action = nullptr;
    action();
  }

 private:
  std::function<bool()> m_ready;
  std::function<void()> m_action;
};

class ReportCommit : public AppFixture {
 protected:
  ReportCommit() : AppFixture(&WithShippedProgramFolder) {
    GetPageDeviceSettings().resolution = 50;
    started = StartDisplay(&presenter);
    driver = new DialogStepDriver(app, {CURRENT_REPORT_DIALOG_ID});
    idle = new CommitIdleStep(app);
  }
  ~ReportCommit() override {
    GetPageDeviceSettings() = HPageDeviceSettings{};
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }

  // A dog's OB exam with a head diameter of 2.0 cm (none for 0), as a
  // measurement writes it, held on one day so that its due date prints the
  // same on every run.
  // Types text into the report's values panel, on the last row whose item
  // holds the name (is the name, when whole); `line` is that row.
  void TypeValue(HCurPatientReportDlg& report, const std::string& name, bool whole, const char* text,
                 int32_t& line) {
    Click(&report, CUR_REPORT_VALUES);
    HReportValueEditWidget* panel = report.GetValuePanel();
    ASSERT_NE(panel, nullptr);
    line = -1;
    for (int32_t i = 0; i < panel->GetList()->GetItemCount(); ++i) {
      const std::string item = panel->GetList()->GetItemText(0, i);
      if (whole ? item == name : item.find(name) != std::string::npos) line = i;
    }
    ASSERT_GE(line, 0);
    panel->ChooseRow(line);
    panel->GetEditor()->SetText(text);
    ASSERT_TRUE(panel->SetTypedValue());
  }

  // A dog's OB exam whose head diameter 2.0 and body diameter 1.0, both
  // measured without a fetus, give the ratio HD/BD = 6 HD + 3 BD = 15.
  void NewDogObExamWithRatio(const char* id, int32_t& ratio) {
    ASSERT_NO_FATAL_FAILURE(NewDogObExam(id));
    constexpr int32_t kBd = 108950;
    ASSERT_TRUE(WriteFetusValue(patients->GetMeasDatabase(), kBd, 1.0f, 3001));
    std::vector<HMeasControllerResult> measured = {{kCommitDogHd, 15, 2.0f, true}, {kBd, 15, 1.0f, true}};
    ASSERT_EQ(CommitMeasResults(measured), 2);
    const std::vector<HMeasControllerResult> calculated = UpdateDependentCalcItems(measured);
    ASSERT_EQ(calculated.size(), 1u) << "HD/BD";
    ratio = calculated.front().itemId;
  }

  void NewDogObExam(const char* id, float hd = 2.0f, int32_t fetuses = 1) {
    HPatientRecord record;
    record.basic->TAG_PatientID = id;
    record.series->TAG_Gestation = fetuses;
    record.study->TAG_StudyID = std::string("1.2.999.7317.57.") + std::to_string(++m_exams);
    record.study->TAG_StudyDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 3, 20), HTime::HTimeHMS(10, 30, 0, 0)));
    record.basic->TAG_AnimalSpecies = 0;
    record.series->TAG_ExamType = 0;
    record.series->TAG_ExamMode = 4;
    MessageBoxes boxes;
    ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
    ASSERT_TRUE(patients->NewExam(&record, &boxes, nullptr, EXAM_OP_NEW));
    HDBMeasManage* meas = patients->GetMeasDatabase();
    ASSERT_NE(meas, nullptr);
    if (hd > 0) {
      ASSERT_TRUE(WriteFetusValue(meas, kCommitDogHd, hd, 3001));
    }
  }
  // Ctrl+R's report with its Worksheet opened: the sheet's steps run in the
  // worksheet's loop and end it; the report's run once it has closed and
  // end the report.
  void RunWorkSheet(std::function<void(HCurPatientReportDlg*, HGeneralWorkSheetDlg*)> sheetSteps,
                    std::function<void(HCurPatientReportDlg*)> reportSteps) {
    driver->OnNextDialog([this, sheetSteps, reportSteps] {
      HCurPatientReportDlg* report = Report();
      ASSERT_NE(report, nullptr);
      driver->OnNextDialog([report, sheetSteps] {
        HGeneralWorkSheetDlg* sheet = report->GetWorkSheet();
        ASSERT_NE(sheet, nullptr);
        sheetSteps(report, sheet);
      });
      Click(report, CUR_REPORT_WORKSHEET);
      reportSteps(report);
    });
    Key(SDLK_r, kCommitCtrl);
  }
  static std::string Golden(const char* name) {
    return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/" + name;
  }
  // The report printed: the line of the printout (as poppler reads it) that
  // holds the text, or the whole printout when none does.
  std::string PrintedLine(HCurPatientReportDlg* report, const std::string& text) {
    Click(report, CUR_REPORT_PRINT);
    const ProgramResult out = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"});
    const size_t at = out.out.find(text);
    return at == std::string::npos ? out.out : out.out.substr(at, out.out.find('\n', at) - at);
  }
  // A new exam of an exam type, with no values.
  void NewExamOfType(const char* id, int32_t examType) {
    HPatientRecord record;
    record.basic->TAG_PatientID = id;
    record.series->TAG_ExamType = examType;
    MessageBoxes boxes;
    ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
    ASSERT_TRUE(patients->NewExam(&record, &boxes, nullptr, EXAM_OP_NEW));
  }
  // Lines of one column expression over an item's main rows in the running
  // exam's measurement table, as the sqlite3 shell reads a copy of it.
  std::string ExamMeasRows(const std::string& column, int32_t dataId) {
    HDBMeasManage* meas = patients->GetMeasDatabase();
    const std::string copy = root.Host("exam-copy.db");
    if (!meas || !CopyExamMeasDatabase(*meas, copy)) return "no copy of the exam's database";
    const ProgramResult out = RunProgram({"sqlite3", copy,
                                          "SELECT " + column + " FROM TempHistTable WHERE DataId = " +
                                              std::to_string(dataId) + " AND DataItemId = 0 ORDER BY Qualifier, ResultNo;"});
    return out.status == 0 ? out.out : "sqlite3 failed: " + out.out;
  }
  // A new vascular exam reported with the IMT template, an IMT item of the
  // right CCA at angle 1, near wall, measured twice: 0.70 and 0.71 mm.
  void NewIMTExam(const char* id, int32_t item) {
    ASSERT_NO_FATAL_FAILURE(NewExamOfType(id, 3));
    HPatientRecord exam;
    patients->GetCurrentRecord(exam);
    const std::string key = "IMTReportTemplate";
    driver->SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, exam.series->TAG_ExamMode,
                     reinterpret_cast<intptr_t>(&key));
    HDBInterface db{patients->GetMeasDatabase(), -1};
    for (int32_t r = 0; r < 2; ++r) {
      HMeasQualifier q;
      q.SetLoc(2);
      q.SetAngle(1);
      q.SetWall(1);
      HDBFloatData v;
      v.state = 2;
      v.unit = 3002;
      v.value = r == 0 ? 0.7f : 0.71f;
      ASSERT_TRUE(SetIMTFloatData(db, &v, item, r, &q, false));
    }
  }
  static int32_t PowerSaveState() {
    auto* c = dynamic_cast<HPowerSaveCtrlContext*>(FindObjectById(HPowerSaveCtrlContext::kId));
    return c ? c->CurrentStateId() : -1;
  }
  // The head diameter's growth chart as the exported RTF's first picture
  // holds it: its size, then for each value (with its mark's half size),
  // at the age the table gives it where the chart's layout puts it, whether
  // PIL finds the mark's four arm ends dark and the paper beside it light.
  std::string HdChartMarks(const std::string& exported, const std::vector<std::pair<float, int32_t>>& values) {
    const HGrowthTable* table = FindGrowthTable(kCommitDogHdTable);
    if (!table) return "no growth table";
    float maximum = 0;
    for (const HGrowthRow& r : table->rows) maximum = std::max(maximum, r.upper);
    const HGrowCurveLayout layout(669, 324, maximum);
    std::string marks;
    for (const auto& [value, arm] : values) {
      HObGaRequest ga;
      ga.itemId = kCommitDogHd;
      ga.tableId = kCommitDogHdTable;
      ga.value = value;
      ga.unit = 3001;
      if (!LookUpGaInStore(BuiltinObTableStore(), ga, true)) return "no age for " + std::to_string(value);
      const HGrowCurvePoint p = layout.MarkPoint(static_cast<float>(ga.gaDays), value, GestationDaysForSpecies(0));
      if (p.x <= 0) return "no mark for " + std::to_string(value);
      marks += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(arm) + " ";
    }
    const ProgramResult arms = RunProgram(
        {"/usr/bin/python3", "-c",
         "import io, re, sys\nfrom PIL import Image\n"
         "group = open(sys.argv[1], 'rb').read().decode('latin-1').split('\\\\jpegblip')[1]\n"
         "data = bytes.fromhex(re.sub(r'\\s', '', group.split('}')[0].split('\\r\\n', 1)[1]))\n"
         "im = Image.open(io.BytesIO(data)).convert('L')\nprint(im.size)\n"
         "for m in sys.argv[2].split():\n x,y,h=map(int,m.split(','))\n"
         " print(all(im.getpixel(q)<96 for q in ((x-h,y),(x+h,y),(x,y-h),(x,y+h))),"
         "im.getpixel((x+h+2,y))>160)",
         root.Host(exported), marks});
    return arms.status == 0 ? arms.out : "PIL failed: " + arms.out + " at " + marks;
  }
  // The report exported as RTF, the file manager's folder taken as it
  // offers it: the export's system path.
  std::string ExportRtf(HCurPatientReportDlg* report) {
    driver->OnNextDialog([] {
      if (auto* files = dynamic_cast<HBaseDialog*>(FindObjectById(HFileManager::kDialogId))) files->OnOK();
    });
    report->ExportReport();
    return report->GetExportPath();
  }
  static HCurPatientReportDlg* Report() {
    return dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
  }
  // The display composes on its own thread: the report's frame once the
  // probed places (its title bar, and a control that shows last) are drawn
  // and two reads in a row agree (a pass cap keeps a frame that never
  // settles from holding the test; it then fails on it).
  std::function<bool()> ReportDrawn(std::vector<uint32_t>& frame, std::vector<std::pair<int32_t, int32_t>> probes) {
    auto passes = std::make_shared<int64_t>(0);
    probes.push_back({kTitleProbeX, kTitleProbeY});
    return [this, &frame, passes, probes] {
      HCurPatientReportDlg* report = Report();
      std::vector<uint32_t> now = Crop(Frame(), report->GetX(), report->GetY(), kReportWidth, kReportHeight);
      bool drawn = true;
      for (const auto& [x, y] : probes) {
        const uint32_t p = now[size_t(y) * kReportWidth + size_t(x)];
        drawn = drawn && ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > kDrawnBrightness;
      }
      const bool settled = drawn && now == frame;
      frame = std::move(now);
      return settled || ++*passes > kMaxSettlePasses;
    };
  }
  // A node's children in order (the child ring ends where it began).
  static std::vector<HTreeNode*> Children(HTreeNode* node) {
    std::vector<HTreeNode*> out;
    HObject* first = node->GetFirstChild();
    for (HObject* c = first; c; c = c->NextSibling()) {
      if (auto* child = dynamic_cast<HTreeNode*>(c)) out.push_back(child);
      if (c->NextSibling() == first) break;
    }
    return out;
  }
  // User actions, one after the other: each acts, then the next waits for
  // the loop to bring what it did about (a pass cap fails a step whose
  // effect never comes, and cancels the dialogs that run).
  struct UserStep {
    std::function<void()> act;
    std::function<bool()> done;
  };
  void UserSteps(std::vector<UserStep> steps) { RunUserStep(std::make_shared<std::vector<UserStep>>(std::move(steps)), 0); }
  void RunUserStep(std::shared_ptr<std::vector<UserStep>> steps, size_t at) {
    if (at == steps->size()) return;
    (*steps)[at].act();
    auto passes = std::make_shared<int64_t>(0);
    idle->When([steps, at, passes] { return (*steps)[at].done() || ++*passes > kMaxSettlePasses; },
               [this, steps, at] {
                 if (!(*steps)[at].done()) {
                   ADD_FAILURE() << "step " << at << " never took effect";
                   for (int32_t id : {DIAG_MAINTAIN_DIALOG_ID, CURRENT_REPORT_DIALOG_ID})
                     if (auto* dialog = dynamic_cast<HBaseDialog*>(FindObjectById(id)); dialog && dialog->IsRunning())
                       dialog->OnCancel();
                   return;
                 }
                 RunUserStep(steps, at + 1);
               });
  }
  // A screen area once two reads in a row agree.
  std::function<bool()> FrameSettled(std::vector<uint32_t>& frame, int32_t x, int32_t y) {
    auto passes = std::make_shared<int64_t>(0);
    return [this, &frame, passes, x, y] {
      std::vector<uint32_t> now = Crop(Frame(), x, y, kReportWidth, kReportHeight);
      const bool settled = now == frame;
      frame = std::move(now);
      return (settled && *passes > 2) || ++*passes > kMaxSettlePasses;
    };
  }
  // The pointer on the text of the shown row with that text, clicked.
  static void ClickRow(HTreeView* view, const char* text) {
    int32_t row = 0;
    HTreeNode* n = view->GetRootNode();
    for (int32_t rows = view->CountVisibleRows(); n && row < rows && std::string(n->GetText()) != text; ++row)
      n = view->NextVisibleNode(n);
    ASSERT_TRUE(n && row < view->CountVisibleRows()) << text << " is not shown";
    const int32_t h = view->GetRowHeight();
    ClickOn(HRect(view->GetX() + 40, view->GetY() + view->GetBorderWidth() + row * h, view->GetX() + 80,
                  view->GetY() + view->GetBorderWidth() + (row + 1) * h));
  }
  static void Click(HObject* dialog, int32_t control) {
    HChildMessage click{control, WN_CLICK, 0, 0, 0};
    dialog->OnChildMail(click);
  }
  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> frame(size_t(kCommitScreenWidth) * size_t(kCommitScreenHeight));
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    EXPECT_NE(device, nullptr);
    if (device) device->ReadBlockEx(0, 0, kCommitScreenWidth, kCommitScreenHeight, frame.data(), kCommitScreenWidth);
    return frame;
  }
  static std::vector<uint32_t> Crop(const std::vector<uint32_t>& frame, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint32_t> out;
    for (int32_t r = y; r < y + h; ++r)
      for (int32_t c = x; c < x + w; ++c)
        out.push_back(r >= 0 && r < kCommitScreenHeight && c >= 0 && c < kCommitScreenWidth ? frame[size_t(r) * kCommitScreenWidth + c] : 0);
    return out;
  }
  // Lines of one column expression over the patient's measurement rows in
  // the patient database, as the sqlite3 shell reads them.
  std::string StoredRows(const char* patientId, const std::string& column, const std::string& where) {
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
    EXPECT_NE(archives, nullptr);
    if (!archives) return {};
    const std::string file = root.Host(archives->GetDatabasePath());
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    const ProgramResult out = RunProgram(
        {"sqlite3", file,
         "SELECT " + column + " FROM HistMeasTable m JOIN PatientBasicInfo b ON b.TAG_PatientIndex = "
         "m.TAG_PatientIndex WHERE b.TAG_PatientID = '" + patientId + "' AND " + where + ";"});
    EXPECT_EQ(out.status, 0) << out.out;
    return out.out;
  }
  // The report's comment texts of the exam the patient database holds.
  std::string StoredTexts(const char* patientId) {
    return StoredRows(patientId, "m.DataId || '=' || m.Value", "m.DataItemId = 31 ORDER BY m.DataId");
  }
  // Saves stills from the frozen live picture into the current exam: the
  // exam's files (full paths) once the archive lists that many.
  std::vector<std::string> SaveStills(int32_t count) {
    std::vector<std::string> files;
    EXPECT_TRUE(UntilLive());
    ToggleFreeze();
    EXPECT_TRUE(Eventually(Frozen));
    HObject keys;
    HPatientRecord exam;
    patients->GetCurrentRecord(exam);
    for (int32_t i = 1; i <= count; ++i) {
      EXPECT_EQ(keys.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 1);
      EXPECT_TRUE(Eventually([&] {
        HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
        const int32_t n = archives ? archives->GetStudyImageFiles(MakeQueryRecord(exam), files, nullptr) : 0;
        HPatientArchivesManager::Instance()->ReleaseArchives(archives);
        return n >= i;
      })) << "still " << i << " was not saved";
    }
    ToggleFreeze();
    return files;
  }
  // The report's picture rows of the patient's exams as the patient database
  // holds them: "number=path" lines.
  std::string StoredPictures(const char* patientId) {
    return StoredRows(patientId, "m.MeasId || '=' || m.Value",
                      "m.DataType = 12 AND m.DataItemId = 8 AND m.DataId = -1 ORDER BY m.MeasId");
  }

  HPatientManager* patients = HPatientManager::Instance();
  HHeadlessPresenter presenter;
  bool started = false;
  DialogStepDriver* driver = nullptr;
  CommitIdleStep* idle = nullptr;
  int32_t m_exams = 0;
};

TEST_F(ReportCommit, TypedReportTextsAreKeptByOkAndAcrossARestartButNotByClose) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  const struct {
    const char* patient;
    int32_t closeWith;
    const char* stored;
  } cases[] = {{"DOG-OK", CUR_REPORT_OK, "8053=Two sacs\n8055=\n"}, {"DOG-CLOSE", CUR_REPORT_CLOSE, ""}};
  bool framed = false;
  std::vector<uint32_t> frame;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patient);
    ASSERT_NO_FATAL_FAILURE(NewDogObExam(c.patient));
    std::string promptShown, previewPrompt;
    bool editShown = false;
    // The open report holds the power-save controller out of its idle
    // handling; closed, in either way, it lets go.
    ASSERT_EQ(PowerSaveState(), PSC_IDLE);
    int32_t powerWhileOpen = -1;
    driver->OnNextDialog([&] {
      powerWhileOpen = PowerSaveState();
      HCurPatientReportDlg* report = Report();
      ASSERT_NE(report, nullptr);
      ASSERT_NE(report->GetPreview(), nullptr);
      // The "Diagnostic" dialog takes the typed prompt, then its OK.
      driver->OnNextDialog([&] {
        editShown = true;
        for (char ch : std::string("Two sacs")) WindowInputCapture().Character(static_cast<uint8_t>(ch), 0, false);
        HDiagnosEditDlg* dialog = Report()->GetDiagnosisPanel()->GetEditDialog();
        ASSERT_NE(dialog, nullptr);
        idle->When([dialog] { return std::string(dialog->GetPromptEditor()->GetText()) == "Two sacs"; },
                   [dialog, &promptShown] {
                     promptShown = dialog->GetPromptEditor()->GetText();
                     Click(dialog, DIAG_EDIT_OK);
                   });
      });
      auto edit = [&, report] {
        Click(report, CUR_REPORT_EDIT);
        previewPrompt = report->GetReportData().prompt;
        EXPECT_NE(report->GetPreview(), nullptr) << "the preview is laid out again";
        Click(report, c.closeWith);
      };
      if (framed) return edit();
      framed = true;
      idle->When(ReportDrawn(frame, {{900, 672}}), [&, edit] {
        ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/report_dog_ob.png",
                          frame, kReportWidth, kReportHeight);
        edit();
      });
    });
    // An age choice still undoable when the report opens: OK keeps it for
    // good (the undo list goes), Close leaves it to be undone.
    HMeasParamMng* params = HMeasParamMng::GetInstance();
    constexpr int32_t kChosenAge = 108947;
    params->DeselectItem(kChosenAge);
    ASSERT_TRUE(params->SelectItemWithUndo(kChosenAge));
    Key(SDLK_r, kCommitCtrl);
    params->UndoAll(true);
    EXPECT_EQ(params->IsInIdList(kChosenAge), c.closeWith == CUR_REPORT_OK);
    params->DeselectItem(kChosenAge);
    ASSERT_TRUE(driver->ran);
    EXPECT_TRUE(editShown);
    EXPECT_EQ(promptShown, "Two sacs");
    EXPECT_EQ(previewPrompt, "Two sacs") << "the report shows the typed prompt";
    EXPECT_EQ(Report(), nullptr);
    EXPECT_TRUE(powerWhileOpen == PSC_STOP_SCAN_PRE || powerWhileOpen == PSC_STOP_SCAN) << powerWhileOpen;
    EXPECT_EQ(PowerSaveState(), PSC_IDLE);
    MessageBoxes boxes;
    ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
    EXPECT_EQ(StoredTexts(c.patient), c.stored);
  }
  Restart();
  EXPECT_EQ(StoredTexts("DOG-OK"), cases[0].stored);
  EXPECT_EQ(StoredTexts("DOG-CLOSE"), "");
}

// The keys that stay live while the report is open close it as its OK
// does: Freeze (which freezes the picture too), B, and the Report key
// itself, whose press does not open the report again. An age choice still undoable when the report opens shows the OK:
// it is kept for good.
TEST_F(ReportCommit, FreezeBAndTheReportKeyCloseTheOpenReportAsItsOkDoes) {
  struct Closer {
    const char* name;
    int32_t key;
    uint8_t mods;
    bool freezes;
  };
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  constexpr int32_t kChosenAge = 108947;
  constexpr int32_t kMaxKeyPasses = 5000;
  // A mail nobody handles: it only makes the loop take another pass.
  constexpr int32_t kNoticeOnlyMail = 1;
  ASSERT_TRUE(UntilLive());
  for (const Closer& c : {Closer{"Freeze", SDLK_f, kCommitCtrl, true}, Closer{"B", SDLK_F1, 0, false},
                          Closer{"Report", SDLK_r, kCommitCtrl, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-KEYS"));
    ASSERT_FALSE(Frozen());
    params->DeselectItem(kChosenAge);
    ASSERT_TRUE(params->SelectItemWithUndo(kChosenAge));
    bool reopened = false;
    driver->OnNextDialog([&] {
      ASSERT_NE(Report(), nullptr);
      // A report opened again by the same press would run this step.
      driver->OnNextDialog([&] {
        reopened = true;
        if (HCurPatientReportDlg* again = Report()) again->OnCancel();
      });
      WindowInputCapture().KeyDown(c.key, c.mods, false, false);
      // A press the report does not take leaves it open; a frozen picture
      // then brings the loop nothing to do, so each pass asks for the next
      // until a cap fails the case and cancels the report.
      auto passes = std::make_shared<int32_t>(0);
      idle->When(
          [this, passes] {
            const bool closed = !Report() || !Report()->IsRunning();
            if (!closed && ++*passes < kMaxKeyPasses) idle->PostMail(idle->GetObjectId(), kNoticeOnlyMail, 0, 0);
            return closed || *passes >= kMaxKeyPasses;
          },
          [] {
            if (HCurPatientReportDlg* open = Report(); open && open->IsRunning()) {
              ADD_FAILURE() << "the key left the report open";
              open->OnCancel();
            }
          });
    });
    Key(SDLK_r, kCommitCtrl);
    ASSERT_TRUE(driver->ran);
    driver->ran = false;
    Pump();
    EXPECT_EQ(Report(), nullptr);
    EXPECT_FALSE(reopened);
    driver->OnNextDialog(nullptr);
    params->UndoAll(true);
    EXPECT_TRUE(params->IsInIdList(kChosenAge)) << "closed as by OK";
    params->DeselectItem(kChosenAge);
    if (c.freezes) {
      EXPECT_TRUE(Eventually(Frozen)) << "the Freeze key froze the picture as well";
      ToggleFreeze();
    } else {
      EXPECT_FALSE(Frozen());
    }
  }
}

// The head diameter typed over on the report's value panel (real key
// presses): the printout shows the typed value with the age it gives,
// "Restore" prints the measured one again, "Clear" prints none, and only OK
// keeps a value typed afresh, marked edited, in the patient database; Close
// keeps the measured row as it was.
TEST_F(ReportCommit, AValueTypedIntoTheReportPrintsIsPutBackAndKeptByOkOnly) {
  for (const char* tool : {"sqlite3", "pdftotext"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
  const struct {
    const char* patient;
    int32_t closeWith;
    const char* stored;
  } cases[] = {{"DOG-TYPED-OK", CUR_REPORT_OK, "-1=2.5999999=0\n0=2.5999999=1\n"},
               {"DOG-TYPED-CLOSE", CUR_REPORT_CLOSE, "-1=2.0000000=0\n0=2.0000000=0\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patient);
    ASSERT_NO_FATAL_FAILURE(NewDogObExam(c.patient));
    // The printed line of the head diameter, after each step.
    std::vector<std::string> printed;
    bool restored = false, typedShown = false;
    int32_t clearedRows = -1;
    auto printHd = [&](HCurPatientReportDlg* report) {
      Click(report, CUR_REPORT_PRINT);
      const ProgramResult text = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"});
      const size_t at = text.out.find("HD (Fetus=A)");
      printed.push_back(at == std::string::npos ? std::string() : text.out.substr(at, text.out.find('\n', at) - at));
    };
    driver->OnNextDialog([&] {
      HCurPatientReportDlg* report = Report();
      ASSERT_NE(report, nullptr);
      Click(report, CUR_REPORT_VALUES);
      HReportValueEditWidget* panel = report->GetValuePanel();
      ASSERT_NE(panel, nullptr);
      EXPECT_TRUE(panel->IsShown());
      EXPECT_FALSE(report->GetPicturePanel()->IsShown());
      int32_t line = -1;
      for (int32_t i = 0; i < panel->GetList()->GetItemCount(); ++i)
        if (std::string(panel->GetList()->GetItemText(0, i)).find("HD") != std::string::npos) line = i;
      ASSERT_GE(line, 0) << "the head diameter is on the panel";
      // The list's click chooses the row and puts the typing into its field.
      auto choose = [panel, line] {
        panel->GetList()->SelectAllItems(false);
        panel->GetList()->SetItemSelected(line, true);
        HChildMessage current{HReportValueEditWidget::LIST, IV_CURRENT_ROW, 0, 0, 0};
        panel->OnChildMail(current);
      };
      auto type = [this, panel](const char* text, std::function<void()> then) {
        for (const char* ch = text; *ch; ++ch) WindowInputCapture().Character(static_cast<uint8_t>(*ch), 0, false);
        const std::string want = text;
        // A report cancelled by a failed step leaves no panel to ask.
        idle->When([panel, want] { return Report() && Report()->GetValuePanel() == panel && panel->GetEditor()->GetText() == want; },
                   std::move(then));
      };
      printHd(report);
      choose();
      type("2.4", [&, report, panel, choose, type] {
        Click(panel, HReportValueEditWidget::SET_BUTTON);
        typedShown = std::string(panel->GetList()->GetItemText(1, panel->GetChosenRow())) == "2.40";
        printHd(report);
        Click(panel, HReportValueEditWidget::RESTORE_BUTTON);
        restored = !panel->RestoreValue() && panel->GetList()->GetItemText(1, panel->GetChosenRow()) == std::string("2.00");
        printHd(report);
        choose();
        type("2.6", [&, report, panel] {
          Click(panel, HReportValueEditWidget::SET_BUTTON);
          printHd(report);
          // Clear takes the template's values away, until Close.
          if (c.closeWith == CUR_REPORT_CLOSE) {
            Click(panel, HReportValueEditWidget::CLEAR_BUTTON);
            printHd(report);
            clearedRows = panel->GetList()->GetItemCount();
          }
          Click(report, c.closeWith);
        });
      });
    });
    Key(SDLK_r, kCommitCtrl);
    ASSERT_TRUE(driver->ran);
    EXPECT_EQ(Report(), nullptr);
    ASSERT_EQ(printed.size(), c.closeWith == CUR_REPORT_CLOSE ? 5u : 4u);
    if (c.closeWith == CUR_REPORT_CLOSE) {
      EXPECT_EQ(printed.back(), "") << "the cleared page prints no head diameter";
      EXPECT_EQ(clearedRows, 0);
      printed.pop_back();
    }
    EXPECT_TRUE(typedShown) << "the panel shows the typed value";
    EXPECT_TRUE(restored) << "the measured value is back, with no backup left";
    const std::regex line("HD \\(Fetus=A\\) +([0-9.]+)");
    std::vector<std::string> values;
    for (const std::string& p : printed) {
      std::smatch m;
      values.push_back(std::regex_search(p, m, line) ? m[1].str() : p);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"2.00", "2.40", "2.00", "2.60"}));
    EXPECT_NE(printed[1], printed[0]) << "the age follows the typed value";
    EXPECT_EQ(printed[2], printed[0]);
    MessageBoxes boxes;
    ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
    EXPECT_EQ(StoredRows(c.patient, "m.ResultNo || '=' || m.Value || '=' || m.Edit",
                         "m.DataId = " + std::to_string(kCommitDogHd) + " AND m.DataItemId = 0 ORDER BY m.ResultNo"),
              c.stored);
  }
}

// The report puts the printer into its report mode as it opens: a video
// printer type of 0 to 2 becomes 2, one of 3 to 5 becomes 5, anything else
// stays; the printer preset keeps the mode after the report closes.
TEST_F(ReportCommit, OpeningTheReportPutsThePrinterIntoItsReportMode) {
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-PRINTER"));
  HObject asker;
  const auto setType = [&](int32_t type) {
    std::vector<uint8_t> record(kPeriPresetSize);
    asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
    PutLE32(record.data() + PERI_VIDEO_OUTPUT, static_cast<uint32_t>(type));
    asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 15, reinterpret_cast<intptr_t>(record.data()));
  };
  const struct {
    int32_t before, during;
  } cases[] = {{4, 5}, {1, 2}, {0, 2}, {5, 5}, {7, 7}, {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    setType(c.before);
    int32_t during = -99, atStart = -99;
    driver->OnNextDialog([&] {
      HCurPatientReportDlg* report = Report();
      ASSERT_NE(report, nullptr);
      during = AskPeriPresetWord(&asker, PERI_VIDEO_OUTPUT);
      atStart = report->printerTypeAtStart;
      Click(report, CUR_REPORT_CLOSE);
    });
    Key(SDLK_r, kCommitCtrl);
    ASSERT_TRUE(driver->ran);
    driver->ran = false;
    EXPECT_EQ(atStart, c.before);
    EXPECT_EQ(during, c.during);
    EXPECT_EQ(AskPeriPresetWord(&asker, PERI_VIDEO_OUTPUT), c.during) << "the mode stays after the report";
  }
}

// A diagnosis type file beside the program: "Diagnos Template" shows its
// tree, choosing its template puts the template's findings and prompt into
// the report, and OK keeps them in the exam's rows.
TEST_F(ReportCommit, AChosenDiagnosisTemplateFillsTheReportsFindingsAndPrompt) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  root.WriteFile(DigTemplateStore::FolderFor(0) + "Abdomen.txt",
                 "<name>Normal liver</name>\r\n<find>Homogeneous echo texture.</find>\r\n<prom>Normal.</prom>\r\n");
  DigTemplateStore::Instance().Load(0);
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-DIAG"));
  std::string findingsShown;
  std::vector<std::string> tree;
  std::vector<uint32_t> frame;
  driver->OnNextDialog([&] {
    HCurPatientReportDlg* report = Report();
    ASSERT_NE(report, nullptr);
    Click(report, CUR_REPORT_DIAGNOSIS);
    HDiagnosTemplateTreeView* panel = report->GetDiagnosisPanel();
    ASSERT_TRUE(panel->IsShown());
    HTreeNode* root = panel->GetTree()->GetRootNode();
    ASSERT_NE(root, nullptr);
    HTreeNode* chosen = nullptr;
    for (HTreeNode* type : Children(root))
      for (HTreeNode* elem : Children(type)) {
        tree.push_back(std::string(type->GetText()) + "/" + elem->GetText());
        chosen = elem;
      }
    ASSERT_NE(chosen, nullptr);
    idle->When(ReportDrawn(frame, {{780, 630}}), [&, report, panel, chosen] {
      ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/report_dog_ob_diagnosis.png",
                        frame, kReportWidth, kReportHeight);
      panel->GetTree()->SetNodeSelected(chosen, true);
      HChildMessage selected{HDiagnosTemplateTreeView::TREE, TV_NODE_SELECTED, 0, 0, 0};
      panel->OnChildMail(selected);
      findingsShown = report->GetReportData().findings;
      Click(report, CUR_REPORT_OK);
    });
  });
  Key(SDLK_r, kCommitCtrl);
  ASSERT_TRUE(driver->ran);
  EXPECT_EQ(tree, std::vector<std::string>{"Abdomen/Normal liver"});
  EXPECT_EQ(findingsShown, "Homogeneous echo texture.");
  MessageBoxes boxes;
  ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
  EXPECT_EQ(StoredTexts("DOG-DIAG"), "8053=Normal.\n8055=Homogeneous echo texture.\n");
}

// With "Add" ticked templates are appended after CR LF, and one that would
// make a text 1024 bytes long is refused with a warning; "Save" then
// "Cancel" in the Diagnostic dialog saves the report's texts into the
// template applied last, written when the report closes.
TEST_F(ReportCommit, AppendedTemplatesStopAtTheLimitAndSaveThenCancelKeepsTheReportsTexts) {
  const std::string thousand(1000, 'f');
  root.WriteFile(DigTemplateStore::FolderFor(0) + "Abdomen.txt",
                 "<name>Short</name>\r\n<find>a</find>\r\n<prom>b</prom>\r\n<name>Long</name>\r\n<find>" + thousand +
                     "</find>\r\n<prom>p</prom>\r\n");
  DigTemplateStore::Instance().Load(0);
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-ADD"));
  std::vector<std::string> findings;
  std::string warnings;
  driver->OnNextDialog([&] {
    HCurPatientReportDlg* report = Report();
    ASSERT_NE(report, nullptr);
    Click(report, CUR_REPORT_DIAGNOSIS);
    HDiagnosTemplateTreeView* panel = report->GetDiagnosisPanel();
    std::vector<HTreeNode*> elems = Children(Children(panel->GetTree()->GetRootNode()).at(0));
    ASSERT_EQ(elems.size(), 2u);
    panel->GetAddCheck()->SetCheck(true);
    for (HTreeNode* chosen : {elems[0], elems[1], elems[1]}) {
      panel->GetTree()->SetNodeSelected(chosen, true);
      panel->ApplySelected();
      findings.push_back(panel->GetFindings());
    }
    for (const std::string& box : boxes.shown) warnings += box + "\n";
    driver->OnNextDialog([&] {
      HDiagnosEditDlg* dialog = Report()->GetDiagnosisPanel()->GetEditDialog();
      ASSERT_NE(dialog, nullptr);
      Click(dialog, DIAG_EDIT_SAVE);
      Click(dialog, DIAG_EDIT_CANCEL);
    });
    Click(report, CUR_REPORT_EDIT);
    Click(report, CUR_REPORT_CLOSE);
  });
  Key(SDLK_r, kCommitCtrl);
  ASSERT_TRUE(driver->ran);
  const std::string both = "\r\na\r\n" + thousand;
  EXPECT_EQ(findings, (std::vector<std::string>{"\r\na", both, both}));
  EXPECT_EQ(warnings, "Warning: String is too long!\n");
  EXPECT_EQ(root.ReadFile(DigTemplateStore::FolderFor(0) + "Abdomen.txt"),
            "<name>Short</name>\r\n<find>a</find>\r\n<prom>b</prom>\r\n<name>Long</name>\r\n<find>" + both +
                "</find>\r\n<prom>\r\nb\r\np</prom>\r\n");
}

// "Maintain" in the diagnosis panel, used with the pointer and the keyboard:
// a new type gets a new template with typed findings, the old type is
// renamed and loses a template (after the question), and "Complete" writes
// it all. The files beside the program, read by Python, hold what the dialog
// showed, and the panel's tree shows the store again and applies what is
// clicked in it.
TEST_F(ReportCommit, TheMaintainDialogAddsRenamesAndDeletesTypesAndTemplatesInTheirFiles) {
  const std::string folder = DigTemplateStore::FolderFor(0);
  root.WriteFile(folder + "Abdomen.txt",
                 "<name>Normal liver</name>\r\n<find>Homogeneous.</find>\r\n<prom>Normal.</prom>\r\n"
                 "<name>Cyst</name>\r\n<find>Anechoic.</find>\r\n<prom>Cyst.</prom>\r\n");
  DigTemplateStore& store = DigTemplateStore::Instance();
  store.Load(0);
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-MAINTAIN"));
  std::vector<std::string> panelTree;
  bool completed = false;
  std::vector<uint32_t> frame;
  auto typeText = [](HDiagnosMaintainDlg* d, int32_t id) {
    auto* edit = dynamic_cast<HEditText*>(d->GetControl(id));
    return std::string(edit ? edit->GetText() : "");
  };
  auto findingsText = [](HDiagnosMaintainDlg* d) {
    auto* box = dynamic_cast<HEditBox*>(d->GetControl(DIAG_MAINTAIN_FINDINGS));
    return std::string(box ? box->GetText() : "");
  };
  auto elem = [&store](const char* type, const char* name) {
    return DigTemplateStore::FindElem(store.FindType(type), name);
  };
  auto typeChars = [](const std::string& text) {
    for (char ch : text) WindowInputCapture().Character(static_cast<uint8_t>(ch), 0, false);
  };
  driver->OnNextDialog([&] {
    HCurPatientReportDlg* report = Report();
    ASSERT_NE(report, nullptr);
    Click(report, CUR_REPORT_DIAGNOSIS);
    HDiagnosTemplateTreeView* panel = report->GetDiagnosisPanel();
    auto* maintain = dynamic_cast<HWidget*>(panel->FindChildById(HDiagnosTemplateTreeView::MAINTAIN_BUTTON));
    ASSERT_NE(maintain, nullptr);
    ASSERT_TRUE(maintain->IsOwnEnabled());
    driver->OnNextDialog([&, report, panel] {
      HDiagnosMaintainDlg* d = panel->GetMaintainDialog();
      ASSERT_NE(d, nullptr);
      auto button = [d](int32_t id) { return [d, id] { ClickOn(d->GetControl(id)); }; };
      auto selected = [d](const char* text) {
        return [d, text] { return d->GetTree()->GetSelectedNode() && std::string(d->GetTree()->GetSelectedNode()->GetText()) == text; };
      };
      UserSteps({
          {[] {}, FrameSettled(frame, 0, 0)},
          {[&, d] {
             ExpectGoldenFrame(Golden("diagnosis_maintain.png"), frame, kReportWidth, kReportHeight);
             ClickRow(d->GetTree(), "Diagnos Template");
           },
           [d] { return d->GetControl(DIAG_MAINTAIN_ADD_TYPE)->IsOwnEnabled(); }},
          {button(DIAG_MAINTAIN_ADD_TYPE), selected("new type0")},
          {button(DIAG_MAINTAIN_ADD_TEMPLATE), selected("new elem0")},
          {[&, d] {
             ClickOn(d->GetControl(DIAG_MAINTAIN_FINDINGS));
             typeChars("Small liver.");
           },
           [&, d] { return findingsText(d) == "Small liver."; }},
          {button(DIAG_MAINTAIN_SAVE),
           [&] { return elem("new type0", "new elem0") && elem("new type0", "new elem0")->findings == "Small liver."; }},
          {[d] { ClickRow(d->GetTree(), "Abdomen"); }, [&, d] { return typeText(d, DIAG_MAINTAIN_TYPE) == "Abdomen"; }},
          {[&, d] {
             ClickOn(d->GetControl(DIAG_MAINTAIN_TYPE));
             // The caret is at the end: the old name is rubbed out, as the
             // window hands Backspace over.
             typeChars(std::string(7, '\b') + "Liver");
           },
           [&, d] { return typeText(d, DIAG_MAINTAIN_TYPE) == "Liver"; }},
          {button(DIAG_MAINTAIN_SAVE), [&] { return store.FindType("Liver") != nullptr; }},
          {[d] { ClickRow(d->GetTree(), "Cyst"); }, [&, d] { return typeText(d, DIAG_MAINTAIN_NAME) == "Cyst"; }},
          {button(DIAG_MAINTAIN_DELETE), [&] { return elem("Liver", "Cyst") == nullptr; }},
          {button(DIAG_MAINTAIN_COMPLETE), [&, panel] { return panel->GetMaintainDialog() == nullptr; }},
          // The panel's own tree, clicked: the renamed type opens, and its
          // template fills the report.
          {[&, panel] {
             completed = true;
             for (HTreeNode* type : Children(panel->GetTree()->GetRootNode()))
               for (HTreeNode* e : Children(type)) panelTree.push_back(std::string(type->GetText()) + "/" + e->GetText());
             ClickRow(panel->GetTree(), "Liver");
           },
           [panel] { return Children(panel->GetTree()->GetRootNode()).at(0)->IsExpanded(); }},
          {[panel] { ClickRow(panel->GetTree(), "Normal liver"); },
           [report] { return report->GetReportData().findings == "Homogeneous."; }},
          {[report] { Click(report, CUR_REPORT_CLOSE); }, [] { return true; }},
      });
    });
    ClickOn(maintain);
  });
  Key(SDLK_r, kCommitCtrl);
  ASSERT_TRUE(driver->ran);
  EXPECT_TRUE(completed);
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Are you sure to delete the selected template?"});
  EXPECT_EQ(panelTree, (std::vector<std::string>{"Liver/Normal liver", "new type0/new elem0"}));
  // Each file as its own reader sees it: "file: name|findings|prompt" lines.
  const ProgramResult files = RunProgram(
      {"/usr/bin/python3", "-c",
       "import glob, os, re, sys\n"
       "for path in sorted(glob.glob(os.path.join(sys.argv[1], '*'))):\n"
       "    data = open(path, 'rb').read().decode('latin-1')\n"
       "    for m in re.finditer(r'<name>(.*?)</name>\\r\\n<find>(.*?)</find>\\r\\n<prom>(.*?)</prom>\\r\\n', data, re.S):\n"
       "        print('%s: %s|%s|%s' % ((os.path.basename(path),) + m.groups()))\n",
       root.Host(folder)});
  ASSERT_EQ(files.status, 0) << files.out;
  EXPECT_EQ(files.out,
            "Liver.txt: Normal liver|Homogeneous.|Normal.\n"
            "new type0.txt: new elem0|Small liver.|\n");
}

// "Print" prints the report through the page device into a PDF on A4:
// poppler reads one page holding the patient block and the measured row, and
// its first page drawn at 50 dpi is the committed picture.
TEST_F(ReportCommit, ThePrintButtonPrintsTheReportIntoAnA4Pdf) {
  for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  // The same dog's two earlier exams: their head diameters join the chart.
  constexpr float kEarlier[] = {1.2f, 1.6f};
  for (float hd : kEarlier) ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-PRINT", hd));
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-PRINT"));
  std::string exported;
  driver->OnNextDialog([&] {
    HCurPatientReportDlg* report = Report();
    ASSERT_NE(report, nullptr);
    Click(report, CUR_REPORT_PRINT);
    // The RTF keeps the chart whole, as a JPEG of quality 100.
    driver->SendMail(GENERAL_STORE_ID, kPictureQualityMail, 20, 1);
    exported = ExportRtf(report);
    Click(report, CUR_REPORT_CLOSE);
  });
  Key(SDLK_r, kCommitCtrl);
  ASSERT_TRUE(driver->ran);
  const std::string pdf = root.Host(GetLastPrintJob().pdf);
  const ProgramResult info = RunProgram({"pdfinfo", pdf});
  ASSERT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;

  const ProgramResult text = RunProgram({"pdftotext", "-layout", pdf, "-"});
  ASSERT_EQ(text.status, 0);
  for (const char* shown :
       {"DOG-PRINT", "Animal ID", "Dog", "Meas Item", "Fetal Growth", "OB Dog HD (Fetus=A)", "2.00", "7w1d", "2026/04/03"})
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << " in\n" << text.out;

  const std::string drawn = root.Path() + "/page1";
  const ProgramResult ppm = RunProgram({"pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, drawn});
  ASSERT_EQ(ppm.status, 0) << ppm.out;
  std::vector<uint32_t> page;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(drawn + ".png", page, w, h));
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/report_dog_ob_page1.png", page,
                    w, h);

  // The growth chart as the exported RTF keeps it: the head diameter's plus
  // now and the earlier exams' smaller ones.
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ(HdChartMarks(exported, {{2.0f, 7}, {kEarlier[0], 4}, {kEarlier[1], 4}}),
            "(669, 324)\nTrue True\nTrue True\nTrue True\n");
}

// The patient's earlier exam measured the head diameter, the running one
// has not (a general distance of it gives its report a value): the report
// charts the item with the earlier value alone.
TEST_F(ReportCommit, AnItemMeasuredOnlyInAnEarlierExamIsChartedWithItsEarlierValue) {
  constexpr int32_t kGeneralDistance = 100005;
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-EARLIER", 1.6f));
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-EARLIER", 0));
  HMeasQualifier none;
  ASSERT_TRUE(WriteMeasValue(patients->GetMeasDatabase(), kGeneralDistance, 3.0f, 3001, none));
  std::string exported;
  driver->OnNextDialog([&] {
    HCurPatientReportDlg* report = Report();
    ASSERT_NE(report, nullptr);
    driver->SendMail(GENERAL_STORE_ID, kPictureQualityMail, 20, 1);
    exported = ExportRtf(report);
    Click(report, CUR_REPORT_CLOSE);
  });
  Key(SDLK_r, kCommitCtrl);
  ASSERT_TRUE(driver->ran);
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ(HdChartMarks(exported, {{1.6f, 4}}), "(669, 324)\nTrue True\n");
}

// A patient without an ID has no values on a growth chart, and its report
// has none: the printout's page (pdftoppm, against its committed picture)
// and the exported RTF, whose pictures are its charts here; the same exam
// of a patient with an ID has the head diameter's chart in its RTF. The
// growth-curve dialog tells the two apart as well.
TEST_F(ReportCommit, AnAnonymousPatientsReportHasNoGrowthChart) {
  for (const char* tool : {"pdftoppm", "pdftotext"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  const struct {
    const char* id;
    size_t charts;
  } cases[] = {{"", 0}, {"DOG-NAMED", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NO_FATAL_FAILURE(NewDogObExam(c.id));
    HPatientRecord current;
    patients->GetCurrentRecord(current);
    ASSERT_EQ(IsAnonymousPatientId(current.basic->TAG_PatientID.c_str()), !*c.id);
    std::string pdf, exported;
    bool dialogHasId = false;
    driver->OnNextDialog([&] {
      HCurPatientReportDlg* report = Report();
      ASSERT_NE(report, nullptr);
      // The growth-curve dialog's charts follow the same rule.
      std::unique_ptr<HGrowCurveReportDataHandler> growth = report->GetReportData().reportData->CreateGrowCurveHandler();
      dialogHasId = growth && growth->GetInfo() && growth->GetInfo()->PatientHasId();
      growth.reset();
      Click(report, CUR_REPORT_PRINT);
      pdf = root.Host(GetLastPrintJob().pdf);
      exported = ExportRtf(report);
      Click(report, CUR_REPORT_CLOSE);
    });
    Key(SDLK_r, kCommitCtrl);
    ASSERT_TRUE(driver->ran);
    ASSERT_FALSE(pdf.empty());
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(dialogHasId, *c.id != 0);
    const ProgramResult text = RunProgram({"pdftotext", "-layout", pdf, "-"});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("OB Dog HD (Fetus=A)"), std::string::npos) << "the value prints all the same\n" << text.out;
    const std::string rtf = root.ReadFile(exported);
    ASSERT_FALSE(rtf.empty());
    size_t pictures = 0;
    for (size_t at = rtf.find("\\jpegblip"); at != std::string::npos; at = rtf.find("\\jpegblip", at + 1)) ++pictures;
    EXPECT_EQ(pictures, c.charts);
    if (*c.id) continue;
    const std::string drawn = root.Path() + "/anonymous";
    const ProgramResult ppm = RunProgram({"pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, drawn});
    ASSERT_EQ(ppm.status, 0) << ppm.out;
    std::vector<uint32_t> page;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(ReadPngFile(drawn + ".png", page, w, h));
    ExpectGoldenFrame(Golden("report_dog_ob_anonymous_page1.png"), page, w, h);
  }
}

// Freeze closes the print preview (opened by "Print View" with no report
// open, inside its print-only report), the growth curves and the probe and
// exam choice as it closes the report: each is gone; the growth curves keep
// the layout chosen in them (their OK); the probe stays as it was, and
// leaving its choice gives imaging back live, as its other closes do.
TEST_F(ReportCommit, FreezeClosesThePreviewTheGrowthCurvesAndTheProbeChoice) {
  constexpr int32_t kMaxKeyPasses = 5000;
  constexpr int32_t kNoticeOnlyMail = 1;
  constexpr int32_t kPreviewDialogId = 1415;
  constexpr uint8_t kExamKeyCtrl = 4;
  const struct {
    const char* name;
    int32_t dialog;
    std::function<void()> open;
    bool staysFrozen;
  } kCases[] = {
      {"Preview", kPreviewDialogId, [] { PostUiInput(PRINT_VIEW_FUNC_ITEM, UI_CLICK, 0); }, true},
      {"Growth curves", GROWTH_DIALOG_ID, [] { PostUiInput(GROWTH_FUNC_ITEM, UI_CLICK, 0); }, true},
      {"Probe", HProbeSelectDlg::kObjectId, [this] { Key(SDLK_e, kExamKeyCtrl); }, false},
  };
  ASSERT_TRUE(UntilLive());
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-FREEZE"));
  ASSERT_TRUE(GetFuncItemCatalog().Exists(GROWTH_FUNC_ITEM));
  DialogStepDriver user(app, {kPreviewDialogId, GROWTH_DIALOG_ID, HProbeSelectDlg::kObjectId, CURRENT_REPORT_DIALOG_ID});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(Frozen());
    user.ran = false;
    user.OnNextDialog([&] {
      auto* dialog = dynamic_cast<HBaseDialog*>(FindObjectById(c.dialog));
      ASSERT_NE(dialog, nullptr);
      if (auto* curves = dynamic_cast<HGrowthCurveDlg*>(dialog)) {
        curves->GetLayoutChoice()->SetCurSel(0);
        HChildMessage layout{GROWTH_ID_LAYOUT, COMBO_MAIL_CHOSEN, 0, 0, 0};
        curves->OnChildMail(layout);
      }
      WindowInputCapture().KeyDown(SDLK_f, kCommitCtrl, false, false);
      auto passes = std::make_shared<int32_t>(0);
      idle->When(
          [this, &c, passes] {
            auto* open = dynamic_cast<HBaseDialog*>(FindObjectById(c.dialog));
            const bool closed = !open || !open->IsRunning();
            if (!closed && ++*passes < kMaxKeyPasses) idle->PostMail(idle->GetObjectId(), kNoticeOnlyMail, 0, 0);
            return closed || *passes >= kMaxKeyPasses;
          },
          [&c] {
            if (auto* open = dynamic_cast<HBaseDialog*>(FindObjectById(c.dialog)); open && open->IsRunning()) {
              ADD_FAILURE() << "Freeze left the dialog open";
              open->OnCancel();
            }
          });
    });
    auto* slots = dynamic_cast<HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
    ASSERT_NE(slots, nullptr);
    const int32_t probe = slots->CurrentProbe();
    c.open();
    ASSERT_TRUE(Eventually([&] { return user.ran && !FindObjectById(c.dialog) && !Report(); }));
    EXPECT_EQ(slots->CurrentProbe(), probe);
    if (c.staysFrozen) {
      EXPECT_TRUE(Eventually(Frozen)) << "the Freeze key froze the picture as well";
      ToggleFreeze();
    }
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  }
  // The growth curves' layout choice was kept by the close.
  int32_t layout = -1;
  user.ran = false;
  user.OnNextDialog([&] {
    auto* curves = dynamic_cast<HGrowthCurveDlg*>(FindObjectById(GROWTH_DIALOG_ID));
    ASSERT_NE(curves, nullptr);
    layout = curves->GetLayoutChoice()->GetCurSel();
    curves->OnCancel();
  });
  PostUiInput(GROWTH_FUNC_ITEM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return user.ran && !FindObjectById(GROWTH_DIALOG_ID); }));
  EXPECT_EQ(layout, 0);
  // The choice outlives the program; the next cases start without it.
  ForgetGrowthCurveChoice();
}

// The printed report's title, page number and patient block are the
// template's: a copy of a shipped template with another title and another
// patient block prints those, as poppler reads them and as its first page
// draws, for a dog's OB exam and for a general one.
TEST_F(ReportCommit, AChangedTemplatesTitleAndPatientBlockArePrinted) {
  for (const char* tool : {"pdftotext", "pdftoppm"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  const struct {
    const char* file;
    bool ob;
    const char* golden;
  } kCases[] = {{"OB_Dog.xml", true, "report_changed_template_dog_ob.png"},
                {"General.xml", false, "report_changed_template_general.png"}};
  const std::string block =
      "<table rules=\"groups\" type=\"indivisible_table\" border=\"1\">\n"
      "<tr width=\"100\" type=\"data_row\"><td type=\"LABEL\" id=\"grid\" width=\"20\">@Text:Kind@</td>"
      "<td type=\"TEXT\" id=\"grid\" width=\"30\">@Animal Spec@</td>"
      "<td type=\"LABEL\" id=\"grid\" width=\"15\">@Text:Chip@</td>"
      "<td type=\"TEXT\" id=\"grid\" width=\"35\">@Patient ID@</td></tr>\n"
      "</table>\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string id = c.ob ? "DOG-TPL" : "GEN-TPL";
    if (c.ob) {
      ASSERT_NO_FATAL_FAILURE(NewDogObExam(id.c_str()));
    } else {
      ASSERT_NO_FATAL_FAILURE(NewExamOfType(id.c_str(), 4));
    }
    const auto printed = [&] {
      std::string text;
      driver->OnNextDialog([&] {
        HCurPatientReportDlg* report = Report();
        ASSERT_NE(report, nullptr);
        Click(report, CUR_REPORT_PRINT);
        text = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"}).out;
        Click(report, CUR_REPORT_CLOSE);
      });
      Key(SDLK_r, kCommitCtrl);
      return text;
    };
    const std::string shipped = printed();
    for (const char* shown : {"Report", "Operator", "Host", id.c_str()})
      EXPECT_NE(shipped.find(shown), std::string::npos) << shown << " in\n" << shipped;

    const std::string path = std::string("C:\\Corbanite\\app\\exe\\Template\\") + c.file;
    std::string xml = root.ReadFile(path);
    const size_t title = xml.find("@Text:Report@");
    const size_t from = xml.find("<table rules=\"groups\" type=\"indivisible_table\"");
    const size_t to = xml.find("</table>\n", from);
    ASSERT_TRUE(title != std::string::npos && from != std::string::npos && to != std::string::npos);
    xml.replace(from, to + 9 - from, block);
    xml.replace(title, 13, "@Text:Scan Record@");
    // The shipped folder is hard-linked into the drive tree: the copy takes
    // a file of its own.
    std::filesystem::remove(root.Host(path));
    root.WriteFile(path, xml);

    const std::string changed = printed();
    for (const char* shown : {"Scan Record", "Kind", "Chip", id.c_str()})
      EXPECT_NE(changed.find(shown), std::string::npos) << shown << " in\n" << changed;
    for (const char* gone : {"Report", "Operator", "Host"})
      EXPECT_EQ(changed.find(gone), std::string::npos) << gone << " in\n" << changed;
    const std::string drawn = root.Path() + "/changed";
    const ProgramResult ppm = RunProgram(
        {"pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", root.Host(GetLastPrintJob().pdf), drawn});
    ASSERT_EQ(ppm.status, 0) << ppm.out;
    std::vector<uint32_t> page;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(ReadPngFile(drawn + ".png", page, w, h));
    ExpectGoldenFrame(Golden(c.golden), page, w, h);
  }
}

// Two stills saved into the exam: the report opens with the first (no
// choice made yet), its picture panel lists both; Clear, Select (twice on
// the same thumbnail) and Select All change the report's pictures and its
// rows, the printout carries the chosen pictures, the RTF embeds them as
// JPEGs of the picture quality setting's quality (1: 100, 2: 80, 3: 70) that
// djpeg decodes, OK keeps the rows through End Exam and a restart, and Close
// keeps none.
TEST_F(ReportCommit, PickedPicturesArePrintedAndKeptAsTheReportsRowsByOkOnly) {
  for (const char* tool : {"sqlite3", "pdfimages"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
  const struct {
    const char* patient;
    int32_t closeWith;
  } cases[] = {{"DOG-PICS-OK", CUR_REPORT_OK}, {"DOG-PICS-CLOSE", CUR_REPORT_CLOSE}};
  std::string kept;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patient);
    ASSERT_NO_FATAL_FAILURE(NewDogObExam(c.patient));
    const std::vector<std::string> files = SaveStills(2);
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::vector<std::string>> shown;
    std::vector<std::string> opened, available;
    int32_t items = 0;
    std::string printed;
    // The RTF exported at each picture quality setting (1, 2, 3).
    std::vector<std::string> exported;
    driver->OnNextDialog([&] {
      HCurPatientReportDlg* report = Report();
      ASSERT_NE(report, nullptr);
      HReportImgSelectWidget* panel = report->GetPicturePanel();
      ASSERT_NE(panel, nullptr);
      EXPECT_TRUE(panel->IsShown()) << "the report opens on its pictures";
      opened = report->GetReportData().pictures;
      available = panel->GetAvailableFiles();
      items = panel->GetList()->GetItemCount();
      auto pick = [panel](int32_t index) {
        panel->GetList()->SelectAllItems(false);
        panel->GetList()->SetItemSelected(index, true);
      };
      const struct {
        int32_t button;
        int32_t item;
      } steps[] = {{HReportImgSelectWidget::CLEAR_BUTTON, -1},
                   {HReportImgSelectWidget::SELECT_BUTTON, 1},
                   {HReportImgSelectWidget::SELECT_BUTTON, 1},
                   {HReportImgSelectWidget::SELECT_ALL_BUTTON, -1}};
      for (const auto& step : steps) {
        if (step.item >= 0) pick(step.item);
        Click(panel, step.button);
        EXPECT_TRUE(panel->LastStoreSucceeded());
        shown.push_back(report->GetReportData().pictures);
      }
      if (c.closeWith == CUR_REPORT_OK) {
        Click(report, CUR_REPORT_PRINT);
        printed = root.Host(GetLastPrintJob().pdf);
        for (int32_t level : {1, 2, 3}) {
          // The general preset's picture quality, as its setup page sets it.
          driver->SendMail(GENERAL_STORE_ID, kPictureQualityMail, 20, level);
          exported.push_back(ExportRtf(report));
        }
      }
      Click(report, c.closeWith);
    });
    Key(SDLK_r, kCommitCtrl);
    ASSERT_TRUE(driver->ran);
    EXPECT_EQ(opened, std::vector<std::string>{files[0]});
    EXPECT_EQ(available, files);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{}, {files[1]}, {files[1]}, files}));
    if (!printed.empty()) {
      const ProgramResult images = RunProgram({"pdfimages", "-list", printed});
      ASSERT_EQ(images.status, 0) << images.out;
      // A heading line and a rule, then one line per printed page: the
      // value with its age and due date, the growth chart (four a page, so
      // half as high as it is wide) and the template's picture row with the
      // two pictures side by side share the one page.
      EXPECT_EQ(std::count(images.out.begin(), images.out.end(), '\n'), 2 + 1) << images.out;
      // The RTF embeds each picture as a JPEG that an outside decoder reads.
      // At the setting's JPEG quality: libjpeg's tables for 100, 80 and 70,
      // and djpeg decodes each picture.
      ASSERT_EQ(exported.size(), 3u);
      for (size_t i = 0; i < exported.size(); ++i) {
        const int quality = i == 0 ? 100 : i == 1 ? 80 : 70;
        SCOPED_TRACE(quality);
        const ProgramResult jpegs =
            RunProgram({"/usr/bin/python3", "-c", kDecodeRtfJpegs, root.Host(exported[i]), std::to_string(quality)});
        ASSERT_EQ(jpegs.status, 0) << jpegs.out;
        // The head diameter's growth chart after the values, then the saved
        // stills whole: the 936 x 544 area a still captures.
        EXPECT_EQ(jpegs.out, "JPEG 669x324 quality djpeg 0\nJPEG 936x544 quality djpeg 0\nJPEG 936x544 quality djpeg 0\n");
      }
    }
    MessageBoxes boxes;
    ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
    const std::string expected =
        c.closeWith == CUR_REPORT_OK ? "1=" + files[0] + "\n2=" + files[1] + "\n" : std::string();
    EXPECT_EQ(StoredPictures(c.patient), expected);
    if (c.closeWith == CUR_REPORT_OK) kept = expected;
  }
  {
    // Rows edited (or restored from another machine) to name files outside
    // the exam: the report takes a row only by a file name of the exam's
    // own, from the exam's own folder, and never the file named elsewhere.
    const std::string first = kept.substr(2, kept.find('\n') - 2);
    const std::string own = kept.substr(kept.find("\n2=") + 3, kept.size() - kept.find("\n2=") - 4);
    const std::string name = own.substr(own.find_last_of("\\/") + 1);
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
    ASSERT_NE(archives, nullptr);
    const std::string db = root.Host(archives->GetDatabasePath());
    const ProgramResult edit = RunProgram(
        {"sqlite3", db,
         "UPDATE HistMeasTable SET Value = CASE MeasId WHEN 1 THEN 'C:\\Windows\\win.ini' ELSE 'E:\\elsewhere\\" +
             name + "' END WHERE DataType = 12 AND DataItemId = 8 AND DataId = -1; "
             "SELECT TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex FROM HistMeasTable WHERE DataType = 12 "
             "AND DataItemId = 8 AND DataId = -1 LIMIT 1;"});
    ASSERT_EQ(edit.status, 0) << edit.out;
    int32_t patientKey = 0, studyKey = 0, seriesKey = 0;
    ASSERT_EQ(std::sscanf(edit.out.c_str(), "%d|%d|%d", &patientKey, &studyKey, &seriesKey), 3) << edit.out;
    HCurExamReportData stored;
    EXPECT_TRUE(ReadStoredExamReport(*archives, patientKey, studyKey, seriesKey, stored));
    EXPECT_EQ(stored.pictures, std::vector<std::string>{own});
    // A row that holds the bare file name, as other writers of these rows
    // keep it, names the exam's own file as well, in its row's place.
    const std::string firstName = first.substr(first.find_last_of("\\/") + 1);
    const ProgramResult bare = RunProgram(
        {"sqlite3", db,
         "UPDATE HistMeasTable SET Value = '" + firstName + "' WHERE DataType = 12 AND DataItemId = 8 AND DataId = -1 "
         "AND MeasId = 1;"});
    ASSERT_EQ(bare.status, 0) << bare.out;
    HCurExamReportData again;
    EXPECT_TRUE(ReadStoredExamReport(*archives, patientKey, studyKey, seriesKey, again));
    EXPECT_EQ(again.pictures, (std::vector<std::string>{first, own}));
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    kept = "1=" + firstName + "\n2=E:\\elsewhere\\" + name + "\n";
  }
  Restart();
  EXPECT_EQ(StoredPictures("DOG-PICS-OK"), kept);
  EXPECT_EQ(StoredPictures("DOG-PICS-CLOSE"), "");
}

// A stored exam's report from the Patient List: Ctrl+O, the exam's row, then
// the Report key, which the list's Report button answers. The report shows
// that exam's own values and texts; Close keeps nothing, OK writes the
// typed prompt into that exam's rows of the patient database (sqlite3),
// which a restart keeps.
// A head diameter typed over on the running exam's report recomputes the
// calculation that reads it (HD/BD = 6 HD + 3 BD) inside the report's
// transaction; Restore computes it from the measured value again.
TEST_F(ReportCommit, ATypedValueRecomputesTheCalculationsThatReadIt) {
  int32_t ratio = -1;
  ASSERT_NO_FATAL_FAILURE(NewDogObExamWithRatio("DOG-CALC", ratio));
  const auto ratioNow = [ratio] {
    float value = 0;
    int32_t unit = 0;
    return ReadExamItemValue(ratio, value, unit) ? value : -1.0f;
  };
  EXPECT_FLOAT_EQ(ratioNow(), 15.0f);
  HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, 0, 0, 0, 0, nullptr, 0, 0, false);
  Click(&report, CUR_REPORT_VALUES);
  HReportValueEditWidget* panel = report.GetValuePanel();
  ASSERT_NE(panel, nullptr);
  int32_t line = -1;
  // The calculation reads the head diameter the measurement kept without
  // a fetus.
  const auto text = [panel](int32_t column, int32_t row) { return std::string(panel->GetList()->GetItemText(column, row)); };
  for (int32_t i = 0; i < panel->GetList()->GetItemCount(); ++i)
    if (text(0, i) == "OB Dog HD") line = i;
  ASSERT_GE(line, 0);
  panel->ChooseRow(line);
  panel->GetEditor()->SetText("2.4");
  ASSERT_TRUE(panel->SetTypedValue());
  EXPECT_NEAR(ratioNow(), 17.4f, 1e-4f);
  // The row stays chosen wherever its rewritten value now stands.
  ASSERT_GE(panel->GetChosenRow(), 0);
  EXPECT_EQ(text(0, panel->GetChosenRow()), "OB Dog HD");
  EXPECT_EQ(text(1, panel->GetChosenRow()), "2.40");
  ASSERT_TRUE(panel->RestoreValue());
  EXPECT_FLOAT_EQ(ratioNow(), 15.0f);
}

// A value typed into an ended exam's report goes into that exam's copy:
// only OK writes it back into the archive, marked edited, and not even OK
// into an archive open for reading only (a stick's or a disc's).
TEST_F(ReportCommit, AValueTypedIntoAStoredExamsReportIsWrittenBackByOkOnly) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-STORED-VALUE"));
  HPatientRecord exam;
  patients->GetCurrentRecord(exam);
  MessageBoxes ended;
  ASSERT_TRUE(patients->EndExam(&ended, EXAM_OP_END_QUIET));
  HPatientArchives* archive = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  ASSERT_NE(archive, nullptr);
  const std::string hdRows = "m.DataId = " + std::to_string(kCommitDogHd) + " AND m.DataItemId = 0 ORDER BY m.ResultNo";
  const struct {
    bool ok, readOnly;
    const char* stored;
  } cases[] = {{false, false, "-1=2.0000000=0\n0=2.0000000=0\n"},
               {true, true, "-1=2.0000000=0\n0=2.0000000=0\n"},
               {true, false, "-1=2.2000000=0\n0=2.2000000=1\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.ok ? "OK" : "Close") << (c.readOnly ? ", read-only archive" : ""));
    archive->SetReadOnlyView(c.readOnly);
    {
      HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, exam.basic->TAG_PatientIndex,
                                  exam.study->TAG_StudyIndex, exam.series->TAG_SeriesIndex, 0, archive, 0, 0, false);
      ASSERT_TRUE(report.HasReportData());
      int32_t line = -1;
      ASSERT_NO_FATAL_FAILURE(TypeValue(report, "HD", false, "2.2", line));
      EXPECT_EQ(std::string(report.GetValuePanel()->GetList()->GetItemText(1, line)), "2.20");
      if (c.ok) report.OnOK();
    }
    archive->SetReadOnlyView(false);
    EXPECT_EQ(StoredRows("DOG-STORED-VALUE", "m.ResultNo || '=' || m.Value || '=' || m.Edit", hdRows), c.stored);
  }
  HPatientArchivesManager::Instance()->ReleaseArchives(archive);
}

// A head diameter typed into an ended exam's report recomputes, in that
// exam's copy, the calculation that reads it (HD/BD = 6 HD + 3 BD); OK
// writes the new ratio into the archive beside the typed value.
TEST_F(ReportCommit, AValueTypedIntoAStoredExamsReportRecomputesItsCalculationThere) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  int32_t ratio = -1;
  ASSERT_NO_FATAL_FAILURE(NewDogObExamWithRatio("DOG-STORED-CALC", ratio));
  HPatientRecord exam;
  patients->GetCurrentRecord(exam);
  MessageBoxes ended;
  ASSERT_TRUE(patients->EndExam(&ended, EXAM_OP_END_QUIET));
  const std::string ratioRow = "m.DataId = " + std::to_string(ratio) +
                               " AND m.DataItemId = 0 AND m.ResultNo = 0";
  const auto storedRatio = [&] { return std::stof(StoredRows("DOG-STORED-CALC", "m.Value", ratioRow)); };
  ASSERT_FLOAT_EQ(storedRatio(), 15.0f);
  HPatientArchives* archive = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  ASSERT_NE(archive, nullptr);
  {
    HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, exam.basic->TAG_PatientIndex,
                                exam.study->TAG_StudyIndex, exam.series->TAG_SeriesIndex, 0, archive, 0, 0, false);
    ASSERT_TRUE(report.HasReportData());
    int32_t line = -1;
    ASSERT_NO_FATAL_FAILURE(TypeValue(report, "OB Dog HD", true, "2.4", line));
    EXPECT_FLOAT_EQ(storedRatio(), 15.0f) << "nothing reaches the archive before OK";
    report.OnOK();
  }
  EXPECT_NEAR(storedRatio(), 17.4f, 1e-4f);
  HPatientArchivesManager::Instance()->ReleaseArchives(archive);
}

// A value typed over a measured one of the exam in progress stands where
// the measured row stood: OK takes that row out of the result window, so
// that nothing there (an assignment writes what the window shows) puts the
// measured value back; Close leaves the window as it was.
TEST_F(ReportCommit, OkTakesTheMeasuredRowOfATypedValueOutOfTheResultWindow) {
  const struct {
    const char* patient;
    bool ok;
    size_t rowsLeft;
  } cases[] = {{"DOG-APPLY-OK", true, 0}, {"DOG-APPLY-CLOSE", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patient);
    ASSERT_NO_FATAL_FAILURE(NewDogObExam(c.patient));
    HObject sender;
    // Measuring makes the result view and its window.
    sender.SendMail(MEAS_LAYER_ID, MEAS_MAIL_KIND, 0, 0);
    auto* window = dynamic_cast<HResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
    ASSERT_NE(window, nullptr);
    window->ClearResults();
    HMeasResultGroup group;
    group.id = 1;
    group.valid = 1;
    HMeasResultItem hd = MakeMeasResultItem(kCommitDogHd, kCommitDogHd, 2.0f);
    hd.entry = 0;
    hd.properties.push_back({0, 1});
    group.items.push_back(std::move(hd));
    sender.PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&group));
    HPatientRecord exam;
    patients->GetCurrentRecord(exam);
    {
      HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, exam.basic->TAG_PatientIndex,
                                  exam.study->TAG_StudyIndex, exam.series->TAG_SeriesIndex, 0, nullptr, 0, 0, false);
      ASSERT_TRUE(report.HasReportData());
      int32_t line = -1;
      ASSERT_NO_FATAL_FAILURE(TypeValue(report, "HD", false, "2.4", line));
      if (c.ok) report.OnOK();
      else report.OnCancel();
    }
    ASSERT_EQ(window->Groups().size(), 1u);
    EXPECT_EQ(window->Groups()[0].items.size(), c.rowsLeft);
    sender.SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_OFF, 0, 0);
  }
}

TEST_F(ReportCommit, TheListsReportOpensAStoredExamAndOnlyItsOkWritesTheExamsRows) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-STORED"));
  MessageBoxes ended;
  ASSERT_TRUE(patients->EndExam(&ended, EXAM_OP_END_QUIET));
  ASSERT_EQ(StoredTexts("DOG-STORED"), "");
  std::vector<uint32_t> frame;
  const std::string typedStored = "8053=Two sacs\n8055=\n";
  const struct {
    int32_t closeWith;
    bool type;
    const char* promptOnOpen;
    std::string stored;
  } cases[] = {{CUR_REPORT_CLOSE, true, "", ""},
               {CUR_REPORT_OK, true, "", typedStored},
               {CUR_REPORT_CLOSE, false, "Two sacs", typedStored}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "close with " << c.closeWith << ", prompt on open '" << c.promptOnOpen << "'");
    bool reportEnabled = false, reportShown = false;
    std::string patientShown, promptShown;
    std::vector<std::string> valuesShown;
    driver->OnNextDialog([&] {
      HAmbreloDialog* list = dynamic_cast<HAmbreloDialog*>(FindObjectById(HAmbreloDialog::kObjectId));
      ASSERT_NE(list, nullptr);
      HPatientExamPanel* rows = list->GetExamPanel();
      int32_t row = -1;
      for (int32_t r = 0; r < rows->RowCount(); ++r)
        if (rows->CellText(r, kExamColumnIdent) == "DOG-STORED") row = r;
      ASSERT_GE(row, 0);
      rows->SelectRow(row);
      list->UpdateButtons();
      reportEnabled = !list->GetButton(HAmbreloDialog::kReportButtonId)->IsDisabled();
      driver->OnNextDialog([&, list] {
        HCurPatientReportDlg* report = Report();
        ASSERT_NE(report, nullptr);
        reportShown = true;
        patientShown = report->GetReportData().patientId;
        promptShown = report->GetReportData().prompt;
        for (const HReportValueRow& v : report->GetReportData().values) valuesShown.push_back(v.value);
        auto proceed = [&, list, report] {
          if (c.type) {
            driver->OnNextDialog([&] {
              for (char ch : std::string("Two sacs")) WindowInputCapture().Character(static_cast<uint8_t>(ch), 0, false);
              HDiagnosEditDlg* dialog = Report()->GetDiagnosisPanel()->GetEditDialog();
              ASSERT_NE(dialog, nullptr);
              idle->When([dialog] { return std::string(dialog->GetPromptEditor()->GetText()) == "Two sacs"; },
                         [dialog] { Click(dialog, DIAG_EDIT_OK); });
            });
            Click(report, CUR_REPORT_EDIT);
          }
          // Back in the list once the report is gone: Exit.
          idle->When([] { return Report() == nullptr; }, [list] { Click(list, HAmbreloDialog::kExitId); });
          Click(report, c.closeWith);
        };
        if (&c != &cases[0]) return proceed();
        // The stored exam's report as it first shows.
        idle->When(ReportDrawn(frame, {{900, 672}}), [&, proceed] {
          // The strip between the preview and the side panel shows what lay
          // behind the report (the list's rows, which vary): it is left out.
          std::vector<uint32_t> shown = frame;
          for (int32_t y = 0; y < kReportHeight; ++y)
            for (int32_t x = 728; x < 757 && x < kReportWidth; ++x) shown[size_t(y) * kReportWidth + x] = 0;
          ExpectGoldenFrame(Golden("report_dog_ob_stored.png"), shown, kReportWidth, kReportHeight);
          proceed();
        });
      });
      // The Report key, pressed while the list runs.
      WindowInputCapture().KeyDown(SDLK_r, kCommitCtrl, false, false);
    });
    Key(SDLK_o, kCommitCtrl);
    ASSERT_TRUE(Eventually([] { return FindObjectById(HAmbreloDialog::kObjectId) == nullptr; }));
    EXPECT_TRUE(reportEnabled);
    ASSERT_TRUE(reportShown);
    EXPECT_EQ(patientShown, "DOG-STORED");
    EXPECT_EQ(promptShown, c.promptOnOpen);
    EXPECT_NE(std::find(valuesShown.begin(), valuesShown.end(), "2.00"), valuesShown.end())
        << "the stored exam's head diameter";
    EXPECT_EQ(StoredTexts("DOG-STORED"), c.stored);
  }
  Restart();
  EXPECT_EQ(StoredTexts("DOG-STORED"), typedStored);
}

// A stored exam's report that cannot be read: the warning box, no dialog,
// and the answer 0.
TEST_F(ReportCommit, AStoredExamsReportThatCannotBeReadWarnsAndOpensNothing) {
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  ASSERT_NE(archives, nullptr);
  const std::string folder = archives->GetFolder();
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  root.WriteFile("D:\\T7\\EMPTY\\note.txt", "no archive here");
  const struct {
    const char* what;
    std::vector<std::string> texts;
  } cases[] = {{"a folder without an archive", {"1", "1", "1", "D:\\T7\\EMPTY", "-1"}},
               {"a key that is no number", {"1", "1x", "1", folder, "-1"}},
               {"an exam the archive does not hold", {"7", "7", "99", folder, "-1"}},
               {"no folder", {"1", "1", "1", "", "-1"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoxStandIn boxes;
    const char* texts[REPORT_ARCHIVED_TEXTS];
    for (int32_t i = 0; i < REPORT_ARCHIVED_TEXTS; ++i) texts[i] = c.texts[size_t(i)].c_str();
    bool opened = false;
    driver->OnNextDialog([&] {
      opened = Report() != nullptr;
      if (auto* report = Report()) report->OnCancel();
    });
    HObject sender;
    EXPECT_EQ(sender.SendMail(MEAS_MANAGER_OBJECT_ID, REPORT_MAIL_ARCHIVED, REPORT_ARCHIVED_TEXTS,
                              reinterpret_cast<intptr_t>(texts)),
              0);
    EXPECT_FALSE(opened);
    driver->OnNextDialog(nullptr);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Warning: Can not access the report data."});
  }
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\T7\\EMPTY\\PATIENTINFO.UDB"))) << "a report makes no archive";
}

}  // namespace

// The fetus looked at last in the Worksheet of a two-fetus exam (its button
// clicked) becomes the report's: its pages are laid out again with fetus
// B's values, and the printout shows fetus B's head diameter.
TEST_F(ReportCommit, TheFetusChosenInTheWorksheetIsTheOneTheReportShows) {
  if (!ProgramAvailable("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-TWINS", 2.0f, 2));
  ASSERT_TRUE(WriteFetusValue(patients->GetMeasDatabase(), kCommitDogHd, 2.2f, 3001, 2));
  int32_t fetusBefore = 0, fetusAfter = 0;
  std::string printed;
  RunWorkSheet(
      [&](HCurPatientReportDlg* report, HGeneralWorkSheetDlg* sheet) {
        fetusBefore = report->GetReportData().reportData->GetCurrentFetus();
        auto* fetusButton = dynamic_cast<HWidget*>(sheet->FindChildById(WORKSHEET_FETUS));
        if (!fetusButton) {
          ADD_FAILURE() << "no fetus button on a two-fetus sheet";
          return Click(sheet, WORKSHEET_CANCEL);
        }
        ClickOn(fetusButton);
        idle->When([sheet] { return sheet->GetFetus() == 2; },
                   [sheet] { ClickOn(dynamic_cast<HWidget*>(sheet->FindChildById(WORKSHEET_OK))); });
      },
      [&](HCurPatientReportDlg* report) {
        fetusAfter = report->GetReportData().reportData->GetCurrentFetus();
        printed = PrintedLine(report, "HD (Fetus=");
        Click(report, CUR_REPORT_CLOSE);
      });
  ASSERT_TRUE(driver->ran);
  EXPECT_EQ(fetusBefore, 1);
  EXPECT_EQ(fetusAfter, 2);
  EXPECT_NE(printed.find("HD (Fetus=B)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("2.20"), std::string::npos) << printed;
}

// The report's "Worksheet" of a dog's OB exam with two fetuses: each fetus
// in turn (golden frames of both), the head diameter of fetus A typed over
// in its value cell (real key presses, Enter to take it): the exam's
// measurement table (sqlite3 on a copy of the running exam's database)
// the report prints it on return, the report's OK keeps it, marked edited,
// in the running exam's measurement table (sqlite3 on a copy of it) and, at
// the exam's end, in the patient database.
TEST_F(ReportCommit, TheWorksheetShowsEachFetusAndAValueTypedThereReachesTheExamAndTheReport) {
  for (const char* tool : {"sqlite3", "pdftotext"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-SHEET"));
  ASSERT_TRUE(WriteFetusValue(patients->GetMeasDatabase(), kCommitDogHd, 2.2f, 3001, 2));
  std::vector<uint32_t> frame;
  std::vector<int32_t> fetuses;
  std::string typedShown, printed;
  int32_t pages = 0;
  std::vector<int32_t> curveMarks;
  RunWorkSheet(
      [&](HCurPatientReportDlg* report, HGeneralWorkSheetDlg* sheet) {
        fetuses = sheet->GetFetuses();
        pages = sheet->GetProxy()->GetPageCount();
        // The growth-curve group draws the head diameter's chart with the
        // value of the fetus the exam's choice draws.
        for (auto& row : *sheet->GetProxy()->GetLayout()->GetPage(0))
          if (auto* group = dynamic_cast<HGrowthCurveRowGroup*>(row.get()))
            for (auto& inner : group->GetRows())
              if (auto* cells = dynamic_cast<HWorkSheetGeneralRow*>(inner.get()))
                for (int32_t i = 0; i < cells->GetColumnCount(); ++i)
                  if (auto* chart = dynamic_cast<HGrowCurve*>(cells->GetColumn(i)->GetControl()))
                    curveMarks.push_back(chart->Mark(0).x);
        idle->When(ReportDrawn(frame, {{820, 722}}), [&, sheet, report] {
          ExpectGoldenFrame(Golden("worksheet_dog_ob_fetus_a.png"), frame, kReportWidth, kReportHeight);
          Click(sheet, WORKSHEET_FETUS);
          idle->When(ReportDrawn(frame, {{820, 722}}), [&, sheet, report] {
            ExpectGoldenFrame(Golden("worksheet_dog_ob_fetus_b.png"), frame, kReportWidth, kReportHeight);
            Click(sheet, WORKSHEET_FETUS);
            // Fetus A's head diameter: the first value cell of its row.
            HEditText* cell = nullptr;
            for (auto& row : *sheet->GetProxy()->GetLayout()->GetPage(0)) {
              auto* cells = dynamic_cast<HWorkSheetGeneralRow*>(row.get());
              if (cells && cells->GetColumnCount() > 1 &&
                  cells->GetColumn(0)->GetText().find("HD") != std::string::npos)
                cell = dynamic_cast<HEditText*>(cells->GetColumn(1)->GetControl());
            }
            if (!cell) {
              ADD_FAILURE() << "no row of fetus A's HD";
              return Click(sheet, WORKSHEET_CANCEL);
            }
            EXPECT_EQ(std::string(cell->GetText()), "2.00");
            cell->SetText("");
            cell->SetFocus();
            for (char ch : std::string("2.4")) WindowInputCapture().Character(static_cast<uint8_t>(ch), 0, false);
            // Enter, as the window hands it over: the character 13.
            WindowInputCapture().Character(13, 0, false);
            idle->When([report, cell] { return report->GetWorkSheet() && std::string(cell->GetText()) == "2.40"; },
                       [&, sheet, cell] {
                         typedShown = cell->GetText();
                         Click(sheet, WORKSHEET_OK);
                       });
          });
        });
      },
      [&](HCurPatientReportDlg* report) {
        EXPECT_EQ(report->GetWorkSheet(), nullptr);
        printed = PrintedLine(report, "HD (Fetus=A)");
        Click(report, CUR_REPORT_OK);
      });
  ASSERT_TRUE(driver->ran);
  // The running exam's measurement table, as the report's OK kept it.
  EXPECT_EQ(ExamMeasRows("Qualifier || '=' || ResultNo || '=' || Value || '=' || Edit", kCommitDogHd),
            "Fetus=A=-1=2.4000001=0\nFetus=A=0=2.4000001=1\nFetus=B=-1=2.2000000=0\nFetus=B=0=2.2000000=0\n");
  EXPECT_EQ(fetuses, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(pages, 1);
  ASSERT_EQ(curveMarks.size(), 1u) << "one growth chart, the head diameter's";
  EXPECT_GE(curveMarks[0], 0) << "fetus A's value is placed";
  EXPECT_EQ(typedShown, "2.40") << "the cell shows the value as the exam keeps it";
  EXPECT_NE(printed.find("2.40"), std::string::npos) << printed;
  MessageBoxes boxes;
  ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
  EXPECT_EQ(StoredRows("DOG-SHEET", "m.Qualifier || '=' || m.ResultNo || '=' || m.Value || '=' || m.Edit",
                       "m.DataId = " + std::to_string(kCommitDogHd) +
                           " AND m.DataItemId = 0 AND m.Qualifier = "
                           "'Fetus=A' ORDER BY m.ResultNo"),
            "Fetus=A=-1=2.4000001=0\nFetus=A=0=2.4000001=1\n");
}

// The growth-curve function, put on a panel key in "Key Preset", pressed over
// a dog's OB exam of twins opens "Obstetric Growth Curve" with its pages laid out from the shipped growth-curve template
// (golden frame): the head diameter's chart with fetus A placed, boxes A and
// B below. Its print box
// clicked off, "1 * 1" chosen and OK: the OB formula presets' file holds the
// choice (the Python reader), and after a restart a new exam's growth
// curves come as chosen: the chart does not print, one a page.
TEST_F(ReportCommit, AGrowthCurveChoiceMadeInItsDialogIsKeptAcrossARestart) {
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-CURVE", 2.0f, 2));
  ASSERT_TRUE(WriteFetusValue(patients->GetMeasDatabase(), kCommitDogHd, 2.2f, 3001, 2));
  std::vector<uint32_t> frame;
  bool printed = true, fromTemplate = false, twins = false;
  size_t charts = 0;
  int32_t markA = -1;
  driver->OnNextDialog([&] {
    auto* dialog = dynamic_cast<HGrowthCurveDlg*>(FindObjectById(GROWTH_DIALOG_ID));
    ASSERT_NE(dialog, nullptr);
    fromTemplate = dialog->GetPageCreator() && dialog->GetPageCreator()->GetLayout() &&
                   dialog->GetPageCreator()->GetLayout()->GetTemplatePath() ==
                       HEnvironmentConfig::Instance().GetValue("GROWTHCURVE_TEMPLATE");
    charts = dialog->GetCharts().size();
    twins = dialog->GetFetusBox(1)->IsShown() && !dialog->GetFetusBox(2)->IsShown();
    if (charts) markA = dialog->GetCharts()[0]->Mark(0).x;
    auto passes = std::make_shared<int64_t>(0);
    idle->When(
        [&, dialog, passes] {
          std::vector<uint32_t> now = Crop(Frame(), dialog->GetX(), dialog->GetY(), kReportWidth, kReportHeight);
          const bool settled = now == frame;
          frame = std::move(now);
          return (settled && *passes > 2) || ++*passes > kMaxSettlePasses;
        },
        [&, dialog] {
          ExpectGoldenFrame(Golden("growth_dialog_program.png"), frame, kReportWidth, kReportHeight);
          auto* print = dynamic_cast<HCheckBox*>(dialog->GetChartControl(0, GROWTH_CHART_PRINT));
          if (!print) {
            ADD_FAILURE() << "no print box on the page";
            return Click(dialog, GROWTH_ID_OK);
          }
          ClickOn(print);
          idle->When([print] { return !print->GetCheck(); },
                     [&, dialog, print] {
                       printed = print->GetCheck();
                       dialog->GetLayoutChoice()->SetCurSel(0);
                       HChildMessage layout{GROWTH_ID_LAYOUT, COMBO_MAIL_CHOSEN, 0, 0, 0};
                       dialog->OnChildMail(layout);
                       Click(dialog, GROWTH_ID_OK);
                     });
        });
  });
  // "Key Preset" gives the panel's first blank key "Trend Dlg", as a user
  // does; then that key is pressed.
  constexpr int32_t kBlank1 = kFirstBlankKey;
  {
    HKeyAndFootPage page(nullptr, 200, 0);
    ChooseFirstBlankKey(page);
    HFuncPageBase* measurement = nullptr;
    for (int32_t i = 0; i < page.FunctionPages()->GetPageCount(); ++i)
      if (auto* functions = dynamic_cast<HFuncPageBase*>(page.FunctionPages()->GetEntry(i)->GetPage());
          functions && functions->GetCategory() == 1)
        measurement = functions;
    ASSERT_NE(measurement, nullptr);
    page.FunctionPages()->SetCurrentPage(measurement);
    ASSERT_EQ(page.CurrentFunctionPage(), measurement);
    int32_t row = -1;
    for (int32_t i = 0; row < 0 && i < measurement->GetList()->GetItemCount(); ++i)
      if (measurement->GetFunctionIdAt(i) == GROWTH_FUNC_ITEM) row = i;
    ASSERT_GE(row, 0) << "the measurement functions offer \"Trend Dlg\"";
    measurement->GetList()->SetCurSel(row, true);
    HChildMessage activated{HFuncPageBase::kListId, 4017, 0, measurement->GetCategory(), 0};
    page.OnChildNotify(activated);
    ASSERT_TRUE(page.Save());
  }
  PostInputEvent(INPUT_FUNCTION, 0, kBlank1, 0);
  ASSERT_TRUE(Eventually([&] { return driver->ran && !FindObjectById(GROWTH_DIALOG_ID); }));
  EXPECT_TRUE(fromTemplate) << "the pages are the configured template's";
  EXPECT_EQ(charts, 1u);
  EXPECT_GE(markA, 0) << "fetus A's value is placed";
  EXPECT_TRUE(twins) << "boxes A and B";
  EXPECT_FALSE(printed);

  auto* store = dynamic_cast<HDataServerBase*>(FindObjectById(OB_FORMULA_STORE_ID));
  ASSERT_NE(store, nullptr);
  char path[kPresetPathBuffer] = {};
  ASSERT_TRUE(store->GetDataFilePath(path, sizeof path));
  const ProgramResult rows = RunProgram(
      {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", root.Host(path)}, "", {}, true);
  ASSERT_EQ(rows.status, 0) << rows.out;
  EXPECT_NE(rows.out.find("GCOpt 14=0 15=" + std::to_string(kCommitDogHd) + " 16=" +
                          std::to_string(kCommitDogHdTable) + " 17=0\n"),
            std::string::npos)
      << rows.out;
  EXPECT_NE(rows.out.find("GCLayout 18=0\n"), std::string::npos) << rows.out;

  MessageBoxes boxes;
  ASSERT_TRUE(patients->EndExam(&boxes, EXAM_OP_END_QUIET));
  Restart();
  patients = HPatientManager::Instance();
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-CURVE-2"));
  HCurPatientReportDlg report(nullptr, CURRENT_REPORT_DIALOG_ID, 0, 0, 0, 0, nullptr, 0, 0, false);
  HReportDataManager* data = report.GetReportData().reportData.get();
  ASSERT_NE(data, nullptr);
  std::unique_ptr<HGrowCurveReportDataHandler> growth = data->CreateGrowCurveHandler();
  ASSERT_EQ(growth->GetRowCount(), 1);
  EXPECT_FALSE(growth->GetInfo()->Row(0)->shown) << "the print box as it was left";
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  ASSERT_NE(presets, nullptr);
  EXPECT_FALSE(presets->IsObFGItemEnabled(ConvertToOldMeasId(kCommitDogHd))) << "the item's fetal-growth flag";
  EXPECT_EQ(growth->GetGraphLayout(), 0);
  HOBReportDataProvider provider(data->GetTemplate(),
                                 BuildReportPageData(data->GetTemplate(), data->GetDataSource(), data->GetDataStore(), 1),
                                 data->GetDataSource(), 1, 0);
  provider.LoadGrowthCurves();
  EXPECT_EQ(provider.GrowthCurveCount(), 0u) << "the chart does not print";
}

// A general exam with thirty measured values: its worksheet runs onto a
// second page that begins with the table's title again (golden frames of
// both pages, turned by the worksheet's page buttons); Cancel leaves the
// report as it was.
TEST_F(ReportCommit, AWorksheetLongerThanItsPageTurnsOntoASecondPageUnderTheSameTitle) {
  ASSERT_NO_FATAL_FAILURE(NewExamOfType("GEN-SHEET", 4));
  constexpr int32_t kItems[] = {100041, 100068, 100005, 100011, 100036, 100057, 100058, 102901, 103247, 102504,
                                102481, 102497, 102474, 102496, 102473, 102829, 102834, 102893, 102894, 102702,
                                102706, 102898, 102509, 102486, 102500, 102478, 102171, 102173, 102854, 102855};
  {
    HDBInterface db(patients->GetMeasDatabase(), -1);
    HMeasQualifier none;
    for (size_t i = 0; i < std::size(kItems); ++i) {
      HDBFloatData value;
      value.state = 2;
      value.unit = 3001;
      value.value = 1.0f + 0.1f * static_cast<float>(i);
      ASSERT_TRUE(db.SetFloatData(&value, kItems[i], MEAS_RESULT_NEXT, &none)) << kItems[i];
    }
  }
  std::vector<uint32_t> frame;
  std::vector<std::string> labels;
  int32_t pages = 0;
  std::string secondPageTitle;
  RunWorkSheet(
      [&](HCurPatientReportDlg* report, HGeneralWorkSheetDlg* sheet) {
        pages = sheet->GetProxy()->GetPageCount();
        labels.push_back(sheet->GetPageLabel()->GetText());
        idle->When(ReportDrawn(frame, {{820, 722}}), [&, sheet] {
          ExpectGoldenFrame(Golden("worksheet_general_page1.png"), frame, kReportWidth, kReportHeight);
          Click(sheet, WORKSHEET_NEXT);
          labels.push_back(sheet->GetPageLabel()->GetText());
          HWorkSheetRowList* rows = sheet->GetProxy()->GetLayout()->GetPage(1);
          auto* title = rows && !rows->empty() ? dynamic_cast<HWorkSheetGeneralRow*>(rows->front().get()) : nullptr;
          if (title && title->GetColumnCount() > 0) secondPageTitle = title->GetColumn(0)->GetText();
          idle->When(ReportDrawn(frame, {{820, 722}}), [&, sheet] {
            ExpectGoldenFrame(Golden("worksheet_general_page2.png"), frame, kReportWidth, kReportHeight);
            Click(sheet, WORKSHEET_NEXT);
            labels.push_back(sheet->GetPageLabel()->GetText());
            Click(sheet, WORKSHEET_PREV);
            labels.push_back(sheet->GetPageLabel()->GetText());
            Click(sheet, WORKSHEET_CANCEL);
          });
        });
      },
      [&](HCurPatientReportDlg* report) { Click(report, CUR_REPORT_CLOSE); });
  ASSERT_TRUE(driver->ran);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(labels, (std::vector<std::string>{"1 / 2 Page", "2 / 2 Page", "2 / 2 Page", "1 / 2 Page"}));
  EXPECT_EQ(secondPageTitle, "Meas Item") << "the title opens the page it runs onto";
}

// The dog's OB worksheet (Ctrl+R, Worksheet) shows the fetus's ultrasound-age
// row: the fetus's name, the age's method, the age and its due date. With
// the head diameter the only dated item, its average age (AUA) and due date
// are the head diameter's own. "CUA" picked in the method's list takes the
// age away (no composite key is measured on a dog), and the worksheet's OK
// keeps the method for the exam's reports.
TEST_F(ReportCommit, TheObWorksheetShowsTheFetussUltrasoundAgeByTheMethodPickedThere) {
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-AGE"));
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  params->SetAgeMethod(HMeasParamMng::kAgeMethodAua);
  std::vector<std::string> ageRow, afterCua, offered;
  std::string hdGa, hdEdd;
  const auto texts = [](HWorkSheetGeneralRow* cells) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < cells->GetColumnCount(); ++i) {
      HWidget* control = cells->GetColumn(i)->GetControl();
      out.push_back(control && control->GetText() ? control->GetText() : "");
    }
    return out;
  };
  RunWorkSheet(
      [&](HCurPatientReportDlg* report, HGeneralWorkSheetDlg* sheet) {
        HWorkSheetGeneralRow* age = nullptr;
        for (auto& row : *sheet->GetProxy()->GetLayout()->GetPage(0)) {
          auto* cells = dynamic_cast<HWorkSheetGeneralRow*>(row.get());
          if (!cells || cells->GetColumnCount() < 5) continue;
          const std::vector<std::string> shown = texts(cells);
          if (shown[0] == ReportFetusName(1)) age = cells;
          if (cells->GetColumn(0)->GetText().find("HD") != std::string::npos && shown.size() >= 8) {
            hdGa = shown[6];
            hdEdd = shown[7];
          }
        }
        auto* method = age ? dynamic_cast<HComboBox*>(age->GetColumn(1)->GetControl()) : nullptr;
        if (!method) {
          ADD_FAILURE() << "no ultrasound-age row with its method's list";
          return Click(sheet, WORKSHEET_CANCEL);
        }
        ageRow = texts(age);
        int16_t cua = -1;
        for (int16_t i = 0; i < method->GetCount(); ++i) {
          offered.push_back(method->GetItemText(i));
          if (offered.back() == Translate("CUA")) cua = i;
        }
        if (cua < 0) return Click(sheet, WORKSHEET_CANCEL);
        method->SelectAndNotify(cua);
        idle->When(
            [report, age, &texts] {
              return report->GetWorkSheet() && texts(age)[1] == Translate("CUA") && texts(age)[2].empty();
            },
            [&, sheet, age] {
              afterCua = texts(age);
              Click(sheet, WORKSHEET_OK);
            });
      },
      [&](HCurPatientReportDlg* report) { Click(report, CUR_REPORT_OK); });
  ASSERT_TRUE(driver->ran);
  ASSERT_FALSE(hdGa.empty()) << "the head diameter is dated";
  ASSERT_FALSE(hdEdd.empty());
  EXPECT_EQ(ageRow, (std::vector<std::string>{ReportFetusName(1), Translate("AUA"), hdGa,
                                              std::string(Translate("EDD#02")) + ":", hdEdd}));
  EXPECT_EQ(offered, (std::vector<std::string>{Translate("CUA"), Translate("AUA")}));
  EXPECT_EQ(afterCua, (std::vector<std::string>{ReportFetusName(1), Translate("CUA"), "",
                                                std::string(Translate("EDD#02")) + ":", ""}));
  EXPECT_EQ(params->GetAgeMethod(), HMeasParamMng::kAgeMethodCua) << "kept by the worksheet's OK";
  params->SetAgeMethod(HMeasParamMng::kAgeMethodAua);
}


// With the IMT template chosen, the worksheet lists each single IMT
// measurement (here the right CCA's Max, measured twice) as a row of its
// own with its statistics (golden frame); a Max typed into the second row
// and the worksheet's and the report's OK keep it as that repetition's
// edited value in the running exam's measurement table (sqlite3).
TEST_F(ReportCommit, TheIMTWorksheetListsEachMeasurementAndAValueTypedThereReachesTheExam) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  constexpr int32_t kMax = 107344;
  ASSERT_NO_FATAL_FAILURE(NewIMTExam("VAS-IMT", kMax));
  std::vector<uint32_t> frame;
  std::vector<std::string> maxShown;
  std::string templatePath, typedShown;
  RunWorkSheet(
      [&](HCurPatientReportDlg*, HGeneralWorkSheetDlg* sheet) {
        templatePath = sheet->GetTemplatePath();
        std::vector<HEditText*> maxCells;
        for (auto& row : *sheet->GetProxy()->GetLayout()->GetPage(0)) {
          auto* cells = dynamic_cast<HWorkSheetGeneralRow*>(row.get());
          if (!cells || cells->GetColumnCount() < 8) continue;
          if (auto* cell = dynamic_cast<HEditText*>(cells->GetColumn(4)->GetControl())) {
            maxCells.push_back(cell);
            maxShown.push_back(cell->GetText());
          }
        }
        idle->When(ReportDrawn(frame, {{820, 722}}), [&, sheet, maxCells] {
          ExpectGoldenFrame(Golden("worksheet_imt.png"), frame, kReportWidth, kReportHeight);
          if (maxCells.size() != 2) {
            ADD_FAILURE() << maxCells.size() << " rows of Max cells";
            return Click(sheet, WORKSHEET_CANCEL);
          }
          HEditText* cell = maxCells[1];
          cell->SetText("");
          cell->SetFocus();
          for (char ch : std::string("0.75")) WindowInputCapture().Character(static_cast<uint8_t>(ch), 0, false);
          WindowInputCapture().Character(13, 0, false);
          idle->When([cell] { return std::string(cell->GetText()) == "0.750"; }, [&, sheet, cell] {
            typedShown = cell->GetText();
            Click(sheet, WORKSHEET_OK);
          });
        });
      },
      [&](HCurPatientReportDlg* report) { Click(report, CUR_REPORT_OK); });
  ASSERT_TRUE(driver->ran);
  EXPECT_NE(templatePath.find("WorkSheet_IMT.xml"), std::string::npos) << templatePath;
  EXPECT_EQ(maxShown, (std::vector<std::string>{"0.700", "0.710"}));
  EXPECT_EQ(typedShown, "0.750");
  // The second repetition edited, the first as measured, their mean after them.
  EXPECT_EQ(ExamMeasRows("ResultNo || '=' || printf('%.3f', Value) || '=' || Edit", kMax),
            "-1=0.725=0\n0=0.700=0\n1=0.750=1\n");
}

// The IMT worksheet's Clear deletes the single measurements it lists: its
// cells empty at once, and after the worksheet's and the report's OK the
// running exam keeps none of them (sqlite3).
TEST_F(ReportCommit, TheIMTWorksheetsClearDeletesTheMeasurementsItLists) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  constexpr int32_t kMax = 107344;
  ASSERT_NO_FATAL_FAILURE(NewIMTExam("VAS-CLEAR", kMax));
  ASSERT_NE(ExamMeasRows("ResultNo", kMax), "");
  std::vector<std::string> afterClear;
  RunWorkSheet(
      [&](HCurPatientReportDlg*, HGeneralWorkSheetDlg* sheet) {
        Click(sheet, WORKSHEET_CLEAR);
        for (auto& row : *sheet->GetProxy()->GetLayout()->GetPage(0))
          if (auto* cells = dynamic_cast<HWorkSheetGeneralRow*>(row.get()); cells && cells->GetColumnCount() >= 8)
            if (auto* cell = dynamic_cast<HEditText*>(cells->GetColumn(4)->GetControl()))
              afterClear.push_back(cell->GetText());
        Click(sheet, WORKSHEET_OK);
      },
      [&](HCurPatientReportDlg* report) { Click(report, CUR_REPORT_OK); });
  ASSERT_TRUE(driver->ran);
  EXPECT_EQ(afterClear, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(ExamMeasRows("ResultNo || '=' || Value", kMax), "");
}

// An exam reported on the emergency template "EM_FAST": its worksheet lists
// each finding with its answers; the answer picked from a finding's list
// (as the list's click picks it) is what the report marks "X " when
// printed, and the report's OK keeps its number in the exam's measurement
// table.
TEST_F(ReportCommit, AnAnswerPickedOnTheEmergencyWorksheetIsTheOneTheReportMarks) {
  for (const char* tool : {"sqlite3", "pdftotext"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
  constexpr int32_t kPericardial = 2002;
  ASSERT_NO_FATAL_FAILURE(NewExamOfType("EM-SHEET", 4));
  HPatientRecord exam;
  patients->GetCurrentRecord(exam);
  const std::string key = "EM_FAST";
  driver->SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, exam.series->TAG_ExamMode,
                   reinterpret_cast<intptr_t>(&key));
  const HEMDefineData* pericardial = GetEMDefineData(kPericardial);
  ASSERT_NE(pericardial, nullptr);
  ASSERT_GE(pericardial->answers.size(), 3u);
  std::string templatePath, shown, printed;
  std::vector<std::string> offered;
  RunWorkSheet(
      [&](HCurPatientReportDlg* report, HGeneralWorkSheetDlg* sheet) {
        templatePath = sheet->GetTemplatePath();
        HComboBox* list = nullptr;
        for (auto& row : *sheet->GetProxy()->GetLayout()->GetPage(0)) {
          auto* cells = dynamic_cast<HWorkSheetGeneralRow*>(row.get());
          if (cells && cells->GetColumnCount() > 1 && cells->GetColumn(0)->GetText() == pericardial->name)
            list = dynamic_cast<HComboBox*>(cells->GetColumn(1)->GetControl());
        }
        if (!list) {
          ADD_FAILURE() << "no row of the finding";
          return Click(sheet, WORKSHEET_CANCEL);
        }
        for (int16_t i = 0; i < list->GetCount(); ++i) offered.push_back(list->GetItemText(i));
        list->SelectAndNotify(2);
        const std::string want = pericardial->answers[2];
        idle->When([report, list, want] { return report->GetWorkSheet() && std::string(list->GetText()) == want; },
                   [&, sheet, list] {
                     shown = list->GetText();
                     Click(sheet, WORKSHEET_OK);
                   });
      },
      [&](HCurPatientReportDlg* report) {
        printed = PrintedLine(report, pericardial->name);
        Click(report, CUR_REPORT_OK);
      });
  ASSERT_TRUE(driver->ran);
  EXPECT_NE(templatePath.find("WorkSheet_EM.xml"), std::string::npos) << templatePath;
  EXPECT_EQ(offered, pericardial->answers);
  EXPECT_EQ(shown, pericardial->answers[2]);
  EXPECT_NE(printed.find("X " + pericardial->answers[2]), std::string::npos) << printed;
  EXPECT_EQ(printed.find("X " + pericardial->answers[1]), std::string::npos) << printed;
  EXPECT_EQ(
      ExamMeasRows("Qualifier || '=' || ResultNo || '=' || CAST(Value AS INTEGER) || '=' || DataType", kPericardial),
      "Fetus=A=-1=3=1\nFetus=A=0=3=1\n")
      << "the third answer, as a single value and the item's own";
}

namespace {

// The findings the child below accepts by its n-th OK: each Edit types " n"
// after what the report held.
std::string AcceptedFindings(int32_t n) {
  std::string text;
  for (int32_t i = 1; i <= n; ++i) text += " " + std::to_string(i);
  return text;
}

}  // namespace

// The child of ReportKilled: a dog's exam whose report takes findings by
// Edit, typed into the findings box, and OK, again and again; each accepted
// one is told on the output once the report has closed.
TEST_F(ReportCommit, ChildAcceptsFindingsUntilKilled) {
  if (!std::getenv("HALCYRA_KILLED_REPORT_CHILD")) GTEST_SKIP() << "started by ReportKilled";
  ASSERT_NO_FATAL_FAILURE(NewDogObExam("DOG-KILLED"));
  std::cout << "READY " << root.Path() << std::endl;
  // The typed texts stay below the report's limit of 1023 bytes.
  for (int32_t n = 1; n <= 200; ++n) {
    const std::string wanted = AcceptedFindings(n);
    std::string shown;
    driver->OnNextDialog([&] {
      HCurPatientReportDlg* report = Report();
      ASSERT_NE(report, nullptr);
      driver->OnNextDialog([&] {
        HDiagnosEditDlg* dialog = Report()->GetDiagnosisPanel()->GetEditDialog();
        ASSERT_NE(dialog, nullptr);
        HEditBox* findings = dialog->GetFindingsEditor();
        ClickOn(findings);
        for (char ch : " " + std::to_string(n)) WindowInputCapture().Character(static_cast<uint8_t>(ch), 0, false);
        idle->When([findings, wanted] { return std::string(findings->GetText()) == wanted; },
                   [dialog] { Click(dialog, DIAG_EDIT_OK); });
      });
      Click(report, CUR_REPORT_EDIT);
      shown = report->GetReportData().findings;
      std::cout << "PRESSED " << n << std::endl;
      Click(report, CUR_REPORT_OK);
    });
    Key(SDLK_r, kCommitCtrl);
    ASSERT_EQ(shown, wanted);
    ASSERT_EQ(Report(), nullptr);
    std::cout << "ACCEPTED " << n << std::endl;
  }
  pause();
}

namespace {

// The program in a child process accepts findings in its report and is
// killed with SIGKILL; the test reads what it printed and kills it.
class ReportKilledChild {
 public:
  ~ReportKilledChild() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
    if (!m_root.empty()) std::filesystem::remove_all(m_root);
  }
  // The child with these variables beside the test's own.
  bool Start(const std::vector<std::string>& extraEnv = {}) {
    int fromChild[2];
    if (pipe(fromChild) != 0) return false;
    m_pid = ExecSelfCase(
        "ReportCommit.ChildAcceptsFindingsUntilKilled", "HALCYRA_KILLED_REPORT_CHILD=1",
        [&] {
          dup2(fromChild[1], 1);
          close(fromChild[0]);
          close(fromChild[1]);
        },
        extraEnv);
    close(fromChild[1]);
    m_out = fromChild[0];
    if (m_pid < 0) return false;
    std::string line;
    while (ReadLine(line, kStartMs))
      if (line.rfind("READY ", 0) == 0) {
        m_root = line.substr(6);
        return true;
      }
    return false;
  }
  // Waits for the n-th accepted report (inside: for the press of the next
  // OK), then for the delay, and kills the child; the last accepted number
  // it printed before it died.
  int32_t KillAfter(int32_t accepted, int32_t delayMs, bool inside = false) {
    std::string line;
    while ((inside ? m_pressed <= accepted : m_last < accepted) && ReadLine(line, kStartMs)) Take(line);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    while (std::chrono::steady_clock::now() < until)
      if (ReadLine(line, static_cast<int32_t>(MsUntil(until)) + 1)) Take(line);
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    m_killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    m_killedInside = m_pressed > m_last;
    // What it printed before it died counts too.
    while (ReadLine(line, 0)) Take(line);
    return m_last;
  }
  bool Killed() const { return m_killed; }
  // Whether the kill came after an OK was pressed and before it had ended.
  bool KilledInsideOk() const { return m_killedInside; }
  const std::string& Root() const { return m_root; }

 private:
  static constexpr int32_t kStartMs = 600000;
  static int64_t MsUntil(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return std::max<int64_t>(left.count(), 0);
  }
  void Take(const std::string& line) {
    if (line.rfind("ACCEPTED ", 0) == 0) m_last = std::atoi(line.c_str() + 9);
    if (line.rfind("PRESSED ", 0) == 0) m_pressed = std::atoi(line.c_str() + 8);
  }
  // One line within the time (milliseconds); false at the end or on time.
  bool ReadLine(std::string& line, int32_t ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
      }
      pollfd p{m_out, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(MsUntil(until))) <= 0) return false;
      char chunk[512];
      const ssize_t n = read(m_out, chunk, sizeof chunk);
      if (n <= 0) return false;
      m_buffer.append(chunk, static_cast<size_t>(n));
    }
  }
  pid_t m_pid = -1;
  int m_out = -1;
  int32_t m_last = 0, m_pressed = 0;
  bool m_killed = false, m_killedInside = false;
  std::string m_buffer, m_root;
};

// The killed child's findings as the patient database holds them once the
// program has started again on its drive tree and ended; the integrity
// check's answer beside them.
std::string FindingsAfterRestart(const std::string& childRoot, std::string& integrity) {
  const ProgramResult run = RunProgram(
      {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", childRoot, "--exit-after", "300"}, "",
      {"HALCYRA_DISPLAY=headless", "ASAN_OPTIONS=detect_leaks=0"}, true);
  EXPECT_EQ(run.status, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
  const std::string db = childRoot + "/D/T7/PATIENTDATA/PATIENTINFO.UDB";
  integrity = RunProgram({"sqlite3", db, "PRAGMA integrity_check;"}).out;
  return RunProgram({"sqlite3", db,
                     "SELECT m.Value FROM HistMeasTable m JOIN PatientBasicInfo b ON b.TAG_PatientIndex = "
                     "m.TAG_PatientIndex WHERE b.TAG_PatientID = 'DOG-KILLED' AND m.DataId = 8055 AND "
                     "m.DataItemId = 31;"})
      .out;
}

}  // namespace

// Killed right after an OK, then at moments while it goes on accepting, the
// program started again on the same drive tree finds the findings of the
// last OK that ended (or of the one the kill caught, written whole), in a
// database that is whole.
TEST(ReportKilled, FindingsAcceptedByOkOutliveAKillAndTheRestart) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  const struct {
    int32_t accepted;
    int32_t delayMs;
  } kills[] = {{1, 0}, {1, 150}, {2, 400}, {2, 900}};
  for (const auto& k : kills) {
    SCOPED_TRACE("killed " + std::to_string(k.delayMs) + " ms after OK " + std::to_string(k.accepted));
    ReportKilledChild child;
    ASSERT_TRUE(child.Start());
    const int32_t last = child.KillAfter(k.accepted, k.delayMs);
    ASSERT_TRUE(child.Killed());
    ASSERT_GE(last, k.accepted);
    std::string integrity;
    const std::string stored = FindingsAfterRestart(child.Root(), integrity);
    EXPECT_EQ(integrity, "ok\n");
    EXPECT_TRUE(stored == AcceptedFindings(last) + "\n" || stored == AcceptedFindings(last + 1) + "\n")
        << "last accepted " << last << ", stored: " << stored;
  }
}

// With every sync slowed, kills that land after an OK was pressed and before
// it ended: what the last ended OK accepted is there, or the whole findings
// of the one caught, never a part of either, in a database that is whole.
TEST(ReportKilled, AKillInsideTheOkLosesNothingAcceptedAndTearsNothing) {
  if (!ProgramAvailable("sqlite3")) GTEST_SKIP() << "the sqlite3 shell is not installed";
  int32_t inside = 0, caught = 0;
  const int32_t delays[] = {0, 5, 15, 30, 50, 80, 120, 170};
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(delays)); ++i) {
    SCOPED_TRACE("killed " + std::to_string(delays[i]) + " ms after OK " + std::to_string(i % 3 + 1) + " was pressed");
    ReportKilledChild child;
    ASSERT_TRUE(child.Start({"LD_PRELOAD=" HAL_SLOW_SYNC_LIBRARY, "HALCYRA_SLOW_SYNC_MS=40"}));
    const int32_t last = child.KillAfter(i % 3, delays[i], true);
    ASSERT_TRUE(child.Killed());
    inside += child.KilledInsideOk();
    std::string integrity;
    const std::string stored = FindingsAfterRestart(child.Root(), integrity);
    EXPECT_EQ(integrity, "ok\n");
    const bool kept = (last > 0 && stored == AcceptedFindings(last) + "\n") || (last == 0 && stored.empty());
    caught += stored == AcceptedFindings(last + 1) + "\n";
    EXPECT_TRUE(kept || stored == AcceptedFindings(last + 1) + "\n") << "last accepted " << last << ", stored: " << stored;
  }
  std::cout << "kills inside an OK: " << inside << " of " << std::size(delays) << "; the OK caught was kept whole "
            << caught << " times" << std::endl;
  EXPECT_GE(inside, 1) << "no kill landed inside an OK";
}
