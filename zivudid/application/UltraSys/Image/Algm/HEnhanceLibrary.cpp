// The enhancement library the program loads by name ("Enhance" in the
// environment configuration): its three entry points around the B-frame
// enhancer. An instance sizes itself to the frames it is given and takes
// the level from the parameter block; level 1 adds the structures gently,
// level 3 strongly.
#include <cstdint>
#include <cstring>
#include <new>

#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

namespace {

struct Instance {
  HBImgEnhPara para;
  HBImgEnhAlgm algm;
  uint8_t gray[ENH_MAP_BYTES];
  uint8_t grad[ENH_MAP_BYTES];
  int32_t lines = 0, width = 0, level = -1;
};

int32_t Level(const uint8_t* block) {
  const uint8_t* p = block + ENH_BLOCK_LEVEL;
  const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  return v < 1 ? 1 : v > 3 ? 3 : v;
}

bool Prepare(Instance& in, int32_t width, int32_t lines, int32_t level) {
  if (level != in.level) {
    in.para.addGradGain = 1.0 + 2.0 * level;
    CalcEnhGrayMap(in.para.grayMapGain, in.gray);
    CalcEnhAddGradMap(in.para.addGradGain, in.grad);
  }
  if (width != in.width || lines != in.lines) {
    if (!in.algm.SetPara(&in.para, lines, width) || !in.algm.AllocateBuffer()) {
      in.width = in.lines = 0;
      return false;
    }
    in.level = -1;
  }
  if (level != in.level && !(in.algm.SetGrayMap(in.gray) && in.algm.SetAddGradMap(in.grad))) return false;
  in.width = width;
  in.lines = lines;
  in.level = level;
  return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) intptr_t dllInstance() {
  return reinterpret_cast<intptr_t>(new (std::nothrow) Instance);
}

__attribute__((visibility("default"))) void dllDestroyInstance(intptr_t handle) {
  delete reinterpret_cast<Instance*>(handle);
}

// Frames the enhancer cannot take (odd sizes) come back as they went in.
__attribute__((visibility("default"))) int32_t dllEnhance(intptr_t handle, uint8_t* out, const uint8_t* in,
                                                          int32_t width, int32_t lines, const uint8_t* block) {
  auto* instance = reinterpret_cast<Instance*>(handle);
  if (!instance || !out || !in || !block || width <= 0 || lines <= 0) return -1;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(lines);
  const bool doubling = block[ENH_BLOCK_DOUBLING] != 0;
  if (width % 2 || lines % 2 || !Prepare(*instance, width, lines, Level(block)) || !instance->algm.SetInput(in) ||
      !instance->algm.EnhanceMain() || !instance->algm.GetOutput(out)) {
    std::memmove(out, in, bytes);
    if (doubling) std::memmove(out + bytes, in, bytes);
    return -1;
  }
  // Asked for twice the lines, each line is given twice.
  if (doubling) {
    for (int32_t i = lines - 1; i >= 0; --i) {
      std::memmove(out + static_cast<size_t>(2 * i + 1) * static_cast<size_t>(width),
                   out + static_cast<size_t>(i) * static_cast<size_t>(width), static_cast<size_t>(width));
      std::memmove(out + static_cast<size_t>(2 * i) * static_cast<size_t>(width),
                   out + static_cast<size_t>(i) * static_cast<size_t>(width), static_cast<size_t>(width));
    }
  }
  return 0;
}

}  // extern "C"
