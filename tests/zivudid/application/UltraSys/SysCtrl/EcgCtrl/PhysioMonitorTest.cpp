// The physiological-module monitor: plug-in and removal told on the help
// bar for 500 ticks, published and reflected in the physio items; notices
// held while the image is frozen and replayed when it runs (a removal wins);
// the module's records, announced by mail 539, become imaging changes and
// go back to the module.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HStateMails.h"
#include "src/kernel/KernelFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HPhysioFuncMonitor.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"

namespace {

using P = HPhysioFuncMonitor;

void PublishRecords() {
  HObject sender;
  sender.PublishMail(HEcgComBuffer::kRecordMail, 0, 0);
}

class Frames : public HEcgModuleLink {
 public:
  bool Transmit(const uint8_t* bytes, size_t count) override {
    sent.emplace_back(bytes, bytes + count);
    return true;
  }
  std::vector<std::vector<uint8_t>> sent;
};

class ChangeLog : public HChangeObserver {
 public:
  void OnChange(const HChangeSet* changes) override {
    for (const auto& [id, c] : *changes)
      if (c.GetObjectId() == P::kObjectId) seen.push_back(std::to_string(c.GetMessageId()) + "=" + std::to_string(c.GetData()));
  }
  std::vector<std::string> seen;
};

class PhysioMonitor : public KernelTest {
 protected:
  PhysioMonitor() {
    board.SetRegister(HEcgCtrl::kStatusRegister, 1);
    HEcgCtrl::GetInstance().SetLink(&module);
    HEcgComBuffer::GetInstance().Reset();
    HEcgComBuffer::GetInstance().SetAnnouncer(&PublishRecords);
    imaging.onMail = [this](HMessage& r) {
      if (r.mailId == 24973) r.result = frozen ? 1 : 0;
    };
    help.onMail = [this](HMessage& r) {
      if (r.mailId == RES_MAIL_APPLY) shown = reinterpret_cast<const char*>(r.data);
      if (r.mailId == RES_MAIL_RELEASE) shown.clear();
    };
    items.onMail = [this](HMessage& r) {
      if (r.mailId == 16419) masks.push_back(std::to_string(r.data) + (r.param ? " off" : " on"));
    };
    for (int32_t mail : {P::kPresentMail, P::kErrorMail}) published.SubscribeMail(mail, ANY_SENDER);
    published.onMail = [this](HMessage& r) { notices.push_back(std::to_string(r.mailId) + ":" + std::to_string(r.data)); };
    chief->AddObserver(&changes);
    monitor = std::make_unique<HPhysioFuncMonitor>(nullptr);
  }
  ~PhysioMonitor() override {
    monitor.reset();
    chief->RemoveObserver(&changes);
    HEcgComBuffer::GetInstance().SetAnnouncer(nullptr);
    HEcgCtrl::GetInstance().SetLink(nullptr);
    board.SetRegister(HEcgCtrl::kStatusRegister, 1);
  }
  void Mail(int32_t mail, intptr_t data) {
    HMessage m(nullptr, P::kObjectId, mail, 0, data);
    monitor->OnMail(m);
  }
  void Freeze(bool on) {
    frozen = on;
    display.PublishMail(FREEZE_MAIL_ANNOUNCE, 0, on ? 1 : 0);
  }
  void Clear() {
    masks.clear();
    notices.clear();
    changes.seen.clear();
  }

  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  Frames module;
  std::unique_ptr<UltraImgSysChiefCtrl> chief = std::make_unique<UltraImgSysChiefCtrl>(nullptr);
  Recorder imaging{nullptr, 3761, "imaging", &log}, help{nullptr, 17, "help", &log}, items{nullptr, 9, "items", &log},
      display{nullptr, 3803, "display", &log}, published{nullptr, 0, "published", &log};
  ChangeLog changes;
  std::unique_ptr<HPhysioFuncMonitor> monitor;
  bool frozen = false;
  std::string shown;
  std::vector<std::string> masks, notices;
};

TEST_F(PhysioMonitor, APlugInIsToldForFiveSecondsAndARemovalTheSame) {
  EXPECT_FALSE(monitor->IsPresent()) << "the board's bit says none";
  EXPECT_EQ(masks, (std::vector<std::string>{"53700 off"}));
  Clear();
  Mail(P::kPlugMail, 1);
  EXPECT_TRUE(monitor->IsPresent());
  EXPECT_EQ(shown, "ECG Module is plugged-in");
  EXPECT_EQ(notices, (std::vector<std::string>{"2053:1"}));
  EXPECT_EQ(masks, (std::vector<std::string>{"53700 on", "53698 on"}));
  HMessage asked(nullptr, P::kObjectId, P::kPresentMail, 0, 0);
  monitor->OnMail(asked);
  EXPECT_EQ(asked.result, 1);
  Mail(2, 499);
  EXPECT_EQ(shown, "ECG Module is plugged-in");
  Mail(2, 1);
  EXPECT_EQ(shown, "") << "500 ticks";
  EXPECT_FALSE(monitor->IsTicking());

  Clear();
  Mail(P::kPlugMail, 0x100);  // only the low byte counts: removed
  EXPECT_FALSE(monitor->IsPresent());
  EXPECT_EQ(shown, "ECG Module is removed or it is broken down");
  EXPECT_EQ(notices, (std::vector<std::string>{"1993:1"}));
  EXPECT_EQ(masks, (std::vector<std::string>{"53700 off", "53698 off"}));
  Clear();
  Mail(P::kPlugMail, 0);
  EXPECT_TRUE(notices.empty()) << "removed twice";
}

TEST_F(PhysioMonitor, NoticesWaitWhileFrozenAndARemovalWins) {
  Freeze(true);
  Clear();
  Mail(P::kPlugMail, 1);
  EXPECT_TRUE(monitor->IsPresent());
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(shown, "");
  Freeze(false);
  EXPECT_EQ(notices, (std::vector<std::string>{"2053:1"}));
  EXPECT_EQ(shown, "ECG Module is plugged-in");
  EXPECT_EQ(masks.back(), "53698 on");

  Freeze(true);
  Clear();
  HEcgComBuffer::GetInstance().OnPacket(EcgFrame::Make(0, 1, std::vector<uint8_t>{0, 20, 0}.data(), 3));
  Mail(P::kPlugMail, 0);
  Mail(P::kPlugMail, 1);
  Mail(P::kPlugMail, 0);
  EXPECT_TRUE(notices.empty());
  Freeze(false);
  EXPECT_EQ(notices, (std::vector<std::string>{"1993:1"})) << "only the removal";
  EXPECT_EQ(masks.back(), "53698 off");
}

TEST_F(PhysioMonitor, ChannelValuesBecomeChangesAndGoBackToTheModule) {
  board.SetRegister(HEcgCtrl::kStatusRegister, 0);
  const uint8_t value[] = {1, 0x48, 0x00};  // channel 1, 72
  HEcgComBuffer::GetInstance().OnPacket(EcgFrame::Make(0, 1, value, 3));
  EXPECT_TRUE(monitor->IsPresent()) << "the first packet says the module is there";
  EXPECT_EQ(monitor->LastValue(), 72);
  EXPECT_EQ(changes.seen, (std::vector<std::string>{"1992=1", "1994=72"}));
  ASSERT_FALSE(module.sent.empty());
  std::vector<uint8_t> back{0xCC, 0x02, 1, 3, 0, 1, 0x48, 0x00, 0};
  back.back() = EcgFrame::Checksum(back.data() + 1, back.size() - 2);
  EXPECT_EQ(module.sent.back(), back);
  HMessage asked(nullptr, P::kObjectId, P::kLastValueMail, 0, 0);
  monitor->OnMail(asked);
  EXPECT_EQ(asked.result, 72);

  // Frozen, the value waits; running again, it is recorded.
  Freeze(true);
  Clear();
  const uint8_t next[] = {1, 0x10, 0x01};
  HEcgComBuffer::GetInstance().OnPacket(EcgFrame::Make(0, 1, next, 3));
  EXPECT_TRUE(changes.seen.empty());
  chief->BeginChange();
  Freeze(false);
  chief->EndChange();
  EXPECT_EQ(changes.seen, (std::vector<std::string>{"1994=144"}));
}

}  // namespace
