#include "zivudid/framework/commontool/tasks/HUserConvention.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"

// One row of the store: a key and its value as text.
struct HUserInfoRow {
  std::string key;
  std::string value;
};

namespace {
// One guard for the whole process: the repair itself runs statements that
// may fail again.
std::atomic<bool> g_repairing{false};

std::string IntText(int64_t v) { return std::to_string(v); }

const HDBColumnDef kUserInfoColumnDefs[] = {DbColumn(HUserConvention::kKeyColumn, DB_TYPE_STRING),
                                            DbColumn(HUserConvention::kValueColumn, DB_TYPE_STRING)};
const HDBTableDef kUserInfo = {HUserConvention::kTable, kUserInfoColumnDefs, 2, nullptr, 0, nullptr, nullptr,
                               nullptr, 0, nullptr, nullptr, nullptr, 0};

const HColumnDescriptor* UserInfoColumns() {
  static const HColumnDescriptor columns[] = {
      {&kUserInfo, HUserConvention::kKeyColumn, FieldOffset(&HUserInfoRow::key), DB_TYPE_STRING, true, true},
      {&kUserInfo, HUserConvention::kValueColumn, FieldOffset(&HUserInfoRow::value), DB_TYPE_STRING, true, true}};
  return columns;
}

HRecordKindCache& UserInfoKind() {
  static HRecordKindCache cache;
  return cache;
}

// A persist object over one row, with the statements shared by all rows.
struct HUserInfoObject : HPersistObject {
  explicit HUserInfoObject(HUserInfoRow* row) : HPersistObject(UserInfoColumns(), 2, row) {
    SetSchema("main");
    SetStatementSlots(&UserInfoKind().insertId, &UserInfoKind().updateId);
    SetCachedSelect(&UserInfoKind().select);
  }
};

// Remembers the codes after which the file is checked and rebuilt.
class HUserConventionNotify : public HDBEventNotify {
 public:
  explicit HUserConventionNotify(int32_t* repairCode) : m_repairCode(repairCode) {}
  void OnError(int32_t code, const char* message, const char* sql) override {
    HDBEventNotify::OnError(code, message, sql);
    if (HUserConvention::IsRepairCode(code & 0xFF)) *m_repairCode = code;
  }

 private:
  int32_t* m_repairCode;
};
}  // namespace

HUserConvention::HUserConvention() { Open(); }

HUserConvention::~HUserConvention() = default;

bool HUserConvention::IsRepairCode(int32_t code) {
  return code == 1 || code == 10 || code == 11 || code == 14 || code == 26;
}

bool HUserConvention::OpenSession() {
  m_db = std::make_unique<HDBSession>(m_hostPath.c_str(), new HUserConventionNotify(&m_repairCode));
  // A file that is not a database only shows itself at the first read.
  int32_t tables = 0;
  bool ok = m_db->IsOpen() && m_db->SelectValueBySql(&tables, DB_TYPE_INT, "SELECT count(*) FROM sqlite_master;");
  m_repairCode = 0;
  if (!ok) m_db->Close();
  return ok;
}

void HUserConvention::Reopen() {
  m_db.reset();
  m_repairCode = 0;
  m_ready = false;
  Open();
}

void HUserConvention::Open() {
  const char* configured = HEnvironmentConfig::Instance().GetValue("UserConvention_PID");
  m_path = configured && *configured ? configured : kDefaultPath;
  std::string folder = GetFolderPart(m_path.c_str());
  if (!FolderExists(folder.c_str())) CreateFolderPath(folder.c_str());
  if (!HHostPath::ToHost(m_path, m_hostPath)) {
    m_ready = false;
    return;
  }
  bool open = OpenSession();
  if (!open) {
    m_db.reset();
    HFsObj fs;
    fs.DeleteFile(m_path.c_str());
    open = OpenSession();
  }
  m_ready = open;
  if (!m_ready) return;
  m_db->SetJournalMode("main", DB_JOURNAL_MEMORY);
  if (!m_db->TableExists(kTable)) m_ready = CreateTable();
}

