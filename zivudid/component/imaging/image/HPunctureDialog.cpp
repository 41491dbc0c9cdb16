/*
 * Builds the two biopsy panels and turns what the user does in them into function items. Each
 * constructor fills its lists and labels by sending queries to the bracket parameter, so the
 * panels hold no settings of their own. A choice or click then arrives in OnChildMail and leaves
 * through PostUiInput, and a changed position or angle comes back to the verify panel as a notice
 * in OnMail. The panels are tied by g_height: the biopsy panel's constructor sets it and the
 * verify panel's constructor reads it for its place, so the biopsy panel has to be built first.
 */
#include "zivudid/component/imaging/image/HPunctureDialog.h"

#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/imaging/image/HPuncture.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The Esc key is heard as the second close broadcast.
constexpr int32_t kEscMail = INPUT_MAIL_CLOSE2, kItemStatesMail = UI_MAIL_ITEM_STATES;
// These must stay equal to kQuery and kValueList in HPunctureShelf.cpp, which reads them from the
// low byte of the mail's parameter.
constexpr uint8_t kDlgQuery = 9, kDlgValueList = 37;
// Zero until a biopsy panel has been built, and unchanged when that panel is destroyed. A verify
// panel built at zero would start at the biopsy panel's own top edge.
int32_t g_height = 0;

// The panels' title bar, inside the border's margin.
void MakeTitle(HWidget* panel, int32_t width, const char* text) {
  // The bar's lower edge lands at the title height, as the margin is taken off its height too:
  // with margin 3 and title height 33, a panel 165 wide gets a bar at 3,3 that is 159 wide and 30
  // high.
  const int32_t margin = Layout("MUF_DIALOG_TITLE_MARGIN"), title = Layout("MUF_DIALOG_TITLE_HEIGHT");
  auto* bar = new HDialogTitle(panel, HPunctureDialog::kTitleId, margin, margin, width - 2 * margin, title - margin);
  bar->SetText(Translate(text));
  bar->Show();
}

// A list of `count` texts, the given entry chosen.
void FillList(HComboBox* list, int32_t count, const HParamToStr& texts, intptr_t selected) {
  // An entry is inserted even when Convert gives no text, so that list position i stays value i;
  // OnChildMail posts the position as the value. Convert hands over an array that the caller must
  // free with delete[], hence the unique_ptr.
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<char[]> text(texts.Convert(i));
    list->InsertItem(text ? text.get() : "", list->GetCount(), 0, nullptr, 0);
  }
  // A selection outside the list, such as -1 or the count itself, is not passed on to the list.
  if (selected >= 0 && selected < count) list->SetCurSel(static_cast<int16_t>(selected));
}

// The bracket parameter's guide lines: their count and the one chosen.
void FillGuideList(HObject& asker, HComboBox* list, const HParamToStr& texts) {
  // The reply points at an array whose first element is the number of entries. Four channels give
  // {5,4,0,1,2,3}: five entries are made, positions 0 to 3 for the single channels and 4 for all
  // of them, so the queried channel number is also the position to select.
  const auto* channels = reinterpret_cast<const int32_t*>(
      asker.SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kChannelMail, kDlgValueList, 0));
  FillList(list, channels ? channels[0] : 0, texts,
           asker.SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kChannelMail, kDlgQuery, 0));
}

}  // namespace

int32_t HPunctureDialog::LastHeight() { return g_height; }

HPunctureDialog::HPunctureDialog(HObject* parent, int32_t id, const HParamToStr& bracketTexts,
                                 const HParamToStr& channelTexts, const HParamToStr& dotSizeTexts)
    : HWidget(parent, id, 2, Layout("PUNTURE_DLG_POSI_Y"), kWidth, kHeight) {
  SetBorder(3, 1);
  // Recorded at construction, not when shown, so a verify panel can be placed even while this one
  // is hidden.
  g_height = kHeight;
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  MakeTitle(this, kWidth, "Biopsy");
  const struct {
    int32_t id, x, y, w;
    const char* text;
  } labels[] = {{32773, 3, 39, 61, "Bracket"}, {32774, 2, 84, 70, "Guideline"}, {32771, 3, 135, 71, "Dot Size"}};
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(this, l.id, l.x, l.y, l.w, 28);
    label->SetText(Translate(l.text));
    label->Show();
  }
  m_brackets = f->CreateComboBox(this, kBracketList, 75, 31, 88, 42);
  m_guides = f->CreateComboBox(this, kGuideList, 75, 79, 88, 42);
  m_dotSizes = f->CreateComboBox(this, kDotSizeList, 75, 129, 88, 42);
  m_verify = f->CreateButton(this, kVerifyButton, 39, 177, 81, 45);
  m_verify->SetText(Translate("Verify"));
  // The probe's brackets by name, the one mounted chosen.
  const auto* brackets = reinterpret_cast<const std::vector<HPunctureShelfSpec>*>(
      SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kListMail, 0, 0));
  // The reply is the address of the shelf's own table, or 0 when the probe has no brackets. It
  // supplies only the count here and is not kept, because the shelf refills that table on its next
  // initialisation.
  FillList(m_brackets, brackets ? static_cast<int32_t>(brackets->size()) : 0, bracketTexts,
           SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kBracketMail, kDlgQuery, 0));
  FillGuideList(*this, m_guides, channelTexts);
  // The dot size belongs to the B transmitter, not to the bracket parameter. The count of 3 goes
  // with the limit of 2 in OnChildMail; change both together.
  FillList(m_dotSizes, 3, dotSizeTexts, SendMail(B_TRANSMITTER_ID, HPuncturePilot::kStyleMail, kDlgQuery, 0));
  for (HWidget* w : {static_cast<HWidget*>(m_brackets), static_cast<HWidget*>(m_guides),
                     static_cast<HWidget*>(m_dotSizes), static_cast<HWidget*>(m_verify)})
    w->Show();
  SubscribeMail(kEscMail, ANY_SENDER);
  SubscribeMail(kItemStatesMail, ANY_SENDER);
}

