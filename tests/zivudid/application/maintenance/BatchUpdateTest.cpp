// The local batch update on a temporary drive tree with a USB medium at F:
// holding a two-policy strategy and its packages, every file signed with
// `openssl pkeyutl -sign -rawin` under a key made by openssl: policy 1 is
// installed by the user's run, policy 2 by the run at the next start; the
// strategy file records each step. Unsigned, tampered and other-key
// material is refused and `diff -r` finds the installed tree unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UpdateMaterial.h"
#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/MessageBoxes.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/update/HDeviceInstall.h"
#include "zivudid/application/maintenance/update/HEcgUpdate.h"
#include "zivudid/application/maintenance/update/HKeyProgramUpdate.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/keyboard/HPanelDevice.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/component/UpdateFrame/HRestartJournal.h"
#include "zivudid/component/UpdateFrame/HUpdateStrategy.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

constexpr const char* kStrategy = "F:\\upd\\strategy.ini";
using namespace batchmaterial;

// The version file's data part: the version and line ends enough for a data part.
std::string VersionData(const std::string& v) { return v + std::string(16, '\n'); }

class BatchUpdate : public WidgetHarness {
 protected:
  BatchUpdate() {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                   "[CONFIG]\nUpdateStrategyFile=C:\\T7\\Strategy.ini\nUpdateTempDir=C:\\T7\\UpdTmp\\\n"
                   "UpdatePublicKey=C:\\T7\\key.pem\n");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    EXPECT_EQ(Openssl({"genpkey", "-algorithm", "ed25519", "-out", Key("trusted")}), 0);
    EXPECT_EQ(Openssl({"genpkey", "-algorithm", "ed25519", "-out", Key("other")}), 0);
    root.WriteFile("C:\\T7\\keep", "");
    EXPECT_EQ(Openssl({"pkey", "-in", Key("trusted"), "-pubout", "-out", root.Host("C:\\T7\\key.pem")}), 0);
    RegisterUpdateTypes();
    HBatchUpdate::SetResultSink([this](int32_t code, const std::string& subject) {
      shown.push_back(std::to_string(code) + (subject.empty() ? "" : " " + subject));
    });
    HLocalBatchUpdate::SetChooser([this](std::string& path) {
      ++chosen;
      path = kStrategy;
      return true;
    });
    WriteMedium();
  }
  ~BatchUpdate() override {
    HBatchUpdate::SetResultSink(nullptr);
    HLocalBatchUpdate::SetChooser(nullptr);
    ClearUpdateSettingData();
    HUpdateTypeTable::Instance().Clear();
    HEnvironmentConfig::Instance().Reset();
    HUpdateStrategy::Instance().Reload();
  }
  std::string Key(const std::string& name) const { return root.Path() + "/" + name + ".key"; }
  static int Openssl(std::vector<std::string> args) {
    args.insert(args.begin(), "openssl");
    return RunProgram(args, "", {}, true).status;
  }
  // Writes a file of the medium and its signature by the key.
  void Signed(const std::string& path, const std::string& bytes, const std::string& key = "trusted") {
    root.WriteFile(path, bytes);
    EXPECT_EQ(Openssl({"pkeyutl", "-sign", "-rawin", "-inkey", Key(key), "-in", root.Host(path), "-out",
                       root.Host(path + ".sig")}),
              0);
  }
  void WriteMedium() {
    Signed(kStrategy,
           "[UpdateStrategy]\r\nUpdatePolicynum=2\r\nUpdatePolicy=1_0_0--1_1_0, 1_1_0--1_2_0\r\n"
           "[1_0_0--1_1_0]\r\nPackageLocalPath=\\p1\r\n[1_1_0--1_2_0]\r\nPackageLocalPath=\\p2\r\n");
    const struct {
      const char* folder;
      const char* version;
      size_t size;
    } packages[] = {{"F:\\upd\\p1\\", "1.1.0", 5000}, {"F:\\upd\\p2\\", "1.2.0", 4096}};
    int seed = 1;
    for (const auto& p : packages) {
      Signed(std::string(p.folder) + "update.txt", "; the monitor and the version\r\nMON,monitor.MON\r\nUPG,version.UPG");
      Signed(std::string(p.folder) + "monitor.MON", Container("MON", p.version, Pattern(p.size, seed++)));
      Signed(std::string(p.folder) + "version.UPG", Container("UPG", p.version, VersionData(p.version)));
    }
  }
  int32_t RunUser() {
    HLocalBatchUpdate update(CurrentSoftwareVersion(), "T7");
    return update.Run(true);
  }
  int32_t RunAtStart() {
    HLocalBatchUpdate update(CurrentSoftwareVersion(), "T7");
    return update.Run(false);
  }
  int32_t Status() { return HUpdateStrategy::Instance().GetStatus(); }
  // `diff -r` between the installed tree and a copy taken before.
  void SnapshotD() {
    std::filesystem::create_directories(root.Host("D:\\T7\\Firmware"));
    std::filesystem::copy(root.Host("D:\\"), root.Path() + "/D.before", std::filesystem::copy_options::recursive);
  }
  int DiffD() { return RunProgram({"diff", "-r", root.Path() + "/D.before", root.Host("D:\\")}).status; }

  TempRoot root;
  std::vector<std::string> shown;
  int chosen = 0;
};

