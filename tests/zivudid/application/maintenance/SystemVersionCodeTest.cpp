// The system version code against an independent digest of the same
// versions, and the FPGA part of it from the data package's list of image
// sets and the board's hardware version.
#include <gtest/gtest.h>

#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "support/VersionCodeReference.h"
#include "zivudid/application/maintenance/HSystemVersionCode.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HMultiFunBoard.h"
#include "zivudid/component/Maintenance/HVersionItems.h"

namespace {

class SystemVersionCode : public ::testing::Test {
 protected:
  SystemVersionCode() {
    HEnvironmentConfig::Instance().Reset();
    HVersionItemManager::Instance().Clear();
    board.SetRegister(2, 0);
  }
  ~SystemVersionCode() override {
    HVersionItemManager::Instance().Clear();
    HEnvironmentConfig::Instance().Reset();
    board.SetRegister(2, 0);
  }
  void Folder(int32_t id, const char* folder, const std::string& version) {
    root.WriteFile(std::string(folder) + "Version.txt", version);
    HVersionItemManager::Instance().Register(id, "item", &CreateVersionSource<HVersionFromDirFile>, folder, 0);
  }
  void Configure(const std::string& ini) {
    HEnvironmentConfig::Instance().Reset();
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\n" + ini);
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  std::string Fpga() {
    std::string text;
    HFpgaVersionText().GetText(text);
    return text;
  }
  TempRoot root;
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
};

TEST_F(SystemVersionCode, DigestsTheSoftwareTheDataVersionsAndThePresetTailAsAnOutsideReaderDoes) {
  Folder(0xF0F0, "D:\\img\\", "IMG-2.1\r\n");
  Folder(0xF07B, "D:\\skip\\", "left out");
  Folder(0xF0F4, "D:\\app\\", "APP-1.0");
  Folder(0xF0F6, "D:\\pre\\", "Vet-A3.2.10");
  HVersionItemManager::Instance().Register(0xF000, "UPG Version", &CreateVersionSource<HVersionFromSystemSoft>, nullptr, 1);
  const HSystemVersionCode code;
  const std::string text = code.GetText();
  EXPECT_EQ(text, ReferenceVersionCode("V2.3.30IMG-2.1\r\nAPP-1.03.2.10"));
  ASSERT_EQ(text.size(), 11u);
  EXPECT_EQ(text.find_first_of("0O"), std::string::npos);

  // The preset package's name before its numbers changes nothing; one
  // character of another package does.
  Folder(0xF0F6, "D:\\pre2\\", "Cat-B3.2.10");
  HVersionItemManager::Instance().Clear();
  Folder(0xF0F0, "D:\\img\\", "IMG-2.1\r\n");
  Folder(0xF0F4, "D:\\app\\", "APP-1.0");
  Folder(0xF0F6, "D:\\pre2\\", "Cat-B3.2.10");
  EXPECT_EQ(std::string(HSystemVersionCode().GetText()), text);
  root.WriteFile("D:\\app\\Version.txt", "APP-1.1");
  EXPECT_NE(std::string(HSystemVersionCode().GetText()), text);
}

TEST_F(SystemVersionCode, TheFpgaTextTakesTheListedSetsInOrderAndTheBoardsOwnSetFromTheBoard) {
  Configure("HardDisk_FPGA_Path=C:\\fpga\\\n");
  root.WriteFile("C:\\fpga\\FPGA_VER.INI", "[FPGA_V_2]\nMULTI_FPGA=c\nMULTI_FPGA_COMP=d\n[fpga_v_1]\nMULTI_FPGA=a\nMULTI_FPGA_COMP=b\n");
  Folder(kRunningFpgaVersionId, "D:\\run\\", "R");
  Folder(kRunningFpgaCompVersionId, "D:\\runc\\", "S");
  struct Case {
    uint8_t board;
    const char* text;
  } cases[] = {{0x12, "RScd"}, {0x25, "RScd"}, {0x35, "abRS"}, {0x05, ""}, {0x45, ""}};
  for (const Case& c : cases) {
    board.SetRegister(2, c.board);
    EXPECT_EQ(Fpga(), c.text) << int{c.board};
  }
  // A set lacking a key spoils the whole text; no file falls back to the board's.
  board.SetRegister(2, 0x35);
  root.WriteFile("C:\\fpga\\FPGA_VER.INI", "[FPGA_V_1]\nMULTI_FPGA=a\nMULTI_FPGA_COMP=b\n[NOTE]\nx=1\n");
  EXPECT_EQ(Fpga(), "");
  root.WriteFile("C:\\fpga\\FPGA_VER.INI", "");
  EXPECT_EQ(Fpga(), "");
  Configure("");
  EXPECT_EQ(Fpga(), "RS");
}

}  // namespace
