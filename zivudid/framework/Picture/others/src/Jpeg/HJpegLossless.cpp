#include "zivudid/framework/Picture/others/src/Jpeg/HJpegLossless.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace HJpegLossless {
namespace {

constexpr int32_t kMaxComponents = 4;
constexpr int32_t kLookBits = 9;
constexpr int32_t kFastBits = 11;

int32_t Category(int32_t diff) {
  uint32_t a = static_cast<uint32_t>(diff < 0 ? -diff : diff);
  int32_t n = 0;
  while (a) {
    ++n;
    a >>= 1;
  }
  return n;
}

// Prediction of a sample from its left (ra), upper (rb) and upper-left (rc)
// reconstructed neighbours by the predictor (selection value) 1 to 7.
inline int32_t PredictFrom(int32_t predictor, int32_t ra, int32_t rb, int32_t rc) {
  switch (predictor) {
    case 1: return ra;
    case 2: return rb;
    case 3: return rc;
    case 4: return ra + rb - rc;
    case 5: return ra + ((rb - rc) >> 1);
    case 6: return rb + ((ra - rc) >> 1);
    default: return (ra + rb) >> 1;
  }
}

// Prediction of the sample at (x, y) of a plane; the first line of a scan
// (or of a restart interval) uses the left neighbour and its first sample
// the middle of the range.
inline int32_t Predict(const uint16_t* plane, int32_t stride, int32_t x, int32_t y, bool firstLine, int32_t predictor,
                       int32_t initial) {
  if (firstLine) return x == 0 ? initial : plane[(y * stride + x - 1)];
  if (x == 0) return plane[(y - 1) * stride];
  return PredictFrom(predictor, plane[y * stride + x - 1], plane[(y - 1) * stride + x],
                     plane[(y - 1) * stride + x - 1]);
}

// --- Huffman tables ---

struct Table {
  std::array<uint8_t, 17> bits{};  // bits[l]: number of codes of length l
  std::vector<uint8_t> values;
  // Encoder side.
  std::array<uint16_t, 256> code{};
  std::array<uint8_t, 256> size{};
  // Decoder side: the limits of each code length, and for every value of
  // the next kLookBits bits the length and symbol of the code they start
  // with (length 0: a longer code, or none).
  std::array<int32_t, 18> maxcode{};
  std::array<int32_t, 17> mincode{};
  std::array<int32_t, 17> valptr{};
  std::array<uint8_t, 1 << kLookBits> lookLength{};
  std::array<uint8_t, 1 << kLookBits> lookSymbol{};
  // For every value of the next kFastBits bits that holds a whole code and
  // its extra bits: how many bits they take and the difference they code
  // (0 bits: decode the slow way).
  std::array<uint8_t, 1 << kFastBits> fastBits{};
  std::array<int16_t, 1 << kFastBits> fastDiff{};
  bool present = false;
};

// Fits a table to the symbol frequencies (the standard's procedure with the
// all-ones code reserved and lengths limited to 16).
void FitTable(const std::array<int64_t, 17>& frequency, Table& t) {
  int64_t freq[257] = {};
  for (int i = 0; i < 17; ++i) freq[i] = frequency[static_cast<size_t>(i)];
  freq[256] = 1;
  int codesize[257] = {};
  int others[257];
  std::fill(std::begin(others), std::end(others), -1);
  for (;;) {
    int c1 = -1, c2 = -1;
    int64_t v = INT64_MAX;
    for (int i = 0; i <= 256; ++i)
      if (freq[i] && freq[i] <= v) {
        v = freq[i];
        c1 = i;
      }
    v = INT64_MAX;
    for (int i = 0; i <= 256; ++i)
      if (freq[i] && freq[i] <= v && i != c1) {
        v = freq[i];
        c2 = i;
      }
    if (c2 < 0) break;
    freq[c1] += freq[c2];
    freq[c2] = 0;
    ++codesize[c1];
    while (others[c1] >= 0) {
      c1 = others[c1];
      ++codesize[c1];
    }
    others[c1] = c2;
    ++codesize[c2];
    while (others[c2] >= 0) {
      c2 = others[c2];
      ++codesize[c2];
    }
  }
  int bits[33] = {};
  for (int i = 0; i <= 256; ++i)
    if (codesize[i]) bits[std::min(codesize[i], 32)]++;
  for (int i = 32; i > 16; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) --j;
      bits[i] -= 2;
      bits[i - 1]++;
      bits[j + 1] += 2;
      bits[j]--;
    }
  }
  int i = 16;
  while (bits[i] == 0) --i;
  bits[i]--;  // the reserved code
  t.bits.fill(0);
  for (int l = 1; l <= 16; ++l) t.bits[static_cast<size_t>(l)] = static_cast<uint8_t>(bits[l]);
  t.values.clear();
  for (int l = 1; l <= 32; ++l)
    for (int s = 0; s < 256; ++s)
      if (codesize[s] == l) t.values.push_back(static_cast<uint8_t>(s));
}

