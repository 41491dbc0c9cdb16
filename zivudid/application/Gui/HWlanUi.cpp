/*
 * Drives the two panels from one key stream: the manager gives a key to its current dialog, the
 * dialog passes it to its list of entries, and the list moves the selection or steps the selected
 * entry. Nothing here writes a parameter directly; changes go out as UI inputs or as mails to the
 * colour window's finder. A changed parameter comes back to its entry as a notify mail, and the
 * entry then refills the picker. Idle ticks reach a dialog only while it is shown, and they time
 * the delayed press of a mode entry.
 */
#include "zivudid/application/Gui/HWlanUi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kWlanChildMails = 32;
constexpr int32_t kWlanTicksKept = 301;
constexpr int32_t kPressDelayTicks = 80;
constexpr int32_t kWindowPosition = 0, kWindowSize = 1;
constexpr int32_t kWindowStep = 4;
// The two kinds of UI input sent here: a rotate carries a direction of +1 or -1, a set carries a
// value.
constexpr int32_t kUiRotate = 4, kUiSet = 5;
constexpr int32_t kEntryWidth = 90, kEntryGap = 10;

// Frequencies are picked by their index among six.
const char* const kFrequencyTexts[] = {"V0", "V1", "V2", "V3", "V4", "V5"};
const HIntToStr& PlainText() {
  static const HIntToStr converter;
  return converter;
}
// The one shared converter also serves as a mark: the picker compares addresses with it to
// recognise a frequency entry. It must therefore stay a single object, handed out by reference.
const HStrArrayToStr& FrequencyText() {
  static const HStrArrayToStr converter(6, kFrequencyTexts);
  return converter;
}

// Entries that step the colour window or the gate directly: what their
// up-step does (down is the opposite).
struct DirectAdjust {
  const char* text;
  int32_t part;            // window part, or -1 for the gate
  int32_t dx, dy;          // the window's up-step
  // Each half is a signed 16-bit step. 0xFFFC is x = -4 with y = 0; a plain -4 would fill the high
  // half too and add y = -1. In the same way 0x40000 is y = +4 and -0x40000 is 0xFFFC0000, y = -4
  // with x = 0.
  int32_t gateUp, gateDown;  // the gate's values: x in the low, y in the high half
};
const DirectAdjust kDirectAdjusts[] = {
    {"C WSize LR", kWindowSize, kWindowStep, 0, 0, 0},     {"C WSize UD", kWindowSize, 0, kWindowStep, 0, 0},
    {"C WPos LR", kWindowPosition, kWindowStep, 0, 0, 0},  {"C WPos UD", kWindowPosition, 0, kWindowStep, 0, 0},
    {"PW Pos LR", -1, 0, 0, 4, 0xFFFC},                    {"PW Pos UD", -1, 0, 0, 0x40000, -0x40000},
};
}  // namespace

// ------------------------------------------------------------ value picker

HWParamPanel::HWParamPanel(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, -1, x, y, width, height) {
  SetBorder(static_cast<int16_t>(Layout("Param_Slider_Stytle")), 1);
  CreateChildMailQueue(kWlanChildMails);
  m_slider = new HHSliderBar(this, 0x8000, 45, 0, 36, 420, 1);
  // The slider works in percent, which is why Fill multiplies the entry's fraction by 100.
  m_slider->SetRange(100, 0);
  const int32_t rowStep = Layout("MULTIBUTTONBAR_TAB_HEIGHT") + 16;
  // The buttons stack upwards from the bottom edge at 430, so button 0, the range's minimum, is
  // the lowest. With a row step of 66 their tops are 364, 298, 232 and so on.
  for (int32_t i = 0; i < kButtons; ++i) m_buttons[i] = new HButton(this, 0x8010 + i, 0, 430 - (i + 1) * rowStep, 100, 50);
}

