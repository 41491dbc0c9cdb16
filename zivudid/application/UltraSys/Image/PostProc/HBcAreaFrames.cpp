#include "zivudid/application/UltraSys/Image/PostProc/HBcAreaFrames.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFrameKeeper.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr size_t kLine = BC_LINE_BYTES;
// The four B/colour picture areas; the zoom window's comes after them.
constexpr int32_t kPictureAreas = 4;

// Bytes of B lines each sub-frame of a record holds: written-back records
// keep the second B copy too.
size_t BBytesPerSubFrame(const HBcFrameGeometry& g, bool cine) {
  return static_cast<size_t>(g.frontEndLines) * kLine * (cine && g.colourOn ? 2 : 1);
}

bool IsRoi(const uint8_t* header) { return header[14] != 0; }

}  // namespace

bool HBcFrameGeometry::IsValid() const {
  // The colour box's lines are read only while colour is on: a box left
  // over the lines of another probe must not cost a B picture its frames.
  const bool colourFits = !colourOn || (frontEndColourLines >= 0 && frontEndColourLines <= BC_MAX_LINES &&
                                        firstColourLine >= 0 && lastColourLine < BC_MAX_LINES);
  return frontEndLines > 0 && frontEndLines <= BC_MAX_LINES && firstLine >= 0 && lastLine >= firstLine &&
         lastLine < frontEndLines && colourFits && groupSize >= 1 && groupSize <= BC_MAX_SUBFRAMES &&
         roiFirstLine >= 0 && roiLastLine < BC_MAX_LINES && roiFirstSample >= 0 && roiLastSample < BC_LINE_BYTES;
}

void HBcFrameGeometry::TakeColourWindow(float first, float last) {
  const int32_t top = (frontEndColourLines > 0 ? frontEndColourLines : BC_MAX_LINES) - 1;
  firstColourLine = std::max(static_cast<int32_t>(first), 0);
  lastColourLine = std::min(static_cast<int32_t>(last), top);
}

HBcAreaFrames::HBcAreaFrames()
    : bLines(BC_WORK_BYTES, 0),
      velocity(static_cast<size_t>(BC_MAX_LINES) * kLine, 0),
      power(static_cast<size_t>(BC_MAX_LINES) * kLine, 0),
      variance(static_cast<size_t>(BC_MAX_LINES) * kLine, 0) {}

HBcAreaFrames* BcAreaFrames(int32_t area) {
  static HBcAreaFrames areas[HFrameKeeper::kAreas];
  return area >= 0 && area < HFrameKeeper::kAreas ? &areas[area] : nullptr;
}

void KeepShownRecord(int32_t area, int32_t image, HRealCinePartition* partition, const uint8_t* record, int32_t size,
                     int32_t slots) {
  if (HFrameKeeper* keeper = HFrameKeeper::ForArea(area)) keeper->Keep(record, size, slots);
  // Two triggers in two windows: the picture shown is one frame of each,
  // kept in the slot of its trigger.
  const uint8_t trigger = size > 8 && HBaseImgParam::IsBcTwinByTrigger(area) ? record[8] : 0;
  const bool byTrigger = trigger == 1 || trigger == 2;
  if (HScreenImg* screen = HBaseImgParam::GetBcScreenImg(image)) {
    screen->Lock();
    screen->StoreImage(partition, record, size, byTrigger ? 2 : slots, byTrigger ? trigger - 1 : -1);
    screen->Unlock();
  }
}

