#include "zivudid/application/periapp/wlan/HWlanManager.h"

#include <algorithm>
#include <filesystem>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/Print/localprint/HHostProgram.h"

std::vector<std::string> HNmcliWlanClient::ListInterfaces() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(m_sysNet, ec)) {
    std::error_code wec;
    if (std::filesystem::is_directory(entry.path() / "wireless", wec)) names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool HNmcliWlanClient::DisconnectInterface(const std::string& name) {
  return RunHostProgram({"nmcli", "device", "disconnect", name}).status == 0;
}

bool HNmcliWlanClient::DeleteProfile(const std::string& ssid) {
  return RunHostProgram({"nmcli", "connection", "delete", "id", ssid}).status == 0;
}

namespace {
// The host's network interfaces; the setting "WlanInterfaceFolder" names
// another folder of the same form.
std::unique_ptr<HWlanClient> HostWlanClient() {
  const char* folder = HEnvironmentConfig::Instance().GetValue("WlanInterfaceFolder");
  return std::make_unique<HNmcliWlanClient>(folder && *folder ? folder : "/sys/class/net");
}
}  // namespace

HWlanManager::HWlanManager(std::unique_ptr<HWlanClient> client, std::unique_ptr<HWlanLogWatcher> watcher)
    : m_client(client ? std::move(client) : HostWlanClient()),
      m_watcher(watcher ? std::move(watcher) : std::make_unique<HWlanLogWatcher>(this)) {
  SubscribeMail(WLAN_EVENT_MAIL, ANY_SENDER);
  if (!m_watcher->Start()) HLogFormat(HLogLevel::Warning, "WLAN event-log watcher not started");
}

HWlanManager::~HWlanManager() {
  UnsubscribeAllMails();
  // The watcher's thread ends here, before anything it was given goes.
  m_watcher.reset();
}

void HWlanManager::OnMail(HMessage& record) {
  if (record.mailId == WLAN_EVENT_MAIL) OnWlanMail(record);
}

void HWlanManager::OnWlanMail(HMessage& record) {
  if (record.data == WLAN_CODE_LOG_REFUSED || record.data == WLAN_CODE_LOG_LOST) (void)Disconnect(0);
}

int32_t HWlanManager::Disconnect(uint32_t interfaceIndex) {
  std::vector<std::string> names = m_client->ListInterfaces();
  if (interfaceIndex >= names.size()) return -1;
  if (!m_client->DisconnectInterface(names[interfaceIndex])) return -11;
  // A network joined through a profile of the manager's own leaves no
  // profile behind.
  if (!m_lastJoinedSsid.empty()) (void)m_client->DeleteProfile(m_lastJoinedSsid);
  return 0;
}