bool HUserConvention::CreateTable() {
  // The columns keep their declared text type, as files written before have it.
  return m_db->Execute("CREATE TABLE IF NOT EXISTS main.UserInfo (TAG_UserInfoID TEXT, TAG_UserInfoValue TEXT);");
}

void HUserConvention::RepairIfAsked() {
  if (!m_repairCode) return;
  m_repairCode = 0;
  bool expected = false;
  if (!g_repairing.compare_exchange_strong(expected, true)) return;
  Repair();
  g_repairing = false;
}

void HUserConvention::Repair() {
  if (!m_db) return;
  if (m_db->IsOpen()) {
    std::vector<std::string> cols;
    m_db->GetEngine()->GetColumnNames(kTable, cols);
    if (cols.size() == 2 && cols[0] == kKeyColumn && cols[1] == kValueColumn && m_db->IntegrityCheck()) return;
  }
  m_db.reset();
  HFsObj fs;
  fs.DeleteFile(m_path.c_str());
  m_ready = OpenSession() && CreateTable();
}

bool HUserConvention::Begin() {
  bool ok = m_ready && m_db->BeginDeferred();
  RepairIfAsked();
  return ok;
}

bool HUserConvention::Commit() {
  bool ok = m_ready && m_db->Commit();
  RepairIfAsked();
  return ok;
}

bool HUserConvention::Lookup(const char* key, HUserInfoRow& row, int64_t* rowId) {
  if (!m_ready || !key) return false;
  HUserInfoObject object(&row);
  HQueryExpression where(1);
  where.AddAnd(MakeCharEqual(kKeyColumn, key));
  HDBPropertyExp tail(1);
  tail.SetLimit(1);
  bool found = m_db->Query(&where, &object, &tail);
  RepairIfAsked();
  if (found && rowId) *rowId = object.GetRowId();
  return found;
}

bool HUserConvention::Store(const char* key, const std::string& value) {
  if (!key) return false;
  HUserInfoRow found;
  int64_t rowId = 0;
  bool existed = Lookup(key, found, &rowId);
  if (m_ready && !m_db->IsReadOnly()) {
    HUserInfoRow row{key, value};
    HUserInfoObject object(&row);
    if (existed) object.SetRowId(rowId);
    m_db->SaveObject(&object, false);
    RepairIfAsked();
  }
  return existed;
}

bool HUserConvention::GetShort(const char* key, int16_t& value) {
  int32_t v = 0;
  if (!GetInt(key, v)) return false;
  value = static_cast<int16_t>(static_cast<uint16_t>(v));
  return true;
}

bool HUserConvention::GetInt(const char* key, int32_t& value) {
  HUserInfoRow row;
  if (!Lookup(key, row)) return false;
  value = static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(row.value.c_str(), nullptr, 10)));
  return true;
}

bool HUserConvention::GetDouble(const char* key, double& value) {
  HUserInfoRow row;
  if (!Lookup(key, row)) return false;
  std::sscanf(row.value.c_str(), "%lf", &value);
  return true;
}

bool HUserConvention::GetString(const char* key, char* buffer, int32_t capacity) {
  HUserInfoRow row;
  if (!Lookup(key, row)) return false;
  const std::string& text = row.value;
  if (capacity < 0 || text.size() > static_cast<size_t>(capacity)) return false;
  if (!buffer) return true;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  buffer[capacity] = '\0';
  return true;
}

bool HUserConvention::SetShort(const char* key, int16_t value) { return Store(key, IntText(value)); }
bool HUserConvention::SetInt(const char* key, int32_t value) { return Store(key, IntText(value)); }
bool HUserConvention::SetDouble(const char* key, double value) { return Store(key, FormatFloatString(value, 7)); }
bool HUserConvention::SetString(const char* key, const char* value) { return Store(key, value ? value : ""); }

HUserConvention& GetUserConvention() {
  static HUserConvention store;
  return store;
}
