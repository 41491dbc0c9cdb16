#pragma once
// Specs that resource claims own and clone: the tool-button spec of a pointer
// claim, the root of the menu element specs of a menu claim and the soft-key
// spec of a multi-button claim. The widget toolkit derives the real ones.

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