// Rebuilds the picker for one entry. It is called again for the same entry whenever its value
// changes, so it starts from a clean state each time.
void HWParamPanel::Fill(HHLLabel* entry) {
  m_owner = entry;
  // All buttons go first: an entry with two values may follow one with six, whose other four would
  // stay on screen.
  for (HButton* b : m_buttons) b->Hide();
  m_selected = -1;
  const int32_t count = entry->ValueCount();
  // One more than kButtons: from here on the values no longer fit on the buttons.
  if (count >= 7) {
    m_slider->SetPosition(static_cast<int32_t>(std::lround(entry->PositionFraction() * 100)));
    m_slider->Show();
    return;
  }
  m_slider->Hide();
  const HParamToStr* converter = entry->GetConverter();
  const bool frequency = converter == &FrequencyText();
  for (int32_t i = 0; i < std::min(count, kButtons); ++i) {
    // A frequency's value is its index, 0 to 5. Other values are counted up from the minimum: with
    // minimum 10 and step 5, button 2 stands for 20.
    const float value = frequency ? static_cast<float>(i) : entry->GetMinimum() + entry->GetStep() * i;
    // The converter's text is an array this function must free, which the unique_ptr does on each
    // round. Without a converter the button stays blank.
    std::unique_ptr<char[]> text(converter ? converter->Convert(static_cast<intptr_t>(value)) : nullptr);
    m_buttons[i]->SetText(frequency ? Translate(kFrequencyTexts[i]) : (text ? text.get() : ""));
    // Float steps rarely hit the value exactly, hence the tolerance. If no button matches,
    // m_selected stays -1.
    if (std::fabs(value - entry->GetValue()) < 1e-4f) m_selected = i;  // "ParamMenu_Sel", the others "ParamMenu_NoSel"
    m_buttons[i]->Show();
  }
}

// ------------------------------------------------------------------- entry

HHLLabel::HHLLabel(HLablePanel* panel, int32_t id, const char* text, int32_t funcId, bool hasParam,
                   HWParamPanel* valuePanel, const HParamToStr* converter, int32_t x, int32_t y)
    : HParamMultiButton(funcId, converter, hasParam, -20), m_funcId(funcId), m_hasParam(hasParam),
      m_valuePanel(valuePanel) {
  SetObjectId(id);
  SetParent(panel);
  SetText(text);
  SetTextAlign(1, 1);
  // The two kinds of entry differ in height, so the list places them by their actual heights and
  // not by a fixed row.
  SetGeometry(x, y, kEntryWidth, hasParam ? 40 : 50);
  Show();
}

float HHLLabel::PositionFraction() const {
  if (const_cast<HHLLabel*>(this)->CaptionIs("B Steer")) return GetValue() < 0 ? 0.0f : (GetValue() > 0 ? 1.0f : 0.0f);
  // A range that is empty or not yet known gives 0 instead of a division by zero. Otherwise 70 in
  // a range of 20 to 120 gives 0.5.
  return GetMaximum() > GetMinimum() ? (GetValue() - GetMinimum()) / (GetMaximum() - GetMinimum()) : 0.0f;
}

// The caption decides before the range does: frequency and map entries have fixed counts whatever
// the step count says. The result chooses between slider and buttons in Fill.
int32_t HHLLabel::ValueCount() const {
  auto* self = const_cast<HHLLabel*>(this);
  for (const char* f : {"Frequency#01", "Frequency C", "Frequency PW"})
    if (self->CaptionIs(f)) return 6;
  if (self->CaptionIs("Map")) return 2;
  return GetStepCount();
}

// Selecting has a different effect by kind: a parameter entry fills and shows the picker, a mode
// entry only starts its wait. Calling it again on a selected entry is allowed and repeats that
// effect.
void HHLLabel::SetSelected(bool on) {
  m_styleName = on ? "Main_PageTab_Active" : "HHLabel_NoSel";
  // Leaving a mode entry before its wait is over cancels the press, so modes that are merely
  // passed on the way to another are not applied.
  if (!on) m_pendingPress = false;
  Invalidate();
  if (!on) return;
  if (m_hasParam) {
    m_valuePanel->MoveToBack();
    m_valuePanel->Fill(this);
    m_valuePanel->Show();
  } else {
    // A mode is applied only after it stayed selected for a moment.
    m_pendingPress = true;
    // Selecting the same mode again starts the wait from the beginning.
    m_holdTicks = 0;
  }
}

// Runs the wait of a mode entry. The ticks stop while the panel is hidden, so a wait cut short by
// hiding goes on when the panel is shown again.
void HHLLabel::Tick(int32_t ticks) {
  if (!m_pendingPress) return;
  m_holdTicks += ticks;
  // The limit itself does not fire: a total of 80 ticks still waits, 81 posts the function.
  if (m_holdTicks <= kPressDelayTicks) return;
  PostUiInput(m_funcId, kUiSet, 0);
  // Makes the press a single one; the next needs a new selection.
  m_pendingPress = false;
}

