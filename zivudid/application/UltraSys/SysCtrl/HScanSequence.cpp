#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {
constexpr int32_t kWordPeriodA = 1;   // 0x8004
constexpr int32_t kWordPeriodL = 2;   // 0x8008
constexpr int32_t kWordSlots = 3;     // 0x800C
constexpr int32_t kWordLineFlags = 12;  // 0x8030
constexpr int32_t kWordIdle = 77;     // 0x8134
constexpr int32_t kWordHd = 79;       // 0x813C
constexpr int32_t kWordElements = 59;  // 0x80EC

// Halves away from zero, in double.
double RoundAway(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }
float RoundAwayF(float x) { return x < 0 ? -std::floor(-x + 0.5f) : std::floor(x + 0.5f); }
int32_t Threshold(int32_t period, double span) {
  return period >= 1 ? static_cast<int32_t>(std::ceil(span / period)) : 0;
}
// Slots the words play: idle runs carry their length in the top byte.
int32_t SlotsIn(const std::vector<uint32_t>& words) {
  int32_t slots = 0;
  const size_t n = std::min(words.size(), static_cast<size_t>(HScanSequence::kSeqWords));
  for (size_t i = 0; i < n; ++i) slots += (words[i] >> 4 & 7) == 4 ? static_cast<int32_t>(words[i] >> 24) + 1 : 1;
  return slots;
}
bool LinkIsUsbOrWireless() {
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  return link == 4 || link == 5;
}
}  // namespace

float HScanSequence::TargetFrameRate() const { return std::min(PodGetBScanCtrlF0(), m_image.GetMaxFrameRate()); }

HScanSequence::HScanSequence(HFeRegImage& image)
    : m_image(image), m_stagingA(kFrameWords, 0), m_stagingB(kFrameWords, 0), m_stagingC(kFrameWords, 0) {}

bool HScanSequence::Calc(const HScanSeqInput& given) {
  HScanSeqInput in = given;
  m_mode = given.mode;
  m_mFrameCount = static_cast<int8_t>(given.mFrameCount);
  // B with colour needs the colour period: without a colour PRF there is
  // nothing to time the colour firings by, and the sequence is left empty
  // as in the modes that have none.
  if (in.mode == 8 && !(in.cPrfKHz > 0 && 1000.0 / in.cPrfKHz * 40.0 >= 1.0)) in.mode = -1;
  switch (in.mode) {
    case 0:
    case 16:
    case 17:
    case 14:
    case 15:
      if (!PrepareBLines(in)) return false;
      break;
    case 8:
    case 18:
      if (!PrepareBLines(in)) return false;
      m_cNullBase = PodGetBScanCtrlByte(79 + in.bRateIndex);
      BuildColourLineTable(in);
      break;
    // Colour M fires its M line as M alone and B with M fire theirs: a
    // moved M line moves the trace and its flow.
    case 1:
    case 19:
      if (in.bLineStep == 0) return false;
      PrepareMLines(in);
      break;
    case 9:
    case 20:
      if (in.bLineStep == 0 || !PrepareBLines(in)) return false;
      m_frameCount = 0;
      PrepareMLines(in);
      break;
    case 5:
      PrepareZivudidFrame(in);
      break;
    case 7:
      // Both tables are made again here: a depth or gate change since
      // the last B or PW build would otherwise play stale lines.
      if (!PrepareBLines(in)) return false;
      PrepareZivudidFrame(in);
      break;
    default:
      break;
  }
  if (!BuildScanSequence(in)) return false;
  m_frameCount = 0;
  return true;
}

bool HScanSequence::PrepareBLines(const HScanSeqInput& in) {
  if (in.bLineStep == 0) return false;
  m_bNullBase = PodGetBScanCtrlByte(71 + in.bRateIndex);
  if (in.bRateIndex == 0) m_bNullBase &= 0x3F;
  BuildBLineTable(in);
  m_image.MarkDirty(0);
  return true;
}

void HScanSequence::PrepareMLines(const HScanSeqInput& in) {
  const auto q = static_cast<uint32_t>((in.mLinePos - in.bScanStart) / in.bLineStep);
  m_mWord7 = (q << 24) + 0x70;
  m_mWord1 = (q << 24) + static_cast<uint32_t>(2 * in.mZone) + 16;
}

