// The ECG module's firmware ("ECG") through its registration to a
// simulated module on the ECG control's link.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UpdateElements.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/update/HEcgUpdate.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

// i * 13 alone repeats every 256 bytes, so all full packets would look alike. The i / 509 term
// tells them apart: byte 0 is 0 and byte 4096 is 8, so swapped packets show in the comparison.
std::string Firmware(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + i / 509) & 0xFF);
  return s;
}

class EcgFirmware : public ::testing::Test {
 protected:
  EcgFirmware() {
    RegisterUpdateTypes();
    HEcgUpdate::SetPacketPause(0);
    HEcgCtrl::GetInstance().SetLink(&module);
    // Status 0 stands for a module that is present; the refusal test sets 1 to take it away.
    HMultiFunDev::Instance().SimulatedBoard().SetRegister(HEcgCtrl::kStatusRegister, 0);
  }
  ~EcgFirmware() override {
    // The control holds a pointer to the module member, which is destroyed after this body, so the
    // link has to go first. The packet pause is shared too and returns to 10.
    HEcgCtrl::GetInstance().SetLink(nullptr);
    HEcgUpdate::SetPacketPause(10);
    ClearUpdateSettingData();
    HComponentTable::Destroy();
  }
  // The file's check, then its run.
  std::pair<int32_t, int32_t> Run(const std::string& image) {
    root.WriteFile("C:\\in\\module.ECG", UpdateElement(1, "ECG") + UpdateElement(4, "3.0") + UpdateElement(7, image));
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(COMPONENT_ECG, "C:\\in\\module.ECG"));
    const int32_t checked = u ? u->Check() : -1;
    // The run is tried only after a check of 0; otherwise the second value is -1.
    const int32_t result = checked == 0 ? u->Run() : -1;
    // Kept in the fixture because the update object is gone once Run returns.
    reboot = u && u->NeedsReboot();
    return {checked, result};
  }
  TempRoot root;
  HSimEcgModule module;
  bool reboot = false;
};

// The sizes sit around the packet limit: 4097 bytes need a second packet of one byte, 4096 fill
// one packet with no empty one behind it, and 3 * 4096 - 5 leave 4091 for the last. The packet
// list is compared whole, so each run has to start it anew.
TEST_F(EcgFirmware, TheImageGoesInNumberedPacketsOf4096BytesWithItsCrc) {
  const struct {
    size_t size;
    std::vector<std::pair<uint8_t, uint16_t>> packets;
  } cases[] = {
      {4097, {{0, 4096}, {1, 1}}},
      {4096, {{0, 4096}}},
      {3 * 4096 - 5, {{0, 4096}, {1, 4096}, {2, 4091}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string image = Firmware(c.size);
    EXPECT_EQ(Run(image), std::make_pair(0, 0));
    EXPECT_TRUE(reboot);
    EXPECT_EQ(module.Packets(), c.packets);
    EXPECT_EQ(module.AnnouncedPackets(), c.packets.size());
    EXPECT_TRUE(module.Written());
    const std::vector<uint8_t> got = module.Image();
    // Compared as a plain truth value, so a failure doesn't print thousands of raw bytes.
    EXPECT_TRUE(std::string(got.begin(), got.end()) == image);
  }
  // 256 packets is the most the one-byte number can tell apart.
  EXPECT_EQ(Run(Firmware(256 * 4096)), std::make_pair(0, 0));
  EXPECT_EQ(module.Packets().back().first, 255);
}

TEST_F(EcgFirmware, RefusalsLeaveTheModuleAsItWas) {
  // More than 256 packets: refused before the first command.
  const int32_t before = module.Commands();
  // One byte above 1 MiB would need packet number 256. The check still passes with 0; it is the
  // run that refuses, with 68.
  EXPECT_EQ(Run(Firmware(256 * 4096 + 1)), std::make_pair(0, 68));
  EXPECT_EQ(module.Commands(), before);
  EXPECT_FALSE(reboot);
  // A module that refuses the start: one command, 57.
  module.SetStartReply(0);
  EXPECT_EQ(Run(Firmware(5000)), std::make_pair(0, 57));
  // Just the start command was added, so nothing follows a refused start.
  EXPECT_EQ(module.Commands(), before + 1);
  EXPECT_TRUE(module.Packets().empty());
  // The module accepts a start again, so the refusals below have other causes.
  module.SetStartReply(1);
  // No module: the check refuses at once, even without a file.
  HMultiFunDev::Instance().SimulatedBoard().SetRegister(HEcgCtrl::kStatusRegister, 1);
  EXPECT_EQ(Run(Firmware(100)).first, 56);
  // The status says present again, so the second 56 comes from the missing link alone.
  HMultiFunDev::Instance().SimulatedBoard().SetRegister(HEcgCtrl::kStatusRegister, 0);
  HEcgCtrl::GetInstance().SetLink(nullptr);
  EXPECT_EQ(Run(Firmware(100)).first, 56);
}

}  // namespace
