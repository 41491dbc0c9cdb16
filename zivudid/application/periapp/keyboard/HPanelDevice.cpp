/*
 * Chooses the source of the panel's bytes and runs the key thread on it; the source is installed
 * before the thread starts.
 */
#include "zivudid/application/periapp/keyboard/HPanelDevice.h"

#include <cstring>

#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

HPanelDevice::Kind HPanelDevice::KindOf(const char* setting) {
  if (setting && std::strcmp(setting, "device") == 0) return PANEL_DEVICE_NODE;
  if (setting && std::strcmp(setting, "none") == 0) return PANEL_NONE;
  return PANEL_SIMULATED;
}

HPanelDevice::HPanelDevice(Kind kind) {
  if (kind == PANEL_SIMULATED) {
    m_simulated = std::make_unique<HSimPanel>();
    InstallKeyDeviceSource(m_simulated.get());
  } else if (kind == PANEL_NONE) {
    InstallKeyDeviceSource(&m_none);
  } else {
    InstallKeyDeviceSource(nullptr);
  }
  m_thread = std::make_unique<HKeyReadThread>(HPCKeyPhy::Instance());
  if (m_thread->Start()) SetKeyReadThread(m_thread.get());
}

HPanelDevice::~HPanelDevice() {
  // The published pointer is withdrawn before the thread is destroyed, and the simulated panel is
  // freed last because the installed source points to it.
  SetKeyReadThread(nullptr);
  m_thread.reset();
  InstallKeyDeviceSource(nullptr);
  m_simulated.reset();
}
