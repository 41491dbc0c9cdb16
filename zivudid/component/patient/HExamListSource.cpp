/*
 * Lists the exams of a patient archive in a chosen order, loads one exam by its series key, and
 * copies exam rows into the records other code takes. A listing turns kind and direction into
 * order columns, and the archive collects the series keys the filter's condition selects; GetExam
 * then reads the details of one key. Multi-row reads start with a QueryRecords call that passes
 * the condition and go on with a null condition until it returns false. Lists and records are
 * returned as references to the source's own members, so the next listing or GetExam call
 * overwrites them.
 */
#include "zivudid/component/patient/HExamListSource.h"

#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPersistObject.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

void HExamNodeData::Clear() {
  static_cast<HPatientBrowserRow&>(*this) = HPatientBrowserRow{};
  // 9 lies outside the exam types 0 to 8, so a cleared row matches none of them.
  TAG_ExamType = kNoExamType;
  TAG_ExamMode = -1;
  // -1 marks an unknown age; ListSeriesOfFilter tests for this value.
  TAG_PatientsAgeValue = -1;
  TAG_PatientsAgeUnit = kAgeUnitYear;
  date = HDate();
  time = HTime();
}

// Must run after TAG_SeriesDateTime changes, since date and time are separate copies.
void HExamNodeData::UpdateDateFromMs() {
  HDateTime at;
  MsToDateTime(TAG_SeriesDateTime, at);
  date = at.date;
  time = at.time;
}

// Takes date and time as already split, so UpdateDateFromMs has to run on the row first.
HExamData::HExamData(const HExamNodeData& row)
    : PatientIndex(row.TAG_PatientIndex), StudyIndex(row.TAG_StudyIndex), SeriesIndex(row.TAG_SeriesIndex),
      PatientID(row.TAG_PatientID), StudyID(row.TAG_StudyID), SeriesID(row.TAG_SeriesID),
      name(JoinNames(row.TAG_PatientsFirstName.c_str(), row.TAG_PatientsMiName.c_str(),
                     row.TAG_PatientsLastName.c_str(), ',')),
      examType(row.TAG_ExamType), examMode(row.TAG_ExamMode), date(row.date), time(row.time),
      ImageNumber(row.TAG_ImageNumber), ClipNumber(row.TAG_ClipNumber) {}

HPatientQueryRecord MakeQueryRecord(const HExamNodeData& exam, const std::string& folder) {
  HPatientQueryRecord key;
  key.patientIndex = exam.TAG_PatientIndex;
  key.studyIndex = exam.TAG_StudyIndex;
  key.seriesIndex = exam.TAG_SeriesIndex;
  key.archiveFolder = folder;
  return key;
}

namespace {
// The columns of each order; the age orders by unit, then value, names by
// their readings (the archive's collation).
const char* const kExamOrderColumns[][2] = {
    {"TAG_PatientID", nullptr},      {"TAG_PatientsLastName COLLATE PinYin", nullptr}, {"TAG_ExamType", nullptr},
    {"TAG_SeriesDateTime", nullptr}, {"TAG_ImageNumber", nullptr},      {"TAG_ClipNumber", nullptr},
    {"TAG_ExamStatus", nullptr},     {"TAG_PatientsSex", nullptr},      {"TAG_PatientsAgeUnit", "TAG_PatientsAgeValue"},
    {"TAG_IsBackedUp", nullptr},
};
}  // namespace

const std::vector<int32_t>& HExamListSource::QueryByDate(HPatientFilter* filter) {
  return List(filter, kByDate, -1);
}

const std::vector<int32_t>& HExamListSource::QuerySorted(HPatientFilter* filter, int32_t kind, int32_t direction) {
  return List(filter, kind, direction);
}

const std::vector<int32_t>& HExamListSource::List(HPatientFilter* filter, int32_t kind, int32_t direction) {
  m_list.clear();
  HDBSession* db = m_archives ? m_archives->GetSession() : nullptr;
  if (!db) return m_list;
  HDBPropertyExp tail(5);
  bool ageOrder = false;
  // The range check guards the table index. A kind of 10 or a direction of 0 adds no column and
  // leaves ageOrder false.
  if (kind >= 0 && kind < static_cast<int32_t>(std::size(kExamOrderColumns)) && (direction == 1 || direction == -1)) {
    // Exams of unknown age come last whichever way the ages run.
    ageOrder = kind == kByAge;
    for (const char* column : kExamOrderColumns[kind]) {
      if (!column) continue;
      if (direction < 0) tail.AddOrderByDesc(column);
      else tail.AddOrderByAsc(column);
    }
  }
  m_archives->ListSeriesOfFilter(filter, m_list, &tail, ageOrder);
  return m_list;
}

