/*
 * Lets the user set the value of one parameter key, with a button per value or with a slider, and
 * holds the mode tabs. Build chooses the control and fills it from the key's minimum, step and
 * step count, so it has to run again when the key or its range changes. Child events pass through
 * HandleChild to SetIndex or SetPosition, which turn a button number or slider position back into
 * a value, post it to the input queue and publish the change. The tabs work apart from this and
 * report their choice to the soft key bar.
 */
#include "zivudid/application/Gui/HParamPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

bool CaptionIs(HParamMultiButton* key, const char* source) {
  return std::strcmp(key->Caption(), Translate(source)) == 0;
}

// The caption's fixed list of value texts, or none.
struct ValueList {
  const char* const* texts = nullptr;
  int32_t count = 0;
  bool translated = false;
};

constexpr const char* kModeNames[] = {"Pen MD", "Gen MD", "Res MD", "TH Pen MD", "TH Gen MD", "TH Res MD"};
constexpr const char* kNumbered[] = {"1", "2"};
constexpr const char* kMapNames[] = {"V0", "V1", "V2", "V3", "V4", "V5"};

}  // namespace

// ------------------------------------------------------------------ panel

HParamPanel::HParamPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t style)
    : HWidget(parent, id, x, y, width, height), m_style(style) {
  CreateChildMailQueue(32);
  SetBorder(Layout("Param_Slider_Stytle"), 1);
  const int32_t t = Layout("MULTIBUTTONBAR_TAB_HEIGHT");
  if (style == 1) {
    m_slider = new HHSliderBar(this, kSliderId, 45, 0, 36, 420, 1);
    // Value buttons stack upwards from the bottom edge: with a height of 300 and a tab height of
    // 34, the first sits at 250 and the second at 200.
    for (int32_t k = 0; k < kButtons; ++k)
      m_valueButtons[k] = new HButton(this, kFirstButtonId + k, 0, height - (k + 1) * (t + 16), width, t);
  } else {
    m_slider = new HHSliderBar(this, kSliderId, 5, 7, width - 10, height - 15, 0);
    // Here the buttons run from left to right: a width of 610 gives a pitch of 100, so they start
    // at 10, 110 and so on, each 90 wide.
    const int32_t f = (width - 10) / 6;
    for (int32_t k = 0; k < kButtons; ++k)
      m_valueButtons[k] = new HButton(this, kFirstButtonId + k, f * k + 10, 2, f - 10, height - 4);
  }
  // The slider works in percent of the key's range, not in parameter values; Build and SetPosition
  // convert between the two.
  m_slider->SetRange(100, 0);
}

void HParamPanel::Show() {
  SetVisibleFlag(true);
  HWidget::Show();
}

void HParamPanel::Hide() {
  SetVisibleFlag(false);
  HWidget::Hide();
  // The slider's own flag is cleared too, and Show does not set it again; Build does that for a
  // continuous value.
  m_slider->SetVisibleFlag(false);
  m_slider->Hide();
}

// Needs m_key to be set, which Build checks before calling. Fixed names win over the converter,
// and without either the button stays blank.
std::string HParamPanel::ButtonText(int32_t i, float value) {
  ValueList list;
  if (CaptionIs(m_key, "Frequency#01")) {
    if (SoftKeyOption(SK_OPTION_FREQ_FIGURE)) {
      char text[32];
      if (i < HFeParamFacade::kFrequencies) {
        // The first three entries are plain frequencies and the later ones get an H: a value of
        // 5.0 reads "5.0 MHz" at index 2 and "H5.0 MHz" at index 3.
        std::snprintf(text, sizeof text, i < 3 ? "%.1f MHz" : "H%.1f MHz",
                      static_cast<double>(HFeParamFacade::GetFrequency(i)));
        return text;
      }
    } else {
      list = {kModeNames, 6, true};
    }
  } else if (CaptionIs(m_key, "Frequency C") || CaptionIs(m_key, "Frequency PW")) {
    list = {kNumbered, 2, false};
  } else if (CaptionIs(m_key, "Map")) {
    list = {kMapNames, 6, true};
  }
  // A key with more values than its list names shows the rest as numbers.
  if (i < list.count) return list.translated ? Translate(list.texts[i]) : list.texts[i];
  const HParamToStr* converter = m_key->GetConverter();
  if (!converter) return std::string();
  std::unique_ptr<char[]> text(converter->Convert(static_cast<intptr_t>(value)));
  return text ? text.get() : "";
}

