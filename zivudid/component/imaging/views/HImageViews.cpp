#include "zivudid/component/imaging/views/HImageViews.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HBImageDecorations.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HMarkLines.h"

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
  // An area is a leaf of the parameter column: its rows, not docked groups,
  // give it its height.
  SetKeepHeightWhenEmpty(true);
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
  auto* view = new typename HViewOf<Layout>::type(parent, id, layout, imageId);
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

// ---- the B view ----

namespace {

// Changes of the B image the view follows while built.
constexpr int32_t kBViewBImageChanges[] = {1897, 2291, 1942, 1900, 1914, 1951, 1894, 1950, 1892, 1888, 1895, 1913,
                                      1940, 1967, 1901, 1924, 1919, 1946, 1929, 1921, 1954, 1923, 1958, 2337,
                                      2312, 1930, 2293, 1922, 2387, 2332, 2331, 2004, 2046, 2023, 2026,
                                      // The colour kind: the legend gains or loses its colour bar.
                                      2011};
constexpr int32_t kBViewDepthChange = 1900;
constexpr int32_t kBViewGeometryChange = 2337;
constexpr int32_t kBViewLiveChange = 2387;
constexpr int32_t kBViewTgcChange = 1897;
constexpr int32_t kBViewColourScaleChange = 2291;
constexpr int32_t kBViewColourMapChange = 2293;
constexpr int32_t kBViewColourModeChange = 2011;
constexpr int32_t kBViewValueSet = 65;  // 'A': a value was set
// What each converter's record follows besides depth, trapezium and
// geometry changes.
constexpr int32_t kBViewCommonGeometryChanges[] = {kBViewDepthChange, 1901, kBViewGeometryChange};
constexpr int32_t kBViewBLineChanges[] = {1913, 1914, 1940, 1967};
constexpr int32_t kBViewColorLineChanges[] = {1919, 1921, 1924, 1954};
constexpr int32_t kBViewDopplerLineChanges[] = {1913, 1914, 1928, 1967};
constexpr int32_t kBViewFocusChanges[] = {1894, 1923, 1950, 1954};
constexpr int32_t kBViewBParaChanges[] = {1888, 1892, 1895, 1942, 1951};

template <size_t N>
bool In(const int32_t (&ids)[N], int32_t id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

}  // namespace

HBImageView::HBImageView(HObject* parent, int32_t id, const HBImageViewLayout& layout, int32_t imageId)
    : HLayoutImageView<HBImageViewLayout>(parent, id, layout, imageId) {
  m_bProxy = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(GetProxy()));
  for (int32_t i = 0; i < CONV_COUNT; ++i) {
    m_geometries[i] = std::make_unique<HScanGeometry>();
    RefillGeometry(static_cast<Converter>(i));
    m_converters[i] = std::make_unique<HCoordiConvert>(m_geometries[i].get());
  }
  RegisterBInterests();
}

HBImageView::~HBImageView() {
  // Parts go before the converters they read.
  delete m_bParaArea;
  m_bParaArea = nullptr;
  HBImageView::DestroyDecorations();
  for (auto& c : m_converters) c.reset();
}

void HBImageView::RegisterBInterests() {
  AddInterestPairs(kBViewBImageChanges, static_cast<int32_t>(std::size(kBViewBImageChanges)), GetImgId());
}

HCoordiConvert* HBImageView::GetConverter(Converter which) const {
  return which >= 0 && which < CONV_COUNT ? m_converters[which].get() : nullptr;
}

void HBImageView::RefillGeometry(Converter which) {
  if (!m_bProxy) return;
  HScanGeometry* g = m_geometries[which].get();
  switch (which) {
    case CONV_COLOR:
      FillColorScanGeometry(m_bProxy, g);
      break;
    case CONV_DOPPLER_LINE:
      // The Doppler image's own steer arrives with its image; until then the
      // line runs as the B lines do.
      FillZivudidScanGeometry(m_bProxy, m_bProxy->GetBSteer(), g);
      break;
    default:
      FillScanGeometry(m_bProxy, g);
      break;
  }
}

void HBImageView::RefreshGeometries(int32_t mailId) {
  if (mailId == IMG_CHANGE_UPDATED) {
    for (int32_t i = 0; i < CONV_COUNT; ++i) RefillGeometry(static_cast<Converter>(i));
    return;
  }
  const bool common = In(kBViewCommonGeometryChanges, mailId);
  if (common || In(kBViewBLineChanges, mailId)) {
    RefillGeometry(CONV_B);
    RefillGeometry(CONV_M_LINE);
    RefillGeometry(CONV_CW_LINE);
  }
  if (common || In(kBViewColorLineChanges, mailId)) RefillGeometry(CONV_COLOR);
  if (common || In(kBViewDopplerLineChanges, mailId)) RefillGeometry(CONV_DOPPLER_LINE);
}

void HBImageView::RefreshAxes() {
  if (m_depthAxis) m_depthAxis->RefreshScale();
  if (m_spallAxis) m_spallAxis->RefreshScale();
}

void HBImageView::DockDecorations(HDockGraphGroup* dock) {
  const HBImageViewLayout& l = GetLayout();
  delete m_bParaArea;
  m_bParaArea = nullptr;
  if (!l.showParamAreas || !l.bParams.visible) return;
  m_bParaArea = new HBParaArea(this, -1, m_bProxy, l.bParams, dock);
  m_bParaArea->RefreshValues();
  m_bParaArea->Show();
}

HImageArea* HBImageView::CreateImageArea() { return new HBImageArea(this, -1, GetProxy()); }

