#include "zivudid/component/measure/results/HResultWindow.h"

#include <algorithm>

#include "src/kernel/HLoopMails.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/results/HResultAssign.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasMenuInputController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kMaxPanels = 6;
constexpr int32_t kKeepNewestOption = 5;

bool SameKey(const HMeasResultItem& a, const HMeasResultItem& b) { return a.key && b.key && *a.key == *b.key; }
}  // namespace

HResultWindow::HResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) : HDockWidget(parent, id, x, y, 0, 0) {
  for (int32_t mail : {static_cast<int32_t>(LOOP_MAIL_IDLE), static_cast<int32_t>(MEAS_MAIL_DONE),
                       static_cast<int32_t>(MEAS_MAIL_RESULTS)})
    SubscribeMail(mail, ANY_SENDER);
  SetBorder(0, 1);
  m_title = new HDialogTitle(this, RESULT_WINDOW_TITLE_ID, 0, 0, 30, kResultTitleHeight);
  m_title->SetBarColours(0x747474, 0x3A3A3A, 0x3A3A3A);
  m_title->SetCursorShape(3);
  m_title->SetBorder(3, 1);
  m_title->SetBorderColor(0x5A7492);
  SetMouseTransparent(true);
  m_title->SetMouseTransparent(true);
}

HResultWindow::~HResultWindow() {
  m_groups.clear();
  PublishMail(RESULT_MAIL_WINDOW_ENDED, 0, 0);
  m_layout.clear();
  UnsubscribeAllMails();
}

void HResultWindow::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE:
      record.result = m_relayoutPending ? 1 : 0;
      RelayoutIfPending();
      return;
    case MEAS_MAIL_DONE:
      SetActivePanel(nullptr);
      KeepNewestGroup();
      SetRelayoutPending();
      return;
    case MEAS_MAIL_RESULTS:
      if (record.data) UpdateGroup(*reinterpret_cast<const HMeasResultGroup*>(record.data));
      return;
    case MEAS_MAIL_RESULT_GROUPS:
      if (auto* groups = reinterpret_cast<std::vector<HMeasResultGroup>*>(record.data);
          groups && record.param == kTakeResultGroups) {
        CopyGroups(*groups);
      } else if (groups && record.param == kShowResultGroups) {
        for (const HMeasResultGroup& g : *groups) UpdateGroup(g);
        SetActivePanel(nullptr);
        SetRelayoutPending();
      }
      return;
    case MEAS_MAIL_LAYER_CLEAR:
      // The measurements were reset: none of their values stands any more.
      if (m_groups.empty()) return;
      while (!m_groups.empty()) RemoveGroup(m_groups.size() - 1);
      Relayout();
      return;
    case RESULT_MAIL_FIND_ITEM:
      // Only the marking of older duplicates counts here.
      if (record.data) {
        HMeasResultGroup* group = nullptr;
        HMeasResultItem* item = nullptr;
        FindItem(*reinterpret_cast<const HUnivMeasData*>(record.data), &group, &item);
      }
      return;
    case RESULT_MAIL_ASSIGNED:
      SetActivePanel(nullptr);
      SetRelayoutPending();
      return;
    case RESULT_MAIL_CLOSE:
      delete this;
      return;
    default: HDockWidget::OnMail(record);
  }
}

// A press on the title bar drags the window; presses and releases of the
// rows are the window's own.
void HResultWindow::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case WN_LEFT_PRESS:
    case WN_TOUCH_PRESS:
      if (record.senderId == RESULT_WINDOW_TITLE_ID && !m_moving)
        StartMove(new HGraphObjectEmulationMovingState(this, m_bounds, false));
      return;
    case WN_LEFT_RELEASE:
    case WN_TOUCH_RELEASE: return;
    default: HDockWidget::OnChildNotify(record);
  }
}

void HResultWindow::StartMove(HGraphObjectState* state) {
  m_moving = true;
  SetMouseTransparent(false);
  SetState(state);
}

void HResultWindow::ResetState() { EndMove(); }

void HResultWindow::EndMove() {
  HDockWidget::ResetState();
  m_moving = false;
  SetMouseTransparent(true);
}

