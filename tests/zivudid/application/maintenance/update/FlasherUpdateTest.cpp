// The FPGA package ("FPD") through its registration on the simulated
// multi-function board (its flash behind the byte port) and a simulated
// backbone board (three SPI masters with a flash each). What the flashes
// hold afterwards is checked by tests/tools/fpga_flash_reference.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/application/sysutil/HSpiFlash.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

const std::string kReference = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/fpga_flash_reference.py";

std::string Image(size_t n, int seed) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    s[i] = static_cast<char>(x);
  }
  return s;
}

class Flasher : public ::testing::Test {
 protected:
  Flasher() {
    RegisterUpdateTypes();
    InstallBoardDriver(&backbone);
    HBackboneDev::Instance().ResetForTests();
    sim().FlashChip().Fill(0xFF);
    sim().SetRegister(2, 0x35);
    SetSpiPollLimit(20000);
  }
  ~Flasher() override {
    InstallBoardDriver(nullptr);
    HBackboneDev::Instance().ResetForTests();
    SetSpiPollLimit(4000000);
    ClearUpdateSettingData();
    HComponentTable::Destroy();
  }
  static HSimMultiFunBoard& sim() { return HMultiFunDev::Instance().SimulatedBoard(); }
  // The package, written and run: the update's result (or the check's).
  int32_t Run(const std::vector<HPackedFile>& files) {
    root.WriteFile("C:\\in\\fpga.FPD", MakePackedUpdateFile("FPD", "3.1", files));
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(COMPONENT_FPD, "C:\\in\\fpga.FPD"));
    if (!u) return -1;
    const int32_t checked = u->Check();
    if (checked != 0) return checked;
    const int32_t result = u->Run();
    reboot = u->NeedsReboot();
    return result;
  }
  // The flash against the image by the Python reference.
  bool Holds(const std::vector<uint8_t>& flash, const std::string& image, const std::vector<std::string>& options = {}) {
    const std::string dump = root.Path() + "/dump.bin", file = root.Path() + "/image.bin";
    std::ofstream(dump, std::ios::binary).write(reinterpret_cast<const char*>(flash.data()), static_cast<std::streamsize>(flash.size()));
    std::ofstream(file, std::ios::binary) << image;
    std::vector<std::string> args{"python3", kReference, file, dump};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(args).status == 0;
  }
  bool Erased(const std::vector<uint8_t>& flash) {
    return std::all_of(flash.begin(), flash.end(), [](uint8_t b) { return b == 0xFF; });
  }
  std::vector<uint8_t> Backbone(uint32_t base) { return backbone.Flash(base)->Contents(); }
  TempRoot root;
  HSimBackboneBoard backbone;
  bool reboot = false;
  const std::string multi = Image(0x60000 + 5000, 1), dsp = Image(0x10000 + 300, 2), bf = Image(4096, 3),
                    tx = Image(0x10000, 4);
  std::vector<HPackedFile> Package(const char* multiName = "01_multifunc_fpga_v20.rpd") const {
    return {{multiName, multi}, {"02_cbsp_fpga.rpd", dsp}, {"03_beamformer_fpga.rpd", bf}, {"fpga_tx_xilinx.bin", tx}};
  }
};

TEST_F(Flasher, EveryImageLandsBitReversedInItsFlashAndTheWorkFolderGoes) {
  ASSERT_EQ(Run(Package()), 0);
  EXPECT_TRUE(reboot);
  EXPECT_TRUE(Holds(sim().FlashChip().Contents(), multi, {"--limit", "0x60000"}));
  EXPECT_TRUE(Holds(Backbone(HSimBackboneBoard::kDspCore), dsp));
  EXPECT_TRUE(Holds(Backbone(HSimBackboneBoard::kBeamformerCore), bf));
  EXPECT_TRUE(Holds(Backbone(HSimBackboneBoard::kTransmitCore), tx, {"--plain"}));
  // 65536 + 300 bytes: two sectors erased, 256 + 1 full pages and a part page.
  EXPECT_EQ(backbone.Flash(HSimBackboneBoard::kDspCore)->Erases(), 2u);
  EXPECT_EQ(backbone.Flash(HSimBackboneBoard::kDspCore)->Programs(), 258u);
  // Every erase and program was waited for: the chips answered busy first.
  EXPECT_GT(backbone.Flash(HSimBackboneBoard::kTransmitCore)->BusyReads(), 2u * 256u);
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\TMP_UPDATE_FPD")));
}

