#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HVoltAdjuster.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using Hardware = ConsoleTest;

std::string Words(std::initializer_list<uint32_t> words) {
  std::string bytes;
  for (uint32_t w : words) {
    uint8_t b[4];
    PutLE32(b, w);
    bytes.append(reinterpret_cast<char*>(b), 4);
  }
  return bytes;
}

TEST_F(Hardware, RegisterWritesReachTheSimulatedBoardImage) {
  HMemSimIO& image = HMemSimIO::GetInstance();
  Run("#CMDWriteReg 0x8000 0x12");
  EXPECT_EQ(image.ReadWord(0x8000), 0x12u);
  Run("#CMDWriteReg 32772 18");
  EXPECT_EQ(image.ReadWord(0x8004), 18u);
  // A word that does not convert stops the command before the device.
  Run("#CMDWriteReg zz 5\n#CMDWriteReg 0x8008 q");
  EXPECT_EQ(image.ReadWord(0x8008), 0u);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"address error", "data error"}));
}

// The simulated board answers for its six windows only: a word written
// between windows 1 and 2 is not kept, and reads back as the reader's own
// zero, in the file a PC takes away as in the image.
TEST_F(Hardware, WordsOutsideTheBoardsWindowsAreNotKept) {
  HMemSimIO& image = HMemSimIO::GetInstance();
  Run("#CMDWriteReg 0x3FFFFC 6\n#CMDWriteReg 0x400000 5\n#CMDWriteReg 0x5000000 4");
  Run("#ReadFPGAToFile gap.bin 0x3FFFFC 2");
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\gap.bin"), Words({6, 0}));
  EXPECT_EQ(image.ReadWord(0x400000), 0u);
  EXPECT_EQ(image.ReadWord(0x5000000), 4u);
  const uint32_t data[2] = {0xFF, 0xFF};
  image.WriteWordsMasked(0x3FFFFC, data, 2, 0x0F);
  uint32_t words[2] = {0xAA, 0xBB};
  image.ReadWords(0x3FFFFC, words, 2);
  EXPECT_EQ(words[0], 0x0Fu);
  EXPECT_EQ(words[1], 0xBBu) << "a word in no window leaves the reader's word";
  const struct {
    uint32_t address;
    bool found;
    int32_t window;
    uint32_t offset;
  } located[] = {{0x1FFFFC, true, 0, 0x1FFFFC}, {0x200000, true, 1, 0}, {0x400000, false, -1, 0},
                 {0x25FFFFF, true, 2, 0x1FFFFF}, {0x2600000, false, -1, 0}, {0x51FFFFC, true, 5, 0x1FFFFC}};
  for (const auto& l : located) {
    int32_t window = -1;
    uint32_t offset = 0;
    EXPECT_EQ(HMemSimIO::LocateAddress(l.address, &window, &offset), l.found) << l.address;
    EXPECT_EQ(window, l.window) << l.address;
    EXPECT_EQ(offset, l.offset) << l.address;
  }
  uint32_t address = 0;
  EXPECT_TRUE(HMemSimIO::WindowAddress(3, 0x1FFFFF, &address));
  EXPECT_EQ(address, 0x31FFFFFu);
  EXPECT_FALSE(HMemSimIO::WindowAddress(6, 0, &address));
  EXPECT_FALSE(HMemSimIO::WindowAddress(0, 0x200000, &address));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Hardware, MaskedFileWriteChangesOnlyTheMaskedBits) {
  HMemSimIO& image = HMemSimIO::GetInstance();
  for (uint32_t a = 0x9000; a < 0x9014; a += 4) image.WriteWord(a, 0xAABBCCDD);
  m_root.WriteFile("D:\\SERVICE\\a.bin", Words({0x11, 0x22, 0x33, 0x44}));
  Run("#ReadFileToFPGA a.bin 0x9000 4 0xFF");
  EXPECT_EQ(image.ReadWord(0x9000), 0xAABBCC11u);
  EXPECT_EQ(image.ReadWord(0x900C), 0xAABBCC44u);
  EXPECT_EQ(image.ReadWord(0x9010), 0xAABBCCDDu);
  EXPECT_TRUE(Warnings().empty());
  // More words than the file holds: nothing is written.
  Run("#ReadFileToFPGA D:\\SERVICE\\a.bin 0x9010 5 0xFF");
  EXPECT_EQ(image.ReadWord(0x9010), 0xAABBCCDDu);
  EXPECT_EQ(Warnings(), std::vector<std::string>{"len error"});
}

