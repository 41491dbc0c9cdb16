/*
 * Runs a picture through three threads that meet at two locks. Feed writes the input under the
 * encoder lock and wakes EncodeLoop, which pushes the unit into a ring of slots; SendLoop pops it
 * and either sends it or, in buffered mode, keeps it for RepeatLoop. The queue lock covers the
 * slots, the stored blocks and the kept units. The two locks are never held together, and sending
 * happens outside both.
 */
#include "zivudid/application/periapp/h264/HH264LiveSender.h"

#include <algorithm>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "pal/HTask.h"
#include "zivudid/application/periapp/h264/HDebugOutput.h"

namespace {
constexpr int32_t kIdleTicks = 10;        // 100 ms while not started
constexpr int32_t kWakeCheckTicks = 10;   // a wait ends this often to look at the stop request
constexpr int32_t kBlockPauseMs = 3;
constexpr uint32_t kPartBytes = 8;

// The cast keeps the low 32 bits of the milliseconds, so stamps wrap to 0 after about 49.7 days.
uint32_t TickCount() { return static_cast<uint32_t>(HOperationSystem::GetMonotonicClock().NowMs()); }

std::unique_ptr<HH264RtpEndpoint> NoNetworkEndpoint(const char* address, uint16_t port) {
  auto endpoint = std::make_unique<HH264RtpEndpoint>(H264_TRANS_NONE, 1, nullptr);
  (void)endpoint->SetPeer(address, port);  // no sockets: it changes nothing
  return endpoint;
}
}  // namespace

class HH264LiveSender::Thread : public HOperationSystem::HTask {
 public:
  using Body = void (HH264LiveSender::*)(Thread&);
  Thread(HH264LiveSender& owner, Body body) : HTask(256 * 1024), m_owner(owner), m_body(body) {}
  // Terminate is called here and not left to the base class, because Run still uses m_owner and
  // m_body until the thread has ended.
  ~Thread() override { Terminate(); }
  int32_t Run() override {
    (m_owner.*m_body)(*this);
    return 0;
  }

 private:
  HH264LiveSender& m_owner;
  Body m_body;
};

HH264LiveSender::HH264LiveSender(const char* address, uint16_t port)
    : HH264LiveSender(NoNetworkEndpoint(address, port)) {}

HH264LiveSender::HH264LiveSender(std::unique_ptr<HH264RtpEndpoint> endpoint) : m_endpoint(std::move(endpoint)) {
  CH264EncoderConfig config;
  config.width = kEncodedWidth;
  config.height = kEncodedHeight;
  config.bitRate = 3000000;
  config.frameRate = 25;
  config.gop = 10;
  config.maxBFrames = 1;
  // A failed open does not stop construction: the threads still run, and pictures are taken
  // without giving units.
  m_encoderState = m_encoder.Open(config);
  // RepeatLoop indexes all twenty entries, so they must exist before the threads start.
  m_blocks.resize(kStoredBlocks);
  StartThreads();
}

HH264LiveSender::~HH264LiveSender() {
  // Each thread is asked to stop and joined (its waits end on the request).
  for (auto& t : m_threads) t.reset();
}

void HH264LiveSender::StartThreads() {
  const Thread::Body bodies[3] = {&HH264LiveSender::EncodeLoop, &HH264LiveSender::SendLoop,
                                  &HH264LiveSender::RepeatLoop};
  for (int i = 0; i < 3; ++i) {
    m_threads[i] = std::make_unique<Thread>(*this, bodies[i]);
    m_threads[i]->Resume();
  }
}