void HResultWindow::MoveBy(int32_t dx, int32_t dy) {
  HDockWidget::MoveBy(dx, dy);
  SetRelayoutPending();
}

void HResultWindow::Show() {
  HDockWidget::Show();
  SetRelayoutPending();
}

int32_t HResultWindow::GetContentHeight() { return kResultTitleHeight + HDockWidget::GetContentHeight(); }

void HResultWindow::SetMouseTransparentTree(bool flag) {
  HDockWidget::SetMouseTransparentTree(flag);
  m_title->SetMouseTransparent(flag);
}

void HResultWindow::GetAnchor(int16_t& x, int16_t& y) const {
  x = GetX();
  y = GetY();
}

void HResultWindow::ClearResults() {
  m_groups.clear();
  m_layout.clear();
  const std::vector<HDockWidget*> panels = m_docked;
  m_docked.clear();
  for (HDockWidget* p : panels) delete p;
  SetRelayoutPending();
}

void HResultWindow::CopyGroups(std::vector<HMeasResultGroup>& out) const {
  if (&out != &m_groups) out = m_groups;
}

void HResultWindow::RelayoutIfPending() {
  if (!m_relayoutPending) return;
  Relayout();
  m_relayoutPending = false;
}

HResultGroupPanel* HResultWindow::FindPanel(int32_t key) const {
  for (HDockWidget* w : m_docked)
    if (auto* p = dynamic_cast<HResultGroupPanel*>(w); p && p->GetKey() == key) return p;
  return nullptr;
}

void HResultWindow::SetActivePanel(HResultGroupPanel* panel) {
  for (HDockWidget* w : m_docked)
    if (auto* p = dynamic_cast<HResultGroupPanel*>(w)) p->SetActive(p == panel);
}

namespace {
// The packages whose items are measured per fetus.
bool IsFetusPackage(int32_t package) { return package == 7 || (package >= 10 && package <= 15); }
}  // namespace

void HResultWindow::ApplyFetusCount(bool flag, int32_t fetus) {
  (void)flag;
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (HMeasResultGroup& group : m_groups) {
    const HBaseMeasOpDef* def = defs.FindDef(group.word1);
    const int32_t perFetus = def ? def->GetProperty(MEAS_PROP_FETUS) : -1;
    if (!def || !IsFetusPackage(def->GetProperty(MEAS_PROP_PACKAGE)) || perFetus == -1 || perFetus == 0) continue;
    for (HMeasResultItem& item : group.items) {
      const bool has = std::any_of(item.properties.begin(), item.properties.end(),
                                   [](const HMeasResultItemProperty& p) { return p.id == 0; });
      if (!has) item.properties.push_back({0, fetus});
    }
    if (HResultGroupPanel* panel = FindPanel(group.id)) RefreshPanel(panel, group);
    SetRelayoutPending();
  }
}

void HResultWindow::RefreshPanel(HResultGroupPanel* panel, const HMeasResultGroup& group) {
  if (group.count != panel->GetTitleNumber()) {
    panel->SetTitleNumber(group.count);
    panel->SetTitle(group.state, group.count, group.name.get());
  }
  panel->UpdateGroup(group);
}

HResultGroupPanel* HResultWindow::CreatePanel(const HMeasResultGroup& group) {
  return new HResultGroupPanel(this, -1, 0, 0, group.id);
}

HResultGroupPanel* HResultWindow::GetOrCreatePanel(const HMeasResultGroup& group, bool atEnd) {
  HResultGroupPanel* panel = FindPanel(group.id);
  if (!panel) {
    panel = CreatePanel(group);
    panel->SetMouseTransparent(true);
    panel->SetBackColor(GetOwnBackColor());
    AddDockWidget(panel, atEnd);
    RefreshPanel(panel, group);
    panel->Show();
    return panel;
  }
  if (panel->NeedsUpdate()) {
    panel->SetMouseTransparent(true);
    RefreshPanel(panel, group);
    panel->SetNeedsUpdate(false);
  }
  if (panel->IsActive()) {
    panel->SetActiveColorTree();
  } else {
    panel->SetNormalColorTree();
    panel->SetMouseTransparent(false);
  }
  return panel;
}

