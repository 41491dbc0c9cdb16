/*
 * Shows measurement groups from two stores: the grid's groups in m_groups, and the automatic
 * calculation's group in m_topGroup, whose panel m_topPanel is made and dropped along with it.
 * UpdateGroup sends an incoming group to one of the two or ignores it. A copy of at most one group
 * is kept as the selection, and the assign mails work on its id. An assignment collects both
 * stores, looks up the group's definition, hands the values to AssignToGroup and then recolours
 * the group's graphics.
 */
#include "zivudid/component/measure/results/HAssignedResultWindow.h"

#include <algorithm>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/results/HAssignedResultPanels.h"
#include "zivudid/component/measure/results/HMeasResultFactory.h"
#include "zivudid/component/measure/results/HResultAssign.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
// A group of a General measurement keeps its package property at 1.
constexpr int32_t kGeneralPackage = 1;
// Three columns of two; LayoutGroups gives larger numbers of panels no width.
constexpr int32_t kMaxGridPanels = 6;
}  // namespace

// The definition id is kept in word1. The first match wins, and CollectGroups puts the top group
// last, so a grid group with the same id is found before it.
int32_t FindGroupDefinitionId(const std::vector<HMeasResultGroup>& groups, int32_t groupId) {
  for (const HMeasResultGroup& g : groups)
    if (g.id == groupId) return g.word1;
  return -1;
}

bool IsGroupLocked(const std::vector<HMeasResultGroup>& groups, int32_t groupId) {
  for (const HMeasResultGroup& g : groups)
    if (g.id == groupId) return g.flag2 != 0;
  return false;
}

bool CanAssignGroup(const std::vector<HMeasResultGroup>& groups, int32_t groupId) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(FindGroupDefinitionId(groups, groupId));
  if (!def) return false;
  if (def->GetProperty(MEAS_PROP_PACKAGE) != kGeneralPackage) return false;
  if (IsGroupLocked(groups, groupId)) return false;
  // The submenu property holds back only definitions with the study bit; on other kinds it has no
  // effect here.
  if ((def->GetType() & MEAS_KIND_STUDY) && HasIntMapValue(def->Properties(), MEAS_PROP_SUBMENU)) return false;
  return true;
}

// Copies the groups when constructed, so later changes in the window do not reach this source. A
// null window leaves the list as it is.
HResultGroupSource::HResultGroupSource(HAssignedResultWindow* window, int32_t groupId)
    : m_groupId(groupId), m_window(window) {
  if (window) window->CollectGroups(m_groups);
}

HAssignedResultWindow::HAssignedResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HResultWindow(parent, id, x, y) {}

HAssignedResultWindow::~HAssignedResultWindow() {
  delete m_topPanel;
  m_topPanel = nullptr;
  m_topGroup.reset();
  m_selected.clear();
}

void HAssignedResultWindow::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_DONE:
      // The base class handles the mail first, so the group selected is the last one in m_groups
      // as it stands afterwards. With no grid groups the selection stays, for instance on the top
      // group.
      HResultWindow::OnMail(record);
      if (!m_groups.empty()) SelectGroup(m_groups.back());
      return;
    case MEAS_RESULT_MAIL_CAN_TAKE: {
      std::vector<HMeasResultGroup> groups;
      // The top group is included, so it can be asked about when it is the selected one.
      CollectGroups(groups);
      record.result = CanAssignGroup(groups, GetSelectedGroupId()) ? 1 : 0;
      return;
    }
    case MEAS_RESULT_MAIL_START:
      record.result = AssignSelectedGroup(static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    case MEAS_MAIL_STORED_ENTRIES:
      // The data is a pointer to the sender's group, read only during this call; null is ignored.
      if (record.data) NoteStoredEntries(*reinterpret_cast<const HMeasResultGroup*>(record.data));
      return;
    default: HResultWindow::OnMail(record);
  }
}

// The group's copy (and the selected one) learn where the exam keeps the
// values of their rows.
void HAssignedResultWindow::NoteStoredEntries(const HMeasResultGroup& entries) {
  // Items are matched by the contents of their keys, not by pointer. Items without a match keep
  // their entry, and if a key comes twice the last one counts.
  const auto note = [&entries](HMeasResultGroup& g) {
    if (g.id != entries.id) return;
    for (HMeasResultItem& item : g.items)
      for (const HMeasResultItem& e : entries.items)
        if (item.key && e.key && *item.key == *e.key) item.entry = e.entry;
  };
  for (HMeasResultGroup& g : m_groups) note(g);
  for (HMeasResultGroup& g : m_selected) note(g);
  if (m_topGroup) note(*m_topGroup);
}

// Replaces whatever the list held before; it does not append to it.
size_t HAssignedResultWindow::CollectGroups(std::vector<HMeasResultGroup>& out) const {
  out = m_groups;
  if (m_topGroup) out.push_back(*m_topGroup);
  return out.size();
}

