#include "zivudid/application/UltraSys/UltraSysObjectTreeRoot.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "src/kernel/HMail.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/HFePowerManager.h"
#include "zivudid/application/UltraSys/HImgProxyForApp.h"
#include "zivudid/application/UltraSys/HKeyArbiter.h"
#include "zivudid/application/UltraSys/HModeOnOffs.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/UltraSys.h"
#include "zivudid/application/UltraSys/HImgMenuCtrl.h"
#include "zivudid/application/UltraSys/Para/HVolumeAppOnOff.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/image/HPuncture.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HPhysioFuncMonitor.h"
#include "zivudid/application/UltraSys/UltraSysIds.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitch.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {
using namespace UltraSysIds;
// The installation preset server's query operation.
constexpr uint16_t kInstallQuery = 24;
// The UI centre's item switch: parameter 1 greys the item, 0 frees it.

// What the volume modes lock. Every volume mode: the other imaging modes'
// keys and the 2-D functions that do not apply to a volume.
constexpr int32_t kVolumeModeItems[] = {
    0xD01B, 0xD021, 0xD01F, 0xD016, 0xD01A, 0xD0B5, 0xD10A, 0xD144, 0xD1DE, 0xD1DF, 0xD083, 0xD086, 0xD0CC,
    0xD084, 0xD085, 0xD087, 0xD052, 0xC01E, 0xD0AB, 0xD04F, 0xD1FC, 0xD0BE, 0xD10B, 0xD13E, 0xD13F, 0xD170,
    0xD1C2, 0xD087, 0xD1C9, 0xD014, 0xD1CD, 0xD1E4, 0xD02F, 0xD011, 0xD030, 0xD137, 0xD1DC, 0xD1D7};
// The preview: layouts, annotation, zoom, live cine, storing, sending and
// printing.
constexpr int32_t kPreviewItems[] = {
    0xD004, 0xD005, 0xD0BD, 0xD10C, 0xB004, 0xB008, 0xD01C, 0xD042, 0xD030, 0xD1C9, 0xD014, 0xD136,
    0xD135, 0xB023, 0xC00B, 0xB046, 0xB048, 0xB047, 0xB03A, 0xB03B, 0xB06E, 0xB06D, 0xE060, 0xE061,
    0xE062, 0xE063, 0xE064, 0xE065, 0xE066, 0xE067, 0xE068, 0xE069, 0xB00A, 0xB003, 0xB006, 0xD008};
// The preview while a sweep is captured.
constexpr int32_t kPreviewCaptureItems[] = {
    0x800F, 0x800E, 0xD1B0, 0xD003, 0xD008, 0xD153, 0xB040, 0xD020, 0xC087, 0xC088, 0xC089,
    0xC08A, 0xC08B, 0xC0D2, 0xC08C, 0xC08D, 0xC08E, 0xC08F, 0xC090, 0xC091, 0xC079, 0xC07B,
    0xC07D, 0xC081, 0xC083, 0xC085, 0xC07A, 0xC07C, 0xC07E, 0xC082, 0xC084, 0xC086};
// The render display: the way back into the preview's menus and the scan's
// own depth, view and steering; reviewing a file, also the keys that would
// go back to a live scan.
constexpr int32_t kRenderItems[] = {0xD0B8, 0xD10C, 0xD022, 0xD1C4, 0xD030, 0xD1C9, 0xD014};
constexpr int32_t kRenderReviewItems[] = {0xD0B8, 0xD10C, 0xD022, 0xD1C4, 0xD15E, 0xD003, 0xD020};
// The ROI reset on a frozen sweep: B, depth, zoom, annotation, measuring,
// live cine, saving, sending and printing.
constexpr int32_t kResetRoiItems[] = {
    0xD082, 0xD0B8, 0xD0BD, 0xD022, 0xD01C, 0xD042, 0xD030, 0xD1C9, 0xD014, 0xB004, 0xAFB9,
    0xB009, 0xAFB8, 0xB008, 0xD136, 0xD135, 0xC00B, 0xB01A, 0xB011, 0xB023, 0xB013, 0xB03D,
    0xC0A8, 0xC077, 0xB046, 0xB048, 0xB047, 0xB03A, 0xB03B, 0xB06E, 0xB06D, 0xD1D7, 0xD1C4};
