
/*
 * Builds the PW and CW gate value panels and swaps them as the current mark changes. The showing
 * sends its request to the current mark control, receives a new panel or none, fills it, docks it
 * and shows it. From then on the panel hears gate changes from its own image and rewrites the row
 * concerned. A change of the mark's kind or visibility drops the panel and asks for another, and
 * the angle row is brought in line afterwards.
 */
#include "zivudid/component/imaging/views/HMarkParaAreas.h"

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"

namespace {

// A row whose layout is hidden has no item.
template <class Item, class... Extra>
Item* MakeRow(HObject* owner, const HValueItemLayout& row, Extra... extra) {
  if (!row.visible) return nullptr;
  auto* item = new Item(owner, -1, row, extra...);
  item->Show();
  return item;
}

// Gate values come in centimetres and show in millimetres.
void ShowCm(HValueItem* item, float cm) {
  // The item is null when its layout is hidden. A gate depth of 1.25 cm shows as 12.5.
  if (item) item->SetFloatValue(cm * 10);
}

int32_t ImageIdOf(const HViewImgQuery* proxy) { return proxy ? proxy->GetImgId() : 0; }

}  // namespace

HPwMarkParaArea::HPwMarkParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy,
                                 const HPwMarkParaAreaSpec& desc, HDockGraphGroup* dock)
    : HParaArea(parent, id, desc, dock), m_desc(desc), m_proxy(MarkQueryOf(proxy)) {
  // The rows are built from the member copy of the layout, because the caller's may be a
  // temporary, as in CreateMarkParaArea. They get their values from RefreshValues or from the
  // first gate change.
  m_size = MakeRow<HImageParameterItem>(this, m_desc.svItem, FUNC_PW_SAMPLE_VOLUME);
  m_depth = MakeRow<HValueItem>(this, m_desc.svdItem);
  RefreshTitle();
  // Without an image there is no sender to listen to, and m_proxy is tested before each read.
  if (const int32_t image = ImageIdOf(proxy)) {
    AddInterest(MARK_CHANGE_PW_GATE_POS, image);
    AddInterest(MARK_CHANGE_PW_GATE_SIZE, image);
  }
}

HPwMarkParaArea::~HPwMarkParaArea() {
  delete m_depth;
  m_depth = nullptr;
  delete m_size;
  m_size = nullptr;
}

void HPwMarkParaArea::ShowDepth() {
  if (m_proxy) ShowCm(m_depth, m_proxy->GetPwGateDepth());
}

void HPwMarkParaArea::ShowSize() {
  if (m_proxy) ShowCm(m_size, m_proxy->GetPwGateSize());
}

void HPwMarkParaArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MARK_CHANGE_PW_GATE_POS:
      ShowDepth();
      return;
    case MARK_CHANGE_PW_GATE_SIZE:
      ShowSize();
      return;
    // Swallowed here, so the base class does not get to act on a live or frozen change.
    case HImgIds::kLiveChanged:
      return;
    default:
      HParaArea::OnMail(record);
  }
}

void HPwMarkParaArea::RefreshValues() {
  RefreshTitle();
  ShowSize();
  ShowDepth();
}

void HPwMarkParaArea::RefreshTitle() {
  HColorChangableWidget* caption = GetCaption();
  if (!caption) return;
  HObject asker;
  // Kinds 0 to 2 give the spectral caption, 3 and 4 the tissue one; any other answer leaves the
  // caption as it was.
  switch (asker.SendMail(B_TRANSMITTER_ID, IMG_QUERY_ZIVUDID_KIND, 9, 0)) {
    case 0:
    case 1:
    case 2:
      caption->SetText("[PW]");
      break;
    case 3:
    case 4:
      caption->SetText("TVD");
      break;
    default:
      break;
  }
}

HCwMarkParaArea::HCwMarkParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy,
                                 const HCwMarkParaAreaSpec& desc, HDockGraphGroup* dock)
    : HParaArea(parent, id, desc, dock), m_desc(desc), m_proxy(MarkQueryOf(proxy)) {
  m_depth = MakeRow<HValueItem>(this, m_desc.svdItem);
  if (const int32_t image = ImageIdOf(proxy)) AddInterest(MARK_CHANGE_CW_GATE_POS, image);
}

HCwMarkParaArea::~HCwMarkParaArea() {
  delete m_depth;
  m_depth = nullptr;
}

void HCwMarkParaArea::ShowDepth() {
  if (m_proxy) ShowCm(m_depth, m_proxy->GetCwGateDepth());
}

void HCwMarkParaArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MARK_CHANGE_CW_GATE_POS:
      ShowDepth();
      return;
    case HImgIds::kLiveChanged:
      return;
    default:
      HParaArea::OnMail(record);
  }
}

void HCwMarkParaArea::RefreshValues() { ShowDepth(); }

HParaArea* CreateMarkParaArea(int32_t kind, const HMarkParaAreaRequest& r) {
  // The caller owns the new area. No dock is passed, since the showing docks the area itself once
  // it has its values. A kind without an area gives null, which Create takes as nothing to show.
  switch (kind) {
    case MARK_KIND_PW:
      return new HPwMarkParaArea(r.parent, -1, QueryViewImage(r.pwImageId, IMG_PROXY_PW), HPwMarkParaAreaSpec(),
                                 nullptr);
    case MARK_KIND_CW:
      return new HCwMarkParaArea(r.parent, -1, QueryViewImage(r.cwImageId, IMG_PROXY_CW), HCwMarkParaAreaSpec(),
                                 nullptr);
    default:
      return nullptr;
  }
}

HMarkParaAreaShowing::HMarkParaAreaShowing(HObject* parent, int32_t id, int32_t bImageId, int32_t pwImageId,
                                           int32_t cwImageId, HDockGraphGroup* dock, HImageParameterItem* angleItem)
    : HMarkShowing(parent, id, bImageId), m_dock(dock), m_angle(angleItem) {
  // The showing is the parent of the areas made for it. The request is a member because its
  // address travels in the mail and its image ids are read again for the angle row.
  m_request = {this, pwImageId, cwImageId};
}

// The base class can't do this clean-up, because its Destroy is pure virtual.
HMarkParaAreaShowing::~HMarkParaAreaShowing() { HMarkParaAreaShowing::Destroy(); }

void HMarkParaAreaShowing::Destroy() {
  // Undocking comes before the delete, so the dock is not left with a pointer to a dead area. With
  // no area this does nothing, which lets Refresh call it every time.
  if (m_area && m_dock) m_dock->Undock(m_area);
  delete m_area;
  m_area = nullptr;
}

// Only while the mark shows on the picture: a B picture with no gate or
// cursor on it has no gate values to show (the dual and quad layouts ask for
// the area whether PW is on or not).
void HMarkParaAreaShowing::Create() {
  // The answer is the new area as an integer, and it overwrites m_area, so any former area has to
  // be gone already; Refresh sees to that by calling Destroy first.
  m_area = reinterpret_cast<HParaArea*>(
      SendMail(CURRENT_MARK_CONTROL_ID, MARK_CREATE_PARA_AREA, 0, reinterpret_cast<intptr_t>(&m_request)));
  if (!m_area) return;
  // Values go in before the area is shown, so it doesn't appear with empty rows.
  m_area->RefreshValues();
  if (m_dock) m_dock->Dock(m_area);
  m_area->Show();
}

void HMarkParaAreaShowing::UpdateAngleItem() {
  if (!m_angle) return;
  // Hidden and kept hidden when the view around it is shown again.
  m_angle->SetVisibleFlag(m_area != nullptr);
  if (!m_area) {
    m_angle->Hide();
    return;
  }
  m_angle->Show();
  // The angle of the current Doppler mark; the M mark has none.
  const auto kind = SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_KIND_MAIL, 0, 0);
  // At most one of the two is set. If the mark's image can't be found, the row keeps its former
  // number.
  const HMarkImgQuery* pw = kind == MARK_KIND_PW ? QueryMarkImage(m_request.pwImageId) : nullptr;
  const HMarkImgQuery* cw = kind == MARK_KIND_CW ? QueryMarkImage(m_request.cwImageId) : nullptr;
  if (pw) m_angle->SetIntValue(pw->GetPwAngle());
  if (cw) m_angle->SetIntValue(cw->GetCwAngle());
}

void HMarkParaAreaShowing::OnMail(HMessage& record) {
  if (record.mailId == HDAngle::kTargetMailId) {
    UpdateAngleItem();
    return;
  }
  // These can change which area is right, or whether there is one, so it is made anew; the
  // overridden Refresh updates the angle row as well. Other mails go to the area and are dropped
  // when there is none.
  if (record.mailId == MARK_MAIL_KIND_CHANGED || record.mailId == MARK_MAIL_VISIBLE || record.mailId == MARK_MAIL_2D) {
    Refresh();
    return;
  }
  if (m_area) m_area->OnMail(record);
}
