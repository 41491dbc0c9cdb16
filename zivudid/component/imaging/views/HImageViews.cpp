
#include "zivudid/component/imaging/views/HImageViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HAMImageArea.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HBImageDecorations.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HEcgImageArea.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HMarkParaAreas.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HPansweepViews.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/component/imaging/views/HVolumeParaAreas.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HGraphObject.h"

namespace {
// Where the legend's bars ask for their maps: the current B image's gray
// map, and the image's own colour map.
constexpr HMapSource kGrayMapSource{3794, 24988, 0, 0};
// A parameter's value query.
constexpr uint16_t kParaQuery = 9;

// Changes a view follows only while it is built.
constexpr int32_t kBuiltChanges[] = {IMG_CHANGE_ACOUSTIC_POWER, HImgIds::kBackendChanged, IMG_CHANGE_CINE_CURSOR,
                                     IMG_CHANGE_CURRENT,        IMG_CHANGE_SHOWN,       IMG_CHANGE_MI_TI,
                                     IMG_CHANGE_OPTIMIZE,       IMG_MAIL_PROBE_CHANGED};

// The parameter areas of a view kind, in docking order; their own widgets
// fill them.
class HDescribedParaArea : public HParaArea {
 public:
  using HParaArea::HParaArea;
  void RefreshValues() override {}
};

// The ECG trace's area: its caption, no rows.
class HEcgParaArea : public HParaArea {
 public:
  using HParaArea::HParaArea;
  const char* GetClassName() const override { return "HEcgParaArea"; }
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
// The panorama's own view docks its areas itself.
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
      m_imageId(proxy->GetImgId()) {
  // The pointer passes through to the view, which decides what a touch on
  // the image moves; marks that take the pointer say so themselves.
  SetMouseTransparent(true);
}

void HImageArea::OnChildNotify(HChildMessage& record) {
  if (record.mailId == IMG_NOTIFY_QUERY_PROXY) {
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

void HParaArea::SetPointerTransparent(HImageParameterItem* row, bool transparent) {
  if (!row) return;
  m_transparent[row] = transparent;
  row->SetAdjustable(!transparent);
}

bool HParaArea::IsPointerTransparent(const HObject* item) const {
  const auto it = m_transparent.find(item);
  return it == m_transparent.end() || it->second;
}

void HParaArea::ApplyLiveAccess(std::initializer_list<HImageParameterItem*> rows, bool live) {
  for (HImageParameterItem* row : rows) SetPointerTransparent(row, !live);
}

HImageView::HImageView(HObject* parent, int32_t id, int32_t imageId)
    : HChangeInterestedGraphGroup(parent, id, 0, 0), m_imageId(imageId) {
  AddInterest(HImgIds::kUpdate, imageId);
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
    case HImgIds::kUpdate:
    case IMG_CHANGE_SYNC_RESET:
      Update();
      return;
    case IMG_CHANGE_CINE_CURSOR:
      OnCineCursor(record);
      return;
    case IMG_CHANGE_OPTIMIZE:
      UpdateOptimizeKey();
      return;
    case IMG_CHANGE_ACOUSTIC_POWER:
      ReportAcousticPower();
      return;
    // The probe's name comes with its id, which may follow the view's build.
    case IMG_MAIL_PROBE_CHANGED:
      ReportProbeName();
      return;
    case IMG_CHANGE_MI_TI:
      ReportMiTi();
      return;
    case IMG_CHANGE_CURRENT:
    case IMG_CHANGE_SHOWN:
      ReportProbeName();
      ReportAcousticPower();
      ReportMiTi();
      UpdateOptimizeKey();
      HChangeInterestedGraphGroup::OnMail(record);
      return;
    case HImgIds::kBackendChanged:
      if (m_cineProgress) {
        HMessage notice = record;
        notice.data = reinterpret_cast<intptr_t>(GetShownCinePlayer());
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
  ReportAcousticPower();
  ReportProbeName();
  ReportMiTi();
  UpdateOptimizeKey();
}

bool HImageView::ReportsToLayer() const {
  if (!m_proxy || !m_proxy->IsCurrent()) return false;
  switch (m_proxy->GetImgType()) {
    case IMG_PROXY_BC: case IMG_PROXY_M: case IMG_PROXY_PW: case IMG_PROXY_CW:
    case IMG_PROXY_VOLUME: case IMG_PROXY_PANORAMIC: case IMG_PROXY_AM:
      return true;
    default:
      return false;  // an ECG trace or a volume preview has no values of its own
  }
}

void HImageView::ReportAcousticPower() {
  if (!ReportsToLayer()) return;
  const HImgQueryProxy* image = ImgQueryProxyOf(m_proxy);
  if (!image) return;
  // The power level 0..15 reads as the share of the probe's full output.
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", static_cast<int>(10 + 6 * image->GetAcousticPower()));
  NotifyParent(VIEW_NOTIFY_ACOUSTIC_POWER, 0, reinterpret_cast<intptr_t>(text));
}

void HImageView::ReportProbeName() {
  if (!ReportsToLayer()) return;
  const HImgQueryProxy* image = ImgQueryProxyOf(m_proxy);
  const char* stored = image ? image->GetProbeName() : nullptr;
  if (!stored) return;
  // The record's field need not end within its bytes.
  char name[HImgQueryProxy::kProbeNameBytes] = {};
  std::memcpy(name, stored, strnlen(stored, sizeof name - 1));
  // A record that names no probe by name (one whose id came before its
  // name, a stored image from before names were kept) is named by its
  // probe's id; one with neither leaves the label as it is.
  if (name[0] == 0 && image->GetProbeId() > 0) {
    const std::string byId = HFeParamFacade::GetProbeLabel(image->GetProbeId());
    std::memcpy(name, byId.c_str(), std::min(byId.size(), sizeof name - 1));
  }
  if (name[0] == 0) return;
  NotifyParent(VIEW_NOTIFY_PROBE_NAME, 0, reinterpret_cast<intptr_t>(name));
}

void HImageView::ReportMiTi() {
  if (!ReportsToLayer()) return;
  const HImgQueryProxy* image = ImgQueryProxyOf(m_proxy);
  HMitiRecord record;
  if (image) image->GetMiTi(record);
  NotifyParent(VIEW_NOTIFY_MITI, 0, reinterpret_cast<intptr_t>(&record));
}

bool HImageView::PwOptimising() {
  return SendMail(kPwOptimiseParameter, kPwOptimiseMail, kParaQuery, 0) != 0;
}

void HImageView::UpdateOptimizeKey() {
  if (!m_proxy || !m_proxy->IsCurrent()) return;
  const int32_t kind = m_proxy->GetImgType();
  if (kind == IMG_PROXY_ECG) return;
  // While a PW spectrum is current the key starts its optimisation, so the
  // PW view keeps the lamp and the B view beside it leaves it alone. Other
  // time-line views leave it to a parent that looks after it (the image
  // layer does while a B picture is on the screen).
  bool on = false;
  if (kind == IMG_PROXY_PW) {
    on = PwOptimising();
  } else if (kind == IMG_PROXY_BC) {
    const HViewImgQuery* pw = QueryViewImage(HPwImg::kObjectId, IMG_PROXY_OWN);
    if (pw && pw->IsCurrent() && !pw->IsCineEmpty()) return;
    on = m_proxy->IsTeqOn();
  } else if ((kind == IMG_PROXY_M || kind == IMG_PROXY_CW || kind == IMG_PROXY_AM) &&
             NotifyParent(VIEW_NOTIFY_OPTIMIZE_KEY, 0, 0) != 0) {
    return;
  }
  // Every picture update comes here: the UI centre is told only when the
  // lamp changes, since each telling goes out to the panel and soft keys.
  const HFuncItemCatalog& catalog = GetFuncItemCatalog();
  if (catalog.Exists(kOptimizeFunction)) {
    HFuncItem item;
    catalog.Find(item, kOptimizeFunction);
    if (((item.flags & FUNC_FLAG_OFF) == 0) == on) return;
  }
  // Count 1 in the low byte; the high byte sets (dark) or clears (lit) the
  // item's off flag.
  static const int32_t kItem = kOptimizeFunction;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, on ? 0x001 : 0x101, reinterpret_cast<intptr_t>(&kItem));
}

void HImageView::OnCineCursor(const HMessage& record) { ShowCineProgress(record.param != 0); }

void HImageView::ShowCineProgress(bool on) {
  const HItemLayout& bar = GetViewLayout().cineBar;
  // A change carries 32 bits of data, too few for the player's address: the
  // player is the image's own, so the view asks the image for it.
  const HViewCinePlayer* player = GetShownCinePlayer();
  if (!on || !bar.visible || !player) {
    DeleteCineProgress();
    return;
  }
  if (m_cineProgress) return;
  m_cineProgress = new HCineProgressGraph(this, -1, bar.x, bar.y, player);
  m_cineProgress->RefreshProgress();
  m_cineProgress->Show();
}

const HViewCinePlayer* HImageView::GetShownCinePlayer() const { return m_proxy ? m_proxy->GetCinePlayer() : nullptr; }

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
  // A layout put up over a review that had already begun (the frozen
  // compare and the contrast review) was built after the review's notice
  // went out, and would stand without its bar.
  if (m_proxy && m_proxy->IsCineReviewed()) ShowCineProgress(true);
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

template <>
void HLayoutImageView<HEcgImageViewLayout>::DockDecorations(HDockGraphGroup* dock) {
  if (m_layout.ecgParams.visible) (new HEcgParaArea(this, -1, m_layout.ecgParams, dock))->Show();
}

// The rendered volume's values are its own area's.
template <>
void HLayoutImageView<HVolumeRenderImageViewLayout>::DockDecorations(HDockGraphGroup* dock) {
  if (m_layout.grayScale.visible) {
    // The selected view's distance scale takes the pixels just left of the
    // image; the colours stand left of its labels.
    constexpr int32_t kScaleMargin = 30, kBarWidth = 16;
    const HItemLayout& at = m_layout.grayScale;
    auto* bar = new HVolumeRenderPseudoColorBar(this, -1, std::max(at.x - kScaleMargin, 0), at.y,
                                                std::min<int32_t>(at.width, kBarWidth), at.height);
    bar->Show();
    bar->ReloadShownMap();
  }
  if (!m_layout.params.visible) return;
  auto* area = new HVolumeRenderParaArea(this, -1, m_layout.params, dock);
  // Shown first: the zoom's line hides itself at 100 %.
  area->Show();
  area->RefreshValues();
}

template <class Layout>
void HLayoutImageView<Layout>::CreateDecorations() {
  if constexpr (std::is_base_of_v<HBarViewLayoutHead, Layout>) {
    delete m_legend;
    m_legend = nullptr;
    if (!m_layout.colorBar.barItem.visible) return;
    m_legend = new HComboColorBar(this, -1, GetProxy(), {m_layout.colorBar, m_layout.colorBarFlag1, m_layout.colorBarShown});
    m_legend->SetGraySource(kGrayMapSource);
    m_legend->SetColorSource({GetImgId(), IMG_MAIL_COLOUR_MAP, 2, 1});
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

// The anatomical M view's area marks the newest column of each line's strip.
template <>
HImageArea* HLayoutImageView<HAMImageViewLayout>::CreateImageArea() {
  return new HAMImageArea(this, -1, GetProxy());
}

// The ECG view's area carries the trace's sync mark.
template <>
HImageArea* HLayoutImageView<HEcgImageViewLayout>::CreateImageArea() {
  return new HEcgArea(this, -1, GetProxy());
}

namespace {
HVolumeRenderViewMaker g_volumeRenderViewMaker = nullptr;
}  // namespace

void SetVolumeRenderViewMaker(HVolumeRenderViewMaker maker) { g_volumeRenderViewMaker = maker; }

template <class Layout>
void CreateImageView(HObject* parent, int32_t id, const Layout& layout, int32_t imageId, HDockGraphGroup* dock,
                     bool docked) {
  if (!layout.visible) return;
  HImageView* view = nullptr;
  if constexpr (std::is_same_v<Layout, HVolumeRenderImageViewLayout>)
    if (g_volumeRenderViewMaker) view = g_volumeRenderViewMaker(parent, id, layout, imageId);
  if (!view) view = new typename HViewOf<Layout>::type(parent, id, layout, imageId);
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
                                      2011,
                                      // The velocity maps' base lines: the legend's zero moves.
                                      2271, 2374,
                                      // A colour map inverted: the bar and its ends turn over.
                                      2270, 2272, 2375, 2381,
                                      // The grey map chosen or edited: the gray bar shows it.
                                      2259, IMG_CHANGE_GRAY_CURVE, IMG_CHANGE_GRAY_REJECTION, IMG_CHANGE_GRAY_GAMMA,
                                      // The scan mode: the gain row shows the contrast gain in contrast.
                                      HBParaArea::kScanModeChange};
constexpr int32_t kBViewDepthChange = 1900;
constexpr int32_t kBViewGeometryChange = 2337;
constexpr int32_t kBViewLiveChange = 2387;
constexpr int32_t kBViewTgcChange = 1897;
constexpr int32_t kBViewColourScaleChange = 2291;
constexpr int32_t kBViewColourMapChange = 2293;
constexpr int32_t kBViewColourModeChange = 2011;
constexpr int32_t kBViewBaseLineChange = 2271, kBViewTissueBaseLineChange = 2374;
constexpr int32_t kBViewVelocityInverted = 2270, kBViewPowerInverted = 2272, kBViewTissueVelocityInverted = 2375,
                  kBViewTissueEnergyInverted = 2381;
constexpr int32_t kBViewGrayMapChange = 2259;
constexpr int32_t kBViewValueSet = 65;  // 'A': a value was set
// What each converter's record follows besides depth, trapezium and
// geometry changes.
constexpr int32_t kBViewCommonGeometryChanges[] = {kBViewDepthChange, 1901, kBViewGeometryChange};
constexpr int32_t kBViewBLineChanges[] = {1913, 1914, 1940, 1967};
constexpr int32_t kBViewColorLineChanges[] = {1919, 1921, 1924, 1954};
constexpr int32_t kBViewDopplerLineChanges[] = {1913, 1914, 1928, 1967};
constexpr int32_t kBViewFocusChanges[] = {1894, 1923, 1950, 1954};
constexpr int32_t kBViewBParaChanges[] = {1888, 1892, 1895, 1942, 1951, HContrastHemoGain::kTargetMailId,
                                          HBParaArea::kScanModeChange};
constexpr int32_t kBViewColorParaChanges[] = {CPARA_CHANGE_SCALE, CPARA_CHANGE_GAIN, CPARA_CHANGE_WALL_FILTER,
                                              CPARA_CHANGE_FREQUENCY, CPARA_CHANGE_IP};
constexpr int32_t kBViewMarkParaChanges[] = {MARK_CHANGE_PW_GATE_POS, MARK_CHANGE_PW_GATE_SIZE,
                                             MARK_CHANGE_CW_GATE_POS, HDAngle::kTargetMailId,
                                             MARK_MAIL_KIND_CHANGED, MARK_MAIL_VISIBLE, MARK_MAIL_2D};
// The current mark's kind, showing and 2-D flag: its value area follows.
constexpr int32_t kBViewMarkShowingChanges[] = {MARK_MAIL_KIND_CHANGED, MARK_MAIL_VISIBLE, MARK_MAIL_2D};
// Changes of the mark images the view follows while built.
constexpr int32_t kBViewPwMarkChanges[] = {HDAngle::kTargetMailId, MARK_CHANGE_PW_GATE_SIZE, MARK_CHANGE_PW_GATE_POS, 1928,
                                           HImgIds::kLiveChanged};
constexpr int32_t kBViewCwMarkChanges[] = {HImgIds::kLiveChanged, HDAngle::kTargetMailId, MARK_CHANGE_CW_GATE_POS, 1928};
constexpr int32_t kBViewMMarkChanges[] = {HImgIds::kLiveChanged, 1912};
constexpr int32_t kBViewZoomParaChanges[] = {HBTeq::kTargetMailId, ZPARA_CHANGE_ZOOM_VALUE, ZPARA_CHANGE_ZOOM};

template <size_t N>
bool In(const int32_t (&ids)[N], int32_t id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Display codes that decide what a drag on the B image moves.
constexpr int32_t kCodeAnyImageA = 8193;
constexpr int32_t kCodeAnyImageB = 16392;
constexpr int32_t kCodeAnyImageWithoutCurrent = 16388;
constexpr int32_t kCodeAMFirst = 40960;
constexpr int32_t kCodeAMLast = 40963;
bool IsAMCode(int32_t code) { return code >= kCodeAMFirst && code <= kCodeAMLast; }

// The touch screen's mails as the view takes them.
constexpr int32_t kTouchMove = 16441;
constexpr int32_t kTouchPress = 16442;
constexpr int32_t kTouchRelease = 16443;
constexpr int32_t kTouchScreenValue = 14;

// One clock for the moves of every B view: it begins at the first move.
struct MoveClock {
  bool started = false;
  int64_t lastPassedMs = 0;
};
MoveClock& TheMoveClock() {
  static MoveClock clock;
  return clock;
}

// Whether this move is passed on; a move held back leaves the last point
// as it was, so the next one that passes carries its motion too.
bool LetMoveThrough(bool always) {
  MoveClock& clock = TheMoveClock();
  const int64_t now = HOperationSystem::GetMonotonicClock().NowMs();
  const bool first = !clock.started;
  clock.started = true;
  const bool pass = always || (!first && now - clock.lastPassedMs > HBImageView::kMoveIntervalMs);
  if (pass || first) clock.lastPassedMs = now;
  return pass;
}

// Makes, keeps, refreshes or deletes one parameter area of a view. The zoom
// area shows itself while it has rows; the others show once made.
template <class Area, class Spec>
void EnsureArea(HObject* view, Area*& area, bool wanted, const HBCImgQueryProxy* proxy, const Spec& spec,
                HDockGraphGroup* dock, bool refresh) {
  if (!wanted) {
    delete area;
    area = nullptr;
    return;
  }
  if (area) {
    if (refresh) area->RefreshValues();
    return;
  }
  area = new Area(view, -1, proxy, spec, dock);
  area->RefreshValues();
  if constexpr (!std::is_same_v<Area, HZoomParaArea>) area->Show();
}

// The delta of a drag: x in the low and y in the high 16 bits.
intptr_t PackDelta(int32_t dx, int32_t dy) {
  return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dx)) |
                               static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16);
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
  // The zoom area tells of its coming and going by child mail.
  CreateChildMailQueue(32);
  if (const HViewImgQuery* p = GetProxy())
    m_touchRect.Set(p->GetRectX(), p->GetRectY(), p->GetRectX() + p->GetRectWidth() - 1,
                    p->GetRectY() + p->GetRectHeight() - 1);
  m_touchApplicant = new HTouchScreenResApplicant(this, kTouchScreenValue);
}

void HBImageView::ShowVolumePreview(bool on) {
  delete m_volumePreview;
  m_volumePreview = nullptr;
  if (!on) {
    RemoveInterest(VOLUME_CHANGE_PREVIEW_OFF, VOLUME_PREVIEW_ID);
    RemoveInterest(VOLUME_CHANGE_PREVIEW_OFF, VOLUME_PREVIEW_IMAGE_ID);
    return;
  }
  // The layout's own block has no volume rows: the preview's description
  // is its default.
  m_volumePreview = new HVolumePreviewParaArea(this, -1, GetProxy(), HVolumePreviewParaAreaSpec(), m_paramDock);
  m_volumePreview->RefreshValues();
  m_volumePreview->Show();
  AddInterest(VOLUME_CHANGE_PREVIEW_OFF, VOLUME_PREVIEW_ID);
  AddInterest(VOLUME_CHANGE_PREVIEW_OFF, VOLUME_PREVIEW_IMAGE_ID);
}

HBImageView::~HBImageView() {
  // A touch still held goes back to the screen with the applicant.
  delete m_touchApplicant;
  m_touchApplicant = nullptr;
  // Parts go before the converters they read.
  delete m_bParaArea;
  m_bParaArea = nullptr;
  delete m_colorParaArea;
  m_colorParaArea = nullptr;
  delete m_zoomParaArea;
  m_zoomParaArea = nullptr;
  delete m_markParaShowing;
  m_markParaShowing = nullptr;
  delete m_angleItem;
  m_angleItem = nullptr;
  delete m_volumePreview;
  m_volumePreview = nullptr;
  HBImageView::DestroyDecorations();
  for (auto& c : m_converters) c.reset();
}

void HBImageView::RegisterBInterests() {
  const HBImageViewLayout& l = GetLayout();
  auto add = [&](const auto& ids, int32_t image) {
    if (image) AddInterestPairs(ids, static_cast<int32_t>(std::size(ids)), image);
  };
  add(kBViewBImageChanges, GetImgId());
  add(kBViewPwMarkChanges, l.markPwImageId);
  add(kBViewCwMarkChanges, l.markCwImageId);
  add(kBViewMMarkChanges, l.markMImageId);
  add(kBViewMarkShowingChanges, CURRENT_MARK_CONTROL_ID);
  constexpr int32_t kPreviewChanges[] = {VOLUME_CHANGE_PREVIEW_ON};
  add(kPreviewChanges, VOLUME_PREVIEW_PANEL_ID);
  add(kPreviewChanges, VOLUME_PREVIEW_IMAGE_ID);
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
      FillZivudidScanGeometry(m_bProxy, PwSteerDeg(), g);
      break;
    default:
      FillScanGeometry(m_bProxy, g);
      break;
  }
  FillShownPlacement(m_bProxy, g);
}

int32_t HBImageView::PwSteerDeg() const {
  // The spectrum steers apart from the B lines: its line leans by the PW
  // image's steer. A view that shows no PW mark has only the B lines.
  const int32_t pw = GetLayout().markPwImageId;
  if (pw != 0) {
    HObject asker;
    const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(pw, IMG_MAIL_QUERY_PROXY, IMG_PROXY_PW, 0));
    if (const auto* pwProxy = dynamic_cast<const HPwImgQueryProxy*>(proxy)) return pwProxy->GetSteer();
  }
  return m_bProxy->GetBSteerDegrees();
}

void HBImageView::RefreshGeometries(int32_t mailId) {
  if (mailId == HImgIds::kUpdate) {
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
  delete m_bParaArea;
  m_bParaArea = nullptr;
  delete m_colorParaArea;
  m_colorParaArea = nullptr;
  delete m_zoomParaArea;
  m_zoomParaArea = nullptr;
  m_paramDock = dock;
  EnsureParaAreas(false);
  EnsureMarkParaShowing();
}

bool HBImageView::WantsParaArea(const HItemSpecRecord& spec, int32_t selector) const {
  if (!m_paramDock || !spec.visible || !GetLayout().showParamAreas) return false;
  // Selector 0 shows the area always, 1 only while the image shows its
  // parameters; a view whose image is not there yet keeps what the
  // layouting docked.
  const HImgQueryProxy* image = ImgQueryProxyOf(GetProxy());
  return (selector & 0xFF) == 0 || !image || image->ShowsParameters();
}

void HBImageView::EnsureParaAreas(bool refresh) {
  const HBImageViewLayout& l = GetLayout();
  EnsureArea(this, m_bParaArea, WantsParaArea(l.bParams, l.bParams.selector), m_bProxy, l.bParams, m_paramDock,
             refresh);
  const bool colour = m_bProxy && m_bProxy->GetColorMode() != 0;
  EnsureArea(this, m_colorParaArea, colour && WantsParaArea(l.colorParams, l.colorParams.selector), m_bProxy,
             l.colorParams, m_paramDock, refresh);
  EnsureArea(this, m_zoomParaArea, WantsParaArea(l.statusParams, l.statusParams.selector), m_bProxy,
             l.statusParams, m_paramDock, refresh);
  if (refresh && m_markParaShowing) m_markParaShowing->Refresh();
}

void HBImageView::EnsureMarkParaShowing() {
  delete m_markParaShowing;
  m_markParaShowing = nullptr;
  const HBImageViewLayout& l = GetLayout();
  // The record's flag for the mark areas is the byte before the two-B
  // flag: the status block's trailing selector.
  if (!m_paramDock || (l.statusParams.selector & 0xFF) == 0) {
    delete m_angleItem;
    m_angleItem = nullptr;
    return;
  }
  EnsureValueItem(this, m_angleItem, l.angleItem, IMG_TOUCH_ANGLE);
  m_markParaShowing =
      new HMarkParaAreaShowing(this, -1, GetImgId(), l.markPwImageId, l.markCwImageId, m_paramDock, m_angleItem);
  m_markParaShowing->Refresh();
}

void HBImageView::OnFooterNotice(intptr_t data) {
  HBParaAreaSpec& spec = MutableLayout().bParams;
  spec.ShowFooter(data == 0);
  if (m_bParaArea) m_bParaArea->SetHeight(spec.totalHeight);
}

void HBImageView::OnImageSetChanged(HMessage& record) {
  EnsureParaAreas(false);
  if (m_colorParaArea) m_colorParaArea->OnMail(record);
  if (m_markParaShowing) m_markParaShowing->Refresh();
  if (GetColorLegend()) GetColorLegend()->RefreshBars();
  if (m_focusMark) m_focusMark->UpdateMark();
}

const HViewCinePlayer* HBImageView::GetShownCinePlayer() const {
  // The two-B display reviews whichever of its images has more to show; a
  // picture reviewed on its own player (each side of a compared cine) keeps
  // its own, or its bar would follow the other side's steps.
  const HViewImgQuery* own = GetProxy();
  if (GetLayout().watchBothBImages && !(own && own->IsCineReviewed())) return ViewCinePlayerOf(PickBImage());
  return HLayoutImageView<HBImageViewLayout>::GetShownCinePlayer();
}

const HCinePlayer* HBImageView::PickBImage() {
  HObject asker;
  auto playerOf = [&](int32_t imageId) {
    auto* player = reinterpret_cast<const HImgCinePlayer*>(asker.SendMail(imageId, IMG_MAIL_CINE_PLAYER, 0, 0));
    return dynamic_cast<const HCinePlayer*>(player);
  };
  const HCinePlayer* first = playerOf(kFirstBImageId);
  const HCinePlayer* second = playerOf(kSecondBImageId);
  if (!first || !second) return second ? second : first;
  return first->GetStoredFrames() > second->GetStoredFrames() ? first : second;
}

void HBImageView::RestartMoveClock() { TheMoveClock() = MoveClock{}; }

bool HBImageView::HitTouchPoint(int32_t x, int32_t y) {
  HObject asker;
  m_displayCode = static_cast<int32_t>(asker.SendMail(kDispModeContextId, kDisplayCodeMail, 0, 0));
  // A drag moves the current mark when it is the active one on the current
  // B image.
  if (const HViewImgQuery* current = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN)) {
    const auto kind = static_cast<uint16_t>(asker.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_KIND_MAIL, 0, 0));
    m_markDrag = asker.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_IS_ACTIVE_MAIL, kind, current->GetImgId()) != 0;
  }
  const int32_t code = m_displayCode;
  const bool anyImage = code == kCodeAnyImageA || code == kCodeAnyImageB || IsAMCode(code);
  const bool colour = m_bProxy && m_bProxy->GetColorMode() != 0;
  if (!anyImage && code != kCodeAnyImageWithoutCurrent && !colour) return false;
  const HRect& r = m_touchRect;
  if (x <= r.left || x >= r.right || y <= r.top || y >= r.bottom) return false;
  if (!(m_bProxy && m_bProxy->IsCurrent()) && code != kCodeAnyImageWithoutCurrent) return false;
  m_lastX = x;
  m_lastY = y;
  return true;
}

