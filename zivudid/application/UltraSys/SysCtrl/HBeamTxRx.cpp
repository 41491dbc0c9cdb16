/*
 * Fills the beam tables of the front end image: line origins, centres and directions in the scan
 * RAM, line secants, scan region rows and packed channel delays. The B, colour and Zivudid
 * calculations share one path: MakeArray checks the set-up and converts it for the kernels, TxLine
 * and RxLine place the lines, LineDelays works from the transmit lines, and a single quantisation
 * goes both to the control words and into PackLines. CalcBScanRange must settle the line range
 * before CalcBTxRxPara can use it. CalcColourTiming stands apart and writes control words alone.
 * Results live in the image, whose changed blocks are marked dirty after writing.
 */
#include "zivudid/application/UltraSys/SysCtrl/HBeamTxRx.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

using FeKernel::kClockUs;

// Scan RAM byte addresses of the line tables; each sub-frame or the colour
// and Zivudid set has 256 lines from its slot base.
constexpr uint32_t kTxOrigin = 0x0000, kTxCentre = 0x1000, kRxOrigin = 0x2000, kRxCentre = 0x3000,
                   kTxDirection = 0x4000, kRxDirection = 0x5000;
// A slot is 256 lines of 4 bytes, 0x400, so sub-frames 0 to 2 start at 0x000, 0x400 and 0x800 and
// this is the fourth and last slot before the next table. Colour and Zivudid lines share it, and
// the later write wins.
constexpr uint32_t kColourSlots = 0xC00;
constexpr int32_t kTableLines = 256;
constexpr int32_t kMaxElements = 256;
constexpr int32_t kMaxChannels = 64;
// Delay RAM: 120 words a channel for B (three sub-frames of 128 lines), 40
// a channel for colour or PW behind them.
constexpr int32_t kBDelayWordsPerChannel = 120;
// 128 lines at 5 words per 16 channels make 40 words a channel, and three such sets make B's 120.
// With 64 channels B takes words 0 to 7679 and this area the next 2560.
constexpr int32_t kCDelayWordsPerChannel = 40;
constexpr int32_t kDelayLines = 128;
constexpr int32_t kDelayBlock = 30, kAperBlock = 21, kSteerBlock = 31;
// A geometry value as a table word: a point the array cannot reach (a
// NaN, or beyond any word) is written as 0, never converted undefined.
int64_t Fixed(float x) { return std::isfinite(x) && std::fabs(x) < 2e9f ? BeamRoundF(x) : 0; }
// The masks keep a negative low half from spilling into the high one: Pair(-1, 2) is 0x0002FFFF.
uint32_t Pair(int64_t lo, int64_t hi) {
  return (static_cast<uint32_t>(lo) & 0xFFFFu) | (static_cast<uint32_t>(hi) & 0xFFFFu) << 16;
}
void PutRam(HFeRegImage& image, uint32_t table, uint32_t base, int32_t k, uint32_t word) {
  image.ScanRam()[(table + base) / 4 + static_cast<uint32_t>(k)] = word;
}

// The array as the kernels take it.
struct Array {
  // As in HBTimingInput: 0 linear, 1 convex, 2 phased.
  int32_t kind;
  int16_t c;  // m/s
  int16_t n;
  float pitch, radius;
  int32_t tx;  // M
  int32_t channels;
  int32_t channelKind;
  // Filled for the first n elements; LineDelays lends this array to the kernel by pointer.
  uint32_t positions[kMaxElements];
};

// False for an array the kernels cannot place lines on.
bool MakeArray(const HBTimingInput& geo, const HBeamChannels& rx, Array& a) {
  const float c = geo.soundMmPerUs * 1000.0f;
  // The speed has to fit the int16_t below. The negated comparisons also turn away a NaN, which
  // would pass a plain "<= 0" test.
  if (!(c >= 1.0f && c < 32768.0f) || geo.elements <= 0 || geo.elements > kMaxElements || !(geo.pitchMm > 0) ||
      (geo.geometry == 1 && !(geo.radiusMm > 0)))
    return false;
  a.kind = geo.geometry;
  a.c = static_cast<int16_t>(BeamRoundF(c));
  a.n = static_cast<int16_t>(geo.elements);
  a.pitch = geo.pitchMm;
  a.radius = geo.radiusMm;
  a.tx = geo.txElements;
  // Rounded down to whole groups of 16, the unit PackGroup writes: 40 channels become 32, and
  // anything under 16 becomes 16.
  a.channels = std::clamp(rx.channels / 16 * 16, 16, kMaxChannels);
  // The channel maps of 16, 32 and 64 channels.
  a.channelKind = a.channels <= 16 ? 0 : (a.channels <= 32 ? 16 : 32);
  float xz[2 * kMaxElements] = {};
  FeKernel::CalcElementPositions(a.kind, a.n, a.pitch, a.radius, a.c, xz);
  for (int32_t i = 0; i < a.n; ++i)
    a.positions[i] = FeKernel::ElementPositionWord(xz[2 * i], xz[2 * i + 1]);
  return true;
}