bool HH264LiveSender::Feed(const uint8_t* bytes, uint32_t length, uint32_t offset, int32_t shift, uint32_t part) {
  if (offset >= kInputBytes || (!bytes && length > 0)) return false;
  {
    std::lock_guard<std::mutex> g(m_encoderLock);
    // The offset is already known to be below kInputBytes, so the subtraction cannot wrap: offset
    // 460000 with length 1000 copies 800 bytes.
    const uint32_t n = std::min(length, kInputBytes - offset);
    uint8_t* at = m_input.data() + offset;
    // A shift outside 1 to 7 copies the bytes unchanged; within it, bits pushed past the top are
    // lost, so 0x1F shifted by 3 gives 0xF8.
    if (shift > 0 && shift < 8) {
      for (uint32_t i = 0; i < n; ++i) at[i] = static_cast<uint8_t>(bytes[i] << shift);
    } else if (n > 0) {
      std::memcpy(at, bytes, n);
    }
    // The part number in the first 8 bytes of the U plane, little-endian.
    uint8_t* u = m_input.data() + kInputWidth * kInputHeight;
    // The mark starts at byte 640 * 480 = 307200 and is written after the image bytes, so it
    // replaces any that the part put there. Part 112 is stored as 112 and seven zeros.
    for (uint32_t b = 0; b < kPartBytes; ++b) u[b] = b < 4 ? static_cast<uint8_t>(part >> (8 * b)) : 0;
  }
  if (part >= kLastPart) m_encodeEvent.Set();
  return true;
}

void HH264LiveSender::StoreBlock(const uint8_t* bytes, uint32_t length) {
  if (!bytes || length == 0) return;
  std::lock_guard<std::mutex> g(m_queueLock);
  m_blocks[static_cast<size_t>(m_nextBlock)].assign(bytes, bytes + length);
  // m_nextBlock is the slot written next, which in a full ring holds the oldest block.
  m_nextBlock = (m_nextBlock + 1) % kStoredBlocks;
}

bool HH264LiveSender::QueueFull() {
  std::lock_guard<std::mutex> g(m_queueLock);
  return m_count >= kSlots;
}

bool HH264LiveSender::Push(const std::vector<uint8_t>& unit, uint32_t stamp) {
  if (unit.size() > kSlotBytes) return false;
  {
    std::lock_guard<std::mutex> g(m_queueLock);
    if (m_count >= kSlots) return false;
    // The first free slot follows the used ones around the ring: head 2 with count 2 gives 4 % 3 =
    // 1.
    const uint32_t at = (m_head + m_count) % kSlots;
    std::memcpy(m_area.data() + static_cast<size_t>(at) * kSlotBytes, unit.data(), unit.size());
    m_slots[at] = {stamp, static_cast<uint32_t>(unit.size())};
    ++m_count;
  }
  m_sendEvent.Set();
  return true;
}

bool HH264LiveSender::Pop(std::vector<uint8_t>& unit, uint32_t& stamp) {
  std::lock_guard<std::mutex> g(m_queueLock);
  if (m_count == 0) return false;
  const Slot& s = m_slots[m_head];
  const uint8_t* from = m_area.data() + static_cast<size_t>(m_head) * kSlotBytes;
  // Copying the unit out frees the slot at once and lets the caller send without the lock.
  unit.assign(from, from + s.length);
  stamp = s.stamp;
  m_head = (m_head + 1) % kSlots;
  --m_count;
  return true;
}

void HH264LiveSender::EncodeLoop(Thread& self) {
  std::vector<uint8_t> unit;
  unit.reserve(kSlotBytes);
  while (!self.IsStopRequested()) {
    const int32_t waited = m_encodeEvent.Wait(kWakeCheckTicks);
    if (self.IsStopRequested()) break;
    if (waited == 2) continue;  // nothing fed: look at the stop request again
    if (waited != 0) {
      DebugOutput("m_hEncEvent fail!\n");
      continue;
    }
    if (!m_started) {
      self.Sleep(kIdleTicks);
      continue;
    }
    // Checked before encoding, since dropping a finished unit would take away a picture that later
    // ones may refer to. Only this thread pushes, so a slot found free is still free at Push.
    if (QueueFull()) {
      m_skipped.fetch_add(1);
      continue;
    }
    bool encoded = false;
    {
      std::lock_guard<std::mutex> g(m_encoderLock);
      // Forces a key frame at counts 0, 36, 72 and so on. Pictures skipped for a full queue do not
      // advance the count.
      const bool key = m_allKeyFrames || m_frameNumber % kKeyFrameEvery == 0;
      ++m_frameNumber;
      // The encoder takes its 320 x 240 picture from the front of the input.
      constexpr uint32_t kEncodedBytes = kEncodedWidth * kEncodedHeight * 3 / 2;
      encoded = m_encoder.IsOpen() && m_encoder.Encode(m_input.data(), kEncodedBytes, key, unit);
    }
    if (!encoded) {
      DebugOutput("Frame_Encode fail!\n");
    } else if (!unit.empty()) {  // else held back by the encoder for now
      m_encoded.fetch_add(1);
      (void)Push(unit, TickCount());
    }
    // Counts failed and held-back pictures too, and comes after Push, so a unit made from a
    // counted picture has already been offered to the queue.
    m_taken.fetch_add(1);
  }
}

