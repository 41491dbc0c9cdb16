// The WLAN monitor the platform starts watches the system journal the
// configuration names: a lost-link event written to it a moment ago makes
// the manager leave the network on the host's wireless interface (nmcli,
// here a recording stand-in on PATH) on its worker thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "support/AppMailQueue.h"
#include "support/StandInProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/periapp/wlan/NmcliStandIn.h"
#include "zivudid/application/setup/HSetupObjects.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {
class WlanRoot : public HObject {
 public:
  WlanRoot() : HObject(nullptr, 7002) {}
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The platform of the program over a configuration of the test's own, with
// the application queue its workers post into.
class WlanRoad : public ::testing::Test {
 protected:
  // An earlier program of the process may have left its USB probe's link.
  WlanRoad() {
    ResetObjectIds();
    HProbeLink::GetInstance().SetLinkType(0);
  }
  ~WlanRoad() override {
    top.reset();
    // The link a joined probe's network made outlives the platform.
    HProbeLink::GetInstance().SetLinkType(0);
    queue.reset();
    HEnvironmentConfig::Instance().Reset();
    ResetObjectIds();
  }
  void Start(const std::string& config) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\n" + config);
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    queue = std::make_unique<AppMailQueue>();
    top = std::make_unique<WlanRoot>();
    new HZivudidPlatform(top.get());
  }
  // Each queued WLAN event published as the loop does, up to the state.
  bool PumpUntil(HWlanManager& manager, int32_t state) {
    HMessage mail;
    while (manager.State() != state && queue->Next(MAIL_WLAN_STATE, mail, 500))
      sender.PublishMail(mail.mailId, mail.param, mail.data);
    return manager.State() == state;
  }
  // The loop's ticks: the first makes the monitor, the 50th the manager
  // hears finds the adapter and scans. Null when no active manager is there.
  HWlanManager* TickUntilScanning() {
    for (int32_t i = 0; i <= 50; ++i) sender.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
    auto* monitor = dynamic_cast<HWlanMonitor*>(FindObjectById(HWlanMonitor::kId));
    return monitor && monitor->Manager()->IsActive() ? monitor->Manager() : nullptr;
  }
  TempRoot root;
  std::unique_ptr<AppMailQueue> queue;
  std::unique_ptr<WlanRoot> top;
  HObject sender;
};
using WlanLogRoad = WlanRoad;
using WlanSimRoad = WlanRoad;
using WlanHostRoad = WlanRoad;
}  // namespace

TEST_F(WlanLogRoad, ALostLinkEventThreeSecondsOldLeavesTheWirelessNetwork) {
  const std::string journal = root.Path() + "/system.log", net = root.Path() + "/net", bin = root.Path() + "/bin",
                    calls = root.Path() + "/nmcli.txt";
  std::filesystem::create_directories(net + "/eth0");
  std::filesystem::create_directories(net + "/wlan0/wireless");
  StandInPrograms programs(bin);
  programs.Write("nmcli", "printf '%s\\n' \"$*\" >> '" + calls + "'\n");
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // Old records: judged once at start and too old to count.
  std::ofstream(journal) << "41 " << now - 600 << " 1007\n";
  Start("SystemEventLogFile=" + journal + "\nWlanInterfaceFolder=" + net + "\n");
  // The first WLAN notice makes the monitor and its manager; the manager
  // hears the next one.
  sender.PublishMail(MAIL_WLAN_STATE, 0, 9);
  auto* monitor = dynamic_cast<HWlanMonitor*>(FindObjectById(HWlanMonitor::kId));
  ASSERT_NE(monitor, nullptr);
  sender.PublishMail(MAIL_WLAN_STATE, 0, 9);  // the adapter arrived
  EXPECT_TRUE(monitor->Manager()->IsActive());
  EXPECT_EQ(monitor->Manager()->InterfaceCount(), 1u);
  ASSERT_TRUE(monitor->Manager()->Watcher()->HasLog());

  std::ofstream(journal, std::ios::app) << "42 " << now - 3 << " 1007 link lost\n";
  HMessage mail;
  ASSERT_TRUE(queue->Next(MAIL_WLAN_STATE, mail, 1000));
  EXPECT_EQ(mail.data, WLAN_CODE_LOG_LOST);
  // What the loop does with a queued record: published by its mail id.
  sender.PublishMail(mail.mailId, mail.param, mail.data);
  // The manager's worker leaves the network and reports it (0), after the
  // service's own notice of the leave (11).
  std::vector<intptr_t> reports;
  while (reports.empty() || reports.back() != 0) {
    ASSERT_TRUE(queue->Next(MAIL_WLAN_STATE, mail, 1000));
    reports.push_back(mail.data);
    sender.PublishMail(mail.mailId, mail.param, mail.data);
  }
  EXPECT_EQ(reports, (std::vector<intptr_t>{11, 0}));
  const std::string called = ReadAll(calls);
  EXPECT_NE(called.find("device disconnect wlan0\n"), std::string::npos) << called;
  EXPECT_EQ(called.find("connection up"), std::string::npos) << called;
  EXPECT_EQ(monitor->Manager()->State(), WLAN_STATE_DISCONNECTED);
  EXPECT_EQ(queue->Count(MAIL_WLAN_STATE), 0);
}

