// The board monitor and the SMBus sensor chip on the program's clock: the
// chip is set up when the monitor starts, every five seconds its alarms
// become the fan, supply and temperature warnings (each once) and the
// module's temperatures are read until they fail or call for the shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/BoxTexts.h"
#include "support/FakeClock.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

bool TracedLine(const std::string& text) {
  const std::vector<std::string> lines = PowerTraceLines();
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class BoardSensors : public ::testing::Test {
 protected:
  BoardSensors() {
    ResetObjectIds();
    InstallCommonTimer(&timers);
    InitTimers();
    InitInterrupts();
    ClearPowerTrace();
    HKT30MonitorCtr::TakeAlertEvents();
    sim.Reset();
    smbus.SetBus(nullptr);
    // The supply re-readings sleep on the test's clock.
    clock->SetAutoAdvance(true);
    boxes = new BoxTexts(&root);
    monitor = new HKT30Monitor(&root);
  }
  ~BoardSensors() override {
    delete monitor;
    delete boxes;
    StopAllTimers();
    InitInterrupts();
    InstallCommonTimer(nullptr);
    smbus.SetBus(nullptr);
    ResetObjectIds();
  }
  // The loop's passes over the next ms milliseconds, and the passes that
  // deliver what the last one raised.
  void Run(int32_t ms) {
    for (int32_t t = 0; t < ms; t += 10) {
      timers.Advance(10000);
      ServiceTimers();
      ServiceInterrupts();
    }
    for (int pass = 0; pass < 2; ++pass) {
      ServiceTimers();
      ServiceInterrupts();
    }
  }
  HObject root;
  ScopedFakeClock clock;
  HManualCommonTimerImp timers;
  HSmbusDev& smbus = HSmbusDev::Instance();
  HSimSmbusBus& sim = smbus.SimulatedBus();
  BoxTexts* boxes = nullptr;
  HKT30Monitor* monitor = nullptr;
};

TEST_F(BoardSensors, TheMonitorSetsTheChipUpAndItsAlarmsBecomeWarningsOnceEachOnTheFiveSecondPass) {
  // Set up: the chip's own masks and limits.
  EXPECT_EQ(smbus.GetBus(), &sim);
  EXPECT_EQ(sim.Register(SMBUS_MONITOR_CHIP, 0x30), 0xe7);
  EXPECT_EQ(sim.Register(SMBUS_MONITOR_CHIP, 0x7c), 0x58);

  sim.RaiseAlarm(0xbd, 0x01);  // the CPU fan
  Run(4990);
  EXPECT_TRUE(boxes->texts.empty());
  Run(10);
  EXPECT_EQ(boxes->texts, std::vector<std::string>{"CPU fan requires maintenance, please contact the service!"});
  EXPECT_TRUE(TracedLine("ADT7462:CPU Fan has gone off!"));
  // The same fan again: told once. Another fan (left back): the ventilator text.
  sim.RaiseAlarm(0xbd, 0x01 | 0x04);
  Run(5000);
  EXPECT_EQ(boxes->texts, (std::vector<std::string>{"CPU fan requires maintenance, please contact the service!",
                                                    "Ventilator requires maintenance, please contact the service!"}));
  EXPECT_EQ(monitor->AlertFlags(), 0x0800 | 0x1000);

  // The power board's temperature alarm starts the shut-down alert.
  EXPECT_FALSE(monitor->InShutdownAlert());
  sim.RaiseAlarm(0xb8, 0x08);
  Run(5000);
  EXPECT_TRUE(TracedLine("ADT7462:Power Board Temperature Alert,41.000000"));
  EXPECT_TRUE(monitor->InShutdownAlert());
  EXPECT_EQ(monitor->AlertFlags(), 0x0800 | 0x1000 | 0x0200);
}

TEST_F(BoardSensors, ASupplyBackInItsWindowIsArmedAgainAndOneOutsideIsToldOnce) {
  sim.SetRegister(SMBUS_MONITOR_CHIP, 0x32, 0xff);
  sim.RaiseAlarm(0xbb, 0x01);  // the 5.1 V supply, at 5.125 V
  Run(5000);
  EXPECT_EQ(sim.Register(SMBUS_MONITOR_CHIP, 0x32), 0xfe);
  EXPECT_EQ(monitor->AlertFlags(), 0);

  sim.SetRegister(SMBUS_MONITOR_CHIP, 0xa3, 100);  // 6.25 V
  sim.RaiseAlarm(0xbb, 0x01);
  const int64_t before = clock->SleepsBegun();
  Run(5000);
  EXPECT_EQ(clock->SleepsBegun() - before, 2) << "three readings, 100 ms apart";
  EXPECT_TRUE(TracedLine("ADT7462:5.1V Power supply voltage:6.250000,VoltLimtFloat:5.500000--4.687500"));
  EXPECT_EQ(monitor->AlertFlags(), 0x01);
  ClearPowerTrace();
  sim.RaiseAlarm(0xbb, 0x01);
  Run(5000);
  EXPECT_TRUE(PowerTraceLines().empty());
}

TEST_F(BoardSensors, TheModuleTemperatureCheckStopsAtAFailedReadOrAtTheShutDownHeat) {
  const struct {
    bool sensorThere;
    uint8_t core;
    const char* line;
    const char* hotLine;
    bool shutdown;
  } cases[] = {{true, 90, "CPU Temperature too high,ShutDown,CPU Temperature =106.38",
                "CPU Core Temperature,106.38 degree", true},
               {false, 0, "HKT30Monitor::HSmbusDev GetMonitorTemp error", nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    delete monitor;
    ClearPowerTrace();
    sim.Reset();
    monitor = new HKT30Monitor(&root);
    Run(5000);
    EXPECT_TRUE(monitor->ChecksModuleTemperature()) << "a cool module keeps being read";
    sim.SetPresent(SMBUS_MODULE_SENSOR_B, c.sensorThere);
    sim.SetRegister(SMBUS_MODULE_SENSOR_B, 0x01, c.core);
    Run(5000);
    EXPECT_TRUE(TracedLine(c.line));
    if (c.hotLine) {
      EXPECT_TRUE(TracedLine(c.hotLine));
    }
    EXPECT_FALSE(monitor->ChecksModuleTemperature());
    EXPECT_EQ(monitor->InShutdownAlert(), c.shutdown);
    // Stopped: no further reads of the module.
    const int32_t requests = sim.Requests();
    Run(5000);
    EXPECT_EQ(sim.Requests(), requests);
  }
}

}  // namespace
