#pragma once
// Parameter soft keys: a key that shows the value of one imaging or device
// parameter under its caption and steps it. The parameter lives elsewhere;
// the key reaches it only through its function item (receiver, query mail,
// change announcement) and shows values through a value-to-text converter.
#include <cstdint>
#include <memory>

#include "zivudid/application/Gui/HMultiButtonElem.h"

class HParamToStr;

// What the depth answers to the table query of a key: the address of its
// depths, one float per level, kept by the depth itself.
constexpr int32_t kParamDepthTableLevels = 30;

// Operation codes of the parameter queries a soft key asks.
enum HParamKeyQuery : uint16_t {
  PQ_VALUE = 9,
  PQ_MAXIMUM = 76,
  PQ_MINIMUM = 77,
  PQ_STEP = 78,
  PQ_LIST_VALUE = 79,
};

class HParamMultiButton : public HMultiButtonElem {
 public:
  HParamMultiButton(int32_t functionId, const HParamToStr* converter, bool hasRange, int32_t receiverId);
  ~HParamMultiButton() override;

  const char* GetClassName() const override { return "HParamMultiButton"; }
  int32_t GetKind() const override { return 68; }
  void OnMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  void GetSkinBitmapName(std::string& out) override;
  void OnTouchDown(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void Press(int32_t direction) override;
  void Step(int32_t action) override;

  virtual void ShowValue(intptr_t value);
  // Where the value sits in its range, 0..1; 0 without a usable range.
  virtual float PositionFraction() const;
  virtual void RefreshValue();

  void RefreshRange();
  intptr_t Query(uint16_t op, intptr_t data = 0);

  const char* GetValueText() const { return m_valueText.get(); }
  bool HasRange() const { return m_hasRange; }
  float GetValue() const { return m_value; }
  float GetMinimum() const { return m_minimum; }
  float GetMaximum() const { return m_maximum; }
  float GetStep() const { return m_step; }
  int32_t GetStepCount() const { return m_stepCount; }
  float GetPanelValue() const { return m_panelValue; }
  void SetPanelValue(float value) { m_panelValue = value; }
  const HParamToStr* GetConverter() const { return m_converter; }
  int32_t GetReceiverId() const { return m_receiverId; }
  bool IsListening() const { return m_listening; }
  // The caption the key's rules compare, as shown.
  const char* Caption() { return GetText() ? GetText() : ""; }

 protected:
  bool CaptionIs(const char* source);
  // One answer of a range query as a value.
  float AnswerValue(intptr_t answer) const;

  int32_t m_receiverId;
  const HParamToStr* m_converter;
  std::unique_ptr<char[]> m_valueText;
  bool m_hasRange;
  float m_value = 0;
  float m_minimum = 0;
  float m_maximum = 0;
  float m_step = 0;
  int32_t m_stepCount = 0;
  float m_panelValue = 0;
  int32_t m_itemReceiver = 0;
  int32_t m_itemMail = 0;
  int32_t m_notifyMail = 0;
  uint8_t m_itemParamHigh = 0;
  uint8_t m_shownValueQuery = PQ_VALUE;
  bool m_listening = false;
  std::unique_ptr<HMultiEncoderResApplicant> m_encoderApplicant;
};

// A parameter key with a blank caption: every press steps it.
class HSwitchParamMultiButton : public HParamMultiButton {
 public:
  HSwitchParamMultiButton(int32_t functionId, const HParamToStr* converter, bool hasRange, int32_t receiverId);
  const char* GetClassName() const override { return "HSwitchParamMultiButton"; }
  int32_t GetKind() const override { return 113; }
};
