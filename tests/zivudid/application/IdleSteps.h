#pragma once
// Steps played on the program's idle turns, in whichever loop runs: each
// waits until what it acts on is shown, acts, and hands over to the next.
// After a failure nothing further runs and the watched dialogs that still
// run are cancelled, in the order given, so that no test stays inside a
// modal loop.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class IdleSteps : public HObject {
 public:
  using Step = std::function<bool()>;  // false: not yet
  IdleSteps(HObject* parent, std::vector<Step> steps, std::vector<int32_t> dialogs = {})
      : HObject(parent, HObject::AutoId{}), m_steps(steps.begin(), steps.end()), m_dialogs(std::move(dialogs)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~IdleSteps() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    // A step that runs a dialog sees the idle turns of that dialog's loop:
    // they are the next steps' (or another player's), never its own again.
    if (r.mailId != LOOP_MAIL_IDLE || m_steps.empty() || m_running) return;
    if (::testing::Test::HasFailure()) {
      m_steps.clear();
      for (int32_t id : m_dialogs)
        if (auto* d = dynamic_cast<HBaseDialog*>(FindObjectById(id)); d && d->IsRunning()) d->OnCancel();
      return;
    }
    Step step = m_steps.front();
    m_running = true;
    const bool done = step();
    m_running = false;
    if (done) m_steps.pop_front();
  }
  bool Done() const { return m_steps.empty(); }

 private:
  std::deque<Step> m_steps;
  std::vector<int32_t> m_dialogs;
  bool m_running = false;
};
