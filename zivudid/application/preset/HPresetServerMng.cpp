
/*
 * Owns the preset stores, moves their files in and out, and runs the Setup mode. Transfers work on
 * the files in the current folder: the stores name the files of a category, the package code packs
 * or unpacks them, and the stores are then deleted and made anew so that they read what is on
 * disk. Skip callbacks hold back files the site has set itself. OnMail is the entry for all of
 * this; flags gathered during Setup decide what is announced, or whether the application restarts,
 * when it ends. Import needs a progress callback registered by mail beforehand.
 */
#include "zivudid/application/preset/HPresetServerMng.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HProjectOption.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetPaths.h"
#include "zivudid/application/preset/HPresetTransfer.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/component/presetframework/HIOBuffer.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "src/kernel/HDeviceMails.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/framework/simulator/HScreen.h"

// Goes to 0 once the Setup runner has returned and back to 1 when EndSetup completes.
int32_t imagingScreenShown = 1;

namespace {

// Both hooks may stay null: Setup is then entered without a dialog, and RestartApplication does
// nothing.
HSetupTreeRunner g_setupRunner = nullptr;
HRestartHandler g_restart = nullptr;
// The last non-zero option value seen, used to refill the option when it reads 0.
int32_t g_vetType = 1;

// The entries of the Setup and system menus, maintenance, logs, updates,
// user data, logins, calibration, page navigation, print and brightness keys.
const int32_t kSetupMaskedItems[140] = {
    36871, 45097, 45096, 36895, 57438, 36886, 36887, 36888, 36921, 49245, 49321, 49322, 49323, 45110, 36916, 32776,
    49163, 49271, 32778, 45131, 45163, 49185, 49186, 49187, 49207, 49206, 49189, 49190, 49191, 49210, 49209, 49193,
    49184, 49194, 49205, 49204, 49201, 49202, 49192, 49203, 45077, 49242, 49243, 49246, 49265, 49266, 49267, 69634,
    49326, 49359, 49244, 45098, 45089, 36870, 49166, 49167, 49164, 45101, 45102, 45120, 36876, 36917, 49208, 49211,
    49212, 49213, 49214, 49324, 49239, 49248, 49215, 49168, 49169, 49170, 49171, 36889, 49249, 45072, 45093, 49314,
    49315, 32783, 32782, 49229, 49230, 49250, 45143, 49231, 49232, 49233, 49234, 49317, 49318, 49319, 49172, 49235,
    49228, 49237, 49238, 49240, 57452, 36905, 45135, 36910, 36908, 36909, 49236, 49353, 49352, 49351, 49325, 45145,
    57440, 57441, 57442, 57443, 57444, 57445, 57446, 57447, 57448, 57449, 49327, 49328, 49329, 49330, 49331, 49332,
    49333, 49334, 49335, 49336, 49337, 49340, 49341, 49344, 49348, 49349, 49350, 49360};
const int32_t kSetupItem[1] = {SETUP_FUNC_ENTER};

// Export puts the kind into the job and Import passes it to OpenPresetDataFile, which reports a
// file of another kind. Changing a string here would therefore make files exported earlier under
// it unacceptable.
constexpr const char* kAllKind = "1V";
constexpr const char* kImageKind = "1Z";
constexpr const char* kDicomKind = "2A";
constexpr const char* kKeyMenuKind = "1X";
constexpr const char* kPeripheralKind = "1Y";
constexpr const char* kSystemKind = "1W";

// A null store gives an empty path, and so does a store that writes nothing, because the buffer
// starts out zeroed.
std::string DataPathOf(HDataServerBase* s) {
  char path[kPresetPathBuffer] = {};
  if (s) s->GetDataFilePath(path, sizeof path);
  return path;
}

// The caller's buffer must hold kPresetPathBuffer bytes, as that many are cleared whatever the
// length of the folder. A null buffer is ignored, and text beyond 256 characters is cut.
void CopyFolder(HChildMessage& r, const std::string& folder) {
  auto* buffer = reinterpret_cast<char*>(r.data);
  if (!buffer) return;
  std::memset(buffer, 0, kPresetPathBuffer);
  std::strncpy(buffer, folder.c_str(), 256);
}

// Files a whole or system import or a factory restore leaves as the site set them.
struct KeepContext {
  std::string current;
  std::string localePath, adminPath;
  // A state of 0 means the site has set the file and it must stay; the initial 1 lets it be
  // replaced.
  int32_t localeFactory = 1, adminFactory = 1;
  // Borrowed, so the vector must outlive the unpacking. Null means that no further files are held
  // back.
  const std::vector<std::string>* keep = nullptr;
};

// Returning true leaves the file on disk untouched. The context is a KeepContext passed as an
// integer, so it has to stay alive during the whole transfer.
bool KeepUserSetFiles(const char* relative, intptr_t context) {
  const auto* c = reinterpret_cast<const KeepContext*>(context);
  const std::string full = c->current + (relative + 1);
  if (full == c->localePath && c->localeFactory == 0) return true;
  if (full == c->adminPath && c->adminFactory == 0) return true;
  return c->keep && std::find(c->keep->begin(), c->keep->end(), full) != c->keep->end();
}

struct DicomLocalContext {
  std::string current, path;
  int32_t factory = 1;
};

// Holds back one file, that of the local DICOM store, and only once its state has left the factory
// setting.
bool KeepConfiguredDicomLocal(const char* relative, intptr_t context) {
  const auto* c = reinterpret_cast<const DicomLocalContext*>(context);
  return c->current + (relative + 1) == c->path && c->factory == 0;
}

}  // namespace

