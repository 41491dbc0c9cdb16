#include "zivudid/framework/simulator/HDockGraphGroup.h"

#include <algorithm>

HDockGraphGroup::HDockGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HGraphGroup(parent, id, x, y, width, height) {
  CreateChildMailQueue(32);
}

HDockGraphGroup::~HDockGraphGroup() {
  if (IsShown()) RequestRelayout();
  Erase();
  if (m_host) m_host->Undock(this);
  for (HDockGraphGroup* g : m_docked) g->m_host = nullptr;
  m_docked.clear();
}

void HDockGraphGroup::OnChildMail(HChildMessage& record) {
  if (record.mailId == kRelayoutMail) {
    Relayout();
    return;
  }
  HGraphGroup::OnChildMail(record);
}

void HDockGraphGroup::MoveBy(int32_t dx, int32_t dy) {
  HGraphGroup::MoveBy(dx, dy);
  Relayout();
}

void HDockGraphGroup::Show() {
  if (!IsShown()) RequestRelayout();
  Draw();
}

void HDockGraphGroup::Hide() {
  if (IsShown()) RequestRelayout();
  Erase();
}

void HDockGraphGroup::Dock(HDockGraphGroup* group) {
  if (!group || std::find(m_docked.begin(), m_docked.end(), group) != m_docked.end()) return;
  // Docking a group into itself or into a group it hosts would make the
  // column contain itself.
  for (HDockGraphGroup* h = this; h; h = h->m_host)
    if (h == group) return;
  // A group lies in one column only: the host it leaves must not keep it
  // listed, or that host would lay out a group it outlives.
  if (group->m_host && group->m_host != this) group->m_host->Undock(group);
  group->m_host = this;
  m_docked.push_back(group);
  RequestRelayout();
}

void HDockGraphGroup::Undock(HDockGraphGroup* group) {
  const auto end = std::remove(m_docked.begin(), m_docked.end(), group);
  if (end == m_docked.end()) return;
  m_docked.erase(end, m_docked.end());
  // The group forgets this host too, so that it never reaches it again
  // (its own requests, its destruction) after this host has gone.
  if (group->m_host == this) group->m_host = nullptr;
  RequestRelayout();
}

void HDockGraphGroup::RequestRelayout() {
  HDockGraphGroup* top = this;
  for (HDockGraphGroup* h = m_host; h; h = h->m_host) top = h;
  HChildMessage mail{GetObjectId(), kRelayoutMail, 0, 0, 0};
  top->PostChildMail(mail);
}

void HDockGraphGroup::Relayout() {
  if (m_docked.empty()) {
    if (!m_keepHeight) SetHeight(0);
    return;
  }
  int32_t y = 0;
  for (HDockGraphGroup* g : m_docked) {
    if (!g->IsShown()) continue;
    int32_t px = 0, py = 0;
    if (auto* parent = dynamic_cast<HGraphObject*>(g->GetParent())) {
      px = parent->GetX();
      py = parent->GetY();
    }
    g->SetPosition(GetX() - px, GetY() + y - py);
    g->SetWidth(GetWidth());
    g->Relayout();
    y += g->GetHeight();
  }
  SetHeight(static_cast<int16_t>(y));
}