void HBImageView::DragTouch(int32_t x, int32_t y) {
  if (!LetMoveThrough(m_markDrag)) return;
  const intptr_t delta = PackDelta(x - m_lastX, y - m_lastY);
  if (m_markDrag) {
    PostUiInput(kMarkMoveFunction, UI_SET_VALUE, delta);
  } else if (m_bProxy && m_bProxy->GetColorMode() != 0 && m_bProxy->IsCurrent()) {
    if (delta != 0) SendMail(kColorFinderId, kDragMail, 0, delta);
  } else if (IsAMCode(m_displayCode)) {
    SendMail(kAMMarkControlId, kDragMail, 0, delta);
  } else {
    PostUiInput(kMarkMoveFunction, UI_SET_VALUE, delta);
  }
  m_lastX = x;
  m_lastY = y;
}

bool HBImageView::IsOnImage(int32_t x, int32_t y) const {
  const HRect& r = m_touchRect;
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

intptr_t HBImageView::HandleMailA(HMessage& record, uint8_t phase) {
  // Every object hears a click nobody above it took; the view's is the one
  // on its image.
  if ((record.mailId == INPUT_MAIL_LEFT_BUTTON || record.mailId == GM_LBUTTON_EXTRA) &&
      IsOnImage(PointerX(record), PointerY(record)))
    SendMail(kSoftKeyBarId, kSoftKeyBarMail, 0, 0);
  return HLayoutImageView<HBImageViewLayout>::HandleMailA(record, phase);
}

intptr_t HBImageView::HandleMailB(HMessage& record, uint8_t phase) {
  const int32_t id = record.mailId;
  if (id != kTouchMove && id != kTouchPress && id != kTouchRelease)
    return HLayoutImageView<HBImageViewLayout>::HandleMailB(record, phase);
  // What a drag moves changes imaging parameters: one batch per touch mail.
  HChiefChangeScope batch;
  const int32_t x = PointerX(record), y = PointerY(record);
  switch (id) {
    case kTouchPress: {
      bool taken = false;
      if (HitTouchPoint(x, y)) {
        taken = m_touchApplicant->Apply(true, false, 0, GetFocusPolicy(), true, nullptr, true, nullptr, 0) == 1;
        m_held = taken;
      }
      if (taken || IsOnImage(x, y)) SendMail(kSoftKeyBarId, kSoftKeyBarMail, 0, 0);
      return taken ? 1 : 0;
    }
    case kTouchMove:
      if (!m_held) return 0;
      DragTouch(x, y);
      return 2;
    default: {
      const bool wasHeld = m_held;
      m_held = false;
      m_touchApplicant->Release(RES_TAG_ANY);
      return wasHeld ? 1 : 0;
    }
  }
}

intptr_t HBImageView::RouteMailB(HMessage& record) {
  if (m_held) return HandleMailB(record, 1);
  return HLayoutImageView<HBImageViewLayout>::RouteMailB(record);
}

HImageArea* HBImageView::CreateImageArea() { return new HBImageArea(this, -1, GetProxy()); }

void HBImageView::CreateDecorations() {
  HLayoutImageView<HBImageViewLayout>::CreateDecorations();
  const HBImageViewLayout& l = GetLayout();
  RefillGeometry(CONV_B);
  if (l.textItem.shown) {
    if (!m_focusMark)
      m_focusMark = new HFocusMark(this, -1, m_bProxy, GetConverter(CONV_B));
    else
      m_focusMark->SetSource(m_bProxy, GetConverter(CONV_B));
    m_focusMark->SetLayout(l.focusMarks);
    m_focusMark->Show();
    m_focusMark->UpdateMark();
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
  EnsureParaAreas(true);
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
  const bool moved = m_tgcSeen.Moved(reinterpret_cast<const uint8_t*>(data));
  if (m_tgcGraph || !m_bProxy || !moved) return;
  // The B record is kept in step with every change that turns the image.
  const HScanGeometry& g = *m_geometries[CONV_B];
  // The curve runs along the image's depth: down its side when the image
  // stands, across its top when it lies turned.
  const bool across = g.RotationDeg == 90 || g.RotationDeg == 270;
  const bool reversed = g.RotationDeg == 180 || g.RotationDeg == 270;
  const int32_t width = across ? m_bProxy->GetRectWidth() : 66;
  const int32_t height = across ? 66 : m_bProxy->GetRectHeight();
  m_tgcGraph = new HSTCGraph(this, m_bProxy->GetRectX(), m_bProxy->GetRectY(), width, height, !across,
                             reversed != (g.FlipY != 0), true, HSTCGraph::kTimeoutTicks,
                             reinterpret_cast<const uint8_t*>(data));
}

void HBImageView::OnMail(HMessage& record) {
  RefreshGeometries(record.mailId);
  const int32_t id = record.mailId;
  if (id == kTouchableMail) {
    if (m_bParaArea) m_bParaArea->SetItemsTouchable(record.data != 0);
    return;
  }
  if (In(kBViewBParaChanges, id)) {
    if (m_bParaArea) m_bParaArea->OnMail(record);
    return;
  }
  if (In(kBViewColorParaChanges, id)) {
    if (m_colorParaArea) m_colorParaArea->OnMail(record);
    return;
  }
  if (In(kBViewMarkParaChanges, id)) {
    if (m_markParaShowing) m_markParaShowing->OnMail(record);
    return;
  }
  if (In(kBViewZoomParaChanges, id)) {
    if (m_zoomParaArea) m_zoomParaArea->OnMail(record);
    return;
  }
  if (In(kBViewFocusChanges, id)) {
    if (m_focusMark) m_focusMark->UpdateMark();
    return;
  }
  switch (id) {
    case VOLUME_CHANGE_PREVIEW_ON:
    case VOLUME_CHANGE_PREVIEW_OFF:
      if (record.data == VOLUME_PREVIEW_ID || record.data == VOLUME_PREVIEW_IMAGE_ID)
        ShowVolumePreview(id == VOLUME_CHANGE_PREVIEW_ON);
      else
        HLayoutImageView<HBImageViewLayout>::OnMail(record);
      return;
    case IMG_CHANGE_CINE_CURSOR:
      // The preview reviews the volume, not the B cine.
      if (!m_volumePreview) HLayoutImageView<HBImageViewLayout>::OnMail(record);
      return;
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
      if (m_colorParaArea) m_colorParaArea->OnMail(record);
      // A frozen image holds no Zivudid cursor.
      HPwMarkActivationPatch::Instance().Refresh();
      HCwMarkActivationPatch::Instance().Refresh();
      return;
    case CPARA_CHANGE_IMAGE_SET:
      OnImageSetChanged(record);
      return;
    case IMG_CHANGE_SHOWN:
      EnsureParaAreas(false);
      HLayoutImageView<HBImageViewLayout>::OnMail(record);
      return;
    case kBViewColourScaleChange:
      if (GetColorLegend()) GetColorLegend()->OnMail(record);
      return;
    case kBViewColourMapChange:
    case kBViewColourModeChange:
    case kBViewBaseLineChange:
    case kBViewTissueBaseLineChange:
    case kBViewVelocityInverted:
    case kBViewPowerInverted:
    case kBViewTissueVelocityInverted:
    case kBViewTissueEnergyInverted:
    case kBViewGrayMapChange:
    case IMG_CHANGE_GRAY_CURVE:
    case IMG_CHANGE_GRAY_REJECTION:
    case IMG_CHANGE_GRAY_GAMMA:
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
  if (record.mailId == kFooterNotify) {
    OnFooterNotice(record.data);
    return;
  }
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
    case kFooterNotify:
      OnFooterNotice(record.data);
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
