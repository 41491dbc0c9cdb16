// The bitstream frame service: an ffmpeg stream sent to the frame port
// becomes pictures whose bytes are ffmpeg's own decoding (whether its
// frames come fragmented or in many slices), a block of the block framing
// becomes a time-line block, the queues hold two and the marker decides a
// picture's result; the service's end joins every thread. The simulated USB
// bitstream probe's blocks, read through the probe manager, become pictures
// too, and blocks whose header the payload does not bear out are refused.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HPALTypes.h"
#include "src/kernel/HMd5.h"
#include "support/LiveStreamPorts.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/h264/CH264Encoder.h"
#include "zivudid/application/periapp/h264/HH264RtpEndpoint.h"
#include "zivudid/application/periapp/h264/HSimUsbStreamProbe.h"
#include "zivudid/application/periapp/h264/HSimWirelessProbe.h"
#include "zivudid/application/periapp/h264/HYuvConverter.h"
#include "zivudid/application/periapp/media/HH264LiveStream.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbe.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

TEST(LiveStreamParts, QueuesHoldTwoAndTheFifthChromaByteMarksAPicture) {
  HBitstreamQueue queue(8);
  const uint8_t a[8] = {1}, b[8] = {2}, c[8] = {3};
  EXPECT_TRUE(queue.Push(a, 8, 0, 255, 10));
  EXPECT_TRUE(queue.Push(b, 4, 2, 1, 11));
  EXPECT_TRUE(queue.IsFull());
  EXPECT_FALSE(queue.Push(c, 8, 0, 255, 12)) << "a third waits nowhere";
  const uint8_t big[9] = {};
  BitstreamFrame_t f;
  ASSERT_TRUE(queue.Pop(f));
  EXPECT_FALSE(queue.Push(big, 9, 0, 255, 0)) << "longer than a slot";
  EXPECT_EQ(f.data[0], 1);
  EXPECT_EQ(f.stamp, 10u);
  ASSERT_TRUE(queue.Pop(f));
  EXPECT_EQ(f.data[0], 2);
  EXPECT_EQ(f.length, 4u);
  EXPECT_EQ(f.type, 2u);
  EXPECT_EQ(f.flag, 1u);
  EXPECT_FALSE(queue.Pop(f));

  // A 12 x 2 picture with padded rows: Y rows, then U and V (6 x 1); the
  // fifth byte of U marks it.
  std::vector<uint8_t> y(2 * 16, 99), u(8, 99), v(8, 99);
  std::vector<uint8_t> want;
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 12; ++x) want.push_back(y[static_cast<size_t>(row * 16 + x)] = static_cast<uint8_t>(row * 12 + x));
  for (const auto& [mark, marker] : std::vector<std::pair<uint8_t, int32_t>>{{0, 0}, {1, 4}, {119, 4}, {120, 0}}) {
    SCOPED_TRACE(static_cast<int>(mark));
    std::vector<uint8_t> expected = want;
    for (int x = 0; x < 6; ++x) expected.push_back(u[static_cast<size_t>(x)] = x == 4 ? mark : static_cast<uint8_t>(50 + x));
    for (int x = 0; x < 6; ++x) expected.push_back(v[static_cast<size_t>(x)] = static_cast<uint8_t>(70 + x));
    const uint8_t* planes[3] = {y.data(), u.data(), v.data()};
    const int32_t lines[3] = {16, 8, 8};
    std::vector<uint8_t> out(36);
    int32_t got = -1;
    ASSERT_TRUE(CopyPicturePlanes(out.data(), 36, planes, lines, 12, 2, got));
    EXPECT_EQ(got, marker);
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(CopyPicturePlanes(out.data(), 35, planes, lines, 12, 2, got)) << "one byte short";
  }
}

