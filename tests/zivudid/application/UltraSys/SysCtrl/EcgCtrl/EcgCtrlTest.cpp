// The ECG module's control: the frames on the line and their checksums, a
// firmware block cut into 512-byte pieces, replies kept only for the request
// waited for, the data records of what the module sends, and the module
// itself at the far end of a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The line as the control writes it: each piece, and the module behind it
// when there is one.
class Line : public HEcgModuleLink {
 public:
  bool Transmit(const uint8_t* bytes, size_t count) override {
    pieces.emplace_back(bytes, bytes + count);
    return module ? module->Transmit(bytes, count) : true;
  }
  std::vector<Bytes> pieces;
  HSimEcgModule* module = nullptr;
};

// Records announced, and a wait for them (the module's line has a thread).
std::mutex g_lock;
std::condition_variable g_cv;
int g_announced = 0;
void CountAnnouncement() {
  {
    std::lock_guard<std::mutex> g(g_lock);
    ++g_announced;
  }
  g_cv.notify_all();
}
void ResetAnnouncements() {
  std::lock_guard<std::mutex> g(g_lock);
  g_announced = 0;
}
bool AwaitAnnouncements(int count) {
  std::unique_lock<std::mutex> g(g_lock);
  return g_cv.wait_for(g, std::chrono::seconds(10), [count] { return g_announced >= count; });
}

class EcgControl : public ::testing::Test {
 protected:
  EcgControl() {
    Plug(true);
    control.SetLink(&line);
    control.SetPiecePause(0);
    HEcgComBuffer::GetInstance().Reset();
    HEcgComBuffer::GetInstance().SetAnnouncer(&CountAnnouncement);
    ResetAnnouncements();
  }
  ~EcgControl() override {
    control.SetLink(nullptr);
    control.SetPiecePause(5);
    HEcgComBuffer::GetInstance().SetAnnouncer(nullptr);
    Plug(false);
    board.SetRegister(HEcgCtrl::kPowerRegister, 0);
  }
  void Plug(bool in) { board.SetRegister(HEcgCtrl::kStatusRegister, in ? 0 : 1); }
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  HEcgCtrl& control = HEcgCtrl::GetInstance();
  Line line;
};

TEST(EcgFrames, TheLineCarriesTheHeaderTheLengthThePayloadAndTheSevenBitChecksum) {
  const struct {
    uint8_t flags, command;
    Bytes payload, wire;
  } cases[] = {
      {0x10, 65, {}, {0xCC, 0x10, 0x41, 0x00, 0x00, 46}},
      {0x10, 0, {}, {0xCC, 0x10, 0x00, 0x00, 0x00, 0x6F}},
      // 0x02 + 1 + 3 + 2 + 0x7F + 0x07 = 0x8E, inverted 0x71.
      {0x02, 1, {2, 0x7F, 0x07}, {0xCC, 0x02, 0x01, 0x03, 0x00, 2, 0x7F, 0x07, 0x71}},
      {0x10, 66, {1, 2, 3, 4, 5}, {0xCC, 0x10, 0x42, 0x05, 0x00, 1, 2, 3, 4, 5, 0x19}},
  };
  for (const auto& c : cases) {
    const HEcgFrame f = EcgFrame::Make(c.flags, c.command, c.payload.data(), static_cast<uint8_t>(c.payload.size()));
    EXPECT_EQ(f[EcgFrame::kChecksum], c.wire.back()) << int(c.command);
    EXPECT_EQ(f[EcgFrame::kLength], c.payload.size());
    ASSERT_EQ(EcgFrame::ToWire(f), c.wire) << int(c.command);
    HEcgFrame back;
    ASSERT_TRUE(EcgFrame::FromWire(c.wire.data(), c.wire.size(), back));
    EXPECT_EQ(back, f);
    Bytes spoilt = c.wire;
    spoilt.back() ^= 1;
    EXPECT_FALSE(EcgFrame::FromWire(spoilt.data(), spoilt.size(), back)) << "a checksum that does not hold";
  }
  // A length beyond the five payload bytes starts no frame of the module.
  const Bytes wide{0xCC, 0x01, 0x41, 0x06, 0x00};
  EXPECT_EQ(EcgFrame::WireSize(wide.data(), wide.size()), 0u);
}

