// The maintenance side in the running program: the hardware version the
// maintenance page shows is the simulated probe's register 18; while the
// maintenance page is open Shift+F8 shows the maintenance menu, and after
// it closes the key does nothing; the About page of the shipped drive lists
// the shipped data packages' versions and their digest.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "AppFixture.h"
#include "support/VersionCodeReference.h"
#include "zivudid/application/maintenance/HInMaintenancePanel.h"
#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

class MaintenanceKeys : public AppFixture {
 protected:
  static HMaintenance* Maintenance() { return dynamic_cast<HMaintenance*>(FindObjectById(HMaintenance::kId)); }
  void ShiftF8() {
    WindowInputCapture().KeyDown(SDLK_F8, 1, false, false);
    Pump();
  }
};

TEST_F(MaintenanceKeys, TheHardwareVersionIsTheProbesRegister18HalvesSwapped) {
  ASSERT_TRUE(HBackboneDev::Instance().WriteCtrlReg(0, 18, 0x12345678));
  EXPECT_EQ(HardwareVersionText(), "56781234");
}

TEST_F(MaintenanceKeys, ShiftF8ShowsTheMenuOnlyWhileTheMaintenancePageIsOpen) {
  HMaintenance* maintenance = Maintenance();
  ASSERT_NE(maintenance, nullptr);
  ShiftF8();
  EXPECT_EQ(maintenance->GetMenuSpec(), nullptr);
  HObject sender;
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  ShiftF8();
  ASSERT_TRUE(Eventually([&] { return maintenance->GetMenuSpec() != nullptr; }, 5));
  // Nobody is logged in: six rows.
  EXPECT_EQ(maintenance->GetMenuSpec()->GetChildCount(), 6);
  std::map<int32_t, int32_t> path;
  EXPECT_GE(maintenance->GetMenuSpec()->FindFunctionPath(path, 0xC073), 0) << "User Test";
  EXPECT_LT(maintenance->GetMenuSpec()->FindFunctionPath(path, 0xC071), 0) << "Manufactory Test needs its right";
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
}

class ShippedAbout : public AppFixture {
 protected:
  ShippedAbout() : AppFixture(&WithShippedDriveC) {}
};

TEST_F(ShippedAbout, TheAboutLinesNameTheProductAndTheShippedPackagesWithTheirDigest) {
  HSysAboutPage page;
  std::map<std::string, std::string> lines;
  std::vector<std::string> titles;
  for (const _SYS_VER_INFO_DATA& line : page.Lines()) {
    lines[line.title] = line.value;
    titles.push_back(line.title);
  }
  EXPECT_EQ(lines["Product"], "M5");
  EXPECT_EQ(lines["Product Logo"], "On");
  const std::vector<std::string> packages = {"Image Data Version", "Fpga Data Version", "Video Data Version",
                                             "Gui Data Version",   "App Data Version",  "Exe Data Version",
                                             "PreSet Data Version"};
  ASSERT_EQ(titles.size(), 7 + packages.size());
  EXPECT_EQ(std::vector<std::string>(titles.begin() + 7, titles.end()), packages);
  EXPECT_EQ(lines["Image Data Version"], "IMG-V2.3.30.1");
  // The digest an outside reader makes of the same texts: the software, the
  // packages but the preset's numbers only, then the FPGA sets of a board
  // without a set of its own.
  std::string source = "V2.3.30";
  for (const char* code : {"IMG", "FPGA", "VIDEO", "GUI", "APP", "EXE"}) source += std::string(code) + "-V2.3.30.1";
  source += "2.3.30.1";
  EXPECT_EQ(lines["System Version"], ReferenceVersionCode(source));
}

}  // namespace