// The selection is a copy and stays usable when the group leaves m_groups. The argument must not
// refer into m_selected, which is cleared before the copy is taken.
void HAssignedResultWindow::SelectGroup(const HMeasResultGroup& group) {
  m_selected.clear();
  m_selected.push_back(group);
}

void HAssignedResultWindow::DeselectGroup(int32_t groupId) {
  if (!m_selected.empty() && m_selected.front().id == groupId) m_selected.clear();
}

int32_t HAssignedResultWindow::GetSelectedGroupId() const { return m_selected.empty() ? -1 : m_selected.front().id; }

bool HAssignedResultWindow::IsEmpty() const {
  // With a top group, the window is empty only if that group has no items and the grid has no
  // groups.
  if (m_topGroup) return m_topGroup->items.empty() && m_groups.empty();
  return HResultWindow::IsEmpty();
}

bool HAssignedResultWindow::HasAutoCalcPanel() const { return m_topPanel && m_topGroup && m_topGroup->valid; }

void HAssignedResultWindow::UpdateGroup(const HMeasResultGroup& group) {
  // The automatic calculation's group keeps its top panel with all groups
  // shown too: in the grid it would take the place of measurement 1, whose
  // group has the same id, and each would drop the other.
  const bool automatic = group.id == kAutoCalcGroup && group.word1 == kMeasAutocalcId;
  // When not all groups are shown, any group with id 1 goes to the top panel and other ids are
  // ignored. When all are shown, id 1 of another operation goes to the grid like the rest,
  // provided its count is above 0.
  if (group.id == kAutoCalcGroup && (!GetAllGroups() || automatic))
    UpdateAutoCalcGroup(group);
  else if (GetAllGroups() && group.count > 0)
    HResultWindow::UpdateGroup(group);
}

void HAssignedResultWindow::UpdateAutoCalcGroup(const HMeasResultGroup& group) {
  // Another operation's group with id 1 can hold the top panel while not all groups are shown. It
  // is dropped when the automatic calculation's group arrives, so that the two are not merged.
  if (m_topGroup && group.word1 == kMeasAutocalcId && m_topGroup->word1 != kMeasAutocalcId) {
    m_topGroup.reset();
    delete m_topPanel;
    m_topPanel = nullptr;
  }
  if (!m_topPanel) {
    // An invalid group asks for removal, and there is no panel to remove.
    if (!group.valid) return;
    m_topGroup = std::make_unique<HMeasResultGroup>(group);
    m_topPanel = CreatePanel(group);
    m_topPanel->SetBackColor(GetOwnBackColor());
    m_topPanel->UpdateGroup(group);
    m_topPanel->Show();
  } else if (group.valid) {
    // The panel is given the kept group after the merge, not the incoming one alone.
    MergeGroup(group, *m_topGroup);
    m_topPanel->UpdateGroup(*m_topGroup);
  } else {
    delete m_topPanel;
    m_topPanel = nullptr;
    m_topGroup.reset();
    // Asked only after m_topGroup is reset, so that the base class's answer about the grid
    // decides.
    if (IsEmpty()) SetHeight(0);
    Relayout();
    // Must not fall through: the end of the method dereferences m_topGroup, which is null now.
    return;
  }
  Relayout();
  SelectGroup(*m_topGroup);
}

void HAssignedResultWindow::FindItem(const HUnivMeasData& record, HMeasResultGroup** group, HMeasResultItem** item) {
  if (!m_topGroup) {
    HResultWindow::FindItem(record, group, item);
    return;
  }
  if (!group || !item) return;
  HMeasQualifier qualifier;
  qualifier.SetText(record.qualifier);
  // A match is written only while *group is null, so the caller must start with a null pointer
  // there.
  for (HMeasResultItem& i : m_topGroup->items)
    if (!*group && ItemMatches(record, qualifier, i)) {
      *group = m_topGroup.get();
      *item = &i;
      return;
    }
}

void HAssignedResultWindow::UpdateMeasuredItem(const HUnivMeasData& record) {
  HMeasResultGroup* group = HideMeasuredItem(record);
  if (!group) return;
  if (m_topGroup && group->id == m_topGroup->id) {
    PublishMail(PW_MAIL_PARAMETERS_CHANGED, 0, 0);
    return;
  }
  RefreshWithoutHidden(*group);
}

HResultGroupPanel* HAssignedResultWindow::CreatePanel(const HMeasResultGroup& group) {
  return MakeAssignedGroupPanel(this, group.id, group.word1);
}

void HAssignedResultWindow::RemoveGroup(size_t position) {
  // Deselects first, while the position still names the group that is about to go.
  if (position < m_groups.size()) DeselectGroup(m_groups[position].id);
  HResultWindow::RemoveGroup(position);
}

