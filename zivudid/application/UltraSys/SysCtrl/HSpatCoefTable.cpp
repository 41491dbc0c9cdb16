/*
 * Turns the geometry of the steered frames into tables that say, for each position of the
 * unsteered grid, which four neighbouring points of a frame to blend and with what weight. Begin
 * takes the engine's compounding record, clears the slots to be built and has the edge tapers laid
 * out. BuildSector or BuildLinear then works out a fractional line and sample for each position,
 * and SetEntry stores these as a base point, four weights and a gain. Normalize comes last, as it
 * needs the gains of all frames at a position. Publish is a separate step after a build.
 */
#include "zivudid/application/UltraSys/SysCtrl/HSpatCoefTable.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {
// Nearest, ties to even (the default rounding mode).
double Round(double v) { return std::nearbyint(v); }
// The 32-bit wrap of the engine's fixed-point arithmetic.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
}  // namespace

HSpatCoefTable::HSpatCoefTable()
    : m_entries(static_cast<size_t>(DSC_B_SLOTS) * SPAT_SLOT_ENTRIES),
      m_gains(static_cast<size_t>(DSC_B_SLOTS) * SPAT_SLOT_ENTRIES, 0) {}

HSpatCoefTable::Inputs HSpatCoefTable::Begin(int32_t lineCount, int32_t area) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  Inputs in;
  in.para = engine->GetBSpatCompPara(area);
  in.normalised = std::clamp(in.para.m_nScanAngleNum, 0, DSC_B_SLOTS);
  if (in.para.m_bSpatComp) {
    in.frames = in.normalised;
  } else {
    // One frame, unsteered and without windows: all its gains are 0.
    in.frames = 1;
    for (int32_t s = 0; s < DSC_B_SLOTS; ++s) in.para.m_ScanAngle[s] = in.para.m_SteerOffsetAngle[s] = in.para.m_SteerOffsetDist[s] = 0;
  }
  in.lines = std::clamp(lineCount, 0, kLines);
  in.samples = std::min<int32_t>(engine->GetSamplesPerLine(area), kSamples);
  // Positions that SetEntry turns away keep these zeros, so in a built frame they carry no weight
  // and add nothing to the sum in Normalize.
  for (int32_t s = 0; s < in.frames; ++s) {
    std::fill_n(m_entries.begin() + static_cast<ptrdiff_t>(Index(s, 0, 0)), SPAT_SLOT_ENTRIES, SpatCoefEntry{});
    std::fill_n(m_gains.begin() + static_cast<ptrdiff_t>(Index(s, 0, 0)), SPAT_SLOT_ENTRIES, uint16_t{0});
    m_lineWindow[static_cast<size_t>(s)].fill(0.0);
    m_sampleWeight[static_cast<size_t>(s)].fill(0.0);
  }
  if (in.para.m_bSpatComp) BuildWindows(in);
  return in;
}

// The counts are the record's own, not those of the build. Lines and samples past them keep the 0
// from Begin, so a source point there gets a gain of 0.
void HSpatCoefTable::BuildWindows(const Inputs& in) {
  const int32_t lines = std::clamp<int32_t>(in.para.m_LineCount, 0, kLines);
  const int32_t samples = std::clamp<int32_t>(in.para.m_DotPerLine, 0, kSamples);
  for (int32_t s = 0; s < in.frames; ++s) {
    // A ramp of 0 or 1 lines tapers nothing.
    const int32_t left = in.para.m_Win_Len_L[s], right = in.para.m_Win_Len_R[s];
    auto& window = m_lineWindow[static_cast<size_t>(s)];
    for (int32_t i = 0; i < lines; ++i) {
      if (i < left - 1) window[static_cast<size_t>(i)] = static_cast<double>(i) / (left - 1);
      else if (i > lines - right) window[static_cast<size_t>(i)] = static_cast<double>(lines - 1 - i) / (right - 1);
      else window[static_cast<size_t>(i)] = 1.0;
    }
    std::fill_n(m_sampleWeight[static_cast<size_t>(s)].begin(), samples, static_cast<double>(in.para.m_Frame_Weight[s]));
  }
}

