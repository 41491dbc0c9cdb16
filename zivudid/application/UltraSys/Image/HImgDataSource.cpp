#include "zivudid/application/UltraSys/Image/HImgDataSource.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <ctime>
#include <string>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"
#include "zivudid/application/periapp/media/HH264LiveStream.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

namespace {

constexpr int32_t kHistorySlot = HImgDataSource::kHalf;
constexpr int32_t kPollWaitTicks = 50;
constexpr int32_t kPwRecordBytes = 16;
constexpr int32_t kCwRecordBytes = 8;
constexpr int32_t kMLineBytes = 520;
constexpr int32_t kMLineHeaderBytes = 8;
constexpr int32_t kEcgRecords = 48;

std::atomic<uint32_t> g_defaultOrigin{0};

bool IsBitstreamLink(int32_t link) { return link == 2 || link == 3 || link == 5; }
// Time-line blocks come through the live stream on a bitstream link, and
// from a USB probe whose device delivers bitstream blocks.
bool StreamsTimeLine(int32_t link) {
  return IsBitstreamLink(link) || (link == 4 && HUsbProbeMng::ExistingDeviceKind() == PROBE_KIND_STORAGE2);
}

// ECG packages are made here only from a recorded ECG table: without one
// the ECG switch leaves the links' packages as they are (the B, colour and
// spectral reads must not change with it).
bool EcgFromTable() { return g_bModeEcg && HEnvironmentConfig::Instance().GetValue("EcgSimData") != nullptr; }

// The ECG simulation table, shared by every source of the process.
struct EcgTable {
  std::mutex lock;
  uint16_t samples[512] = {};
  int32_t count = -1;
  int32_t position = 0;
};
EcgTable& Ecg() {
  static EcgTable table;
  return table;
}

void PutHeader(uint8_t* buffer, uint32_t number, uint8_t mode, uint32_t payloadBytes, uint8_t frames, uint32_t counter) {
  HPackageHeader h;
  h.number = number;
  h.mode = mode;
  h.payloadWords = payloadBytes / 4;
  h.blockLength = payloadBytes / 4;
  h.frames = frames;
  h.counter = counter;
  h.Encode(buffer);
}

}  // namespace

HImgDataSource::HImgDataSource() : m_origin(g_defaultOrigin.load()), m_read(AllocateZeroedBytes(kReadBytes)) {
  m_lastCounter = m_origin;
  for (auto& h : m_histories) h = AllocateZeroedBytes(4 * static_cast<size_t>(kHistorySlot));
  if (!m_read || !m_histories[0] || !m_histories[1] || !m_histories[2]) throw std::bad_alloc();
  m_startMs = HOperationSystem::GetMonotonicClock().NowMs();
}

HImgDataSource::~HImgDataSource() { HH264LiveStream::DestroyInstance(); }

void HImgDataSource::Reset() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_lastCounter = m_origin;
  m_timeLineNumber = 0;
  m_ecgNumber = 0;
  m_lastEcgCounts = -1;
  m_2dNumber = 0;
  m_colourPending = false;
  m_cmToggle = false;
  m_startMs = HOperationSystem::GetMonotonicClock().NowMs();
  m_lastLineCounts = -1;
  m_sampleShiftKnown = false;
  m_colourReads = 0;
  m_discard = 1;
}

void HImgDataSource::SetDefaultCounterOrigin(uint32_t origin) { g_defaultOrigin = origin; }

void HImgDataSource::SetCounterOrigin(uint32_t origin) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_origin = origin;
  m_lastCounter = origin;
}

int64_t HImgDataSource::ElapsedCounts() const {
  return (HOperationSystem::GetMonotonicClock().NowMs() - m_startMs) * 2;
}

uint32_t HImgDataSource::CounterAt(int64_t counts, uint32_t step) {
  uint32_t t = m_origin + static_cast<uint32_t>(counts);
  if (t <= m_lastCounter) t = m_lastCounter + step;
  m_lastCounter = t;
  return t << 16 | t >> 16;
}

uint32_t HImgDataSource::NextCounter() { return CounterAt(ElapsedCounts(), 20); }

