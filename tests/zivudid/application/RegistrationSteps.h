#pragma once
// Acts in the registration dialog's own loop once it runs: one step per
// pass of the loop, so that what a step posted (a field's notices) has
// been handled before the next.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"

class InDialog : public HObject {
 public:
  using Step = std::function<void(HPatientInfoInputDialog*)>;
  InDialog(HObject* parent, std::vector<Step> steps) : HObject(parent, HObject::AutoId{}), m_steps(std::move(steps)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~InDialog() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    auto* d = dynamic_cast<HPatientInfoInputDialog*>(FindObjectById(HPatientInfoInputDialog::kObjectId));
    if (r.mailId != LOOP_MAIL_IDLE || !d || !d->IsRunning() || Done()) return;
    m_steps[m_next++](d);
  }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  std::vector<Step> m_steps;
  size_t m_next = 0;
};

// A dog of the given ID dated by its LMP on the OB page: the method chosen
// from its list, then the date set through the calendar.
inline std::vector<InDialog::Step> DogWithLmpSteps(const char* animalId, int32_t packedLmp) {
  auto obPage = [](HPatientInfoInputDialog* d) {
    auto* ob = dynamic_cast<HExamInfoPageOB*>(d->GetPageCtrl()->GetCurrentPage());
    EXPECT_NE(ob, nullptr);
    return ob;
  };
  return {[animalId](HPatientInfoInputDialog* d) {
            d->GetForm().animalId->SetText(animalId);
            d->GetForm().species->SetCurSel(0);
            d->GetPageCtrl()->SetCurrentPageById(HExamInfoPageOB::kPageId);
          },
          [obPage](HPatientInfoInputDialog* d) {
            if (HExamInfoPageOB* ob = obPage(d)) {
              auto* method = ob->Control<HComboBox>(HExamInfoPageOB::kMethodId);
              method->SetCurSel(OB_KIND_LMP);
              method->NotifyParentAsync2(COMBO_MAIL_CHOSEN, OB_KIND_LMP);
            }
          },
          [obPage, packedLmp](HPatientInfoInputDialog* d) {
            if (HExamInfoPageOB* ob = obPage(d)) {
              auto* date = ob->Control<HDateEditCtrl>(HExamInfoPageOB::kDateId);
              date->SetDateValue(packedLmp);
              date->NotifyParentAsync(WN_TEXT_CHANGED, 0, 0);
            }
          }};
}
