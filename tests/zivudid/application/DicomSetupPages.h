#pragma once
// Setup's DICOM pages while the user is on them, and the steps of a user
// who sets up the node, a server device and its services there by clicks
// and keys.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PcKeyboard.h"
#include "PointerClick.h"
#include "SetupRoad.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmLocalPresetDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPresetServerDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDlg.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

inline HDcmPresetServerDlg* DicomServerPage() { return dynamic_cast<HDcmPresetServerDlg*>(CurrentSetupPage); }
inline HDcmServicePresetGeneralTabPage* DicomServiceTab() {
  auto* page = dynamic_cast<HDcmServicePresetDlg*>(CurrentSetupPage);
  return page ? page->CurrentPage() : nullptr;
}

// A click on the control once it is there, then the keys typed into it.
inline void ClickThenType(std::vector<std::function<bool()>>& steps, std::function<HGraphObject*()> control,
                          std::string keys) {
  steps.push_back([control] {
    if (!control()) return false;
    SetupRoad::ClickCentre(control());
    return true;
  });
  steps.push_back([keys] {
    TypeOnPcKeyboard(keys);
    return true;
  });
}
// The TLS files a page's fields get, as system paths; an empty one is
// left alone.
struct TlsFiles {
  std::string ca, cert, key;
};
// On the local DICOM page: the node's AE title (the factory data leave
// it empty) and, when given, the listener's plain and TLS ports and its
// TLS files; Apply.
inline void SetUpLocalNodeSteps(std::vector<std::function<bool()>>& steps, uint16_t port = 0, uint16_t tlsPort = 0,
                                const TlsFiles& tls = {}) {
  using SetupRoad::ClickSetupEntry;
  const auto local = [] { return dynamic_cast<HDcmLocalPresetDlg*>(CurrentSetupPage); };
  steps.push_back([] { return ClickSetupEntry("DICOM Local Setting"); });
  ClickThenType(steps, [local] { return local() ? local()->AeTitle() : nullptr; },
                "\x01\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\bVETNODE");
  if (port) ClickThenType(steps, [local] { return local()->Port(); }, "\x01\b\b\b\b\b\b\b\b" + std::to_string(port));
  if (tlsPort) {
    ClickThenType(steps, [local] { return local()->TlsPort(); }, std::to_string(tlsPort));
    const std::pair<int32_t, std::string> files[] = {{HDcmLocalPresetDlg::kCaFile, tls.ca},
                                                     {HDcmLocalPresetDlg::kCertFile, tls.cert},
                                                     {HDcmLocalPresetDlg::kKeyFile, tls.key}};
    for (const auto& file : files) {
      const int32_t id = file.first;
      if (!file.second.empty()) ClickThenType(steps, [local, id] { return local()->TlsFile(id); }, file.second);
    }
  }
  steps.push_back([local] {
    SetupRoad::ClickCentre(local()->ApplyButton());
    return true;
  });
}
// The node's AE title, a server device `device` at 127.0.0.1 (with TLS
// and its files, when given) added on the server page, and the service
// page's tab of `kind` (the `page`th tab) shown.
inline void DeviceAndServiceTabSteps(std::vector<std::function<bool()>>& steps, const std::string& device,
                                     const TlsFiles* tls, int32_t kind, int32_t page) {
  using namespace SetupRoad;
  const auto servers = DicomServerPage;
  const auto tab = DicomServiceTab;
  SetUpLocalNodeSteps(steps);
  steps.push_back([] { return ClickSetupEntry("DICOM Server Setting"); });
  ClickThenType(steps, [=] { return servers() ? servers()->AddressEdit() : nullptr; }, "127.0.0.1");
  ClickThenType(steps, [=] { return servers()->NameEdit(); }, device);
  if (tls) {
    steps.push_back([=] {
      ClickCentre(servers()->TlsBox());
      return true;
    });
    const std::pair<int32_t, std::string> files[] = {{HDcmPresetServerDlg::kCaFile, tls->ca},
                                                     {HDcmPresetServerDlg::kCertFile, tls->cert},
                                                     {HDcmPresetServerDlg::kKeyFile, tls->key}};
    for (const auto& file : files) {
      const int32_t id = file.first;
      if (!file.second.empty()) ClickThenType(steps, [servers, id] { return servers()->TlsFile(id); }, file.second);
    }
  }
  steps.push_back([=] {
    ClickCentre(servers()->Button(HDcmPresetServerDlg::kAdd));
    return true;
  });
  steps.push_back([=] {
    ClickCentre(servers()->Button(HDcmPresetServerDlg::kApply));
    return true;
  });
  steps.push_back([] { return ClickSetupEntry("DICOM Service Setting"); });
  steps.push_back([=] {
    if (!tab()) return false;
    if (tab()->Kind() == kind) return true;
    ClickCentre(dynamic_cast<HDcmServicePresetDlg*>(CurrentSetupPage)->Pages()->GetEntry(page)->GetTab());
    return false;
  });
}
// A storage service as the storage tab sets it up: its AE title, port,
// and the rows chosen in its compression mode and ratio boxes (-1: the
// box left as the page shows it).
struct StorageService {
  std::string aet;
  uint16_t port;
  int32_t mode = -1, ratio = -1;
};
// The steps that add each of `services` on the storage tab shown, by
// clicks and keys, each once the last one is listed.
inline void StorageServiceSteps(std::vector<std::function<bool()>>& steps,
                                const std::vector<StorageService>& services) {
  using SetupRoad::ClickCentre;
  const auto tab = DicomServiceTab;
  const auto store = [] { return dynamic_cast<HDcmServicePresetStoreTabPage*>(DicomServiceTab()); };
  for (size_t i = 0; i < services.size(); ++i) {
    const StorageService& service = services[i];
    // The fields keep what the last service was added with.
    const std::string clear = "\x01" + std::string(16, '\b');
    // The page suggests the first service's name again: the next ones
    // are named by their titles.
    if (i > 0) ClickThenType(steps, [=] { return tab()->ServiceName(); }, "\x01" + std::string(40, '\b') + service.aet);
    ClickThenType(steps, [=] { return tab()->AeTitle(); }, clear + service.aet);
    ClickThenType(steps, [=] { return tab()->Port(); }, clear + std::to_string(service.port));
    const std::pair<HComboBox* (HDcmServicePresetStoreTabPage::*)() const, int32_t> choices[] = {
        {&HDcmServicePresetStoreTabPage::CompressionMode, service.mode},
        {&HDcmServicePresetStoreTabPage::CompressionRatio, service.ratio}};
    for (const auto& [box, row] : choices) {
      if (row < 0) continue;
      steps.push_back([=, box = box] {
        if (!(store()->*box)()->IsOwnEnabled()) return false;
        ClickOn((store()->*box)());
        return true;
      });
      steps.push_back([=, box = box, row = row] {
        HComboBox* combo = (store()->*box)();
        if (!combo->IsDropDownOpen()) return false;
        ClickOn(combo->GetDropDownList()->GetItemRect(row));
        return true;
      });
      steps.push_back([=, box = box, row = row] {
        return !(store()->*box)()->IsDropDownOpen() && (store()->*box)()->GetCurSel() == row;
      });
    }
    steps.push_back([=] {
      ClickCentre(tab()->Button(HDcmServicePresetGeneralTabPage::kAdd));
      return true;
    });
    steps.push_back([=] { return tab()->List()->GetItemCount() == static_cast<int32_t>(i + 1); });
  }
}
