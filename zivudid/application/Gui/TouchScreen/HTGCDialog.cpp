/*
 * Edits the TGC values with one slider per zone and keeps sliders, value array and settings file
 * in step. Start-up reads the file into the array and sets the sliders from it. A slider report
 * changes the array first, then Save writes the array to the file and, over a wireless link, mails
 * it to the probe. Values can also arrive by mail from outside, which updates array and sliders
 * together. The dialog counts idle ticks and hides itself when nobody uses it.
 */
#include "zivudid/application/Gui/TouchScreen/HTGCDialog.h"

#include <algorithm>

#include "zivudid/application/Gui/TouchScreen/HMeasPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/application/Gui/TouchScreen/HTouchSettingsFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr int32_t kPanelWidth = 220, kPanelHeight = 700, kTitleHeight = 40;
// One entry per zone; the first gap is 70 and the others 60. A change of TGC_ZONES needs a
// matching change here.
constexpr int32_t kSliderY[TGC_ZONES] = {100, 170, 230, 290, 350, 410, 470, 530};
constexpr int32_t kWirelessTgc = 5;
constexpr int32_t kMailIdleTicks = LOOP_MAIL_IDLE_TICKS, kMailPanelAction = 14;
constexpr int32_t kAutoHideTicks = 400;

int32_t Clamp(int32_t value) { return std::clamp(value, 0, TGC_MAX_VALUE); }
}  // namespace

HTGCDialog::HTGCDialog(HObject* parent, int32_t id, int32_t x, int32_t y) : HWidget(parent, id, 0, 0, 100, 100) {
  // The base starts at 100 by 100, and Build sets the real size. It must run before the title and
  // close key, which are placed from GetWidth(): the key lands at x = 220 - 40 = 180. It also
  // makes the sliders that the loop below sets.
  Build();
  MoveTo(x, y);
  SetBorder(3, 1);
  m_title = MakeTouchPanelTitle(this, kTitleHeight, "TGC", TGC_TITLE_ID);
  m_closeButton = CreateTouchKey(GetTouchCtrlFactory(), this, TGC_CLOSE_BUTTON_ID, GetWidth() - kTitleHeight, 0,
                                 kTitleHeight, kTitleHeight);
  m_closeButton->SetPictureName("Rotation_exit");
  CreateChildMailQueue(32);
  SubscribeMail(INPUT_MAIL_CLOSE2, ANY_SENDER);
  SubscribeMail(kMailPanelAction, ANY_SENDER);
  SubscribeMail(kMailIdleTicks, ANY_SENDER);
  m_settingsPath = TouchSettingsPath("TGCSETTING_PATH");
  LoadSettings();
  for (int32_t k = 0; k < TGC_ZONES; ++k) {
    // The slider is set from the array, not from the loaded value, so it shows what SetTgcValue
    // actually stored.
    SetTgcValue(m_loadedValues[static_cast<size_t>(k)], k);
    SetSlider(k, GetTgcArray()[static_cast<size_t>(k)]);
  }
}

void HTGCDialog::Build() {
  // One look for every dialog style.
  SetWidth(kPanelWidth);
  SetHeight(kPanelHeight);
  // The zone is coded in the control id, and OnChildMail subtracts TGC_FIRST_SLIDER_ID to get it
  // back, so the ids must stay consecutive.
  for (int32_t k = 0; k < TGC_ZONES; ++k)
    m_sliders[static_cast<size_t>(k)] = new HHSliderBar(this, TGC_FIRST_SLIDER_ID + k, 10, kSliderY[k], 201, 35);
  HWidget* reset = GetDlgCtrlFactory()->CreateButton(this, TGC_RESET_BUTTON_ID, 50, 600, 100, 40);
  // The factory's widget need not be an HButton. If it is not, it is deleted and a plain button
  // takes its id and place, so m_resetButton is set either way.
  m_resetButton = dynamic_cast<HButton*>(reset);
  if (!m_resetButton) {
    delete reset;
    m_resetButton = new HButton(this, TGC_RESET_BUTTON_ID, 50, 600, 100, 40);
  }
  m_resetButton->SetText(Translate("Reset"));
}

// ------------------------------------------------------------- showing

void HTGCDialog::ShowPanel() {
  // Ticks are counted while hidden too; without this reset an old count could close the dialog
  // soon after it opens.
  m_idleTicks = 0;
  SetVisibleFlag(true);
  MoveToBack();
  Show();
}

// Close key, close mail, touch mail and idle timeout all end here, so the sliders' state is reset
// however the dialog closes.
void HTGCDialog::Hide() {
  SetVisibleFlag(false);
  HWidget::Hide();
  for (HHSliderBar* slider : m_sliders)
    if (slider) slider->ResetState();
}

