// The 4D board's firmware ("F4D") through its registration to a simulated
// 4D board on a pseudo-terminal: the board takes the start and image
// packets, checks the masked CRC and acknowledges; the CRC it got is
// compared with Python's zlib.crc32 masked the same way. The program's own
// simulated board (the one it stands behind the line where no board is
// configured) takes the same update.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UpdateElements.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/board4d/H4DBoard.h"
#include "zivudid/application/board4d/HSimFourDBoard.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/update/H4DUpdate.h"
#include "zivudid/application/board4d/FourDPortSetup.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

// The board's side: start packet, image packet, then its answer.
class SimFourDBoard {
 public:
  explicit SimFourDBoard(PtyLine& line, bool answer) : m_line(line), m_answer(answer) {
    m_thread = std::thread([this] { Serve(); });
  }
  ~SimFourDBoard() { Join(); }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  std::vector<uint8_t> start, firmware;
  uint32_t crc = 0;
  bool crcHeld = false;

 private:
  void Serve() {
    start = m_line.Read(5, 3000);
    std::vector<uint8_t> head = m_line.Read(11, 3000);
    if (head.size() < 11) return;
    const uint32_t n = head[7] | head[8] << 7 | head[9] << 14 | static_cast<uint32_t>(head[10]) << 21;
    firmware = m_line.Read(n, 3000);
    const std::vector<uint8_t> tail = m_line.Read(4, 3000);
    if (tail.size() < 4) return;
    crc = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<uint32_t>(tail[3]) << 24;
    if (m_answer) m_line.Write({0xAA, 0x08, 0x04, 0x01, 0x06});
  }
  PtyLine& m_line;
  bool m_answer;
  std::thread m_thread;
};

class FourDFirmware : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.IsReady());
    SetUpFourDPort(line.SlavePath(), clock);
    H4DUpdate::SetWaits(1, 1, 0);
    RegisterUpdateTypes();
  }
  void TearDown() override {
    ClearUpdateSettingData();
    HComponentTable::Destroy();
    H4DUpdate::SetWaits(2, 10, 100);
    TearDownFourDPort();
    HEnvironmentConfig::Instance().Reset();
  }
  void Configure(const std::string& keep) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\n" + (keep.empty() ? "" : "F4DUPFILE_PATH=" + keep + "\n"));
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  int32_t Run(const std::string& payload) {
    root.WriteFile("C:\\in\\board.F4D", UpdateElement(1, "F4D") + UpdateElement(4, "4.2") + UpdateElement(7, payload));
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(COMPONENT_F4D, "C:\\in\\board.F4D"));
    if (!u || u->Check() != 0) return -1;
    return u->Run();
  }
  PtyLine line;
  HManualCommonTimerImp clock;
  TempRoot root;
};

std::string Payload(size_t firmware) {
  std::string s = "HEADER-16-BYTES!";
  for (size_t i = 0; i < firmware; ++i) s += static_cast<char>((i * 29 + 3) & 0xFF);
  return s;
}

TEST_F(FourDFirmware, TheFirmwareGoesWithItsMaskedCrcAndThePackageIsKept) {
  Configure("C:\\T7\\Firmware\\4D.F4D");
  const std::string payload = Payload(5000);
  SimFourDBoard board(line, true);
  H4DPort::Instance().RouteOff();
  EXPECT_EQ(Run(payload), 0);
  board.Join();
  // The update routes the line for itself and gives it back as it found it.
  EXPECT_FALSE(H4DPort::Instance().IsRouted());
  EXPECT_EQ(board.start, (std::vector<uint8_t>{0xAA, 0x08, 0x01, 0x00, 0x00}));
  // The board got the firmware without the 16-byte header.
  EXPECT_TRUE(std::string(board.firmware.begin(), board.firmware.end()) == payload.substr(16));
  const std::string file = root.Path() + "/firmware.bin";
  std::ofstream(file, std::ios::binary) << payload.substr(16);
  const ProgramResult crc = RunProgram(
      {"python3", "-c", "import sys, zlib; print(zlib.crc32(open(sys.argv[1], 'rb').read()) & 0x7F7F7F7F)", file});
  ASSERT_EQ(crc.status, 0);
  EXPECT_EQ(std::to_string(board.crc) + "\n", crc.out);
  // The package itself is kept where the setting names.
  EXPECT_TRUE(root.ReadFile("C:\\T7\\Firmware\\4D.F4D") == root.ReadFile("C:\\in\\board.F4D"));
}

TEST_F(FourDFirmware, WithoutTheSettingOrTheBoardsAnswerTheUpdateFails) {
  // No setting: nothing goes to the board.
  Configure("");
  EXPECT_EQ(Run(Payload(100)), 68);
  EXPECT_TRUE(line.Read(1, 200).empty());
  // A board that never answers: 68, and the recovery packets follow.
  Configure("C:\\T7\\Firmware\\4D.F4D");
  SimFourDBoard board(line, false);
  H4DPort::Instance().RouteOn();
  EXPECT_EQ(Run(Payload(600)), 68);
  board.Join();
  EXPECT_TRUE(H4DPort::Instance().IsRouted());
  EXPECT_EQ(board.firmware.size(), 600u);
  EXPECT_EQ(line.Read(12, 2000), (std::vector<uint8_t>{0xAA, 0x09, 0x00, 0x01, 0x02, 0x3C, 0xAA, 0x07, 0x02, 0x01, 0x02, 0x3C}));
}

