/*
 * Lays widgets out in a vertical stack and passes colour, mouse and size requests down the tree
 * they form. Each dock keeps an ordered list of its widgets, and each widget points back to its
 * dock; adding and destroying keep the two in step. Relayout works from the top down for position
 * and width, while heights come back up from the nested docks.
 */
#include "zivudid/component/measure/results/HDockWidget.h"

#include <algorithm>

HDockWidget::HDockWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HColorChangableWidget(parent, id, x, y, width, height) {}

HDockWidget::~HDockWidget() {
  HColorChangableWidget::Hide();
  if (m_dockParent) m_dockParent->RemoveDockWidget(this);
  // Docked widgets may outlive the dock, and their own destructors would otherwise call
  // RemoveDockWidget on a dead one.
  for (HDockWidget* w : m_docked) w->m_dockParent = nullptr;
  m_docked.clear();
}

void HDockWidget::AddDockWidget(HDockWidget* widget, bool atEnd) {
  // A widget already in the list keeps its place; atEnd does not move it.
  if (!widget || std::find(m_docked.begin(), m_docked.end(), widget) != m_docked.end()) return;
  widget->m_dockParent = this;
  m_docked.insert(atEnd ? m_docked.end() : m_docked.begin(), widget);
}

void HDockWidget::RemoveDockWidget(HDockWidget* widget) {
  auto it = std::find(m_docked.begin(), m_docked.end(), widget);
  if (it != m_docked.end()) m_docked.erase(it);
}

void HDockWidget::SetDockVisible(bool visible) {
  m_dockVisible = visible;
  SetVisibleFlag(visible);
  // Its neighbours stay put until the dock's next Relayout, which skips the hidden widget and
  // closes the gap.
  if (!visible) HColorChangableWidget::Hide();
}

void HDockWidget::StackFunctor::operator()(HDockWidget* w) {
  if (!w->IsDockVisible()) return;
  auto* graphParent = dynamic_cast<HGraphObject*>(w->GetParent());
  const int32_t px = graphParent ? graphParent->GetX() : 0, py = graphParent ? graphParent->GetY() : 0;
  // Positions are relative to the widget's parent: a dock at y 100 with 30 stacked and a parent at
  // y 40 gives 90.
  w->MoveTo(static_cast<int16_t>(dock.GetX() - px), static_cast<int16_t>(dock.GetY() + offset - py));
  w->SetWidth(dock.GetWidth());
  // Must come after the width is set and before the height is read, as a nested dock only gets its
  // height here.
  w->Relayout();
  offset = static_cast<int16_t>(offset + w->GetHeight());
}

void HDockWidget::Relayout() {
  if (m_docked.empty()) {
    // A widget with nothing docked shrinks to 0, so one with content of its own needs the
    // keep-height flag.
    if (!m_keepHeight) SetHeight(0);
    return;
  }
  // for_each works on a copy of the functor, so the final offset is only in the one it returns.
  const StackFunctor stacked = std::for_each(m_docked.begin(), m_docked.end(), StackFunctor{*this});
  SetHeight(stacked.offset);
}

int32_t HDockWidget::GetContentWidth() {
  int16_t widest = 0;
  // Hidden widgets count too, here and in the height.
  for (HDockWidget* w : m_docked) widest = std::max(widest, static_cast<int16_t>(w->GetContentWidth()));
  return widest;
}

int32_t HDockWidget::GetContentHeight() {
  uint16_t sum = 0;
  for (HDockWidget* w : m_docked) sum = static_cast<uint16_t>(sum + w->GetContentHeight());
  return sum;
}

void HDockWidget::SetMouseTransparentTree(bool flag) {
  SetMouseTransparent(flag);
  for (HDockWidget* w : m_docked) w->SetMouseTransparentTree(flag);
}

void HDockWidget::SetActiveColorTree() {
  for (HDockWidget* w : m_docked) w->SetActiveColorTree();
}

void HDockWidget::SetNormalColorTree() {
  for (HDockWidget* w : m_docked) w->SetNormalColorTree();
}

void HDockWidget::SetBackColorTree(uint32_t colour) {
  SetBackColor(colour);
  for (HDockWidget* w : m_docked)
    if (w) w->SetBackColorTree(colour);
}

// The destructors take the widgets out of the dock list, so the walk is
// over a copy.
void HDockWidget::DeleteDockedExcept(const std::vector<HDockWidget*>& keep) {
  std::vector<HDockWidget*> doomed;
  for (HDockWidget* w : m_docked)
    if (std::find(keep.begin(), keep.end(), w) == keep.end()) doomed.push_back(w);
  for (HDockWidget* w : doomed) delete w;
}
