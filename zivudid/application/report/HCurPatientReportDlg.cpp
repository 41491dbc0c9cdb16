#include "zivudid/application/report/HCurPatientReportDlg.h"

#include "zivudid/application/preset/HImagingState.h"

#include <cctype>
#include <cstdio>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/report/HDiagnosTemplateTreeView.h"
#include "zivudid/application/report/HGeneralWorkSheetDlg.h"
#include "zivudid/component/measure/results/HRecordWithdrawal.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportImgSelectWidget.h"
#include "zivudid/application/report/HReportValueEditWidget.h"
#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HReportCalcController.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/component/report/print/HGlyph.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/report/print/HPrintViewVisitor.h"
#include "zivudid/component/report/print/HPrintViewWidget.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

namespace {
constexpr int32_t kPreviewWidth = 735, kPreviewHeight = 660;
constexpr int32_t kPreviewPageWidth = 840, kPreviewPageHeight = 1178;
constexpr const char* kDefaultExportFolder = "D:\\T7\\USERDATA\\Report";
constexpr int32_t kExportNames = 1000;

// The patient ID as a file name: letters, digits, '-' and '_' only.
std::string ExportBaseName(const std::string& patientId) {
  std::string name;
  for (char c : patientId)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') name += c;
  return name.empty() ? std::string("Report") : name;
}
// The copies of reports burnt onto discs wait here for their burn job.
constexpr const char* kDiscCopyFolder = "D:\\T7\\USERDATA\\Temp\\ReportDisc";
constexpr size_t kMaxDiscPath = 254;

bool IsOnDisc(const std::string& path) {
  return path.size() > 1 && path[1] == ':' && HDrvSymbol::Instance().GetDriveKind(path[0]) == DRIVE_RECORDER;
}

// A new empty file of its own in the copy folder, taken in one step so that
// no other writer shares it; copies of earlier burns go first while no
// burn runs. Empty when none can be made.
std::string ReserveDiscCopy() {
  HFsObj fs;
  if (HBurnMng::Instance() && !HBurnMng::Instance()->IsBusy()) {
    std::vector<std::string> earlier;
    HFileFind find;
    HFindRecord record;
    for (bool more = find.FindFirst((std::string(kDiscCopyFolder) + "\\*").c_str(), record); more;
         more = find.FindNext(record))
      earlier.push_back(std::string(kDiscCopyFolder) + "\\" + record.name);
    if (find.IsSearching()) find.Close();
    for (const std::string& file : earlier)
      if (fs.IsFileExist(file.c_str())) fs.DeleteFile(file.c_str());
  }
  if (!FolderExists(kDiscCopyFolder) && !CreateFolderPath(kDiscCopyFolder)) return {};
  for (int32_t n = 1; n <= kExportNames; ++n) {
    const std::string copy = std::string(kDiscCopyFolder) + "\\Report" + std::to_string(n) + ".rtf";
    HFile file;
    if (file.Open(copy.c_str(), HFile::MODE_WRITE | HFile::MODE_CREATE_NEW)) {
      file.Close();
      return copy;
    }
  }
  return {};
}

HReportExportChooser& ExportChooser() {
  static HReportExportChooser chooser;
  return chooser;
}
}  // namespace

void SetReportExportChooser(HReportExportChooser chooser) { ExportChooser() = std::move(chooser); }

HCurPatientReportDlg::HCurPatientReportDlg(HObject* parent, int32_t id, int32_t patient, int32_t study,
                                           int32_t series, intptr_t /*templateArgument*/,
                                           HPatientArchives* archive, int32_t x, int32_t y, bool printOnly)
    // The template comes from the exam mode's presets.
    : HWorkSheetDlg(parent, id, x, y, 1024, 768), m_printOnly(printOnly) {
  SetTitle(Translate("Report"));
  patientKey = patient;
  studyKey = study;
  seriesKey = series;
  // The exam in progress is read live even when an archive names it: its
  // rows in the archive are behind its running store.
  FindCurrentExam();
  const bool inProgress = m_currentIsThisPatient && m_currentExamSeries == series;
  if (archive && !inProgress) m_storedArchive = archive;
  LoadReportData();
  // Made once the exam's rows are read: opening the report recomputes
  // nothing, so a calculation's value typed in an earlier report stays.
  m_calcController = std::make_unique<HReportCalcController>();
  InitFetusNumber();
  m_document = BuildExamReportDocument(m_data, MakePageData());
  if (!m_printOnly) CreateButtons();
  SubscribeMail(CUR_REPORT_MAIL_STATUS, ANY_SENDER);
}

