/*
 * Feeds H.264 units from several receive threads to one decoder thread and hands the decoded
 * pictures to readers. Deliver sorts what arrives: types 1 and 3 go straight to m_timeLine, the
 * rest to m_raw, from which DecodeLoop fills m_pictures. When nobody reads pictures the decoder
 * waits, m_raw fills up and Deliver drops and counts new units, so loss happens only at the
 * entrance. Threads and decoder are made once, by Open, usually from the first read through
 * EnsureOpen. m_waitLock covers the gap between a look into a queue and the wait for it, so pushes
 * and wake-ups happen under it.
 */
#include "zivudid/application/periapp/media/HH264LiveStream.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>

#include "pal/HMonotonicClock.h"
#include "pal/HPALFactory.h"
#include "pal/HTask.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/h264/HAvCodecLibrary.h"
#include "zivudid/application/periapp/h264/HDebugOutput.h"
#include "zivudid/application/periapp/h264/HH264RtpEndpoint.h"
#include "zivudid/application/periapp/h264/HYuvConverter.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

std::mutex g_lock;
HH264LiveStream* g_instance = nullptr;
// 2 << 20 is 2097152 bytes, 2 MiB for each receive thread's assembly buffer.
constexpr uint32_t kReceiveBuffer = 2u << 20;
constexpr uint32_t kBlockHeader = 32;
// What one read of a USB probe's bitstream sector may bring.
constexpr int32_t kUsbBlockBytes = 262144;
// Pause after a read that brought nothing. Without it a receive call that returns at once would
// keep its thread spinning.
constexpr int32_t kRetryMs = 5;
// An event that brought no bytes: the next read comes after this.
constexpr int32_t kEmptyEventMs = 10;
// Pause between two looks at a full picture queue.
constexpr int32_t kRoomStepMs = 2;
// Where the probe sends from when the configuration names no address.
constexpr char kDefaultPeer[] = "127.0.0.1";

// One shared converter, built on first use; the language makes that first use safe from several
// threads at once.
const HYuvConverter& Converter() {
  static const HYuvConverter converter;
  return converter;
}

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days. Compare two ticks by
// their unsigned difference, not by which is larger.
uint32_t Tick() { return static_cast<uint32_t>(HOperationSystem::GetMonotonicClock().NowMs()); }

// A thread of the service: its body, and how a stop request wakes it.
class StreamTask : public HOperationSystem::HTask {
 public:
  // The body runs on the new thread, the wake on the thread that asks for the stop, so the wake
  // may touch only what is locked or made for use across threads.
  StreamTask(std::function<void()> body, std::function<void()> wake)
      : HTask(1u << 20), m_body(std::move(body)), m_wake(std::move(wake)) {}
  // Terminate has to run here and not only in the base class: by the time the base destructor
  // runs, m_body and m_wake are gone and OnStopRequested would no longer reach this override.
  ~StreamTask() override { Terminate(); }
  int32_t Run() override {
    m_body();
    return 0;
  }
  void OnStopRequested() override { m_wake(); }

 private:
  std::function<void()> m_body;
  std::function<void()> m_wake;
};

}  // namespace

// The H.264 decoder: send and receive, low delay, units handed in as they
// came (chunks), each in a padded buffer.
struct HH264Decoder {
  const HAvCodecLibrary* av = AvCodecLibrary();
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Sized for the largest slot plus the zeroed tail FFmpeg asks for, since its bit reader may read
  // past the end of the data. The queue that feeds the decoder must therefore not have slots above
  // kSlotBytes.
  std::vector<uint8_t> input = std::vector<uint8_t>(HH264LiveStream::kSlotBytes + AV_INPUT_BUFFER_PADDING_SIZE);

