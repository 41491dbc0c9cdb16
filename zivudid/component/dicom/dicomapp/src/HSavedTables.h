#pragma once
// A store kept in an in-memory database with a saved copy of its tables in
// a file: the copy is read back at start and written again at the end. A
// copy that is damaged or lacks a table is set aside whole beside the file
// (never overwritten), and the store starts empty.
#include <string>
#include <vector>

class HDBSession;
struct HDBTableDef;

class HSavedTables {
 public:
  static constexpr const char* kSetAsideSuffix = ".damaged";

  HSavedTables(HDBSession& session, std::vector<const HDBTableDef*> tables, const char* schema)
      : m_session(session), m_tables(std::move(tables)), m_schema(schema) {}
  // The saved copy into the working tables (none saved: true); false when
  // the copy was damaged and set aside, or could not be read.
  bool Load(const std::string& file);
  // The working tables into the saved copy, replacing what it held; all or
  // nothing. The folder must exist.
  bool Save(const std::string& file);
  bool SetAside() const { return m_setAside; }

 private:
  bool Sound(const std::string& file) const;
  bool CopyFrom(const std::string& file);

  HDBSession& m_session;
  std::vector<const HDBTableDef*> m_tables;
  const char* m_schema;
  bool m_setAside = false;
};
