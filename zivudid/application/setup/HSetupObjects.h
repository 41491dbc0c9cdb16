#pragma once
// System setup's managers: login sessions and the WLAN monitor.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HFixedIdObject.h"
#include "zivudid/application/periapp/HWlanConnectionDlg.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/application/setup/HSessionManager.h"

// The WLAN status monitor: it makes the one WLAN manager when it is built
// (the manager's log watcher runs from then on; a join that waits shows the
// connection dialog meanwhile), keeps an icon on the system tool bar that
// tells how the scanner is joined, and keeps the probe link's type in step
// with the network it is joined to: a wireless probe's network is a
// wireless link (type 5 for "+...+" networks, else 2), none is no link.
enum WlanIconState : int32_t {
  WLAN_ICON_NONE = 0,
  WLAN_ICON_CONNECTED = 1,
  WLAN_ICON_DISCONNECTED = 2,
  WLAN_ICON_CONNECTING = 3,
  WLAN_ICON_RESTRICTED = 4,
};

class HWlanMonitor : public HFixedIdObject<384> {
 public:
  static constexpr int32_t kWlanFunction = 0x1100A;
  static constexpr int32_t kIconMail = 657;
  static constexpr int32_t kPressMail = 656;
  explicit HWlanMonitor(HObject* parent);
  ~HWlanMonitor() override;
  HWlanManager* Manager() { return m_manager.get(); }

  void EnableMonitoring() { m_enabled = true; }
  // Leaves interface 0's network, takes the icon away and stops refreshing.
  void Shutdown();
  void OnMail(HMessage& record) override;
  // The icon and the probe link from the manager's network list.
  void RefreshStatus();
  // Action 0 adds the button, 1 changes its picture, 2 removes it.
  bool UpdateIcon(int32_t action, int32_t state, const std::string& tooltip);
  // The picture of icon states 1 to 4; false (name untouched) for others.
  static bool GetIconName(std::string& name, int32_t state);
  void OnTick();
  void OnWlanNotification(HMessage& record);
  // The wireless probe's patient dialog over record (the current exam's),
  // its outcome handed to the imaging and the patient side; record and
  // info take what the dialog ended with. Answers the dialog's result.
  intptr_t OpenProbePatientDialog(HPatientRecord& record, HPatientInfoEx& info, bool editable);

  int32_t IconState() const { return m_iconState; }
  bool IconShown() const { return m_iconShown; }
  const std::string& Tooltip() const { return m_tooltip; }

 private:
  void NotOnAProbesNetwork(int32_t action);

  int32_t m_iconState = WLAN_ICON_NONE;
  bool m_iconShown = false;
  std::unique_ptr<HWlanManager> m_manager;
  bool m_enabled = false;
  std::string m_networkLabel, m_statusLabel, m_speedLabel;
  std::string m_tooltip;
  std::string m_picture;
  int32_t m_ticks = 1;
};
