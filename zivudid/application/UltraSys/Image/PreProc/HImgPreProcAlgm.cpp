/*
 * Turns the front end's 2-D frames into records of the acquisition cine. The holder builds a frame
 * header, counts the calls and hands both to the algorithm in use: live imaging, wide-view capture
 * or one-key capture. The first two share AssembleFrame, which reorders or compounds the B lines
 * and filters the colour lines in place, and then WriteFrameIfComplete, which stores the group and
 * notifies. The two steps are tied by m_groupCounter and m_frame, so assembly has to come first.
 * One-key capture goes round both and fills the capture buffer instead.
 */
#include "zivudid/application/UltraSys/Image/PreProc/HImgPreProcAlgm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zivudid/application/UltraSys/Image/Algm/HSpatialCompounder.h"
#include "zivudid/application/UltraSys/Image/PreProc/HWidesweepProgPc.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HFrameRateLimiter.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr size_t kLineBytes = PREPROC_LINE_BYTES;

// Groups of sub-frames exist in scan mode 1 alone. The result is at least 1, which keeps the step
// back over groupSize - 1 sub-frames in WriteFrameToCine from going negative.
int32_t GroupSizeOf(const HBcFePara& bc) { return bc.ScanMode == 1 ? std::max(bc.GroupSize, 1) : 1; }

// Byte pairs (velocity, power) up to 256 samples a line, single bytes above.
bool IsPaired(int32_t samples) { return samples <= 256; }

// Works on the unsigned bytes of signed velocities, so lo and hi must lie on the same side of
// zero. With weight 128, -20 and -10 are 236 and 246 and give 241, which is -15 again.
uint8_t Blend(int32_t weight, int32_t lo, int32_t hi) {
  const auto l = static_cast<uint8_t>(lo);
  const auto h = static_cast<uint8_t>(hi);
  return static_cast<uint8_t>((weight * l + ((256 - weight) % 256) * h) >> 8);
}

}  // namespace

void ReorderLinePairs(uint8_t* data, int32_t lines, int32_t samples) {
  if (!data || lines < 4) return;
  const int32_t shift = std::clamp(samples, 0, PREPROC_LINE_BYTES) * 4 / 5;
  const size_t moved = kLineBytes - static_cast<size_t>(shift);
  const std::vector<uint8_t> copy(data, data + static_cast<size_t>(lines) * kLineBytes);
  const int32_t half = lines / 2;
  auto move = [&](int32_t from, int32_t to) {
    std::memcpy(data + static_cast<size_t>(to) * kLineBytes + shift, copy.data() + static_cast<size_t>(from) * kLineBytes,
                moved);
  };
  for (int32_t i = 0; i < lines / 4; ++i) {
    move(4 * i, 2 * i);
    move(4 * i + 1, 2 * i + 1);
    move(4 * i + 2, half + 2 * i);
    move(4 * i + 3, half + 2 * i + 1);
  }
  // The last line of the upper half gives up its moved samples for a bright line between the
  // halves.
  std::memset(data + static_cast<size_t>(half - 1) * kLineBytes + shift, 255, moved);
}