void HImgDataSource::StampLines(uint8_t* payload, int32_t lines, int64_t stride) {
  if (!payload || lines <= 0) return;
  const int64_t now = ElapsedCounts();
  // The first block after a start or a pause (a second without blocks) is
  // taken as made just now, a count apart.
  constexpr int64_t kLongestBlockCounts = 2000;
  const bool follows = m_lastLineCounts >= 0 && m_lastLineCounts < now && now - m_lastLineCounts <= kLongestBlockCounts;
  const int64_t from = follows ? m_lastLineCounts : now - lines;
  for (int32_t i = 0; i < lines; ++i) {
    // Lines that share a reading still rise, by the least step: a step of
    // 10 ms per line would carry the stamps away from the clock.
    const int64_t at = from + (now - from) * (i + 1) / lines;
    PutLE32(payload + i * stride + 2, CounterAt(at, 1));
  }
  m_lastLineCounts = now;
}

void HImgDataSource::StampSamples(uint8_t* payload, int32_t records) {
  if (!payload || records <= 0) return;
  const auto at = [&](int32_t i) { return payload + static_cast<size_t>(i) * kPwRecordBytes + 2; };
  const auto time = [](uint32_t stored) { return stored << 16 | stored >> 16; };
  if (!m_sampleShiftKnown) {
    m_sampleShift = m_origin + static_cast<uint32_t>(ElapsedCounts()) - time(GetLE32(at(records - 1)));
    m_sampleShiftKnown = true;
  }
  for (int32_t i = 0; i < records; ++i) PutLE32(at(i), time(time(GetLE32(at(i))) + m_sampleShift));
}

int32_t HImgDataSource::ReadLinked(uint8_t* buffer, int32_t capacity, int32_t* bytes, bool* bitstream) {
  *bytes = 0;
  if (bitstream) *bitstream = false;
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  HUsbProbeMng* mng = link == 4 ? HUsbProbeMng::Existing() : nullptr;
  if (link == 4 && mng && mng->GetProbeKind() != 5) return mng->ReadImage(buffer, capacity, bytes, m_readWake.load());
  // Frames come only from the probe the link names.
  if (IsBitstreamLink(link) || (link == 4 && mng)) {
    if (bitstream) *bitstream = true;
    int32_t a = 0, b = 0;
    int32_t r = HH264LiveStream::GetInstance()->ReadFrame(buffer, capacity, &a, &b, 0, m_readWake.load());
    *bytes = r == 2 ? 2 * kHalf : (r >= 0 ? kHalf : 0);
    return r;
  }
  return -1;
}

bool HImgDataSource::ReadFrame(uint8_t* buffer, int32_t capacity, int32_t* length) {
  *length = 0;
  if (!buffer || capacity < PACKAGE_HEADER_BYTES) return false;
  if (g_bModeVolume || g_bModeLiveVolume) {
    bool ok = ReadVolumeSimFrame(buffer, capacity, length);
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_lastCounter;
    return ok;
  }
  if ((IsTimeLineOn() && !g_bModeAM) || EcgFromTable()) {
    // With colour beside the spectrum, a B and colour frame goes on as two
    // packages, its B half now and its colour half on the next call, as
    // in B with colour: the B half alone would wait for its colour for ever.
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_colourPending) {
        m_colourPending = false;
        if (g_bModeC) return MakeCHeader(buffer, capacity, length);
      }
    }
    uint8_t* payload = buffer + PACKAGE_HEADER_BYTES;
    int32_t received = 0;
    int32_t r = ReadLinked(payload, capacity - PACKAGE_HEADER_BYTES, &received, nullptr);
    std::lock_guard<std::mutex> guard(m_lock);
    if (r == READ_IMAGE_ECG) return MakeEcgPackage(buffer, capacity, payload, received, length);
    if (r == READ_IMAGE_BC && g_bModeC && received >= 2 * kHalf) {
      std::memcpy(m_read.get() + kHalf, payload + kHalf, kHalf);
      m_colourPending = MakeBHeader(buffer, capacity, length);
      return m_colourPending;
    }
    if (r == 0 || r == 2 || r == 4) return MakeBHeader(buffer, capacity, length);
    if (r == 1 || r == 3) return MakeTimeLinePackage(buffer, capacity, received, length);
    return false;
  }
  return ReadBcFrame(buffer, capacity, length);
}

bool HImgDataSource::ReadVolumeLinkedFrame(uint8_t* buffer, int32_t capacity, int32_t* length) {
  int32_t received = 0;
  bool bitstream = false;
  const int32_t r = ReadLinked(m_read.get(), kReadBytes, &received, &bitstream);
  if (r != 0 || bitstream || received < PACKAGE_HEADER_BYTES) return false;
  // The header's payload must lie inside what came and fit the buffer.
  const int64_t claimed = PACKAGE_HEADER_BYTES + 4LL * GetLE32(m_read.get() + 8);
  if (claimed > received || claimed > capacity) return false;
  std::memcpy(buffer, m_read.get(), static_cast<size_t>(claimed));
  *length = static_cast<int32_t>(claimed);
  return true;
}

