/*
 * Keeps the query results in a working database and answers the dialog's lists, lookups and
 * deletions from it. The constructor opens the database, creates the tables and loads the saved
 * copy; the destructor saves them again. Operations on rows go through WithRecovery, which can
 * reopen the database, reload the copy and run the operation a second time. For that reason the
 * operations are lambdas that reach the database through m_session at the moment they run and hold
 * no pointer to an earlier session. Answers are written by the data set parsers, while single rows
 * are bound directly to the caller's records.
 */
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"

#include <iterator>

#include "zivudid/component/dicom/dicomapp/src/HSavedTables.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HDataSetParse.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRPatientFilter.h"
#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HDBValue.h"
#include "zivudid/component/patient/database/HPersistObject.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"

using namespace DcmAppStruct;

namespace {

constexpr const char* kSchema = "localDB";
// Load and SaveToFile both work from this list, so a table left out of it would not survive a
// restart.
const HDBTableDef* const kTables[] = {&QRTableName,     &MultiQR,         &Series_QRTableName,
                                      &Series_MultiQR,  &Img_QRTableName, &Img_MultiQR};

// Every row of a level whose column equals the text, as records, in order.
template <class Record>
std::vector<Record> RowsWhere(HDBSession& db, const HColumnDescriptor* columns, const HDBTableDef& table,
                              const char* column, const std::string& value) {
  std::vector<Record> out;
  // The row object is bound to this one record, which each hit overwrites, so every hit is copied
  // into the result before the next step.
  Record row;
  HPersistObject object(columns, table.columnCount, &row);
  HQueryExpression where(1);
  where.AddAnd(MakeCharEqual(column, value.c_str()));
  // The call with the expression starts the query and fetches the first hit; calls with null fetch
  // the following ones until there are no more.
  for (bool more = db.Query(&where, &object); more; more = db.Query(nullptr, &object)) out.push_back(row);
  return out;
}

}  // namespace

HQRArchives::HQRArchives() : HQRArchives(PatientDataSettings::Instance().temporaryFolder) {}

HQRArchives::HQRArchives(std::string folder, const char* workingPath) : m_folder(std::move(folder)) {
  // The saved copy is read only once the database is open and its tables exist.
  if (OpenWorkingDatabase(workingPath)) Load();
}

bool HQRArchives::OpenWorkingDatabase(const char* path) {
  // The session's engine owns its receiver.
  m_session = std::make_unique<HDBSession>(path, new HQRArchivesException(&m_recovery));
  // Also the way back after damage: the new session takes the place of the damaged one, and its
  // tables are created afresh.
  return IsOpen() && CreateQRTables(*m_session);
}

void HQRArchives::Load() {
  HSavedTables copy(*m_session, {std::begin(kTables), std::end(kTables)}, kSchema);
  copy.Load(FilePath());
  // Each load sets this anew, so after a start-over it tells about the latest load and not the one
  // at construction.
  m_setAside = copy.SetAside();
}

// The operation may run twice, the second time on another session and on reloaded rows. It must
// therefore clear its own output first and must not keep anything taken from the session outside
// the lambda.
bool HQRArchives::WithRecovery(const std::function<bool()>& operation) {
  // Without a database the operation does not run at all, so callers that promise a reset output
  // have to reset it before calling.
  if (!IsOpen()) return false;
  // The failing call has returned: an empty working database in memory,
  // refilled from the saved copy when that is sound (a damaged one is set
  // aside by the load). A refused statement is no damage, so it never
  // empties the store.
  return m_recovery.Run(operation, [this] {
    // Always in memory, even if the store was first opened on a file path.
    const bool open = OpenWorkingDatabase(kInMemory);
    if (open) Load();
    return open;
  });
}

// The session is still alive here, since members are destroyed only after this body has run.
HQRArchives::~HQRArchives() { SaveToFile(); }

bool HQRArchives::IsOpen() const { return m_session && m_session->IsOpen(); }

std::string HQRArchives::FilePath() const { return JoinPath(m_folder, kFileName); }

bool HQRArchives::SaveToFile() {
  // The open check comes first, so a store without a database neither creates the folder nor
  // touches the saved copy.
  if (!IsOpen() || !CreateFolderPath(m_folder.c_str())) return false;
  return HSavedTables(*m_session, {std::begin(kTables), std::end(kTables)}, kSchema).Save(FilePath());
}

