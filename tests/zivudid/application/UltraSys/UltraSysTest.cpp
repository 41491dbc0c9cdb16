// The imaging root on the simulated probe: its start-up brings the first
// probe live with the front end released, freeze and unfreeze (by mail and
// by the freeze key) stop and restart the engine with the front-end bracket
// balanced, the held state's refresh, switch requests from the probe slots,
// and the names of stored images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "ImagingTreeSupport.h"
#include "src/kernel/HUiObjectIds.h"
#include "support/EngineCineChannels.h"
#include "support/MessageBoxes.h"
#include "support/OwnCineFiles.h"
#include "support/LogCapture.h"
#include "support/SimUsbProbeSession.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeMemoryDump.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/driver/HSimSpiFlash.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitch.h"
#include "zivudid/application/UltraSys/HFePowerManager.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/UltraSys/UltraSysObjectTreeRoot.h"
#include "zivudid/application/UltraSys/HImgProxyForApp.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBImgMergeCtrl.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/marks/HAnatomicMMarkCtrl.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"

namespace {

class ImagingRoot : public ::testing::Test, public SimUsbProbeSession {
 protected:
  ImagingRoot() : SimUsbProbeSession(HSimProbeConfig{}) {
    KnownProbes({5, 33});
    exams.Give(5, {{11, "Small Parts"}});
    exams.Give(33, {{21, "Abdomen"}});
    UltraSysEngine engine;
    engine.stop = [this] { ++stops; };
    engine.run = [this] { ++runs; };
    engine.refresh = [this] { ++refreshes; };
    engine.readRegister = [this](int32_t reg, int32_t) {
      readWhileStarting = readWhileStarting || HImagingStartUp::Running();
      return reg == 0 ? probeStatus : 0x10u;
    };
    {
      LogCapture log;
      tree = std::make_unique<UltraSysObjectTreeRoot>(nullptr, std::move(engine), *clock);
      console = log.Take();
    }
    root = tree->GetUltraSys();
  }
  ~ImagingRoot() override {
    tree.reset();
    ReleaseImagingTreeState();
  }
  intptr_t Mail(int32_t receiver, int32_t mailId, uint16_t param, intptr_t data) {
    return sender.SendMail(receiver, mailId, param, data);
  }
  // What the freeze key (panel or soft key) does when pressed.
  void PressFreezeKey() { PressKey(53256); }
  void PressKey(int32_t function) { PressFunctionKey(sender, function); }
  // A mode key (M, PW, CW) from live single B: in the presets' indirect
  // setting its first press shows the key's cursor over the B image, the
  // second enters the mode.
  void PressModeKey(int32_t function) {
    PressKey(function);
    PressKey(function);
  }
  // The posted mails, delivered as the loop would.
  void DeliverPosted() {
    for (const HMessage& m : TakePosted()) Mail(static_cast<int32_t>(m.receiver), m.mailId, m.param, m.data);
  }
  static int32_t FrontEndLevel() { return HFeParamCalc::GetInstance()->ScanStopLevel(); }
  // Whether the UI centre was last told to disable the item.
  bool Disabled(int32_t item) const {
    for (auto it = uiCenter.mails.rbegin(); it != uiCenter.mails.rend(); ++it)
      if (it->mailId == 16419 && it->data == item) return it->param != 0;
    ADD_FAILURE() << "item " << item << " never set";
    return false;
  }

  FakeExamLibrary exams;
  FakeSystemStore system;
  MailLog imageClock{26}, uiCenter{9};
  // The trackball and the knob that review takes.
  HMouseResManager trackballManager{nullptr, nullptr, MOUSE_MANAGER_ID};
  HMultiEncResManager knobManager{nullptr, KNOB_MANAGER_ID};
  HObject sender;
  uint32_t probeStatus = 0x1234;
  bool readWhileStarting = false;  // the probe's hardware read inside the start-up sequence
  int32_t stops = 0, runs = 0, refreshes = 0;
  std::string console;
  std::unique_ptr<UltraSysObjectTreeRoot> tree;
  UltraSys* root = nullptr;
};

std::string LinesStartingWith(const std::string& text, std::initializer_list<const char*> heads) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    for (const char* h : heads)
      if (line.rfind(h, 0) == 0) out += line + "\n";
  return out;
}

TEST_F(ImagingRoot, StartUpBringsTheSlottedProbeLiveWithTheFrontEndReleased) {
  EXPECT_EQ(LinesStartingWith(console, {"UltraSys ", "StartUp "}),
            "UltraSys 0 \nUltraSys 1 \nUltraSys 2 \nUltraSys 3 \nStartUp 2 \nStartUp 3 \nStartUp 4 \nStartUp 5 \n");
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  EXPECT_EQ(root->GetSlotManager()->CurrentProbe(), 5);
  EXPECT_EQ(root->GetSlotManager()->CurrentExam(), 11);
  EXPECT_NE(FindObjectById(HProbeIntManager::kObjectId), nullptr) << "the probe selector's interrupt is taken";
  EXPECT_TRUE(readWhileStarting) << "the hardware check runs inside the start-up sequence";
  EXPECT_FALSE(HImagingStartUp::Running()) << "and the sequence is over";
  EXPECT_EQ(HProbeLink::GetInstance().Sockets().inUse, 5);
  EXPECT_EQ(HFeParamFacade::GetExamMode(), 11);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(FrontEndLevel(), 0) << "every level opened before the start-up probe was closed";
  EXPECT_EQ(imageClock.DataOf(25252), std::vector<intptr_t>{0});
  EXPECT_TRUE(HFeHolderBase::IsOutputEnabled()) << "the front-end holders hand values on";
  EXPECT_FALSE(root->GetDispModeContext()->IsFrozen());
  EXPECT_NE(Mail(3737, 25272, 0, 0), 0) << "the first B image comes with the tree and answers its name";
  EXPECT_GE(root->GetAdjustSwitch()->Refreshes(), 1);
  HBeImgParam* backEnd = HBeImgParam::GetInstance();
  EXPECT_EQ(backEnd->GetDisplayHeight(), 480);
  const HDisplayBufferDesc buffer = backEnd->GetDisplayBuffer();
  EXPECT_EQ((std::array<int32_t, 3>{buffer.width, buffer.height, buffer.bytesPerPixel}),
            (std::array<int32_t, 3>{800, 480, 4}));
}

// The tree installs the probe link's host: a link lost on the application
// thread tells the probe slots and freezes the root, and once the tree is
// gone a lost link reaches nobody.
TEST_F(ImagingRoot, ALostProbeLinkFreezesTheRootOnlyWhileTheTreeStands) {
  HProbeLink& link = HProbeLink::GetInstance();
  ASSERT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  ASSERT_EQ(root->GetSlotManager()->CurrentProbe(), 5);
  RecordApplicationThread();
  link.SetLinkType(4);
  link.SetLinkType(0);
  EXPECT_NE(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "frozen";
  EXPECT_EQ(root->GetSlotManager()->CurrentProbe(), 0) << "the slots were told";
  tree.reset();
  MailLog slots{3663}, imagingRoot{UltraSys::kObjectId};
  link.SetLinkType(4);
  link.SetLinkType(0);
  SetApplicationThreadId(0);
  EXPECT_TRUE(slots.mails.empty());
  EXPECT_TRUE(imagingRoot.mails.empty());
}

// The save keys ask the patient application to save a still or a cine
// into the current exam: each publishes its save mail with its live kind
// (none, retrospective, prospective).
TEST_F(ImagingRoot, SaveKeysPublishThePatientApplicationsSaveMails) {
  struct Saves : HObject {
    Saves() : HObject(nullptr, AutoId{}) {
      SubscribeMail(1555, ANY_SENDER);
      SubscribeMail(1554, ANY_SENDER);
    }
    void OnMail(HMessage& r) override { heard.push_back({r.mailId, r.data}); }
    std::vector<std::pair<int32_t, intptr_t>> heard;
  } saves;
  struct Key {
    int32_t function, mail;
  };
  for (auto [function, mail] : {Key{49163, 1555}, Key{45091, 1554}, Key{53557, 1554}, Key{53558, 1554}}) {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, function);
    ASSERT_EQ(item.id, function);
    HMessage record;
    HUICenter::BuildItemMail(UI_CLICK, 0, item, record);
    ASSERT_EQ(record.receiver, MAIL_PUBLISH) << function;
    EXPECT_EQ(record.mailId, mail);
    sender.PublishMail(record.mailId, record.param, record.data);
  }
  EXPECT_EQ(saves.heard, (std::vector<std::pair<int32_t, intptr_t>>{{1555, 0}, {1554, 0}, {1554, 1}, {1554, 2}}));
}

// While a save runs the save items are greyed through the tree's root, and
// freed again when it ends.
TEST_F(ImagingRoot, ASaveGreysTheSaveItemsUntilItEnds) {
  struct : HLiveCineRecorder {
    void Start(bool, int32_t, int32_t, int32_t, const std::string&) override {}
    void End() override {}
    void Cancel(bool) override {}
    HLiveCineSaveResult Save(const std::string&) override { return {}; }
  } recorder;
  TempRoot drives;
  auto* saves = dynamic_cast<HAsyncCineSaveCtrl*>(FindObjectById(HAsyncCineSaveCtrl::kObjectId));
  ASSERT_NE(saves, nullptr);
  saves->SetLiveRecorder(&recorder);
  const int32_t items[] = {0xB023, 0xD136, 0xD135, 0xC00B};
  for (int32_t item : items) EXPECT_FALSE(Disabled(item)) << item;
  ASSERT_EQ(Mail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kSaveLastCine, 0,
                 reinterpret_cast<intptr_t>("D:\\Exam\\L.MFR")),
            2);
  for (int32_t item : items) EXPECT_TRUE(Disabled(item)) << item;
  Mail(HAsyncCineSaveCtrl::kObjectId, MAIL_SAVE_STATUS, 1, 0);  // a buffer error ends it
  for (int32_t item : items) EXPECT_FALSE(Disabled(item)) << item;
  saves->SetLiveRecorder(nullptr);
}

// A screen with a cine of its own (the volume's auto rotation) asks the
// tree's top to save it to the stick, which is the patient application's
// answer, and tells its coming and going to the patient application and
// the image list window (disabled while it lasts).
TEST_F(ImagingRoot, TheTopPassesAnOwnCinesSaveAndNoticesOn) {
  MailLog patientApp(1660, 1), imageList(1404, 5);
  const struct {
    int32_t code;
    intptr_t data;
    const MailLog* to;
    int32_t mail;
    intptr_t mailData;
  } rows[] = {{4112, 0, &patientApp, 25879, 0},
              {4041, 1, &patientApp, 23859, 1},
              {4042, 1, &imageList, 23040, 0},
              {4042, 0, &imageList, 23041, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.code) + " " + std::to_string(row.data));
    patientApp.mails.clear();
    imageList.mails.clear();
    HChildMessage notice{3500, row.code, 0, row.data, 0};
    tree->OnChildNotify(notice);
    EXPECT_EQ(notice.result, row.to->answer);
    ASSERT_EQ(row.to->mails.size(), 1U);
    EXPECT_EQ(row.to->mails[0].mailId, row.mail);
    EXPECT_EQ(row.to->mails[0].data, row.mailData);
    EXPECT_EQ(patientApp.mails.size() + imageList.mails.size(), 1U);
  }
}

// The volume modes ask the top for the items they lock; each list is the
// top's own, whoever asks.
TEST_F(ImagingRoot, TheTopHandsTheVolumeModesTheirListsOfLockedItems) {
  const struct {
    int32_t code, count, first, last;
  } rows[] = {{4106, 38, 0xD01B, 0xD1D7}, {4107, 36, 0xD004, 0xD008}, {4108, 32, 0x800F, 0xC086},
              {4109, 7, 0xD0B8, 0xD014},  {4110, 7, 0xD0B8, 0xD020},  {4111, 33, 0xD082, 0xD1C4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    HFuncItemList list;
    HChildMessage ask{3519, row.code, 2, reinterpret_cast<intptr_t>(&list), 0};
    tree->OnChildNotify(ask);
    EXPECT_EQ(ask.result, 1);
    ASSERT_EQ(list.count, row.count);
    ASSERT_NE(list.ids, nullptr);
    EXPECT_EQ(list.ids[0], row.first);
    EXPECT_EQ(list.ids[row.count - 1], row.last);
  }
  HFuncItemList untouched;
  HChildMessage other{3519, 4113, 2, reinterpret_cast<intptr_t>(&untouched), 0};
  tree->OnChildNotify(other);
  EXPECT_EQ(untouched.ids, nullptr) << "a code beside the lists";
}

// What the rest of the tree asks the top of the system: an image file's
// format numbers and the software's version, the patient application's
// mails, the store right (the login manager's answer) and the volume's
// presence (the option unreported here).
TEST_F(ImagingRoot, TheTopAnswersTheFileHeaderTheVersionThePatientMailsAndTheStoreRight) {
  MailLog login{LOGIN_MANAGER_ID, 1};
  const auto ask = [this](int32_t code, void* data) {
    HChildMessage record{3519, code, 0, reinterpret_cast<intptr_t>(data), -5};
    tree->OnChildNotify(record);
    return record.result;
  };
  EXPECT_EQ(ask(4038, nullptr), 400);
  EXPECT_EQ(ask(4039, nullptr), 0);
  char version[256];
  std::memset(version, 'x', sizeof version);
  EXPECT_EQ(ask(4040, version), 7);
  EXPECT_EQ(std::string(version, 9), std::string("V2.3.30\0x", 9)) << "eight bytes with the end";
  int32_t words[2] = {};
  EXPECT_EQ(ask(4064, words), -5) << "the result is left";
  EXPECT_EQ((std::vector<int32_t>(words, words + 2)), (std::vector<int32_t>{PATIENT_APP_OBJECT_ID, 1554}));
  EXPECT_EQ(ask(4092, nullptr), 1);
  ASSERT_EQ(login.mails.size(), 1u);
  EXPECT_EQ(std::pair(login.mails[0].mailId, login.mails[0].data), std::pair(int32_t{SESSION_MAIL_HAS_RIGHT}, intptr_t{20}));
  login.answer = 0;
  EXPECT_EQ(ask(4092, nullptr), 0);
  EXPECT_EQ(ask(4100, nullptr), 1);
  EXPECT_EQ(ask(4101, nullptr), 0);
}

// The top answers the volume's availability as its function queries do, and
// hands the freeze switch to the imaging system.
TEST_F(ImagingRoot, TheTopAnswersTheVolumesMailsAndPassesTheFreezeSwitchOn) {
  HFuncItem pad;
  GetFuncItemCatalog().Find(pad, IMG_TOUCH_VOLUME);
  EXPECT_EQ(Mail(3561, 24939, 0, 0), pad.name == "3D/4D" ? 1 : 0) << "the option as the pad's name says";
  EXPECT_EQ(Mail(3561, 24938, 0, 0), 1);
  EXPECT_EQ(Mail(3561, 24940, 0, 0), 1);
  HChildMessage probe{3476, 4103, 0, 0, 0};
  tree->OnChildNotify(probe);
  EXPECT_EQ(Mail(3561, 24937, 0, 0), probe.result);
  ASSERT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0);
  EXPECT_EQ(Mail(3561, 24972, 0, 1), 1) << "the answer is the imaging system's";
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 1);
  EXPECT_EQ(Mail(3561, 24972, 0, 0), 0);
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0);
}