void HScanSequence::PrepareZivudidFrame(const HScanSeqInput& in) {
  std::fill(m_stagingC.begin(), m_stagingC.end(), 0);
  m_dWord = static_cast<uint32_t>(2 * in.zivudidZone) + 0x30;
  m_stagingC[kSeqStart] = m_dWord;
}

void HScanSequence::BuildBLineTable(const HScanSeqInput& in) {
  const uint32_t s = m_image.Ctrl(kWordLineFlags) >> 8 & 1;
  const uint32_t f = s ? PodGetScanFlagBit1() : PodGetScanFlagBit0();
  const uint32_t x = PodGetBScanCtrlByte(5) >> 3 & 3;
  m_image.SetCtrlField(kWordLineFlags, 9, 2, x);
  int32_t cnt;
  if (f == 1)
    cnt = s == 1 && (in.mode == 0 || in.mode == 16 || in.mode == 9) ? 4 : (in.mode != 8 ? 2 : (s == 1 && x == 0 ? 2 : 1));
  else
    cnt = s == 1 && x == 0 ? 2 : 1;
  const int32_t hd = PodGetBScanCtrlByte(4);
  m_image.SetCtrlField(kWordHd, 8, 8, static_cast<uint32_t>(hd));
  const int32_t lines = static_cast<int32_t>(
      RoundAwayF(static_cast<float>(in.bScanEnd - in.bScanStart) / static_cast<float>(in.bLineStep) /
                     static_cast<float>(hd + 1) +
                 1.0f + static_cast<float>(hd)));
  const int32_t il = std::max(in.lineInterleave, 1);
  const int32_t per = lines / il + (il > 1 ? 1 : 0);
  const int32_t passes = in.compound ? 3 : 1;
  int32_t last = -1;
  for (int32_t pass = 0; pass < passes; ++pass) {
    const int32_t zone = in.compound ? pass : in.bZone;
    for (int32_t v = 1; v <= il; ++v)
      for (int32_t a = 1; a <= per; ++a)
        for (int32_t k = 1; k <= cnt; ++k) {
          const int32_t line = in.apTest ? (lines + 1) / 2 : (a - 1) * il + v;
          const int32_t first = a == 1 && k == 1 ? 1 : 0;
          int32_t e, c;
          if (s == 1) {
            e = x == 0 ? (k - 1) % 2 : (x == 1 ? (a - 1) % 2 : 0);
            c = (k - 1) / 2;
          } else {
            e = (v + a) % 2;
            c = k - 1;
          }
          const uint32_t word = line > lines ? kIdle
                                             : static_cast<uint32_t>(c + 2 * zone + 4096 * e + 16384 * first) +
                                                   (static_cast<uint32_t>(line - 1) << 24);
          const int32_t index = (((pass * il + v - 1) * per) + a - 1) * cnt + k - 1;
          // The table holds what fits from its sequence start on.
          if (index >= kSeqWords) continue;
          m_stagingA[static_cast<size_t>(kSeqStart + index)] = word;
          last = std::max(last, index);
        }
  }
  m_bEntries = last + 1;
  m_image.SetCtrlField(kWordLineFlags, 4, 1, f);
}

void HScanSequence::BuildColourLineTable(const HScanSeqInput& in) {
  const int32_t groups = in.cLineGroups, extra = in.cExtra, n = in.cEnsemble;
  const int32_t g = 1 + (PodGetBScanCtrlByte(71) >> 6 & 1);
  const uint32_t fixed = static_cast<uint32_t>(2 * in.cSteer + 8 * in.cByte);
  int32_t last = -1;
  for (int32_t i = 1; i <= 2; ++i) {
    const int32_t sum = i == 1 ? 0 : groups;
    for (int32_t j = 1; j <= groups; ++j)
      for (int32_t k = 1; k <= extra + g; ++k)
        for (int32_t l = 1; l <= n; ++l) {
          const int32_t base = ((sum + j - 1) * (extra + g) + k - 1) * n;
          const int32_t ll = l > 16 ? 1 : l;
          int32_t line = in.apTest ? (in.cTxLines + 1) / 2 : (i - 2) + 2 * ((j - 1) * std::min(n, 16) + ll) + in.cLineOffset;
          line = std::min(line, in.cTxLines);
          const uint32_t first = j == 1 && k == 1 && l == 1 ? 1 : 0;
          const auto sub = static_cast<uint32_t>(std::min(l - 1, 15));
          uint32_t word = fixed + (first << 15) + (sub << 16) + (static_cast<uint32_t>(line - 1) << 24);
          // Ensemble firings carry their index above the slot type; the
          // others only settle the tissue before the ensemble.
          word += k > g && l <= 16 ? 32u + 128u * static_cast<uint32_t>(k - g - 1) : 112u;
          const int32_t index = base + l - 1;
          if (index >= kSeqWords) continue;
          m_stagingB[static_cast<size_t>(kSeqStart + index)] = word;
          last = std::max(last, index);
        }
  }
  m_cEntries = last + 1;
}

