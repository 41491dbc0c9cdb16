#pragma once
// The H.264 encoder of the stream's sending side (libavcodec): planar YUV
// 4:2:0 pictures in, one Annex B access unit (4-byte start codes) out per
// picture.
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

struct CH264EncoderConfig {
  int32_t width = 320;
  int32_t height = 240;
  int64_t bitRate = 3000000;
  int32_t frameRate = 25;  // time base 1/frameRate
  int32_t gop = 10;
  int32_t maxBFrames = 1;
  // Constrained baseline, one slice a picture, no delay (a probe's stream).
  bool baselineOneSlice = false;
};

class CH264Encoder {
 public:
  static constexpr int32_t kOpened = 0;
  static constexpr int32_t kNoEncoder = 1;
  static constexpr int32_t kOpenFailed = 2;

  CH264Encoder() = default;
  ~CH264Encoder();
  CH264Encoder(const CH264Encoder&) = delete;
  CH264Encoder& operator=(const CH264Encoder&) = delete;

  int32_t Open(const CH264EncoderConfig& config);
  // Encodes one picture (width x height x 1.5 bytes); out holds what the
  // encoder gave for it (empty while it still holds pictures back). False
  // on an encoder error or a picture of another size.
  bool Encode(const uint8_t* yuv, uint32_t length, bool keyFrame, std::vector<uint8_t>& out);
  bool IsOpen() const { return m_context != nullptr; }

 private:
  void Close();

  AVCodecContext* m_context = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  int64_t m_pts = 0;
};