// The motor board's answer to the install server's volume query: the 3D/4D
// option reported while it stands.
class VolumeOptionAnswer : public HObject {
 public:
  VolumeOptionAnswer() : HObject(nullptr, INSTALL_PRESET_SERVER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_INSTALL_VOLUME && r.param == 24) r.result = 1;
  }
};

// The volume's presence (the function queries' 24937, the capture's 4103)
// needs the 3D/4D option as well as a volume probe in use: a volume probe
// without the option offers no volume imaging, and with the option an
// ordinary probe offers none either.
TEST_F(ImagingRoot, TheVolumesPresenceNeedsTheOptionAndAVolumeProbe) {
  auto presence = [this] {
    HChildMessage probe{3476, 4103, 0, 0, 0};
    tree->OnChildNotify(probe);
    return std::pair<intptr_t, intptr_t>(Mail(3561, 24937, 0, 0), probe.result);
  };
  using Answers = std::pair<intptr_t, intptr_t>;
  {
    VolumeOptionAnswer option;
    EXPECT_EQ(presence(), Answers(0, 0)) << "the option with the linear probe";
  }
  KnownProbes({5, 33, 216});
  Mail(UltraSys::kObjectId, 24972, 0, 1);
  Mail(HProbeSlotManager::kObjectId, 24339, 1, 216);
  DeliverPosted();
  ASSERT_EQ(root->GetSlotManager()->CurrentProbe(), 216);
  EXPECT_EQ(presence(), Answers(0, 0)) << "the volume probe without the option";
  VolumeOptionAnswer option;
  EXPECT_EQ(Mail(3561, 24939, 0, 0), 1);
  EXPECT_EQ(presence(), Answers(1, 1)) << "the volume probe with the option";
}

TEST_F(ImagingRoot, FreezeKeyAndMailsStopAndRestartImagingWithTheBracketBalanced) {
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24972, 0, 1), 1);
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 1);
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24972, 0, 1), 1) << "a second freeze changes nothing";
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(FrontEndLevel(), 2);
  EXPECT_EQ(imageClock.DataOf(25252), (std::vector<intptr_t>{0, 1}));
  EXPECT_FALSE(HFeHolderBase::IsOutputEnabled());
  EXPECT_TRUE(root->GetDispModeContext()->IsFrozen());
  // "Freeze#03" titles the frozen image's menu: the image menu offers it
  // frozen only.
  EXPECT_FALSE(Disabled(53383));
  EXPECT_FALSE(Disabled(53507)) << "the frozen-only functions";
  EXPECT_TRUE(Disabled(53267)) << "the B items of the adjust switch";

  testing::internal::CaptureStderr();
  PressFreezeKey();
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "the key unfreezes a frozen system";
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(FrontEndLevel(), 0);
  EXPECT_TRUE(Disabled(53383)) << "the frozen image's menu offered live";
  EXPECT_TRUE(Disabled(53507));
  EXPECT_FALSE(Disabled(53267));
  EXPECT_TRUE(Disabled(53464)) << "M items in single B";
  PressFreezeKey();
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 1) << "and freezes a live one";
  sender.PublishMail(116, 0, 0);  // the broadcast freeze request, here to unfreeze
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0);
  EXPECT_EQ(FrontEndLevel(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no unbalanced close on the way";
}

TEST_F(ImagingRoot, TheNewestPowerRequestRulesThePauseBitHoldsScanningAndAFrozenImageKeepsTheItem) {
  auto* power = dynamic_cast<HFePowerManager*>(FindObjectById(HFePowerManager::kObjectId));
  ASSERT_TRUE(power);
  const auto request = [this](int32_t op, int32_t bits, int32_t key) {
    Mail(HFePowerManager::kObjectId, HFePowerManager::kRequestMail, static_cast<uint16_t>(op << 8 | bits), key);
  };
  // The indicator of the freeze key's item: 1 cleared (on), 257 set (off).
  const auto marks = [this] {
    std::string out;
    for (const LoggedMail& m : uiCenter.mails)
      if (m.mailId == 16420 && *reinterpret_cast<const int32_t*>(m.data) == HFePowerManager::kIndicatorItem)
        out += std::to_string(m.param) + " ";
    return out;
  };
  request(0, 3, 7);
  request(0, 1, 9);
  EXPECT_TRUE(power->IsSwitchPending());
  EXPECT_EQ(power->GetPowerState(), 0u) << "held over the switch delay";
  EXPECT_EQ(marks(), "");
  power->ApplyNow();  // the delay's end
  EXPECT_EQ(power->GetPowerState(), 1u);
  request(1, 1, 9);
  EXPECT_EQ(power->GetPowerState(), 3u) << "a withdrawal applies at once";
  EXPECT_EQ(marks(), "1 1 ");

  // Differing only by the pause bit arms nothing, but scanning waits.
  const int32_t level = FrontEndLevel();
  request(0, 3 | 4, 5);
  EXPECT_FALSE(power->IsSwitchPending());
  EXPECT_EQ(FrontEndLevel(), level + 1);
  request(1, 3 | 4, 5);
  EXPECT_EQ(FrontEndLevel(), level);
  EXPECT_EQ(power->GetPowerState(), 3u);

  // Frozen, the state moves and the item stays; live again, the next change
  // shows the state it brings.
  Mail(UltraSys::kObjectId, 24972, 0, 1);
  request(1, 3, 7);
  EXPECT_EQ(power->GetPowerState(), 0u);
  EXPECT_EQ(marks(), "1 1 ");
  PressFreezeKey();
  request(0, 2, 8);
  request(1, 15, 1);  // matches nothing and still applies
  EXPECT_EQ(power->GetPowerState(), 2u);
  EXPECT_EQ(marks(), "1 1 1 ");
  request(1, 2, 8);
  EXPECT_EQ(marks(), "1 1 1 257 ");
  Mail(HFePowerManager::kObjectId, HFePowerManager::kResetMail, 127, 0);
  request(0, 1, 8);
  power->ApplyNow();
  Mail(HFePowerManager::kObjectId, HFePowerManager::kResetMail, 128, 0);
  EXPECT_EQ(power->GetPowerState(), 0u);
}

TEST_F(ImagingRoot, TheFreezeKeyFreezesAndUnfreezesTheSingleBDisplayInPlace) {
  HDispModeContext* modes = root->GetDispModeContext();
  HModeImage* b = modes->GetRes()->GetBImg(0);
  HImg* image = root->GetBackendControllers()->GetBImage();
  ASSERT_EQ(b->GetImage(), image) << "the first B slot shows the back end's B image";
  HCinePartition* shown = modes->GetRes()->GetBCCineStore().GetPartition(0);
  ASSERT_TRUE(shown);
  EngineCineChannels cine;
  cine.Add(0, 16, {40, 41, 42, 43});
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), HDispModeContext::kB1) << "start-up enters B1";
  EXPECT_TRUE(b->IsLive());
  EXPECT_TRUE(image->IsLive() && image->IsActive() && image->IsShown() && image->IsCurrent());
  EXPECT_EQ(modes->ModeInfo().frozen, 0);
  PressFreezeKey();
  EXPECT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), HDispModeContext::kB1);
  EXPECT_FALSE(b->IsLive());
  EXPECT_FALSE(image->IsLive());
  EXPECT_TRUE(image->IsActive()) << "a frozen image stays on screen";
  EXPECT_EQ(image->GetCineObject(), shown);
  EXPECT_TRUE(shown->IsFrozen());
  EXPECT_EQ(shown->GetFrameCount(), 4) << "frozen with the frames the engine holds";
  EXPECT_EQ(b->GetCinePlayer().GetFrameCount(), 4);
  auto* player = dynamic_cast<HCinePlayer*>(image->GetCinePlayer());
  ASSERT_TRUE(player) << "the B image has a player of its own";
  EXPECT_EQ(player->GetPartition(), shown);
  EXPECT_EQ(player->GetCurrent(), 4);
  struct : HCinePlayRecorder {
    void RecordPlay(HCineFamily, const HCinePlayEntry& entry) override { frames.push_back(entry.frame); }
    std::vector<int32_t> frames;
  } redraws;
  HCineInterface::GetInstance().SetPlayRecorder(&redraws);
  player->StepBack(1);
  HCineInterface::GetInstance().SetPlayRecorder(nullptr);
  const int32_t first = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0).first;
  EXPECT_EQ(redraws.frames, std::vector<int32_t>{first + 2}) << "a step redraws the engine frame of position 3";
  EXPECT_EQ(modes->ModeInfo().frozen, 1);
  EXPECT_EQ(modes->GetRes()->GetCinePlayerCtrl()->GetPlayer(), &b->GetCinePlayer()) << "B1 reviews its cine";
  HCineInterface::GetInstance().SetPlayRecorder(&redraws);
  modes->GetRes()->GetCinePlayerCtrl()->Step(-1);
  HCineInterface::GetInstance().SetPlayRecorder(nullptr);
  EXPECT_EQ(player->GetCurrent(), 2) << "the review's step reaches the image's own player";
  EXPECT_EQ(redraws.frames, (std::vector<int32_t>{first + 2, first + 1}));
  PressFreezeKey();
  EXPECT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), HDispModeContext::kB1);
  EXPECT_TRUE(b->IsLive());
  EXPECT_TRUE(image->IsLive());
  EXPECT_TRUE(shown->IsLive());
  EXPECT_EQ(shown->GetFrameCount(), 0);
  EXPECT_EQ(player->GetPartition(), nullptr);
  EXPECT_EQ(modes->ModeInfo().frozen, 0);
  EXPECT_EQ(modes->GetRes()->GetCinePlayerCtrl()->GetPlayer(), nullptr);
}

TEST_F(ImagingRoot, TheModeKeysEnterMBAndPwBWithTheBackEndsImages) {
  HDispModeRes* res = root->GetDispModeContext()->GetRes();
  HBackendControllers* backend = root->GetBackendControllers();
  ASSERT_NE(backend->GetMImage(), nullptr);
  ASSERT_NE(backend->GetPwImage(), nullptr);
  EXPECT_EQ(res->GetMImg(0)->GetImage(), backend->GetMImage());
  EXPECT_EQ(res->GetPwImg()->GetImage(), backend->GetPwImage());
  auto mode = [this] { return Mail(HDispModeContext::kObjectId, 25048, 0, 0); };
  struct Step {
    int32_t key;
    intptr_t mode;
    // The scan mode the display mode set, as the front end has it.
    int32_t scan;
  };
  // "PW" from B shows the PW cursor over the B image, again goes to the B
  // side of PW+B, and once more back; "B&M" likewise into M/B, "PW" from
  // there to the spectrum side of PW+B.
  const Step steps[] = {{53279, 0x1101, 0}, {53279, 0x4008, 0}, {53279, 0x1101, 0}, {53270, 0x1101, 0},
                        {53270, 0x2001, 9}, {53279, 0x4004, 5}, {53279, 0x1101, 0}};
  for (const Step& step : steps) {
    PressKey(step.key);
    EXPECT_EQ(mode(), step.mode) << "key " << step.key;
    EXPECT_EQ(GetFeParaInfo().CurScanMode, step.scan) << "key " << step.key;
  }
  PressModeKey(53270);
  ASSERT_EQ(mode(), 0x2001);
  EXPECT_TRUE(backend->GetMImage()->IsActive() && backend->GetMImage()->IsLive());
  EXPECT_TRUE(backend->GetBImage()->IsActive() && backend->GetBImage()->IsLive());
  PressFreezeKey();
  EXPECT_EQ(mode(), 0x2001) << "M/B freezes in place";
  EXPECT_FALSE(backend->GetMImage()->IsLive());
  PressFreezeKey();
  EXPECT_TRUE(backend->GetMImage()->IsLive());
}

