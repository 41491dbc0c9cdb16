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
  return CheckFileVersion(kWorklistTablesVersion, WorkListPatientInfo);
}