// The wide view's capture display, ready: the other imaging modes, layouts,
// zoom, steering and the views of the picture, live cine, storing, sending
// and printing.
constexpr int32_t kWideViewReadyItems[] = {
    0xD008, 0xD01A, 0xD01F, 0xD01B, 0xD021, 0xD144, 0xD016, 0xD004, 0xD005, 0xD052, 0xD0AB, 0xD1FC,
    0xD01C, 0xD042, 0xD08D, 0xD014, 0xD030, 0xD047, 0xD031, 0xB01A, 0xB011, 0xB023, 0xD136, 0xD135,
    0xC00B, 0xB013, 0xB03D, 0xC0A8, 0xC077, 0xB046, 0xB048, 0xB047, 0xB03A, 0xB03B, 0xB06E, 0xB06D,
    0xD04F, 0xAFBA, 0x900D, 0xD1C2, 0xD1C4, 0xD10A, 0xD137, 0xB00A, 0xB003, 0xB006, 0xE060, 0xE061,
    0xE062, 0xE063, 0xE064, 0xE065, 0xE066, 0xE067, 0xE068, 0xE069};
// While it captures, also measuring, the set-up, the report, the exam's
// end, the probe, B and the depth: nothing may change the scan under the
// sweep.
constexpr int32_t kWideViewCaptureItems[] = {
    0xAFB9, 0xAFB8, 0xB009, 0xB004, 0xB008, 0x9011, 0xC00B, 0xB01A, 0xB011, 0xB023, 0xB013, 0xB03D,
    0xC0A8, 0xC077, 0xB046, 0xB048, 0xB047, 0xB03A, 0xB03B, 0xB06E, 0xB06D, 0xAFB7, 0xB006, 0xB00A,
    0xB003, 0xAFBA, 0xB022, 0x900D, 0xB002, 0x9010, 0xD01A, 0xD01F, 0xD01B, 0xD021, 0xD144, 0xD016,
    0xD004, 0xD005, 0xD052, 0xD0AB, 0xD1FC, 0xD01C, 0xD042, 0xD08D, 0xD014, 0xD047, 0xD031, 0xD039,
    0xD136, 0xD135, 0xD082, 0xD022, 0xD014, 0xD030, 0xD007, 0xD04F, 0xD1C2, 0xD10A, 0xD137, 0xD1C4,
    0xE060, 0xE061, 0xE062, 0xE063, 0xE064, 0xE065, 0xE066, 0xE067, 0xE068, 0xE069};
// The wide view's result and its browse of the sweep's frames: the other
// imaging modes and layouts (the browse also the zoom and the biopsy guide).
constexpr int32_t kWideViewResultItems[] = {0xD01A, 0xD01F, 0xD01B, 0xD021, 0xD016, 0xD004, 0xD005, 0xD01D,
                                            0xD08D, 0xD088, 0xD087, 0xD082, 0xD1C2, 0xD10A, 0xD137};
constexpr int32_t kWideViewBrowseItems[] = {0xD01A, 0xD01F, 0xD01B, 0xD021, 0xD016, 0xD004, 0xD005, 0xD01C, 0xD042,
                                            0xD08D, 0xD088, 0xD052, 0xD082, 0xD087, 0xD01D, 0xD10A, 0xD137};
// The mode, store and live-cine keys, and B's scan keys: no display here
// asks for them.
constexpr int32_t kModeAndStoreItems[] = {0xD039, 0xB00A, 0xB022, 0x900D, 0xB003, 0x9011, 0xD008, 0xD01A, 0xD01F,
                                          0xD01B, 0xD021, 0xD016, 0xD004, 0xD005, 0xD01D, 0xD08D, 0xD088, 0xD087,
                                          0xD082, 0xB023, 0xD136, 0xD135, 0xD1C2, 0xD10A, 0xD137};
