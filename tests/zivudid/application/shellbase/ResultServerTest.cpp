#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>

#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/application/shellbase/HResultServer.h"
#include "zivudid/peripheral/file/HSocket.h"

namespace {

HResultSnapshotItem Item(const char* name, float value, const char* unit) {
  HResultSnapshotItem i;
  i.name = name;
  i.value = value;
  i.unitName = unit;
  return i;
}

HResultSnapshotItem Obstetric(const char* name, float value, const char* unit, int32_t days, int32_t y, int32_t m,
                              int32_t d) {
  HResultSnapshotItem i = Item(name, value, unit);
  i.obstetric = true;
  i.gestationalAgeDays = days;
  i.deliveryYear = y;
  i.deliveryMonth = m;
  i.deliveryDay = d;
  return i;
}

std::string Bytes(const std::vector<uint8_t>& r, size_t at, size_t n) {
  return std::string(r.begin() + at, r.begin() + at + n);
}

float FloatAt(const std::vector<uint8_t>& r, size_t at) {
  uint32_t bits = GetLE32(&r[at]);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

constexpr size_t Slot(size_t k) { return 20 + k * kResultGroupBytes; }
constexpr size_t Value(size_t k, size_t i) { return Slot(k) + 4 + i * kResultValueBytes; }

TEST(ResultReply, GroupsAreLaidOutInTheirSlotsAndCutToFit) {
  HResultSnapshot groups;
  groups.push_back(
      {"Abd",
       {Item("r1", 1, "cm"), Item("r2", 2, "cm"), Item("r3", 3, "cm"), Item("r4", 4, "cm"), Item("r5", 5, "cm")}});
  groups.push_back({"OB", {Obstetric("BPD", 2.5f, "mm", 100, 2024, 3, 9)}});
  groups.push_back({"Long", {Item("a-name-longer-than-sixteen", 7.5f, "centimetres")}});
  for (const char* label : {"D", "E", "F", "Seventh"}) groups.push_back({label, {Item(label, 1, "s")}});

  std::vector<uint8_t> r = BuildResultReply(&groups);
  ASSERT_EQ(r.size(), 932u);
  EXPECT_EQ(GetLE32(&r[0]), 1u);
  EXPECT_EQ(GetLE32(&r[4]), 916u);
  EXPECT_EQ(GetLE32(&r[8]), 0xFFFFFFFFu);
  EXPECT_EQ(GetLE32(&r[12]), 0u);
  EXPECT_EQ(GetLE32(&r[16]), 6u);  // seven groups: six slots, the seventh in slot 0

  EXPECT_EQ(GetLE32(&r[Slot(0)]), 1u);
  EXPECT_EQ(r[Value(0, 0)], 'S');
  EXPECT_EQ(Bytes(r, Value(0, 0) + 1, 16), std::string("Seventh\0\0\0\0\0\0\0\0\0", 16));
  // What the first group left in slot 0 is gone.
  EXPECT_EQ(Bytes(r, Value(0, 1), 3 * kResultValueBytes), std::string(3 * kResultValueBytes, '\0'));

  // The obstetric group: the measured value, then age and delivery date as text.
  EXPECT_EQ(GetLE32(&r[Slot(1)]), 3u);
  EXPECT_EQ(r[Value(1, 0)], 'O');
  EXPECT_EQ(Bytes(r, Value(1, 0) + 1, 4), std::string("BPD\0", 4));
  EXPECT_EQ(FloatAt(r, Value(1, 0) + 17), 2.5f);
  EXPECT_EQ(Bytes(r, Value(1, 0) + 21, 16), std::string("mm\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(Bytes(r, Value(1, 1) + 1, 5), std::string("\xD4\xD0\xC1\xE4\0", 5));
  EXPECT_EQ(FloatAt(r, Value(1, 1) + 17), 100000.0f);
  EXPECT_EQ(Bytes(r, Value(1, 1) + 21, 16), std::string("14w/2d\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(Bytes(r, Value(1, 2) + 1, 7), std::string("\xD4\xA4\xB2\xFA\xC6\xDA\0", 7));
  EXPECT_EQ(Bytes(r, Value(1, 2) + 21, 16), std::string("2024/3/9\0\0\0\0\0\0\0\0", 16));

  // Name and unit cut to their fields; the pad stays zero.
  EXPECT_EQ(Bytes(r, Value(2, 0) + 1, 16), "a-name-longer-th");
  EXPECT_EQ(FloatAt(r, Value(2, 0) + 17), 7.5f);
  EXPECT_EQ(Bytes(r, Value(2, 0) + 21, 16), std::string("centimetr\0\0\0\0\0\0\0", 16));

  // No answer: a reply of the same size with nothing in it.
  std::vector<uint8_t> empty = BuildResultReply(nullptr);
  ASSERT_EQ(empty.size(), 932u);
  EXPECT_EQ(GetLE32(&empty[16]), 0u);
  EXPECT_EQ(Bytes(empty, 16, 932 - 16), std::string(932 - 16, '\0'));

  std::vector<uint8_t> block(kResultImageBlockBytes);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i / kResultImageChunkBytes);
  std::vector<uint8_t> last = BuildImagePacket(149, block.data());
  ASSERT_EQ(last.size(), 8212u);
  EXPECT_EQ(GetLE32(&last[4]), 8212u);
  EXPECT_EQ(GetLE32(&last[16]), 3u);
  EXPECT_EQ(last[20], 149);
  EXPECT_EQ(GetLE32(&BuildImagePacket(0, nullptr)[16]), 1u);
  EXPECT_EQ(GetLE32(&BuildImagePacket(1, nullptr)[16]), 2u);
}

// The application thread's part, played by the test: answer with these
// groups, or not at all.
std::mutex g_lock;
bool g_answer = true;
HResultSnapshot g_groups;

// An answer to an earlier request, arriving just before this one's.
bool g_staleFirst = false;

bool AnswerFromTest(intptr_t tag) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_staleFirst)
    AnswerResultRequest(std::make_unique<HResultSnapshot>(HResultSnapshot{{"Stale", {Item("s", 9, "")}}}), tag - 1);
  if (g_answer) AnswerResultRequest(std::make_unique<HResultSnapshot>(g_groups), tag);
  return true;
}

void Answer(bool answer, HResultSnapshot groups = {}, bool staleFirst = false) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_answer = answer;
  g_groups = std::move(groups);
  g_staleFirst = staleFirst;
}

class ResultServer : public ::testing::Test {
 protected:
  void SetUp() override {
    Answer(true);
    HResultServer::SetRequestHook(&AnswerFromTest);
  }
  void TearDown() override {
    Server().StopResultServer();
    HResultServer::SetRequestHook(nullptr);
    HEnvironmentConfig::Instance().Reset();
  }
  static HResultServer& Server() { return ResultServerInstance(); }
  static HResultServer::Config Loopback() {
    HResultServer::Config c;
    c.port = 0;  // any free port
    c.peers = {htonl(INADDR_LOOPBACK)};
    return c;
  }
  std::unique_ptr<HClientSocket> Connect() {
    auto c = std::make_unique<HClientSocket>();
    EXPECT_TRUE(c->Create(false, 0, 0));
    std::string target = "127.0.0.1:" + std::to_string(Server().GetPort());
    EXPECT_TRUE(c->ConnectTo(target.c_str(), 5, 1));
    return c;
  }
  std::vector<uint8_t> AskResults(HClientSocket& c) {
    uint8_t command[4];
    PutLE32(command, RESULT_CMD_RESULTS);
    uint32_t n = 0;
    EXPECT_TRUE(c.Send(command, 4, n, 0, 0, 0));
    std::vector<uint8_t> reply(kResultReplyBytes);
    EXPECT_TRUE(c.ReceiveAll(reply.data(), kResultReplyBytes, n, 10, 1));
    return reply;
  }
};

TEST_F(ResultServer, AnIndependentClientOnLoopbackGetsResultsAndImageAndCanComeBack) {
  ASSERT_TRUE(Server().Start(Loopback()));
  EXPECT_EQ(Server().GetBoundAddress(), htonl(INADDR_LOOPBACK));
  Answer(true, {{"Dist", {Item("D1", 1.25f, "cm"), Item("D2", 3.5f, "mm")}},
                {"OB", {Obstetric("CRL", 4.5f, "cm", 70, 2025, 12, 24)}}});
  std::vector<std::string> args{Python3(), FormatsReader(), "resultclient", std::to_string(Server().GetPort())};
  const std::string expected =
      "groups 2\n"
      "slot 0 values 2\n"
      "  'D' b'D1' 1.25 b'cm'\n"
      "  'D' b'D2' 3.5 b'mm'\n"
      "slot 1 values 3\n"
      "  'O' b'CRL' 4.5 b'cm'\n"
      "  'O' b'\\xd4\\xd0\\xc1\\xe4' 100000 b'10w/0d'\n"
      "  'O' b'\\xd4\\xa4\\xb2\\xfa\\xc6\\xda' 100000 b'2025/12/24'\n"
      "image packets 150 first 1 middle 2 last 3 zeros\n";
  ProgramResult first = RunProgram(args);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, expected);
  // After the close command the next client is served.
  ProgramResult second = RunProgram(args);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, expected);
}

