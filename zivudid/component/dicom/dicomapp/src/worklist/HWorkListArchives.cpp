/*
 * Keeps the entries of a worklist answer in a working database and lets them be searched, read and
 * saved. StoreWorklist splits each answer: what has a column goes into a row, the rest into a tree
 * whose id is the row's index, and LoadWorklistEntry joins the two again by that number. Replacing
 * and reading the entries run through WithRecovery, which may rebuild the session and run the
 * operation a second time. Load and Save exchange both tables with the file in the store's folder;
 * storing answers does not write that file. Two static checks ask the current patient archive and
 * use no store at all.
 */
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListArchives.h"

#include <iterator>

#include "zivudid/component/dicom/dicomapp/src/HSavedTables.h"

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDataLayer.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListMaintenance.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListPatient.h"
#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

constexpr const char* kSchema = "Worklist";
// Created, loaded and saved together, since the second table holds the further attributes of the
// first one's rows.
const HDBTableDef* const kTables[] = {&WorkListPatientInfo, &MultiWorklist};

bool CheckSavedFile(const std::string& file) { return HWorkListMaintenance(file).Check(); }

// Group and element as one number, as the tree's tags are written elsewhere: (0040,0100) gives 64
// * 65536 + 256 = 0x00400100. The group is widened first so that groups from 0x8000 up do not
// overflow a 32-bit int.
int64_t TagNumber(const DcmObject& e) { return static_cast<int64_t>(e.GetGTag()) * 65536 + e.GetETag(); }

// Every element of the item into the row where it has a column, and as a
// node under parent unless the row takes it whole; a sequence of exactly
// one item is walked into, others stay one node (their first item still
// gives the row what it has a column for).
bool StoreDataSet(const DcmItem& item, HWorkListRow& row, HSimplePersistTree& tree, HPersistTreeNode* parent) {
  for (uint32_t i = 0; i < item.Card(); ++i) {
    const DcmElement* e = item.GetElement(i);
    if (!e) continue;
    // The last argument is true only at the top level, so the mapping can tell an attribute of the
    // entry from one of the same tag inside a sequence. A result of true means that the element
    // gets no node.
    if (MapKnownElement(item, *e, row, !parent)) continue;
    HPersistTreeNode* node = tree.AddNode(TagNumber(*e), parent);
    if (!node) continue;
    if (auto* seq = dynamic_cast<const DcmSequenceOfItems*>(e)) {
      // A sequence has no text of its own; its node carries an empty one and serves as the parent
      // of its item's attributes.
      node->SetString("", 0);
      if (seq->Card() == 1 && seq->GetItem(0)) {
        if (!StoreDataSet(*seq->GetItem(0), row, tree, node)) return false;
      } else if (seq->Card() > 1 && seq->GetItem(0)) {
        // With several items the nodes could not be told apart by tag under one parent, so only
        // the row's columns are filled from the first.
        MapKnownElements(*seq->GetItem(0), row, false);
      }
      continue;
    }
    // An element that does not read as a string is tried as a 16-bit number and kept in decimal,
    // so a binary 4 becomes "4". DICOM pads values to an even length with a space or a zero byte;
    // the loop below removes that padding.
    std::string text;
    uint16_t number = 0;
    if (!item.FindString(e->GetGTag(), e->GetETag(), text) && item.FindUint16(e->GetGTag(), e->GetETag(), number))
      text = std::to_string(number);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    node->SetString(text.c_str(), 0);
  }
  return true;
}

}  // namespace

HWorkListArchives::HWorkListArchives() : HWorkListArchives(PatientDataSettings::Instance().temporaryFolder) {}

// The saved copy is loaded only after the session and both tables are in place. A failed opening
// does not throw, so callers ask IsOpen.
HWorkListArchives::HWorkListArchives(std::string folder, const char* workingPath) : m_folder(std::move(folder)) {
  if (OpenWorkingDatabase(workingPath)) Load();
}

