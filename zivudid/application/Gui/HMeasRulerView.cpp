#include "zivudid/application/Gui/HMeasRulerView.h"

#include <cmath>

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageViews.h"

namespace {

HBImageView* BView() { return dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B)); }

bool Usable(double s) { return std::isfinite(s) && s > 0; }

}  // namespace

HRect HBImageRulerView::GetImageRegion() {
  HBImageView* view = BView();
  HImageArea* area = view ? view->GetImageArea() : nullptr;
  return area ? area->GetRect() : HRect();
}

float HBImageRulerView::GetMmPerPixel() {
  HBImageView* view = BView();
  if (!view) return 0.0f;
  // The image's own record gives its scale on the screen.
  const HBCImgQueryProxy* proxy = view->GetBProxy();
  const float recorded = proxy ? proxy->GetPixelScale() : 0.0f;
  if (Usable(recorded)) return recorded;
  // Else the scan geometry the view fills from the image when asked.
  HChildMessage ask;
  ask.mailId = VIEW_NOTIFY_B_CONVERT;
  view->OnChildNotify(ask);
  auto* converter = reinterpret_cast<HCoordiConvert*>(ask.result);
  const double s = converter ? converter->PixelsToDistance(1.0) : 0.0;
  return Usable(s) ? static_cast<float>(s) : 0.0f;
}

// The scan geometry of the image on the view: it says which screen points
// were scanned and where on the skin line each one's depth counts from.
int32_t HBImageRulerView::QueryPointOnImage(HPoint* point) {
  HBImageView* view = BView();
  if (!view || !point) return -1;
  HChildMessage ask;
  ask.mailId = VIEW_NOTIFY_B_CONVERT;
  view->OnChildNotify(ask);
  auto* converter = reinterpret_cast<HCoordiConvert*>(ask.result);
  if (!converter) return -1;
  const bool inside = converter->IsInsideScan(*point);
  *point = converter->GetLineStartPoint(*point);
  return inside ? 1 : 0;
}

HMeasLiveWatcher::HMeasLiveWatcher(HMeasLayer* layer) : HObject(layer, HObject::AutoId{}), m_layer(layer) {
  SubscribeMail(FREEZE_MAIL_ANNOUNCE, ANY_SENDER);
}

HMeasLiveWatcher::~HMeasLiveWatcher() { UnsubscribeAllMails(); }

void HMeasLiveWatcher::OnMail(HMessage& record) {
  if (record.mailId == FREEZE_MAIL_ANNOUNCE && record.data == 0 && m_layer) {
    m_layer->ClearRulers();
    return;
  }
  HObject::OnMail(record);
}