// "CW Mode" (the panel's CW key, Ctrl+W on the keyboard) asks the display
// modes for CW+B: live, only a probe that can do CW gets it, and there the
// front end scans CW (mode 4) with the back end's CW image in the strip.
TEST_F(ImagingRoot, TheCwKeyEntersCwBOnlyWithAProbeThatCanDoCw) {
  HDispModeContext* modes = root->GetDispModeContext();
  HBackendControllers* backend = root->GetBackendControllers();
  auto mode = [this] { return Mail(HDispModeContext::kObjectId, 25048, 0, 0); };
  ASSERT_EQ(mode(), 0x1101);
  EXPECT_NE(HFeParamFacade::GetProbeType(), 2) << "the slotted probe is no phased array";
  PressKey(53274);
  EXPECT_EQ(mode(), 0x1101) << "refused";
  modes->SetProbeTypeSource([] { return 2; });
  PressKey(53274);
  ASSERT_EQ(mode(), 0x5004);
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 4);
  EXPECT_EQ(modes->GetRes()->GetCwImg()->GetImage(), backend->GetCwImage());
  EXPECT_TRUE(backend->GetCwImage()->IsActive() && backend->GetCwImage()->IsLive());
  PressKey(53274);
  EXPECT_EQ(mode(), 0x1101) << "the key again leaves for B";
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 0);
}

// The Update key starts the spectrum of PW+B and swaps the active side back
// and forth; the B key leaves for plain B. A screen that blocks the Update
// key's item makes the key do nothing until it is given back.
TEST_F(ImagingRoot, TheUpdateKeySwapsTheSidesOfPwBAndTheBKeyLeavesIt) {
  constexpr int32_t kPw = 53279, kUpdate = 53251, kB = 53280, kBlock = 25248, kModeKeys = 3804;
  auto mode = [this] { return Mail(HDispModeContext::kObjectId, 25048, 0, 0); };
  struct Step {
    int32_t key;
    intptr_t mode;
    int32_t scan;
  };
  const Step steps[] = {{kPw, 0x1101, 0},    {kPw, 0x4008, 0},     {kUpdate, 0x4004, 5}, {kUpdate, 0x4008, 0},
                        {kUpdate, 0x4004, 5}, {kB, 0x1101, 0}};
  for (const Step& step : steps) {
    PressKey(step.key);
    EXPECT_EQ(mode(), step.mode) << "key " << step.key;
    EXPECT_EQ(GetFeParaInfo().CurScanMode, step.scan) << "key " << step.key;
  }
  PressModeKey(kPw);
  Mail(kModeKeys, kBlock, 1, kUpdate);
  PressKey(kUpdate);
  EXPECT_EQ(mode(), 0x4008) << "a blocked key is dropped";
  Mail(kModeKeys, kBlock, 0, kUpdate);
  PressKey(kUpdate);
  EXPECT_EQ(mode(), 0x4004);
}

// The mode keys that reach the mode-key controller wait while the volume
// channels in use leave no room for their mode: M for either channel,
// colour and power for the second; the same key with the channels free
// changes what the screen shows. The keys are pressed as the panel does,
// so each must be routed through the controller.
TEST_F(ImagingRoot, TheModeKeyControllerDropsKeysTheVolumeChannelsLeaveNoRoomFor) {
  struct Case {
    const char* name;
    int32_t item;
    HFeImgMode busy;
  };
  const Case cases[] = {{"M, first channel", 53270, FE_IMG_VOL1},
                        {"M, second channel", 53270, FE_IMG_VOL2},
                        {"colour", 53275, FE_IMG_VOL2},
                        {"power", 53281, FE_IMG_VOL2}};
  // What the screen shows: the display mode, the scan mode and whether a
  // cursor is up.
  auto shown = [this] {
    return std::array<intptr_t, 3>{Mail(HDispModeContext::kObjectId, 25048, 0, 0), GetFeParaInfo().CurScanMode,
                                   Mail(3825, 25090, 0, 0)};
  };
  HFeImgParam& channels = HFeImgParam::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressKey(HModeKeyCtrl::kBItem);
    const auto before = shown();
    ASSERT_EQ(before[0], HDispModeContext::kB1);
    channels.EnableMode(c.busy);
    PressKey(c.item);
    EXPECT_EQ(shown(), before) << "dropped while the channel is in use";
    channels.DisableMode(c.busy);
    PressKey(c.item);
    EXPECT_NE(shown(), before) << "taken with the channels free";
  }
}

// The tissue key goes on only for a probe that allows CW (the phased
// array); the slotted linear probe does not.
TEST_F(ImagingRoot, TheModeKeyControllerPassesTheTissueKeyOnlyForACwProbe) {
  ASSERT_NE(PodGetProbeType(), 2);
  uint8_t values[16] = {};
  Mail(3668, 24440, 9, reinterpret_cast<intptr_t>(values));
  const std::vector<uint8_t> before(values, values + sizeof values);
  Mail(3804, 25146, 0, 0);
  Mail(3668, 24440, 9, reinterpret_cast<intptr_t>(values));
  EXPECT_EQ(std::vector<uint8_t>(values, values + sizeof values), before);
}

// The TDI switch shows what the display modes hold. Its key (the panel's
// TDI key, through the chief's route) asks the mode keys, which on this
// linear probe refuse it. The colour keys' tissue key, which the mode keys
// pass on for a phased array, puts the B image in a tissue kind and the
// switch comes on, announced; again, colour flow, and it goes off. While a
// display mode is being changed the switch takes no mail of its own.
TEST_F(ImagingRoot, TheTdiSwitchFollowsTheTissueKindsShownAndItsKeyAsksTheModeKeys) {
  constexpr int32_t kChief = 3562, kTdiCommand = 25288, kTdi = 3943, kColourKeys = 3805, kTissueKey = 25146;
  struct Heard : HObject {
    Heard() : HObject(nullptr, AutoId{}) { SubscribeMail(2459, kTdi); }
    void OnMail(HMessage& r) override { values.push_back(r.data); }
    std::vector<intptr_t> values;
  } heard;
  auto tdi = [this] { return Mail(kChief, kTdiCommand, 9, 0); };
  auto bColour = [this] { return Mail(3668, 24487, 9, 0); };
  ASSERT_EQ(tdi(), 0);
  PressKey(53572);
  EXPECT_EQ(bColour(), 0) << "the linear probe took the tissue key";
  EXPECT_EQ(tdi(), 0);
  Mail(kColourKeys, kTissueKey, 0, 0);
  ASSERT_EQ(bColour(), 3) << "tissue velocity";
  EXPECT_EQ(tdi(), 1);
  EXPECT_EQ(heard.values, std::vector<intptr_t>{1});
  // A display mode being changed: no answer, no key.
  Mail(kTdi, DISP_MODE_MAIL_CHANGING, 0, 0);
  EXPECT_EQ(tdi(), 0) << "answered while the display mode changes";
  Mail(kTdi, DISP_MODE_CHANGED_MAIL, 0, 0);
  EXPECT_EQ(tdi(), 1);
  // The tissue key again leaves colour flow, no tissue kind.
  Mail(kColourKeys, kTissueKey, 0, 0);
  EXPECT_EQ(bColour(), 1);
  EXPECT_EQ(tdi(), 0);
  PressKey(53275);
  ASSERT_EQ(bColour(), 0);
  // The spectrum scanning beside a frozen B: the tissue key puts it in its
  // TDI mode.
  PressModeKey(53279);
  PressKey(53251);
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0x4004);
  EXPECT_EQ(tdi(), 0);
  Mail(kColourKeys, kTissueKey, 0, 0);
  EXPECT_EQ(Mail(PW_TRANSMITTER_ID, HBePwTDIMode::kModeMail, ParaOp::kQuery, 0), 1) << "the spectrum's TDI mode";
  EXPECT_EQ(tdi(), 1);
  Mail(kColourKeys, kTissueKey, 0, 0);
  EXPECT_EQ(tdi(), 0);
  EXPECT_EQ(heard.values, (std::vector<intptr_t>{1, 0, 1, 0}));
}

// The wide view's switch takes the display modes' answer to its key: on in
// the wide view, off when the key leaves it. A completed change into a
// wide-view state leaves the value to the key; one to any other state
// turns it off.
TEST_F(ImagingRoot, TheWideViewSwitchTakesTheDisplayModesAnswerToItsKey) {
  constexpr int32_t kWide = 3942, kWideMail = 25249;
  auto wide = [this] { return Mail(kWide, kWideMail, 9, 0); };
  auto mode = [this] { return Mail(HDispModeContext::kObjectId, 25048, 0, 0); };
  // The main menu's row, as the UI centre sends its press.
  auto press = [this] { Mail(kWide, kWideMail, 2, 1); };
  ASSERT_EQ(wide(), 0);
  HDispModeInfo entered;
  entered.modeId = 0x8000;
  Mail(kWide, DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&entered));
  EXPECT_EQ(wide(), 0) << "the mode change set the switch";
  press();
  ASSERT_EQ(mode(), 0x8000);
  EXPECT_EQ(wide(), 1);
  press();
  ASSERT_EQ(mode(), 0x1101);
  EXPECT_EQ(wide(), 0);
  press();
  ASSERT_EQ(wide(), 1);
  Mail(kWide, DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&entered));
  EXPECT_EQ(wide(), 1) << "a change inside the wide view";
  // A change to any other state turns it off.
  HDispModeInfo left;
  left.modeId = 0x1101;
  Mail(kWide, DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&left));
  EXPECT_EQ(wide(), 0);
}

// The memory-dump key stops the front end, gathers its memory, writes the
// gathered 2 MB and the register image's three snapshots, and leaves the
// front end running with the gather bit cleared; it answers whether the
// files were written, and a dump that wrote none says so on the help bar.
TEST_F(ImagingRoot, TheMemoryDumpKeyWritesTheFpgaMemoryAndTheRegisterSnapshots) {
  TempRoot drives;
  struct Heard : HObject {
    Heard() : HObject(nullptr, AutoId{}) { SubscribeMail(HELP_BAR_MAIL_TRANSIENT, ANY_SENDER); }
    void OnMail(HMessage& r) override { texts.emplace_back(reinterpret_cast<const char*>(r.data)); }
    std::vector<std::string> texts;
  } help;
  GetFeRegImage().SetCtrl(HFeMemoryDump::kGatherWord, 0x10000);
  EXPECT_EQ(Mail(3804, HModeKeyCtrl::kMemoryDump, 0, 0), 1);
  EXPECT_EQ(help.texts, std::vector<std::string>{});
  struct Dump {
    const char* prefix;
    uint32_t size;
    uint32_t header[2];
  };
  const auto scanMode = static_cast<uint32_t>(GetFeRegImage().GetScanMode());
  const Dump dumps[] = {{"FPGARam", 0x200000, {0x200000, 0}},
                        {"ScanCtrlMem_", 0x8000, {scanMode, 0x8000}},
                        {"UnRealReg_", 0x140, {0, 0x140}},
                        {"UnRealMem_", 0x15C00, {0, 0x15C00}}};
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(drives.Host("C:\\")))
    names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), std::size(dumps));
  for (const Dump& d : dumps) {
    SCOPED_TRACE(d.prefix);
    const auto name = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
      return n.rfind(d.prefix, 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".dat") == 0;
    });
    ASSERT_NE(name, names.end());
    const std::string bytes = drives.ReadFile("C:\\" + *name);
    ASSERT_EQ(bytes.size(), 8 + d.size);
    const auto* head = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(GetLE32(head), d.header[0]);
    EXPECT_EQ(GetLE32(head + 4), d.header[1]);
  }
  EXPECT_EQ(GetFeRegImage().Ctrl(HFeMemoryDump::kGatherWord), 0x10000u) << "the gather bit is cleared again";
  EXPECT_EQ(HBackboneDev::Instance().RunModeWord() & 7u, 5u) << "the front end runs again";

  // The drive the dump writes to is no folder.
  const std::string drive = drives.Host("C:");
  std::filesystem::rename(drive, drive + ".kept");
  std::ofstream(drive) << "not a folder";
  EXPECT_EQ(Mail(3804, HModeKeyCtrl::kMemoryDump, 0, 0), 0);
  EXPECT_EQ(help.texts, std::vector<std::string>{"Dump failed."});
  EXPECT_EQ(HBackboneDev::Instance().RunModeWord() & 7u, 5u) << "the front end runs again after a failure";
  std::filesystem::remove(drive);
  std::filesystem::rename(drive + ".kept", drive);
}

// "2B" in live M/B splits the display into two M/B pairs: the second trace
// is the back end's second M image, and the pair the key hands over to is
// the one whose record the engine's M lines go to. Freeze and unfreeze stay
// in the pair; leaving gives back every item the display masked.
TEST_F(ImagingRoot, TheDualKeyOfMBHandsTheTraceToTheOtherPair) {
  HDispModeRes* res = root->GetDispModeContext()->GetRes();
  HBackendControllers* backend = root->GetBackendControllers();
  HMImg* second = backend->GetSecondMImage();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetObjectId(), 3742);
  EXPECT_EQ(res->GetMImg(1)->GetImage(), second);
  auto mode = [this] { return Mail(HDispModeContext::kObjectId, 25048, 0, 0); };
  // The engine's M records, one per trace, as the imaging start makes them.
  HBaseImgParam::ResetForTests();
  const int32_t firstRecord = HBaseImgParam::AddMParam(), secondRecord = HBaseImgParam::AddMParam();
  PressModeKey(53270);
  PressKey(53252);
  ASSERT_EQ(mode(), 0xC002);
  EXPECT_TRUE(backend->GetMImage()->IsActive() && second->IsActive()) << "both traces shown";
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetCurMSn(), firstRecord);
  PressKey(53252);
  ASSERT_EQ(mode(), 0xC005);
  EXPECT_TRUE(second->IsLive());
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetCurMSn(), secondRecord) << "the right trace takes the lines";
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 9);
  PressFreezeKey();
  EXPECT_EQ(mode(), 0xC005) << "the pair freezes in place";
  EXPECT_FALSE(second->IsLive());
  PressFreezeKey();
  EXPECT_TRUE(second->IsLive());
  PressKey(53252);
  EXPECT_EQ(mode(), 0xC002);
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetCurMSn(), firstRecord);
  EXPECT_GT(uiCenter.Count(UI_MAIL_PUSH_MASK), 0);
  Mail(HDispModeContext::kObjectId, 2455, 0, 0);
  EXPECT_EQ(mode(), HDispModeContext::kB1);
  EXPECT_EQ(uiCenter.Count(UI_MAIL_PUSH_MASK), uiCenter.Count(UI_MAIL_POP_MASK)) << "every mask given back";
  HBaseImgParam::ResetForTests();
}