// Also used to start over after damage: assigning the new session destroys the old one, so no
// statement of the old session may still be running.
bool HWorkListArchives::OpenWorkingDatabase(const char* path) {
  // The session's engine owns its receiver.
  m_session = std::make_unique<HDBSession>(path, new HWorkListArchivesException(&m_recovery));
  bool made = m_session->IsOpen();
  // After the first failure no further table is created, and the store counts as not made.
  for (const HDBTableDef* t : kTables) made = made && m_session->CreateTable(*t);
  if (!made) return false;
  // The patient SQL functions serve the searches here as well.
  if (PatientDataSettings::Instance().sqlFunctions) PatientDataSettings::Instance().sqlFunctions(m_session.get());
  return true;
}

// The operation can run twice, the second time on a new session. It must therefore reset its own
// results at its start and must not hold anything of the session across calls.
bool HWorkListArchives::WithRecovery(const std::function<bool()>& operation) {
  if (!IsOpen()) return false;
  // The failing call has returned, so its session can go: an empty working
  // database in memory, refilled from the saved copy when that is sound (a
  // damaged one is set aside by the load).
  return m_recovery.Run(operation, [this] {
    const bool open = OpenWorkingDatabase(kInMemory);
    if (open) Load();
    return open;
  });
}

HWorkListArchives::~HWorkListArchives() = default;

bool HWorkListArchives::IsOpen() const { return m_session && m_session->IsOpen(); }

std::string HWorkListArchives::FilePath() const { return JoinPath(m_folder, kFileName); }

// The flag is cleared before the open test, so SavedCopySetAside never reports an earlier load.
bool HWorkListArchives::Load() {
  m_setAside = false;
  if (!IsOpen()) return false;
  HSavedTables copy(*m_session, {std::begin(kTables), std::end(kTables)}, kSchema, CheckSavedFile);
  const bool loaded = copy.Load(FilePath());
  m_setAside = copy.SetAside();
  return loaded;
}

bool HWorkListArchives::Save() {
  if (!IsOpen() || !CreateFolderPath(m_folder.c_str())) return false;
  return HSavedTables(*m_session, {std::begin(kTables), std::end(kTables)}, kSchema, CheckSavedFile)
      .Save(FilePath());
}

// Runs inside the transaction of StoreWorklist, which undoes the row when saving its tree fails.
bool HWorkListArchives::StoreAnswer(const DcmDataset& answer) {
  HWorkListRow row;
  // Set before the walk, so it stands when the answer brings no sex and is overwritten when it
  // does.
  row.TAG_PatientsSex = 4;
  HWorkListPatientInfo tree;
  if (!StoreDataSet(answer, row, tree, nullptr)) return false;
  // Cleared after the walk; the index the entry really gets is read back from the session once the
  // row is saved.
  row.TAG_PatientIndex = 0;
  HPersistObject object(WorkListPatientColumns(), kWorkListPatientColumnCount, &row);
  object.SetStatementSlots(&WorkListPatientKind().insertId, &WorkListPatientKind().updateId);
  if (!m_session->SaveObject(&object, true)) return false;
  // The entry's row id names its tree.
  tree.SetTreeId(static_cast<int32_t>(m_session->LastInsertRowId()));
  // The row must be saved before this point, as its id names the tree. An entry without further
  // attributes has nothing more to save and is a success.
  return tree.Nodes().empty() || m_session->SaveObjects(&tree, true);
}

// Deleting the old entries and adding the new ones share one transaction: when one answer fails,
// or the commit does, the rollback brings the former list back. Null answers are skipped.
bool HWorkListArchives::StoreWorklist(const std::vector<std::unique_ptr<DcmDataset>>& answers) {
  return WithRecovery([&] {
    if (!m_session->BeginTransaction()) return false;
    bool ok = m_session->DeleteRecords(WorkListPatientInfo.name, nullptr) &&
              m_session->DeleteRecords(MultiWorklist.name, nullptr);
    for (const auto& answer : answers) {
      if (!ok) break;
      if (answer) ok = StoreAnswer(*answer);
    }
    if (ok && m_session->Commit()) return true;
    m_session->Rollback();
    return false;
  });
}

