#pragma once
// The whole application object with its machine, started on the test's
// thread in a fresh drive tree, and taken down again afterwards.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "SetupRoad.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/KernelGlue.h"
#include "support/AppMailQueue.h"
#include "support/FreePort.h"
#include "support/MessageBoxes.h"
#include "support/TempRoot.h"
#include "SavedStills.h"
#include "graphics/src/HFontLibrary.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/HZivudidImage.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/component/Maintenance/HSystemDataRegistry.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/peripheral/file/HResourcePack.h"
#include "zivudid/peripheral/file/HWinFile.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "src/kernel/HUiObjectIds.h"

// Answers one mail with a fixed value and notes every mail it gets.
class Stub : public HObject {
 public:
  // The program's own holder of the id steps aside while the stub stands.
  Stub(HObject* parent, int32_t id, int32_t mail, intptr_t answer)
      : HObject(parent, 0), m_mail(mail), m_answer(answer), m_id(id) {
    m_displaced = FindObjectById(id);
    if (m_displaced) m_displaced->SetObjectId(0);
    SetObjectId(id);
  }
  ~Stub() override {
    SetObjectId(0);
    if (m_displaced) m_displaced->SetObjectId(m_id);
  }
  void OnMail(HMessage& r) override {
    mails.push_back({r.mailId, r.param, r.data});
    if (r.mailId == m_mail) r.result = m_answer;
  }
  struct Got {
    int32_t mail;
    uint16_t param;
    intptr_t data;
  };
  void SetAnswer(intptr_t answer) { m_answer = answer; }
  std::vector<Got> mails;

 private:
  int32_t m_mail;
  intptr_t m_answer;
  int32_t m_id;
  HObject* m_displaced = nullptr;
};

// A fresh drive tree holds no probe data: the probe data knows the
// simulated probe for the fixture's lifetime, as a shipped tree does, so
// that start-up finds a valid probe and raises no warning box.
struct SimulatedProbeKnown {
  SimulatedProbeKnown() {
    HProbeDataEntry probe;
    probe.id = kSimulatedProbeId;
    probe.model = "CV-33 Convex";
    HPodProbeDirectory::GetInstance().SetProbeData({probe});
  }
  ~SimulatedProbeKnown() { HPodProbeDirectory::GetInstance().UseStore(); }
};

// The system tool bar's button of a function item; null when the bar shows
// none.
inline HFuncToolButton* SysToolBarButton(int32_t function) {
  auto* bar = dynamic_cast<HToolBar*>(FindObjectById(SYS_TOOL_BAR_ID));
  if (!bar) return nullptr;
  for (HToolButton* b : bar->Buttons())
    if (b->GetKey() == function) return dynamic_cast<HFuncToolButton*>(b);
  return nullptr;
}

// Whether the function's status icon stands in the bar's own row, where the
// user sees it without opening the expand arrow's popup.
inline bool InSysBarRow(int32_t function) {
  HFuncToolButton* b = SysToolBarButton(function);
  return b && b->IsShown() && b->GetParent() == FindObjectById(SYS_TOOL_BAR_ID);
}

// The window's Ctrl modifier bit, as AppFixture::Key takes its modifiers.
inline constexpr uint8_t kCtrl = 4;

// The presenter the programs on the shipped drive C present their frames to.
inline HHeadlessPresenter& ShippedDrivePresenter() {
  static HHeadlessPresenter presenter;
  return presenter;
}

// Whether a prepare step started the display for the program, as the
// program's main window does: the program's end stops it again, as the
// window's does, or it stayed running and the next display a test started
// in the same process was refused.
inline bool& DisplayStartedForTheProgram() {
  static bool started = false;
  return started;
}

// The end of a prepare step: the drive C laid out before it opened as the
// program opens it, its pack loaded, its configuration named and the display
// started.
inline void OpenShippedDriveC(const TempRoot& root) {
  static constexpr const char* kFolder = "C:\\Corbanite\\app\\exe\\";
  std::filesystem::create_directories(root.Path() + "/D");
  LoadResourcePackFrom(kFolder);
  HEnvironmentConfig::Instance().SetFile((std::string(kFolder) + "envconfig.ini").c_str());
  DisplayStartedForTheProgram() = StartDisplay(&ShippedDrivePresenter());
}

