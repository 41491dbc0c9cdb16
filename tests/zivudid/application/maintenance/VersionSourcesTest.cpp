// The boards' version sources over the simulated backbone board's
// registers and the multi-function board.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
#include "zivudid/application/periapp/driver/HDriverVersion.h"
#include "zivudid/application/maintenance/update/HEcgUpdate.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"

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
  // A unit without the board: its register image tells whether the CW
  // board is there, which nothing else reads.
  EXPECT_EQ(Read(address, 0xF072), "?");
  HBackboneDev::Instance().SetImageReg(HFeParamFacade::kCwBoardVersionRegister, 0xFFFFFFFF);
  EXPECT_EQ(Read(address, 0xF072), "Unconnected");
  HBackboneDev::Instance().ResetForTests();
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

TEST_F(VersionSources, TheFourDBoardsWordGivesItsModesTextAndAllOnesNoBoard) {
  const struct {
    uint32_t word;
    const char* mode;
    std::string version;
  } cases[] = {
      {0x0000AB35, nullptr, "ab"},  // mode 1 by default: bits 8 to 15
      {0x00000535, "1", " 5"},      // "%2x"
      {0x0000AB35, "0", "3.2.1"},   // low byte 0x35: bits 4-7, 1-3, 0
      {0x0000AB35, "7", "?"},
      {0xFFFFFFFF, "1", "Unconnected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Set(HVersionFrom4Dboard::kRegister, c.word);
    HVersionFrom4Dboard board;
    EXPECT_EQ(Read(board, 0, c.mode), c.version);
  }
  InstallBoardDriver(nullptr);
  HBackboneDev::Instance().ResetForTests();
  HVersionFrom4Dboard none;
  EXPECT_EQ(Read(none), "Unconnected");
}

TEST_F(VersionSources, TheRestOfTheBoardRegistersByItemId) {
  Set(0x02400294, 0x35);
  Set(0x00200068, 0x12);
  HSimMultiFunBoard& mfb = HMultiFunDev::Instance().SimulatedBoard();
  mfb.SetRegister(2, 0x23);
  HVersionFromAdrress address;
  EXPECT_EQ(Read(address, 0xF072), "3.2.1");
  EXPECT_EQ(Read(address, 0xF08A), "1.1.0");
  EXPECT_EQ(Read(address, 0xF07B), "2.1.1");
  Set(0x02400294, 0xFFFFFFFF);
  EXPECT_EQ(Read(address, 0xF072), "Unconnected") << "no CW board";
  mfb.SetRegister(2, 0);
}

// A sysfs of the test's own with the boards' driver modules.
class DriverVersions : public ::testing::Test {
 protected:
  DriverVersions() { SetDriverSysfsRoot(root.Path() + "/sys"); }
  ~DriverVersions() override { SetDriverSysfsRoot("/sys"); }
  void Module(const std::string& name, const std::string& version) {
    const std::string folder = root.Path() + "/sys/module/" + name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/version") << version << "\n";
  }
  TempRoot root;
};

TEST_F(DriverVersions, EachInterfacesModuleVersionIsItsDriversVersion) {
  Module("halcyra_backbone", "1.2.3.4");
  Module("halcyra_mfb", "6.1");
  Module("halcyra_usbkey", "10.0.19041.1");
  Module("halcyra_spd", "2.x");
  HVersionFromDriver backbone, multi, other;
  multi.SetSource("1");
  other.SetSource("2");
  HVersionFromKbd kbd;
  HVersionFromMfd mfd;
  HVersionFromSpd spd;
  EXPECT_EQ(backbone.GetVersion(0), "1.2.3.4");
  EXPECT_EQ(multi.GetVersion(0), "6.1.0.0");
  EXPECT_EQ(other.GetVersion(0), "?");
  EXPECT_EQ(kbd.GetVersion(0), "a00004a610001");  // 0x000A0000, 0x4A610001
  EXPECT_EQ(mfd.GetVersion(0), "?") << "no module loaded";
  EXPECT_EQ(spd.GetVersion(0), "?") << "no version text";
  EXPECT_EQ(DriverModuleOf("{898efcad-1921-4853-87e1-27f5fa77fb27}"), "halcyra_mfd");
  EXPECT_EQ(DriverModuleOf("{00000000-0000-0000-0000-000000000000}"), "");
}

TEST(DriverVersionText, PartsAreSixteenBitsAndNothingElseIsAVersion) {
  const struct {
    const char* text;
    bool ok;
    uint64_t version;
  } cases[] = {
      {"1.2.3.4", true, 0x0001000200030004},
      {"7", true, 0x0007000000000000},
      {"65535.0.0.65535", true, 0xFFFF00000000FFFF},
      {"65536.0", false, 0},
      {"1.2.3.4.5", false, 0},
      {"1..2", false, 0},
      {"1.2.", false, 0},
      {"", false, 0},
      {"v1.2", false, 0},
  };
  for (const auto& c : cases) {
    uint64_t v = 0;
    EXPECT_EQ(ParseDriverVersion(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.version) << c.text;
    }
  }
}

// The simulated ECG module on the ECG control's link.
class EcgVersions : public ::testing::Test {
 protected:
  EcgVersions() {
    HEcgCtrl::GetInstance().SetLink(&module);
    HMultiFunDev::Instance().SimulatedBoard().SetRegister(HEcgCtrl::kStatusRegister, 0);
  }
  ~EcgVersions() override { HEcgCtrl::GetInstance().SetLink(nullptr); }
  HSimEcgModule module;
};

TEST_F(EcgVersions, TheModulesRecordGivesEachModesTextOnce) {
  module.SetVersion(0xA7, 0x35, 0x21);
  const struct {
    const char* mode;
    const char* version;
  } cases[] = {{"0", "2.1"}, {"1", "3.2.1"}, {"2", "a.7"}, {"3", "?"}};
  for (const auto& c : cases) {
    HVersionFromEcg ecg;
    ecg.SetSource(c.mode);
    EXPECT_EQ(ecg.GetVersion(0), c.version) << c.mode;
  }
  HVersionFromEcg kept;
  EXPECT_EQ(kept.GetVersion(0), "2.1");
  const int32_t asked = module.VersionQueries();
  EXPECT_EQ(kept.GetVersion(0), "2.1");
  EXPECT_EQ(module.VersionQueries(), asked) << "kept after the first read";
  // The board says the module is out.
  HMultiFunDev::Instance().SimulatedBoard().SetRegister(HEcgCtrl::kStatusRegister, 1);
  HVersionFromEcg unplugged;
  EXPECT_EQ(unplugged.GetVersion(0), "Unconnected");
  EXPECT_EQ(module.VersionQueries(), asked);
}

TEST_F(EcgVersions, ASleepingModuleIsWokenForTheQuestionAndPutBack) {
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  board.SetRegister(HEcgCtrl::kPowerRegister, 0);
  module.SetPowerSource([&board] { return board.Register(HEcgCtrl::kPowerRegister) == 1; });
  uint8_t record[3];
  ASSERT_FALSE(HEcgCtrl::GetInstance().ReadVersion(record)) << "asleep, the module answers nothing";
  const size_t before = board.RegisterWrites().size();
  HVersionFromEcg ecg;
  ecg.SetSource("1");
  EXPECT_EQ(ecg.GetVersion(0), "3.2.1");
  const auto writes = board.RegisterWrites();
  const std::vector<std::pair<uint32_t, uint8_t>> power(writes.begin() + static_cast<ptrdiff_t>(before), writes.end());
  EXPECT_EQ(power, (std::vector<std::pair<uint32_t, uint8_t>>{{HEcgCtrl::kPowerRegister, 1},
                                                               {HEcgCtrl::kPowerRegister, 0}}));
  EXPECT_FALSE(HEcgCtrl::GetInstance().IsPowered());
  EXPECT_EQ(board.Register(HEcgCtrl::kPowerRegister), 0);

  // A module that is on stays on, with no switching.
  ASSERT_TRUE(HEcgCtrl::GetInstance().SetPower(true));
  HVersionFromEcg again;
  const size_t on = board.RegisterWrites().size();
  EXPECT_EQ(again.GetVersion(0), "2.1");
  EXPECT_EQ(board.RegisterWrites().size(), on);
  EXPECT_TRUE(HEcgCtrl::GetInstance().IsPowered());
  ASSERT_TRUE(HEcgCtrl::GetInstance().SetPower(false));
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
  board.Read(2);

  // The packs' answer: left and right version in three 7-bit groups each,
  // then which packs are there (bit 0 left, bit 1 right).
  const struct {
    std::vector<uint8_t> answer;
    const char* text;
  } batteries[] = {{{161, 2, 0x57, 0x4D, 0, 2, 3, 3, 0}, "L:0x0000abcd,R:0x00000103"},
                   {{161, 0, 0, 0, 0, 2, 3, 2, 0}, "L:Unconnected,R:Connected"},
                   {{161, 0, 2, 2, 0, 0, 0, 1, 0}, "L:Connected,R:Unconnected"},
                   {{161, 0, 0, 0, 0, 0, 0, 0, 0}, "?"},
                   {{}, "?"}};  // no answer
  for (const auto& b : batteries) {
    SCOPED_TRACE(b.text);
    if (!b.answer.empty()) {
      EXPECT_TRUE(board.Write(b.answer));
    }
    EXPECT_EQ(source.GetVersion(0xF085), b.text);
    const std::vector<uint8_t> request = board.Read(2);
    ASSERT_FALSE(request.empty()) << "asked every time";
    EXPECT_EQ(request[0], 161);
  }
  int32_t left = 0, right = 0;
  EXPECT_FALSE(HKT30MonitorCtr::Instance().GetBatVer(&left, &right, nullptr));
  EXPECT_FALSE(board.HasInput()) << "a missing output place sends nothing";
  EXPECT_EQ(source.GetVersion(0xF086), "?");
}
