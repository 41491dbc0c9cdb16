// Cines recorded while scanning, through the save controller: what ends a
// recording and keeps it, what drops it, how long it is and what the help
// bar says, against a recorder that logs what it is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"

namespace {

// Nothing is recorded: each call leaves one line in the log, so the tests can check both what the
// controller ordered and in which order. Save answers with the result the test put in beforehand,
// a success unless changed.
class Recorder : public HLiveCineRecorder {
 public:
  void Start(bool prospective, int32_t ms, int32_t loops, int32_t ecg, const std::string& folder) override {
    log.push_back(std::string(prospective ? "start future" : "start last") + " ms=" + std::to_string(ms) +
                  " loops=" + std::to_string(loops) + " ecg=" + std::to_string(ecg) + " in " + folder);
  }
  void End() override { log.push_back("end"); }
  void Cancel(bool prospective) override { log.push_back(prospective ? "cancel future" : "cancel last"); }
  HLiveCineSaveResult Save(const std::string& path) override {
    log.push_back("save " + path);
    return result;
  }
  std::vector<std::string> log;
  HLiveCineSaveResult result{true};
};

// Answers one mail with a value (and fills a record of four values).
class Answerer : public HObject {
 public:
  Answerer(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != m_mail) return;
    if (record && r.data) std::copy(record->begin(), record->end(), reinterpret_cast<int32_t*>(r.data));
    r.result = answer;
  }
  intptr_t answer = 0;
  std::unique_ptr<std::array<int32_t, 4>> record;

 private:
  int32_t m_mail;
};

class Watch : public HObject {
 public:
  Watch() : HObject(nullptr, 17) { SubscribeMail(HAsyncCineSaveCtrl::kSaveDone, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == HAsyncCineSaveCtrl::kSaveDone) outcomes.push_back(static_cast<int32_t>(r.data));
    // The text is copied, so the checks do not depend on how long the sender keeps its buffer. A
    // later text replaces an earlier one.
    if (r.mailId == 16406 && r.data) help = reinterpret_cast<const char*>(r.data);
  }
  std::vector<int32_t> outcomes;
  std::string help;
};

// ctrl is declared last so that it is destroyed first, while the recorder and the memory it was
// given still exist.
class CineLiveSave : public ::testing::Test {
 protected:
  CineLiveSave() { Restart(); }
  void Restart() {
    // The old controller goes before the new one is built; otherwise two would live at once under
    // the same object id.
    ctrl.reset();
    ctrl = std::make_unique<HAsyncCineSaveCtrl>(nullptr, nullptr, memory);
    ctrl->SetLiveRecorder(&recorder);
    // Clearing comes after the change of controllers, so nothing the old one reported on its way
    // out counts. The recorder's result, the answers and the last help text are not reset.
    recorder.log.clear();
    watch.outcomes.clear();
  }
  intptr_t Send(int32_t mail, intptr_t data = 0) { return sender.SendMail(HAsyncCineSaveCtrl::kObjectId, mail, 0, data); }
  // The path travels as a pointer in the mail's data; a string literal outlives any use the
  // controller makes of it.
  intptr_t Request(int32_t mail) { return Send(mail, reinterpret_cast<intptr_t>("D:\\Exam\\LIVE.MFR")); }
  std::string State() const { return ctrl->StateName(); }

  UltraImgSysChiefCtrl chief{nullptr};
  // These answer for the display code, the stored lengths and the ECG switch, each with 0 until a
  // test sets it.
  Answerer context{3803, 25048}, presets{272, 23646}, ecgSwitch{3669, 24441};
  Watch watch;
  HObject sender{nullptr, HObject::AutoId{}};
  Recorder recorder;
  HBCCineMemory memory;
  std::unique_ptr<HAsyncCineSaveCtrl> ctrl;
};

