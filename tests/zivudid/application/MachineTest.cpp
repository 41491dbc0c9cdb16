// The machine between its parts: a connected probe handed to the imaging
// side and the probe kind's screen after it, notifications from below (the
// imaging requests reach the imaging root), and the application side's
// start (exam from the start arguments, first screen).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/application/HBootstrap.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/setup/HSetupObjects.h"
#include "zivudid/component/Maintenance/HMaintObjects.h"
#include "zivudid/component/Maintenance/HSystemDataRegistry.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "support/OwnCineFiles.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"

namespace {

// Stands in for the image part: answers the probe mail with a set value and
// a notification with its data plus one.
class ImageStandIn : public HMachinePart {
 public:
  // HMachine builds this part itself through Make, so the constructor leaves a pointer in last;
  // that is how a test reaches the part the machine is using.
  explicit ImageStandIn(HObject* machine) : HMachinePart(machine, HObject::AutoId{}) { last = this; }
  void OnMail(HMessage& r) override {
    // Other mails return with r.result untouched, and probeMails stays a pure list of freeze
    // requests.
    if (r.mailId != IMAGING_MAIL_FREEZE) return;
    probeMails.push_back(r.data);
    r.result = answer;
  }
  void OnMachineNotify(HChildMessage& r) override {
    notices.push_back(r.mailId);
    // The changed value proves the answer travels back to the notifier: 41 goes in and
    // NotifyParent must return 42.
    r.result = r.data + 1;
  }
  static HMachinePart* Make(HObject* machine) { return new ImageStandIn(machine); }

