// The power board's firmware ("ARM") through its registration: a checked
// update file whose payload is a HEX text flashes the simulated board's
// controller over the power channel; a faulty text reaches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "UpdateElements.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

// Data records of 32 bytes behind the flash's base line, then the end.
std::string HexText(const std::vector<uint8_t>& firmware) {
  // The type 04 record sets the upper half of the address to 0x0008, so the 16-bit offsets below
  // count from 0x00080000. Its bytes add up to 0x0E, hence the checksum F2.
  std::string text = ":020000040008F2\r\n";
  for (size_t at = 0; at < firmware.size(); at += 32) {
    const size_t n = std::min<size_t>(32, firmware.size() - at);
    // Length, address high byte, address low byte, type 0. For 700 bytes the loop writes 22
    // records, the last at offset 672 with 28 bytes. The offset has 16 bits and there is one base
    // line, so an image above 64 KiB would wrap.
    std::vector<uint8_t> r = {static_cast<uint8_t>(n), static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at), 0};
    r.insert(r.end(), firmware.begin() + static_cast<long>(at), firmware.begin() + static_cast<long>(at + n));
    uint8_t sum = 0;
    for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
    // The two's complement of the sum: all bytes of a record, this one included, add up to 0
    // modulo 256.
    r.push_back(static_cast<uint8_t>(-sum));
    text += ":";
    for (uint8_t b : r) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", b);
      text += hex;
    }
    text += "\r\n";
  }
  return text + ":00000001FF\r\n";
}

class ArmFirmware : public ::testing::Test {
 protected:
  ArmFirmware() {
    ResetObjectIds();
    InitInterrupts();
    HPeriPortManager::Instance().ReleasePortTables();
    RegisterUpdateTypes();
  }
  // The registrations, the monitor and the port tables outlive a test, so they are dropped here;
  // the root folder, a member, goes after this body.
  ~ArmFirmware() override {
    ClearUpdateSettingData();
    HComponentTable::Destroy();
    HKT30MonitorCtr::Release();
    HPeriPortManager::Instance().ReleasePortTables();
    InitInterrupts();
  }
  // Answers -1 when no update is found for the file and -2 when its check refuses it; other
  // results come from the update's own run. A 59 below therefore means that the check had passed.
  int32_t Run(const std::string& payload) {
    root.WriteFile("C:\\in\\power.ARM", UpdateElement(1, "ARM") + UpdateElement(4, "2.1") + UpdateElement(7, payload));
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(COMPONENT_ARM, "C:\\in\\power.ARM"));
    if (!u) return -1;
    const int32_t checked = u->Check();
    return checked == 0 ? u->Run() : -2;
  }
  TempRoot root;
};

TEST_F(ArmFirmware, ACheckedFileFlashesTheBoardAndAFaultyTextReachesNothing) {
  HSimPowerBoard& board = HSimPowerBoard::Instance();
  ASSERT_TRUE(HKT30MonitorCtr::Instance().Reset());
  std::vector<uint8_t> firmware(700);
  // 29 is odd, so 256 bytes in a row all differ, and a record written 32 bytes off would show.
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 29 + 3);
  EXPECT_EQ(Run(HexText(firmware)), UPDATE_OK);
  EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), board.Loader().Flash().begin()));

  std::string broken = HexText(std::vector<uint8_t>(64, 0x11));
  // The text has 17 + 2 * 77 + 13 = 184 characters, so index 92 is the carriage return behind the
  // first data record: the x follows that record's checksum, and its hex digits stay whole.
  broken[broken.size() / 2] = 'x';
  // The frame count still includes the good run, so it is compared with this snapshot, while the
  // received bytes are cleared.
  const int32_t frames = board.Loader().Frames();
  board.ClearReceived();
  EXPECT_EQ(Run(broken), 59);
  EXPECT_EQ(board.Loader().Frames(), frames);
  EXPECT_TRUE(board.Received().empty()) << "not even the handshake";
  // The flash still has to hold the first image; its first 64 bytes would be 0x11 had the broken
  // text been written.
  EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), board.Loader().Flash().begin()));
}

}  // namespace
