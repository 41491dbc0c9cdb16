#pragma once
// Setup's DICOM server page and the service page's open tab, while the user
// is on them.
#include "SetupRoad.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPresetServerDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDlg.h"

inline HDcmPresetServerDlg* DicomServerPage() { return dynamic_cast<HDcmPresetServerDlg*>(CurrentSetupPage); }
inline HDcmServicePresetGeneralTabPage* DicomServiceTab() {
  auto* page = dynamic_cast<HDcmServicePresetDlg*>(CurrentSetupPage);
  return page ? page->CurrentPage() : nullptr;
}