// Each pair of dual M/B shows its own B picture: the back end's second B
// image sits in B slot 1 and is shown beside the first; the pair that runs
// has its B image current, so its engine record takes the scanned frames.
TEST_F(ImagingRoot, EachDualMBPairShowsItsOwnBImage) {
  HDispModeRes* res = root->GetDispModeContext()->GetRes();
  HBackendControllers* backend = root->GetBackendControllers();
  HBCImg* images[] = {backend->GetBImage(), backend->GetSecondBImage()};
  ASSERT_NE(images[1], nullptr);
  EXPECT_EQ(images[1]->GetObjectId(), 3738);
  EXPECT_EQ(res->GetBImg(1)->GetImage(), images[1]);
  HBaseImgParam::ResetForTests();
  const int32_t records[] = {HBaseImgParam::AddBcParam(), HBaseImgParam::AddBcParam()};
  PressModeKey(53270);
  PressKey(53252);
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0xC002);
  for (HBCImg* image : images) EXPECT_TRUE(image->IsActive()) << image->GetObjectId() << " shown";
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetCurBcSn(), records[0]);
  PressKey(53252);
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0xC005);
  EXPECT_TRUE(images[1]->IsLive());
  EXPECT_FALSE(images[0]->IsLive()) << "the left picture stands";
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetCurBcSn(), records[1]) << "the right picture takes the frames";
  PressKey(53252);
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetCurBcSn(), records[0]);
  HBaseImgParam::ResetForTests();
}

// A dual M/B hand-over through the program's engine: the picture the left
// pair shows becomes the one frame of the right area's cine, which the
// right pair's B image then reviews.
TEST_F(ImagingRoot, AHandOverCarriesTheLeftPictureIntoTheRightArea) {
  EngineCineChannels channels;
  channels.Add(0, 4, {7, 8, 9});
  channels.Add(1, 4, {});
  PressModeKey(53270);
  PressKey(53252);
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0xC002);
  PressFreezeKey();
  HDispModeContext* context = root->GetDispModeContext();
  HDispModeRes* res = context->GetRes();
  context->PrepareZoomNavi(res->GetBImg(0));
  ASSERT_TRUE(context->IsZoomNaviPending()) << "the left picture was taken";
  context->ApplyZoomNavi(res->GetBImg(1));
  EXPECT_FALSE(context->IsZoomNaviPending());
  HCineMemoryAccess right(CINE_KIND_2D, 1);
  ASSERT_EQ(right->GetFrameCount(), 1);
  std::vector<uint8_t> frame(EngineCineChannels::kFrameBytes);
  ASSERT_TRUE(right->ReadFrame(frame.data(), EngineCineChannels::kFrameBytes, right->GetLastIndex()));
  EXPECT_EQ(GetLE32(frame.data()), 9u) << "the frame the left pair shows";
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 1), 1);
  EXPECT_FALSE(res->GetBImg(1)->HasNoReviewData()) << "the right pair reviews the picture";
}

// Through the keys: frozen with the left pair showing M only and the right
// pair holding nothing, "2B" starts the right pair with the left pair's
// reference picture. The hand-over is made as the display crosses to the
// right pair's parent state, before the system scans again; both pictures
// then stand on their frames while the traces scan.
TEST_F(ImagingRoot, AFrozenStartOfTheRightPairHandsTheLeftReferencePictureOver) {
  EngineCineChannels channels;
  channels.Add(0, 4, {7, 8, 9});
  channels.Add(1, 4, {});
  HDispModeContext* context = root->GetDispModeContext();
  HDispModeRes* res = context->GetRes();
  HCineInterface& cines = HCineInterface::GetInstance();
  auto mode = [this] { return Mail(HDispModeContext::kObjectId, 25048, 0, 0); };
  PressModeKey(53270);
  PressKey(53252);
  PressKey(HModeKeyCtrl::kUpdateItem);
  ASSERT_EQ(mode(), 0xC003) << "left pair M only, right pair M/B";
  EXPECT_EQ(res->GetBImg(0)->GetCineObject()->GetFrameCount(), 3) << "the reference took what its area held";
  PressFreezeKey();
  ASSERT_EQ(mode(), 0xC003);
  ASSERT_TRUE(res->GetBImg(1)->HasNoReviewData());
  // The key's batch of changes delivers the return to live it queues.
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  ASSERT_TRUE(chief);
  chief->BeginChange();
  PressKey(53252);
  chief->EndChange();
  EXPECT_EQ(mode(), 0xC00C) << "both pairs M only, the right one active";
  EXPECT_FALSE(context->IsZoomNaviPending()) << "nothing waits for a later entry";
  ASSERT_FALSE(context->IsFrozen()) << "the system scans again";
  HCineMemoryAccess right(CINE_KIND_2D, 1);
  ASSERT_EQ(right->GetFrameCount(), 1);
  std::vector<uint8_t> frame(EngineCineChannels::kFrameBytes);
  ASSERT_TRUE(right->ReadFrame(frame.data(), EngineCineChannels::kFrameBytes, right->GetLastIndex()));
  EXPECT_EQ(GetLE32(frame.data()), 9u) << "the frame the left pair shows";
  for (int32_t area : {0, 1}) {
    SCOPED_TRACE(area);
    EXPECT_FALSE(res->GetBImg(area)->HasNoReviewData());
    EXPECT_TRUE(cines.IsStanding(HCineFamily::Bc, area));
    const int32_t frames = res->GetBImg(area)->GetCineObject()->GetFrameCount();
    EXPECT_EQ(cines.GetFrozenFrameCount(HCineFamily::Bc, area), frames) << "the picture's range outlives the freeze";
    std::vector<uint8_t> shown;
    ASSERT_TRUE(cines.CopyFrame(area, frames, shown));
    EXPECT_EQ(GetLE32(shown.data()), 9u);
  }
}

// The B key leaves dual M/B for single B: live always for B1 with the first
// B image; frozen for the single B of the active pair's image.
TEST_F(ImagingRoot, TheBKeyLeavesDualMBForSingleB) {
  struct Case {
    const char* name;
    bool rightPair;
    bool frozen;
    intptr_t mode;
  };
  const Case cases[] = {{"live, left", false, false, 0x1101},
                        {"live, right", true, false, 0x1101},
                        {"frozen, left", false, true, 0x1101},
                        {"frozen, right", true, true, 0x1102}};
  auto mode = [this] { return Mail(HDispModeContext::kObjectId, 25048, 0, 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressModeKey(53270);
    PressKey(53252);
    if (c.rightPair) PressKey(53252);
    ASSERT_EQ(mode(), c.rightPair ? 0xC005 : 0xC002);
    if (c.frozen) PressFreezeKey();
    PressKey(HModeKeyCtrl::kBItem);
    EXPECT_EQ(mode(), c.mode);
    EXPECT_EQ(uiCenter.Count(UI_MAIL_PUSH_MASK), uiCenter.Count(UI_MAIL_POP_MASK)) << "every mask given back";
    if (c.frozen) PressFreezeKey();
    PressKey(HModeKeyCtrl::kBItem);
    ASSERT_EQ(mode(), HDispModeContext::kB1);
  }
}

// The dual M/B screen has an M view for each pair's trace, over that
// trace's own image.
TEST_F(ImagingRoot, TheDualMBScreenShowsAViewForEachTrace) {
  HImageLayer layer(nullptr, IMAGE_LAYER_ID);
  HBackendControllers* backend = root->GetBackendControllers();
  PressModeKey(53270);
  PressKey(53252);
  const HMImg* traces[] = {backend->GetMImage(), backend->GetSecondMImage()};
  const int32_t views[] = {VIEW_ID_MB_M, VIEW_ID_MB_M_SECOND};
  for (int32_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const auto* view = dynamic_cast<const HMImageView*>(FindObjectById(views[p]));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetMProxy(), traces[p]->GetQueryProxy());
  }
}

// The screen follows the mode keys: M/B shows the M view with its axes over
// the M image, PW+B the PW view with its velocity axis over the PW image;
// both images have time-line players of their own.
TEST_F(ImagingRoot, TheModeKeysShowTheMAndPwViewsWithTheirAxes) {
  HImageLayer layer(nullptr, IMAGE_LAYER_ID);
  HBackendControllers* backend = root->GetBackendControllers();
  PressModeKey(53270);
  const auto* m = dynamic_cast<const HMImageView*>(FindObjectById(VIEW_ID_MB_M));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetMProxy(), backend->GetMImage()->GetQueryProxy());
  EXPECT_NE(m->GetAxis(), nullptr);
  EXPECT_NE(dynamic_cast<const H1DCinePlayer*>(backend->GetMImage()->GetCinePlayer()), nullptr);
  PressKey(53279);
  const auto* pw = dynamic_cast<const HPwImageView*>(FindObjectById(VIEW_ID_TRACE));
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(pw->GetPwProxy(), backend->GetPwImage()->GetQueryProxy());
  EXPECT_NE(pw->GetAxis(), nullptr);
  EXPECT_NE(dynamic_cast<const H1DCinePlayer*>(backend->GetPwImage()->GetCinePlayer()), nullptr);
}

TEST_F(ImagingRoot, TheColourKeyTurnsColourFlowOnInSingleBAndOffAgain) {
  struct Step {
    int32_t scan;
    intptr_t colour;
  };
  EXPECT_FALSE(Disabled(53275)) << "the colour key is offered";
  // B, B with colour flow, B again: the display mode stays single B, the
  // front end scans B with colour and plain B again.
  for (const Step& step : {Step{8, 1}, Step{0, 0}}) {
    PressKey(53275);
    EXPECT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), HDispModeContext::kB1);
    EXPECT_EQ(Mail(3668, 24487, 9, 0), step.colour) << "the B colour mode";
    EXPECT_EQ(GetFeParaInfo().CurScanMode, step.scan);
  }
}

// The colour kind the key sets travels through the front-end holder to the
// B image's own record, and the single-B view's legend follows it: the
// colour map beside the gray bar and the colour box over the picture, then
// the gray bar alone again.
TEST_F(ImagingRoot, TheColourKeyReachesTheBImageRecordAndTheLegendBesideThePicture) {
  HImageLayer layer(nullptr, IMAGE_LAYER_ID);
  const auto* view = dynamic_cast<const HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetColorLegend(), nullptr);
  const HBCImg* image = root->GetBackendControllers()->GetBImage();
  ASSERT_NE(image, nullptr);
  const auto* area = dynamic_cast<const HBImageArea*>(view->GetImageArea());
  ASSERT_NE(area, nullptr);
  for (const int32_t colour : {1, 0}) {
    PressKey(53275);
    EXPECT_EQ(image->GetParaRec().colorMode, colour) << "the B image's record";
    EXPECT_NE(view->GetColorLegend()->GetGrayBar(), nullptr);
    EXPECT_EQ(view->GetColorLegend()->GetColorBar() != nullptr, colour != 0) << "the colour map in the legend";
    EXPECT_EQ(area->GetColorBoxFinder() != nullptr, colour != 0) << "the colour box's outline";
  }
}

TEST_F(ImagingRoot, AScreenMadeAfterStartUpShowsTheFormatAlreadyPutUp) {
  // Imaging starts before the screen: the layer takes the single-B format
  // that start-up announced, over the model's B image.
  HImageLayer layer(nullptr, IMAGE_LAYER_ID);
  EXPECT_TRUE(layer.HasBImage());
  const auto* view = dynamic_cast<const HImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetProxy(), nullptr);
  EXPECT_EQ(view->GetProxy()->GetImgId(), 3737);
  EXPECT_EQ(layer.GetRefusedFormats(), 0);
}

TEST_F(ImagingRoot, AnUnbalancedFrontEndCloseIsLoggedAndNeverGoesBelowZero) {
  testing::internal::CaptureStderr();
  HFeParamFacade::EndParaChange();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("unbalanced"), std::string::npos);
  EXPECT_EQ(FrontEndLevel(), 0);
  Mail(UltraSys::kObjectId, 24972, 0, 1);
  EXPECT_EQ(FrontEndLevel(), 2) << "the next hold still stops the scan";
}

TEST_F(ImagingRoot, WhileFrozenTheIdleTickRefreshesTheImagingThreadsAfterEachHalfSecond) {
  Mail(UltraSys::kObjectId, 24972, 0, 1);
  for (int32_t ms = 0; ms <= 3000; ms += 100) {
    sender.PublishMail(2, 0, 10);
    clock->Advance(100);
  }
  EXPECT_EQ(refreshes, 5) << "the first tick only starts the count; then one a tick past 500 ms";
  Mail(UltraSys::kObjectId, 24972, 0, 0);
  for (int32_t i = 0; i < 20; ++i) {
    sender.PublishMail(2, 0, 10);
    clock->Advance(100);
  }
  EXPECT_EQ(refreshes, 5) << "live: no refresh";
}