bool FetchBcFrame(HBcAreaFrames& frames, const HBcFrameGeometry& g, int32_t cineKind, int32_t cineIndex,
                  int32_t index, int32_t area, bool cine, std::vector<uint8_t>& buffer) {
  if (!g.IsValid()) return false;
  const int32_t m = g.RecordsPerFetch();
  int32_t frameSize;
  {
    HCineMemoryAccess memory(cineKind, cineIndex);
    if (!memory) return false;
    frameSize = memory->GetFrameSize();
    if (index == -1) index = memory->GetLastIndex() + 1 - m;
  }
  // A record that does not fit the area's copy is skipped, never cut.
  if (index < 0 || frameSize < BC_HEADER_BYTES || static_cast<int64_t>(frameSize) * m > BC_RECORD_COPY_BYTES)
    return false;
  const size_t size = static_cast<size_t>(frameSize) * static_cast<size_t>(m);
  // Records are read into the front of a buffer of the copy's full size,
  // which then trades places with the area's copy: each frame's bytes are
  // written once, and neither buffer is reallocated or cleared again.
  if (buffer.size() < static_cast<size_t>(BC_RECORD_COPY_BYTES)) buffer.resize(BC_RECORD_COPY_BYTES);
  int32_t frameNumber = 0;
  for (int32_t r = 0; r < m; ++r) {
    uint8_t* record = buffer.data() + static_cast<size_t>(r) * static_cast<size_t>(frameSize);
    HRealCinePartition* partition = nullptr;
    {
      HCineMemoryAccess memory(cineKind, cineIndex);
      if (!memory || !memory->ReadFrame(record, frameSize, index + r)) return false;
      partition = memory.Get();
    }
    frameNumber = static_cast<int32_t>(GetLE32(record));
    if (IsRoi(record) && (record[13] != 0 || record[12] == 1)) return false;
    // The picture of an area keeps what it shows, also when it reviews
    // another area's cine (the second side of cine compare shows its own
    // moment of it); the zoom window keeps nothing of its own.
    const int32_t shownBy = area >= 0 && area < kPictureAreas ? area : cineIndex;
    if (cine) KeepShownRecord(area, shownBy, partition, record, frameSize, g.scanKind == 4 ? 3 : m);
  }
  const uint8_t* last = buffer.data() + size - static_cast<size_t>(frameSize);
  if (!g.anySubFrame && g.wantedSubFrame != 0 && g.wantedSubFrame != last[8]) return false;
  frames.recordCopy.swap(buffer);
  frames.recordSize = static_cast<int32_t>(size);
  frames.lastFrameNumber = frameNumber;
  SpreadBcRecord(frames, g, cine);
  return true;
}

void SpreadBcRecord(HBcAreaFrames& frames, const HBcFrameGeometry& g, bool cine) {
  if (!g.IsValid() || frames.recordSize < BC_HEADER_BYTES) return;
  const uint8_t* record = frames.recordCopy.data();
  const size_t size = static_cast<size_t>(frames.recordSize);
  const size_t n = static_cast<size_t>(g.Lines());
  size_t colourAt;
  if (!IsRoi(record)) {
    const int32_t m = g.RecordsPerFetch();
    const int32_t k = g.SubFramesPerRecord();
    const size_t recordBytes = size / static_cast<size_t>(m);
    const size_t stride = BC_HEADER_BYTES + BBytesPerSubFrame(g, cine);
    int32_t kept = 0;
    for (int32_t r = 0; r < m; ++r)
      for (int32_t s = 0; s < k; ++s) {
        const size_t inRecord = static_cast<size_t>(s) * stride;
        if (inRecord + BC_HEADER_BYTES + n * kLine > recordBytes) break;
        const size_t at = static_cast<size_t>(r) * recordBytes + inRecord;
        const uint8_t* sub = record + at;
        if (kept < BC_MAX_SUBFRAMES) {
          std::memcpy(frames.headers[kept], sub, BC_HEADER_BYTES);
          frames.subFrameIndex[kept] = sub[9];
          ++kept;
        }
        std::memcpy(frames.bLines.data(), sub + BC_HEADER_BYTES, n * kLine);
        // Written-back records bring their second B copy along.
        if (cine && g.colourOn && inRecord + BC_HEADER_BYTES + (n + static_cast<size_t>(g.frontEndLines)) * kLine <= recordBytes)
          std::memcpy(frames.bLines.data() + n * kLine,
                      sub + BC_HEADER_BYTES + static_cast<size_t>(g.frontEndLines) * kLine, n * kLine);
      }
    colourAt = (static_cast<size_t>(m) - 1) * recordBytes + static_cast<size_t>(k) * stride;
  } else {
    const size_t lines = static_cast<size_t>(g.roiLastLine - g.roiFirstLine + 1);
    const size_t width = static_cast<size_t>(g.roiLastSample - g.roiFirstSample + 1);
    std::memcpy(frames.headers[0], record, BC_HEADER_BYTES);
    frames.subFrameIndex[0] = record[9];
    std::fill_n(frames.bLines.begin(), BC_MAX_LINES * BC_LINE_BYTES, 0);
    if (g.roiLastLine >= g.roiFirstLine && g.roiLastSample >= g.roiFirstSample &&
        BC_HEADER_BYTES + lines * width <= size)
      for (size_t l = 0; l < lines; ++l)
        std::memcpy(frames.bLines.data() + (static_cast<size_t>(g.roiFirstLine) + l) * kLine + g.roiFirstSample,
                    record + BC_HEADER_BYTES + l * width, width);
    colourAt = BC_HEADER_BYTES + lines * width;
  }
  const size_t nc = g.lastColourLine >= g.firstColourLine ? static_cast<size_t>(g.ColourLines()) : 0;
  // The converter reads the colour box's lines at their own line numbers:
  // they keep their places in the destination, taken from the same places
  // of the front end's full set of colour lines when the record holds them.
  const size_t first = g.firstColourLine > 0 ? static_cast<size_t>(g.firstColourLine) : 0;
  const bool fullSet = first + nc <= static_cast<size_t>(std::max(g.frontEndColourLines, 0)) &&
                       colourAt + (first + nc) * kLine <= size;
  const size_t skip = fullSet ? first * kLine : 0;
  if (g.colourOn && colourAt + skip + nc * kLine <= size) {
    const uint8_t* colour = record + colourAt + skip;
    const size_t to0 = first * kLine;
    if (g.ColourWidth() == 512) {
      std::vector<uint8_t>& to = g.colourMapMode == 2 ? frames.power : frames.velocity;
      std::memcpy(to.data() + to0, colour, nc * kLine);
    } else {
      for (size_t l = 0; l < nc; ++l)
        for (size_t j = 0; j < 256; ++j) {
          frames.velocity[to0 + l * kLine + j] = colour[l * kLine + 2 * j];
          frames.power[to0 + l * kLine + j] = colour[l * kLine + 2 * j + 1];
        }
    }
  }
  frames.frameReady = true;
}