// One line's channel delays (160-MHz ticks) from its transmit geometry,
// focused at the fixed receive focus.
void LineDelays(const Array& a, const FeKernel::HLineGeometry& g, float steer, float focusMm, float* delays) {
  // A line the geometry cannot place has no element to focus from.
  if (!std::isfinite(g.centre) || !std::isfinite(g.x) || !std::isfinite(g.z)) {
    // Zeros rather than an early return alone, because the caller quantises and packs these values
    // whatever happens here.
    std::fill(delays, delays + a.channels, 0.0f);
    return;
  }
  // Millimetres sound travels in one kClockUs. It turns the ceiling below from a length into ticks
  // and is the smallest focus step, so a focusMm of 0 still gives a positive one.
  const float u = (static_cast<float>(a.c) / 1000.0f) * kClockUs;
  FeKernel::HChannelDelayInput in{};
  in.aperture = a.channels;
  in.T = kClockUs;
  in.c = a.c;
  in.elements = a.n;
  in.direction[0] = g.direction[0];
  in.direction[1] = g.direction[1];
  in.x = g.x;
  in.z = g.z;
  in.centre = g.centre;
  in.positions = a.positions;
  in.positionCount = a.n;
  // Without a transmit aperture the channel count is the limit.
  in.apertureLimit = a.tx > 0 ? a.tx : a.channels;
  // Focus index 128 puts the focus one focus step along the line.
  in.focusStep = std::max(focusMm, u);
  in.focusIndex = 128;
  in.steer = steer;
  // Longer than any path difference inside the aperture: no delay is cut.
  in.ceiling = static_cast<float>(a.channels) * a.pitch / u;
  in.channelKind = a.channelKind;
  uint32_t mask[4];
  // A refused line gets zero delays, so the set keeps its size and the lines after it their
  // places.
  if (!FeKernel::CalcChannelDelays(in, delays, mask)) std::fill(delays, delays + a.channels, 0.0f);
  // A channel the geometry cannot place gets no delay.
  std::replace_if(delays, delays + a.channels, [](float d) { return !std::isfinite(d); }, 0.0f);
}

// Five words of packed delays for 16 channels from delays[0..15].
void PackGroup(uint32_t* at, const float* delays, const HDelayQuant& q, int32_t header) {
  // 16 delays of 9 bits are 144 bits; the 20 bytes hold 160, which leaves 16 for the header. The
  // bytes are then joined lowest first into five words.
  int32_t values[16], bytes[20];
  for (int32_t i = 0; i < 16; ++i) values[i] = QuantisedDelay(delays[i], q);
  FeKernel::PackNineBitWords(header, values, bytes);
  for (int32_t m = 0; m < 5; ++m)
    at[m] = static_cast<uint32_t>(bytes[4 * m] & 0xFF) | static_cast<uint32_t>(bytes[4 * m + 1] & 0xFF) << 8 |
            static_cast<uint32_t>(bytes[4 * m + 2] & 0xFF) << 16 | static_cast<uint32_t>(bytes[4 * m + 3] & 0xFF) << 24;
}

// Packs lines of delays (channels each) into block 30 from word `from`,
// `channels * 5 / 16` words a line, within `room` words.
void PackLines(HFeRegImage& image, const std::vector<float>& delays, int32_t lines, int32_t channels, int32_t from,
               int32_t room, const HDelayQuant& q, int32_t header) {
  uint32_t* block = image.GetBlock(kDelayBlock).source;
  const int32_t perLine = channels * 5 / 16;
  // A line that would not fit whole into the room is dropped, so one area cannot run into the
  // next. Words behind the last packed line keep their old content.
  for (int32_t k = 0; k < lines && (k + 1) * perLine <= room; ++k)
    for (int32_t g = 0; g < channels / 16; ++g)
      PackGroup(block + from + k * perLine + 5 * g, &delays[static_cast<size_t>(k * channels + 16 * g)], q, header);
}