// Looks for a peak of slow flow on each side of zero in the histogram of the first byte of each
// sample, and clears the samples between zero and that peak. Read as signed velocities, low bytes
// are slow flow one way and high bytes slow flow the other way. The mask needs one byte per
// sample.
void SuppressColourFlash(uint8_t* colour, int32_t lines, int32_t samples, bool powerMode,
                         const HFlashSettings& settings, uint8_t* mask) {
  if (!colour || !mask || lines <= 0 || samples <= 0) return;
  const int32_t stride = IsPaired(samples) ? 2 : 1;
  const int32_t n = lines * samples;
  int32_t hist[256] = {};
  for (int32_t i = 0; i < n; ++i) ++hist[colour[static_cast<size_t>(i) * stride]];
  // The four bins next to zero on either side are left out, since samples without flow would
  // otherwise outweigh any peak.
  for (int32_t b = 0; b < 4; ++b) hist[b] = hist[255 - b] = 0;
  // Smoothed over 20 bins; bins outside the histogram count as 0.
  int32_t smooth[247];
  for (int32_t j = 0; j <= 246; ++j) {
    // The window runs from j - 9 to j + 10 and the divisor stays 20 at the edges, so smooth[0] is
    // the sum of bins 0..10 over 20.
    int32_t sum = 0;
    for (int32_t b = j - 9; b <= j + 10; ++b)
      if (b >= 0 && b <= 255) sum += hist[b];
    smooth[j] = sum / 20;
  }
  // These limits keep both search ranges inside smooth: at 235 the low search ends at 245 and the
  // high one starts at 11, while at 10 the low search starts from position 0.
  const int32_t width = std::clamp(settings.width, 10, 235);
  // pos comes in as the starting candidate and moves only to a strictly higher bin, so the first
  // of equal peaks wins.
  auto peak = [&](int32_t from, int32_t to, int32_t& pos) {
    int32_t value = smooth[pos];
    for (int32_t j = from; j <= to; ++j)
      if (smooth[j] > value) {
        pos = j;
        value = smooth[j];
      }
    return value;
  };
  int32_t lowPos = width - 10;
  int32_t lowValue = peak(10, width + 10, lowPos);
  // A maximum on the border of its range may still be rising outside it and is not taken for a
  // peak. The value 0 then switches this side off for any threshold of 0 or more.
  if (lowPos == 10 || lowPos == width + 10)
    lowValue = 0;
  else
    lowPos += settings.offset;
  int32_t highPos = 246 - width;
  int32_t highValue = peak(246 - width, 246, highPos);
  if (highPos == 246 - width || highPos == 246)
    highValue = 0;
  else
    highPos -= settings.offset;

  std::memset(mask, 0, static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = colour[static_cast<size_t>(i) * stride];
    // With offset 5, a low peak at 18 marks bytes 1..22, and a high peak at 238 marks 234..255,
    // which are the velocities -22..-1. Zero samples are not marked, as there is nothing to clear.
    if ((settings.countThreshold < lowValue && v != 0 && v < lowPos) ||
        (settings.countThreshold < highValue && v > highPos))
      mask[i] = 1;
  }
  for (int32_t r = 1; r < lines - 1; ++r)
    for (int32_t c = 1; c < samples - 1; ++c) {
      // Grows the mask into samples with enough marked ones around them; the sample itself counts
      // among the nine. The pass works in place, so marks set here count for the samples to the
      // right and below. The outermost lines and samples are not grown into.
      int32_t sum = 0;
      for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc) sum += mask[(r + dr) * samples + c + dc];
      if (sum > settings.neighbours) mask[r * samples + c] = 1;
    }
  // Power mode clears the power byte of a pair and leaves its velocity; in the other cases the
  // sample's first byte is cleared.
  const int32_t target = powerMode && stride == 2 ? 1 : 0;
  for (int32_t i = 0; i < n; ++i)
    if (mask[i]) colour[static_cast<size_t>(i) * stride + target] = 0;
}

