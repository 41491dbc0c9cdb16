#pragma once
// The physio lamp of the four ECG images, as the program holds it: '1' lit,
// '0' out (or no such image), in image order.
#include <cstdint>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HECGImg.h"

inline std::string PhysioLamps() {
  std::string lit;
  for (int32_t i = 0; i < HECGImg::kImages; ++i) {
    const auto* image = dynamic_cast<HECGImg*>(FindObjectById(HECGImg::kFirstObjectId + i));
    lit += image && image->GetQueryProxy().IsPhysioLamp() ? '1' : '0';
  }
  return lit;
}
