#pragma once
// A one-line number edit with two arrow buttons at its right edge. A click
// on an arrow steps the value once; holding an arrow repeats on the timer
// list, one step more on every tick, until the arrow is released or left.
// The value lives as text; limits, step and wrap-around are floats.
#include <cstdint>

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/widgets/HEditText.h"

class HClickNodeT;
class HCtrlAbstractFactory;
class HSpinBox;

constexpr int32_t kSpinUpId = 0x4006;
constexpr int32_t kSpinDownId = 0x4007;
constexpr int32_t MAIL_SPIN_VALUE = 91;

class HPressingAlarmee : public HInterrupt {
 public:
  explicit HPressingAlarmee(HSpinBox* box) : m_box(box) {}
  void OnInterrupt() override;

 private:
  HSpinBox* m_box;
};

class HSpinBox : public HEditText {
 public:
  static constexpr uint32_t kRepeatPeriodMicroseconds = 500000;

  HSpinBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
           HCtrlAbstractFactory* factory = nullptr);
  ~HSpinBox() override;
  const char* GetClassName() const override { return "HSpinBox"; }
  int32_t GetKind() const override { return 59; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void SetEnabled(bool enabled) override;
  virtual void OnRepeat();

  // Moves by n steps within the limits (or around them with wrap) and
  // tells the parent (child mail 91).
  void Step(int32_t n);
  // The same limit rule, no mail.
  void SetValue(float value);
  void SetRange(float minimum, float maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
  }
  void SetArrowColour(int32_t state, uint32_t colour);
  void SetStep(float step) { m_step = step; }
  void SetWrap(bool wrap) { m_wrap = wrap; }
  float GetStep() const { return m_step; }
  float GetMinimum() const { return m_minimum; }
  float GetMaximum() const { return m_maximum; }
  bool GetWrap() const { return m_wrap; }
  bool IsRepeating() const { return m_timer->IsActive(); }
  uint16_t GetRepeatCount() const { return m_repeatCount; }
  HClickNodeT* GetUpArrow() const { return m_up; }
  HClickNodeT* GetDownArrow() const { return m_down; }

 private:
  float Limit(float value) const;
  void ShowValue(float value);
  void StopRepeat();

  HClickNodeT* m_up = nullptr;    // a child
  HClickNodeT* m_down = nullptr;  // a child
  float m_minimum = 0.0f;
  float m_maximum = 100.0f;
  bool m_wrap = false;
  float m_step = 1.0f;
  bool m_upHeld = false;
  bool m_downHeld = false;
  uint16_t m_repeatCount = 0;
  HPressingAlarmee* m_timer;  // owned
};