TEST_F(BatchUpdate, TwoPoliciesInstallOneRunAtATimeAcrossARestart) {
  EXPECT_EQ(CurrentSoftwareVersion(), "1.0.0");
  EXPECT_EQ(RunUser(), BATCH_DONE);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(shown, std::vector<std::string>{"2"});
  EXPECT_EQ(Status(), STRATEGY_NO_COMPLETE);
  EXPECT_EQ(HUpdateStrategy::Instance().GetAttribute(), "Local");
  EXPECT_EQ(HUpdateStrategy::Instance().GetLocalStrategyPath(), kStrategy);
  EXPECT_EQ(HUpdateStrategy::Instance().GetUpdateFlag("1_0_0--1_1_0"), "true");
  EXPECT_EQ(HUpdateStrategy::Instance().GetUpdateFlag("1_1_0--1_2_0"), "");
  EXPECT_EQ(root.ReadFile(kMonitor), Pattern(5000, 1));
  EXPECT_EQ(CurrentSoftwareVersion(), "1.1.0");
  // The next start goes on from the medium without asking for the file.
  shown.clear();
  EXPECT_EQ(RunAtStart(), BATCH_DONE);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(Status(), STRATEGY_UPDATE_COMPLETE);
  EXPECT_EQ(root.ReadFile(kMonitor), Pattern(4096, 2));
  EXPECT_EQ(CurrentSoftwareVersion(), "1.2.0");
  // A finished strategy stops a run at start-up, but the user's next run
  // starts afresh with its preparation.
  shown.clear();
  EXPECT_EQ(RunAtStart(), BATCH_REFUSED);
  EXPECT_EQ(Status(), STRATEGY_UPDATE_ERRO);
  EXPECT_EQ(RunUser(), BATCH_BASE_VERSION);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(shown, (std::vector<std::string>{"68", "26"}));
  // The work folder goes with the finished run.
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\T7\\UpdTmp")));
}

// A monitor updater that, like one replacing files in use, leaves the
// replacement for the next start of the machine.
class RestartingUpdate : public HFileBufferUpdate {
 public:
  int32_t Run() override {
    const int32_t result = HFileBufferUpdate::Run();
    m_reboot = result == 0;
    return result;
  }
};

// Records the power switch's mails.
class PowerRequests : public HObject {
 public:
  PowerRequests() : HObject(nullptr, POWER_SWITCH_ID) {}
  void OnMail(HMessage& r) override { mails.push_back(r.mailId); }
  std::vector<int32_t> mails;
};

