#include "zivudid/component/patient/HPatientArchivesCheck.h"
#include "zivudid/component/patient/HRecycleArchives.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "pal/HPALTypes.h"
#include "pal/HTask.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBMaintenance.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {
constexpr int32_t kStepDone = 101, kStepMore = 0;
constexpr int32_t kClearedBits = ~0x27;  // read-only, hidden, system, archive

std::string DatabasePath() { return PatientDataSettings::Instance().patientDataFolder + "\\PATIENTINFO.UDB"; }

int32_t Weekday(HDate date) { return date.DayNumber() % 7 + 1; }

std::string WeekdayFolder(int32_t weekday) {
  const std::string& root = PatientDataSettings::Instance().backupFolder;
  if (root.empty()) return {};
  std::string folder = root;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder + "\\" + std::to_string(weekday);
}

bool SetAttributeBits(const char* path, bool readOnly) {
  HFsObj fs;
  int32_t bits = 0;
  if (!fs.GetAttributes(path, bits)) return false;
  bits &= kClearedBits;
  if (readOnly) bits |= FILE_ATTR_READONLY;
  return fs.SetAttributes(path, bits);
}

bool RemoveFile(const char* path) {
  HFsObj fs;
  if (!fs.IsFileExist(path)) return true;
  SetAttributeBits(path, false);
  return fs.DeleteFile(path);
}

std::string FolderOf(const std::string& path) {
  const size_t at = path.rfind('\\');
  return at == std::string::npos ? std::string() : path.substr(0, at);
}
}  // namespace

// ---------------------------------------------------------------- worker

class HHostPatientArchivesCheck::Worker : public HOperationSystem::HTask {
 public:
  explicit Worker(HHostPatientArchivesCheck* owner) : m_owner(owner) {}
  ~Worker() override { Wait(-1); }
  int32_t Run() override {
    m_owner->ArchivesCheckThreadProc();
    return 0;
  }

 private:
  HHostPatientArchivesCheck* m_owner;
};

namespace {
HHostPatientArchivesCheck* g_check = nullptr;
}

void HHostPatientArchivesCheck::ArchivesCheckThreadProc() {
  for (;;) {
    // A stop request, or a wait that failed, ends the loop.
    int32_t value = -1;
    m_queue->WaitPop(value);
    if (value <= 0) break;
    BackupPatientDatabase();
  }
  SetFlag(m_ended, true);
}

HHostPatientArchivesCheck* HHostPatientArchivesCheck::GetInstance() {
  if (!g_check) g_check = new HHostPatientArchivesCheck;
  return g_check;
}

void HHostPatientArchivesCheck::DestroyInstance() {
  if (!g_check) return;
  g_check->Shutdown();
  delete g_check;
  g_check = nullptr;
}

HHostPatientArchivesCheck::~HHostPatientArchivesCheck() { Shutdown(); }

bool HHostPatientArchivesCheck::Flag(const bool& flag) {
  HOperationSystem::HLockGuard hold(m_flagLock);
  return flag;
}
void HHostPatientArchivesCheck::SetFlag(bool& flag, bool on) {
  HOperationSystem::HLockGuard hold(m_flagLock);
  flag = on;
}
bool HHostPatientArchivesCheck::IsBackupPaused() { return Flag(m_paused); }
void HHostPatientArchivesCheck::SetBackupPaused(bool on) { SetFlag(m_paused, on); }
bool HHostPatientArchivesCheck::IsBackupDue() { return Flag(m_due); }
void HHostPatientArchivesCheck::SetBackupDue(bool on) { SetFlag(m_due, on); }
bool HHostPatientArchivesCheck::IsBackupBusy() { return Flag(m_busy); }

void HHostPatientArchivesCheck::Start(HObject* listenerParent) {
  if (m_worker) return;
  m_mainPath = DatabasePath();
  m_queueLock.Create();
  m_queue = std::make_unique<HThreadData<int32_t>>(m_queueLock);
  if (listenerParent) m_listener = new HArchivesCheckListener(listenerParent);
  SetFlag(m_ended, false);
  m_stopRequested = false;
  m_worker = std::make_unique<Worker>(this);
  m_worker->SetPriority(HOperationSystem::PAL_PRIORITY_IDLE);
  m_worker->Resume();
}