HCurPatientReportDlg::~HCurPatientReportDlg() {
  UnsubscribeMail(CUR_REPORT_MAIL_STATUS, ANY_SENDER);
  // The panel (deleted with the other children) reads the archive only
  // while it is built.
  if (m_archive) HPatientArchivesManager::Instance()->ReleaseArchives(m_archive);
}

void HCurPatientReportDlg::FindCurrentExam() {
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  m_currentIsThisPatient = current.basic->TAG_PatientIndex == patientKey;
  m_currentExamSeries = m_currentIsThisPatient ? current.series->TAG_SeriesIndex : 0;
}

const HReportTemplate* HCurPatientReportDlg::GetReportTemplate() const {
  return m_data.reportData ? m_data.reportData->GetTemplate() : nullptr;
}

void HCurPatientReportDlg::LoadReportData() {
  if (m_storedArchive) {
    if (!ReadStoredExamReport(*m_storedArchive, patientKey, studyKey, seriesKey, m_data)) m_data = HCurExamReportData{};
  } else {
    m_data = ReadCurrentExamReport(*HPatientManager::Instance());
  }
  const HReportTemplate* chosen = GetReportTemplate();
  if (!m_data.reportData)
    m_handler = std::make_unique<HReportDataHandler>(nullptr);
  else if (chosen && chosen->IsImtTemplate())
    m_handler = m_data.reportData->CreateIMTHandler();
  else
    m_handler = m_data.reportData->CreateGeneralHandler();
  m_handler->GetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, m_data.findings);
  m_handler->GetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, m_data.prompt);
}

void HCurPatientReportDlg::InitFetusNumber() {
  if (!m_data.reportData) return;
  const bool inProgress = m_currentIsThisPatient && m_currentExamSeries == seriesKey;
  m_data.reportData->SetCurrentFetus(inProgress ? HMeasParamMng::GetInstance()->GetCurrentFetus() : 1);
}

std::unique_ptr<HRptPageData> HCurPatientReportDlg::MakePageData() const { return MakeReportPageData(m_data); }

void HCurPatientReportDlg::CreateButtons() {
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  m_previewArea = f->CreateGroupBox(this, CUR_REPORT_PREVIEW_AREA, 20, 30, 984, 660);
  m_buttonRow = f->CreateGroupBox(this, CUR_REPORT_BUTTON_ROW, 60, 700, 900, 45);
  // The toolkit has no focus order: the buttons are made in focus order.
  const std::pair<int32_t, const char*> buttons[] = {{CUR_REPORT_PRINT, "Print"},
                                                     {CUR_REPORT_CLOSE, "Close"},
                                                     {CUR_REPORT_OK, "OK"},
                                                     {CUR_REPORT_EDIT, "Edit"},
                                                     {CUR_REPORT_EXPORT, "Export"},
                                                     {CUR_REPORT_PRINTER, "Printer Attribute"},
                                                     {CUR_REPORT_VALUES, "Values"}};
  const int32_t x[] = {0, 125, 250, 375, 500, 625, 750};
  int32_t i = 0;
  for (const auto& [id, caption] : buttons) {
    HButton* b = f->CreateButton(m_buttonRow, id, x[i++], 0, 110, 45);
    b->SetText(Translate(caption));
    if (id == CUR_REPORT_EXPORT) m_exportButton = b;
  }
  // The side panel's two faces: the pictures and the diagnosis templates.
  f->CreateButton(this, CUR_REPORT_IMAGE, 760, 650, 80, 45)->SetText(Translate("Image"));
  m_diagnosisButton = f->CreateButton(this, CUR_REPORT_DIAGNOSIS, 841, 650, 80, 45);
  m_diagnosisButton->SetText(Translate("Diagnos Template"));
  f->CreateButton(this, CUR_REPORT_WORKSHEET, 922, 650, 80, 45)->SetText(Translate("Worksheet"));
  BuildReportView();
  // The report key stays enabled while the report runs: it closes it.
  const int32_t reportKey = 44983;
  SetModalMailFilter(&reportKey, 1, true);
}

void HCurPatientReportDlg::BuildReportView() {
  BuildPreview();
  CreateDiagnosisPanel();
  // The third face, the report's values typed over, is made before the
  // pictures, which show over it.
  m_values = new HReportValueEditWidget(this, 0, 755, 30, 260, 620, m_handler.get(), &m_data.values);
  m_values->SetBorder(1, 1);
  m_values->Hide();
  CreatePicturePanel();
  constexpr int32_t kChineseLanguage = 13;
  if (m_diagnosisButton && CurrentLanguage() != kChineseLanguage) m_diagnosisButton->SetWidth(160);
  m_status = HCtrlAbstractFactory::GetFactory(0)->CreateLabel(m_buttonRow, -1, 960, 0, 400, 50);
  // Export is reached by the keys, never by this button.
  if (m_exportButton) m_exportButton->SetEnabled(false);
}