bool HImgDataSource::ReadBcFrame(uint8_t* buffer, int32_t capacity, int32_t* length) {
  uint8_t* payload = buffer + PACKAGE_HEADER_BYTES;
  if (g_bModeC) {
    bool pending;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      pending = m_colourPending;
    }
    bool made = false;
    if (!pending) {
      int32_t received = 0, r = -1;
      bool bitstream = false;
      r = ReadLinked(m_read.get(), kReadBytes, &received, &bitstream);
      std::lock_guard<std::mutex> guard(m_lock);
      if (r == READ_IMAGE_ECG) return MakeEcgPackage(buffer, capacity, m_read.get(), received, length);
      if (r != -1) {
        if (r == 4) DumpWirelessFrame();
        if (capacity - PACKAGE_HEADER_BYTES >= kHalf) {
          std::memcpy(payload, m_read.get(), kHalf);
          made = MakeBHeader(buffer, capacity, length);
          m_colourPending = made;
        }
      }
    } else {
      std::lock_guard<std::mutex> guard(m_lock);
      made = MakeCHeader(buffer, capacity, length);
      m_colourPending = false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // The first four calls after a start never yield a package.
    if (++m_colourReads < 5) {
      *length = 0;
      return false;
    }
    return made;
  }
  if (!g_bModeB) return false;
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  if (link != 4 && !IsBitstreamLink(link)) return false;
  int32_t received = 0;
  bool bitstream = false;
  int32_t r = ReadLinked(m_read.get(), kReadBytes, &received, &bitstream);
  std::lock_guard<std::mutex> guard(m_lock);
  if (r == READ_IMAGE_ECG) return MakeEcgPackage(buffer, capacity, m_read.get(), received, length);
  if (bitstream) {
    m_discard = 2;
  } else if (m_discard != 0) {
    // The first read after a start (and two after a bitstream read) may hold
    // a frame of before: it is dropped.
    r = -1;
    --m_discard;
  }
  // A whole B frame of the USB probe's read is in the manager's buffer
  // already: only what lies behind it is cleared.
  if (r == READ_IMAGE_B && !bitstream && received >= kHalf) HUsbProbeMng::KeepFrameHeadIfExisting(kHalf);
  else if (r >= 0) HUsbProbeMng::StoreFrameIfExisting(m_read.get(), kHalf);
  if (r == 4) DumpWirelessFrame();
  if (r == -1 || received < kHalf || capacity - PACKAGE_HEADER_BYTES < kHalf) return false;
  std::memcpy(payload, m_read.get(), kHalf);
  return MakeBHeader(buffer, capacity, length);
}

bool HImgDataSource::MakeBHeader(uint8_t* buffer, int32_t capacity, int32_t* length) {
  const int32_t n = HFeImgParam::GetInstance().m_Bc.BLineCount;
  const int32_t bytes = n * 512;
  // A frame holds at most the 128 KiB the probe sent, and fits the buffer.
  if (n <= 0 || bytes > kHalf || bytes + PACKAGE_HEADER_BYTES > capacity) return false;
  uint8_t* payload = buffer + PACKAGE_HEADER_BYTES;
  uint32_t number = m_2dNumber++;
  PutHeader(buffer, number, 1, static_cast<uint32_t>(bytes), 1, NextCounter());
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  if (link == 4 || link == 5) CompoundFrame(payload, bytes);
  const uint8_t b = payload[0];
  if (b < 0x30) number = 1;
  else if (b > 0x80) number = 0;
  else if (b > 0x30 && b < 0x80) number = 2;
  PutLE32(buffer, number);
  payload[0] = 0;
  *length = PACKAGE_HEADER_BYTES + bytes;
  return true;
}

