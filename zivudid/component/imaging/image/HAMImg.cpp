#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/image/HAMImg.h"

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"

namespace {
constexpr int32_t kAmiAMKind = 9, kAmiAnyKind = 10;
// The set tells its image that another set was taken over.
constexpr int32_t kAmiSetChangedNotify = 4024;
constexpr int32_t kAmiValueReport = 65;
}  // namespace

void HAnatomicMMarkModel::SetLine(double x0, double y0, double x1, double y1, double lineLength) {
  state = 0;
  included = 0;
  points = {MarkPoint{x0, y0}, MarkPoint{x1, y1}, MarkPoint{(x0 + x1) / 2, (y0 + y1) / 2}};
  length = static_cast<float>(lineLength);
}

void HAnatomicMMarkModelPack::CopyFrom(const HAnatomicMMarkModelPack& other) {
  enabled = other.enabled;
  stale = other.stale;
  activeIndex = other.activeIndex;
  solo = other.solo;
  m_models = other.m_models;
}

void HAnatomicMMarkModelPack::Reset() {
  enabled = stale = solo = 0;
  activeIndex = 0;
  m_models = {};
}

void HAnatomicMMarkModelPack::OnMail(HMessage& record) {
  switch (record.mailId) {
    case AM_MAIL_QUERY_LINES:
      record.result = reinterpret_cast<intptr_t>(this);
      return;
    case AM_MAIL_APPLY_LINES: {
      const auto* source = reinterpret_cast<const HAnatomicMMarkModelPack*>(record.data);
      // A set handed to itself, or none, changes nothing.
      if (!source || source == this) return;
      CopyFrom(*source);
      // The active index always names a line.
      if (activeIndex < 0 || activeIndex >= kLines) activeIndex = 0;
      NotifyParent(kAmiSetChangedNotify, record.param, 0);
      record.result = 1;
      return;
    }
    default:
      HObject::OnMail(record);
  }
}

HAMImgQueryProxy::HAMImgQueryProxy(const HAMImg* image) : HImgQueryProxy(image), m_amImage(image) {}

HAMImg::HAMImg(HObject* parent, int32_t id)
    : HImg(parent, id),
      m_lines(new HAnatomicMMarkModelPack(this, HAnatomicMMarkModelPack::kObjectId)),
      m_proxy(std::make_unique<HAMImgQueryProxy>(this)) {}

HAMImg::~HAMImg() { m_proxy.reset(); }

void HAMImg::OnMail(HMessage& record) {
  switch (record.mailId) {
    case IMG_MAIL_QUERY_PROXY:
      record.result = record.param == kAmiAMKind || record.param == kAmiAnyKind ? reinterpret_cast<intptr_t>(m_proxy.get()) : 0;
      return;
    // The line controller reaches the set through the image.
    case AM_MAIL_QUERY_LINES:
    case AM_MAIL_APPLY_LINES:
      m_lines->OnMail(record);
      return;
    default:
      HImg::OnMail(record);
  }
}

namespace {
HAMImg::LinesListener g_linesListener;
}  // namespace

void HAMImg::SetLinesListener(const LinesListener& listener) { g_linesListener = listener; }
const HAMImg::LinesListener& HAMImg::GetLinesListener() { return g_linesListener; }

void HAMImg::OnChildNotify(HChildMessage& record) {
  if (record.mailId != kAmiSetChangedNotify) return HImg::OnChildNotify(record);
  // The strips and the current-line marks follow the new set.
  PublishMail(kLinesChange, kAmiValueReport, 0);
  RecordChange(kLinesChange, kAmiValueReport, 0);
  if (const LinesListener listener = g_linesListener; listener.changed) listener.changed(listener.user);
}

namespace {
int32_t EngineStrip() { return HBaseImgParam::GetAmCount() > 0 ? HBaseImgParam::GetAmSn(0) : -1; }
// A new place starts the strip over: the same place again leaves it.
void PlaceStrip(int32_t sn, int32_t x, int32_t y, int32_t width, int32_t height) {
  const HImgRect now = HBaseImgParam::GetAmRect(sn);
  if (now.left != x || now.top != y || now.right != x + width || now.bottom != y + height)
    HBaseImgParam::SetAmRect(sn, x, y, x + width, y + height);
}
}  // namespace

void HAMImg::ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The images of the other areas share the strip: only the one shown
  // places it.
  const int32_t sn = EngineStrip();
  if (sn >= 0 && IsActive()) PlaceStrip(sn, x, y, width, height);
}

void HAMImg::ApplyActive(bool active) {
  if (const int32_t sn = EngineStrip(); sn >= 0) {
    if (active) PlaceStrip(sn, GetRectX(), GetRectY(), GetRectWidth(), GetRectHeight());
    HBaseImgParam::SetAmShow(sn, active);
  }
  HImgCinePartition* cine = GetCineObject();
  if (!cine || !IsLive()) return;
  if (active)
    cine->BeginCapture();
  else
    cine->Hold();
}

void HAMImg::Unfreeze() {
  HImg::Unfreeze();
  if (!IsActive()) ApplyActive(false);
}

void HAMImg::ResetImage() {
  m_lines->Reset();
  HImg::ResetImage();
  PublishMail(kLinesChange, kAmiValueReport, 0);
  RecordChange(kLinesChange, kAmiValueReport, 0);
}
