#pragma once
// System setup's managers: login sessions and the WLAN monitor.
#include <memory>

#include "src/kernel/HFixedIdObject.h"
#include "zivudid/application/periapp/HWlanConnectionDlg.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/application/setup/HSessionManager.h"

// The monitor makes the one WLAN manager when it is built; the manager's
// log watcher runs from then on. A join that waits shows the connection
// dialog meanwhile.
class HWlanMonitor : public HFixedIdObject<384> {
 public:
  explicit HWlanMonitor(HObject* parent) : HFixedIdObject(parent), m_manager(std::make_unique<HWlanManager>()) {
    // The dialog stands on the system layer, as every modal dialog does.
    m_manager->SetWaitScreen([](HWlanManager&) {
      HWlanConnectionDlg dialog;
      return dialog.DoModal();
    });
  }
  HWlanManager* Manager() { return m_manager.get(); }

 private:
  std::unique_ptr<HWlanManager> m_manager;
};
