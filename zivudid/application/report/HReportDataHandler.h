#pragma once
// The report's read and write access to its exam's data: the report's
// comment texts (prompt, comments and findings) kept per report as
// rows of the exam's measurement table, written inside the report's own
// transaction, which only a commit keeps.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/patient/HPatientRecord.h"

struct HDBFloatData;
class HDBMeasManage;
class HMeasQualifier;
class HReportDataManager;

// The data type of the report's comment texts, and their items.
constexpr int32_t REPORT_DATA_COMMENT = 31;
constexpr int32_t REPORT_ITEM_PROMPT = 8053;
constexpr int32_t REPORT_ITEM_COMMENTS = 8054;
constexpr int32_t REPORT_ITEM_FINDINGS = 8055;
// The cells of an item's three single measurements.
constexpr int32_t REPORT_CELL_FIRST_VALUE = 11;
constexpr int32_t REPORT_CELL_THIRD_VALUE = 13;
// Other cells the report's value rows show.
constexpr int32_t REPORT_CELL_AVERAGE = 1;
constexpr int32_t REPORT_CELL_CHECK = 5;
constexpr int32_t REPORT_CELL_METHOD = 27;
constexpr int32_t REPORT_CELL_GA_FORMULA = 9;
constexpr int32_t REPORT_CELL_UNIT = 16;
constexpr int32_t REPORT_CELL_VALUE_AND_UNIT = 17;
// The report fetus's obstetric cells: an item's age, its deviation, its due
// date, then the item's name with how its value was reached, its text,
// integer and choice values, the ultrasound age's method, the age, the due
// date's label and the date, and the fetus's name.
constexpr int32_t REPORT_CELL_GA = 4;
constexpr int32_t REPORT_CELL_GA_SD = 6;
constexpr int32_t REPORT_CELL_EDD = 8;
constexpr int32_t REPORT_CELL_ITEM_NAME = 24;
constexpr int32_t REPORT_CELL_TEXT = 28;
constexpr int32_t REPORT_CELL_INTEGER = 29;
constexpr int32_t REPORT_CELL_OPTION = 30;
constexpr int32_t REPORT_CELL_AGE_METHOD = 36;
constexpr int32_t REPORT_CELL_US_AGE = 37;
constexpr int32_t REPORT_CELL_EDD_LABEL = 38;
constexpr int32_t REPORT_CELL_US_EDD = 39;
constexpr int32_t REPORT_CELL_FETUS = 45;

// "Fetus A" for the first fetus, and so on (outside 1..15 the nearest).
std::string ReportFetusName(int32_t fetus);

// One value the user typed into a report cell, as the report keeps it until
// the cell is put back: the cell, the value written, and the calculated
// items recomputed from it.
struct HEditMeasDataInfo {
  int32_t item = -1;
  int32_t resultNo = 0;
  std::string qualifier;
  int32_t category = 18;
  int32_t scanMode = -1;
  bool hasValue = false;
  bool edited = true;
  float value = 0;
  int32_t unit = 13000;
  int32_t state = 0;
  std::vector<int32_t> touched;
};

class HReportDataHandler {
 public:
  // The manager is not owned; its template's name keys the texts.
  explicit HReportDataHandler(HReportDataManager* manager) : m_manager(manager) {}
  virtual ~HReportDataHandler() = default;
  HReportDataHandler(const HReportDataHandler&) = delete;
  HReportDataHandler& operator=(const HReportDataHandler&) = delete;

  // False (out emptied) for a data type or index it does not keep, or when
  // the exam's data is not open.
  virtual bool GetData(int32_t item, int32_t dataType, int32_t index, std::string& out) const;
  virtual bool SetData(int32_t item, int32_t dataType, int32_t index, const std::string& text);
  // A diagnosis text (items 8053 to 8055) kept under the report's key;
  // false for another item or when the exam's data is not open.
  bool SetComment(int32_t item, const std::string& text);
  // Keeps what the report wrote: the running exam's transaction is committed.
  // False when nothing could be committed.
  virtual bool Commit();
  // A diagnosis text of the exam (3 prompts, 4 comments, 5 findings) kept
  // under the key; the text is emptied first and stays empty without one.
  // False when the exam's rows could not be read or the type is none.
  static bool GetCommentText(int32_t type, HDBMeasManage* store, std::string& text, const std::string& key);
  // The name the texts are kept under: the report template's key, which a
  // renamed report keeps.
  virtual std::string ReportName() const;
  // No handler has default values of its own to fill.
  virtual void FillDefaults() {}
  virtual bool HasDefaults() const { return false; }
  HReportDataManager* GetManager() const { return m_manager; }

  // The result number a value cell reads: "Last" -2 for kind 0, "Avg" -1
  // for kind 1, 1 and 2 for the second and third single values, else 0.
  static int32_t ResultNoOfCell(int32_t kind);
  // A single value's cell (kinds 11 to 13) as measured, kept in the
  // manager's backup store before its first edit, so that it can be put
  // back; a second backup keeps the first. Other kinds keep none.
  virtual void BackupValue(int32_t item, int32_t kind, HMeasQualifier* q);
  virtual bool HasBackup(int32_t item, int32_t kind, HMeasQualifier* q) const;
  // The value as backed up goes back, with its edit flag and scan mode; a
  // cell that had no value has none again.
  virtual void RestoreValue(int32_t item, int32_t kind, HMeasQualifier* q);
  // The backup is forgotten: the next edit backs the cell up afresh.
  virtual void DropBackup(int32_t item, int32_t kind, HMeasQualifier* q);
  virtual bool IsEdited(int32_t item, int32_t kind, HMeasQualifier* q) const;
  // The text of a cell and what the user typed into it; this base keeps
  // neither (the text stays empty, nothing is written).
  virtual void GetCellText(int32_t item, int32_t kind, HMeasQualifier* q, std::string& text);
  virtual bool SetCellText(int32_t item, int32_t kind, HMeasQualifier* q, const std::string& text);
  // Copies of the edits kept, in order, go to the end of the list.
  virtual void AppendEditLog(std::vector<HEditMeasDataInfo>& out) const;
  const std::vector<HEditMeasDataInfo>& GetEditLog() const { return m_editLog; }
  // The edits were handed on: the list starts empty again.
  void ClearEditLog() { m_editLog.clear(); }
  // The page's data goes: this base clears nothing.
  virtual void ClearPageData() {}

