#include "zivudid/component/patient/HPatientArchivesCheck.h"
#include "zivudid/component/patient/HRecycleArchives.h"

#include <algorithm>
#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "pal/HPALTypes.h"
#include "pal/HTask.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBHost.h"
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

namespace {

// Collects the first value of each row a statement gives.
int CollectFirst(void* argument, int columns, char** values, char**) {
  auto* out = static_cast<std::vector<std::string>*>(argument);
  out->push_back(columns > 0 && values[0] ? values[0] : "");
  return 0;
}

std::string Quoted(const std::string& text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  return out + quote;
}

std::vector<std::string> ColumnNames(HDBSession& session, const std::string& schema, const std::string& table) {
  std::vector<std::string> names;
  std::vector<std::string> rows;
  const std::string sql = "SELECT name FROM pragma_table_info(" + Quoted(table, '\'') + ", " + Quoted(schema, '\'') + ");";
  if (session.Execute(sql.c_str(), &CollectFirst, &rows)) names = rows;
  return names;
}

// Gaps in the damaged file's keys up to this size are tried key by key.
constexpr int64_t kLargestProbedGap = 100000;

// Copies the rows of one table that still read from the attached damaged
// file, by their keys in order: where a step fails (a damaged page), the
// keys after it are tried ever further ahead until one reads, and then the
// keys of the gap one by one, so that only the rows on damaged pages stay
// behind. Counts the rows copied.
int64_t CopyReadableTableRows(HDBSession& session, const std::string& table, bool& incomplete) {
  incomplete = false;
  const std::vector<std::string> fresh = ColumnNames(session, "main", table);
  const std::vector<std::string> old = ColumnNames(session, "damaged", table);
  std::string columns;
  for (const std::string& c : fresh)
    if (std::find(old.begin(), old.end(), c) != old.end()) columns += (columns.empty() ? "" : ", ") + Quoted(c, '"');
  if (columns.empty()) return 0;
  const std::string name = Quoted(table, '"');
  const std::string copy = "INSERT OR IGNORE INTO main." + name + " (" + columns + ") SELECT " + columns +
                           " FROM damaged." + name + " WHERE rowid = ";
  int64_t copied = 0;
  auto copyRow = [&](int64_t key) {
    if (session.Execute((copy + std::to_string(key) + ";").c_str())) ++copied;
    else incomplete = true;
  };
  // The next key after `after`: true with none left (next stays empty);
  // false when the step fails.
  auto nextKey = [&](int64_t after, std::vector<std::string>& next) {
    next.clear();
    const std::string sql =
        "SELECT rowid FROM damaged." + name + " WHERE rowid > " + std::to_string(after) + " ORDER BY rowid LIMIT 1;";
    return session.Execute(sql.c_str(), &CollectFirst, &next);
  };
  int64_t from = INT64_MIN, step = 1;
  std::vector<std::string> next;
  for (;;) {
    if (nextKey(from, next)) {
      if (next.empty()) break;
      const int64_t key = std::strtoll(next[0].c_str(), nullptr, 10);
      if (key <= from) break;
      copyRow(key);
      from = key;
      step = 1;
      continue;
    }
    // A damaged page: further ahead, ever faster, until a step reads.
    incomplete = true;
    const int64_t failed = from;
    for (;;) {
      if (from > INT64_MAX - step) return copied;
      from += step;
      if (step < INT64_MAX / 2) step *= 2;
      if (nextKey(from, next)) break;
    }
    if (next.empty()) break;
    // The gap's own keys, one by one, where it is small enough.
    if (failed > INT64_MIN && from - failed <= kLargestProbedGap)
      for (int64_t key = failed + 1; key <= from; ++key) copyRow(key);
    step = 1;
  }
  return copied;
}


// The rows of a table whose tree is broken (its root page damaged, say)
// still stand on its leaf pages. Those are found by reading the file page
// by page as the engine's file format lays them out: a table leaf page whose
// every row has the table's number of columns is taken as the table's when
// no other table has that many. Only a table keyed by an integer key takes
// them, so that a row read both ways is kept once.
class LeafPageReader {
 public:
  bool Load(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    m_file.assign(std::istreambuf_iterator<char>(in), {});
    if (m_file.size() < 100 || std::memcmp(m_file.data(), "SQLite format 3", 16) != 0) return false;
    m_pageSize = (uint32_t{m_file[16]} << 8) | m_file[17];
    if (m_pageSize == 1) m_pageSize = 65536;
    if (m_pageSize < 512 || (m_pageSize & (m_pageSize - 1)) != 0 || m_file[20] >= m_pageSize - 480) return false;
    m_usable = m_pageSize - m_file[20];
    return true;
  }
  uint32_t PageCount() const { return static_cast<uint32_t>(m_file.size() / m_pageSize); }

