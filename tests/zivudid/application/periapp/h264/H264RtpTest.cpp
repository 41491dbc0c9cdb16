// The live stream's wire side: NAL units leave as single packets or FU-A
// fragments and come back whole; blocks travel as pieces of 1,400 bytes;
// the receiver refuses what is not its stream and never writes past what
// arrived; the wireless probe's pieces make frames. Against real peers: an
// ffmpeg RTP stream arrives as the NAL units ffmpeg wrote (ffmpeg decodes
// both to the same frames), datagrams of other senders are dropped and
// counted, and a receive waiting on a socket wakes for a rebind or a stop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/LiveStreamPorts.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/h264/HH264RtpEndpoint.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRecordPacker.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Datagrams handed in by the test, sends kept.
struct FakeTrans : HH264RtpTrans {
  std::deque<Bytes>* in;
  std::vector<Bytes>* sent;
  bool failSends = false;
  FakeTrans(std::deque<Bytes>* i, std::vector<Bytes>* s) : in(i), sent(s) {}
  int32_t Send(const uint8_t* b, int32_t n) override {
    if (failSends) return 0;
    sent->emplace_back(b, b + n);
    return 1;
  }
  int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t) override {
    if (in->empty()) return 0;
    Bytes d = in->front();
    in->pop_front();
    const int32_t n = std::min<int32_t>(capacity, static_cast<int32_t>(d.size()));
    std::memcpy(buffer, d.data(), static_cast<size_t>(n));
    return n;
  }
};

struct Wire {
  std::deque<Bytes> line, frame, unet;
  std::vector<Bytes> sent;
  FakeTrans* lineTrans = new FakeTrans(&line, &sent);
  HH264RtpEndpoint endpoint{std::unique_ptr<HH264RtpTrans>(lineTrans),
                            std::make_unique<FakeTrans>(&frame, &sent), std::make_unique<FakeTrans>(&unet, &sent)};
};

Bytes Nal(uint8_t header, size_t payload) {
  Bytes b = {0, 0, 0, 1, header};
  for (size_t i = 0; i < payload; ++i) b.push_back(static_cast<uint8_t>(i * 7 + 3));
  return b;
}

Bytes Rtp(uint8_t payloadType, std::initializer_list<uint8_t> body, size_t filler = 8, uint8_t sequence = 1) {
  Bytes d = {0x80, payloadType, 0, sequence, 0, 0, 0, 9, 0, 0, 0, 1};
  d.insert(d.end(), body);
  d.insert(d.end(), filler, 0x55);
  return d;
}