// Writes the three words of a transmit line.
void PutTxLine(HFeRegImage& image, uint32_t base, int32_t k, const FeKernel::HLineGeometry& g) {
  PutRam(image, kTxOrigin, base, k, Pair(Fixed(g.x), Fixed(g.z)));
  // Centres carry 5 fraction bits: element 63.5 is written as 2032.
  PutRam(image, kTxCentre, base, k, Pair(Fixed(g.centre * 32.0f), Fixed(g.centre2 * 32.0f)));
  PutRam(image, kTxDirection, base, k, Pair(g.direction[0], g.direction[1]));
}
// ... and of a receive line; B keeps 12 bits of its centre.
void PutRxLine(HFeRegImage& image, uint32_t base, int32_t k, const FeKernel::HLineGeometry& g, bool b) {
  PutRam(image, kRxOrigin, base, k, Pair(Fixed(g.x), Fixed(g.z)));
  // Scaled as for transmit, so five of B's 12 bits are fraction. The colour and Zivudid lines keep
  // 16 bits.
  const int64_t centre = Fixed(g.centre * 32.0f);
  PutRam(image, kRxCentre, base, k, Pair(b ? centre & 0xFFF : centre, Fixed(g.path)));
  PutRam(image, kRxDirection, base, k, Pair(g.direction[0], g.direction[1]));
}

FeKernel::HLineGeometry TxLine(const Array& a, int32_t line, int32_t angled, float spacing, float apex, float offset,
                               float steer) {
  // The steering angle is negated here and in RxLine, so callers pass it as set up; for LineDelays
  // they negate it themselves. An array with no radius passes the apex in its place.
  return FeKernel::CalcLineGeometry(kClockUs, a.c, a.kind, a.n, line, a.pitch, a.radius > 0 ? a.radius : apex, angled,
                                    spacing, a.radius, apex, -steer, offset);
}
FeKernel::HLineGeometry RxLine(FeKernel::HHalfLine which, const Array& a, int32_t line, int32_t angled, float spacing,
                               float apex, float offset, float steer, int32_t decimation) {
  // The kernel takes the decimation as a float, held to at least 1 for a set-up that left it at 0.
  return FeKernel::CalcHalfLineGeometry(which, static_cast<float>(std::max(decimation, 1)), kClockUs, a.c, a.kind,
                                        a.n, line, a.pitch, a.radius > 0 ? a.radius : apex, angled, spacing, a.radius,
                                        apex, -steer, offset, 0);
}

}  // namespace

bool CalcBScanRange(HFeRegImage& image, const HBBeamInput& in, HBBeamResult* out) {
  // The timing words do not depend on the lines: they are made even when
  // there are no lines to make tables for.
  if (in.lineStep <= 0 || in.lineLast < in.lineFirst) {
    // The return value tells about the tables only: false here still leaves new timing words in
    // the image.
    CalcBTxTiming(image, in.geo);
    return false;
  }
  // The receive multiple is a byte of the front end's; more would wrap.
  const int32_t k = std::clamp(in.recvMultiple, 1, 255);
  HBBeamResult r;
  FeKernel::AdjustBScanRange(in.lineFirst, in.lineLast, static_cast<uint8_t>(k), in.lineStep, r.scanStart, r.scanEnd);
  r.dispFirst = static_cast<int16_t>(r.scanStart - (k >> 1));
  r.dispLast = std::min(r.dispFirst + 255, r.scanEnd + (k >> 1) - 1);
  PutCtrl(image, 0x8018, 13, in.scanRange[0]);
  // Reads the scan and display range from r and adds the line count and the quantisation to it. If
  // it fails, the timing below is still written and the caller still gets the range.
  const bool ok = CalcBTxRxPara(image, in, r);
  CalcBTxTiming(image, in.geo);
  if (out) *out = r;
  return ok;
}

