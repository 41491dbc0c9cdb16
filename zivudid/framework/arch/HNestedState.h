#pragma once
// Hierarchical state machines: a tree of states under a root that maps ids
// to states, and a context that holds the current state and feeds messages
// to it. A switch leaves and enters exactly the states between the old and
// the new state; messages that arrive while a switch or another message is
// in progress are queued and offered afterwards. Application thread only.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

#include "src/kernel/HMail.h"

class HNestedStateContext;

class HNestedState {
 public:
  // Appends itself to the parent's children and registers its id up to the root.
  HNestedState(HNestedState* parent, int32_t id);
  // Deletes the children (each completely, in order), then leaves the parent.
  virtual ~HNestedState();
  HNestedState(const HNestedState&) = delete;
  HNestedState& operator=(const HNestedState&) = delete;

  virtual HNestedState* FindState(int32_t id);
  virtual bool OnMessage(HNestedStateContext& context, HMessage& message) = 0;
  // Queued messages; accepted and ignored unless a state says otherwise.
  virtual bool OnDeferredMessage(HNestedStateContext& context, HMessage& message) { return true; }
  virtual void RegisterState(HNestedState* state, int32_t id);
  virtual void UnregisterState(HNestedState* state);
  virtual void OnEnter(HNestedStateContext& context) {}
  virtual void OnExit(HNestedStateContext& context) {}

  void AddChild(HNestedState* state) { m_children.push_back(state); }
  void RemoveChild(HNestedState* child);
  void SetInitialChild(int32_t id) { m_initialChild = id; }
  int32_t GetInitialChild() const { return m_initialChild; }
  bool IsInState(int32_t id) const;
  // Puts this state and its ancestors at the front: the list reads root first.
  void GetPath(std::list<HNestedState*>& path);
  // Enters every state from the root down to this one.
  void EnterFrom(HNestedStateContext& context);
  // Switches the context to the state registered under the id. A switch to
  // the current state leaves and enters that state alone.
  void ChangeTo(HNestedStateContext& context, int32_t targetId);
  // Leaves this state and every ancestor below the root, innermost first,
  // and enters them again, outermost first: what they set up on entry is
  // set up anew. The context's state stays this one.
  void Reenter(HNestedStateContext& context);

  HNestedState* GetParent() const { return m_parent; }
  int32_t GetId() const { return m_id; }
  const std::list<HNestedState*>& GetChildren() const { return m_children; }

 private:
  HNestedState* m_parent;
  std::list<HNestedState*> m_children;
  int32_t m_initialChild = -1;
  int32_t m_id;
};

class HNestedRootState : public HNestedState {
 public:
  explicit HNestedRootState(int32_t id);
  ~HNestedRootState() override;

  HNestedState* FindState(int32_t id) override;
  bool OnMessage(HNestedStateContext& context, HMessage& message) override { return false; }
  // A later registration under the same id wins.
  void RegisterState(HNestedState* state, int32_t id) override;
  // The entries stay, holding none.
  void UnregisterState(HNestedState* state) override;

 private:
  std::map<int32_t, HNestedState*> m_states;
};

class HNestedStateContext {
 public:
  HNestedStateContext() = default;
  virtual ~HNestedStateContext() = default;
  HNestedStateContext(const HNestedStateContext&) = delete;
  HNestedStateContext& operator=(const HNestedStateContext&) = delete;

  void SetInitialState(HNestedState* state);
  HNestedState* GetCurrentState() const { return m_current; }
  void SetCurrentState(HNestedState* state) { m_current = state; }

  void BeginTransition() { ++m_depth; }
  void EndTransition();
  bool IsBusy() const { return m_depth > 0; }
  int32_t GetDepth() const { return m_depth; }

  // True when offered at once; false when queued (busy) or dropped (no state).
  bool Dispatch(HMessage& message);
  bool DispatchEvent(int32_t id, uint16_t param, intptr_t data);
  void HandleMessage(HMessage& message);
  void HandleDeferredMessage(HMessage& message);
  void RunPendingMessages();
  size_t PendingCount() const { return m_pending.size(); }

 private:
  template <typename OfferFn>
  void Offer(HMessage& message, OfferFn offer);

  HNestedState* m_current = nullptr;
  int32_t m_depth = 0;
  std::list<HMessage> m_pending;
};