void HSpatCoefTable::SetEntry(const Inputs& in, int32_t s, int32_t i, int32_t j, double lineF, double sampleF) {
  // Steered sources off the frame (and geometry that gives none) add nothing.
  if (!std::isfinite(lineF) || !std::isfinite(sampleF)) return;
  const double li = Round(lineF - 0.5), si = Round(sampleF - 0.5);
  // The blend also reads the next line and the next sample, so the base must stop one short of the
  // last of each.
  if (!(si >= 0 && si < in.samples - 1 && li >= 0 && li < in.lines - 1)) return;
  const double fl = lineF - li, fs = sampleF - si;
  SpatCoefEntry& e = m_entries[Index(s, i, j)];
  e.line = static_cast<int16_t>(li);
  e.sample = static_cast<int16_t>(si);
  // The first digit of a weight's name steps the line, the second the sample. Fractions of 0.25 in
  // line and 0.5 in sample give 1536, 1536, 512 and 512.
  e.w00 = static_cast<int16_t>(Round((1 - fs) * (1 - fl) * 4095));
  e.w01 = static_cast<int16_t>(Round((1 - fl) * fs * 4095));
  e.w10 = static_cast<int16_t>(Round((1 - fs) * fl * 4095));
  e.w11 = static_cast<int16_t>(Round(fs * fl * 4095));
  // Full weight in an untapered line is 8192. The taper is read at the base line alone, not
  // blended between the two lines.
  const double gain = std::trunc(m_sampleWeight[static_cast<size_t>(s)][static_cast<size_t>(si)] *
                                 m_lineWindow[static_cast<size_t>(s)][static_cast<size_t>(li)] * 8192);
  m_gains[Index(s, i, j)] = static_cast<uint16_t>(gain > 0 ? std::min(gain, 65535.0) : 0.0);
}

void HSpatCoefTable::Normalize(const Inputs& in) {
  for (int32_t i = 0; i < in.lines; ++i)
    for (int32_t j = 0; j < in.samples; ++j) {
      uint16_t sum = 0;
      // The sum has 16 bits, so the frame weights that meet at one position must total less than
      // 8.
      for (int32_t s = 0; s < in.normalised; ++s) sum = static_cast<uint16_t>(sum + m_gains[Index(s, i, j)]);
      // A sum below 1,024 (a position that only tapered edges reach) has a
      // reciprocal past 16 bits: cut to its low bits it darkened such
      // positions at random, down to black; it is held at its top instead.
      const int32_t recip = sum ? static_cast<int32_t>(std::min(67108864u / sum, 65535u)) : 0;
      // The reciprocal is 2 to the 26th over the sum, and the two shifts by 13 take those 26 bits
      // off again. Three frames with a gain of 8192 give a reciprocal of 2730, which brings a
      // weight of 4095 down to 1364, about a third.
      for (int32_t s = 0; s < in.normalised; ++s) {
        const int32_t gain = m_gains[Index(s, i, j)];
        SpatCoefEntry& e = m_entries[Index(s, i, j)];
        for (int16_t* w : {&e.w00, &e.w01, &e.w10, &e.w11}) {
          const int32_t scaled = Wrap32(static_cast<int64_t>(gain) * *w) >> 13;
          *w = static_cast<int16_t>(Wrap32(static_cast<int64_t>(recip) * scaled) >> 13);
        }
      }
    }
}