void HScanSequence::AppendIdle(std::vector<uint32_t>& out, int32_t k, int32_t threshold) {
  const int32_t words = (k - 1) / 256 + 1;
  for (int32_t idx = 0; idx < words; ++idx) {
    const bool full = idx < words - 1;
    const int32_t run = full ? 256 : (k - 1) % 256 + 1;
    uint32_t word = (static_cast<uint32_t>(run - 1) << 24) + kIdle;
    if (full && k - 256 * (idx + 1) >= threshold) word += 1u << 20;
    out.push_back(word);
  }
}

void HScanSequence::CopyToScanRam(const std::vector<uint32_t>& words, int32_t count) {
  uint32_t* ram = m_image.ScanRam();
  const int32_t n = std::min({count, static_cast<int32_t>(words.size()), kSeqWords});
  std::fill(ram + kSeqStart, ram + kFrameWords, 0);
  std::copy(words.begin(), words.begin() + n, ram + kSeqStart);
}

bool HScanSequence::BuildScanSequence(const HScanSeqInput& in) {
  const double z = LinkIsUsbOrWireless() ? 16000.0 : 4000.0;
  const float w = TargetFrameRate();
  const int32_t il = std::max(in.lineInterleave, 1);
  const int32_t i = (2 * (in.compound ? 1 : 0) + 1) * il;
  int32_t d = m_bEntries / i;
  int32_t r = 16 * m_bNullBase;
  if (PodGetProbeTypeHigh() == 6 && (m_image.Ctrl(kWordLineFlags) >> 8 & 1) && PodGetScanFlagBit0() == 0 &&
      HProbeLink::GetInstance().GetChannelCount() <= 16)
    r = static_cast<int32_t>(r * 1.5625);
  r = std::max(r, 1);
  int32_t e = 0;
  if (in.mode == 8) {
    // Colour sets its own B idle slots; the B line groups are the
    // interleave's alone, and half the colour table plays a group.
    r = 0;
    d = m_bEntries / il;
    e = m_cEntries / 2;
  }
  // Contrast (16) fires the B lines of plain B.
  const bool buildsB = in.mode == 0 || in.mode == 16 || in.mode == 17 || in.mode == 1 || in.mode == 9 ||
                       in.mode == 7 || in.mode == 8;
  // A probe without its target frame rate has no timing to build from.
  if (buildsB && std::trunc(w) < 1.0f) return false;
  if ((in.mode == 5 || in.mode == 7) && in.zivudidPrfHz <= 0) return false;
  if (in.mode == 7 && in.zivudidSubRateKHz <= 0) return false;

  int32_t g = in.bMinLinePeriod;
  if (in.mode == 8)
    g = std::max(8000 / (2 - in.b2Fold), in.bMinLinePeriod);
  else if (buildsB)
    g = std::max(static_cast<int32_t>(std::ceil(4e7 / std::trunc(w) / static_cast<double>(r + d))), in.bMinLinePeriod);
  const int32_t h = g > 0 ? 2 * static_cast<int32_t>(std::floor(z / (g / 40.0) * 0.5 - 0.5)) : 0;
  int32_t a = g + 250, l = 0;
  if (in.mode == 1 || in.mode == 9) a = static_cast<int32_t>(RoundAway(z / (h + 1) * 40.0));
  if (in.mode == 5 || in.mode == 7)
    l = static_cast<int32_t>(std::floor(1000.0 / (in.zivudidPrfHz / 1000.0) * 40.0));
  // Colour M plays the M sequences at the line period it has always
  // scanned at, so that its sweep keeps its pace on every scale; its flow
  // is fired at the colour PRF, as the colour of B with colour is.
  const bool colourM = in.mode == 19 || in.mode == 20;
  if (in.mode == 8 || (colourM && in.cPrfKHz > 0 && 1000.0 / in.cPrfKHz * 40.0 >= 1.0))
    l = static_cast<int32_t>(std::floor(1000.0 / in.cPrfKHz * 40.0));
  if (in.mode == 4 && in.cwSampleRateHz > 0) l = static_cast<int32_t>(std::lround(4e7 / in.cwSampleRateHz));
  if (in.mode == 5) a = 0;
  m_periodA = a;
  m_periodL = l;
  m_image.SetCtrlField(kWordPeriodA, 0, 19, static_cast<uint32_t>(a));
  m_image.SetCtrlField(kWordPeriodL, 0, 19, static_cast<uint32_t>(l));
  const int32_t wIdle = Threshold(a, 8000), w10 = Threshold(a, 80000);
  const int32_t cw = Threshold(l, 8000), cw10 = Threshold(l, 80000);
  m_image.SetCtrl(kWordIdle, static_cast<uint32_t>(wIdle & 0xFF) | static_cast<uint32_t>(cw & 0xFF) << 8 |
                                 static_cast<uint32_t>(w10 & 0xFF) << 16 | static_cast<uint32_t>(cw10 & 0xFF) << 24);

  std::vector<uint32_t> seq;
  int32_t slots = 0;
  switch (in.mode) {
    case 0:
    case 16:
    case 17: {
      bool cut = false;
      if ((r + d) * i > kWorkWords) {
        r = kWorkWords / i - d;
        cut = true;
      }
      for (int32_t j = 0; j < i; ++j) {
        for (int32_t k = 0; k < d; ++k) seq.push_back(m_stagingA[static_cast<size_t>(kSeqStart + j * d + k)]);
        if (r > 0) AppendIdle(seq, r, wIdle);
      }
      m_frameRate = static_cast<float>(4e7 / (static_cast<double>(r + d) * a));
      slots = cut ? kWorkWords : (r + d) * i;
      CopyToScanRam(seq, 2024);
      break;
    }
    case 1:
    case 19: {
      const int32_t u = static_cast<int32_t>(std::ceil(static_cast<double>(r + d) * a * i / (40.0 * z - a)));
      for (int32_t grp = 0; grp < u; ++grp) {
        seq.push_back(m_mWord1);
        for (int32_t k = 0; k < h; ++k) seq.push_back(m_mWord7);
      }
      // The M sequence is staged like a B table and played from there.
      const int32_t n = std::min(static_cast<int32_t>(seq.size()), kSeqWords);
      std::copy(seq.begin(), seq.begin() + n, m_stagingA.begin() + kSeqStart);
      slots = u * (h + 1);
      CopyToScanRam(seq, 1024);
      break;
    }
    case 9:
    case 20: {
      std::vector<uint32_t> work;
      for (int32_t j = 0; j < i; ++j) {
        for (int32_t k = 0; k < d; ++k) work.push_back(m_stagingA[static_cast<size_t>(kSeqStart + j * d + k)]);
        for (int32_t k = 0; k < r; ++k) work.push_back(kIdle);
      }
      const int32_t u = static_cast<int32_t>(std::ceil(static_cast<double>(r + d) * a * i / (40.0 * z - a)));
      size_t next = 0;
      int32_t idle = 0;
      const auto flushIdle = [&] {
        if (idle > 0) AppendIdle(seq, idle, 0x7FFFFFFF);
        idle = 0;
      };
      for (int32_t grp = 0; grp < u; ++grp) {
        flushIdle();
        seq.push_back(m_mWord1);
        for (int32_t k = 0; k < h; ++k) {
          const uint32_t word = next < work.size() ? work[next++] : kIdle;
          if (word == kIdle) {
            ++idle;
          } else {
            flushIdle();
            seq.push_back(word);
          }
        }
      }
      flushIdle();
      slots = u * (h + 1);
      m_frameRate = slots > 0 ? static_cast<float>(i / (static_cast<double>(a) * slots / 4e7)) : 0.0f;
      CopyToScanRam(seq, kSeqWords);
      break;
    }
    case 5:
      seq.push_back(m_dWord);
      slots = 1;
      m_burst = 0;
      CopyToScanRam(seq, 1);
      break;
    case 7:
      slots = BuildBZivudid(in, i, d, r, a, l, seq);
      CopyToScanRam(seq, kSeqWords);
      break;
    case 8:
      slots = BuildBColour(in, il, d, e, a, l, wIdle, cw, seq);
      CopyToScanRam(seq, kSeqWords);
      break;
    default:
      slots = 0;
      break;
  }
  m_slots = slots;
  m_image.SetCtrlField(kWordSlots, 0, 12, static_cast<uint32_t>(slots - 1));
  m_image.SetCtrlField(kWordElements, 0, 16, PodGetElementCount() & ~1u);
  if (in.mode == 0 || in.mode == 16 || in.mode == 17 || in.mode == 9 || in.mode == 7 || in.mode == 8) m_image.SetFrameRate(m_frameRate);
  m_image.MarkDirty(1);
  return true;
}