// Code words from the lengths (encoder) and the decoding limits (decoder);
// false for a table whose lengths overfill the code space.
bool BuildTable(Table& t) {
  int32_t code = 0;
  size_t k = 0;
  for (int l = 1; l <= 16; ++l) {
    t.valptr[static_cast<size_t>(l)] = static_cast<int32_t>(k);
    t.mincode[static_cast<size_t>(l)] = code;
    for (int n = 0; n < t.bits[static_cast<size_t>(l)]; ++n) {
      if (k >= t.values.size()) return false;
      uint8_t s = t.values[k++];
      t.code[s] = static_cast<uint16_t>(code);
      t.size[s] = static_cast<uint8_t>(l);
      ++code;
    }
    if (code > (1 << l)) return false;
    t.maxcode[static_cast<size_t>(l)] = t.bits[static_cast<size_t>(l)] ? code - 1 : -1;
    code <<= 1;
  }
  t.maxcode[17] = INT32_MAX;
  t.lookLength.fill(0);
  t.fastBits.fill(0);
  for (int l = 1; l <= kLookBits || l <= kFastBits; ++l) {
    if (l > 16) break;
    const int32_t first = t.mincode[static_cast<size_t>(l)], last = t.maxcode[static_cast<size_t>(l)];
    for (int32_t c = first; last >= 0 && c <= last; ++c) {
      const uint8_t symbol = t.values[static_cast<size_t>(t.valptr[static_cast<size_t>(l)] + c - first)];
      if (l <= kLookBits) {
        const int32_t shift = kLookBits - l;
        for (int32_t k = c << shift; k < (c + 1) << shift; ++k) {
          t.lookLength[static_cast<size_t>(k)] = static_cast<uint8_t>(l);
          t.lookSymbol[static_cast<size_t>(k)] = symbol;
        }
      }
      // Differences of 1 to 15 bits whose code and extra bits fit together.
      const int32_t extra = symbol;
      if (extra > 15 || l + extra > kFastBits) continue;
      const int32_t shift = kFastBits - l - extra;
      for (int32_t v = 0; v < (1 << extra); ++v) {
        const int32_t diff = extra == 0 ? 0 : v < (1 << (extra - 1)) ? v - (1 << extra) + 1 : v;
        const int32_t at = ((c << extra) | v) << shift;
        for (int32_t k = at; k < at + (1 << shift); ++k) {
          t.fastBits[static_cast<size_t>(k)] = static_cast<uint8_t>(l + extra);
          t.fastDiff[static_cast<size_t>(k)] = static_cast<int16_t>(diff);
        }
      }
    }
  }
  t.present = true;
  return true;
}

// --- encoder ---

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
  void Put(uint32_t value, int32_t count) {
    for (int32_t i = count - 1; i >= 0; --i) {
      m_acc = static_cast<uint8_t>((m_acc << 1) | ((value >> i) & 1));
      if (++m_count == 8) Emit();
    }
  }
  void Flush() {
    while (m_count != 0) {
      m_acc = static_cast<uint8_t>((m_acc << 1) | 1);
      if (++m_count == 8) Emit();
    }
  }

 private:
  void Emit() {
    m_out.push_back(m_acc);
    if (m_acc == 0xFF) m_out.push_back(0);
    m_acc = 0;
    m_count = 0;
  }
  std::vector<uint8_t>& m_out;
  uint8_t m_acc = 0;
  int32_t m_count = 0;
};

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

