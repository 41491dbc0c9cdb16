/*
 * Turns lines drawn on a B picture into lists of scan coordinates and hands them, with the trace's
 * timing, to the shared HAMSamplingParams. Send() and Resend() use SendLines() for live or frozen
 * work and SendBlank() in review; both lists start with SendCommon(), and an Apply() follows once
 * the last value is set. BuildList() shares a fixed number of points among the lines and lets
 * SampleStraightLine() fill each share. Until Enable() has run, the sending methods return at
 * once.
 */
#include "zivudid/component/imaging/dispmode/HAMSampleTransmitter.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"

namespace AMSampling {

void SampleStraightLine(const HAnatomicMMarkModel& line, int32_t count, HCoordiConvert& convert,
                        std::vector<HAMSamplePoint>& out, const HCoordiConvert* placed) {
  if (count <= 0) return;
  // A curve is not sampled here: its points stand at the origin.
  if (line.GetKind() == HAnatomicMMarkModel::kCurve) {
    // The share is still filled, so the lines after it keep the positions that BuildList() worked
    // out.
    out.insert(out.end(), static_cast<size_t>(count), HAMSamplePoint{0, 0});
    return;
  }
  // The line's x counts from the area's centre column.
  const double shift = (placed ? *placed : convert).ModelShift();
  MarkPoint a{line.points[0].x + shift, line.points[0].y}, b{line.points[1].x + shift, line.points[1].y};
  // From the upper end down, whichever end the line was given with first.
  if (a.y - b.y >= 0.0001) std::swap(a, b);
  for (int32_t i = 0; i < count; ++i) {
    // Both ends are included: 5 points give t = 0, 0.25, 0.5, 0.75 and 1. A single point takes the
    // upper end, which also avoids a division by zero.
    const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    double scanLine = -1, sample = -1;
    convert.PhysicalToScan(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), &scanLine, &sample);
    out.push_back({static_cast<float>(scanLine), static_cast<float>(sample)});
  }
}

HAMSamplingParams::Points BuildList(const HAnatomicMMarkModelPack& set, const LineSampler& sample) {
  constexpr int32_t kPoints = HAMSamplingParams::kPoints;
  std::vector<int32_t> sampled;
  for (int32_t i = 0; i < HAnatomicMMarkModelPack::kLines; ++i) {
    const HAnatomicMMarkModel& line = set.GetModel(i);
    if (!line.IsOn() || !line.included) continue;
    // An active line that is off or not included was skipped above, so solo then gives an empty
    // list.
    if (set.solo && i != set.activeIndex) continue;
    sampled.push_back(i);
  }
  const auto n = static_cast<int32_t>(sampled.size());
  std::vector<HAMSamplePoint> list;
  if (n > 0) {
    const int32_t gap = n >= 2 ? kGap : 0;
    // With 480 points, two lines get (480 - 10) / 2 = 235 each and fill the list exactly. Three
    // get (480 - 20) / 3 = 153, which makes 479 entries, so one is left for the padding below.
    const int32_t count = (kPoints - (n - 1) * gap) / n;
    for (int32_t k = 0; k < n; ++k) {
      sample(set.GetModel(sampled[static_cast<size_t>(k)]), count, list);
      if (k + 1 < n) list.insert(list.end(), static_cast<size_t>(gap), HAMSamplePoint{-1, -1});
    }
  }
  HAMSamplingParams::Points points{};
  // A sampler that gave more than the list holds leaves the list as it was
  // (zeros), rather than a list cut anywhere.
  if (list.size() > points.size()) return points;
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = i < list.size() ? list[i] : list.empty() ? HAMSamplePoint{} : list.back();
  return points;
}

// Speed 8 with range 100 to 300 and 401 frames gives 1000 / 8 x 200 / 400 = 62.5. Fewer than two
// frames would divide by zero, and the 0 returned instead tells SendLines() to keep the live
// scale.
float FrozenScale(int32_t speed, int32_t first, int32_t last, int32_t frames) {
  if (speed <= 0 || frames < 2) return 0.0f;
  return 1000.0f / static_cast<float>(speed) * static_cast<float>(last - first) / static_cast<float>(frames - 1);
}

}  // namespace AMSampling