bool CalcBTxRxPara(HFeRegImage& image, const HBBeamInput& in, HBBeamResult& range) {
  Array a;
  // Without line spacings every line would sit on one angle.
  for (const HSubFrameGeometry& s : in.geo.sub)
    if (s.spacing == 0.0f) return false;
  // The last refusal: up to here nothing has been written, so a false return leaves the tables as
  // they were.
  if (in.lineStep <= 0 || !MakeArray(in.geo, in.rx, a)) return false;
  const int32_t angled = in.geo.linearFormat == 2 ? 1 : 0;
  const int32_t step = in.lineStep;
  // A scan from 10 to 20 in steps of 4 has 3 lines: 10, 14 and 18. The result keeps this full
  // count, while the tables stop at 256 lines and the delays at 128.
  range.lines = std::max((range.scanEnd - range.scanStart) / step + 1, 0);
  const int32_t lines = std::min(range.lines, kTableLines);
  std::array<std::array<int32_t, 2>, 3> steerPair{};
  // Transmit geometry of all three sub-frames is kept, because the delays further down start from
  // the same lines.
  std::vector<FeKernel::HLineGeometry> tx(static_cast<size_t>(3 * lines));
  for (int32_t z = 0; z < 3; ++z) {
    const HSubFrameGeometry& s = in.geo.sub[static_cast<size_t>(z)];
    FeKernel::ToQ15SinCos(s.steer, steerPair[static_cast<size_t>(z)].data());
    const auto base = static_cast<uint32_t>(0x400 * z);
    for (int32_t k = 0; k < lines; ++k) {
      FeKernel::HLineGeometry& g = tx[static_cast<size_t>(z * lines + k)];
      g = TxLine(a, range.scanStart + k * step, angled, s.spacing, s.apexMm, s.offset, s.steer);
      PutTxLine(image, base, k, g);
    }
    uint32_t* steerBlock = image.GetBlock(kSteerBlock).source;
    // Receive lines advance by one line, not by lineStep, so several of them can belong to one
    // transmit line.
    for (int32_t n = range.dispFirst, k = 0; n <= range.dispLast && k < kTableLines; ++n, ++k) {
      PutRxLine(image, base, k,
                RxLine(FeKernel::HHalfLine::B, a, n, angled, s.spacing, s.apexMm, s.offset, s.steer, in.geo.decimation),
                true);
      const float secant = FeKernel::CalcLineSecant(a.kind, n, angled, s.spacing, s.steer, s.offset);
      // The secant has 10 fraction bits, 1.0 being 1024, and each sub-frame has its own 256 words.
      steerBlock[256 * z + k] = static_cast<uint32_t>(static_cast<int32_t>(Fixed(secant * 1024.0f)));
    }
  }
  // Sub-frame 2 supplies the steering pair, the first value without its sign.
  PutCtrl(image, 0x80A0, 16, std::abs(steerPair[2][0]));
  PutCtrl(image, 0x80A2, 16, steerPair[2][1]);
  image.MarkDirty(0);
  image.MarkDirty(kSteerBlock);

  // The first row of echo data per image column.
  uint16_t rows[320] = {};
  const HSubFrameGeometry& s1 = in.geo.sub[1];
  // Mixes sub-frames on purpose of the call: the spacing is sub-frame 1's, the apex sub-frame 2's.
  FeKernel::CalcScanRegionStart(a.kind, a.n, a.pitch, a.radius, a.tx, s1.spacing, in.geo.sub[2].apexMm,
                                in.geo.depthMm, rows, angled, static_cast<float>(in.geo.blindSamples),
                                in.geo.soundMmPerUs, 40.0f);
  uint32_t* aper = image.GetBlock(kAperBlock).source;
  // Two columns a word, the even one in the low half: 320 columns fill 160 words.
  for (int32_t i = 0; i < 160; ++i) aper[i] = Pair(rows[2 * i], rows[2 * i + 1]);
  image.MarkDirty(kAperBlock);

  // Delays of every sub-frame; the quantisation is sub-frame 1's, with
  // sub-frame 0's when compounding fires it.
  const int32_t dLines = std::min(range.lines, kDelayLines);
  std::vector<float> delays(static_cast<size_t>(3 * dLines * a.channels));
  for (int32_t z = 0; z < 3; ++z)
    for (int32_t k = 0; k < dLines; ++k)
      LineDelays(a, tx[static_cast<size_t>(z * lines + k)], -in.geo.sub[static_cast<size_t>(z)].steer, in.rx.focusMm,
                 &delays[static_cast<size_t>((z * dLines + k) * a.channels)]);
  const size_t perFrame = static_cast<size_t>(dLines * a.channels);
  std::vector<float> measured(delays.begin() + static_cast<std::ptrdiff_t>(perFrame),
                              delays.begin() + static_cast<std::ptrdiff_t>(2 * perFrame));
  // Sub-frame 2 is never measured, yet it is packed with the same quantisation; its delays outside
  // the measured span are held to 0..511 by QuantisedDelay.
  if (in.compound) measured.insert(measured.end(), delays.begin(), delays.begin() + static_cast<std::ptrdiff_t>(perFrame));
  range.quant = QuantiseDelays(measured.data(), measured.size());
  WriteDelayQuant(image, HDelayImage::kB, range.quant);
  const int32_t perLine = a.channels * 5 / 16;
  for (int32_t z = 0; z < 3; ++z) {
    const std::vector<float> frame(delays.begin() + static_cast<std::ptrdiff_t>(z * perFrame),
                                   delays.begin() + static_cast<std::ptrdiff_t>((z + 1) * perFrame));
    // Sub-frames start 128 lines apart however many lines there are: with 32 channels a line is 10
    // words and sub-frame 1 begins at word 1280.
    PackLines(image, frame, dLines, a.channels, kDelayLines * z * perLine, kDelayLines * perLine, range.quant,
              in.rx.header);
  }
  image.MarkDirty(kDelayBlock);
  PutCtrl(image, 0x813C, 8, a.tx / std::max(in.recvMultiple, 1));
  return true;
}

