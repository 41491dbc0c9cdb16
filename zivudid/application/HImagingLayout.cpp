/*
 * Gives the layout variables their storage, fills them from the layout table and answers two
 * questions about body marks. The header's name lists are expanded three times here, to define, to
 * count and to load, so the three stay in step. The variables are zero until
 * LoadImagingLayoutVariables runs. The slot and rectangle functions use their arguments alone and
 * need no load.
 */
#include "zivudid/application/HImagingLayout.h"

#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace ImagingLayout {
#define HAL_DEFINE_POSITION(name) int16_t name = 0;
#define HAL_DEFINE_COLOUR(name) uint32_t name = 0;
HAL_IMAGING_LAYOUT_POSITIONS(HAL_DEFINE_POSITION)
HAL_IMAGING_LAYOUT_COLOURS(HAL_DEFINE_COLOUR)
#undef HAL_DEFINE_POSITION
#undef HAL_DEFINE_COLOUR
uint32_t DualMBGrayScaleColors[4] = {};
uint32_t APowerColors[2] = {};
uint32_t ProbeNameColors[2] = {};
}  // namespace ImagingLayout

namespace {
#define HAL_COUNT(name) +1
static_assert(0 HAL_IMAGING_LAYOUT_POSITIONS(HAL_COUNT) == ImagingLayout::kPositionCount);
static_assert(0 HAL_IMAGING_LAYOUT_COLOURS(HAL_COUNT) == ImagingLayout::kColourCount);
#undef HAL_COUNT
}  // namespace

// A table value of 0xFFF6 becomes position -10, and 70000 becomes 4464, its low 16 bits.
void LoadImagingLayoutVariables() {
  const HLayoutInfoFile& table = HLayoutInfoFile::Instance();
  // Positions keep the low 16 bits of the table's value as a signed number.
#define HAL_LOAD_POSITION(name) \
  ImagingLayout::name = static_cast<int16_t>(static_cast<uint16_t>(table.GetValue(#name) & 0xFFFF));
// #name makes the variable's own name the lookup key, so renaming a variable also changes the key
// it is read from.
#define HAL_LOAD_COLOUR(name) ImagingLayout::name = static_cast<uint32_t>(table.GetValue(#name));
  HAL_IMAGING_LAYOUT_POSITIONS(HAL_LOAD_POSITION)
  HAL_IMAGING_LAYOUT_COLOURS(HAL_LOAD_COLOUR)
#undef HAL_LOAD_POSITION
#undef HAL_LOAD_COLOUR
  const uint32_t grayScale[4] = {0xAFB4F5, 0, 0xAFB4F5, 0x666666};
  for (int i = 0; i < 4; ++i) ImagingLayout::DualMBGrayScaleColors[i] = grayScale[i];
  ImagingLayout::APowerColors[0] = ImagingLayout::ProbeNameColors[0] = 0xAFB4F5;
  ImagingLayout::APowerColors[1] = ImagingLayout::ProbeNameColors[1] = 0x010101;
}

// Layout groups take consecutive blocks of slots, and the offset in a block comes from the layout
// or the image: layout 9 with kPW gives 14 + 1 = 15, layout 3 with kB3 gives 6 + 2 = 8.
int32_t GetBodyMarkSlot(int32_t layoutType, int32_t imageId) {
  constexpr int32_t kB1 = 3737, kB2 = 3738, kB3 = 3739, kB4 = 3740, kM1 = 3741, kM2 = 3742, kPW = 3813,
                    kCW = 3814, kSync = 3817, kCompareLeft = 3914, kCompareRight = 3915;
  switch (layoutType) {
    case 1:
      return 0;
    case 2:
      if (imageId == kB1 || imageId == kB3 || imageId == kCompareLeft) return 2;
      if (imageId == kB2 || imageId == kB4 || imageId == kCompareRight) return 3;
      if (imageId == kSync) return 4;
      return 10;
    case 3:
      if (imageId >= kB1 && imageId <= kB4) return 6 + (imageId - kB1);
      return 10;
    case 4: case 5: case 6: case 7:
      return 10 + (layoutType - 4);
    case 8: case 9: case 10: case 11:
      if (imageId == kPW) return 14 + (layoutType - 8);
      if (imageId == kCW) return 18 + (layoutType - 8);
      return 22;
    case 12: case 13: case 14: case 15: case 16: case 17:
      return 22 + (layoutType - 12);
    case 21:
      if (imageId == kM1) return 28;
      if (imageId == kM2) return 29;
      return -1;
    default:
      return -1;
  }
}

HRect GetItemsBoundingRect(const HBodyMarkItemRect* items, int32_t count) {
  HRect result;
  for (int32_t i = 0; items && i < count; ++i) {
    const HRect r(items[i].x, items[i].y, items[i].x + items[i].width, items[i].y + items[i].height);
    // Skipped before the union, so that an item without a size cannot stretch the result to its
    // position.
    if (r.IsEmpty()) continue;
    if (result.IsEmpty())
      result = r;
    else
      result.UnionWith(r);
  }
  return result;
}
