#pragma once
// A value row of a parameter area that stands for an imaging function the
// user can adjust from it (by the function's catalogue id). A click takes
// the knob and the trackball for the row and marks it active for three
// seconds; each knob step, or each touch move far enough from where the
// finger went down, steps the row's function through the probe terminal,
// which hands the step to the function item. A second click, the timer,
// the knob's loss or the image freezing give the knob back.
#include <cstdint>

#include "src/kernel/HInterrupt.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"

class HMouseResApplicant;
class HMultiEncoderResApplicant;
class HTouchScreenResApplicant;

class HImageParameterItem : public HValueItem {
 public:
  static constexpr int32_t kNoFunction = -1;
  // How long a click keeps the row active; knob steps do not prolong it.
  static constexpr uint32_t kAdjustingPeriodUs = 3000000;
  // A touch move counts as a step once it lies this far below (or one
  // pixel more above) where the finger went down.
  static constexpr int16_t kTouchStepDown = 9;
  static constexpr int16_t kTouchStepUp = -8;
  // To the parent: a knob or touch event that the row does not own, with
  // an HUnownedInput as data.
  static constexpr int32_t kUnownedInputNotice = 4043;
  static constexpr int32_t kRowCursorShape = 4;
  struct HUnownedInput {
    HImageParameterItem* row;
    HMessage* mail;
  };

  // Fires while the row is active: its period ends the adjusting.
  class HAdjustingTimer : public HInterrupt {
   public:
    explicit HAdjustingTimer(HImageParameterItem* owner) : m_owner(owner) {}
    static bool IsRepeating() { return true; }
    void Arm() { Start(kAdjustingPeriodUs, !IsRepeating()); }
    void OnInterrupt() override { m_owner->EndAdjust(); }

   private:
    HImageParameterItem* m_owner;
  };

  HImageParameterItem(HObject* parent, int32_t id, const HValueItemLayout& layout, int32_t functionId = kNoFunction);
  ~HImageParameterItem() override;
  HImageParameterItem(const HImageParameterItem&) = delete;
  HImageParameterItem& operator=(const HImageParameterItem&) = delete;
  const char* GetClassName() const override { return "HImageParameterItem"; }

  void SetFuncItem(int32_t id) { m_functionId = id; }
  int32_t GetFunctionId() const { return m_functionId; }
  // Set: the text in the layout's highlight colour; cleared: in the active
  // colour while the row holds the knob, else in the normal one.
  void SetHighlighted(bool flag);
  bool IsHighlighted() const { return m_highlighted; }
  void UpdateLayout(const HValueItemLayout& layout) { ResetLayout(layout); }
  void ApplyLayout(const HValueItemLayout& layout) override;

  void BeginAdjust();
  void EndAdjust();
  void BeginTouchAdjust(const HMessage& pointer);
  void StepByEncoder(const HMessage& knob);
  void StepByTouch(const HMessage& move);
  // Live rows take the pointer; a frozen one ends its adjusting and lets
  // the pointer through.
  void SetAdjustable(bool live);
  // The row holds the knob.
  bool IsAdjusting() const;
  bool IsTimerArmed() const { return m_timer && m_timer->IsActive(); }
  uint32_t GetBackColor() const { return m_backColor; }
  bool IsBordered() const { return m_bordered; }

  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void DelegateCallA(intptr_t object, intptr_t a, intptr_t b) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void Paint(HPainter& painter) override;

 private:
  void SetAdjustingColors();
  void SetNormalColors();
  void ArmTimer();
  void DropTimer();
  void SendStep(int32_t direction);
  void PassToParent(HMessage& mail);
  bool HoldsMouse() const;
  bool HoldsTouch() const;

  HMultiEncoderResApplicant* m_encoder;  // owned
  HMouseResApplicant* m_mouse;           // owned
  HTouchScreenResApplicant* m_touch;     // owned
  HAdjustingTimer* m_timer = nullptr;    // owned; only while adjusting
  int32_t m_functionId;
  uint32_t m_normalFore;
  uint32_t m_normalBack;
  uint32_t m_highlightFore;
  uint32_t m_activeFore;
  uint32_t m_activeBack;
  uint32_t m_backColor;
  bool m_adjustingLook = false;
  bool m_highlighted = false;
  bool m_bordered = false;
  bool m_ending = false;
  int16_t m_savedCursorX = 0;
  int16_t m_savedCursorY = 0;
  int16_t m_touchDownY = 0;
};

// Makes the row a layout asks for: created when missing, moved, sized and
// given the layout anew when present (its next value is drawn even when
// unchanged), deleted when the layout hides the row.
template <class Item, class... Extra>
void EnsureValueItem(HObject* parent, Item*& item, const HValueItemLayout& layout, Extra... extra) {
  if (!layout.visible) {
    delete item;
    item = nullptr;
    return;
  }
  if (!item) {
    item = new Item(parent, -1, layout, extra...);
    return;
  }
  item->MoveTo(layout.x, layout.y);
  item->SetWidth(layout.width);
  item->SetHeight(layout.height);
  item->ResetLayout(layout);
}
