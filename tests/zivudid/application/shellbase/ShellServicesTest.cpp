#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempRoot.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/application/shellbase/HProfileValues.h"

namespace {

const char* kIni = "D:\\T7\\USERDATA\\Values.ini";

class ProfileValues : public ::testing::Test {
 protected:
  void SetUp() override {
    root.WriteFile(kIni, "[S]\r\nmixed=12abc\r\nword=abc\r\nempty=\r\nhuge=99999999999\r\nneg=-4.25\r\n");
  }
  TempRoot root;
};

}  // namespace

TEST_F(ProfileValues, ReadTheLeadingNumberOrTheDefault) {
  EXPECT_EQ(ReadProfileInt("S", "mixed", 5, kIni), 12);
  EXPECT_EQ(ReadProfileInt("S", "word", 5, kIni), 0) << "a text without a number is 0, not the default";
  EXPECT_EQ(ReadProfileInt("S", "missing", 5, kIni), 5);
  EXPECT_EQ(ReadProfileInt("S", "huge", 5, kIni), 2147483647);
  EXPECT_FLOAT_EQ(ReadProfileFloat("S", "empty", 1.5f, kIni), 1.5f) << "present but empty";
  EXPECT_FLOAT_EQ(ReadProfileFloat("S", "neg", 0, kIni), -4.25f);
  EXPECT_FLOAT_EQ(ReadProfileFloat("S", "neg", 0, "D:\\T7\\none.ini"), 0.0f);
}

TEST_F(ProfileValues, WriteInTheirFixedFormats) {
  ASSERT_TRUE(WriteProfileFloat("S", "f", 2.5f, kIni));
  ASSERT_TRUE(WriteProfileInt("S", "i", -7, kIni));
  const std::string text = root.ReadFile(kIni);
  EXPECT_NE(text.find("f=2.500000\r\n"), std::string::npos);
  EXPECT_NE(text.find("i=-7\r\n"), std::string::npos);
}

TEST(DeviceInterfaces, ClassWithoutDevicesGivesAnEmptySetAndTheEndOfTheList) {
  HDeviceInterfaceTable::Instance().Clear();
  HGuid cls;
  ASSERT_TRUE(HGuid::Parse("{452c0200-2cf9-4d90-b2aa-2792941e1060}", cls));
  int32_t error = -1;
  HDeviceInfoSet set(cls, &error);
  EXPECT_EQ(error, kDeviceErrorNone);
  EXPECT_TRUE(set.IsValid());
  HDeviceInterfacePath path(set, 0, &error);
  EXPECT_EQ(error, kDeviceErrorNoMoreItems);
  EXPECT_EQ(path.GetPath(), nullptr);
}

TEST(DeviceInterfaces, EnteredDevicesAreFoundByTheirClassInOrder) {
  HDeviceInterfaceTable& table = HDeviceInterfaceTable::Instance();
  table.Clear();
  HGuid a, b;
  ASSERT_TRUE(HGuid::Parse("4e264f78-ae04-4880-a1e4-7b80a7480ef4", a));
  ASSERT_TRUE(HGuid::Parse("{898EFCAD-1921-4853-87E1-27F5FA77FB27}", b));
  EXPECT_EQ(a.ToString(), "{4E264F78-AE04-4880-A1E4-7B80A7480EF4}");
  HGuid bad;
  for (const char* text : {"", "{4e264f78-ae04-4880-a1e4-7b80a7480ef}", "4e264f78xae04-4880-a1e4-7b80a7480ef4",
                           "{4e264f78-ae04-4880-a1e4-7b80a7480eg4}"})
    EXPECT_FALSE(HGuid::Parse(text, bad)) << text;
  table.Add({a, "/dev/first", "one", 0});
  table.Add({b, "/dev/other", "other", 0});
  table.Add({a, "/dev/second", "two", 0});
  table.Add({a, "/dev/first", "one again", 0});  // the same path: replaced
  int32_t error = -1;
  HDeviceInfoSet set(a, &error);
  ASSERT_EQ(error, kDeviceErrorNone);
  std::vector<std::string> paths;
  for (int32_t i = 0;; ++i) {
    HDeviceInterfacePath p(set, i, &error);
    if (error != kDeviceErrorNone) {
      EXPECT_EQ(error, kDeviceErrorNoMoreItems);
      break;
    }
    paths.push_back(p.GetPath());
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/dev/first", "/dev/second"}));
  EXPECT_EQ(set.Devices()[0].description, "one again");
  HDeviceInterfacePath negative(set, -1, &error);
  EXPECT_EQ(error, kDeviceErrorNoMoreItems);
  table.Remove(a, "/dev/first");
  HDeviceInfoSet after(a, &error);
  ASSERT_EQ(after.Devices().size(), 1u);
  table.Clear();
}

TEST(DeviceInterfaces, SerialPortsComeFromSysfsWithTheirInterfaceText) {
  namespace fs = std::filesystem;
  TempRoot root;
  const std::string tty = root.Path() + "/sys/class/tty";
  fs::create_directories(tty + "/ttyUSB0/device");
  std::ofstream(tty + "/ttyUSB0/device/interface") << "4D Board Serial Port\n";
  fs::create_directories(tty + "/ttyACM1/device");
  std::ofstream(tty + "/ttyACM1/product") << "Ecg Manager Serial Port\n";
  fs::create_directories(tty + "/tty5");  // a console: no device behind it
  HDeviceInterfaceTable& table = HDeviceInterfaceTable::Instance();
  table.Clear();
  table.SetSysfsRoot(root.Path() + "/sys");
  table.Add({kPortsClass, "/dev/pts/9", "Power Manager Serial Port", 4});
  int32_t error = -1;
  HDeviceInfoSet set(kPortsClass, &error);
  table.SetSysfsRoot("/sys");
  table.Clear();
  ASSERT_EQ(set.Devices().size(), 3u);
  EXPECT_EQ(set.Devices()[0].path, "/dev/pts/9");
  EXPECT_EQ(set.Devices()[1].path, "/dev/ttyACM1");
  EXPECT_EQ(set.Devices()[1].description, "Ecg Manager Serial Port");
  EXPECT_EQ(set.Devices()[1].portNumber, 5);
  EXPECT_EQ(set.Devices()[2].path, "/dev/ttyUSB0");
  EXPECT_EQ(set.Devices()[2].description, "4D Board Serial Port");
  EXPECT_EQ(set.Devices()[2].portNumber, 6);
}