void SetSetupTreeRunner(HSetupTreeRunner runner) { g_setupRunner = runner; }
void SetRestartHandler(HRestartHandler handler) { g_restart = handler; }

void RestartApplication() {
  if (g_restart) g_restart();
}

int32_t GetVetTypeOption() {
  constexpr int32_t kVetTypeOption = 33;
  HProjectOption& options = HProjectOption::GetInstance();
  const int32_t value = options.GetValue(kVetTypeOption);
  // A value of 0 counts as unset. If the option reads 0 at first, 1 is written and returned; if it
  // later reads 2 and then 0 again, 2 is written back.
  if (value != 0) {
    g_vetType = value;
    return value;
  }
  options.SetNumber(kVetTypeOption, g_vetType);
  return g_vetType;
}

// ------------------------------------------------------------ construction

HPresetServerMng::HPresetServerMng(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  // A settings import cut off by a crash or a power cut is settled before
  // the stores read their files: they read the whole new set or the old.
  FinishStagedUnpack(GetPresetCurrentPath().c_str());
  // The factory files, the export path and the framework hook are all put in place before the
  // stores are made, so that they are there when a store's constructor runs.
  InstallFactoryPackage();
  BuildPresetTempExportPath();
  GetPresetFramworkInterfaceHolder().Set(new HPresetFramworkInterfaceImp);
  SetVersion(1);
  SetKeyName("PRESET DATA");
  SetRootFolder(true);
  SetFolderName(GetPresetCurrentPath().c_str());
  {
    // A first start writes each store's defaults, dozens of new files in a
    // few folders: each folder is flushed once, at the end.
    HFolderFlushBatch batch;
    CreateSubServers();
  }
  SubscribeMail(MAIL_INSTALL_FACTORY, ANY_SENDER);
}

HPresetServerMng::~HPresetServerMng() {
  UnsubscribeMail(MAIL_INSTALL_FACTORY, ANY_SENDER);
  ReleaseResources();
  // The stores go first: their destructors may still reach the hook.
  DestroySubServers();
  GetPresetFramworkInterfaceHolder().Destroy();
}

// Releases under any tag, so it drops whatever this object still holds; without an applicant there
// is nothing to do.
void HPresetServerMng::ReleaseResources() {
  if (GetApplicant()) GetApplicant()->Release(RES_TAG_ANY);
}

