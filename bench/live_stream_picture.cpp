// One picture of the live stream from the wire to the reader: a wireless
// probe's H.264 picture (640 x 480, constrained baseline, one slice) sent as
// RTP to the frame port, received, gathered, decoded and read with
// ReadPicture; beside libavcodec decoding the same units straight from
// memory and copying the luma plane out, the floor of what the service's decode
// can cost. The difference is the wire, the queues and the threads' hand-over.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "tests/support/LiveStreamPorts.h"
#include "zivudid/application/periapp/h264/CH264Encoder.h"
#include "zivudid/application/periapp/h264/HH264RtpEndpoint.h"
#include "zivudid/application/periapp/media/HH264LiveStream.h"

namespace {

constexpr int32_t kW = 640, kH = 480;
// One group of pictures: a key picture and nine following it, sent in turn
// so that every picture decodes from what came before it.
constexpr int32_t kUnits = 10;

// Pictures as the simulated probe sends them: a gradient with a little
// noise and a band that moves (units of a few tens of KiB: a burst of
// fragments the socket's buffer holds).
std::vector<std::vector<uint8_t>> EncodedUnits() {
  CH264Encoder encoder;
  CH264EncoderConfig config;
  config.width = kW;
  config.height = kH;
  config.gop = kUnits;
  config.baselineOneSlice = true;
  std::vector<std::vector<uint8_t>> units;
  if (encoder.Open(config) != CH264Encoder::kOpened) return units;
  std::vector<uint8_t> yuv(size_t(kW) * kH * 3 / 2, 128);
  uint32_t seed = 4711;
  for (int32_t i = 0; i < kUnits; ++i) {
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        seed = seed * 1103515245u + 12345u;
        const bool band = y >= (i * 16) % kH && y < (i * 16) % kH + 20;
        yuv[size_t(y) * kW + size_t(x)] = band ? 230 : uint8_t(16 + ((seed >> 16) & 0x03) + (x + y) % 180);
      }
    std::vector<uint8_t> unit;
    if (!encoder.Encode(yuv.data(), uint32_t(yuv.size()), i == 0, unit) || unit.empty()) return {};
    if (unit.size() >= 3 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1) unit.insert(unit.begin(), 0);
    units.push_back(std::move(unit));
  }
  return units;
}

// libavcodec on its own: the unit in, the picture's planes out.
struct Decoder {
  AVCodecContext* context = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  std::vector<uint8_t> input;
  Decoder() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) return;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
  }
  ~Decoder() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }
  bool Decode(const std::vector<uint8_t>& unit, uint8_t* out) {
    input.assign(unit.begin(), unit.end());
    input.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet->data = input.data();
    packet->size = int(unit.size());
    if (avcodec_send_packet(context, packet) < 0 || avcodec_receive_frame(context, frame) < 0) return false;
    // What a reader gets: the luma plane, tight.
    for (int32_t y = 0; y < kH; ++y) std::memcpy(out + size_t(y) * kW, frame->data[0] + y * frame->linesize[0], kW);
    return true;
  }
};

void BM_LiveStreamPicture(benchmark::State& state) {
  const std::vector<std::vector<uint8_t>> units = EncodedUnits();
  if (units.size() != size_t(kUnits)) {
    state.SkipWithError("no H.264 encoder");
    return;
  }
  // The service's ports are fixed; tests running beside the benchmark take
  // them in turn through the same lock.
  LiveStreamPorts ports;
  auto receiving = std::make_unique<HH264RtpEndpoint>(H264_TRANS_UDP, 0, "127.0.0.1");
  if (!receiving->SocketTransport(2)->IsOpen()) {
    state.SkipWithError("port 8090 taken");
    return;
  }
  receiving->SetPeer("127.0.0.1", H264_PORT_LINE);
  HH264LiveStream stream(std::move(receiving));
  auto toFrames = std::make_unique<HH264RtpSockTrans>(H264_TRANS_UDP, 0, 0, "127.0.0.1");
  toFrames->SetPeer("127.0.0.1", H264_PORT_FRAME);
  HH264RtpEndpoint probe(std::move(toFrames), nullptr, nullptr);
  Decoder reference;
  std::vector<uint8_t> ours(HH264LiveStream::kPictureBytes), theirs(HH264LiveStream::kPictureBytes);
  size_t next = 0, nextReference = 0;
  uint32_t stamp = 0;
  benchratio::Alternate(
      state, "live-picture", "live-picture-libavcodec",
      [&] {
        const std::vector<uint8_t>& unit = units[next];
        next = (next + 1) % units.size();
        stamp += 3600;
        int32_t width = 0, height = 0;
        if (probe.SendNal(unit.data(), int32_t(unit.size()), stamp, 0) != 0 ||
            stream.ReadPicture(ours.data(), &width, &height, 0) < 0)
          state.SkipWithError("no picture came");
      },
      [&] {
        if (!reference.Decode(units[nextReference], theirs.data())) state.SkipWithError("libavcodec refused");
        nextReference = (nextReference + 1) % units.size();
      });
  // Both sides read the same units in the same order: the last pictures
  // are the same bytes, or what was timed is not the same work.
  if (ours != theirs) state.SkipWithError("the service's picture is not libavcodec's");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveStreamPicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"live-picture", "live-picture-libavcodec", "live picture (RTP to ReadPicture) / libavcodec decode", 0})
