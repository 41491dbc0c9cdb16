// The SMBus device against the simulated monitor chip, module sensor and
// EEPROM: the conversions of the registers into volts, counts and degrees,
// the alert word and the masks, the chip's set-up and its bounded wait, and
// reads that stop at their first failed request.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"

namespace {

using Write = HSimSmbusBus::Write;

class SmbusDev : public ::testing::Test {
 protected:
  SmbusDev() {
    sim.Reset();
    dev.SetBus(&sim);
  }
  ~SmbusDev() override { dev.SetBus(nullptr); }
  void Set(uint8_t reg, uint8_t value) { sim.SetRegister(SMBUS_MONITOR_CHIP, reg, value); }
  HSmbusDev& dev = HSmbusDev::Instance();
  HSimSmbusBus& sim = dev.SimulatedBus();
};

TEST_F(SmbusDev, RegistersConvertIntoVoltsCountsAndDegrees) {
  // Rail 1 at 88 is 5.5 V; rail 8 subtracts 3.83 times rail 1.
  const uint8_t raw[8] = {88, 200, 100, 160, 100, 200, 190, 250};
  const uint8_t regs[8] = {0xa3, 0xa5, 0x8b, 0x90, 0x91, 0x92, 0x94, 0x95};
  for (int i = 0; i < 8; ++i) Set(regs[i], raw[i]);
  HSmbusVoltages v;
  ASSERT_TRUE(dev.GetVoltValue(&v));
  const float expected[8] = {5.5f, 12.5f, 1.573f, 1.0f, 0.94f, 3.44f, 1.482f,
                             static_cast<float>(250 * 4.984 * 0.0078 - 5.5 * 3.83)};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(v.rail[i], expected[i]) << "rail " << i + 1;

  // Limits: each rail's factor, rail 8 its own line.
  Set(0x7c, 0x58);
  Set(0x6d, 0x4b);
  Set(0x4c, 0xe1);
  Set(0x76, 0xae);
  HSmbusVoltLimits l;
  ASSERT_TRUE(dev.GetVoltLimitFloat(&l));
  EXPECT_FLOAT_EQ(l.high[0], 5.5f);
  EXPECT_FLOAT_EQ(l.low[0], static_cast<float>(0x4b * 0.0625));
  EXPECT_FLOAT_EQ(l.high[7], static_cast<float>(0xe1 * 0.037674 - 19.53));
  EXPECT_FLOAT_EQ(l.low[7], static_cast<float>(0xae * 0.037674 - 19.53));

  // Temperatures: the second register whole, the first's top bits quarters.
  const struct {
    uint8_t first, second;
    float celsius;
  } temps[] = {{0x40, 0x5a, 26.25f}, {0xc0, 0x40, 0.75f}, {0x3f, 0x00, -64.0f}, {0xff, 0xff, 191.75f}};
  for (const auto& t : temps) {
    Set(0x8c, t.first);
    Set(0x8d, t.second);
    HSmbusTemps out;
    ASSERT_TRUE(dev.GetTempValue(&out));
    EXPECT_FLOAT_EQ(out.celsius[1], t.celsius) << int(t.first) << "," << int(t.second);
  }
  Set(0x9e, 0x34);
  Set(0x9f, 0x12);
  HSmbusTachs tachs;
  ASSERT_TRUE(dev.GetTachValue(&tachs));
  EXPECT_EQ(tachs.count[2], 0x1234);
}

TEST_F(SmbusDev, AlarmsSetTheirAlertBitsAndKeepTheOthers) {
  const struct {
    uint8_t reg, bits;
    uint16_t alert;
  } cases[] = {{0xbd, 0x80, 0x8000}, {0xbd, 0x01, 0x0800}, {0xbb, 0x91, 0x000d}, {0xbc, 0xd8, 0x00f0},
               {0xb8, 0x1a, 0x0700}, {0xb8, 0x05, 0x0000}};
  for (const auto& c : cases) {
    sim.RaiseAlarm(c.reg, c.bits);
    EXPECT_TRUE(dev.AlertAsserted());
    uint16_t word = 0x0002;
    ASSERT_TRUE(dev.GetAlertInfo(&word));
    EXPECT_EQ(word, c.alert | 0x0002) << std::hex << int(c.reg) << " " << int(c.bits);
    // The chip clears its alarms as they are read.
    EXPECT_FALSE(dev.AlertAsserted());
  }
  EXPECT_FALSE(dev.GetAlertInfo(nullptr));
  EXPECT_EQ(dev.LastError(), "HSmbusDev::SMBus GetAlertInfo error");
}

TEST_F(SmbusDev, UnmaskingClearsOnlyTheGivenMaskBitsAndRewritesAllFour) {
  Set(0x30, 0xff);
  Set(0x32, 0x6c);
  Set(0x33, 0x23);
  Set(0x34, 0x32);
  sim.TakeWrites();
  ASSERT_TRUE(dev.UnMaskInterrupt(0x0200));
  EXPECT_EQ(sim.TakeWrites(), (std::vector<Write>{{0x58, 0x30, 0xf7}, {0x58, 0x32, 0x6c}, {0x58, 0x33, 0x23},
                                                  {0x58, 0x34, 0x32}}));
  ASSERT_TRUE(dev.UnMaskInterrupt(0x8801));
  EXPECT_EQ(sim.Register(0x58, 0x32), 0x6c & ~0x01);
  EXPECT_EQ(sim.Register(0x58, 0x34), 0x32 & ~0x81);
}

TEST_F(SmbusDev, TheSetUpMasksWritesTheLimitsAndWaitsForTheChipWithinABound) {
  ASSERT_TRUE(dev.InitAdt7462());
  const std::vector<Write> writes = sim.TakeWrites();
  ASSERT_EQ(writes.size(), 9u + 1 + 31 + 18);
  for (uint8_t i = 0; i < 9; ++i) EXPECT_EQ(writes[i], (Write{0x58, static_cast<uint8_t>(0x30 + i), 0xff}));
  EXPECT_EQ(writes[9], (Write{0x58, 0x14, 0x04}));
  EXPECT_EQ(writes[10], (Write{0x58, 0x10, 0x3e}));
  EXPECT_EQ(writes.back(), (Write{0x58, 0x01, 0x29}));
  EXPECT_EQ(sim.Register(0x58, 0x34), 0x32);
  EXPECT_EQ(sim.SetupsEnded(), 1);
  EXPECT_EQ(dev.SetupBlock()[0], 0x3e);

  // A chip whose set-up never completes fails it after a bounded wait and
  // the set-up bracket is still closed.
  sim.SetNeverReady(true);
  const int32_t before = sim.Requests();
  EXPECT_FALSE(dev.InitAdt7462());
  EXPECT_EQ(dev.LastError(), "HSmbusDev::SMBus InitAdt7462 error");
  EXPECT_EQ(sim.SetupsEnded(), 2);
  EXPECT_LE(sim.Requests() - before, 2 + 59 + HSmbusDev::kMaxReadyPolls);
}

TEST_F(SmbusDev, AReadStopsAtItsFirstFailedRequestAndLeavesItsOutputAsItWas) {
  const struct {
    int32_t failFrom;
    bool ok;
  } cases[] = {{1, false}, {4, false}, {6, false}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failFrom);
    HSmbusTemps t;
    t.celsius[0] = t.celsius[1] = t.celsius[2] = 99.0f;
    sim.FailFromRequest(c.failFrom);
    const int32_t before = sim.Requests();
    EXPECT_EQ(dev.GetTempValue(&t), c.ok);
    EXPECT_EQ(sim.Requests() - before, c.ok ? 6 : c.failFrom);
    if (!c.ok) {
      EXPECT_EQ(t.celsius[0], 99.0f);
      EXPECT_EQ(dev.LastError(), "HSmbusDev::SMBus GetTempValue error");
    }
    sim.FailFromRequest(0);
  }
  // Without a bus every operation fails at once.
  dev.SetBus(nullptr);
  HSmbusTemps t;
  EXPECT_FALSE(dev.GetTempValue(&t));
  uint8_t byte = 0;
  EXPECT_FALSE(dev.ReadEepromBytes(0, 1, &byte));
  EXPECT_FALSE(dev.InitAdt7462());
}