void HHLLabel::OnMail(HMessage& record) {
  // The base class handles the mail first, so that the refill below reads the entry after the
  // update.
  HParamMultiButton::OnMail(record);
  // A new value while the picker serves this entry: show it there too.
  if (m_notifyMail != 0 && record.mailId == m_notifyMail && (record.param & 0xFF) == 'A' &&
      m_valuePanel->GetOwner() == this)
    SetSelected(true);
}

// ------------------------------------------------------------- label panel

HLablePanel::HLablePanel(HObject* parent, int32_t id, const std::vector<Entry>& entries)
    : HWidget(parent, id, 4, 45, 216, 560),
      m_valuePanel(new HWParamPanel(this, 100, 0, 120, 430)) {
  // All entries share the one picker and are created at (0, 0); Layout gives them their places.
  for (const Entry& e : entries)
    m_entries.push_back(new HHLLabel(this, e.id, e.translate ? Translate(e.text) : e.text, e.funcId, e.hasParam,
                                     m_valuePanel, e.converter, 0, 0));
  // Within this class the name means the method below, which hides the Layout(name) lookup the
  // other classes use for sizes.
  Layout();
  // This arms the wait of a first entry that is a mode. Its function is thus posted once the panel
  // has been shown long enough, even if no key moved the selection.
  if (!m_entries.empty()) Select(m_entries[0]);
}

// Stacks the entries by their own heights plus the gap: 50-high entries land at 0, 60 and 120. It
// has to run again after any entry changes its height.
void HLablePanel::Layout() {
  int32_t y = 0;
  for (HHLLabel* e : m_entries) {
    e->MoveTo(0, y);
    y += e->GetHeight() + kEntryGap;
  }
}

// Neither deselects the previous entry nor changes m_currentIndex; Move does both.
void HLablePanel::Select(HHLLabel* entry) { entry->SetSelected(true); }

void HLablePanel::Move(int32_t direction) {
  HHLLabel* current = GetCurrent();
  if (!current) return;
  // While a window mode is on, the previous and next keys move or size the colour window
  // horizontally and the selection stays put. Modes 1 and 2 become window parts 0 (position) and 1
  // (size).
  if (current->GetWindowMode() != 0) {
    MoveWindow(current->GetWindowMode() - 1, direction > 0 ? -kWindowStep : kWindowStep, 0);
    return;
  }
  const auto n = static_cast<int32_t>(m_entries.size());
  // Adding n keeps the dividend from going negative: from entry 0 of 5, a step back gives (0 - 1 +
  // 5) % 5 = 4. n cannot be 0 here, as there is a current entry.
  m_currentIndex = (m_currentIndex + direction + n) % n;
  current->SetSelected(false);
  Select(m_entries[m_currentIndex]);
}

void HLablePanel::MoveWindow(int32_t what, int32_t dx, int32_t dy) {
  HChiefChangeScope batch;
  // The part must be selected before the drag, because the drag mail carries only the step and not
  // what it applies to.
  SendMail(COLOR_BOX_FINDER_ID, FINDER_MAIL_SELECT, static_cast<uint16_t>(what), 0);
  SendMail(COLOR_BOX_FINDER_ID, HBImageView::kDragMail, 0, PackStep(dx, dy));
}

// The cases are tried in order: an active window mode, an entry that steps the window or gate
// directly, a mode entry, and last an ordinary parameter.
void HLablePanel::Step(int32_t direction) {
  HHLLabel* current = GetCurrent();
  if (!current) return;
  if (current->GetWindowMode() != 0) {
    // Down moves the window down the image (+y), up moves it up.
    MoveWindow(current->GetWindowMode() - 1, 0, direction > 0 ? -kWindowStep : kWindowStep);
    return;
  }
  for (const DirectAdjust& d : kDirectAdjusts)
    if (current->CaptionIs(d.text)) {
      if (d.part < 0) {
        HChiefChangeScope batch;
        PostUiInput(IMG_FUNC_MARK_MOVE, kUiSet, direction > 0 ? d.gateUp : d.gateDown);
      } else {
        // The direction's sign turns the table's up-step into its opposite for down: 4 becomes -4.
        MoveWindow(d.part, direction * d.dx, direction * d.dy);
      }
      return;
    }
  if (!current->HasParam()) {
    // A mode has nothing to step, so the key selects it again, which restarts its wait.
    Select(current);
    return;
  }
  // Only the direction is posted. The picker follows when the parameter's notify mail arrives, not
  // here.
  PostUiInput(current->GetFuncId(), kUiRotate, direction);
  SendMail(TOUCH_KEYBOARD_MANAGER_ID, HGainTableParameter::kTouchMail, 0, 1);
}