int32_t HPatientArchives::QueryInto(HPatientFilter* filter, HPatientInfoOutput* output, int32_t maximum) {
  if (!output) return 0;
  HDBSession* db = GetSession();
  HObjectReader* reader = output->GetRowReader();
  HQueryExpression all(2);
  HQueryExpression* where = filter ? filter->GetExpression() : nullptr;
  if (!where) where = &all;
  int32_t handed = 0;
  output->BeginRows();
  // The rows past the maximum are stepped over, so that the read ends.
  for (bool more = db && reader && db->QueryRecords(where, reader, output->GetProperties()); more;
       more = db->QueryRecords(nullptr, reader)) {
    // A maximum of -1 sets no limit, while 0 hands over no row. The continue still runs the loop's
    // next fetch.
    if (maximum != -1 && handed >= maximum) continue;
    output->AddRow();
    ++handed;
  }
  // Reached even without a session or reader, so BeginRows is always paired with EndRows.
  output->EndRows();
  return handed;
}

int32_t HPatientArchives::ListSeriesOfFilter(HPatientFilter* filter, std::vector<int32_t>& list, HDBPropertyExp* tail,
                                             bool unknownAgeLast) {
  list.clear();
  HDBSession* db = GetSession();
  if (!db) return 0;
  HExamNodeData row;
  HObjectReader reader(PatientBrowserColumns(), kPatientBrowserColumnCount, &row);
  reader.SetOwnCursor(true);
  reader.SetCachedSelect(&PatientBrowserKind().select);
  HQueryExpression all(2);
  HQueryExpression* where = filter ? filter->GetExpression() : nullptr;
  if (!where) where = &all;
  const auto read = [&] {
    for (bool more = db->QueryRecords(where, &reader, tail); more; more = db->QueryRecords(nullptr, &reader))
      list.push_back(row.TAG_SeriesIndex);
  };
  // The age's condition goes into a free place of the filter's condition
  // for the two reads and is taken out again.
  int32_t free = -1;
  // With no free place the loop leaves -1, and a single read lists unknown ages wherever the order
  // puts them.
  for (int32_t i = 0; unknownAgeLast && free < 0 && i < where->GetCapacity(); ++i)
    if (!where->GetChild(i)) free = i;
  if (free < 0) {
    read();
  } else {
    where->AddAnd(MakeIntNotEqual("TAG_PatientsAgeValue", -1), free);
    // Known ages are read first and the unknown ones appended by the second read, both in the same
    // order. Ages 30, -1 and 5 of one unit give 30, 5, -1 descending and 5, 30, -1 ascending.
    read();
    where->RemoveChild(free);
    where->AddAnd(MakeIntEqual("TAG_PatientsAgeValue", -1), free);
    read();
    where->RemoveChild(free);
  }
  return static_cast<int32_t>(list.size());
}

const HExamNodeData& HExamListSource::GetExam(int32_t seriesIndex) {
  m_record.Clear();
  if (!m_archives) return m_record;
  HExamNodeData row;
  HObjectReader reader(PatientBrowserColumns(), kPatientBrowserColumnCount, &row);
  reader.SetOwnCursor(true);
  reader.SetCachedSelect(&PatientBrowserKind().select);
  if (m_archives->LoadSeriesRow(seriesIndex, reader)) {
    // Copied on success alone, so a failed load leaves the cleared record.
    m_record = row;
    m_record.UpdateDateFromMs();
  }
  return m_record;
}

bool HPatientArchives::LoadSeriesRow(int32_t seriesIndex, HObjectReader& reader) {
  HDBSession* db = GetSession();
  // Keys below 1 are refused without a query.
  if (!db || seriesIndex < 1) return false;
  HQueryExpression where(1);
  where.AddAnd(MakeIntEqual("TAG_SeriesIndex", seriesIndex));
  return db->QueryRecords(&where, &reader);
}