// The stores are made with this object as parent, and their questions about folders are answered
// in OnChildNotify. A store added here must also be added to DestroySubServers, or a rebuild would
// leave the old one behind.
void HPresetServerMng::CreateSubServers() {
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_STARTUP_STATUS, 1, 0);
  m_locale = new HLocalePresetServer(this, LOCALE_STORE_ID, 1025);
  m_system = new HSystemServer(this, SYSTEM_SERVER_ID, 1024);
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_STARTUP_STATUS, 1, 0);
  m_examModes = new HExamModeServerMng(this, EXAM_MODE_MANAGER_ID, 1098);
  m_periAndNet = new HPeriAndNetPresetServer(this, PERI_AND_NET_STORE_ID, 3072);
  m_imgKpm = new HImgKPMSubServer(this, IMG_KPM_STORE_ID, 1100);
  m_networkStorage = new HNetworkStoragePresetServer(this, NETWORK_STORAGE_STORE_ID, 1038);
}

void HPresetServerMng::DestroySubServers() {
  // The members are handled through HObject pointers to their storage, which requires HObject to
  // sit at the very start of each store class. A class that had another base first would be
  // deleted through a wrong address.
  HObject** children[] = {reinterpret_cast<HObject**>(&m_locale), reinterpret_cast<HObject**>(&m_system),
                          reinterpret_cast<HObject**>(&m_examModes), reinterpret_cast<HObject**>(&m_periAndNet),
                          reinterpret_cast<HObject**>(&m_imgKpm), reinterpret_cast<HObject**>(&m_networkStorage)};
  for (HObject** child : children) {
    delete *child;
    *child = nullptr;
  }
}

// Makes the stores read their files again. Store pointers fetched earlier are dead afterwards, so
// callers gather paths and states before they come here.
void HPresetServerMng::RebuildSubServers() {
  DestroySubServers();
  CreateSubServers();
}

// Gives 1 when the package was unpacked in this call and 0 in all other cases, including the
// ordinary one where no package is present.
int32_t HPresetServerMng::InstallFactoryPackage() {
  const std::string package = GetPresetFactoryBasePath() + "Factory.PSD";
  HFsObj fs;
  if (!fs.IsFileExist(package.c_str())) return 0;
  const std::string factory = GetPresetFactoryPath();
  // The same folder without its closing backslash, for the calls that take a directory name.
  const std::string folder = factory.substr(0, factory.size() - 1);
  HFileUtil util;
  std::vector<std::string> present;
  // Factory files already in place win: the package is then deleted without being unpacked.
  if (fs.IsDirectory(folder.c_str()) && util.ListFiles(factory.c_str(), present) && !present.empty()) {
    fs.DeleteFile(package.c_str());
    return 0;
  }
  // Noted before the folder is made, so that a failed unpack removes a folder created here but not
  // one that existed before.
  const bool created = !fs.IsDirectory(folder.c_str());
  if (!CreateParentFolder(factory.c_str())) return 0;
  HFile file;
  bool ok = OpenPresetDataFile(file, package.c_str(), kPresetDataVersion, kAllKind) == IMPORT_OK;
  HUnpackOptions options;
  ok = ok && UnpackPackage(factory.c_str(), file, options);
  file.Close();
  // The package goes only after a complete unpack. Removing a folder made here matters as well:
  // left half filled, it would make the next call take the factory files as present and delete the
  // package.
  if (ok) fs.DeleteFile(package.c_str());
  else if (created) HFileUtil::DeleteFolder(folder.c_str(), nullptr, nullptr);
  return ok ? 1 : 0;
}

// ------------------------------------------------------------- folders

void HPresetServerMng::GetDataFolder(HChildMessage& r) { CopyFolder(r, GetPresetCurrentPath()); }
void HPresetServerMng::GetFactoryFolder(HChildMessage& r) { CopyFolder(r, GetPresetCurrentFactoryPath()); }
// Answers with the factory folder, whereas GetFactoryFolder answers with the folder of fallback
// copies.
void HPresetServerMng::GetFilePath(HChildMessage& r) { CopyFolder(r, GetPresetFactoryPath()); }

