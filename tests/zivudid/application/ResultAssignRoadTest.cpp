// The whole program, headless, on a frozen B image: a General distance
// measured with the calipers' keys is moved to the dog's head diameter by
// choosing HD from the OB menu; the result window shows HD with its age,
// and sqlite3 finds the value under HD's item in the exam and none under the
// distance.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "DialogSteps.h"
#include "PcKeyboard.h"
#include "PointerClick.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "FetusValueSteps.h"
#include "MeasureSteps.h"
#include "support/ExamDatabaseCopy.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/component/measure/calipers/HRuler.h"

namespace {

constexpr int32_t kDogObPackage = 10;
constexpr int32_t kDistanceOp = 100010, kDistItem = 100005;  // B.MOPID.GEN.Distance
constexpr int32_t kDogHdOp = 108966, kDogHdItem = 108947;    // MOPID.DOG.OB.Dog.HD
constexpr int32_t kDogBdOp = 108969, kDogBdItem = 108950;    // MOPID.DOG.OB.Dog.BD, after HD

class ResultAssignRoad : public AppFixture {
 protected:
  ResultAssignRoad() = default;
  explicit ResultAssignRoad(void (*prepare)(const TempRoot& root)) : AppFixture(prepare) {}
  static HMeasManager* Manager() { return dynamic_cast<HMeasManager*>(FindObjectById(MEAS_MANAGER_OBJECT_ID)); }
  static HMeasStudy* Study() { return DeepestActiveStudy(Manager()->GetRoot()); }
  static HAssignedResultWindow* Window() {
    return dynamic_cast<HAssignedResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
  }
  // The menu slot that selects the operation (or opens the study).
  static int32_t SlotFor(int32_t operation, int32_t mail = MEAS_MAIL_SELECT_ITEM) {
    for (int32_t i = 0; i < HMeasMenuFuncPackage::Instance().UsedSlots(); ++i) {
      HFuncItem f;
      GetFuncItemCatalog().Find(f, HMeasMenuFuncPackage::kFirstItem + i);
      if (f.mail == mail && f.data == operation) return f.id;
    }
    return -1;
  }
  // The rows of the window's panels as shown, "label=value".
  static std::vector<std::string> WindowRows() {
    std::vector<std::string> rows;
    HAssignedResultWindow* window = Window();
    for (HDockWidget* p : window ? window->Docked() : std::vector<HDockWidget*>{})
      if (auto* panel = dynamic_cast<HResultGroupPanel*>(p))
        for (HResultRow* row : panel->DockedRows())
          if (row->IsDockVisible()) rows.push_back(std::string(row->GetLabelText()) + "=" + row->GetValueText());
    return rows;
  }
  // Ctrl+F: measurement is made on a frozen image.
  bool FreezeByKey() {
    if (!UntilLive()) return false;
    Key(SDLK_f, kCtrl);
    return Eventually(Frozen);
  }
  // Ctrl+F, then Ctrl+C: the General Distance waits for its points; the
  // measurement layer, or null.
  HMeasLayer* FreezeAndStartTheDistance() {
    if (!FreezeByKey()) return nullptr;
    auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
    Key(SDLK_c, kCtrl);
    const bool started = Eventually([] { return Study() && Study()->GetCurrentItem() == kDistanceOp && Study()->GetController(); });
    return started ? layer : nullptr;
  }
  // Ctrl+M: the exam mode's own package (the abdominal one); then the
  // package's menu from the title, as the user switches packages.
  bool OpenThePackagesMenu(int32_t package) {
    constexpr int32_t kGeneralPackage = 1;
    Key(SDLK_m, kCtrl);
    if (!Eventually([] { return Study() && RunningMeasPackage() > kGeneralPackage; }) || !SwitchMeasPackageByTitle(package))
      return false;
    return Eventually([package] { return Study() && RunningMeasPackage() == package; });
  }
  bool OpenTheDogsObMenu() { return OpenThePackagesMenu(kDogObPackage); }
  void Trackball(int32_t dx, int32_t dy) {
    for (int i = 0; i < 4; ++i) {
      m_panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0,
                       static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 |
                                             static_cast<uint16_t>(dx)));
      app->RunPass();
    }
  }
  void Set() {
    m_panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
    m_panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);
    app->RunPass();
  }
  HObject m_panel;
  std::string Sqlite(const char* copyName, const std::string& query) {
    HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
    const std::string copy = root.Host(copyName);
    if (!meas || !CopyExamMeasDatabase(*meas, copy)) return "no copy of the exam's database";
    const ProgramResult r = RunProgram({"sqlite3", copy, query});
    return r.status == 0 ? r.out : "sqlite3 failed: " + r.out;
  }
};