TEST_F(SmbusDev, TheModuleTemperaturesComeFromWhicheverSensorAnswersTheSecondLast) {
  HSmbusModuleTemps t;
  // Only the sensor at 0x4c: its board byte, and the core with its eighths and 16 more.
  ASSERT_TRUE(dev.GetMonitorTemp(&t));
  EXPECT_FLOAT_EQ(t.moduleBoard, 40.0f);
  EXPECT_FLOAT_EQ(t.cpuCore, 39.0f + 3 * 0.125f + 16);
  // Both there: 0x2e's half degrees are replaced by 0x4c's.
  sim.SetPresent(SMBUS_MODULE_SENSOR_A, true);
  sim.SetRegister(SMBUS_MODULE_SENSOR_A, 0x77, 0xd0);
  sim.SetRegister(SMBUS_MODULE_SENSOR_A, 0x26, 50);
  sim.SetRegister(SMBUS_MODULE_SENSOR_A, 0x27, 70);
  sim.SetRegister(SMBUS_MODULE_SENSOR_B, 0x01, 90);
  ASSERT_TRUE(dev.GetMonitorTemp(&t));
  EXPECT_FLOAT_EQ(t.cpuCore, 90.0f + 3 * 0.125f + 16);
  // Without 0x4c the read fails and keeps what it had.
  sim.SetPresent(SMBUS_MODULE_SENSOR_B, false);
  EXPECT_FALSE(dev.GetMonitorTemp(&t));
  EXPECT_FLOAT_EQ(t.cpuCore, 90.0f + 3 * 0.125f + 16);
  EXPECT_EQ(dev.LastError(), "HSmbusDev::SMBus GetMonitorTemp error");
}

