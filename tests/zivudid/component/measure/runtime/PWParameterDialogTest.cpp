// "Auto Calc Parameter" of the spectrum pages: the dialog opens on the
// current exam mode's record, keeps peak velocity apart from every other
// result, and what OK and "Default" keep is what the automatic calculation
// then works out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnglishTexts.h"
#include "WidgetHarness.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"
#include "zivudid/component/measure/runtime/HPWParameterDlg.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HCheckBox.h"

namespace {

constexpr int32_t kPWExamMode = 12;
// Box ids of the results the cases use.
constexpr int32_t kPS = 32771, kED = 32770, kRI = 32777, kHR = 32781, kPV = HPWParameterDlg::kPeakVelocityId;
// Their items in the automatic calculation.
constexpr int32_t kPSItem = 100136, kRIItem = 100182, kPVItem = 112508;

struct ExamModeImage : HMeasImgInterface {
  int32_t GetExamModeId() override { return kPWExamMode; }
};

// The exam-mode server manager: keeps the records stored as presets.
class ExamModeStores : public HObject {
 public:
  ExamModeStores() : HObject(nullptr, 258) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == PW_MAIL_STORE_PRESET) {
      stored.push_back(*reinterpret_cast<const HPWAutoTraceParameterData*>(r.data));
      r.result = 1;
    }
  }
  std::vector<HPWAutoTraceParameterData> stored;
};

class PWParameterDialog : public WidgetHarness {
 protected:
  PWParameterDialog() {
    HMeasPoolDefEx::GetInstance()->Clear();
    ClearCurrentPWParameterRecords();
    // The holder owns the image it is given.
    GetMeasImgInterfaceHolder().Set(new ExamModeImage);
    // The record in force: PS, ED and HR.
    HPWAutoTraceParameterData record;
    record.examMode = kPWExamMode;
    record.PS = record.ED = record.HR = 1;
    record.TAMEAN = 7;
    HSetPWParameterService put(kPWExamMode, &record, false);
    put.Execute();
  }
  ~PWParameterDialog() override {
    GetMeasImgInterfaceHolder().Set(nullptr);
    ClearCurrentPWParameterRecords();
  }
  void ClickBox(HPWParameterDlg& d, int32_t id) {
    HCheckBox* box = d.Box(id);
    Click(box->GetX() + 10, box->GetY() + box->GetHeight() / 2);
  }
  void ClickButton(HPWParameterDlg& d, int32_t id) {
    auto* button = dynamic_cast<HGraphObject*>(d.FindChildById(id));
    Click(button->GetX() + button->GetWidth() / 2, button->GetY() + button->GetHeight() / 2);
  }
  static std::string Ticked(HPWParameterDlg& d) {
    std::string ticked;
    for (int32_t id : {kPS, kED, kRI, kHR, kPV}) ticked += d.Box(id)->GetCheck() ? '1' : '0';
    return ticked;
  }
  static int32_t Calculated(int32_t item) {
    const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasPoolDefEx::GetInstance()->FindOpDef(kMeasAutocalcId));
    if (!op) return -1;
    for (int32_t i = 0; i < op->GetEntryCount(); ++i)
      if (op->GetEntry(i)->itemId == item) return op->GetEntry(i)->enabled;
    return -1;
  }
  static const HPWAutoTraceParameterData* InForce() {
    for (const HPWAutoTraceParameterData& r : CurrentPWParameterRecords())
      if (r.examMode == kPWExamMode) return &r;
    return nullptr;
  }
  // Opens the dialog as the manager's link does on the PW page's mail.
  void OpenFromTheMail() {
    HMeasParamMsgProcessor link(nullptr);
    ASSERT_TRUE(link.CanHandle(MEAS_MAIL_PW_PARAMETERS));
    HMessage mail(nullptr, 0, MEAS_MAIL_PW_PARAMETERS, 0, 0);
    link.Handle(mail);
  }
  HPWParameterDlg* Shown() {
    return dynamic_cast<HPWParameterDlg*>(FindObjectById(HPWParameterDlg::kObjectId));
  }

 private:
  EnglishTexts m_texts;
};

