#pragma once
// Specs that resource claims own and clone: the tool-button spec of a pointer
// claim, the root of the menu element specs of a menu claim and the soft-key
// spec of a multi-button claim. The widget toolkit derives the real ones.

#include <cstdint>

class HResourceApplicant;

class HToolButtonSpec {
 public:
  virtual ~HToolButtonSpec() = default;
  virtual HToolButtonSpec* Clone() const = 0;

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

class HMultiButtonSpec {
 public:
  virtual ~HMultiButtonSpec() = default;
  virtual HMultiButtonSpec* Clone() const = 0;
};