// A value the exam gains while the dog's OB menu is up (as the report's OK
// keeps what was typed there) marks its operation's row measured once the
// studies refresh their marks (the mail the report's OK sends); a row
// without a value stays unmarked.
TEST_F(ResultAssignRoad, AValueTheExamGainsMarksItsMenuRowWhenTheMarksAreRefreshed) {
  ASSERT_TRUE(FreezeByKey());
  ASSERT_TRUE(OpenTheDogsObMenu());
  const auto marked = [](int32_t operation) {
    HFuncItem f;
    GetFuncItemCatalog().Find(f, SlotFor(operation));
    return (f.flags & MEAS_ENTRY_MEASURED) != 0;
  };
  ASSERT_GE(SlotFor(kDogHdOp), 0);
  ASSERT_GE(SlotFor(kDogBdOp), 0);
  EXPECT_FALSE(marked(kDogHdOp));
  ASSERT_TRUE(WriteFetusValue(HPatientManager::Instance()->GetMeasDatabase(), kDogHdItem, 2.0f, 3001));
  EXPECT_FALSE(marked(kDogHdOp)) << "nothing tells the menu yet";
  HObject report;
  report.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_REFRESH_MARKS, 0, 0);
  EXPECT_TRUE(marked(kDogHdOp));
  EXPECT_FALSE(marked(kDogBdOp));
}

TEST_F(ResultAssignRoad, AGeneralDistanceChosenAsTheDogsHeadDiameterMovesThere) {
  HMeasLayer* layer = FreezeAndStartTheDistance();
  ASSERT_NE(layer, nullptr);
  // [Change] (Ctrl+Enter) ends the distance's step at the scripted 2.0 cm.
  layer->ScriptLengths({2.0f});
  Key(SDLK_RETURN, kCtrl);
  ASSERT_TRUE(Eventually([] { return WindowRows() == std::vector<std::string>{"Dist=2.00 cm"}; }))
      << ::testing::PrintToString(WindowRows());
  ASSERT_EQ(Sqlite("before.db", "SELECT Value FROM TempHistTable WHERE DataId = 100005 AND ResultNo = 0;"),
            "2.0000000\n");

  ASSERT_TRUE(OpenTheDogsObMenu());
  ASSERT_EQ(Window()->GetSelectedGroupId(), 1) << "the distance's group";
  HObject asker;
  EXPECT_EQ(asker.SendMail(MEAS_RESULT_WINDOW_ID, MEAS_RESULT_MAIL_CAN_TAKE, 0, 0), 1);

  const int32_t hd = SlotFor(kDogHdOp);
  ASSERT_GE(hd, 0) << "the dog's OB menu offers HD";
  PostUiInput(hd, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return WindowRows().size() == 3 && WindowRows()[0] == "OB Dog HD=2.00 cm"; }))
      << ::testing::PrintToString(WindowRows());
  EXPECT_EQ(WindowRows()[1], "GA=7w1d");
  EXPECT_NE(Study()->GetCurrentItem(), kDogHdOp) << "HD took the distance instead of being measured";
  EXPECT_TRUE(Eventually([] { return Study()->GetCurrentItem() == kDogBdOp; })) << "the OB menu goes on with BD";
  EXPECT_EQ(Sqlite("after.db", "SELECT DataId, Value FROM TempHistTable WHERE DataId IN (" + std::to_string(kDistItem) +
                                   ", " + std::to_string(kDogHdItem) + ") AND ResultNo = 0 AND DataItemId = 0;"),
            std::to_string(kDogHdItem) + "|2.0000000\n");
  EXPECT_EQ(Sqlite("after2.db", "SELECT count(*) FROM TempHistTable WHERE DataId = 100005;"), "0\n")
      << "nothing of the distance is left";
  EXPECT_EQ(asker.SendMail(MEAS_RESULT_WINDOW_ID, MEAS_RESULT_MAIL_CAN_TAKE, 0, 0), 0)
      << "the HD group stays where it is";
}