void HResultWindow::MergeGroup(const HMeasResultGroup& source, HMeasResultGroup& target) {
  target.id = source.id;
  target.word1 = source.word1;
  target.flag2 = source.flag2;
  target.count = source.count;
  target.operationIds = source.operationIds;
  target.valid = source.valid;
  target.state = source.state;
  target.owner = source.owner;
  target.name = source.name ? std::make_unique<std::string>(*source.name) : nullptr;
  for (const HMeasResultItem& item : source.items) {
    auto at = std::find_if(target.items.begin(), target.items.end(),
                           [&item](const HMeasResultItem& t) { return SameKey(t, item); });
    if (at != target.items.end()) {
      if (item.shown) *at = item;
      else target.items.erase(at);
    } else if (item.shown) {
      target.items.push_back(item);
    }
  }
}

void HResultWindow::UpdateGroup(const HMeasResultGroup& group) {
  auto at = std::find_if(m_groups.begin(), m_groups.end(), [&group](const HMeasResultGroup& g) { return g.id == group.id; });
  if (at == m_groups.end()) {
    if (!group.valid) return;
    AddGroup(group);
    SetRelayoutPending();
  } else if (group.valid) {
    const auto position = static_cast<size_t>(at - m_groups.begin());
    ReplaceGroup(position, group);
    SetRelayoutPending();
    // A group whose every row was withdrawn goes with them.
    if (!m_groups[position].items.empty()) return;
    RemoveGroup(position);
    Relayout();
  } else {
    RemoveGroup(static_cast<size_t>(at - m_groups.begin()));
    Relayout();
  }
}

// The group is kept whole: items the update leaves out stay as they were.
void HResultWindow::AddGroup(const HMeasResultGroup& group) {
  HMeasResultGroup copy;
  MergeGroup(group, copy);
  m_groups.push_back(std::move(copy));
  if (m_docked.size() >= static_cast<size_t>(kMaxPanels)) delete m_docked.front();
}

void HResultWindow::ReplaceGroup(size_t position, const HMeasResultGroup& group) {
  MergeGroup(group, m_groups[position]);
  if (HResultGroupPanel* panel = FindPanel(m_groups[position].id)) {
    panel->SetNeedsUpdate(true);
    panel->SetMouseTransparent(true);
    SetActivePanel(panel);
  }
}

void HResultWindow::RemoveGroup(size_t position) {
  if (position >= m_groups.size()) return;
  const int32_t id = m_groups[position].id;
  m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(position));
  m_layout.erase(std::remove_if(m_layout.begin(), m_layout.end(),
                                [this, id](const LayoutData& e) { return e.panel == FindPanel(id); }),
                 m_layout.end());
  delete FindPanel(id);
  if (IsEmpty()) SetHeight(0);
}

void HResultWindow::KeepNewestGroup() {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!presets || presets->GetMeasOption(kKeepNewestOption) != 1) return;
  while (m_groups.size() > 1) RemoveGroup(0);
}

int32_t HResultWindow::GroupHeight(const HMeasResultGroup& group) {
  int32_t h = 0;
  for (const HMeasResultItem& item : group.items) h += ResultItemHeight(item);
  return h ? h + kResultPanelFrame : 0;
}

void HResultWindow::Relayout() {
  if (!IsShown()) return;
  m_layout.clear();
  const int32_t h = ComputeHeight(m_bounds.bottom - m_bounds.top);
  if (h == kResultTitleHeight) {
    if (GetHeight() != 0 && m_moving) EndMove();
    SetHeight(0);
  } else {
    SetHeight(h);
  }
  ComputeColumnWidths();
  LayoutGroups();
  KeepInsideBounds();
  int16_t anchor[2] = {0, 0};
  GetAnchor(anchor[0], anchor[1]);
  SendMail(MEAS_RESULT_VIEW_ID, RESULT_MAIL_ANCHOR, 0, reinterpret_cast<intptr_t>(anchor));
}

int32_t HResultWindow::ComputeHeight(int32_t maximum) {
  if (!m_expanded) return kResultTitleHeight;
  return std::min(FitGroups(maximum, kResultTitleHeight), static_cast<int32_t>(m_bounds.bottom - m_bounds.top));
}

