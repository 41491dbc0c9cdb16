#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetCmdAgent.h"
#include "zivudid/peripheral/file/HSocket.h"

namespace {

// The link on a free loopback port; the test's thread plays the application
// thread, taking the listening thread's mails to the agent.
class NetLink : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    m_agent = std::make_unique<HFeNetCmdAgent>(nullptr);
    HFeLinkConfig config;
    config.address = "127.0.0.1";
    config.answerMs = 20000;
    ASSERT_TRUE(HFeNetServer::GetInstance().Start(config));
  }
  void TearDown() override {
    HFeNetServer::GetInstance().Close();
    m_agent.reset();
    ConsoleTest::TearDown();
  }

  // Runs the client with these messages; the agent answers until it ends.
  std::vector<std::string> Exchange(const std::vector<std::string>& messages) {
    return RunClient(HFeNetServer::GetInstance().GetPort(), messages, [&](HMessage& m) {
      m_seen.push_back(m.mailId);
      m_agent->OnMail(m);
    });
  }

  std::vector<int32_t> m_seen;
  std::unique_ptr<HFeNetCmdAgent> m_agent;
};

TEST_F(NetLink, AConnectionProbeIsAnsweredAndTheConnectionCloses) {
  EXPECT_EQ(Exchange({"F3F3F3F3:hex:"}), (std::vector<std::string>{"MSG F3F3F3F3 11 text=NetConnect", "EOF"}));
}

TEST_F(NetLink, AnOversizeHeaderIsRefusedWithoutReadingItsPayload) {
  // Were the payload awaited, the client would time out instead.
  EXPECT_EQ(Exchange({"F1F1F1F1:claim:10485761"}), std::vector<std::string>{"EOF"});
  EXPECT_EQ(m_seen, (std::vector<int32_t>{FE_NET_MAIL_HEADER, FE_NET_MAIL_FAILED}));
  // An identifier nobody claims goes the same way.
  m_seen.clear();
  EXPECT_EQ(Exchange({"12345678:claim:4"}), std::vector<std::string>{"EOF"});
  EXPECT_EQ(m_seen, (std::vector<int32_t>{FE_NET_MAIL_HEADER, FE_NET_MAIL_FAILED}));
}

TEST_F(NetLink, AScriptRunsEachCommandOnceAndIsConfirmed) {
  EXPECT_EQ(Exchange({"F7F7F7F7:text:#CMDWriteReg 0x8000 0x12\\r\\n\\r\\n#SleepMs 7\\r\\n#SleepMs 9"}),
            (std::vector<std::string>{"MSG F7F7F7F7 19 text=Script Cmd Run Ok!", "EOF"}));
  EXPECT_EQ(Sleeps(), (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x8000), 0x12u);
}

TEST_F(NetLink, LinesAnswerTogetherWithTheRepliesTheyQueued) {
  // Lines do not end the receive phase; the probe that follows does.
  EXPECT_EQ(Exchange({"F1F1F1F1:line:#GetCurSysStatus", "F1F1F1F1:line:version", "F7F7F7F7:hex:",
                      "F3F3F3F3:hex:"}),
            (std::vector<std::string>{"MSG D0000002 265 i32@44=480 i32@261=1",
                                      "MSG F1F1F1F1 19 text=Script Cmd Run Ok!",
                                      // No shell command of that name is registered here.
                                      "MSG F1F1F1F1 17 text=Invalid command.", "MSG F3F3F3F3 11 text=NetConnect",
                                      "EOF"}));
}

TEST_F(NetLink, OptionsKeepTheConnectionForTheNextExchange) {
  // The first exchange ends with the probe and stays open; the second one
  // closes as every exchange does unless told otherwise.
  EXPECT_EQ(Exchange({"F4F4F4F4:hex:00000001", "F3F3F3F3:hex:", "F3F3F3F3:hex:"}),
            (std::vector<std::string>{"MSG F3F3F3F3 11 text=NetConnect", "MSG F3F3F3F3 11 text=NetConnect", "EOF"}));
}

// A client that connects and sends nothing keeps nobody waiting: the next
// one's exchange is answered while it sits there (long before the client's
// own 20 s wait or the idle one's minute runs out), and with a read time-out
// of a second it is dropped once that has run out.
TEST_F(NetLink, AnIdleClientNeitherBlocksTheNextNorStaysPastItsTimeout) {
  for (int32_t timeoutS : {60, 1}) {
    SCOPED_TRACE(std::to_string(timeoutS) + " s read time-out");
    HFeNetServer::GetInstance().Close();
    HFeLinkConfig config;
    config.address = "127.0.0.1";
    config.answerMs = 20000;
    config.readTimeoutS = timeoutS;
    ASSERT_TRUE(HFeNetServer::GetInstance().Start(config));
    HClientSocket idle;
    ASSERT_TRUE(idle.Create(false, 0, 0));
    ASSERT_TRUE(idle.ConnectTo(("127.0.0.1:" + std::to_string(HFeNetServer::GetInstance().GetPort())).c_str(), 5, 1));
    EXPECT_EQ(Exchange({"F3F3F3F3:hex:"}), (std::vector<std::string>{"MSG F3F3F3F3 11 text=NetConnect", "EOF"}));
    if (timeoutS > 1) continue;
    uint8_t buffer[16];
    uint32_t got = 0;
    EXPECT_FALSE(idle.Receive(buffer, sizeof buffer, got, 30, 1));
    EXPECT_EQ(idle.GetError(), SOCK_PEER_CLOSED);
  }
}

}  // namespace
