#pragma once
// The file manager's object in the tree.
#include "src/kernel/HFixedIdObject.h"

class HFileManager : public HFixedIdObject<334> {
  using HFixedIdObject::HFixedIdObject;
};
