// The engineering console reaches registers, device memory, the transmit
// supply and files only while a service login allows the shell: every
// script command, by a script frame or a "#" line, a file packet and a
// script file. A script file lies in the service folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "support/LogCapture.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetCmdAgent.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

class ServiceGate : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    SetServiceShellAllowed(false);
    std::string word(4, '\0');
    PutLE32(reinterpret_cast<uint8_t*>(word.data()), 0x0BADF00D);
    m_root.WriteFile("D:\\SERVICE\\in.bin", word);
  }
  // What a command can leave behind: two registers, the service folder's
  // files, the warnings shown and the replies queued.
  std::string Effect() {
    HMemSimIO& image = HMemSimIO::GetInstance();
    std::string files;
    for (const auto& e : std::filesystem::directory_iterator(m_root.Host("D:\\SERVICE")))
      files += e.path().filename().string() + ",";
    return std::to_string(image.ReadWord(0x40)) + "/" + std::to_string(image.ReadWord(0x44)) + "/" + files + "/" +
           std::to_string(Warnings().size()) + "/" + std::to_string(Queued().size());
  }
};

// Each command that reaches the machine leaves its mark with the login and
// none without it, and the log names what it refused.
TEST_F(ServiceGate, EveryCommandThatReachesTheMachineNeedsTheServiceLogin) {
  const char* const lines[] = {
      "#CMDWriteReg 0x40 0x1234ABCD",
      "#ReadFPGAToFile regdump.bin 0x40 1",
      "#ReadFileToFPGA in.bin 0x44 1 0xFFFFFFFF",
      "#ReadDDRToFile ddr.bin 0 4 0",
      "#ReadFileToDDR in.bin 0 4 0",
      "#SamplingDSP 0 1 1",
      "#CapHrdImgData",
      "#GetCurSysStatus",
      "#UpLoadNetFile in.bin text",
      "#SetPowerVolt 40 40 20 20",
      "#GetVoltAjustInfo",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    for (bool login : {false, true}) {
      SetServiceShellAllowed(login);
      LogCapture log(HLogLevel::Warning);
      const std::string before = Effect();
      Run(line);
      const std::string after = Effect();
      const std::string word = std::string(line).substr(1, std::string(line).find(' ') - 1);
      if (login) {
        EXPECT_NE(after, before);
      } else {
        EXPECT_EQ(after, before);
        EXPECT_NE(log.Take().find(word + " refused without the service login"), std::string::npos);
      }
      // One "#" line from the console runs or not the same way.
      SetServiceShellAllowed(false);
      EXPECT_FALSE(HTestScript::GetInstance().ExecuteLine(line));
    }
  }
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x40), 0x1234ABCDu);
  // Every word of the table is behind the same gate.
  for (auto group : {&ControlScriptCommands, &HardwareScriptCommands, &TuningScriptCommands}) {
    size_t count = 0;
    const HScriptCommand* rows = group(count);
    for (size_t i = 0; i < count; ++i) {
      LogCapture log(HLogLevel::Warning);
      EXPECT_FALSE(HTestScript::GetInstance().ExecuteLine((std::string("#") + rows[i].word + " 1 2 3 4").c_str()));
      EXPECT_NE(log.Take().find(std::string(rows[i].word) + " refused"), std::string::npos) << rows[i].word;
    }
  }
}

// Over the link: a script frame and a "#" line without the login are
// answered as an invalid command and write nothing; a file packet lands
// nowhere.
TEST_F(ServiceGate, TheLinksScriptsLinesAndFilesAreRefusedWithoutTheLogin) {
  HFeNetCmdAgent agent(nullptr);
  HFeLinkConfig config;
  config.address = "127.0.0.1";
  config.answerMs = 20000;
  ASSERT_TRUE(HFeNetServer::GetInstance().Start(config));
  const auto exchange = [&](const std::vector<std::string>& messages) {
    return RunClient(HFeNetServer::GetInstance().GetPort(), messages, [&](HMessage& m) { agent.OnMail(m); });
  };
  const std::vector<std::string> script{"F7F7F7F7:text:#CMDWriteReg 0x40 0x1234ABCD\\r\\n#ReadFPGAToFile regdump.bin 0x40 1"};
  EXPECT_EQ(exchange(script), (std::vector<std::string>{"MSG F7F7F7F7 17 text=Invalid command.", "EOF"}));
  EXPECT_EQ(exchange({"F1F1F1F1:line:#CMDWriteReg 0x40 0x1234ABCD", "F3F3F3F3:hex:"}),
            (std::vector<std::string>{"MSG F1F1F1F1 17 text=Invalid command.", "MSG F3F3F3F3 11 text=NetConnect",
                                      "EOF"}));
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x40), 0u);
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\regdump.bin"), "");
  HConsoleDataBlock packet;
  ASSERT_TRUE(BuildFilePacket(packet, "in.bin", "copy.bin"));
  EXPECT_FALSE(WriteFilePacket(packet.bytes.data(), static_cast<uint32_t>(packet.bytes.size())));
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\copy.bin"), "");
  // With the login the same script runs and is confirmed.
  SetServiceShellAllowed(true);
  EXPECT_EQ(exchange(script), (std::vector<std::string>{"MSG F7F7F7F7 19 text=Script Cmd Run Ok!", "EOF"}));
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x40), 0x1234ABCDu);
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\regdump.bin").size(), 4u);
  EXPECT_TRUE(WriteFilePacket(packet.bytes.data(), static_cast<uint32_t>(packet.bytes.size())));
  EXPECT_EQ(m_root.ReadFile("D:\\SERVICE\\copy.bin"), m_root.ReadFile("D:\\SERVICE\\in.bin"));
  HFeNetServer::GetInstance().Close();
}

// A script file runs from the service folder only, and with the login.
TEST_F(ServiceGate, AScriptFileOutsideTheServiceFolderRunsNothing) {
  const std::string script = "#CMDWriteReg 0x40 7\r\n";
  m_root.WriteFile("D:\\SERVICE\\run.txt", script);
  m_root.WriteFile("D:\\run.txt", script);
  m_root.WriteFile("C:\\Corbanite\\app\\exe\\run.txt", script);
  const struct {
    const char* path;
    bool login;
    bool runs;
  } cases[] = {
      {"run.txt", false, false},
      {"..\\run.txt", true, false},
      {"D:\\SERVICE\\..\\run.txt", true, false},
      {"D:\\run.txt", true, false},
      {"C:\\Corbanite\\app\\exe\\run.txt", true, false},
      {"\\run.txt", true, false},
      {"run.txt", true, true},
      {"D:\\SERVICE\\run.txt", true, true},
  };
  for (const auto& c : cases) {
    HMemSimIO::GetInstance().ClearRegisterImage();
    SetServiceShellAllowed(c.login);
    HTestScript::GetInstance().ExecuteFile(c.path);
    EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x40), c.runs ? 7u : 0u) << c.path << (c.login ? " logged in" : "");
  }
}

}  // namespace