  // May give up at any step and leave the members half filled. The destructor copes with that,
  // because the FFmpeg free functions accept a pointer to null.
  bool Open() {
    if (!av) return false;
    const AVCodec* codec = av->avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) return false;
    context = av->avcodec_alloc_context3(codec);
    if (!context) return false;
    // Low delay and a single thread belong together: frame threading would hold pictures back, and
    // a live image has to come out as soon as it is complete.
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Tells the decoder that a packet may end inside a picture. Needed because some receive paths
    // hand over single units rather than whole pictures.
    context->flags2 |= AV_CODEC_FLAG2_CHUNKS;
    context->thread_count = 1;
    if (av->avcodec_open2(context, codec, nullptr) < 0) return false;
    frame = av->av_frame_alloc();
    packet = av->av_packet_alloc();
    return frame && packet;
  }
  ~HH264Decoder() {
    if (!av) return;
    // The packet only borrows its data from the input vector and has no buffer reference of its
    // own, so freeing it leaves those bytes to the vector.
    av->av_packet_free(&packet);
    av->av_frame_free(&frame);
    av->avcodec_free_context(&context);
  }
};

// Packs the three planes without line padding: luma, then both chroma planes at half width and
// height. For 720 x 576 that is 414720 + 2 * 360 * 288 = 622080 bytes. Odd sizes round the chroma
// down. Nothing is written when the whole does not fit the capacity. The marker is 4 or 0 and
// later becomes the type of the queued picture.
bool CopyPicturePlanes(uint8_t* destination, uint32_t capacity, const uint8_t* const planes[3],
                       const int32_t lineSizes[3], int32_t width, int32_t height, int32_t& marker) {
  marker = 0;
  if (width <= 0 || height <= 0) return false;
  // Worked out in 64 bits so that a large width times height cannot wrap and slip under the
  // capacity test.
  const uint64_t luma = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  const int32_t cw = width / 2, ch = height / 2;
  const uint64_t whole = luma + 2 * static_cast<uint64_t>(cw) * static_cast<uint64_t>(ch);
  if (whole > capacity) return false;
  uint8_t* out = destination;
  for (int32_t row = 0; row < height; ++row, out += width)
    std::memcpy(out, planes[0] + static_cast<ptrdiff_t>(row) * lineSizes[0], static_cast<size_t>(width));
  for (int32_t p = 1; p <= 2; ++p)
    for (int32_t row = 0; row < ch; ++row, out += cw)
      std::memcpy(out, planes[p] + static_cast<ptrdiff_t>(row) * lineSizes[p], static_cast<size_t>(cw));
  // The marker sits in the picture itself, in the fifth byte after the luma: 1 to 119 gives 4,
  // while 0 or 120 and above gives 0. Pictures too small to have that byte keep 0.
  if (luma + 4 < whole) {
    const uint8_t mark = destination[luma + 4];
    marker = mark >= 1 && mark <= 119 ? 4 : 0;
  }
  return true;
}

// ------------------------------------------------------------------ queue

HBitstreamQueue::HBitstreamQueue(uint32_t slotBytes)
    : m_area(AllocateZeroedBytes(static_cast<size_t>(slotBytes) * kSlots)), m_slotBytes(slotBytes) {}

// Copies the bytes into the next slot, so the caller may reuse its buffer at once. A full queue or
// an oversized frame is refused and nothing changes; the frames already queued are never pushed
// out.
bool HBitstreamQueue::Push(const uint8_t* bytes, uint32_t length, uint32_t type, uint32_t flag, uint32_t stamp) {
  std::lock_guard<std::mutex> g(m_lock);
  // One slot stays unused on purpose. Pop hands out a pointer into the slot, not a copy, and with
  // this limit pushes alone cannot reach the slot popped last. With three slots: slot 0 popped,
  // pushes fill 1 and 2, and the next push is refused instead of overwriting 0.
  if (m_count >= kSlots - 1 || length > m_slotBytes) return false;
  uint8_t* slot = m_area.get() + static_cast<size_t>(m_next) * m_slotBytes;
  if (length) std::memcpy(slot, bytes, length);
  // The entry keeps its own slot pointer, because ring position and slot number need not agree:
  // Clear empties the ring without moving m_next back.
  m_ring[(m_head + m_count) % kSlots] = {stamp, slot, length, type, flag};
  ++m_count;
  m_next = (m_next + 1) % kSlots;
  return true;
}