// The menu hiding delay (ms) of the layout file the program ships.
inline int32_t ShippedMenuHidingDelay() {
  static const int32_t delay = [] {
    std::ifstream in(std::string(HALCYRA_SOURCE_DIR) + "/data/resources/res/layout/LayoutInfo.ini");
    const std::string key = "AutoMenuDelayTime=";
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key, 0) == 0) return static_cast<int32_t>(std::atoi(line.c_str() + key.size()));
    ADD_FAILURE() << "the shipped layout file gives no menu hiding delay";
    return 0;
  }();
  return delay;
}

class AppFixture : public ::testing::Test {
 public:
  // A folder of the build (relative to its top) as a folder of the fresh
  // drive tree. The files are hard links (a copy where the folders lie on
  // different file systems): the program replaces a file it writes rather
  // than writing into it, and a path through a symbolic link inside a drive
  // is refused. A file already in the tree stays: after a restart it is what
  // the program wrote before the machine went off.
  // A subfolder named by skip (relative to the build folder) is left out.
  static void LinkBuildFolder(const TempRoot& root, const char* buildFolder, const char* systemFolder,
                              const char* skip = nullptr) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(HALCYRA_BINARY_DIR) / buildFolder;
    const fs::path to = root.Host(systemFolder);
    fs::create_directories(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
      const fs::directory_entry& entry = *it;
      const fs::path mine = to / fs::relative(entry.path(), from);
      if (entry.is_directory()) {
        if (skip && fs::relative(entry.path(), from) == fs::path(skip)) {
          it.disable_recursion_pending();
          continue;
        }
        fs::create_directories(mine);
      } else if (!fs::exists(fs::symlink_status(mine))) {
        std::error_code ec;
        fs::create_hard_link(entry.path(), mine, ec);
        // Another test's program may write into the build's own tree at the
        // same time, and a file it replaces is gone by the time the walk
        // reaches it: a file gone is not the build's.
        if (ec && fs::exists(fs::symlink_status(entry.path()))) fs::copy_file(entry.path(), mine);
      }
    }
  }
  // A prepare step: the build's generated probe data in the fresh drive
  // tree, where the probe data store looks for it, so that imaging gets the
  // probe's real geometry.
  static void WithProbeData(const TempRoot& root) {
    LinkBuildFolder(root, "root/C/T7/image/PID", "C:\\T7\\image\\PID");
  }
  // A prepare step: the probe data and the program folder as the build lays
  // it out (its configuration names the enhancement library, its colour
  // maps give the tints).
  static void WithProbeDataAndProgramFolder(const TempRoot& root) {
    WithProbeData(root);
    WithShippedProgramFolder(root);
  }
  // A prepare step: the probe data, and the simulated linear probe (id 5)
  // in the socket; the fixture unsets HALCYRA_SIM_PROBE at its end.
  static void WithLinearProbe(const TempRoot& root) { WithSimulatedProbe(root, 5, "LA-5 Linear"); }
  // The same with the simulated phased array (id 115), the probe that can
  // do CW.
  static void WithPhasedProbe(const TempRoot& root) { WithSimulatedProbe(root, 115, "PV-115 Array"); }
  static void WithSimulatedProbe(const TempRoot& root, int32_t id, const char* model) {
    WithProbeData(root);
    setenv("HALCYRA_SIM_PROBE", std::to_string(id).c_str(), 1);
    HProbeDataEntry probe;
    probe.id = id;
    probe.model = model;
    HPodProbeDirectory::GetInstance().SetProbeData({probe});
  }
  // A prepare step: the program folder as the build lays it out (resource
  // pack, configuration, fonts), hard-linked into the fresh drive tree and
  // opened as the program opens it at start.
  static void WithShippedProgramFolder(const TempRoot& root) {
    LinkBuildFolder(root, "root/C/Corbanite", "C:\\Corbanite");
    ApplyResourcePackScrambleKeySetting();
    ASSERT_TRUE(LoadResourcePackFrom("C:\\Corbanite\\app\\exe\\")) << "the build packs data/resources";
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  }

 protected:
  AppFixture() : AppFixture(nullptr) {}
  // prepare lays files into the fresh drive tree before the program starts.
  explicit AppFixture(void (*prepare)(const TempRoot& root)) : m_prepare(prepare) {
    // A prepare step may name the configuration file the program reads.
    HEnvironmentConfig::Instance().Reset();
    if (prepare) prepare(root);
    // The probe data store and the font library read their trees once: each
    // program reads its own, not the fonts of whichever test started first.
    Start();
  }
  ~AppFixture() override { Stop(); }
  // The program ends and starts again on the same drive tree, as after
  // switching the machine off and on.
  void Restart() {
    Stop();
    HEnvironmentConfig::Instance().Reset();
    if (m_prepare) m_prepare(root);
    Start();
  }

 private:
  void (*m_prepare)(const TempRoot& root) = nullptr;
  void Start() {
    ReleasePodStore();
    ExitFontLibrary();
    ResetObjectIds();
    ResetInputQueues();
    ResetInputRing();
    // A program starts with the pointer free: an earlier test's trackball
    // mode would swallow this one's absolute pointer moves.
    ResetInputCaptureGlobals();
    HMsgManager::ResetQuitFlagForTests();
    // An earlier program of this process that went off (a user test, a
    // power-off with its wait under load) left the exit begun, and this
    // program's power switch would ignore every press.
    ResetShuttingDownForTests();
    // The function items' flags too, as a fresh process has them: a program
    // that ended with its items masked (a message box up as it went) left
    // them masked, and the next program's touch pad took its buttons as
    // disabled and never heard otherwise.
    GetFuncItemCatalog().Reset();
    ResetMachineStepTrace();
    // The user's settings are this drive tree's, not the first test's.
    GetUserConvention().Reopen();
    // The front end's values start as a fresh process has them: an earlier
    // test's gain or depth outlived its program and showed in the next one's
    // frames.
    GetFeParaInfo() = FeParaInfo{};
    // So does the register image: a scan sequence the probe's data cannot
    // build (no probe data, no target frame rate) leaves the image's frame
    // rate as it stands, and an earlier test's colour rate became this
    // program's B rate, the rate a retrospective cine counts its seconds by.
    GetFeRegImage().Clear();
    // And the image settings the last program kept across its displays.
    GetImgParaBackup().Clear();
    // The program's own main names its thread the application thread, so
    // that a box asked for on it is shown at once rather than queued for a
    // loop that this very thread would have to run.
    RecordApplicationThread();
    // A configuration that names no layout file leaves the built-in layout
    // table, which has no menu hiding delay: a menu would hide at the first
    // tick the pointer is away. Such programs hide menus after the shipped
    // file's delay; a named file, or a prepare step, sets its own.
    HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    if (!layout.HasValue("AutoMenuDelayTime")) layout.SetValue("AutoMenuDelayTime", ShippedMenuHidingDelay());
    app = new HZivudidApp;
    app->Init();
    if (auto* dialogs = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID)))
      dialogs->SetPresenter(&dialogBoxes);
    // The DICOM listener opens on the loop's first idle turn. Test programs
    // run side by side, so each listens on a port of its own rather than on
    // the one port of the local node's factory settings.
    DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    local.associate.port = FreeLoopbackPort();
    HDicomPresetCache::GetInstance().SetLocalConfig(local);
  }
  void Stop() {
    app->ReleaseUiSources();
    // The views have left the display: it ends before the program's objects
    // go, as the main window's goes first in the program.
    if (std::exchange(DisplayStartedForTheProgram(), false)) StopDisplay();
    delete app;
    app = nullptr;
    ReleasePodStore();
    UnloadLanguage();
    ResourcePackInstance().Unload();
    HEnvironmentConfig::Instance().Reset();
    // What a start read from its drive tree is the next program's only when
    // that one reads it too: the shipped look and version items of a test on
    // the shipped drive C otherwise stayed for the tests after it.
    HLayoutInfoFile::Instance().Clear();
    HVersionItemManager::Instance().Clear();
    HSystemDataManager::Instance().Clear();
    InstallCommonTimer(nullptr);
    ResetInputRing();
    ResetInputQueues();
    ResetObjectIds();
  }

 protected:
  void Pump() {
    for (int i = 0; i < 60; ++i) app->RunPass();
  }
  // Pumps the program until done() holds (the limit is a safety net only).
  bool Eventually(const std::function<bool()>& done, int32_t seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Pump();
      std::this_thread::yield();
    }
    return true;
  }
  // A status icon as the user reaches it: in the bar's row, or behind the
  // full bar's expand arrow, which the user presses then.
  void ReachStatusIcon(int32_t function) {
    ASSERT_NE(SysToolBarButton(function), nullptr);
    if (SysToolBarButton(function)->IsShown()) return;
    auto* bar = dynamic_cast<HSysToolBar*>(FindObjectById(SYS_TOOL_BAR_ID));
    ASSERT_TRUE(bar && bar->GetExpandButton());
    SetupRoad::ClickCentre(bar->GetExpandButton());
    ASSERT_TRUE(Eventually([&] { return SysToolBarButton(function) && SysToolBarButton(function)->IsShown(); }));
  }
  // A page's parameter key as the touch panel turns it: a step moves the
  // parameter it names (the other way where the first step finds it at an
  // end) and what the parameter drives; the opposite step brings both back.
  // The parameter's value is its answer to the query of its mail, or what
  // `value` reads where that answer is an address.
  struct PageKey {
    const char* name;
    int32_t item, object, mail;
    std::function<double()> driven;
    std::function<double()> value = nullptr;
  };
  void ExpectPageKeysStep(const std::vector<PageKey>& keys) {
    HObject asker;
    for (const PageKey& k : keys) {
      SCOPED_TRACE(k.name);
      const auto value = [&] { return k.value ? k.value() : static_cast<double>(asker.SendMail(k.object, k.mail, 9, 0)); };
      const double before = value();
      const double drivenBefore = k.driven();
      int32_t step = 0;
      for (const int32_t s : {1, -1}) {
        PostUiInput(k.item, UI_INC_DEC, s);
        Pump();
        if (value() != before) {
          step = s;
          break;
        }
      }
      ASSERT_NE(step, 0) << "the key " << k.item << " moves nothing";
      // What the parameter drives follows when the program gets to it,
      // which on a loaded machine may be passes after the value.
      EXPECT_TRUE(Eventually([&] { return k.driven() != drivenBefore; }))
          << "the parameter drives nothing: " << k.driven();
      PostUiInput(k.item, UI_INC_DEC, -step);
      Pump();
      EXPECT_EQ(value(), before);
      EXPECT_TRUE(Eventually([&] { return k.driven() == drivenBefore; }))
          << "what it drives stays at " << k.driven() << ", not " << drivenBefore;
    }
  }
  // Pumps until the program has taken every input and mail waiting for it:
  // both UI input queues, the posted mails and the worker threads' records.
  // A case that checks that a key or a mail did nothing checks from here:
  // whatever a wrong handling would have done has had its turn, however
  // slowly a loaded machine ran the loop.
  bool UntilTaken() {
    return Eventually([] {
      KernelMsgQueue* fromWorkers = GetAppMsgQueue();
      return UiInputCount(1) == 0 && UiInputCount(2) == 0 && KernelMailQueue().IsEmpty() &&
             (!fromWorkers || KernelMsgQueueCount(fromWorkers) == 0);
    });
  }
  // The machine started again with `probe` as the preset's default. Each
  // program takes the mails its start posted (the start-up exam's among
  // them) before it ends and before the case's first key: the mail queue is
  // the process's, and a start-up exam the next program took in the middle
  // of a case left the probe dialog unpainted or the second probe silent.
  // With the display: it goes with the program and starts again with it.
  void RestartOnDefaultProbe(int32_t probe, bool withDisplay) {
    HObject().SendMail(SYSTEM_STORE_ID, MAIL_SYSTEM_DEFAULT_PROBE, 4, probe);
    UntilTaken();
    if (withDisplay) {
      app->ReleaseUiSources();
      StopDisplay();
    }
    Restart();
    UntilTaken();
  }
  // The loop runs on while the simulated probe delivers frames and lines.
  void RunFor(int32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      app->RunPass();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The loop runs on until the simulated probe has handed the program
  // `count` more B frames or time-line blocks, made on its own clock: a
  // case that wants a cine of its own, or a trace some beats long, waits for
  // what the probe sent rather than for a time, which a loaded machine's
  // threads may spend without reading a frame. False for no simulated
  // probe, or when the probe sent too few before the limit.
  bool UntilProbeSent(uint32_t count, int32_t seconds = 60) {
    auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    if (!probe) return false;
    const auto sent = [probe] { return probe->FramesRead() + static_cast<uint32_t>(probe->TimeLineBlocksMade()); };
    const uint32_t from = sent();
    return Eventually([&] { return sent() - from >= count; }, seconds);
  }
  // The Freeze soft key, pumped until the review has started or ended (the
  // frozen state has turned) and the screen has taken it in.
  void ToggleFreeze() {
    const bool was = Frozen();
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    Eventually([was] { return Frozen() != was; });
    Pump();
  }
  // A key of the PC keyboard (mods as the window's) as the window hands it
  // over, then a pump.
  void Key(int32_t sdlKey, uint8_t mods = 0) {
    WindowInputCapture().KeyDown(sdlKey, mods, false, false);
    Pump();
  }
  // PW+B and M/B from live single B in the presets' indirect setting (the
  // one the exams open with): the first press of the mode key shows its
  // cursor over the B picture, the second enters.
  void PwKeysToPwB() {
    Key(SDLK_F5);
    Key(SDLK_F5);
  }
  void MKeysToMB() {
    Key(SDLK_F2);
    Key(SDLK_F2);
  }
  // "CW Mode" (Ctrl+W), as the window hands the character over; CW+B from
  // live single B on a probe that sends CW takes it twice as well.
  void CwKey() {
    WindowInputCapture().Character(23, 4, false);
    Pump();
  }
  void CwKeysToCwB() {
    CwKey();
    CwKey();
  }
  // A trackball step of dx, dy pixels as the panel hands it to the pointer
  // manager; one pass of the loop draws what it moved.
  void Trackball(int16_t dx, int16_t dy) {
    HObject sender;
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 |
                                          static_cast<uint16_t>(dx)));
    app->RunPass();
  }
  // F10 on the frozen image: its one still under the drive tree, as the
  // independent reader reads it.
  void SaveTheOneStill(ProgramResult& read) {
    Key(SDLK_F10);
    std::vector<std::filesystem::path> stills;
    ASSERT_TRUE(Eventually([&] {
      stills = SavedStills(root.Path());
      return !stills.empty();
    }));
    ASSERT_EQ(stills.size(), 1u);
    read = ReadOwnImageFile(stills[0]);
    ASSERT_EQ(read.status, 0) << read.out;
  }
  // Whether the imaging is frozen, as the display modes see it.
  static bool Frozen() {
    auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
    return context && context->IsFrozen();
  }
  // Frames (or lines) the engine's cine memory of that kind holds.
  static int32_t StoredFrames(int32_t kind, int32_t index = 0) {
    HCineMemoryAccess cine(kind, index);
    return cine ? cine->GetFrameCount() : 0;
  }
  // The program up and scanning: the live picture's first frames are in the
  // cine memory. A case begins here rather than after a fixed second of the
  // loop.
  bool UntilLive() {
    return Eventually([] { return StoredFrames(CINE_KIND_2D) > 0; });
  }
  // The live picture frozen once it has frames, then count stills of it
  // saved as the Save key saves them. (Cines are saved by the engine's save
  // thread, which a test's own loop does not bring to an end.)
  void SaveStillsOfTheFrozenPicture(int32_t count) {
    ASSERT_TRUE(UntilLive());
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually(Frozen));
    HObject keys;
    for (int32_t i = 0; i < count; ++i) {
      ASSERT_EQ(keys.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 1) << i;
      Pump();
    }
  }
  // Live again for a while, then frozen: the cine holds frames of its own.
  void FreezeAFreshCine() {
    if (Frozen()) PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "the probe sends nothing";
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually(Frozen));
  }
  // What a fresh cine holds at least: about a second of the simulated
  // probe's B frames.
  static constexpr uint32_t kFreshCineFrames = 30;
  // The display mode now shown.
  static intptr_t Mode() {
    HObject asker;
    return asker.SendMail(3803, 25048, 0, 0);
  }
  // A whole-application test has no user to close a box: what the program
  // would show is kept here, and a test that fails where a box came up fails
  // instead of waiting for ever.
  BoxStandIn boxes;
  DialogBoxStandIn dialogBoxes{boxes};
  // The DICOM settings cache outlives the program in this process: each
  // case's servers and node are put back for the next, which starts from
  // the factory's.
  struct DicomKept {
    HDicomServiceList list = HDicomPresetCache::GetInstance().GetServerList();
    HDicomTextList defaults = HDicomPresetCache::GetInstance().GetDefaultServiceNames();
    DcmFrmDataStruct::DcmLocalConfig node = HDicomPresetCache::GetInstance().GetLocalConfig();
    HDicomTextList devices = HDicomPresetCache::GetInstance().GetDevices();
    HDicomDeviceTls tls = HDicomPresetCache::GetInstance().GetDeviceTls();
    ~DicomKept() {
      HDicomPresetCache::GetInstance().SetDevices(devices);
      HDicomPresetCache::GetInstance().SetDeviceTls(tls);
      HDicomPresetCache::GetInstance().SetServiceSettings(list, defaults);
      HDicomPresetCache::GetInstance().SetLocalConfig(node);
    }
  } dicomKept;
  TempRoot root;
  SimulatedProbeKnown probeData;
  // Worker threads (the engine's save thread among them) post their reports
  // to the application's queue, which the loop reads as the program's does.
  AppMailQueue appQueue;
  HZivudidApp* app = nullptr;
};

