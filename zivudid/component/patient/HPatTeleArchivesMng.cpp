#include "zivudid/component/patient/HPatTeleArchivesMng.h"

#include <vector>

#include "src/kernel/HMd5.h"
#include "zivudid/component/patient/HArchiveSql.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kPlainBitsMask = ~(FILE_ATTR_READONLY | FILE_ATTR_HIDDEN | FILE_ATTR_SYSTEM);

bool SameNoCase(const std::string& a, const std::string& b) { return EqualsNoCase(a.c_str(), b.c_str()) == 0; }

// A row of the list with its persist object over the list's four columns.
HRecordPart<HTeleArchiveRecord> MakeTeleListPersist() {
  return HRecordPart<HTeleArchiveRecord>(TeleArchivesListColumns(), kTeleArchivesListColumnCount, TeleArchivesKind());
}

bool ClearAttributes(const std::string& path, int32_t mask) {
  HFsObj fs;
  int32_t bits = 0;
  return fs.GetAttributes(path.c_str(), bits) && fs.SetAttributes(path.c_str(), bits & mask);
}

// The list's check: a new list gets its table, an older one is brought up to
// date, one whose file is no list at all fails.
bool CheckList(HDBSession* session) {
  if (!session || !session->IsOpen()) return false;
  HPatTeleArchivesMaintenance maintenance(session);
  return maintenance.CheckVersion();
}
}  // namespace

HPatTeleArchivesMaintenance::HPatTeleArchivesMaintenance(HDBSession* session) : HDBMaintenance(session) {
  AddTable(&TeleArchivesList, kTeleArchivesListVersion);
  Row().MachineType = PatientDataSettings::Instance().machineType;
  Row().FileType = 21;
  Row().FileStrType = ".PID";
}

bool HPatTeleArchivesMaintenance::CheckVersion() {
  HDBSession* session = GetSession();
  if (!session || !session->IsOpen()) return false;
  const int32_t version = session->GetUserVersion();
  // The list is the program's own: a mismatch is refused without a box.
  SetMessage("");
  if (session->IsReadOnly()) return CheckRecord() && version >= kTeleArchivesListVersion;
  if (version < 0) return false;
  // A list saved before versions were kept holds the table already.
  if (version == 0)
    return session->TableExists(TeleArchivesList.name) ? UpgradeSchema(0, kTeleArchivesListVersion)
                                                       : CreateSchema(kTeleArchivesListVersion);
  if (version < kTeleArchivesListVersion) return CheckRecord() && UpgradeSchema(version, kTeleArchivesListVersion);
  // A newer program's list is left as it is.
  return version == kTeleArchivesListVersion && CheckRecord();
}

HPatTeleArchivesMng::HPatTeleArchivesMng(HPatientArchives* owner)
    : m_folder(PatientDataSettings::Instance().temporaryFolder + "\\" + kFolderName), m_owner(owner) {
  if (!CreateFolderPath(m_folder.c_str())) return;
  const std::string list = m_folder + "\\" + kListName;
  HFsObj fs;
  if (fs.IsFileExist(list.c_str())) ClearAttributes(list, kPlainBitsMask);
  m_session = std::make_unique<HDBSession>(list.c_str());
  if (m_session->IsOpen()) return;
  // A list that cannot be opened is started again, empty.
  m_session.reset();
  DeleteFolderTree(m_folder.c_str());
  CreateFolderPath(m_folder.c_str());
  m_session = std::make_unique<HDBSession>(list.c_str());
}

HPatTeleArchivesMng::~HPatTeleArchivesMng() = default;

bool HPatTeleArchivesMng::IsOwnCopy(const std::string& path) const {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos || !SameNoCase(path.substr(0, cut), m_folder)) return false;
  const std::string leaf = path.substr(cut + 1);
  constexpr size_t kSuffix = 4;
  return leaf.size() > kSuffix && leaf.find("..") == std::string::npos && !SameNoCase(leaf, kListName) &&
         SameNoCase(leaf.substr(leaf.size() - kSuffix), ".PID");
}