void HPresetServerMng::OnChildNotify(HChildMessage& r) {
  switch (r.mailId) {
    // Here data is a flag; for the folder questions below it is the address of the buffer to fill.
    case NOTIFY_PRESET_READ_ENABLE: SetReadEnabledRecursive(static_cast<int32_t>(r.data)); return;
    case NOTIFY_PRESET_DATA_FOLDER: GetDataFolder(r); return;
    case NOTIFY_PRESET_FACTORY_FOLDER: GetFactoryFolder(r); return;
    case NOTIFY_PRESET_FILE_PATH: GetFilePath(r); return;
    default: HDataServerBase::OnChildNotify(r); return;
  }
}

// Maps a working file to its factory counterpart: with the default folders,
// D:\T7\Preset\Current\a.cfg becomes C:\T7\app\Preset\Factory\a.cfg. A path outside the current
// folder gives just the factory folder.
std::string HPresetServerMng::FactoryPathOf(const std::string& dataPath) const {
  return GetPresetFactoryPath() + PathBelow(GetPresetCurrentPath(), dataPath);
}

// ------------------------------------------------------------------ Setup

bool HPresetServerMng::OnModeEntered() {
  SendMail(APP_LAYER_OBJECT, APP_LAYER_MAIL_BLANK_COVER, 0, 1);
  SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_CLEAR_LAYER, 0, 0);
  uint8_t answer[32] = {};
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, 149, reinterpret_cast<intptr_t>(answer));
  // Asked once on entry and kept, so that OnMail can give the same answer for as long as Setup
  // lasts.
  m_imagingStoppedBySetup = SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0 ? 1 : 0;
  SendMail(IMAGING_SYSTEM_ID, VolumeRenderMail::kDescribeHandSweepMail, 0, 0);
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_CAPTURE_ON, 0, 0);
  SendMail(MAINTENANCE_ID, MAINTENANCE_MAIL_REFRESH_COMPATIBILITY, 0, 0);
  HMaskFuncReqParam mask;
  // The owner identifies the mask: OnModeLeft passes the same pointer to take it off again.
  mask.owner = this;
  mask.ids = kSetupMaskedItems;
  // Must equal the length of kSetupMaskedItems; a larger number would have entries read past the
  // end of the table.
  mask.count = 140;
  mask.exclusive = 1;
  SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&mask));
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 1, reinterpret_cast<intptr_t>(kSetupItem));
  // Set before the runner is called, so that mails arriving while it runs find Setup active: a
  // second request to open it is ignored and a request to end it is accepted.
  m_setupActive = 1;
  SendMail(IMAGE_LIST_WINDOW_ID, IMAGE_LIST_MAIL_DISABLE, 0, 0);
  SendMail(MEAS_PROCESSOR_ID, OB_FORMULA_MAIL_SET_GROWTH_CHOICE, 0, 0);
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, reinterpret_cast<intptr_t>(Translate("Push [Esc] or 'Return' in the menu to exit Setup")));
  if (g_setupRunner) {
    // The runner hands over the object it returns, which is deleted here; a null result does no
    // harm.
    HObject* dialog = g_setupRunner();
    imagingScreenShown = 0;
    delete dialog;
  }
  return true;
}

void HPresetServerMng::OnModeLeft() {
  SendMail(APP_LAYER_OBJECT, APP_LAYER_MAIL_BLANK_COVER, 0, 0);
  // The cover is taken off in any case, but the rest undoes what entering did and must happen
  // once, or the mask would be popped twice.
  if (m_setupActive != 1) return;
  m_setupActive = 0;
  m_imagingStoppedBySetup = 0;
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_CAPTURE_OFF, 0, 0);
  m_examModesChanged = 0;
  // Tells the others whether measurement presets changed. The same mail id also asks this object
  // to end Setup, but m_setupActive is already 0, so OnMail does not start a second ending.
  PostMail(MAIL_BROADCAST, MAIL_END_SETUP, 0, m_measPresetsChanged);
  SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 257, reinterpret_cast<intptr_t>(kSetupItem));
  SendMail(IMAGE_LIST_WINDOW_ID, IMAGE_LIST_MAIL_ENABLE, 0, 0);
}