bool HWorkListArchives::StoreResults(std::vector<std::unique_ptr<DcmDataset>> results) {
  return results.empty() || StoreWorklist(results);
}

namespace {
// The current patient archive for the call, let go afterwards; none: the
// fallback.
template <typename F>
bool WithCurrentArchives(bool fallback, F ask) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager ? manager->GetCurrentArchives(nullptr) : nullptr;
  if (!archives) return fallback;
  // The answer is held in a local so that the archives can be released before returning; ask must
  // not keep the reference it is given.
  const bool answer = ask(*archives);
  manager->ReleaseArchives(archives);
  return answer;
}
}  // namespace

bool HWorkListArchives::IsStudyIdAvailable(const char* patientId, const char* studyId) {
  // Without a study ID there is nothing that could clash.
  if (!studyId || !*studyId) return true;
  return WithCurrentArchives(true, [&](HPatientArchives& a) { return a.FindStudyOfOtherPatient(patientId, studyId) < 1; });
}

// Goes down from patient to study to series, each lookup using the index found before it. An index
// of 0 or less means not found and ends the search.
bool HWorkListArchives::IsSeriesArchived(const char* patientId, const char* studyId, const char* seriesId) {
  return WithCurrentArchives(false, [&](HPatientArchives& a) {
    const int32_t patient = a.FindPatientIndex(patientId);
    const int32_t study = patient > 0 ? a.FindStudyIndex(patient, studyId) : 0;
    if (study <= 0) return false;
    return !seriesId || !*seriesId || a.FindSeriesIndex(study, seriesId) > 0;
  });
}

WorkListSearchConditions SearchConditionsOf(const WorkListQueryKeys& keys) {
  // Filled by position: the empty braces are the selection, which the search does not use, and the
  // search value lands in requestedProcedureId.
  return {keys.animalId, keys.patientName, keys.accession, keys.dateFrom, keys.dateTo, {}, keys.searchKeyValue};
}

void BuildWorklistFilter(const WorkListSearchConditions& c, HQueryExpression& where) {
  if (!c.patientId.empty()) where.AddAnd(MakeLike("TAG_PatientID", c.patientId.c_str(), true));
  if (!c.patientName.empty()) {
    // The three name parts form a group of their own, so ID "7" with name "rex" asks for the ID
    // and (last or first or middle name). Added singly to where, they would all have to match.
    HQueryExpression* name = MakeQueryExpression(3);
    for (const char* column : {"TAG_PatientsLastName", "TAG_PatientsFirstName", "TAG_PatientsMiName"})
      name->AddOr(MakeLike(column, c.patientName.c_str(), true));
    where.AddAnd(name);
  }
  if (!c.accession.empty()) where.AddAnd(MakeLike("TAG_Accession", c.accession.c_str(), true));
  if (!c.requestedProcedureId.empty())
    where.AddAnd(MakeLike("TAG_RequestedProcedureID", c.requestedProcedureId.c_str(), true));
  // Comparing text gives date order because the dates are eight digits with the year first:
  // "20240131" sorts before "20240201". Both limits are included, and either can stand alone.
  if (!c.dateFrom.empty())
    where.AddAnd(MakeCharGreaterEqual("TAG_ScheduledProcedureStepStartDate", c.dateFrom.c_str()));
  if (!c.dateTo.empty()) where.AddAnd(MakeCharLessEqual("TAG_ScheduledProcedureStepStartDate", c.dateTo.c_str()));
}

// The returned expression belongs to the filter and is rebuilt by the next call, so a pointer from
// an earlier call must not be relied on.
HQueryExpression* HWorklistPatientFilter::GetExpression() {
  m_expression.Clear();
  if (m_conditions) BuildWorklistFilter(*m_conditions, m_expression);
  return &m_expression;
}