// The listener holds a bare pointer to this object, so it has to be taken back before the object
// goes.
HAMSampleTransmitter::~HAMSampleTransmitter() { Disable(); }

void HAMSampleTransmitter::Enable() {
  m_enabled = 1;
  // There is one listener for all AM images, so the transmitter enabled last is the one that hears
  // line changes.
  HAMImg::SetLinesListener({[](void* user) { static_cast<HAMSampleTransmitter*>(user)->Resend(); }, this});
}

void HAMSampleTransmitter::Disable() {
  m_enabled = 0;
  // Another transmitter may have registered since; its listener must stay, so only our own is
  // cleared.
  if (HAMImg::GetLinesListener().user == this) HAMImg::SetLinesListener({});
}

void HAMSampleTransmitter::SetReview() {
  m_review = 1;
  HAMSamplingParams::GetInstance().SetReviewFlag(true);
}

void HAMSampleTransmitter::ClearReview() {
  HAMSamplingParams::GetInstance().SetReviewFlag(false);
  m_review = 0;
}

// Unlike Resend(), this takes no notice of m_suspended: a direct request always builds the list.
void HAMSampleTransmitter::Send() {
  if (!m_context || !m_enabled) return;
  if (m_review)
    SendBlank();
  else
    SendLines();
  Apply();
}

void HAMSampleTransmitter::Apply() {
  HAMSamplingParams& p = HAMSamplingParams::GetInstance();
  // Asked before p.Apply(), so that the answer is about the values just set. An unchanged list
  // then costs no new sampling of the frozen trace.
  const bool changed = p.IsChanged();
  p.Apply();
  // Frozen, the stored trace is sampled again along the lines as they are
  // now, from the pictures each of its lines came from.
  if (changed && !m_review && m_context && m_context->IsFrozen())
    HRealImgCmd::GetInstance().RefreshTimeLine(TIMELINE_KIND_AM);
}

void HAMSampleTransmitter::SampleStoredLines() {
  if (!m_context || !m_enabled || m_review || !m_context->IsFrozen()) return;
  // Goes round this class's Apply(), which refreshes only on a change: a stored cine brought back
  // needs sampling even when the lines give the same list as before.
  SendLines();
  HAMSamplingParams::GetInstance().Apply();
  HRealImgCmd::GetInstance().RefreshTimeLine(TIMELINE_KIND_AM);
}

// Runs on each line change. While suspended, live or frozen work sends nothing, but review still
// applies the values already held.
void HAMSampleTransmitter::Resend() {
  if (!m_enabled) return;
  if (m_context && m_suspended == 0) {
    if (m_review)
      SendBlank();
    else
      SendLines();
  } else if (!m_review) {
    return;
  }
  Apply();
}

bool HAMSampleTransmitter::SendCommon(float& scale) {
  HDispModeRes* res = m_context->GetRes();
  const int32_t a = m_context->ActiveAreaIndex();
  const int32_t i = a >= 0 && a < 4 ? a : 0;
  const HModeImage* amSlot = res ? res->GetAMImg(i) : nullptr;
  const auto* am = amSlot ? dynamic_cast<const HAMImg*>(amSlot->GetImage()) : nullptr;
  if (!am) return false;
  HAMSamplingParams& p = HAMSamplingParams::GetInstance();
  // The speed index is held to 0 to 3 so that it stays inside the table; index 2 gives 8, for
  // example. Index 0 gives speed 0, for which FrozenScale() has no value.
  p.SetSpeedValue(AMSampling::kSpeedTable[std::clamp(am->GetParaRec().sweepSpeed, 0, 3)]);
  p.SetSourceImage(i);
  // Given once the list knows whether the frozen scale replaces it.
  scale = am->GetHeightScale();
  return true;
}