  static inline ImageStandIn* last = nullptr;
  // Static because it has to be set before the machine, and with it the part, exists.
  static inline intptr_t answer = 0;
  std::vector<intptr_t> probeMails;
  std::vector<int32_t> notices;
};

// The top of the tree: notes the notifications that rise past the machine.
class Root : public HObject {
 public:
  Root() : HObject(nullptr, 7001) {}
  // Records without setting a result. An ID found here was not kept by the machine below.
  void OnChildNotify(HChildMessage& r) override { notices.push_back(r.mailId); }
  std::vector<int32_t> notices;
};

// Lookup by object ID is shared by the whole process, so the IDs are reset both before and after
// each test to keep one test's objects out of the next.
class MachineTest : public ::testing::Test {
 protected:
  MachineTest() { ResetObjectIds(); }
  ~MachineTest() override { ResetObjectIds(); }
};

// Each case publishes one connection mail and follows it through three stages: the imaging part,
// the question for the probe kind, and the mail to that kind's screen. With data 1 and kind 2, the
// imaging part gets 1, the store is asked once, and object 2141 gets mail 3438.
TEST_F(MachineTest, AConnectedProbeReachesTheImagingSideThenItsKindsScreen) {
  struct Case {
    intptr_t data, kind, imagingAnswer;
    // Three rows with data 1 or 0 expect no screen: data 0 stops before the kind is asked, an
    // imaging answer of 0 drops the follow-up although the kind was asked, and kind 9 has no
    // screen of its own.
    int32_t receiver, mail;  // the follow-up mail; 0: none
  } cases[] = {
      {0, 3, 1, 0, 0},       {1, 1, 1, 2141, 3437}, {1, 2, 1, 2141, 3438}, {1, 3, 1, 2900, 3936},
      {1, 4, 1, 3057, 3777}, {1, 3, 0, 0, 0},       {1, 9, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "data " << c.data << " kind " << c.kind << " answer " << c.imagingAnswer);
    Root root;
    auto* kinds = new Stub(&root, SYSTEM_STORE_ID, PROBE_KIND_MAIL, c.kind);
    std::vector<Stub*> screens;
    for (int32_t id : {2141, 2900, 3057}) screens.push_back(new Stub(&root, id, 0, 0));
    // Set before the machine is built and the mail published, since the part reads it while
    // handling that mail.
    ImageStandIn::answer = c.imagingAnswer;
    auto* machine = new HMachine(&root, &ImageStandIn::Make);
    HObject probeSide;
    probeSide.PublishMail(PROBE_MAIL_CONNECTION, 0, c.data);

    EXPECT_EQ(ImageStandIn::last->probeMails, std::vector<intptr_t>{c.data});
    // An assertion rather than an expectation, because mails[0] is read next. The count depends on
    // data alone: case {1, 3, 0} still expects one question.
    ASSERT_EQ(kinds->mails.size(), c.data ? 1u : 0u);
    if (c.data) {
      EXPECT_EQ(kinds->mails[0].param, PROBE_KIND_PARAM);
    }
    // Counted over all three screens, so a second mail or one sent to a wrong screen fails the
    // test, not just a missing one.
    int32_t followUps = 0;
    for (Stub* s : screens)
      for (const Stub::Got& g : s->mails) {
        ++followUps;
        EXPECT_EQ(s->GetObjectId(), c.receiver);
        EXPECT_EQ(g.mail, c.mail);
      }
    EXPECT_EQ(followUps, c.receiver ? 1 : 0);

    // A mail another subscriber already took is left alone.
    HMessage taken(&probeSide, 0, PROBE_MAIL_CONNECTION, 0, 1, 1);
    // Handed straight to the machine instead of published. The imaging part must still hold the
    // single mail from the publication above.
    machine->OnMail(taken);
    EXPECT_EQ(ImageStandIn::last->probeMails.size(), 1u);
    // Removed before the next case builds its own machine, so that one published mail has one
    // machine to answer it.
    delete machine;
  }
}

// The peripheral side's standard-PC phase gives each present serial device
// its role's channel; its exit closes and drops them.
TEST_F(MachineTest, ThePeripheralStartFindsTheSerialPortsAndItsExitDropsThem) {
  // A pseudo-terminal plays the serial device. Declared first, it outlives the objects that open
  // its slave path.
  PtyLine device;
  ASSERT_TRUE(device.IsReady());
  HDeviceInterfaceTable& table = HDeviceInterfaceTable::Instance();
  table.Clear();
  table.SetSysfsRoot("");
  table.Add({kPortsClass, device.SlavePath(), "4D Board Serial Port", 4});
  HPeriPortManager& ports = HPeriPortManager::Instance();
  // The port manager is a singleton; dropping whatever it holds first means the port found below
  // must come from InitPC.
  ports.ReleasePortTables();
  HObject root(nullptr, HObject::AutoId{});
  auto* peripheral = new HZivudidPeripheral(&root);
  peripheral->InitPC();
  EXPECT_NE(ports.GetPort(PORT_SLOT_4D_BOARD), nullptr);
  peripheral->ExitPC();
  EXPECT_EQ(ports.GetPort(PORT_SLOT_4D_BOARD), nullptr);
  // The device table is shared too, so the entry is removed and the sysfs root set back for later
  // tests.
  table.Clear();
  table.SetSysfsRoot("/sys");
}

// Notifications are sent from a child of the machine. The two imaging ones must end at the image
// part, while 109 passes the machine and reaches the root; each list is compared whole, so a
// notification delivered to both places would fail.
TEST_F(MachineTest, TheImageSideAnswersItsNotificationsOthersRiseFurther) {
  Root root;
  auto* machine = new HMachine(&root, &ImageStandIn::Make);
  auto* below = new HObject(machine, 7002);
  EXPECT_EQ(below->NotifyParent(MACHINE_NOTIFY_LOAD_IMAGE_PARAMS, 0, 41), 42);
  below->NotifyParent(MACHINE_NOTIFY_RELOAD_EXAM_SETUP, 0, 0);
  below->NotifyParent(109, 0, 0);
  EXPECT_EQ(ImageStandIn::last->notices,
            (std::vector<int32_t>{MACHINE_NOTIFY_LOAD_IMAGE_PARAMS, MACHINE_NOTIFY_RELOAD_EXAM_SETUP}));
  EXPECT_EQ(root.notices, std::vector<int32_t>{109});
  delete machine;
}

// Keeps the current patient record as the patient screens would.
class RecordKeeper : public HObject {
 public:
  // Takes the patient application's object ID, so mails addressed to that ID arrive here.
  explicit RecordKeeper(HObject* parent) : HObject(parent, kPatientAppObjectId) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != PATIENT_MAIL_CURRENT_RECORD) return;
    // Reads and writes go into one list, which lets a test check their order as well as their
    // number.
    params.push_back(r.param);
    // The data is a pointer to the sender's record. It is copied during the mail so that the test
    // can inspect it after the sender has returned. A read request leaves the sender's record as
    // it was.
    if (r.param == PATIENT_RECORD_WRITE) written = *reinterpret_cast<HPatientRecord*>(r.data);
  }
  std::vector<uint16_t> params;
  HPatientRecord written;
};

