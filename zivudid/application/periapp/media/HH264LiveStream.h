#pragma once
// The bitstream frame service: frames of probes that stream instead of
// going through the USB probe manager's image reads (wireless probes, and
// USB probes whose device delivers bitstream blocks). Receive threads take
// frames from the stream's transports (RTP on 8090 and 8080, the wireless
// probe's pieces on 8084) and from the USB probe's bitstream blocks (read
// when polled, or when one of the probe's two events announces one) into
// two short queues — pictures (the
// NAL units of one RTP picture, up to its marker bit), which the decode
// thread turns from H.264 into planar YUV 4:2:0, and time-line blocks,
// passed on as they came. Every queue holds at most two frames, so
// that the reader always gets the newest; all buffers are made once.
//
// The network side (transports, decoder, threads) opens with the first
// read, which comes only on a bitstream link: a program running another
// probe binds no port and runs no thread for it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pal/HEvent.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class HH264RtpEndpoint;
struct HH264Decoder;
namespace HOperationSystem {
class HTask;
}

// One queued frame: where its bytes are and what they are.
struct BitstreamFrame_t {
  uint32_t stamp = 0;
  uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t type = 0;
  uint32_t flag = 255;
};

// A ring of three slot records over one slot area; at most two wait.
class HBitstreamQueue {
 public:
  static constexpr uint32_t kSlots = 3;
  explicit HBitstreamQueue(uint32_t slotBytes);
  // Copies the bytes into the next slot and queues it; false (nothing
  // changes) when two wait already or the bytes do not fit a slot.
  bool Push(const uint8_t* bytes, uint32_t length, uint32_t type, uint32_t flag, uint32_t stamp);
  bool Pop(BitstreamFrame_t& frame);
  bool IsFull();
  bool IsEmpty();
  void Clear();

 private:
  std::mutex m_lock;
  // Every slot is written before it is handed out: the area stays untouched
  // pages until frames arrive (most programs never stream).
  HZeroedBytes m_area;
  uint32_t m_slotBytes;
  BitstreamFrame_t m_ring[kSlots];
  uint32_t m_head = 0, m_count = 0, m_next = 0;
};

class HH264LiveStream {
 public:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;
  static constexpr uint32_t kSlotBytes = 460800;    // 640 x 480 x 1.5
  static constexpr uint32_t kPictureBytes = 307200;  // what a reader gets
  static constexpr uint32_t kPictureBuffer = 614400;
  static constexpr int32_t kReadWaitMs = 500;

  static HH264LiveStream* GetInstance();
  static void DestroyInstance();
  // The probe the instance hears when its network side opens: the
  // simulated wireless probe's address while one is switched on (empty:
  // the setting "LiveStreamPeer", else 127.0.0.1).
  static void SetProbeAddress(const std::string& address);
  static void Release() { DestroyInstance(); }

  // A service over the caller's endpoint, opened at once (tests, and the
  // instance's first read).
  explicit HH264LiveStream(std::unique_ptr<HH264RtpEndpoint> endpoint);
  // Stops every thread (the transports are shut down, the waits woken) and
  // waits for each.
  ~HH264LiveStream();
  HH264LiveStream(const HH264LiveStream&) = delete;
  HH264LiveStream& operator=(const HH264LiveStream&) = delete;

  void Start() { m_started = true; }
  void SetRunning() { m_started = true; }
  // Not started any more; the picture and time-line queues are emptied.
  void Stop();
  bool IsStarted() const { return m_started.load(); }
  // A new link: the line transport's socket opens again, and for a
  // wireless probe (link type 5) the piece transport's too; nothing while
  // the network side is not open.
  void RebindTransports(bool wirelessProbe);

  // The newest decoded picture within 500 ms: 0, or 4 for one the probe
  // marked; -1 when none came. mode 0 copies the 307,200 bytes as they are,
  // mode 1 the luma plane as a tight grey image. A signalled wake ends the
  // wait with -1 (and is taken) unless a picture is there.
  int32_t ReadPicture(uint8_t* data, int32_t* width, int32_t* height, int32_t mode,
                      HOperationSystem::HWaitable* wake = nullptr);
  // The next time-line block (1 lines, 3 samples), waiting for one; -1 on
  // a failed wait or when the service stops. peekOnly drops it uncopied.
  int32_t ReadTimeLine(uint8_t* data, int32_t peekOnly);
  // The frame source's forms: a picture into a buffer of the given size
  // (a and b: its width and height), and a block within timeoutTicks.
  int32_t ReadFrame(uint8_t* buffer, int32_t capacity, int32_t* a, int32_t* b, int32_t mode,
                    HOperationSystem::HWaitable* wake = nullptr);
  int32_t ReadTimeLine(uint8_t* buffer, int32_t capacity, int32_t timeoutTicks);
  // Whether a decoded picture waits to be read.
  bool PictureWaiting() { return !m_pictures.IsEmpty(); }