void HHostPatientArchivesCheck::SetInterval(int32_t seconds) {
  if (m_listener) m_listener->SetInterval(seconds);
}

void HHostPatientArchivesCheck::RequestBackup() {
  if (m_queue) m_queue->Push(1);
}

bool HHostPatientArchivesCheck::Stop() {
  if (!m_worker) return true;
  if (!m_stopRequested.exchange(true) && m_queue) {
    delete m_listener;
    m_listener = nullptr;
    m_queue->PushFront(0);
  }
  return Flag(m_ended);
}

void HHostPatientArchivesCheck::Shutdown() {
  delete m_listener;
  m_listener = nullptr;
  if (m_worker) {
    // The worker is asked, never forced: it leaves its loop at the 0.
    if (!m_stopRequested.exchange(true) && m_queue) m_queue->PushFront(0);
    m_worker.reset();
  }
  m_queue.reset();
  SetFlag(m_ended, true);
}

std::string HHostPatientArchivesCheck::GetBackupFolder() {
  return WeekdayFolder(Weekday(CurrentDateTime().date));
}

bool HHostPatientArchivesCheck::BackupPatientDatabase() {
  {
    HOperationSystem::HLockGuard hold(m_flagLock);
    if (m_busy || m_paused || !m_due) return false;
    m_busy = true;
  }
  if (m_mainPath.empty()) m_mainPath = DatabasePath();
  bool replaced = false;
  const std::string folder = GetBackupFolder();
  if (!folder.empty() && (FolderExists(folder.c_str()) || CreateFolderPath(folder.c_str()))) {
    const std::string temporary = folder + "\\" + kTemporaryName, backup = folder + "\\" + kBackupName,
                      journal = folder + "\\" + kJournalName;
    RemoveFile(temporary.c_str());
    RemoveFile(journal.c_str());
    int32_t last = -1;
    {
      HDBSession main(m_mainPath.c_str());
      HDBSession copy(temporary.c_str());
      if (main.IsOpen() && copy.IsOpen()) {
        if (HDBBackup* job = main.BackupInit(&copy, "main", "main")) {
          do last = main.BackupStep(job, m_pagesPerStep);
          while (last == kStepMore && !IsBackupPaused());
          main.BackupFinish(job);
        }
      }
    }
    HFsObj fs;
    bool ok = last == kStepDone && CheckPatientDatabaseFile(temporary.c_str(), false);
    if (ok && fs.IsFileExist(backup.c_str()) && !IsBackupPaused()) ok = RemoveFile(backup.c_str());
    ok = ok && fs.Rename(temporary.c_str(), backup.c_str()) && SetAttributeBits(backup.c_str(), true);
    if (ok) {
      SetBackupDue(false);
      replaced = true;
    } else {
      RemoveFile(temporary.c_str());
    }
  }
  SetFlag(m_busy, false);
  return replaced;
}