// Spreads the span evenly over the gaps between lines. On a linear array 127 elements over 255
// lines at 0.3 mm pitch give 0.15 mm; a convex radius of 60 mm turns that into 0.0025 rad; a
// phased span is divided as it is. One line or fewer leaves the spacing at 0, for which
// CalcBTxRxPara refuses and CalcBTxTiming writes just the receive start.
std::array<HSubFrameGeometry, 3> CalcBSubFrameGeometry(const HBTimingInput& array, float span, float lines,
                                                       float apexMm, const std::array<float, 3>& steer) {
  std::array<HSubFrameGeometry, 3> sub{};
  float spacing = 0.0f;
  if (lines > 1.0f) {
    const float perLine = span / (lines - 1.0f);
    if (array.geometry == 0) spacing = perLine * array.pitchMm;
    else if (array.geometry == 1 && array.radiusMm > 0) spacing = perLine * array.pitchMm / array.radiusMm;
    else if (array.geometry == 2) spacing = perLine;
  }
  for (size_t z = 0; z < 3; ++z) {
    sub[z].depthMm = array.depthMm;
    sub[z].spacing = spacing;
    sub[z].steer = steer[z];
    sub[z].apexMm = apexMm;
  }
  return sub;
}

bool CalcColourTxRx(HFeRegImage& image, const HColourBeamInput& in, HColourBeamResult* out) {
  Array a;
  // Colour transmit lines lie half a lineStep apart. A lineStep of 1 gives 0 and is refused, as
  // the loop below would stay on one line.
  const int32_t half = in.lineStep / 2;
  if (half <= 0 || in.txLast < in.txFirst || in.recvLast < in.recvFirst || !MakeArray(in.geo, in.rx, a))
    return false;
  // The colour lines have a radius of their own; a convex array needs it.
  if (in.geo.geometry == 1 && !(in.radiusMm > 0)) return false;
  // Set after MakeArray, so the element positions still follow the array's own radius and only the
  // line geometry uses the colour one.
  a.radius = in.radiusMm;
  // Unlike for B, the steered format counts here on convex and phased arrays alone.
  const int32_t angled = in.geo.linearFormat == 2 && (in.geo.geometry == 1 || in.geo.geometry == 2) ? 1 : 0;
  HColourBeamResult r;
  int32_t steerPair[2];
  FeKernel::ToQ15SinCos(in.steer, steerPair);
  for (int32_t j = in.txFirst, k = 0; j <= in.txLast; j += half, ++k) {
    if (k >= kTableLines) break;
    PutTxLine(image, kColourSlots, k, TxLine(a, j, angled, in.spacing, in.apexMm, 0.0f, in.steer));
    // Only the lines the table holds are counted: the colour words number
    // them in a byte.
    r.txLines = k + 1;
  }
  for (int32_t n = in.recvFirst, k = 0; n <= in.recvLast && k < kTableLines; ++n, ++k) {
    PutRxLine(image, kColourSlots, k,
              RxLine(FeKernel::HHalfLine::C, a, n, angled, in.spacing, in.apexMm, 0.0f, in.steer, in.geo.decimation),
              false);
    r.recvLines = k + 1;
  }
  PutCtrl(image, 0x80A4, 16, std::abs(steerPair[0]));
  PutCtrl(image, 0x80A6, 16, steerPair[1]);
  image.MarkDirty(0);

  // 2Y + 1 half-step lines over the window, one set.
  const int32_t y = (in.txLast - in.txFirst) / in.lineStep;
  const int32_t lines = std::min(2 * y + 1, kDelayLines);
  std::vector<float> delays(static_cast<size_t>(lines * a.channels));
  for (int32_t k = 0; k < lines; ++k)
    LineDelays(a, TxLine(a, in.txFirst + k * half, angled, in.spacing, in.apexMm, 0.0f, in.steer), -in.steer,
               in.rx.focusMm, &delays[static_cast<size_t>(k * a.channels)]);
  r.quant = QuantiseDelays(delays.data(), delays.size());
  WriteDelayQuant(image, HDelayImage::kColour, r.quant);
  // The set goes behind B's area, from word 3840 with 32 channels, so B delays already in the
  // block stay.
  PackLines(image, delays, lines, a.channels, kBDelayWordsPerChannel * a.channels, kCDelayWordsPerChannel * a.channels,
            r.quant, in.rx.header);
  image.MarkDirty(kDelayBlock);
  if (out) *out = r;
  return true;
}

