// The items typed in rather than drawn: their controllers open the value
// dialogs on the widget tests' headless desktop, and what is confirmed there
// reaches the result window's mail, the exam and the calculations reading it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/runtime/HMeasMenuInputController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {

constexpr int32_t kRapOperation = 104371, kRapItem = 102514;       // MOPID.CAR.RAP, CAR.RAP
constexpr int32_t kHrOperation = 104261, kHrItem = 102443;         // MOPID.CAR.HR, CAR.HR
constexpr int32_t kTrVmaxRvspItem = 103142, kRvspItem = 103735;    // CAR.TR.VmaxRVSP, CAR.RVSP
constexpr int32_t kPsaOperation = 115702, kDistanceOperation = 100010;  // MOPID.URO.PSA, B.MOPID.GEN.Distance

HDBMeasManage* g_typedExam = nullptr;
HDBMeasManage* TypedExam() { return g_typedExam; }

// Every result row published, by item.
class PublishedRows : public HObject {
 public:
  PublishedRows() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(MEAS_MAIL_RESULTS, ANY_SENDER); }
  ~PublishedRows() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    if (r.mailId != MEAS_MAIL_RESULTS) return;
    for (const HMeasResultItem& item : reinterpret_cast<const HMeasResultGroup*>(r.data)->items) {
      float v = 0;
      item.value->GetFloat(&v);
      values[item.order] = v;
    }
  }
  std::map<int32_t, float> values;
};

// One frozen B image of the exam mode whose packages are built.
constexpr int32_t kTypedExamMode = 7;
struct FrozenBImage : HMeasImgInterface {
  int32_t GetExamModeId() override { return kTypedExamMode; }
  int32_t GetImageAreaCount() override { return 1; }
  uint32_t GetAreaKindMask() override { return 1; }
};
// The measurement layer as the menu asks it: a B image; rulers are noted.
class BImageLayer : public HObject {
 public:
  BImageLayer() : HObject(nullptr, MEAS_LAYER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_MAIL_VIEW_MASK || r.mailId == MEAS_MAIL_CAN_MEASURE) r.result = 1;
    if (r.mailId == MEAS_MAIL_START_RULER) ++rulers;
  }
  int32_t rulers = 0;
};

class InputController : public WidgetHarness {
 protected:
  InputController() {
    LoadBuiltinDefinitions();
    MeasPatientInfo info;
    info.raPress = 7;
    info.raPressUnit = 4002;
    exam = std::make_unique<HDBMeasManage>(info, "MeasTable", nullptr);
    g_typedExam = exam.get();
    SetMeasExamDatabaseSource(&TypedExam);
  }
  ~InputController() override {
    SetMeasExamDatabaseSource(nullptr);
    g_typedExam = nullptr;
    exam.reset();
    HMeasDefManagerEx::Instance().Clear();
    HMeasPoolDefEx::GetInstance()->Clear();
  }
  static const HMeasOpDef& Op(int32_t id) {
    return *dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(id));
  }
  // The text typed over the pressure the box offers (up to two digits).
  void Retype(const char* text) {
    Key(KEY_BACKSPACE);
    Key(KEY_BACKSPACE);
    Type(text);
  }
  // The values the exam keeps for an item, oldest first.
  std::vector<float> Values(int32_t item) {
    HDBInterface db(exam.get(), -1);
    db.ReadItemRows(item, nullptr);
    std::vector<float> values;
    for (const HMeasRowData& r : db.CachedRows())
      if (r.dataItemId == 0 && r.resultNo >= 0) values.push_back(r.number);
    return values;
  }
  std::unique_ptr<HDBMeasManage> exam;
};

}  // namespace