// A recursive filter: the result goes to the picture and to stored, where the next frame finds it
// as its previous value. Stronger flow shows at once and weaker flow fades in. Velocity mode also
// needs sign and a table of 256 weights; without them both frames stay as they are.
void PersistColour(uint8_t* current, uint8_t* stored, uint8_t* sign, int32_t weight, const uint8_t* table,
                   bool powerMode, int32_t lines, int32_t samples) {
  if (!current || !stored || lines <= 0 || samples <= 0) return;
  const int32_t stride = IsPaired(samples) ? 2 : 1;
  const size_t n = static_cast<size_t>(lines) * static_cast<size_t>(samples);
  if (powerMode) {
    const size_t at = stride == 2 ? 1 : 0;
    for (size_t i = 0; i < n; ++i) {
      const size_t p = i * stride + at;
      const int32_t cur = current[p];
      const int32_t prev = stored[p];
      if (cur < prev) {
        // With weight 200, a fall from 100 to 20 gives (20000 + 1120) >> 8 = 82.
        int32_t v = (prev * weight + cur * (256 - weight)) >> 8;
        // Cuts the trail off below 10, so that faint power does not linger.
        if (v < 10) v = 0;
        current[p] = stored[p] = static_cast<uint8_t>(v);
      } else {
        stored[p] = static_cast<uint8_t>(cur);
      }
    }
    return;
  }
  if (!sign || !table) return;
  for (size_t i = 0; i < n; ++i) {
    const size_t p = i * stride;
    const int32_t cur = static_cast<int8_t>(current[p]);
    const int32_t prev = static_cast<int8_t>(stored[p]);
    // Holds the older value this sample was compared with last time. It is read here before the
    // end of the loop replaces it.
    const int32_t s = static_cast<int8_t>(sign[i]);
    // Indexed by the raw byte, so negative velocities take their weights from entries 128..255.
    const int32_t w = table[current[p]];
    int32_t hi = cur;
    int32_t lo = prev;
    bool blend;
    // Velocities below 10 count as no flow and let the older value fade: 40 followed by 5 at
    // weight 128 gives 20.
    if (std::abs(cur) < 10) {
      // The zero is taken on the older value's side. Blending -20 (236) with -1 (255) at weight
      // 128 gives 245, or -11; with 0 it would give 118, a flow in the other direction.
      hi = prev < 0 ? -1 : 0;
      blend = std::abs(hi) < std::abs(lo);
    } else if (prev == 0 || (prev > 0) == (cur > 0)) {
      blend = std::abs(hi) < std::abs(lo);
    } else if ((cur > 0 && s >= 1) || (cur < 0 && s < 0)) {
      // The flow has flipped back to the side it had before the last frame, so the older value is
      // mirrored and blended. For 50, -30, 40 at weight 128, the -30 is shown as it is and leaves
      // 50 in sign; 40 then meets the mirrored 30 and gives 35.
      lo = -prev;
      blend = true;
    } else {
      // A first change of direction is taken over unblended, as an average across zero would show
      // a velocity that neither frame had.
      blend = false;
    }
    const uint8_t out = blend ? Blend(w, lo, hi) : static_cast<uint8_t>(hi);
    sign[i] = static_cast<uint8_t>(lo);
    current[p] = stored[p] = out;
  }
}

// ------------------------------------------------------------ algorithms

HImgPreProcAlgmS::HImgPreProcAlgmS()
    : m_lines(static_cast<size_t>(PREPROC_MAX_LINES) * kLineBytes, 0),
      m_previousColour(kPreviousColourBytes, 128),
      m_flashMask(kWorkMapBytes, 0),
      m_signMap(kWorkMapBytes, 0) {
  for (std::vector<uint8_t>& map : m_maps) map.assign(256 * 256, 0);
  std::fill_n(m_previousColour.begin(), 384000, 0);
}

HImgPreProcAlgmS::~HImgPreProcAlgmS() = default;

// Uses the current B line count to find the stored colour, so the front end's parameters must be
// set before the reset.
void HImgPreProcAlgmS::Reset() {
  m_groupCounter = 0;
  const size_t from = static_cast<size_t>(HFeImgParam::GetInstance().m_Bc.BLineCount) * kLineBytes;
  // The sign map can stay: a stored value of 0 takes a branch that does not read the sign, and
  // that pass writes 0 into it.
  std::fill_n(m_previousColour.begin() + static_cast<std::ptrdiff_t>(from), kWorkMapBytes, 0);
}

