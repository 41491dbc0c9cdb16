/*
 * Draws the heart and the rate text as two child objects that are made when wanted and deleted
 * when not, so the two pointers themselves record what the mark holds. Change mails store their
 * value and call RefreshMark, which asks for the preset and the ECG switch and passes the outcome
 * to ShowHeart and ShowRate. Both end in Present, which brings the widget's own visibility in line
 * with the pointers. The state and restore mails read and set the children directly, past the
 * frozen check.
 */
#include "zivudid/component/imaging/views/HHeartRateMark.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HBitPattern.h"

namespace {

// The preset's heart-rate item, asked of the image-preset proxy.
constexpr int32_t kPresetItemMail = 31152;
constexpr uint16_t kPresetHeartRateItem = 24;
constexpr uint16_t kQuery = 9;

// The heart's columns by row, top first (10 x 10, 57 points).
struct HeartRow {
  // Both spans are inclusive; -1 to -2 is an empty second span, since its loop ends before the
  // first step. Row 0 gives columns 1-3 and 6-8, six points.
  int8_t from, to, from2, to2;
};
constexpr HeartRow kHeartRows[] = {{1, 3, 6, 8}, {1, 8, -1, -2}, {0, 9, -1, -2}, {1, 8, -1, -2}, {1, 8, -1, -2},
                                   {2, 7, -1, -2}, {3, 7, -1, -2}, {3, 6, -1, -2}, {4, 5, -1, -2}};

}  // namespace

HHeartRateMark::HHeartRateMark(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : HChangeInterestedColorChangableWidget(parent, kObjectId, x, y, width, height) {
  SetBackColor(kFillColour);
  AddInterest(kEcgSwitchChange, DispModeIds::kEcgTransmitter);
  AddInterest(kRateValidChange, PHYSIO_FUNC_MONITOR_ID);
  AddInterest(kRateChange, PHYSIO_FUNC_MONITOR_ID);
  AddInterest(kFrozenChange, DISP_MODE_CONTEXT_ID);
}

void HHeartRateMark::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kEcgSwitchChange:
      // Unless frozen, RefreshMark replaces this value with the switch's own answer.
      m_ecgOn = record.data != 0;
      RefreshMark();
      return;
    case kRateValidChange:
      m_rateValid = record.data != 0;
      RefreshMark();
      return;
    case kRateChange:
      m_heartRate = static_cast<int32_t>(record.data);
      RefreshMark();
      return;
    case kFrozenChange:
      m_frozen = record.data != 0;
      RefreshMark();
      return;
    case kStateMail:
      // Bit 16 tells of the heart and the rate is added below it: a heart with 72 bpm gives
      // 0x10048.
      record.result = (m_heart ? 0x10000 : 0) + (m_rateText ? m_heartRate : 0);
      return;
    case kRestoreMail:
      // The rate must be stored first, because ShowRate formats it.
      m_heartRate = static_cast<int32_t>(record.data);
      ShowHeart(record.param != 0);
      ShowRate(m_heartRate > 0);
      return;
    default:
      HChangeInterestedColorChangableWidget::OnMail(record);
  }
}

void HHeartRateMark::RefreshMark() {
  // Frozen, the mark keeps what it shows; the values still change.
  if (m_frozen) return;
  const bool rateWanted = SendMail(IMG_PRESET_PROXY_ID, kPresetItemMail, kPresetHeartRateItem, 0) != 0;
  m_ecgOn = SendMail(ECG_SWITCH_ID, ECG_MAIL_SWITCH, kQuery, 0) != 0;
  if (m_ecgOn) {
    if (m_rateValid) {
      ShowRate(rateWanted);
      ShowHeart(true);
    } else {
      ShowHeart(true);
      ShowRate(false);
    }
  } else {
    ShowRate(false);
    ShowHeart(false);
  }
}

void HHeartRateMark::ShowRate(bool show) {
  if (!show) {
    delete m_rateText;
    // Present judges by the pointers, so it runs after this one is cleared.
    m_rateText = nullptr;
    Present();
    return;
  }
  if (!m_rateText) {
    m_rateText = new HColorChangableWidget(this, -1, 12, 0, 70, 20);
    m_rateText->SetBackColor(kFillColour);
  }
  Present();
  // Without a rate the text object stays but is hidden, and still counts as held in Present and
  // CanShow.
  if (m_heartRate < 1) {
    m_rateText->Hide();
    return;
  }
  // Ten bytes hold five digits, " bpm" and the NUL.
  char text[10];
  std::snprintf(text, sizeof text, "%3d bpm", static_cast<int>(std::clamp(m_heartRate, 1, 99999)));
  m_rateText->SetText(text);
  m_rateText->Show();
}

void HHeartRateMark::ShowHeart(bool show) {
  if (!show) {
    delete m_heart;
    m_heart = nullptr;
    Present();
    return;
  }
  if (m_heart) return;
  m_heart = new HSinglePtn(this, 0, 0, 7, 16, 16);
  // Points are appended in screen coordinates, hence the offset by the pattern's own rectangle.
  const HRect& r = m_heart->GetRect();
  for (int32_t row = 0; row < static_cast<int32_t>(std::size(kHeartRows)); ++row) {
    const HeartRow& h = kHeartRows[row];
    for (int32_t x = h.from; x <= h.to; ++x) m_heart->AppendPoint(r.left + x, r.top + row);
    for (int32_t x = h.from2; x <= h.to2; ++x) m_heart->AppendPoint(r.left + x, r.top + row);
  }
  m_heart->SetColor(kHeartColour);
  Present();
  m_heart->Show();
}

bool HHeartRateMark::CanShow() {
  return (m_heart || m_rateText) && HChangeInterestedColorChangableWidget::CanShow();
}

void HHeartRateMark::Present() {
  const bool holds = m_heart || m_rateText;
  if (holds && !IsShown())
    Show();
  else if (!holds && IsShown())
    Hide();
}