  // The rows of page n when it is a table leaf page whose rows all have
  // `columns` values: each the row's key and its values as SQL literals.
  bool Rows(uint32_t n, size_t columns, std::vector<std::pair<int64_t, std::vector<std::string>>>& rows) const {
    rows.clear();
    if (n < 2 || n > PageCount()) return false;
    const uint8_t* page = m_file.data() + size_t{n - 1} * m_pageSize;
    if (page[0] != 0x0D) return false;
    const uint32_t cells = (uint32_t{page[3]} << 8) | page[4];
    if (cells == 0 || 8 + 2 * cells > m_usable) return false;
    for (uint32_t i = 0; i < cells; ++i) {
      const uint32_t at = (uint32_t{page[8 + 2 * i]} << 8) | page[9 + 2 * i];
      if (at < 8 + 2 * cells || at >= m_usable) return false;
      const uint8_t* p = page + at;
      const uint8_t* end = page + m_usable;
      uint64_t size = 0, key = 0;
      if (!Varint(p, end, size) || !Varint(p, end, key)) return false;
      std::vector<uint8_t> payload;
      if (!Payload(p, end, size, payload)) return false;
      std::vector<std::string> values;
      if (!Record(payload, values) || values.size() != columns) return false;
      rows.emplace_back(static_cast<int64_t>(key), std::move(values));
    }
    return true;
  }

 private:
  static bool Varint(const uint8_t*& p, const uint8_t* end, uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
      if (p >= end) return false;
      const uint8_t b = *p++;
      if (i == 8) {
        value = (value << 8) | b;
        return true;
      }
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  // A cell's payload, its overflow pages followed; never past what the file holds.
  bool Payload(const uint8_t* p, const uint8_t* end, uint64_t size, std::vector<uint8_t>& out) const {
    if (size > m_file.size()) return false;
    const uint64_t most = m_usable - 35;
    uint64_t local = size;
    if (size > most) {
      const uint64_t least = (uint64_t{m_usable} - 12) * 32 / 255 - 23;
      const uint64_t k = least + (size - least) % (m_usable - 4);
      local = k <= most ? k : least;
    }
    if (static_cast<uint64_t>(end - p) < local + (local < size ? 4 : 0)) return false;
    out.assign(p, p + local);
    if (local == size) return true;
    uint32_t next = (uint32_t{p[local]} << 24) | (uint32_t{p[local + 1]} << 16) | (uint32_t{p[local + 2]} << 8) |
                    p[local + 3];
    for (uint32_t hops = 0; out.size() < size; ++hops) {
      if (next < 2 || next > PageCount() || hops > PageCount()) return false;
      const uint8_t* page = m_file.data() + size_t{next - 1} * m_pageSize;
      const uint64_t take = std::min<uint64_t>(size - out.size(), m_usable - 4);
      out.insert(out.end(), page + 4, page + 4 + take);
      next = (uint32_t{page[0]} << 24) | (uint32_t{page[1]} << 16) | (uint32_t{page[2]} << 8) | page[3];
    }
    return true;
  }
  // A record's values as SQL literals (text as its bytes cast to text).
  static bool Record(const std::vector<uint8_t>& record, std::vector<std::string>& values) {
    const uint8_t* p = record.data();
    const uint8_t* end = p + record.size();
    uint64_t headerSize = 0;
    if (!Varint(p, end, headerSize) || headerSize > record.size()) return false;
    const uint8_t* header = p;
    const uint8_t* headerEnd = record.data() + headerSize;
    const uint8_t* body = headerEnd;
    static const char kHex[] = "0123456789ABCDEF";
    while (header < headerEnd) {
      uint64_t type = 0;
      if (!Varint(header, headerEnd, type)) return false;
      static constexpr uint8_t kIntSizes[] = {0, 1, 2, 3, 4, 6, 8, 8};
      const uint64_t length = type >= 12 ? (type - 12) / 2 : type < 8 ? kIntSizes[type] : 0;
      if (type == 10 || type == 11 || static_cast<uint64_t>(end - body) < length) return false;
      if (type == 0) {
        values.emplace_back("NULL");
      } else if (type == 8 || type == 9) {
        values.emplace_back(type == 8 ? "0" : "1");
      } else if (type <= 6) {
        uint64_t v = body[0] & 0x80 ? ~uint64_t{0} : 0;
        for (uint64_t i = 0; i < length; ++i) v = (v << 8) | body[i];
        values.emplace_back(std::to_string(static_cast<int64_t>(v)));
      } else if (type == 7) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | body[i];
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", d);
        values.emplace_back(std::isfinite(d) ? text : "NULL");
      } else {
        std::string literal = type % 2 ? "CAST(X'" : "X'";
        for (uint64_t i = 0; i < length; ++i) {
          literal += kHex[body[i] >> 4];
          literal += kHex[body[i] & 15];
        }
        literal += type % 2 ? "' AS TEXT)" : "'";
        values.push_back(std::move(literal));
      }
      body += length;
    }
    return true;
  }

