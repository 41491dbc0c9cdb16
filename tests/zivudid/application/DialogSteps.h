#pragma once
// Steps run inside the modal loops of the patient dialogs, shared by the
// whole-program cases that drive them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "src/kernel/HLoopMails.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HImgReviewDialog.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

// Steps run inside the modal loops of the patient dialogs, one per idle
// pass, each once the dialog it names runs and what it waits for is there.
class DialogSteps : public HObject {
 public:
  struct Step {
    int32_t dialog;
    std::function<void()> act;
    std::function<bool()> ready = [] { return true; };
  };
  DialogSteps(HObject* parent, std::vector<Step> steps) : HObject(parent, HObject::AutoId{}), m_steps(std::move(steps)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~DialogSteps() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId != LOOP_MAIL_IDLE || Done()) return;
    auto* d = dynamic_cast<HBaseDialog*>(FindObjectById(m_steps[m_next].dialog));
    if (!d || !d->IsRunning()) return;
    // The deadline is a safety net only: a step whose wait is not met by
    // then runs anyway, and fails, instead of holding the loop for ever.
    if (m_waitingSince == std::chrono::steady_clock::time_point()) m_waitingSince = std::chrono::steady_clock::now();
    const bool late = std::chrono::steady_clock::now() - m_waitingSince > std::chrono::seconds(20);
    if (!m_steps[m_next].ready() && !late) return;
    EXPECT_FALSE(late) << "step " << m_next << " waited in vain";
    m_waitingSince = {};
    m_steps[m_next++].act();
    // A failed step leaves no loop running.
    if (::testing::Test::HasFailure()) {
      for (int32_t id : {HSendToDialog::kObjectId, HImgReviewDialog::kObjectId, HAmbreloDialog::kObjectId})
        CancelIfRunning(id);
      for (const Step& step : m_steps) CancelIfRunning(step.dialog);
    }
  }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  static void CancelIfRunning(int32_t id) {
    if (auto* open = dynamic_cast<HBaseDialog*>(FindObjectById(id)); open && open->IsRunning()) open->OnCancel();
  }
  std::vector<Step> m_steps;
  size_t m_next = 0;
  std::chrono::steady_clock::time_point m_waitingSince;
};

