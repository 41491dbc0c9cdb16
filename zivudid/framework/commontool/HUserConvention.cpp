/*
 * Stores user settings as pairs of key and value text in a two-column SQLite table. The
 * constructor opens or creates the database, and m_ready then decides whether lookups and writes
 * reach it. The typed getters and setters only convert between their type and text; Lookup and
 * Store do the database work. Database errors come back through a callback, which can lead to the
 * file being deleted and created empty.
 */
#include "zivudid/framework/commontool/HUserConvention.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/patient/HSqliteDb.h"
#include "zivudid/framework/commontool/HFileTool.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {
// One guard for the whole process: the repair itself runs statements that
// may fail again.
std::atomic<bool> g_repairing{false};

std::string IntText(int64_t v) { return std::to_string(v); }
}  // namespace

HUserConvention::HUserConvention() { Open(); }

// Defined here because deleting m_db needs the complete HSqliteDb type.
HUserConvention::~HUserConvention() = default;

// SQLite's primary result codes for a general error, a disk I/O error, a corrupt file, a file that
// cannot be opened and a file that is not a database.
bool HUserConvention::IsRepairCode(int32_t code) {
  return code == 1 || code == 10 || code == 11 || code == 14 || code == 26;
}

void HUserConvention::Open() {
  const char* configured = HEnvironmentConfig::Instance().GetValue("UserConvention_PID");
  m_path = configured && *configured ? configured : kDefaultPath;
  std::string folder = GetFolderPart(m_path.c_str());
  // SQLite can create a missing file but not a missing folder, so the folder comes first.
  if (!FolderExists(folder.c_str())) CreateFolderPath(folder.c_str());
  if (!HHostPath::ToHost(m_path, m_hostPath)) {
    m_ready = false;
    return;
  }
  m_db = std::make_unique<HSqliteDb>();
  bool open = m_db->Open(m_hostPath);
  // A file that does not open is deleted and opening is tried once more, at the price of the
  // settings it held.
  if (!open) {
    m_db->Close();
    HFsObj fs;
    fs.DeleteFile(m_path.c_str());
    m_db = std::make_unique<HSqliteDb>();
    open = m_db->Open(m_hostPath);
  }
  // Set only after both tries, so a failed open does not start Repair. The callback holds this, so
  // the object must not move while m_db lives.
  m_db->SetErrorCallback([this](int32_t code, const char*) { OnError(code); });
  m_ready = open;
  if (!m_ready) return;
  // The rollback journal stays in memory, which saves disk writes, but a crash in the middle of a
  // transaction can damage the file.
  m_db->Execute("PRAGMA main.journal_mode=MEMORY;");
  if (!m_db->TableExists(kTable)) m_ready = CreateTable();
}

bool HUserConvention::CreateTable() {
  return m_db->Execute("CREATE TABLE main.UserInfo (TAG_UserInfoID TEXT, TAG_UserInfoValue TEXT);");
}

void HUserConvention::OnError(int32_t code) {
  // Extended SQLite codes keep the primary code in the low byte: 266 & 0xFF = 10.
  if (!IsRepairCode(code & 0xFF)) return;
  bool expected = false;
  // An error that arrives while a repair is running, from whichever store object, is dropped here.
  if (!g_repairing.compare_exchange_strong(expected, true)) return;
  Repair();
  g_repairing = false;
}

// A file with the two expected columns that passes the integrity check is kept, so a general error
// from a single statement does not cost the user's settings. Anything else is deleted and started
// again with an empty table.
void HUserConvention::Repair() {
  if (!m_db) return;
  if (m_db->IsOpen()) {
    std::vector<std::string> cols = m_db->TableColumns(kTable);
    if (cols.size() == 2 && cols[0] == kKeyColumn && cols[1] == kValueColumn && m_db->IntegrityCheck()) return;
  }
  // Repair can run inside m_db's own callback, so the object is closed and reopened, not replaced
  // as in Open; replacing it would destroy the object that is still reporting the error.
  m_db->Close();
  HFsObj fs;
  fs.DeleteFile(m_path.c_str());
  if (m_db->Open(m_hostPath)) CreateTable();
}

