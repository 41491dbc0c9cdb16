#pragma once
// System setup's managers: login sessions and the WLAN monitor.
#include <memory>

#include "src/kernel/HFixedIdObject.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/application/setup/HSessionManager.h"

// The monitor makes the one WLAN manager when it is built; the manager's
// log watcher runs from then on.
class HWlanMonitor : public HFixedIdObject<384> {
 public:
  explicit HWlanMonitor(HObject* parent) : HFixedIdObject(parent), m_manager(std::make_unique<HWlanManager>()) {}
  HWlanManager* Manager() { return m_manager.get(); }

 private:
  std::unique_ptr<HWlanManager> m_manager;
};