void HAMSampleTransmitter::SendLines() {
  float scale = 0;
  if (!SendCommon(scale)) return;
  HDispModeRes* res = m_context->GetRes();
  const int32_t area = std::clamp(m_context->ActiveAreaIndex(), 0, 3);
  const auto* b = dynamic_cast<const HBCImg*>(res->GetBImg(area)->GetImage());
  const auto* am = dynamic_cast<const HAMImg*>(res->GetAMImg(area)->GetImage());
  // The speed and source image are already set here; the remaining values stay as they were.
  if (!b) return;
  HScanGeometry geometry;
  FillScanGeometry(b->GetQueryProxy(), &geometry);
  HAMSamplingParams& p = HAMSamplingParams::GetInstance();
  // The trace's time base: the B picture's frames, a line every line
  // period (the sweep speed's, set with the strip's rate code).
  const float rate = b->GetQueryProxy()->GetFrameRate();
  p.SetFrameRate(rate > 0 ? rate : AMSampling::kDefaultFrameRate);
  p.SetRangeValues(geometry.SampleFirst, geometry.SampleLast);
  if (m_context->IsFrozen()) {
    const HImgCinePartition* bPart = b->GetCineObject();
    const HFrozenRange& range = HCineInterface::GetInstance().GetFrozenRange(
        HCineFamily::Bc, bPart ? bPart->GetMemoryNumber() : area);
    p.SetFrozenRange(range.first, range.last);
    const HImgCinePartition* amPart = am->GetCineObject();
    // The speed read back is the one SendCommon() has just set, so that call must come first.
    // Without a cine partition the frame count is 0, FrozenScale() returns 0 and the image's own
    // height scale stands.
    const float frozen = AMSampling::FrozenScale(p.Get().speed, range.first, range.last,
                                                 amPart ? amPart->GetFrameValue() + 1 : 0);
    if (frozen > 0) scale = frozen;
  }
  p.SetScaleValue(scale);
  p.SetPointCount(HAMSamplingParams::kPoints);
  HCoordiConvert convert(&geometry);
  p.SetPoints(AMSampling::BuildList(am->GetLineSet(), [&](const HAnatomicMMarkModel& line, int32_t count,
                                                          std::vector<HAMSamplePoint>& out) {
    AMSampling::SampleStraightLine(line, count, convert, out);
  }));
  // The colour overlay of the trace is taken at the same points of the
  // picture, found in the colour lines' own coordinates.
  HScanGeometry colourGeometry;
  FillColorScanGeometry(b->GetQueryProxy(), &colourGeometry);
  HCoordiConvert colourConvert(&colourGeometry);
  // Same lines and same shares as the list above, so entry i of both lists is the same place on
  // the picture. The B converter is passed as the placing one because the lines' x counts from the
  // B scan's centre column, not from the colour scan's.
  p.SetColourPoints(AMSampling::BuildList(am->GetLineSet(), [&](const HAnatomicMMarkModel& line, int32_t count,
                                                                std::vector<HAMSamplePoint>& out) {
    AMSampling::SampleStraightLine(line, count, colourConvert, out, &convert);
  }));
}

// The list keeps its full length, but every entry is the (-1, -1) used for gaps, so no line is
// sampled. Ranges are zeroed too, so none from an earlier SendLines() remains.
void HAMSampleTransmitter::SendBlank() {
  float scale = 0;
  if (!SendCommon(scale)) return;
  HAMSamplingParams& p = HAMSamplingParams::GetInstance();
  p.SetScaleValue(scale);
  p.SetRangeValues(0, 0);
  p.SetFrozenRange(0, 0);
  p.SetPointCount(HAMSamplingParams::kPoints);
  HAMSamplingParams::Points blank;
  blank.fill(HAMSamplePoint{-1, -1});
  p.SetPoints(blank);
  p.SetColourPoints(blank);
}