int32_t Wrap(int32_t diff) {
  // Differences are taken modulo 2^16 and read as signed.
  diff &= 0xFFFF;
  return diff >= 0x8000 ? diff - 0x10000 : diff;
}

}  // namespace

bool Encode8(const uint8_t* pixels, int32_t width, int32_t height, int32_t components, int32_t predictor,
             int32_t pointTransform, std::vector<uint8_t>& out) {
  out.clear();
  if (!pixels || width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  if (components < 1 || components > kMaxComponents || predictor < 1 || predictor > 7) return false;
  if (pointTransform < 0 || pointTransform > 7) return false;
  const int64_t count = static_cast<int64_t>(width) * height;
  const int32_t initial = 1 << (8 - pointTransform - 1);

  // Differences of every sample, in scan order, and the frequencies per component.
  std::vector<uint16_t> plane(static_cast<size_t>(count));
  std::vector<int32_t> diffs(static_cast<size_t>(count * components));
  std::vector<std::array<int64_t, 17>> freq(static_cast<size_t>(components));
  for (auto& f : freq) f.fill(0);
  for (int32_t c = 0; c < components; ++c) {
    for (int64_t i = 0; i < count; ++i) plane[static_cast<size_t>(i)] = static_cast<uint16_t>(pixels[i * components + c] >> pointTransform);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        int32_t px = Predict(plane.data(), width, x, y, y == 0, predictor, initial);
        int32_t d = Wrap(plane[static_cast<size_t>(y) * width + x] - px);
        diffs[static_cast<size_t>((static_cast<int64_t>(y) * width + x) * components + c)] = d;
        freq[static_cast<size_t>(c)][static_cast<size_t>(d == -32768 ? 16 : Category(d))]++;
      }
  }
  std::vector<Table> tables(static_cast<size_t>(components));
  for (int32_t c = 0; c < components; ++c) {
    FitTable(freq[static_cast<size_t>(c)], tables[static_cast<size_t>(c)]);
    if (!BuildTable(tables[static_cast<size_t>(c)])) return false;
  }

  out.reserve(static_cast<size_t>(count * components / 2 + 1024));
  PutWord(out, 0xFFD8);
  PutWord(out, 0xFFC3);
  PutWord(out, static_cast<uint32_t>(8 + 3 * components));
  out.push_back(8);
  PutWord(out, static_cast<uint32_t>(height));
  PutWord(out, static_cast<uint32_t>(width));
  out.push_back(static_cast<uint8_t>(components));
  for (int32_t c = 0; c < components; ++c) {
    out.push_back(static_cast<uint8_t>(c + 1));
    out.push_back(0x11);
    out.push_back(0);
  }
  PutWord(out, 0xFFC4);
  size_t lengthAt = out.size();
  PutWord(out, 0);
  for (int32_t c = 0; c < components; ++c) {
    const Table& t = tables[static_cast<size_t>(c)];
    out.push_back(static_cast<uint8_t>(c));  // class 0, destination c
    for (int l = 1; l <= 16; ++l) out.push_back(t.bits[static_cast<size_t>(l)]);
    out.insert(out.end(), t.values.begin(), t.values.end());
  }
  size_t dhtLength = out.size() - lengthAt;
  out[lengthAt] = static_cast<uint8_t>(dhtLength >> 8);
  out[lengthAt + 1] = static_cast<uint8_t>(dhtLength & 0xFF);
  PutWord(out, 0xFFDA);
  PutWord(out, static_cast<uint32_t>(6 + 2 * components));
  out.push_back(static_cast<uint8_t>(components));
  for (int32_t c = 0; c < components; ++c) {
    out.push_back(static_cast<uint8_t>(c + 1));
    out.push_back(static_cast<uint8_t>(c << 4));
  }
  out.push_back(static_cast<uint8_t>(predictor));
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(pointTransform));

  BitWriter bw(out);
  for (int64_t i = 0; i < count * components; ++i) {
    const Table& t = tables[static_cast<size_t>(i % components)];
    int32_t d = diffs[static_cast<size_t>(i)];
    int32_t s = d == -32768 ? 16 : Category(d);
    bw.Put(t.code[static_cast<size_t>(s)], t.size[static_cast<size_t>(s)]);
    if (s > 0 && s < 16) {
      uint32_t extra = static_cast<uint32_t>(d < 0 ? d - 1 : d) & ((1u << s) - 1);
      bw.Put(extra, s);
    }
  }
  bw.Flush();
  PutWord(out, 0xFFD9);
  return true;
}

