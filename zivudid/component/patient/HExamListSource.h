#pragma once
// The exams of a patient archive as the lists of the patient screens show
// them: one record per exam, read across the three patient tables, and the
// source that lists the exams a filter selects in the order asked for.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/framework/commontool/HDateTime.h"

class HObjectReader;
class HPatientArchives;

// One exam of a list: its keys, the patient's names, the exam's kind,
// counts and states, and its date and time split from the stored
// milliseconds.
struct HExamNodeData : HPatientBrowserRow {
  static constexpr int32_t kNoExamType = 9;
  static constexpr int32_t kAgeUnitYear = 21003;
  HDate date;
  HTime time;

  HExamNodeData() { Clear(); }
  void Clear();
  void UpdateDateFromMs();
};
// The exam lists' row record, as the screens that show one exam ask for it
// (loaded by series key through LoadSeriesRow, its date split).
using HExamInfoRecord = HExamNodeData;

// The exam as transfers, reports and DICOM work take it: its keys, IDs and
// name, its kind, date, time and counts, and the files it holds.
struct HExamData {
  int32_t PatientIndex = 0, StudyIndex = 0, SeriesIndex = 0;
  std::string PatientID, StudyID, SeriesID;
  std::string name;  // last, first and middle name joined by ","
  std::string extra;
  int32_t examType = HExamNodeData::kNoExamType;
  int32_t examMode = -1;
  HDate date;
  HTime time;
  int32_t ImageNumber = 0, ClipNumber = 0;
  std::vector<std::string> files;

  HExamData() = default;
  // The exam of a list row, its files not yet read.
  explicit HExamData(const HExamNodeData& row);
};

// One column of the exam list: which column, its value kind and groups, and
// the text, number or date and time of the cell being shown.
struct HStudyListColumn {
  enum Kind : int32_t { kNumber = 0, kText = 1, kDateTime = 3 };
  int32_t infoType = 0;
  char text[256] = {};
  int32_t number = 0;
  HDate date;
  HTime time;
  int32_t valid = 1;
  int32_t kind = kText;
  uint8_t patientLevel = 0, studyLevel = 0, seriesLevel = 0, grouped = 0;

  HStudyListColumn() = default;
  HStudyListColumn(int32_t type, int32_t valueKind, uint8_t patient, uint8_t study, uint8_t series, uint8_t group)
      : infoType(type), kind(valueKind), patientLevel(patient), studyLevel(study), seriesLevel(series),
        grouped(group) {}
};

// The query record of a listed exam's three keys, in the archive folder.
HPatientQueryRecord MakeQueryRecord(const HExamNodeData& exam, const std::string& folder);

// What a listing selects: the condition the source asks for each time it
// lists, so that a changed login is followed without building a new one.
class HPatientFilter {
 public:
  static constexpr int32_t kSlots = 10;
  HPatientFilter() : m_expression(kSlots) {}
  virtual ~HPatientFilter() = default;
  HPatientFilter(const HPatientFilter&) = delete;
  HPatientFilter& operator=(const HPatientFilter&) = delete;
  virtual HQueryExpression* GetExpression() { return &m_expression; }

 protected:
  HQueryExpression m_expression;
};

// The receiver of a read over a filter: the object each row is read into,
// the read's order (its property expression), and a call per row between
// the read's beginning and its end.
class HPatientInfoOutput {
 public:
  static constexpr int32_t kSlots = 5;
  HPatientInfoOutput() : m_properties(kSlots) {}
  virtual ~HPatientInfoOutput() = default;
  HPatientInfoOutput(const HPatientInfoOutput&) = delete;
  HPatientInfoOutput& operator=(const HPatientInfoOutput&) = delete;
  // Takes the row the reader holds now.
  virtual void AddRow() = 0;
  virtual void BeginRows() {}
  virtual void EndRows() {}
  // None in the base: nothing is read.
  virtual HObjectReader* GetRowReader() { return nullptr; }
  HDBPropertyExp* GetProperties() { return &m_properties; }

 private:
  HDBPropertyExp m_properties;
};

// Lists the exams of one archive (none: every list is empty).
class HExamListSource {
 public:
  // Orders of QuerySorted; direction -1 descending, 1 ascending, any other
  // value the database's own order.
  enum SortKind : int32_t {
    kById = 0, kByName = 1, kByType = 2, kByDate = 3, kByImages = 4, kByClips = 5, kByStatus = 6, kBySex = 7,
    kByAge = 8, kByBackup = 9,
  };
  explicit HExamListSource(HPatientArchives* archives) : m_archives(archives) {}
  void SetArchives(HPatientArchives* archives) { m_archives = archives; }
  HPatientArchives* GetArchives() const { return m_archives; }

  // The series keys the filter selects (every exam without one), newest
  // exam first.
  const std::vector<int32_t>& QueryByDate(HPatientFilter* filter);
  const std::vector<int32_t>& QuerySorted(HPatientFilter* filter, int32_t kind, int32_t direction);
  // The exam of a series key; a cleared record when there is none.
  const HExamNodeData& GetExam(int32_t seriesIndex);

 private:
  const std::vector<int32_t>& List(HPatientFilter* filter, int32_t kind, int32_t direction);
  HPatientArchives* m_archives;
  std::vector<int32_t> m_list;
  HExamNodeData m_record;
};