// The frame's data points into the queue's memory and holds good until the next Pop, after which a
// push may reuse the slot. Finish with one frame before taking another. An empty queue leaves the
// frame untouched.
bool HBitstreamQueue::Pop(BitstreamFrame_t& frame) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_count == 0) return false;
  frame = m_ring[m_head];
  m_head = (m_head + 1) % kSlots;
  --m_count;
  return true;
}

// Uses the same limit as Push. The answer lasts only for the one thread that pushes: others can
// make room meanwhile, but not fill it.
bool HBitstreamQueue::IsFull() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_count >= kSlots - 1;
}

bool HBitstreamQueue::IsEmpty() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_count == 0;
}

// Forgets the entries but leaves the bytes, m_head and m_next where they are.
void HBitstreamQueue::Clear() {
  std::lock_guard<std::mutex> g(m_lock);
  m_count = 0;
}

// ---------------------------------------------------------------- service

HH264LiveStream* HH264LiveStream::GetInstance() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_instance) g_instance = new HH264LiveStream();
  return g_instance;
}

// Holds the lock until all threads have been told to end, so a GetInstance in the meantime waits
// and then builds a new service. Pointers handed out earlier are dead after this call.
void HH264LiveStream::DestroyInstance() {
  std::lock_guard<std::mutex> guard(g_lock);
  delete g_instance;
  g_instance = nullptr;
}

// Opens at once on the endpoint given, so EnsureOpen no longer looks for a peer address.
HH264LiveStream::HH264LiveStream(std::unique_ptr<HH264RtpEndpoint> endpoint) { Open(std::move(endpoint)); }

namespace {
std::mutex g_probeAddressLock;
std::string g_probeAddress;
}  // namespace

// The address is read once, when the service opens. A later change has no effect on a service that
// is already open.
void HH264LiveStream::SetProbeAddress(const std::string& address) {
  std::lock_guard<std::mutex> g(g_probeAddressLock);
  g_probeAddress = address;
}

// Opens the service on the first call and afterwards only reports whether there is a decoder. The
// peer is the address set by SetProbeAddress, else the configured LiveStreamPeer if it is not
// empty, else the default.
bool HH264LiveStream::EnsureOpen() {
  std::lock_guard<std::mutex> g(m_openLock);
  if (!m_open) {
    std::string peer;
    {
      std::lock_guard<std::mutex> a(g_probeAddressLock);
      peer = g_probeAddress;
    }
    const char* configured = HEnvironmentConfig::Instance().GetValue("LiveStreamPeer");
    if (peer.empty()) peer = configured && *configured ? configured : kDefaultPeer;
    auto endpoint = std::make_unique<HH264RtpEndpoint>(H264_TRANS_UDP, 0, nullptr);
    endpoint->SetPeer(peer.c_str(), H264_PORT_LINE);
    Open(std::move(endpoint));
  }
  return m_decoder != nullptr;
}