// Empties the UI input queue while listing it, so a second call returns only what was queued in
// between.
std::vector<int32_t> QueuedUiItems() {
  std::vector<int32_t> items;
  HStandardUi ui;
  while (PopUiInput(ui)) items.push_back(ui.itemId);
  return items;
}

class ApplicationStartTest : public AppFixture {
 protected:
  // Start arguments and the probe link type live outside the fixture and would otherwise carry
  // over into the next test.
  ~ApplicationStartTest() override {
    ResetStartArguments();
    HProbeLink::GetInstance().SetLinkType(0);
  }
};

// Mail 24972 to object 3761 freezes with data 1 and goes live with data 0; 24973 asks for the
// state, where 0 means live. The reload request must therefore turn a frozen system live without
// any 24972 from the test.
TEST_F(ApplicationStartTest, TheMachinesImagingRequestsBringAFrozenImagingRootLiveAgain) {
  HObject asker;
  HObject* machine = FindObjectById(MACHINE_OBJECT_ID);
  ASSERT_NE(machine, nullptr);
  // Declared last, so it is destroyed before the other locals and before the fixture takes down
  // the machine it hangs under.
  std::unique_ptr<HObject> below = std::make_unique<HObject>(machine, HObject::AutoId{});
  ASSERT_EQ(asker.SendMail(3761, 24972, 0, 1), 1) << "frozen";
  below->NotifyParent(MACHINE_NOTIFY_RELOAD_EXAM_SETUP, 0, 0);
  EXPECT_EQ(asker.SendMail(3761, 24973, 0, 0), 0);

  // A request without a data set is refused and changes nothing: the
  // system stays frozen.
  ASSERT_EQ(asker.SendMail(3761, 24972, 0, 1), 1);
  HOwnFileLoadRequest request{nullptr, nullptr, 0, "D:\\images\\one.SFR"};
  // The request can stay on the stack because NotifyParent returns the answer itself: the handling
  // is over when the call ends.
  EXPECT_EQ(below->NotifyParent(MACHINE_NOTIFY_LOAD_IMAGE_PARAMS, 0, reinterpret_cast<intptr_t>(&request)), 0);
  EXPECT_NE(asker.SendMail(3761, 24973, 0, 0), 0);
}

// A file handler working for the review player: the load request rises
// through the machine to the imaging root, which freezes the screen on the
// file's frames.
TEST_F(ApplicationStartTest, AnOwnFileLoadedForTheReviewPlayerIsReviewedByTheImagingRoot) {
  HObject asker;
  ASSERT_EQ(asker.SendMail(3761, 24972, 0, 1), 1) << "frozen";
  {
    // Three frames of the engine's own size with rising stamps.
    HCineMemoryAccess channel(CINE_KIND_2D, 0);
    // Checked before writing because the stamp below goes into the first four bytes of a frame.
    ASSERT_TRUE(channel && channel->GetFrameSize() >= 32);
    channel->Reset();
    for (uint32_t s = 1; s <= 3; ++s) {
      // Every byte holds the frame's number, then the stamp overwrites the first four in
      // little-endian order. Frame 3 starts 03 00 00 00 and goes on with 03 throughout.
      std::vector<uint8_t> frame(static_cast<size_t>(channel->GetFrameSize()), static_cast<uint8_t>(s));
      PutLE32(frame.data(), s);
      ASSERT_TRUE(channel->WriteFrame(frame.data(), channel->GetFrameSize(), -1));
    }
  }
  // The channel access ended with the block above, so the frames are written and released before
  // the cine side freezes on them.
  ASSERT_TRUE(HCineInterface::GetInstance().OnFreeze());
  const auto container = CineContainer({0x1101, 3, 2, 0, 1, {}});
  ASSERT_TRUE(container);
  ASSERT_TRUE(HOwnFile::Save("D:\\Exam", "D:\\Exam\\CINE.MFR", true, 0, 1, 3, *container, HOwnFileAppData{}));
  // Back to live after saving, so the frozen state seen after LoadFile can only come from the
  // load.
  asker.SendMail(3761, 24972, 0, 0);
  ASSERT_EQ(asker.SendMail(3761, 24973, 0, 0), 0) << "live";

  // Object 260 stands under HZivudidSubPeripheral, which gives the handler a chain of parents for
  // its load request to rise through.
  HSysFileHandler handler(FindObjectById(260));
  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\CINE.MFR"));
  EXPECT_NE(asker.SendMail(3761, 24973, 0, 0), 0) << "frozen on the file";
  EXPECT_TRUE(GetReviewFileState().IsKind2());
  // Matches the three frames written above.
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 0), 3);
  asker.SendMail(3761, 24972, 0, 0);
  EXPECT_EQ(asker.SendMail(3761, 24973, 0, 0), 0) << "live";
  EXPECT_FALSE(GetReviewFileState().IsReviewing()) << "scanning again ends the review";
}

