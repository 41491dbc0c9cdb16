#pragma once
// A scale soft key: a parameter key whose position runs the other way, full
// at the parameter's minimum and empty at its maximum, and which shows the
// value as it comes, without the list look-up of the gain and depth keys.
#include <cstdint>

#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/application/Gui/HParamMultiButton.h"

class HParamScaleButton : public HParamMultiButton {
 public:
  using HParamMultiButton::HParamMultiButton;
  const char* GetClassName() const override { return "HParamScaleButton"; }
  void ShowValue(intptr_t value) override;
  // 1 without a position to show and where the range is a single value.
  float PositionFraction() const override;
};

class HParamScaleButtonSpec : public HParamMultiButtonSpec {
 public:
  using HParamMultiButtonSpec::HParamMultiButtonSpec;
  HParamScaleButtonSpec* Clone() const override { return new HParamScaleButtonSpec(*this); }
  HMultiButtonElem* CreateButton() const override;
};