bool HImgDataSource::MakeCHeader(uint8_t* buffer, int32_t capacity, int32_t* length) {
  const int32_t n = HFeImgParam::GetInstance().m_Bc.CLineCount;
  const int32_t bytes = n * 512;
  if (n <= 0 || bytes > kHalf || bytes + PACKAGE_HEADER_BYTES > capacity) return false;
  uint8_t* payload = buffer + PACKAGE_HEADER_BYTES;
  const uint8_t* colour = m_read.get() + kHalf;
  const uint32_t bits = GetFeRegImage().ColourConversion();
  for (int32_t line = 0; line < n; ++line) {
    const uint8_t* src = colour + line * 512;
    uint8_t* out = payload + line * 512;
    if ((bits & HFeRegImage::kColourOneByte) && (bits & HFeRegImage::kColourHalved)) {
      for (int32_t i = 0; i < 512; ++i) out[i] = static_cast<uint8_t>(src[i] >> 1);
    } else if (bits & HFeRegImage::kColourOneByte) {
      for (int32_t i = 0; i < 512; ++i) out[i] = static_cast<uint8_t>(0x7F - src[i]);
    } else {
      for (int32_t k = 0; k < 256; ++k) {
        out[2 * k] = static_cast<uint8_t>(0x7F - src[k]);
        out[2 * k + 1] = static_cast<uint8_t>(src[256 + k] >> 1);
      }
    }
  }
  PutHeader(buffer, 1, 2, static_cast<uint32_t>(bytes), 1, NextCounter());
  ++m_2dNumber;
  *length = PACKAGE_HEADER_BYTES + bytes;
  return true;
}

void HImgDataSource::CompoundFrame(uint8_t* payload, int32_t bytes) {
  const uint8_t type = payload[0];
  const uint32_t mode = GetFeRegImage().Word(HFeRegImage::kCompoundMode);
  if (type == 1) payload[0] = payload[1] = 0;
  else if (type == 0) payload[0] = payload[1] = 0xC0;
  else if (type == 2) payload[0] = 0x60;
  if (mode == 4) {
    const uint8_t tag = payload[0];
    const int32_t h = tag == 0x00 ? 0 : (tag == 0xC0 ? 1 : (tag == 0x60 ? 2 : -1));
    if (h < 0) return;
    uint8_t* slot = m_histories[h].get();
    for (int32_t i = 1; i < bytes; ++i)
      slot[3 * kHistorySlot + i] = static_cast<uint8_t>(
          (payload[i] + slot[i] + slot[kHistorySlot + i] + slot[2 * kHistorySlot + i]) >> 2);
    std::memcpy(slot + static_cast<size_t>(m_slotCounter[h]) * kHistorySlot, payload, static_cast<size_t>(bytes));
    std::memcpy(payload, slot + 3 * static_cast<size_t>(kHistorySlot), static_cast<size_t>(bytes));
    payload[0] = tag;
    payload[1] = tag;
    m_slotCounter[h] = (m_slotCounter[h] + 1) % 3;
  } else if (mode == 2) {
    uint8_t* slot = m_histories[0].get();
    for (int32_t i = 1; i < bytes; ++i)
      slot[3 * kHistorySlot + i] = static_cast<uint8_t>((payload[i] + slot[i]) >> 1);
    std::memcpy(slot, payload, static_cast<size_t>(bytes));
    std::memcpy(payload, slot + 3 * static_cast<size_t>(kHistorySlot), static_cast<size_t>(bytes));
    payload[0] = payload[1] = 0;
  }
}

bool HImgDataSource::MakeMHeader(uint8_t* buffer, int32_t capacity, int32_t received, int32_t* length, uint8_t mode) {
  const int32_t m = HFeImgParam::GetInstance().m_M.ReadLineCount;
  const int64_t bytes = static_cast<int64_t>(m) * kMLineBytes;
  // The lines the header names must have come from the probe.
  if (m <= 0 || bytes > received || bytes + PACKAGE_HEADER_BYTES > capacity) return false;
  PutHeader(buffer, m_timeLineNumber, mode, static_cast<uint32_t>(bytes), 1, 0);
  uint8_t* payload = buffer + PACKAGE_HEADER_BYTES;
  StampLines(payload, m, kMLineBytes);
  *length = static_cast<int32_t>(bytes) + PACKAGE_HEADER_BYTES;
  return true;
}