// The third word of the line is the patient ID, then come name, sex and age. "P Q 123456 N 1 2"
// opens an exam for patient 123456 named N with sex 1 and age 2; missing sex and age become 0, and
// ID 0 asks for a generated one.
TEST_F(ApplicationStartTest, StartArgumentsOpenAnExamForALoggedInUserBeforeTheFirstScreen) {
  struct Case {
    const char* line;
    intptr_t user;  // the login manager's answer
    int32_t link;
    const char* patientId;  // nullptr: no exam opened; "": a generated ID
    const char* name;
    int32_t sex, age;
    // Follows the link type, 4 or 0 here, and not whether an exam was opened: "P Q 77" still gets
    // a screen. A refused login, user 0, gets none.
    int32_t firstScreen;  // 0: none
  } cases[] = {
      {"P Q 123456 N 1 2", 1, 4, "123456", "N", 1, 2, FIRST_SCREEN_USB_ITEM},
      {"P Q 0 N", 1, 0, "", "N", 0, 0, FIRST_SCREEN_OTHER_ITEM},
      {"P Q 123 N", 0, 0, nullptr, nullptr, 0, 0, 0},
      {"", 1, 4, nullptr, nullptr, 0, 0, FIRST_SCREEN_USB_ITEM},
      {"P Q 77", 1, 0, nullptr, nullptr, 0, 0, FIRST_SCREEN_OTHER_ITEM},
  };
  // Throws away UI items queued by the application's own start-up, which would otherwise be
  // counted for the first case.
  QueuedUiItems();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Cleared first so that a shorter line does not inherit words from the longer one before it.
    ResetStartArguments();
    ParseStartArguments(c.line);
    HProbeLink::GetInstance().SetLinkType(c.link);
    delete FindObjectById(LOGIN_MANAGER_ID);
    delete FindObjectById(kPatientAppObjectId);
    auto* login = new Stub(app, LOGIN_MANAGER_ID, SESSION_MAIL_CURRENT_USER, c.user);
    auto* keeper = new RecordKeeper(app);
    // The patient manager keeps its record from case to case, so "no exam" is judged against the
    // record just before Start, not against an empty one.
    HPatientRecord before;
    HPatientManager::Instance()->GetCurrentRecord(before);

    app->GetMachine()->Start();

    // The login manager is asked only when a fourth word, the name, is present. An empty line and
    // "P Q 77" must not cause a question at all.
    EXPECT_EQ(login->mails.size(), *StartArgumentText(4) ? 1u : 0u);
    HPatientRecord now;
    HPatientManager::Instance()->GetCurrentRecord(now);
    if (!c.patientId) {
      EXPECT_EQ(now.basic->TAG_PatientID, before.basic->TAG_PatientID);
      EXPECT_TRUE(keeper->params.empty());
    } else {
      if (*c.patientId) {
        EXPECT_EQ(now.basic->TAG_PatientID, c.patientId);
      } else {
        // The 0 from the command line must have been replaced, not stored as the ID.
        EXPECT_FALSE(now.basic->TAG_PatientID.empty() || now.basic->TAG_PatientID == "0");
      }
      // The current record is read before it is written back, once each.
      EXPECT_EQ(keeper->params, (std::vector<uint16_t>{PATIENT_RECORD_READ, PATIENT_RECORD_WRITE}));
      EXPECT_EQ(keeper->written.basic->TAG_PatientsLastName, c.name);
      EXPECT_EQ(keeper->written.basic->TAG_PatientsSex, c.sex);
      EXPECT_EQ(keeper->written.study->TAG_PatientsAgeValue, c.age);
      // The unit is set in every opened exam, also where the line gave no age and the value is 0.
      EXPECT_EQ(keeper->written.study->TAG_PatientsAgeUnit, 21003);
    }
    EXPECT_EQ(QueuedUiItems(), c.firstScreen ? std::vector<int32_t>{c.firstScreen} : std::vector<int32_t>{});
  }
}