bool CalcZivudidTxRx(HFeRegImage& image, const HZivudidBeamInput& in, HDelayQuant* out) {
  Array a;
  if (!MakeArray(in.geo, in.rx, a)) return false;
  // A missing radius falls back to the array's own, where CalcColourTxRx would refuse a convex
  // array.
  a.radius = in.radiusMm > 0 ? in.radiusMm : a.radius;
  const int32_t angled = in.geo.linearFormat == 2 ? 1 : 0;
  const FeKernel::HLineGeometry tx = TxLine(a, in.line, angled, in.spacing, in.apexMm, 0.0f, in.angle);
  PutTxLine(image, kColourSlots, 0, tx);
  PutRxLine(image, kColourSlots, 0,
            RxLine(FeKernel::HHalfLine::D, a, in.line, angled, in.spacing, in.apexMm, 0.0f, in.angle,
                   in.geo.decimation),
            false);
  image.MarkDirty(0);
  std::vector<float> delays(static_cast<size_t>(a.channels));
  LineDelays(a, tx, -in.angle, in.rx.focusMm, delays.data());
  const HDelayQuant q = QuantiseDelays(delays.data(), delays.size());
  WriteDelayQuant(image, HDelayImage::kPw, q);
  uint32_t* block = image.GetBlock(kDelayBlock).source;
  const int32_t from = kBDelayWordsPerChannel * a.channels;
  // Just one line is packed, so the whole colour area is cleared first; otherwise delays of an
  // earlier colour set would remain behind it.
  std::fill(block + from, block + from + kCDelayWordsPerChannel * a.channels, 0u);
  PackLines(image, delays, 1, a.channels, from, kCDelayWordsPerChannel * a.channels, q, in.rx.header);
  image.MarkDirty(kDelayBlock);
  if (out) *out = q;
  return true;
}