TEST_F(BatchUpdate, AnUpdateThatNeedsARestartEndsTheStartThatRanItWithThePowerOff) {
  ClearUpdateSettingData();
  RegisterUpdateSettingData(61572, [] { return static_cast<HUpdate*>(new RestartingUpdate); }, [] {
    return static_cast<HUpdateFileChecker*>(new HBufferUpdateFileChecker(kMonitor));
  });
  RegisterUpdateSettingData(kSoftwareVersionId, &CreateFileBufferUpdate,
                            [] { return static_cast<HUpdateFileChecker*>(new HBufferUpdateFileChecker(kVersion)); });
  EXPECT_EQ(RunUser(), BATCH_REBOOT);
  EXPECT_EQ(shown, std::vector<std::string>{"1"});
  EXPECT_EQ(Status(), STRATEGY_NO_COMPLETE);
  // The next start continues with policy 2 and then switches off.
  PowerRequests power;
  {
    HObject machine;
    HZivudidPlatform platform(&machine);
    platform.Start();
  }
  Settle();
  EXPECT_EQ(Status(), STRATEGY_UPDATE_COMPLETE);
  EXPECT_EQ(root.ReadFile(kMonitor), Pattern(4096, 2));
  EXPECT_EQ(power.mails, std::vector<int32_t>{POWER_MAIL_OFF});
}

TEST_F(BatchUpdate, MaterialWithoutATrustedSignatureChangesNothing) {
  const std::string script = "F:\\upd\\p1\\update.txt", monitor = "F:\\upd\\p1\\monitor.MON";
  const struct {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"unsigned strategy", [&] { std::filesystem::remove(root.Host(std::string(kStrategy) + ".sig")); }},
      {"tampered strategy",
       [&] { root.WriteFile(kStrategy, root.ReadFile(kStrategy) + "[1_0_0--1_1_0]\r\nUpdateFlg=\r\n"); }},
      {"strategy of another key",
       [&] { Signed(kStrategy, root.ReadFile(kStrategy), "other"); }},
      {"unsigned package script", [&] { std::filesystem::remove(root.Host(script + ".sig")); }},
      {"package script of another key", [&] { Signed(script, root.ReadFile(script), "other"); }},
      {"tampered update file",
       [&] {
         std::string b = root.ReadFile(monitor);
         b[b.size() - 1] ^= 1;
         root.WriteFile(monitor, b);
       }},
      {"update file of another key", [&] { Signed(monitor, root.ReadFile(monitor), "other"); }},
      {"no trusted key configured", [&] { std::filesystem::remove(root.Host("C:\\T7\\key.pem")); }},
  };
  SnapshotD();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMedium();
    std::filesystem::remove(root.Host("C:\\T7\\Strategy.ini"));
    RunProgram({"openssl", "pkey", "-in", Key("trusted"), "-pubout", "-out", root.Host("C:\\T7\\key.pem")});
    c.spoil();
    shown.clear();
    EXPECT_EQ(RunUser(), BATCH_UNSIGNED);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("70 ", 0), 0u) << shown[0];
    EXPECT_EQ(DiffD(), 0);
  }
}

TEST_F(BatchUpdate, ScriptLinesAndPoliciesFollowTheirRules) {
  const struct {
    const char* what;
    std::string script;
    int32_t result;
  } cases[] = {
      {"a line of one field", "MON,monitor.MON\r\nECG\r\n", BATCH_BAD_FORMAT},
      {"a kind no type begins with", "XYZ,file.XYZ\r\n", UPDATE_NO_TYPE},
      {"a file outside the package", "MON,..\\p2\\monitor.MON\r\n", BATCH_ILLEGAL_PATH},
      {"no data lines", "; nothing\r\n\r\n", BATCH_REFUSED},
      {"bare LF ends make one line", "MON,monitor.MON\nUPG,version.UPG\n", BATCH_NO_FILE},
  };
  SnapshotD();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteMedium();
    std::filesystem::remove(root.Host("C:\\T7\\Strategy.ini"));
    Signed("F:\\upd\\p1\\update.txt", c.script);
    shown.clear();
    EXPECT_EQ(RunUser(), c.result);
    EXPECT_EQ(Status(), STRATEGY_UPDATE_ERRO);
    EXPECT_EQ(DiffD(), 0);
  }
  // Kinds match by prefix: "MO" is the monitor type.
  int32_t id = 0;
  EXPECT_TRUE(HComponentTable::Instance().FindByCode("MO", id));
  EXPECT_EQ(id, 61572);
  // The first policy must start at the installed version, later ones at theirs.
  root.WriteFile(kVersion, "0.9.0\n");
  std::filesystem::remove(root.Host("C:\\T7\\Strategy.ini"));
  WriteMedium();
  EXPECT_EQ(RunUser(), BATCH_BASE_VERSION);
}