TEST_F(WlanSimRoad, WithoutAnAdapterTheProgramScansAndJoinsTheSimulatedProbeNetwork) {
  Start("WlanSimulated=1\nSystemEventLogFile=" + root.Path() + "/none.log\n");
  HWlanManager* found = TickUntilScanning();
  ASSERT_NE(found, nullptr);
  HWlanManager& manager = *found;
  ASSERT_TRUE(PumpUntil(manager, WLAN_STATE_SCANNED));
  ASSERT_EQ(manager.AvailableNetworks().size(), 1u);
  EXPECT_EQ(manager.AvailableNetworks()[0].ssid, "VETP01-SIM");
  EXPECT_EQ(ClassifyProbeSsid(manager.AvailableNetworks()[0].ssid), 1);
  manager.JoinWorkers();
  // Leaving standby starts the automatic join of the best open network.
  sender.PublishMail(POWER_MAIL_SAVE_STATE, 0, 0);
  ASSERT_TRUE(PumpUntil(manager, WLAN_STATE_CONNECTED));
  HWlanAvailableNetworkData joined;
  ASSERT_TRUE(GetConnectedNetwork(&joined));
  EXPECT_EQ(joined.ssid, "VETP01-SIM");
  EXPECT_EQ(joined.ipAddress, "192.168.50.20");
  manager.JoinWorkers();
  // The monitor heard the manager's notices: the icon says joined to a
  // probe's network, and the link is that family's wireless link.
  auto* monitor = dynamic_cast<HWlanMonitor*>(FindObjectById(HWlanMonitor::kId));
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->IconState(), WLAN_ICON_CONNECTED);
  EXPECT_EQ(monitor->Tooltip(), "Wirless network:VETP01-SIM\nConnection status:Connected\nLink speed:54M");
  EXPECT_EQ(HProbeLink::GetInstance().GetLinkType(), 2);
  // The power-off's mail leaves the probe's network; the icon and the link
  // follow the manager's notice.
  sender.PublishMail(POWER_MAIL_OFF, 0, 0);
  ASSERT_TRUE(PumpUntil(manager, WLAN_STATE_DISCONNECTED));
  manager.JoinWorkers();
  EXPECT_EQ(monitor->IconState(), WLAN_ICON_DISCONNECTED);
  EXPECT_EQ(HProbeLink::GetInstance().GetLinkType(), 0);
}

TEST_F(WlanHostRoad, WithAnAdapterTheProgramScansAndJoinsThroughTheHostsNetworkManager) {
  const std::string dir = root.Path() + "/host";
  WriteNmcliWorld(dir);
  StandInPrograms programs(dir + "/bin");
  programs.Write("nmcli", StandInScript(dir));
  Start("WlanInterfaceFolder=" + dir + "/net\nSystemEventLogFile=" + root.Path() + "/none.log\n");
  HWlanManager* found = TickUntilScanning();
  ASSERT_NE(found, nullptr);
  HWlanManager& manager = *found;
  ASSERT_TRUE(PumpUntil(manager, WLAN_STATE_SCANNED));
  std::vector<std::string> seen;
  for (const auto& e : manager.AvailableNetworks()) seen.push_back(e.ssid);
  EXPECT_EQ(seen, (std::vector<std::string>{"Clinic:5G", "VETP02-0042", "Staff", "Old-WEP", "Field", "Legacy"}))
      << "the link first, then by signal";
  manager.JoinWorkers();
  // Leaving standby: the automatic join takes the host's stored profile.
  sender.PublishMail(POWER_MAIL_SAVE_STATE, 0, 0);
  ASSERT_TRUE(PumpUntil(manager, WLAN_STATE_CONNECTED));
  manager.JoinWorkers();
  HWlanAvailableNetworkData joined;
  ASSERT_TRUE(GetConnectedNetwork(&joined));
  EXPECT_EQ(joined.ipAddress, "192.168.50.20");
  EXPECT_NE(ReadAll(dir + "/calls").find("-w 30 connection up id Clinic:5G ifname wlan0\n"), std::string::npos);
  // The probe's open network became a profile second in the host's join
  // order, behind the stored one.
  EXPECT_EQ(ReadAll(dir + "/priority.Clinic:5G"), "1");
}