TEST(H264Rtp, NalUnitsLeaveAsSinglePacketsUpTo1400BytesAndAsFragmentsBeyondAndComeBackWhole) {
  Wire w;
  const Bytes single = Nal(0x65, 1400);  // 1,401 bytes without the start code
  const Bytes split = Nal(0x41, 1401);
  ASSERT_EQ(w.endpoint.SendNal(single.data(), static_cast<int32_t>(single.size()), 3600, 0), 0);
  ASSERT_EQ(w.endpoint.SendNal(split.data(), static_cast<int32_t>(split.size()), 7200, 0), 0);
  ASSERT_EQ(w.sent.size(), 3u);
  EXPECT_EQ(w.sent[0].size(), 1413u);
  EXPECT_EQ(w.sent[1].size(), 1414u);
  EXPECT_EQ(w.sent[2].size(), 15u);
  struct Expect {
    uint8_t byte1, b12, b13;
    uint16_t sequence;
    uint32_t stamp, ssrc;
  } expect[] = {{0xE0, 0x65, 0x00, 0, 3600, 0}, {0x60, 0x5C, 0x81, 1, 7200, 1}, {0xE0, 0x5C, 0x41, 2, 7200, 1}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Bytes& p = w.sent[i];
    EXPECT_EQ(p[0], 0x80);
    EXPECT_EQ(p[1], expect[i].byte1) << "marker on the last packet of a unit only";
    EXPECT_EQ(GetBE16(p.data() + 2), expect[i].sequence);
    EXPECT_EQ(GetBE32(p.data() + 4), expect[i].stamp);
    EXPECT_EQ(GetBE32(p.data() + 8), expect[i].ssrc);
    EXPECT_EQ(p[12], expect[i].b12);
    if (i > 0) {
      EXPECT_EQ(p[13], expect[i].b13);
    }
  }
  EXPECT_EQ(w.endpoint.Packetizer().nalCounter, 2u);

  // The same packets received: the units as they were sent.
  for (const Bytes& p : w.sent) w.frame.push_back(p);
  Bytes buffer(4096);
  int32_t length = 0;
  HRtpReceipt receipt;
  EXPECT_EQ(w.endpoint.ReceiveFrame(buffer.data(), 4096, &length, &receipt, 10), RTP_RX_SINGLE_NAL);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), single);
  EXPECT_EQ(w.endpoint.ReceiveFrame(buffer.data(), 4096, &length, &receipt, 10), RTP_RX_FRAGMENTED_NAL);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), split);
  EXPECT_EQ(std::memcmp(receipt.header, w.sent[2].data(), 12), 0) << "the header of the unit's last packet";

  // Refusals of the sending side.
  const Bytes noStart = {0, 0, 1, 1, 0x65, 1};
  const Bytes badType = Nal(0x00, 10);
  EXPECT_EQ(w.endpoint.SendNal(nullptr, 10, 0, 0), -6);
  EXPECT_EQ(w.endpoint.SendNal(single.data(), 4, 0, 0), -1);
  EXPECT_EQ(w.endpoint.SendNal(noStart.data(), 6, 0, 0), -2);
  EXPECT_EQ(w.endpoint.SendNal(badType.data(), static_cast<int32_t>(badType.size()), 0, 0), -5);
  w.lineTrans->failSends = true;
  EXPECT_EQ(w.endpoint.SendNal(single.data(), static_cast<int32_t>(single.size()), 0, 0), -3);
  EXPECT_EQ(w.endpoint.SendNal(split.data(), static_cast<int32_t>(split.size()), 0, 0), -4);
  w.endpoint.Packetizer().maxPayload = (1u << 20) + 1;
  EXPECT_EQ(w.endpoint.SendNal(split.data(), static_cast<int32_t>(split.size()), 0, 0), -7);
}

TEST(H264Rtp, BlocksTravelAsPiecesOfAtMost1400Bytes) {
  Wire w;
  Bytes block(1400, 0x11);
  ASSERT_EQ(w.endpoint.SendBlock(block.data(), 1400), 1);
  ASSERT_EQ(w.sent.size(), 2u);
  EXPECT_EQ(GetLE32(w.sent[0].data()), HH264RtpEndpoint::kFirstPiece);
  EXPECT_EQ(GetLE16(w.sent[0].data() + 4), 1400);
  EXPECT_EQ(GetLE32(w.sent[1].data()), HH264RtpEndpoint::kLastPiece);
  EXPECT_EQ(w.sent[1].size(), 6u) << "an empty last piece";
  w.sent.clear();
  Bytes big(10240, 1);
  EXPECT_EQ(w.endpoint.SendBlock(big.data(), 10240), 0);
  EXPECT_TRUE(w.sent.empty());
  Bytes small(100, 2);
  ASSERT_EQ(w.endpoint.SendBlock(small.data(), 100), 1);
  ASSERT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(GetLE32(w.sent[0].data()), HH264RtpEndpoint::kLastPiece) << "a short block is one last piece";

  // A 5,000-byte block there and back; a stray middle piece before it and a
  // piece claiming more bytes than it carries are ignored.
  w.sent.clear();
  Bytes text(5000);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(i % 251);
  ASSERT_EQ(w.endpoint.SendBlock(text.data(), 5000), 1);
  ASSERT_EQ(w.sent.size(), 4u);
  Bytes stray = w.sent[1];
  Bytes liar = w.sent[2];
  PutLE16(liar.data() + 4, 1400);
  liar.resize(100);
  w.frame.push_back(stray);
  w.frame.push_back(w.sent[0]);
  w.frame.push_back(liar);
  for (size_t i = 1; i < w.sent.size(); ++i) w.frame.push_back(w.sent[i]);
  Bytes buffer(12000);
  int32_t length = 0;
  EXPECT_EQ(w.endpoint.ReceiveFrame(buffer.data(), 12000, &length, nullptr, 10), RTP_RX_BLOCK);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), text);
}