TEST_F(Hardware, DeviceReadsLandInFilesOfTheServiceFolderOnly) {
  HMemSimIO::GetInstance().WriteWord(0x8004, 0x01020304);
  Run("#ReadFPGAToFile regs.bin 0x8000 2");
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\regs.bin"), Words({0, 0x01020304}));
  // The board is not there: two DMA chunks of zeros, the file whole.
  Run("#ReadDDRToFile D:\\SERVICE\\dump.bin 0 0x200001 0");
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\dump.bin").size(), 8388612u);
  EXPECT_TRUE(Warnings().empty());
  const struct {
    const char* line;
    const char* warning;
  } refused[] = {
      {"#ReadFPGAToFile C:\\boot.bin 0 1", "create file fail"},
      {"#ReadFPGAToFile ..\\up.bin 0 1", "create file fail"},
      {"#ReadFPGAToFile x.bin 0 0x40000000", "len error"},
      {"#ReadFPGAToFile x.bin 0 -1", "len error"},
      {"#ReadDDRToFile x.bin 0 4 5", "ddr type error"},
      {"#ReadFileToFPGA missing.bin 0 1 0xFF", "Open File:missing.binis error!"},
  };
  for (const auto& r : refused) {
    Warnings().clear();
    Run(r.line);
    EXPECT_EQ(Warnings(), std::vector<std::string>{r.warning}) << r.line;
  }
  EXPECT_EQ(m_root.ReadFile("C:\\boot.bin"), "");
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\x.bin"), "");
}

TEST_F(Hardware, RepliesAreQueuedForThePc) {
  FeParaInfo& info = GetFeParaInfo();
  const FeParaInfo saved = info;
  info.CurScanMode = 8;
  info.DTGCLevel[7] = 77;
  info.C_FocusPosition_Rate = 0.25f;
  Run("#GetCurSysStatus\n#GetCurSysStatus named\n#SetPowerVolt 40 40 20\n#GetVoltAjustInfo");
  info = saved;
  std::vector<QueuedMessage> q = Queued();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].identifier, FE_NET_STATUS);
  ASSERT_EQ(q[0].payload.size(), 265u);
  const uint8_t* s = q[0].payload.data();
  EXPECT_EQ(GetLE32(s + 0), 8u);
  EXPECT_EQ(GetLE32(s + 44), 480u);
  EXPECT_EQ(GetLE32(s + 88), 77u);
  EXPECT_EQ(GetLE32(s + 144), 0x3E800000u);  // 0.25f
  EXPECT_EQ(GetLE32(s + 261), 1u);
  EXPECT_EQ(std::vector<uint8_t>(s + 245, s + 261), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(q[1].identifier, FE_NET_VOLTS);
  EXPECT_EQ(q[1].payload, std::vector<uint8_t>(16, 0));
  EXPECT_EQ(q[2].identifier, FE_NET_VOLT_INFO);
  EXPECT_EQ(q[2].payload, std::vector<uint8_t>(264, 0));
}

// The console's values reach the power board in millivolts; a value
// outside the scan mode's range keeps the computed voltage (rails 1 and 2
// from the pairs B 50/60; rails 3 and 4 none).
TEST_F(Hardware, SupplyVoltagesOutsideTheirModesRangeKeepTheComputedOnes) {
  FeParaInfo& info = GetFeParaInfo();
  const FeParaInfo saved = info;
  std::vector<HPhvCommand> board;
  HVoltAdjuster::SetBoard([&board](const HPhvCommand& c) {
    board.push_back(c);
    return true;
  });
  HVoltAdjuster::GetInstance().Compute(0, 15, HVoltAdjuster::Pairs{{50, 60}, {}, {}});
  // In turn: scan mode, the command's values, the four values reported back.
  const struct {
    int32_t mode;
    const char* values;
    float applied[4];
  } steps[] = {{8, "40 40 20 20", {40, 40, 20, 20}},
               {8, "12 81 4.5 30", {60, 50, 0, 30}},
               {8, "13 80 5 80", {13, 80, 5, 80}},
               {4, "3 5 2 6", {3, 5, 2, 0}},
               {4, "1.5 40 5 2", {60, 50, 5, 2}}};
  for (const auto& st : steps) {
    SCOPED_TRACE(st.values);
    info.CurScanMode = st.mode;
    board.clear();
    Run(std::string("#SetPowerVolt ") + st.values);
    const std::vector<QueuedMessage> q = Queued();
    ASSERT_EQ(q.size(), 1u);
    ASSERT_EQ(q[0].payload.size(), 16u);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].flags[0], st.mode == 4 ? 0 : 1) << "CW's supply is set in its own range";
    for (int i = 0; i < 4; ++i) {
      const uint32_t bits = GetLE32(q[0].payload.data() + 4 * i);
      float v;
      std::memcpy(&v, &bits, 4);
      EXPECT_EQ(v, st.applied[i]) << i;
      EXPECT_EQ(board[0].volts[i], static_cast<int32_t>(st.applied[i] * 1000)) << i;
    }
  }
  HVoltAdjuster::SetBoard(nullptr);
  info = saved;
}