int32_t HScanSequence::BuildBZivudid(const HScanSeqInput& in, int32_t i, int32_t d, int32_t r, int32_t a, int32_t l,
                                     std::vector<uint32_t>& seq) {
  // One Zivudid line's own time, in 40-MHz ticks.
  const auto ah = static_cast<int32_t>(std::floor(1000.0 / in.zivudidSubRateKHz * 40.0));
  int32_t j, period, burst, reps;
  if (l > a + 2 * ah) {
    // A long PRF period: B lines between single Zivudid lines.
    j = (l - 2 * ah) / a;
    period = (l - 2 * ah) / j;
    burst = 0;
    reps = 1;
    l = ah;
  } else {
    burst = 2 * (std::min(32, l > 0 ? 800000 / l : 32) / 2);
    const int32_t span = (burst - 1) * l;
    j = span / a;
    period = j > 0 ? span / j : 0;
    reps = 256;
  }
  m_burst = burst;
  m_periodA = period;
  m_periodL = l;
  m_image.SetCtrlField(1, 0, 19, static_cast<uint32_t>(period));
  m_image.SetCtrlField(2, 0, 19, static_cast<uint32_t>(l));
  if (j < 1) {
    seq.push_back(m_dWord);
    m_frameRate = 0.0f;
    return 1;
  }
  std::vector<uint32_t> work;
  for (int32_t g = 0; g < i; ++g) {
    for (int32_t k = 0; k < d; ++k) work.push_back(m_stagingA[static_cast<size_t>(kSeqStart + g * d + k)]);
    for (int32_t k = 0; k < r; ++k) work.push_back(kIdle);
  }
  const int32_t bursts = (static_cast<int32_t>(work.size()) + j - 1) / j;
  work.resize(static_cast<size_t>(bursts * j), kIdle);
  int32_t idle = 0;
  const auto flushIdle = [&] {
    if (idle > 0) AppendIdle(seq, idle, 0x7FFFFFFF);
    idle = 0;
  };
  for (int32_t b = 0; b < bursts; ++b) {
    for (int32_t k = 0; k < j; ++k) {
      const uint32_t word = work[static_cast<size_t>(b * j + k)];
      if (word == kIdle) {
        ++idle;
        continue;
      }
      flushIdle();
      seq.push_back(word);
    }
    flushIdle();
    seq.push_back(m_dWord + 48);
    seq.push_back(m_dWord + (static_cast<uint32_t>(reps - 1) << 24));
  }
  m_frameRate = static_cast<float>(i / ((static_cast<double>(period) * j + static_cast<double>(l) * (reps + 1)) *
                                        bursts / 4e7));
  return (reps + j + 1) * bursts;
}