// --- decoder ---

namespace {

// The entropy-coded bits of a scan, kept up to 64 at a time in one word.
// Bytes are taken until the marker that ends the data (or the buffer's end);
// past them the word reads as zeros, and a symbol that needed those fails the
// decode, as the data were truncated.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t length, size_t pos) : m_data(data), m_length(length), m_pos(pos) {}

  // The next 16 bits, high bit first.
  uint32_t Peek16() {
    if (m_count < 16) Fill();
    return static_cast<uint32_t>(m_acc >> 48);
  }
  // At least 32 bits at hand (or all the data has): enough for any code
  // with its extra bits.
  void Ensure32() {
    if (m_count < 32) Fill();
  }
  // The next n bits after Ensure32.
  uint32_t Look(int32_t n) const { return static_cast<uint32_t>(m_acc >> (64 - n)); }
  // Drops n bits (at most 16); false when they ran past the data.
  bool Skip(int32_t n) {
    m_acc <<= n;
    m_count -= n;
    return m_count >= 0;
  }
  // n bits (1..16) as a number; -1 past the data.
  int32_t Bits(int32_t n) {
    if (m_count < n) Fill();
    int32_t v = static_cast<int32_t>(m_acc >> (64 - n));
    return Skip(n) ? v : -1;
  }
  // Drops the rest of the byte and expects a restart marker. A whole byte
  // of data not yet used before it is a fault of the stream.
  bool Restart(int32_t expected) {
    if (m_count >= 8) return false;
    m_acc = 0;
    m_count = 0;
    m_marker = false;
    while (m_pos < m_length && m_data[m_pos] == 0xFF && m_pos + 1 < m_length && m_data[m_pos + 1] == 0xFF) ++m_pos;
    if (m_pos + 1 >= m_length || m_data[m_pos] != 0xFF || m_data[m_pos + 1] != 0xD0 + expected) return false;
    m_pos += 2;
    return true;
  }
  // The position of the marker that ended the scan.
  size_t End() {
    while (m_pos < m_length && !(m_data[m_pos] == 0xFF && m_pos + 1 < m_length && m_data[m_pos + 1] != 0)) ++m_pos;
    return m_pos;
  }

