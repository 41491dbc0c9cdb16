#pragma once
// A caliper shape as an image file keeps it: one group under the tag its
// ruler gives, written and read back field by field.
#include <cstdint>

class HElement;

class HShapePersistObject {
 public:
  virtual ~HShapePersistObject() = default;
  virtual bool WriteTo(HElement* parent, int32_t tag) const = 0;
  // No group under the tag: true, the shape unchanged. A value missing or
  // of another length fails the read and leaves the whole shape as it was.
  virtual bool ReadFrom(HElement* parent, int32_t tag) = 0;
};
