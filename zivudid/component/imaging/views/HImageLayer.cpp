#include "zivudid/component/imaging/views/HImageLayer.h"

#include <cstdio>

#include "src/kernel/HMail.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/views/HImageViews.h"

HImageLayer::HImageLayer(HObject* parent, int32_t id) : HChangeInterested<HLayer>(parent, id) {
  SubscribeMail(DISP_FORMAT_MAIL, ANY_SENDER);
  // Imaging starts before the screen: the format it put up meanwhile is the
  // one to show.
  const auto* modes = dynamic_cast<const HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  if (const HDispFormatInfo* announced = modes ? modes->GetAnnouncedFormat() : nullptr) ChangeFormat(*announced);
}

void HImageLayer::OnMail(HMessage& record) {
  if (record.mailId == CHANGE_SET_MAIL) {
    const auto* changes = reinterpret_cast<const HChangeSet*>(record.data);
    if (!changes || changes->empty()) return;
  }
  if (record.mailId == DISP_FORMAT_MAIL) {
    if (const auto* info = reinterpret_cast<const HDispFormatInfo*>(record.data)) ChangeFormat(*info);
    return;
  }
  HChangeInterested<HLayer>::OnMail(record);
}

void HImageLayer::OnChildNotify(HChildMessage& record) {
  if (record.mailId == IMAGE_LAYER_NOTIFY_HAS_B) {
    record.result = m_hasBImage ? 1 : 0;
    return;
  }
  HChangeInterested<HLayer>::OnChildNotify(record);
}

void HImageLayer::ChangeFormat(const HDispFormatInfo& info) {
  // The layer has no fixed pictures of its own yet: every child is a view,
  // a zoom view or the parameter column of the format before.
  DeleteChildren();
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
  (new HPostZoomImageView(this))->Show();
  (new HScanZoomImageView(this))->Show();
}