// The digests of the luma planes of ffmpeg's own decoding of the file.
TEST(LiveStreamParts, TheGreyImageIsTheLumaPlaneAndTheTablesConvertBt601) {
  HYuvConverter converter;
  const uint8_t luma[] = {10, 20, 30, 0, 40, 50, 60, 0};  // 3 x 2, rows 4 apart
  uint8_t grey[6] = {};
  ASSERT_TRUE(converter.ToGrey(luma, 4, 3, 2, grey, 6));
  EXPECT_EQ(std::vector<uint8_t>(grey, grey + 6), (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
  EXPECT_FALSE(converter.ToGrey(luma, 4, 3, 2, grey, 5)) << "one byte short";
  EXPECT_FALSE(converter.ToGrey(luma, 2, 3, 2, grey, 6)) << "rows narrower than the picture";
  struct Case {
    uint8_t y, u, v;
    uint32_t rgb;
  } cases[] = {{16, 128, 128, 0x000000}, {235, 128, 128, 0xFFFFFF}, {126, 128, 128, 0x808080},
               {81, 90, 240, 0xFF0000}, {145, 54, 34, 0x00FF00}, {41, 240, 110, 0x0000FF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.y));
    const uint32_t got = converter.ToRgb(c.y, c.u, c.v);
    for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.rgb >> shift) & 0xFF), 2);
  }
}

std::vector<std::string> LumaMd5s(const std::string& file) {
  const ProgramResult r = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
  std::vector<std::string> sums;
  for (size_t at = 0; at + HH264LiveStream::kSlotBytes <= r.out.size(); at += HH264LiveStream::kSlotBytes)
    sums.push_back(Md5BytesHexLower(r.out.data() + at, HH264LiveStream::kPictureBytes));
  return sums;
}

// A frame to the piece port as a wireless probe sends it: pieces of at most
// 1,400 bytes (first ... last), each behind its header word.
void SendUnetFrame(int fd, const std::vector<uint8_t>& frame, uint32_t type, uint32_t flag = 0) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(H264_PORT_UNET);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  const size_t pieces = (frame.size() + 1399) / 1400;
  for (size_t i = 0; i < pieces; ++i) {
    const size_t n = std::min<size_t>(1400, frame.size() - i * 1400);
    const uint32_t position = i + 1 == pieces ? 3 : i == 0 ? 1 : 2;
    std::vector<uint8_t> d(4 + n);
    PutLE32(d.data(), static_cast<uint32_t>(n) << 16 | position << 8 | flag << 3 | type);
    std::memcpy(d.data() + 4, frame.data() + i * 1400, n);
    ASSERT_EQ(sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(d.size()));
  }
}

class LiveStream : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ProgramAvailable("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
    auto endpoint = std::make_unique<HH264RtpEndpoint>(H264_TRANS_UDP, 0, "127.0.0.1");
    ASSERT_TRUE(endpoint->SocketTransport(2)->IsOpen()) << "port 8090 taken";
    ASSERT_TRUE(endpoint->SetPeer("127.0.0.1", H264_PORT_LINE));
    frames = endpoint->SocketTransport(2);
    stream = std::make_unique<HH264LiveStream>(std::move(endpoint));
    ASSERT_TRUE(stream->IsOpen());
  }
  LiveStreamPorts ports;  // taken before SetUp binds them
  TempRoot root;
  HH264RtpSockTrans* frames = nullptr;
  std::unique_ptr<HH264LiveStream> stream;
};

