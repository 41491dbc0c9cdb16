#pragma once
// Touch-pad buttons that stand for an imaging parameter: the name, the value
// as the converter words it, and a touch that asks for a step. The button
// never changes the value itself; it posts the step as UI input for its
// function and shows whatever the parameter announces afterwards.
#include <cstdint>
#include <string>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/widgets/HTouchPadButton.h"

class HParamToStr;

// The function item's receiver stands for the parameter.
constexpr int32_t TOUCHPAD_TARGET_OF_ITEM = -20;
// Parameter questions (low byte of the query mail's parameter).
enum HTouchPadParamOp : uint8_t {
  TOUCHPAD_OP_VALUE = 9,
  TOUCHPAD_OP_VALUES = 37,
  TOUCHPAD_OP_PUBLISHED = 65,
  TOUCHPAD_OP_MAXIMUM = 76,
  TOUCHPAD_OP_MINIMUM = 77,
  TOUCHPAD_OP_STEP = 78,
};
// Steps that other objects ask of a progress button.
constexpr int32_t TOUCHPAD_MAIL_STEP_UP = 0x581F;
constexpr int32_t TOUCHPAD_MAIL_STEP_FIRST = 0x5820;
constexpr int32_t TOUCHPAD_MAIL_STEP_LAST = 0x5824;
// Ticks a progress button keeps its "just changed" look.
constexpr int32_t TOUCHPAD_CHANGED_TICKS = 50;

// The converter's text of a value; empty without converter or text.
std::string TouchPadValueText(const HParamToStr* converter, intptr_t value);

class HParamTouchPadButton : public HFuncTouchPadButton {
 public:
  HParamTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HParamTouchPadButton"; }
  int32_t GetKind() const override { return 83; }
  void OnMail(HMessage& record) override;

  // Name, enabled state and mail ids from the function item; with a
  // converter, the current value when the parameter is there, and the
  // parameter's announcements from then on.
  virtual void RefreshItem();
  // Where the value text goes inside the button.
  virtual void GetValueTextPos(int16_t& x, int16_t& y);
  virtual void OnValueChanged(const HMessage& record);

  void SetTargetId(int32_t id) { m_targetId = id; }
  int32_t GetTargetId() const { return m_targetId; }
  void SetConverter(const HParamToStr* converter) { m_converter = converter; }
  const HParamToStr* GetConverter() const { return m_converter; }
  int32_t GetValueMailId() const { return m_valueMail; }
  int32_t GetQueryMailId() const { return m_queryMail; }
  int32_t GetItemReceiverId() const { return m_receiver; }
  // Null while no value has been shown.
  const char* GetValueText() const { return m_hasValue ? m_valueText.c_str() : nullptr; }
  void ShowValue(intptr_t raw);
  // The target id, or the item's receiver for the item's own target.
  int32_t GetEffectiveTarget() const { return m_targetId == TOUCHPAD_TARGET_OF_ITEM ? m_receiver : m_targetId; }
  // A question to a parameter with the query mail; the high byte picks the
  // sub-item.
  intptr_t AskParameter(int32_t target, uint8_t high, uint8_t op);

 protected:
  bool IsValueMail(const HMessage& record) const;
  // Reads the item into the mail ids; false for an unknown id.
  bool ReadItem(uint16_t& itemParam);
  void SubscribeValueMail();
  // A touch asked for steps: the UI input, then the operator log.
  void PostSteps(int32_t steps);
  // The release of the stepping buttons.
  void ReleaseStepping(HMessage& mail, int32_t steps);

 private:
  int32_t m_targetId = 0;
  const HParamToStr* m_converter = nullptr;  // not owned
  int32_t m_valueMail = 0;
  int32_t m_queryMail = 0;
  int32_t m_receiver = 0;
  uint8_t m_paramHigh = 0;
  uint8_t m_shownValueQuery = TOUCHPAD_OP_VALUE;
  bool m_hasValue = false;
  std::string m_valueText;
};

// One step up per press.
class HCycleTouchPadButton : public HParamTouchPadButton {
 public:
  HCycleTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HCycleTouchPadButton"; }
  int32_t GetKind() const override { return 88; }
  void OnLButtonUp(HMessage& mail) override;
};

// The left half steps down, the right half up.
class HBothsideTouchPadButton : public HParamTouchPadButton {
 public:
  HBothsideTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HBothsideTouchPadButton"; }
  int32_t GetKind() const override { return 87; }
  void OnLButtonUp(HMessage& mail) override;
  bool IsOnLeftHalf(const HMessage& mail) const;
};

// An on/off parameter: one step toggles; the raw value is kept.
class HBoolTouchPadButton : public HParamTouchPadButton {
 public:
  HBoolTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HBoolTouchPadButton"; }
  int32_t GetKind() const override { return 85; }
  void OnLButtonUp(HMessage& mail) override;
  void RefreshItem() override;
  void GetValueTextPos(int16_t& x, int16_t& y) override;
  void OnValueChanged(const HMessage& record) override;
  bool IsOn() const { return m_raw != 0; }

 private:
  intptr_t m_raw = 0;
};

class HSwitchTouchPadButton : public HBoolTouchPadButton {
 public:
  using HBoolTouchPadButton::HBoolTouchPadButton;
  const char* GetClassName() const override { return "HSwitchTouchPadButton"; }
  int32_t GetKind() const override { return 112; }
};

class HBoolUDTouchPadButton : public HBoolTouchPadButton {
 public:
  HBoolUDTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HBoolUDTouchPadButton"; }
  int32_t GetKind() const override { return 86; }
  // Set by the page builder; the look shows the value's marker upright
  // when it is set.
  void SetUpDown(bool on) { m_upDown = on; }
  bool IsUpDown() const { return m_upDown; }

 private:
  bool m_upDown = false;
};

// A bottom-row parameter that also shows where its value lies in its range,
// and keeps a "just changed" look for a while after each change.
class HProgressTouchPadButton : public HParamTouchPadButton {
 public:
  HProgressTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HProgressTouchPadButton"; }
  int32_t GetKind() const override { return 89; }
  void OnMail(HMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;
  void RefreshItem() override;
  void OnValueChanged(const HMessage& record) override;
  virtual float GetFraction() const;

  void SetHasRange(bool on) { m_hasRange = on; }
  bool HasRange() const { return m_hasRange; }
  bool IsRecentlyChanged() const { return m_recent; }

 protected:
  // An equal maximum and minimum would divide by zero: no usable range.
  bool RangeUsable() const { return m_hasRange && m_maximum != m_minimum; }
  float RangeFraction() const { return (m_current - m_minimum) / (m_maximum - m_minimum); }

 private:
  void ReadRange();
  float m_current = 0, m_maximum = 0, m_minimum = 0;
  bool m_hasRange = true;
  bool m_recent = false;
  bool m_ticking = false;
  int32_t m_ticks = 0;
};

// The progress button with the fraction counted from the top.
class HScaleTouchPadButton : public HProgressTouchPadButton {
 public:
  using HProgressTouchPadButton::HProgressTouchPadButton;
  const char* GetClassName() const override { return "HScaleTouchPadButton"; }
  float GetFraction() const override;
};
