#include "zivudid/component/imaging/views/HImageViews.h"

#include <iterator>
#include <type_traits>

namespace {
// Where the legend's bars ask for their maps: the current B image's gray
// map, and the image's own colour map.
constexpr HMapSource kGrayMapSource{3794, 24988, 0, 0};
constexpr int32_t kColorMapMail = 25022;

// Changes a view follows only while it is built.
constexpr int32_t kBuiltChanges[] = {IMG_CHANGE_ACOUSTIC_POWER, IMG_CHANGE_CINE_PLAYER, IMG_CHANGE_CINE_CURSOR,
                                     IMG_CHANGE_CURRENT,        IMG_CHANGE_SHOWN,       IMG_CHANGE_MI_TI,
                                     IMG_CHANGE_OPTIMIZE};

// The parameter areas of a view kind, in docking order; their own widgets
// fill them.
class HDescribedParaArea : public HParaArea {
 public:
  using HParaArea::HParaArea;
  void RefreshValues() override {}
};

// The image area of a view until its mode's overlays come.
class HPlainImageArea : public HImageArea {
 public:
  using HImageArea::HImageArea;
  void RefreshOverlay() override {}
};

using DockedSpecList = std::vector<const HItemSpecRecord*>;
DockedSpecList DockedSpecs(const HBImageViewLayout& l) { return {&l.bParams}; }
DockedSpecList DockedSpecs(const HMImageViewLayout& l) { return {&l.mParams, &l.mGainParams}; }
DockedSpecList DockedSpecs(const HAMImageViewLayout& l) { return {&l.amParams}; }
DockedSpecList DockedSpecs(const HPwImageViewLayout& l) { return {&l.params}; }
DockedSpecList DockedSpecs(const HCwImageViewLayout& l) { return {&l.params}; }
DockedSpecList DockedSpecs(const HEcgImageViewLayout& l) { return {&l.ecgParams}; }
DockedSpecList DockedSpecs(const HVolumeRenderImageViewLayout& l) { return {&l.params}; }
DockedSpecList DockedSpecs(const HPansweepImageViewLayout& l) { return {&l.bParams}; }

template <class Layout>
struct ViewName;
#define HAL_VIEW_NAME(layout, name) \
  template <>                       \
  struct ViewName<layout> {         \
    static constexpr const char* kName = name; \
  };
HAL_VIEW_NAME(HBImageViewLayout, "HBImageView")
HAL_VIEW_NAME(HMImageViewLayout, "HMImageView")
HAL_VIEW_NAME(HAMImageViewLayout, "HAMImageView")
HAL_VIEW_NAME(HPwImageViewLayout, "HPwImageView")
HAL_VIEW_NAME(HCwImageViewLayout, "HCwImageView")
HAL_VIEW_NAME(HEcgImageViewLayout, "HEcgImageView")
HAL_VIEW_NAME(HVolumeRenderImageViewLayout, "HVolumeRenderImageView")
HAL_VIEW_NAME(HPansweepImageViewLayout, "HPansweepImageView")
#undef HAL_VIEW_NAME
}  // namespace

HImageArea::HImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy)
    : HChangeInterestedGraphGroup(parent, id, proxy->GetRectX(), proxy->GetRectY(), proxy->GetRectWidth(),
                                  proxy->GetRectHeight()),
      m_proxy(proxy),
      m_imageId(proxy->GetImgId()) {}

void HImageArea::OnChildNotify(HChildMessage& record) {
  if (record.mailId == VIEW_NOTIFY_QUERY_PROXY) {
    // The parts ask as they would ask the image: its own proxy, not the face.
    record.result = reinterpret_cast<intptr_t>(ImgQueryProxyOf(m_proxy));
    return;
  }
  HChangeInterestedGraphGroup::OnChildNotify(record);
}

HParaArea::HParaArea(HObject* parent, int32_t id, const HItemSpecRecord& spec, HDockGraphGroup* dock)
    : HChangeInterestedDockGraphGroup(parent, id, -spec.width, -spec.totalHeight, spec.width, spec.totalHeight),
      m_spec(spec) {
  for (const HItemLayout& cell : spec.separators) {
    auto* separator = new HColorChangableWidget(this, -1, cell.x, cell.y, cell.width, cell.height);
    separator->SetText(spec.separatorText.c_str());
  }
  if (spec.title.visible) {
    const HItemLayout& t = spec.title;
    // The caption sits two pixels lower and grows by as much.
    m_caption = new HColorChangableWidget(this, -1, t.x, t.y + 2, t.width, t.height + 2);
    m_caption->SetText(t.text.c_str());
    m_caption->SetTextColor(t.foreColor);
    m_caption->SetBackColor(t.backColor);
    m_caption->SetTextAlign(t.hAlign, t.vAlign);
  }
  if (dock) dock->Dock(this);
}

HImageView::HImageView(HObject* parent, int32_t id, int32_t imageId)
    : HChangeInterestedGraphGroup(parent, id, 0, 0), m_imageId(imageId) {
  AddInterest(IMG_CHANGE_UPDATED, imageId);
  AddInterest(IMG_CHANGE_SYNC_RESET, imageId);
  m_proxy = QueryViewImage(imageId, IMG_PROXY_OWN);
  AddInterestPairs(kBuiltChanges, static_cast<int32_t>(std::size(kBuiltChanges)), imageId);
}

HImageView::~HImageView() {
  // Children asking whether their view closes stop painting from here on.
  m_closing = true;
  m_proxy = nullptr;
}

void HImageView::AddInterestPairs(const int32_t* mailIds, int32_t count, int32_t objectId) {
  for (int32_t i = 0; i < count; ++i) m_interests.push_back({mailIds[i], objectId});
}