TEST(H264Rtp, TheReceiverRefusesWhatIsNotItsStreamAndNeverWritesPastItsBuffer) {
  const Bytes fuStart = Rtp(0x60, {0x7C, 0x85});
  const Bytes fuMiddle = Rtp(0x60, {0x7C, 0x05}, 8, 2);
  const Bytes fuEnd = Rtp(0x60, {0x7C, 0x45}, 8, 3);
  struct Case {
    const char* what;
    std::vector<Bytes> datagrams;
    int32_t result;
  } cases[] = {
      {"14 bytes", {Bytes(14, 0x80)}, RTP_RX_TOO_SHORT},
      {"payload type 97", {Rtp(0x61, {0x65})}, RTP_RX_WRONG_HEADER},
      {"version 1", {[] { Bytes d = Rtp(0x60, {0x65}); d[0] = 0x40; return d; }()}, RTP_RX_WRONG_HEADER},
      {"NAL type 0", {Rtp(0x60, {0x60})}, RTP_RX_BAD_NAL_TYPE},
      {"NAL type 31", {Rtp(0x60, {0x7F})}, RTP_RX_BAD_NAL_TYPE},
      {"a multi-time aggregation packet", {Rtp(0x60, {0x7A})}, RTP_RX_OUTSIDE_UNIT},
      {"an aggregate whose unit passes its end", {Rtp(0x60, {0x78, 0, 9, 0x67}, 3)}, RTP_RX_UNIT_BROKEN},
      {"an aggregate of two units", {Rtp(0x60, {0x78, 0, 2, 0x67, 1, 0, 1, 0x68}, 0)}, RTP_RX_SINGLE_NAL},
      {"a middle fragment first", {fuMiddle}, RTP_RX_OUTSIDE_UNIT},
      {"a new first fragment in a unit", {fuStart, fuStart}, RTP_RX_UNIT_BROKEN},
      {"a single unit inside a fragmented one", {fuStart, Rtp(0x60, {0x65})}, RTP_RX_UNIT_BROKEN},
      {"a unit the stream stops in", {fuStart, fuMiddle}, RTP_RX_UNIT_BROKEN},
      {"a unit that lost a fragment", {fuStart, fuEnd}, RTP_RX_UNIT_BROKEN},
      {"nothing at all", {}, RTP_RX_NOTHING},
      {"start, middle, end", {fuStart, fuMiddle, fuEnd}, RTP_RX_FRAGMENTED_NAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Wire w;
    for (const Bytes& d : c.datagrams) w.frame.push_back(d);
    Bytes buffer(256);
    int32_t length = -1;
    EXPECT_EQ(w.endpoint.ReceiveFrame(buffer.data(), 256, &length, nullptr, 10), c.result);
    if (c.result < 0) {
      EXPECT_EQ(length, 0);
    }
  }
  // Start code, the rebuilt NAL header (0x65), the three payloads.
  Wire w;
  for (const Bytes& d : {fuStart, fuMiddle, fuEnd}) w.frame.push_back(d);
  Bytes buffer(64, 0xEE);
  int32_t length = 0;
  ASSERT_EQ(w.endpoint.ReceiveFrame(buffer.data(), 64, &length, nullptr, 10), RTP_RX_FRAGMENTED_NAL);
  EXPECT_EQ(length, 4 + 1 + 3 * 8);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), (Bytes{0, 0, 0, 1, 0x65}));
  // A unit larger than the caller's buffer is dropped, and the bytes past
  // the buffer stay untouched.
  for (const Bytes& d : {fuStart, fuMiddle, fuEnd}) w.frame.push_back(d);
  Bytes small(20, 0xEE);
  Bytes guard = small;
  EXPECT_EQ(w.endpoint.ReceiveFrame(small.data(), 16, &length, nullptr, 10), RTP_RX_UNIT_BROKEN);
  EXPECT_EQ(small[16], 0xEE);
  EXPECT_EQ(length, 0);
}

Bytes UnetPiece(uint32_t position, uint32_t type, uint32_t flag, const Bytes& bytes, uint32_t claimed = 0) {
  Bytes d(4);
  PutLE32(d.data(), (claimed ? claimed : static_cast<uint32_t>(bytes.size())) << 16 | position << 8 | flag << 3 | type);
  d.insert(d.end(), bytes.begin(), bytes.end());
  return d;
}

