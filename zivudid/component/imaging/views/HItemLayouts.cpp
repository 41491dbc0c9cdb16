/*
 * Gives item layouts their starting colours: text and background from the skin's colour roles,
 * highlight and value-row colours from the layout file. They are read when a layout is built,
 * which then keeps its own copies.
 */
#include "zivudid/component/imaging/views/HItemLayouts.h"

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
// The global colour group of the skin.
constexpr int32_t kGlobalColorStyle = 0;
constexpr int32_t kItemForeRole = 12;
constexpr int32_t kItemBackRole = 118;

uint32_t LayoutColor(const char* key) { return static_cast<uint32_t>(Layout(key)); }
}  // namespace

uint32_t ParamItemNormalForeColor() { return LayoutColor("Kavrin_PARAITEM_NORMAL_FGCOLOR"); }
uint32_t ParamItemNormalBackColor() { return LayoutColor("Kavrin_PARAITEM_NORMAL_BGCOLOR"); }

HItemLayout::HItemLayout()
    : foreColor(HColorRoleLib::Instance().GetColor(kItemForeRole, kGlobalColorStyle)),
      backColor(HColorRoleLib::Instance().GetColor(kItemBackRole, kGlobalColorStyle)),
      highlightColor(LayoutColor("Kavrin_PARAITEM_HLIGHT_FGCOLOR")) {}

HValueItemLayout::HValueItemLayout()
    : activeForeColor(LayoutColor("Kavrin_PARAITEM_ACTIVE_FGCOLOR")),
      activeBackColor(LayoutColor("Kavrin_PARAITEM_ACTIVE_BGCOLOR")) {
  // The base constructor has already run and set the skin's colours; value rows replace them here
  // with the parameter-row colours.
  foreColor = ParamItemNormalForeColor();
  backColor = ParamItemNormalBackColor();
  hAlign = 0;
  fontGroup = "ParamInfo";
}