bool HImgDataSource::MakeTimeLinePackage(uint8_t* buffer, int32_t capacity, int32_t received, int32_t* length) {
  // Blocks the probe announced but lost on the way take their numbers, so
  // that the processors see the gap.
  if (HUsbProbeMng* mng = HUsbProbeMng::Existing()) m_timeLineNumber += static_cast<uint32_t>(mng->TakeDroppedBlocks());
  bool ok = true;
  if (g_bModeCm && HEnvironmentConfig::Instance().GetValue("CMSimData")) {
    ok = m_cmToggle ? ReadColourMSimFrame(buffer, capacity, length) : MakeMHeader(buffer, capacity, received, length);
    m_cmToggle = !m_cmToggle;
  } else if (g_bModeCm) {
    // A probe's flow block names itself in its first line's first two
    // samples (the line's stamped header before them).
    const uint8_t* samples = buffer + PACKAGE_HEADER_BYTES + kMLineHeaderBytes;
    const bool flow = received >= kMLineHeaderBytes + 2 && samples[0] == kFlowBlockTag[0] && samples[1] == kFlowBlockTag[1];
    ok = MakeMHeader(buffer, capacity, received, length, flow ? 8 : 4);
  } else if (g_bModeM) {
    ok = MakeMHeader(buffer, capacity, received, length);
  }
  if (g_bModePw || g_bModeCw) {
    const HFeImgParam& fe = HFeImgParam::GetInstance();
    const int32_t r = g_bModePw ? fe.m_Pw.ReadDotCount : fe.m_Cw.ReadDotCount;
    const int64_t bytes = static_cast<int64_t>(r) * (g_bModePw ? kPwRecordBytes : kCwRecordBytes);
    ok = r > 0 && bytes <= received && bytes + PACKAGE_HEADER_BYTES <= capacity;
    if (ok) {
      if (g_bModePw) StampSamples(buffer + PACKAGE_HEADER_BYTES, r);
      PutHeader(buffer, m_timeLineNumber, g_bModePw ? 16 : 32, static_cast<uint32_t>(bytes), 1, 0);
      *length = static_cast<int32_t>(bytes) + PACKAGE_HEADER_BYTES;
    }
  }
  if (EcgFromTable()) {
    EcgTable& t = Ecg();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.count < 0) {
      if (const char* path = HEnvironmentConfig::Instance().GetValue("EcgSimData")) {
        HFile file;
        uint8_t raw[1024];
        if (file.Open(path, HFile::MODE_READ)) {
          int32_t n = file.Read(raw, sizeof raw);
          if (n >= 0) {
            t.count = n / 2;
            for (int32_t i = 0; i < t.count; ++i) t.samples[i] = GetLE16(raw + 2 * i);
            t.position = 0;
          }
        }
      }
    }
    ok = t.count > 0 && kEcgRecords * 16 + PACKAGE_HEADER_BYTES <= capacity;
    if (ok) {
      uint8_t* payload = buffer + PACKAGE_HEADER_BYTES;
      std::memset(payload, 0, kEcgRecords * 16);
      for (int32_t i = 0; i < kEcgRecords; ++i) {
        if (t.position >= t.count) t.position = 0;
        const uint16_t w = t.samples[t.position++];
        uint8_t* rec = payload + i * 16;
        PutLE32(rec + 12, w >> 5);
        PutLE32(rec + 8, w == 0x3F00 ? 3 : 0);
        PutLE32(rec + 2, NextCounter());
      }
      PutHeader(buffer, m_timeLineNumber, 64, 200 * 4, kEcgRecords, 0);
      *length = 200 * 4 + PACKAGE_HEADER_BYTES;
      if (*length > capacity) ok = false;
    }
  }
  ++m_timeLineNumber;
  if (!ok) *length = 0;
  return ok;
}

bool HImgDataSource::MakeEcgPackage(uint8_t* buffer, int32_t capacity, const uint8_t* source, int32_t received,
                                    int32_t* length) {
  constexpr int32_t kPayloadWords = 200;
  constexpr int32_t kBlockBytes = kEcgRecords * 16;
  *length = 0;
  if (!source || received < kBlockBytes || PACKAGE_HEADER_BYTES + 4 * kPayloadWords > capacity) return false;
  uint8_t* payload = buffer + PACKAGE_HEADER_BYTES;
  std::memmove(payload, source, kBlockBytes);
  std::memset(payload + kBlockBytes, 0, 4 * kPayloadWords - kBlockBytes);
  // The samples came evenly over the time since the last block (a block's
  // length after a pause), on the counter the frames carry; the frames'
  // own last counter is left to them.
  const int64_t now = ElapsedCounts();
  constexpr int64_t kBlockCounts = 2 * 96, kLongestGapCounts = 2000;
  const bool follows = m_lastEcgCounts >= 0 && m_lastEcgCounts < now && now - m_lastEcgCounts <= kLongestGapCounts;
  // Just after the clock started there was no whole block's time before
  // now: the samples are spread over the time there was, never before the
  // clock's start (a stamp below it would read as one from a wrapped
  // counter, far ahead of every frame).
  const int64_t span = std::min(follows ? now - m_lastEcgCounts : kBlockCounts, now);
  for (int32_t i = 0; i < kEcgRecords; ++i) {
    const uint32_t t = m_origin + static_cast<uint32_t>(now - span + span * (i + 1) / kEcgRecords);
    PutLE32(payload + 16 * i + 2, t << 16 | t >> 16);
  }
  m_lastEcgCounts = now;
  PutHeader(buffer, m_ecgNumber++, 64, 4 * kPayloadWords, kEcgRecords, 0);
  *length = PACKAGE_HEADER_BYTES + 4 * kPayloadWords;
  return true;
}