int32_t HScanSequence::BuildBColour(const HScanSeqInput& in, int32_t il, int32_t d, int32_t e, int32_t a, int32_t l,
                                    int32_t wIdle, int32_t cwIdle, std::vector<uint32_t>& seq) {
  const float w = TargetFrameRate();
  // B idle slots that bring one B group to the target frame rate.
  int32_t f = static_cast<int32_t>(
      std::min(std::max(std::ceil(1e6 / std::trunc(w) * 40.0 / a - d), 1.0), 256.0));
  const int64_t tB = static_cast<int64_t>(f + d) * a;
  // What a fifteenth of a second leaves for the colour idle slots.
  const auto rest = static_cast<int64_t>(std::trunc(2666666.6666666665 - static_cast<double>(tB) -
                                                    static_cast<double>(e) * l));
  const int32_t g0 = (in.cExtra + 1 + (PodGetBScanCtrlByte(71) >> 6 & 1)) * in.cEnsemble;
  const int32_t cNullMin = std::max(16 * m_cNullBase, 1);
  int32_t h = std::max({static_cast<int32_t>(std::ceil(static_cast<double>(rest) / l)), cNullMin, g0});
  const int32_t groups = std::max(il, 2);
  int32_t total = (f + h + e + d) * groups;
  if (total > kWorkWords) {
    total = kWorkWords;
    h = kWorkWords / groups - f - e - d;
  }
  // Balance: time the colour idle slots hold beyond the B side's moves
  // to the B idle slots, as far as the table and the ensemble allow.
  int64_t x = std::min((static_cast<int64_t>(e + h) * l - tB) / 2, static_cast<int64_t>(h - g0) * l);
  if (a < l)
    x = std::min(x, static_cast<int64_t>(std::floor((kWorkWords - total) / (1.0 / a - 1.0 / l))));
  if (x > 0) {
    h -= static_cast<int32_t>(std::ceil(static_cast<double>(x) / l));
    f += static_cast<int32_t>(x / a);
  }
  for (int32_t j = 0; j < groups; ++j) {
    const size_t bFrom = static_cast<size_t>(kSeqStart + (j % il) * d);
    seq.insert(seq.end(), m_stagingA.begin() + static_cast<std::ptrdiff_t>(bFrom),
               m_stagingA.begin() + static_cast<std::ptrdiff_t>(bFrom) + d);
    if (f > 0) AppendIdle(seq, f, wIdle);
    const size_t cFrom = static_cast<size_t>(kSeqStart + (j % 2) * e);
    seq.insert(seq.end(), m_stagingB.begin() + static_cast<std::ptrdiff_t>(cFrom),
               m_stagingB.begin() + static_cast<std::ptrdiff_t>(cFrom) + e);
    if (h > 0) AppendIdle(seq, h, cwIdle);
  }
  m_frameRate = static_cast<float>(4e7 / (static_cast<double>(a) * (f + d) + static_cast<double>(l) * (e + h)));
  // (d + f + e + h) a group when all of it fits; a table cut to fit has
  // no colour idle slots below zero and plays no word past the scan RAM:
  // the length register gets the slots that are there.
  return SlotsIn(seq);
}

void HScanSequence::HandOver(int32_t first, int32_t count) const {
  if (first < 0 || count <= 0 || first + count > 3) return;
  const std::vector<uint32_t>* frames[3] = {&m_stagingA, &m_stagingB, &m_stagingC};
  std::vector<uint32_t> words;
  words.reserve(static_cast<size_t>(count) * kFrameWords);
  for (int32_t f = first; f < first + count; ++f) words.insert(words.end(), frames[f]->begin(), frames[f]->end());
  HMemSimIO::GetInstance().Store1DScanFrame(words.data(), words.size());
}

void HScanSequence::CalcFrameRate() {
  if (m_mode == 1) HandOver(0, m_frameCount);
  else if (m_mode == 9) HandOver(m_frameCount - m_mFrameCount, m_mFrameCount);
}

void HScanSequence::SetupScan(int32_t first, int32_t count) {
  switch (m_mode) {
    case 1:
    case 5:
      HandOver(first, count);
      break;
    case 9:
      HandOver(first + count - m_mFrameCount, m_mFrameCount);
      break;
    case 7:
    case 10:
      HandOver(first + count - 1, 1);
      break;
    default:
      break;
  }
}