bool CalcColourTiming(HFeRegImage& image, const HColourTimingInput& in, HColourTimingResult* out) {
  const bool convex = in.geometry == 1;
  const double c = in.soundMmPerUs, cd = in.decimation, m = in.factor + 1;
  // Everything divided by below is checked here, before the first control word is written.
  if (!(c > 0) || in.decimation <= 0 || in.spacing == 0.0f || (convex && !(in.radiusMm > 0))) return false;
  const double psi = in.spacing, rho = in.colourRadiusMm, phi = std::fabs(in.steer), radius = in.radiusMm;
  const int32_t mh = in.txElements / 2;
  const double v = in.depthMm * 2.0 * 40.0 / c / cd / m / (in.r1 + 1);
  // 256 over the depth of one sample in mm, the scale CalcBTxTiming uses for its own word; the
  // second receive line does not enter.
  const double w = 256.0 / (cd * c * m / 40.0 * 0.5);
  const double h = convex ? (in.elements - 1) / 2.0 * in.pitchMm / radius : 0.0;
  // Used by the convex branch alone, where psi is an angle; on the other arrays the value is
  // ignored.
  const double edge = std::cos((in.txElements - 1) * 0.5 * psi);
  int64_t lc, oc, start, cc, ec, nc, fc, jc;
  if (convex) {
    // Convex arrays add the blind area to the sample count, before the limit that keeps it in a
    // byte. The other branch carries it in oc instead.
    lc = static_cast<int64_t>(std::ceil(v)) + BeamRound(in.blindByte / cd);
    if (lc > 255) lc = 255;
    oc = static_cast<int64_t>(std::ceil((radius - (radius * std::cos(h) - edge * rho)) * 2.0 * 40.0 / c / cd / m));
    start = BeamRoundF(static_cast<float>(((1 - std::cos(h)) * radius + in.bDepthMm) / 420.0 * 256.0));
    cc = BeamRound(((0.5 - mh) * psi + kBeamQuarterTurn) * 16384.0);
    ec = BeamRound(((mh - 0.5) * psi + kBeamQuarterTurn) * 16384.0);
    nc = static_cast<int64_t>(std::ceil(edge * rho * 64.0));
    fc = BeamRound(64.0 / psi);
    jc = BeamRoundF(static_cast<float>(psi) * 16384.0f);
  } else {
    lc = std::min<int64_t>(static_cast<int64_t>(std::ceil(v)), 255);
    oc = in.blindByte / in.decimation;
    // The same kind of start code as for B, but over 420 instead of 480: 105 mm gives 64, and kc
    // then becomes -5112.
    start = BeamRoundF(in.bDepthMm * 256.0f / 420.0f);
    cc = BeamRound((0.5 - mh) * psi * 64.0);
    ec = BeamRound((mh - 0.5) * psi * 64.0);
    nc = BeamRoundF(static_cast<float>(in.blindByte * c / 40.0 * m * 64.0));
    fc = BeamRound(256.0 / psi);
    jc = BeamRoundF(static_cast<float>(psi) * 64.0f);
  }
  const int64_t kc = BeamRound(static_cast<double>(start) * -319.5 * 0.25);
  const int64_t gc = BeamRound(w);
  const auto ic = static_cast<int64_t>(std::ceil(160.0 / c / cd / m));
  const float reach = in.linearFormat == 2 ? in.colourRadiusMm : in.radiusMm;
  // phi is the magnitude of the steering angle, so the sine word is the same for left and right.
  // Other arrays write 0 here and the apex, with 6 fraction bits, in the cosine word.
  const int64_t sinTerm = convex ? BeamRoundF(static_cast<float>(std::sin(phi)) * reach * 64.0f) : 0;
  const int64_t cosTerm = convex ? BeamRoundF(static_cast<float>(1.0 - std::cos(phi)) * reach * 64.0f)
                                 : BeamRoundF(in.apexMm * 64.0f);
  PutCtrl(image, 0x80AC, 16, sinTerm);
  PutCtrl(image, 0x80AE, 16, cosTerm);
  // Two fields share the word: oc in the low 18 bits, masked so that it cannot disturb ic above
  // it. At 1.5 mm/us, decimation 4 and factor 0, ic is 27.
  PutCtrl(image, 0x80D0, 32, (oc & 0x3FFFF) + ic * (1 << 18));
  PutCtrl(image, 0x80D4, 18, lc + oc);
  PutCtrl(image, 0x80D8, 16, cc);
  PutCtrl(image, 0x80DA, 16, ec);
  PutCtrl(image, 0x80DC, 18, kc);
  PutCtrl(image, 0x80E0, 18, nc);
  PutCtrl(image, 0x80E4, 14, jc);
  PutCtrl(image, 0x80E6, 16, fc);
  PutCtrl(image, 0x80E8, 8, start);
  PutCtrl(image, 0x80EA, 16, gc);
  if (out) {
    out->receiveStart = static_cast<int32_t>(std::min<int64_t>(lc, 255));
    // Millimetres covered by the blind area, halved for the round trip: 40 clocks at 1.5 mm/us and
    // factor 0 are 0.75 mm.
    out->receiveStartDepth = static_cast<float>(in.blindByte / 40.0 * c * m * 0.5);
  }
  return true;
}
