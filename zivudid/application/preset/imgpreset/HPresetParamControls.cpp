/*
 * Supplies the small controls that preset screens use outside a page's table. HCBoxParam wraps one
 * combo around the page code's ParamBoxInfo functions, taking its list from the caller or from the
 * parameter. HSpinBoxComboCtrl holds an integer and keeps it and its edit in step as spin and edit
 * notices arrive, using limits that LoadLimits must fetch first. The two row classes change how a
 * value is displayed and fall back to HParamItem when they have no converter or list.
 */
#include "zivudid/application/preset/imgpreset/HPresetParamControls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "src/kernel/HMail.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/imgpreset/HPresetConverters.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HWidget.h"

// ------------------------------------------------------------ HCBoxParam

HCBoxParam::HCBoxParam(HGraphObject* parent, HCtrlAbstractFactory* factory, int32_t id, int32_t x, int32_t y,
                       int32_t width, int32_t height, const HCBoxParamDesc* descriptor, const ParamBoxInfo* valueList)
    : m_descriptor(descriptor), m_valueList(valueList) {
  m_box.combo = factory->CreateComboBox(parent, id, x, y, width, height);
  // Called from a constructor, this runs HCBoxParam's own Refill even when a derived class
  // overrides it.
  Refill();
}

// Rebuilding the entries does not restore the selection, so the caller selects a value afterwards.
// A given list is read again on each call and must still be alive then.
void HCBoxParam::Refill() {
  if (!m_descriptor) return;
  if (m_valueList) {
    m_box.isFloat = m_valueList->isFloat;
    m_box.values = m_valueList->values;
    m_box.floatValues = m_valueList->floatValues;
    m_box.intValues = m_valueList->intValues;
  } else {
    QueryParamValues(m_descriptor->owner, m_descriptor->param, m_box);
  }
  FillBoxTexts(m_box, m_descriptor->unit ? m_descriptor->unit : "", m_descriptor->unitFirst != 0,
               m_descriptor->converter);
  // Selecting and reading work on itemValues, which is not cleared, so the box stays usable
  // without these vectors.
  if (!m_valueList) {
    // The asked list served this fill only; the entries keep their values.
    m_box.values.clear();
    m_box.floatValues.clear();
    m_box.intValues.clear();
  }
}

// ------------------------------------------------------ HSpinBoxComboCtrl

HSpinBoxComboCtrl::HSpinBoxComboCtrl(HEditText* edit, int32_t id) : m_edit(edit), m_id(id) {
  if (m_edit) {
    m_verifier = new HIntVerifier;
    // An empty edit holds no number to take.
    m_verifier->SetAllowEmpty(false);
    m_edit->SetVerifier(m_verifier);
  }
}

// Until this runs, minimum and maximum are both 0: spinning from 0 does nothing and a finished
// edit is clamped to 0. The current value is not adjusted to the new limits.
void HSpinBoxComboCtrl::LoadLimits(int32_t owner, int32_t param) {
  HObject asker;
  m_minimum = static_cast<int32_t>(asker.SendMailPackParam(owner, param, 0, ParaOp::kMinimum, 0));
  m_maximum = static_cast<int32_t>(asker.SendMailPackParam(owner, param, 0, ParaOp::kMaximum, 0));
  m_step = static_cast<int32_t>(asker.SendMailPackParam(owner, param, 0, ParaOp::kStep, 0));
}

void HSpinBoxComboCtrl::ShowValue() {
  if (!m_edit) return;
  // Room for the longest 32-bit number, "-2147483648", with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", m_value);
  m_edit->SetText(text);
}

bool HSpinBoxComboCtrl::OnSpin(const HChildMessage& notice) {
  if (notice.mailId != WN_UP_DOWN) return false;
  // Compared in 64 bits: a range at the ends of 32 bits does not wrap.
  const int64_t value = m_value, step = m_step;
  // A step that would pass a limit is refused, not shortened: with minimum 0 and step 5, a value
  // of 3 stays 3.
  if (notice.data == 0 && value >= m_minimum + step) m_value = static_cast<int32_t>(value - step);
  if (notice.data == 1 && m_maximum - step >= value) m_value = static_cast<int32_t>(value + step);
  // Shown even when no step was taken, which also replaces any half-typed text with the held
  // value.
  ShowValue();
  return true;
}

bool HSpinBoxComboCtrl::OnEdit(const HChildMessage& notice) {
  if (!m_edit || (notice.mailId != WN_FOCUS_LOST && notice.mailId != WN_TEXT_CHANGED)) return false;
  const bool valid = m_edit->VerifyText();
  // strtoll stops at the 64-bit limits, so an overlong number still lands outside the range and is
  // handled as such below.
  const long long typed = valid ? std::strtoll(m_edit->GetText(), nullptr, 10) : 0;
  if (notice.mailId == WN_FOCUS_LOST) {
    // std::clamp needs the minimum to be no greater than the maximum. With 0 to 60, a typed 75 is
    // stored and shown as 60; an invalid text brings back the old value.
    if (valid) m_value = static_cast<int32_t>(std::clamp<long long>(typed, m_minimum, m_maximum));
    ShowValue();
    return true;
  }
  // An invalid text is left alone during typing, so the user can empty the edit before entering a
  // new number.
  if (!valid) return true;
  if (typed >= m_minimum && typed <= m_maximum)
    m_value = static_cast<int32_t>(typed);
  else
    ShowValue();
  return true;
}

// ------------------------------------------------------ parameter rows

void HIpParamItem::SetValueWithConverter(int32_t value, const HParamToStr* converter) {
  if (!converter) {
    HParamItem::SetValueWithConverter(value, converter);
    return;
  }
  // The base method is bypassed on this path, so the value has to be kept here.
  m_value = value;
  const std::unique_ptr<char[]> text(converter->Convert(value));
  ShowText(text.get(), 10);
}

void HBSParamItem::SetValue(int32_t value) {
  if (!m_list) {
    HParamItem::SetValue(value);
    return;
  }
  // Narrowing to 16 bits restores the sign of a word read as unsigned: 65535 becomes -1 and can
  // match a listed -1.
  m_value = static_cast<int16_t>(value);
  const auto& values = m_list->values;
  // With codes {10, 20, 30} and integers {100, 200, 300}, 20 is found at place 1 and shows 200; 2
  // is not a code, so it is taken as place 2 and shows 300.
  const auto at = std::find(values.begin(), values.end(), m_value);
  // A value the list does not hold is its own place in the list.
  const int64_t index = at != values.end() ? at - values.begin() : m_value;
  const size_t shown = m_list->isFloat ? m_list->floatValues.size() : m_list->intValues.size();
  // The new value is already held, but the row goes on displaying the previous one.
  if (index < 0 || static_cast<size_t>(index) >= shown) return;
  const auto i = static_cast<size_t>(index);
  if (m_list->isFloat)
    SetDisplayValue(m_list->floatValues[i], true);
  else
    SetDisplayValue(m_list->intValues[i], false);
}