void HSpatCoefTable::BuildSector(int32_t lineCount, int32_t area) {
  const Inputs in = Begin(lineCount, area);
  const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(area);
  const HBSpatCompPara& p = in.para;
  const int32_t n = in.lines, h = in.samples;
  if (n >= 2 && h >= 2) {
    const double r0 = static_cast<double>(a.m_BRadius) * a.m_Scale;
    const double pitch = 2.0 * a.m_BHalfSpan / (n - 1);
    const double ps = static_cast<double>(a.m_Scale) * 479 / (h - 1);
    const double r1 = p.m_SteerOffsetDist[in.frames / 2] + r0;
    for (int32_t s = 0; s < in.frames; ++s) {
      const double theta = p.m_ScanAngle[s];
      // An unsteered frame maps onto itself. It must not reach the code below, where the sine of
      // phi would be 0 and is divided by.
      if (theta == 0) {
        for (int32_t i = 0; i < n; ++i)
          for (int32_t j = 0; j < h; ++j) SetEntry(in, s, i, j, i, j);
        continue;
      }
      // Law of sines in the triangle between the convex face at r0 and the reference arc at r1.
      // The result phi is the beam's angle at that arc, turned the angle it has moved round the
      // centre, and lo the path along the beam between the two.
      const double phi = std::asin(std::sin(theta) * r0 / r1);
      const double turned = theta - phi;
      const double lo = r0 * std::sin(turned) / std::sin(phi);
      const double psi = p.m_SteerOffsetAngle[s] + phi;
      const double sinPsi = std::sin(psi);
      for (int32_t j = 0; j < h; ++j) {
        const double r = j * ps + r1;
        const double delta = psi - std::asin(sinPsi * r1 / r);
        const double across = (delta + turned) / pitch;
        const double sampleF = (std::sin(delta) * r / sinPsi + lo - p.m_SteerOffsetDist[s]) / ps;
        // Turning about the centre shifts each line alike at a given depth, so the trigonometry is
        // done once per sample row.
        for (int32_t i = 0; i < n; ++i) SetEntry(in, s, i, j, i - across, sampleF);
      }
    }
  }
  Normalize(in);
}

void HSpatCoefTable::BuildLinear(int32_t lineCount, int32_t area) {
  const Inputs in = Begin(lineCount, area);
  const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(area);
  const HBSpatCompPara& p = in.para;
  const int32_t n = in.lines, h = in.samples;
  if (n >= 2 && h >= 2 && in.frames > 0) {
    const double lp = static_cast<double>(a.m_Scale) * a.m_BWidth / (n - 1);
    const double ps = static_cast<double>(a.m_Scale) * 479 / (h - 1);
    const double midDist = p.m_SteerOffsetDist[in.frames / 2];
    // A steered beam needs a longer path to reach the same depth, so the rows end early. At 10
    // degrees and 512 samples the last row is 502, whose path is about 510 samples. Deeper rows
    // stay 0 in all frames.
    const double last = std::trunc(std::cos(static_cast<double>(p.m_ScanAngle[0])) * h - 2.0);
    const int32_t jmax = std::isfinite(last) ? static_cast<int32_t>(std::clamp(last, -1.0, kSamples - 1.0)) : -1;
    for (int32_t s = 0; s < in.frames; ++s) {
      const double a1 = p.m_ScanAngle[s];
      const double a2 = a1 + p.m_SteerOffsetAngle[s];
      // Up to the middle frame's offset distance the beam runs at a1, beyond it at a2. Here off
      // and lat are the sample and line shifts gathered by then, and t2 the lines crossed per
      // sample after it.
      const double off = (midDist / std::cos(a1) - p.m_SteerOffsetDist[s]) / ps;
      const double lat = std::tan(a1) * midDist / lp;
      const double t2 = std::tan(a2) * ps / lp;
      const double cosA2 = std::cos(a2);
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= jmax; ++j) SetEntry(in, s, i, j, i - j * t2 - lat, j / cosA2 + off);
    }
  }
  Normalize(in);
}

// The frame count is read afresh from the engine, so a change of the record calls for a new build
// before this.
void HSpatCoefTable::Publish(int32_t area) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  const int32_t frames = std::clamp(engine->GetBSpatCompPara(area).m_nScanAngleNum, 0, DSC_B_SLOTS);
  for (int32_t s = 0; s < frames; ++s)
    engine->SetSpatCompTable(area, m_entries.data() + Index(s, 0, 0), SPAT_SLOT_ENTRIES, s);
}