  std::vector<uint8_t> m_file;
  uint32_t m_pageSize = 0, m_usable = 0;
};

struct ColumnInfo {
  std::vector<std::string> names;
  int32_t integerKey = -1;  // the column that is the row's key
};

int CollectColumn(void* argument, int columns, char** values, char**) {
  auto* info = static_cast<ColumnInfo*>(argument);
  if (columns < 3) return 0;
  if (values[2] && std::strcmp(values[2], "1") == 0 && values[1] && strcasecmp(values[1], "INTEGER") == 0)
    info->integerKey = static_cast<int32_t>(info->names.size());
  info->names.push_back(values[0] ? values[0] : "");
  return 0;
}

ColumnInfo TableColumns(HDBSession& session, const std::string& table) {
  ColumnInfo info;
  const std::string sql = "SELECT name, type, pk FROM pragma_table_info(" + Quoted(table, '\'') + ", 'main');";
  session.Execute(sql.c_str(), &CollectColumn, &info);
  return info;
}

// The rows of a broken table's leaf pages into the same table.
int64_t CopyLeafPageRows(HDBSession& session, const LeafPageReader& reader, const std::map<size_t, int32_t>& widths,
                         const std::string& table) {
  const ColumnInfo info = TableColumns(session, table);
  const auto width = widths.find(info.names.size());
  if (info.integerKey < 0 || width == widths.end() || width->second != 1) return 0;
  std::string columns;
  for (const std::string& c : info.names) columns += (columns.empty() ? "" : ", ") + Quoted(c, '"');
  int64_t copied = 0;
  std::vector<std::pair<int64_t, std::vector<std::string>>> rows;
  for (uint32_t n = 2; n <= reader.PageCount(); ++n) {
    if (!reader.Rows(n, info.names.size(), rows)) continue;
    for (auto& [key, values] : rows) {
      // The key column is stored empty: the row's key is its value.
      values[static_cast<size_t>(info.integerKey)] = std::to_string(key);
      std::string list;
      for (const std::string& v : values) list += (list.empty() ? "" : ", ") + v;
      const std::string sql =
          "INSERT OR IGNORE INTO main." + Quoted(table, '"') + " (" + columns + ") VALUES (" + list + ");";
      const int32_t before = session.TotalChanges();
      if (session.Execute(sql.c_str()) && session.TotalChanges() > before) ++copied;
    }
  }
  return copied;
}


// Where a table's rows are lost with their pages, its indexes may still
// name them: each index read alone (it holds its columns and the row's key)
// gives the lost rows back with those columns; the others stay empty.
int CollectRow(void* argument, int columns, char** values, char**) {
  auto* out = static_cast<std::vector<std::vector<std::string>>*>(argument);
  out->emplace_back();
  for (int i = 0; i < columns; ++i) out->back().push_back(values[i] ? values[i] : "NULL");
  return 0;
}

int64_t CopyIndexedColumns(HDBSession& session, const std::string& table) {
  const ColumnInfo info = TableColumns(session, table);
  if (info.integerKey < 0) return 0;
  const std::string key = Quoted(info.names[static_cast<size_t>(info.integerKey)], '"');
  const std::string name = Quoted(table, '"');
  std::vector<std::string> indexes;
  session.Execute(("SELECT name FROM damaged.sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = " +
                   Quoted(table, '\'') + ";")
                      .c_str(),
                  &CollectFirst, &indexes);
  int64_t copied = 0;
  for (const std::string& index : indexes) {
    std::vector<std::string> columns;
    session.Execute(("SELECT name FROM pragma_index_info(" + Quoted(index, '\'') + ", 'damaged');").c_str(),
                    &CollectFirst, &columns);
    const auto unknown = [&](const std::string& c) {
      return std::find(info.names.begin(), info.names.end(), c) == info.names.end();
    };
    if (columns.empty() || std::any_of(columns.begin(), columns.end(), unknown)) continue;
    // Each value as a literal that keeps its type; text by its bytes.
    std::string select = "SELECT rowid";
    for (const std::string& c : columns) {
      const std::string q = Quoted(c, '"');
      select += ", CASE typeof(" + q + ") WHEN 'text' THEN 'CAST(X''' || hex(" + q +
                ") || ''' AS TEXT)' WHEN 'blob' THEN 'X''' || hex(" + q + ") || '''' ELSE quote(" + q + ") END";
    }
    select += " FROM damaged." + name + " INDEXED BY " + Quoted(index, '"') + ";";
    std::vector<std::vector<std::string>> rows;
    session.Execute(select.c_str(), &CollectRow, &rows);
    for (const std::vector<std::string>& row : rows) {
      if (row.size() != columns.size() + 1) continue;
      const int32_t before = session.TotalChanges();
      if (!session.Execute(("INSERT OR IGNORE INTO main." + name + " (" + key + ") VALUES (" + row[0] + ");").c_str()))
        continue;
      if (session.TotalChanges() > before) ++copied;
      for (size_t i = 0; i < columns.size(); ++i) {
        const std::string column = Quoted(columns[i], '"');
        session.Execute(("UPDATE main." + name + " SET " + column + " = " + row[i + 1] + " WHERE " + key + " = " +
                         row[0] + " AND " + column + " IS NULL;")
                            .c_str());
      }
    }
  }
  return copied;
}

}  // namespace

