#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zivudid/application/periapp/wlan/HWlanManager.h"

namespace {
class RecordingClient : public HWlanClient {
 public:
  explicit RecordingClient(std::vector<std::string>& calls, std::vector<std::string> names = {"wlan0", "wlan1"})
      : m_calls(calls), m_names(std::move(names)) {}
  std::vector<std::string> ListInterfaces() override { return m_names; }
  bool DisconnectInterface(const std::string& name) override {
    m_calls.push_back("disconnect " + name);
    return name != "refuses";
  }
  bool DeleteProfile(const std::string& ssid) override {
    m_calls.push_back("delete " + ssid);
    return true;
  }

 private:
  std::vector<std::string>& m_calls;
  std::vector<std::string> m_names;
};

std::unique_ptr<HWlanLogWatcher> NoLogWatcher() {
  return std::make_unique<HWlanLogWatcher>(nullptr, [](const char*) { return std::unique_ptr<HEventLog>(); });
}
}  // namespace

TEST(WlanManager, TheLogEventsLeaveTheFirstInterfaceAndItsOwnProfile) {
  struct Case {
    intptr_t code;
    const char* ssid;
    std::vector<std::string> calls;
  } cases[] = {
      {WLAN_CODE_LOG_LOST, "Probe-7F", {"disconnect wlan0", "delete Probe-7F"}},
      {WLAN_CODE_LOG_REFUSED, "", {"disconnect wlan0"}},
      {3, "Probe-7F", {}},
      {9, "Probe-7F", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    HWlanManager manager(std::make_unique<RecordingClient>(calls), NoLogWatcher());
    manager.SetLastJoinedSsid(c.ssid);
    HObject sender;
    sender.PublishMail(WLAN_EVENT_MAIL, 0, c.code);
    EXPECT_EQ(calls, c.calls) << c.code;
  }
}

TEST(WlanManager, DisconnectAnswersForAMissingOrRefusingInterface) {
  std::vector<std::string> calls;
  HWlanManager manager(std::make_unique<RecordingClient>(calls, std::vector<std::string>{"refuses"}), NoLogWatcher());
  EXPECT_EQ(manager.Disconnect(1), -1);
  EXPECT_EQ(manager.Disconnect(0), -11);
  EXPECT_EQ(calls, (std::vector<std::string>{"disconnect refuses"}));
}

TEST(WlanManager, TheHostsWirelessInterfacesAreThoseWithAWirelessPart) {
  const std::filesystem::path net = std::filesystem::path(::testing::TempDir()) / "wlan-sysnet";
  std::filesystem::remove_all(net);
  for (const char* d : {"wlp2s0/wireless", "eth0", "lo", "wlan0/wireless"}) std::filesystem::create_directories(net / d);
  EXPECT_EQ(HNmcliWlanClient(net.string()).ListInterfaces(), (std::vector<std::string>{"wlan0", "wlp2s0"}));
  EXPECT_TRUE(HNmcliWlanClient((net / "none").string()).ListInterfaces().empty());
}
