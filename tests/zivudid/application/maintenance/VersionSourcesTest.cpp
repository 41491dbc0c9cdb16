// The boards' version sources over the simulated backbone board's
// registers and the multi-function board.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/maintenance/HVersionSources.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/driver/HSimSpiFlash.h"

namespace {

class VersionSources : public ::testing::Test {
 protected:
  VersionSources() {
    InstallBoardDriver(&backbone);
    HBackboneDev::Instance().ResetForTests();
  }
  ~VersionSources() override {
    InstallBoardDriver(nullptr);
    HBackboneDev::Instance().ResetForTests();
  }
  void Set(uint32_t address, uint32_t value) {
    ASSERT_TRUE(HBackboneDev::Instance().Open());
    ASSERT_TRUE(HBackboneDev::Instance().WriteRegs(address, &value, 1));
  }
  static std::string Read(HVersionGet& source, int32_t id = 0, const char* text = nullptr) {
    if (text) source.SetSource(text);
    return source.GetVersion(id);
  }
  HSimBackboneBoard backbone;
};

TEST_F(VersionSources, RegistersGiveTheirTextsAndUnreadableOnesAQuestionMark) {
  Set(0x00100080, 0x00ab12);
  Set(0x04000010, 0x11223344);
  Set(0x04000404, 0xCAFE0001);
  Set(0x00200000, 7);
  HVersionFromScanCtrl scan;
  HVersionFromAdrress address;
  const struct {
    HVersionGet* source;
    int32_t id;
    const char* text;
    std::string version;
  } cases[] = {
      {&scan, 0, nullptr, "0000ab12"},
      {nullptr, 0, "1", "00000011"},   // byte 3
      {nullptr, 0, "4", "00000044"},   // byte 0
      {nullptr, 0, "0", "11223344"},
      {nullptr, 0, "2,00200000", "00000000"},
      {&address, 0xF075, nullptr, "0xcafe0001"},
      {&address, 0xF079, nullptr, "0x00000007"},
      {&address, 0xF08C, nullptr, "Unconnected"},
      {&address, 0xF000, nullptr, "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    HVersionFromFPGA fpga;
    EXPECT_EQ(Read(c.source ? *c.source : fpga, c.id, c.text), c.version);
  }
  // Selector 5 switches the FPGA's register bank first.
  HVersionFromFPGA bank;
  EXPECT_EQ(Read(bank, 0, "5"), "11223344");
  uint32_t switched = 0;
  ASSERT_TRUE(HBackboneDev::Instance().ReadRegs(0x4F000050, &switched, 1));
  EXPECT_EQ(switched, 16u);
  // An all-ones scan controller has no version; without the board nothing is read.
  Set(0x00100080, 0xFFFFFFFF);
  EXPECT_EQ(Read(scan), "?");
  InstallBoardDriver(nullptr);
  HBackboneDev::Instance().ResetForTests();
  EXPECT_EQ(Read(address, 0xF074), "?");
  HVersionFromProbeBoard probe;
  HVersionFromFp2 fp2;
  HVersionFromPinYinMap pinyin;
  EXPECT_EQ(Read(probe), "00000000");
  EXPECT_EQ(Read(fp2, 0, "1"), "?");
  EXPECT_EQ(Read(pinyin), "?");
}

TEST_F(VersionSources, TheMultiFunctionBoardsRecordWordsAreReadOnceAndKept) {
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  board.SetRecordWord(8, 0xF0AB1234);
  board.SetRecordWord(4, 0x00001234);
  HVersionFromDigiboard digital;
  HVersionFromFp1 panel;
  EXPECT_EQ(Read(digital), "a");  // (0xF0AB1234 >> 20) & 0xFF = 0x0A
  EXPECT_EQ(Read(panel), "1234");
  board.SetRecordWord(8, 0x0AB00000);
  board.SetRecordWord(4, 0x77);
  EXPECT_EQ(Read(digital), "a") << "kept after the first read";
  EXPECT_EQ(Read(panel), "1234");
  HVersionFromDigiboard fresh;
  EXPECT_EQ(Read(fresh), "ab");
  board.SetRecordWord(8, 0);
  board.SetRecordWord(4, 0);
}

}  // namespace

namespace {
uint32_t g_powerTicks = 1000;
uint32_t PowerTicks() { return g_powerTicks; }
void PowerSleep(int32_t ticks) { g_powerTicks += static_cast<uint32_t>(ticks); }

// The power board on a pseudo-terminal, reset as at start-up.
class BatteryVersions : public ::testing::Test {
 protected:
  BatteryVersions() {
    ResetObjectIds();
    InitInterrupts();
    HPeriPortManager::Instance().ReleasePortTables();
    EXPECT_TRUE(HPeriPortManager::Instance().CreateChannel(PORT_SLOT_POWER_BOARD, 15, board.SlavePath()));
    HKT30MonitorCtr::Instance().SetClock(&PowerTicks, &PowerSleep);
    HKT30MonitorCtr::Instance().SetAnswerTimeoutUs(300000);
    EXPECT_TRUE(board.Write({134, 0, 0, 1}));
    EXPECT_TRUE(HKT30MonitorCtr::Instance().Reset());
    board.Read(2);
    g_powerTicks += 100;
  }
  ~BatteryVersions() override {
    HKT30MonitorCtr::Release();
    HPeriPortManager::Instance().ReleasePortTables();
    InitInterrupts();
    ResetObjectIds();
  }
  PtyLine board;
};
}  // namespace

TEST_F(BatteryVersions, ThePowerBoardsVersionsAreReadOnceAndTheBatteriesSayWhichIsThere) {
  HVersionFromBattery source;
  EXPECT_TRUE(board.Write({131, 1, 0x23, 2}));
  EXPECT_EQ(source.GetVersion(0xF087), "10.3");  // (1 << 7) | 0x23: 0xA3
  EXPECT_EQ(board.Read(2), (std::vector<uint8_t>{131, 2}));
  EXPECT_EQ(source.GetVersion(0xF087), "10.3");
  EXPECT_FALSE(board.HasInput()) << "kept after the first read";

  EXPECT_TRUE(board.Write({130, 0, 0x35, 2}));
  EXPECT_EQ(source.GetVersion(0xF088), "?") << "an answer without its valid bit";
  board.Read(2);
  EXPECT_TRUE(board.Write({130, 2, 0x35, 2}));
  EXPECT_EQ(source.GetVersion(0xF088), "3.2.1");

  HBatteryCache& cache = HKT30MonitorCtr::Instance().BatteryCache();
  const struct {
    uint8_t left, right;
    const char* text;
  } batteries[] = {{1, 0, "L:Connected,R:Unconnected"}, {0, 1, "L:Unconnected,R:Connected"}, {1, 1, "?"}, {0, 0, "?"}};
  for (const auto& b : batteries) {
    cache.leftPresent = b.left;
    cache.rightPresent = b.right;
    EXPECT_EQ(source.GetVersion(0xF085), b.text);
  }
  EXPECT_EQ(source.GetVersion(0xF086), "?");
}
