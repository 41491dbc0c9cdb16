#include "zivudid/component/measure/results/HResultView.h"

#include <algorithm>
#include <memory>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"
#include "zivudid/component/measure/results/HMeasResultFactory.h"
#include "zivudid/component/measure/results/HGraphResultWindow.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/results/HResultWindow.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HUnivMeasData.h"
#include "zivudid/framework/simulator/HScreen.h"

namespace {
constexpr int32_t kResultSwitch = 9;
constexpr int32_t kColourOption = 4;

struct Placements {
  std::unique_ptr<HResultWindowPosList> list;
  HResultWindowPos table[kResultWindowLayoutKeys];
  bool adjusted = false;
  Placements() { ResetTable(); }
  void ResetTable() {
    for (int32_t k = 0; k < kResultWindowLayoutKeys; ++k) table[k] = {k, 640, 460, 0, 0};
    adjusted = false;
  }
};
Placements& State() {
  static Placements placements;
  return placements;
}

// Once a run, with the image in place, the defaults move to the lower right
// (the bounds then pull the window in).
void AdjustDefaultPlacements() {
  Placements& p = State();
  if (p.adjusted) return;
  p.adjusted = true;
  for (HResultWindowPos& e : p.table) {
    e.x = 1060;
    e.y = 800;
  }
}

HMeasImgInterface::DisplayLayout CurrentLayout() {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  return image ? image->GetDisplayLayout() : HMeasImgInterface::DisplayLayout{};
}

bool IsSet(const HResultWindowPos& p) { return p.x != -1 && p.y != -1; }
}  // namespace

// ------------------------------------------------------------ placements

HResultWindowPosList& GetResultWindowPosList() {
  Placements& p = State();
  if (!p.list) {
    p.list = std::make_unique<HResultWindowPosList>();
    p.list->Load();
  }
  return *p.list;
}

void ResetResultWindowPlacements() {
  State().list.reset();
  State().ResetTable();
}

void HResultWindowPosList::Load() {
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get())
    presets->GetResultWindowPositions(&m_entries);
}

bool HResultWindowPosList::GetPositions(std::vector<HResultWindowPos>& out, int32_t count) const {
  out.clear();
  for (int32_t c = 0; c < count; ++c) {
    HResultWindowPos p{c, -1, -1, 0, 0};
    for (const HResultWindowPos& e : m_entries)
      if (e.key == c) {
        p = e;
        break;
      }
    out.push_back(p);
  }
  return true;
}

bool HResultWindowPosList::StorePosition(const HResultWindowPos& position) {
  if (position.x < 0 || position.y < 0) return false;
  auto at = std::find_if(m_entries.begin(), m_entries.end(),
                         [&position](const HResultWindowPos& e) { return e.key == position.key; });
  if (at != m_entries.end()) *at = position;
  else m_entries.push_back(position);
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get())
    presets->SaveResultWindowPositions(&m_entries);
  return true;
}

int32_t HResultView::GetPlacementKey(const HMeasImgInterface::DisplayLayout& layout, HMeasImgInterface* image) {
  auto formatKey = [image](bool pw) {
    if (!image) return HMeasImgInterface::LayoutCodeOfFormat(0);
    return pw ? image->GetPwBLayoutCode() : image->GetMBLayoutCode();
  };
  const int32_t s = layout.images2D + (layout.m ? 1 : 0) + (layout.pw ? 1 : 0);
  switch (s) {
    case 1: return layout.pw ? 2 : layout.m ? 1 : 0;
    case 2:
      if (!layout.m && !layout.pw) return 3;
      if (layout.images2D == 1 && layout.m) return formatKey(false);
      if (layout.images2D == 1 && layout.pw) return formatKey(true);
      return 7;
    case 3: return 7;
    default: return 8;
  }
}

// ------------------------------------------------------------------ view

HResultView::HResultView(HObject* parent, int32_t id, int16_t x, int16_t y, bool externalPlacement)
    : HGraphGroup(parent, id, x, y), m_external(externalPlacement) {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (image) AdjustDefaultPlacements();
  m_placement.key = GetPlacementKey(CurrentLayout(), image);
  ResolvePlacement();
  CreateWindows();
  SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  SubscribeMail(RESULT_MAIL_WINDOW_ENDED, ANY_SENDER);
  Draw();
}