// Records the progress bar's mails.
class ProgressBar : public HObject {
 public:
  explicit ProgressBar(HObject* parent) : HObject(parent, 21) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 0x4016) range = r.data;
    if (r.mailId == 53) ++steps;
  }
  intptr_t range = -1;
  int steps = 0;
};

TEST_F(BatchUpdate, BlocksOf2048BytesReplaceTheTargetWhole) {
  // The desktop's own bar gives way to one that records its mails.
  delete FindObjectById(21);
  auto* bar = new ProgressBar(App());
  const struct {
    size_t size;
    intptr_t range;
    int steps;
  } cases[] = {{4096, 3, 2}, {100, 1, 0}, {3000, 2, 1}};
  // A longer file in the target's place is replaced, not overwritten in part.
  root.WriteFile(kMonitor, Pattern(10000, 9));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    root.WriteFile("C:\\T7\\in\\m.MON", Container("MON", "1", Pattern(c.size, 3)));
    HUpdate* u = FindUpdateSettingData(61572, "C:\\T7\\in\\m.MON");
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->CheckFile(), 0);
    EXPECT_EQ(u->GetTargetPath(), kMonitor);
    bar->range = -1;
    bar->steps = 0;
    EXPECT_EQ(u->Update(), 0);
    delete u;
    EXPECT_EQ(bar->range, c.range);
    EXPECT_EQ(bar->steps, c.steps);
    EXPECT_EQ(root.ReadFile(kMonitor), Pattern(c.size, 3));
  }
  delete bar;
}

// The manuals' folder as a folder update: a packed update file.
std::string DocImage(const std::vector<HPackedFile>& entries, const std::string& version = "2.0") {
  return MakePackedUpdateFile("DOC", version, entries);
}