bool HPatTeleArchivesMng::OpenConverted(const std::string& source, int32_t openFlag, bool copy,
                                        HInfoHandlerStrategy* reporter) {
  if (!m_session || !m_owner) return false;
  if (!CheckList(m_session.get())) {
    // A list of another kind: the whole cache goes, the next call starts
    // with an empty one.
    m_session.reset();
    DeleteFolderTree(m_folder.c_str());
    return false;
  }
  if (copy) m_owner->CloseSession();
  char digest[33] = {};
  if (!Md5FileHex(source.c_str(), digest, sizeof digest)) return false;

  HRecordPart<HTeleArchiveRecord> row = MakeTeleListPersist();
  HQueryExpression byDigest(1);
  byDigest.AddAnd(MakeCharEqual("MD5Code", digest));
  HFsObj fs;
  if (m_session->Query(&byDigest, &row.object)) {
    m_session->FinalizeLast();
    // A row naming any other file than this digest's copy is dropped, and
    // that file left alone.
    const bool own = IsOwnCopy(row->FilePath) && SameNoCase(row->FilePath, m_folder + "\\" + digest + ".PID");
    if (own && fs.IsFileExist(row->FilePath.c_str())) {
      m_owner->SetReadOnlyView(true);
      ClearAttributes(row->FilePath, kPlainBitsMask);
      if (m_owner->OpenAt(row->FilePath, openFlag, nullptr)) return true;
      fs.DeleteFile(row->FilePath.c_str());
    }
    m_session->DeleteRecords(TeleArchivesList.name, &byDigest);
  }
  if (m_session->IsReadOnly() || !TrimCache()) return false;

  const std::string target = m_folder + "\\" + digest + ".PID";
  // A file of the name that the list does not know is stale.
  if (fs.IsFileExist(target.c_str())) fs.DeleteFile(target.c_str());
  bool ok = copy ? CopyOwnerDatabase(target) : true;
  m_owner->SetReadOnlyView(true);
  if (ok) {
    ok = m_owner->OpenAt(target, 0, reporter);
    if (!ok) fs.DeleteFile(target.c_str());
  } else {
    fs.DeleteFile(target.c_str());
  }
  if (!ok) return false;

  HRecordPart<HTeleArchiveRecord> made = MakeTeleListPersist();
  made->MD5Code = digest;
  made->FilePath = target;
  made->FileCreateDate = DateTimeToMs(LocalDateTimeNow());
  HFile file;
  if (file.Open(target.c_str(), HFile::MODE_READ)) made->FileLength = file.GetSize();
  file.Close();
  return m_session->SaveObject(&made.object, true);
}

bool HPatTeleArchivesMng::TrimCache() {
  if (!m_session || !m_session->TableExists(TeleArchivesList.name)) return false;
  int64_t count = ArchiveQueryInt(m_session.get(), "SELECT COUNT(*) FROM TeleArchivesList");
  if (count < kTrimAt) return true;
  std::vector<std::string> oldest;
  HDBRecordSet* rows = m_session->QuerySql("SELECT FilePath FROM TeleArchivesList ORDER BY FileCreateDate ASC");
  for (; rows && !rows->IsEOF() && count > kKeptAfterTrim; rows->MoveNext(), --count)
    oldest.emplace_back(rows->GetText(0, ""));
  m_session->FinalizeLast();
  if (oldest.empty()) return true;
  if (!m_session->BeginTransaction()) return false;
  HFileUtil util;
  HFsObj fs;
  for (const std::string& path : oldest) {
    // A copy already gone by hand is no reason to keep its row; a row that
    // names a file outside the cache goes without touching that file.
    if (IsOwnCopy(path) && fs.IsFileExist(path.c_str()) && !util.DeleteFile(path.c_str(), nullptr)) break;
    HQueryExpression byPath(1);
    byPath.AddAnd(MakeCharEqual("FilePath", path.c_str()));
    if (!m_session->DeleteRecords(TeleArchivesList.name, &byPath)) break;
  }
  // What was deleted so far stays deleted.
  return m_session->Commit() && m_session->Vacuum();
}

bool HPatTeleArchivesMng::CopyOwnerDatabase(const std::string& target) {
  HFileUtil util;
  if (!util.CopyFile(target.c_str(), m_owner->GetDatabasePath().c_str(), nullptr, nullptr)) return false;
  int32_t bits = 0;
  HFsObj fs;
  if (!fs.GetAttributes(target.c_str(), bits)) return true;
  return fs.SetAttributes(target.c_str(), bits & kPlainBitsMask & ~FILE_ATTR_ARCHIVE);
}