void HImageView::RegisterInterests() {
  if (m_interestsRegistered) return;
  for (const Interest& i : m_interests) AddInterest(i.mailId, i.objectId);
  m_interestsRegistered = true;
}

void HImageView::UnregisterInterests() {
  if (!m_interestsRegistered) return;
  for (const Interest& i : m_interests) RemoveInterest(i.mailId, i.objectId);
  m_interestsRegistered = false;
}

void HImageView::OnMail(HMessage& record) {
  switch (record.mailId) {
    case IMG_CHANGE_UPDATED:
    case IMG_CHANGE_SYNC_RESET:
      Update();
      return;
    case IMG_CHANGE_CINE_CURSOR:
      OnCineCursor(record);
      return;
    case IMG_CHANGE_CINE_PLAYER:
      if (m_cineProgress) {
        HMessage notice = record;
        notice.data = reinterpret_cast<intptr_t>(m_proxy ? m_proxy->GetCinePlayer() : nullptr);
        m_cineProgress->OnMail(notice);
      }
      return;
    default:
      HChangeInterestedGraphGroup::OnMail(record);
  }
}

void HImageView::OnChildNotify(HChildMessage& record) {
  if (record.mailId == VIEW_NOTIFY_CLOSING) {
    record.result = m_closing ? 1 : 0;
    return;
  }
  HChangeInterestedGraphGroup::OnChildNotify(record);
}

void HImageView::Update() {
  if (!m_proxy || m_proxy->IsCineEmpty()) {
    if (m_built) TearDown();
    return;
  }
  if (!m_built) {
    BuildArea();
    Show();
  }
  if (m_area) m_area->RefreshOverlay();
  RefreshDecorations();
  if (m_cineProgress) m_cineProgress->RefreshProgress();
}

void HImageView::OnCineCursor(const HMessage& record) {
  const HItemLayout& bar = GetViewLayout().cineBar;
  // A change carries 32 bits of data, too few for the player's address: the
  // player is the image's own, so the view asks the image for it.
  const HViewCinePlayer* player = m_proxy ? m_proxy->GetCinePlayer() : nullptr;
  if (record.param == 0 || !bar.visible || !player) {
    DeleteCineProgress();
    return;
  }
  if (m_cineProgress) return;
  m_cineProgress = new HCineProgressGraph(this, -1, bar.x, bar.y, player);
  m_cineProgress->RefreshProgress();
  m_cineProgress->Show();
}

void HImageView::DeleteCineProgress() {
  delete m_cineProgress;
  m_cineProgress = nullptr;
}

void HImageView::BuildArea() {
  delete m_area;
  m_area = CreateImageArea();
  if (m_area) m_area->Show();
  CreateDecorations();
  RegisterInterests();
  m_built = true;
}

void HImageView::TearDown() {
  delete m_area;
  m_area = nullptr;
  DeleteCineProgress();
  DestroyDecorations();
  UnregisterInterests();
  m_built = false;
}

template <class Layout>
const char* HLayoutImageView<Layout>::GetClassName() const {
  return ViewName<Layout>::kName;
}

template <class Layout>
void HLayoutImageView<Layout>::DockDecorations(HDockGraphGroup* dock) {
  for (const HItemSpecRecord* spec : DockedSpecs(m_layout))
    if (spec->visible) (new HDescribedParaArea(this, -1, *spec, dock))->Show();
}

template <class Layout>
void HLayoutImageView<Layout>::CreateDecorations() {
  if constexpr (std::is_base_of_v<HBarViewLayoutHead, Layout>) {
    delete m_legend;
    m_legend = nullptr;
    if (!m_layout.colorBar.barItem.visible) return;
    m_legend = new HComboColorBar(this, -1, GetProxy(), {m_layout.colorBar, m_layout.colorBarFlag1, m_layout.colorBarShown});
    m_legend->SetGraySource(kGrayMapSource);
    m_legend->SetColorSource({GetImgId(), kColorMapMail, 2, 1});
    m_legend->RefreshBars();
    m_legend->Show();
  }
}

template <class Layout>
void HLayoutImageView<Layout>::RefreshDecorations() {
  if (m_legend) m_legend->RefreshBars();
}

template <class Layout>
void HLayoutImageView<Layout>::DestroyDecorations() {
  delete m_legend;
  m_legend = nullptr;
}

template <class Layout>
HImageArea* HLayoutImageView<Layout>::CreateImageArea() {
  return new HPlainImageArea(this, -1, GetProxy());
}

template <class Layout>
void CreateImageView(HObject* parent, int32_t id, const Layout& layout, int32_t imageId, HDockGraphGroup* dock,
                     bool docked) {
  if (!layout.visible) return;
  auto* view = new HLayoutImageView<Layout>(parent, id, layout, imageId);
  view->Update();
  if (docked && dock) view->DockDecorations(dock);
  view->Show();
}

#define HAL_VIEW_KIND(layout)                                                                             \
  template class HLayoutImageView<layout>;                                                               \
  template void CreateImageView<layout>(HObject*, int32_t, const layout&, int32_t, HDockGraphGroup*, bool);
HAL_VIEW_KIND(HBImageViewLayout)
HAL_VIEW_KIND(HMImageViewLayout)
HAL_VIEW_KIND(HAMImageViewLayout)
HAL_VIEW_KIND(HPwImageViewLayout)
HAL_VIEW_KIND(HCwImageViewLayout)
HAL_VIEW_KIND(HEcgImageViewLayout)
HAL_VIEW_KIND(HVolumeRenderImageViewLayout)
HAL_VIEW_KIND(HPansweepImageViewLayout)
#undef HAL_VIEW_KIND