TEST_F(BatchUpdate, AFolderUpdateSwapsTheFolderWholeAndPutsTheOldBackOnFailure) {
  constexpr const char* kDoc = "D:\\T7\\Doc";
  root.WriteFile("D:\\T7\\Doc\\old.txt", "old");
  root.WriteFile("D:\\T7\\Doc\\sub\\a.txt", "a");
  const std::vector<HPackedFile> good{
      {"index.html", "<p>new</p>"}, {"img\\", ""}, {"img\\logo.bin", Pattern(3000, 4)}, {"empty\\", ""}};
  auto leftovers = [&] {
    return std::filesystem::exists(root.Host("D:\\T7\\Doc.old")) || std::filesystem::exists(root.Host("C:\\TMP_UPDATE_DOC")) ||
           std::filesystem::exists(root.Host("C:\\TMP_UPDATE_DOC.part")) ||
           std::filesystem::exists(root.Host("D:\\T7\\TMP_UPDATE_DOC"));
  };
  const struct {
    const char* what;
    std::string file;
    int32_t check, update;
  } refused[] = {
      {"a name out of the folder", DocImage({{"..\\..\\evil.txt", "x"}}), 41, 0},
      {"a drive in a name", DocImage({{"C:\\evil.txt", "x"}}), 41, 0},
      {"an empty level", DocImage({{"img\\\\x", "x"}}), 41, 0},
      {"an entry past the data part", DocImage(good).substr(0, 60), 12, 0},
      {"a type code that is no plain name", MakePackedUpdateFile("D.C", "2.0", good), 9, 0},
      // The version file cannot be written where the image put a folder.
      {"no room for the version file", DocImage({{"index.html", "x"}, {"Version.txt\\", ""}}), 0, 64},
  };
  SnapshotD();
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    root.WriteFile("C:\\T7\\in\\manual.DOC", c.file);
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(61610, "C:\\T7\\in\\manual.DOC"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->CheckFile(), c.check);
    if (c.check == 0) {
      EXPECT_EQ(u->Update(), c.update);
    }
    EXPECT_EQ(DiffD(), 0);
    EXPECT_FALSE(leftovers());
  }

  // Through the batch run, signed on the medium.
  WriteMedium();
  Signed("F:\\upd\\p1\\update.txt", "MON,monitor.MON\r\nDOC,manual.DOC\r\nUPG,version.UPG");
  Signed("F:\\upd\\p1\\manual.DOC", DocImage(good, "1.1.0"));
  EXPECT_EQ(RunUser(), BATCH_DONE);
  EXPECT_EQ(root.ReadFile("D:\\T7\\Doc\\index.html"), "<p>new</p>");
  EXPECT_TRUE(root.ReadFile("D:\\T7\\Doc\\img\\logo.bin") == Pattern(3000, 4));
  EXPECT_TRUE(std::filesystem::is_directory(root.Host("D:\\T7\\Doc\\empty")));
  EXPECT_EQ(root.ReadFile("D:\\T7\\Doc\\Version.txt"), "1.1.0");
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\T7\\Doc\\old.txt")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("D:\\T7\\Doc\\sub")));
  EXPECT_FALSE(leftovers());
  (void)kDoc;
}