void HLablePanel::Activate() {
  HHLLabel* current = GetCurrent();
  if (!current) return;
  // The caption changes with the mode, so the entry has to be recognised under all three of its
  // texts.
  if (current->CaptionIs("C Win") || current->CaptionIs("C WinPos") || current->CaptionIs("C WinSize")) {
    static const char* const kTexts[] = {"C Win", "C WinPos", "C WinSize"};
    // Goes 0, 1, 2 and back to 0, where the keys move the selection again. The mode is also the
    // index into kTexts.
    const int32_t mode = (current->GetWindowMode() + 1) % 3;
    current->SetWindowMode(mode);
    current->SetText(Translate(kTexts[mode]));
    current->SetHeight(mode == 0 ? 40 : 50);
    // The new height shifts every entry below this one.
    Layout();
    return;
  }
  Select(current);
}

void HLablePanel::Tick(int32_t ticks) {
  for (HHLLabel* e : m_entries) e->Tick(ticks);
}

// ------------------------------------------------------------------ panels

HWlanUiDialog::HWlanUiDialog(HObject* parent, int32_t x, int32_t y, const char* title, int32_t labelsId,
                             const std::vector<HLablePanel::Entry>& entries)
    : HWidget(parent, -1, x, y, kWidth, kHeight), m_titleText(title) {
  // Hidden, and kept so when its layer shows its children, until a wireless
  // probe's key asks for the panel.
  SetVisibleFlag(false);
  Hide();
  SetBorder(3, 1);
  CreateChildMailQueue(kWlanChildMails);
  m_title = new HDialogTitle(this, 16387, 0, 0, kWidth, 40);
  m_title->SetBorder(3, 1);
  m_title->SetTextAlign(0, 1);
  m_title->SetBarColours(0x0B173A, 0x0C316C, 0x0C316C);
  // Stands only until the first ShowPanel, which sets the panel's own title. m_titleText keeps
  // just the pointer, so the text passed in must outlive the dialog, as a literal does.
  m_title->SetText(Translate("WLAN UI"));
  if (HWidget* close = GetTouchCtrlFactory()->CreateButton(m_title, kCloseButtonId, kWidth - 40, 0, 40, 40)) {
    if (auto* b = dynamic_cast<HButton*>(close)) b->SetIcon("Rotation_exit", 0, 0, HButton::kStates);
    close->Show();
  }
  m_title->Show();
  m_labels = new HLablePanel(this, labelsId, entries);
  m_labels->Show();
}

// Ends the tick subscription before the object goes, in case the panel is destroyed while shown.
HWlanUiDialog::~HWlanUiDialog() { SetTicking(m_ticking, false); }

// Also called after each key the panel handles, which sets its tick count back to 0.
void HWlanUiDialog::ShowPanel() {
  m_ticks = 0;
  SetTicking(m_ticking, true);
  m_title->SetText(Translate(m_titleText));
  SetVisibleFlag(true);
  Show();
  MoveToBack();
  Invalidate();
  m_shown = true;
}

void HWlanUiDialog::HidePanel() {
  SetTicking(m_ticking, false);
  SetVisibleFlag(false);
  Hide();
  m_shown = false;
}