void HPresetServerMng::EndSetup(HMessage& r) {
  if (Query() != 2) return;
  // With a restart pending the mode is not left in the ordinary way: no end mail goes out from
  // here and the mail stays unhandled.
  if (m_restartAfterSetup) {
    RestartApplication();
    return;
  }
  // Comes before m_measPresetsChanged is cleared, because OnModeLeft still sends that flag with
  // the end mail.
  Leave();
  MarkHandled(r);
  m_measPresetsChanged = 0;
  SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  imagingScreenShown = 1;
}

// The backup page is opened over whatever page is shown: the Setup tree
// closes the shown page itself before it asks for another.
void HPresetServerMng::OpenDataManager() {
  // Does nothing unless the Setup tree dialog exists.
  if (FindObjectById(SETUP_TREE_DIALOG_ID)) OpenSetupPage(SETUP_FUNC_MANAGE_SETTINGS);
}

// -------------------------------------------------------------- transfers

std::vector<std::string> HPresetServerMng::CategoryFiles(const std::string& kind) {
  // An unknown kind gives an empty list. The categories overlap: the file of m_imgKpm belongs to
  // both the image and the key-menu kind.
  std::vector<std::string> files;
  if (kind == kAllKind) {
    std::vector<std::string> all, kept;
    // A whole export takes every file the stores name, less those from CollectFilePaths and those
    // not on disk. The other kinds do not check here whether a file exists.
    CollectAllFilePaths(all);
    CollectFilePaths(kept);
    for (const std::string& f : all)
      if (std::find(kept.begin(), kept.end(), f) == kept.end() && PresetFileExists(f)) files.push_back(f);
  } else if (kind == kImageKind) {
    m_examModes->CollectDataFiles(files);
    files.push_back(DataPathOf(m_imgKpm));
  } else if (kind == kDicomKind) {
    files = {DataPathOf(m_periAndNet->GetDicomStore()), DataPathOf(m_periAndNet->GetDicomLocalStore())};
  } else if (kind == kKeyMenuKind) {
    files = {DataPathOf(m_imgKpm)};
  } else if (kind == kPeripheralKind) {
    files = {DataPathOf(m_periAndNet->GetPrinterStore())};
  } else if (kind == kSystemKind) {
    files = {DataPathOf(m_locale)};
    // Appends to the list, so the locale file set just before stays in it.
    m_system->CollectAllFilePaths(files);
  }
  return files;
}

int32_t HPresetServerMng::Export(const char* kind, const char* target) {
  if (!target) return EXPORT_FAILED;
  HExportJob job;
  job.version = kPresetDataVersion;
  job.kind = kind;
  job.files = CategoryFiles(kind);
  // Lets the job name its files relative to the current folder, so they can be unpacked under a
  // different root.
  job.base = GetPresetCurrentPath();
  job.target = target;
  // May be null here, whereas Import refuses to run without a callback.
  job.progress = m_transferProgress;
  return ExportPresetFiles(job);
}