// The image folder, which the running program holds, through the batch
// run: it says to restart and leaves the installed folder as it is; the
// next start's replay puts the new folder in its place with its version
// file. A package whose folder cannot be unpacked asks for nothing.
TEST_F(BatchUpdate, AnImageFolderUpdateTakesPlaceAtTheNextStart) {
  const std::string image = "C:\\Corbanite\\app\\data\\Image";
  root.WriteFile(image + "\\old.bin", "old");
  root.WriteFile(image + "\\Version.txt", "IMG-1");
  WriteMedium();
  Signed("F:\\upd\\p1\\update.txt", "MON,monitor.MON\r\nIMD,image.IMD\r\nUPG,version.UPG");
  Signed("F:\\upd\\p1\\image.IMD",
         MakePackedUpdateFile("IMD", "IMG-2", {{"new.bin", Pattern(3000, 5)}, {"sub\\x.dat", "x"}, {"empty\\", ""}}));
  EXPECT_EQ(RunUser(), BATCH_REBOOT);
  EXPECT_EQ(shown, std::vector<std::string>{"1"});
  EXPECT_EQ(root.ReadFile(image + "\\old.bin"), "old");
  EXPECT_EQ(root.ReadFile(image + "\\Version.txt"), "IMG-1");
  EXPECT_FALSE(HRestartJournal().Pending().empty());
  ReplayRestartJournal();
  EXPECT_TRUE(root.ReadFile(image + "\\new.bin") == Pattern(3000, 5));
  EXPECT_EQ(root.ReadFile(image + "\\sub\\x.dat"), "x");
  EXPECT_TRUE(std::filesystem::is_directory(root.Host(image + "\\empty")));
  EXPECT_EQ(root.ReadFile(image + "\\Version.txt"), "IMG-2");
  EXPECT_FALSE(std::filesystem::exists(root.Host(image + "\\old.bin")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\TMP_UPDATE_IMD")));
}

// The FPGA package through the batch run, signed, onto the simulated boards:
// the flashes hold the images as the Python reference has them; the same
// package with one byte changed after signing changes no flash.
TEST_F(BatchUpdate, TheSignedFpgaPackageLeavesItsImagesInTheSimulatedFlashes) {
  HSimBackboneBoard backbone;
  InstallBoardDriver(&backbone);
  HBackboneDev::Instance().ResetForTests();
  HSimMultiFunBoard& multi = HMultiFunDev::Instance().SimulatedBoard();
  multi.FlashChip().Fill(0xFF);
  multi.SetRegister(2, 0x10);
  const std::vector<HPackedFile> images{{"01_multifunc_fpga.rpd", Pattern(0x10000 + 10, 5)},
                                        {"02_cbsp_fpga.rpd", Pattern(3000, 6)},
                                        {"03_beamformer_fpga.rpd", Pattern(300, 7)},
                                        {"fpga_tx_xilinx.bin", Pattern(5000, 8)}};
  const std::string package = MakePackedUpdateFile("FPD", "1.1.0", images);
  WriteMedium();
  Signed("F:\\upd\\p1\\update.txt", "MON,monitor.MON\r\nFPD,fpga.FPD\r\nUPG,version.UPG");
  Signed("F:\\upd\\p1\\fpga.FPD", package);
  // Tampered after signing: refused before anything reaches a board.
  std::string tampered = package;
  tampered[tampered.size() - 20] ^= 1;
  root.WriteFile("F:\\upd\\p1\\fpga.FPD", tampered);
  EXPECT_EQ(RunUser(), BATCH_UNSIGNED);
  auto erased = [](const std::vector<uint8_t>& flash) {
    return std::all_of(flash.begin(), flash.end(), [](uint8_t b) { return b == 0xFF; });
  };
  EXPECT_TRUE(erased(multi.FlashChip().Contents()));
  EXPECT_TRUE(erased(backbone.Flash(HSimBackboneBoard::kTransmitCore)->Contents()));
  // Signed as it is: every flash holds its image.
  std::filesystem::remove(root.Host("C:\\T7\\Strategy.ini"));
  Signed("F:\\upd\\p1\\fpga.FPD", package);
  EXPECT_EQ(RunUser(), BATCH_REBOOT);
  const struct {
    std::vector<uint8_t> flash;
    const std::string& image;
    bool plain;
  } flashes[] = {{multi.FlashChip().Contents(), images[0].content, false},
                 {backbone.Flash(HSimBackboneBoard::kDspCore)->Contents(), images[1].content, false},
                 {backbone.Flash(HSimBackboneBoard::kBeamformerCore)->Contents(), images[2].content, false},
                 {backbone.Flash(HSimBackboneBoard::kTransmitCore)->Contents(), images[3].content, true}};
  for (const auto& f : flashes) {
    const std::string dump = root.Path() + "/dump.bin", image = root.Path() + "/image.bin";
    std::ofstream(dump, std::ios::binary).write(reinterpret_cast<const char*>(f.flash.data()), static_cast<std::streamsize>(f.flash.size()));
    std::ofstream(image, std::ios::binary) << f.image;
    std::vector<std::string> args{"python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/fpga_flash_reference.py", image, dump};
    if (f.plain) args.push_back("--plain");
    EXPECT_EQ(RunProgram(args).status, 0);
  }
  InstallBoardDriver(nullptr);
  HBackboneDev::Instance().ResetForTests();
}

// The panel's program, the ECG module's firmware, a driver package and the
// factory presets in one signed policy, each on its simulated device: the
// panel's loader and the ECG module hold their images, the driver's device
// is found in a fake sysfs, factory.PSD is the law's file (`cmp`). One
// tampered file among them and nothing reaches any device.
TEST_F(BatchUpdate, OneSignedPolicyUpdatesThePanelTheEcgModuleTheDriversAndThePresets) {
  // The boxes of the presets. step go to a stand-in: nobody is there to close them.
  MessageBoxes boxes;
  boxes.answer = false;
  DialogBoxStandIn standIn(boxes);
  auto* dialogs = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID));
  HCommonDlgPresenter* previous = dialogs ? dialogs->SetPresenter(&standIn) : nullptr;
  HPanelDevice panel(HPanelDevice::PANEL_SIMULATED);
  HPCKeyPhy::Instance().ReceiveRing().Clear();
  HKeyProgramUpdate::SetPollWaits(2, 2, 2);
  HSimEcgModule ecg;
  HEcgCtrl::GetInstance().SetLink(&ecg);
  HEcgUpdate::SetPacketPause(0);
  HMultiFunDev::Instance().SimulatedBoard().SetRegister(HEcgCtrl::kStatusRegister, 0);
  const std::string device = root.Path() + "/sys/bus/usb/devices/1-2";
  std::filesystem::create_directories(device);
  std::ofstream(device + "/idVendor") << "1a2b\n";
  std::ofstream(device + "/idProduct") << "3c4d\n";
  HDeviceInstall::SetSysfsRoot(root.Path() + "/sys");
  auto element = [](uint32_t tag, const std::string& v) {
    std::string out;
    PutBE(out, tag);
    PutBE(out, static_cast<uint32_t>(v.size()));
    return out + v;
  };
  auto group = [&](uint32_t tag, const std::string& body) {
    std::string out;
    PutBE(out, tag);
    PutBE(out, 0xFFFFFFFFu);
    return out + body + element(tag, "");
  };
  const std::string program = Pattern(9000, 11), firmware = Pattern(4097, 12);
  const std::string inf = "[Manufacturer]\r\n%M%=Models\r\n[Models]\r\n%D%=I, USB\\VID_1A2B&PID_3C4D\r\n";
  WriteMedium();
  Signed("F:\\upd\\p1\\update.txt",
         "MON,monitor.MON\r\nKUG,panel.KUG\r\nECG,module.ECG\r\nDRD,drivers.DRD\r\nPST,presets.PST\r\nUPG,version.UPG");
  Signed("F:\\upd\\p1\\panel.KUG", Container("KUG", "2.0", program));
  Signed("F:\\upd\\p1\\module.ECG", Container("ECG", "3.0", firmware));
  Signed("F:\\upd\\p1\\drivers.DRD",
         element(1, "DRD") + group(7, group(0xF0000000u, element(0xE0000000u, "cam.inf") + element(0xE0000002u, inf))));
  const std::string presets = MakePackedUpdateFile(
      "PST", "5.0", {{"Law_FDA.PSD", "FDA presets"}, {"General.PSD", "general"}}, "C:\\T7\\app\\Preset");
  // Changed after signing: the whole policy is refused before any device.
  Signed("F:\\upd\\p1\\presets.PST", presets);
  root.WriteFile("F:\\upd\\p1\\presets.PST", presets + "x");
  EXPECT_EQ(RunUser(), BATCH_UNSIGNED);
  EXPECT_TRUE(panel.Simulated()->LoaderImage().empty());
  EXPECT_TRUE(ecg.Packets().empty());
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\T7\\app\\Preset")));
  std::filesystem::remove(root.Host("C:\\T7\\Strategy.ini"));
  Signed("F:\\upd\\p1\\presets.PST", presets);
  EXPECT_EQ(RunUser(), BATCH_REBOOT);
  const std::vector<uint8_t> loaded = panel.Simulated()->LoaderImage();
  EXPECT_TRUE(std::string(loaded.begin(), loaded.end()) == program);
  EXPECT_TRUE(panel.Simulated()->LoaderWrote());
  const std::vector<uint8_t> module = ecg.Image();
  EXPECT_TRUE(std::string(module.begin(), module.end()) == firmware);
  EXPECT_EQ(ecg.Packets().size(), 2u);
  EXPECT_EQ(RunProgram({"cmp", root.Host("C:\\T7\\app\\Preset\\factory.PSD"), root.Host("C:\\T7\\app\\Preset\\FDA.PSD")}).status, 0);
  EXPECT_EQ(root.ReadFile("C:\\T7\\app\\Preset\\General.PSD"), "general");
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\T7\\UpdTmp\\cam.inf")));
  HDeviceInstall::SetSysfsRoot("/sys");
  HEcgCtrl::GetInstance().SetLink(nullptr);
  HEcgUpdate::SetPacketPause(10);
  HKeyProgramUpdate::SetPollWaits(5, 10, 50);
  if (dialogs) dialogs->SetPresenter(previous);
}