void HCurPatientReportDlg::CreateDiagnosisPanel() {
  m_diagnosis = new HDiagnosTemplateTreeView(this, 0, 755, 30, 260, 620, m_handler.get());
  m_diagnosis->SetBorder(1, 1);
  m_diagnosis->Hide();
}

void HCurPatientReportDlg::CreatePicturePanel() {
  if (!m_storedArchive) m_archive = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  m_templateKey = m_handler ? m_handler->ReportName() : std::string();
  HDBMeasManage* store = m_handler && m_handler->GetManager() ? m_handler->GetManager()->GetDataStore() : nullptr;
  m_pictures = new HReportImgSelectWidget(this, 0, 755, 30, 260, 620, m_data.patientKey, m_data.studyKey,
                                          m_data.seriesKey, &m_templateKey, &m_data.pictures, store,
                                          m_storedArchive ? m_storedArchive : m_archive);
  m_pictures->SetBorder(1, 1);
  m_pictures->Show();
}

std::unique_ptr<HPrintViewVisitor> HCurPatientReportDlg::FormatForPreview(HGlyphDocument* document) {
  HReportPrinterRecord printer;
  if (!document || !QueryReportPrinter(printer)) return nullptr;
  const HPaperSettings paper{printer.paperCode, printer.orientation};
  auto visitor = std::make_unique<HPrintViewVisitor>(document, printer.printer, &paper);
  const double w = printer.paperWidth, h = printer.paperHeight;
  visitor->SetPageSize(w, h);
  visitor->SetMargins(w / 20, w / 20, h / 20, h / 20);
  visitor->Print(CurrentLanguage(), true);
  return visitor;
}

void HCurPatientReportDlg::BuildPreview() {
  // Without a report printer the preview stays empty.
  m_previewVisitor = FormatForPreview(m_document.get());
  if (!m_previewVisitor) return;
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  auto* scroll = new HScrollView(m_previewArea, 0, 0, 0, kPreviewWidth, kPreviewHeight, f);
  m_previewScroll = scroll;
  scroll->SetBorder(0, 0);
  m_preview = new HPrintViewWidget(scroll->GetViewPort(), 0, 0, 0, kPreviewWidth, kPreviewHeight, kPreviewPageWidth,
                                   kPreviewPageHeight, m_previewVisitor->GetFormat(), new HFilterZoomStrategy);
  scroll->GetViewPort()->SetView(m_preview);
  scroll->SetVScrollBarMode(1);
  scroll->SetHScrollBarMode(0);
  m_preview->SetZoomMode(ZOOM_PAGE_WIDE);
}

void HCurPatientReportDlg::RebuildPreview() {
  m_data.findings = m_diagnosis ? m_diagnosis->GetFindings() : m_data.findings;
  m_data.prompt = m_diagnosis ? m_diagnosis->GetPrompt() : m_data.prompt;
  // A typed value changes the rows (and the ages they give).
  RereadReportValues(m_data);
  if (m_values) m_values->Refill();
  // The old preview shows the old document's pages: both go first.
  if (m_previewScroll) {
    delete m_previewScroll;
    m_previewScroll = nullptr;
    m_preview = nullptr;
  }
  m_previewVisitor.reset();
  m_document = BuildExamReportDocument(m_data, MakePageData());
  BuildPreview();
  if (m_previewScroll) m_previewScroll->Show();
}

void HCurPatientReportDlg::OnChildNotify(HChildMessage& record) {
  if (record.mailId == REPORT_NOTIFY_CONTENT_CHANGED) return RebuildPreview();
  HWorkSheetDlg::OnChildNotify(record);
}

void HCurPatientReportDlg::ApplyEditedMeasurements() {
  if (!m_handler) return;
  std::vector<HEditMeasDataInfo> edits;
  m_handler->AppendEditLog(edits);
  m_handler->ClearEditLog();
  if (m_storedArchive || edits.empty()) return;
  std::vector<HUnivMeasData> records;
  for (const HEditMeasDataInfo& e : edits) {
    HUnivMeasData record;
    record.itemId = e.item;
    record.property1 = e.category;
    record.qualifier = e.qualifier;
    record.entry = e.resultNo;
    record.assigned = 1;
    if (e.hasValue) {
      HResultDataItem value;
      value.unit = e.unit;
      value.dataType = MEAS_TYPE_FLOAT;
      value.valid = 2;
      value.number = e.value;
      record.values.push_back(value);
    }
    records.push_back(std::move(record));
  }
  WithdrawRecords(*this, records);
}

