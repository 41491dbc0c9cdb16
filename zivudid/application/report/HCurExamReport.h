#pragma once
// The report of an exam: what the exam holds (the patient's identification,
// the exam date and type, the measured values and the report's pictures)
// read into one record, and the glyph document its report template lays out
// for the preview, the printer and the RTF export.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/report/presets/HReportTemplate.h"

class HDBInterface;
class HDBMeasManage;
class HGlyphDocument;
class HPatientArchives;
class HPatientManager;
class HPatientRecord;
class HReportDataManager;
class HRptPageData;

struct HReportValueRow {
  std::string item;
  std::string value;
  std::string unit;
  // The measured item the row shows (its age and due date rows too).
  int32_t dataId = -1;
  // The qualifier text of the value, and the report cell kind a typed value
  // goes into (-1: the row takes none, as the ages and due dates).
  std::string qualifier;
  int32_t cellKind = -1;
};

// A study of the report template with the items it lists, in its order.
struct HReportStudyGroup {
  std::string name;
  std::vector<int32_t> itemIds;
};

struct HCurExamReportData {
  std::string patientId;
  std::string patientName;
  std::string examDate;
  std::string examType;
  // The exam type's code, which picks the report template when the exam
  // mode's presets name none.
  int32_t examTypeCode = -1;
  int32_t examMode = -1;
  // System path of the report template's layout, and the studies its item
  // tree lists (none: every report study of the measurement catalogue).
  std::string templatePath;
  std::vector<HReportStudyGroup> templateStudies;
  std::vector<HReportValueRow> values;
  // The exam's report data (the running exam's values inside the report's
  // own transaction, and its template); an obstetric exam's report is
  // answered from it by the OB provider.
  std::shared_ptr<HReportDataManager> reportData;
  // The report's findings and prompt, as the report's data holds them.
  std::string findings;
  std::string prompt;
  // The exam's keys in the patient database.
  int32_t patientKey = 0, studyKey = 0, seriesKey = 0;
  // The exam's record as read (the IMT report prints its risk factors).
  std::shared_ptr<const HPatientRecord> record;
  // The report's pictures (system paths, in report order): those chosen for
  // the exam's series under the report template, or, while none were ever
  // chosen, the first still saved into the exam.
  std::vector<std::string> pictures;
};

// The pictures chosen for a series under a report template; false when the
// store holds none (or could not be read).
bool ReadChosenPictures(HDBMeasManage* store, int32_t seriesKey, const std::string& templateKey,
                        std::vector<std::string>& pictures);

// The pictures kept for the exam's series under a key (a template's), as
// paths of the files the exam's archive holds (the current archive without
// one), appended; how many. None for a store without a database.
int32_t GetReportPictures(const HPatientRecord& exam, HPatientArchives* archive, HDBMeasManage* store,
                          int32_t seriesKey, const std::string& key, std::vector<std::string>& pictures);
// The report's pictures: those chosen for the report's template, or, while
// none were ever chosen, the first still saved into the exam.
void LoadReportPictures(const HPatientRecord& exam, HPatientArchives* archive, HCurExamReportData& data);

// The value rows read again from the report's data (after a typed value);
// nothing changes without report data.
void RereadReportValues(HCurExamReportData& data);

// Reads the current exam; a manager without an exam gives empty fields.
HCurExamReportData ReadCurrentExamReport(HPatientManager& patients);
// Reads an earlier exam of an archive (which must outlive the report):
// false when the archive does not hold that exam or its rows cannot be read.
bool ReadStoredExamReport(HPatientArchives& archive, int32_t patientKey, int32_t studyKey, int32_t seriesKey,
                          HCurExamReportData& out);

// The exam's report by every report template that has something of its own
// to report (pictures chosen under it, values of items it lists; the exam
// mode's own template always; IMT and emergency templates never), for one
// fetus, each into "<base>_<template>.RTF" beside the path, whose file name
// up to ".rtf" is the base; the path itself is deleted beforehand and not
// written. The names written are appended to
// `written`. False for a path of more than 255 characters, without ".rtf" in
// its file name or a folder, when a file name would be too long, and at the
// first file that fails (those written before stay); false when none was
// written.
bool WriteReportRtf(const HPatientRecord& record, HPatientArchives* archive, const char* path, int32_t fetus,
                         std::vector<std::string>* written);

// The system path of the report template of an exam type.
std::string ExamReportTemplatePath(int32_t examType);
// The layout (system path) and the studies of a template's item tree; false
// when its file name leaves the template folder.
bool ReadTemplateLayout(const HReportTemplate& chosen, std::string& path, std::vector<HReportStudyGroup>& studies);
// The layout (system path) and the studies of the report template an exam
// mode names in its presets; false when there is none or its file name
// leaves the template folder.
bool ReadExamModeReportTemplate(int32_t examMode, std::string& path, std::vector<HReportStudyGroup>& studies,
                                std::unique_ptr<HReportTemplate>* chosenOut = nullptr);

// The page data of the report's values for its template and fetus (for a
// general template that lists no studies, the catalogue's); none without
// report data.
std::unique_ptr<HRptPageData> MakeReportPageData(const HCurExamReportData& data);

// Whether the report is an obstetric one: the exam is of the obstetric type,
// or its template is an obstetric template (it reports the fetal findings).
// The template follows the exam mode and the type the registration page, so
// an obstetric exam mode's template can come with another exam type (an
// animal registered on another page): its report and worksheet are still
// the obstetric ones.
bool IsObstetricReport(const HCurExamReportData& data);

// The report as its template lays it out (title, page numbers, patient
// block, the values by the template's study groups and rows, the report's
// texts), then the report's pictures the template did not place, one to a
// row; empty but for those pictures when the template cannot be read. The
// values come from the page data given, else from MakeReportPageData.
std::unique_ptr<HGlyphDocument> BuildExamReportDocument(const HCurExamReportData& data,
                                                        std::unique_ptr<HRptPageData> page);
std::unique_ptr<HGlyphDocument> BuildExamReportDocument(const HCurExamReportData& data);

// ----- the report as an RTF file; each records its code as the last RTF
// export result (GetLastRtfExportResult). Paths are system paths of at most
// 255 characters. A file is replaced only once its new content is whole.

// Whether the template is the IMT report's; with none, whether the report
// template store's current template is (its copy is deleted again).
bool IsImtTemplateOrCurrent(const HReportTemplate* reportTemplate);
// Whether the exam has an IMT report to give: a comments text kept for the
// IMT report (even an empty one), or a thickness value.
bool HasImtReportData(HDBInterface* database);
// The step every export shares: the path's folder and file name (into the
// outputs, when given), its missing folders made, the report laid out and
// written. False when the folder cannot be made (nothing recorded) or the
// file was not written.
// Without page data given, the report's own are made.
bool ExportReportRtf(const char* path, std::string* folder, std::string* name, const HCurExamReportData& data,
                     std::unique_ptr<HRptPageData> page);
// The report of the exam as the report screen shows it (its template and
// fetus) into a file the user named: false without report data, a template
// or a path, or when the file was not written.
bool ExportCurrentReportRtf(const HCurExamReportData& data, const char* path);

// The IMT report into one file, laid out from the exam's thickness values
// as they are now; the exam's report data carries the measurement database,
// the report's pictures and the patient record it is made of.
class HIMTReportRtfExporter {
 public:
  explicit HIMTReportRtfExporter(const HCurExamReportData& data) : m_data(data) {}
  // The file layer's code: 60 written, 37 when its folder cannot be made,
  // 24 without IMT report data; another code as the write failed.
  int32_t Export(const char* path);

 private:
  const HCurExamReportData& m_data;
};
