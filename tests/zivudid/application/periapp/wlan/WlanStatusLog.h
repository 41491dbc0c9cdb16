#pragma once
// Collects the codes of the WLAN manager's state mails.
#include <cstdint>
#include <vector>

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
