#include "zivudid/component/dicom/dicomapp/src/HDicomStartup.h"

#include <cstdio>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

bool StartDicomLibrary(const char* configuredUidRoot) {
  MyDcmPALFactory::Install();
  if (configuredUidRoot && *configuredUidRoot && DcmUID::SetRoot(configuredUidRoot) && !DcmUID::IsPlaceholderRoot())
    return true;
  DcmUID::SetRoot(DcmUID::kPlaceholderRoot);
  // UIDs made under a root that is not the installation's own can clash
  // with anybody's: whoever reads the log must learn of it.
  char line[256];
  std::snprintf(line, sizeof(line),
                "DICOM UID root: %s%s; UIDs are made under the placeholder root %s until DICOM_UID_ROOT names "
                "the installation's registered root\n",
                configuredUidRoot && *configuredUidRoot ? "not a valid root: " : "not configured",
                configuredUidRoot && *configuredUidRoot ? configuredUidRoot : "", DcmUID::GetRoot().c_str());
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s", line);
  std::fputs(line, stderr);
  return false;
}
