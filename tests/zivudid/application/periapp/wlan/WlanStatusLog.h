#pragma once
// Collects the codes of the WLAN manager's state mails, and the parts of a
// case over a manager: the application queue its workers post into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/AppMailQueue.h"

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"

class StatusLog : public HObject {
 public:
  StatusLog() { SubscribeMail(WLAN_STATUS_MAIL, ANY_SENDER); }
  ~StatusLog() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& record) override {
    if (record.mailId == WLAN_STATUS_MAIL) codes.push_back(static_cast<int32_t>(record.data));
  }
  std::vector<int32_t> codes;
};

// A manager over the service given, with no event log, short waits and the
// default key "k3y-8ch!", its interfaces and networks read.
class WlanManagerParts {
 protected:
  void Make(std::unique_ptr<HWlanService> service) {
    manager = std::make_unique<HWlanManager>(
        std::move(service),
        std::make_unique<HWlanLogWatcher>(nullptr, [](const char*) { return std::unique_ptr<HEventLog>(); }));
    manager->SetDefaultKey("k3y-8ch!");
    manager->SetWaitLimits(100, 100, 100);
    EXPECT_EQ(manager->EnumInterfaces(), 0u);
    EXPECT_EQ(manager->RefreshNetworkList(0, nullptr, 8), 0);
  }
  ~WlanManagerParts() {
    if (!manager) return;
    manager->JoinWorkers();
    manager.reset();
  }
  // Publishes each queued WLAN event as the loop does, until the state
  // mail `code` went out; false when the events ran dry first.
  bool PumpUntil(int32_t code) {
    for (int32_t i = 0; i < 64; ++i) {
      if (std::count(log.codes.begin(), log.codes.end(), code) > 0) return true;
      HMessage m;
      if (!queue.Next(MAIL_WLAN_STATE, m, 500)) return false;
      sender.PublishMail(m.mailId, m.param, m.data);
    }
    return false;
  }
  AppMailQueue queue;
  StatusLog log;
  HObject sender;
  std::unique_ptr<HWlanManager> manager;
};