// Each value-entry method the operation measures with has its controller;
// the other methods (a PSA typed in, a distance drawn) are served by rulers.
TEST_F(InputController, TheHeartRateAndThePressureHaveTheirControllersAndOtherMethodsNone) {
  struct Case {
    int32_t operation, chosen;
    int32_t type;  // 0 for none
  } cases[] = {
      {kRapOperation, 255, 28}, {kHrOperation, 25, 25}, {kHrOperation, 255, 25},
      {kHrOperation, 87, 0},    {kPsaOperation, 255, 0}, {kDistanceOperation, 255, 0},
  };
  for (const Case& c : cases) {
    ASSERT_NE(HMeasDefManagerEx::Instance().FindDef(c.operation), nullptr) << c.operation;
    std::unique_ptr<HRulerController> made(CreateInputController(nullptr, Op(c.operation), 1, c.chosen));
    auto* input = dynamic_cast<HMeasMenuInputController*>(made.get());
    EXPECT_EQ(input ? input->ControllerType() : 0, c.type) << c.operation << " tool " << c.chosen;
    EXPECT_EQ(made != nullptr, c.type != 0);
  }
}

// The pressure's dialog opens on the pressure the exam holds (7 mmHg typed
// into its own box, no choice checked); 12 typed over it and Enter keep it
// with the exam's patient data, show it, write it as the item's value and
// complete the systolic pressure with the tricuspid jet stored before
// (4 x 2.5 m/s squared + 12 = 37 mmHg). Cancel afterwards changes nothing.
TEST_F(InputController, TheRapOpensOnTheExamsPressureAndTheTypedOneCompletesTheSystolicPressure) {
  std::vector<HMeasControllerResult> jet = {{kTrVmaxRvspItem, 32, 250.0f, true}};
  ASSERT_EQ(CommitMeasResults(jet), 1);
  PublishedRows published;
  HRAPInputController controller(nullptr, Op(kRapOperation), 1);
  std::string initial;
  int32_t checked = -1;
  Script({[&] {
            auto* dialog = dynamic_cast<HRAPMenuInputDlg*>(controller.GetDialog());
            ASSERT_NE(dialog, nullptr);
            initial = dialog->GetCustom()->GetEdit()->GetText();
            checked = dialog->GetChecked();
            Retype("12");
          },
          [&] { Key(KEY_ENTER); }});
  EXPECT_TRUE(controller.Start());
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(initial, "7");
  EXPECT_EQ(checked, 0);
  EXPECT_TRUE(controller.IsDone());
  EXPECT_TRUE(controller.IsComplete());
  EXPECT_EQ(controller.GetDialog(), nullptr);
  EXPECT_EQ(GetMeasRAPValue(), 12);
  EXPECT_EQ(Values(kRapItem), std::vector<float>{12.0f});
  ASSERT_EQ(Values(kRvspItem).size(), 1u);
  EXPECT_FLOAT_EQ(Values(kRvspItem)[0], 37.0f);
  EXPECT_FLOAT_EQ(published.values[kRapItem], 12.0f);
  EXPECT_FLOAT_EQ(published.values[kRvspItem], 37.0f);

  HRAPInputController again(nullptr, Op(kRapOperation), 2);
  Script({[&] {
    auto* dialog = dynamic_cast<HRAPMenuInputDlg*>(again.GetDialog());
    ASSERT_NE(dialog, nullptr);
    initial = dialog->GetCustom()->GetEdit()->GetText();
    dialog->OnCancel();
  }});
  again.Start();
  again.Start();
  Settle();
  EXPECT_EQ(initial, "12") << "the pressure kept";
  EXPECT_TRUE(again.IsComplete()) << "the study goes on";
  EXPECT_EQ(GetMeasRAPValue(), 12);
  EXPECT_EQ(Values(kRapItem), std::vector<float>{12.0f}) << "nothing more written, the dialog opened once";
}

// An operation's own calculations are worked out by its controller from
// the value typed in and what the exam holds, shown in its group and
// written with it: the systolic pressure, which reads the typed value, is
// written once (the exam's pass over what the value completes leaves it);
// the jet's gradient, which does not read it, comes too.
TEST_F(InputController, AnOperationsOwnCalculationsTakeTheTypedValueAndAreWrittenOnce) {
  constexpr int32_t kGradientItem = 103860;  // CAR.TR.PGmaxRVSP, 4 x V squared
  std::vector<HMeasControllerResult> jet = {{kTrVmaxRvspItem, 32, 250.0f, true}};
  ASSERT_EQ(CommitMeasResults(jet), 1);
  HMeasOpDefCustom op(990301, "RAP", 2, -1);
  op.SetMethod(28);
  for (const auto& [item, code] : {std::pair{kRapItem, 61}, std::pair{kRvspItem, 200}, std::pair{kGradientItem, 201}})
    op.AddEntry({item, code, 1, 0}, op.GetEntryCount());
  PublishedRows published;
  HRAPInputController controller(nullptr, op, 1);
  Script({[&] { Retype("12"); }, [&] { Key(KEY_ENTER); }});
  EXPECT_TRUE(controller.Start());
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Values(kRapItem), std::vector<float>{12.0f});
  EXPECT_EQ(Values(kRvspItem), std::vector<float>{37.0f}) << "written once";
  EXPECT_EQ(Values(kGradientItem), std::vector<float>{25.0f});
  EXPECT_FLOAT_EQ(published.values[kRvspItem], 37.0f);
  EXPECT_FLOAT_EQ(published.values[kGradientItem], 25.0f);
}

