#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"

// ---- the colour rows ----

HColorRowsParaArea::HColorRowsParaArea(HObject* parent, int32_t id, const HColorParaAreaSpec& spec,
                                       HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_colorSpec(spec) {}

HColorRowsParaArea::~HColorRowsParaArea() {
  delete m_gain;
  delete m_frequency;
  delete m_wallFilter;
  delete m_ip;
  delete m_scale;
}

void HColorRowsParaArea::CreateRows() {
  EnsureValueItem(this, m_gain, m_colorSpec.gainItem, kGainFunction);
  EnsureValueItem(this, m_frequency, m_colorSpec.frequencyItem, kFrequencyFunction);
  EnsureValueItem(this, m_wallFilter, m_colorSpec.wallFilterItem, kWallFilterFunction);
  EnsureValueItem(this, m_ip, m_colorSpec.spareItem, kIPFunction);
  EnsureValueItem(this, m_scale, m_colorSpec.velItem, kScaleFunction);
}

void HColorRowsParaArea::SetRowsAdjustable(bool live) {
  ApplyLiveAccess({m_gain, m_frequency, m_wallFilter, m_ip, m_scale}, live);
}

void HColorRowsParaArea::ShowCaption(const char* caption) {
  if (caption && GetCaption()) GetCaption()->SetText(caption);
}

void HColorRowsParaArea::ShowInt(HImageParameterItem* row, int32_t value) {
  if (row) row->SetIntValue(value);
}

void HColorRowsParaArea::ShowFloat(HImageParameterItem* row, float value) {
  if (row) row->SetFloatValue(value);
}

void HColorRowsParaArea::ShowText(HImageParameterItem* row, const std::string& text) {
  if (row) row->SetText(text.c_str());
}

// ---- colour ----

HColorParaArea::HColorParaArea(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy,
                               const HColorParaAreaSpec& spec, HDockGraphGroup* dock)
    : HColorRowsParaArea(parent, id, spec, dock), m_proxy(proxy) {
  CreateRows();
  UpdateRowsAdjustable();
  ShowCaption();
}

const char* HColorParaArea::CaptionOf(int32_t colorMode) {
  static constexpr const char* kCaptions[] = {"[C]", "[P]", "[TVI]", "[TEI]"};
  return colorMode >= 1 && colorMode <= 4 ? kCaptions[colorMode - 1] : nullptr;
}

float HColorParaArea::GetVelocityScale() const {
  if (!m_proxy || m_proxy->GetColorMode() == 0) return 0;
  float high = 0, low = 0;
  m_proxy->GetColorVelocityRange(high, low);
  float m = std::max(std::fabs(high), std::fabs(low));
  if (m > 100 && m - std::trunc(m) > 0.95f) m = std::trunc(m) + 0.9f;
  return m;
}

void HColorParaArea::UpdateRowsAdjustable() { SetRowsAdjustable(m_proxy && m_proxy->IsLive()); }

void HColorParaArea::ShowCaption() { HColorRowsParaArea::ShowCaption(m_proxy ? CaptionOf(m_proxy->GetColorMode()) : nullptr); }

void HColorParaArea::ShowScale() { ShowFloat(m_scale, GetVelocityScale()); }

void HColorParaArea::ShowWallFilter() {
  if (m_proxy) ShowInt(m_wallFilter, m_proxy->GetCWallFilter());
}

void HColorParaArea::RefreshValues() { ShowAllRows(m_proxy); }

void HColorParaArea::OnMail(HMessage& record) {
  if (TakeSharedChange(m_proxy, record.mailId)) return;
  switch (record.mailId) {
    case CPARA_CHANGE_SCALE:
      ShowScale();
      ShowWallFilter();
      return;
    case CPARA_CHANGE_IMAGE_SET:
      ShowCaption();
      return;
    default:
      HParaArea::OnMail(record);
  }
}

// ---- colour M ----

HCMParaArea::HCMParaArea(HObject* parent, int32_t id, const HMImgQueryProxy* proxy, const HColorParaAreaSpec& spec,
                         HDockGraphGroup* dock)
    : HColorRowsParaArea(parent, id, spec, dock), m_proxy(proxy) {
  CreateRows();
  UpdateRowsAdjustable();
  ShowCaption();
}

const char* HCMParaArea::CaptionOf(int32_t colorMode) {
  static constexpr const char* kCaptions[] = {"C", "P", "TVI", "TEI"};
  return colorMode >= 1 && colorMode <= 4 ? kCaptions[colorMode - 1] : nullptr;
}

void HCMParaArea::UpdateRowsAdjustable() { SetRowsAdjustable(m_proxy && m_proxy->IsLive()); }

void HCMParaArea::ShowCaption() { HColorRowsParaArea::ShowCaption(m_proxy ? CaptionOf(m_proxy->GetMColorMode()) : nullptr); }

// The pulse rate in kHz.
void HCMParaArea::ShowScale() {
  if (m_proxy) ShowFloat(m_scale, static_cast<float>(m_proxy->GetColorPrf()) / 1000.0f);
}

void HCMParaArea::ShowWallFilter() {
  if (m_proxy) ShowInt(m_wallFilter, m_proxy->GetColorWallFilterHz());
}

void HCMParaArea::RefreshValues() { ShowAllRows(m_proxy); }

void HCMParaArea::OnMail(HMessage& record) {
  if (TakeSharedChange(m_proxy, record.mailId)) return;
  switch (record.mailId) {
    case CMPARA_CHANGE_PRF_WORD:
    case CMPARA_CHANGE_PRF_DIVISOR:
      ShowScale();
      ShowWallFilter();
      return;
    case MARK_CHANGE_COLOR_M_KIND:
      ShowCaption();
      return;
    default:
      HParaArea::OnMail(record);
  }
}

// ---- zoom ----

HZoomParaArea::HZoomParaArea(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy,
                             const HZoomParaAreaSpec& spec, HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, nullptr), m_zoomSpec(spec), m_proxy(proxy), m_dock(dock) {}

HZoomParaArea::~HZoomParaArea() {
  if (m_inColumn && m_dock) m_dock->Undock(this);
  delete m_zoom;
  delete m_teq;
}

float HZoomParaArea::ZoomValue() const {
  // A record that never zoomed its display holds 0 there: a factor of 1.
  const float display = m_proxy->GetGeomZoomScale();
  return m_proxy->GetZoomScale() * (display > 0 ? display : 1.0f);
}

void HZoomParaArea::UpdateSolvaneRow() {
  if (m_proxy && m_proxy->IsTeqOn()) {
    if (!m_teq) {
      EnsureValueItem(this, m_teq, m_zoomSpec.tunovaItem);
      if (m_teq) m_teq->SetText("Solvane");
    }
  } else {
    delete m_teq;
    m_teq = nullptr;
  }
  UpdateVisibility();
}

void HZoomParaArea::UpdateZoomRow() {
  // Zoomed: the scan zoom is on or the display is magnified.
  if (m_proxy && (m_proxy->IsScanZoom() || m_proxy->GetGeomZoomScale() > 1.0f)) {
    if (!m_zoom) EnsureValueItem(this, m_zoom, m_zoomSpec.zoomItem);
    if (m_zoom) m_zoom->SetFloatValue(ZoomValue());
  } else {
    delete m_zoom;
    m_zoom = nullptr;
  }
  UpdateVisibility();
}

void HZoomParaArea::UpdateVisibility() {
  const bool rows = m_zoom || m_teq;
  if (!rows && m_inColumn) {
    Hide();
    if (m_dock) m_dock->Undock(this);
    m_inColumn = false;
    NotifyParentAsync(PARA_NOTIFY_FOOTER, 0, 0);
  } else if (rows && !m_inColumn) {
    NotifyParentAsync(PARA_NOTIFY_FOOTER, 0, 1);
    if (m_dock) m_dock->Dock(this);
    m_inColumn = true;
    Show();
  }
}

void HZoomParaArea::RefreshValues() {
  UpdateSolvaneRow();
  UpdateZoomRow();
}

void HZoomParaArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HBTeq::kTargetMailId:
      UpdateSolvaneRow();
      return;
    case ZPARA_CHANGE_ZOOM_VALUE:
      if (m_zoom && m_proxy) m_zoom->SetFloatValue(ZoomValue());
      return;
    case ZPARA_CHANGE_ZOOM:
      UpdateZoomRow();
      return;
    default:
      HParaArea::OnMail(record);
  }
}
