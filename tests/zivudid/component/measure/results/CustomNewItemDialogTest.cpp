// The dialog naming a new item of the user's own: the packages it offers
// and chooses, and the names it refuses, each with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/MessageBoxes.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/results/HCustomNewItemDialog.h"
#include "zivudid/component/measure/results/HResultAssign.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/simulator/HRectView.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr int32_t kExamMode = 7;
constexpr int32_t kRatio = 100489, kUterusVolume = 101862;

// Only the exam mode is answered; the rest keeps what the base interface does.
struct ExamModeOnly : HMeasImgInterface {
  int32_t GetExamModeId() override { return kExamMode; }
};

// Definitions, held interface and application thread are process-wide state, so the constructor
// sets up what the tests need and the destructor lets go of the interface and the thread.
class CustomNewItemDialog : public WidgetHarness {
 protected:
  CustomNewItemDialog() {
    // The pool is a singleton that outlives each test, so one known item tells whether an earlier
    // test has already loaded the definitions.
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(kUterusVolume)) LoadBuiltinDefinitions();
    BuildStandardMeasDefinitions({kExamMode});
    RecordApplicationThread();
    // The boxes are noted, not shown: nobody would close them.
    if (auto* manager = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID)))
      manager->SetPresenter(&standIn);
  }
  ~CustomNewItemDialog() override {
    // Frees the interface a test handed over with new, even when a failed ASSERT left that test
    // early.
    GetMeasImgInterfaceHolder().DeleteHeld();
    SetApplicationThreadId(0);
  }
  int32_t operation = kRatio;
  // Must stay declared before standIn, which is built from it: members are initialised in
  // declaration order.
  MessageBoxes boxes;
  DialogBoxStandIn standIn{boxes};
};

TEST_F(CustomNewItemDialog, ThePackagesComeInOrderWithoutTheGeneralOneAndTheExamsIsChosen) {
  int32_t examPackage = -1;
  // The expected package is read from the default row of the exam mode; without such a row it
  // stays -1 and the next check ends the test.
  for (const HMeasDefManagerEx::Row& row : HMeasDefManagerEx::Instance().Rows())
    if (row.key == kExamMode && row.isDefault) examPackage = row.packageId;
  ASSERT_GT(examPackage, 0);
  // The pass without an image has to come first, because an interface once set stays held until
  // the fixture is destroyed.
  for (const bool withImage : {false, true}) {
    SCOPED_TRACE(withImage);
    if (withImage) GetMeasImgInterfaceHolder().Set(new ExamModeOnly);
    HKT30CustomNewItemDialog dialog(SystemLayer(), 0, 0, 0, 291, 159, &operation);
    HComboBox* box = dialog.PackageBox();
    // With two or more entries, ids.front() exists and the exam's package can differ from it.
    ASSERT_GT(box->GetCount(), 1);
    std::vector<int32_t> ids;
    for (int16_t i = 0; i < box->GetCount(); ++i) ids.push_back(box->GetItemData(i));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), MEAS_PACK_GENERAL), 0);
    // Without the image side, or for the general package, which is never
    // offered: the first entry.
    const bool offered = std::count(ids.begin(), ids.end(), examPackage) > 0;
    // With ids {5, 8} and exam package 8, the dialog must choose 8 with the image and 5 without
    // it.
    EXPECT_EQ(dialog.GetAppRegion(), withImage && offered ? examPackage : ids.front());
    EXPECT_EQ(dialog.GetWidth(), HKT30CustomNewItemDialog::kWidth);
  }
}

