// The live stream's sending side: pictures fed in parts are encoded on their
// last part and leave as RTP units that ffprobe reads as a 320 x 240 H.264
// stream; in buffered mode a repeat sends the ten newest stored blocks and
// then the two kept units; the threads end with the sender. Over a real
// socket, ffprobe reads the live stream through a session description.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/FreePort.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/h264/HH264LiveSender.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps what the sender's threads send; hands datagrams to a receiver.
struct Datagrams {
  std::mutex lock;
  std::vector<Bytes> sent;
  std::deque<Bytes> in;
  std::vector<Bytes> Sent() {
    std::lock_guard<std::mutex> g(lock);
    return sent;
  }
};

struct RecordingTrans : HH264RtpTrans {
  explicit RecordingTrans(Datagrams& d) : wire(d) {}
  int32_t Send(const uint8_t* b, int32_t n) override {
    std::lock_guard<std::mutex> g(wire.lock);
    wire.sent.emplace_back(b, b + n);
    return 1;
  }
  int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t) override {
    std::lock_guard<std::mutex> g(wire.lock);
    if (wire.in.empty()) return 0;
    const Bytes d = wire.in.front();
    wire.in.pop_front();
    const int32_t n = std::min<int32_t>(capacity, static_cast<int32_t>(d.size()));
    std::memcpy(buffer, d.data(), static_cast<size_t>(n));
    return n;
  }
  Datagrams& wire;
};

std::unique_ptr<HH264RtpEndpoint> EndpointOver(Datagrams& d) {
  return std::make_unique<HH264RtpEndpoint>(std::make_unique<RecordingTrans>(d), std::make_unique<RecordingTrans>(d),
                                            std::make_unique<RecordingTrans>(d));
}

// Waits (with a safety net) until the condition holds.
template <typename F>
bool Within(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// One 320 x 240 picture into the front of the input, as parts of 960 bytes
// numbered 1 on (the last is 112 or more); the picture moves with k.
void FeedPicture(HH264LiveSender& sender, int32_t k) {
  Bytes luma(320 * 240);
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) luma[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>((x + y + 4 * k) & 0xFF);
  const uint32_t part = 960;
  const uint32_t parts = static_cast<uint32_t>(luma.size()) / part;  // 80
  for (uint32_t i = 0; i < parts; ++i) {
    const uint32_t number = i + 1 == parts ? HH264LiveSender::kLastPart : i + 1;
    ASSERT_TRUE(sender.Feed(luma.data() + i * part, part, i * part, 0, number));
  }
}

// Pictures fed one after the other, each once the one before was taken (or
// skipped for a full queue); the encoder holds its first few back.
void FeedPictures(HH264LiveSender& sender, int32_t count) {
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t before = sender.PicturesTaken() + sender.FramesSkipped();
    // Parts before the last wake nothing; the last one the encode thread.
    FeedPicture(sender, k);
    ASSERT_TRUE(Within([&] { return sender.PicturesTaken() + sender.FramesSkipped() > before; })) << k;
  }
}

TEST(LiveSender, FedPicturesAreEncodedOnTheirLastPartAndLeaveAsUnitsFfprobeReads) {
  if (!ProgramAvailable("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  Datagrams wire;
  HH264LiveSender sender(EndpointOver(wire));
  ASSERT_EQ(sender.EncoderState(), CH264Encoder::kOpened);
  EXPECT_FALSE(sender.Feed(nullptr, 0, HH264LiveSender::kInputBytes, 0, 1)) << "outside the input";

  sender.Start();
  FeedPictures(sender, 60);
  ASSERT_TRUE(Within([&] { return sender.FramesSent() == sender.FramesEncoded() && sender.FramesSent() > 0; }));
  const int32_t sent = sender.FramesSent();

  // What went out, received and gathered again, is an H.264 stream.
  const std::unique_ptr<HH264RtpEndpoint> receiver = EndpointOver(wire);
  {
    std::lock_guard<std::mutex> g(wire.lock);
    wire.in.assign(wire.sent.begin(), wire.sent.end());
  }
  TempRoot root;
  const std::string file = root.Path() + "/sent.h264";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  Bytes unit(HH264LiveSender::kSlotBytes);
  int32_t units = 0;
  for (;;) {
    int32_t length = 0;
    HRtpReceipt receipt;
    const int32_t r = receiver->ReceiveLineFrame(unit.data(), static_cast<int32_t>(unit.size()), &length, &receipt, 1);
    if (r == RTP_RX_NOTHING) break;
    ASSERT_TRUE(r == RTP_RX_SINGLE_NAL || r == RTP_RX_FRAGMENTED_NAL) << r;
    std::fwrite(unit.data(), 1, static_cast<size_t>(length), out);
    ++units;
  }
  std::fclose(out);
  EXPECT_EQ(units, sent);
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                          "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", file});
  EXPECT_EQ(probe.out, "h264,320,240," + std::to_string(sent) + "\n");
}

