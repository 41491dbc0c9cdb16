#pragma once
// Small user-interface preferences kept across runs (dialog layouts, the last
// choices of the send dialog, column widths) as key/value rows of the table
// "UserInfo" in a database file of their own.
#include <cstdint>
#include <memory>
#include <string>

class HDBSession;
class HPersistObject;
struct HUserInfoRow;

class HUserConvention {
 public:
  static constexpr const char* kDefaultPath = "D:\\T7\\temporary\\UTemp.UDB";
  static constexpr const char* kTable = "UserInfo";
  static constexpr const char* kKeyColumn = "TAG_UserInfoID";
  static constexpr const char* kValueColumn = "TAG_UserInfoValue";

  HUserConvention();
  virtual ~HUserConvention();
  HUserConvention(const HUserConvention&) = delete;
  HUserConvention& operator=(const HUserConvention&) = delete;

  bool IsReady() const { return m_ready; }
  // Lets go of the file and opens it again where the configuration and the
  // drive table now put it (a program started again on another drive tree).
  void Reopen();
  // The system path of the database file.
  const std::string& GetPath() const { return m_path; }

  bool Begin();
  bool Commit();
  bool GetShort(const char* key, int16_t& value);
  bool GetInt(const char* key, int32_t& value);
  bool GetDouble(const char* key, double& value);
  // buffer must hold capacity + 1 bytes.
  bool GetString(const char* key, char* buffer, int32_t capacity);
  // Each answers whether the key existed before the write.
  bool SetShort(const char* key, int16_t value);
  bool SetInt(const char* key, int32_t value);
  bool SetDouble(const char* key, double value);
  bool SetString(const char* key, const char* value);

  static bool IsRepairCode(int32_t code);

 private:
  void Open();
  bool OpenSession();
  bool Lookup(const char* key, HUserInfoRow& row, int64_t* rowId = nullptr);
  bool Store(const char* key, const std::string& value);
  bool CreateTable();
  // A damaged or vanished file is rebuilt after the failing call returned,
  // never from inside the engine that reported it.
  void RepairIfAsked();
  void Repair();

  std::string m_path;
  std::string m_hostPath;
  std::unique_ptr<HDBSession> m_db;
  int32_t m_repairCode = 0;
  bool m_ready = false;
};

// The process-wide store, opened on first use.
HUserConvention& GetUserConvention();
