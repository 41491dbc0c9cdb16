/*
 * Turns named layout values and colour roles into one shared set of row gradients, text colours
 * and a frame colour, and paints rows with it. Build makes a fresh set; a function-local static
 * holds the shared one, which Instance hands out read-only and Rebuild overwrites in place.
 * FillRow picks the middle row and leaves the drawing to FillBands.
 */
#include "zivudid/application/look/HItemColorSet.h"

#include <algorithm>
#include <string>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

constexpr uint32_t kTransparentKey = 0x010101;

HItemColorSet::Gradient Named(const char* suffix) {
  const auto get = [suffix](const char* part) {
    // Named("SelFocus") starts with ItemBkColor_Beg_SelFocus, so the suffix must match the
    // spelling used in the layout values.
    const std::string key = std::string("ItemBkColor_") + part + "_" + suffix;
    return static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue(key.c_str()));
  };
  return {get("Beg"), get("MidUp"), get("MidDown"), get("End")};
}

}  // namespace

namespace {
HItemColorSet& Current() {
  static HItemColorSet set = HItemColorSet::Build();
  return set;
}
}  // namespace

const HItemColorSet& HItemColorSet::Instance() { return Current(); }

// Assigns into the same object, so a reference kept from Instance stays valid and shows the new
// colours.
void HItemColorSet::Rebuild() { Current() = Build(); }

HItemColorSet HItemColorSet::Build() {
  HItemColorSet set;
  set.m_gradients[SELECTED_FOCUSED] = Named("SelFocus");
  set.m_gradients[SELECTED_UNFOCUSED] = Named("SelNonFocus");
  set.m_gradients[HIGHLIGHTED] = Named("Hightlight");
  // Plain rows leave the view's background showing.
  set.m_gradients[ODD_ROW] = {kTransparentKey, kTransparentKey, kTransparentKey, kTransparentKey};
  set.m_gradients[PLAIN] = set.m_gradients[ODD_ROW];
  const HColorRoleLib& roles = HColorRoleLib::Instance();
  set.m_texts = {roles.GetColor(97, 0), roles.GetColor(98, 0), roles.GetColor(99, 0), roles.GetColor(96, 0),
                 roles.GetColor(96, 0)};
  set.m_frame = roles.GetColor(94, 0);
  return set;
}

void HItemColorSet::FillRow(HPainter& painter, int32_t entry, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  // Rows 0 to 19 split at 9: the upper band takes 0 to 9, the lower 10 to 19.
  FillBands(painter, entry, x1, y1, x2, y1 + (y2 - y1) / 2, y2);
}

void HItemColorSet::FillBands(HPainter& painter, int32_t entry, int32_t x1, int32_t y1, int32_t x2, int32_t split,
                              int32_t y2) const {
  if (x2 < x1 || y2 < y1) return;
  const Gradient& g = GetGradient(entry);
  painter.GradientFill(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                       static_cast<int16_t>(std::min(split, y2)), g.begin, g.midUp, 1);
  // A split at or past y2 gives the upper band the whole row and leaves out the lower one.
  if (split + 1 <= y2)
    painter.GradientFill(static_cast<int16_t>(x1), static_cast<int16_t>(split + 1), static_cast<int16_t>(x2),
                         static_cast<int16_t>(y2), g.midDown, g.end, 1);
}