// Items measured one at a time from their packages' menus with the
// calipers' keys: General's area ratio from its two areas; once the
// prostate's length, height and width are in the exam, so is the volume the
// catalogue's formula gives; the dog's head and body diameters give the
// composite HD/BD, shown in the result window with the age it dates; the
// cardiac diameters give the ventricle's ejection and shortening fractions.
// sqlite3 reads the values from the exam.
TEST_F(ResultAssignRoad, CalculationsFollowOnceTheirItemsAreMeasured) {
  constexpr int32_t kUroPackage = 6;
  HMeasLayer* layer = FreezeAndStartTheDistance();
  ASSERT_NE(layer, nullptr);
  // Measures the operation's one item until the exam holds the length.
  auto measure = [&](int32_t op, int32_t item, float length) {
    SCOPED_TRACE(op);
    const int32_t slot = SlotFor(op);
    ASSERT_GE(slot, 0) << "the menu offers it";
    PostUiInput(slot, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return Study()->GetCurrentItem() == op && Study()->GetController(); }));
    layer->ScriptLengths({length});
    Key(SDLK_RETURN, kCtrl);
    ASSERT_TRUE(Eventually([&] {
      float value = 0;
      int32_t unit = 0;
      return ReadExamItemValue(item, value, unit) && value == length;
    }));
  };
  // The General menu's area ratio: two ellipses, 6 and then 4 on the script.
  constexpr int32_t kRatioArea = 100484, kRatioAreaItem = 100358;  // B.COPID.GEN.RatioAreaEllispe
  const int32_t ratio = SlotFor(kRatioArea);
  ASSERT_GE(ratio, 0) << "the General menu offers the area ratio";
  PostUiInput(ratio, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Study()->GetCurrentItem() == kRatioArea && Study()->GetStepController(); }));
  layer->ScriptLengths({6, 4});
  Key(SDLK_RETURN, kCtrl);
  ASSERT_TRUE(Eventually([] { return Study()->GetStepController() && Study()->GetStepController()->GetStepIndex() == 1; }));
  Key(SDLK_RETURN, kCtrl);
  EXPECT_TRUE(Eventually([] {
    float value = 0;
    int32_t unit = 0;
    return ReadExamItemValue(kRatioAreaItem, value, unit) && std::abs(value - 1.5f) < 1e-4f;
  })) << "the ratio of the two areas";

  ASSERT_TRUE(OpenThePackagesMenu(kUroPackage));
  // The prostate's L, H, W.
  const struct {
    int32_t op, item;
    float length;
  } prostate[] = {{108615, 108539, 6}, {108617, 108542, 3}, {108620, 108543, 4}};
  for (const auto& p : prostate) ASSERT_NO_FATAL_FAILURE(measure(p.op, p.item, p.length));
  // URO.Prostate.Vol, 0.523*L*H*W.
  EXPECT_EQ(Sqlite("uro.db", "SELECT round(Value, 3) FROM TempHistTable WHERE DataId = 108595 AND ResultNo = 0 "
                             "AND DataItemId = 0;"),
            "37.656\n");

  // The menu's row of the dog's package.
  const int32_t dog = SlotFor(kDogObPackage, MEAS_MAIL_SELECT_PACKAGE);
  ASSERT_GE(dog, 0);
  PostUiInput(dog, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] {
    HMeasPackage* p = Manager()->GetRoot()->GetActivePackage();
    return Study() && p && p->GetKey() == kDogObPackage;
  }));
  ASSERT_NO_FATAL_FAILURE(measure(kDogHdOp, kDogHdItem, 2));
  ASSERT_NO_FATAL_FAILURE(measure(kDogBdOp, kDogBdItem, 1));
  // 6*HD + 3*BD, dated by the dog's HD/BD table: 15 + 30 days.
  const std::vector<std::string> want = {"HD/BD=15.00 cm", "GA=6w3d"};
  EXPECT_TRUE(Eventually([&] {
    const std::vector<std::string> rows = WindowRows();
    return std::search(rows.begin(), rows.end(), want.begin(), want.end()) != rows.end();
  })) << ::testing::PrintToString(WindowRows());
  EXPECT_EQ(Sqlite("dog.db", "SELECT round(Value, 3) FROM TempHistTable WHERE DataId = 108953 AND ResultNo = 0 "
                             "AND DataItemId = 0;"),
            "15.0\n");

  // Cardiac: the left ventricle's diameters in diastole and systole give
  // every 2D method's volumes and fractions.
  constexpr int32_t kCardiacPackage = 2;
  const int32_t cardiac = SlotFor(kCardiacPackage, MEAS_MAIL_SELECT_PACKAGE);
  ASSERT_GE(cardiac, 0);
  PostUiInput(cardiac, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] {
    HMeasPackage* p = Manager()->GetRoot()->GetActivePackage();
    return Study() && p && p->GetKey() == kCardiacPackage;
  }));
  // Its Teichholz (2D) study measures the two diameters.
  constexpr int32_t kTeichholz2D = 109114;
  const int32_t teichholz = SlotFor(kTeichholz2D, MEAS_MAIL_OPEN_STUDY);
  ASSERT_GE(teichholz, 0);
  PostUiInput(teichholz, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Study() && Study()->GetKey() == kTeichholz2D; }));
  ASSERT_NO_FATAL_FAILURE(measure(104291, 102373, 5));    // MOPID.CAR.LVIDd
  ASSERT_NO_FATAL_FAILURE(measure(104296, 102376, 3.5f));  // MOPID.CAR.LVIDs
  // Teichholz, cube and Gibson EF, and the shortening fraction.
  EXPECT_EQ(Sqlite("car.db", "SELECT DataId, round(Value, 2) FROM TempHistTable WHERE DataId IN (103584, 103555, 103613, "
                             "103596) AND ResultNo = 0 AND DataItemId = 0 ORDER BY DataId;"),
            "103555|65.7\n103584|56.98\n103596|30.0\n103613|57.67\n");
}

