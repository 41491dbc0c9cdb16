// The machine between its parts: a connected probe handed to the imaging
// side and the probe kind's screen after it, notifications from below, and
// the application side's start (exam from the start arguments, first screen).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/UltraSys/HProbeLink.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"

namespace {

// Stands in for the image part: answers the probe mail with a set value and
// a notification with its data plus one.
class ImageStandIn : public HMachinePart {
 public:
  explicit ImageStandIn(HObject* machine) : HMachinePart(machine, HObject::AutoId{}) { last = this; }
  void OnMail(HMessage& r) override {
    if (r.mailId != IMAGE_MAIL_PROBE_CONNECTED) return;
    probeMails.push_back(r.data);
    r.result = answer;
  }
  void OnMachineNotify(HChildMessage& r) override {
    notices.push_back(r.mailId);
    r.result = r.data + 1;
  }
  static HMachinePart* Make(HObject* machine) { return new ImageStandIn(machine); }

  static inline ImageStandIn* last = nullptr;
  static inline intptr_t answer = 0;
  std::vector<intptr_t> probeMails;
  std::vector<int32_t> notices;
};

// The top of the tree: notes the notifications that rise past the machine.
class Root : public HObject {
 public:
  Root() : HObject(nullptr, 7001) {}
  void OnChildNotify(HChildMessage& r) override { notices.push_back(r.mailId); }
  std::vector<int32_t> notices;
};

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() { ResetObjectIds(); }
  ~MachineTest() override { ResetObjectIds(); }
};

TEST_F(MachineTest, AConnectedProbeReachesTheImagingSideThenItsKindsScreen) {
  struct Case {
    intptr_t data, kind, imagingAnswer;
    int32_t receiver, mail;  // the follow-up mail; 0: none
  } cases[] = {
      {0, 3, 1, 0, 0},       {1, 1, 1, 2141, 3437}, {1, 2, 1, 2141, 3438}, {1, 3, 1, 2900, 3936},
      {1, 4, 1, 3057, 3777}, {1, 3, 0, 0, 0},       {1, 9, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "data " << c.data << " kind " << c.kind << " answer " << c.imagingAnswer);
    Root root;
    auto* kinds = new Stub(&root, PROBE_KIND_SERVER_ID, PROBE_KIND_MAIL, c.kind);
    std::vector<Stub*> screens;
    for (int32_t id : {2141, 2900, 3057}) screens.push_back(new Stub(&root, id, 0, 0));
    ImageStandIn::answer = c.imagingAnswer;
    auto* machine = new HMachine(&root, &ImageStandIn::Make);
    HObject probeSide;
    probeSide.PublishMail(MACHINE_MAIL_PROBE_CONNECTED, 0, c.data);

    EXPECT_EQ(ImageStandIn::last->probeMails, std::vector<intptr_t>{c.data});
    ASSERT_EQ(kinds->mails.size(), c.data ? 1u : 0u);
    if (c.data) {
      EXPECT_EQ(kinds->mails[0].param, PROBE_KIND_PARAM);
    }
    int32_t followUps = 0;
    for (Stub* s : screens)
      for (const Stub::Got& g : s->mails) {
        ++followUps;
        EXPECT_EQ(s->GetObjectId(), c.receiver);
        EXPECT_EQ(g.mail, c.mail);
      }
    EXPECT_EQ(followUps, c.receiver ? 1 : 0);

    // A mail another subscriber already took is left alone.
    HMessage taken(&probeSide, 0, MACHINE_MAIL_PROBE_CONNECTED, 0, 1, 1);
    machine->OnMail(taken);
    EXPECT_EQ(ImageStandIn::last->probeMails.size(), 1u);
    delete machine;
  }
}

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
  explicit RecordKeeper(HObject* parent) : HObject(parent, PATIENT_APP_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != PATIENT_MAIL_CURRENT_RECORD) return;
    params.push_back(r.param);
    if (r.param == PATIENT_RECORD_WRITE) written = *reinterpret_cast<HPatientRecord*>(r.data);
  }
  std::vector<uint16_t> params;
  HPatientRecord written;
};

std::vector<int32_t> QueuedUiItems() {
  std::vector<int32_t> items;
  HStandardUi ui;
  while (PopUiInput(ui)) items.push_back(ui.itemId);
  return items;
}

class ApplicationStartTest : public AppFixture {
 protected:
  ~ApplicationStartTest() override {
    ResetStartArguments();
    HProbeLink::GetInstance().SetLinkType(0);
  }
};

TEST_F(ApplicationStartTest, StartArgumentsOpenAnExamForALoggedInUserBeforeTheFirstScreen) {
  struct Case {
    const char* line;
    intptr_t user;  // the login manager's answer
    int32_t link;
    const char* patientId;  // nullptr: no exam opened; "": a generated ID
    const char* name;
    int32_t sex, age;
    int32_t firstScreen;  // 0: none
  } cases[] = {
      {"P Q 123456 N 1 2", 1, 4, "123456", "N", 1, 2, FIRST_SCREEN_USB_ITEM},
      {"P Q 0 N", 1, 0, "", "N", 0, 0, FIRST_SCREEN_OTHER_ITEM},
      {"P Q 123 N", 0, 0, nullptr, nullptr, 0, 0, 0},
      {"", 1, 4, nullptr, nullptr, 0, 0, FIRST_SCREEN_USB_ITEM},
      {"P Q 77", 1, 0, nullptr, nullptr, 0, 0, FIRST_SCREEN_OTHER_ITEM},
  };
  QueuedUiItems();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetStartArguments();
    ParseStartArguments(c.line);
    HProbeLink::GetInstance().SetLinkType(c.link);
    delete FindObjectById(LOGIN_MANAGER_ID);
    delete FindObjectById(PATIENT_APP_ID);
    auto* login = new Stub(app, LOGIN_MANAGER_ID, LOGIN_MAIL_CURRENT_USER, c.user);
    auto* keeper = new RecordKeeper(app);
    HPatientRecord before;
    HPatientManager::Instance()->GetCurrentRecord(before);

    app->GetMachine()->Start();

    EXPECT_EQ(login->mails.size(), *StartArgumentText(4) ? 1u : 0u);
    HPatientRecord now;
    HPatientManager::Instance()->GetCurrentRecord(now);
    if (!c.patientId) {
      EXPECT_EQ(now.basic->TAG_PatientID, before.basic->TAG_PatientID);
      EXPECT_TRUE(keeper->params.empty());
    } else {
      if (*c.patientId)
        EXPECT_EQ(now.basic->TAG_PatientID, c.patientId);
      else
        EXPECT_FALSE(now.basic->TAG_PatientID.empty() || now.basic->TAG_PatientID == "0");
      EXPECT_EQ(keeper->params, (std::vector<uint16_t>{PATIENT_RECORD_READ, PATIENT_RECORD_WRITE}));
      EXPECT_EQ(keeper->written.basic->TAG_PatientsLastName, c.name);
      EXPECT_EQ(keeper->written.basic->TAG_PatientsSex, c.sex);
      EXPECT_EQ(keeper->written.study->TAG_PatientsAgeValue, c.age);
      EXPECT_EQ(keeper->written.study->TAG_PatientsAgeUnit, 21003);
    }
    EXPECT_EQ(QueuedUiItems(), c.firstScreen ? std::vector<int32_t>{c.firstScreen} : std::vector<int32_t>{});
  }
}

}  // namespace