int32_t HPresetServerMng::Import(const char* kind, const char* source) {
  HFile file;
  // The format and kind are checked before anything on disk is touched, so a wrong file leaves the
  // presets as they were.
  switch (OpenPresetDataFile(file, source, kPresetDataVersion, kind)) {
    case IMPORT_CANNOT_OPEN: return IMPORT_NOT_OPENED;
    case IMPORT_NOT_PRESET_DATA: return IMPORT_WRONG_FORMAT;
    case IMPORT_OTHER_KIND: return IMPORT_WRONG_KIND;
    case IMPORT_OK: break;
  }
  // Tested early because the members of the callback are read further down to fill the unpack
  // options.
  if (!m_transferProgress) return IMPORT_UNPACK_FAILED;
  const std::string current = GetPresetCurrentPath();
  const std::string k = kind;
  std::vector<std::string> allowedFiles;
  // A whole import lists all files here, including those that are to stay; KeepUserSetFiles then
  // holds those back. The other kinds are limited to the files of their own category.
  if (k == kAllKind) CollectAllFilePaths(allowedFiles);
  else allowedFiles = CategoryFiles(k);
  const std::vector<std::string> allowed = RelativePaths(allowedFiles, current);
  std::vector<std::string> kept;
  CollectFilePaths(kept);
  // Paths and states are taken from the stores now, since unpacking replaces their files and the
  // rebuild deletes the stores themselves.
  KeepContext keep;
  keep.current = current;
  keep.localePath = DataPathOf(m_locale);
  keep.localeFactory = m_locale->GetFactoryState();
  keep.adminPath = DataPathOf(m_system->GetAdminStore());
  keep.adminFactory = m_system->GetAdminStore()->GetFactoryState();
  // A system import leaves this null, so it protects just the locale and admin files, and those
  // only when the site has set them.
  if (k == kAllKind) keep.keep = &kept;
  DicomLocalContext dicom;
  dicom.current = current;
  dicom.path = DataPathOf(m_periAndNet->GetDicomLocalStore());
  dicom.factory = m_periAndNet->GetDicomLocalStore()->IsFactoryState();
  HUnpackOptions options;
  options.allowed = &allowed;
  options.progress = m_transferProgress->progress;
  options.user = m_transferProgress->user;
  // Image, key-menu and peripheral imports get no skip callback and are bounded by the allowed
  // list alone.
  if (k == kAllKind || k == kSystemKind) {
    options.skip = &KeepUserSetFiles;
    options.skipContext = reinterpret_cast<intptr_t>(&keep);
  } else if (k == kDicomKind) {
    options.skip = &KeepConfiguredDicomLocal;
    options.skipContext = reinterpret_cast<intptr_t>(&dicom);
  }
  // On failure the stores are not rebuilt and go on with what they have in memory.
  if (!UnpackPackage(current.c_str(), file, options)) return IMPORT_UNPACK_FAILED;
  file.Close();
  if (k == kAllKind) {
    RebuildSubServers();
    SendMail(MEAS_LAYER_ID, MAIL_MEAS_LAYER_RELOAD, 0, 0);
  } else if (k == kSystemKind) {
    // Read from the old locale store and compared with the new one after the rebuild. If the
    // language setting differs, a restart is requested; it takes place when Setup ends, not here.
    const intptr_t before = SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0);
    RebuildSubServers();
    SendMail(MEAS_LAYER_ID, MAIL_MEAS_LAYER_RELOAD, 0, 0);
    m_examModesChanged = 1;
    if (SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0) != before) SendMail(PRESET_MANAGER_ID, MAIL_RESTART_AFTER_SETUP, 0, 0);
  } else {
    RebuildSubServers();
    m_examModesChanged = 1;
  }
  return IMPORT_DONE;
}

// Returns paths in the factory folder, not in the current one. An unknown param gives an empty
// list, which RestoreFromFactory reports as no factory data.
std::vector<std::string> HPresetServerMng::FactoryRestoreList(int32_t param) {
  std::vector<std::string> list;
  const std::string localeFactory = FactoryPathOf(DataPathOf(m_locale));
  // Leaves out stores without a factory file, so that an empty list really means there is nothing
  // to restore.
  auto addIfExists = [&](HDataServerBase* store) {
    std::string path = FactoryPathOf(DataPathOf(store));
    if (PresetFileExists(path)) list.push_back(path);
  };
  switch (param) {
    // Takes whatever lies in the factory folder instead of asking the stores, except for the
    // locale file once the site has set it.
    case 0: {
      HFileUtil util;
      std::vector<std::string> all;
      util.ListFiles(GetPresetFactoryPath().c_str(), all);
      for (const std::string& f : all)
        if (!(f == localeFactory && m_locale->GetFactoryState() == 0)) list.push_back(f);
      break;
    }
    case 1: {
      std::vector<std::string> system;
      m_system->CollectAllFilePaths(system);
      for (const std::string& f : system)
        if (PresetFileExists(FactoryPathOf(f))) list.push_back(FactoryPathOf(f));
      if (m_locale->GetFactoryState() == 1 && PresetFileExists(localeFactory)) list.push_back(localeFactory);
      break;
    }
    case 2:
      m_examModes->CollectFactoryFiles(list);
      addIfExists(m_imgKpm);
      break;
    case 6: addIfExists(m_imgKpm); break;
    case 7: addIfExists(m_periAndNet->GetPrinterStore()); break;
    case 8:
      // A local DICOM store that the site has configured is left out, in line with what a DICOM
      // import does.
      if (m_periAndNet->GetDicomLocalStore()->IsFactoryState()) addIfExists(m_periAndNet->GetDicomLocalStore());
      addIfExists(m_periAndNet->GetDicomStore());
      break;
    default: break;
  }
  return list;
}