void HCurPatientReportDlg::OnOK() {
  if (m_handler) m_handler->Commit();
  ApplyEditedMeasurements();
  // What OK accepted is in the archive at once, not only when the exam
  // ends: a crash or power loss in between keeps it. A stored exam's
  // commit above has written its rows already.
  if (!m_storedArchive) HPatientManager::Instance()->KeepExamMeasurements(&GetInfoHandlerBox());
  // The runtime numbers its measurements again over what the report kept,
  // the age choices made meanwhile stay (their undo list goes), and the
  // studies mark their items anew.
  SendMail(HMeasManager::kObjectId, MEAS_MAIL_RENUMBER, 0, 0);
  HMeasParamMng::GetInstance()->UndoAll(false);
  SendMail(HMeasManager::kObjectId, MEAS_MAIL_REFRESH_MARKS, 0, 0);
  HWorkSheetDlg::OnOK();
}

void HCurPatientReportDlg::ShowPrintView() {
  std::unique_ptr<HPrintViewVisitor> visitor = FormatForPreview(m_document.get());
  if (!visitor) return;
  HReportPrinterRecord printer;
  QueryReportPrinter(printer);
  HPrintViewDialog view(0, 0, 1024, 768, PreviewPixels(printer.paperWidth), PreviewPixels(printer.paperHeight),
                        visitor->GetFormat());
  view.SetFrozenAtStart(AskImageFrozen(*this));
  view.DoModal();
}

void HCurPatientReportDlg::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case CUR_REPORT_MAIL_STATUS:
      if (m_status && mail.data) m_status->SetText(reinterpret_cast<const char*>(mail.data));
      return;
    case MAIL_PREVIEW_PREV: return ShowPrevPages();
    case MAIL_PREVIEW_NEXT: return ShowNextPages();
    case CUR_REPORT_MAIL_TREE_CHANGED:
    case CUR_REPORT_MAIL_QUIET: return;
    case CUR_REPORT_MAIL_DIRECT:
      if (m_printOnly) ShowPrintView();
      return;
    default: HWorkSheetDlg::OnMail(mail);
  }
}

void HCurPatientReportDlg::ShowNextPages() {
  if (!m_preview) return;
  m_preview->scrollDirection = 2;
  m_preview->ShowNextPages();
}

void HCurPatientReportDlg::ShowPrevPages() {
  if (!m_preview) return;
  m_preview->scrollDirection = 2;
  m_preview->ShowPrevPages(0);
}

void HCurPatientReportDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) return OnButton(record.senderId);
  if (record.mailId == CUR_REPORT_FETUS_CHOSEN) return SelectFetus(static_cast<int32_t>(record.data));
  HWorkSheetDlg::OnChildMail(record);
}

void HCurPatientReportDlg::OnButton(int32_t id) {
  switch (id) {
    case CUR_REPORT_PRINT: return PrintReport();
    case CUR_REPORT_CLOSE: return OnCancel();
    case CUR_REPORT_OK: return OnOK();
    case CUR_REPORT_IMAGE:
      if (m_diagnosis) m_diagnosis->Hide();
      if (m_values) m_values->Hide();
      if (m_pictures) m_pictures->Show();
      return;
    case CUR_REPORT_DIAGNOSIS:
      if (m_pictures) m_pictures->Hide();
      if (m_values) m_values->Hide();
      if (m_diagnosis) m_diagnosis->Show();
      return;
    case CUR_REPORT_VALUES:
      if (m_pictures) m_pictures->Hide();
      if (m_diagnosis) m_diagnosis->Hide();
      if (m_values) m_values->Show();
      return;
    case CUR_REPORT_EDIT:
      if (m_diagnosis) m_diagnosis->EditDiagnosis();
      return;
    case CUR_REPORT_PRINTER: SendMail(PRINT_SERVICE_ID, MAIL_PRINTER_SETTINGS_DIALOG, 0, 0); return;
    case CUR_REPORT_WORKSHEET: return OpenWorkSheet();
    default: return;
  }
}

