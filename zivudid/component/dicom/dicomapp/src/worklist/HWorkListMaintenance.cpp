#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListMaintenance.h"

#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HPatientTables.h"

HWorkListMaintenance::HWorkListMaintenance(const std::string& path) : HDBMaintenance(path.c_str()) {
  AddTable(&WorkListPatientInfo, kWorklistTablesVersion);
  AddTable(&MultiWorklist, kWorklistTablesVersion);
  Row().MachineType = PatientDataSettings::Instance().machineType;
  Row().FileType = 21;
  Row().FileStrType = ".PID";
}

bool HWorkListMaintenance::Check() {
  HDBSession* session = GetSession();
  if (!session || !session->IsOpen()) return false;
  if (PatientDataSettings::Instance().sqlFunctions) PatientDataSettings::Instance().sqlFunctions(session);
  const int32_t version = session->GetUserVersion();
  if (session->IsReadOnly()) return true;
  // A header that cannot be read is no older version: nothing is upgraded.
  if (version < 0) return false;
  if (version == 0) {
    // Version 0 with the rows' table is a file saved before versions were
    // kept; without it, a new file.
    if (session->TableExists(WorkListPatientInfo.name)) return CheckAndUpgrade(0, kWorklistTablesVersion);
    return CreateAll(kWorklistTablesVersion);
  }
  if (version < kWorklistTablesVersion) return CheckAndUpgrade(version, kWorklistTablesVersion);
  return true;
}