int64_t CopyReadablePatientRows(HDBSession& target, const char* damagedPath) {
  std::string host;
  if (!damagedPath || !GetDBHost().ToHostPath(damagedPath, host)) return 0;
  if (!target.Execute(("ATTACH DATABASE " + Quoted(host, '\'') + " AS damaged;").c_str())) return 0;
  std::vector<std::string> tables;
  target.Execute("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid;",
                 &CollectFirst, &tables);
  int64_t copied = 0;
  // Row by row without one transaction around them: a read that fails as
  // corrupt inside a transaction fails the rest of it. The new file is
  // made aside and checked before it is put in place, so its writes need
  // not each wait for the disk.
  target.Execute("PRAGMA main.synchronous = OFF;");
  LeafPageReader reader;
  const bool pages = reader.Load(host);
  std::map<size_t, int32_t> widths;
  for (const std::string& table : tables) ++widths[TableColumns(target, table).names.size()];
  // Parents before children: a study finds its patient.
  for (const std::string& table : tables) {
    // The fresh file's own version row stands.
    if (table == PatientDBVersion.name) continue;
    bool incomplete = false;
    copied += CopyReadableTableRows(target, table, incomplete);
    if (!incomplete) continue;
    if (pages) copied += CopyLeafPageRows(target, reader, widths, table);
    copied += CopyIndexedColumns(target, table);
  }
  // A study whose patient was lost, or a series whose study was, is no exam.
  target.Execute("DELETE FROM main.PatientStudyInfo WHERE TAG_PatientIndex NOT IN "
                 "(SELECT TAG_PatientIndex FROM main.PatientBasicInfo);");
  target.Execute("DELETE FROM main.PatientSeriesInfo WHERE TAG_StudyIndex NOT IN "
                 "(SELECT TAG_StudyIndex FROM main.PatientStudyInfo);");
  target.Execute("DETACH DATABASE damaged;");
  return copied;
}

bool CreateEmptyPatientDatabase(const char* target, HInfoHandlerStrategy* sink, const char* temporaryFolder,
                                const char* recoverFrom, int64_t* recovered) {
  if (recovered) *recovered = 0;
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
      if (ok && recoverFrom) {
        const int64_t rows = CopyReadablePatientRows(session, recoverFrom);
        if (recovered) *recovered = rows;
      }
    }
  }
  ok = ok && CopyPatientDatabaseFile(temporary.c_str(), target);
  RemoveFile(temporary.c_str());
  if (!ok && recovered) *recovered = 0;
  return ok;
}

bool RestorePatientDatabase(const char* databasePath, std::string* keptAside, bool* madeEmpty, int64_t* recovered) {
  if (madeEmpty) *madeEmpty = false;
  if (recovered) *recovered = 0;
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
  // No sound copy: a new database with what still reads from the damaged
  // one, empty when nothing does.
  int64_t rows = 0;
  const bool hadFile = fs.IsFileExist(aside.c_str());
  if (!restored && CreateEmptyPatientDatabase(databasePath, nullptr, nullptr, hadFile ? aside.c_str() : nullptr, &rows)) {
    restored = true;
    if (madeEmpty) *madeEmpty = rows == 0;
    if (recovered) *recovered = rows;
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