void HH264LiveStream::Open(std::unique_ptr<HH264RtpEndpoint> endpoint) {
  // Set before anything can fail, so an open that found no decoder is not tried again on every
  // read.
  m_open = true;
  m_endpoint = std::move(endpoint);
  auto decoder = std::make_unique<HH264Decoder>();
  // Without a decoder nothing runs: every read finds nothing.
  if (!m_endpoint || !decoder->Open()) return;
  m_decoder = std::move(decoder);
  // A wireless probe's frame of 64 KiB or more is a raw frame: it goes to
  // the USB probe manager's frame buffer, not to the decoder.
  m_endpoint->SetRawFrameSink([](const uint8_t* bytes, uint32_t length) {
    HUsbProbeMng::StoreFrameIfExisting(bytes, static_cast<int32_t>(length));
  });
  // The lock is what makes the wake-up reliable: a waiter has either not yet tested Stopping() or
  // is already asleep and hears the notify. Without it the notify could fall between test and
  // sleep and the thread would stay asleep.
  auto wakeAll = [this] {
    std::lock_guard<std::mutex> g(m_waitLock);
    m_pictureReady.Set();
    m_rawQueued.notify_all();
    m_blockQueued.notify_all();
  };
  // A thread inside a socket receive does not hear the condition variables, so its transport is
  // shut down first.
  auto wakeSocket = [this, wakeAll](int32_t which) {
    return [this, wakeAll, which] {
      if (HH264RtpSockTrans* t = m_endpoint->SocketTransport(which)) t->Shutdown();
      wakeAll();
    };
  };
  // The decoder must stay the first entry: the destructor treats index 0 as the decoder and all
  // others as receivers.
  m_threads.push_back(std::make_unique<StreamTask>([this] { DecodeLoop(); }, wakeAll));
  m_threads.push_back(std::make_unique<StreamTask>([this] { ReceiveRtp(1); }, wakeSocket(1)));
  m_threads.push_back(std::make_unique<StreamTask>([this] { ReceiveRtp(2); }, wakeSocket(2)));
  m_threads.push_back(std::make_unique<StreamTask>([this] { ReceiveUnet(); }, wakeSocket(3)));
  // The event thread's wait has no limit: its stop sets the wake event.
  m_threads.push_back(std::make_unique<StreamTask>([this] { ReceiveUsbEvents(); }, [this, wakeAll] {
    m_usbWake.Set();
    wakeAll();
  }));
  m_threads.push_back(std::make_unique<StreamTask>([this] { ReceiveUsbBitstream(); }, wakeAll));
  // The USB probe keeps only a few blocks: its reader runs first.
  m_threads.back()->SetPriority(HOperationSystem::PAL_PRIORITY_HIGHEST);
  for (auto& t : m_threads) t->Resume();
}

// The threads use the queues, the endpoint and the decoder through this object, so they have to
// end here, before the members are destroyed. The flag goes up first, so that a woken thread finds
// Stopping() true and leaves its loop.
HH264LiveStream::~HH264LiveStream() {
  m_stopping = true;
  // Receive threads first (each woken from its socket), the decoder last.
  for (size_t i = 1; i < m_threads.size(); ++i) m_threads[i]->Terminate();
  if (!m_threads.empty()) m_threads[0]->Terminate();
  m_threads.clear();
}

// Opens the sockets of transport 1 and, for a wireless probe, of transport 3 anew; transport 2 is
// left alone. Does nothing before the service has opened.
void HH264LiveStream::RebindTransports(bool wirelessProbe) {
  std::lock_guard<std::mutex> g(m_openLock);
  if (!m_endpoint) return;
  if (HH264RtpSockTrans* line = m_endpoint->SocketTransport(1)) line->Rebind();
  if (!wirelessProbe) return;
  if (HH264RtpSockTrans* unet = m_endpoint->SocketTransport(3)) unet->Rebind();
}

// Empties what readers would get next. The threads run on and m_raw is left alone, so units still
// waiting there are decoded and can bring new pictures afterwards.
void HH264LiveStream::Stop() {
  m_started = false;
  m_timeLine.Clear();
  m_pictures.Clear();
}

// Single entrance to both queues for all receive threads. The bytes are copied, so the caller's
// buffer is free again on return. The stamp is passed on as given: an RTP timestamp from
// ReceiveRtp, milliseconds from ReceiveUsbEvents.
void HH264LiveStream::Deliver(const uint8_t* bytes, uint32_t length, uint32_t type, uint32_t flag, uint32_t stamp) {
  const bool timeLine = type == 1 || type == 3;
  HBitstreamQueue& queue = timeLine ? m_timeLine : m_raw;
  {
    // Pushed under the wait lock, so that a reader between its look and
    // its wait never misses the frame.
    std::lock_guard<std::mutex> g(m_waitLock);
    if (!queue.Push(bytes, length, type, flag, stamp)) {
      ++m_droppedFrames;
      if (timeLine) DebugOutput("TStreamQueueFull  %d \n", static_cast<int>(Tick()));
      else DebugOutput("SStreamQueueFull  %d \n", static_cast<int>(Tick()));
      return;
    }
  }
  (timeLine ? m_blockQueued : m_rawQueued).notify_all();
}