void HBImageView::CreateDecorations() {
  HLayoutImageView<HBImageViewLayout>::CreateDecorations();
  const HBImageViewLayout& l = GetLayout();
  RefillGeometry(CONV_B);
  if (l.textItem.shown) {
    if (!m_focusMark) m_focusMark = new HFocusMark(this, -1);
    m_focusMark->SetAxisShown(l.depthAxis.visible);
  } else {
    delete m_focusMark;
    m_focusMark = nullptr;
  }
  if (l.visible && m_bProxy) {
    if (m_depthAxis)
      m_depthAxis->SetLayout(l);
    else
      m_depthAxis = new HBImageAxis(this, -1, m_bProxy, GetConverter(CONV_B), l);
    if (m_spallAxis)
      m_spallAxis->SetLayout(l);
    else
      m_spallAxis = new HBSpallAxis(this, -1, m_bProxy, GetConverter(CONV_B), l);
    m_depthAxis->Show();
    m_spallAxis->Show();
    m_spallAxis->SetShown(m_spallShown);
  }
  if (m_depthAxis) m_depthAxis->RefreshScale();
}

void HBImageView::RefreshDecorations() {
  HLayoutImageView<HBImageViewLayout>::RefreshDecorations();
  RefillGeometry(CONV_B);
  if (m_bParaArea) m_bParaArea->RefreshValues();
  if (m_focusMark) m_focusMark->UpdateMark();
  RefreshAxes();
}

void HBImageView::DestroyDecorations() {
  HLayoutImageView<HBImageViewLayout>::DestroyDecorations();
  delete m_focusMark;
  m_focusMark = nullptr;
  delete m_tgcGraph;
  m_tgcGraph = nullptr;
  delete m_depthAxis;
  m_depthAxis = nullptr;
  delete m_spallAxis;
  m_spallAxis = nullptr;
}

void HBImageView::CreateTgcGraph(intptr_t data) {
  if (m_tgcGraph || !m_bProxy) return;
  // Upright images put the curve at the image's left edge over its height.
  m_tgcGraph = new HSTCGraph(this, m_bProxy->GetRectX(), m_bProxy->GetRectY(), 66, m_bProxy->GetRectHeight(), 1,
                             false);
  (void)data;
}

void HBImageView::OnMail(HMessage& record) {
  RefreshGeometries(record.mailId);
  const int32_t id = record.mailId;
  if (In(kBViewBParaChanges, id)) {
    if (m_bParaArea) m_bParaArea->OnMail(record);
    return;
  }
  if (In(kBViewFocusChanges, id)) {
    if (m_focusMark) m_focusMark->UpdateMark();
    return;
  }
  switch (id) {
    case kBViewDepthChange:
      if (m_focusMark) m_focusMark->UpdateMark();
      RefreshAxes();
      if (m_bParaArea) m_bParaArea->OnMail(record);
      return;
    case kBViewGeometryChange:
      RefreshAxes();
      if (m_focusMark) m_focusMark->UpdateMark();
      return;
    case kBViewTgcChange:
      if (record.param != kBViewValueSet) return;
      CreateTgcGraph(record.data);
      if (m_tgcGraph) m_tgcGraph->OnMail(record);
      return;
    case kBViewLiveChange:
      if (m_bParaArea) m_bParaArea->OnMail(record);
      return;
    case kBViewColourScaleChange:
      if (GetColorLegend()) GetColorLegend()->OnMail(record);
      return;
    case kBViewColourMapChange:
    case kBViewColourModeChange:
      if (GetColorLegend()) GetColorLegend()->RefreshBars();
      return;
    case kSpallToggleMail:
      m_spallShown = !m_spallShown;
      if (m_spallAxis) m_spallAxis->SetShown(m_spallShown);
      return;
    case kSpallFirstTickMail:
      if (m_spallAxis && record.data) {
        auto* point = reinterpret_cast<int16_t*>(record.data);
        m_spallAxis->GetFirstTick(point[0], point[1]);
      }
      return;
    default:
      HLayoutImageView<HBImageViewLayout>::OnMail(record);
  }
}

void HBImageView::OnChildMail(HChildMessage& record) {
  if (record.mailId == HSTCGraph::kCloseMail) {
    delete m_tgcGraph;
    m_tgcGraph = nullptr;
    return;
  }
  HLayoutImageView<HBImageViewLayout>::OnChildMail(record);
}

void HBImageView::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case VIEW_NOTIFY_MARK_CONVERT: {
      static constexpr Converter kByMark[] = {CONV_DOPPLER_LINE, CONV_CW_LINE, CONV_M_LINE};
      if (record.data < 0 || record.data > 2) {
        record.result = 0;
        return;
      }
      const Converter which = kByMark[record.data];
      RefillGeometry(which);
      record.result = reinterpret_cast<intptr_t>(GetConverter(which));
      return;
    }
    case VIEW_NOTIFY_COLOR_CONVERT:
      RefillGeometry(CONV_COLOR);
      record.result = reinterpret_cast<intptr_t>(GetConverter(CONV_COLOR));
      return;
    case VIEW_NOTIFY_B_CONVERT:
      RefillGeometry(CONV_B);
      record.result = reinterpret_cast<intptr_t>(GetConverter(CONV_B));
      return;
    case VIEW_NOTIFY_M_IMAGE:
      record.result = GetLayout().markMImageId;
      return;
    case VIEW_NOTIFY_PW_IMAGE:
      record.result = GetLayout().markPwImageId;
      return;
    case VIEW_NOTIFY_CW_IMAGE:
      record.result = GetLayout().markCwImageId;
      return;
    default:
      HLayoutImageView<HBImageViewLayout>::OnChildNotify(record);
  }
}
