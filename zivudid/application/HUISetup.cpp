#include "zivudid/application/HUISetup.h"

#include <cstdio>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/Gui/HSoftKeyUIDelegate.h"
#include "zivudid/application/Gui/TouchScreen/HTouchUIDelegates.h"
#include "zivudid/application/look/HItemColorSet.h"
#include "zivudid/application/look/HMenuOperateStrategy.h"
#include "zivudid/application/look/HImgStyleInfo.h"
#include "zivudid/application/look/HSkinDelegates.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HToolkitUIDelegates.h"
#include "zivudid/framework/widgets/HWidget.h"

HColorGroup* g_dialogColorGroup = nullptr;
HColorGroup* g_imageColorGroup = nullptr;

namespace {

// One delegate per kind, in this order. Each kind first gets the toolkit's
// look (the lists, choosers, calendar, items and menus have their own; every
// other kind the default look, which builds the kind's widget), so every kind
// that is created or painted has a delegate; the skinned looks then take over
// the kinds they cover.
constexpr int32_t kKinds[] = {
    2,  6,  7,  49, 40, 65, 41, 55, 54,  11,  12,
    13, 17, 16, 8,  19, 53, 15, 21, 26,  27,  28,
    43, 57, 56, 52, 5,  73, 68, 113, 69, 71,  72,
    114, 116, 115, 70, 25, 23, 24, 42, 39, 44, 45,
    51, 63, 9,  18, 46, 47, 48, 10, 50, 3,   38,
    4,  14, 22, 20, 29, 30, 31, 32, 33, 34,  35,
    36, 37, 67, 75, 76, 77, 78, 79, 80, 58,  60,
    59, 61, 62, 64,
};
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 81);

constexpr const char* kMakerWithOwnLayout = "quellmar";

}  // namespace

std::span<const int32_t> RegisteredDelegateKinds() { return kKinds; }

void CreateUIDelegates() {
  // The colour table, keyed roles read from the layout values as they are now.
  InstallColorRoles();
  HItemColorSet::Rebuild();
  HColorRoleLib& lib = HColorRoleLib::Instance();
  g_dialogColorGroup = lib.GetGroup(0);
  g_imageColorGroup = lib.GetGroup(1);
  HUIManager& ui = HUIManager::Instance();
  for (int32_t kind : kKinds) ui.RegisterDelegate(kind, CreateToolkitUIDelegate(kind));
  // The skinned looks replace the defaults for the kinds they cover.
  RegisterSkinDelegates(ui);
  RegisterSoftKeyDelegates(ui);
  RegisterTouchDelegates(ui);
  // Menu rows read their select-key and knob behaviour when they are built.
  InstallMenuOperateStrategies();
}

const char* LayoutFileKey(const char* manufacturer) {
  const bool own = manufacturer && std::strncmp(manufacturer, kMakerWithOwnLayout, 8) == 0;
  return own ? "LayoutInfo_QUELLMAR_P1" : "LayoutInfo";
}

bool LoadLayoutValues() {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  layout.Apply(&InstallLayoutDefaults);
  const char* key = LayoutFileKey(HProjectOption::GetInstance().GetString(PROJECT_OPTION_MANUFACTURER));
  const char* path = HEnvironmentConfig::Instance().GetValue(key);
  if (!path || !path[0]) return true;  // no file named: the built-in values are the layout
  if (layout.Load(path)) return true;
  std::fprintf(stderr, "Layout: cannot read the layout file %s; the built-in layout stays\n", path);
  return false;
}

bool LoadImageStyles() {
  const char* path = HEnvironmentConfig::Instance().GetValue("ImgStyleInfo");
  if (!path || !path[0]) return true;  // none named: no picture has a style of its own
  if (HImgStyleInfo::Instance().Load(path)) return true;
  std::fprintf(stderr, "Layout: cannot read the image style file %s\n", path);
  return false;
}