// Strips the 32 byte header and takes the type from its byte 4: 0x10 gives 3, 0x04 gives 1,
// anything else repeats the type of the block before. That is why each receive thread keeps a
// lastType of its own. A block of 1056 bytes delivers 1024.
void HH264LiveStream::DeliverBlock(const uint8_t* bytes, uint32_t length, uint32_t& lastType, uint32_t stamp) {
  if (length < kBlockHeader) return;
  const uint8_t kind = bytes[4];
  lastType = kind == 0x10 ? 3 : kind == 0x04 ? 1 : lastType;
  Deliver(bytes + kBlockHeader, length - kBlockHeader, lastType, 255, stamp);
}

void HH264LiveStream::ReceiveRtp(int32_t transport) {
  // Each receive path assembles into a buffer of its own.
  std::vector<uint8_t> buffer(kReceiveBuffer);
  // The units of one picture, gathered up to the packet with the marker
  // bit (its last), go to the decoder together: a picture of many slices
  // then takes one place in the two-deep queue, not one per slice.
  std::vector<uint8_t> picture(kSlotBytes);
  uint32_t gathered = 0;
  uint32_t lastBlockType = 0;
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  while (!Stopping()) {
    int32_t length = 0;
    HRtpReceipt receipt;
    const int32_t r = transport == 2
                          ? m_endpoint->ReceiveFrame(buffer.data(), static_cast<int32_t>(buffer.size()), &length,
                                                     &receipt, 0)
                          : m_endpoint->ReceiveLineFrame(buffer.data(), static_cast<int32_t>(buffer.size()), &length,
                                                         &receipt, 0);
    if (Stopping()) break;
    if (r <= 0 || length <= 0) {
      clock.SleepMs(kRetryMs);
      continue;
    }
    // Bytes 4 to 7 of an RTP header are the timestamp, in network byte order.
    const uint32_t stamp = GetBE32(receipt.header + 4);
    if (r == RTP_RX_BLOCK) {
      DeliverBlock(buffer.data(), static_cast<uint32_t>(length), lastBlockType, stamp);
      continue;
    }
    // Tested before the copy, since one received unit can be larger than what is left of the slot.
    if (gathered + static_cast<uint32_t>(length) > kSlotBytes) {
      // More than a slot holds: the picture is lost, the next one starts.
      gathered = 0;
      ++m_droppedFrames;
      continue;
    }
    std::memcpy(picture.data() + gathered, buffer.data(), static_cast<size_t>(length));
    gathered += static_cast<uint32_t>(length);
    // The top bit of the second RTP header byte is the marker. Without it more units of this
    // picture follow, so nothing is delivered yet.
    if ((receipt.header[1] & 0x80) == 0) continue;
    Deliver(picture.data(), gathered, 0, 255, stamp);
    gathered = 0;
  }
}

void HH264LiveStream::ReceiveUnet() {
  std::vector<uint8_t> buffer(kReceiveBuffer);
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  while (!Stopping()) {
    // 255 stands for "no flag": DecodeLoop writes only flags up to 2 into the picture.
    int32_t length = 0, flag = 255;
    HRtpReceipt receipt;
    const int32_t type =
        m_endpoint->ReceiveUnet(buffer.data(), static_cast<int32_t>(buffer.size()), &length, &receipt, &flag, 0);
    if (Stopping()) break;
    if (type < 0 || length <= 0) {
      clock.SleepMs(kRetryMs);
      continue;
    }
    Deliver(buffer.data(), static_cast<uint32_t>(length), static_cast<uint32_t>(type), static_cast<uint32_t>(flag),
            receipt.tick);
  }
}

