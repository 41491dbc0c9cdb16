#include "zivudid/component/measure/HDBMeasManage.h"

#include <cstdlib>

#include "zivudid/component/patient/database/HPatientTables.h"

namespace {
HDBTableDef WithName(const HDBTableDef& def, const char* name) {
  HDBTableDef copy = def;
  copy.name = name;
  copy.indexCount = 0;
  copy.indexCounts = nullptr;
  return copy;
}

int ReadValueRow(void* argument, int columns, char** values, char**) {
  if (columns < 8) return 0;
  auto number = [&](int i) { return values[i] ? static_cast<int32_t>(std::strtol(values[i], nullptr, 10)) : 0; };
  HMeasValueRecord r;
  r.category = number(0);
  r.measId = number(1);
  r.qualifier = values[2] ? values[2] : "";
  r.dataId = number(3);
  r.resultNo = number(4);
  r.value = values[5] ? values[5] : "";
  r.unit = number(6);
  r.dataType = number(7);
  static_cast<std::vector<HMeasValueRecord>*>(argument)->push_back(std::move(r));
  return 0;
}
}  // namespace

HMeasDataRecord::HMeasDataRecord() { TempHistTableDef(); }

const HDBTableDef* HMeasDataRecord::TempHistTableDef() {
  static const HDBTableDef def = WithName(HistMeasTable, HDBMeasManage::kHistoryTable);
  return &def;
}

HDBMeasManage::HDBMeasManage(const MeasPatientInfo& info, const char* table, HDBManage* engine)
    : m_engine(engine), m_table(table ? table : "MeasTable"), m_info(info) {
  if (!m_engine) {
    m_ownSession = std::make_unique<HDBSession>(":memory:");
    m_engine = m_ownSession->GetEngine();
  }
  m_session = std::make_unique<HDBSession>(m_engine, nullptr);
  const HDBTableDef live = WithName(HistMeasTable, m_table.c_str());
  m_session->CreateTable(live, false, nullptr, false, false);
  m_session->CreateTable(*HMeasDataRecord::TempHistTableDef(), false, nullptr, false, false);
}

HDBMeasManage::~HDBMeasManage() = default;

bool HDBMeasManage::StoreValue(const HMeasValueRecord& r, bool replace) {
  if (!m_engine) return false;
  for (const char* table : {m_table.c_str(), kHistoryTable}) {
    if (replace) {
      HQueryExpression same(3);
      same.AddAnd(MakeIntEqual("MeasId", r.measId));
      same.AddAnd(MakeIntEqual("DataId", r.dataId));
      same.AddAnd(MakeIntEqual("ResultNo", r.resultNo));
      if (!m_session->DeleteRecords(table, &same)) return false;
    }
    HDBStatement* s = m_engine->Prepare(
        (std::string("INSERT INTO ") + table +
         " (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, Category, StudyId, MeasId, Qualifier, DataId, "
         "ResultNo, Value, Unit, DataType) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12);")
            .c_str(),
        -1, false);
    if (!s) return false;
    const HDBColumnValue values[] = {{nullptr, m_info.patientIndex}, {nullptr, m_info.studyIndex},
                                     {nullptr, m_info.seriesIndex},  {nullptr, r.category},
                                     {nullptr, r.studyId},           {nullptr, r.measId},
                                     {nullptr, r.qualifier.c_str(), false}, {nullptr, r.dataId},
                                     {nullptr, r.resultNo},          {nullptr, r.value.c_str(), false},
                                     {nullptr, r.unit},              {nullptr, r.dataType}};
    m_engine->TakeLastError();
    HDBSession::BindValues(s, values, 12);
    s->Execute();
    if (m_engine->TakeLastError() != 0) return false;
  }
  m_changed = true;
  return true;
}

bool HDBMeasManage::DeleteRecord(int32_t dataId) {
  HQueryExpression byData(1);
  byData.AddAnd(MakeIntEqual("DataId", dataId));
  bool ok = m_session->DeleteRecords(m_table.c_str(), &byData) && m_session->DeleteRecords(kHistoryTable, &byData);
  m_changed = m_changed || ok;
  return ok;
}

void HDBMeasManage::ClearMeasurements() { m_session->DeleteRecords(m_table.c_str(), nullptr); }

void HDBMeasManage::ClearHistory() { m_session->DeleteRecords(kHistoryTable, nullptr); }

int32_t HDBMeasManage::CountValues() {
  int32_t n = 0;
  HQueryExpression all(1);
  m_session->SelectValue(&n, DB_TYPE_INT, kHistoryTable, "count(*)", &all);
  return n;
}

std::vector<HMeasValueRecord> HDBMeasManage::ReadValues() {
  std::vector<HMeasValueRecord> rows;
  m_session->Execute((std::string("SELECT Category, MeasId, Qualifier, DataId, ResultNo, Value, Unit, DataType FROM ") +
                      kHistoryTable + " ORDER BY rowid;")
                         .c_str(),
                     &ReadValueRow, &rows);
  return rows;
}