TEST_F(CineLiveSave, EventsEndKeepOrDropARecording) {
  enum Outcome { kKept, kDropped, kGoesOn };
  struct Case {
    const char* what;
    int32_t request;
    int32_t mail;
    intptr_t data;
    Outcome outcome;
    intptr_t answer;
  };
  using C = HAsyncCineSaveCtrl;
  // The same event can end differently by direction: a parameter batch keeps a prospective cine
  // but drops a retrospective one. The last column is the controller's answer to the mail; it is
  // not compared for the mode mails, which are published.
  const Case cases[] = {
      {"prospective: the key again", C::kSaveFutureCine, C::kSaveFutureCine, 0, kKept, 0},
      {"prospective: a parameter batch", C::kSaveFutureCine, C::kScanStopped, 0, kKept, 0},
      {"prospective: switching off", C::kSaveFutureCine, POWER_MAIL_OFF, 0, kKept, 1},
      {"prospective: entering standby", C::kSaveFutureCine, C::kStandbyQuery, 1, kKept, 0},
      {"prospective: a standby query", C::kSaveFutureCine, C::kStandbyQuery, 0, kGoesOn, 1},
      {"prospective: Doppler range settled", C::kSaveFutureCine, C::kDopplerRange, 0, kKept, 0},
      {"prospective: Doppler range updating", C::kSaveFutureCine, C::kDopplerRange, 1, kDropped, 0},
      {"prospective: Doppler range idle", C::kSaveFutureCine, C::kDopplerRange, 2, kGoesOn, 0},
      {"prospective: image inactive", C::kSaveFutureCine, C::kImageInactive, 0, kDropped, 0},
      {"prospective: mode changing", C::kSaveFutureCine, C::kModeChanging, 0, kDropped, 0},
      {"retrospective: mode changed", C::kSaveLastCine, C::kModeChanged, 0, kDropped, 0},
      {"retrospective: a parameter batch", C::kSaveLastCine, C::kScanStopped, 0, kDropped, 0},
      {"retrospective: entering standby", C::kSaveLastCine, C::kStandbyQuery, 1, kDropped, 1},
      {"retrospective: switching off", C::kSaveLastCine, POWER_MAIL_OFF, 0, kGoesOn, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const bool prospective = c.request == C::kSaveFutureCine;
    ASSERT_EQ(Request(c.request), 2);
    ASSERT_EQ(State(), prospective ? "HRealtimeCineFutureSaving" : "HRealtimeCineLastSaving");
    // Mode changes come from the display modes only.
    const bool fromContext = c.mail == C::kModeChanging || c.mail == C::kModeChanged;
    if (fromContext) {
      context.PublishMail(c.mail, 0, c.data);
    } else {
      // When the key is pressed again its mail carries no path, data being 0, yet the file must go
      // to the path of the first request.
      EXPECT_EQ(Send(c.mail, c.data), c.answer);
    }
    switch (c.outcome) {
      case kKept:
        EXPECT_EQ(State(), "HCineSaveIdling");
        EXPECT_EQ(recorder.log.back(), "save D:\\Exam\\LIVE.MFR");
        // Recording must end before the file is written: the log reads start, end, save.
        EXPECT_EQ(recorder.log.at(1), "end");
        EXPECT_EQ(watch.outcomes, std::vector<int32_t>{1});
        EXPECT_EQ(watch.help, "Cine Save Succeed!");
        break;
      case kDropped:
        // Dropping takes two stages. The failure and the help text are out at once, but the
        // controller stays in its cancelling state, answering 1 to a switch-off, until the
        // recorder reports.
        EXPECT_EQ(State(), prospective ? "HRealtimeCineFutureCancelling" : "HRealtimeCineLastCancelling");
        EXPECT_EQ(recorder.log.back(), prospective ? "cancel future" : "cancel last");
        EXPECT_EQ(watch.outcomes, std::vector<int32_t>{0});
        EXPECT_EQ(watch.help, prospective ? "Prospective Cine Saving is cancelled!"
                                          : "Retrospective Cine Saving is cancelled!");
        EXPECT_EQ(Send(POWER_MAIL_OFF), 1) << "still busy";
        Send(MAIL_SAVE_STATUS);
        EXPECT_EQ(State(), "HCineSaveIdling") << "the recorder's report ends it";
        break;
      case kGoesOn:
        EXPECT_NE(State(), "HCineSaveIdling");
        EXPECT_TRUE(watch.outcomes.empty());
        break;
    }
  }
}

TEST_F(CineLiveSave, LengthsChannelAndHelpText) {
  struct Case {
    const char* what;
    bool stored;
    bool ecgOn;
    int32_t request;
    int32_t displayCode;
    const char* start;
    const char* help;
  };
  using C = HAsyncCineSaveCtrl;
  // Without stored lengths the ECG switch changes nothing: the second case gets 60 s with ECG on.
  // With them, seconds become milliseconds, so 12 gives ms=12000, or with ECG on the loop count is
  // passed and ms is 0.
  const Case cases[] = {
      {"nothing stored: 5 s back", false, false, C::kSaveLastCine, 0x1101, "start last ms=5000 loops=0 ecg=-1",
       "Retrospective Cine Saving, 5s"},
      {"nothing stored: a minute ahead", false, true, C::kSaveFutureCine, 0x2002, "start future ms=60000 loops=0 ecg=0",
       "Prospective Cine Saving, 60s"},
      {"stored seconds", true, false, C::kSaveFutureCine, 0x2006, "start future ms=12000 loops=0 ecg=1",
       "Prospective Cine Saving, 12s"},
      {"stored ECG loops", true, true, C::kSaveLastCine, 0x4007, "start last ms=0 loops=3 ecg=3",
       "Retrospective Cine Saving, 3 ECG Loops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    presets.answer = c.stored ? 1 : 0;
    // The record is offered even when the answer is 0, so the first case also shows that its
    // values are ignored then: 5000 ms, not 7000 or 12000. Its four numbers differ, so a value
    // read from the wrong place shows.
    presets.record = std::make_unique<std::array<int32_t, 4>>(std::array<int32_t, 4>{7, 12, 3, 5});
    ecgSwitch.answer = c.ecgOn ? 1 : 0;
    // All answers are set after the controller was built, so it has to ask for them at the request
    // and not keep values from its construction.
    context.answer = c.displayCode;
    ASSERT_EQ(Request(c.request), 2);
    ASSERT_FALSE(recorder.log.empty());
    EXPECT_EQ(recorder.log[0], std::string(c.start) + " in D:\\Exam\\");
    EXPECT_EQ(watch.help, c.help);
  }
}

TEST_F(CineLiveSave, AFailedFileSaysWhyAndPublishesFailure) {
  struct Case {
    HLiveCineSaveResult result;
    const char* help;
  };
  HLiveCineSaveResult noData, part;
  noData.noData = true;
  part.partFailed = true;
  for (const Case& c : {Case{noData, "No Cine data to be saved!"}, Case{part, "Buffer Error!"}}) {
    Restart();
    recorder.result = c.result;
    ASSERT_EQ(Request(HAsyncCineSaveCtrl::kSaveLastCine), 2);
    for (int32_t value : {40, 100}) sender.SendMail(HAsyncCineSaveCtrl::kObjectId, 2371, 3, value);
    sender.SendMail(HAsyncCineSaveCtrl::kObjectId, 2371, 0, 0);
    // The state is read only after the last report, the one with parameter 0. A failed file still
    // brings the controller back to idle, with a single 0 published.
    EXPECT_EQ(State(), "HCineSaveIdling");
    EXPECT_EQ(watch.help, c.help);
    EXPECT_EQ(watch.outcomes, std::vector<int32_t>{0});
  }
}

}  // namespace