void PersistB(uint8_t* picture, uint8_t* previous, int32_t bytes, int32_t weight, bool blend) {
  if (!picture || !previous || bytes <= 0) return;
  if (blend && weight > 0 && weight <= 256) {
    // Weights that add up to 256 keep every sum within 16 bits; a block of
    // 16 bytes in local copies is blended at once by the compiler.
    const auto w = static_cast<uint16_t>(weight);
    const auto k = static_cast<uint16_t>(256 - weight);
    auto mix = [w, k](uint8_t was, uint8_t now) {
      return static_cast<uint8_t>(static_cast<uint16_t>(w * was + k * now) >> 8);
    };
    // The blend is kept as the next frame's previous in the same pass.
    int32_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
      uint8_t was[16], now[16];
      std::memcpy(was, previous + i, sizeof was);
      std::memcpy(now, picture + i, sizeof now);
      for (size_t j = 0; j < sizeof now; ++j) now[j] = mix(was[j], now[j]);
      std::memcpy(picture + i, now, sizeof now);
      std::memcpy(previous + i, now, sizeof now);
    }
    for (; i < bytes; ++i) previous[i] = picture[i] = mix(previous[i], picture[i]);
    return;
  }
  if (blend && weight != 0) {
    // A weight of 0 keeps the new picture as it is.
    for (int32_t i = 0; i < bytes; ++i)
      picture[i] = static_cast<uint8_t>((weight * previous[i] + (256 - weight) * picture[i]) >> 8);
  }
  std::memcpy(previous, picture, static_cast<size_t>(bytes));
}

void BuildWriteBack(const HBcAreaFrames& frames, const HBcFrameGeometry& g, const uint8_t* W,
                    std::vector<uint8_t>& record) {
  if (!W || frames.recordSize < BC_HEADER_BYTES || !g.IsValid()) {
    record.clear();
    return;
  }
  const size_t bBytes = static_cast<size_t>(g.frontEndLines) * kLine * (g.colourOn ? 2 : 1);
  const size_t c = g.colourOn ? static_cast<size_t>(g.frontEndColourLines) : 0;
  record.resize(BC_HEADER_BYTES + bBytes + c * kLine);
  std::memcpy(record.data(), frames.recordCopy.data(), BC_HEADER_BYTES);
  std::memcpy(record.data() + BC_HEADER_BYTES, W, bBytes);
  uint8_t* colour = record.data() + BC_HEADER_BYTES + bBytes;
  if (g.ColourWidth() == 512) {
    const std::vector<uint8_t>& from = g.colourMapMode == 2 ? frames.power : frames.velocity;
    std::memcpy(colour, from.data(), c * kLine);
  } else {
    for (size_t l = 0; l < c; ++l)
      for (size_t j = 0; j < 256; ++j) {
        colour[l * kLine + 2 * j] = frames.velocity[l * kLine + j];
        colour[l * kLine + 2 * j + 1] = frames.power[l * kLine + j];
      }
  }
}

