#pragma once
// The scanner's wireless LAN side as far as this build drives it: the
// manager takes the WLAN event mails (658) and, for the events its log
// watcher reports (a link lost or refused), leaves the network on the
// first wireless interface and forgets the profile it made itself for it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/wlan/HWlanLogWatcher.h"

// How the host's wireless client is asked.
class HWlanClient {
 public:
  virtual ~HWlanClient() = default;
  // The wireless interfaces, in the host's order.
  virtual std::vector<std::string> ListInterfaces() = 0;
  virtual bool DisconnectInterface(const std::string& name) = 0;
  virtual bool DeleteProfile(const std::string& ssid) = 0;
};

// The host's interfaces with a wireless part (/sys/class/net/*/wireless),
// asked through nmcli run from an argument vector.
class HNmcliWlanClient : public HWlanClient {
 public:
  explicit HNmcliWlanClient(std::string sysNet = "/sys/class/net") : m_sysNet(std::move(sysNet)) {}
  std::vector<std::string> ListInterfaces() override;
  bool DisconnectInterface(const std::string& name) override;
  bool DeleteProfile(const std::string& ssid) override;

 private:
  std::string m_sysNet;
};

class HWlanManager : public HObject {
 public:
  // Without a client: the host's (its interfaces in the folder the setting
  // "WlanInterfaceFolder" names, else /sys/class/net). The watcher is made
  // and started here.
  explicit HWlanManager(std::unique_ptr<HWlanClient> client = {},
                        std::unique_ptr<HWlanLogWatcher> watcher = {});
  ~HWlanManager() override;
  void OnMail(HMessage& record) override;
  void OnWlanMail(HMessage& record);

  // 0 done; -1 no such interface; -11 the client refused.
  int32_t Disconnect(uint32_t interfaceIndex);
  // Remembered by a connection through a profile of the manager's own.
  void SetLastJoinedSsid(const std::string& ssid) { m_lastJoinedSsid = ssid.substr(0, 32); }
  const std::string& LastJoinedSsid() const { return m_lastJoinedSsid; }
  HWlanLogWatcher* Watcher() { return m_watcher.get(); }

 private:
  std::unique_ptr<HWlanClient> m_client;
  std::unique_ptr<HWlanLogWatcher> m_watcher;
  std::string m_lastJoinedSsid;
};
