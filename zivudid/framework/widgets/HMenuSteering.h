#pragma once
// How the trackball and the knob feel over menus. A cursor-move strategy
// decides where the pointer goes while it moves over a menu row: left where
// the trackball put it, or with its height smoothed over the last four
// samples so that the pointer glides along the rows. The step-on dispatch
// splits a knob turn of several steps into single steps, each followed by a
// repaint, so that the current row visibly walks through every row it passes.
#include <cstdint>

#include "zivudid/framework/arch/HAcceleratorStrategy.h"

class HCursorMoveStrategy {
 public:
  virtual ~HCursorMoveStrategy() = default;
  // The pointer record carries x and y; the row's centre is there for
  // strategies that steer towards it.
  virtual void MovePointer(int16_t x, int16_t y, int32_t centreX, int32_t centreY);
};

class HCursorMoveStrategy4 : public HCursorMoveStrategy {
 public:
  void MovePointer(int16_t x, int16_t y, int32_t centreX, int32_t centreY) override;
  // The pointer was put at (x, y): smoothing starts from there.
  void Restart(int16_t x, int16_t y);
  // The height the pointer is given after the samples so far.
  int16_t SmoothedY() const;

 private:
  int16_t m_x[4] = {0, 0, 0, 0};  // oldest first
  int16_t m_y[4] = {0, 0, 0, 0};
};

HCursorMoveStrategy4* GetSmoothingCursorStrategy();
HCursorMoveStrategy* GetPlainCursorStrategy();
// The strategy menu rows hand pointer moves to; none until the menu manager
// installs one.
HCursorMoveStrategy* GetInstalledCursorStrategy();
void InstallCursorStrategy(HCursorMoveStrategy* strategy);

// Moves the screen pointer to (x, y) through the screen (object 2).
void MoveScreenPointer(int32_t x, int32_t y);

class HMultiEncStepOnDispatchStrategy : public HMultiEncoderDispatchStrategy {
 public:
  HMultiEncoderDispatchStrategy* Clone() const override { return new HMultiEncStepOnDispatchStrategy; }
  bool Dispatch(HMessage& record) override;
};