bool HQRArchives::ClearAll() {
  // After a start-over the reloaded rows are removed as well, because the whole loop runs again.
  // The saved copy itself changes only at the next SaveToFile.
  return WithRecovery([this] {
    for (const HDBTableDef* t : {&QRTableName, &MultiQR, &Series_QRTableName, &Series_MultiQR, &Img_QRTableName,
                                 &Img_MultiQR})
      if (!m_session->DeleteRecords(t->name, nullptr)) return false;
    return true;
  });
}

bool HQRArchives::SaveStudyRow(QueryResult& row) {
  return WithRecovery([&] {
    // Bound to the caller's record, which is how the new key reaches the caller.
    HPersistObject object(QRStudyColumns(), QRTableName.columnCount, &row);
    return m_session->SaveObject(&object, true);
  });
}

bool HQRArchives::SaveSeriesRow(SeriesRecord& row) {
  return WithRecovery([&] {
    HPersistObject object(QRSeriesColumns(), Series_QRTableName.columnCount, &row);
    return m_session->SaveObject(&object, true);
  });
}

bool HQRArchives::SaveImageRow(ImgRecord& row) {
  return WithRecovery([&] {
    HPersistObject object(QRImageColumns(), Img_QRTableName.columnCount, &row);
    return m_session->SaveObject(&object, true);
  });
}

bool HQRArchives::SaveStudyResults(const std::vector<const DcmDataset*>* answers) {
  // The parser is built inside the lambda, so a second run gets a fresh one on the new session,
  // without statement slots from the old.
  return WithRecovery([&] { return HStudyDataSetParse(*m_session).Parse(answers); });
}

bool HQRArchives::SaveSeriesResults(const std::vector<const DcmDataset*>* answers, const std::string& studyUid) {
  return WithRecovery([&] { return HSeriesDataSetParse(*m_session, studyUid).Parse(answers); });
}

bool HQRArchives::SaveImageResults(const std::vector<const DcmDataset*>* answers, const std::string& seriesUid,
                                   const std::string& studyUid) {
  // Both UIDs are written into every image row as its parents, so they must be those of the series
  // and study that were queried.
  return WithRecovery([&] { return HImgDataSetParse(*m_session, seriesUid, studyUid).Parse(answers); });
}

void HQRArchives::QueryStudies(const SearchKeyWords& keys, std::vector<QueryResult>& out, int32_t retrieved) {
  WithRecovery([&] {
    // Drops what a first, broken-off run had collected. Without an open database this line is not
    // reached and the vector stays as the caller passed it.
    out.clear();
    HQRPatientFilter filter(keys, retrieved);
    QueryResult row;
    HPersistObject object(QRStudyColumns(), QRTableName.columnCount, &row);
    HDBPropertyExp order(5);
    order.AddOrderByAsc("TAG_ExamDate");
    // Filter and order go with the first call only; the calls with null continue that same query.
    for (bool more = m_session->Query(filter.GetExpression(), &object, &order); more;
         more = m_session->Query(nullptr, &object))
      if (!row.studyInstanceUid.empty()) out.push_back(row);
    return true;
  });
}

void HQRArchives::GetSeriesList(const std::string& studyUid, std::vector<SeriesRecord>& out) {
  // Empties the vector even when no database is open; the second clear inside is for a repeated
  // run, which would otherwise list series twice.
  out.clear();
  WithRecovery([&] {
    out.clear();
    for (const SeriesRecord& s : RowsWhere<SeriesRecord>(*m_session, QRSeriesColumns(), Series_QRTableName,
                                                            "TAG_StudyInstanceUID", studyUid))
      if (!s.seriesInstanceUid.empty()) out.push_back(s);
    return true;
  });
}

void HQRArchives::GetImageList(const std::string& seriesUid, std::vector<ImgRecord>& out) {
  // Cleared outside and inside for the same reasons as in GetSeriesList.
  out.clear();
  WithRecovery([&] {
    out.clear();
    for (const ImgRecord& i : RowsWhere<ImgRecord>(*m_session, QRImageColumns(), Img_QRTableName,
                                                        "TAG_Img_SeriesInstanceUID ", seriesUid))
      if (!i.sopInstanceUid.empty()) out.push_back(i);
    return true;
  });
}

void HQRArchives::GetStudy(const std::string& studyUid, QueryResult& out) {
  out = QueryResult();
  // A fresh record does not count as unknown sex by itself, so the code is set by hand, as the
  // study parser does in ResetRow.
  out.sex = QR_SEX_UNKNOWN;
  WithRecovery([&] {
    const std::vector<QueryResult> rows = RowsWhere<QueryResult>(*m_session, QRStudyColumns(), QRTableName,
                                                                    "TAG_StudyInstanceUID", studyUid);
    // Several rows can share a UID, since saving does not look for an earlier one; the first found
    // is taken.
    if (!rows.empty()) out = rows.front();
    return true;
  });
}