// The power board's firmware from a signed policy: the HEX file reaches
// the simulated board's boot loader; changed after signing, nothing does.
TEST_F(BatchUpdate, ASignedPolicyFlashesThePowerBoardAndAChangedHexFileReachesNoBoard) {
  HSimPowerBoard& board = HSimPowerBoard::Instance();
  ASSERT_TRUE(HKT30MonitorCtr::Instance().Reset());
  const std::string hex =
      ":020000040008F2\r\n:10000000052A4F7499BEE3082D52779CC1E60B3048\r\n"
      ":10001000557A9FC4E90E33587DA2C7EC11365B8038\r\n:00000001FF\r\n";
  Signed("F:\\upd\\p1\\update.txt", "MON,monitor.MON\r\nARM,power.ARM\r\nUPG,version.UPG");
  Signed("F:\\upd\\p1\\power.ARM", Container("ARM", "2.1", hex));
  root.WriteFile("F:\\upd\\p1\\power.ARM", Container("ARM", "2.1", hex + " "));
  const int32_t frames = board.Loader().Frames();
  EXPECT_EQ(RunUser(), BATCH_UNSIGNED);
  EXPECT_EQ(board.Loader().Frames(), frames);
  std::filesystem::remove(root.Host("C:\\T7\\Strategy.ini"));
  Signed("F:\\upd\\p1\\power.ARM", Container("ARM", "2.1", hex));
  EXPECT_EQ(RunUser(), BATCH_DONE);
  std::vector<uint8_t> firmware(32);
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 37 + 5);
  EXPECT_TRUE(std::equal(firmware.begin(), firmware.end(), board.Loader().Flash().begin()));
  EXPECT_TRUE(board.Loader().Running());
  HKT30MonitorCtr::Release();
  HPeriPortManager::Instance().ReleasePortTables();
}