constexpr int32_t kBScanItems[] = {0xC00B, 0xD10D, 0xD022, 0xD032, 0xD02F, 0xD053, 0xD013, 0xD0FC, 0xD043, 0xD048,
                                   0xD049, 0xD1C3, 0xD041, 0xD0C3, 0xD133, 0xD0CD, 0xD014, 0xD031, 0xD011};
// The biopsy guide's verification: the only keys it leaves usable.
constexpr int32_t kGuideVerifyItems[] = {0xB040, 0x8009, 0x9007, 0x8008, 0xC00C, 0xD022, 0xB055, 0xB056,
                                         0xD054, 0xD055, 0xD056, 0xD057, 0xD058, 0xD059, 0xB010, 0xB025};
// While a frozen cine is written: the freeze key, the set-up, the probe, the
// exam's end, the review and what would leave the exam.
constexpr int32_t kFrozenCineSavingItems[] = {0xD008, 0x9011, 0xD039, 0xB003, 0xB002, 0xB00A, 0x900D};
static_assert(std::size(kWideViewResultItems) == 15 && std::size(kModeAndStoreItems) == 25 &&
              std::size(kWideViewBrowseItems) == 17 && std::size(kBScanItems) == 19 &&
              std::size(kGuideVerifyItems) == 16 && std::size(kFrozenCineSavingItems) == 7);
static_assert(std::size(kVolumeModeItems) == 38 && std::size(kPreviewItems) == 36 &&
              std::size(kPreviewCaptureItems) == 32 && std::size(kRenderItems) == 7 &&
              std::size(kRenderReviewItems) == 7 && std::size(kResetRoiItems) == 33 &&
              std::size(kWideViewReadyItems) == 56 && std::size(kWideViewCaptureItems) == 70);

// The list a mode asks for by its code (none for another code).
std::span<const int32_t> ModeItems(int32_t code) {
  using namespace DispModeIds::ModeItemList;
  switch (code) {
    case kVolumeModes: return kVolumeModeItems;
    case kPreview: return kPreviewItems;
    case kPreviewCapture: return kPreviewCaptureItems;
    case kRender: return kRenderItems;
    case kRenderReview: return kRenderReviewItems;
    case kResetRoi: return kResetRoiItems;
    case kWideViewReady: return kWideViewReadyItems;
    case kWideViewCapture: return kWideViewCaptureItems;
    case kWideViewResult: return kWideViewResultItems;
    case kModeAndStoreKeys: return kModeAndStoreItems;
    case kWideViewBrowse: return kWideViewBrowseItems;
    case kBScanKeys: return kBScanItems;
    case HPunctureCalibrate::kVerifyKeys: return kGuideVerifyItems;
    case HAsyncCineSaveCtrl::kFrozenSavingKeys: return kFrozenCineSavingItems;
    default: return {};
  }
}
}  // namespace

UltraSysObjectTreeRoot::UltraSysObjectTreeRoot(HObject* parent, UltraSysEngine engine,
                                               HOperationSystem::HMonotonicClock& clock)
    : HObject(parent, kObjectId) {
  m_chief = new UltraImgSysChiefCtrl(this);
  // Before the display-mode context: the proxy hears its first mode change.
  new HImgProxyForApp(this);
  // The same for the mode switches: TDI takes its key only once a display
  // mode has been entered.
  new HWVOnOff(this);
  new HTDIOnOff(this);
  m_ultraSys = new UltraSys(this, new HParaAdjustSwitch, std::move(engine), clock);
  new HKeyArbiter(this);
  new HFePowerManager(this);
  new HVolumeAppOnOff(this);
  new HImgMenuCtrl(this);
  new HPhysioFuncMonitor(this);
  AddVolumeFunctionItems();
  // The volume parameters' record changes join the chief's change batch,
  // each with a copy of its value: the parameter may go before the batch is
  // delivered.
  SetVolumeChangeRecorder([](int32_t sender, int32_t mail, uint16_t, const void* value, int32_t bytes) {
    HChangeCollector::Record(HIdentifiableVariant(sender, mail, HCompactVariant::FromBytes(value, bytes, false)));
  });
}

// The imaging root goes first: its shut-down still opens a chief change.
UltraSysObjectTreeRoot::~UltraSysObjectTreeRoot() {
  SetVolumeChangeRecorder(nullptr);
  delete m_ultraSys;
  delete m_chief;
}