// With the simulated probe's scale the calipers place the distance with
// the trackball; its finished marks, drawn in another colour here, are
// yellow on the screen once HD took the distance.
class ResultAssignRoadWithProbe : public ResultAssignRoad {
 protected:
  ResultAssignRoadWithProbe() : ResultAssignRoad(&WithProbeData) {
    HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    m_hadInactive = layout.HasValue(kInactiveKey);
    m_inactive = m_hadInactive ? layout.GetValue(kInactiveKey) : 0;
    layout.SetValue(kInactiveKey, kOtherColour);
  }
  ~ResultAssignRoadWithProbe() override {
    HLayoutInfoFile::Instance().SetValue(kInactiveKey, m_hadInactive ? m_inactive : 0xFFFF00);
  }
  static constexpr const char* kInactiveKey = "RULER_INACTIVE_RULER_COLOR";
  static constexpr int32_t kOtherColour = 0x00A0FF;

 private:
  bool m_hadInactive = false;
  int32_t m_inactive = 0;
};

TEST_F(ResultAssignRoadWithProbe, TheDistancesMarksTurnYellowWhenHdTakesIt) {
  HMeasLayer* layer = FreezeAndStartTheDistance();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() != nullptr; }));
  Trackball(-5, -5);
  const HPoint start = layer->GetCaliper()->GetCursor();
  Set();
  Trackball(9, 6);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  HFrameDevice* frame = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(frame, nullptr);
  HMsgManager::Instance()->GetScreen()->Repaint();
  ASSERT_EQ(frame->GetPixel(start.x, start.y) & 0xFFFFFF, static_cast<uint32_t>(kOtherColour)) << "the start mark";

  ASSERT_TRUE(OpenTheDogsObMenu());
  ASSERT_EQ(layer->GetFinishedRulers().size(), 1u) << "the distance's marks stay";
  const int32_t hd = SlotFor(kDogHdOp);
  ASSERT_GE(hd, 0);
  PostUiInput(hd, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !WindowRows().empty() && WindowRows()[0].rfind("OB Dog HD=", 0) == 0; }))
      << ::testing::PrintToString(WindowRows());
  EXPECT_EQ(layer->GetFinishedRulers().front()->GetMarkColor(), 0xFFFF00u);
  HMsgManager::Instance()->GetScreen()->Repaint();
  EXPECT_EQ(frame->GetPixel(start.x, start.y) & 0xFFFFFF, 0xFFFF00u) << "the start mark on the screen";
}

