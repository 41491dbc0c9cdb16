#pragma once
// Soft-key specs: the small value objects by which a screen describes the
// keys it wants on the bar. Every holder (the screen, the request record,
// the bar) keeps its own deep copy; the bar asks each spec for its key when
// it shows the package.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "src/kernel/HResourceSpecs.h"

class HMultiButtonElem;
class HParamToStr;

class HMultiButtonSpec : public HAbstractMultiButtonSpec {
 public:
  explicit HMultiButtonSpec(int32_t id) : id(id) {}
  HMultiButtonSpec* Clone() const override { return new HMultiButtonSpec(*this); }
  // A new key the caller owns; none from a spec that is no key.
  virtual HMultiButtonElem* CreateButton() const;

  int32_t id;

 protected:
  HMultiButtonSpec(const HMultiButtonSpec&) = default;
};

// A key that issues its function on press.
class HCmdMultiButtonSpec : public HMultiButtonSpec {
 public:
  explicit HCmdMultiButtonSpec(int32_t id) : HMultiButtonSpec(id) {}
  HCmdMultiButtonSpec* Clone() const override { return new HCmdMultiButtonSpec(*this); }
  HMultiButtonElem* CreateButton() const override;
};

// A function key with pictures of its own.
class HFuncMultiButtonSpec : public HMultiButtonSpec {
 public:
  HFuncMultiButtonSpec(std::string bitmapName, int32_t id) : HMultiButtonSpec(id), bitmapName(std::move(bitmapName)) {}
  HFuncMultiButtonSpec* Clone() const override { return new HFuncMultiButtonSpec(*this); }
  HMultiButtonElem* CreateButton() const override;

  std::string bitmapName;
};

// A key that shows and steps one parameter.
class HParamMultiButtonSpec : public HMultiButtonSpec {
 public:
  // The converter is long-lived and not owned.
  HParamMultiButtonSpec(int32_t id, const HParamToStr* converter, bool hasRange, int32_t receiverId)
      : HMultiButtonSpec(id), converter(converter), hasRange(hasRange), receiverId(receiverId) {}
  HParamMultiButtonSpec* Clone() const override { return new HParamMultiButtonSpec(*this); }
  HMultiButtonElem* CreateButton() const override;

  const HParamToStr* converter;
  bool hasRange;
  int32_t receiverId;
};

// A parameter key without caption whose every press steps it.
class HSwitchParamMultiButtonSpec : public HParamMultiButtonSpec {
 public:
  HSwitchParamMultiButtonSpec(int32_t id, const HParamToStr* converter, bool hasRange, int32_t receiverId)
      : HParamMultiButtonSpec(id, converter, hasRange, receiverId),
        switchConverter(converter),
        switchHasRange(hasRange),
        switchReceiverId(receiverId) {}
  HSwitchParamMultiButtonSpec* Clone() const override { return new HSwitchParamMultiButtonSpec(*this); }
  HMultiButtonElem* CreateButton() const override;

  const HParamToStr* switchConverter;
  bool switchHasRange;
  int32_t switchReceiverId;
};

// The keys of one bar, in display order (rows of six, left to right).
class HMultiButtonPackageSpec : public HMultiButtonSpec {
 public:
  // From this many specs on, a package hands out none.
  static constexpr int32_t kSpecLimit = 100;

  HMultiButtonPackageSpec() : HMultiButtonSpec(SOFTKEY_NO_FUNCTION) {}
  HMultiButtonPackageSpec(const HMultiButtonPackageSpec& other);
  HMultiButtonPackageSpec& operator=(const HMultiButtonPackageSpec&) = delete;
  ~HMultiButtonPackageSpec() override;
  // None once the package holds kSpecLimit specs or more.
  HMultiButtonPackageSpec* Clone() const override;
  HMultiButtonElem* CreateButton() const override { return nullptr; }

  // Takes ownership; null is ignored.
  void AddButton(HMultiButtonSpec* spec);
  int32_t GetButtonCount() const { return static_cast<int32_t>(buttons.size()); }
  // The spec itself (not a copy), or none.
  HMultiButtonSpec* GetButton(int32_t index) const;

  std::vector<HMultiButtonSpec*> buttons;  // owned
};