 private:
  void Fill() {
    if (m_count < 0) return;  // the data already ran out
    // As many whole bytes as the word takes, at once, while none of them is
    // 0xFF (no stuffing, no marker), which is nearly always.
    if (m_pos + 8 <= m_length) {
      const int32_t k = (64 - m_count) >> 3;
      uint64_t w;
      std::memcpy(&w, m_data + m_pos, 8);
      // A byte of 0xFF is a zero byte of ~w; only the first k bytes count.
      const uint64_t inv = ~w, mask = k == 8 ? ~0ull : (1ull << (8 * k)) - 1;
      if ((((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) & mask) == 0) {
        const uint64_t be = __builtin_bswap64(w);
        m_acc |= (be >> (64 - 8 * k)) << (64 - 8 * k - m_count);
        m_count += 8 * k;
        m_pos += static_cast<size_t>(k);
        return;
      }
    }
    while (m_count <= 56 && !m_marker && m_pos < m_length) {
      uint8_t b = m_data[m_pos];
      if (b == 0xFF) {
        if (m_pos + 1 >= m_length || m_data[m_pos + 1] != 0) {
          m_marker = true;
          break;
        }
        m_pos += 2;
      } else {
        ++m_pos;
      }
      m_acc |= static_cast<uint64_t>(b) << (56 - m_count);
      m_count += 8;
    }
  }

  const uint8_t* m_data;
  size_t m_length;
  size_t m_pos;
  uint64_t m_acc = 0;   // the next bits, from the top; zeros below the count
  int32_t m_count = 0;  // how many of them came from the data
  bool m_marker = false;
};

int32_t DecodeSymbol(BitReader& br, const Table& t) {
  const uint32_t look = br.Peek16();
  const size_t k = look >> (16 - kLookBits);
  if (int32_t l = t.lookLength[k]) return br.Skip(l) ? t.lookSymbol[k] : -1;
  for (int l = kLookBits + 1; l <= 16; ++l) {
    const int32_t code = static_cast<int32_t>(look >> (16 - l));
    if (t.maxcode[static_cast<size_t>(l)] >= 0 && code <= t.maxcode[static_cast<size_t>(l)] &&
        code >= t.mincode[static_cast<size_t>(l)]) {
      size_t idx = static_cast<size_t>(t.valptr[static_cast<size_t>(l)] + code - t.mincode[static_cast<size_t>(l)]);
      if (idx >= t.values.size() || !br.Skip(l)) return -1;
      return t.values[idx];
    }
  }
  return -1;
}

struct FrameComponent {
  int32_t id = 0;
  bool decoded = false;
};

uint32_t Word(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// The difference coded by a symbol (its extra bits read); INT32_MIN when the
// data end or the symbol is not one of the process.
inline int32_t Difference(BitReader& br, const Table& t) {
  int32_t s = DecodeSymbol(br, t);
  if (s <= 0) return s == 0 ? 0 : INT32_MIN;
  if (s >= 16) return s == 16 ? 32768 : INT32_MIN;
  int32_t v = br.Bits(s);
  if (v < 0) return INT32_MIN;
  return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
}

// One scan's samples: each predicted from the row above and the sample to
// its left of the same component (kept as 16-bit values, the process's
// arithmetic being modulo 2^16) and written straight into the interleaved
// 8-bit output, shifted back up by the point transform.
struct Scan {
  BitReader* br;
  const Table* tables[kMaxComponents];
  int32_t comps[kMaxComponents];  // the frame's index of each scan component
  int32_t count;                  // components in the scan
  int32_t width, height, components;
  int32_t pointTransform, initial, restartInterval;
  uint8_t* out;
};

// The next difference, through the table of whole codes with their extra
// bits where it holds them; INT32_MIN at the end of the data or for a
// symbol the process does not have.
inline int32_t NextDifference(BitReader& br, const Table& t) {
  br.Ensure32();
  const uint32_t k = br.Look(kFastBits);
  if (const int32_t bits = t.fastBits[k]) return br.Skip(bits) ? t.fastDiff[k] : INT32_MIN;
  return Difference(br, t);
}

// Predictor 0 stands for the first line of a scan or of a restart interval,
// which predicts from the left alone.
template <int Predictor, int Count>
bool DecodeRow(const Scan& sc, uint16_t* const* above, uint16_t* const* here, uint8_t* line, int32_t x0) {
  BitReader& br = *sc.br;
  const int32_t stride = sc.components, pt = sc.pointTransform, w = sc.width;
  for (int32_t x = x0; x < w; ++x) {
    for (int32_t i = 0; i < Count; ++i) {
      const int32_t diff = NextDifference(br, *sc.tables[i]);
      if (diff == INT32_MIN) return false;
      const int32_t ra = here[i][x - 1];
      const int32_t px = Predictor == 0 ? ra : PredictFrom(Predictor, ra, above[i][x], above[i][x - 1]);
      const uint16_t v = static_cast<uint16_t>(px + diff);
      here[i][x] = v;
      line[static_cast<size_t>(x) * stride + sc.comps[i]] = static_cast<uint8_t>(v << pt);
    }
  }
  return true;
}

template <int Predictor, int Count>
bool DecodeScan(const Scan& sc) {
  const int32_t w = sc.width;
  // Two rows per scan component, the row above and this one.
  std::vector<uint16_t> rows(static_cast<size_t>(w) * 2 * Count);
  uint16_t* above[Count];
  uint16_t* here[Count];
  for (int32_t i = 0; i < Count; ++i) {
    above[i] = rows.data() + static_cast<size_t>(w) * 2 * static_cast<size_t>(i);
    here[i] = above[i] + w;
  }
  BitReader& br = *sc.br;
  const int32_t stride = sc.components;
  const int64_t ri = sc.restartInterval;
  int32_t nextRestart = 0;
  bool firstLine = true;
  for (int32_t y = 0; y < sc.height; ++y) {
    // One sample per component is one unit of a restart interval here, and
    // the intervals span whole lines in this process: a restart at a line's
    // start begins a first line again; one inside a line is a fault.
    const int64_t start = static_cast<int64_t>(y) * w;
    if (ri > 0) {
      if (start > 0 && start % ri == 0) {
        if (!br.Restart(nextRestart)) return false;
        nextRestart = (nextRestart + 1) & 7;
        firstLine = true;
      }
      if ((start / ri + 1) * ri < start + w) return false;
    }
    uint8_t* line = sc.out + static_cast<size_t>(start) * static_cast<size_t>(stride);
    // The line's first sample: the middle of the range on a first line, else
    // the one above.
    for (int32_t i = 0; i < Count; ++i) {
      const int32_t diff = NextDifference(br, *sc.tables[i]);
      if (diff == INT32_MIN) return false;
      const int32_t px = firstLine ? sc.initial : above[i][0];
      const uint16_t v = static_cast<uint16_t>(px + diff);
      here[i][0] = v;
      line[sc.comps[i]] = static_cast<uint8_t>(v << sc.pointTransform);
    }
    if (!(firstLine ? DecodeRow<0, Count>(sc, above, here, line, 1) : DecodeRow<Predictor, Count>(sc, above, here, line, 1)))
      return false;
    firstLine = false;
    for (int32_t i = 0; i < Count; ++i) std::swap(above[i], here[i]);
  }
  return true;
}

template <int Count>
bool DecodeScanOf(int32_t predictor, const Scan& sc) {
  switch (predictor) {
    case 1: return DecodeScan<1, Count>(sc);
    case 2: return DecodeScan<2, Count>(sc);
    case 3: return DecodeScan<3, Count>(sc);
    case 4: return DecodeScan<4, Count>(sc);
    case 5: return DecodeScan<5, Count>(sc);
    case 6: return DecodeScan<6, Count>(sc);
    default: return DecodeScan<7, Count>(sc);
  }
}

bool DecodeScanWith(int32_t predictor, const Scan& sc) {
  switch (sc.count) {
    case 1: return DecodeScanOf<1>(predictor, sc);
    case 2: return DecodeScanOf<2>(predictor, sc);
    case 3: return DecodeScanOf<3>(predictor, sc);
    default: return DecodeScanOf<4>(predictor, sc);
  }
}

}  // namespace

bool IsLossless(const uint8_t* data, size_t length) {
  if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t pos = 2;
  while (pos + 4 <= length) {
    if (data[pos] != 0xFF) return false;
    uint8_t m = data[pos + 1];
    if (m == 0xFF) {
      ++pos;
      continue;
    }
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return m == 0xC3;
    if (m == 0xD8 || m == 0xD9 || m == 0xDA) return false;
    pos += 2 + Word(data + pos + 2);
  }
  return false;
}

bool Decode(const uint8_t* data, size_t length, Image& image, const Limits& limits) {
  image = Image();
  if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  Table tables[4];
  FrameComponent comps[kMaxComponents];
  bool haveFrame = false;
  int32_t restartInterval = 0;
  size_t pos = 2;
  for (;;) {
    if (pos + 2 > length) return false;
    if (data[pos] != 0xFF) return false;
    uint8_t m = data[pos + 1];
    if (m == 0xFF) {
      ++pos;
      continue;
    }
    pos += 2;
    if (m == 0xD9) break;
    if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;
    if (pos + 2 > length) return false;
    size_t segLength = Word(data + pos);
    if (segLength < 2 || pos + segLength > length) return false;
    const uint8_t* seg = data + pos + 2;
    size_t n = segLength - 2;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      if (m != 0xC3 || haveFrame || n < 6) return false;
      image.precision = seg[0];
      image.height = static_cast<int32_t>(Word(seg + 1));
      image.width = static_cast<int32_t>(Word(seg + 3));
      image.components = seg[5];
      if (image.precision < 2 || image.precision > 8 || image.width == 0 || image.height == 0) return false;
      if (image.components < 1 || image.components > kMaxComponents || n < 6 + 3 * static_cast<size_t>(image.components))
        return false;
      // The size is settled here, before anything is allocated for it: the
      // caller's size when it names one, its limit, and what the data can
      // hold (every sample takes at least one bit).
      const int64_t pixels = static_cast<int64_t>(image.width) * image.height;
      const int64_t samples = pixels * image.components;
      if ((limits.width > 0 && image.width != limits.width) || (limits.height > 0 && image.height != limits.height))
        return false;
      if (pixels > limits.maxPixels || samples > kMaxSamples || samples > 8 * static_cast<int64_t>(length))
        return false;
      for (int32_t c = 0; c < image.components; ++c) {
        comps[c].id = seg[6 + 3 * c];
        // Every component at full resolution: equal sampling factors only.
        if (seg[6 + 3 * c + 1] != seg[7]) return false;
        for (int32_t k = 0; k < c; ++k)
          if (comps[k].id == comps[c].id) return false;
      }
      haveFrame = true;
    } else if (m == 0xC4) {
      size_t p = 0;
      while (p < n) {
        if (p + 17 > n) return false;
        int32_t th = seg[p] & 0x0F;
        if (th > 3 || (seg[p] >> 4) > 1) return false;
        Table& t = tables[th];
        t = Table();
        size_t total = 0;
        for (int l = 1; l <= 16; ++l) {
          t.bits[static_cast<size_t>(l)] = seg[p + static_cast<size_t>(l)];
          total += seg[p + static_cast<size_t>(l)];
        }
        p += 17;
        if (total > 256 || p + total > n) return false;
        t.values.assign(seg + p, seg + p + total);
        p += total;
        if (!BuildTable(t)) return false;
      }
    } else if (m == 0xDD) {
      if (n < 2) return false;
      restartInterval = static_cast<int32_t>(Word(seg));
    } else if (m == 0xE0) {
      if (n >= 5 && std::memcmp(seg, "JFIF\0", 5) == 0) image.jfif = true;
    } else if (m == 0xEE) {
      if (n >= 12 && std::memcmp(seg, "Adobe", 5) == 0) image.adobeTransform = seg[11];
    } else if (m == 0xDA) {
      if (!haveFrame || n < 1) return false;
      int32_t ns = seg[0];
      if (ns < 1 || ns > image.components || n < 4 + 2 * static_cast<size_t>(ns)) return false;
      Scan sc{};
      for (int32_t i = 0; i < ns; ++i) {
        int32_t id = seg[1 + 2 * i];
        int32_t idx = -1;
        for (int32_t c = 0; c < image.components; ++c)
          if (comps[c].id == id) idx = c;
        if (idx < 0) return false;
        for (int32_t k = 0; k < i; ++k)
          if (sc.comps[k] == idx) return false;
        int32_t td = seg[2 + 2 * i] >> 4;
        if (td > 3 || !tables[td].present) return false;
        sc.comps[i] = idx;
        sc.tables[i] = &tables[td];
      }
      int32_t predictor = seg[1 + 2 * ns];
      int32_t pt = seg[3 + 2 * ns] & 0x0F;
      if (predictor < 1 || predictor > 7 || pt >= image.precision) return false;
      if (!image.samples) {
        image.samples.reset(new (std::nothrow) uint8_t[image.SampleCount()]);
        if (!image.samples) return false;
      }
      BitReader br(data, length, pos + segLength);
      sc.br = &br;
      sc.count = ns;
      sc.width = image.width;
      sc.height = image.height;
      sc.components = image.components;
      sc.pointTransform = pt;
      sc.initial = 1 << (image.precision - pt - 1);
      sc.restartInterval = restartInterval;
      sc.out = image.samples.get();
      if (!DecodeScanWith(predictor, sc)) return false;
      for (int32_t i = 0; i < ns; ++i) comps[sc.comps[i]].decoded = true;
      pos = br.End();
      continue;
    }
    pos += segLength;
  }
  if (!haveFrame || !image.samples) return false;
  for (int32_t c = 0; c < image.components; ++c)
    if (!comps[c].decoded) return false;
  return true;
}

}  // namespace HJpegLossless