// Polls the probe and unpacks each block from one buffer into the other. Blocks that do not parse
// are counted and reported, and the loop goes on.
void HH264LiveStream::ReceiveUsbBitstream() {
  std::vector<uint8_t> block(kUsbBlockBytes);
  std::vector<uint8_t> buffer(kReceiveBuffer);
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  while (!Stopping()) {
    int32_t length = 0;
    const int32_t n = HUsbProbeMng::ReadBitstreamIfExisting(block.data(), kUsbBlockBytes, &length);
    if (Stopping()) break;
    if (n <= 0 || length <= 0) {
      clock.SleepMs(kRetryMs);
      continue;
    }
    ++m_usbBlocks;
    int32_t out = 0, flag = 255;
    HRtpReceipt receipt;
    const int32_t type = ParseBitstreamHeader(block.data(), length, buffer.data(),
                                              static_cast<int32_t>(buffer.size()), &out, &receipt, &flag);
    if (type < 0 || out <= 0) {
      // A header the payload does not bear out (lines or samples it is too
      // short for, a block cut inside its header word): the block is lost,
      // the stream goes on with the next.
      ++m_refusedBlocks;
      // The header word can be printed only when all four of its bytes arrived.
      if (length < 4)
        DebugOutput("UsbBitstream: block of %d bytes refused, shorter than its header word \n", static_cast<int>(length));
      else
        DebugOutput("UsbBitstream: block refused, header 0x%08X does not fit its %d payload bytes \n",
                    static_cast<unsigned>(GetLE32(block.data())), static_cast<int>(length - 4));
      continue;
    }
    const bool timeLine = type == 1 || type == 3;
    Deliver(buffer.data(), static_cast<uint32_t>(out), static_cast<uint32_t>(type),
            timeLine ? 255u : static_cast<uint32_t>(flag), receipt.tick);
  }
}

// Sleeps in the probe manager until a block is signalled or m_usbWake is set. These blocks come
// without an RTP receipt, so they are stamped with the local tick.
void HH264LiveStream::ReceiveUsbEvents() {
  std::vector<uint8_t> buffer(kReceiveBuffer);
  uint32_t lastBlockType = 0;
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  while (!Stopping()) {
    int32_t length = 0;
    const int32_t r = HUsbProbeMng::WaitBitstreamIfExisting(buffer.data(), static_cast<int32_t>(buffer.size()),
                                                            &length, &m_usbWake);
    if (Stopping()) break;
    if (r <= 0) {
      // No probe that raises events (or the wait failed): asked again soon.
      clock.SleepMs(kRetryMs);
      continue;
    }
    if (length <= 0) {
      clock.SleepMs(kEmptyEventMs);
      continue;
    }
    ++m_signalledBlocks;
    if (r == USB_BITSTREAM_BLOCK) DeliverBlock(buffer.data(), static_cast<uint32_t>(length), lastBlockType, Tick());
    else Deliver(buffer.data(), static_cast<uint32_t>(length), 0, 255, Tick());
  }
}

// True on link type 5, or on link type 4 with a device of kind 5, as long as g_bModeC is set.
// DecodeLoop then holds a type 0 picture back until its type 2 partner has been added.
bool WaitsForColourPartner() {
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  const bool wireless = link == 5 || (link == 4 && HUsbProbeMng::ExistingDeviceKind() == 5);
  return wireless && g_bModeC.load();
}

