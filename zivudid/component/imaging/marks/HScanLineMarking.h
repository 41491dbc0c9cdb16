#pragma once
// When the cursor of the one-dimensional modes shows over the live B image
// and what the mode keys do with it. The display modes fall into three
// groups (2-D, B with a strip, other); each group has a strategy for the
// direct setting (a mode key enters the mode at once) and one for the
// indirect setting (the first key shows the cursor, the next enters).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "src/kernel/HObject.h"

class HCurrentMarkControl;

// The display-mode groups the strategies serve.
enum HMarkModeGroup : int32_t { MARK_GROUP_2D = 0, MARK_GROUP_B1D = 1, MARK_GROUP_OTHER = 2 };
HMarkModeGroup MarkModeGroupOf(int32_t code);
// The mark kind a B-with-strip code shows (-1 for another code).
int32_t MarkKindOfB1D(int32_t code);

class IMarkScanLine {
 public:
  explicit IMarkScanLine(HCurrentMarkControl* control) : m_control(control) {}
  virtual ~IMarkScanLine() = default;
  IMarkScanLine(const IMarkScanLine&) = delete;
  IMarkScanLine& operator=(const IMarkScanLine&) = delete;

  virtual void Enter(int32_t code) = 0;
  virtual void Leave() = 0;
  virtual void OnFreeze(bool) {}
  virtual void OnBKey() {}
  virtual void OnModeKey(int32_t kind);
  virtual bool OnUpdateKey() { return false; }
  virtual void OnTissueKey();
  virtual void OnPowerKey();
  virtual void OnModeChanged(int32_t) {}
  virtual void OnMLineKey() {}

 protected:
  // Helpers the strategies share.
  bool Allowed(int32_t kind) const;
  bool Frozen() const;
  int32_t Code() const;
  void EnterMode(int32_t kind) const;
  intptr_t ToContext(int32_t mailId) const;
  void ToColourController(int32_t mailId) const;

  HCurrentMarkControl* m_control;
};

class HScanLineMarking : public HObject {
 public:
  static constexpr int32_t kObjectId = 3829;
  explicit HScanLineMarking(HObject* parent);
  ~HScanLineMarking() override;
  const char* GetClassName() const override { return "HScanLineMarking"; }
  void OnMail(HMessage& record) override;
  // The back end's reset: the strategy leaves and the next mail picks one.
  void Reset();
  // Presets applied while the display mode stays (Setup left): the direct
  // setting they hold picks the strategy from now on, not from the next
  // display mode.
  void FollowPresets();
  // The current probe's type: only one that sends CW gets a CW cursor.
  void SetProbeTypeSource(std::function<int32_t()> source) { m_probeType = std::move(source); }

  HCurrentMarkControl* GetControl() const { return m_control; }
  const IMarkScanLine* GetStrategy() const { return m_strategy; }
  const IMarkScanLine* GetStrategyOf(HMarkModeGroup group, bool direct) const {
    return m_strategies[static_cast<size_t>(group + (direct ? 0 : 3))].get();
  }
  int32_t GetCode() const { return m_code; }
  bool IsEnabled() const { return m_enabled; }

 private:
  bool IsDirect();
  void Select();
  void MakeCurrent(IMarkScanLine* strategy);
  void Dispatch(HMessage& record);

  HCurrentMarkControl* m_control;
  IMarkScanLine* m_strategy = nullptr;
  // Direct 2-D, B+1-D and other, then the indirect ones.
  std::array<std::unique_ptr<IMarkScanLine>, 6> m_strategies;
  int32_t m_code = -1;
  bool m_enabled = true;
  std::function<int32_t()> m_probeType;
};
