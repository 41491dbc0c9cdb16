#include "zivudid/framework/arch/HNestedState.h"

#include <algorithm>

namespace {

// Shared by every context: only one drain runs at a time in the process.
int32_t g_drainGuard = 0;

}  // namespace

// ------------------------------------------------------------------ state

HNestedState::HNestedState(HNestedState* parent, int32_t id) : m_parent(parent), m_id(id) {
  if (m_parent) {
    m_parent->AddChild(this);
    m_parent->RegisterState(this, id);
  }
}

HNestedState::~HNestedState() {
  while (!m_children.empty()) {
    HNestedState* child = m_children.front();
    m_children.pop_front();
    delete child;
  }
  if (m_parent) m_parent->RemoveChild(this);
}

void HNestedState::RemoveChild(HNestedState* child) {
  // Asked before the child leaves the map: afterwards its id finds nothing.
  if (m_initialChild >= 0 && FindState(m_initialChild) == child) m_initialChild = -1;
  UnregisterState(child);
  m_children.remove(child);
}

HNestedState* HNestedState::FindState(int32_t id) { return m_parent ? m_parent->FindState(id) : nullptr; }

void HNestedState::RegisterState(HNestedState* state, int32_t id) {
  if (m_parent) m_parent->RegisterState(state, id);
}

void HNestedState::UnregisterState(HNestedState* state) {
  if (m_parent) m_parent->UnregisterState(state);
}

bool HNestedState::IsInState(int32_t id) const {
  for (const HNestedState* s = this; s; s = s->m_parent)
    if (s->m_id == id) return true;
  return false;
}

void HNestedState::GetPath(std::list<HNestedState*>& path) {
  for (HNestedState* s = this; s; s = s->m_parent) path.push_front(s);
}

void HNestedState::EnterFrom(HNestedStateContext& context) {
  std::list<HNestedState*> path;
  GetPath(path);
  for (HNestedState* s : path) s->OnEnter(context);
}

void HNestedState::ChangeTo(HNestedStateContext& context, int32_t targetId) {
  context.BeginTransition();
  HNestedState* target = FindState(targetId);
  HNestedState* current = context.GetCurrentState();
  // A switch to nowhere, or from no state, leaves everything as it is.
  if (target && current) {
    if (target == current) {
      OnExit(context);
      OnEnter(context);
    } else {
      std::list<HNestedState*> path;
      target->GetPath(path);
      HNestedState* c = current;
      auto at = std::find(path.begin(), path.end(), c);
      // Leave from the innermost outward; the shared ancestor and the root stay.
      while (at == path.end() && c->m_parent) {
        c->OnExit(context);
        c = c->m_parent;
        at = std::find(path.begin(), path.end(), c);
      }
      if (at != path.end())
        for (++at; at != path.end(); ++at) (*at)->OnEnter(context);
      context.SetCurrentState(target);
      if (target->m_initialChild >= 0) {
        if (HNestedState* initial = FindState(target->m_initialChild)) {
          initial->OnEnter(context);
          context.SetCurrentState(initial);
        }
      }
    }
  }
  context.EndTransition();
}

void HNestedState::Reenter(HNestedStateContext& context) {
  context.BeginTransition();
  std::list<HNestedState*> path;
  GetPath(path);
  // The root stays.
  path.pop_front();
  for (auto s = path.rbegin(); s != path.rend(); ++s) (*s)->OnExit(context);
  for (HNestedState* s : path) s->OnEnter(context);
  context.EndTransition();
}

// ------------------------------------------------------------------- root

HNestedRootState::HNestedRootState(int32_t id) : HNestedState(nullptr, id) { m_states[id] = this; }

// The map goes first; while the base deletes the children, lookups and
// unregistrations that reach the root find nothing.
HNestedRootState::~HNestedRootState() { m_states.clear(); }

HNestedState* HNestedRootState::FindState(int32_t id) {
  auto it = m_states.find(id);
  return it == m_states.end() ? nullptr : it->second;
}

void HNestedRootState::RegisterState(HNestedState* state, int32_t id) { m_states[id] = state; }

void HNestedRootState::UnregisterState(HNestedState* state) {
  for (auto& entry : m_states)
    if (entry.second == state) entry.second = nullptr;
}

// ---------------------------------------------------------------- context

void HNestedStateContext::SetInitialState(HNestedState* state) {
  m_current = state;
  if (state) state->EnterFrom(*this);
}

void HNestedStateContext::EndTransition() {
  if (--m_depth == 0) RunPendingMessages();
}

template <typename OfferFn>
void HNestedStateContext::Offer(HMessage& message, OfferFn offer) {
  ++m_depth;
  for (HNestedState* s = m_current; s; s = s->GetParent())
    if (offer(s, message)) break;
  EndTransition();
}

void HNestedStateContext::HandleMessage(HMessage& message) {
  Offer(message, [this](HNestedState* s, HMessage& m) { return s->OnMessage(*this, m); });
}

void HNestedStateContext::HandleDeferredMessage(HMessage& message) {
  Offer(message, [this](HNestedState* s, HMessage& m) { return s->OnDeferredMessage(*this, m); });
}

bool HNestedStateContext::Dispatch(HMessage& message) {
  if (!m_current) return false;
  if (m_depth > 0) {
    m_pending.push_back(message);
    return false;
  }
  HandleMessage(message);
  return true;
}

bool HNestedStateContext::DispatchEvent(int32_t id, uint16_t param, intptr_t data) {
  HMessage message;
  message.mailId = id;
  message.param = param;
  message.data = data;
  return Dispatch(message);
}

void HNestedStateContext::RunPendingMessages() {
  if (++g_drainGuard > 1) {
    --g_drainGuard;
    return;
  }
  // The position moves past an element before it is handled, so a message
  // queued while the last one is handled waits for the next drain.
  auto it = m_pending.begin();
  while (it != m_pending.end()) {
    auto element = it++;
    HMessage message = *element;
    HandleDeferredMessage(message);
    m_pending.erase(element);
  }
  --g_drainGuard;
}
