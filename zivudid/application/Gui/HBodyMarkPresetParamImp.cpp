#include "zivudid/application/Gui/HBodyMarkPresetParamImp.h"

#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/application/preset/HBodyMarkPresetDlg.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr const char* kBuiltInFolder = "C:\\T7\\app\\bodymark_vet\\";

intptr_t Ask(int32_t receiver, int32_t mail, uint16_t param, intptr_t data) {
  return AskForBodyMarks(receiver, mail, param, data);
}

int32_t LayoutValue(const char* name) { return HLayoutInfoFile::Instance().GetValue(name); }

}  // namespace

void HBodyMarkPresetParamInterfaceImp::Init() {
  HBodyMarkConfig& config = BodyMarkConfig();
  // The setting's text goes when the settings are read again; the folder
  // the component points at is kept here.
  static std::string folderText;
  const char* folder = HEnvironmentConfig::Instance().GetValue("BMKDATAPATH_VET");
  folderText = folder ? folder : kBuiltInFolder;
  config.pictureFolder = folderText.c_str();
  config.browserItemWidth = 57;
  config.browserItemsPerPage = 9;
  // Without the first colour the layout file says nothing of the three.
  if (LayoutValue("BodyMarkItemColor") != 0) {
    config.itemColour = static_cast<uint32_t>(LayoutValue("BodyMarkItemColor"));
    config.firstItemColour = static_cast<uint32_t>(LayoutValue("BodyMarkFirstColor"));
    config.browserItemColour = static_cast<uint32_t>(LayoutValue("BodyMarkBrowserItemColor"));
  }
}

int32_t HBodyMarkPresetParamInterfaceImp::GetCurrentExamMode() {
  // The exam mode the images are shown under answers; no image proxy here
  // answers the proxy's own question.
  return static_cast<int32_t>(Ask(HBeImgExamMode::kObjectId, HBeImgExamMode::kMailId, 9, 0));
}

int32_t HBodyMarkPresetParamInterfaceImp::GetExamCategory(int32_t examMode) {
  // Parameter 24: the exam mode named in the data.
  return static_cast<int32_t>(Ask(EXAM_LIBRARY_ID, MAIL_EXAM_APPLICATION, 24, static_cast<int16_t>(examMode)));
}

const HBodyMarkPresetParamInterface::Placements* HBodyMarkPresetParamInterfaceImp::GetStoredPlacements() {
  return reinterpret_cast<const Placements*>(Ask(APP_TEMP_STORE_ID, BODYMARK_MAIL_GET_POSITIONS, 0, 0));
}

void HBodyMarkPresetParamInterfaceImp::LoadPlacements(Placements& list) {
  if (IsPlacementStoreEnabled() == 0) return;
  list.clear();
  // A copy first: the list gets the records as they were when asked.
  if (const Placements* stored = GetStoredPlacements()) {
    const Placements copy = *stored;
    list.insert(list.end(), copy.begin(), copy.end());
  }
}

void HBodyMarkPresetParamInterfaceImp::SavePlacements(const Placements& list) {
  if (IsPlacementStoreEnabled() == 0) return;
  Ask(APP_TEMP_STORE_ID, BODYMARK_MAIL_SET_POSITIONS, 0, reinterpret_cast<intptr_t>(&list));
}

void HBodyMarkPresetParamInterfaceImp::GetExamModeList(intptr_t list) {
  Ask(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, list);
}

void HBodyMarkPresetParamInterfaceImp::SendExamModeCommand(int16_t index) {
  Ask(EXAM_MODE_MANAGER_ID, EXAM_MAIL_SAVE_BODYMARK, static_cast<uint16_t>(index), 0);
}

int32_t HBodyMarkPresetParamInterfaceImp::IsPlacementStoreEnabled() {
  return static_cast<int32_t>(Ask(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0));
}

bool HBodyMarkPresetParamInterfaceImp::IsInImageArea(HBodyMarkPoint p) {
  // Read at every call: the layout may have changed since the last one.
  const int32_t x = LayoutValue("IMAGE_AREA_POSI_X"), y = LayoutValue("IMAGE_AREA_POSI_Y");
  const int32_t w = LayoutValue("IMAGE_AREA_WIDTH"), h = LayoutValue("IMAGE_AREA_HEIGHT");
  return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h;
}

intptr_t AskForBodyMarks(int32_t receiver, int32_t mail, uint16_t param, intptr_t data) {
  HObject sender;
  return sender.SendMail(receiver, mail, param, data);
}

HBodyMarkPresetParamInterfaceImp& InstallBodyMarkPresetParam() {
  static HBodyMarkPresetParamInterfaceImp imp;
  BodyMarkConfig().param = &imp;
  return imp;
}