void HQRArchives::GetSeries(const std::string& seriesUid, SeriesRecord& out) {
  // Reset before the search, so a caller never sees values of an earlier lookup when nothing is
  // found.
  out = SeriesRecord();
  WithRecovery([&] {
    const std::vector<SeriesRecord> rows = RowsWhere<SeriesRecord>(*m_session, QRSeriesColumns(),
                                                                      Series_QRTableName, "TAG_SeriesInstanceUID",
                                                                      seriesUid);
    if (!rows.empty()) out = rows.front();
    return true;
  });
}

void HQRArchives::GetImage(const std::string& sopUid, ImgRecord& out) {
  // As in GetSeries, the reset record is the answer for an unknown UID or a closed database.
  out = ImgRecord();
  WithRecovery([&] {
    const std::vector<ImgRecord> rows = RowsWhere<ImgRecord>(*m_session, QRImageColumns(), Img_QRTableName,
                                                                  "TAG_Img_SOPInstanceUID", sopUid);
    if (!rows.empty()) out = rows.front();
    return true;
  });
}

int32_t HQRArchives::GetStudyIndex(const std::string& studyUid) {
  // Answers without a study UID are stored too, with an empty text in the column, so an empty UID
  // is turned away before it is searched for.
  if (studyUid.empty() || !IsOpen()) return 0;
  QueryResult study;
  GetStudy(studyUid, study);
  // When no row was found this is still the key of the reset record, 0.
  return study.key;
}

// The level row is found by its UID, but its tree rows by the key alone. The key must therefore
// come from a record read from or saved to this store.
bool HQRArchives::DeleteLevel(const HDBTableDef& level, const char* uidColumn, const std::string& uid,
                              const HDBTableDef& tree, int32_t key) {
  HQueryExpression rows(1);
  rows.AddAnd(MakeCharEqual(uidColumn, uid.c_str()));
  if (!m_session->DeleteRecords(level.name, &rows)) return false;
  HQueryExpression nodes(1);
  nodes.AddAnd(MakeIntEqual("TAG_MultiQR_TreeID", key));
  return m_session->DeleteRecords(tree.name, &nodes);
}

bool HQRArchives::DeleteImage(const ImgRecord& image) {
  return WithRecovery([&] {
    // Image keys are looked up in the image tree only; each level has its own tree table, so equal
    // keys of different levels do not clash.
    return DeleteLevel(Img_QRTableName, "TAG_Img_SOPInstanceUID", image.sopInstanceUid, Img_MultiQR, image.key);
  });
}

bool HQRArchives::DeleteSeries(const SeriesRecord& series) {
  return WithRecovery([&] {
    return DeleteLevel(Series_QRTableName, "TAG_SeriesInstanceUID", series.seriesInstanceUid, Series_MultiQR,
                       series.key);
  });
}

bool HQRArchives::DeleteStudyContents(const QueryResult& study) {
  return WithRecovery([&] {
    if (!m_session->BeginTransaction()) {
      m_session->Rollback();
      return false;
    }
    bool ok = true;
    std::vector<SeriesRecord> series;
    // The list is complete before the first deletion, so no query is still being stepped through
    // while rows disappear.
    GetSeriesList(study.studyInstanceUid, series);
    for (const SeriesRecord& s : series) {
      std::vector<ImgRecord> images;
      GetImageList(s.seriesInstanceUid, images);
      // The call stands left of the && so that it runs even after an earlier failure; the other
      // way round it would be skipped. One failure is enough to roll everything back.
      ok = DeleteSeries(s) && ok;
      for (const ImgRecord& i : images) ok = DeleteImage(i) && ok;
    }
    if (ok && m_session->Commit()) return true;
    m_session->Rollback();
    return false;
  });
}

bool HQRArchives::IncreaseRetrieveStatus(const std::string& studyUid) {
  return WithRecovery([&] {
    if (!m_session->BeginTransaction()) return false;
    // The new value is an expression over the column itself, so the database does the counting
    // without the row being read first: a stored 2 becomes 3.
    const HDBColumnValue value("TAG_RetrieveStatus", "TAG_RetrieveStatus+1", true);
    HQueryExpression where(1);
    where.AddAnd(MakeCharEqual("TAG_StudyInstanceUID", studyUid.c_str()));
    // The commit is tried only after a successful update; if either fails, the rollback below
    // closes the transaction and the count stays as it was.
    if (m_session->UpdateRecords(QRTableName.name, &value, 1, &where) && m_session->Commit()) return true;
    m_session->Rollback();
    return false;
  });
}