// On the shipped drive C: a distance measured with the calipers in the
// exam the program starts with stands in the result window; the next exam,
// after End Exam (Ctrl+N), the registration of a cat (Ctrl+I) or an ended
// exam without measurements activated again from the Patient List, starts
// with the window empty, not showing the values of the scan before.
class ResultWindowRoad : public ResultAssignRoad {
 protected:
  ResultWindowRoad() : ResultAssignRoad(&WithShippedDriveC) {}
};

TEST_F(ResultWindowRoad, TheNextExamStartsWithTheResultWindowEmpty) {
  // A cat registered by keys (Ctrl+I): the anonymous scan's values are not
  // the new animal's.
  const auto RegisterCat = [&] {
    DialogSteps user(app, {{HPatientInfoInputDialog::kObjectId, [] {
                              auto* d = dynamic_cast<HPatientInfoInputDialog*>(
                                  FindObjectById(HPatientInfoInputDialog::kObjectId));
                              d->GetForm().species->SetCurSel(SPECIES_CAT);
                              ClickOn(d->GetForm().lastName);
                            }},
                           {HPatientInfoInputDialog::kObjectId, [] { TypeOnPcKeyboard("Luna"); }},
                           {HPatientInfoInputDialog::kObjectId,
                            [] { WindowInputCapture().KeyDown(SDLK_i, kCtrl, false, false); }}});
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  };
  const auto Current = [] {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    return current.basic->TAG_PatientsLastName + ":" + std::to_string(current.series->TAG_ExamStatus);
  };
  const struct {
    const char* what;
    std::function<void()> before, next;
  } roads[] = {
      {"End Exam", nullptr, [&] { Key(SDLK_n, kCtrl); }},
      {"a registration", nullptr, RegisterCat},
      // Luna's exam, registered over the anonymous scan, holds no value: it
      // ends, the scan after it is measured, then Ctrl+O, Luna's row and
      // Activate.
      {"Activate in the Patient List",
       [&] {
         Key(SDLK_n, kCtrl);
         ASSERT_TRUE(Eventually([&] { return Current().rfind("Luna:", 0) != 0; })) << Current();
       },
       [&] {
         const auto list = [] { return dynamic_cast<HAmbreloDialog*>(FindObjectById(HAmbreloDialog::kObjectId)); };
         DialogSteps user(app, {{HAmbreloDialog::kObjectId, [&] {
                                   HPatientExamPanel* exams = list()->GetExamPanel();
                                   exams->SelectAll(false);
                                   for (int32_t r = 0; r < exams->RowCount(); ++r)
                                     if (exams->CellText(r, kExamColumnName) == "Luna") exams->SelectRow(r);
                                   HChildMessage click{HAmbreloDialog::kActivateId, WN_CLICK, 0, 0, 0};
                                   list()->OnChildMail(click);
                                 }}});
         Key(SDLK_o, kCtrl);
         ASSERT_TRUE(Eventually([&] { return user.Done() && !list(); }));
         ASSERT_TRUE(Eventually([&] { return Current() == "Luna:3"; })) << Current();
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    if (road.before) {
      ASSERT_NO_FATAL_FAILURE(road.before());
    }
    if (Frozen()) {
      PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
      ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    }
    HMeasLayer* layer = FreezeAndStartTheDistance();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() != nullptr; }));
    Trackball(-5, -5);
    Set();
    Trackball(9, 6);
    Set();
    ASSERT_TRUE(Eventually([] { return WindowRows().size() == 1 && WindowRows()[0].rfind("Dist=", 0) == 0; }))
        << ::testing::PrintToString(WindowRows());
    Key(SDLK_c, kCtrl);
    ASSERT_EQ(WindowRows().size(), 1u) << "the value stands until the exam changes";
    ASSERT_NO_FATAL_FAILURE(road.next());
    EXPECT_TRUE(Eventually([] { return WindowRows().empty(); })) << ::testing::PrintToString(WindowRows());
  }
}

}  // namespace
