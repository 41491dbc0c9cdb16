#pragma once
// The sending side of the live stream: a picture fed in parts into a
// 640 x 480 YUV 4:2:0 input is encoded (H.264, 320 x 240 of it) by an encode
// thread once its last part came, queued (three slots) and sent as one unit
// by a send thread through the endpoint; in buffered mode the send thread
// keeps the units for a repeat thread, which sends the stored blocks and
// then those units again when it is woken. The sender's own endpoint has no
// network (its sends reach no socket); a caller's endpoint may have one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "pal/HEvent.h"
#include "zivudid/application/periapp/h264/CH264Encoder.h"
#include "zivudid/application/periapp/h264/HH264RtpEndpoint.h"

namespace HOperationSystem {
class HTask;
}

class HH264LiveSender {
 public:
  static constexpr int32_t kInputWidth = 640, kInputHeight = 480;
  static constexpr uint32_t kInputBytes = 460800;
  static constexpr int32_t kEncodedWidth = 320, kEncodedHeight = 240;
  static constexpr uint32_t kSlotBytes = 460800;
  static constexpr uint32_t kSlots = 3;
  // A part numbered this or more completes the picture.
  static constexpr uint32_t kLastPart = 112;
  static constexpr int32_t kKeyFrameEvery = 36;
  static constexpr uint32_t kBufferedUnitLimit = 204799;
  static constexpr uint32_t kShortUnit = 30720;
  static constexpr int32_t kStoredBlocks = 20, kRepeatedBlocks = 10;

  // The sender's own endpoint (no network; address and port are kept).
  HH264LiveSender(const char* address, uint16_t port);
  // Over a caller's endpoint (a test's, or one with sockets).
  explicit HH264LiveSender(std::unique_ptr<HH264RtpEndpoint> endpoint);
  // Asks the three threads to stop, wakes and joins them.
  ~HH264LiveSender();
  HH264LiveSender(const HH264LiveSender&) = delete;
  HH264LiveSender& operator=(const HH264LiveSender&) = delete;

  // The encoder's open: 0, 1 (no encoder) or 2 (open failed).
  int32_t EncoderState() const { return m_encoderState; }
  // While not started the encode thread idles and feeding encodes nothing.
  void Start() { m_started = true; }
  void Stop() { m_started = false; }
  // Every picture a key frame (the project option that asks for it), else
  // every 36th.
  void SetAllKeyFrames(bool all) { m_allKeyFrames = all; }
  void SetBuffered(bool buffered) { m_buffered = buffered; }

  // Image bytes at offset into the input (each shifted left by shift bits;
  // what would pass the input's end is cut off); the part number goes into
  // the first 8 bytes of the U plane, and a part of 112 or more wakes the
  // encode thread. False when offset lies outside the input.
  bool Feed(const uint8_t* bytes, uint32_t length, uint32_t offset, int32_t shift, uint32_t part);
  // A block for the repeat thread's ring of twenty (the oldest goes).
  void StoreBlock(const uint8_t* bytes, uint32_t length);
  // Wakes the repeat thread.
  void Repeat() { m_repeatEvent.Set(); }

  // Pictures the encode thread took, units it made of them (the encoder
  // holds a few back at first), units sent, pictures skipped for a full
  // queue, and repeats sent.
  int32_t PicturesTaken() const { return m_taken.load(); }
  int32_t FramesEncoded() const { return m_encoded.load(); }
  int32_t FramesSent() const { return m_sent.load(); }
  int32_t FramesSkipped() const { return m_skipped.load(); }
  int32_t Repeats() const { return m_repeats.load(); }
  HH264RtpEndpoint& Endpoint() { return *m_endpoint; }

 private:
  class Thread;
  struct Slot {
    uint32_t stamp = 0;
    uint32_t length = 0;
  };
  void StartThreads();
  void EncodeLoop(Thread& self);
  void SendLoop(Thread& self);
  void RepeatLoop(Thread& self);
  bool Push(const std::vector<uint8_t>& unit, uint32_t stamp);
  bool Pop(std::vector<uint8_t>& unit, uint32_t& stamp);
  bool QueueFull();

  std::unique_ptr<HH264RtpEndpoint> m_endpoint;
  CH264Encoder m_encoder;
  int32_t m_encoderState = CH264Encoder::kNoEncoder;
  std::atomic<bool> m_started{false}, m_allKeyFrames{false}, m_buffered{false};

  // The input and the encoder share the encoder lock.
  std::mutex m_encoderLock;
  std::vector<uint8_t> m_input = std::vector<uint8_t>(kInputBytes);
  int32_t m_frameNumber = 0;

  std::mutex m_queueLock;
  std::vector<uint8_t> m_area = std::vector<uint8_t>(kSlots * kSlotBytes);
  Slot m_slots[kSlots];
  uint32_t m_head = 0, m_count = 0;

  // What the repeat thread sends again (under the queue lock).
  std::vector<std::vector<uint8_t>> m_blocks;
  int32_t m_nextBlock = 0;
  std::vector<uint8_t> m_units[2];
  uint32_t m_unitStamps[2] = {};

  HOperationSystem::HEvent m_encodeEvent{false, true};
  HOperationSystem::HEvent m_sendEvent{false, true};
  HOperationSystem::HEvent m_repeatEvent{false, true};
  std::atomic<int32_t> m_taken{0}, m_encoded{0}, m_sent{0}, m_skipped{0}, m_repeats{0};
  std::unique_ptr<Thread> m_threads[3];
};