TEST_F(LiveStream, AnFfmpegStreamBecomesThePicturesFfmpegDecodesFragmentedOrSliced) {
  struct Case {
    const char* what;
    const char* x264;
    std::vector<std::string> mux;
  } cases[] = {
      {"one slice a picture, in fragments", "keyint=10", {}},
      {"many slices, one packet each", "slice-max-size=1200:keyint=10", {"-rtpflags", "h264_mode0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = root.Path() + "/source.h264";
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25",
                          "-frames:v", "20", "-c:v", "libx264", "-profile:v", "baseline", "-x264-params", c.x264,
                          "-pix_fmt", "yuv420p", "-f", "h264", source})
                  .status,
              0);
    const std::vector<std::string> want = LumaMd5s(source);
    ASSERT_EQ(want.size(), 20u);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
      std::vector<std::string> args = {"ffmpeg", "-v", "error", "-re", "-i", source, "-c:v", "copy",
                                       "-bsf:v", "dump_extra=freq=keyframe"};
      args.insert(args.end(), c.mux.begin(), c.mux.end());
      args.insert(args.end(), {"-f", "rtp", "rtp://127.0.0.1:8090"});
      EXPECT_EQ(RunProgram(args).status, 0);
      sent = true;
    });
    std::vector<std::string> got;
    std::vector<uint8_t> picture(HH264LiveStream::kPictureBytes);
    // Until the sender is done and nothing more comes.
    for (;;) {
      int32_t width = 0, height = 0;
      const int32_t r = stream->ReadFrame(picture.data(), static_cast<int32_t>(picture.size()), &width, &height, 0);
      if (r < 0) {
        if (sent) break;
        continue;
      }
      EXPECT_EQ(r, 0);
      EXPECT_EQ(width, 640);
      EXPECT_EQ(height, 480);
      got.push_back(Md5BytesHexLower(picture.data(), picture.size()));
    }
    sender.join();
    // The reader gets the newest picture each time: the pictures read are
    // ffmpeg's, in its order, the first key frame's first.
    ASSERT_GE(got.size(), 10u);
    size_t at = 0;
    for (const std::string& sum : got) {
      while (at < want.size() && want[at] != sum) ++at;
      EXPECT_LT(at, want.size()) << "a picture ffmpeg does not decode, or out of order: " << sum;
      ++at;
    }
    EXPECT_EQ(got.front(), want.front());
  }
  EXPECT_EQ(stream->GetDecodeErrors(), 0u);
  EXPECT_EQ(frames->GetDropped(), 0u);
  // Every thread ends with the service (a socket wait included).
  stream.reset();
}

TEST_F(LiveStream, TheSimulatedWirelessProbesPicturesArriveDecodedAndOtherAddressesAreNotHeard) {
  HSimWirelessProbe probe("127.0.0.1");
  ASSERT_EQ(probe.Open(), CH264Encoder::kOpened);
  std::vector<uint8_t> picture(HH264LiveStream::kPictureBytes);
  std::vector<std::string> got;
  // Picture by picture: each is sent once the one before it was read.
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(probe.SendFrame());
    int32_t width = 0, height = 0;
    ASSERT_EQ(stream->ReadPicture(picture.data(), &width, &height, 0), 0);
    EXPECT_EQ(width, HSimWirelessProbe::kWidth);
    EXPECT_EQ(height, HSimWirelessProbe::kHeight);
    got.push_back(Md5BytesHexLower(picture.data(), picture.size()));
  }
  const std::string file = root.Path() + "/probe.h264";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(probe.Encoded().data(), 1, probe.Encoded().size(), out);
    std::fclose(out);
  }
  EXPECT_EQ(got, LumaMd5s(file)) << "ffmpeg decodes what the probe encoded to the pictures the service gave";
  const ProgramResult profile = RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=profile,width,height",
                                            "-of", "csv=p=0", file});
  EXPECT_EQ(profile.out, "Constrained Baseline,640,480\n");

  // A probe on another address than the linked one is not heard.
  HSimWirelessProbe stranger("127.0.0.2");
  ASSERT_EQ(stranger.Open(), CH264Encoder::kOpened);
  ASSERT_TRUE(stranger.SendFrame());
  ASSERT_TRUE(stranger.SendFrame());
  int32_t width = 0, height = 0;
  EXPECT_EQ(stream->ReadPicture(picture.data(), &width, &height, 0), -1);
  EXPECT_GE(frames->GetDropped(), 2u);
}