TEST_F(Flasher, TheBoardVersionChoosesTheMultiFunctionImage) {
  const struct {
    uint8_t version;
    const char* name;
    int32_t result;
  } cases[] = {
      {0x10, "01_multifunc_fpga.rpd", 0},
      {0x25, "01_multifunc_fpga.rpd", 0},
      {0x35, "01_multifunc_fpga.rpd", 44},  // version 2.0 wants the other file
      {0x45, "01_multifunc_fpga_v20.rpd", 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    sim().FlashChip().Fill(0xFF);
    sim().SetRegister(2, c.version);
    EXPECT_EQ(Run(Package(c.name)), c.result);
    EXPECT_EQ(Holds(sim().FlashChip().Contents(), multi, {"--limit", "0x60000"}), c.result == 0);
    EXPECT_EQ(reboot, c.result == 0);
    EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\TMP_UPDATE_FPD")));
  }
}

TEST_F(Flasher, AFailedImageStopsTheRestAndAMissingBoardFailsWithoutEndingTheProgram) {
  // The beamformer's controller never gets ready: the transmit flash stays
  // erased, the update fails with 44.
  backbone.Core(HSimBackboneBoard::kBeamformerCore)->SetDead(true);
  EXPECT_EQ(Run(Package()), 44);
  EXPECT_FALSE(reboot);
  EXPECT_TRUE(Holds(Backbone(HSimBackboneBoard::kDspCore), dsp));
  EXPECT_TRUE(Erased(Backbone(HSimBackboneBoard::kTransmitCore)));
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\TMP_UPDATE_FPD")));
  backbone.Core(HSimBackboneBoard::kBeamformerCore)->SetDead(false);
  // A flash that stays busy after its erase: the wait gives up.
  backbone.Flash(HSimBackboneBoard::kDspCore)->SetStuck(true);
  EXPECT_EQ(Run(Package()), 44);
  EXPECT_TRUE(Erased(Backbone(HSimBackboneBoard::kBeamformerCore)));
  backbone.Flash(HSimBackboneBoard::kDspCore)->SetStuck(false);
  // No backbone board at all: the multi-function image goes in, the rest
  // fails with 44, and this process is still here to see it.
  InstallBoardDriver(nullptr);
  HBackboneDev::Instance().ResetForTests();
  sim().FlashChip().Fill(0xFF);
  EXPECT_EQ(Run(Package()), 44);
  EXPECT_TRUE(Holds(sim().FlashChip().Contents(), multi, {"--limit", "0x60000"}));
  // A package without the images fails at the first.
  EXPECT_EQ(Run({{"readme.txt", "no images"}}), 44);
}

// The LCD parameter block: the EEPROM's first 1628 bytes land at 0x70000
// (92 bytes) and 0x70100 (six pages), read back; a failed EEPROM read
// leaves the flash alone.
TEST_F(Flasher, TheLcdParametersGoFromTheEepromIntoTheFlashAndAreReadBack) {
  HSmbusDev& smbus = HSmbusDev::Instance();
  smbus.SimulatedBus().Reset();
  smbus.SetBus(&smbus.SimulatedBus());
  const auto& eeprom = smbus.SimulatedBus().Eeprom();
  EXPECT_EQ(HMultiBoardFlash::UpdateLcdParameters(), 1) << HMultiBoardFlash::LastLcdError();
  const std::vector<uint8_t> flash = sim().FlashChip().Contents();
  EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.begin() + 92, flash.begin() + 0x70000));
  EXPECT_EQ(flash[0x70000 + 92], 0xFF) << "the head page holds 92 bytes only";
  EXPECT_TRUE(std::equal(eeprom.begin() + 92, eeprom.begin() + 1628, flash.begin() + 0x70100));
  sim().FlashChip().Fill(0xFF);
  smbus.SimulatedBus().FailFromRequest(1);
  EXPECT_EQ(HMultiBoardFlash::UpdateLcdParameters(), 0);
  EXPECT_STREQ(HMultiBoardFlash::LastLcdError(), "Update LCD. Read E2prom data error.");
  EXPECT_EQ(sim().FlashChip().Contents()[0x70000], 0xFF);
  smbus.SimulatedBus().Reset();
  smbus.SetBus(nullptr);
}

