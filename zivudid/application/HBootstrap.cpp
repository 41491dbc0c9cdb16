#include "zivudid/application/HBootstrap.h"

#include "zivudid/peripheral/file/HAppDir.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/Gui/HMultiButtonResApplicant.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/HScreenZoomCtrl.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/periapp/HPeriObjects.h"
#include "zivudid/application/periapp/media/HMediaObjects.h"
#include "zivudid/application/periapp/media/HVideoDispatch.h"
#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/application/periapp/player/HAnimationHandler.h"
#include "zivudid/application/periapp/player/HDcmView.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/application/maintenance/HRemoteDesktop.h"
#include "zivudid/application/maintenance/HTxtLogDlg.h"
#include "zivudid/component/Maintenance/HMaintObjects.h"
#include "zivudid/component/Maintenance/HSystemDataRegistry.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/application/HPeriPlatform.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"

namespace {
const char* ConfigValue(const char* key) {
  const char* value = HEnvironmentConfig::Instance().GetValue(key);
  return value && *value ? value : nullptr;
}

HPanelSetup* g_panelSetup = nullptr;
}  // namespace

HPanelSetup* GetPanelSetup() { return g_panelSetup; }
void SetPanelSetup(HPanelSetup* setup) { g_panelSetup = setup; }

void RegisterVersionEntries() {
  struct Entry {
    int32_t id;
    const char* name;
    const char* key;
  };
  static constexpr Entry kFolders[] = {
      {0xF0F0, "Image Data Version", "HardDisk_IMAGE_Path"}, {0xF0F1, "Fpga Data Version", "HardDisk_FPGA_Path"},
      {0xF0F2, "Video Data Version", "HardDisk_VIDEO_Path"}, {0xF0F3, "Gui Data Version", "HardDisk_GUI_Path"},
      {0xF0F4, "App Data Version", "HardDisk_APP_Path"},     {0xF0F5, "Exe Data Version", "HardDisk_EXE_Path"},
      {0xF0F6, "PreSet Data Version", "HardDisk_PRESET_Path"},
  };
  HVersionItemManager& registry = HVersionItemManager::Instance();
  registry.Register(VERSION_ENTRY_UPGRADE, "UPG Version", &CreateVersionSource<HVersionFromSystemSoft>, nullptr,
                    HVersionItemManager::SHOW_DETAIL);
  for (const Entry& e : kFolders)
    if (const char* folder = ConfigValue(e.key))
      registry.Register(e.id, e.name, &CreateVersionSource<HVersionFromDirFile>, folder, HVersionItemManager::SHOW_ABOUT);
}

void RegisterSystemDataFiles() {
  struct Entry {
    int32_t id;
    const char* key;
  };
  static constexpr Entry kFiles[] = {{kFontDataId, "FNTDATA_PATH"},
                                     {kMeasureDataId, "OBDDATA_PATH"},
                                     {kPinYinDictDataId, "CIMDATA_PY_PATH"},
                                     {kWuBiDictDataId, "CIMDATA_WB_PATH"}};
  for (const Entry& e : kFiles)
    if (const char* path = ConfigValue(e.key)) HSystemDataManager::Instance().Register(e.id, &CreateFileDataLoader, path);
}

namespace {

// The DVR names its titles after the current exam's patient: the patient
// application fills a whole patient record for the asker.
std::string CurrentPatientTitle(Hdvr& asker) {
  HPatientRecord current;
  if (asker.SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, PATIENT_RECORD_READ,
                     reinterpret_cast<intptr_t>(&current)) == 0)
    return {};
  return Hdvr::TitleNameOf(current.basic->TAG_PatientID, current.basic->TAG_PatientsLastName,
                           current.basic->TAG_PatientsFirstName);
}