namespace {
// The rows as a list of records.
class HWorkListRowsOutput : public HPatientInfoOutput {
 public:
  explicit HWorkListRowsOutput(std::vector<HWorkListRow>& rows) : m_rows(rows) {
    GetProperties()->AddOrderByAsc("TAG_ScheduledProcedureStepStartDate");
  }
  void BeginRows() override { m_rows.clear(); }
  void AddRow() override {
    m_rows.push_back(m_row);
    // The reader fills this same record for the next row, so it is reset to keep values of one
    // entry out of the next.
    m_row = HWorkListRow();
  }
  HObjectReader* GetRowReader() override { return &m_reader; }

 private:
  std::vector<HWorkListRow>& m_rows;
  HWorkListRow m_row;
  // Points at m_row, which is why m_row is declared before it and why the object must stay where
  // it was made.
  HPersistObject m_reader{WorkListPatientColumns(), kWorkListPatientColumnCount, &m_row};
};
}  // namespace

bool HWorkListArchives::QueryWorklist(const WorkListQueryKeys& keys, std::vector<HWorkListRow>& rows) {
  rows.clear();
  const WorkListSearchConditions conditions = SearchConditionsOf(keys);
  HWorklistPatientFilter filter(&conditions);
  HWorkListRowsOutput output(rows);
  return QueryWorklist(&filter, &output) >= 0;
}

int32_t HWorkListArchives::QueryWorklist(HPatientFilter* filter, HPatientInfoOutput* output) {
  // Only an output whose reader is an HPersistObject can be filled; for another, or none, the
  // result is -1 and the database is not asked.
  auto* reader = output ? dynamic_cast<HPersistObject*>(output->GetRowReader()) : nullptr;
  if (!reader) return -1;
  int32_t handed = 0;
  const bool ok = WithRecovery([&] {
    // A second run after recovery counts from zero, and BeginRows lets the output drop the rows of
    // the first.
    handed = 0;
    HQueryExpression all(1);
    HQueryExpression* where = filter ? filter->GetExpression() : &all;
    output->BeginRows();
    // The first call starts the search with the expression and the order; the later ones pass null
    // to fetch the next row of it. The reader is filled before AddRow takes the row.
    for (bool more = m_session->Query(where, reader, output->GetProperties()); more;
         more = m_session->Query(nullptr, reader)) {
      output->AddRow();
      ++handed;
    }
    output->EndRows();
    return true;
  });
  return ok ? handed : -1;
}

bool HWorkListArchives::LoadWorklistEntry(int32_t index, HWorkListRow& row,
                                          HSimplePersistTree& attributes) {
  return WithRecovery([&] {
    // Read into a local first, so the caller's row stays as it was when no entry has the index.
    HWorkListRow found;
    HPersistObject object(WorkListPatientColumns(), kWorkListPatientColumnCount, &found);
    HQueryExpression where(1);
    where.AddAnd(MakeIntEqual("TAG_PatientIndex", index));
    if (!m_session->Query(&where, &object)) return false;
    row = found;
    attributes.Clear();
    HQueryExpression nodes(1);
    nodes.AddAnd(MakeIntEqual("TAG_TreeID", index));
    m_session->ReadTree(&nodes, &attributes);
    return true;
  });
}

bool HWorkListArchives::LoadWorklistItem(int32_t index, HPatientRecord& record) {
  HWorkListRow row;
  HWorkListPatientInfo tree;
  if (!LoadWorklistEntry(index, row, tree)) return false;
  // The lookup searches the top level of the tree only and gives an empty text for a missing tag;
  // it refers to the local tree and is valid just for this call.
  return FillPatientFromWorklistRow(
      row,
      [&](uint32_t tag) -> std::string {
        const char* text = tree.GetString(tag, nullptr, 0);
        return text ? text : "";
      },
      record);
}