TEST_F(ResultServer, NoAnswerGivesAnEmptyReplyAndALateAnswerIsNotTakenForTheNext) {
  ASSERT_TRUE(Server().Start(Loopback()));
  auto client = Connect();
  Answer(false);
  std::vector<uint8_t> reply = AskResults(*client);
  EXPECT_EQ(GetLE32(&reply[0]), 1u);
  EXPECT_EQ(GetLE32(&reply[16]), 0u);
  EXPECT_EQ(Bytes(reply, 16, 932 - 16), std::string(932 - 16, '\0'));

  // The answer to that request comes too late; the next request must get its own.
  EXPECT_TRUE(AnswerResultRequest(std::make_unique<HResultSnapshot>(HResultSnapshot{{"Late", {Item("x", 1, "")}}})));
  Answer(true, {{"Now", {Item("y", 2, "")}}});
  reply = AskResults(*client);
  EXPECT_EQ(GetLE32(&reply[16]), 1u);
  EXPECT_EQ(reply[Value(0, 0)], 'N');

  // A late answer that reaches the queue while the next request waits
  // carries the earlier request's tag: it is freed, not sent.
  Answer(true, {{"Own", {Item("z", 3, "")}}}, true);
  reply = AskResults(*client);
  EXPECT_EQ(GetLE32(&reply[16]), 1u);
  EXPECT_EQ(reply[Value(0, 0)], 'O');
}