  // Frames dropped because their queue was full, and packets the decoder
  // refused.
  uint64_t GetDroppedFrames() const { return m_droppedFrames.load(); }
  uint64_t GetDecodeErrors() const { return m_decodeErrors.load(); }
  // USB bitstream blocks whose header the parser refused (each is
  // reported on the debug output and dropped), and the blocks taken.
  uint64_t GetRefusedBlocks() const { return m_refusedBlocks.load(); }
  uint64_t GetUsbBlocks() const { return m_usbBlocks.load(); }
  // Blocks the USB probe's events announced and that brought bytes.
  uint64_t GetSignalledBlocks() const { return m_signalledBlocks.load(); }
  bool IsOpen() const { return m_open; }

 private:
  HH264LiveStream() = default;
  // The instance's network side, once.
  bool EnsureOpen();
  void Open(std::unique_ptr<HH264RtpEndpoint> endpoint);
  void ReceiveRtp(int32_t transport);
  void ReceiveUnet();
  void ReceiveUsbBitstream();
  // The USB probe's blocks as its events announce them: pictures, and
  // time-line blocks behind their 32-byte header.
  void ReceiveUsbEvents();
  // A block behind its 32-byte header: byte 4 names it (0x10 samples, 0x04
  // lines, else as the path's block before: lastType).
  void DeliverBlock(const uint8_t* bytes, uint32_t length, uint32_t& lastType, uint32_t stamp);
  void DecodeLoop();
  // Ends a received frame: T frames to the time-line queue, others to the
  // raw-picture queue.
  void Deliver(const uint8_t* bytes, uint32_t length, uint32_t type, uint32_t flag, uint32_t stamp);
  bool Stopping() const { return m_stopping.load(); }
  // The oldest queued picture, waiting up to 500 ms for one; false when none
  // came, the service stops or the wake (when given) was signalled first.
  bool TakePicture(BitstreamFrame_t& f, HOperationSystem::HWaitable* wake);

  std::atomic<bool> m_started{false};
  std::atomic<bool> m_stopping{false};
  bool m_open = false;
  std::mutex m_openLock;
  std::unique_ptr<HH264RtpEndpoint> m_endpoint;
  std::unique_ptr<HH264Decoder> m_decoder;
  HBitstreamQueue m_pictures{kPictureBytes};
  HBitstreamQueue m_raw{kSlotBytes};
  HBitstreamQueue m_timeLine{kSlotBytes};
  std::mutex m_raiseLock;  // one receive path delivers at a time
  std::vector<uint8_t> m_picture = std::vector<uint8_t>(kPictureBuffer);
  std::atomic<int32_t> m_width{0}, m_height{0};
  // Signalled when a queue gets a frame (and when the service stops).
  std::mutex m_waitLock;
  std::condition_variable m_rawQueued, m_blockQueued;
  // Set when a picture is queued and when the service stops (automatic
  // reset): the reader waits on it beside its own wake.
  HOperationSystem::HEvent m_pictureReady{false, true};
  std::vector<std::unique_ptr<HOperationSystem::HTask>> m_threads;
  std::atomic<uint64_t> m_droppedFrames{0};
  std::atomic<uint64_t> m_decodeErrors{0};
  std::atomic<uint64_t> m_refusedBlocks{0};
  std::atomic<uint64_t> m_usbBlocks{0};
  std::atomic<uint64_t> m_signalledBlocks{0};
  // Set once to end the USB event thread's wait.
  HOperationSystem::HEvent m_usbWake{false, false};
};

// On a wireless link while colour flow scans, a picture (type 0) waits in
// the picture buffer for its flow picture (type 2) and the two are queued
// as one.
bool WaitsForColourPartner();

// The picture's planes into a tight buffer (Y, then U and V at half size);
// 4 when the fifth byte of the U plane lies in 1..119 (the probe's mark),
// else 0. False when they would not fit the capacity.
bool CopyPicturePlanes(uint8_t* destination, uint32_t capacity, const uint8_t* const planes[3],
                       const int32_t lineSizes[3], int32_t width, int32_t height, int32_t& marker);
