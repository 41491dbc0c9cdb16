#pragma once
// Menu rows that show and change a parameter. The value belongs to the
// parameter object: a row only posts steps and settings as UI input for its
// function and shows what the parameter answers or announces, never its own
// arithmetic.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuDropDown.h"
#include "zivudid/framework/widgets/HMenuItemTexts.h"

class HMouseResApplicant;
class HMultiEncoderResApplicant;

// Parameter questions: op 9 the current value, op 37 every value (a pointer
// to a count and that many values).
enum HParamQuery : int32_t { PARAM_OP_VALUE = 9, PARAM_OP_VALUES = 37 };
// The parameter's announcements, in the low byte of the change mail's param.
enum HParamNotice : int32_t { PARAM_NOTICE_VALUE = 'A', PARAM_NOTICE_NONE = 'D' };
// Use the function item's receiver as the parameter.
constexpr int32_t kParamOfFunction = -20;

class HMenuParamItem : public HMenuItemElem, public HMenuItemTexts {
 public:
  HMenuParamItem(HObject* parent, int32_t id, int32_t functionId, const HParamToStr* converter,
                 int32_t paramObjectId, bool textAsCaption);
  ~HMenuParamItem() override;
  const char* GetClassName() const override { return "HMenuParamItem"; }
  int32_t GetKind() const override { return MENU_KIND_PARAM; }
  int32_t GetDrawState() override;
  bool IsKnobActive() override;
  int32_t GetPreferredWidth() override;
  void OnMail(HMessage& record) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void OnRButtonUp(HMessage& mail) override;
  // Posts a step of delta.
  void Execute(int32_t delta) override;

  // What the strategy edits.
  bool IsEditing() const override { return m_adjustMode != 0; }
  void ToggleEdit() override { ToggleAdjustMode(); }
  void ApplyCount(int32_t count) override { StepValue(count); }

  const char* GetValueText() override { return m_valueText.empty() && !m_hasValue ? nullptr : m_valueText.c_str(); }
  virtual void ToggleAdjustMode();
  virtual void StepValue(int32_t delta) { Execute(delta); }
  void UpdateValue(intptr_t value);

 protected:
  // The parameter's answer, none when it is not there to ask.
  bool Query(int32_t op, intptr_t& answer, bool ofReceiver = false);
  const HParamToStr* Converter() const { return m_converter; }
  int32_t NotifyMail() const { return m_notifyMail; }
  void ForgetValue() {
    m_valueText.clear();
    m_hasValue = false;
  }
  // The common ending of a release: the step first, then the row's own.
  void ReleaseWithStep(HMessage& mail, int32_t delta, bool left);

 private:
  int32_t m_paramObjectId;
  std::string m_valueText;
  bool m_hasValue = false;
  const HParamToStr* m_converter;  // not owned
  uint8_t m_textAsCaption;
  int32_t m_receiverId = 0;
  int32_t m_mailId = 0;
  int32_t m_notifyMail = 0;
  uint8_t m_paramHigh = 0;
  uint8_t m_adjustMode = 0;
  uint8_t m_hookedMail8 = 0;
  HMultiEncoderResApplicant* m_knob = nullptr;  // owned
};

// A switch row; it reads its strategy from its own slot.
class HOnOffMenuItem : public HMenuParamItem {
 public:
  HOnOffMenuItem(int32_t functionId, const HParamToStr* converter, int32_t paramObjectId, bool textAsCaption);
  const char* GetClassName() const override { return "HOnOffMenuItem"; }
};

// A click toggles a mode in which the trackball's up and down step the value.
class HMenuLargeScaleParamItem : public HMenuParamItem {
 public:
  HMenuLargeScaleParamItem(HObject* parent, int32_t id, int32_t functionId, const HParamToStr* converter,
                           int32_t paramObjectId, bool textAsCaption);
  ~HMenuLargeScaleParamItem() override;
  const char* GetClassName() const override { return "HMenuLargeScaleParamItem"; }
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void OnRButtonUp(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  bool IsMouseMode() const { return m_mouseMode != 0; }

 private:
  void StepByMove(HMessage& mail, bool touch);
  HMouseResApplicant* m_mouse;  // owned
  uint8_t m_mouseMode = 0;
};

// Shows the chosen one of the parameter's values; a choice sets it.
class HMenuSelectableParamItem : public HMenuParamItem {
 public:
  HMenuSelectableParamItem(int32_t functionId, const HParamToStr* converter, int32_t paramObjectId,
                           bool textAsCaption);
  const char* GetClassName() const override { return "HMenuSelectableParamItem"; }
  int32_t GetKind() const override { return MENU_KIND_SELECTABLE_PARAM; }
  const char* GetValueText() override { return m_selectionText.c_str(); }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void GetOccupiedRegion(HRegion& region) override { m_list.AddToRegion(region); }
  // The list is open exactly while the row edits.
  void ToggleAdjustMode() override;

  void RefreshValues();
  void SetSelection(int32_t index);
  void ChooseIndex(int32_t index);
  int32_t GetSelection() const { return m_selection; }
  const std::vector<int32_t>& GetValues() const { return m_values; }
  const HMenuDropDown& GetDropDown() const { return m_list; }

 private:
  void OpenList();
  // A release on the chosen text or the arrow toggles the list first.
  void ReleaseOnArea();
  // Reads the parameter's value list; false when it gave none.
  bool ReadValues(std::vector<int32_t>& out);
  int32_t m_selection = -1;
  std::vector<int32_t> m_values;
  std::string m_selectionText;
  int32_t m_listIndex = -1;
  HMenuDropDown m_list{this};
};
