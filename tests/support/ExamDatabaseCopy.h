#pragma once
// The exam's measurement database lives in memory: a file copy of it, made
// with SQLite's backup, is what sqlite3 reads in the tests.
#include <string>

#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/patient/database/HDBSession.h"

inline bool CopyExamMeasDatabase(HDBMeasManage& meas, const std::string& hostPath) {
  HDBSession exam(meas.GetEngine(), nullptr);
  HDBSession target(hostPath.c_str());
  HDBBackup* backup = exam.BackupInit(&target, "main", "main");
  if (!backup) return false;
  exam.BackupStep(backup, -1);
  exam.BackupFinish(backup);
  return true;
}
