#pragma once
// The display-mode states: the common base, the event record the context
// dispatches, the root and "NullMode", the states whose work is not built
// yet (they hand every event to their parent), the tree builder and the
// tables that name the states.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HNestedState.h"

class HDispModeContext;
class HDispModeRes;

struct HModeEvent {
  int32_t code = 0;
  int32_t param = 0;
  intptr_t data = 0;
};

// Event codes (what raises them is the context's mail table).
namespace ModeEvent {
constexpr int32_t kReevaluate = 1, kDualKey = 2, kQuadKey = 3, kMKey = 4, kRestart = 5, kPwKey = 6, kCwKey = 7,
                  kResetRoi = 8, kWideView = 9, kFrozen = 10, kLive = 11, kBCSync = 12, kPwBCSync = 13,
                  kMBFormat = 14, kPwBFormat = 15, kCwBFormat = 16, kSingleB = 17, kContrastKey = 20, kAMSwitch = 21,
                  kAMBFormat = 22,
                  kCineCompare = 27, kVolumeSwitch = 28, kCineKey = 29, kBiplane = 32,
                  // The volume preview's "Exit".
                  kExit = 30,
                  // 3D/4D on or off (data); 33 is the contrast display's TIC
                  // request.
                  kVolumeOnOff = 34;
}

class HDispModeState : public HNestedState {
 public:
  HDispModeState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res)
      : HNestedState(parent, id), m_context(context), m_res(res) {}
  // True: handled; false: the parent is asked.
  virtual bool HandleEvent(HDispModeContext& context, const HModeEvent& event) = 0;
  // False while what the state would show is not there: a change to it is
  // refused and the display stays as it was.
  virtual bool CanEnter() const { return true; }
  // A loaded file's frames are in place: a display that spreads them over
  // its windows does it now.
  virtual void OnStoredFramesShown() {}
  // A loaded file's pictures are in place and its trace comes next: a
  // display that shows a trace only with the pictures it is linked with
  // links them now.
  virtual void TakeStoredTrace() {}
  // A loaded cine's frames and links are in place: a display that chose
  // its cine player before they came (at the freeze of the open) chooses
  // again among the players they link.
  virtual void ConnectStoredCine() {}
  bool OnMessage(HNestedStateContext& context, HMessage& message) override;
  // Events queued during a transition are offered like any other.
  bool OnDeferredMessage(HNestedStateContext& context, HMessage& message) override {
    return OnMessage(context, message);
  }

 protected:
  HDispModeContext& Context() const { return m_context; }
  HDispModeRes& Res() const { return m_res; }

 private:
  HDispModeContext& m_context;
  HDispModeRes& m_res;
};

class HDispModeStateRoot : public HNestedRootState {
 public:
  HDispModeStateRoot(HDispModeContext& context, HDispModeRes& res)
      : HNestedRootState(0), m_context(context), m_res(res) {}
  bool OnMessage(HNestedStateContext& context, HMessage& message) override;
  bool OnDeferredMessage(HNestedStateContext& context, HMessage& message) override {
    return OnMessage(context, message);
  }
  HDispModeRes& Res() const { return m_res; }

 private:
  HDispModeContext& m_context;
  HDispModeRes& m_res;
};

// While no mode is active no event reaches the root.
class HDispModeNull : public HDispModeState {
 public:
  using HDispModeState::HDispModeState;
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return true; }
};

// A mode's own object: what the chief's listener list and the mode's
// controllers send the mode, handed to the mode.
class HModeMailEndpoint : public HObject {
 public:
  HModeMailEndpoint(HObject* parent, int32_t id, const char* name, std::function<void(HMessage&)> onMail)
      : HObject(parent, id), m_name(name), m_onMail(std::move(onMail)) {}
  const char* GetClassName() const override { return m_name; }
  void OnMail(HMessage& record) override { m_onMail(record); }
  void ProcessMail(HMessage& record) override { m_onMail(record); }

 private:
  const char* m_name;
  std::function<void(HMessage&)> m_onMail;
};

// The mail endpoint of a state that takes mails of its own under a fixed
// object id; an id shared by several states belongs to the last made.
class HModeEndpointOwner {
 public:
  virtual ~HModeEndpointOwner();
  HObject* GetEndpoint() const { return m_endpoint; }

 protected:
  // Object id 0: no endpoint.
  void MakeEndpoint(HObject* parent, int32_t objectId);
  // An endpoint of the state's own kind, which the owner deletes.
  void AdoptEndpoint(HObject* endpoint);

 private:
  HObject* m_endpoint = nullptr;
};

// A mode whose own work is not built yet: it can be entered and left, and
// hands every event on.
class HPendingModeState : public HDispModeState, public HModeEndpointOwner {
 public:
  HPendingModeState(HNestedState* parent, int32_t id, HDispModeContext& context, HDispModeRes& res,
                    HObject* endpointParent, int32_t objectId);
  bool HandleEvent(HDispModeContext&, const HModeEvent&) override { return false; }
};

// Creates the root and every state below it, in the tree's order.
HDispModeStateRoot* BuildStateTree(HDispModeContext& context, HDispModeRes& res);

// The name tables; an id a table does not hold answers "Can't Get State!".
const char* GetScanStateName(int32_t id);
const char* GetFreezeStateName(int32_t id);
const char* GetColorModeName(int32_t id);
const char* GetPwTissueModeName(int32_t id);