// Each subscription made in the constructor is undone here with the same mail and sender. One
// added there needs its partner here.
HPunctureDialog::~HPunctureDialog() {
  UnsubscribeMail(kEscMail, ANY_SENDER);
  UnsubscribeMail(kItemStatesMail, ANY_SENDER);
}

// Gives null for an id that is none of the three lists; OnChildMail relies on that to hand foreign
// choices to the base class.
HComboBox* HPunctureDialog::GetList(int32_t id) const {
  return id == kBracketList ? m_brackets : id == kGuideList ? m_guides : id == kDotSizeList ? m_dotSizes : nullptr;
}

void HPunctureDialog::OnMail(HMessage& record) {
  if (record.mailId == kItemStatesMail) {
    // The announcement only says that item states may have changed, so availability is asked
    // afresh. The panel can be hidden here but is never shown again from here.
    if (!HPuncture::IsBiopsyAvailable()) Hide();
    return;
  }
  if (record.mailId == kEscMail) {
    Hide();
    return;
  }
  HWidget::OnMail(record);
}

void HPunctureDialog::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == kVerifyButton) {
    PostUiInput(kVerifyItem, UI_CLICK, 0);
    return;
  }
  if (record.mailId == COMBO_MAIL_CHOSEN) {
    HComboBox* list = GetList(record.senderId);
    if (!list) {
      HWidget::OnChildMail(record);
      return;
    }
    // Going through unsigned lets one comparison check both ends: a selection of -1 becomes
    // 4294967295 and fails the upper limits for the guide line (0 to 4) and the dot size (0 to 2).
    const auto index = static_cast<uint32_t>(static_cast<int32_t>(list->GetCurSel()));
    // The bracket list posts its choice too, like the other two.
    if (list == m_brackets) PostUiInput(kBracketItem, UI_SET_VALUE, static_cast<intptr_t>(index));
    if (list == m_guides && index <= 4) PostUiInput(kGuideItem, UI_SET_VALUE, static_cast<intptr_t>(index));
    if (list == m_dotSizes && index <= 2) PostUiInput(kDotSizeItem, UI_SET_VALUE, static_cast<intptr_t>(index));
    return;
  }
  HWidget::OnChildMail(record);
}

// --- the verify panel ---

HPunctureCalibrateDialog::HPunctureCalibrateDialog(HObject* parent, int32_t id, const HParamToStr& positionTexts,
                                                   const HParamToStr& angleTexts, const HParamToStr& channelTexts)
    : HWidget(parent, id, 2, Layout("PUNTURE_DLG_POSI_Y") + HPunctureDialog::LastHeight(), kWidth, kHeight),
      m_positionTexts(positionTexts),
      m_angleTexts(angleTexts),
      m_channelTexts(channelTexts) {
  // The three text converters are held by reference and used again on later notices and choices,
  // so they must outlive the panel.
  SetBorder(3, 1);
  CreateChildMailQueue(32);
  MakeTitle(this, kWidth, "Biopsy Verify");
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id, x, y, w;
    const char* text;
  } buttons[] = {{kExitButton, 88, 287, 61, "Exit"}, {kSaveButton, 16, 287, 61, "Save"},
                 {kFactoryButton, 15, 236, 135, "Load Factory"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, 45);
    button->SetText(Translate(b.text));
    button->Show();
    m_controls[b.id] = button;
  }
  // Each group: "-", its value, "+".
  const struct {
    int32_t group, y, down, label, up;
    const char* name;
  } groups[] = {{kAngleGroup, 152, kAngleDown, kAngleLabel, kAngleUp, "Angle"},
                {kPositionGroup, 76, kPositionDown, kPositionLabel, kPositionUp, "Position"}};
  for (const auto& g : groups) {
    HGroupBox* box = f->CreateGroupBox(this, g.group, 2, g.y, 161, 75);
    box->SetText(Translate(g.name));
    box->Show();
    // Coordinates are inside the group box: "-" covers 4 to 49, the value 50 to 110 and "+" 112 to
    // 157, which fits the box's width of 161.
    for (const auto& [bid, x, text] : {std::tuple{g.down, 4, "-"}, std::tuple{g.up, 112, "+"}}) {
      HButton* button = f->CreateButton(box, bid, x, 24, 45, 45);
      button->SetText(text);
      button->Show();
      m_controls[bid] = button;
    }
    HLabel* value = f->CreateLabel(box, g.label, 50, 30, 60, 28);
    value->Show();
    m_controls[g.label] = value;
  }
  HLabel* guide = f->CreateLabel(this, 32780, 2, 40, 72, 28);
  guide->SetText(Translate("Guideline"));
  guide->Show();
  m_guides = f->CreateComboBox(this, kGuideList, 75, 30, 88, 45);
  FillGuideList(*this, m_guides, channelTexts);
  m_guides->Show();
  // Needs both the filled guide list, whose selection it reads, and the step buttons already
  // entered in m_controls; an id not found there is skipped silently.
  EnableSteps();
  SubscribeMail(kPositionNotice, ANY_SENDER);
  SubscribeMail(kAngleNotice, ANY_SENDER);
  // Notices bring only later changes, so the first values are asked for here. The reply is the
  // address of the shelf's float, not the number, and goes to the converter as it is.
  ShowValue(kPositionLabel, m_positionTexts, SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kPositionMail, kDlgQuery, 0));
  ShowValue(kAngleLabel, m_angleTexts, SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kAngleMail, kDlgQuery, 0));
}

