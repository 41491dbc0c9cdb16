#pragma once
// What resource claims own and clone: the tool-button spec of a pointer
// claim, the root of the menu element specs of a menu claim, the soft-key
// spec of a multi-button claim, and the acceleration and dispatch strategies
// of pointer and knob claims. The kernel's resource records hold them by
// these bases; the widget toolkit and the UI architecture derive the real
// ones. Strategies map the raw counts of one trackball report or knob step to
// the counts the holder sees; Clone copies the parameters but never the
// running remainders. Application thread only.

#include <cstdint>
#include <string>

class HResourceApplicant;

class HImage;
class HToolButton;

// What a component hands a tool bar for one button: the bar asks the spec
// for the button and never keeps the spec.
class HToolButtonSpec {
 public:
  HToolButtonSpec() = default;
  HToolButtonSpec(int32_t id, const char* pictureName, HImage* image, const char* tipText, int32_t barId)
      : id(id), pictureName(pictureName ? pictureName : ""), image(image), tipText(tipText), barId(barId) {}
  virtual ~HToolButtonSpec() = default;
  virtual HToolButtonSpec* Clone() const = 0;
  // A new button owned by the caller; none from a spec that makes none.
  virtual HToolButton* CreateButton() const { return nullptr; }

  int32_t id = -1;
  std::string pictureName;
  HImage* image = nullptr;       // not owned
  const char* tipText = nullptr;  // not owned
  // The tool bar inside a cool bar that takes the button; -1 for none.
  int32_t barId = -1;
  // Filled by the mouse manager before the spec goes to the cursor cool bar:
  // the claim's applicant and its tag, sign-extended.
  HResourceApplicant* applicant = nullptr;
  int32_t tag = 0;
};

class HAbstractMenuElemSpec {
 public:
  virtual ~HAbstractMenuElemSpec() = default;
  virtual HAbstractMenuElemSpec* Clone() const = 0;
};

// Root of the soft-key specs: the specs themselves and their packages live
// with the soft-key bar; a claim only clones and deletes them.
class HAbstractMultiButtonSpec {
 public:
  virtual ~HAbstractMultiButtonSpec() = default;
  // A heap copy of the same class; the root has nothing to copy.
  virtual HAbstractMultiButtonSpec* Clone() const { return nullptr; }
};

struct HMessage;

class HMouseAcceleratorStrategy {
 public:
  virtual ~HMouseAcceleratorStrategy() = default;
  virtual void Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) = 0;
  virtual void SetLevel(int32_t level) {}
  virtual HMouseAcceleratorStrategy* Clone() const = 0;
};

// Knob steps; the base passes them through.
class HMultiEncoderAcceleratorstrategy {
 public:
  virtual ~HMultiEncoderAcceleratorstrategy() = default;
  virtual int32_t Accelerate(int32_t steps) { return steps; }
  virtual HMultiEncoderAcceleratorstrategy* Clone() const { return new HMultiEncoderAcceleratorstrategy(*this); }
};

// Decides whether a knob mail is consumed before it reaches the holder.
class HMultiEncoderDispatchStrategy {
 public:
  virtual ~HMultiEncoderDispatchStrategy() = default;
  virtual HMultiEncoderDispatchStrategy* Clone() const { return new HMultiEncoderDispatchStrategy(*this); }
  // True when the strategy consumed the mail before the holder sees it.
  virtual bool Dispatch(HMessage& record) { return false; }
};