// What the module's line brings, cut in any chunks: noise, a frame with a bad
// checksum and one claiming more than five payload bytes are passed over; the
// whole frames around them come out in order, and a frame cut short waits.
TEST(EcgFrames, TheCutterFindsTheWholeFramesBetweenNoiseAndBrokenOnes) {
  const Bytes version = EcgFrame::ToWire(EcgFrame::Make(1, 65, std::vector<uint8_t>{0, 1, 2, 3}.data(), 4));
  const Bytes value = EcgFrame::ToWire(EcgFrame::Make(0, 1, std::vector<uint8_t>{1, 72, 0}.data(), 3));
  Bytes spoilt = version;
  spoilt.back() ^= 0x40;
  Bytes line{0x00, 0x55, 0xCC};
  for (const Bytes& part : {spoilt, Bytes{0xCC, 0x01, 65, 9, 0}, version, Bytes{0xCC}, value, value})
    line.insert(line.end(), part.begin(), part.end());
  line.resize(line.size() - 2);  // the last frame is not whole yet
  for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}, line.size()}) {
    Bytes arrived;
    std::vector<Bytes> frames;
    for (size_t at = 0; at < line.size(); at += chunk) {
      arrived.insert(arrived.end(), line.begin() + static_cast<ptrdiff_t>(at),
                     line.begin() + static_cast<ptrdiff_t>(std::min(line.size(), at + chunk)));
      EcgFrame::Cut(arrived, EcgFrame::kMaxPayload, [&](const uint8_t* f, size_t n) {
        HEcgFrame parsed;
        if (!EcgFrame::FromWire(f, n, parsed)) return false;
        frames.emplace_back(f, f + n);
        return true;
      });
    }
    EXPECT_EQ(frames, (std::vector<Bytes>{version, value})) << chunk;
    EXPECT_EQ(arrived, Bytes(value.begin(), value.end() - 2)) << "the short frame waits";
  }
}

TEST_F(EcgControl, AFirmwareBlockGoesInPiecesOf512BytesAndTheModuleKeepsIt) {
  HSimEcgModule module;
  line.module = &module;
  const struct {
    uint16_t length;
    std::vector<size_t> pieces;
  } cases[] = {{505, {512}}, {506, {512, 1}}, {1, {8}}, {4096, {512, 512, 512, 512, 512, 512, 512, 512, 7}}};
  uint8_t start[4] = {0, 0x20, 0, 0};  // the loader is told 8192 bytes
  uint8_t record[3] = {};
  ASSERT_TRUE(control.SendFirmwareCommand(0, start, record));
  EXPECT_EQ(record[0], 1) << "the loader's start reply";
  for (const auto& c : cases) {
    line.pieces.clear();
    Bytes data(c.length);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + c.length);
    ASSERT_TRUE(control.SendFirmwareBlock(c.length, 1, data.data(), record)) << c.length;
    EXPECT_EQ(record[0], 3) << "taken";
    std::vector<size_t> sizes;
    Bytes joined;
    for (const Bytes& p : line.pieces) {
      sizes.push_back(p.size());
      joined.insert(joined.end(), p.begin(), p.end());
    }
    EXPECT_EQ(sizes, c.pieces) << c.length;
    ASSERT_EQ(joined.size(), c.length + 7u);
    EXPECT_EQ(Bytes(joined.begin(), joined.begin() + 6),
              (Bytes{0xCC, 0x10, 67, static_cast<uint8_t>(c.length + 1), static_cast<uint8_t>((c.length + 1) >> 8), 1}));
    EXPECT_EQ(joined.back(), EcgFrame::Checksum(joined.data() + 1, joined.size() - 2));
    const Bytes image = module.Image();
    EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin() + 4096)) << "packet 1 in its place";
  }
}

TEST_F(EcgControl, WithoutTheModuleNothingIsSentAndWithItTheSettingsGoInOrder) {
  Plug(false);
  uint8_t record[3];
  EXPECT_FALSE(control.ApplySettings());
  EXPECT_FALSE(control.ApplyMode());
  EXPECT_FALSE(control.SetChannelValue(1, 300));
  EXPECT_FALSE(control.ReadVersion(record));
  EXPECT_FALSE(control.SetPower(true));
  EXPECT_TRUE(line.pieces.empty());

  Plug(true);
  HSimEcgModule module;
  line.module = &module;
  control.SetWindowValue(static_cast<uint32_t>(30 * 4.233333333333333));
  line.pieces.clear();
  EXPECT_TRUE(control.ApplySettings());
  EXPECT_TRUE(control.ApplyMode()) << "the module's status 0";
  EXPECT_TRUE(control.SetChannelValue(2, 0x3FF));
  const std::vector<Bytes> expected = {
      {0xCC, 0x00, 4, 1, 0, 127, 0},      {0xCC, 0x00, 7, 2, 0, 0, 10, 0}, {0xCC, 0x00, 7, 2, 0, 1, 10, 0},
      {0xCC, 0x10, 6, 2, 0, 0, 2, 0},     {0xCC, 0x02, 1, 3, 0, 2, 0x7F, 0x07, 0},
  };
  ASSERT_EQ(line.pieces.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    Bytes want = expected[i];
    want.back() = EcgFrame::Checksum(want.data() + 1, want.size() - 2);
    EXPECT_EQ(line.pieces[i], want) << i;
  }
}

