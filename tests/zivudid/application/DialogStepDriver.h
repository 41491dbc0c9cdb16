#pragma once
// Runs a test step inside the modal loop of the next dialog that shows: at
// the first idle pass after it was shown. A step that fails cancels the
// watched dialogs that still run, so that the test never stays inside a
// modal loop.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class DialogStepDriver : public HObject {
 public:
  DialogStepDriver(HObject* parent, std::initializer_list<int32_t> dialogs)
      : HObject(parent, HObject::AutoId{}), m_dialogs(dialogs) {
    for (int32_t mail : kMails) SubscribeMail(mail, ANY_SENDER);
  }
  ~DialogStepDriver() override {
    for (int32_t mail : kMails) UnsubscribeMail(mail, ANY_SENDER);
  }
  void OnNextDialog(std::function<void()> step) { m_step = std::move(step); }
  void OnMail(HMessage& mail) override {
    if (mail.mailId == DLG_MAIL_SHOWN) {
      m_shown = m_step != nullptr;
      return;
    }
    if (!m_shown) return;
    std::function<void()> step = std::move(m_step);
    m_step = nullptr;
    m_shown = false;
    ran = true;
    step();
    if (::testing::Test::HasFailure())
      for (int32_t id : m_dialogs)
        if (auto* dialog = dynamic_cast<HBaseDialog*>(FindObjectById(id)); dialog && dialog->IsRunning())
          dialog->OnCancel();
  }
  bool ran = false;

 private:
  static constexpr int32_t kMails[] = {DLG_MAIL_SHOWN, LOOP_MAIL_IDLE, LOOP_MAIL_IDLE_TICKS, LOOP_MAIL_LONG_IDLE};
  std::vector<int32_t> m_dialogs;
  std::function<void()> m_step;
  bool m_shown = false;
};
