#include "zivudid/application/preset/HPresetEditorPages.h"

#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/application/preset/HExamPodMapDlgEx.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/keypresets/HImgTouchPresetWidget.h"

namespace {
HWidget* MakeTouchPresetPage(HObject* dialog, int32_t, int32_t x, int32_t y) {
  return new HTouchPresetPage(dialog, x, y);
}
}  // namespace

void RegisterPresetEditorPages() {
  RegisterSetupPage({FUNC_TOUCH_PRESET_PAGE, TOUCH_PRESET_PAGE_ID, "Touch Preset", &MakeTouchPresetPage});
  // The map editor is a dialog of its own: its catalogued service function
  // sends the mail that runs it over the Setup screen, so the entry needs no
  // page maker.
  RegisterSetupPage({FUNC_POD_MAP_EDITOR, POD_DLG_ID, "EOD", nullptr});
}