void HWlanUiDialog::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      // The count stops at its cap and cannot overflow on a panel left open: 300 plus 5 gives 301.
      // The entries get the uncapped ticks.
      m_ticks = std::min(m_ticks + static_cast<int32_t>(record.data), kWlanTicksKept);
      m_labels->Tick(static_cast<int32_t>(record.data));
      return;
    case WLAN_MAIL_HIDE:
      HidePanel();
      return;
    case WLAN_MAIL_SHOW:
      ShowPanel();
      return;
    case WLAN_MAIL_SELECT:
      m_labels->Activate();
      ShowPanel();
      return;
    case WLAN_MAIL_STEP_DOWN:
    case WLAN_MAIL_STEP_UP:
    case WLAN_MAIL_PREVIOUS:
    case WLAN_MAIL_NEXT:
      if (record.mailId == WLAN_MAIL_STEP_DOWN) m_labels->StepDown();
      if (record.mailId == WLAN_MAIL_STEP_UP) m_labels->StepUp();
      if (record.mailId == WLAN_MAIL_PREVIOUS) m_labels->PreviousEntry();
      if (record.mailId == WLAN_MAIL_NEXT) m_labels->NextEntry();
      // All four keys share this ending, so a key both acts and brings the panel to the front.
      ShowPanel();
      return;
    default:
      HWidget::OnMail(record);
  }
}

void HWlanUiDialog::OnChildMail(HChildMessage& record) {
  if (record.senderId == kCloseButtonId && record.mailId == WN_CLICK) {
    HidePanel();
    return;
  }
  HWidget::OnChildMail(record);
}

// ----------------------------------------------------------------- manager

HWlanUIManager::HWlanUIManager(HObject* parent) : HObject(parent, WLAN_UI_MANAGER_ID) {
  HGraphObject* layer = GetSystemLayer();
  const int32_t x = Layout("TGC_PANEL_X");
  const HParamToStr* plain = &PlainText();
  m_modeDlg = new HWlanUiDialog(layer, x, 40, "WLAN B Mode", -1,
                                {{-1, "B", false, 0xD020, false, nullptr},
                                 {-1, "Color", false, 0xD01B, false, nullptr},
                                 {-1, "Power", false, 0xD021, false, nullptr}});
  // "C Gain" and "C Win" carry the same function. In window mode 0 the step keys therefore do the
  // same on both; only the other modes turn them to the colour window.
  m_paramDlg = new HWlanUiDialog(layer, x, 40, "WLAN Param", WLAN_PARAM_LABELS_ID,
                                 {{1410, "B Gain", false, 0xD025, true, plain},
                                  {1411, "Depth", true, 0xD022, true, plain},
                                  {1412, "Frequency#01", true, 0xD013, true, &FrequencyText()},
                                  {1413, "C Gain", false, 0xD024, true, plain},
                                  {1414, "C Win", true, 0xD024, true, plain}});
  m_current = m_modeDlg;
}

// The dialogs have the system layer as parent, but the manager owns them and deletes them here.
HWlanUIManager::~HWlanUIManager() {
  delete m_modeDlg;
  delete m_paramDlg;
}

void HWlanUIManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case WLAN_MAIL_SELECT: {
      // With the panel hidden, a key only brings it up and has no other effect; the next one acts.
      if (!m_current->IsPanelShown()) {
        m_current->ShowPanel();
        return;
      }
      HHLLabel* entry = m_current == m_paramDlg ? m_paramDlg->GetLabels()->GetCurrent() : nullptr;
      // On the colour window's entry, select goes round the window modes and does not swap panels.
      // The selection has to leave this entry before select swaps again.
      if (entry && (entry->CaptionIs("C Win") || entry->CaptionIs("C WinSize") || entry->CaptionIs("C WinPos"))) {
        m_current->OnMail(record);
        return;
      }
      // Hidden before m_current changes, which keeps the two panels from showing together.
      m_current->HidePanel();
      m_current = m_current == m_modeDlg ? m_paramDlg : m_modeDlg;
      m_current->ShowPanel();
      return;
    }
    case WLAN_MAIL_STEP_DOWN:
    case WLAN_MAIL_STEP_UP:
    case WLAN_MAIL_PREVIOUS:
    case WLAN_MAIL_NEXT:
      if (!m_current->IsPanelShown()) {
        m_current->ShowPanel();
        return;
      }
      m_current->OnMail(record);
      return;
    case WLAN_MAIL_FREEZE:
      PostUiInput(IMG_FUNC_OPTIMIZE, kUiSet, 0);
      return;
    default:
      // Everything else goes to the current panel, the show and hide mails included.
      m_current->OnMail(record);
  }
}
