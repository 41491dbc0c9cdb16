#pragma once
// The control panel's device as the program runs it: the simulated panel
// (the default on this host), the panel's own device node, or none; and the
// key thread that reads it into the physical key port.
#include <memory>

#include "zivudid/application/periapp/keyboard/HKeyDevice.h"
#include "zivudid/application/periapp/keyboard/HSimPanel.h"

class HPanelDevice {
 public:
  enum Kind { PANEL_SIMULATED, PANEL_DEVICE_NODE, PANEL_NONE };
  // "device" or "none"; anything else (and no setting) is the simulated panel.
  static Kind KindOf(const char* setting);

  explicit HPanelDevice(Kind kind);
  // Stops the key thread before the panel goes.
  ~HPanelDevice();
  HPanelDevice(const HPanelDevice&) = delete;
  HPanelDevice& operator=(const HPanelDevice&) = delete;

  HSimPanel* Simulated() const { return m_simulated.get(); }
  HKeyReadThread* KeyThread() const { return m_thread.get(); }

 private:
  class NoPanel : public HKeyDeviceSource {
   public:
    int OpenDevice() override { return -1; }
  };
  std::unique_ptr<HSimPanel> m_simulated;
  NoPanel m_none;
  std::unique_ptr<HKeyReadThread> m_thread;
};