// Mail 658 starts the monitor with data 9 but not with 3, 1301 starts it with data 0, and 1300
// does not. Each case has a fresh platform.
TEST_F(MachineTest, TheFirstIdleTickTheWlanReadyNoticeOrTheFormatNoticeStartTheWlanMonitor) {
  struct Case {
    int32_t mail;
    intptr_t data;
    bool started;
  } cases[] = {{LOOP_MAIL_IDLE_TICKS, 0, true}, {658, 9, true}, {658, 3, false}, {1301, 0, true}, {1300, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mail " << c.mail << " data " << c.data);
    Root root;
    auto* platform = new HZivudidPlatform(&root);
    HObject sender;
    sender.PublishMail(c.mail, 0, c.data);
    EXPECT_EQ(FindObjectById(HWlanMonitor::kId) != nullptr, c.started);
    // The monitor, once there, is the one every later notice finds.
    HObject* monitor = FindObjectById(HWlanMonitor::kId);
    sender.PublishMail(1301, 0, 0);
    if (monitor) {
      EXPECT_EQ(FindObjectById(HWlanMonitor::kId), monitor);
    }
    // The monitor has to disappear with its platform, or the cases that expect none would find the
    // one left by an earlier case.
    delete platform;
  }
}

TEST_F(MachineTest, VersionAndDataEntriesComeOnlyForConfiguredFolders) {
  TempRoot root;
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 "[CONFIG]\nHardDisk_IMAGE_Path=D:\\img\nHardDisk_FPGA_Path=\nHardDisk_PRESET_Path=D:\\pre\n"
                 "OBDDATA_PATH=D:\\obd.bin\n");
  // Configuration comes first, since registration reads the folders from it; the two managers are
  // cleared next so that the ID list below holds nothing from elsewhere.
  HEnvironmentConfig::Instance().Reset();
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  HVersionItemManager::Instance().Clear();
  HSystemDataManager::Instance().Clear();
  RegisterVersionEntries();
  RegisterSystemDataFiles();

  // The configuration's "D:" folders lie beside it.
  root.WriteFile(std::string(HEnvironmentConfig::Instance().GetValue("HardDisk_IMAGE_Path")) + "\\Version.txt",
                 "IMG 1.4\r\n");
  HVersionItemManager& versions = HVersionItemManager::Instance();
  // The upgrade entry needs no folder. 61680 and 61686 come from the IMAGE and PRESET lines; the
  // empty FPGA line adds nothing.
  EXPECT_EQ(versions.Ids(), (std::vector<int32_t>{VERSION_ENTRY_UPGRADE, 61680, 61686}));
  EXPECT_STREQ(versions.GetName(VERSION_ENTRY_UPGRADE), "UPG Version");
  EXPECT_EQ(versions.GetShowMode(VERSION_ENTRY_UPGRADE), 1);
  EXPECT_EQ(versions.GetVersion(VERSION_ENTRY_UPGRADE), "V2.3.30");
  EXPECT_STREQ(versions.GetName(61680), "Image Data Version");
  EXPECT_EQ(versions.GetShowMode(61680), 0);
  // The folder's version file, line end and all; a folder without one says "?".
  EXPECT_EQ(versions.GetVersion(61680), "IMG 1.4\r\n");
  EXPECT_EQ(versions.GetVersion(61686), "?");
  EXPECT_EQ(versions.GetName(61681), nullptr);  // configured empty
  EXPECT_EQ(versions.GetName(61682), nullptr);  // not configured
  // A size of -1 means there is no such entry.
  EXPECT_NE(HSystemDataManager::Instance().GetSize(61466), -1);
  EXPECT_EQ(HSystemDataManager::Instance().GetSize(61464), -1);
  // All three singletons are emptied again, as the temporary root their paths point into is gone
  // after this test.
  HVersionItemManager::Instance().Clear();
  HSystemDataManager::Instance().Clear();
  HEnvironmentConfig::Instance().Reset();
}