TEST_F(ImagingRoot, AnUnfreezeThatFindsNoProbeStaysFrozenAndIsNotLeftSwitching) {
  Mail(UltraSys::kObjectId, 24972, 0, 1);
  probeStatus = 0xEEEE;
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24972, 0, 0), 1);
  EXPECT_EQ(Mail(UltraSys::kObjectId, 25087, 0, 0), 0) << "not switching";
  EXPECT_EQ(runs, 1);
  probeStatus = 0x1234;
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24972, 0, 0), 0);
  EXPECT_EQ(FrontEndLevel(), 0);
}

TEST_F(ImagingRoot, ParameterEndsReachTheAdjustSwitchOnlyForTheirParameters) {
  struct Case {
    int32_t sender;
    int32_t refreshes, done;
  };
  for (const Case& c : {Case{3630, 1, 0}, Case{3565, 0, 0}, Case{3633, 0, 1}, Case{3711, 1, 0}}) {
    const int32_t refreshesBefore = root->GetAdjustSwitch()->Refreshes();
    const int32_t doneBefore = root->GetAdjustSwitch()->DoneCount();
    HChildMessage end{c.sender, 4002, 0, 0, 0};
    root->OnChildNotify(end);
    EXPECT_EQ(root->GetAdjustSwitch()->Refreshes() - refreshesBefore, c.refreshes) << c.sender;
    EXPECT_EQ(root->GetAdjustSwitch()->DoneCount() - doneBefore, c.done) << c.sender;
  }
  // The review control takes what the display modes leave: a cine being
  // stepped switches off.
  EngineCineChannels cine;
  cine.Add(0, 16, {40, 41, 42, 43});
  PressFreezeKey();
  auto* review = dynamic_cast<HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
  ASSERT_TRUE(review);
  ASSERT_EQ(review->GetStateNumber(), HCinemaState::kManual);
  Mail(UltraSys::kObjectId, 24979, 3, 0);
  EXPECT_EQ(review->GetStateNumber(), HCinemaState::kOff) << "the display modes did not take it";
}

TEST_F(ImagingRoot, TheTrackballStepsAFrozenCineAndTheCineKeyPlaysIt) {
  EngineCineChannels cine;
  cine.Add(0, 16, {40, 41, 42, 43, 44, 45, 46, 47});
  PressFreezeKey();
  auto* review = dynamic_cast<HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
  ASSERT_TRUE(review);
  auto* player = dynamic_cast<HCinePlayer*>(root->GetBackendControllers()->GetBImage()->GetCinePlayer());
  ASSERT_TRUE(player);
  EXPECT_EQ(review->GetPlayer(), player);
  ASSERT_EQ(review->GetStateNumber(), HCinemaState::kManual);
  EXPECT_TRUE(review->TrackballHeld() && review->KnobHeld());
  ASSERT_EQ(player->GetCurrent(), 8);
  // Ten counts back through the trackball manager: one frame at the tick.
  Mail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<uint16_t>(-10));
  dynamic_cast<HCinemaStateManual&>(*review->GetState()).OnTick();
  EXPECT_EQ(player->GetCurrent(), 7);
  PressKey(HCineMail::kCineItem);
  EXPECT_EQ(review->GetStateNumber(), HCinemaState::kAuto);
  PressKey(HCineMail::kCineItem);
  EXPECT_EQ(review->GetStateNumber(), HCinemaState::kManual);
  PressFreezeKey();
  EXPECT_EQ(review->GetStateNumber(), HCinemaState::kOff);
  EXPECT_EQ(review->TrackballState(), 0) << "live imaging keeps its cursor";
}

// The 3D/4D capture stands under the tree's parameter controller: the root
// answers the volume-probe query from the current probe (the 3D/4D option
// reported), so the capture mode's preset is freehand 3D (which starts no
// acquisition) with an ordinary probe and 4D with a mechanical volume probe,
// whose start sets the scan mode that the probe's register then holds.
TEST_F(ImagingRoot, TheCaptureModeFollowsWhetherTheCurrentProbeIsAVolumeProbe) {
  constexpr int32_t kCaptureMode = 3526, kCaptureModeMail = 24892;
  const VolumeOptionAnswer option;  // the 3D/4D option reported
  ASSERT_NE(FindObjectById(HVolumeCapture::kObjectId), nullptr);
  EXPECT_EQ(Mail(kCaptureMode, kCaptureModeMail, 9, 0), 2) << "freehand 3D with the linear probe";
  Mail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStart, 0, 0);
  EXPECT_NE(sim.Register(1), 15u);
  KnownProbes({5, 33, 216});
  Mail(UltraSys::kObjectId, 24972, 0, 1);
  Mail(HProbeSlotManager::kObjectId, 24339, 1, 216);
  DeliverPosted();
  ASSERT_EQ(root->GetSlotManager()->CurrentProbe(), 216);
  EXPECT_EQ(Mail(kCaptureMode, kCaptureModeMail, 9, 0), 1) << "4D with the volume probe";
  Mail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStart, 0, 0);
  EXPECT_EQ(sim.Register(1), 15u) << "the probe scans 4D";
  Mail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStop, 0, 0);
  EXPECT_EQ(FrontEndLevel(), 0);
}

TEST_F(ImagingRoot, AProbeAssignedToASlotGoesLiveThroughTheChiefController) {
  class SwitchTap : public HObject {
   public:
    SwitchTap() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(1999, ANY_SENDER); }
    void OnMail(HMessage& r) override { seen.emplace_back(r.param, r.data); }
    std::vector<std::pair<uint16_t, intptr_t>> seen;
  } done;
  Mail(UltraSys::kObjectId, 24972, 0, 1);
  Mail(HProbeSlotManager::kObjectId, 24339, 1, 33);
  DeliverPosted();
  EXPECT_EQ(root->GetSlotManager()->CurrentProbe(), 33);
  EXPECT_EQ(root->GetSlotManager()->CurrentSlot(), 1);
  EXPECT_EQ(HFeParamFacade::GetExamMode(), 21);
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "the switch brought it live";
  EXPECT_EQ(FrontEndLevel(), 0);
  ASSERT_EQ(done.seen.size(), 1u);
  EXPECT_EQ(done.seen[0].first, 1) << "probe changed";
  EXPECT_EQ(done.seen[0].second, 65536 + 1) << "exam changed, full resume";
}

// A probe and exam switch starts imaging over: the shared zoom navigation
// picture is put away, and the anatomical M lines' copy and its trackball
// go (the next anatomical M display places them afresh).
TEST_F(ImagingRoot, AProbeSwitchPutsTheZoomNavigationAwayAndEndsTheLinesCopyWithItsTrackball) {
  auto* navigation = dynamic_cast<HBCZoomNaviImg*>(FindObjectById(HBCZoomNaviImg::kObjectId));
  ASSERT_TRUE(navigation);
  Mail(HBCZoomNaviImg::kObjectId, HBCZoomNaviImg::kSetActiveMail, 0, 1);
  ASSERT_TRUE(navigation->IsActive());
  auto* lines = dynamic_cast<HAnatomicMMarkCtrl*>(FindObjectById(HAnatomicMMarkCtrl::kObjectId));
  ASSERT_TRUE(lines);
  Mail(HAnatomicMMarkCtrl::kObjectId, AM_MAIL_LINES, 0, 1);
  Mail(HAnatomicMMarkCtrl::kObjectId, AM_MAIL_ADJUST, 0, 0);
  ASSERT_NE(lines->GetLines(), nullptr);
  ASSERT_TRUE(lines->OwnsTrackball());
  const HProbeSlotManager* slots = root->GetSlotManager();
  root->SwitchProbeAndExam(slots->CurrentSlot(), slots->CurrentProbe(), slots->CurrentExam());
  EXPECT_FALSE(navigation->IsActive());
  EXPECT_EQ(lines->GetLines(), nullptr);
  EXPECT_FALSE(lines->OwnsTrackball());
}

// The top offers CW (the query the imaging functions ask on each probe
// switch, which sets the CW key) with the CW board: while the front end's
// board answers its CW board's version, not once the board's CW version
// register reads all ones (no CW board), and again with the board back.
TEST_F(ImagingRoot, TheTopOffersCwWithTheCwBoard) {
  HSimBackboneBoard board;
  InstallBoardDriver(&board);
  HBackboneDev::Instance().ResetForTests();
  ASSERT_TRUE(HBackboneDev::Instance().Open());
  for (const uint32_t version : {0x35u, 0xFFFFFFFFu, 0u}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    ASSERT_TRUE(HBackboneDev::Instance().WriteRegs(HFeParamFacade::kCwBoardVersionRegister, &version, 1));
    HChildMessage ask{3476, 4077, 0, 0, 0};
    tree->OnChildNotify(ask);
    EXPECT_EQ(ask.result, version == 0xFFFFFFFFu ? 0 : 1);
  }
  InstallBoardDriver(nullptr);
  HBackboneDev::Instance().ResetForTests();
}

// The machine's requests: back to live imaging and a fresh probe choice,
// from live and from frozen, with and without a slot choice pending.
struct RequestCase {
  bool frozen, pending;
};
constexpr RequestCase kRequestCases[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// Slot 0 reports from now on the probe the case expects the request to end
// with: another probe than the current one is a choice waiting to be applied.
class MachineRequest : public ImagingRoot {
 protected:
  int32_t Arrange(const RequestCase& c) {
    const int32_t current = root->GetSlotManager()->CurrentProbe();
    const int32_t expected = c.pending ? (current == 5 ? 33 : 5) : current;
    HProbeSlotManager::SetSlotSource([expected](HProbeSlotWords& w) { w = {expected, 0, 0, 1}; });
    if (c.frozen) Mail(UltraSys::kObjectId, 24972, 0, 1);
    return expected;
  }
};

TEST_F(MachineRequest, ResumingLiveTakesAPendingSlotChoiceOrElseClearsTheModeSwitches) {
  // The log stands in for the colour-mode controller, which takes no such mail.
  delete FindObjectById(HColorModeCtrl::kObjectId);
  MailLog modeSwitches{HColorModeCtrl::kObjectId};
  for (const RequestCase& c : kRequestCases) {
    SCOPED_TRACE(testing::Message() << "frozen " << c.frozen << " pending " << c.pending);
    const int32_t expected = Arrange(c);
    const int32_t switchesBefore = modeSwitches.Count(24487);
    testing::internal::CaptureStderr();
    tree->ResetImaging();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no unbalanced close";
    EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
    EXPECT_EQ(FrontEndLevel(), 0);
    EXPECT_TRUE(HFeHolderBase::IsOutputEnabled());
    EXPECT_EQ(root->GetSlotManager()->CurrentProbe(), expected);
    EXPECT_EQ(HFeParamFacade::GetExamMode(), expected == 33 ? 21 : 11);
    EXPECT_EQ(root->GetBackendControllers()->LastFull(), c.pending ? 1 : 0);
    EXPECT_EQ(modeSwitches.Count(24487) - switchesBefore, c.pending ? 0 : 1);
    EXPECT_EQ(imageClock.DataOf(25252).back(), 0);
  }
  EXPECT_EQ(runs - stops, 1) << "the engine runs once more after each stop";
}

TEST_F(MachineRequest, ReselectingWithoutAChoiceDoesNothingAndWithOneGoesLiveBalanced) {
  for (const RequestCase& c : kRequestCases) {
    SCOPED_TRACE(testing::Message() << "frozen " << c.frozen << " pending " << c.pending);
    const int32_t expected = Arrange(c);
    const int32_t reinitsBefore = root->GetBackendControllers()->Reinits();
    testing::internal::CaptureStderr();
    tree->ReapplyImaging();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no unbalanced close";
    EXPECT_EQ(root->GetBackendControllers()->Reinits() - reinitsBefore, c.pending ? 1 : 0);
    EXPECT_EQ(root->GetSlotManager()->CurrentProbe(), expected);
    EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), c.frozen && !c.pending ? 1 : 0);
    EXPECT_EQ(FrontEndLevel(), c.frozen && !c.pending ? 2 : 0);
    if (c.frozen && !c.pending) Mail(UltraSys::kObjectId, 24972, 0, 0);
  }
}

// Every way from a frozen cine back to live imaging ends that cine. The
// next live mode change freezes the shown images on its way: on the
// spectrum side of PW+B the B picture must then be held with no frames,
// not frozen with the old period's, which the engine no longer keeps.
TEST_F(MachineRequest, EveryWayBackToLiveLeavesTheNextModeChangeNoFramesOfTheOldCine) {
  constexpr int32_t kPw = 53279, kUpdate = 53251, kB = 53280;
  EngineCineChannels cine;
  cine.Add(0, 16, {});
  // Each way starts from eight scanned frames (a hold keeps only the newest).
  const auto scan = [] {
    HCineMemoryAccess channel(CINE_KIND_2D, 0);
    ASSERT_TRUE(channel);
    channel->Reset();
    for (uint32_t stamp = 40; stamp < 48; ++stamp) {
      std::vector<uint8_t> frame(EngineCineChannels::kFrameBytes, 0);
      PutLE32(frame.data(), stamp);
      ASSERT_TRUE(channel->WriteFrame(frame.data(), EngineCineChannels::kFrameBytes, -1));
    }
  };
  HCineInterface& cines = HCineInterface::GetInstance();
  auto* save = dynamic_cast<HAsyncCineSaveCtrl*>(FindObjectById(HAsyncCineSaveCtrl::kObjectId));
  ASSERT_TRUE(save);
  struct Way {
    const char* name;
    bool pending;
    std::function<void()> goLive;
  };
  const Way ways[] = {
      {"freeze key", false, [this] { PressFreezeKey(); }},
      {"unfreeze with a probe choice", true, [this] { Mail(UltraSys::kObjectId, 24972, 0, 0); }},
      {"machine resume", false, [this] { tree->ResetImaging(); }},
      {"machine resume with a probe choice", true, [this] { tree->ResetImaging(); }},
      {"probe reselected", true, [this] { tree->ReapplyImaging(); }},
      {"restart in a mode", false, [this] { Mail(UltraSys::kObjectId, 25259, 0, HDispModeContext::kB1); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    scan();
    Arrange({true, way.pending});
    ASSERT_EQ(cines.GetFrozenFrameCount(HCineFamily::Bc, 0), 8) << "the freeze read the B channel";
    way.goLive();
    ASSERT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
    EXPECT_EQ(cines.GetFrozenFrameCount(HCineFamily::Bc, 0), 0);
    PressModeKey(kPw);
    PressKey(kUpdate);
    ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0x4004);
    const HCinePartition* b = save->Review()->BcMemory().GetPartition(0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetState(), HCinePartition::kHeld);
    EXPECT_EQ(b->GetFrameCount(), 0);
    PressKey(kB);
  }
}

// Stands where the machine is for the own-file handler: the load request
// goes to the tree's top, as the machine's image part passes it on.
class MachineAbove : public HObject {
 public:
  explicit MachineAbove(UltraSysObjectTreeRoot* tree) : HObject(nullptr, AutoId{}), m_tree(tree) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == HSysFileHandler::kLoadNotice)
      r.result = m_tree->RestoreImagingState(*reinterpret_cast<const HOwnFileLoadRequest*>(r.data)) ? 1 : 0;
  }

 private:
  UltraSysObjectTreeRoot* m_tree;
};