bool UltraSysObjectTreeRoot::HasVolumeOption() {
  // The motor board answered its version query, or not.
  return IsObjectIdRegistered(INSTALL_PRESET_SERVER_ID) &&
         SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_VOLUME, kInstallQuery, 0) != 0;
}

bool UltraSysObjectTreeRoot::IsVolumeProbeInUse() const {
  // Asked already while the imaging root is being made (its first probe
  // choice restores the parameters): the slot manager then answers.
  const HProbeSlotManager* slots = m_ultraSys ? m_ultraSys->GetSlotManager()
                                              : dynamic_cast<HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
  return slots && IsVolumeProbe(slots->CurrentProbe());
}

bool UltraSysObjectTreeRoot::IsVolumeImagingAvailable() {
  // A volume probe alone offers no 3D/4D: the motor board must answer too.
  return HasVolumeOption() && IsVolumeProbeInUse();
}

namespace {
// The component menu's rows: the menu index each stands for and its title's
// function item.
struct HComponentItem {
  int32_t menu;
  int32_t function;
};
constexpr HComponentItem kComponentItems[] = {
    {0, 0xD082},  {1, 0xD083},  {2, 0xD086},  {3, 0xD0CC},  {4, 0xD084},  {5, 0xD085},  {7, 0xD087},  {8, 0xD0BE},
    {9, 0xD10B},  {11, 0xD13E}, {12, 0xD13F}, {13, 0xD0B8}, {14, 0xD206}, {15, 0xD205}, {16, 0xD207}, {17, 0xD203},
    {18, 0xD208}, {19, 0xD204}, {20, 0xD202}, {21, 0xD10C}, {22, 0xD209}, {23, 0xD170}, {24, 0xD1C2}, {25, 0xD08C}};
static_assert(std::size(kComponentItems) == 24);
constexpr int32_t kCwTitle = 0xD0CC, kLorvexTitle = 0xD0BE, kFreezeTitle = 0xD087;
// The titles left out while their items are greyed.
constexpr int32_t kGreyedTitles[] = {0xD1C2, 0xD0B8, 0xD206, 0xD205, 0xD203, 0xD207,
                                     0xD204, 0xD202, 0xD209, 0xD208, 0xD10C};
bool IsWideViewMode(intptr_t mode) { return mode == 0x8000 || mode == 0x8001 || mode == 0x8002; }
bool IsVolumeMode(intptr_t mode) { return mode == 0x7000 || mode == 0x7002 || mode == 0x7003; }
}  // namespace

void UltraSysObjectTreeRoot::BuildComponentMenu(HMenuElemPackageSpec* package, int32_t menuIndex) {
  if (!package) return;
  const bool cwBoard = HFeParamFacade::GetBoardVersion("CwBoard") != HFeParamFacade::kNoBoard;
  const intptr_t mode =
      IsObjectIdRegistered(DISP_MODE_CONTEXT_ID) ? SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0) : 0;
  const HFuncItemCatalog& catalog = GetFuncItemCatalog();
  for (const HComponentItem& item : kComponentItems) {
    if (item.menu == menuIndex) continue;
    if (item.function == kCwTitle && !cwBoard) continue;
    if (std::find(std::begin(kGreyedTitles), std::end(kGreyedTitles), item.function) != std::end(kGreyedTitles) &&
        catalog.IsItemMasked(item.function))
      continue;
    if (item.function == kLorvexTitle && !IsWideViewMode(mode)) continue;
    if (item.function == kFreezeTitle && IsVolumeMode(mode)) continue;
    package->AddElement(new HMenuCmdItemSpec(item.function));
  }
}