// Where each manager of the other sides stands, by its part.
TEST_F(ApplicationStartTest, TheBootstrapPutsEveryManagerUnderItsPartAndThePeripheralExitKeepsOnlyThePrintService) {
  struct Where {
    const char* partClass;
    std::vector<int32_t> ids;
  } where[] = {
      {"HZivudidPlatform", {859, 873, 42, 343, 874, 384}},
      {"HZivudidSubPlatform", {3900, 858, 351}},
      {"HZivudidPeripheral", {256, 380, 381, 337, 375}},
      {"HZivudidSubPeripheral", {342, 871, 341, 358, 4322, 4320, 4328, 4327, 334, 260, 265, 1384, 261, 259, 262}},
      {"HZivudidSubArchitecture", {1387}},
  };
  // The Sub classes are tested before the plain ones because a dynamic_cast to a base also
  // succeeds for a derived object; in the other order a derived part could be reported under its
  // base's name. Parents of other classes give their own class name, and a missing parent gives
  // "none".
  auto classOf = [](HObject* o) -> std::string {
    if (dynamic_cast<HZivudidSubPlatform*>(o)) return "HZivudidSubPlatform";
    if (dynamic_cast<HZivudidSubPeripheral*>(o)) return "HZivudidSubPeripheral";
    if (dynamic_cast<HZivudidSubArchitecture*>(o)) return "HZivudidSubArchitecture";
    if (dynamic_cast<HZivudidPlatform*>(o)) return "HZivudidPlatform";
    if (dynamic_cast<HZivudidPeripheral*>(o)) return "HZivudidPeripheral";
    return o ? o->GetClassName() : "none";
  };
  for (const Where& w : where)
    for (int32_t id : w.ids) {
      HObject* o = FindObjectById(id);
      ASSERT_NE(o, nullptr) << "object " << id;
      // Compares the immediate parent, so a manager placed deeper below the right part still
      // fails.
      EXPECT_EQ(classOf(o->GetParent()), w.partClass) << "object " << id;
    }
  app->GetMachine()->ExitUltrasoundStep3();
  // A sample from both peripheral parts: 256, 380, 381 and 337 from one, 342, 871 and 262 from the
  // other. Object 375 stands under the same part as the first four and must survive.
  for (int32_t id : {256, 380, 381, 337, 342, 871, 262}) EXPECT_EQ(FindObjectById(id), nullptr) << "object " << id;
  EXPECT_NE(FindObjectById(375), nullptr);
}

TEST_F(ApplicationStartTest, AppliedPresetsBringTheVideoRecorderAndTakeItAwayAsTheRecorderTypeSays) {
  EXPECT_EQ(FindObjectById(367), nullptr);  // none after start-up
  // The steps build on each other: types 1 and 3 need a recorder, 2 and 0 need none. Repeats check
  // that applying the same preset again neither replaces the recorder nor fails when there is none
  // to remove.
  struct Step {
    int32_t type;
    bool present;
  } steps[] = {{1, true}, {1, true}, {3, true}, {2, false}, {2, false}, {0, false}, {1, true}};
  HObject* first = nullptr;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.type);
    std::vector<uint8_t> record(kPeriPresetSize, 0);
    record[PERI_CURRENT_RECORDER] = static_cast<uint8_t>(step.type);
    // The preset is stored first and applied afterwards: Reconfigure is what makes the recorder
    // appear or vanish.
    app->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 6, reinterpret_cast<intptr_t>(record.data()));
    app->GetMachine()->Reconfigure(1);
    HObject* recorder = FindObjectById(367);
    EXPECT_EQ(recorder != nullptr, step.present);
    // Repeated presets keep the one recorder there is.
    if (recorder && first) {
      EXPECT_EQ(recorder, first);
    }
    // Holds the recorder of the step just done. From type 1 to 3 the object must stay the same,
    // while after 2 or 0 this is null and the last step may bring a new one.
    first = recorder;
  }
}

}  // namespace