// data points at the sub-frame's first line and needs PREPROC_HEADER_BYTES of writable room before
// it. The lines are changed in place, and m_frame keeps the pointer for the write that follows.
void HImgPreProcAlgmS::AssembleFrame(const uint8_t* header, uint8_t* data, int32_t counter, bool colour) {
  const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  ++m_groupCounter;
  const int32_t groupSize = GroupSizeOf(bc);
  // Settled before compounding can set the counter back to 0, so the colour persistence also
  // advances on frames that are not written.
  const bool complete = m_groupCounter == groupSize;
  const bool compounding = bc.ScanMode >= 2 && bc.ScanMode <= 4;
  if (complete && !compounding && !g_bModeLiveVolume.load() && bc.LinePair)
    ReorderLinePairs(data, bc.BLineCount, bc.BDotInRect);
  m_frame = data;
  // Every sub-frame of a group carries its own header in the record.
  std::memcpy(data - PREPROC_HEADER_BYTES, header, PREPROC_HEADER_BYTES);
  // Until every angle was seen once there is no compound to write.
  if (bc.ScanMode == 3 && !Compound(data, header[9], counter)) m_groupCounter = 0;
  if (complete && colour) {
    // The colour lines follow the B lines, and the persisted ones are kept at the same offset in
    // their own buffer. Reset clears from there too.
    const size_t at = static_cast<size_t>(bc.BLineCount) * kLineBytes;
    uint8_t* current = data + at;
    uint8_t* stored = m_previousColour.data() + at;
    const bool power = bc.ColourPowerMode != 0;
    // Flash goes first; otherwise it would enter the stored frame and trail through the next ones.
    if (bc.FlashEnable) {
      const HFlashSettings flash{bc.FlashCount, bc.FlashWidth, bc.FlashOffset, bc.FlashNeighbours};
      SuppressColourFlash(current, bc.CLineCount, bc.CDotInRect, power, flash, m_flashMask.data());
    }
    PersistColour(current, stored, m_signMap.data(), bc.CPersistWeight, bc.CPersistTable, power, bc.CLineCount,
                  bc.CDotInRect);
  }
}

// The first area holding the current image, active or not, or -1 when none does. The lock covers
// the search; the index is returned after it is released.
int32_t HImgPreProcAlgmS::ScannedArea() {
  const int32_t imageId = HBaseImgParam::GetInstance()->GetCurBcSn();
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  for (int32_t area = 0; area < DSC_AREAS; ++area)
    if (const HBeImgRecord* r = engine->GetRecord(area); r && r->imageId == imageId) return area;
  return -1;
}

// True lets the frame be written, either compounded or left as it came; false holds it back. The
// counter is the holder's, which starts from 0 again on a reset.
bool HImgPreProcAlgmS::Compound(uint8_t* data, int32_t subFrame, int32_t counter) {
  const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  const HBSpatCompPara para = HFeImgParam::GetInstance().GetCompounding(nullptr);
  // The grid must lie inside the frame's lines; one that does not leaves
  // the frame as it came.
  const int32_t rows = para.m_LineCount, cols = para.m_DotPerLine;
  const int32_t angles = para.m_nScanAngleNum;
  if (angles < 1 || angles > HSpatialCompounder::kMaxAngles || rows < 2 ||
      rows > std::min<int32_t>(bc.BLineCount, PREPROC_MAX_LINES) || cols < 2 || cols > PREPROC_LINE_BYTES ||
      para.m_BeforeLineCount > rows)
    return true;
  // A sub-frame of no angle is not shown: alone it would flash uncompounded.
  if (subFrame >= angles) return false;
  if (!m_compounder) m_compounder = std::make_unique<HSpatialCompounder>();
  // The compounder gets the count since its last restart: if the sum starts over at frame 120,
  // frame 122 is passed as 2. A counter below the starting point means that the holder was reset
  // in between.
  const int32_t area = ScannedArea();
  // New tables start the sum over: frames are counted from there, so that
  // compounding turned on while scanning shows no sum of fewer angles.
  if (m_compounder->WillRestart(para, area) || counter < m_compoundFrom) m_compoundFrom = counter;
  // The compounder reads its grid packed, cols bytes a row.
  uint8_t* grid = data;
  if (cols != PREPROC_LINE_BYTES) {
    m_compoundPacked.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    for (int32_t r = 0; r < rows; ++r)
      std::memcpy(m_compoundPacked.data() + static_cast<size_t>(r) * cols, data + static_cast<size_t>(r) * kLineBytes,
                  static_cast<size_t>(cols));
    grid = m_compoundPacked.data();
  }
  // The grid goes back into the frame's lines only when the sum is full, and needs no copy when it
  // was the frame itself.
  const bool full = m_compounder->Run(grid, subFrame, counter - m_compoundFrom, para, area);
  if (full && grid != data)
    for (int32_t r = 0; r < rows; ++r)
      std::memcpy(data + static_cast<size_t>(r) * kLineBytes, grid + static_cast<size_t>(r) * cols,
                  static_cast<size_t>(cols));
  return full;
}

bool HImgPreProcAlgmS::WriteFrameIfComplete(const uint8_t* header, bool colour) {
  return WriteFrameIfComplete(header, colour, GroupSizeOf(HFeImgParam::GetInstance().m_Bc));
}

