#include "zivudid/component/imaging/image/HPunctureDialog.h"

#include <memory>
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
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The Esc key is heard as the second close broadcast.
constexpr int32_t kEscMail = INPUT_MAIL_CLOSE2, kItemStatesMail = UI_MAIL_ITEM_STATES;
constexpr uint8_t kDlgQuery = 9, kDlgValueList = 37;
int32_t g_height = 0;

}  // namespace

int32_t HPunctureDialog::LastHeight() { return g_height; }

HPunctureDialog::HPunctureDialog(HObject* parent, int32_t id, const HParamToStr& bracketTexts,
                                 const HParamToStr& channelTexts, const HParamToStr& dotSizeTexts)
    : HWidget(parent, id, 2, Layout("PUNTURE_DLG_POSI_Y"), kWidth, kHeight) {
  SetBorder(3, 1);
  g_height = kHeight;
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const int32_t margin = Layout("MUF_DIALOG_TITLE_MARGIN"), title = Layout("MUF_DIALOG_TITLE_HEIGHT");
  auto* bar = new HDialogTitle(this, kTitleId, margin, margin, kWidth - 2 * margin, title - margin);
  bar->SetText(Translate("Biopsy"));
  bar->Show();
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
  Fill(m_brackets, brackets ? static_cast<int32_t>(brackets->size()) : 0, bracketTexts,
       SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kBracketMail, kDlgQuery, 0));
  const auto* channels =
      reinterpret_cast<const int32_t*>(SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kChannelMail, kDlgValueList, 0));
  Fill(m_guides, channels ? channels[0] : 0, channelTexts,
       SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kChannelMail, kDlgQuery, 0));
  Fill(m_dotSizes, 3, dotSizeTexts, SendMail(B_TRANSMITTER_ID, HPuncturePilot::kStyleMail, kDlgQuery, 0));
  for (HWidget* w : {static_cast<HWidget*>(m_brackets), static_cast<HWidget*>(m_guides),
                     static_cast<HWidget*>(m_dotSizes), static_cast<HWidget*>(m_verify)})
    w->Show();
  SubscribeMail(kEscMail, ANY_SENDER);
  SubscribeMail(kItemStatesMail, ANY_SENDER);
}

HPunctureDialog::~HPunctureDialog() {
  UnsubscribeMail(kEscMail, ANY_SENDER);
  UnsubscribeMail(kItemStatesMail, ANY_SENDER);
}

void HPunctureDialog::Fill(HComboBox* list, int32_t count, const HParamToStr& texts, intptr_t selected) {
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<char[]> text(texts.Convert(i));
    list->InsertItem(text ? text.get() : "", list->GetCount(), 0, nullptr, 0);
  }
  if (selected >= 0 && selected < count) list->SetCurSel(static_cast<int16_t>(selected));
}

HComboBox* HPunctureDialog::GetList(int32_t id) const {
  return id == kBracketList ? m_brackets : id == kGuideList ? m_guides : id == kDotSizeList ? m_dotSizes : nullptr;
}

void HPunctureDialog::OnMail(HMessage& record) {
  if (record.mailId == kItemStatesMail) {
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
    const auto index = static_cast<uint32_t>(static_cast<int32_t>(list->GetCurSel()));
    // The bracket list posts its choice too, like the other two.
    if (list == m_brackets) PostUiInput(kBracketItem, UI_SET_VALUE, static_cast<intptr_t>(index));
    if (list == m_guides && index <= 4) PostUiInput(kGuideItem, UI_SET_VALUE, static_cast<intptr_t>(index));
    if (list == m_dotSizes && index <= 2) PostUiInput(kDotSizeItem, UI_SET_VALUE, static_cast<intptr_t>(index));
    return;
  }
  HWidget::OnChildMail(record);
}