class FileReview : public ImagingRoot {
 protected:
  FileReview() {
    cine.Add(0, 16, {40, 41, 42, 43, 44, 45, 46, 47});
    handler.SetReporter(&boxes);
  }
  ~FileReview() override { GetReviewFileState().SetKind(HReviewFileState::kNone); }
  // A cine file of positions first..last of the frozen B cine, saved while
  // position `at` of them was shown.
  void SaveCine(const char* path, int32_t first, int32_t last, int32_t at, int32_t displayCode = 0x1101) {
    const auto container = CineContainer({displayCode, last - first + 1, at, 0, 1, {1, 72, 1}, 0, 1, kSavedDepth});
    ASSERT_TRUE(container);
    ASSERT_TRUE(HOwnFile::Save("D:\\Exam", path, true, 0, first, last, *container, HOwnFileAppData{}));
  }
  // An M/B cine as the engine records it, three B frames (stamps 21-23,
  // saved at the second) and four M lines (31-34, saved at the third),
  // stored with the display code.
  void WriteMBCine(const char* path, int32_t displayCode) {
    WriteRecordedCine(path, RecordedCineRegion({21, 22, 23}, {31, 32, 33, 34}),
                      {displayCode, 3, 2, 4, 3, {}, 0, 1, kSavedDepth});
  }
  // A CW+B cine as the engine records it: B frames 21-23 saved at the
  // second, CW lines 51-55 at the fourth.
  void WriteCwBCine(const char* path, CineParts parts) {
    parts.displayCode = 0x5004;
    parts.bFrames = 3;
    parts.bPosition = 2;
    parts.cwFrames = 5;
    parts.cwPosition = 4;
    WriteRecordedCine(path, RecordedCineRegion({21, 22, 23}, {}, {}, {}, {51, 52, 53, 54, 55}), parts);
  }
  // A frozen cine file (or one recorded while scanning, by its frame word)
  // of the engine's frame region and the parts.
  void WriteRecordedCine(const char* path, const std::string& region, const CineParts& parts,
                         const char* frameWord = HOwnFile::kFrozenCineWord) {
    drives.WriteFile(path, std::string(1024, '\0') + region);
    const auto container = CineContainer(parts);
    ASSERT_TRUE(container);
    ASSERT_TRUE(HOwnFile::WriteContainer(path, HOwnFile::kMultiFrameKind, frameWord, *container));
    ASSERT_TRUE(HOwnFile::AppendApplicationData(path, HOwnFileAppData{}));
  }
  // Scanning again: the engine's B cine holds new frames.
  static void ScanNewFrames() {
    HCineMemoryAccess channel(CINE_KIND_2D, 0);
    ASSERT_TRUE(channel);
    channel->Reset();
    for (uint32_t s = 60; s < 70; ++s) {
      std::vector<uint8_t> frame(EngineCineChannels::kFrameBytes, static_cast<uint8_t>(s));
      PutLE32(frame.data(), s);
      ASSERT_TRUE(channel->WriteFrame(frame.data(), EngineCineChannels::kFrameBytes, -1));
    }
  }
  // Where the format number's value stands in a saved file's bytes: a
  // change there is told by the container's checksum alone. npos when it
  // is not found.
  static size_t FormatValueAt(const std::string& bytes, const HOwnFileInfo& info) {
    std::string formatTag(8, '\0');
    PutBE32(reinterpret_cast<uint8_t*>(formatTag.data()) + 4, 4);
    const size_t at = bytes.find(formatTag, static_cast<size_t>(info.dataStart));
    return at == std::string::npos ? at : at + 8;
  }
  static int32_t StampAt(int32_t position) {
    std::vector<uint8_t> frame;
    return HCineInterface::GetInstance().CopyFrame(0, position, frame) ? static_cast<int32_t>(GetLE32(frame.data())) : -1;
  }
  HCinePlayer* Player() const {
    return dynamic_cast<HCinePlayer*>(root->GetBackendControllers()->GetBImage()->GetCinePlayer());
  }
  int32_t BDepthLevel() const { return root->GetBackendControllers()->GetBImage()->GetParaRec().depthLevel; }
  static constexpr int32_t kSavedDepth = 11;

  TempRoot drives;
  MailLog heartRate{3797};
  EngineCineChannels cine;
  MessageBoxes boxes;
  MachineAbove machine{tree.get()};
  HSysFileHandler handler{&machine};
};

// Saved at its second frame, then live again: the load freezes the screen
// on the file's frames at the saved frame, the review state says a cine
// file is shown, and the trackball steps through the loaded frames. A
// broken file changes nothing; scanning again ends the review.
TEST_F(FileReview, ALoadedCineIsReviewedAtItsSavedFrameAndTheTrackballStepsIt) {
  PressFreezeKey();
  SaveCine("D:\\Exam\\CINE.MFR", 2, 6, 2);
  PressFreezeKey();
  ASSERT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  ScanNewFrames();
  const int32_t stopsBefore = stops;
  const int32_t liveDepth = BDepthLevel();
  ASSERT_NE(liveDepth, kSavedDepth);
  HDispModeSettings& settings = root->GetDispModeContext()->Settings();
  settings.words[2] = 7;

  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\CINE.MFR"));
  EXPECT_EQ(BDepthLevel(), kSavedDepth) << "the B image takes its saved record";
  EXPECT_EQ(settings.words[2], 0) << "and the display modes the file's format";
  EXPECT_EQ(stops, stopsBefore + 1) << "the engine stops for the review";
  EXPECT_NE(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "frozen";
  EXPECT_TRUE(root->IsReviewing());
  EXPECT_TRUE(GetReviewFileState().IsKind2());
  EXPECT_EQ(GetReviewFileState().GetLoading(), 0);
  HCinePlayer* player = Player();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->GetLast(), 5);
  EXPECT_EQ(player->GetCurrent(), 2);
  EXPECT_EQ((std::vector<int32_t>{StampAt(1), StampAt(2), StampAt(5)}), (std::vector<int32_t>{41, 42, 45}));
  auto* saver = dynamic_cast<HAsyncCineSaveCtrl*>(FindObjectById(HAsyncCineSaveCtrl::kObjectId));
  ASSERT_TRUE(saver);
  const HCineFrameTable* table = saver->Review()->SyncTable().Find(HCineKind::kBc0);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetCount(), 5) << "review's frame table is the loaded frames'";
  EXPECT_EQ(table->GetEntry(1)->stamp, 41);
  ASSERT_EQ(heartRate.mails.size(), 1u);
  EXPECT_EQ(std::pair(heartRate.mails[0].param, heartRate.mails[0].data), std::pair(uint16_t{1}, intptr_t{72}));
  // The file's merge switch reaches the back end's merge controller.
  const auto* merge = dynamic_cast<const HBImgMergeCtrl*>(FindObjectById(HBImgMergeCtrl::kObjectId));
  ASSERT_TRUE(merge);
  EXPECT_TRUE(merge->IsOn()) << "the file's image merge is not restored";
  auto* review = dynamic_cast<HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
  ASSERT_TRUE(review);
  ASSERT_EQ(review->GetStateNumber(), HCinemaState::kManual);
  EXPECT_EQ(review->GetPlayer(), player);
  Mail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<uint16_t>(-10));
  dynamic_cast<HCinemaStateManual&>(*review->GetState()).OnTick();
  EXPECT_EQ(player->GetCurrent(), 1);
  EXPECT_EQ(player->GetPartition()->GetPosition(), 1);

  const std::string bytes = drives.ReadFile("D:\\Exam\\CINE.MFR");
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load("D:\\Exam\\CINE.MFR", info));
  // A tag bit, and the format number's value (only the container's
  // checksum tells that one).
  const size_t format = FormatValueAt(bytes, info);
  ASSERT_NE(format, std::string::npos);
  for (const size_t at : {static_cast<size_t>(info.dataStart + 40), format}) {
    SCOPED_TRACE(at - static_cast<size_t>(info.dataStart));
    std::string flipped = bytes;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    drives.WriteFile("D:\\Exam\\BROKEN.MFR", flipped);
    boxes.shown.clear();
    EXPECT_FALSE(handler.LoadFile("D:\\Exam\\BROKEN.MFR"));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{std::string("Warning: ") + HSysFileHandler::kLoadFailed});
    EXPECT_TRUE(GetReviewFileState().IsKind2());
    EXPECT_EQ(player->GetLast(), 5);
    EXPECT_EQ(player->GetCurrent(), 1);
    EXPECT_EQ((std::vector<int32_t>{StampAt(1), StampAt(5)}), (std::vector<int32_t>{41, 45}));
    EXPECT_EQ(BDepthLevel(), kSavedDepth);
  }

  PressFreezeKey();
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  EXPECT_FALSE(root->IsReviewing());
  EXPECT_FALSE(GetReviewFileState().IsReviewing());
  EXPECT_EQ(BDepthLevel(), liveDepth) << "and its live record back";
  EXPECT_EQ(settings.words[2], 7);
}

// A file reviewed, then live imaging again at the machine's resume: the
// patient application is told to close the file it shows, keeping the
// picture frozen; a resume without a file tells it nothing.
TEST_F(FileReview, LeavingAReviewedFileForLiveImagingTellsThePatientApplicationToCloseIt) {
  MailLog patient{PATIENT_APP_OBJECT_ID, 1};
  PressFreezeKey();
  SaveCine("D:\\Exam\\CINE.MFR", 2, 6, 2);
  PressFreezeKey();
  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\CINE.MFR"));
  ASSERT_TRUE(root->IsReviewing());
  tree->ResetImaging();
  EXPECT_FALSE(root->IsReviewing());
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  EXPECT_EQ(patient.Count(PATIENT_MAIL_CLOSE_REVIEW_FROZEN), 1);
  tree->ResetImaging();
  EXPECT_EQ(patient.Count(PATIENT_MAIL_CLOSE_REVIEW_FROZEN), 1) << "no review, nothing to close";
}

// An M/B cine as the engine records it, B frames and M lines: loaded in
// single B, the screen goes to M/B and each image reviews its own frames;
// scanning again goes back to single B.
TEST_F(FileReview, AnMBFileComesBackInMBWithItsTraceAndPicture) {
  cine.Add(0, 16, {}, CINE_KIND_M);
  const char* path = "D:\\Exam\\MB.MFR";
  ASSERT_NO_FATAL_FAILURE(WriteMBCine(path, 0x2001));

  const HMImg* mImage = root->GetBackendControllers()->GetMImage();
  const int32_t liveDepth = mImage->GetParaRec().depthLevel;
  ASSERT_NE(liveDepth, kSavedDepth);
  ASSERT_TRUE(handler.LoadFile(path));
  EXPECT_EQ(Mail(3803, 25048, 0, 0), 0x2001);
  EXPECT_EQ(mImage->GetParaRec().depthLevel, kSavedDepth) << "the M image takes its saved record";
  HCinePlayer* b = Player();
  auto* m = dynamic_cast<HCinePlayer*>(mImage->GetCinePlayer());
  ASSERT_TRUE(b && m);
  EXPECT_EQ(std::pair(b->GetLast(), b->GetCurrent()), std::pair(3, 2));
  EXPECT_EQ(std::pair(m->GetLast(), m->GetCurrent()), std::pair(4, 3));
  const HFrozenRange& lines = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::M, 0);
  ASSERT_EQ(lines.count, 4);
  EXPECT_EQ(lines.frames[3].stamp, 34);
  EXPECT_EQ(StampAt(3), 23);

  PressFreezeKey();
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  EXPECT_EQ(Mail(3803, 25048, 0, 0), 0x1101);
  EXPECT_EQ(mImage->GetParaRec().depthLevel, liveDepth);
}