// True means that a complete group was handed to the cine and the next one starts from 0.
// WriteFrameToCine does not report whether the cine took it.
bool HImgPreProcAlgmS::WriteFrameIfComplete(const uint8_t* header, bool colour, int32_t groupSize) {
  const int32_t imageId = HBaseImgParam::GetInstance()->GetCurBcSn();
  if (imageId < 0 || m_groupCounter != groupSize) return false;
  WriteFrameToCine(colour, header, groupSize, imageId);
  m_groupCounter = 0;
  return true;
}

int32_t HImgPreProcAlgmS::RecordBytes(bool colour, const uint8_t* header, int32_t groupSize) {
  const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  int32_t size;
  if (header[14]) {
    const int32_t lines = std::clamp(bc.RoiLastLine, 0, bc.BLineCount - 1) - std::clamp(bc.RoiFirstLine, 0, bc.BLineCount - 1) + 1;
    const int32_t samples = std::clamp(bc.RoiLastSample, 0, 511) - std::clamp(bc.RoiFirstSample, 0, 511) + 1;
    size = std::max(lines, 0) * std::max(samples, 0) + PREPROC_HEADER_BYTES;
  } else {
    size = (bc.BLineCount * PREPROC_LINE_BYTES + PREPROC_HEADER_BYTES) * groupSize;
  }
  if (colour) size += bc.CLineCount * PREPROC_LINE_BYTES;
  return size;
}

void HImgPreProcAlgmS::WriteFrameToCine(bool colour, const uint8_t* header, int32_t groupSize, int32_t imageId) {
  const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  const int32_t frameBytes = bc.BLineCount * PREPROC_LINE_BYTES + PREPROC_HEADER_BYTES;
  const int32_t size = RecordBytes(colour, header, groupSize);
  // m_frame is the group's last sub-frame. The earlier ones lie directly before it, each with its
  // header, so a group of 3 starts two frameBytes further back. A region record has no such run
  // and starts at its own header.
  const uint8_t* start = m_frame - PREPROC_HEADER_BYTES;
  if (!header[14]) start -= static_cast<size_t>(frameBytes) * static_cast<size_t>(groupSize - 1);
  std::memcpy(m_frame - PREPROC_HEADER_BYTES, header, PREPROC_HEADER_BYTES);
  int32_t index;
  {
    // The cine access ends with this block, before the notifier is called. A frame the cine
    // refuses is not announced.
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, imageId);
    if (!cine || !cine->WriteFrame(start, size, -1)) return;
    index = cine->GetLastIndex();
  }
  if (m_notifier && m_notifier->Notify(index, 0, 0)) ReleaseImgSaveSem();
}