void HParamPanel::Build(bool discrete) {
  // All buttons are hidden first, because the previous key may have filled more of them than this
  // one will.
  for (HButton* b : m_valueButtons) {
    b->SetVisibleFlag(false);
    b->Hide();
  }
  m_discrete = discrete;
  if (!discrete) {
    if (m_key) m_slider->SetPosition(static_cast<int32_t>(m_key->PositionFraction() * 100));
    m_slider->SetVisibleFlag(true);
    m_slider->Show();
    return;
  }
  m_slider->SetVisibleFlag(false);
  m_slider->Hide();
  if (!m_key) return;
  float v = m_key->GetMinimum();
  const float s = m_key->GetStep();
  // Values beyond the last button are not offered; SetIndex relies on button i standing for the
  // minimum plus i steps.
  const int32_t n = std::min(m_key->GetStepCount(), kButtons);
  for (int32_t i = 0; i < n; ++i) {
    m_valueButtons[i]->SetText(ButtonText(i, v).c_str());
    m_valueButtons[i]->SetVisibleFlag(true);
    m_valueButtons[i]->Show();
    v += s;
  }
}

void HParamPanel::SetIndex(int32_t k) {
  if (!m_key || k < 0 || k >= kButtons) return;
  // This function is split over a switch and a value: buttons 0 to 2 post 0 to the switch and
  // later ones post 1, ahead of the value itself.
  if (m_key->GetFunctionId() == kFuncDynamicPair) PostUiInput(kFuncDynamicSwitch, UI_SET_VALUE, k > 2 ? 1 : 0);
  // With a minimum of 10 and a step of 5, button 2 gives 20. A fraction is cut off, whereas
  // SetPosition rounds.
  const int32_t value = static_cast<int32_t>(k * m_key->GetStep() + m_key->GetMinimum());
  // Shown at once, since the posted record still has to wait in the input queue.
  m_key->ShowValue(value);
  PostUiInput(m_key->GetFunctionId(), UI_SET_VALUE, value);
  PublishMail(SK_MAIL_PUBLISH_CHANGE, 0, 0);
}

void HParamPanel::SetPosition(int32_t p) {
  if (!m_key || m_key->GetStepCount() < 0) return;
  p = std::clamp(p, 0, 100);
  // Rounds to the nearest step: with 21 steps, position 52 gives 10.4 + 0.5, so index 10. A step
  // count of 0 also ends at index 0 for every position.
  const int32_t index = static_cast<int32_t>(p * (m_key->GetStepCount() - 1) / 100.0 + 0.5);
  const float value = index * m_key->GetStep() + m_key->GetMinimum();
  // The record waits in the input queue while the key may go with its
  // package: it carries the value itself, never a place inside the key.
  if (m_key->GetFunctionId() == kFuncPanelValue) m_key->SetPanelValue(value);
  // The posted value is a whole number, so 2.5 goes out as 3, while a key given its panel value
  // above keeps the 2.5.
  PostUiInput(m_key->GetFunctionId(), UI_SET_VALUE, static_cast<int32_t>(std::lround(value)));
  PublishMail(SK_MAIL_PUBLISH_CHANGE, 0, 0);
}

bool HParamPanel::HandleChild(const HChildMessage& record) {
  const bool slider = record.senderId == kSliderId;
  const int32_t k = record.senderId - kFirstButtonId;
  const bool button = k >= 0 && k < kButtons;
  const bool ours = (button && record.mailId == WN_CLICK) ||
                    (slider && (record.mailId == WN_SCROLL_POS || record.mailId == WN_SLIDER_END ||
                                record.mailId == WN_SLIDER_STEP));
  if (!ours) return false;
  // Sent for each event the panel accepts, including a slider step, which tells the bar of
  // activity but sets no value.
  SendMail(SOFTKEY_BAR_ID, SK_MAIL_PANEL_ACTIVE, 0, 0);
  if (button)
    SetIndex(k);
  else if (record.mailId != WN_SLIDER_STEP)
    SetPosition(m_slider->GetPosition());
  return true;
}

void HParamPanel::OnChildNotify(HChildMessage& record) {
  if (!HandleChild(record)) HWidget::OnChildNotify(record);
}

void HParamPanel::OnChildMail(HChildMessage& record) {
  if (!HandleChild(record)) HWidget::OnChildMail(record);
}

// ------------------------------------------------------------------- tabs

HModeTab::HModeTab(const char* caption, int32_t id, int32_t width, int32_t height)
    : HPageTab(caption, id, width, height) {}

void HModeTab::Choose() {
  // A tab with index -1 is neither selected nor reported, though the press handlers still pass the
  // event to the base class.
  if (index == -1) return;
  SetSelected(true);
  SetBorder(4, 1);
  SendMail(SOFTKEY_BAR_ID, SK_MAIL_TAB_CLICK, static_cast<uint16_t>(index), 9);
}

void HModeTab::OnLButtonDown(HMessage& mail) {
  Choose();
  HPageTab::OnLButtonDown(mail);
}

void HModeTab::OnTouchDown(HMessage& mail) {
  Choose();
  HPageTab::OnTouchDown(mail);
}

void HModeTab::GetSkinBitmapName(std::string& out) {
  const char* caption = GetText() ? GetText() : "";
  // Only the first two characters count, so any caption that starts with 2B or 4B gets the switch
  // picture.
  if (std::strncmp(caption, "2B", 2) == 0 || std::strncmp(caption, "4B", 2) == 0) {
    out = "BModeSwitch";
    return;
  }
  HPageTab::GetSkinBitmapName(out);
}
