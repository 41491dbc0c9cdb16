#pragma once
// An object that holds a fixed id in the tree. The managers that start-up
// makes for parts still to come are of this kind: mails to their ids find a
// receiver that answers 0, as an absent unit would, and the tree's order of
// making and releasing stays the one the finished parts will keep.
#include <cstdint>

#include "src/kernel/HObject.h"

template <int32_t Id>
class HFixedIdObject : public HObject {
 public:
  static constexpr int32_t kId = Id;
  explicit HFixedIdObject(HObject* parent) : HObject(parent, Id) {}
};