// m_ready is tested first because m_db is null when the path had no host form.
bool HUserConvention::Begin() { return m_ready && m_db->Begin(); }
bool HUserConvention::Commit() { return m_ready && m_db->Commit(); }

// Without a match rowId and value keep what the caller put in them.
bool HUserConvention::Lookup(const char* key, int64_t& rowId, std::string& value) {
  if (!m_ready || !key) return false;
  std::vector<HSqliteDb::Row> rows;
  if (!m_db->Execute("SELECT rowid, TAG_UserInfoValue FROM main.UserInfo WHERE TAG_UserInfoID=? LIMIT 1;", {key},
                     &rows) ||
      rows.empty() || rows[0].size() < 2)
    return false;
  rowId = std::strtoll(rows[0][0].c_str(), nullptr, 10);
  value = rows[0][1];
  return true;
}

// Returns whether the key was there before, not whether the write worked. With a read-only
// database nothing is written, but the answer is still right.
bool HUserConvention::Store(const char* key, const std::string& value) {
  if (!key) return false;
  int64_t rowId = 0;
  std::string old;
  bool existed = Lookup(key, rowId, old);
  if (m_ready && !m_db->IsReadOnly()) {
    // The table has no unique key, so the update goes by rowid and changes just the row that
    // Lookup found.
    if (existed)
      m_db->Execute("UPDATE main.UserInfo SET TAG_UserInfoID=?, TAG_UserInfoValue=? WHERE rowid=?;",
                    {key, value, IntText(rowId)});
    else
      m_db->Execute("INSERT INTO main.UserInfo (TAG_UserInfoID, TAG_UserInfoValue) VALUES (?, ?);", {key, value});
  }
  return existed;
}

bool HUserConvention::GetShort(const char* key, int16_t& value) {
  int32_t v = 0;
  if (!GetInt(key, v)) return false;
  // Keeps the low 16 bits: a stored 70000 reads back as 4464.
  value = static_cast<int16_t>(static_cast<uint16_t>(v));
  return true;
}

bool HUserConvention::GetInt(const char* key, int32_t& value) {
  int64_t row = 0;
  std::string text;
  if (!Lookup(key, row, text)) return false;
  // Text that does not start with a number reads as 0. Larger numbers keep their low 32 bits, so
  // 4294967295 gives -1.
  value = static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10)));
  return true;
}

bool HUserConvention::GetDouble(const char* key, double& value) {
  int64_t row = 0;
  std::string text;
  if (!Lookup(key, row, text)) return false;
  std::sscanf(text.c_str(), "%lf", &value);
  return true;
}

// The capacity does not count the NUL: the buffer needs capacity + 1 bytes, and the last of them
// is always set to 0. A null buffer only asks whether the key exists and its text fits.
bool HUserConvention::GetString(const char* key, char* buffer, int32_t capacity) {
  int64_t row = 0;
  std::string text;
  if (!Lookup(key, row, text)) return false;
  if (capacity < 0 || text.size() > static_cast<size_t>(capacity)) return false;
  if (!buffer) return true;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  buffer[capacity] = '\0';
  return true;
}

bool HUserConvention::SetShort(const char* key, int16_t value) { return Store(key, IntText(value)); }
bool HUserConvention::SetInt(const char* key, int32_t value) { return Store(key, IntText(value)); }
// Seven decimals are kept, so 0.00000001 is stored as zero.
bool HUserConvention::SetDouble(const char* key, double value) { return Store(key, FormatFloatString(value, 7)); }
bool HUserConvention::SetString(const char* key, const char* value) { return Store(key, value ? value : ""); }

// The first call builds the store and so opens the database; later calls share it.
HUserConvention& GetUserConvention() {
  static HUserConvention store;
  return store;
}
