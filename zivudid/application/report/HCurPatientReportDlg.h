#pragma once
// The report screen of the exam in progress: a 1024 x 768 dialog with the
// report's pages in a scrollable preview and a row of buttons to print the
// report, edit its findings, prompt and values, close it or confirm it; only a
// confirmed report keeps what was changed in it. The report keys reach it as the base
// dialog's mails; the "Print View" key, pressed while no report is open,
// makes a dialog that shows nothing itself and opens the print preview.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/application/report/HWorkSheetDlg.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"

class GlyphFormatBase;
class HDiagnosTemplateTreeView;
class HGeneralWorkSheetDlg;
class HReportImgSelectWidget;
class HReportValueEditWidget;
class HReportDataHandler;
class HButton;
class HGroupBox;
class HLabel;
class HPatientArchives;
class HPrintViewVisitor;
class HPrintViewWidget;
class HReportCalcController;
class HScrollView;


enum HCurReportMail : int32_t {
  CUR_REPORT_MAIL_STATUS = 653,
  CUR_REPORT_MAIL_TREE_CHANGED = 26542,
  CUR_REPORT_MAIL_QUIET = 26548,
  // The direct output of a dialog made in print-only mode.
  CUR_REPORT_MAIL_DIRECT = 26551,
  // Child mail of a fetus selector: data = the fetus number chosen.
  CUR_REPORT_FETUS_CHOSEN = 26444,
};

enum HCurReportControl : int32_t {
  CUR_REPORT_PREVIEW_AREA = 32768,
  CUR_REPORT_BUTTON_ROW = 32769,
  CUR_REPORT_CLOSE = 32770,
  CUR_REPORT_OK = 32771,
  CUR_REPORT_PRINT = 32773,
  CUR_REPORT_IMAGE = 32784,
  CUR_REPORT_DIAGNOSIS = 32785,
  CUR_REPORT_EDIT = 32787,
  CUR_REPORT_EXPORT = 32788,
  CUR_REPORT_PRINTER = 32789,
  CUR_REPORT_VALUES = 32790,
  CUR_REPORT_WORKSHEET = 32791,
};

// Where the RTF export goes: the user's choice of a file, starting in a
// folder with a suggested name; empty when cancelled. The program offers
// the file manager's file dialog; without a chooser nothing is exported.
using HReportExportChooser = std::function<std::string(const std::string& folder, const std::string& name)>;
void SetReportExportChooser(HReportExportChooser chooser);

class HCurPatientReportDlg : public HWorkSheetDlg {
 public:
  // The opener passes no parent, CURRENT_REPORT_DIALOG_ID and 0, 0. With an
  // archive (not owned; it outlives the dialog) the keys name an earlier
  // exam of it, unless they are the exam in progress.
  HCurPatientReportDlg(HObject* parent, int32_t id, int32_t patientKey, int32_t studyKey, int32_t seriesKey,
                       intptr_t templateArgument, HPatientArchives* archive, int32_t x, int32_t y, bool printOnly);
  ~HCurPatientReportDlg() override;
  const char* GetClassName() const override { return "HCurPatientReportDlg"; }
  void OnMail(HMessage& mail) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // Keeps what the report changed in the exam's data, then closes.
  void OnOK() override;
  // The values typed into the exam in progress stand over the measured
  // ones: their rows leave the result window and the rulers that measured
  // them let them go. The edit list is emptied. A stored exam's edits are
  // its own: nothing on the imaging screen stands for them.
  void ApplyEditedMeasurements();
  void PrintReport() override;
  void ExportReport() override;
  void HandleExtraCommand() override {}
  virtual void RefreshPageWidgets() {}
  // The template the report data chose; none without report data.
  virtual const HReportTemplate* GetReportTemplate() const;
  virtual void BuildReportView();
  // The page data of the report's values: its template, database and fetus.
  std::unique_ptr<HRptPageData> MakePageData() const;
  // The preview steps a screen of pages on or back.
  void ShowNextPages();
  void ShowPrevPages();