TEST(LiveSender, ARepeatSendsTheTenNewestBlocksAndThenTheTwoKeptUnits) {
  Datagrams wire;
  HH264LiveSender sender(EndpointOver(wire));
  ASSERT_EQ(sender.EncoderState(), CH264Encoder::kOpened);
  sender.SetBuffered(true);
  sender.SetAllKeyFrames(true);
  sender.Start();
  FeedPictures(sender, 60);
  ASSERT_GE(sender.FramesEncoded(), 2);
  EXPECT_TRUE(wire.Sent().empty()) << "buffered units wait for a repeat";
  for (uint8_t b = 1; b <= 12; ++b) {
    const Bytes block(100, b);
    sender.StoreBlock(block.data(), static_cast<uint32_t>(block.size()));
  }
  sender.Repeat();
  ASSERT_TRUE(Within([&] { return sender.Repeats() == 1; }));
  const std::vector<Bytes> sent = wire.Sent();
  ASSERT_GT(sent.size(), 10u);
  // A block shorter than a piece goes as its last piece: marker, length, bytes.
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(sent[i].size(), 106u);
    EXPECT_EQ(GetLE32(sent[i].data()), HH264RtpEndpoint::kLastPiece);
    EXPECT_EQ(sent[i][6], static_cast<uint8_t>(i + 3)) << "blocks 3 to 12, oldest first";
  }
  // Then RTP packets of the two kept units (both short, so both go).
  size_t markers = 0;
  for (size_t i = 10; i < sent.size(); ++i) {
    ASSERT_GE(sent[i].size(), 12u);
    EXPECT_EQ(sent[i][0], 0x80);
    markers += (sent[i][1] & 0x80) != 0;
  }
  EXPECT_EQ(markers, 2u);
}

TEST(LiveSender, FfprobeReadsTheLiveStreamThroughASessionDescription) {
  if (!ProgramAvailable("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  const uint16_t port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  auto wire = std::make_unique<HH264RtpSockTrans>(H264_TRANS_UDP, 0, 0, "127.0.0.1");
  ASSERT_TRUE(wire->IsOpen());
  ASSERT_TRUE(wire->SetPeer("127.0.0.1", port));
  HH264LiveSender sender(std::make_unique<HH264RtpEndpoint>(std::move(wire), nullptr, nullptr));
  ASSERT_EQ(sender.EncoderState(), CH264Encoder::kOpened);
  // ffprobe joins a stream already running: every picture a key picture, so
  // the parameter sets come again soon after it listens.
  sender.SetAllKeyFrames(true);
  sender.Start();
  TempRoot root;
  const std::string sdp = root.Path() + "/live.sdp";
  std::ofstream(sdp) << "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=live\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=video "
                     << port << " RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n";
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  ProgramResult probed;
  std::thread probe([&] {
    ProgramResult r = RunProgram({"timeout", "60", "ffprobe", "-v", "error", "-protocol_whitelist", "file,udp,rtp", "-show_entries",
                                  "stream=codec_name,width,height", "-of", "csv=p=0", sdp});
    std::lock_guard<std::mutex> g(lock);
    probed = r;
    done = true;
    ended.notify_all();
  });
  // A picture each 40 ms, as the scanner feeds it, until ffprobe has seen
  // enough (both bounded, should it never hear the stream).
  std::unique_lock<std::mutex> lk(lock);
  for (int32_t k = 1; k <= 1500 && !done; ++k) {
    lk.unlock();
    FeedPicture(sender, k);
    lk.lock();
    ended.wait_for(lk, std::chrono::milliseconds(40), [&] { return done; });
  }
  lk.unlock();
  probe.join();
  EXPECT_GT(sender.FramesSent(), 0);
  EXPECT_EQ(probed.status, 0) << probed.out;
  EXPECT_EQ(probed.out, "h264,320,240\n");
}

}  // namespace