// With restore false this is a question and changes nothing: RESTORE_NO_FACTORY_DATA means there
// is none, while RESTORE_FAILED then means that data exists.
int32_t HPresetServerMng::RestoreFromFactory(int32_t param, bool restore) {
  const std::vector<std::string> list = FactoryRestoreList(param);
  if (list.empty()) return RESTORE_NO_FACTORY_DATA;
  if (!restore) return RESTORE_FAILED;
  std::vector<std::string> kept;
  CollectFilePaths(kept);
  KeepContext keep;
  keep.current = GetPresetCurrentPath();
  keep.localePath = DataPathOf(m_locale);
  keep.localeFactory = m_locale->GetFactoryState();
  keep.adminPath = DataPathOf(m_system->GetAdminStore());
  keep.adminFactory = m_system->GetAdminStore()->GetFactoryState();
  // Unlike Import, a restore holds back these files for every param.
  keep.keep = &kept;
  HUnpackOptions options;
  options.skip = &KeepUserSetFiles;
  options.skipContext = reinterpret_cast<intptr_t>(&keep);
  if (!RestoreFilesFromFactory(list, GetPresetFactoryPath(), keep.current, options)) return RESTORE_FAILED;
  RebuildSubServers();
  // These two choices include the printer store, so the brightness level in use and the stored one
  // are both set to 14 to agree.
  if (param == 0 || param == 7) {
    GetBrightnessSetting().SetLevel(14);
    SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 14, 14);
  }
  if (param == 0 || param == 1) SendMail(MEAS_LAYER_ID, MAIL_MEAS_LAYER_RELOAD, 0, 0);
  m_examModesChanged = 1;
  return RESTORE_DONE;
}

// Gives 0 when the file is missing, cannot be opened, has a wrong header or holds no matching
// record.
int32_t HPresetServerMng::GetFactoryDataVersion() {
  const std::string path = GetPresetFactoryPath() + "FactoryData.PSD";
  if (!PresetFileExists(path)) return 0;
  HFileBuffer stream(path.c_str(), IOB_READ);
  if (!stream.Open()) return 0;
  uint8_t header[kPsdHeaderSize];
  int32_t version = 0;
  // The header begins with the big-endian offset of the records: bytes 00 00 00 40 move the stream
  // to position 64.
  if (stream.Read(header, kPsdHeaderSize) == kPsdHeaderSize && CheckPresetDataHeader(header, kFactoryDataVersion) &&
      stream.Seek(GetBE32(header), 0)) {
    uint32_t tag, length;
    while (ReadPresetRecordHeader(stream, tag, length)) {
      // A key record whose length is kPresetGroupLength is not taken as the value; like records
      // with other tags it is skipped. The first real match ends the search, even if reading it
      // fails.
      if (tag == kPresetKeyTag && length != kPresetGroupLength) {
        uint8_t b[4] = {};
        // At most four bytes are read, in little-endian order. The zeroed buffer widens a shorter
        // value: 02 01 gives 258.
        if (ReadPresetBytes(stream, std::min<uint32_t>(length, 4), b)) version = static_cast<int32_t>(GetLE32(b));
        break;
      }
      if (!SkipPresetRecord(stream, length)) break;
    }
  }
  stream.Close();
  return version;
}

// ------------------------------------------------------------------ mails