TEST_F(LiveStream, ABlockOfTheBlockFramingBecomesATimeLineBlockAndNoPictureComesUnasked) {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> picture(HH264LiveStream::kPictureBytes);
  EXPECT_EQ(stream->ReadPicture(picture.data(), &width, &height, 0), -1) << "nothing was sent";
  // One last piece: the 32-byte header (byte 4 0x10: samples), 100 bytes.
  std::vector<uint8_t> piece(6 + 32 + 100);
  PutLE32(piece.data(), HH264RtpEndpoint::kLastPiece);
  PutLE16(piece.data() + 4, 132);
  piece[6 + 4] = 0x10;
  for (size_t i = 0; i < 100; ++i) piece[6 + 32 + i] = static_cast<uint8_t>(i + 1);
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(H264_PORT_FRAME);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(sendto(fd, piece.data(), piece.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(piece.size()));
  close(fd);
  std::vector<uint8_t> block(4096, 0xEE);
  EXPECT_EQ(stream->ReadTimeLine(block.data(), 4096, 300), 3);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 100), std::vector<uint8_t>(piece.begin() + 38, piece.end()));
  EXPECT_EQ(block[100], 0xEE);
  std::vector<uint8_t> untouched(4096, 0xEE);
  EXPECT_EQ(stream->ReadTimeLine(untouched.data(), 1), 3) << "the second block, taken out";
  EXPECT_EQ(untouched[0], 0xEE);
}

// A wireless probe's pieces on the piece port: lines and samples come out as
// the stamped records the time line reads (as many lines as the link's
// probe sends, a block short of them dropped), and a frame of 64 KiB or
// more lands in the USB probe manager's frame buffer instead of a queue.
TEST_F(LiveStream, TheProbesPiecesBecomeStampedRecordsAndARawFrameGoesToTheProbeManager) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  auto sendFrame = [&](const std::vector<uint8_t>& frame, uint32_t type) { SendUnetFrame(fd, frame, type); };
  std::vector<uint8_t> lines(16 * 512);
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<uint8_t>(i * 13 + 5);
  HProbeLink& link = HProbeLink::GetInstance();
  const int32_t before = link.GetLinkType();
  struct Case {
    int32_t link;
    uint32_t type;
    size_t sent;
    int32_t lines;  // records of 520 bytes; 0: 256 sample records
  };
  for (Case c : {Case{5, 1, 16 * 512, 16}, Case{0, 1, 4 * 512, 4}, Case{5, 3, 2048, 0}}) {
    SCOPED_TRACE(c.link * 10 + static_cast<int32_t>(c.type));
    link.SetLinkType(c.link);
    // A block one byte short of its lines goes nowhere; the whole one after it arrives.
    sendFrame(std::vector<uint8_t>(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(c.sent - 1)), c.type);
    sendFrame(std::vector<uint8_t>(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(c.sent)), c.type);
    std::vector<uint8_t> block(16 * 520 + 1, 0xEE);
    ASSERT_EQ(stream->ReadTimeLine(block.data(), static_cast<int32_t>(block.size()), 300), static_cast<int32_t>(c.type));
    const size_t record = c.lines ? 520 : 16, count = c.lines ? static_cast<size_t>(c.lines) : 256;
    for (size_t r = 0; r < count; ++r) {
      const uint8_t* h = block.data() + r * record;
      ASSERT_EQ(std::vector<uint8_t>(h, h + 2), std::vector<uint8_t>(2, 0)) << "record " << r;
      ASSERT_EQ(std::vector<uint8_t>(h + 8, h + record), std::vector<uint8_t>(lines.begin() + static_cast<ptrdiff_t>(r * (record - 8)),
                                                                             lines.begin() + static_cast<ptrdiff_t>((r + 1) * (record - 8))))
          << "record " << r;
    }
    EXPECT_EQ(block[count * record], 0xEE) << "nothing past the records";
    // The short block came first: had it been queued, it would have been read above.
    std::vector<uint8_t> none(16 * 520);
    EXPECT_EQ(stream->ReadTimeLine(none.data(), static_cast<int32_t>(none.size()), 1), -1) << "the short block was dropped";
  }
  link.SetLinkType(before);

  HUsbProbeMng* mng = HUsbProbeMng::Instance();
  std::vector<uint8_t> raw(70000);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i % 251 + 1);
  sendFrame(raw, 0);
  // The receive thread hands it on in its own time: looked at until it is
  // there or a deadline passes.
  std::vector<uint8_t> stored(raw.size() + 1, 0xEE);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    mng->GetFrame(stored.data(), static_cast<int32_t>(stored.size()));
    if (stored[raw.size() - 1] == raw.back()) break;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + static_cast<ptrdiff_t>(raw.size())), raw);
  EXPECT_EQ(stored[raw.size()], 0) << "the buffer was cleared behind the frame";
  std::vector<uint8_t> none(16 * 520);
  EXPECT_EQ(stream->ReadTimeLine(none.data(), static_cast<int32_t>(none.size()), 1), -1) << "no queue took it";
  close(fd);
  stream.reset();
  HUsbProbeMng::DestroyInstance();
}