// A CW+B cine as the engine records it, B frames and CW lines: loaded in
// single B, the screen goes to CW+B, the CW image takes its saved record
// and reviews its own lines from the saved one; scanning again goes back
// to single B and the live record.
TEST_F(FileReview, ACwBFileComesBackInCwBWithItsSpectrumAndRecord) {
  cine.Add(0, 16, {}, CINE_KIND_CW);
  const char* path = "D:\\Exam\\CWB.MFR";
  CineParts parts;
  parts.cwPrf = 4800;
  ASSERT_NO_FATAL_FAILURE(WriteCwBCine(path, parts));

  const HCwImg* cwImage = root->GetBackendControllers()->GetCwImage();
  ASSERT_TRUE(cwImage);
  const int32_t livePrf = cwImage->GetParaRec().prf;
  ASSERT_NE(livePrf, 4800);
  ASSERT_TRUE(handler.LoadFile(path));
  EXPECT_EQ(Mail(3803, 25048, 0, 0), 0x5004);
  EXPECT_EQ(cwImage->GetParaRec().prf, 4800) << "the CW image takes its saved record";
  HCinePlayer* b = Player();
  auto* cw = dynamic_cast<HCinePlayer*>(cwImage->GetCinePlayer());
  ASSERT_TRUE(b && cw);
  EXPECT_EQ(std::pair(b->GetLast(), b->GetCurrent()), std::pair(3, 2));
  EXPECT_EQ(std::pair(cw->GetLast(), cw->GetCurrent()), std::pair(5, 4));
  const HFrozenRange& lines = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Cw, 0);
  ASSERT_EQ(lines.count, 5);
  EXPECT_EQ(lines.frames[4].stamp, 55);
  // The shown file offers the review's functions (cine, the formats and
  // modes to show it in; what its display greys stays greyed) and blocks
  // the B key, which would leave it for plain B.
  constexpr int32_t kBKey = 53280;
  for (int32_t item : {53270, 53279, 53254, 53252, 53253, 53395}) EXPECT_FALSE(Disabled(item)) << item;
  PressKey(kBKey);
  EXPECT_EQ(Mail(3803, 25048, 0, 0), 0x5004) << "the B key reaches the shown file";

  PressFreezeKey();
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  EXPECT_EQ(Mail(3803, 25048, 0, 0), 0x1101);
  EXPECT_EQ(cwImage->GetParaRec().prf, livePrf);
  // Scanning again gives the key back.
  PressModeKey(53279);
  ASSERT_EQ(Mail(3803, 25048, 0, 0), 0x4008);
  PressKey(kBKey);
  EXPECT_EQ(Mail(3803, 25048, 0, 0), 0x1101) << "the B key stays blocked";
}

// Tints that show the exam-mode key they were chosen by: entry v of map i
// is (key, i, v).
int32_t KeyedTintCount(int32_t) { return 3; }
bool KeyedTintTable(int32_t key, int32_t index, uint32_t* out) {
  for (uint32_t v = 0; v < 256; ++v)
    out[v] = static_cast<uint32_t>(key) << 20 | static_cast<uint32_t>(index) << 16 | v;
  return true;
}

// A file is reviewed under the exam mode it was saved in (its number, the
// key its maps are chosen by, its name), so its spectrum takes that exam
// mode's tint; scanning again brings the live exam mode back. A file that
// names no exam mode (written before files kept it) leaves today's.
TEST_F(FileReview, AFileIsReviewedUnderItsOwnExamModeAndScanningAgainUnderTheLiveOne) {
  cine.Add(0, 16, {}, CINE_KIND_CW);
  constexpr HSpectrumTints kKeyedTints{&KeyedTintCount, &KeyedTintTable};
  SetSpectrumTints(&kKeyedTints);
  using Exam = std::tuple<intptr_t, intptr_t, std::string>;
  auto exam = [this] {
    return Exam{Mail(3830, 25054, 9, 0), Mail(3830, 24579, 0, 0),
                reinterpret_cast<const char*>(Mail(3830, 25262, 9, 0))};
  };
  const Exam live = exam();
  ASSERT_NE(live, (Exam{7, 2, "Vascular"}));
  ASSERT_GE(std::get<0>(live), 0) << "the front end's exam mode reached the images";
  CineParts parts;
  parts.more = [](HCineFileContent& c) {
    c.info.examMode = 7;
    c.info.examModeSecond = 2;
    c.info.examModeName = "Vascular";
    c.images.cw.second.pseudoColorOn = 1;
    c.images.cw.second.pseudoColorMap = 1;
  };
  ASSERT_NO_FATAL_FAILURE(WriteCwBCine("D:\\Exam\\VASC.MFR", parts));
  ASSERT_NO_FATAL_FAILURE(WriteCwBCine("D:\\Exam\\OLD.MFR", CineParts{}));

  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\VASC.MFR"));
  EXPECT_EQ(exam(), (Exam{7, 2, "Vascular"}));
  EXPECT_EQ(HBeImgParam::GetCwColorMap(0)[200], 2u << 20 | 1u << 16 | 200u)
      << "the spectrum is tinted with the map of the file's exam mode";
  PressFreezeKey();
  ASSERT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  EXPECT_EQ(exam(), live);

  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\OLD.MFR"));
  EXPECT_EQ(exam(), live);
  SetSpectrumTints(nullptr);
}

// A dual M/B file comes back in its pairs; "2B" then starts no second pair,
// since that pair would scan and end the file's review.
TEST_F(FileReview, ADualMBFileIsReviewedInItsPairsAndNotSplitAnew) {
  cine.Add(0, 16, {}, CINE_KIND_M);
  auto mode = [this] { return Mail(3803, 25048, 0, 0); };
  PressModeKey(53270);
  PressKey(53252);
  ASSERT_EQ(mode(), 0xC002);
  const char* path = "D:\\Exam\\DUAL.MFR";
  ASSERT_NO_FATAL_FAILURE(WriteMBCine(path, 0xC009));

  ASSERT_TRUE(handler.LoadFile(path));
  EXPECT_EQ(mode(), 0xC009);
  auto* m = dynamic_cast<HCinePlayer*>(root->GetBackendControllers()->GetMImage()->GetCinePlayer());
  ASSERT_TRUE(m);
  EXPECT_EQ(std::pair(m->GetLast(), m->GetCurrent()), std::pair(4, 3));
  PressKey(53252);
  EXPECT_EQ(mode(), 0xC009) << "no second pair starts";
  EXPECT_TRUE(root->IsReviewing());
  EXPECT_NE(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "frozen";
}

// A frozen dual M/B cine with both pairs' traces comes back in dual M/B,
// each trace in its own pair's M image; so does a still of the right pair,
// whose left part is cleared: the left pair then shows no trace, not the
// lines the engine held before.
TEST_F(FileReview, ADualMBFileGivesEachPairItsTrace) {
  cine.Add(0, 16, {}, CINE_KIND_M);
  cine.Add(1, 16, {}, CINE_KIND_M);
  PressModeKey(53270);
  PressKey(53252);
  struct Case {
    const char* path;
    int32_t displayCode;
    std::vector<uint32_t> leftLines;
  };
  for (const Case& c : {Case{"D:\\Exam\\DUAL.MFR", 0xC009, {31, 32, 33, 34}}, Case{"D:\\Exam\\RIGHT.MFR", 0xC00C, {}}}) {
    SCOPED_TRACE(c.path);
    CineParts parts{c.displayCode, 3, 2, static_cast<int32_t>(c.leftLines.size()), 3, {}, 0, 1, kSavedDepth};
    parts.secondMFrames = 2;
    parts.secondMPosition = 2;
    ASSERT_NO_FATAL_FAILURE(WriteRecordedCine(c.path, RecordedCineRegion({21, 22, 23}, c.leftLines, {}, {51, 52}), parts));

    ASSERT_TRUE(handler.LoadFile(c.path));
    EXPECT_EQ(Mail(3803, 25048, 0, 0), c.displayCode);
    const HFrozenRange& right = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::M, 1);
    ASSERT_EQ(right.count, 2);
    EXPECT_EQ(right.frames[1].stamp, 52);
    auto* m = dynamic_cast<HCinePlayer*>(root->GetBackendControllers()->GetSecondMImage()->GetCinePlayer());
    ASSERT_TRUE(m);
    EXPECT_EQ(std::pair(m->GetLast(), m->GetCurrent()), std::pair(2, 2));
    EXPECT_EQ(HCineInterface::GetInstance().GetFrozenRange(HCineFamily::M, 0).count,
              static_cast<int32_t>(c.leftLines.size()));
  }
}

// A cine recorded while scanning (live, no sync table, standing on its
// last frame) and a frozen one (at the frame shown when it was saved) are
// reviewed on the frames the file brought: review's table is built from
// those frames, for the live file as for the frozen one.
TEST_F(FileReview, ALiveCineAndAFrozenOneAreReviewedWithATableBuiltFromTheirFrames) {
  const std::string region = RecordedCineRegion({21, 22, 23, 24, 25, 26}, {});
  struct Case {
    const char* path;
    uint8_t live;
    int32_t position;
  };
  const Case cases[] = {{"D:\\Exam\\LIVE.MFR", 1, 6}, {"D:\\Exam\\FROZEN.MFR", 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CineParts parts{0x1101, 6, c.position, 0, 1, {}, 0, 1, kSavedDepth};
    parts.more = [&c](HCineFileContent& content) { content.info.live = c.live; };
    ASSERT_NO_FATAL_FAILURE(
        WriteRecordedCine(c.path, region, parts, c.live ? HOwnFile::kLiveCineWord : HOwnFile::kFrozenCineWord));
    ScanNewFrames();
    ASSERT_TRUE(handler.LoadFile(c.path));
    EXPECT_TRUE(GetReviewFileState().IsKind2());
    HCinePlayer* player = Player();
    ASSERT_TRUE(player);
    EXPECT_EQ(std::pair(player->GetLast(), player->GetCurrent()), std::pair(6, c.position));
    EXPECT_EQ((std::vector<int32_t>{StampAt(1), StampAt(6)}), (std::vector<int32_t>{21, 26}));
    auto* saver = dynamic_cast<HAsyncCineSaveCtrl*>(FindObjectById(HAsyncCineSaveCtrl::kObjectId));
    ASSERT_TRUE(saver);
    const HCineFrameTable* table = saver->Review()->SyncTable().Find(HCineKind::kBc0);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->GetCount(), 6);
    EXPECT_EQ(std::pair(table->GetEntry(1)->stamp, table->GetEntry(6)->stamp), std::pair(21, 26));
  }
}