HPunctureCalibrateDialog::~HPunctureCalibrateDialog() {
  UnsubscribeMail(kPositionNotice, ANY_SENDER);
  UnsubscribeMail(kAngleNotice, ANY_SENDER);
}

HWidget* HPunctureCalibrateDialog::GetControl(int32_t id) const {
  const auto at = m_controls.find(id);
  return at == m_controls.end() ? nullptr : at->second;
}

// A missing text empties the label, so an outdated number does not stay on the screen.
void HPunctureCalibrateDialog::ShowValue(int32_t label, const HParamToStr& texts, intptr_t value) {
  std::unique_ptr<char[]> text(texts.Convert(value));
  if (HWidget* w = GetControl(label)) w->SetText(text ? text.get() : "");
}

// The choice is judged by its text, not its index, since the index for all channels varies with
// the bracket: 4 with four channels, 2 with two. The converter's wording therefore matters, and a
// null text counts as a single channel.
void HPunctureCalibrateDialog::EnableSteps() {
  std::unique_ptr<char[]> text(m_channelTexts.Convert(m_guides->GetCurSel()));
  const bool all = text && std::strncmp(text.get(), "All", 3) == 0;
  for (int32_t id : {kAngleDown, kAngleUp, kPositionDown, kPositionUp})
    if (HWidget* w = GetControl(id)) w->SetEnabled(!all);
}

void HPunctureCalibrateDialog::OnMail(HMessage& record) {
  // The low byte holds the kind of notice; 'A' is 65, the same number as kPublishOp in
  // HPunctureShelf.cpp.
  const auto kind = static_cast<uint8_t>(record.param & 0xFF);
  // The value is asked afresh: the announcement's change record holds the
  // value's address only in 32 bits, which a 64-bit address does not fit.
  if (record.mailId == kPositionNotice) {
    if (kind == 'A')
      ShowValue(kPositionLabel, m_positionTexts,
                SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kPositionMail, kDlgQuery, 0));
    if (kind == 'D') Invalidate();
    return;
  }
  if (record.mailId == kAngleNotice) {
    if (kind == 'A')
      ShowValue(kAngleLabel, m_angleTexts, SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kAngleMail, kDlgQuery, 0));
    return;
  }
}

void HPunctureCalibrateDialog::OnChildMail(HChildMessage& record) {
  if (record.mailId == COMBO_MAIL_CHOSEN && record.senderId == kGuideList) {
    // The buttons follow the list's own selection at once, without waiting for the posted item to
    // be carried out.
    EnableSteps();
    PostUiInput(kGuideItem, UI_SET_VALUE, m_guides->GetCurSel());
    return;
  }
  // Only clicks may reach the switch below, as it looks at the sender alone and would take another
  // mail from a button for a press.
  if (record.mailId != WN_CLICK) {
    HWidget::OnChildMail(record);
    return;
  }
  switch (record.senderId) {
    case kExitButton:
      Hide();
      PostUiInput(kExitItem, UI_CLICK, 0);
      return;
    case kSaveButton: PostUiInput(kSaveItem, UI_CLICK, 0); return;
    case kFactoryButton: PostUiInput(kFactoryItem, UI_CLICK, 0); return;
    // The 1 and -1 count steps, not amounts. The shelf sets the step's size: 0.5 for the angle and
    // 0.05 for the position.
    case kAngleDown: PostUiInput(kAngleItem, UI_INC_DEC, -1); return;
    case kAngleUp: PostUiInput(kAngleItem, UI_INC_DEC, 1); return;
    case kPositionDown: PostUiInput(kPositionItem, UI_INC_DEC, -1); return;
    case kPositionUp: PostUiInput(kPositionItem, UI_INC_DEC, 1); return;
    default: HWidget::OnChildMail(record);
  }
}