TEST_F(PWParameterDialog, OpensOnTheExamModesRecordAndOkPutsTheTickedResultsIntoTheCalculation) {
  std::string atStart, afterPeak, afterRi;
  Script({[&] {
            HPWParameterDlg* d = Shown();
            ASSERT_NE(d, nullptr);
            atStart = Ticked(*d);
            ExpectGolden("pw_parameter_dialog.png", d->GetRect());
            ClickBox(*d, kPV);
          },
          [&] {
            afterPeak = Ticked(*Shown());
            ClickBox(*Shown(), kRI);
          },
          [&] {
            afterRi = Ticked(*Shown());
            ClickButton(*Shown(), DIALOG_OK_ID);
          }});
  OpenFromTheMail();
  EXPECT_TRUE(ScriptDone());
  // PS ED RI HR PV: peak velocity clears the others, RI clears it only.
  EXPECT_EQ(atStart, "11010");
  EXPECT_EQ(afterPeak, "00001");
  EXPECT_EQ(afterRi, "00100");
  const HPWAutoTraceParameterData* record = InForce();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->RI, 1);
  EXPECT_EQ(record->PS + record->ED + record->HR + record->PV, 0);
  // What the dialog does not show goes back as it was.
  EXPECT_EQ(record->TAMEAN, 7);
  EXPECT_EQ(Calculated(kRIItem), 1);
  EXPECT_EQ(Calculated(kPSItem), 0);
  EXPECT_EQ(Calculated(kPVItem), 0);
}

TEST_F(PWParameterDialog, DefaultKeepsTheChoiceAsTheStoredRecordAndCancelThenChangesNothing) {
  ExamModeStores stores;
  Script({[&] {
            ClickBox(*Shown(), kPS);
          },
          [&] { ClickButton(*Shown(), HPWParameterDlg::kDefaultId); },
          [&] {
            // Still open; the next change is cancelled.
            ASSERT_NE(Shown(), nullptr);
            ClickBox(*Shown(), kRI);
          },
          [&] { ClickButton(*Shown(), DIALOG_CANCEL_ID); }});
  OpenFromTheMail();
  EXPECT_TRUE(ScriptDone());
  ASSERT_EQ(stores.stored.size(), 1u);
  EXPECT_EQ(stores.stored[0].examMode, kPWExamMode);
  EXPECT_EQ(stores.stored[0].PS, 0);
  EXPECT_EQ(stores.stored[0].ED, 1);
  const HPWAutoTraceParameterData* record = InForce();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->PS, 0);
  EXPECT_EQ(record->RI, 0);
  EXPECT_EQ(Calculated(kPSItem), 0);
  EXPECT_EQ(Calculated(kRIItem), 0);
}

TEST_F(PWParameterDialog, ARecordThatCannotBeReadLeavesEveryBoxClear) {
  HPWParameterDlg d(HPWParameterDlg::kObjectId, HPWParameterDlg::kX, HPWParameterDlg::kY, 0, 0, -1);
  EXPECT_EQ(Ticked(d), "00000");
  EXPECT_EQ(d.GetWidth(), HPWParameterDlg::kWidth);
  EXPECT_EQ(d.GetHeight(), HPWParameterDlg::kHeight);
}

TEST(PWParameterKeys, TheSpectrumPagesKeysPublishTheDialogsMails) {
  HMeasParamMsgProcessor::RegisterFunctionItems();
  for (const auto& [item, mail] : {std::pair{MEAS_PW_PARAMETERS_ITEM, MEAS_MAIL_PW_PARAMETERS},
                                   std::pair{MEAS_CW_PARAMETERS_ITEM, MEAS_MAIL_CW_PARAMETERS}}) {
    HFuncItem found;
    GetFuncItemCatalog().Find(found, item);
    EXPECT_EQ(found.receiver, static_cast<int32_t>(MAIL_PUBLISH)) << item;
    EXPECT_EQ(found.mail, mail) << item;
  }
}

}  // namespace