HResultView::~HResultView() {
  UnsubscribeAllMails();
  GetResultWindowPosList().StorePosition(m_placement);
  if (m_window) {
    HResultWindow* window = m_window;
    m_window = nullptr;
    SendMail(window->GetObjectId(), RESULT_MAIL_CLOSE, 0, 0);
  }
}

void HResultView::ResolvePlacement() {
  Placements& state = State();
  if (!m_external && !m_loaded) {
    std::vector<HResultWindowPos> stored;
    GetResultWindowPosList().GetPositions(stored, kResultWindowLayoutKeys + 1);
    for (HResultWindowPos& entry : state.table) MergeStoredPlacement(entry, stored);
    m_loaded = true;
  }
  for (const HResultWindowPos& entry : state.table)
    if (entry.key == m_placement.key && IsSet(entry)) {
      m_placement = entry;
      return;
    }
}

bool HResultView::MergeStoredPlacement(HResultWindowPos& entry, const std::vector<HResultWindowPos>& stored) {
  for (const HResultWindowPos& s : stored)
    if (s.key == entry.key && IsSet(s)) {
      entry = s;
      return true;
    }
  return false;
}

void HResultView::StoreDefaultPlacement(const HResultWindowPos& placement) {
  for (HResultWindowPos& entry : State().table)
    if (entry.key == placement.key) {
      entry = placement;
      return;
    }
}

namespace {
// The room the layout gives the result window on this screen size, from
// the given rectangle when it names none; an empty room is the whole screen.
HRect ResultWindowBounds(HRect start) {
  int32_t l = start.left, t = start.top, r = start.right, b = start.bottom;
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get()) presets->GetResultWindowRect(l, t, r, b);
  if (r == l || b == t) {
    r = 1368;
    b = 768;
  }
  return HRect(l, t, r, b);
}
}  // namespace

void HResultView::CreateWindows() {
  bool made = false;
  if (!m_window) {
    HObject* layer = GetSystemLayer();
    m_window = MakeAssignedResultWindow(layer ? layer : this, MEAS_RESULT_WINDOW_ID, m_placement.x, m_placement.y);
    // The measurement screen shows every group in the grid.
    m_window->SetAllGroups(true);
    made = true;
  }
  m_window->SetBounds(ResultWindowBounds(HRect(0, 55, 800, 600)));
  m_window->SetExpanded(m_external || SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_PARAM_QUERY, kResultSwitch, 0) != 0);
  m_window->Show();
  // The automatic calculation keeps what it found before measuring began
  // (freezing finds the cycle before the calipers open the window): no new
  // results ask it to show the kept ones, in the new window too.
  if (made) {
    std::vector<HUnivMeasData> none;
    PublishMail(MEAS_MAIL_AUTO_RESULTS, 1, reinterpret_cast<intptr_t>(&none));
  }
  if (!m_graphs) {
    m_graphs = new HGraphResultWindow(this, GRAPH_RESULT_WINDOW_ID, 0, 0);
    m_graphs->Show();
  }
  ApplyColour();
}

uint32_t HResultView::GetColour() const {
  if (m_external) return m_colour;
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  const int32_t option = presets ? presets->GetMeasOption(kColourOption) : -1;
  return option == 1 ? 0x232323 : option == 0 ? 0x000000 : 0x1E1E1E;
}

void HResultView::ApplyColour() {
  m_colour = GetColour();
  if (m_window) m_window->SetBackColorTree(m_colour);
  if (m_graphs) m_graphs->SetChartColour(m_colour);
}

void HResultView::PlaceWindow() {
  if (!m_window) return;
  m_window->SetWidth(0);
  m_window->SetHeight(0);
  m_window->MoveTo(static_cast<int16_t>(m_placement.x), static_cast<int16_t>(m_placement.y));
}