// The wider of the top panel and the grid; a collapsed window counts the grid as 0.
int32_t HAssignedResultWindow::GetContentWidth() {
  const int16_t a = m_topPanel ? static_cast<int16_t>(m_topPanel->GetContentWidth()) : 0;
  const int16_t b = IsExpanded() ? static_cast<int16_t>(HDockWidget::GetContentWidth()) : 0;
  return std::max(a, b);
}

int32_t HAssignedResultWindow::ComputeHeight(int32_t maximum) {
  int32_t h = GetTitleBar() ? GetTitleBar()->GetHeight() : kResultTitleHeight;
  if (m_topPanel) {
    m_topPanel->MoveToFront();
    h += m_topPanel->GetContentHeight();
  }
  // Collapsed, the height is title bar plus top panel: 20 and 60 give 80.
  if (!IsExpanded()) return static_cast<int16_t>(h);
  const int32_t d = FitGroups(maximum, h);
  // Expanded, the height is held to that of the window's present bounds.
  return static_cast<int16_t>(std::min(d, static_cast<int32_t>(m_bounds.bottom - m_bounds.top)));
}

// Columns fill from the left, two panels to a column; with an odd count the
// leftmost column holds one, and the newest panel ends the rightmost.
void HAssignedResultWindow::LayoutGroups() {
  const int32_t t = GetTitleBar() ? GetTitleBar()->GetHeight() : kResultTitleHeight;
  int32_t p = 0;
  if (m_topPanel) {
    p = m_topPanel->GetContentHeight();
    m_topPanel->SetWidth(GetWidth());
    m_topPanel->SetHeight(p);
    m_topPanel->MoveTo(0, static_cast<int16_t>(t));
    m_topPanel->MoveToFront();
    m_topPanel->Relayout();
  }
  if (m_docked.empty()) return;
  const int16_t top = static_cast<int16_t>(t + p);
  std::vector<const LayoutData*> placed;
  // Entries of height 0 take no cell, so the numbering below counts only panels with a height.
  for (const LayoutData& e : m_layout)
    if (e.height != 0) placed.push_back(&e);
  const int32_t n = static_cast<int32_t>(placed.size());
  if (n < 1 || n > kMaxGridPanels) {
    for (const LayoutData* e : placed) {
      e->panel->SetWidth(0);
      e->panel->SetHeight(e->height);
      e->panel->MoveTo(0, 0);
      e->panel->Relayout();
    }
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    // Counting from the newest panel fills the right side first. With n = 5, panel 0 has fromEnd 4
    // and stands alone in column 2, panels 1 and 2 share column 1, and panels 3 and 4 share column
    // 0.
    const int32_t fromEnd = n - 1 - i;
    const int32_t column = fromEnd / 2;  // 0 is the rightmost
    int32_t x = 0;
    // Adds the widths of all columns to the left, whether or not they hold a panel: with three
    // widths of 100, column 0 starts at 200 and column 2 at 0.
    for (int32_t c = column + 1; c < 3; ++c) x += GetColumnWidth(c);
    // An odd fromEnd is an upper cell. The second test puts the very first panel on top too, which
    // also keeps placed[i - 1] below from being read with i = 0.
    const bool first = fromEnd % 2 == 1 || fromEnd == n - 1;
    const int16_t y = static_cast<int16_t>(first ? top : top + placed[static_cast<size_t>(i - 1)]->height);
    HDockWidget* panel = placed[static_cast<size_t>(i)]->panel;
    panel->SetWidth(GetColumnWidth(column));
    panel->SetHeight(placed[static_cast<size_t>(i)]->height);
    panel->MoveTo(static_cast<int16_t>(x), y);
    panel->Relayout();
  }
}

bool HAssignedResultWindow::AssignSelectedGroup(int32_t operationId) {
  const int32_t id = GetSelectedGroupId();
  std::vector<HMeasResultGroup> groups;
  CollectGroups(groups);
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(FindGroupDefinitionId(groups, id));
  // Leaves before anything is touched when nothing is selected under a known definition.
  if (!def) return false;
  const HResultGroupSource source(this, id);
  const bool result = AssignToGroup(source, def, operationId);
  // Looked up after the assignment, since the controller may be gone by then. A live controller of
  // the automatic calculation keeps its colour.
  if (HResultRecordController* live = FindControllerByGroupId(id)) {
    if (live->GetOperationId() != kMeasAutocalcId) live->SetGraphicsColour(kAssignedGraphicsColour);
  } else if (result) {
    // The group's calipers stay on the image after its controller has
    // gone: they take the colour themselves.
    SendMail(MEAS_LAYER_ID, MEAS_MAIL_GROUP_COLOUR, static_cast<uint16_t>(id),
             static_cast<intptr_t>(kAssignedGraphicsColour));
  }
  return result;
}