// Unpacks a raw frame into m_lines and, with flag, the three estimate maps. The raw data is 8
// bytes, then little-endian 16-bit samples in records that end in 4 further words, then the colour
// records. The length is checked first, so a short frame changes neither the header nor the lines.
bool HImgPreProcAlgmS::CopyRawLines(uint8_t* header, const uint8_t* raw, size_t rawBytes, bool flag) {
  const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  const int32_t lines = std::min<int32_t>(bc.BLineCount, PREPROC_MAX_LINES);
  const int32_t samples = std::min<int32_t>(bc.BDotInRect, PREPROC_LINE_BYTES);
  const bool twoLines = bc.TwoLinesPerRecord != 0;
  const size_t words = twoLines ? static_cast<size_t>(2 * samples + 4) * static_cast<size_t>(lines / 2)
                                : static_cast<size_t>(samples + 4) * static_cast<size_t>(lines);
  // The maps are 256 by 256, so further lines are not read. Samples beyond 256 are skipped too,
  // but the full sample count still sets the record's length.
  const int32_t cLines = std::min<int32_t>(bc.CLineCount, 256);
  const int32_t cSamples = bc.CDotInRect;
  const size_t colourBytes = flag ? static_cast<size_t>(cLines) * (static_cast<size_t>(cSamples) * 4 + 8) : 0;
  if (!header || !raw || rawBytes < 8 + 2 * words + colourBytes) return false;
  header[15] = flag ? 1 : 0;
  const uint8_t* in = raw + 8;
  auto word = [&](size_t w) { return static_cast<int16_t>(GetLE16(in + 2 * w)); };
  if (twoLines) {
    for (int32_t i = 0; i < lines / 2; ++i) {
      const size_t record = static_cast<size_t>(i) * static_cast<size_t>(2 * samples + 4);
      uint8_t* even = m_lines.data() + static_cast<size_t>(2 * i) * kLineBytes;
      for (int32_t j = 0; j < samples; ++j) {
        // A record holds two lines with their samples alternating: words 0, 2, 4 go to the even
        // line and 1, 3, 5 to the one after it.
        even[j] = static_cast<uint8_t>(word(record + 2 * j));
        even[kLineBytes + j] = static_cast<uint8_t>(word(record + 2 * j + 1));
      }
    }
  } else if (lines >= 2) {
    for (int32_t i = 0; i < lines - 1; ++i) {
      const size_t record = static_cast<size_t>(i) * static_cast<size_t>(samples + 4);
      uint8_t* line = m_lines.data() + static_cast<size_t>(i) * kLineBytes;
      // Held to a byte's range: -3 becomes 0 and 300 becomes 255.
      for (int32_t j = 0; j < samples; ++j) line[j] = static_cast<uint8_t>(std::clamp<int32_t>(word(record + j), 0, 255));
    }
    // The last line repeats the one before it; its own record counts in the length check but is
    // not read.
    std::memcpy(m_lines.data() + static_cast<size_t>(lines - 1) * kLineBytes,
                m_lines.data() + static_cast<size_t>(lines - 2) * kLineBytes, kLineBytes);
  }
  if (flag) {
    const uint8_t* estimates = in + 2 * words;
    // The second and third byte of a colour sample change places among the maps; the fourth is not
    // used.
    static constexpr int32_t kMapOf[3] = {0, 2, 1};
    for (int32_t r = 0; r < cLines; ++r) {
      const uint8_t* record = estimates + static_cast<size_t>(r) * (static_cast<size_t>(cSamples) * 4 + 8);
      for (int32_t c = 0; c < std::min(cSamples, 256); ++c)
        for (int32_t b = 0; b < 3; ++b)
          m_maps[kMapOf[b]][static_cast<size_t>(r) * 256 + static_cast<size_t>(c)] = record[4 * c + b];
    }
  }
  return true;
}

// Null until a first frame was stored. A slot that has not been filled since holds zeros.
const uint8_t* HImgPreProcAlgmS::DisplaySlot(int32_t n) const {
  if (n < 0 || n >= PREPROC_DISPLAY_SLOTS || m_display.empty()) return nullptr;
  return m_display.data() + static_cast<size_t>(n) * PREPROC_DISPLAY_SLOT_BYTES;
}

// The group counter picks the slot and is advanced here, so once the slots are full frames are
// refused until it is set back.
bool HImgPreProcAlgmS::StoreDisplayFrame(const uint8_t* header, const uint8_t* pixels) {
  if (!header || !pixels || m_groupCounter < 0 || m_groupCounter >= PREPROC_DISPLAY_SLOTS) return false;
  if (m_display.empty()) m_display.assign(static_cast<size_t>(PREPROC_DISPLAY_SLOTS) * PREPROC_DISPLAY_SLOT_BYTES, 0);
  uint8_t* slot = m_display.data() + static_cast<size_t>(m_groupCounter) * PREPROC_DISPLAY_SLOT_BYTES;
  std::memcpy(slot, header, PREPROC_HEADER_BYTES);
  uint8_t* out = slot + PREPROC_HEADER_BYTES;
  if (g_bModeLiveVolume.load()) {
    // A live volume is copied as one block, without regard to line counts, so pixels must hold all
    // of it.
    std::memcpy(out, pixels, 384000);
  } else {
    const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
    int32_t first = 0, lines = std::min<int32_t>(bc.BLineCount, PREPROC_MAX_LINES);
    int32_t left = 0, width = std::min<int32_t>(bc.BDotInRect, PREPROC_LINE_BYTES);
    // Each upper limit is clamped to no less than its lower one, so a region has at least one line
    // and one sample. Rows are stored packed: samples 100..299 put them 200 bytes apart.
    if (header[14]) {
      first = std::clamp(bc.RoiFirstLine, 0, PREPROC_MAX_LINES - 1);
      lines = std::clamp(bc.RoiLastLine, first, PREPROC_MAX_LINES - 1) - first + 1;
      left = std::clamp(bc.RoiFirstSample, 0, PREPROC_LINE_BYTES - 1);
      width = std::clamp(bc.RoiLastSample, left, PREPROC_LINE_BYTES - 1) - left + 1;
    }
    for (int32_t l = 0; l < lines; ++l)
      std::memcpy(out + static_cast<size_t>(l) * width, pixels + static_cast<size_t>(first + l) * kLineBytes + left,
                  static_cast<size_t>(width));
  }
  ++m_groupCounter;
  return true;
}

