#pragma once
// A painter over a small off-screen picture, for reading back what a look
// drew pixel by pixel.
#include <cstdint>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HPainter.h"

struct PaintTarget {
  PaintTarget(int32_t w, int32_t h)
      : image(w, h, nullptr), device(&image, w), clip(HRect(0, 0, w, h)), painter(&device, nullptr, &clip, 0, 0) {}
  uint32_t At(int32_t x, int32_t y) const { return image.GetPixels()[y * image.GetWidth() + x]; }
  HImage image;
  HImageDevice device;
  HRegion clip;
  HPainter painter;
};

// Every role of style s reads s * 0x10000 + role, so a colour names its role.
inline void NumberRoles() {
  HColorRoleLib& roles = HColorRoleLib::Instance();
  roles.ResetGroups(HColorRoleLib::kRoleCount);
  for (int32_t s = 0; s < HColorRoleLib::kStyles; ++s)
    for (int32_t role = 0; role < HColorRoleLib::kRoleCount; ++role)
      roles.SetColor(s, role, 0x10000u * static_cast<uint32_t>(s) + static_cast<uint32_t>(role));
}