// The controls come from the factory the shell registered for the default
// style, not from one the dialog picks for itself.
TEST_F(CustomNewItemDialog, ItsControlsTakeTheRegisteredDefaultStyle) {
  // Two factories are tried because a dialog tied to one of them would pass with that one alone.
  for (HCtrlAbstractFactory* registered : {GetDlgCtrlFactory(), GetImgCtrlFactory()}) {
    SCOPED_TRACE(registered->GetStyle());
    RegisterDialogFactory(0, registered);
    HKT30CustomNewItemDialog dialog(SystemLayer(), 0, 0, 0, 291, 159, &operation);
    // The registration is needed only while the dialog is built. It is taken back before the
    // checks, since an ASSERT that returns early would leave it for later tests.
    RegisterDialogFactory(0, nullptr);
    for (int32_t id : {HKT30CustomNewItemDialog::kOkId, HKT30CustomNewItemDialog::kNameLabelId,
                       HKT30CustomNewItemDialog::kNameId, HKT30CustomNewItemDialog::kPackageId}) {
      auto* control = dynamic_cast<HRectView*>(dialog.FindChildById(id));
      ASSERT_NE(control, nullptr) << id;
      EXPECT_EQ(control->GetStyle(), registered->GetStyle()) << id;
    }
  }
}

TEST_F(CustomNewItemDialog, OkTakesOnlyANameThatIsFreeAndCancelChecksNothing) {
  const HBaseMeasItemDefEx* other = HMeasPoolDefEx::GetInstance()->FindItemDef(kUterusVolume);
  ASSERT_NE(other, nullptr);
  // The repeated name thus belongs to an item outside the dialog's own operation and must be
  // refused all the same.
  ASSERT_FALSE(OperationContainsItem(HMeasPoolDefEx::GetInstance()->FindOpDef(kRatio), kUterusVolume));
  // An empty box list marks a name that is accepted. For "[x]" only the first bad character is
  // reported, not both.
  const struct {
    std::string typed;
    std::vector<std::string> boxes;
  } cases[] = {
      {"", {"Please input item name!"}},
      {"A*B", {"Name contains invalid char:\n*"}},
      {"[x]", {"Name contains invalid char:\n["}},
      {other->GetName(), {"Repeated Name, please input again!"}},
      {"My Own Ratio", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The cases share one record, so messages of the case before would otherwise be counted again.
    boxes.shown.clear();
    HKT30CustomNewItemDialog dialog(SystemLayer(), 0, 0, 0, 291, 159, &operation);
    dialog.NameBox()->SetText(c.typed.c_str());
    HChildMessage ok{};
    ok.mailId = WN_CLICK;
    ok.senderId = HKT30CustomNewItemDialog::kOkId;
    dialog.OnChildMail(ok);
    std::vector<std::string> expected;
    for (const std::string& b : c.boxes) expected.push_back("Information: " + b);
    EXPECT_EQ(boxes.shown, expected);
    // A refused name leaves the result at 0, so the dialog has not been answered yet.
    EXPECT_EQ(dialog.GetResult(), c.boxes.empty() ? DIALOG_OK : 0);
    EXPECT_EQ(std::string(dialog.GetItemName()), c.typed) << "the text stays as typed";
  }
  boxes.shown.clear();
  // No name is typed here: OK would answer this with a box, so an empty record shows that Cancel
  // skips the check.
  HKT30CustomNewItemDialog dialog(SystemLayer(), 0, 0, 0, 291, 159, &operation);
  HChildMessage cancel{};
  cancel.mailId = WN_CLICK;
  cancel.senderId = HKT30CustomNewItemDialog::kCancelId;
  dialog.OnChildMail(cancel);
  EXPECT_EQ(dialog.GetResult(), DIALOG_CANCEL);
  EXPECT_TRUE(boxes.shown.empty());
}

// The dialog as it stands on the screen with a name typed: its title, the
// name and package rows and both buttons.
TEST_F(CustomNewItemDialog, TheDialogOnTheScreen) {
  HKT30CustomNewItemDialog dialog(SystemLayer(), 0, 100, 80, 291, 159, &operation);
  dialog.NameBox()->SetText("My Own Ratio");
  dialog.Show();
  // The picture is cut to the dialog's own rectangle, so a change of its size shows up here as
  // well.
  ExpectGolden("custom_new_item_dialog.png", dialog.GetRect());
}

}  // namespace