void HResultView::OnImageLayoutChanged() {
  const int32_t key = GetPlacementKey(CurrentLayout(), GetMeasImgInterfaceHolder().Get());
  if (key != m_placement.key) {
    if (!m_external) {
      StoreDefaultPlacement(m_placement);
      GetResultWindowPosList().StorePosition(m_placement);
    }
    m_placement.key = key;
    ResolvePlacement();
    PlaceWindow();
  }
  if (m_window) m_window->OnLayoutChanged();
}

void HResultView::ReloadPlacement() {
  m_loaded = false;
  GetResultWindowPosList().Load();
  ResolvePlacement();
  PlaceWindow();
}

void HResultView::RefreshResultWindow() {
  if (!m_window) return;
  m_window->SetRelayoutPending();
  m_window->Relayout();
}

void HResultView::OnMail(HMessage& record) {
  switch (record.mailId) {
    case POWER_MAIL_OFF: GetResultWindowPosList().StorePosition(m_placement); return;
    case RESULT_MAIL_WINDOW_ENDED: m_window = nullptr; return;
    case MEAS_MAIL_STATE_ACTIVE:
      if (m_window) {
        m_window->SetExpanded(record.param > 0);
        m_window->Relayout();
      }
      return;
    case RESULT_MAIL_ANCHOR:
      if (const auto* xy = reinterpret_cast<const int16_t*>(record.data)) {
        if (m_placement.x == xy[0] && m_placement.y == xy[1]) return;
        m_placement.x = xy[0];
        m_placement.y = xy[1];
        // Kept as soon as the window has settled at its new place: at an
        // ordinary exit the position store may be gone before this view,
        // and the save of the destructor would reach nobody.
        GetResultWindowPosList().StorePosition(m_placement);
      }
      return;
    case MEAS_MAIL_LAYER_PRESETS:
      if (m_window) {
        m_window->SetBounds(ResultWindowBounds(HRect()));
      }
      return;
    case RESULT_MAIL_AREA:
      if (auto* rect = reinterpret_cast<HRect*>(record.data)) {
        *rect = m_window && m_window->IsShown() && m_window->GetHeight() > 0 ? m_window->GetRect() : HRect();
      }
      return;
    case RESULT_MAIL_PLACEMENT: {
      auto* p = reinterpret_cast<HResultWindowPos*>(record.data);
      if (!p) return;
      if (record.param) {
        m_placement = *p;
        if (m_window) {
          m_window->SetWidth(static_cast<int16_t>(p->width));
          m_window->SetHeight(static_cast<int16_t>(p->height));
          m_window->MoveTo(static_cast<int16_t>(p->x), static_cast<int16_t>(p->y));
        }
      } else if (m_window && m_window->HasAutoCalcPanel()) {
        *p = m_placement;
        record.result = 1;
      }
      return;
    }
    case RESULT_MAIL_COLOUR:
      if (record.param) {
        m_colour = static_cast<uint32_t>(record.data);
        ApplyColour();
      } else {
        record.result = static_cast<intptr_t>(m_colour);
      }
      return;
    case RESULT_MAIL_STORED:
      if (record.param) m_stored = record.data != 0;
      else record.result = m_stored ? 1 : 0;
      return;
    case MEAS_MAIL_APPLY_RESULTS:
      if (m_window && record.data) m_window->ApplyResults(record);
      return;
    case MEAS_MAIL_FETUS_COUNT:
      if (m_window) m_window->ApplyFetusCount(record.param > 0, static_cast<int32_t>(record.data));
      return;
    case MEAS_MAIL_LAYER_FORWARD:
      if (m_window) m_window->RecalculateAll();
      return;
    case MEAS_MAIL_GRAPH_LEAVE:
      if (m_graphs) m_graphs->CloseCharts();
      return;
    case MEAS_MAIL_LAYER_RESET_DONE:
      if (m_graphs) m_graphs->CloseCharts();
      RefreshResultWindow();
      ApplyColour();
      return;
    case RESULT_MAIL_RELAYOUT_PENDING:
      if (m_window) m_window->RelayoutIfPending();
      return;
    default: HGraphGroup::OnMail(record);
  }
}