TEST_F(SmbusDev, TheEepromGivesItsImageFromAnyOffset) {
  std::vector<uint8_t> image(HSimSmbusBus::kEepromSize, 0);
  ASSERT_TRUE(dev.ReadEepromBytes(0, HSimSmbusBus::kEepromSize, image.data()));
  EXPECT_TRUE(std::equal(image.begin(), image.end(), sim.Eeprom().begin()));
  EXPECT_EQ(std::string(image.begin(), image.begin() + 5), "LCDFW");
  uint8_t tail[4] = {1, 2, 3, 4};
  EXPECT_TRUE(dev.ReadEepromBytes(100, 0, tail));
  EXPECT_EQ(sim.EepromAddress(), 100);
  EXPECT_EQ(tail[0], 1);
  // Past the end the read fails with its line.
  EXPECT_FALSE(dev.ReadEepromBytes(HSimSmbusBus::kEepromSize - 2, 4, tail));
  EXPECT_EQ(tail[0], sim.Eeprom()[HSimSmbusBus::kEepromSize - 2]);
  EXPECT_EQ(dev.LastError(), "HSmbusDev::SMBus ReadEepromBytes error");
  EXPECT_FALSE(dev.ReadEepromBytes(0, 1, nullptr));
}

// A configured device that is no SMBus adapter (a plain file, a missing
// path) leaves the simulated chips in place of a bus whose every request
// would fail.
TEST_F(SmbusDev, ASettingThatNamesNoAdapterKeepsTheSimulatedChips) {
  TempRoot root;
  std::ofstream(root.Path() + "/not-an-adapter") << "plain bytes";
  for (const std::string& device :
       {root.Path() + "/not-an-adapter", root.Path() + "/missing", std::string("/dev/null")}) {
    SCOPED_TRACE(device);
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nSMBUS_DEVICE=" + device + "\n");
    ASSERT_TRUE(HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini"));
    HEnvironmentConfig::Instance().Load();
    ASSERT_STREQ(HEnvironmentConfig::Instance().GetValue("SMBUS_DEVICE"), device.c_str());
    dev.Close();
    ASSERT_TRUE(dev.Open());
    EXPECT_EQ(dev.GetBus(), &sim);
    HSmbusTemps t;
    EXPECT_TRUE(dev.GetTempValue(&t));
  }
  HEnvironmentConfig::Instance().Reset();
}

}  // namespace