// Takes one unit at a time, decodes it and queues every picture that comes out. m_picture outlives
// the single unit, because a pair is put together in it from two units.
void HH264LiveStream::DecodeLoop() {
  // Marker of the last type 0 picture. The type 2 partner's own marker is ignored, so the pair
  // leaves with the marker of its first half.
  int32_t remembered = 0;
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  while (!Stopping()) {
    BitstreamFrame_t f;
    {
      std::unique_lock<std::mutex> lk(m_waitLock);
      // The condition takes the frame as well as testing for it, so look and removal happen under
      // one lock. When stopping it takes nothing and f must not be used.
      m_rawQueued.wait(lk, [&] { return Stopping() || m_raw.Pop(f); });
    }
    if (Stopping()) break;
    HH264Decoder& d = *m_decoder;
    std::memcpy(d.input.data(), f.data, f.length);
    // The buffer is reused, so the tail would otherwise still hold bytes of an earlier, longer
    // unit.
    std::memset(d.input.data() + f.length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    d.packet->data = d.input.data();
    d.packet->size = static_cast<int>(f.length);
    if (d.av->avcodec_send_packet(d.context, d.packet) < 0) {
      ++m_decodeErrors;
      continue;
    }
    // A unit that completes no picture (parameter sets, a slice of a picture
    // still open) queues nothing.
    while (!Stopping() && d.av->avcodec_receive_frame(d.context, d.frame) == 0) {
      const AVFrame* frame = d.frame;
      const bool planar420 = frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
      const uint8_t* planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
      const int32_t lines[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
      bool copied = false;
      if (planar420 && f.type == 0) {
        int32_t marker = 0;
        copied = CopyPicturePlanes(m_picture.data(), kPictureBuffer, planes, lines, frame->width, frame->height, marker);
        if (copied) {
          remembered = marker;
          if (WaitsForColourPartner()) {
            // The flow picture of the pair follows; the two leave together.
            d.av->av_frame_unref(d.frame);
            continue;
          }
          // The first luma pixel is given up to carry the flag to the reader.
          if (f.flag <= 2) m_picture[0] = static_cast<uint8_t>(f.flag);
        }
      } else if (planar420 && f.type == 2) {
        // The partner is placed right behind the first picture's luma, over its chroma. For 640 x
        // 480 it starts at byte 307200. Testing the offset first keeps the remaining capacity from
        // wrapping below zero.
        const uint64_t at = static_cast<uint64_t>(frame->width) * static_cast<uint64_t>(std::max(frame->height, 0));
        int32_t marker = 0;
        copied = at < kPictureBuffer && CopyPicturePlanes(m_picture.data() + at, kPictureBuffer - static_cast<uint32_t>(at),
                                                          planes, lines, frame->width, frame->height, marker);
      } else {
        copied = planar420;
      }
      // Size is saved before the unref, which resets the frame's fields. Releasing here also gives
      // the buffer back before the possibly long wait for a reader.
      const int32_t w = frame->width, h = frame->height;
      d.av->av_frame_unref(d.frame);
      if (!copied) {
        ++m_decodeErrors;
        continue;
      }
      m_width = w;
      m_height = h;
      // The decoder never drops for a full queue: it waits for the reader.
      while (m_pictures.IsFull() && !Stopping()) clock.SleepMs(kRoomStepMs);
      {
        std::lock_guard<std::mutex> g(m_waitLock);
        // Room is certain unless the service is stopping, as this thread alone pushes pictures.
        // The full kPictureBytes go out whatever the picture's size, so readers need a buffer for
        // that much.
        m_pictures.Push(m_picture.data(), kPictureBytes, static_cast<uint32_t>(remembered), 255, f.stamp);
      }
      m_pictureReady.Set();
    }
  }
}

// Waits for a picture up to one deadline for the whole call, however often it is woken. False
// means time ran out, the service is stopping, the wait failed or the caller's wake was set. The
// queue is tried before the time is checked, so a picture arriving at the last moment is still
// taken.
bool HH264LiveStream::TakePicture(BitstreamFrame_t& f, HOperationSystem::HWaitable* wake) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReadWaitMs);
  for (;;) {
    {
      std::lock_guard<std::mutex> g(m_waitLock);
      if (Stopping()) return false;
      if (m_pictures.Pop(f)) return true;
    }
    // The event may still be set for pictures an earlier read took along:
    // the queue is looked at again after every wake-up.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // The caller's wake comes last: a picture that is there goes first.
    HOperationSystem::HWaitable* events[2] = {m_pictureReady.GetWaitable(), wake};
    int32_t which = -1;
    // The wait counts in steps of 10 ms, rounded up: 25 ms left gives 3 steps and 1 ms gives 1.
    // Rounding down would turn the last few milliseconds into a busy loop.
    const int32_t r = HOperationSystem::WaitForObjects(events, wake ? 2 : 1, false,
                                                       static_cast<int32_t>((left + 9) / 10), &which);
    if (r == HOperationSystem::PAL_TIMEOUT) continue;
    if (r != HOperationSystem::PAL_OK || which == 1) return false;
  }
}

