#pragma once
// A simulated wireless probe's picture side: phantom pictures (a sweep over
// a gradient), encoded as a probe does (H.264 constrained baseline, one
// slice, 640 x 480) and sent as RTP, each picture one unit, from the
// probe's own address to the scanner's frame port.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/periapp/h264/CH264Encoder.h"
#include "zivudid/application/periapp/h264/HH264RtpEndpoint.h"

// The simulated probes' pictures: a bright band sweeping down over a
// diagonal gradient, encoded as a probe does (H.264 constrained baseline,
// one slice, 640 x 480, a key picture every tenth).
class HPhantomEncoder {
 public:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;
  static constexpr int32_t kKeyFrameEvery = 10;
  // The encoder's answer (CH264Encoder::kOpened when it opened).
  int32_t Open();
  bool IsOpen() const { return m_encoder.IsOpen(); }
  // The next picture as one access unit with 4-byte start codes (empty
  // while the encoder holds it back); false when it could not be encoded.
  bool Next(std::vector<uint8_t>& unit);
  int32_t Frames() const { return m_frame; }

 private:
  void Paint();

  CH264Encoder m_encoder;
  std::vector<uint8_t> m_picture = std::vector<uint8_t>(kWidth * kHeight * 3 / 2);
  int32_t m_frame = 0;
};

class HSimWirelessProbe {
 public:
  static constexpr int32_t kWidth = HPhantomEncoder::kWidth;
  static constexpr int32_t kHeight = HPhantomEncoder::kHeight;

  // fromAddress: the probe's address (any free port on it).
  explicit HSimWirelessProbe(const char* fromAddress, const char* toAddress = "127.0.0.1",
                             uint16_t port = H264_PORT_FRAME);
  // The encoder's answer (CH264Encoder::kOpened when it opened).
  int32_t Open();
  // Encodes the next phantom picture and sends it; false when it could not.
  bool SendFrame();
  // What was encoded so far, as one Annex B stream.
  const std::vector<uint8_t>& Encoded() const { return m_encoded; }
  int32_t FramesSent() const { return m_phantom.Frames(); }

 private:
  HPhantomEncoder m_phantom;
  HH264RtpEndpoint m_endpoint;
  std::vector<uint8_t> m_unit;
  std::vector<uint8_t> m_encoded;
};

namespace HOperationSystem {
class HTask;
}

// The simulated wireless probe while it is switched on: its pictures go out
// 25 a second on a thread of their own until it is switched off (the
// destructor joins the thread).
class HSimWirelessStream {
 public:
  static constexpr int32_t kFrameTicks = 4;  // 40 ms
  explicit HSimWirelessStream(const char* fromAddress, const char* toAddress = "127.0.0.1",
                              uint16_t port = H264_PORT_FRAME);
  ~HSimWirelessStream();
  HSimWirelessStream(const HSimWirelessStream&) = delete;
  HSimWirelessStream& operator=(const HSimWirelessStream&) = delete;
  // False when the encoder did not open (nothing is sent then).
  bool IsSending() const { return m_task != nullptr; }
  int32_t FramesSent() const { return m_sent.load(); }

 private:
  class Task;
  HSimWirelessProbe m_probe;
  std::atomic<int32_t> m_sent{0};
  std::unique_ptr<HOperationSystem::HTask> m_task;
};
