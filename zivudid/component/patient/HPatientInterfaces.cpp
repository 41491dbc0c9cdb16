#include "zivudid/component/patient/HPatientInterfaces.h"

#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
HPatientManagerInterface g_defaultFace;
HPatientManagerInterface* g_face = nullptr;
HDicomAppInterface g_defaultDicom;
HDicomAppInterface* g_dicom = nullptr;
HPatientFileHandlerInterface g_defaultHandler;
HPatientFileHandlerInterface* g_handler = nullptr;
}  // namespace

bool HPatientManagerInterface::GetDriveSpace(const char* drive, uint32_t& totalKb, uint32_t& availableKb) {
  return ::GetDriveSpace(drive, totalKb, availableKb);
}

HPatientManagerInterface& GetPatientManagerInterface() { return g_face ? *g_face : g_defaultFace; }
void SetPatientManagerInterface(HPatientManagerInterface* face) { g_face = face; }

bool HDicomAppInterface::SendFileToDefaults(int32_t kind, const HPatientQueryRecord& files,
                                            HInfoHandlerStrategy* reporter, bool* noServer) {
  std::vector<std::string> servers;
  GetDefaultServers(kind, servers);
  if (noServer) *noServer = servers.empty();
  if (!servers.empty()) return SendFilesToServers(kind, files, servers);
  if (reporter) reporter->ShowError(Translate(kNoDefaultServer));
  return false;
}

HDicomAppInterface* HDicomAppInterface::GetInstance() { return g_dicom ? g_dicom : &g_defaultDicom; }
void HDicomAppInterface::SetInstance(HDicomAppInterface* instance) { g_dicom = instance; }

HPatientFileHandlerInterface& GetPatientFileHandler() { return g_handler ? *g_handler : g_defaultHandler; }
void SetPatientFileHandler(HPatientFileHandlerInterface* handler) { g_handler = handler; }