// The recorder's soft keys on the bar: a package of its function keys under
// the package's name, given back when its menu goes.
class HDvrSoftKeyBar : public HDvrSoftKeys {
 public:
  explicit HDvrSoftKeyBar(HObject* owner) : m_applicant(owner) {}
  void Show(const char* name, const std::vector<int32_t>& functions) override {
    HMultiButtonPackageSpec package;
    for (const int32_t f : functions) package.AddButton(new HCmdMultiButtonSpec(f));
    if (m_applicant.Query(RES_TAG_ANY) != 0) m_applicant.Release(RES_TAG_ANY);
    m_applicant.Apply(&package, name, 0, RES_DEFAULT_PRIORITY);
  }
  void Release() override {
    if (m_applicant.Query(RES_TAG_ANY) != 0) m_applicant.Release(RES_TAG_ANY);
  }

 private:
  HMultiButtonResApplicant m_applicant;
};

HDvrSoftKeys* MakeDvrSoftKeyBar(HObject* owner) { return new HDvrSoftKeyBar(owner); }

}  // namespace

void HZivudidSubPeripheral::InitUltrasoundSoftware() {
  SetDvrTitleSource(&CurrentPatientTitle);
  SetDvrSoftKeysMaker(&MakeDvrSoftKeyBar);
  // Panel inputs pass the power-save controller first while it idles.
  new HPanelMonitor(this);
  new HPowerSaveCtrlContext(this);
  new HOtherUsbMng(this);
  new HUsbIconShell(this);
  new HUsbMng(this, true);
  // The burn manager asks the printer store's disc option whenever the
  // presets are reloaded.
  HBurnMng::Instance()->SetFormatSource([] {
    HObject asker;
    return asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_DISC_OPTION, 0, 0);
  });
  // The disc and file code's platform: the locale's time zone and the
  // language's code page.
  RegisterPlatform();
  RefreshLocalCharset();
  StartOpticalPeripherals();
  new HOpticalDiscUI(this);
  HAppDir::GetInstance().Trace("subPeri::new HOpticalDiscUI finished");
  new HPeriPortConfig(this);
  new HSwitchCom(this);
  // The file players, in the order their screens expect them.
  new HFileManager(this);
  new HUltraPlayer(this);
  new HPhotoView(this);
  new HMonitorTestCtrl(this);
  // The remote desktop's screen sharing, held for the whole run.
  new HRemoteDesktopManager(this);
  new HShowcastPlayCtrl(this);
  new HDcmView(this);
  new HAnimationHandler(this);
  new HTxtReader(this);
  // The video requests' router, whatever recorder is configured.
  new HVideoDispatch(this);
  new HVideo(this);
}

void HZivudidSubPeripheral::OnPresetsApplied(int32_t) {
  RefreshLocalCharset();
  HBurnMng::Instance()->ReloadBurnFormat();
  // The disc the button judges against the format may have changed.
  if (auto* disc = dynamic_cast<HOpticalDiscUI*>(FindObjectById(HOpticalDiscUI::kId))) disc->Refresh();
  const int32_t recorder = AskPeriPresetWord(this, PERI_CURRENT_RECORDER);
  // The VCR's control replaces the DVR's; a DVR setting brings the DVR's
  // control back; other values leave what there is.
  if (recorder == 2 && !dynamic_cast<HVcr*>(m_recorder)) {
    delete m_recorder;
    m_recorder = new HVcr(this);
  } else if (recorder == 1 && !dynamic_cast<Hdvr*>(m_recorder)) {
    delete m_recorder;
    m_recorder = new Hdvr(this);
  }
}

void HZivudidSubPlatform::InitUltrasoundSoftware() {
  m_zoom = new HScreenZoomCtrl(this);
  new HMaintenance(this);
  // Shut-down requests (power key, the window's close) end in its orderly exit.
  new HPowerSwitch(this);
}

void HZivudidSubPlatform::OnPresetsApplied(int32_t) {
  if (m_zoom) m_zoom->Reset();
}

void HZivudidSubArchitecture::InitUltrasoundSoftware() { new HOtherMenuMng(this); }
