#pragma once
// The 16-bit half, byte or field at an FPGA control address of a register
// image, as the front end reads it.
#include <cstdint>

#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

inline uint32_t At(const HFeRegImage& image, uint32_t address, int32_t width) {
  const uint32_t offset = address - 0x8000;
  const uint32_t word = image.Ctrl(static_cast<int32_t>(offset / 4)) >> (offset % 4 * 8);
  return width >= 32 ? word : word & ((1u << width) - 1);
}
