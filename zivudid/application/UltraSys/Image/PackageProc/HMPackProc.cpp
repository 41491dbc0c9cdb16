/*
 * M blocks and colour M flow blocks enter through ProcessPackage, and a flow block just waits in
 * m_flow for the next M block. ProcessLines builds a work area of carried lines, new smoothed
 * lines and one extra line at the end. Resample turns it into output lines at the ratio
 * LineUpSpeed / GetSpeedDiv and keeps the tail as the next block's carry. The smoothing reference
 * and the carry link one package to the next, so blocks must be processed in order.
 */
#include "zivudid/application/UltraSys/Image/PackageProc/HMPackProc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/definition/HAsserter.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

namespace {
constexpr const char* kSource = "zivudid/application/UltraSys/Image/PackageProc/HMPackProc";
}

HMPackProc::HMPackProc(int32_t)
    : HPackProc(2),
      m_reference(LINE_BYTES),
      m_carry(static_cast<size_t>(kMaxCarry) * kLineBytes),
      m_out(static_cast<size_t>(kWorkLines) * kLineBytes),
      m_work(static_cast<size_t>(kWorkLines) * kLineBytes),
      m_flow(static_cast<size_t>(kWorkLines) * LINE_BYTES) {}

void HMPackProc::Reset() {
  HPackProc::Reset();
  m_carried = 0;
  m_flowLines = 0;
}

uint32_t HMPackProc::FrameOf(const std::vector<uint8_t>& lines, int32_t i) const {
  return GetLE32(lines.data() + static_cast<size_t>(i) * kLineBytes);
}

// Clears the 32 header bytes and stores the frame number in the first four. The samples behind
// them stay as they are.
void HMPackProc::SetFrame(std::vector<uint8_t>& lines, int32_t i, uint32_t frame) {
  uint8_t* line = lines.data() + static_cast<size_t>(i) * kLineBytes;
  std::memset(line, 0, kSampleOffset);
  PutLE32(line, frame);
}

bool HMPackProc::ProcessPackage(const uint8_t* package, int32_t length, uint32_t number) {
  if (!package || length < PACKAGE_HEADER_BYTES) return false;
  if (package[4] == kFlowMode) {
    // Flow lines mean something only while colour M runs.
    if (!g_bModeCm) return true;
    if (!TakeFlowLines(package + PACKAGE_HEADER_BYTES, length - PACKAGE_HEADER_BYTES)) {
      m_lost.CountBad(number);
      return false;
    }
    return true;
  }
  if (!ProcessLines(package + PACKAGE_HEADER_BYTES, length - PACKAGE_HEADER_BYTES, number)) {
    m_lost.CountBad(number);
    return false;
  }
  return true;
}

// The line is blended in place with the one before it, w being the old line's weight out of 256: w
// = 64, old 100 and new 200 give (6400 + 38400) >> 8 = 175. The result becomes the new reference,
// so older lines fade out gradually. A first line is only stored.
void HMPackProc::Persist(uint8_t* samples, int32_t count, bool first) {
  if (!first) {
    const int32_t w = HFeImgParam::GetInstance().m_M.LineCoefft;
    for (int32_t j = 0; j < count; ++j)
      samples[j] = static_cast<uint8_t>((w * m_reference[static_cast<size_t>(j)] + (256 - w) * samples[j]) >> 8);
  }
  std::memcpy(m_reference.data(), samples, static_cast<size_t>(count));
}

