#include "zivudid/component/imaging/views/HImageLayer.h"

#include <cstdio>
#include <cstring>

#include "src/kernel/HMail.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/imaging/views/HContrastTimerView.h"
#include "zivudid/component/imaging/views/HHeartRateMark.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HWidget.h"

HImageLayer::HImageLayer(HObject* parent, int32_t id) : HChangeInterested<HLayer>(parent, id) {
  m_mitiPanel = new HMITIPanelCtrl(this, Layout("MITI_POSI_X"), Layout("MITI_POSI_Y"), Layout("MITI_WIDTH"),
                                   Layout("MITI_HEIGHT"));
  m_mitiPanel->SetTextAlign(0, 1);
  m_mitiPanel->SetTextColor(static_cast<uint32_t>(Layout("PARAM_LAYER_FONT_COLOR")));
  m_mitiPanel->SetFontGroup("Top");
  m_mitiPanel->SetBackColor(0);
  m_mitiPanel->Show();
  SubscribeMail(DISP_FORMAT_MAIL, ANY_SENDER);
  SubscribeMail(MITI_PANEL_MAIL_SHOWN, ANY_SENDER);
  // Imaging starts before the screen: the format it put up meanwhile is the
  // one to show.
  const auto* modes = dynamic_cast<const HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  if (const HDispFormatInfo* announced = modes ? modes->GetAnnouncedFormat() : nullptr) ChangeFormat(*announced);
}

void HImageLayer::OnMail(HMessage& record) {
  if (record.mailId == CHANGE_SET_MAIL) {
    if (!m_heartRateMark) {
      m_heartRateMark = new HHeartRateMark(this, Layout("HEARTRATEMARK_POSI_X"), Layout("HEARTRATEMARK_POSI_Y"),
                                           Layout("HEARTRATEMARK_WIDTH"), Layout("HEARTRATEMARK_HEIGHT"));
      m_heartRateMark->SetTextAlign(0, 1);
      m_heartRateMark->SetBackColor(static_cast<uint32_t>(Layout("Main_Color_Dark")));
      m_heartRateMark->SetFontGroup("Top");
    }
    if (!m_contrastTimer) {
      m_contrastTimer = new HContrastTimerView(this, Layout("CONTRAST_TIMER_START_LABEL_X"),
                                               Layout("CONTRAST_TIMER_START_LABEL_Y"),
                                               Layout("CONTRAST_TIMER_CURRENT_LABEL_X"));
      m_contrastTimer->SetFontGroup("Top");
    }
    const auto* changes = reinterpret_cast<const HChangeSet*>(record.data);
    if (!changes || changes->empty()) return;
  }
  if (record.mailId == MITI_PANEL_MAIL_SHOWN) {
    // Hidden, the panel still takes every new text, so it shows the present
    // indices the moment it comes back.
    if (record.data != 0)
      m_mitiPanel->Show();
    else
      m_mitiPanel->Hide();
    return;
  }
  if (record.mailId == DISP_FORMAT_MAIL) {
    if (const auto* info = reinterpret_cast<const HDispFormatInfo*>(record.data)) ChangeFormat(*info);
    return;
  }
  if (record.mailId == IMAGE_LAYER_MAIL_DROP_VIEW) {
    DropViewsOf(static_cast<int32_t>(record.data));
    return;
  }
  HChangeInterested<HLayer>::OnMail(record);
}

void HImageLayer::OnChildNotify(HChildMessage& record) {
  if (record.mailId == IMAGE_LAYER_NOTIFY_HAS_B) {
    record.result = m_hasBImage ? 1 : 0;
    return;
  }
  if (record.mailId == VIEW_NOTIFY_MITI) {
    if (const auto* miti = reinterpret_cast<const HMitiRecord*>(record.data)) {
      char text[HMitiRecord::kTextBytes + 1] = {};
      std::memcpy(text, miti->text, HMitiRecord::kTextBytes);
      m_mitiPanel->SetText(text);
    }
    return;
  }
  HChangeInterested<HLayer>::OnChildNotify(record);
}

void HImageLayer::ChangeFormat(const HDispFormatInfo& info) {
  DeleteViews();
  m_layouting = CreateDispModeLayouting(info);
  m_hasBImage = false;
  if (m_layouting) {
    m_hasBImage = FormatHasBImage(info.Code());
    m_layouting->Layout(this);
  } else {
    // A code without a layouting leaves the screen without image views.
    ++m_refused;
    std::fprintf(stderr, "HImageLayer: display format %d has no layouting, no image views\n",
                 static_cast<int>(info.Code()));
    return;
  }
  // The display zoom's view shows itself while the B picture is zoomed.
  new HPostZoomImageView(this);
  new HScanZoomImageView(this);
}

void HImageLayer::DropViewsOf(int32_t imageId) {
  bool shown = false;
  // The children stand in a ring: the walk ends back at the first.
  HObject* const first = GetFirstChild();
  HObject* child = first;
  while (child && !shown) {
    if (const auto* view = dynamic_cast<const HImageView*>(child)) shown = view->GetImgId() == imageId;
    child = child->NextSibling();
    if (child == first) break;
  }
  if (!shown) return;
  // The views of one format stand on one parameter column: all go, and the
  // next format makes its own.
  DeleteViews();
  m_layouting.reset();
  m_hasBImage = false;
}

void HImageLayer::DeleteViews() {
  // Every child but the index panel, the heart-rate mark and the contrast
  // stopwatch is a view, a zoom view or the parameter column of the format
  // before.
  HObject* child = GetLastChild();
  while (child) {
    HObject* before = child == GetFirstChild() ? nullptr : child->PrevSibling();
    if (child != m_mitiPanel && child != m_heartRateMark && child != m_contrastTimer) delete child;
    child = before;
  }
}