// A still of the wide view's result keeps the panorama in its image record
// and no frames: opened, it shows that panorama in the result display, and
// the engine's B cine keeps the scan's frames. A still of another display
// without frames has nothing to show and is refused.
TEST_F(FileReview, APanoramaStillOpensWithoutFramesAndOtherStillsWithoutFramesAreRefused) {
  // The engine's panorama: width and height, then the levels.
  std::vector<uint8_t> blob(8 + 3 * 2);
  PutLE32(blob.data(), 3);
  PutLE32(blob.data() + 4, 2);
  for (size_t i = 8; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(10 * i);
  struct Case {
    const char* path;
    int32_t code;
    bool opens;
  };
  const Case cases[] = {{"D:\\Exam\\B.SFR", 0x1101, false}, {"D:\\Exam\\WIDE.SFR", 0x8001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CineParts parts;
    parts.displayCode = c.code;
    parts.more = [&](HCineFileContent& content) {
      content.info.fileKind = HReviewFileState::kSingleFrame;
      content.parts.bcCount = content.images.bcCount = 0;
      content.images.wvPresent = 1;
      content.images.wv.SetEngineState(blob.data(), static_cast<int32_t>(blob.size()));
    };
    drives.WriteFile(c.path, std::string(1024, '\0'));
    const auto container = CineContainer(parts);
    ASSERT_TRUE(container);
    ASSERT_TRUE(HOwnFile::WriteContainer(c.path, HOwnFile::kSingleFrameKind, HOwnFile::kSingleFrameWord, *container));
    ASSERT_TRUE(HOwnFile::AppendApplicationData(c.path, HOwnFileAppData{}));
    ScanNewFrames();
    EXPECT_EQ(handler.LoadFile(c.path), c.opens);
    EXPECT_EQ(GetReviewFileState().IsKind1(), c.opens);
    {
      HCineMemoryAccess channel(CINE_KIND_2D, 0);
      ASSERT_TRUE(channel);
      std::vector<uint8_t> newest(EngineCineChannels::kFrameBytes);
      ASSERT_TRUE(channel->ReadFrame(newest.data(), static_cast<int32_t>(newest.size()), -1));
      EXPECT_EQ(std::pair(channel->GetFrameCount(), GetLE32(newest.data())), std::pair(10, 69u))
          << "the engine's B frames are the scan's";
    }
    if (!c.opens) continue;
    EXPECT_EQ(Mail(3803, 25048, 0, 0), c.code);
    int32_t w = 0, h = 0;
    const uint8_t* panorama = AuxImaging::HAuxImagePara::Instance().GetImage(w, h);
    ASSERT_TRUE(panorama);
    ASSERT_EQ(std::pair(w, h), std::pair(3, 2));
    EXPECT_TRUE(std::equal(blob.begin() + 8, blob.end(), panorama)) << "the kept panorama";
  }
  PressFreezeKey();
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  EXPECT_FALSE(GetReviewFileState().IsReviewing());
}

// A file whose checksum disagrees with its contents (a number changed, the
// format's), opened while scanning, is refused before anything changes:
// the scan goes on in its display, the partitions, the B image's record
// and the display settings stay as they were, and no file is under review.
// Whole, the same file opens in its own display.
TEST_F(FileReview, AFileWithAWrongChecksumOpenedWhileScanningChangesNothing) {
  PressFreezeKey();
  SaveCine("D:\\Exam\\WHOLE.MFR", 2, 6, 2, 0x2001);
  PressFreezeKey();
  ASSERT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live";
  const std::string bytes = drives.ReadFile("D:\\Exam\\WHOLE.MFR");
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load("D:\\Exam\\WHOLE.MFR", info));
  const size_t format = FormatValueAt(bytes, info);
  ASSERT_NE(format, std::string::npos);
  std::string flipped = bytes;
  flipped[format] = static_cast<char>(flipped[format] ^ 0x01);
  drives.WriteFile("D:\\Exam\\BROKEN.MFR", flipped);

  HDispModeContext& context = *root->GetDispModeContext();
  context.Settings().words[2] = 7;
  const HModeCineMemory* bCines = context.GetRes()->GetBCCineMemory();
  const auto state = [&] {
    return std::tuple(context.GetCurrentModeId(), bCines->GetPartitionCount(), bCines->GetPartition(0)->IsLive(),
                      BDepthLevel(), context.Settings().words[2], stops);
  };
  const auto before = state();
  ASSERT_NE(BDepthLevel(), kSavedDepth);
  EXPECT_FALSE(handler.LoadFile("D:\\Exam\\BROKEN.MFR"));
  EXPECT_EQ(state(), before);
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "still scanning";
  EXPECT_FALSE(root->IsReviewing());
  EXPECT_EQ(GetReviewFileState().IsReviewing(), false);
  EXPECT_EQ(GetReviewFileState().GetLoading(), 0);

  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\WHOLE.MFR"));
  EXPECT_EQ(context.GetCurrentModeId(), 0x2001);
  EXPECT_EQ(BDepthLevel(), kSavedDepth);
}

// A layout this system does not have leaves the current one.
TEST_F(FileReview, AFileOfAnUnknownLayoutIsShownInTheCurrentOne) {
  PressFreezeKey();
  SaveCine("D:\\Exam\\ODD.MFR", 2, 6, 2, 0x7777);
  PressFreezeKey();
  ASSERT_TRUE(handler.LoadFile("D:\\Exam\\ODD.MFR"));
  EXPECT_EQ(Mail(3803, 25048, 0, 0), 0x1101);
  EXPECT_EQ(Player()->GetLast(), 5);
}

// A request without a data set is refused before anything changes; a file
// whose frames the engine cannot take brings live imaging and its display
// settings back.
TEST_F(FileReview, ARefusedRequestChangesNothingAndAnUnshownFileGoesBackLive) {
  HOwnFileLoadRequest empty{nullptr, nullptr, 2, "D:\\Exam\\CINE.MFR"};
  EXPECT_FALSE(tree->RestoreImagingState(empty));
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "still live";

  PressFreezeKey();
  SaveCine("D:\\Exam\\CINE.MFR", 1, 8, 3);
  PressFreezeKey();
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
  root->GetDispModeContext()->Settings().words[2] = 7;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(handler.LoadFile("D:\\Exam\\CINE.MFR"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(root->IsReviewing());
  EXPECT_FALSE(GetReviewFileState().IsReviewing());
  EXPECT_EQ(Mail(UltraSys::kObjectId, 24973, 0, 0), 0) << "live again";
  EXPECT_EQ(FrontEndLevel(), 0);
  EXPECT_EQ(root->GetDispModeContext()->Settings().words[2], 7);
}

TEST_F(ImagingRoot, AnImageRestoreBringsBackItsProbeAndAZoomedOneHoldsTheFrontEndOutput) {
  Mail(UltraSys::kObjectId, 24972, 0, 1);
  // The snapshot a zoomed image was saved with: the scan zoom hands it to
  // the B/colour holder again.
  HFrameDataBeforeScanZoom zoom;
  zoom.record.values = {{1900, 11}};
  zoom.block[7] = 7;
  for (const void* zoomState : {static_cast<const void*>(nullptr), static_cast<const void*>(&zoom)}) {
    for (int32_t probe : {33, 5}) {
      HImageStateRecord state;
      state.probe = probe;
      state.zoomState = zoomState;
      HChildMessage restore{3701, 4049, 0, reinterpret_cast<intptr_t>(&state), 0};
      root->OnChildNotify(restore);
      EXPECT_EQ(root->GetSlotManager()->CurrentProbe(), probe);
      EXPECT_EQ(FrontEndLevel(), 2) << "its own front-end change closed";
      if (zoomState) {
        EXPECT_FALSE(HFeHolderBase::IsOutputEnabled()) << "held while the zoom is put back";
        const auto* holders = dynamic_cast<const HFeHolderManager*>(FindObjectById(HFeHolderManager::kObjectId));
        ASSERT_NE(holders, nullptr);
        ASSERT_NE(holders->BC()->Snapshot(), nullptr);
        EXPECT_TRUE(holders->BC()->Snapshot()->Equals(zoom));
      }
    }
  }
  Mail(UltraSys::kObjectId, 24972, 0, 0);
  EXPECT_TRUE(HFeHolderBase::IsOutputEnabled()) << "the unfreeze hands values on again";
}

// A text the ruler questions do not know is answered as unsupported, in the
// one reply buffer every question reuses.
TEST_F(ImagingRoot, OutsideTheBLayoutsTheDualSwitchAnswersNothingAndAnUnknownRulerQuestionFails) {
  HDispModeContext* display = root->GetDispModeContext();
  display->ChangeMode(0x1301);
  ASSERT_EQ(display->GetCurrentModeId(), 0x1301);
  HImageStateRecord other;
  other.probe = 33;
  EXPECT_EQ(Mail(UltraSys::kObjectId, 2437, 0, reinterpret_cast<intptr_t>(&other)), 0);
  EXPECT_EQ(root->GetSlotManager()->CurrentProbe(), 5) << "nothing switched";
  EXPECT_EQ(display->GetCurrentModeId(), 0x1301);
  const char text[] = "ImageSetting";
  const intptr_t first = Mail(UltraSys::kObjectId, 2454, 0, reinterpret_cast<intptr_t>(text));
  ASSERT_NE(first, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(first), "ImageSetting\nFailed!\nunsupported command !");
  EXPECT_EQ(Mail(UltraSys::kObjectId, 2454, 0, reinterpret_cast<intptr_t>(text)), first);
}

TEST(ImageNames, AreUniqueBoundedAndFreeOfTrailingDots) {
  std::set<std::string> names;
  for (int32_t i = 0; i < 50; ++i) names.insert(UltraSys::MakeImageName("IMG."));
  EXPECT_EQ(names.size(), 50u) << "many in the same second";
  for (const std::string& n : names) {
    EXPECT_EQ(n.rfind("IMG", 0), 0u);
    EXPECT_NE(n[3], '.') << n;
  }
  const std::string longName = UltraSys::MakeImageName(std::string(200, 'x').c_str());
  EXPECT_LE(longName.size(), 63u);
  EXPECT_NE(longName.find_first_of("0123456789"), std::string::npos) << "the number survives a long prefix";
}

// What the application side hears of the imaging screen through the proxy
// (object 4230): the notifications, in order, and what they carried.
class AppHeard : public HObject {
 public:
  AppHeard() {
    for (int32_t mail : {APP_IMG_SET_CHANGED, APP_IMG_FROZEN_IMAGES, APP_IMG_MODE_CHANGED, APP_IMG_LIVE_AGAIN,
                         APP_IMG_ABOUT_TO_CHANGE, APP_IMG_RECORD_REFRESHED})
      SubscribeMail(mail, HImgProxyForApp::kObjectId);
  }
  ~AppHeard() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    heard.push_back(r.mailId);
    if (r.mailId == APP_IMG_FROZEN_IMAGES) {
      const auto* ids = reinterpret_cast<const int32_t*>(r.data);
      frozenIds.assign(ids, ids + r.param);
    }
    if (r.mailId == APP_IMG_RECORD_REFRESHED) {
      const auto* rec = reinterpret_cast<const HAppImgRec*>(r.data);
      refreshed.push_back({rec->imageId, rec->live, rec->frozen});
      return;
    }
    if (r.mailId != APP_IMG_FROZEN_IMAGES && r.mailId != APP_IMG_ABOUT_TO_CHANGE && r.data) {
      const auto* set = reinterpret_cast<const HAppImgSet*>(r.data);
      setCount = set->count;
      setLayout = set->layout;
    }
  }
  std::vector<int32_t> heard;
  std::vector<int32_t> frozenIds;
  std::vector<std::array<int32_t, 3>> refreshed;  // {image, live, frozen}
  int32_t setCount = -1, setLayout = -1;
};

HImgProxyForApp* AppProxy() { return dynamic_cast<HImgProxyForApp*>(FindObjectById(HImgProxyForApp::kObjectId)); }

// A freeze inside a batch the chief controller holds open reaches the
// application once, when the outermost batch ends; the frozen B picture is
// then the one image of the set. Unfreezing announces the live screen, whose
// set is empty.
TEST_F(ImagingRoot, FreezeAndUnfreezeReachTheApplicationOncePerOutermostBatch) {
  HImgProxyForApp* proxy = AppProxy();
  ASSERT_NE(proxy, nullptr);
  EXPECT_FALSE(proxy->IsRebuilding()) << "start-up entered B1";
  HModeImage* b = root->GetDispModeContext()->GetRes()->GetBImg(0);
  const auto* set = reinterpret_cast<const HAppImgSet*>(Mail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->count, 0) << "a live single B offers nothing";
  EXPECT_EQ(set->layout, 0);

  AppHeard app;
  UltraImgSysChiefCtrl* chief = tree->GetChief();
  chief->BeginChange();
  PressFreezeKey();
  EXPECT_TRUE(app.heard.empty()) << "nothing before the outermost batch ends";
  EXPECT_GT(proxy->QueuedCount(), 0u);
  chief->EndChange();
  EXPECT_EQ(app.heard, std::vector<int32_t>{APP_IMG_FROZEN_IMAGES});
  EXPECT_EQ(app.frozenIds, std::vector<int32_t>{b->GetObjectId()});
  EXPECT_EQ(proxy->QueuedCount(), 0u);

  set = reinterpret_cast<const HAppImgSet*>(Mail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
  ASSERT_EQ(set->count, 1);
  EXPECT_EQ(set->layout, 1);
  const HAppImgRec* rec = set->items[0];
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->imageId, b->GetObjectId());
  EXPECT_EQ(rec->type, APP_IMG_REC_B);
  EXPECT_EQ(rec->live, 0);
  EXPECT_EQ(rec->frozen, 1);

  app.heard.clear();
  PressFreezeKey();
  EXPECT_EQ(app.heard, std::vector<int32_t>{APP_IMG_LIVE_AGAIN});
  EXPECT_EQ(app.setCount, 0) << "the live screen's set";
}

// A change to another display mode tells the application at once that the
// set is about to change, then, at the batch's end, the new mode's set: M/B
// lists its B image and its time line whatever their state, linked. The
// exam-mode question is the image exam mode's answer.
TEST_F(ImagingRoot, AModeChangeWarnsAtOnceAndAnnouncesTheLinkedPairAtTheBatchEnd) {
  AppHeard app;
  PressModeKey(53270);  // "B&M"
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0x2001);
  // The new mode puts its format up while it changes: the set is announced
  // as changed (2892), not as the completed mode alone (2895).
  EXPECT_EQ(app.heard, (std::vector<int32_t>{APP_IMG_ABOUT_TO_CHANGE, APP_IMG_SET_CHANGED}));
  EXPECT_EQ(app.setCount, 2);
  const auto* set = reinterpret_cast<const HAppImgSet*>(Mail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
  EXPECT_EQ(set->layout, 5 + root->GetDispModeContext()->GetMbDispFormat());
  ASSERT_EQ(set->count, 2);
  EXPECT_EQ(set->items[0]->type, APP_IMG_REC_B);
  EXPECT_EQ(set->items[1]->type, APP_IMG_REC_TIME_LINE);
  EXPECT_EQ(set->items[4], set->items[0]) << "the pair is one link group";
  EXPECT_EQ(set->items[5], set->items[1]);
  EXPECT_EQ(set->items[6], nullptr);
  const auto* shown =
      reinterpret_cast<const HAppShownImages*>(Mail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SHOWN_IMAGES, 0, 0));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->count, 2);
  EXPECT_EQ(shown->ids[0], set->items[0]->imageId);
  EXPECT_EQ(shown->ids[1], set->items[1]->imageId);
  EXPECT_EQ(Mail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_EXAM_MODE, 0, 0), Mail(3830, 25054, 9, 0));
}

// The Update key hands the scan of PW+B to the spectrum: the B picture stands
// still on its own while the system is live. When that change completes its
// record is told again as frozen; a freeze afterwards lists only what the
// freeze itself stopped, and the thaw of the B side lets the picture scan.
TEST_F(ImagingRoot, APictureItsModeHoldsStillIsRefreshedAfterTheLiveChangeAndNotListedByTheFreeze) {
  constexpr int32_t kPw = 53279, kUpdate = 53251;
  HDispModeRes* res = root->GetDispModeContext()->GetRes();
  HModeImage* b = res->GetBImg(0);
  HModeImage* pw = res->GetPwImg();
  PressModeKey(kPw);
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0x4008);
  EXPECT_FALSE(b->IsFrozen());
  AppHeard app;
  PressKey(kUpdate);
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0x4004);
  EXPECT_TRUE(b->IsFrozen());
  EXPECT_FALSE(b->IsLive());
  EXPECT_EQ(app.refreshed, (std::vector<std::array<int32_t, 3>>{{b->GetObjectId(), 0, 1}}));
  EXPECT_EQ(std::count(app.heard.begin(), app.heard.end(), APP_IMG_FROZEN_IMAGES), 0)
      << "the system did not freeze";

  app.heard.clear();
  app.refreshed.clear();
  PressFreezeKey();
  ASSERT_EQ(std::count(app.heard.begin(), app.heard.end(), APP_IMG_FROZEN_IMAGES), 1);
  EXPECT_EQ(app.frozenIds, std::vector<int32_t>{pw->GetObjectId()}) << "the picture stood still before";
  EXPECT_TRUE(app.refreshed.empty()) << "only a live change refreshes";
  PressFreezeKey();
  PressKey(kUpdate);
  ASSERT_EQ(Mail(HDispModeContext::kObjectId, 25048, 0, 0), 0x4008);
  EXPECT_TRUE(b->IsLive());
  EXPECT_FALSE(b->IsFrozen()) << "the B side scans again";
}

}  // namespace