// A prepare step: the build's drive C as a tree of the test's own (hard
// links), for a test whose program's stored settings (the preset folder
// lies in the program's folder) must survive a restart untouched by the
// programs other tests run at the same time on the shared drive C.
// The build's drive C as a drive C of the test's own, file by file as hard
// links. The program writes its settings under its own folder (its
// configuration moves every value on D: there), so a drive C shared with the
// build, as a link to it once was, took one test's choices into the next
// test's start; and what the build's own run of the program wrote there is
// not shipped. Again after a restart: what this test's program wrote stays.
inline void LinkShippedDriveC(const TempRoot& root) {
  AppFixture::LinkBuildFolder(root, "root/C/Corbanite", "C:\\Corbanite", "app/exe/T7");
  AppFixture::LinkBuildFolder(root, "root/C/T7", "C:\\T7");
}
inline void WithShippedDriveC(const TempRoot& root) {
  LinkShippedDriveC(root);
  OpenShippedDriveC(root);
}
// The same with the convex probe (33) in socket 0 and the linear one (5) in
// socket 1, their data as the store holds it; the fixture unsets
// HALCYRA_SIM_PROBES at its end.
inline void WithTwoProbesOnShippedDriveC(const TempRoot& root) {
  setenv("HALCYRA_SIM_PROBES", "33,5", 1);
  WithShippedDriveC(root);
  HPodProbeDirectory::GetInstance().UseStore();
}
