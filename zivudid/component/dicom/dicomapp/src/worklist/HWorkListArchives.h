#pragma once
// The worklist store: the answers of the latest worklist query as rows of
// WorkListPatientInfo (what the list shows and searches) and every further
// attribute as a node of the entry's MultiWorklist tree, held in an
// in-memory database, written to "Worklist.UDB" in the patient side's
// temporary folder and read back when the store is made.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/HSavedTables.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/dicom/dicomapp/src/HStoreRecovery.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HPersistObject.h"

class DcmDataset;
class HDBSession;
class HPatientRecord;
class HQueryExpression;
class HSimplePersistTree;
struct WorkListQueryKeys;

// What the worklist screen searches its stored entries by; an empty text
// does not restrict. Dates are eight digits (year, month, day). The
// selection is the text of a chosen row of the screen's panel, which the
// search does not use.
struct WorkListSearchConditions {
  std::string patientId;
  std::string patientName;
  std::string accession;
  std::string dateFrom;
  std::string dateTo;
  std::string selection;
  std::string requestedProcedureId;
};
// The screen's query keys as its search (the search value is the
// requested procedure's).
WorkListSearchConditions SearchConditionsOf(const WorkListQueryKeys& keys);

// The conditions as the store's search: each non-empty one restricts the
// rows (ID, a name part, accession and requested procedure containing the
// text typed, "*" and "?" its wildcards; the start date within the dates);
// the texts are bound values, never statement text. Joined into where.
void BuildWorklistFilter(const WorkListSearchConditions& conditions, HQueryExpression& where);

// The worklist screen's search as a filter of the store's query: the
// expression is made anew from the conditions on every call, never added
// to the one before. The conditions must outlive the filter.
class HWorklistPatientFilter : public HPatientFilter {
 public:
  explicit HWorklistPatientFilter(const WorkListSearchConditions* conditions) : m_conditions(conditions) {}
  HQueryExpression* GetExpression() override;

 private:
  const WorkListSearchConditions* m_conditions;
};

class HWorkListArchives;

// The working database's receiver of errors: damage it notes makes the
// store start over once the failing call has returned, never inside it
// while its statement still runs.
class HWorkListArchivesException : public HStoreDamageNotify {
 public:
  using HStoreDamageNotify::HStoreDamageNotify;
};

class HWorkListArchives {
 public:
  static constexpr const char* kFileName = "Worklist.UDB";
  static constexpr int32_t kTablesVersion = kWorklistTablesVersion;

  // In the patient side's temporary folder.
  HWorkListArchives();
  // The working database in memory unless a path is given (tests look at
  // a working file); after damage it is always in memory.
  explicit HWorkListArchives(std::string folder, const char* workingPath = kInMemory);
  static constexpr const char* kInMemory = ":memory:";
  ~HWorkListArchives();
  HWorkListArchives(const HWorkListArchives&) = delete;
  HWorkListArchives& operator=(const HWorkListArchives&) = delete;

  bool IsOpen() const;
  // The saved copy into the working database (none saved: true). A copy
  // of an older version is upgraded in place first. One that is damaged,
  // or whose tables this store cannot read, is set aside
  // whole under kSetAsideSuffix and the store starts empty: false.
  bool Load();
  // Whether the last Load set the saved copy aside.
  bool SavedCopySetAside() const { return m_setAside; }
  static constexpr const char* kSetAsideSuffix = HSavedTables::kSetAsideSuffix;
  // The working database into the saved copy, replacing what it held.
  bool Save();
  // All entries replaced by the answers, in their order.
  bool StoreWorklist(const std::vector<std::unique_ptr<DcmDataset>>& answers);
  // The rows the keys match, ascending by the scheduled start date.
  bool QueryWorklist(const WorkListQueryKeys& keys, std::vector<HWorkListRow>& rows);
  // The rows the filter selects into the output, in its order, read into
  // its row reader (a reader of the worklist rows); -1 when the read failed.
  int32_t QueryWorklist(HPatientFilter* filter, HPatientInfoOutput* output);
  // The entry of that index as a new patient of the worklist.
  bool LoadWorklistItem(int32_t index, HPatientRecord& record);
  // The entry of that index as stored: its row and its further attributes
  // (the tree of its MultiWorklist nodes); false when there is none.
  bool LoadWorklistEntry(int32_t index, HWorkListRow& row, HSimplePersistTree& attributes);
  // What the query answered replaces the entries; no answer leaves them
  // as they were (a failed or empty query keeps the list to work from).
  bool StoreResults(std::vector<std::unique_ptr<DcmDataset>> results);
  // In the current patient archive (none: nothing against an entry): no
  // exam of another animal is filed under the study ID.
  static bool IsStudyIdAvailable(const char* patientId, const char* studyId);
  // The animal has that series of that study; an empty series ID asks for
  // the study alone (a worklist entry schedules a study, not a series).
  static bool IsSeriesArchived(const char* patientId, const char* studyId, const char* seriesId);
  std::string FilePath() const;
  // How often damage met while running made the store start over.
  int32_t Recoveries() const { return m_recovery.Recoveries(); }

 private:
  bool OpenWorkingDatabase(const char* path);
  // Runs the operation on the working database; when it met damage there
  // (an I/O error, a corrupt or unreadable file), the store starts over
  // once the call has returned and the operation runs once more.
  bool WithRecovery(const std::function<bool()>& operation);
  bool StoreAnswer(const DcmDataset& answer);
  // Before the session, whose receiver notes damage with it.
  HStoreRecovery m_recovery;
  std::unique_ptr<HDBSession> m_session;
  std::string m_folder;
  bool m_setAside = false;
};
