// The driver package ("DRD") through its registration, against a fake
// sysfs: an INF file for a present USB device installs, one for absent
// hardware fails with 36, and the unpacked files go in both cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UpdateElements.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/update/HDeviceInstall.h"
#include "zivudid/application/maintenance/update/HDriverUpdate.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

// A group is an empty element whose four bytes at offset 4 are overwritten with FF, then the body,
// then an empty element of the same tag that closes it.
std::string Group(uint32_t tag, const std::string& body) {
  std::string open = UpdateElement(tag, "");
  open.replace(4, 4, "\xFF\xFF\xFF\xFF");
  return open + body + UpdateElement(tag, "");
}

// Packed files as file groups numbered from 0xF0000000.
std::string DriverPackage(const std::vector<std::pair<std::string, std::string>>& files, uint32_t skipAt = 0xFFFFFFFFu) {
  std::string body;
  uint32_t n = 0xF0000000u;
  for (const auto& [name, content] : files) {
    // Leaves one number out: with skipAt 0xF0000001 two files get 0xF0000000 and 0xF0000002. The
    // default lies far above the numbers a small package reaches.
    if (n == skipAt) ++n;
    body += Group(n++, UpdateElement(0xE0000000u, name) + UpdateElement(0xE0000002u, content));
  }
  return UpdateElement(1, "DRD") + UpdateElement(4, "1.0") + Group(7, body);
}

// Only the hardware id differs between the tests; it stands behind the install section's name on
// the %Dev% line.
std::string Inf(const std::string& id) {
  return "; a comment\r\n[Version]\r\nClass=USB\r\n[Manufacturer]\r\n%Mfg%=Models,NTamd64\r\n\r\n"
         "[Models,NTamd64]\r\n%Dev% = Install, " + id + "\r\n[Install]\r\nCopyFiles=x\r\n";
}

class DriverPackages : public ::testing::Test {
 protected:
  DriverPackages() {
    // The file has to be there before Load reads it. It sends the unpacked files to C:\T7\UpdTmp,
    // the folder LeftFiles counts in.
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nUpdateTempDir=C:\\T7\\UpdTmp\\\n");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    RegisterUpdateTypes();
    const std::string device = root.Path() + "/sys/bus/usb/devices/1-2";
    std::filesystem::create_directories(device);
    // Lower-case hex with a line feed, while the INF text below says VID_1A2B in capitals: finding
    // the device has to bridge both.
    std::ofstream(device + "/idVendor") << "1a2b\n";
    std::ofstream(device + "/idProduct") << "3c4d\n";
    HDeviceInstall::SetSysfsRoot(root.Path() + "/sys");
  }
  ~DriverPackages() override {
    // The sysfs root is shared by the whole process; left as it was, it would point later tests
    // into a removed folder.
    HDeviceInstall::SetSysfsRoot("/sys");
    ClearUpdateSettingData();
    HComponentTable::Destroy();
    HEnvironmentConfig::Instance().Reset();
  }
  // A missing update and a refused check both give -1, so the 36 and 68 below come from the run
  // itself.
  int32_t Run(const std::string& package) {
    root.WriteFile("C:\\in\\drivers.DRD", package);
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(COMPONENT_DRD, "C:\\in\\drivers.DRD"));
    if (!u || u->Check() != 0) return -1;
    return u->Run();
  }
  // What is left of the unpacked files.
  size_t LeftFiles() {
    size_t n = 0;
    std::error_code ec;
    // With the error code a missing folder gives an empty walk, not an exception, so 0 means that
    // the folder is gone or holds no files. Folders left behind aren't counted.
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Host("C:\\T7\\UpdTmp"), ec))
      n += e.is_regular_file();
    return n;
  }
  TempRoot root;
};

TEST_F(DriverPackages, AnInfForAPresentDeviceInstallsAndOneForAbsentHardwareFails) {
  const std::string dll(5000, 'd');
  EXPECT_EQ(Run(DriverPackage({{"cam\\usb-cam 1.inf", Inf("USB\\VID_1A2B&PID_3C4D")}, {"cam\\cam.sys", dll}})), 0);
  EXPECT_EQ(LeftFiles(), 0u);
  EXPECT_EQ(Run(DriverPackage({{"other.inf", Inf("USB\\VID_9999&PID_0001")}})), 36);
  EXPECT_EQ(LeftFiles(), 0u);
  // No INF file at all, a name out of the folder as the last group, a gap
  // in the numbering before the only INF file: 68.
  EXPECT_EQ(Run(DriverPackage({{"cam.sys", dll}})), 68);
  // The INF file alone would install, yet the bad name behind it fails the whole package. From
  // C:\T7\UpdTmp the name would lead to C:\T7\x.dll, which is looked for below.
  EXPECT_EQ(Run(DriverPackage({{"a.inf", Inf("USB\\VID_1A2B&PID_3C4D")}, {"..\\x.dll", "x"}})), 68);
  // The INF file gets number 0xF0000002 behind the gap and isn't reached, so the result is the one
  // for a package without any.
  EXPECT_EQ(Run(DriverPackage({{"cam.sys", dll}, {"a.inf", Inf("USB\\VID_1A2B&PID_3C4D")}}, 0xF0000001u)), 68);
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\x.dll")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\T7\\x.dll")));
  EXPECT_EQ(LeftFiles(), 0u);
}

// The INF's id has to end where the device's id ends or where a separator such as & or # follows.
// PID_56789 begins with PID_5678 but goes on with a digit, so it is no match. Letter case doesn't
// count.
TEST(DeviceInstall, InfHardwareIdsMatchWholeIdsOrTheirStart) {
  const std::vector<std::string> inf{"USB\\VID_1234&PID_5678"};
  const struct {
    const char* device;
    bool match;
  } cases[] = {
      {"USB\\VID_1234&PID_5678&REV_0100", true},
      {"usb\\vid_1234&pid_5678", true},
      {"USB\\VID_1234&PID_56789", false},
      {"USB\\VID_1234&PID_5678#x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HDeviceInstall::MatchesInfHardwareId(inf, c.device), c.match) << c.device;
  std::vector<std::string> names{"cam\\usb-cam 1.inf"};
  NormalizePackedName(names[0]);
  // The dash and the space become underscores; the backslash between folder and file stays.
  EXPECT_EQ(names[0], "cam\\usb_cam_1.inf");
}

}  // namespace
