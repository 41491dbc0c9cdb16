#include "zivudid/component/imaging/views/HMarkParaAreas.h"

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
  if (item) item->SetValueFloat(cm * 10);
}

int32_t ImageIdOf(const HViewImgQuery* proxy) { return proxy ? proxy->GetImgId() : 0; }

}  // namespace

HPwMarkParaArea::HPwMarkParaArea(HObject* parent, int32_t id, const HViewImgQuery* proxy,
                                 const HPwMarkParaAreaSpec& spec, HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_desc(spec), m_proxy(MarkQueryOf(proxy)) {
  m_size = MakeRow<HImageParameterItem>(this, m_desc.svItem, FUNC_PW_SAMPLE_VOLUME);
  m_depth = MakeRow<HValueItem>(this, m_desc.svdItem);
  RefreshTitle();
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
    case IMG_CHANGE_LIVE:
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
  switch (asker.SendMail(CURRENT_B_IMAGE_ID, IMG_QUERY_ZIVUDID_KIND, 9, 0)) {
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
                                 const HCwMarkParaAreaSpec& spec, HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_desc(spec), m_proxy(MarkQueryOf(proxy)) {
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
    case IMG_CHANGE_LIVE:
      return;
    default:
      HParaArea::OnMail(record);
  }
}

void HCwMarkParaArea::RefreshValues() { ShowDepth(); }
