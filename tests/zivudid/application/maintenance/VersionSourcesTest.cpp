// The boards' version sources over the simulated backbone board's
// registers and the multi-function board.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zivudid/application/maintenance/HVersionSources.h"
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

}  // namespace