// From the newest group, at most six, in columns of two; a newest group too
// tall even alone is cut to the rows that fit.
int32_t HResultWindow::FitGroups(int32_t maximum, int32_t top) {
  int32_t y = top, tallest = top, placed = 0;
  std::vector<HDockWidget*> keep;
  for (auto it = m_groups.rbegin(); it != m_groups.rend() && placed < kMaxPanels; ++it) {
    const int32_t g = GroupHeight(*it);
    if (g == 0) continue;
    ++placed;
    if (y + g > maximum) {
      if (!keep.empty()) break;
      HResultGroupPanel* panel = GetOrCreatePanel(*it, false);
      keep.push_back(panel);
      const int32_t clipped = (maximum - y - kResultPanelFrame) / kResultRowHeight * kResultRowHeight + kResultPanelFrame;
      m_layout.insert(m_layout.begin(), LayoutData{panel, 0, static_cast<int16_t>(clipped)});
      y += clipped;
      break;
    }
    HResultGroupPanel* panel = GetOrCreatePanel(*it, false);
    keep.push_back(panel);
    m_layout.insert(m_layout.begin(), LayoutData{panel, 0, static_cast<int16_t>(g)});
    const int32_t below = y + g;
    if (placed % 2 == 0) {
      tallest = std::max(tallest, below);
      y = top;
    } else {
      y = below;
    }
  }
  DeleteDockedExcept(keep);
  return std::max(tallest, y);
}

void HResultWindow::ComputeColumnWidths() {
  m_columns[0] = m_columns[1] = m_columns[2] = 0;
  uint16_t widest = HasAutoCalcPanel() ? static_cast<uint16_t>(GetContentWidth()) : 0;
  std::vector<uint16_t> w;
  for (auto it = m_layout.rbegin(); it != m_layout.rend(); ++it) {
    if (it->height == 0) continue;
    w.push_back(static_cast<uint16_t>(it->panel->GetContentWidth()));
    widest = std::max(widest, w.back());
  }
  const size_t n = w.size();
  if (n == 1 || n == 2) m_columns[0] = widest;
  if (n >= 3) m_columns[0] = std::max(w[0], w[1]);
  if (n == 3) m_columns[1] = w[2];
  if (n >= 4) m_columns[1] = std::max(w[2], w[3]);
  if (n == 5) m_columns[2] = w[4];
  if (n == 6) m_columns[2] = std::max(w[4], w[5]);
  const int32_t width = HasAutoCalcPanel() ? widest : m_columns[0] + m_columns[1] + m_columns[2];
  SetWidth(width);
  m_title->SetWidth(width);
}

// One column: the oldest placed group first, so the newest ends at the
// bottom.
void HResultWindow::LayoutGroups() {
  if (GetHeight() <= 0 || m_docked.empty()) return;
  int32_t y = kResultTitleHeight;
  for (const LayoutData& e : m_layout) {
    e.panel->SetWidth(GetWidth());
    e.panel->SetHeight(e.height);
    e.panel->MoveTo(0, y);
    e.panel->Relayout();
    y += e.height;
  }
}

// Where the window is larger than its bounds, top and left win.
void HResultWindow::KeepInsideBounds() {
  const HRect r = GetRect();
  if (r.bottom > m_bounds.bottom) MoveBy(0, static_cast<int16_t>(m_bounds.bottom - r.bottom));
  if (GetRect().top < m_bounds.top) MoveBy(0, static_cast<int16_t>(m_bounds.top - GetRect().top));
  if (GetRect().right > m_bounds.right) MoveBy(static_cast<int16_t>(m_bounds.right - GetRect().right), 0);
  if (GetRect().left < m_bounds.left) MoveBy(static_cast<int16_t>(m_bounds.left - GetRect().left), 0);
}

namespace {
int32_t QualifierSlot(const HMeasQualifier& q, int32_t type) {
  switch (type) {
    case QUALIFIER_FETUS: return q.GetFetus();
    case QUALIFIER_LOC: return q.GetLoc();
    case QUALIFIER_DIST: return q.GetDist();
    case QUALIFIER_WALL: return q.GetWall();
    case QUALIFIER_ANGLE: return q.GetAngle();
    default: return -1;
  }
}
}  // namespace

