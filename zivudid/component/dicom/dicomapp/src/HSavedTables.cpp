#include "zivudid/component/dicom/dicomapp/src/HSavedTables.h"

#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HDBTableDef.h"
#include "zivudid/peripheral/file/HFileFind.h"

bool HSavedTables::Sound(const std::string& file) const {
  HDBSession saved(file.c_str());
  if (!saved.IsOpen() || !saved.IntegrityCheck()) return false;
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
    ok = ok && m_session.TableExists(t->name, m_schema) &&
         m_session.CopyTableColumns(t->name, t->columns, t->columnCount, source.c_str());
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
  // Kept whole beside, never overwritten by the next save: what it holds
  // can still be read by hand.
  const std::string aside = file + kSetAsideSuffix;
  fs.DeleteFile(aside.c_str());
  m_setAside = fs.Rename(file.c_str(), aside.c_str());
  return false;
}

bool HSavedTables::Save(const std::string& file) {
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
    ok = ok && m_session.CopyTableColumns(target.c_str(), t->columns, t->columnCount, t->name);
  }
  ok = ok ? m_session.Commit() : (m_session.Rollback(), false);
  m_session.Detach(m_schema);
  return ok;
}