TEST_F(ResultServer, ClientsOutsideTheConfiguredPeersAreDropped) {
  HResultServer::Config c = Loopback();
  c.peers = {inet_addr("10.1.2.3")};
  ASSERT_TRUE(Server().Start(c));
  auto client = Connect();
  uint8_t buffer[16];
  uint32_t got = 0;
  EXPECT_FALSE(client->Receive(buffer, sizeof buffer, got, 10, 1));
  EXPECT_EQ(client->GetError(), SOCK_PEER_CLOSED);
}

TEST_F(ResultServer, StopEndsTheThreadUnderAConnectedClientAndFreesWaitingAnswers) {
  ASSERT_TRUE(Server().Start(Loopback()));
  auto client = Connect();
  // An answer nobody asked for waits in the queue until the stop frees it.
  EXPECT_TRUE(AnswerResultRequest(std::make_unique<HResultSnapshot>(HResultSnapshot{{"Kept", {}}})));
  Server().StopResultServer();
  EXPECT_FALSE(Server().IsRunning());
  EXPECT_EQ(Server().GetPort(), 0);
  uint8_t buffer[16];
  uint32_t got = 0;
  EXPECT_FALSE(client->Receive(buffer, sizeof buffer, got, 10, 1));
  EXPECT_FALSE(AnswerResultRequest(std::make_unique<HResultSnapshot>()));
  // And it starts again.
  ASSERT_TRUE(Server().Start(Loopback()));
  Answer(true, {{"Again", {}}});
  auto next = Connect();
  EXPECT_EQ(GetLE32(&AskResults(*next)[16]), 1u);
}