bool HMPackProc::TakeFlowLines(const uint8_t* payload, int64_t payloadBytes) {
  const HMFePara& m = HFeImgParam::GetInstance().m_M;
  const int32_t l = m.ScanDotPerLine;
  const int32_t n = m.ReadLineCount / 2;
  // Everything is checked before the first copy, so a refused block leaves a flow block already
  // held untouched.
  if (l <= 0 || l > LINE_BYTES || n <= 0 || n > kWorkLines || static_cast<int64_t>(n) * kInLineBytes > payloadBytes)
    return false;
  for (int32_t i = 0; i < n; ++i)
    std::memcpy(m_flow.data() + static_cast<size_t>(i) * LINE_BYTES, payload + static_cast<size_t>(i) * kInLineBytes + 8,
                static_cast<size_t>(l));
  // The block's tag stands in the first line's first samples: no flow.
  std::memset(m_flow.data(), 0x7F, std::min<size_t>(sizeof kFlowBlockTag, static_cast<size_t>(l)));
  m_flowLines = n;
  return true;
}

// Code 0x7F minus the flow byte gives a signed velocity, positive towards the probe. A byte of
// 0x6F gives 16, hence step 8 on the towards side. Every echo is halved, even outside the stretch,
// which keeps it below the colour codes.
void HMPackProc::LayInFlow(uint8_t* samples, const uint8_t* flow, int32_t count, int32_t first, int32_t last,
                           int32_t priorityTh) {
  for (int32_t j = 0; j < count; ++j) {
    const auto echo = static_cast<uint8_t>(samples[j] >> 1);
    const int32_t v = 0x7F - static_cast<int32_t>(flow[j]);
    samples[j] = echo;
    if (j < first || j > last || echo > priorityTh || std::abs(v) < kFlowThreshold) continue;
    // Byte 0xFF gives v = -128 and a step of 64, so the cap keeps the step within its side's
    // codes.
    const int32_t step = std::min<int32_t>(kColourCodesPerSide - 1, std::abs(v) >> 1);
    samples[j] = static_cast<uint8_t>((v > 0 ? kColourTowardsFirst : kColourAwayFirst) + static_cast<uint32_t>(step));
  }
}

bool HMPackProc::ProcessLines(const uint8_t* payload, int64_t payloadBytes, uint32_t number) {
  const HMFePara& m = HFeImgParam::GetInstance().m_M;
  const int32_t l = m.ScanDotPerLine;
  const int32_t n = m.ReadLineCount / 2;
  // The lines must be in the package, and the work area must hold the
  // carried lines, the new ones and the extra one.
  if (l <= 0 || l > LINE_BYTES || n <= 0 || static_cast<int64_t>(n) * kInLineBytes > payloadBytes ||
      m_carried + n + 1 > kWorkLines)
    return false;
  m_samples = l;
  const int32_t c = m_carried;
  // New lines go in behind the c carried ones. Smoothing comes before the flow is laid in, so the
  // reference holds plain echo and never colour codes.
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* in = payload + static_cast<size_t>(i) * kInLineBytes;
    SetFrame(m_work, c + i, static_cast<uint32_t>(UnwrapRaw(GetLE32(in + 2))));
    std::memcpy(Samples(m_work, c + i), in + 8, static_cast<size_t>(l));
    // Only the first line of package number 0 starts the smoothing afresh; any other line is
    // blended with the one before it, across packages too.
    Persist(Samples(m_work, c + i), l, number == 0 && i == 0);
  }
  if (g_bModeCm && m_flowLines > 0) {
    // The colour stretch is kept in rows of a 480-row strip; the line's
    // shown samples span the strip.
    const HRealCMImgBePara* cm = HBeImgParam::GetCmPara(0);
    const int32_t shown = m.DisplayDotCount.load() > 0 ? std::min(m.DisplayDotCount.load(), l) : l;
    // A start of 120 with 512 shown samples becomes sample 120 * 512 / 480 = 128. Without colour
    // parameters the whole line may show flow, and a priority of 0xFF lets every 7-bit echo
    // through.
    const int32_t first = cm ? cm->CMDispStartDotNum * shown / 480 : 0;
    const int32_t last = cm ? cm->CMDispEndDotNum * shown / 480 : l - 1;
    const int32_t priority = cm ? cm->m_C_Priority_Th : 0xFF;
    // When the flow block has fewer lines than the M block, its last line serves the remaining
    // ones.
    for (int32_t i = 0; i < n; ++i)
      LayInFlow(Samples(m_work, c + i), m_flow.data() + static_cast<size_t>(std::min(i, m_flowLines - 1)) * LINE_BYTES,
                l, first, last, priority);
    // A flow block is used once; the next M block needs its own.
    m_flowLines = 0;
  }
  if (c > 0) std::memcpy(m_work.data(), m_carry.data(), static_cast<size_t>(c) * kLineBytes);
  const int32_t t = c + n;
  // The extra line repeats the last one, so that Resample has a neighbour at k + 1 even for the
  // last real line. Its frame number runs on by half the last step: frames 100 and 110 give 115.
  std::memcpy(Samples(m_work, t), Samples(m_work, t - 1), static_cast<size_t>(l));
  const uint32_t f1 = FrameOf(m_work, t - 1);
  SetFrame(m_work, t, n >= 2 ? f1 + (f1 - FrameOf(m_work, t - 2)) / 2 : f1 + 1);
  if (!Resample(t - 1)) return false;
  if (m.LineUpCount.load() > 0) HRealImgCmd::GetInstance().LinesReady(3, m_out.data());
  return true;
}

