#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"

#include "zivudid/application/Gui/TouchScreen/HMeasPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/component/imaging/views/HImgParamTouchPadSpec.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTouchPadGroups.h"

namespace {
constexpr int32_t kPadTitleHeight = 40;
constexpr int32_t kImgTouchPage = 0;
}  // namespace

HWidget* MakeImgParamTouchPanel(HObject* parent, int32_t id, int32_t x, int32_t y) {
  return new HImgParamTouchPanel(parent, id, x, y);
}

HImgParamTouchPanel::HImgParamTouchPanel(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HWidget(parent, id, 0, 0, IMG_TOUCH_PAGE_WIDTH, IMG_TOUCH_PAGE_HEIGHT + kPadTitleHeight) {
  MoveTo(x, y);
  SetBorder(3, 1);
  m_title = MakeTouchPanelTitle(this, kPadTitleHeight, "Image Touch Pad");
  auto* page = new HColorChangableWidget(this, 0, 0, kPadTitleHeight, IMG_TOUCH_PAGE_WIDTH, IMG_TOUCH_PAGE_HEIGHT);
  page->SetBackColor(0x202428);
  page->Show();
  m_page = page;
  RegisterImgTouchFunctionItems();
  for (HImgParamTouchPadSpec& spec : BuildTouchPadPage(DefaultBTouchPage(), kImgTouchPage, kImgTouchPage))
    if (HWidget* button = spec.CreateButton(m_page)) button->Show();
  Hide();
}

void HImgParamTouchPanel::ShowPanel() {
  m_title->SetText(Translate("Image Touch Pad"));
  SetVisibleFlag(true);
  MoveToBack();  // the last sibling draws on top
  Show();
  m_shownPanel = true;
}

void HImgParamTouchPanel::HidePanel() {
  SetVisibleFlag(false);
  Hide();
  m_shownPanel = false;
}

void HImgParamTouchPanel::OnMail(HMessage& record) {
  if (record.mailId == TOUCH_MAIL_IMG_PARAM_PANEL) {
    const bool show = record.param == 2 ? !m_shownPanel : record.param != 0;
    if (show)
      ShowPanel();
    else
      HidePanel();
    return;
  }
  HWidget::OnMail(record);
}

void HTouchPadSwitchButton::OnClick(HMessage& mail) {
  HButton::OnClick(mail);
  SendMail(TOUCH_MANAGER_OBJECT_ID, TOUCH_MAIL_IMG_PARAM_PANEL, 2, 0);
}
