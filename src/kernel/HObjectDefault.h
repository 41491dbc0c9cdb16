#pragma once
#include "src/kernel/HObject.h"

// The sender of one mail from where no object of the tree speaks: no
// parent, id 0, registered nowhere, gone right after the mail.
class HObjectDefault : public HObject {
 public:
  HObjectDefault() = default;
};