TEST(H264Rtp, TheWirelessProbesPiecesMakeFramesAndRawFramesGoToTheProbesBuffer) {
  Wire w;
  std::vector<uint32_t> raw;
  w.endpoint.SetRawFrameSink([&](const uint8_t*, uint32_t size) { raw.push_back(size); });
  const Bytes a(1400, 'a'), b(1400, 'b'), c(200, 'c');
  w.unet.push_back(UnetPiece(2, 0, 2, Bytes(50, 'x')));  // before any first piece: appended, then restarted
  w.unet.push_back(UnetPiece(1, 0, 2, a));
  w.unet.push_back(UnetPiece(2, 0, 2, Bytes(10, 'z'), 0));   // empty claim ignored below
  w.unet.push_back(UnetPiece(2, 0, 2, b, 1401));            // claims more than allowed
  w.unet.push_back(UnetPiece(2, 0, 2, Bytes(10, 'y'), 11));  // claims more than arrived
  w.unet.push_back(UnetPiece(2, 0, 2, b));
  w.unet.push_back(UnetPiece(3, 0, 2, c));
  w.unet[2] = UnetPiece(2, 0, 2, {}, 0);
  Bytes frame(4000);
  int32_t length = 0, flag = 0;
  // A picture (type 0) comes as it was assembled; time-line types leave
  // as stamped records (the live stream's cases).
  ASSERT_EQ(w.endpoint.ReceiveUnet(frame.data(), 4000, &length, nullptr, &flag, 10), 0);
  EXPECT_EQ(flag, 2);
  Bytes expected = a;
  expected.insert(expected.end(), b.begin(), b.end());
  expected.insert(expected.end(), c.begin(), c.end());
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + length), expected);
  EXPECT_EQ(w.endpoint.ReceiveUnet(frame.data(), 4000, &length, nullptr, &flag, 10), -1) << "nothing assembled";

  // Exactly 65,536 bytes: a raw frame for the probe's buffer, not a result.
  w.unet.push_back(UnetPiece(1, 0, 0, Bytes(1400, 1)));
  for (int i = 1; i < 46; ++i) w.unet.push_back(UnetPiece(2, 0, 0, Bytes(1400, 1)));
  w.unet.push_back(UnetPiece(3, 0, 0, Bytes(65536 - 46 * 1400, 1)));
  EXPECT_EQ(w.endpoint.ReceiveUnet(frame.data(), 4000, &length, nullptr, &flag, 10), -1);
  EXPECT_EQ(raw, std::vector<uint32_t>{65536});
}

// The USB bitstream's frames: the header word's type decides what leaves;
// a frame short of its header or its records, or larger than the buffer,
// leaves nothing.
TEST(H264Rtp, AUsbBitstreamFrameLeavesByItsHeadersType) {
  const auto frameOf = [](uint32_t header, size_t payload) {
    Bytes f(4 + payload);
    PutLE32(f.data(), header);
    for (size_t i = 0; i < payload; ++i) f[4 + i] = static_cast<uint8_t>(i * 7);
    return f;
  };
  HProbeLink& link = HProbeLink::GetInstance();
  const int32_t keptLink = link.GetLinkType();
  const struct {
    const char* what;
    int32_t linkType;
    uint32_t header;
    size_t payload;
    int32_t capacity, type, length, flag;
  } cases[] = {
      {"a picture with its flag", 0, 0u | 2u << 3, 900, 4000, 0, 900, 2},
      {"a colour picture", 0, 2u | 1u << 3 | 0xFFFF0000u, 300, 4000, 2, 300, 1},
      {"lines, four on a wired link", 0, 1, 16 * 512, 20000, 1, 4 * kFeLineRecordBytes, -9},
      {"lines, sixteen on the wireless one", 4, 1, 16 * 512, 20000, 1, 16 * kFeLineRecordBytes, -9},
      {"samples", 0, 3, 256 * 8, 20000, 3, kFeSampleRecordsBytes, -9},
      {"lines short of their block", 0, 1, 100, 20000, -1, 0, -9},
      {"samples beyond the buffer", 0, 3, 256 * 8, 1000, -1, 0, -9},
      {"a picture beyond the buffer", 0, 0, 900, 899, -1, 0, -9},
      {"another type as it came", 0, 6, 40, 4000, 6, 40, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    link.SetLinkType(c.linkType);
    const Bytes f = frameOf(c.header, c.payload);
    Bytes out(static_cast<size_t>(c.capacity));
    int32_t length = -5, flag = -9;
    HRtpReceipt receipt;
    EXPECT_EQ(ParseBitstreamHeader(f.data(), static_cast<int32_t>(f.size()), out.data(), c.capacity, &length,
                                   &receipt, &flag),
              c.type);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(flag, c.flag);
    if (c.type != 1 && c.type != 3 && c.type >= 0) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + length), Bytes(f.begin() + 4, f.end())) << "the payload as it came";
    }
  }
  link.SetLinkType(keptLink);
  Bytes out(16);
  int32_t length = -5;
  const uint8_t three[3] = {0, 0, 0};
  EXPECT_EQ(ParseBitstreamHeader(three, 3, out.data(), 16, &length, nullptr, nullptr), -1) << "no whole header";
  EXPECT_EQ(length, 0);
}

