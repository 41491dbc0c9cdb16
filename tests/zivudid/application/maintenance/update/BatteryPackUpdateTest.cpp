// The battery item of the maintenance menu: the first USB disk with the
// whole set of battery files hands its upgrade program to the application
// monitor; without one the user is told and nothing is sent.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../UsbStick.h"
#include "support/BoxRecorder.h"
#include "support/FakeAppMonitor.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

// Each case mounts its sticks and starts the update once. The set has to be whole on a single
// stick: in the fifth case the first stick lacks one file, so the second is chosen (index 1). File
// names match in any letter case, as the fourth case shows.
TEST(BatteryPackUpdate, TheFirstDiskWithTheWholeSetGoesToTheApplicationMonitor) {
  struct Case {
    std::vector<std::vector<const char*>> sticks;  // the files on each stick, in mount order
    int chosen;                                    // the stick handed over; -1 none
  } cases[] = {
      {{{"BatteryUpgrade.exe", "ArmBatteryUpgrade.HEX", "PowerControl.hex"}}, 0},
      {{{"BatteryUpgrade.exe", "ArmBatteryUpgrade.HEX"}}, -1},
      {{{"ArmBatteryUpgrade.HEX", "PowerControl.hex"}}, -1},
      {{{"batteryupgrade.exe", "armbatteryupgrade.hex", "powercontrol.HEX"}}, 0},
      {{{"BatteryUpgrade.exe", "PowerControl.hex"}, {"BatteryUpgrade.exe", "ArmBatteryUpgrade.HEX", "PowerControl.hex"}},
       1},
      {{}, -1},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    // Root, monitor and box recorder are new for each case, so messages and texts can't carry
    // over. Locals go in reverse order, the sticks before the root that holds their folders.
    TempRoot root;
    FakeAppMonitor monitor;
    BoxRecorder boxes;
    std::vector<std::unique_ptr<UsbStick>> sticks;
    std::vector<std::string> folders;
    for (size_t i = 0; i < c.sticks.size(); ++i) {
      folders.push_back(root.Path() + "/stick" + std::to_string(i));
      // The stick comes before its files: an ofstream creates no folder, so the folder has to
      // exist by the time the loop below writes into it.
      sticks.push_back(std::make_unique<UsbStick>(folders.back()));
      for (const char* file : c.sticks[i]) std::ofstream(folders.back() + "/" + file) << "x";
    }
    HBatteryUpdate update;
    EXPECT_EQ(update.Start(), c.chosen >= 0);
    const auto got = monitor.Take();
    if (c.chosen < 0) {
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(boxes.texts, std::vector<std::string>{"Not found complete battery update data in USB disk!"});
      continue;
    }
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(update.UpdateDisk(), std::string(1, sticks[c.chosen]->letter) + ":");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, APP_MONITOR_COPY_DATA);
    // The path is sent with one more byte at its end, which is cut off before the name is used.
    const std::string exe = got[0].data.substr(0, got[0].data.size() - 1);
    // Compares the files themselves and not the spelling of their paths. It takes entry 0 of the
    // chosen stick, so a case with a chosen stick must list the upgrade program first.
    EXPECT_TRUE(std::filesystem::equivalent(exe, folders[c.chosen] + "/" + c.sticks[c.chosen][0])) << exe;
    // The order matters: the path goes over first, then the request to run it.
    EXPECT_EQ(got[1].message, APP_MONITOR_RUN);
    EXPECT_EQ(got[1].first, 1u);
  }
}

TEST(BatteryPackUpdate, TheMaintenanceBatteryItemStartsIt) {
  TempRoot root;
  FakeAppMonitor monitor;
  UsbStick stick(root.Path() + "/stick");
  // The names come from the updater's own list, so this test follows a change of the set, while
  // the table above spells the names out.
  for (const char* file : HBatteryUpdate::kFiles) std::ofstream(root.Path() + "/stick/" + file) << "x";
  HMaintenance maintenance(nullptr);
  HObject menu;
  // The messages are taken right after this call, so the mail has to be handled before SendMail
  // returns.
  menu.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_UPDATE, 0, 0xF085);  // the "Battery" item
  const auto got = monitor.Take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].message, APP_MONITOR_RUN);
}