void HPresetServerMng::OnMail(HMessage& r) {
  // Meaningful for the export and import mails alone; in the other cases data is a number, a flag
  // or a different pointer.
  const auto path = reinterpret_cast<const char*>(r.data);
  switch (r.mailId) {
    case MAIL_INSTALL_FACTORY: r.result = InstallFactoryPackage(); return;
    case MAIL_SETUP:
      // A request while Setup is open is ignored, so the mode is not entered twice.
      if (m_setupActive == 0) Enter(this, SetupRunMode);
      return;
    case MAIL_FACTORY_DATA_VERSION: r.result = GetFactoryDataVersion(); return;
    case MAIL_EXAM_MODES_CHANGED:
      if (r.param == 9) r.result = m_examModesChanged;
      return;
    case MAIL_END_SETUP:
      // A mail already marked as handled, as EndSetup does on success, does not end Setup again.
      if (!IsHandled(r) && m_setupActive == 1) EndSetup(r);
      return;
    case MAIL_EXPORT_ALL: r.result = Export(kAllKind, path); return;
    case MAIL_EXPORT_IMAGE: r.result = Export(kImageKind, path); return;
    case MAIL_EXPORT_DICOM: r.result = Export(kDicomKind, path); return;
    case MAIL_EXPORT_KEY_MENU: r.result = Export(kKeyMenuKind, path); return;
    case MAIL_EXPORT_PERIPHERAL: r.result = Export(kPeripheralKind, path); return;
    case MAIL_EXPORT_SYSTEM: r.result = Export(kSystemKind, path); return;
    case MAIL_IMPORT_ALL: r.result = Import(kAllKind, path); return;
    case MAIL_IMPORT_IMAGE: r.result = Import(kImageKind, path); return;
    case MAIL_IMPORT_DICOM: r.result = Import(kDicomKind, path); return;
    case MAIL_IMPORT_KEY_MENU: r.result = Import(kKeyMenuKind, path); return;
    case MAIL_IMPORT_PERIPHERAL: r.result = Import(kPeripheralKind, path); return;
    case MAIL_IMPORT_SYSTEM: r.result = Import(kSystemKind, path); return;
    case MAIL_RESTORE_FACTORY:
      // The values 3 to 5 leave the result untouched, so the sender gets no restore code for them.
      if (r.param <= 2 || (r.param >= 6 && r.param <= 8)) r.result = RestoreFromFactory(r.param, r.data != 0);
      return;
    // The null check covers the time during a rebuild when the old store is deleted and the new
    // one not yet made.
    case MAIL_LOCALE_FACTORY_STATE: r.result = m_locale ? m_locale->GetFactoryState() : 0; return;
    case MAIL_OPEN_DATA_MANAGER: OpenDataManager(); return;
    case MAIL_OPEN_SETUP_PAGE: OpenSetupPage(static_cast<int32_t>(r.data)); return;
    // Just notes the wish; EndSetup acts on it.
    case MAIL_RESTART_AFTER_SETUP: m_restartAfterSetup = 1; return;
    // The pointer is kept, not the callback itself, so the sender's object must live as long as
    // transfers may use it. Sending 0 takes it away, after which imports fail.
    case MAIL_SET_PROGRESS: m_transferProgress = reinterpret_cast<const PresetProgressCallback*>(r.data); return;
    case MAIL_OPEN_EXAM_MODE_SETUP:
      // Setup is entered first if necessary, so the exam panel is asked to open after that call
      // has returned.
      if (m_setupActive == 0) Enter(this, SetupRunMode);
      SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_OPEN_PANEL, 0, 0);
      return;
    case MAIL_LOAD_PRESET: PostMail(MAIL_BROADCAST, LOOP_MAIL_CLOSE_DIALOGS, 0, 0); return;
    case MAIL_SAVE_PRESET: return;
    case MAIL_REBUILD_PRESETS: RebuildSubServers(); return;
    case MAIL_SETUP_ACTIVE: r.result = m_setupActive; return;
    case MAIL_IMAGING_STOPPED: r.result = m_imagingStoppedBySetup; return;
    case MAIL_MARK_EXAM_MODES_CHANGED: m_examModesChanged = 1; return;
    case MAIL_MEAS_PRESETS_CHANGED: m_measPresetsChanged = r.data != 0 ? 1 : 0; return;
    default: return;
  }
}