// The mend: a reply that comes when nobody waits for it (the late answer of a
// request that gave up) is not taken for the next request of its command,
// and a reply to another command does not end a wait.
TEST_F(EcgControl, ALateReplyIsNotTakenForTheNextRequest) {
  uint8_t record[3];
  EXPECT_FALSE(control.ReadVersion(record)) << "the module is silent";
  const Bytes late{0xCC, 0x01, 65, 4, 0, 0, 9, 9, 9, 0};
  HEcgFrame reply;
  Bytes wire = late;
  wire.back() = EcgFrame::Checksum(wire.data() + 1, wire.size() - 2);
  ASSERT_TRUE(EcgFrame::FromWire(wire.data(), wire.size(), reply));
  HEcgComBuffer::GetInstance().StoreReply(reply);
  EXPECT_FALSE(control.ReadVersion(record)) << "the late reply answered the next request";

  // Waiting for the version, the reply of command 6 comes first: dropped.
  HEcgFrame request = EcgFrame::Make(EcgFrame::kExpectReply, 65, nullptr, 0);
  HEcgComBuffer::GetInstance().Expect(request);
  HEcgComBuffer::GetInstance().StoreReply(EcgFrame::Make(1, 6, std::vector<uint8_t>{0}.data(), 1));
  EXPECT_FALSE(HEcgComBuffer::GetInstance().TakeReply(request));
  HEcgComBuffer::GetInstance().StoreReply(reply);
  ASSERT_TRUE(HEcgComBuffer::GetInstance().TakeReply(request));
  EXPECT_EQ(request[EcgFrame::kPayload + 1], 9);
}

TEST_F(EcgControl, TheModulesPacketsBecomeRecordsEachAnnounced) {
  HEcgComBuffer& buffer = HEcgComBuffer::GetInstance();
  const uint8_t value[] = {2, 0x7F, 0x07};
  buffer.OnPacket(EcgFrame::Make(0, 1, value, 3));
  buffer.OnPacket(EcgFrame::Make(0, 5, value, 1));
  const uint8_t second[] = {1, 0x05, 0x01};
  buffer.OnPacket(EcgFrame::Make(0, 1, second, 3));
  std::vector<std::pair<int32_t, int32_t>> records;
  for (_ECG_COM_DATA r; buffer.PopRecord(r);) records.emplace_back(r.kind, r.value);
  EXPECT_EQ(records, (std::vector<std::pair<int32_t, int32_t>>{{16, 1}, {18, 0x20000 | 0x3FF}, {18, 0x10000 | 0x85}}));
  EXPECT_EQ(g_announced, 3);
}

TEST_F(EcgControl, TheModuleOnItsLineIsPoweredAskedAndSentABlockOfOnePiece) {
  control.SetLink(nullptr);
  HSimEcgPeer& peer = HSimEcgPeer::Instance();
  peer.Module().SetVersion(0x34, 0x12, 0x07);
  ASSERT_TRUE(control.Start()) << "plugged in, the module answers its power-on poll";
  ASSERT_TRUE(peer.IsRunning());
  EXPECT_TRUE(control.IsPowered());
  EXPECT_EQ(board.Register(HEcgCtrl::kPowerRegister), 1);
  uint8_t record[3] = {};
  ASSERT_TRUE(control.ReadVersion(record));
  EXPECT_EQ(Bytes(record, record + 3), (Bytes{0x34, 0x12, 0x07}));

  peer.Module().ClearFrames();
  Bytes data(505, 0x5A);
  EXPECT_TRUE(control.SendFirmwareBlock(505, 0, data.data(), record));
  const std::vector<Bytes> frames = peer.Module().Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].size(), 512u) << "505 bytes make one piece of 512";

  // What the module sends on its own reaches the records.
  HEcgComBuffer::GetInstance().Reset();
  ResetAnnouncements();
  ASSERT_TRUE(peer.SendChannelValue(3, 0x155));
  ASSERT_TRUE(AwaitAnnouncements(2));
  std::vector<std::pair<int32_t, int32_t>> records;
  for (_ECG_COM_DATA r; HEcgComBuffer::GetInstance().PopRecord(r);) records.emplace_back(r.kind, r.value);
  EXPECT_EQ(records, (std::vector<std::pair<int32_t, int32_t>>{{16, 1}, {18, 0x30000 | 0x155}}));
  control.Stop();
  EXPECT_FALSE(control.IsStarted());
}

}  // namespace