 protected:
  // The backup, restore and edit flag of one stored result; a value that
  // is missing is backed up with the unit given.
  void BackupResult(int32_t item, int32_t resultNo, HMeasQualifier* q, int32_t missingUnit);
  bool HasResultBackup(int32_t item, int32_t resultNo, HMeasQualifier* q) const;
  // The cell's edit leaves the log.
  void RestoreResult(int32_t item, int32_t resultNo, HMeasQualifier* q);
  bool IsResultEdited(int32_t item, int32_t resultNo, HMeasQualifier* q) const;
  // One entry per item, result number and qualifier text: a new edited
  // entry is added or replaces the old, an unedited one removes it.
  void MergeEditLog(const HEditMeasDataInfo& entry);
  // A typed value written into its cell, marked edited with the stored
  // row's scan mode; the entry describes it. False when it was not written.
  bool WriteTypedValue(int32_t item, int32_t kind, HMeasQualifier* q, const HDBFloatData& value,
                       HEditMeasDataInfo& entry);

 private:
  HReportDataManager* m_manager;
  std::vector<HEditMeasDataInfo> m_editLog;
};

// The handler of ordinary report templates: value cells read as the report
// formatter writes them, and typed values go into the exam's data (inside the
// report's transaction) with the calculations that read them.
class HGeneralReportDataHandler : public HReportDataHandler {
 public:
  using HReportDataHandler::HReportDataHandler;
  // Kinds 1 and 11 to 13: the value text ("*" after a value outside the
  // item's range or typed without one); 16 the unit text; 17 the value and
  // its unit; 31 the comment texts; the obstetric cells above of the
  // report's fetus (9: the GA table, or an OB table item's fetal-weight
  // author by its shown name). Others give an empty text.
  void GetCellText(int32_t item, int32_t kind, HMeasQualifier* q, std::string& text) override;
  // Kinds 1 and 11 to 13 (and any kind but 10 and those below): the number
  // the text begins with (a trailing "*" ignored) becomes the cell's value,
  // marked edited, in range or not by the item's limits; a blank text takes
  // the value away; the right-atrial pressure goes to the patient's data.
  // Kind 5 "TRUE" puts the item on the measurement settings' list, any other
  // text takes it off (both undoable); 27 keeps the report method named
  // ("Avg" for a text naming none); 31 a comment text; 9 the author named,
  // for every fetus (an author the item does not offer is refused); 36 the
  // ultrasound age's method ("CUA", else AUA). False when nothing was written
  // (a text that reads as no number, no data source).
  bool SetCellText(int32_t item, int32_t kind, HMeasQualifier* q, const std::string& text) override;
  // The measured value goes back, with the calculations that read it.
  void RestoreValue(int32_t item, int32_t kind, HMeasQualifier* q) override;
  // The values of the items the current template lists (a report study's
  // items; of an item measured per side or position each variant its
  // definition lists, no other; per fetus only the current fetus's), the
  // obstetric findings of the groups its mask enables, with its flag every
  // value of the current fetus, the template's comment texts and every
  // backup go; settings rows (authors, methods) stay. Inside the report's
  // transaction like any edit.
  void ClearPageData() override;

 private:
  void GetFetusCellText(int32_t item, int32_t kind, HMeasQualifier* q, std::string& text);
  bool SetAuthor(int32_t item, const std::string& text);
};

// The IMT template's handler: thickness cells in millimetres with three
// decimals ("?" outside what the unit shows), the study's risk factors
// (smoker, diabetes, total and HDL cholesterol) kept with the exam's study
// by the commit, comments under the IMT template's own key, and a backup of
// any cell.
class HIMTReportDataHandler : public HReportDataHandler {
 public:
  // The exam's record is read once, here.
  explicit HIMTReportDataHandler(HReportDataManager* manager);
  std::string ReportName() const override;
  bool Commit() override;
  void BackupValue(int32_t item, int32_t kind, HMeasQualifier* q) override;
  bool HasBackup(int32_t item, int32_t kind, HMeasQualifier* q) const override;
  void RestoreValue(int32_t item, int32_t kind, HMeasQualifier* q) override;
  bool IsEdited(int32_t item, int32_t kind, HMeasQualifier* q) const override;
  // Kinds 40 and 41 "true", "false" or empty; 42 and 43 whole numbers above
  // 0; 31 the comments; any other the thickness.
  void GetCellText(int32_t item, int32_t kind, HMeasQualifier* q, std::string& text) override;
  // A risk factor's text other than "true" and "false" clears that factor
  // alone; an emptied thickness is kept as -1 mm, marked.
  bool SetCellText(int32_t item, int32_t kind, HMeasQualifier* q, const std::string& text) override;
  // Every single IMT measurement the worksheet lists is deleted.
  void ClearPageData() override;
  const HPatientRecord& GetPatientRecord() const { return m_record; }
  bool RecordFound() const { return m_recordFound; }

 private:
  bool m_recordFound = false;
  HPatientRecord m_record;
};