bool HImgPreProcAlgmBC::PreProcess(uint8_t* data, const uint8_t* header, int32_t counter, bool colour) {
  AssembleFrame(header, data, counter, colour);
  return WriteFrameIfComplete(header, colour);
}

// ------------------------------------------------------- wide-view capture

HImgPreProcAlgmWv::HImgPreProcAlgmWv(int32_t frameRate, HOperationSystem::HMonotonicClock& clock)
    : m_frameRate(frameRate), m_clock(clock), m_progress(std::make_unique<HWidesweepProgPc>()) {}

HImgPreProcAlgmWv::~HImgPreProcAlgmWv() = default;

// The panorama of an earlier capture goes; the capture geometry the mode set
// on entering stays, since the mode starts the capture after setting it.
void HImgPreProcAlgmWv::Reset() { AuxImaging::HAuxImagePara::Instance().ClearPanorama(); }

bool HImgPreProcAlgmWv::PreProcess(uint8_t* data, const uint8_t* header, int32_t counter, bool colour) {
  const int32_t imageId = HBaseImgParam::GetInstance()->GetCurBcSn();
  // Done on the first frame that finds a display cine, and tried again until then. A capacity of
  // 205 gives a step of 4: reports come at 4, 8 and so on to 204, and the last at 205.
  if (m_total == 0) {
    HCineMemoryAccess display(CINE_KIND_2D, imageId);
    if (display) {
      m_total = display->GetCapacity();
      // A cine of fewer than fifty frames still reports every frame.
      m_step = std::max(m_total / 50, 1);
      m_captured = 0;
    }
  }
  // Runs before the rate check, so that colour persistence also follows the frames the capture
  // leaves out.
  AssembleFrame(header, data, counter, colour);
  if (!m_limiter) m_limiter = std::make_unique<HFrameRateLimiter>(m_clock);
  // The interval is in whole milliseconds, 33 for a rate of 30. A rate of 0 or less captures
  // nothing.
  if (m_frameRate <= 0 || !m_limiter->IsDue(1000 / m_frameRate, nullptr)) {
    RestartGroup();
    return false;
  }
  {
    // A first index other than 0 means that the display cine has begun to drop its oldest frames,
    // and the capture takes no more.
    HCineMemoryAccess display(CINE_KIND_2D, imageId);
    if (display && display->GetFirstIndex() != 0) return false;
  }
  {
    // A frame the sweep has not kept yet is never written over: the capture
    // counts only frames its cine will hold, and it is full only when they
    // are all in. A 2-D stage that falls behind by the whole acquisition
    // cine lets this frame go instead.
    HCineMemoryAccess acquired(CINE_KIND_PRE_2D, imageId);
    if (acquired && acquired->WouldDropHeld(RecordBytes(colour, header, 1))) {
      RestartGroup();
      return false;
    }
  }
  if (!WriteFrameIfComplete(header, colour, 1)) return false;
  ++m_captured;
  if (m_total > 0 && (m_captured % m_step == 0 || m_captured == m_total)) m_progress->Report(m_total, m_captured);
  return true;
}

// ------------------------------------------------------- one-key capture