void UltraSysObjectTreeRoot::OnMail(HMessage& record) {
  switch (record.mailId) {
    case IMAGING_MAIL_COMPONENT_MENU:
      BuildComponentMenu(reinterpret_cast<HMenuElemPackageSpec*>(record.data), record.param);
      return;
    // The volume's availability, as the function queries answer it.
    case kVolumeInUseMail: record.result = IsVolumeImagingAvailable() ? 1 : 0; return;
    case kVolumoMail:
    case kVolumoMailToo: record.result = 1; return;
    case kVolumeOptionMail: record.result = HasVolumeOption() ? 1 : 0; return;
    // Unfreezing (and freezing) asked of the top goes to the imaging system.
    case IMAGING_MAIL_FREEZE:
      record.result = m_ultraSys ? SendMail(UltraSys::kObjectId, record.mailId, record.param, record.data) : 0;
      return;
    default: HObject::OnMail(record);
  }
}

void UltraSysObjectTreeRoot::AddVolumeFunctionItems() {
  // Named for the volume option.
  const bool option = HasVolumeOption();
  // The 3D/4D key toggles the on/off through the chief controller.
  HFuncItem item;
  item.id = MENU_FUNC_VOLUME;
  item.kind = 19;
  item.receiver = UltraImgSysChiefCtrl::kObjectId;
  item.mail = VolumeCaptureMail::kVolumeOnOffMail;
  item.flags = 1;
  item.name = option ? "3D/4D" : "Volumo";
  GetFuncItemCatalog().AddItem(item);
  // The touch pad's 3D/4D asks the menu controller for the volume's menu
  // kind; same name.
  HFuncItem pad;
  pad.id = IMG_TOUCH_VOLUME;
  pad.kind = 21;
  pad.receiver = UltraImgSysChiefCtrl::kObjectId;
  pad.mail = HImgMenuCtrl::kMenuKindMail;
  pad.data = HImgMenuCtrl::kVolumeKind;
  pad.flags = 1;
  pad.name = item.name;
  GetFuncItemCatalog().AddItem(pad);
  // The title of the volume ROI set again asks for that menu; same name.
  pad.id = HImgMenuCtrl::kRoiResetTitle;
  pad.data = HImgMenuCtrl::kRoiResetKind;
  GetFuncItemCatalog().AddItem(pad);
}

intptr_t UltraSysObjectTreeRoot::RunProbeChoice(HProbeChoiceRequest& request, bool examMode) {
  // The opener's place and size; the dialog's layout for the port count
  // gives the final size, and it stands centred at the top.
  HProbeSelectDlg dialog(100, 0, 415, 480, examMode, HProbeLink::GetInstance().GetSocketCount());
  dialog.MoveTo((kScreenWidth - dialog.GetWidth()) / 2, 0);
  // The columns from the right: slot 2 first.
  for (int32_t slot = 2; slot >= 0; --slot)
    if (slot < request.count) dialog.AddPort(slot, request.entries[slot]);
  const intptr_t result = dialog.DoModal();
  request.slot = result == DIALOG_OK ? dialog.ChosenSlot() : 0;
  request.exam = result == DIALOG_OK ? dialog.ChosenExam() : 0;
  return result;
}