// Returns -1 without a picture, otherwise the type of the last one copied. A type 0 picture ends
// the read; after another type the next queued picture, if there is one, overwrites the data. With
// 4 and then 0 queued, the caller gets the second picture and 0; with a single 4 it gets that one
// and 4.
int32_t HH264LiveStream::ReadPicture(uint8_t* data, int32_t* width, int32_t* height, int32_t mode,
                                     HOperationSystem::HWaitable* wake) {
  if (!data || !EnsureOpen()) return -1;
  BitstreamFrame_t f;
  if (!TakePicture(f, wake) || !f.data) return -1;
  for (;;) {
    const int32_t w = m_width, h = m_height;
    if (width) *width = w;
    if (height) *height = h;
    // The slot holds the luma plane first, tight: the grey image is its
    // first width x height bytes.
    if (mode != 1 || !Converter().ToGrey(f.data, w, w, h, data, f.length)) std::memcpy(data, f.data, f.length);
    if (f.type == 0) return 0;
    BitstreamFrame_t next;
    if (!m_pictures.Pop(next)) return static_cast<int32_t>(f.type);
    f = next;
  }
}

// Waits without a time limit for a block. peekOnly leaves the caller's buffer alone, but the block
// is taken off the queue all the same.
int32_t HH264LiveStream::ReadTimeLine(uint8_t* data, int32_t peekOnly) {
  EnsureOpen();
  BitstreamFrame_t f;
  {
    std::unique_lock<std::mutex> lk(m_waitLock);
    m_blockQueued.wait(lk, [&] { return Stopping() || m_timeLine.Pop(f); });
  }
  // No data means the wait ended because the service is stopping.
  if (!f.data) return -1;
  if (!peekOnly && data) std::memcpy(data, f.data, f.length);
  return static_cast<int32_t>(f.type);
}

int32_t HH264LiveStream::ReadFrame(uint8_t* buffer, int32_t capacity, int32_t* a, int32_t* b, int32_t mode,
                                   HOperationSystem::HWaitable* wake) {
  // ReadPicture copies whole slots without knowing the buffer's size, so the size has to be
  // checked here.
  if (!EnsureOpen() || !buffer || capacity < static_cast<int32_t>(kPictureBytes)) return -1;
  return ReadPicture(buffer, a, b, mode, wake);
}

// The timeout counts in steps of 10 ms: 30 waits up to 300 ms, while 0 or less only looks once. A
// block larger than the capacity returns -1 and is gone, since it has already left the queue.
int32_t HH264LiveStream::ReadTimeLine(uint8_t* buffer, int32_t capacity, int32_t timeoutTicks) {
  if (!EnsureOpen() || !buffer) return -1;
  BitstreamFrame_t f;
  {
    std::unique_lock<std::mutex> lk(m_waitLock);
    if (!m_blockQueued.wait_for(lk, std::chrono::milliseconds(10 * std::max(timeoutTicks, 0)),
                                [&] { return Stopping() || m_timeLine.Pop(f); }))
      return -1;
  }
  if (!f.data || f.length > static_cast<uint32_t>(capacity)) return -1;
  std::memcpy(buffer, f.data, f.length);
  return static_cast<int32_t>(f.type);
}