void HTGCDialog::HidePanel() { Hide(); }

void HTGCDialog::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kMailIdleTicks:
      // The test comes before the count: from 0, 401 ticks bring it to 401 and the next one hides
      // the dialog.
      if (m_idleTicks > kAutoHideTicks) {
        m_idleTicks = 0;
        Hide();
      } else {
        ++m_idleTicks;
      }
      break;
    case INPUT_MAIL_CLOSE2: Hide(); return;
    case HGainTableParameter::kTouchMail:
      if (record.param != 0) {
        m_shownRequested = true;
        // A hide mail with non-zero data swallows the next show: after it, the first show request
        // only clears the flag and the second opens the dialog. m_shownRequested records the
        // request in either case.
        if (m_suppressNextShow)
          m_suppressNextShow = false;
        else
          ShowPanel();
      } else {
        m_shownRequested = false;
        if (record.data != 0) m_suppressNextShow = true;
        Hide();
      }
      return;
    case TGC_MAIL_EXTERNAL_VALUES:
      // The data is the address of TGC_ZONES int32_t values. Null is ignored, but the length is
      // not checked, so the sender must supply them all.
      if (record.data) ApplyExternal(reinterpret_cast<const int32_t*>(record.data));
      return;
    default: break;
  }
  HWidget::OnMail(record);
}

void HTGCDialog::OnChildMail(HChildMessage& record) {
  const int32_t zone = record.senderId - TGC_FIRST_SLIDER_ID;
  const bool fromSlider = zone >= 0 && zone < TGC_ZONES;
  switch (record.mailId) {
    case WN_CLICK:
      if (record.senderId == TGC_CLOSE_BUTTON_ID) Hide();
      if (record.senderId == TGC_RESET_BUTTON_ID) Reset();
      return;
    case WN_SCROLL_POS:
    case WN_SLIDER_END:
      if (fromSlider) SetTgcValue(static_cast<int32_t>(record.data), zone);
      Save();
      return;
    // A step report only keeps the dialog open; values are stored on the position and end reports.
    case WN_SLIDER_STEP: m_idleTicks = 0; return;
    default:
      // The close key's own press reports mean nothing here.
      if (record.senderId != TGC_CLOSE_BUTTON_ID) HWidget::OnChildMail(record);
  }
}

// -------------------------------------------------------------- values

bool HTGCDialog::WirelessLink() {
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  return link == 2 || link == 3;
}

void HTGCDialog::SendToWirelessProbe() {
  // The mail carries the array's address, not a copy of the values.
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, kWirelessTgc, reinterpret_cast<intptr_t>(GetTgcArray().data()));
}

// Changes only the control; callers update the array and the file themselves.
void HTGCDialog::SetSlider(int32_t zone, int32_t value) {
  HHSliderBar* slider = m_sliders[static_cast<size_t>(zone)];
  slider->SetPosition(value);
  slider->UpdateThumb();
  slider->RepaintWidget();
}

void HTGCDialog::Save() {
  m_idleTicks = 0;
  WriteSettings();
  if (WirelessLink()) SendToWirelessProbe();
}

void HTGCDialog::Reset() {
  for (int32_t k = 0; k < TGC_ZONES; ++k) SetSlider(k, TGC_DEFAULT_VALUE);
  // Must precede the write and the mail, since both read the array and not the sliders.
  ResetTgcValues();
  WriteSettings();
  if (WirelessLink()) SendToWirelessProbe();
}

void HTGCDialog::ApplyExternal(const int32_t* values) {
  for (int32_t k = 0; k < TGC_ZONES; ++k) {
    // Clamping comes before narrowing: unclamped, 300 would become 44 and -5 would become 251.
    const auto value = static_cast<uint8_t>(Clamp(values[k]));
    m_loadedValues[static_cast<size_t>(k)] = value;
    GetTgcArray()[static_cast<size_t>(k)] = value;
    SetSlider(k, value);
  }
  // Over a wireless link the values reach the array and sliders but leave the settings file as it
  // was.
  if (!WirelessLink()) WriteSettings();
}

void HTGCDialog::LoadSettings() {
  const int32_t got = ReadTouchSettings(m_settingsPath, m_loadedValues.data(), TGC_ZONES);
  if (got == TGC_ZONES) return;
  // A partial read is dropped whole: if 5 values were read, all zones still come from the current
  // array. An unreadable file is left untouched.
  m_loadedValues = GetTgcArray();
  // A short file is replaced whole: values appended behind its stray bytes
  // would be read shifted at the next start.
  if (got != SETTINGS_UNREADABLE) WriteSettings();
}

bool HTGCDialog::WriteSettings() { return WriteTouchSettings(m_settingsPath, GetTgcArray().data(), TGC_ZONES); }