  // Formats the report for the preview and runs the print preview modally.
  void ShowPrintView();
  HPrintViewWidget* GetPreview() const { return m_preview; }
  HLabel* GetStatusLabel() const { return m_status; }
  HDiagnosTemplateTreeView* GetDiagnosisPanel() const { return m_diagnosis; }
  HReportImgSelectWidget* GetPicturePanel() const { return m_pictures; }
  HReportValueEditWidget* GetValuePanel() const { return m_values; }
  HReportDataHandler* GetReportDataHandler() const { return m_handler.get(); }
  // The exam's worksheet over the report's data, run modally; the report is
  // laid out again when it changed anything, and shows the fetus last
  // chosen there. None without report data.
  void OpenWorkSheet();
  // Another fetus becomes the report's, and the preview shows its values.
  void SelectFetus(int32_t fetus);
  // The worksheet while it runs; none otherwise.
  HGeneralWorkSheetDlg* GetWorkSheet() const { return m_workSheet; }
  const HCurExamReportData& GetReportData() const { return m_data; }
  // The report's pages as the preview lays them out.
  const HGlyphDocument* GetDocument() const { return m_document.get(); }
  // False when the exam's report data could not be read.
  bool HasReportData() const { return m_data.reportData != nullptr; }
  // The last RTF export's file (system path) and result code.
  const std::string& GetExportPath() const { return m_exportPath; }
  int32_t GetExportResult() const { return m_exportResult; }

 private:
  // Whether the current patient is this report's, and its exam in progress.
  void FindCurrentExam();
  // The fetus the report opens on: the measurement's current one for the
  // exam in progress, else the first.
  void InitFetusNumber();
  void LoadReportData();
  void CreateButtons();
  void CreateDiagnosisPanel();
  void CreatePicturePanel();
  void BuildPreview();
  // The report's content changed: the document is laid out again.
  void RebuildPreview();
  void OnButton(int32_t id);
  // Formats the report on the report printer's page; null without one.
  std::unique_ptr<HPrintViewVisitor> FormatForPreview(HGlyphDocument* document);
  // The first name of the patient's report that the folder does not hold.
  std::string SuggestExportName(const std::string& folder) const;
  // Writes the report (the IMT report for the IMT template) into path: the
  // RTF export's code.
  int32_t ExportTo(const std::string& path);
  // Onto an optical disc: a burn job writes the report's own copy on the
  // hard disk under the chosen name.
  void ExportToDisc(const std::string& path);

  HCurExamReportData m_data;
  // Computes the calculations a value typed into the report asks for again,
  // in the store the report writes (a stored exam's copy too).
  std::unique_ptr<HReportCalcController> m_calcController;
  std::unique_ptr<HGlyphDocument> m_document;
  std::unique_ptr<HPrintViewVisitor> m_previewVisitor;
  HPrintViewWidget* m_preview = nullptr;
  HScrollView* m_previewScroll = nullptr;
  std::unique_ptr<HReportDataHandler> m_handler;
  HDiagnosTemplateTreeView* m_diagnosis = nullptr;
  HReportImgSelectWidget* m_pictures = nullptr;
  HReportValueEditWidget* m_values = nullptr;
  // The archive the picture panel reads the exam's pictures from.
  HPatientArchives* m_archive = nullptr;
  // The opener's archive of an earlier exam (not owned); none for the exam
  // in progress.
  HPatientArchives* m_storedArchive = nullptr;
  std::string m_templateKey;
  HGroupBox* m_previewArea = nullptr;
  HGroupBox* m_buttonRow = nullptr;
  HLabel* m_status = nullptr;
  HWidget* m_exportButton = nullptr;
  HButton* m_diagnosisButton = nullptr;
  bool m_printOnly = false;
  bool m_currentIsThisPatient = false;
  int32_t m_currentExamSeries = 0;
  HGeneralWorkSheetDlg* m_workSheet = nullptr;
  std::string m_exportPath;
  int32_t m_exportResult = 0;
};
