#include "zivudid/application/Gui/HBodyMarkInterfaceImp.h"

#include "zivudid/application/Gui/HBodyMarkPresetParamImp.h"

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/ultrasys/src/algorithm/HAppImgSet.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/Gui/HMultiButtonResApplicant.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr uint16_t kBodyMarkSoftKeys = 0xFFFF;

}  // namespace

void HBodyMarkInterfaceImp::ShowMultiButtons(HResourceApplicant* applicant, HBodyMarkLayer* layer) {
  HideMultiButtons(applicant);
  auto* keys = dynamic_cast<HMultiButtonResApplicant*>(applicant);
  if (!keys || !layer) return;
  HMultiButtonPackageSpec package;
  // "Library" prints the shown library's name, "Display" whether the marks
  // are shown; each press steps it.
  package.AddButton(new HCmdMultiButtonSpec(BODYMARK_FUNC_EXIT));
  HAnnotationConverters* shown = AnnotationConverters();
  package.AddButton(new HParamMultiButtonSpec(BODYMARK_FUNC_LIBRARY, shown ? &shown->libraryId : nullptr, false,
                                              SOFTKEY_ANY_SENDER));
  package.AddButton(
      new HParamMultiButtonSpec(BODYMARK_FUNC_DISPLAY, layer->DisplayConverter(), false, BODY_MARK_LAYER_ID));
  package.AddButton(new HCmdMultiButtonSpec(MENU_FUNC_CLEAR_ALL));
  keys->Apply(&package, Translate("Picto"), 0, 2);
}

void HBodyMarkInterfaceImp::HideMultiButtons(HResourceApplicant* applicant) {
  if (applicant && applicant->Query(kBodyMarkSoftKeys)) applicant->Release(kBodyMarkSoftKeys);
}

HResourceApplicant* HBodyMarkInterfaceImp::CreateMultiButtonApplicant(HObject* owner) {
  return new HMultiButtonResApplicant(owner);
}

int32_t HBodyMarkInterfaceImp::GetLibraryOfExamMode(int32_t examMode) {
  // Parameter 24: the exam mode named in the data; -1 for one the server
  // does not hold, which has no row either.
  const auto category =
      static_cast<int32_t>(AskForBodyMarks(EXAM_LIBRARY_ID, MAIL_EXAM_APPLICATION, 24, static_cast<int16_t>(examMode)));
  return GetLibraryOfCategory(category);
}

int32_t HBodyMarkInterfaceImp::GetLibraryOfCategory(int32_t category) { return BodyMarkLibraryOfCategory(category); }

bool HBodyMarkInterfaceImp::IsLibraryAvailable(int32_t libraryId) { return IsBodyMarkLibraryAvailable(libraryId); }

bool HBodyMarkInterfaceImp::IsDefinitionAvailable(const HBodyMarkDef* def) {
  return IsBodyMarkDefinitionAvailable(def);
}

// Body-mark mode draws its marks over the other layers' drawings while it is on.
void HBodyMarkEventNotifyInterfaceImp::OnLayerActivated() {
  AskForBodyMarks(BODY_MARK_LAYER_MNG_ID, BODYMARK_MAIL_MODE_STARTED, 0, 0);
  AskForBodyMarks(APP_LAYER_OBJECT, APP_LAYER_MAIL_TO_BACK, 0, BODY_MARK_LAYER_ID);
}

void HBodyMarkEventNotifyInterfaceImp::OnLayerDeactivated() {
  AskForBodyMarks(BODY_MARK_LAYER_MNG_ID, BODYMARK_MAIL_MODE_ENDED, 0, 0);
}

void HBodyMarkEventNotifyInterfaceImp::SetBodyMarkKeyActive(bool active) {
  // One item (count in the low byte); the high byte sets the item's off
  // flag again.
  static const int32_t kItem = BODYMARK_KEY_FUNCTION;
  AskForBodyMarks(UI_CENTER_ID, UI_MAIL_SET_OFF, active ? 0x0001 : 0x0101, reinterpret_cast<intptr_t>(&kItem));
}

void HBodyMarkEventNotifyInterfaceImp::ReportPlacement(int32_t dockKey, const BodyMarkRecord& record, int32_t index) {
  // The image proxy hands the record to the dock's image and the images
  // linked with it, and to the keeper of the marks' places.
  uint8_t block[BodyMarkRecord::kBlockBytes];
  record.Encode(block);
  HCineCommandRecord change;
  change.targetId = dockKey;
  change.data = reinterpret_cast<intptr_t>(block);
  change.slot = index;
  HObject().SendMail(APP_IMG_PROXY_ID, APP_IMG_LINKED_CHANGE, 3, reinterpret_cast<intptr_t>(&change));
}

void HBodyMarkEventNotifyInterfaceImp::OnProbeMarkerChanged(HBodyMarkProbeCtrl* marker) {
  if (!marker || AskForBodyMarks(BODY_MARK_LAYER_ID, BODYMARK_MAIL_IS_ACTIVE, 0, 0) == 0) return;
  // The browser puts the pointer onto a thumbnail.
  HObject().PostMail(BODYMARK_BROWSER_ID, BODYMARK_BROWSER_MAIL_POINTER_IN, 0, 0);
}

void InstallBodyMarkAppInterfaces() {
  static HBodyMarkInterfaceImp marks;
  static HBodyMarkBrowserInterfaceImp browser;
  static HBodyMarkEventNotifyInterfaceImp events;
  InstallBodyMarkInterfaces(&marks, &browser, &events);
}