TEST_F(ResultServer, SettingsSwitchItOffAndUnusableValuesKeepTheDefaults) {
  HResultServer::Config d = HResultServer::ReadConfig();
  EXPECT_TRUE(d.enabled);
  EXPECT_EQ(d.address, "127.0.0.1");
  EXPECT_EQ(d.port, 2013);
  EXPECT_EQ(d.peers, (std::vector<uint32_t>{htonl(INADDR_LOOPBACK)}));

  TempRoot root;
  // The configuration is always read from the installed program folder.
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 "[CONFIG]\n"
                 "RESULT_SERVER_ENABLE=off\n"
                 "RESULT_SERVER_ADDRESS=not an address\n"
                 "RESULT_SERVER_PORT=99999\n"
                 "RESULT_SERVER_PEERS=10.0.0.7, bogus;127.0.0.1\n"
                 "RESULT_SERVER_TIMEOUT=0\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  HResultServer::Config c = HResultServer::ReadConfig();
  EXPECT_FALSE(c.enabled);
  EXPECT_EQ(c.address, "127.0.0.1");
  EXPECT_EQ(c.port, 2013);
  EXPECT_EQ(c.peers, (std::vector<uint32_t>{inet_addr("10.0.0.7"), htonl(INADDR_LOOPBACK)}));
  EXPECT_EQ(c.readTimeoutMs, 30000);
  EXPECT_FALSE(Server().StartResultServer());
  EXPECT_FALSE(Server().IsRunning());
  EXPECT_FALSE(AnswerResultRequest(std::make_unique<HResultSnapshot>()));
}

// A client that connects and sends nothing keeps nobody waiting: the next
// one is answered while it sits there, and it is dropped once its read
// time-out has run out. Beyond the bound of clients a newcomer is closed.
TEST_F(ResultServer, AnIdleClientNeitherBlocksTheNextNorStaysPastItsTimeout) {
  HResultServer::Config c = Loopback();
  c.readTimeoutMs = 300;
  c.maxClients = 2;
  ASSERT_TRUE(Server().Start(c));
  Answer(true, {{"Dist", {Item("D1", 1.25f, "cm")}}});
  auto idle = Connect();
  auto second = Connect();
  std::vector<uint8_t> reply = AskResults(*second);
  EXPECT_EQ(GetLE32(&reply[16]), 1u);
  // Its own wait ends long after the server's: the server closed it.
  uint8_t buffer[16];
  uint32_t got = 0;
  EXPECT_FALSE(idle->Receive(buffer, sizeof buffer, got, 20, 1));
  EXPECT_EQ(idle->GetError(), SOCK_PEER_CLOSED);
  // One client at most: a second (accepted after the first, as it came) is
  // turned away at once while the first, which waited, is still served.
  Server().StopResultServer();
  c.readTimeoutMs = 20000;
  c.maxClients = 1;
  ASSERT_TRUE(Server().Start(c));
  auto first = Connect();
  auto turnedAway = Connect();
  EXPECT_FALSE(turnedAway->Receive(buffer, sizeof buffer, got, 20, 1));
  EXPECT_EQ(turnedAway->GetError(), SOCK_PEER_CLOSED);
  EXPECT_EQ(GetLE32(&AskResults(*first)[16]), 1u);
}

// A port another program holds: the start fails and the log says where.
TEST_F(ResultServer, APortTakenByAnotherProgramIsNamedInTheLog) {
  HServerSocket holder;
  ASSERT_TRUE(holder.Create(false, 0, 0, "127.0.0.1"));
  ASSERT_TRUE(holder.Listen(0));
  HResultServer::Config c = Loopback();
  c.port = static_cast<uint16_t>(holder.GetPort());
  LogCapture log(HLogLevel::Error);
  EXPECT_FALSE(Server().Start(c));
  EXPECT_FALSE(Server().IsRunning());
  const std::string text = log.Take();
  EXPECT_NE(text.find("Result server: cannot listen on 127.0.0.1:" + std::to_string(c.port) + " (Address already in use)"),
            std::string::npos)
      << text;
}

}  // namespace