TEST(UpdateStrategyFile, StatusPoliciesAndNumbersReadAsWritten) {
  TempRoot root;
  HUpdateStrategy s("C:\\s.ini");
  const struct {
    const char* text;
    int32_t status;
  } statuses[] = {{"", 0}, {"NO_COMPLETE", 1}, {"UPDATE_ERRO", 2}, {"UPDATE_COMPLETE", 3}, {"No_Complete", 4}};
  for (const auto& c : statuses) {
    root.WriteFile("C:\\s.ini", std::string("[ updatestrategy ]\r\n StrategyStatus = ") + c.text + "\r\n");
    EXPECT_EQ(s.GetStatus(), c.status) << c.text;
  }
  root.WriteFile("C:\\s.ini", "[UpdateStrategy]\r\nUpdatePolicy = , a--b,, b--c \r\n[a--b]\r\nTagSize=4294967296\r\n");
  std::vector<std::string> policies;
  s.GetPolicies(policies);
  EXPECT_EQ(policies, (std::vector<std::string>{"a--b", "b--c"}));
  EXPECT_EQ(s.GetPolicyCount(), 0);
  EXPECT_EQ(s.GetTagSize("A--B"), 4294967296LL);
  s.SetAttribute(true);
  s.SetStatus(STRATEGY_NO_COMPLETE);
  s.SetUpdateFlag("a--b", true);
  EXPECT_EQ(s.GetAttribute(), "Local");
  EXPECT_EQ(s.GetStatus(), STRATEGY_NO_COMPLETE);
  EXPECT_EQ(s.GetUpdateFlag("a--b"), "true");
  EXPECT_EQ(s.GetTagSize("a--b"), 4294967296LL);
  // Values are seen as at most 1,023 characters.
  s.SetPackageScriptPath("a--b", std::string(2000, 'x'));
  EXPECT_EQ(s.GetPackageScriptPath("a--b").size(), 1023u);
}

}  // namespace
