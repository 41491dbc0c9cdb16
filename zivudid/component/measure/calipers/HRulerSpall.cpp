/*
 * Measures a line's horizontal and vertical parts and sends them as text over the serial line once
 * its second point finishes it. Both mail handlers pass the left button to Press, which sets the
 * points; FillResults keeps the parts that Press then sends.
 */
#include "zivudid/component/measure/calipers/HRulerSpall.h"

#include <cstdio>
#include <cstdlib>

#include "src/kernel/HInputMails.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {
// The one display the device measures in: single B.
constexpr int32_t kSingleBDisplay = 4353;
constexpr int32_t kHorizontalMeaning = 0, kVerticalMeaning = 1, kMillimetres = 3002;

// A value as "%f" prints it, cut to its first four characters.
std::string FourCharacters(float v) {
  // 12.345 prints as "12.345000" and gives "12.3"; 0.5 gives "0.50".
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
  return std::string(text).substr(0, 4);
}
}  // namespace

HRulerSpall::HRulerSpall(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerLine(parent, view, request),
      m_enabled(view && view->GetDisplayModeCode() == kSingleBDisplay) {}

std::string HRulerSpall::DeviceText(float horizontal, float vertical, bool rightwards) {
  const std::string b = FourCharacters(horizontal), a = FourCharacters(vertical);
  return rightwards ? "X/" + b + "/0/" + a + "/0/Z" : "X/0/" + b + "/" + a + "/0/Z";
}

void HRulerSpall::FillResults(std::vector<HRulerValue>& set) {
  const auto* d = static_cast<const HTwoAnchorDrawer*>(GetDrawer());
  if (!d || d->Line().IsEmpty()) {
    // An empty line means the next [Set] is a first point again.
    m_firstPoint = true;
    return;
  }
  const HPoint s = d->Line().Start(), e = d->Line().End();
  m_rightwards = e.x >= s.x;
  m_horizontal = static_cast<float>(std::abs(e.x - s.x)) * GetMmPerPixel();
  m_vertical = static_cast<float>(std::abs(e.y - s.y)) * GetMmPerPixel();
  set.push_back({kHorizontalMeaning, kMillimetres, m_horizontal});
  set.push_back({kVerticalMeaning, kMillimetres, m_vertical});
}

void HRulerSpall::Press() {
  if (!m_enabled || IsFinished()) return;
  if (m_firstPoint) {
    HPoint at = GetCursor();
    if (View()) View()->GetReferencePoint(at);
    MoveTo(at.x, at.y);
    SetPoint(at.x, at.y);
    // Cleared last, since FillResults sets it again if it runs while the line is still empty.
    m_firstPoint = false;
    return;
  }
  SetPoint(GetCursor().x, GetCursor().y);
  if (!IsFinished()) return;
  if (HMeasSerialOutput* out = GetMeasSerialOutputHolder().Get())
    out->Send(kBaud, DeviceText(m_horizontal, m_vertical, m_rightwards));
}

// The button counts as handled even when Press does nothing, so the base never sees it.
bool HRulerSpall::TakeSet(HMessage& record) {
  if (record.mailId != INPUT_MAIL_LEFT_BUTTON) return false;
  Press();
  record.result = 1;
  return true;
}

intptr_t HRulerSpall::HandleMailA(HMessage& record, uint8_t phase) {
  return TakeSet(record) ? 1 : HRulerLine::HandleMailA(record, phase);
}

void HRulerSpall::OnMail(HMessage& record) {
  if (!TakeSet(record)) HRulerLine::OnMail(record);
}