int32_t HHostPatientArchivesCheck::ListPatientDatabaseBackups(std::vector<std::string>& paths) {
  paths.clear();
  std::vector<HFileTimePair> found;
  int32_t day = Weekday(CurrentDateTime().date);
  for (int32_t i = 0; i < 7; ++i, day = day == 1 ? 7 : day - 1) {
    const std::string folder = WeekdayFolder(day);
    if (folder.empty()) break;
    const std::string path = folder + "\\" + kBackupName;
    HFileFind find;
    HFindRecord entry;
    if (find.FindFirst(path.c_str(), entry)) found.push_back({path, entry.date});
    if (find.IsSearching()) find.Close();
  }
  // Newest entry date first; among equal dates the nearer weekday.
  while (!found.empty()) {
    size_t best = found.size();
    uint16_t latest = 0;
    for (size_t i = 0; i < found.size(); ++i)
      if (found[i].date > latest) latest = found[i].date, best = i;
    if (best == found.size()) break;
    paths.push_back(found[best].path);
    found.erase(found.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return static_cast<int32_t>(paths.size());
}

// ---------------------------------------------------------------- listener

HArchivesCheckListener::HArchivesCheckListener(HObject* parent) : HObject(parent, HObject::AutoId{}) {
  SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
}

HArchivesCheckListener::~HArchivesCheckListener() { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }

void HArchivesCheckListener::SetInterval(int32_t seconds) {
  if (seconds == m_interval) return;
  m_last = CurrentDateTime();
  m_interval = seconds;
}

void HArchivesCheckListener::OnMail(HMessage& record) {
  if (record.mailId != LOOP_MAIL_IDLE) {
    HObject::OnMail(record);
    return;
  }
  HHostPatientArchivesCheck* check = HHostPatientArchivesCheck::GetInstance();
  if (m_interval <= 0) return;
  const HDateTime now = CurrentDateTime();
  if (check->IsBackupBusy()) {
    m_last = now;
    return;
  }
  if (!(now < m_last.AddSeconds(m_interval))) {
    check->RequestBackup();
    m_last = now;
  }
}

// ---------------------------------------------------------------- file check and restore

bool IsDamageResultCode(int32_t code) {
  static constexpr int32_t kCodes[] = {1, 10, 11, 14, 26};
  return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

bool CheckChildRowsHaveParents(HDBSession& session, const HDBTableDef& child, const HDBTableDef& parent) {
  const std::string key = std::string(parent.name) == PatientBasicInfo.name ? "TAG_PatientIndex" : "TAG_StudyIndex";
  int32_t all = -1, joined = -2;
  const std::string count = std::string("SELECT COUNT(*) FROM main.") + child.name;
  const std::string join = std::string("SELECT COUNT(*) FROM main.") + child.name + " JOIN main." + parent.name +
                           " USING (" + key + ")";
  return session.SelectValueBySql(&all, 4, count.c_str()) && session.SelectValueBySql(&joined, 4, join.c_str()) &&
         all == joined;
}

bool CheckPatientDatabaseFile(const char* path, bool integrity, std::string* fault) {
  auto refuse = [fault](const std::string& why) {
    if (fault) *fault = why;
    return false;
  };
  if (!path || !*path) return refuse("no path");
  HFsObj fs;
  if (!fs.IsFileExist(path)) return refuse("no file");
  HDBSession session(path);
  if (!session.IsOpen()) return refuse("not opened");
  const HDBTableDef* tables[] = {&PatientDBVersion, &PatientBasicInfo,   &PatientStudyInfo, &PatientStudyInfoEx,
                                 &PatientSeriesInfo, &PatientSeriesInfoEx, &ExamFiles,        &HistMeasTable};
  for (const HDBTableDef* table : tables)
    if (!session.TableMatchesDescriptor(*table)) return refuse(std::string("table ") + table->name);
  // The recycle bin's tables: all as they should be, or none.
  if (!HRecycleArchives::TablesConsistent(&session)) return refuse("recycle tables");
  if (!CheckChildRowsHaveParents(session, PatientStudyInfo, PatientBasicInfo))
    return refuse("a study without its patient");
  if (!CheckChildRowsHaveParents(session, PatientSeriesInfo, PatientStudyInfo))
    return refuse("a series without its study");
  if (integrity && !session.IntegrityCheck()) return refuse("integrity check");
  return true;
}

bool IsPatientDatabaseDamaged(const char* path, std::string* fault) {
  auto damaged = [fault](const char* why) {
    if (fault) *fault = why;
    return true;
  };
  HFsObj fs;
  if (!path || !fs.IsFileExist(path)) return false;
  HDBSession session(path);
  if (!session.IsOpen()) return damaged("not opened");
  if (!session.IntegrityCheck()) return damaged("integrity check");
  return false;
}

bool CopyPatientDatabaseFile(const char* source, const char* target) {
  HHostPatientArchivesCheck* check = HHostPatientArchivesCheck::GetInstance();
  check->SetBackupPaused(true);
  bool ok = false;
  HFsObj fs;
  if (source && target && fs.IsFileExist(source)) {
    SetAttributeBits(source, false);
    const std::string folder = FolderOf(target);
    ok = !folder.empty() && (FolderExists(folder.c_str()) || CreateFolderPath(folder.c_str())) &&
         CopyFileToAnswered(target, source, true, true, nullptr) && SetAttributeBits(target, false) &&
         CheckPatientDatabaseFile(target, true);
    if (!ok) RemoveFile(target);
    SetAttributeBits(source, true);
  }
  check->SetBackupPaused(false);
  return ok;
}

bool CreateEmptyPatientDatabase(const char* target, HInfoHandlerStrategy* sink, const char* temporaryFolder) {
  if (!target || !*target) return false;
  std::string folder = temporaryFolder && *temporaryFolder ? temporaryFolder : FolderOf(target);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (folder.empty() || (!FolderExists(folder.c_str()) && !CreateFolderPath(folder.c_str()))) return false;
  const std::string temporary = folder + "\\TempCopy.PID";
  // A file left by an earlier attempt is never taken for the new one.
  if (!RemoveFile(temporary.c_str())) return false;
  bool ok = false;
  {
    HDBSession session(temporary.c_str());
    if (session.IsOpen()) {
      HPatientDBInit init(&session);
      ok = init.Open(sink) && HRecycleArchives::CreateTables(&session);
    }
  }
  ok = ok && CopyPatientDatabaseFile(temporary.c_str(), target);
  RemoveFile(temporary.c_str());
  return ok;
}

bool RestorePatientDatabase(const char* databasePath, std::string* keptAside, bool* madeEmpty) {
  if (madeEmpty) *madeEmpty = false;
  if (!databasePath || !*databasePath) return false;
  std::vector<std::string> copies;
  HHostPatientArchivesCheck::ListPatientDatabaseBackups(copies);
  HFsObj fs;
  // The damaged file is kept under a name no other file has.
  std::string aside = std::string(databasePath) + ".damaged";
  for (int32_t n = 1; fs.IsFileExist(aside.c_str()); ++n)
    aside = std::string(databasePath) + ".damaged" + std::to_string(n);
  if (fs.IsFileExist(databasePath) && !fs.Rename(databasePath, aside.c_str())) return false;
  bool restored = false;
  for (const std::string& copy : copies) {
    if (!CheckPatientDatabaseFile(copy.c_str(), true)) continue;
    if ((restored = CopyPatientDatabaseFile(copy.c_str(), databasePath))) break;
  }
  if (!restored && CreateEmptyPatientDatabase(databasePath, nullptr)) {
    restored = true;
    if (madeEmpty) *madeEmpty = true;
  }
  if (restored) {
    if (keptAside) *keptAside = aside;
    return true;
  }
  // Neither: the file goes back as it was.
  if (fs.IsFileExist(aside.c_str())) fs.Rename(aside.c_str(), databasePath);
  return false;
}

namespace {
std::string UpperFolder(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return path;
}
}  // namespace

bool DeleteBackupFolder(const char* folder, const char* dataFolder) {
  if (!folder) return false;
  const std::string backup = UpperFolder(folder), data = UpperFolder(dataFolder ? dataFolder : "");
  const bool absolute = backup.size() > 3 && std::isalpha(static_cast<unsigned char>(backup[0])) && backup[1] == ':' &&
                        backup[2] == '\\';
  if (!absolute || backup.find("\\..") != std::string::npos || backup.find("\\.\\") != std::string::npos) return false;
  // Not the data folder, nor a folder that holds it.
  if (!data.empty() && (data == backup || data.rfind(backup + "\\", 0) == 0)) return false;
  // The file layer maps no path through a link below its drive.
  std::string host;
  if (!HHostPath::ToHost(folder, host)) return false;
  std::error_code error;
  if (std::filesystem::is_symlink(host, error)) return false;
  if (!FolderExists(folder)) return true;
  return DeleteFolderTree(folder) && !FolderExists(folder);
}