// Colour flow on a wireless link: a picture waits for its flow picture and
// the two leave as one (the flow picture behind the picture's luma); with
// colour off each leaves on its own, the first carrying its flag.
TEST_F(LiveStream, WhileColourFlowScansOnAWirelessLinkAPictureWaitsForItsFlowPicture) {
  constexpr int32_t kW = 320, kH = 240;
  CH264Encoder encoder;
  CH264EncoderConfig config;
  config.width = kW;
  config.height = kH;
  config.gop = 10;
  config.baselineOneSlice = true;
  ASSERT_EQ(encoder.Open(config), CH264Encoder::kOpened);
  std::vector<std::vector<uint8_t>> units;
  for (int32_t i = 0; i < 2; ++i) {
    std::vector<uint8_t> yuv(size_t(kW) * kH * 3 / 2, 128);
    for (size_t p = 0; p < size_t(kW) * kH; ++p) yuv[p] = static_cast<uint8_t>(40 + (p / kW) % 100 + i * 90);
    std::vector<uint8_t> unit;
    ASSERT_TRUE(encoder.Encode(yuv.data(), static_cast<uint32_t>(yuv.size()), i == 0, unit));
    ASSERT_FALSE(unit.empty());
    units.push_back(unit);
  }
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  HProbeLink& link = HProbeLink::GetInstance();
  const int32_t linkBefore = link.GetLinkType();
  const bool colourBefore = g_bModeC.load();
  std::vector<uint8_t> picture(HH264LiveStream::kPictureBytes), alone(HH264LiveStream::kPictureBytes),
      paired(HH264LiveStream::kPictureBytes);
  int32_t width = 0, height = 0;
  constexpr size_t kLuma = size_t(kW) * kH;

  link.SetLinkType(5);
  g_bModeC = false;
  SendUnetFrame(fd, units[0], 0, 1);
  SendUnetFrame(fd, units[1], 2);
  ASSERT_EQ(stream->ReadPicture(alone.data(), &width, &height, 0), 0);
  EXPECT_EQ(alone[0], 1) << "the picture's flag in its first byte";
  ASSERT_EQ(stream->ReadPicture(paired.data(), &width, &height, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(paired.begin(), paired.begin() + kLuma), std::vector<uint8_t>(alone.begin(), alone.begin() + kLuma));
  EXPECT_NE(std::vector<uint8_t>(paired.begin() + kLuma, paired.begin() + 2 * kLuma),
            std::vector<uint8_t>(alone.begin() + kLuma, alone.begin() + 2 * kLuma))
      << "the flow picture stands behind the luma";

  g_bModeC = true;
  SendUnetFrame(fd, units[0], 0, 1);
  SendUnetFrame(fd, units[1], 2);
  ASSERT_EQ(stream->ReadPicture(picture.data(), &width, &height, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(picture.begin() + 1, picture.begin() + 2 * kLuma),
            std::vector<uint8_t>(paired.begin() + 1, paired.begin() + 2 * kLuma))
      << "the first picture read holds both";
  EXPECT_NE(picture[0], 1) << "no flag over a picture that waited";
  g_bModeC = colourBefore;
  link.SetLinkType(linkBefore);
  close(fd);
}

// Whether done() holds before a deadline, looked at over and over.
bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The read thread hands its mailbox's waitable to the read: a message for
// it ends the wait for a picture, but a picture already there is read first.
TEST_F(LiveStream, AWakeEndsThePicturesWaitButAPictureThatIsThereGoesFirst) {
  std::vector<uint8_t> picture(HH264LiveStream::kPictureBytes);
  int32_t width = 0, height = 0;
  HOperationSystem::HEvent wake(true, true);
  // Nothing was sent: the set wake ends the read and is taken (a wait that
  // ran to its end without it would have left it set).
  EXPECT_EQ(stream->ReadPicture(picture.data(), &width, &height, 0, wake.GetWaitable()), -1);
  EXPECT_EQ(wake.Wait(0), HOperationSystem::PAL_TIMEOUT) << "the wake was not part of the wait";

  HSimWirelessProbe probe("127.0.0.1");
  ASSERT_EQ(probe.Open(), CH264Encoder::kOpened);
  ASSERT_TRUE(probe.SendFrame());
  ASSERT_TRUE(Eventually([&] { return stream->PictureWaiting(); }));
  ASSERT_EQ(wake.Set(), HOperationSystem::PAL_OK);
  EXPECT_EQ(stream->ReadFrame(picture.data(), static_cast<int32_t>(picture.size()), &width, &height, 0,
                              wake.GetWaitable()),
            0)
      << "the picture that was there";
  EXPECT_EQ(width, HSimWirelessProbe::kWidth);
  EXPECT_EQ(wake.Wait(0), HOperationSystem::PAL_OK) << "the wake stays for the reader's own wait";
}

// The rows of a grey picture that are the phantom's bright band.
std::vector<int32_t> BandRows(const std::vector<uint8_t>& luma) {
  std::vector<int32_t> rows;
  for (int32_t y = 0; y < HH264LiveStream::kHeight; ++y) {
    int64_t sum = 0;
    for (int32_t x = 0; x < HH264LiveStream::kWidth; ++x) sum += luma[static_cast<size_t>(y * HH264LiveStream::kWidth + x)];
    if (sum / HH264LiveStream::kWidth > 200) rows.push_back(y);
  }
  return rows;
}

// The simulated USB probe's pictures: the band sweeps 8 rows a picture, so
// every picture read has it, lower (or wrapped round) than the one before.
void ExpectMovingBand(HH264LiveStream& stream, std::vector<uint8_t>& picture) {
  std::vector<int32_t> firstRows;
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    int32_t width = 0, height = 0;
    ASSERT_EQ(stream.ReadPicture(picture.data(), &width, &height, 1), 0);
    EXPECT_EQ(width, HH264LiveStream::kWidth);
    EXPECT_EQ(height, HH264LiveStream::kHeight);
    const std::vector<int32_t> rows = BandRows(picture);
    ASSERT_GE(rows.size(), 16u) << "the band is in the picture";
    if (i == 0) firstRows = rows;
  }
  EXPECT_NE(BandRows(picture), firstRows) << "the band moved with the stream";
}

// Its line blocks as the time-line's block: 16 stamped 520-byte records,
// each carrying its ramp, nothing written past them.
void ExpectLineRecords(HH264LiveStream& stream) {
  std::vector<uint8_t> block(16 * 520 + 1, 0xEE);
  ASSERT_EQ(stream.ReadTimeLine(block.data(), static_cast<int32_t>(block.size()), 300), 1);
  for (size_t r = 0; r < 16; ++r) {
    const uint8_t* line = block.data() + r * 520 + 8;
    int32_t ramp = 0;
    for (size_t i = 1; i < 512; ++i) ramp += static_cast<uint8_t>(line[i] - line[i - 1]) == 1;
    EXPECT_EQ(ramp, 511) << "record " << r << " carries its line";
  }
  EXPECT_EQ(block[16 * 520], 0xEE) << "nothing past the records";
}

TEST_F(LiveStream, TheUsbBitstreamProbesBlocksBecomePicturesAndLinesAndDamagedHeadersAreRefused) {
  HSimUsbStreamProbe probe;
  ASSERT_TRUE(probe.IsSending());
  HProbeLink& link = HProbeLink::GetInstance();
  const int32_t before = link.GetLinkType();
  HUsbProbeMng* mng = HUsbProbeMng::Instance();
  ASSERT_EQ(mng->BuildProbeList(), 1) << "the probe's drive is found among the removable drives";
  mng->SelectProbe(mng->GetProbeList().front().descriptor->GetNumber(), "", 1);
  EXPECT_EQ(mng->GetProbeId(false), 33);
  EXPECT_EQ(HUsbProbeMng::ExistingDeviceKind(), PROBE_KIND_STORAGE2);
  EXPECT_EQ(link.GetLinkType(), 4);

  std::vector<uint8_t> picture(HH264LiveStream::kPictureBytes);
  ASSERT_NO_FATAL_FAILURE(ExpectMovingBand(*stream, picture));

  probe.DamageNextHeaders(2);
  ASSERT_TRUE(Eventually([&] { return stream->GetRefusedBlocks() >= 2; }));
  EXPECT_EQ(stream->GetRefusedBlocks(), 2u);
  int32_t width = 0, height = 0;
  const uint64_t blocks = stream->GetUsbBlocks();
  ASSERT_TRUE(Eventually([&] { return stream->GetUsbBlocks() >= blocks + 3; }));
  EXPECT_EQ(stream->ReadPicture(picture.data(), &width, &height, 1), 0) << "pictures come on after them";
  EXPECT_GE(BandRows(picture).size(), 16u);
  EXPECT_EQ(stream->GetDecodeErrors(), 0u);

  // Lines behind the pictures become the time-line's stamped records.
  probe.SendLineBlocks(true);
  ExpectLineRecords(*stream);
  probe.SendLineBlocks(false);

  HUsbProbeMng::DestroyInstance();
  link.SetLinkType(before);
}

TEST_F(LiveStream, ASignallingUsbProbesEventsBringItsBlocksAndAWaitEndsOnWakeOnUnplugAndOnRelease) {
  auto probe = std::make_unique<HSimUsbStreamProbe>(true);
  ASSERT_TRUE(probe->IsSending());
  HProbeLink& link = HProbeLink::GetInstance();
  const int32_t before = link.GetLinkType();
  HUsbProbeMng* mng = HUsbProbeMng::Instance();
  ASSERT_EQ(mng->BuildProbeList(), 1);
  mng->SelectProbe(mng->GetProbeList().front().descriptor->GetNumber(), "", 1);
  EXPECT_EQ(HUsbProbeMng::ExistingDeviceKind(), PROBE_KIND_STORAGE2);

  // The pictures come by the probe's first event alone: the poll of the
  // same probe finds nothing to take.
  std::vector<uint8_t> picture(HH264LiveStream::kPictureBytes);
  ASSERT_NO_FATAL_FAILURE(ExpectMovingBand(*stream, picture));
  EXPECT_GE(stream->GetSignalledBlocks(), 5u);
  EXPECT_EQ(stream->GetUsbBlocks(), 0u) << "a polled read took a signalled block";
  EXPECT_EQ(stream->GetDecodeErrors(), 0u);
  // Its lines by the second, behind the block header.
  probe->SendLineBlocks(true);
  ExpectLineRecords(*stream);
  probe->SendLineBlocks(false);

  // The wait has no limit of its own: a set wake event ends it even with
  // blocks raised, and so does the probe's going.
  std::vector<uint8_t> buffer(1 << 18);
  int32_t length = -1;
  HOperationSystem::HEvent wake(true, false);
  EXPECT_EQ(mng->WaitBitstream(buffer.data(), static_cast<int32_t>(buffer.size()), &length, &wake), -1);
  EXPECT_EQ(length, 0);

  // Polled again, the probe raises nothing: the stream's event thread waits
  // on, and its release must still end it.
  probe->SignalBlocks(false);
  const uint64_t polled = stream->GetUsbBlocks();
  ASSERT_TRUE(Eventually([&] { return stream->GetUsbBlocks() >= polled + 3; })) << "the poll takes the blocks again";
  stream.reset();

  // A wait that nothing will raise ends when the probe is unplugged.
  int32_t unplugged = 0;
  std::thread waiter([&] { unplugged = mng->WaitBitstream(buffer.data(), static_cast<int32_t>(buffer.size()), &length); });
  probe.reset();
  waiter.join();
  EXPECT_EQ(unplugged, -1);
  HUsbProbeMng::DestroyInstance();
  link.SetLinkType(before);
}

}  // namespace
