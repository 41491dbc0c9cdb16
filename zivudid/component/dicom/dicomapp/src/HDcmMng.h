#pragma once
// The DICOM application's manager object in the tree.
#include "src/kernel/HFixedIdObject.h"

class HDcmMng : public HFixedIdObject<256> {
  using HFixedIdObject::HFixedIdObject;
};