TEST(SpiFlash, AReadClocksTheCommandAndKeepsOnlyTheDataAndProgramsHoldTheSelect) {
  static HSimSpiFlashChip chip(0x20000);
  static HSimSpiCore core(chip);
  static std::vector<std::pair<uint32_t, uint16_t>> writes;
  SpiRegisterRead = [](uint32_t, uint32_t reg) { return core.Read(reg); };
  SpiRegisterWrite = [](uint32_t, uint32_t reg, uint16_t v) {
    writes.emplace_back(reg, v);
    core.Write(reg, v);
  };
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(SpiFlashWriteEnable(0));
  ASSERT_TRUE(SpiFlashEraseSector(0, 0x10000));
  writes.clear();
  ASSERT_EQ(SpiFlashWrite(0, 0x10010, data, 5), 5);
  // Write enable, then command and address with the select held (no
  // release between), then the data, released at its end.
  std::vector<uint16_t> controls;
  for (const auto& [reg, v] : writes)
    if (reg == SPI_CONTROL) controls.push_back(v);
  ASSERT_GE(controls.size(), 5u);
  EXPECT_EQ(controls[0], SPI_CONTROL_SSO);
  EXPECT_EQ(controls[1], 0);
  EXPECT_EQ(controls[2], SPI_CONTROL_SSO);
  EXPECT_EQ(controls[3], SPI_CONTROL_SSO);  // the data transaction continues the command
  EXPECT_EQ(controls[4], 0);
  uint8_t back[7] = {};
  writes.clear();
  ASSERT_EQ(SpiFlashRead(0, 0x1000F, back, 7), 7);
  size_t clocked = 0;
  for (const auto& [reg, v] : writes) clocked += reg == SPI_TX;
  EXPECT_GE(clocked, 4u + 7u);  // the status reads of the wait come first
  EXPECT_EQ(std::vector<uint8_t>(back, back + 7), (std::vector<uint8_t>{0xFF, 1, 2, 3, 4, 5, 0xFF}));
  EXPECT_EQ(SpiFlashReadSignature(0), 0x14);
  // A program without its write enable changes nothing; a dead controller
  // times out instead of hanging.
  uint8_t zero = 0;
  uint8_t command[4] = {SPI_FLASH_PAGE_PROGRAM, 1, 0, 0};
  SpiTransfer(0, 0, 4, command, 0, nullptr, SPI_KEEP_SELECT);
  SpiTransfer(0, 0, 1, &zero, 0, nullptr, 0);
  EXPECT_EQ(chip.Contents()[0x10000], 0xFF);
  SetSpiPollLimit(1000);
  core.SetDead(true);
  EXPECT_EQ(SpiFlashRead(0, 0, back, 1), 0);
  EXPECT_EQ(SpiFlashIsBusy(0), -1);
  SetSpiPollLimit(4000000);
  SpiRegisterRead = nullptr;
  SpiRegisterWrite = nullptr;
}

}  // namespace

namespace {

// The flash dump's reader: whole sectors, then pages, then the last part,
// with its line feeds and its GBK report line.
TEST(SpiFlash, ReadFlashCopiesSectorsPagesAndTheLastPartWithItsReport) {
  static HSimSpiFlashChip chip(0x30000);
  static HSimSpiCore core(chip);
  SpiRegisterRead = [](uint32_t, uint32_t reg) { return core.Read(reg); };
  SpiRegisterWrite = [](uint32_t, uint32_t reg, uint16_t v) { core.Write(reg, v); };
  // A pattern across the first sector and a half.
  for (uint32_t at = 0; at < 0x18000; at += 256) {
    uint8_t page[256];
    for (uint32_t i = 0; i < 256; ++i) page[i] = static_cast<uint8_t>((at / 256 * 7 + i) & 0xFF);
    ASSERT_TRUE(SpiFlashWriteEnable(0));
    if (at % 0x10000 == 0) {
      ASSERT_TRUE(SpiFlashEraseSector(0, at));
      ASSERT_TRUE(SpiFlashWriteEnable(0));
    }
    ASSERT_EQ(SpiFlashWrite(0, at, page, 256), 256);
  }
  const std::vector<uint8_t> held = chip.Contents();
  const struct {
    uint32_t length;
    const char* report;
  } cases[] = {
      {131072, "\n\n"},
      {65536 + 512 + 7, "\n\r\xB6\xC1" "1\xC9\xC8\xC7\xF8" "2\xD2\xB3\n"},
      {100, "\r\xB6\xC1" "0\xC9\xC8\xC7\xF8" "0\xD2\xB3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::vector<uint8_t> buffer(c.length + 16, 0xEE);
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(ReadFlash(0, buffer.data(), c.length, out));
    std::rewind(out);
    std::string written(64, '\0');
    written.resize(std::fread(written.data(), 1, written.size(), out));
    std::fclose(out);
    EXPECT_EQ(written, c.report);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.length, held.begin()));
    EXPECT_EQ(buffer[c.length], 0xEE) << "nothing beyond the length";
  }
  EXPECT_EQ(CheckModelNumber(10), 1);
  EXPECT_EQ(CheckModelNumber(11), 0);
  EXPECT_EQ(CheckModelNumber(-3), 1);
  SpiRegisterRead = nullptr;
  SpiRegisterWrite = nullptr;
}

}  // namespace