bool HResultWindow::ItemMatches(const HUnivMeasData& record, const HMeasQualifier& qualifier,
                                const HMeasResultItem& item) {
  if (record.itemId != ResultKeyItem(item.key.get()) || record.entry != item.entry) return false;
  for (const HMeasResultItemProperty& p : item.properties) {
    if (p.id < QUALIFIER_FETUS || p.id > QUALIFIER_ANGLE || p.data == -1) continue;
    if (QualifierSlot(qualifier, p.id) != p.data) return false;
  }
  return true;
}

void HResultWindow::FindItem(const HUnivMeasData& record, HMeasResultGroup** group, HMeasResultItem** item) {
  if (!group || !item) return;
  HMeasQualifier qualifier;
  qualifier.SetText(record.qualifier);
  for (auto g = m_groups.rbegin(); g != m_groups.rend(); ++g) {
    auto at = std::find_if(g->items.begin(), g->items.end(),
                           [&](const HMeasResultItem& i) { return ItemMatches(record, qualifier, i); });
    if (at == g->items.end()) continue;
    if (!*group) {
      *group = &*g;
      *item = &*at;
    } else {
      // An older copy of the value: it can no longer stand for it.
      at->entry = -1;
    }
  }
}

void HResultWindow::RecalculateAll() {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (auto g = m_groups.rbegin(); g != m_groups.rend(); ++g) {
    for (HMeasResultItem& item : g->items) {
      const HBaseMeasItemDefEx* def = defs.FindItemDef(ResultKeyItem(item.key.get()));
      if (!def || !item.value) continue;
      if (dynamic_cast<const HCalcItemDefEx*>(def)) {
        float value = 0;
        if (ComputeExamCalcItem(def->GetId(), value))
          item.value->SetFloat(value);
        else
          item.shown = 0;
      } else if (IsRapItem(def)) {
        const int32_t pressure = GetMeasRAPValue();
        if (pressure == -1) {
          item.shown = 0;
        } else {
          // Only the value's own kind takes it.
          item.value->SetFloat(static_cast<float>(pressure));
          item.value->SetInt(pressure);
        }
      }
    }
    RefreshWithoutHidden(*g);
  }
  Relayout();
}

HMeasResultGroup* HResultWindow::HideMeasuredItem(const HUnivMeasData& record) {
  HMeasResultGroup* group = nullptr;
  HMeasResultItem* item = nullptr;
  FindItem(record, &group, &item);
  if (!group || !item) return nullptr;
  item->shown = 0;
  ApplyRecordVisibility(record, *group);
  return group;
}

void HResultWindow::UpdateMeasuredItem(const HUnivMeasData& record) {
  if (HMeasResultGroup* group = HideMeasuredItem(record)) RefreshWithoutHidden(*group);
}

void HResultWindow::ApplyRecordVisibility(const HUnivMeasData& record, HMeasResultGroup& group) {
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(record.itemId);
  if (IsRapItem(def))
    for (HMeasResultItem& i : group.items) i.shown = 0;
  for (int32_t hidden : record.hiddenItems) {
    auto at = std::find_if(group.items.begin(), group.items.end(),
                           [hidden](const HMeasResultItem& i) { return ResultKeyItem(i.key.get()) == hidden; });
    if (at != group.items.end()) at->shown = 0;
  }
}

void HResultWindow::RefreshWithoutHidden(HMeasResultGroup& group) {
  const HMeasResultGroup copy = group;
  HResultGroupPanel* panel = GetOrCreatePanel(group, true);
  MergeGroup(copy, group);
  RefreshPanel(panel, group);
}

void HResultWindow::ApplyResults(const HMessage& record) {
  const auto* records = reinterpret_cast<const std::vector<HUnivMeasData>*>(record.data);
  if (!records) return;
  for (const HUnivMeasData& r : *records) {
    UpdateMeasuredItem(r);
    SetRelayoutPending();
  }
}