// The heart's 2-D menu on a B image offers the right atrial pressure,
// whose method is otherwise a Doppler one, and the automatic next choice
// passes over it; choosing it asks for no calipers but opens its dialog on
// the pressure the exam holds.
TEST_F(InputController, TheHeartsBMenuOffersThePressureWhichOpensItsDialog) {
  constexpr int32_t kCardiac = 2, kCardiac2D = 112279, kLvidd = 104291;  // SOPID.CAR.2D, MOPID.CAR.LVIDd
  BuildStandardMeasDefinitions({kTypedExamMode});
  GetMeasImgInterfaceHolder().Set(new FrozenBImage);
  BImageLayer layer;
  auto manager = std::make_unique<HMeasManager>(nullptr, MEAS_MANAGER_OBJECT_ID);
  ASSERT_TRUE(manager->GetRoot()->SelectPackage(kCardiac));
  Settle();
  HMeasStudy* study = DeepestActiveStudy(manager->GetRoot());
  ASSERT_NE(study, nullptr);
  ASSERT_EQ(study->GetKey(), kCardiac2D);
  const HMeasMenuItemList* list = study->GetItemList();
  ASSERT_NE(list, nullptr);
  for (const auto& [operation, skip] : {std::pair{kRapOperation, true}, std::pair{kLvidd, false}}) {
    const int32_t at = list->FindEntry(operation);
    ASSERT_GE(at, 0) << operation;
    EXPECT_TRUE(list->entries[static_cast<size_t>(at)].enabled) << operation;
    EXPECT_EQ(list->entries[static_cast<size_t>(at)].skip, skip) << operation;
  }
  const int32_t rulers = layer.rulers;
  std::string initial = "(no dialog)";
  Script({[&] {
    auto* input = dynamic_cast<HMeasMenuInputController*>(study->GetController());
    auto* dialog = input ? dynamic_cast<HRAPMenuInputDlg*>(input->GetDialog()) : nullptr;
    ASSERT_NE(dialog, nullptr);
    initial = dialog->GetCustom()->GetEdit()->GetText();
    dialog->OnCancel();
  }});
  EXPECT_TRUE(study->SelectItem(kRapOperation, 28));
  Settle();
  EXPECT_EQ(initial, "7");
  EXPECT_EQ(layer.rulers, rulers) << "no calipers asked for";
  manager.reset();
  GetMeasImgInterfaceHolder().DeleteHeld();
}

// The heart rate typed is the item's value; a controller that goes while
// its dialog is up ends the dialog and leaves the exam alone.
TEST_F(InputController, TheTypedHeartRateIsTheItemsValueAndAControllerGoneEndsItsDialog) {
  auto controller = std::make_unique<HHRInputController>(nullptr, Op(kHrOperation), 1, 25);
  Script({[&] { Type("72"); }, [&] { controller->GetDialog()->OnOK(); }});
  controller->Start();
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(controller->GetValue(), 72);
  EXPECT_EQ(Values(kHrItem), std::vector<float>{72.0f});

  controller = std::make_unique<HHRInputController>(nullptr, Op(kHrOperation), 2, 25);
  bool ran = false;
  Script({[&] {
    ran = controller->GetDialog() && controller->GetDialog()->IsRunning();
    controller.reset();
  }});
  controller->Start();
  Settle();
  EXPECT_TRUE(ran);
  EXPECT_EQ(Values(kHrItem), std::vector<float>{72.0f});
}
