#pragma once
// Makes an item view glide to a scroll offset instead of jumping: on every
// idle tick the content moves a step closer, the steps growing the longer
// the glide lasts, never past the target. One axis of one view.
#include <cstdint>

#include "src/kernel/HObject.h"

class HAbstractItemView;

class HItemScrollStrategy : public HObject {
 public:
  // orientation 0 moves the horizontal offset, 1 the vertical one; the
  // step grows by `step` pixels every `tickDivisor` ticks.
  HItemScrollStrategy(HAbstractItemView* view, int32_t orientation, int32_t step, int32_t tickDivisor);
  ~HItemScrollStrategy() override;
  const char* GetClassName() const override { return "HItemScrollStrategy"; }
  void OnMail(HMessage& record) override;

  // Starts a glide, or retargets one: the old glide ends at once at its
  // target and the steps start small again.
  virtual void ScrollTo(int32_t offset);
  virtual int32_t TargetOffset() { return m_gliding ? m_target : CurrentOffset(); }
  int32_t CurrentOffset() const;
  bool IsGliding() const { return m_gliding; }

 private:
  void MoveBy(int32_t n);

  HAbstractItemView* m_view;
  int32_t m_target = 0;
  bool m_gliding = false;
  int32_t m_ticks = 0;
  int32_t m_orientation;
  int32_t m_step;
  int32_t m_tickDivisor;
};