bool HImgPreProcAlgmGlimtap::PreProcess(uint8_t* data, const uint8_t*, int32_t, bool) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  HBaseImgParam* base = HBaseImgParam::GetInstance();
  base->Lock();
  uint8_t* capture = HRealImgTool::GetCaptureBuffer();
  // Cleared first, so that two-line records or missing data leave an empty capture and not an
  // earlier one.
  std::memset(capture, 0, HRealImgTool::kCaptureBytes);
  const HBcFePara& bc = fe.m_Bc;
  if (!bc.TwoLinesPerRecord && data) {
    // The lines come as 16-bit samples, each line followed by 8 bytes that are dropped: with 400
    // samples a line is 800 bytes and they start 808 apart, after the first 8.
    const size_t lineBytes = 2 * static_cast<size_t>(bc.BDotInRect);
    const size_t stride = lineBytes + 8;
    const size_t frameBytes = static_cast<size_t>(bc.BLineCount) * PREPROC_LINE_BYTES;
    for (size_t i = 0; i < bc.BLineCount && lineBytes > 0; ++i) {
      const size_t from = 8 + i * stride;
      // Stops at the first line that would be read past the frame or written past the capture
      // buffer.
      if (from + lineBytes > frameBytes || (i + 1) * lineBytes > HRealImgTool::kCaptureBytes) break;
      std::memcpy(capture + i * lineBytes, data + from, lineBytes);
    }
  }
  base->Unlock();
  base->Lock();
  // Set after the copy is finished, so whoever sees the flag finds the buffer filled. It is also
  // set when there was nothing to copy.
  fe.m_bCaptureDone = 1;
  base->Unlock();
  return false;
}

// ------------------------------------------------------------------ holder

HPreProcAlgmHolder::HPreProcAlgmHolder() : m_algorithm(std::make_unique<HImgPreProcAlgmBC>()) {}

// Reads 16 bytes of the record. Later steps depend on three of the places: 9 is the sub-frame's
// angle, 14 marks a region frame and 15 tells of colour lines. Bytes not set here stay 0.
void HPreProcAlgmHolder::BuildHeader(const uint8_t* record, uint8_t* header) {
  std::memset(header, 0, PREPROC_HEADER_BYTES);
  std::memcpy(header, record, 4);        // frame number
  std::memcpy(header + 4, record + 12, 4);  // word
  header[8] = record[4];
  header[9] = record[5];
  header[12] = record[8] ? 1 : 0;
  header[13] = record[9] ? 1 : 0;
  header[14] = record[10];
  header[15] = record[11] ? 1 : 0;
}

bool HPreProcAlgmHolder::PreProcess(uint8_t* data, const uint8_t* record) {
  uint8_t header[PREPROC_HEADER_BYTES];
  BuildHeader(record, header);
  // The first frame after a reset has the count 0, and colour is what the last Reset said, not
  // what the record says.
  const bool written = m_algorithm->PreProcess(data, header, m_calls, m_colour);
  ++m_calls;
  return written;
}

void HPreProcAlgmHolder::Reset(bool colour) {
  m_calls = 0;
  m_colour = colour;
  m_algorithm->Reset();
}

void HPreProcAlgmHolder::SetNotifier(HFrameNotifier* notifier) { m_algorithm->SetNotifier(notifier); }

// The old algorithm is destroyed with its persistence, group count and compounding sum, while the
// holder's call count and colour switch stay. next must not be null, as the other methods call
// through it unchecked.
void HPreProcAlgmHolder::Replace(std::unique_ptr<HImgPreProcAlgmS> next) { m_algorithm = std::move(next); }

void HPreProcAlgmHolder::UseWideView(int32_t frameRate) {
  // Every capture counts its frames from the first, also one that starts
  // over on a running one.
  Replace(std::make_unique<HImgPreProcAlgmWv>(frameRate));
}

void HPreProcAlgmHolder::UseGlimtap() {
  if (m_algorithm->GetKind() != 2) Replace(std::make_unique<HImgPreProcAlgmGlimtap>());
}

void HPreProcAlgmHolder::UseBC() {
  // A live algorithm already in use is kept, and its persistence with it.
  if (m_algorithm->GetKind() == 0) return;
  // The sweep is over: its frames are no longer held for it.
  if (m_algorithm->GetKind() == 1)
    if (HCineMemoryAccess acquired(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn()); acquired)
      acquired->HoldFrom(-1);
  Replace(std::make_unique<HImgPreProcAlgmBC>());
}