void HH264LiveSender::SendLoop(Thread& self) {
  std::vector<uint8_t> unit;
  unit.reserve(kSlotBytes);
  while (!self.IsStopRequested()) {
    uint32_t stamp = 0;
    // Waiting only once the queue is empty means that several units behind a single wake are all
    // handled.
    if (!Pop(unit, stamp)) {
      (void)m_sendEvent.Wait(kWakeCheckTicks);
      continue;
    }
    if (m_buffered) {
      if (unit.size() > kBufferedUnitLimit) continue;
      std::lock_guard<std::mutex> g(m_queueLock);
      // Index 1 is the newest unit and index 0 the one before: after units A, B and C, B and C
      // remain. Nothing is sent here, so m_sent stays as it is.
      m_units[0] = std::move(m_units[1]);
      m_unitStamps[0] = m_unitStamps[1];
      m_units[1] = unit;
      m_unitStamps[1] = stamp;
      continue;
    }
    const int32_t r = m_endpoint->SendNal(unit.data(), static_cast<int32_t>(unit.size()), stamp, 0);
    if (r != 0)
      DebugOutput("Nalu Transfer Fail rlt = %d++++++++++  2\n", static_cast<int>(r));
    else
      m_sent.fetch_add(1);
  }
}

void HH264LiveSender::RepeatLoop(Thread& self) {
  while (!self.IsStopRequested()) {
    if (m_repeatEvent.Wait(kWakeCheckTicks) != 0) continue;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t> units[2];
    uint32_t stamps[2] = {};
    {
      // Everything is copied under the lock, so the slow sends and pauses below do not hold up the
      // other threads.
      std::lock_guard<std::mutex> g(m_queueLock);
      // The ten newest of the ring, oldest first.
      for (int32_t i = kStoredBlocks - kRepeatedBlocks; i < kStoredBlocks; ++i) {
        // With m_nextBlock at 5 this visits slots 15 to 19 and then 0 to 4; slots not yet filled
        // are empty and left out.
        const auto& b = m_blocks[static_cast<size_t>((m_nextBlock + i) % kStoredBlocks)];
        if (!b.empty()) blocks.push_back(b);
      }
      for (int i = 0; i < 2; ++i) {
        units[i] = m_units[i];
        stamps[i] = m_unitStamps[i];
      }
    }
    for (const auto& b : blocks) {
      // Checking before each block keeps a stop request from waiting for the whole series, whose
      // pauses alone add up to 30 ms for ten blocks.
      if (self.IsStopRequested()) return;
      if (m_endpoint->SendBlock(b.data(), static_cast<int32_t>(b.size())) <= 0) DebugOutput("Enc DirSend fail.\n");
      HOperationSystem::GetMonotonicClock().SleepMs(kBlockPauseMs);
    }
    // The older unit goes out only when it is below 30720 bytes, the newer one at whatever size
    // was kept. Both stay stored, so another Repeat sends them again.
    if (!units[0].empty() && units[0].size() < kShortUnit)
      (void)m_endpoint->SendNal(units[0].data(), static_cast<int32_t>(units[0].size()), stamps[0], 0);
    if (!units[1].empty()) (void)m_endpoint->SendNal(units[1].data(), static_cast<int32_t>(units[1].size()), stamps[1], 0);
    m_repeats.fetch_add(1);
  }
}
