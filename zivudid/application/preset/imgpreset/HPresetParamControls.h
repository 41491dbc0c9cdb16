#pragma once
// Small parameter controls of the preset screens: a combo box that fills
// itself from a parameter's list of values (the colour table dialogs' cells),
// an edit with an up-down pair over a parameter's range (the PW angle), and
// two parameter rows that show a value through a converter or a value list.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"
#include "zivudid/framework/widgets/HItem.h"

class HCtrlAbstractFactory;
class HEditText;
class HIntVerifier;
class HParamToStr;
struct HChildMessage;

// Which parameter a combo box lists and how its entries read. No unit reads
// as ""; no converter as the pages' shared float or integer converter.
struct HCBoxParamDesc {
  int32_t owner = 0;
  int32_t param = 0;
  const char* unit = nullptr;
  uint8_t unitFirst = 0;
  const HParamToStr* converter = nullptr;
};

class HCBoxParam {
 public:
  // The list, when given, stands for the parameter's own (not owned).
  HCBoxParam(HGraphObject* parent, HCtrlAbstractFactory* factory, int32_t id, int32_t x, int32_t y, int32_t width,
             int32_t height, const HCBoxParamDesc* descriptor, const ParamBoxInfo* valueList);
  virtual ~HCBoxParam() = default;
  HCBoxParam(const HCBoxParam&) = delete;
  HCBoxParam& operator=(const HCBoxParam&) = delete;
  // Fills the combo again: from the given list, else from what the
  // parameter answers now (that list is not kept).
  virtual void Refill();
  // The value of the selected entry; false without a valid selection.
  bool GetValue(int32_t& value) const { return BoxValue(m_box, value); }
  HComboBox* GetCombo() const { return m_box.combo; }
  // The combo with its entries' values.
  ParamBoxInfo& Box() { return m_box; }

 private:
  const HCBoxParamDesc* m_descriptor;  // not owned
  const ParamBoxInfo* m_valueList;     // not owned, may be none
  ParamBoxInfo m_box;
};

// An integer edit stepped by an up-down pair within a parameter's range.
class HSpinBoxComboCtrl {
 public:
  HSpinBoxComboCtrl(HEditText* edit, int32_t id);
  virtual ~HSpinBoxComboCtrl() = default;
  HSpinBoxComboCtrl(const HSpinBoxComboCtrl&) = delete;
  HSpinBoxComboCtrl& operator=(const HSpinBoxComboCtrl&) = delete;
  // Asks the parameter for its minimum, maximum and step.
  void LoadLimits(int32_t owner, int32_t param);
  // Writes the value into the edit in decimal.
  virtual void ShowValue();
  // The up-down pair's notice (15): 0 steps down, 1 up, within the range.
  // True when the notice was the pair's.
  virtual bool OnSpin(const HChildMessage& notice);
  // The edit's notices: editing finished (16) takes a valid text clamped
  // into the range; a changed text (18) inside the range is taken as it
  // stands, one outside it is put back. True when the notice was the edit's.
  virtual bool OnEdit(const HChildMessage& notice);

  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t value) { m_value = value; }
  int32_t GetId() const { return m_id; }
  int32_t GetMinimum() const { return m_minimum; }
  int32_t GetMaximum() const { return m_maximum; }
  int32_t GetStep() const { return m_step; }

 private:
  HEditText* m_edit;  // the widget tree's
  int32_t m_id;
  HIntVerifier* m_verifier = nullptr;  // the edit's
  int32_t m_minimum = 0, m_maximum = 0, m_step = 1, m_value = 0;
};

// A parameter row whose converter text is cut to ten characters.
class HIpParamItem : public HParamItem {
 public:
  using HParamItem::HParamItem;
  void SetValueWithConverter(int32_t value, const HParamToStr* converter) override;
};

// A parameter row that shows a value by its list's display value.
class HBSParamItem : public HParamItem {
 public:
  using HParamItem::HParamItem;
  void SetValueList(const ParamBoxInfo* list) { m_list = list; }
  void SetValue(int32_t value) override;

 private:
  const ParamBoxInfo* m_list = nullptr;  // not owned
};