// ----------------------------------------------------------- real peers

int SendFrom(const char* from, uint16_t port, const Bytes& d) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, from, &a.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  const ssize_t n = sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(fd);
  return static_cast<int>(n);
}

std::string FrameMd5s(const std::string& file) {
  const ProgramResult r = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "framemd5", "-"});
  std::string sums;
  size_t start = 0;
  // Only the sums: the lines' stamps differ between a raw file and a stream.
  while (start < r.out.size()) {
    const size_t end = std::min(r.out.find('\n', start), r.out.size());
    const std::string line = r.out.substr(start, end - start);
    if (!line.empty() && line[0] != '#') sums += line.substr(line.rfind(',') + 1) + "\n";
    start = end + 1;
  }
  return sums;
}

class H264RtpPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    ASSERT_TRUE(endpoint.SocketTransport(2)->IsOpen()) << "port 8090 taken";
    ASSERT_TRUE(endpoint.SetPeer("127.0.0.1", 8080));
  }
  // Sends the file through ffmpeg's RTP muxer to port 8090 while the
  // endpoint gathers the units it receives into a file of its own.
  std::string Relay(const std::string& source, const std::vector<std::string>& extra, int32_t* units) {
    const std::string out = root.Path() + "/received.h264";
    std::ofstream file(out, std::ios::binary);
    std::thread receiver([&] {
      Bytes buffer(1 << 20);
      int32_t length = 0;
      for (;;) {
        const int32_t r = endpoint.ReceiveFrame(buffer.data(), static_cast<int32_t>(buffer.size()), &length, nullptr,
                                                1000);
        if (r == RTP_RX_NOTHING) break;
        if (r == RTP_RX_SINGLE_NAL || r == RTP_RX_FRAGMENTED_NAL) {
          file.write(reinterpret_cast<const char*>(buffer.data()), length);
          ++*units;
        }
      }
    });
    // The parameter sets travel in the stream, before every key frame, as
    // the probe sends them (not only in a session description).
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-re", "-i", source, "-c:v", "copy",
                                     "-bsf:v", "dump_extra=freq=keyframe"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-f", "rtp", "rtp://127.0.0.1:8090"});
    const ProgramResult sent = RunProgram(args, "", {}, true);
    receiver.join();
    file.close();
    EXPECT_EQ(sent.status, 0) << sent.out;
    return out;
  }
  TempRoot root;
  LiveStreamPorts ports;  // before the endpoint binds them
  HH264RtpEndpoint endpoint{H264_TRANS_UDP, 0, "127.0.0.1"};
};

TEST_F(H264RtpPeers, AnFfmpegStreamArrivesAsTheUnitsItCarriedWhetherFragmentedOrSliced) {
  struct Case {
    const char* what;
    const char* x264;
    std::vector<std::string> mux;
  } cases[] = {
      {"large frames in fragments", "keyint=10", {}},
      {"many slices, one packet each", "slice-max-size=1200:keyint=10", {"-rtpflags", "h264_mode0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = root.Path() + "/source.h264";
    const ProgramResult made =
        RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25", "-frames:v",
                    "20", "-c:v", "libx264", "-profile:v", "baseline", "-x264-params", c.x264, "-pix_fmt", "yuv420p",
                    "-f", "h264", source},
                   "", {}, true);
    ASSERT_EQ(made.status, 0) << made.out;
    int32_t units = 0;
    const std::string received = Relay(source, c.mux, &units);
    EXPECT_GT(units, 20);
    const std::string want = FrameMd5s(source);
    EXPECT_EQ(std::count(want.begin(), want.end(), '\n'), 20);
    EXPECT_EQ(FrameMd5s(received), want);
  }
  EXPECT_EQ(endpoint.SocketTransport(2)->GetDropped(), 0u);
}

