#include "zivudid/component/dicom/dicomapp/src/HSavedTables.h"

#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HDBTableDef.h"
#include "zivudid/component/patient/database/HPersistObject.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// Every column, the key among them: the stores' trees name their rows by
// it, so a copy must not number the rows afresh.
bool CopyRows(HDBSession& session, const HDBTableDef& table, const char* target, const char* source) {
  HObjectReader all(table.columnCount);
  for (int32_t i = 0; i < table.columnCount; ++i)
    all.AddColumn(&table, table.columns[i].name, HColumnDescriptor::kNoField, table.columns[i].type,
                  HColumnDescriptor::kNoField, false, "");
  return session.CopyColumns(target, all.Descriptors(), all.Count(), source);
}

}  // namespace

bool HSavedTables::Intact(const std::string& file) {
  HDBSession saved(file.c_str());
  return saved.IsOpen() && saved.IntegrityCheck();
}

bool HSavedTables::Sound(const std::string& file) const {
  if (!Intact(file)) return false;
  // Only an intact file is upgraded.
  if (m_check && !m_check(file)) return false;
  HDBSession saved(file.c_str());
  if (!saved.IsOpen()) return false;
  for (const HDBTableDef* t : m_tables)
    if (!saved.TableExists(t->name)) return false;
  return true;
}

bool HSavedTables::CopyFrom(const std::string& file) {
  if (!m_session.Attach(file.c_str(), m_schema)) {
    m_session.Detach(m_schema);
    return false;
  }
  bool ok = m_session.BeginDeferred();
  for (const HDBTableDef* t : m_tables) {
    const std::string source = std::string(m_schema) + "." + t->name;
    ok = ok && m_session.TableExists(t->name, m_schema) && CopyRows(m_session, *t, t->name, source.c_str());
  }
  ok = ok ? m_session.Commit() : (m_session.Rollback(), false);
  m_session.Detach(m_schema);
  return ok;
}

bool HSavedTables::Load(const std::string& file) {
  m_setAside = false;
  HFsObj fs;
  if (!fs.IsFileExist(file.c_str())) return true;
  if (Sound(file) && CopyFrom(file)) return true;
  m_setAside = PutAside(file);
  return false;
}

// Kept whole beside, never overwritten by the next save: what it holds can
// still be read by hand.
bool HSavedTables::PutAside(const std::string& file) {
  HFsObj fs;
  const std::string aside = file + kSetAsideSuffix;
  fs.DeleteFile(aside.c_str());
  return fs.Rename(file.c_str(), aside.c_str());
}

bool HSavedTables::Save(const std::string& file) {
  m_setAside = false;
  if (Write(file)) return true;
  // A copy damaged since it was read is set aside and the tables are
  // written afresh; one that is only refused (read-only, say) stays.
  HFsObj fs;
  if (!fs.IsFileExist(file.c_str()) || Intact(file) || !(m_setAside = PutAside(file))) return false;
  return Write(file);
}

bool HSavedTables::Write(const std::string& file) {
  if (m_check && !m_check(file)) return false;
  if (!m_session.Attach(file.c_str(), m_schema)) {
    m_session.Detach(m_schema);
    return false;
  }
  bool ok = m_session.BeginTransaction();
  for (const HDBTableDef* t : m_tables) {
    const std::string target = std::string(m_schema) + "." + t->name;
    if (!ok) break;
    if (m_session.TableExists(t->name, m_schema)) ok = m_session.DeleteRecords(target.c_str(), nullptr);
    else ok = m_session.CreateTable(*t, false, m_schema);
    ok = ok && CopyRows(m_session, *t, target.c_str(), t->name);
  }
  ok = ok ? m_session.Commit() : (m_session.Rollback(), false);
  m_session.Detach(m_schema);
  return ok;
}