// The program's simulated board as the line's far end.
class SimulatedFourDBoard : public FourDFirmware {
 protected:
  void SetUp() override {
    HSimFourDBoard& sim = HSimFourDBoard::Instance();
    ASSERT_TRUE(sim.Start());
    sim.Clear();
    SetUpFourDPort(sim.SlavePath(), clock);
    H4DUpdate::SetWaits(1, 1, 0);
    RegisterUpdateTypes();
  }
  // The acknowledgements the board sent, read until count came or the
  // deadline passed.
  static int32_t Acknowledgements(int32_t count) {
    int32_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got < count && std::chrono::steady_clock::now() < deadline) {
      PortAppDataType record;
      record.type = 0x08;
      record.subType = 0x04;
      if (H4DApp::GetInstance()->ReadPacket(0, 0, record) == 1) {
        EXPECT_EQ(record.length, 1);
        EXPECT_EQ(record.data[0], 6);
        ++got;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    return got;
  }
};

TEST_F(SimulatedFourDBoard, TakesTheUpdateAndAcknowledgesOnlyAnImageWhoseCrcMatches) {
  HSimFourDBoard& sim = HSimFourDBoard::Instance();
  Configure("C:\\T7\\Firmware\\4D.F4D");
  const std::string payload = Payload(5000);
  EXPECT_EQ(Run(payload), 0) << "the simulated board did not acknowledge the update";
  EXPECT_TRUE(sim.FirmwareAccepted());
  const std::vector<uint8_t> firmware = sim.Firmware();
  EXPECT_TRUE(std::string(firmware.begin(), firmware.end()) == payload.substr(16));
  ASSERT_FALSE(sim.Received().empty());
  EXPECT_EQ(sim.Received().front(), (std::vector<uint8_t>{0xAA, 0x08, 0x01, 0x00, 0x00}));
  // By hand: a spoilt CRC is kept and not acknowledged; the same bytes,
  // sound and cut across two writes, are.
  ASSERT_TRUE(H4DApp::GetInstance()->OpenPort());
  const std::vector<uint8_t> bytes(700, 0x5A);
  std::vector<uint8_t> spoilt = H4DUpdate::ImagePacket(bytes.data(), 700, 0);
  spoilt.back() ^= 0x01;
  ASSERT_TRUE(H4DPort::Instance().WriteBytes(spoilt.data(), static_cast<int32_t>(spoilt.size())));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sim.Firmware() != bytes && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(sim.Firmware(), bytes) << "the board did not take the image";
  EXPECT_FALSE(sim.FirmwareAccepted());
  const std::vector<uint8_t> sound = H4DUpdate::ImagePacket(bytes.data(), 700, 0x70000);
  ASSERT_TRUE(H4DPort::Instance().WriteBytes(sound.data(), 300));
  ASSERT_TRUE(H4DPort::Instance().WriteBytes(sound.data() + 300, static_cast<int32_t>(sound.size() - 300)));
  EXPECT_EQ(Acknowledgements(1), 1);
  EXPECT_TRUE(sim.FirmwareAccepted());
  H4DApp::GetInstance()->ReleasePort();
}

// The board's line in slot 11: the setting's "none" leaves the slot empty
// (a machine without the board); without a setting the simulated board
// answers there.
TEST(FourDBoardLine, NoneInTheSettingIsAMachineWithoutTheBoard) {
  TempRoot root;
  HEnvironmentConfig& config = HEnvironmentConfig::Instance();
  HPeriPortManager& ports = HPeriPortManager::Instance();
  const struct {
    const char* ini;
    bool board;
  } cases[] = {{"[CONFIG]\nFOUR_D_BOARD_PORT=none\n", false},
               {"[CONFIG]\nFOUR_D_BOARD_PORT=NONE\n", false},
               {"[CONFIG]\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", c.ini);
    config.Reset();
    config.SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    config.Load();
    ports.ReleasePortTables();
    EXPECT_EQ(EnsureFourDBoardChannel(), c.board);
    EXPECT_EQ(ports.GetPort(PORT_SLOT_4D_BOARD) != nullptr, c.board);
  }
  ports.ReleasePortTables();
  config.Reset();
}

TEST(FourDPackets, TheImagePacketCountsItsLengthInSevenBitGroups) {
  const std::vector<uint8_t> firmware(2033, 0x80);
  const std::vector<uint8_t> packet = H4DUpdate::ImagePacket(firmware.data(), 2033, 0);
  EXPECT_EQ(packet.size(), 2048u);  // exactly one chunk
  EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.begin() + 11),
            (std::vector<uint8_t>{0xAA, 0x08, 0x02, 0, 0, 0, 0, 0x71, 0x0F, 0x00, 0x00}));
  for (size_t i = packet.size() - 4; i < packet.size(); ++i) EXPECT_EQ(packet[i] & 0x80, 0) << i;
}

}  // namespace