// The units of an Annex B file, each with a 4-byte start code.
std::vector<Bytes> Units(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<size_t> starts;
  for (size_t i = 0; i + 3 <= b.size(); ++i)
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) starts.push_back(i + 3);
  std::vector<Bytes> units;
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : b.size();
    while (end > starts[k] && b[end - 1] == 0 && k + 1 < starts.size()) --end;
    Bytes u = {0, 0, 0, 1};
    u.insert(u.end(), b.begin() + static_cast<ptrdiff_t>(starts[k]), b.begin() + static_cast<ptrdiff_t>(end));
    units.push_back(u);
  }
  return units;
}

TEST_F(H264RtpPeers, FfprobeReadsTheSendingSideThroughASessionDescription) {
  if (!ProgramAvailable("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  const std::string source = root.Path() + "/send.h264";
  ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25", "-frames:v",
                        "10", "-c:v", "libx264", "-profile:v", "baseline", "-x264-params", "keyint=5", "-pix_fmt",
                        "yuv420p", "-f", "h264", source})
                .status,
            0);
  const std::vector<Bytes> units = Units(source);
  ASSERT_GT(units.size(), 10u);
  const std::string sdp = root.Path() + "/live.sdp";
  std::ofstream(sdp) << "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=live\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                        "m=video 5004 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n";
  ASSERT_TRUE(endpoint.SetPeer("127.0.0.1", 5004));
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  ProgramResult probed;
  std::thread probe([&] {
    ProgramResult r = RunProgram({"ffprobe", "-v", "error", "-protocol_whitelist", "file,udp,rtp", "-show_entries",
                                  "stream=codec_name,profile,width,height", "-of", "csv=p=0", sdp});
    std::lock_guard<std::mutex> g(lock);
    probed = r;
    done = true;
    ended.notify_all();
  });
  // The stream goes round, a frame each 40 ms as a probe sends it, until
  // ffprobe has seen enough of it (it listens only once it has started).
  uint32_t stamp = 0;
  std::unique_lock<std::mutex> lk(lock);
  while (!done)
    for (const Bytes& u : units) {
      EXPECT_EQ(endpoint.SendNal(u.data(), static_cast<int32_t>(u.size()), stamp, 0), 0);
      const uint8_t type = u[4] & 0x1F;
      if (type != 1 && type != 5) continue;
      stamp += 3600;
      if (ended.wait_for(lk, std::chrono::milliseconds(40), [&] { return done; })) break;
    }
  lk.unlock();
  probe.join();
  EXPECT_EQ(probed.status, 0);
  EXPECT_EQ(probed.out, "h264,Constrained Baseline,640,480\n");
}

TEST_F(H264RtpPeers, OtherSendersAreDroppedAndAWaitingReceiveWakesForARebindAndForAStop) {
  HH264RtpSockTrans* frame = endpoint.SocketTransport(2);
  const Bytes packet = Rtp(0x60, {0x65});
  ASSERT_EQ(SendFrom("127.0.0.2", 8090, packet), static_cast<int>(packet.size()));
  uint8_t buffer[2000];
  EXPECT_EQ(frame->Receive(buffer, sizeof buffer, 500), 0);
  EXPECT_EQ(frame->GetDropped(), 1u);

  // A receive waits without limit; the rebind wakes it and it reads again
  // from the new socket, which takes what the probe sends.
  std::atomic<int32_t> got{0};
  std::thread waiting([&] {
    while (got == 0) got = frame->Receive(buffer, sizeof buffer, 0);
  });
  ASSERT_TRUE(frame->Rebind());
  ASSERT_TRUE(frame->IsOpen());
  while (got == 0) SendFrom("127.0.0.1", 8090, packet);  // until the new socket hears it
  waiting.join();
  EXPECT_EQ(got.load(), static_cast<int32_t>(packet.size()));
  EXPECT_EQ(frame->GetDropped(), 1u) << "the count survives the rebind";
  // The loop above may have sent more than the one packet read: those still
  // queued would answer the receive below before the stop could.
  while (frame->Receive(buffer, sizeof buffer, 50) > 0) {
  }

  std::thread stopped([&] { got = frame->Receive(buffer, sizeof buffer, 0); });
  frame->Shutdown();
  stopped.join();
  EXPECT_EQ(got.load(), 0);
}

}  // namespace