bool HImgDataSource::ReadColourMSimFrame(uint8_t* buffer, int32_t capacity, int32_t* length) {
  const HFeImgParam& fe = HFeImgParam::GetInstance();
  const int32_t m = fe.m_M.ReadLineCount, s = fe.m_Cm.ScanDotPerCMLine;
  const int64_t size = static_cast<int64_t>(m) * (s + 2) * 4;
  const char* path = HEnvironmentConfig::Instance().GetValue("CMSimData");
  if (!path || m <= 0 || size <= 0 || size + PACKAGE_HEADER_BYTES > capacity) return false;
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) return false;
  const auto want = static_cast<int32_t>(size + PACKAGE_HEADER_BYTES);
  if (file.Read(buffer, want) != want) return false;
  PutHeader(buffer, m_timeLineNumber, 8, static_cast<uint32_t>(size), 1, 0);
  uint8_t* payload = buffer + PACKAGE_HEADER_BYTES;
  StampLines(payload, m, 2 * static_cast<int64_t>(s) + 8);
  *length = want;
  return true;
}

bool HImgDataSource::ReadVolumeSimFrame(uint8_t* buffer, int32_t capacity, int32_t* length) {
  const char* path = HEnvironmentConfig::Instance().GetValue("FourDSimData");
  // Without recorded volume data the linked volume probe's packages come
  // as they are: each frame it sends is one whole package.
  if (!path || !*path) return ReadVolumeLinkedFrame(buffer, capacity, length);
  HFile file;
  uint8_t header[PACKAGE_HEADER_BYTES];
  if (!path || !file.Open(path, HFile::MODE_READ) || file.Read(header, sizeof header) != PACKAGE_HEADER_BYTES) return false;
  const int64_t record = PACKAGE_HEADER_BYTES + 4LL * GetLE32(header + 8);
  const int64_t size = file.GetSize();
  // A record must fit the buffer, and the file must hold one at least.
  if (record > capacity || size < record) return false;
  const int64_t count = size / record;
  int64_t index;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    index = m_2dNumber++ % count;
  }
  if (file.Seek(index * record, 0) != index * record) return false;
  if (file.Read(buffer, static_cast<int32_t>(record)) != record) return false;
  *length = static_cast<int32_t>(record);
  return true;
}

bool HImgDataSource::PollsOnThisLink() { return StreamsTimeLine(HProbeLink::GetInstance().GetLinkType()); }

bool HImgDataSource::Poll(uint8_t* buffer, int32_t capacity, int32_t* length) {
  *length = 0;
  if (!buffer || capacity < PACKAGE_HEADER_BYTES) return false;
  const bool wanted = (IsTimeLineOn() && !g_bModeAM) || EcgFromTable();
  if (!wanted || !StreamsTimeLine(HProbeLink::GetInstance().GetLinkType())) return false;
  int32_t r = HH264LiveStream::GetInstance()->ReadTimeLine(buffer + PACKAGE_HEADER_BYTES, capacity - PACKAGE_HEADER_BYTES,
                                                           kPollWaitTicks);
  if (r != 1 && r != 3) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  return MakeTimeLinePackage(buffer, capacity, capacity - PACKAGE_HEADER_BYTES, length);
}

void HImgDataSource::DumpWirelessFrame() {
  // A diagnostic: written only where the configuration names a folder.
  const char* folder = HEnvironmentConfig::Instance().GetValue("WlanFrameDumpDir");
  if (!folder) return;
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char name[64];
  std::snprintf(name, sizeof name, "PC_wlan_bfdsc%d_%d_%d_%d_%d_%d.dat", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  HFile file;
  if (!file.Open((std::string(folder) + name).c_str(), HFile::MODE_CREATE_TRUNCATE)) return;
  const uint8_t prefix[8] = {};
  file.Write(prefix, sizeof prefix);
  file.Write(m_read.get(), 2 * kHalf);
}
