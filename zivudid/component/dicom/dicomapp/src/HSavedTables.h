#pragma once
// A store kept in an in-memory database with a saved copy of its tables in
// a file: the copy is read back at start and written again at the end. A
// store may give a file check that brings an older copy up to its version
// before either. A copy that is damaged, fails that check or lacks a table
// is set aside whole beside the file (never overwritten), and the store
// starts empty.
#include <functional>
#include <string>
#include <vector>

class HDBSession;
struct HDBTableDef;

class HSavedTables {
 public:
  static constexpr const char* kSetAsideSuffix = ".damaged";

  // Run on the file (no other session open on it); false: not to be used.
  using FileCheck = std::function<bool(const std::string& file)>;

  HSavedTables(HDBSession& session, std::vector<const HDBTableDef*> tables, const char* schema,
               FileCheck check = {})
      : m_session(session), m_tables(std::move(tables)), m_schema(schema), m_check(std::move(check)) {}
  // The saved copy into the working tables (none saved: true); false when
  // the copy was damaged and set aside, or could not be read.
  bool Load(const std::string& file);
  // The working tables into the saved copy, replacing what it held; all or
  // nothing; a file that fails the check is left as it is, unless it is
  // damaged: then it is set aside and a fresh copy written. The folder
  // must exist.
  bool Save(const std::string& file);
  bool SetAside() const { return m_setAside; }

 private:
  static bool Intact(const std::string& file);
  static bool PutAside(const std::string& file);
  bool Sound(const std::string& file) const;
  bool Write(const std::string& file);
  bool CopyFrom(const std::string& file);

  HDBSession& m_session;
  std::vector<const HDBTableDef*> m_tables;
  const char* m_schema;
  FileCheck m_check;
  bool m_setAside = false;
};
