#include "zivudid/application/Gui/HParamScaleButton.h"

#include "zivudid/framework/arch/HParamToStr.h"

void HParamScaleButton::ShowValue(intptr_t value) {
  m_valueText.reset(m_converter ? m_converter->Convert(value) : nullptr);
  RepaintWidget();
}

// The ordinary key answers 0 both without a position and for an empty
// range, so the reverse is full there rather than a division by zero.
float HParamScaleButton::PositionFraction() const { return 1.0f - HParamMultiButton::PositionFraction(); }

HMultiButtonElem* HParamScaleButtonSpec::CreateButton() const {
  return new HParamScaleButton(id, converter, hasRange, receiverId);
}
