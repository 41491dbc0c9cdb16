/*
 * Turns key specs into key widgets and copies, frees and hands out the specs of a package. A bar
 * walks a package by index and asks each spec for its button, which the caller then owns. A
 * package owns its specs, so copying it clones them one by one.
 */
#include "zivudid/application/Gui/HMultiButtonSpec.h"

#include <memory>

#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HParamMultiButton.h"

HMultiButtonElem* HMultiButtonSpec::CreateButton() const { return new HMultiButtonElem(id); }

HMultiButtonElem* HCmdMultiButtonSpec::CreateButton() const { return new HCmdMultiButton(id); }

HMultiButtonElem* HFuncMultiButtonSpec::CreateButton() const { return new HFixedFuncButton(id, bitmapName); }

HMultiButtonElem* HParamMultiButtonSpec::CreateButton() const {
  return new HParamMultiButton(id, converter, hasRange, receiverId);
}

// The key is built from the switch fields, not the inherited converter, hasRange and receiverId;
// changing the inherited ones after construction has no effect here.
HMultiButtonElem* HSwitchParamMultiButtonSpec::CreateButton() const {
  return new HSwitchParamMultiButton(id, switchConverter, switchHasRange, switchReceiverId);
}

HMultiButtonPackageSpec::HMultiButtonPackageSpec(const HMultiButtonPackageSpec& other) : HMultiButtonSpec(other) {
  // A half-built copy frees what it already cloned when an allocation fails.
  try {
    // Reserving first means push_back cannot throw for want of memory, so each clone has exactly
    // one owner when release runs.
    buttons.reserve(other.buttons.size());
    for (const HMultiButtonSpec* spec : other.buttons) {
      std::unique_ptr<HMultiButtonSpec> copy(spec ? spec->Clone() : nullptr);
      buttons.push_back(copy.get());
      copy.release();
    }
  } catch (...) {
    for (HMultiButtonSpec* s : buttons) delete s;
    throw;
  }
}

HMultiButtonPackageSpec::~HMultiButtonPackageSpec() {
  for (HMultiButtonSpec* spec : buttons) delete spec;
}

HMultiButtonPackageSpec* HMultiButtonPackageSpec::Clone() const {
  // A package of 99 specs is copied, one of 100 gives null, so callers must test the result.
  if (GetButtonCount() >= kSpecLimit) return nullptr;
  return new HMultiButtonPackageSpec(*this);
}

void HMultiButtonPackageSpec::AddButton(HMultiButtonSpec* spec) {
  if (spec) buttons.push_back(spec);
}

HMultiButtonSpec* HMultiButtonPackageSpec::GetButton(int32_t index) const {
  const int32_t n = GetButtonCount();
  if (n >= kSpecLimit || index < 0 || index >= n) return nullptr;
  return buttons[static_cast<size_t>(index)];
}