void HCurPatientReportDlg::OpenWorkSheet() {
  if (!m_data.reportData || !m_handler || m_workSheet) return;
  intptr_t result = 0;
  bool changed = false;
  int32_t fetus = m_data.reportData->GetCurrentFetus();
  {
    HGeneralWorkSheetDlg sheet(this, 0, GetX(), GetY(), m_data.reportData.get(), m_handler.get(),
                               IsObstetricReport(m_data));
    m_workSheet = &sheet;
    result = sheet.DoModal();
    m_workSheet = nullptr;
    changed = result == DIALOG_OK && sheet.Changed();
    fetus = sheet.GetFetus();
  }
  // The sheet gives the report's fetus back as it ends; the one the user
  // looked at last is the one chosen.
  if (fetus != m_data.reportData->GetCurrentFetus()) {
    HChildMessage chosen{WORKSHEET_FETUS, CUR_REPORT_FETUS_CHOSEN, 0, fetus, 0};
    return OnChildMail(chosen);
  }
  if (changed) RebuildPreview();
}

void HCurPatientReportDlg::SelectFetus(int32_t fetus) {
  if (!m_data.reportData || fetus == m_data.reportData->GetCurrentFetus()) return;
  m_data.reportData->SetCurrentFetus(fetus);
  RebuildPreview();
}

void HCurPatientReportDlg::PrintReport() {
  // The printout is laid out anew, apart from the preview's pages.
  std::unique_ptr<HGlyphDocument> document = BuildExamReportDocument(m_data, MakePageData());
  PrintDocument(document.get());
}

std::string HCurPatientReportDlg::SuggestExportName(const std::string& folder) const {
  const std::string base = ExportBaseName(m_data.patientId);
  HFsObj fs;
  for (int32_t n = 0; n < kExportNames; ++n) {
    const std::string name = base + (n ? "_" + std::to_string(n) : std::string()) + ".rtf";
    if (!fs.IsFileExist((folder + "\\" + name).c_str())) return name;
  }
  return base + ".rtf";
}

void HCurPatientReportDlg::ExportReport() {
  // The user names the file, starting in the folder of the last export (for
  // the first one, and after the export folder setting changed, in the
  // configured export folder).
  static std::string lastFolder, lastConfigured;
  const char* setting = HEnvironmentConfig::Instance().GetValue("REPORT_EXPORT_DIR");
  const std::string configured = setting && *setting ? setting : kDefaultExportFolder;
  if (configured != lastConfigured) lastFolder.clear();
  lastConfigured = configured;
  std::string folder = lastFolder.empty() ? configured : lastFolder;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  CreateFolderPath(folder.c_str());
  m_exportPath.clear();
  if (!ExportChooser()) return;
  const std::string path = ExportChooser()(folder, SuggestExportName(folder));
  if (path.empty()) return;
  lastFolder = path.substr(0, path.rfind('\\'));
  if (IsOnDisc(path)) return ExportToDisc(path);
  // The file is written whole or not at all: a failed export leaves what
  // the path held before.
  m_exportResult = ExportTo(path);
  if (m_exportResult == FILE_ERR_NONE) {
    m_exportPath = path;
    return;
  }
  ShowErrorBox(HFileErrInfo::GetErrorText(GetLastRtfExportResult()));
}

int32_t HCurPatientReportDlg::ExportTo(const std::string& path) {
  if (IsImtTemplateOrCurrent(GetReportTemplate())) return HIMTReportRtfExporter(m_data).Export(path.c_str());
  // No report data or template writes nothing: the export says so.
  if (!ExportCurrentReportRtf(m_data, path.c_str()) && GetLastRtfExportResult() == FILE_ERR_NONE)
    SetLastRtfExportResult(FILE_ERR_NOT_FOUND);
  return GetLastRtfExportResult();
}

void HCurPatientReportDlg::ExportToDisc(const std::string& path) {
  // A copy that cannot be made or written ends the export quietly.
  if (path.size() > kMaxDiscPath) return;
  const std::string copy = ReserveDiscCopy();
  if (copy.empty()) return;
  HFsObj fs;
  m_exportResult = ExportTo(copy);
  if (m_exportResult != FILE_ERR_NONE) {
    fs.DeleteFile(copy.c_str());
    return;
  }
  int32_t job = 0;
  const int32_t answer = HBurnMng::Instance() ? HBurnMng::Instance()->StartDiscBurn({{copy, path}}, &job, 1)
                                              : BURN_NO_MANAGER;
  if (answer == BURN_ACCEPTED) {
    m_exportPath = path;
    return;
  }
  m_exportResult = answer;
  fs.DeleteFile(copy.c_str());
  ShowErrorBox(HFileErrInfo::GetErrorText(answer));
}