TEST_F(Hardware, FilesGoToThePcAsPackets) {
  m_root.WriteFile("D:\\SERVICE\\log\\run.txt", "abc");
  Run("#UpLoadNetFile log\\run.txt a\n#UpLoadNetFile none.txt b");
  std::vector<QueuedMessage> q = Queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].identifier, FE_NET_FILE);
  const std::vector<uint8_t>& p = q[0].payload;
  const std::string name = "log\\run.txt";
  ASSERT_EQ(p.size(), 12 + name.size() + 1 + 2 + 3);
  EXPECT_EQ(GetLE32(&p[0]), 0u);
  EXPECT_EQ(GetLE32(&p[4]), name.size() + 1);
  EXPECT_EQ(GetLE32(&p[8]), name.size() + 3);
  EXPECT_EQ(std::string(p.end() - 3, p.end()), "abc");
}

// A packet from the PC: its second name is where the data goes.
std::vector<uint8_t> Packet(const std::string& first, const std::string& second, const std::string& data) {
  std::vector<uint8_t> p(12);
  PutLE32(&p[4], static_cast<uint32_t>(first.size() + 1));
  PutLE32(&p[8], static_cast<uint32_t>(first.size() + second.size() + 2));
  for (const std::string* s : {&first, &second}) {
    p.insert(p.end(), s->begin(), s->end());
    p.push_back(0);
  }
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

TEST_F(Hardware, ReceivedPacketsLandInTheServiceFolderWhole) {
  std::vector<uint8_t> ok = Packet("a", "D:\\SERVICE\\x\\y.txt", "xyz");
  ASSERT_EQ(ok.size(), 12u + 2 + 19 + 3);
  EXPECT_TRUE(WriteFilePacket(ok.data(), static_cast<uint32_t>(ok.size())));
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\x\\y.txt"), "xyz");
  EXPECT_TRUE(WriteFilePacket(Packet("a", "top.txt", "").data(), 12 + 2 + 8));
  EXPECT_TRUE(std::filesystem::exists(m_root.Host("D:\\SERVICE\\top.txt")));

  // A link inside the folder would carry the file out of it.
  std::filesystem::create_directories(m_root.Host("D:\\elsewhere"));
  std::filesystem::create_directory_symlink(m_root.Host("D:\\elsewhere"), m_root.Host("D:\\SERVICE\\ln"));
  std::vector<uint8_t> cut = Packet("a", "D:\\SERVICE\\cut.txt", "");
  cut.pop_back();  // the name's zero is missing
  std::vector<uint8_t> overlap = Packet("a", "D:\\SERVICE\\o.txt", "data");
  PutLE32(&overlap[8], 4);  // the data would start inside the name
  std::vector<uint8_t> beyond = Packet("a", "D:\\SERVICE\\b.txt", "");
  PutLE32(&beyond[4], 1000);
  const struct {
    const char* name;
    std::vector<uint8_t> packet;
  } refused[] = {
      {"outside the folder", Packet("a", "D:\\x\\y.txt", "xyz")},
      {"climbing out", Packet("a", "D:\\SERVICE\\..\\y.txt", "xyz")},
      {"through a link", Packet("a", "ln\\z.txt", "xyz")},
      {"another drive", Packet("a", "C:\\Corbanite\\app\\exe\\envconfig.ini", "x")},
      {"name without its end", cut},
      {"data inside the name", overlap},
      {"name beyond the packet", beyond},
      {"shorter than its head", std::vector<uint8_t>(11, 0)},
  };
  for (const auto& r : refused)
    EXPECT_FALSE(WriteFilePacket(r.packet.data(), static_cast<uint32_t>(r.packet.size()))) << r.name;
  EXPECT_EQ(m_root.ReadFile("D:\\x\\y.txt"), "");
  EXPECT_TRUE(std::filesystem::is_empty(m_root.Host("D:\\elsewhere")));
  EXPECT_EQ(m_root.ReadFile("C:\\Corbanite\\app\\exe\\envconfig.ini"), "");
}

}  // namespace