void UltraSysObjectTreeRoot::OnChildNotify(HChildMessage& record) {
  if (record.mailId == HImgProxyForApp::kRefreshRecordNotify || record.mailId == HImgProxyForApp::kImageParamNotify) {
    auto* proxy = dynamic_cast<HImgProxyForApp*>(FindObjectById(HImgProxyForApp::kObjectId));
    record.result = 0;
    if (!proxy) return;
    if (record.mailId == HImgProxyForApp::kRefreshRecordNotify)
      record.result = reinterpret_cast<intptr_t>(proxy->RefreshImageRecord(static_cast<int32_t>(record.data)));
    else
      record.result = proxy->OnImageParamChanged(reinterpret_cast<const HModeImage*>(record.data)) ? 1 : 0;
    return;
  }
  if (record.mailId == kCineSaveItems || record.mailId == kImageSaveItem) {
    // "Save Cine", its prospective and retrospective forms; "Save".
    static constexpr int32_t kCineItems[] = {0xB023, 0xD136, 0xD135};
    static constexpr int32_t kImageItems[] = {0xC00B};
    for (int32_t item : record.mailId == kCineSaveItems ? std::span<const int32_t>(kCineItems)
                                                         : std::span<const int32_t>(kImageItems))
      SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, record.param, item);
    return;
  }
  if (record.mailId == VolumeCaptureMail::kVolumeProbeActive) {
    record.result = IsVolumeImagingAvailable() ? 1 : 0;
    return;
  }
  // The patient application's cine to USB and notice (23859); the image
  // list window's disable and enable.
  if (record.mailId == kSaveCineToUsb) {
    record.result = SendMail(PATIENT_APP_OBJECT_ID, PATIENT_MAIL_USB_CINE, 0, record.data);
    return;
  }
  if (record.mailId == kOwnCineNotice) {
    record.result = SendMail(PATIENT_APP_OBJECT_ID, 23859, 0, record.data);
    return;
  }
  if (record.mailId == kImageListLock) {
    record.result = SendMail(IMAGE_LIST_WINDOW_ID, record.data != 0 ? IMAGE_LIST_MAIL_DISABLE : IMAGE_LIST_MAIL_ENABLE, 0, 0);
    return;
  }
  if (const std::span<const int32_t> items = ModeItems(record.mailId); !items.empty()) {
    if (auto* list = reinterpret_cast<HFuncItemList*>(record.data)) {
      list->ids = items.data();
      list->count = static_cast<int32_t>(items.size());
    }
    record.result = 1;
    return;
  }
  if (record.mailId == kVolumeKeyOffered || record.mailId == kVolumeKeyOfferedToo) {
    record.result = 1;
    return;
  }
  if (record.mailId == kChooseAll || record.mailId == kChooseFiltered) {
    auto* request = reinterpret_cast<HProbeChoiceRequest*>(record.data);
    record.result = request ? RunProbeChoice(*request, record.mailId == kChooseFiltered) : 0;
    return;
  }
  if (record.mailId == kComponentMenuNotify) {
    BuildComponentMenu(reinterpret_cast<HMenuElemPackageSpec*>(record.data), record.param);
    record.result = record.param;
    return;
  }
  // CW comes with the CW board, when the front end has one (live CW still
  // needs a probe that can do it, which the CW key asks).
  if (record.mailId == kCwBoardOffered) {
    record.result = HFeParamFacade::GetBoardVersion("CwBoard") != HFeParamFacade::kNoBoard ? 1 : 0;
    return;
  }
  if (AnswerSystemQuery(record)) return;
  // Colour flow and its power form come with every system, and so do the
  // wide view and TDI; every other function query of the imaging tree: not
  // offered.
  record.result = record.mailId == kColourOffered || record.mailId == kColourOfferedToo ||
                          record.mailId == kWideViewOffered ||
                          record.mailId == kTdiOffered
                      ? 1
                      : 0;
}

bool UltraSysObjectTreeRoot::AnswerSystemQuery(HChildMessage& record) {
  switch (record.mailId) {
    // Leaving a reviewed file: the patient side closes it and keeps the
    // picture frozen (the imaging goes live by itself).
    case kReviewLeft: record.result = SendMail(PATIENT_APP_OBJECT_ID, PATIENT_MAIL_CLOSE_REVIEW_FROZEN, 0, 0); return true;
    // The two numbers of an image file's header and the software's version
    // text.
    case kFileFormat: record.result = kFileFormatNumber; return true;
    case kFileFormatSub: record.result = 0; return true;
    case kVersionText: {
      const size_t bytes = std::strlen(kSystemSoftwareVersion) + 1;
      if (record.data) std::memcpy(reinterpret_cast<void*>(record.data), kSystemSoftwareVersion, bytes);
      record.result = static_cast<intptr_t>(bytes - 1);
      return true;
    }
    // The patient application and the mail a saved cine is told with.
    case kPatientMails:
      if (auto* words = reinterpret_cast<int32_t*>(record.data)) {
        words[0] = PATIENT_APP_OBJECT_ID;
        words[1] = SAVE_MAIL_CINE;
      }
      return true;
    case kStoreRight:
      record.result = SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, kImagingStoreRight) != 0 ? 1 : 0;
      return true;
    case kVolumoPresent: record.result = 1; return true;
    case kVolumeOptionPresent: record.result = HasVolumeOption() ? 1 : 0; return true;
    default: return false;
  }
}