// Here a is the index of the last real line, and line a + 1 is the extra one. Output line i stands
// at input position i * r / s.
bool HMPackProc::Resample(int32_t a) {
  HMFePara& m = HFeImgParam::GetInstance().m_M;
  const int32_t s = m.LineUpSpeed;
  const int32_t r = HBaseImgParam::GetInstance()->GetSpeedDiv();
  if (s <= 0 || r <= 0) return false;
  const int32_t o = a * s / r;
  if (o > kWorkLines) return false;
  m.LineUpCount = o;
  int32_t c = a - (o * r / s) + 1;
  if (c > kMaxCarry) {
    HIMG_ASSERT(false, "false", kSource);
    c = kMaxCarry;
  }
  if (c < 0) c = 0;
  const int32_t from = a - c + 2;
  if (from < 0 || from + c > kWorkLines) return false;
  if (c > 0) std::memcpy(m_carry.data(), m_work.data() + static_cast<size_t>(from) * kLineBytes, static_cast<size_t>(c) * kLineBytes);
  m_carried = c;
  const float q = static_cast<float>(s) / static_cast<float>(r);
  for (int32_t i = 0; i < o; ++i) {
    const int32_t k = i * r / s;
    if (k + 1 > a + 1) return false;
    // A position that falls exactly on an input line is copied whole, header included. The integer
    // test settles this without the rounding of the float weight below.
    if ((i * r) % s == 0) {
      std::memcpy(m_out.data() + static_cast<size_t>(i) * kLineBytes, m_work.data() + static_cast<size_t>(k) * kLineBytes,
                  kLineBytes);
      continue;
    }
    // The weight of line k + 1 is the fraction of the position: for s = 2, r = 3 and i = 1 the
    // position is 1.5, so k = 1 and w = 0.5.
    const float w = (static_cast<float>(i) - std::trunc(static_cast<float>(i) / q) * q) / q;
    const uint32_t fk = FrameOf(m_work, k), fk1 = FrameOf(m_work, k + 1);
    SetFrame(m_out, i, static_cast<uint32_t>(static_cast<float>(fk1) * w + static_cast<float>(fk) * (1 - w)));
    const uint8_t* a0 = Samples(m_work, k);
    const uint8_t* a1 = Samples(m_work, k + 1);
    uint8_t* out = Samples(m_out, i);
    // Colour codes blended with echo would be neither: the nearer line.
    if (g_bModeCm) {
      std::memcpy(out, w < 0.5f ? a0 : a1, static_cast<size_t>(m_samples));
      continue;
    }
    for (int32_t j = 0; j < m_samples; ++j)
      out[j] = static_cast<uint8_t>(std::trunc(a1[j] * w + a0[j] * (1 - w)));
  }
  return true;
}
