// The measurement preset dialog as its mail opens it on the Setup screen:
// the exam mode it edits follows the mail's parameter and data, a mail
// while it is open or without the Setup screen opens nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "MeasPresetSteps.h"
#include "SetupFixture.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/application/preset/application/meas/HMeasPropertyControllers.h"
#include "zivudid/application/preset/application/meas/HPresetDlgMsgProcessor.h"
#include "zivudid/application/preset/application/meas/HReportTemplateConfigDlg.h"
#include "zivudid/component/report/presets/HReportAppList.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "support/MeasPoolDump.h"
#include "support/MeasResultRecords.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "support/RunProgram.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTypedListCells.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// A committed dump of the user definitions, beside these tests.
std::string PoolGolden(const char* name) {
  return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/preset/application/meas/golden/" + name;
}

class MeasPresetDialog : public SetupFixture {
 protected:
  MeasPresetDialog() { new ManagerStandIn(App()); }
  static HMeasLibPresetDlgEx* Dialog() { return dynamic_cast<HMeasLibPresetDlgEx*>(CurrentSetupPage); }
  intptr_t Open(uint16_t param, int32_t data) { return Mail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_OPEN_PRESET_DIALOG, param, data); }
  std::string StoredMeasurements() { return ::StoredMeasurements(root); }
  static HMeasPresetAppPanel* ShownStudyPanel() {
    auto* page = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetMeasurePage()->GetScanPages()->GetCurrentPage());
    return page ? dynamic_cast<HMeasPresetAppPanel*>(page->GetPanel()) : nullptr;
  }
  // Selects, by a click and Down keys, the first "Available Items" row whose
  // built-in measurement `pick` takes; answers its id, -1 when none.
  int32_t SelectAvailable(HMeasPresetAppPanel* panel, const std::function<bool(const HMeasStdOpDef&)>& pick) {
    ShowSourceOffering(panel, [&pick](int32_t id) {
      const auto* op = dynamic_cast<const HMeasStdOpDef*>(HMeasDefManagerEx::Instance().FindDef(id));
      return op && pick(*op);
    });
    HListView* list = panel->GetAvailable();
    int32_t row = -1;
    for (int32_t i = 0; i < list->GetItemCount() && row < 0; ++i) {
      const auto* op = dynamic_cast<const HMeasStdOpDef*>(
          HMeasDefManagerEx::Instance().FindDef(static_cast<int32_t>(list->GetItemData(i))));
      if (op && pick(*op)) row = i;
    }
    if (row < 0) return -1;
    const HRect r = list->GetItemRect(0);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int32_t i = 0; i < row; ++i) Key(KEY_DOWN);
    return static_cast<int32_t>(list->GetItemData(row));
  }
  // A click on the Property dialog's box, then OK.
  std::vector<std::function<void()>> ClickBoxThenOk(HCheckBox* box) {
    return {[box, this] { Click(box->GetX() + 8, box->GetY() + box->GetHeight() / 2); },
            [this] { ClickCentre(dynamic_cast<HGraphObject*>(ShownDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID))); }};
  }
  // The result row's check, then OK.
  std::vector<std::function<void()>> ClickRowCheckThenOk(HListView* list, int32_t row) {
    return {[list, row, this] {
              const HRect r = list->GetItemRect(row);
              Click(r.left + list->GetColumnWidths()[0] + 12, (r.top + r.bottom) / 2);
            },
            [this] { ClickCentre(dynamic_cast<HGraphObject*>(ShownDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID))); }};
  }
  // The study's first item clicked in the tree, then Property.
  std::vector<std::function<void()>> PropertyOfFirstItem(HMeasPresetAppPanel*& panel) {
    return {[&panel, this] {
              HTreeView* view = panel->GetTree();
              const int32_t h = view->GetRowHeight();
              Click(view->GetX() + 60, view->GetY() + view->GetBorderWidth() + h + h / 2);
            },
            [&panel, this] { ClickCentre(panel->GetButton(HMeasPresetAppPanel::kProperty)); }};
  }
  // The dialog on the first exam mode, a new package's PW page with the
  // general spectrum trace in its study, and "Property" on the trace.
  std::vector<std::function<void()>> PropertyOfPWTrace(HMeasPresetAppPanel*& panel) {
    constexpr int32_t kTrace = 100418;
    std::vector<std::function<void()>> steps = {
        [this] {
          const std::vector<int32_t> modes = MeasPresetExamModeIds();
          ASSERT_FALSE(modes.empty());
          Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]);
        },
        [this] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HAppPresetTopPage::kNewPackage))); },
        [this] {
          const HRect r = Dialog()->GetMeasurePage()->GetScanPages()->GetEntry(2)->GetTab()->GetRect();
          Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        },
        [&panel] {
          auto* page = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetMeasurePage()->GetScanPages()->GetCurrentPage());
          ASSERT_NE(page, nullptr);
          ASSERT_EQ(page->GetKey(), MEAS_KEY_PW);
          panel = ShownStudyPanel();
          ASSERT_NE(panel, nullptr);
          // The shipped exam modes offer no trace with these results on this
          // page: the general one goes into the study as a set-up step.
          ASSERT_TRUE(panel->GetBinding()->AddItemAtSelection(kTrace));
          panel->GetTree()->RepaintAll();
        },
    };
    for (auto& step : PropertyOfFirstItem(panel)) steps.push_back(std::move(step));
    return steps;
  }
  // The dialog opened on the first exam mode, a new package, the first
  // "Available Items" measurement `pick` takes (its id in factoryId, then
  // `noted`), "Add", and "Property" on it in the study.
  std::vector<std::function<void()>> PropertyOfNewFactoryItem(HMeasPresetAppPanel*& panel, int32_t& factoryId,
                                                              std::function<bool(const HMeasStdOpDef&)> pick,
                                                              std::function<void()> noted) {
    const std::vector<int32_t> modes = MeasPresetExamModeIds();
    EXPECT_FALSE(modes.empty());
    const int32_t mode = modes.empty() ? -1 : modes[0];
    std::vector<std::function<void()>> steps = {
        [this, mode] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, mode); },
        [this] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HAppPresetTopPage::kNewPackage))); },
        [&panel, &factoryId, pick, noted, this] {
          panel = ShownStudyPanel();
          ASSERT_NE(panel, nullptr);
          factoryId = SelectAvailable(panel, pick);
          ASSERT_GE(factoryId, 0) << "no such measurement";
          noted();
        },
        [&panel, this] { ClickCentre(panel->GetButton(HMeasPresetAppPanel::kAdd)); },
    };
    for (auto& step : PropertyOfFirstItem(panel)) steps.push_back(std::move(step));
    return steps;
  }
  // The step after Apply: nothing is left unsaved, the dialog closes
  // without a question and Setup ends.
  void LeaveAfterApply() {
    EXPECT_FALSE(Dialog()->IsModified());
    CloseSetupPage();
    EXPECT_TRUE(boxes.boxes.empty());
    Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
  }
  // Templates put at the end of the store's list (key, name).
  static void AddStoredTemplates(const std::vector<std::pair<std::string, std::string>>& added) {
    HMeasPresetInfoAccessor* accessor = GetMeasPresetInfoAccessorHolder().Get();
    ASSERT_NE(accessor, nullptr);
    HReportTemplateList stored;
    accessor->GetReportTemplates(stored);
    for (const auto& [key, name] : added) stored.push_back(new HImpReportTemplate(key, name));
    EXPECT_TRUE(accessor->SaveReportTemplates(stored));
    DeleteReportTemplates(stored);
  }
  void ClickTab(int32_t index) {
    const HRect r = Dialog()->GetPages()->GetEntry(index)->GetTab()->GetRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A user package of the exam mode with a 2D study of the same name.
  static HMeasPackDefExCustom* AddUserPackage(int32_t mode, const char* name) {
    HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
    HMeasGlobalIdGenerator& ids = *HMeasPoolDefEx::GetInstance()->Generator();
    auto* package = new HMeasPackDefExCustom(ids.NextId(5), name);
    auto* study = new HMeasStudyDefExCustom(ids.NextId(4), package->GetId(), name, -1);
    EXPECT_TRUE(manager.AddStudyDef(study));
    package->SetModeStudy(0, study);
    EXPECT_TRUE(manager.AddPackDef(package));
    manager.AddRow(mode, package, false);
    return package;
  }
  // The steps on the Setup screen, which ends with the last of them.
  void RunOnSetup(std::vector<std::function<void()>> steps) {
    Script(std::move(steps));
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    EXPECT_TRUE(ScriptDone());
  }
};

TEST_F(MeasPresetDialog, TheExamModeEditedFollowsTheMailsParameterAndData) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_GE(modes.size(), 2u);
  const int32_t current = static_cast<uint16_t>(Mail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0) & 0xFFFF);
  const struct {
    const char* what;
    uint16_t param;
    int32_t data;
    int32_t examMode;
  } cases[] = {
      {"a named exam mode", HPresetDlgMsgProcessor::kParamExamModeGiven, modes[1], modes[1]},
      {"an exam mode that is none", HPresetDlgMsgProcessor::kParamExamModeGiven, 30000, modes[0]},
      {"the entry's mail", 0, -1, current},
      {"data without the parameter", 0, modes[1], current},
  };
  std::vector<std::function<void()>> steps;
  for (const auto& c : cases)
    steps.push_back([&] {
      SCOPED_TRACE(c.what);
      Open(c.param, c.data);
      HMeasLibPresetDlgEx* d = Dialog();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->GetExamMode(), c.examMode);
      EXPECT_EQ(d->GetObjectId(), HMeasLibPresetDlgEx::kObjectId);
      EXPECT_EQ(d->GetX(), 200);
      EXPECT_LE(d->GetX() + d->GetWidth(), 1368);
      // The exam-mode box shows the exam mode edited.
      EXPECT_EQ(d->GetExamCombo()->GetItemData(d->GetExamCombo()->GetCurSel()), c.examMode);
      // Asked again while it is open: the same dialog stays.
      Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0] == c.examMode ? modes[1] : modes[0]);
      EXPECT_EQ(Dialog(), d);
      EXPECT_EQ(d->GetExamMode(), c.examMode);
      CloseSetupPage();
    });
  steps.push_back([&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); });
  Script(steps);
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  // Without the Setup screen nothing opens.
  Open(0, -1);
  EXPECT_EQ(CurrentSetupPage, nullptr);
}

// The four pages as their tabs show them, and the "Parameter" page's rule
// that "PV#04" stands alone, by clicks on the boxes.
TEST_F(MeasPresetDialog, ThePagesShowByTheirTabsAndPVStandsAlone) {
  auto clickTab = [&](int32_t index) {
    const HRect r = Dialog()->GetPages()->GetEntry(index)->GetTab()->GetRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  auto clickBox = [&](int32_t id) {
    HCheckBox* box = Dialog()->GetParameterPage()->GetBox(id);
    ASSERT_NE(box, nullptr);
    Click(box->GetX() + 8, box->GetY() + box->GetHeight() / 2);
  };
  auto ticked = [&] {
    std::vector<std::string> texts;
    for (int32_t id = HParameterPresetPage::kFirstBox; id <= 32821; ++id)
      if (HCheckBox* b = Dialog()->GetParameterPage()->GetBox(id); b && b->GetCheck()) texts.push_back(b->GetText());
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  constexpr int32_t kMD = 32810, kHR = 32818, kPV = HParameterPresetPage::kPVBox;
  Script({
      [&] { Open(0, -1); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        // The 2D page lists the items of the package's 2D study.
        auto* page2D = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetMeasurePage()->GetScanPages()->GetCurrentPage());
        ASSERT_NE(page2D, nullptr);
        ASSERT_NE(page2D->GetPanel(), nullptr);
        const HMeasPackDefEx* package = Dialog()->GetMeasurePage()->GetPackage();
        ASSERT_NE(package, nullptr);
        const HMeasStudyDefEx* study = FindStudyDefInMap(*package, 0);
        ASSERT_NE(study, nullptr);
        auto* panel = dynamic_cast<HMeasPresetAppPanel*>(page2D->GetPanel());
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->GetTree()->GetRootNode(), nullptr);
        EXPECT_EQ(panel->GetTree()->CountNodes() - 1, static_cast<int32_t>(study->SubOpIds().size()));
        ExpectGolden("meas_preset_measure.png", Dialog()->GetRect());
        clickTab(1);
      },
      [&] {
        ExpectGolden("meas_preset_caliper.png", Dialog()->GetRect());
        clickTab(2);
      },
      [&] {
        ExpectGolden("meas_preset_report.png", Dialog()->GetRect());
        clickTab(3);
      },
      [&] {
        EXPECT_EQ(ticked(), (std::vector<std::string>{"ED", "PS"}));
        ExpectGolden("meas_preset_parameter.png", Dialog()->GetRect());
        clickBox(kMD);
      },
      [&] {
        EXPECT_EQ(ticked(), (std::vector<std::string>{"ED", "MD", "PS"}));
        clickBox(kPV);
      },
      [&] {
        EXPECT_EQ(ticked(), std::vector<std::string>{"PV#04"});
        clickBox(kPV);
      },
      [&] {
        // Unticking "PV#04" ticks nothing else.
        EXPECT_TRUE(ticked().empty());
        clickBox(kPV);
      },
      [&] { clickBox(kHR); },
      [&] {
        EXPECT_EQ(ticked(), std::vector<std::string>{"HR"});
        EXPECT_TRUE(Dialog()->IsModified());
        const std::vector<HPWAutoTraceParameterData>& cache = Dialog()->GetParameterPage()->GetCache();
        ASSERT_EQ(cache.size(), 1u);
        EXPECT_EQ(std::vector<int>({cache[0].PS, cache[0].ED, cache[0].HR, cache[0].PV}), std::vector<int>({0, 0, 1, 0}));
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        EXPECT_EQ(boxes.boxes.size(), 1u);
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// The dialog is built through its layout object in the screen-layout
// variant in force, and the "Parameter" page through its own copy of it:
// the boxes the page shows are in the copy, none in the dialog's.
TEST_F(MeasPresetDialog, TheDialogAndItsParameterPageAreBuiltThroughTheLayoutInForce) {
  struct VariantGuard {
    ~VariantGuard() { LayoutVariant() = 1; }
  } guard;
  LayoutVariant() = 3;
  Script({
      [&] { Open(0, -1); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        const HMeasLibPresetLayout* layout = Dialog()->GetLayout();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->variant, 3);
        EXPECT_EQ(layout->dialog, Dialog());
        EXPECT_EQ(layout->examCombo, Dialog()->GetExamCombo());
        EXPECT_EQ(layout->pages, Dialog()->GetPages());
        EXPECT_EQ(layout->apply, Dialog()->GetApplyButton());
        EXPECT_EQ(std::vector<int32_t>({layout->apply->GetX() - Dialog()->GetX(), layout->apply->GetY() - Dialog()->GetY()}),
                  std::vector<int32_t>({656, 672}));
        const HRect r = Dialog()->GetPages()->GetEntry(3)->GetTab()->GetRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      },
      [&] {
        HParameterPresetPage* page = Dialog()->GetParameterPage();
        HCheckBox* pv = page->GetBox(HParameterPresetPage::kPVBox);
        ASSERT_NE(pv, nullptr);
        EXPECT_TRUE(pv->IsShown());
        EXPECT_TRUE(Dialog()->GetLayout()->parameterBoxes.empty());
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// A user package of the exam mode is the "Measure#01" page's package: the
// name typed into its box is the package's name, and "Apply" writes it to
// the measurement files (read back from their bytes by the Python reader).
TEST_F(MeasPresetDialog, AUserPackageTakesTheTypedNameAndApplyWritesIt) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPackDefExCustom* package = AddUserPackage(modes[0], "MyPack");
  RunOnSetup({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        HEditText* name = Dialog()->GetMeasurePage()->GetNameEdit();
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name->GetText(), "MyPack");
        EXPECT_FALSE(Dialog()->IsModified());
        Click(name->GetX() + name->GetWidth() - 4, name->GetY() + name->GetHeight() / 2);
      },
      [&] { Key(KEY_END); },
      [&] { Type("Dog"); },
      [&] {
        EXPECT_STREQ(package->GetName(), "MyPackDog");
        EXPECT_TRUE(Dialog()->IsModified());
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] { LeaveAfterApply(); },
  });
  const std::string found = StoredMeasurements();
  EXPECT_NE(found.find("MyPackDog"), std::string::npos) << found;
}

// A new package built on the 2D page by clicks and keys: items added from
// "Available Items", one made the default, moved, one deleted, a study
// named in the input box; "Apply" writes it, and after the stores read
// their files again the package and the page's tree are the same.
TEST_F(MeasPresetDialog, ANewPackageIsBuiltAsATreeAndComesBackAfterApply) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  HMeasPackDefEx* package = nullptr;
  std::vector<std::string> offered, shown;
  // A row of "Available Items": a click on the row chosen last (the first
  // at the start) gives the list the keys, which go on to the row.
  auto chooseRow = [&](HListView* list, int32_t index) {
    const int32_t from = std::max(list->GetFirstSelectedIndex(), 0);
    const HRect r = list->GetItemRect(from);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int32_t i = from; i < index; ++i) Key(KEY_DOWN);
  };
  auto clickTreeRow = [&](int32_t row) {
    HTreeView* view = panel->GetTree();
    const int32_t h = view->GetRowHeight();
    Click(view->GetX() + 60, view->GetY() + view->GetBorderWidth() + row * h + h / 2);
  };
  auto button = [&](int32_t which) { ClickCentre(panel->GetButton(which)); };
  // The root and its children, as the tree shows them.
  auto texts = [&] {
    std::vector<std::string> out;
    HTreeNode* r = panel->GetTree()->GetRootNode();
    if (!r) return out;
    out.push_back(r->GetText());
    for (HObject* c = r->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
      out.push_back(AsTreeNode(c)->GetText());
    return out;
  };
  // Rows of "Available Items" that are measurements or calculations.
  std::vector<int32_t> rows;
  auto panelOf = [&] {
    auto* page = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetMeasurePage()->GetScanPages()->GetCurrentPage());
    return page ? dynamic_cast<HMeasPresetAppPanel*>(page->GetPanel()) : nullptr;
  };
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HAppPresetTopPage::kNewPackage)));
      },
      [&] {
        package = Dialog()->GetMeasurePage()->GetPackage();
        ASSERT_NE(package, nullptr);
        ASSERT_TRUE(package->IsCustom());
        for (int32_t key : {0, 1, 3}) EXPECT_NE(FindStudyDefInMap(*package, key), nullptr) << key;
        EXPECT_EQ(FindStudyDefInMap(*package, 2), FindStudyDefInMap(*package, 0));
        HEditText* name = Dialog()->GetMeasurePage()->GetNameEdit();
        Click(name->GetX() + 4, name->GetY() + name->GetHeight() / 2);
      },
      [&] { Type("Canine"); },
      // A source package that holds nested studies; the filter row "Study"
      // offers studies only; then "All" again.
      [&] {
        panel = panelOf();
        ASSERT_NE(panel, nullptr);
        HComboBox* source = panel->GetSource();
        int16_t row = -1;
        for (int16_t i = 0; i < source->GetCount() && row < 0; ++i) {
          std::set<int32_t> seen;
          std::vector<int32_t> studies;
          HMeasPresetTreeBinding::CollectAvailableItems(source->GetItemData(i), 0, 2, seen, studies);
          if (!studies.empty()) row = i;
        }
        ASSERT_GE(row, 0);
        source->SelectAndNotify(row);
      },
      [&] {
        // A new source starts at the first filter row.
        EXPECT_EQ(panel->GetFilterRow(), 0);
        panel->GetFilter()->SelectAndNotify(2);
      },
      [&] {
        HListView* list = panel->GetAvailable();
        EXPECT_GT(list->GetItemCount(), 0);
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
          EXPECT_NE(HMeasDefManagerEx::Instance().FindStudyDef(static_cast<int32_t>(list->GetItemData(i))), nullptr) << i;
        panel->GetFilter()->SelectAndNotify(3);
      },
      [&] {
        EXPECT_STREQ(package->GetName(), "Canine");
        panel = panelOf();
        ASSERT_NE(panel, nullptr);
        HListView* list = panel->GetAvailable();
        for (int32_t i = 0; i < list->GetItemCount() && rows.size() < 3; ++i)
          if (!HMeasDefManagerEx::Instance().FindStudyDef(static_cast<int32_t>(list->GetItemData(i)))) rows.push_back(i);
        ASSERT_EQ(rows.size(), 3u);
        for (int32_t i : rows) offered.push_back(list->GetItemText(0, i));
        chooseRow(list, rows[0]);
      },
      [&] { button(HMeasPresetAppPanel::kAdd); },
      [&] { chooseRow(panel->GetAvailable(), rows[1]); },
      [&] { button(HMeasPresetAppPanel::kAdd); },
      [&] { chooseRow(panel->GetAvailable(), rows[2]); },
      [&] { button(HMeasPresetAppPanel::kAdd); },
      [&] {
        EXPECT_EQ(texts(), (std::vector<std::string>{"Canine", offered[0], offered[1], offered[2]}));
        clickTreeRow(1);
      },
      // The tree's own key takes the selection to the next row.
      [&] { Key(KEY_DOWN); },
      [&] { button(HMeasPresetAppPanel::kDefault); },
      [&] { button(HMeasPresetAppPanel::kUp); },
      [&] {
        EXPECT_EQ(texts(), (std::vector<std::string>{"Canine", offered[1] + "  \x19", offered[0], offered[2]}));
        clickTreeRow(2);
      },
      [&] { button(HMeasPresetAppPanel::kRemove); },
      [&] { button(HMeasPresetAppPanel::kNewStudy); },
  });
  // Steps queued once the input box runs, so that they follow its own.
  std::vector<std::function<void()>> afterBox = {
      [&] {
        shown = texts();
        EXPECT_EQ(shown, (std::vector<std::string>{"Canine", offered[1] + "  \x19", offered[2], "Heart"}));
        EXPECT_TRUE(Dialog()->IsModified());
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] {
        EXPECT_FALSE(Dialog()->IsModified());
        for (const auto& b : boxes.boxes) ADD_FAILURE() << b.text;
        CloseSetupPage();
        // The stores read their files again, as at a start.
        Mail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_RELOAD, 0, 0);
        Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]);
      },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        HMeasPackDefEx* again = Dialog()->GetMeasurePage()->GetPackage();
        ASSERT_NE(again, nullptr);
        EXPECT_STREQ(again->GetName(), "Canine");
        panel = panelOf();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(texts(), shown);
        for (int32_t key : {1, 3}) EXPECT_NE(FindStudyDefInMap(*again, key), nullptr) << key;
        CloseSetupPage();
        EXPECT_TRUE(boxes.boxes.empty());
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  };
  WhenShown<HInputDlg>([&](HInputDlg* box) {
    EXPECT_STREQ(box->GetPrompt()->GetText(), "Study Name");
    Script({[&] { Type("Heart"); }, [&] { ClickCentre(ShownDialog<HInputDlg>()->GetOk()); }});
    Script(afterBox);
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  const std::string found = StoredMeasurements();
  for (const char* name : {"Canine", "Heart"}) EXPECT_NE(found.find(name), std::string::npos) << name << found;
}

// "Property" on a factory item of a new package, by clicks: the dialog's
// result boxes show the item's results, one is unticked, and after OK a
// user stand-in for the factory item holds its place in the study and the
// tree, with that result no longer shown; the factory item is unchanged.
TEST_F(MeasPresetDialog, PropertyTurnsAFactoryItemIntoAUserStandInInItsPlace) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  int32_t factoryId = -1, firstResult = -1;
  std::vector<std::pair<int32_t, uint8_t>> factoryEntries;
  auto entries = [](const HBaseMeasOpDef* def) {
    std::vector<std::pair<int32_t, uint8_t>> out;
    const auto* op = dynamic_cast<const HMeasOpDef*>(def);
    for (int32_t i = 0; op && i < op->GetEntryCount(); ++i) out.emplace_back(op->GetEntry(i)->itemId, op->GetEntry(i)->enabled);
    return out;
  };
  // A measurement the dialog gives a result box.
  Script(PropertyOfNewFactoryItem(
      panel, factoryId, [](const HMeasStdOpDef& op) { return op.GetEntryCount() > 0 && op.GetEntry(0)->enabled; },
      [&] { factoryEntries = entries(HMeasDefManagerEx::Instance().FindDef(factoryId)); }));
  std::vector<std::function<void()>> afterDialog = {
      [&] {
        HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
        ASSERT_EQ(study->SubOpIds().size(), 1u);
        const int32_t standIn = study->SubOpIds()[0];
        EXPECT_NE(standIn, factoryId);
        const auto* made = dynamic_cast<const HMeasPseudoOpDefCustom*>(HMeasPoolDefEx::GetInstance()->FindOpDef(standIn));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetRefOpId(), factoryId);
        EXPECT_EQ(panel->GetBinding()->FindNodeById(standIn), panel->GetBinding()->GetSelectedNode());
        const std::vector<std::pair<int32_t, uint8_t>> got = entries(made);
        ASSERT_FALSE(got.empty());
        for (const auto& [item, shown] : got) EXPECT_TRUE(item != firstResult || shown == 0) << item;
        EXPECT_EQ(entries(HMeasDefManagerEx::Instance().FindDef(factoryId)), factoryEntries);
        // Every user definition the edit made or touched, field by field.
        ExpectGoldenMeasPool(PoolGolden("pool_factory_stand_in.txt"));
        EXPECT_TRUE(Dialog()->IsModified());
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  };
  WhenShown<HMeasItemPropertyDlg>([&](HMeasItemPropertyDlg* dialog) {
    auto* itemPanel = dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel());
    ASSERT_NE(itemPanel, nullptr);
    ASSERT_GT(itemPanel->GetResultList()->GetItemCount(), 0);
    EXPECT_EQ(dialog->GetX(), 346);
    EXPECT_EQ(dialog->GetWidth(), HMeasItemPropertyDlg::kWidth);
    // A factory measurement keeps its name.
    EXPECT_TRUE(itemPanel->GetNameEdit()->IsDisabled());
    EXPECT_STREQ(itemPanel->GetNameEdit()->GetText(), HMeasDefManagerEx::Instance().FindDef(factoryId)->GetName());
    ExpectGolden("meas_item_property.png", dialog->GetRect());
    firstResult = itemPanel->RowItem(0);
    EXPECT_TRUE(itemPanel->IsRowChecked(0));
    Script(ClickRowCheckThenOk(itemPanel->GetResultList(), 0));
    Script(afterDialog);
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// The result's "CalcMethod" in "Property": a measured result offers its
// value modes, shows its own ("Last"), and the one chosen ("Max") is the
// item's after OK, and in the measurement store's file after Apply, as the
// Python reader reads it.
TEST_F(MeasPresetDialog, AResultsMethodChosenInPropertyReachesTheStoreOnApply) {
  HMeasPresetAppPanel* panel = nullptr;
  int32_t factoryId = -1, result = -1;
  Script(PropertyOfNewFactoryItem(
      panel, factoryId,
      [](const HMeasStdOpDef& op) {
        const HBaseMeasItemDefEx* item =
            op.GetEntryCount() > 0 ? HMeasPoolDefEx::GetInstance()->FindItemDef(op.GetEntry(0)->itemId) : nullptr;
        return item && !(item->GetType() & MEAS_KIND_CALC) && item->GetMethod() == -2;
      },
      [] {}));
  WhenShown<HMeasItemPropertyDlg>([&](HMeasItemPropertyDlg* dialog) {
    auto* itemPanel = dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel());
    ASSERT_NE(itemPanel, nullptr);
    HListView* list = itemPanel->GetResultList();
    result = itemPanel->RowItem(0);
    auto* cell = dynamic_cast<HMeasComboBoxListCell*>(list->GetCell(2, 0));
    ASSERT_NE(cell, nullptr) << "a measured result's method is a choice";
    EXPECT_STREQ(cell->GetText(), "Last");
    const HRect r = list->GetItemRect(0);
    Script({
        [&, list, r] { Click(r.left + list->GetColumnWidths()[0] + list->GetColumnWidths()[1] + 20, (r.top + r.bottom) / 2); },
        [&, cell, list] {
          HComboBox* chooser = cell->GetEditor();
          ASSERT_NE(chooser, nullptr);
          std::vector<std::string> offered;
          for (int16_t i = 0; i < chooser->GetCount(); ++i) offered.emplace_back(chooser->GetItemText(i));
          EXPECT_EQ(offered, (std::vector<std::string>{"Avg", "Last", "Min", "Max"}));
          chooser->SetCurSel(3);
          list->EndEdit();
          EXPECT_STREQ(list->GetItemText(2, 0), "Max");
          ClickCentre(dynamic_cast<HGraphObject*>(ShownDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID)));
        },
        [&] {
          // The choice is the value selector the exam database reads.
          EXPECT_EQ(HMeasPoolDefEx::GetInstance()->FindItemDef(result)->GetValueSelector(), -7);
          // The new package is named, so that Apply takes it.
          ClickCentre(Dialog()->GetMeasurePage()->GetNameEdit());
        },
        [&] { Type("Method Dogs"); },
        [&] { ClickCentre(Dialog()->GetApplyButton()); },
        [&] { LeaveAfterApply(); },
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  const std::string stored = StoredMeasurements();
  EXPECT_NE(stored.find(" method 1=" + std::to_string(result) + " 2=-7 3=-7\n"), std::string::npos) << stored.substr(0, 3000);
}

// "Property" on a factory item whose method measures with a choice of
// calipers: the dialog's "Tool" shows the item's own, another is chosen,
// and after OK the user stand-in measures with that one; the factory item
// keeps its own.
TEST_F(MeasPresetDialog, PropertysToolChoiceIsTheCaliperTheStandInMeasuresWith) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  int32_t factoryId = -1, chosen = -1, factoryTool = -2;
  Script(PropertyOfNewFactoryItem(
      panel, factoryId,
      [](const HMeasStdOpDef& op) {
        std::vector<int32_t> tools;
        GetMethodExtraMeanings(op.GetMethod(), tools);
        return tools.size() >= 2;
      },
      [&] { factoryTool = HMeasDefManagerEx::Instance().FindDef(factoryId)->GetProperty(MEAS_PROP_SECOND_METHOD); }));
  std::vector<std::function<void()>> afterDialog = {
      [&] {
        HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
        ASSERT_EQ(study->SubOpIds().size(), 1u);
        const auto* made = dynamic_cast<const HMeasPseudoOpDefCustom*>(
            HMeasPoolDefEx::GetInstance()->FindOpDef(study->SubOpIds()[0]));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetProperty(MEAS_PROP_SECOND_METHOD), chosen);
        EXPECT_EQ(GetEffectiveMethod(made->GetMethod(), made->GetProperty(MEAS_PROP_SECOND_METHOD)), chosen);
        EXPECT_EQ(HMeasDefManagerEx::Instance().FindDef(factoryId)->GetProperty(MEAS_PROP_SECOND_METHOD), factoryTool);
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  };
  WhenShown<HMeasItemPropertyDlg>([&](HMeasItemPropertyDlg* dialog) {
    auto* itemPanel = dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel());
    ASSERT_NE(itemPanel, nullptr);
    HComboBox* tool = itemPanel->GetToolCombo();
    ASSERT_NE(tool, nullptr);
    ASSERT_GE(tool->GetCount(), 2);
    // The item's own caliper is the one shown.
    const int16_t shown = tool->GetCurSel();
    ASSERT_GE(shown, 0);
    if (factoryTool >= 0) {
      EXPECT_EQ(tool->GetItemData(shown), factoryTool);
    }
    const auto other = static_cast<int16_t>(shown == 0 ? 1 : 0);
    chosen = tool->GetItemData(other);
    Script({[tool, other] { tool->SelectAndNotify(other); },
            [this] { ClickCentre(dynamic_cast<HGraphObject*>(ShownDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID))); }});
    Script(afterDialog);
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// "Property" on a factory measurement whose calipers lay a region of
// interest: its width shows in mm with one decimal and keeps one decimal as
// it is typed; OK refuses widths outside 5 to 20 mm with a box, the dialog
// staying; 20 is taken by the user stand-in, the factory item keeps its own.
TEST_F(MeasPresetDialog, PropertysRoiWidthIsTypedWithOneDecimalWithinItsRange) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  int32_t factoryId = -1;
  float factoryWidth = 0;
  Script(PropertyOfNewFactoryItem(
      panel, factoryId, [](const HMeasStdOpDef& op) { return op.GetMethod() == HMeasItemPropertyPanel::kRoiMethod; },
      [&] {
        factoryWidth = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(factoryId))->GetRulerParam();
      }));
  WhenShown<HMeasItemPropertyDlg>([&](HMeasItemPropertyDlg* dialog) {
    auto* itemPanel = dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel());
    ASSERT_NE(itemPanel, nullptr);
    HEditText* roi = itemPanel->GetRoiEdit();
    ASSERT_NE(roi, nullptr);
    EXPECT_STREQ(roi->GetText(), "10.0");
    auto ok = [this] { ClickCentre(dynamic_cast<HGraphObject*>(ShownDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID))); };
    std::vector<std::function<void()>> edits = {
        [roi, this] {
          roi->SetText("");
          ClickCentre(roi);
        },
        [this] { Type("12.34"); },
        [roi] { EXPECT_STREQ(roi->GetText(), "12.3"); },
    };
    for (const char* refused : {"4.9", "20.1"}) {
      edits.push_back([roi, ok, refused] {
        roi->SetText(refused);
        ok();
      });
      edits.push_back([dialog, refused, this] {
        EXPECT_TRUE(dialog->IsRunning()) << refused;
        ASSERT_EQ(boxes.boxes.size(), 1u) << refused;
        EXPECT_EQ(boxes.boxes[0].text, "ROI Width value should between 5~20 mm");
        boxes.boxes.clear();
      });
    }
    edits.push_back([roi, ok] {
      roi->SetText("20");
      ok();
    });
    edits.push_back([&] {
      EXPECT_TRUE(boxes.boxes.empty());
      HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
      ASSERT_EQ(study->SubOpIds().size(), 1u);
      const auto* made = dynamic_cast<const HMeasOpDef*>(HMeasPoolDefEx::GetInstance()->FindOpDef(study->SubOpIds()[0]));
      ASSERT_NE(made, nullptr);
      EXPECT_NE(made->GetId(), factoryId);
      EXPECT_FLOAT_EQ(made->GetRulerParam(), 20.0f);
      EXPECT_FLOAT_EQ(dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(factoryId))->GetRulerParam(),
                      factoryWidth);
      boxes.answer = DLG_RESULT_CANCEL;
      CloseSetupPage();
      Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
    });
    Script(edits);
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// "Property" on the spectrum trace of a new package's PW page, by clicks:
// "Extend Sub Menu" ticked and OK, the trace's stand-in in the study is
// split into measurements of its own results, PS measured as method 18 and
// TAMAX as 32; the pool records them as the stand-in's split.
TEST_F(MeasPresetDialog, APWItemsSubMenuSplitsItsResultsIntoMeasurementsOfTheirOwn) {
  constexpr int32_t kPS = 100136, kTAMAX = 100139;
  HMeasPresetAppPanel* panel = nullptr;
  Script(PropertyOfPWTrace(panel));
  std::vector<std::function<void()>> afterDialog = {
      [&] {
        HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), MEAS_KEY_PW);
        ASSERT_NE(study, nullptr);
        ASSERT_EQ(study->SubOpIds().size(), 1u);
        const int32_t standIn = study->SubOpIds()[0];
        HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
        ASSERT_NE(dynamic_cast<const HMeasPseudoOpDefCustom*>(pool.FindOpDef(standIn)), nullptr);
        EXPECT_EQ(pool.FindOpDef(standIn)->GetProperty(MEAS_PROP_SUBMENU), 1);
        std::vector<int32_t> split;
        pool.GetLinks(standIn, split);
        std::map<int32_t, int32_t> methodBySource;
        for (int32_t id : split)
          if (const auto* op = dynamic_cast<const HMeasOpDefCustom*>(pool.FindOpDef(id)))
            methodBySource[op->GetSourceOpId()] = op->GetMethod();
        EXPECT_EQ(methodBySource[kPS], 18);
        EXPECT_EQ(methodBySource[kTAMAX], 32);
        ExpectGoldenMeasPool(PoolGolden("pool_pw_split.txt"));
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  };
  WhenShown<HMeasItemPropertyDlg>([&](HMeasItemPropertyDlg* dialog) {
    auto* itemPanel = dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel());
    ASSERT_NE(itemPanel, nullptr);
    HCheckBox* box = itemPanel->GetExtendSubMenuBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetCheck());
    // The factory trace selects online, which shuts the sub-menu box: the
    // user unticks it first.
    HCheckBox* online = itemPanel->GetOnlineSelectBox();
    ASSERT_NE(online, nullptr);
    Script({[this, online] { Click(online->GetX() + 8, online->GetY() + online->GetHeight() / 2); }});
    Script(ClickBoxThenOk(box));
    Script(afterDialog);
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// The trace's three menu boxes exclude each other, clicked one after the
// other: a ticked one unticks and disables the other two (and the caliper
// choice, but for "Online_Select"), unticking it opens them all again; the
// online choice OK takes is the stand-in's (the factory trace's is on).
TEST_F(MeasPresetDialog, TheTracesMenuBoxesExcludeEachOtherAndOnlineSelectIsKept) {
  HMeasPresetAppPanel* panel = nullptr;
  Script(PropertyOfPWTrace(panel));
  WhenShown<HMeasItemPropertyDlg>([&](HMeasItemPropertyDlg* dialog) {
    // A PW item's controller gets the PW panel.
    auto* item = dynamic_cast<UMeasPWItemPropertyPanel*>(dialog->GetPanel());
    ASSERT_NE(item, nullptr);
    HCheckBox* extend = item->GetExtendSubMenuBox();
    HCheckBox* composite = item->GetCompositeMenuBox();
    HCheckBox* online = item->GetOnlineSelectBox();
    ASSERT_TRUE(extend && composite && online) << "the trace's tool selects online";
    // The box clicked, then each box's tick and enabled state afterwards
    // (extend, composite, online).
    struct Case {
      HCheckBox* clicked;
      bool ticks[3], enabled[3];
    };
    // The factory trace selects online: the other two start shut.
    EXPECT_TRUE(online->GetCheck());
    EXPECT_FALSE(extend->IsOwnEnabled());
    EXPECT_FALSE(composite->IsOwnEnabled());
    const std::vector<Case> cases = {
        {online, {false, false, false}, {true, true, true}},     {extend, {true, false, false}, {true, false, false}},
        {extend, {false, false, false}, {true, true, true}},     {composite, {false, true, false}, {false, true, false}},
        {composite, {false, false, false}, {true, true, true}},  {online, {false, false, true}, {false, false, true}},
        {online, {false, false, false}, {true, true, true}},
    };
    std::vector<std::function<void()>> clicks;
    for (size_t i = 0; i < cases.size(); ++i) {
      clicks.push_back([this, c = cases[i]] { Click(c.clicked->GetX() + 8, c.clicked->GetY() + c.clicked->GetHeight() / 2); });
      clicks.push_back([=] {
        const Case& c = cases[i];
        HCheckBox* boxes3[] = {extend, composite, online};
        for (int32_t k = 0; k < 3; ++k) {
          EXPECT_EQ(boxes3[k]->GetCheck(), c.ticks[k]) << "click " << i << " box " << k;
          EXPECT_EQ(boxes3[k]->IsOwnEnabled(), c.enabled[k]) << "click " << i << " box " << k;
        }
      });
    }
    clicks.push_back([this] {
      ClickCentre(dynamic_cast<HGraphObject*>(ShownDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID)));
    });
    clicks.push_back([&] {
      HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), MEAS_KEY_PW);
      ASSERT_NE(study, nullptr);
      ASSERT_EQ(study->SubOpIds().size(), 1u);
      const auto* standIn = dynamic_cast<const HMeasOpDef*>(HMeasPoolDefEx::GetInstance()->FindOpDef(study->SubOpIds()[0]));
      ASSERT_NE(standIn, nullptr);
      EXPECT_EQ(standIn->GetOpFlag(), 0) << "online select, unticked at the end";
      EXPECT_EQ(standIn->GetProperty(MEAS_PROP_SUBMENU), 0);
      boxes.answer = DLG_RESULT_CANCEL;
      CloseSetupPage();
      Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
    });
    Script(std::move(clicks));
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// The measure page's panel over a new package: ">>" copies every listed
// item into the study and "<<" takes them all out again, each a change the
// page hears of; the buttons follow the tree; the sequence box writes the
// study's sequence; the filter row chosen on 2D comes back after the M page
// was shown, while the M page starts on its own row; another exam mode
// starts every scan mode afresh.
TEST_F(MeasPresetDialog, TheAppPanelMovesEveryItemAndKeepsEachScanModesFilter) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  HMeasStudyDefEx* study = nullptr;
  auto enabled = [&](int32_t id) { return !panel->GetButton(id)->IsDisabled(); };
  auto clickTab = [this](int32_t index) {
    const HRect r = Dialog()->GetMeasurePage()->GetScanPages()->GetEntry(index)->GetTab()->GetRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  int32_t listed = 0;
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HAppPresetTopPage::kNewPackage))); },
      [&] {
        panel = ShownStudyPanel();
        ASSERT_NE(panel, nullptr);
        study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
        ASSERT_NE(study, nullptr);
        ASSERT_TRUE(ShowSourceOffering(panel, [](int32_t id) { return !HMeasDefManagerEx::Instance().FindStudyDef(id); }));
        panel->SetFilter(0);
        listed = panel->GetAvailable()->GetItemCount();
        ASSERT_GT(listed, 1);
        Dialog()->GetMeasurePage()->ClearModified();
        // Only the root: nothing to take out, move or mark.
        for (int32_t id : {HMeasPresetAppPanel::kRemove, HMeasPresetAppPanel::kRemoveAll, HMeasPresetAppPanel::kProperty,
                           HMeasPresetAppPanel::kDefault, HMeasPresetAppPanel::kUp, HMeasPresetAppPanel::kDown})
          EXPECT_FALSE(enabled(id)) << id;
        EXPECT_TRUE(enabled(HMeasPresetAppPanel::kAddAll));
        EXPECT_FALSE(enabled(HMeasPresetAppPanel::kAdd));
        ClickCentre(panel->GetButton(HMeasPresetAppPanel::kAddAll));
      },
      [&] {
        EXPECT_EQ(study->SubOpIds().size(), static_cast<size_t>(listed));
        EXPECT_EQ(panel->GetBinding()->CountNodes(), listed + 1);
        EXPECT_TRUE(panel->IsModified());
        EXPECT_TRUE(enabled(HMeasPresetAppPanel::kRemoveAll));
        panel->GetSequence()->SelectAndNotify(2);
      },
      [&] {
        EXPECT_EQ(study->GetProperty(MEAS_PROP_ORDER), 3);
        ClickCentre(panel->GetButton(HMeasPresetAppPanel::kRemoveAll));
      },
      [&] {
        EXPECT_TRUE(study->SubOpIds().empty());
        EXPECT_EQ(panel->GetBinding()->CountNodes(), 1);
        EXPECT_FALSE(enabled(HMeasPresetAppPanel::kRemoveAll));
        panel->GetFilter()->SelectAndNotify(1);
      },
      [&] { clickTab(1); },
      [&] {
        HMeasPresetAppPanel* m = ShownStudyPanel();
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m, panel);
        EXPECT_EQ(m->GetFilterRow(), 0);
        clickTab(0);
      },
      [&] {
        panel = ShownStudyPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetFilterRow(), 1);
        Dialog()->GetExamCombo()->SelectAndNotify(1);
      },
      [&] {
        // Another exam mode: no scan mode keeps the rows its panels left.
        for (uint16_t key : {0, 1, 3})
          for (int32_t mail : {HMeasPresetAppPanel::kGetSourceRow, HMeasPresetAppPanel::kGetFilterRow}) {
            HChildMessage asked{0, mail, key, 0, 0};
            ASSERT_TRUE(Dialog()->GetMeasurePage()->GetState().HandleNotify(asked));
            EXPECT_EQ(asked.result, -1) << mail << " key " << key;
          }
        clickTab(1);
      },
      [&] {
        // A panel without a kept row starts on the first filter, listed.
        HMeasPresetAppPanel* m = ShownStudyPanel();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetFilterRow(), 0);
        const int32_t shown = m->GetAvailable()->GetItemCount();
        m->SetFilter(0);
        EXPECT_EQ(m->GetAvailable()->GetItemCount(), shown);
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// One menu for all scan modes, ticked on the M page of a new package: the
// 2D study (also under key 2) and the Zivudid study take the M study's
// items, every study is marked linked, and the one shared panel shows them.
TEST_F(MeasPresetDialog, TickingOneMenuOnTheMPageCopiesItToEveryScanMode) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPresetAppPanel* panel = nullptr;
  HMeasPackDefEx* package = nullptr;
  int32_t item = -1;
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HAppPresetTopPage::kNewPackage))); },
      [&] {
        package = Dialog()->GetMeasurePage()->GetPackage();
        const HRect r = Dialog()->GetMeasurePage()->GetScanPages()->GetEntry(1)->GetTab()->GetRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      },
      [&] {
        auto* page = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetMeasurePage()->GetScanPages()->GetCurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetKey(), MEAS_KEY_M);
        panel = dynamic_cast<HMeasPresetAppPanel*>(page->GetPanel());
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(ShowSourceOffering(panel, [](int32_t) { return true; }));
        ASSERT_GT(panel->GetAvailable()->GetItemCount(), 0);
        item = static_cast<int32_t>(panel->GetAvailable()->GetItemData(0));
        const HRect r = panel->GetAvailable()->GetItemRect(0);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      },
      [&] { ClickCentre(panel->GetButton(HMeasPresetAppPanel::kAdd)); },
      [&] {
        HCheckBox* box = Dialog()->GetMeasurePage()->GetSameMenuBox();
        Click(box->GetX() + 8, box->GetY() + box->GetHeight() / 2);
      },
      [&] {
        EXPECT_TRUE(Dialog()->GetMeasurePage()->UsesSameMenu());
        for (int32_t key : {0, 1, 2, 3}) {
          SCOPED_TRACE(key);
          HMeasStudyDefEx* s = FindStudyDefInMap(*package, key);
          ASSERT_NE(s, nullptr);
          EXPECT_EQ(s->SubOpIds(), std::vector<int32_t>{item});
          EXPECT_EQ(s->GetProperty(MEAS_PROP_SAME_MENU), 1);
        }
        EXPECT_EQ(FindStudyDefInMap(*package, 2), FindStudyDefInMap(*package, 0));
        EXPECT_NE(Dialog()->GetMeasurePage()->GetTopPanel()->GetBinding()->FindNodeById(item), nullptr);
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// The "Report" page by clicks: a template made the exam mode's own, moved
// down with its mark, another deleted; Apply stores the order and the exam
// mode's template, which the stores read from their files again.
TEST_F(MeasPresetDialog, TheReportPagesDefaultOrderAndDeletionReachTheStores) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  AddStoredTemplates({{"K-Alpha", "Alpha"}, {"K-Beta", "Beta"}});
  HReportPresetPage* page = nullptr;
  auto keys = [] {
    HReportTemplateList list;
    GetMeasPresetInfoAccessorHolder().Get()->GetReportTemplates(list);
    std::vector<std::string> out;
    for (const HReportTemplate* t : list) out.push_back(t->id);
    DeleteReportTemplates(list);
    return out;
  };
  // The list's rows: the template's key, "*" behind the exam mode's own.
  auto rows = [&] {
    std::vector<std::string> out;
    HListView* list = page->GetList();
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
      out.push_back(std::string(list->GetItem(i)->GetName()) + (*list->GetItemText(0, i) ? "*" : ""));
    return out;
  };
  auto clickRow = [&](const std::string& key) {
    HListView* list = page->GetList();
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
      if (key == list->GetItem(i)->GetName()) {
        const HRect r = list->GetItemRect(i);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      }
  };
  auto button = [&](int32_t id) { ClickCentre(page->GetButton(id)); };
  std::vector<std::string> before;
  RunOnSetup({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        ClickTab(2);
      },
      [&] {
        page = Dialog()->GetReportPage();
        ASSERT_NE(page->GetList(), nullptr);
        before = rows();
        ASSERT_GE(before.size(), 3u);
        // One template is the exam mode's own.
        EXPECT_EQ(std::count_if(before.begin(), before.end(), [](const std::string& r) { return r.back() == '*'; }), 1);
        EXPECT_EQ(before[before.size() - 2], "K-Alpha");
        clickRow("K-Alpha");
      },
      [&] {
        EXPECT_FALSE(page->GetButton(HReportPresetPage::kDefault)->IsDisabled());
        EXPECT_FALSE(page->GetButton(HReportPresetPage::kMoveDown)->IsDisabled());
        button(HReportPresetPage::kDefault);
      },
      [&] {
        EXPECT_TRUE(page->GetButton(HReportPresetPage::kDefault)->IsDisabled());
        button(HReportPresetPage::kMoveDown);
      },
      [&] {
        const std::vector<std::string> now = rows();
        ASSERT_EQ(now.size(), before.size());
        EXPECT_EQ(now[now.size() - 2], "K-Beta");
        EXPECT_EQ(now.back(), "K-Alpha*");
        // The last row moves no further.
        EXPECT_TRUE(page->GetButton(HReportPresetPage::kMoveDown)->IsDisabled());
        clickRow("K-Beta");
      },
      [&] { button(HReportPresetPage::kDelete); },
      [&] {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Are you sure you want to delete selected items?");
        boxes.boxes.clear();
        EXPECT_EQ(rows().back(), "K-Alpha*");
        EXPECT_EQ(rows().size(), before.size() - 1);
        EXPECT_TRUE(Dialog()->IsModified());
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] { LeaveAfterApply(); },
  });
  // Read from the files again, as at a start.
  Mail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_RELOAD, 0, 0);
  const std::vector<std::string> after = keys();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), "K-Alpha");
  EXPECT_EQ(std::count(after.begin(), after.end(), "K-Beta"), 0);
  EXPECT_EQ(ExamReportTemplateId(modes[0]), "K-Alpha");
}

// A user's item deleted while the dialog is open leaves the templates the
// "Report" page edits, and the page has something to apply; without the
// dialog nobody answers for the templates.
TEST_F(MeasPresetDialog, AnItemDeletedWhileTheDialogIsOpenLeavesTheTemplatesItsReportPageEdits) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  AddStoredTemplates({{"K-Gamma", "Gamma"}});
  HReportTemplateList* noDialog = nullptr;
  Mail(MEAS_PRESET_DIALOG_ID, MEAS_MAIL_EDITED_TEMPLATES, 0, reinterpret_cast<intptr_t>(&noDialog));
  EXPECT_EQ(noDialog, nullptr);
  constexpr int32_t kItem = 100000777;
  RunOnSetup({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        HReportPresetPage* page = Dialog()->GetReportPage();
        ASSERT_NE(page, nullptr);
        ASSERT_FALSE(page->EditedTemplates().empty());
        HReportItemDataDef* root = page->EditedTemplates().front()->GetReportItemRoot();
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddItemDef(new HCalcItemDefCustomEx(kItem, "Gone")));
        const int32_t before = root->GetChildCount();
        root->AddChild(new HReportItemCompatibleDataDef(990777, "Gone", "", REPORT_ITEM_CALC, kItem));
        EXPECT_FALSE(page->IsModified());
        MeasPoolDefAccessor().DeleteItem(kItem);
        EXPECT_EQ(root->GetChildCount(), before);
        EXPECT_EQ(HMeasPoolDefEx::GetInstance()->FindItemDef(kItem), nullptr);
        EXPECT_TRUE(page->IsModified());
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] { LeaveAfterApply(); },
  });
}

// The report's package choices: the report packages the pool holds, the
// general one left out; a row outside answers the general package and a
// package not listed the first row.
TEST_F(MeasPresetDialog, TheReportPackageListHoldsThePoolsPackagesButTheGeneralOne) {
  const ReportPackageList list;
  const ReportAppList all;
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  int32_t held = 0;
  for (int32_t i = 0; i < all.GetCount(); ++i) held += pool.HasPackage(all.GetPackageId(i)) ? 1 : 0;
  ASSERT_GT(list.GetCount(), 1);
  EXPECT_EQ(list.GetCount(), held);
  for (int32_t r = 0; r < list.GetCount(); ++r) {
    EXPECT_NE(list.PackageAt(r), 1) << r;
    EXPECT_TRUE(pool.HasPackage(list.PackageAt(r))) << r;
    EXPECT_EQ(list.RowOf(list.PackageAt(r)), r);
    EXPECT_STREQ(list.NameAt(r), all.GetPackageName(all.IndexOfPackage(list.PackageAt(r))));
  }
  EXPECT_EQ(list.PackageAt(-1), 1);
  EXPECT_EQ(list.PackageAt(list.GetCount()), 1);
  EXPECT_EQ(list.RowOf(-77), 0);
  EXPECT_STREQ(list.NameAt(list.GetCount()), "");
}

TEST(ReportVessels, OneVesselBoxChangesOnlyItsBit) {
  const struct {
    int32_t mask, bit;
    bool checked;
    int32_t after;
  } cases[] = {
      {1, 3, false, 0xF6},     // ICA off "all vessels"
      {0xF6, 3, true, 0xFE},   // and on again
      {0x02, 1, false, 0x00},  // the last one off
      {0x00, 7, true, 0x80},
  };
  for (const auto& c : cases) EXPECT_EQ(SetVesselBit(c.mask, c.bit, c.checked), c.after) << c.mask << " " << c.bit;
}

// "New" on the "Report" page by clicks and keys: the editor takes a name,
// the vascular package (every vessel ticked), ICA unticked, an empty study
// (its name once; a second time refused); OK adds the template and, at 50
// templates, "New" stops. Apply stores it as made.
TEST_F(MeasPresetDialog, ANewReportTemplateIsMadeInTheEditorUpToFifty) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  if (!HMeasPoolDefEx::GetInstance()->HasPackage(HReportTemplateConfigDlg::kVascularPackage))
    GTEST_SKIP() << "no vascular package";
  HMeasPresetInfoAccessor* accessor = GetMeasPresetInfoAccessorHolder().Get();
  HReportTemplateList stored;
  accessor->GetReportTemplates(stored);
  for (int32_t n = static_cast<int32_t>(stored.size()); n < HReportPresetPage::kMaxTemplates - 1; ++n)
    stored.push_back(new HImpReportTemplate("K-" + std::to_string(n), "Filler " + std::to_string(n)));
  ASSERT_TRUE(accessor->SaveReportTemplates(stored));
  DeleteReportTemplates(stored);
  HReportPresetPage* page = nullptr;
  HReportTemplateConfigDlg* editor = nullptr;
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] { ClickTab(2); },
      [&] {
        page = Dialog()->GetReportPage();
        ASSERT_EQ(page->GetList()->GetItemCount(), HReportPresetPage::kMaxTemplates - 1);
        ClickCentre(page->GetButton(HReportPresetPage::kNew));
      },
  });
  WhenShown<HReportTemplateConfigDlg>([&](HReportTemplateConfigDlg* d) {
    editor = d;
    // Opened by the page, it stands in the system layer, not in the page.
    EXPECT_EQ(d->GetParent(), GetSystemLayer());
    Script({
        [&] { Type("Canine Vessels"); },
        [&] {
          HComboBox* packages = editor->GetPackageCombo();
          int16_t row = -1;
          for (int16_t i = 0; i < packages->GetCount(); ++i)
            if (packages->GetItemData(i) == HReportTemplateConfigDlg::kVascularPackage) row = i;
          ASSERT_GE(row, 0);
          packages->SelectAndNotify(row);
        },
        [&] {
          for (int32_t id = HReportTemplateConfigDlg::kFirstVessel; id <= HReportTemplateConfigDlg::kLastVessel; ++id)
            EXPECT_TRUE(editor->GetBox(id)->GetCheck()) << id;
          ExpectGolden("report_template_editor.png", editor->GetRect());
          HCheckBox* ica = editor->GetBox(32772);
          Click(ica->GetX() + 8, ica->GetY() + ica->GetHeight() / 2);
        },
        [&] {
          EXPECT_FALSE(editor->GetBox(32772)->GetCheck());
          ClickCentre(dynamic_cast<HGraphObject*>(Descendant(editor, HReportTemplateConfigDlg::kAddStudy)));
        },
    });
    // "Add Study" twice: a name with trailing blanks, then the same name.
    auto addStudy = [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(editor, HReportTemplateConfigDlg::kAddStudy))); };
    auto boxButton = [&](int32_t id) {
      ClickCentre(dynamic_cast<HGraphObject*>(Descendant(ShownDialog<HReportStudyConfigDlg>(), id)));
    };
    WhenShown<HReportStudyConfigDlg>([&, addStudy, boxButton](HReportStudyConfigDlg* study) {
      EXPECT_EQ(study->GetParent(), GetSystemLayer()) << "not the editor's child";
      Script({
          [&] { Type("Neck  "); },
          [&, boxButton] { boxButton(HReportStudyConfigDlg::kOk); },
          [&, addStudy] {
            ASSERT_EQ(editor->GetPendingStudies().size(), 1u);
            EXPECT_EQ(editor->GetPendingStudies().begin()->second, "Neck");
            addStudy();
          },
      });
      WhenShown<HReportStudyConfigDlg>([&, boxButton](HReportStudyConfigDlg*) {
        Script({
            [&] { Type("Neck"); },
            [&, boxButton] { boxButton(HReportStudyConfigDlg::kOk); },
            [&, boxButton] {
              ASSERT_EQ(boxes.boxes.size(), 1u);
              EXPECT_EQ(boxes.boxes[0].text, "This user-defined study name exists!");
              boxes.boxes.clear();
              boxButton(HReportStudyConfigDlg::kCancel);
            },
            [&] {
              EXPECT_EQ(editor->GetPendingStudies().size(), 1u);
              ClickCentre(dynamic_cast<HGraphObject*>(Descendant(editor, HReportTemplateConfigDlg::kOk)));
            },
            [&] {
              const HReportTemplateList& made = page->GetTemplates();
          ASSERT_EQ(made.size(), static_cast<size_t>(HReportPresetPage::kMaxTemplates));
          EXPECT_EQ(made.back()->name, "Canine Vessels");
          EXPECT_EQ(made.back()->application, HReportTemplateConfigDlg::kVascularPackage);
          EXPECT_EQ(made.back()->ftMask, 0xF6);
          EXPECT_TRUE(made.back()->ftFlag);
          EXPECT_TRUE(page->GetButton(HReportPresetPage::kNew)->IsDisabled());
          EXPECT_TRUE(page->GetButton(HReportPresetPage::kImport)->IsDisabled());
          ASSERT_EQ(boxes.boxes.size(), 1u) << "the limit reached is said";
          EXPECT_EQ(boxes.boxes[0].text, "Maximum templates system can provide!");
          boxes.boxes.clear();
          // The study made is the template's, empty, under its root.
          const HReportItemDataDef* root = made.back()->GetReportItemRoot();
          ASSERT_NE(root, nullptr);
          ASSERT_EQ(root->GetChildCount(), 1);
          EXPECT_STREQ(root->GetChild(0)->GetName(), "Neck");
          EXPECT_TRUE(root->GetChild(0)->IsGroup());
          ClickCentre(Dialog()->GetApplyButton());
            },
            [&] { LeaveAfterApply(); },
        });
      });
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  Mail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_RELOAD, 0, 0);
  HReportTemplateList again;
  accessor->GetReportTemplates(again);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.back()->name, "Canine Vessels");
  EXPECT_EQ(again.back()->ftMask, 0xF6);
  EXPECT_EQ(again.back()->application, HReportTemplateConfigDlg::kVascularPackage);
  const HReportItemDataDef* storedRoot = again.back()->GetReportItemRoot();
  ASSERT_NE(storedRoot, nullptr);
  ASSERT_EQ(storedRoot->GetChildCount(), 1);
  EXPECT_STREQ(storedRoot->GetChild(0)->GetName(), "Neck");
  DeleteReportTemplates(again);
}

// The editor keeps template names apart: a name another template holds
// (trailing blanks aside) is refused with "This report name exists!" and the
// template keeps its name; the edited template's own name, and one that
// differs in letter case only, are taken.
TEST_F(MeasPresetDialog, TheEditorRefusesANameAnotherTemplateHolds) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  const HReportNameCompareList names = {{"Canine Heart", "K-1"}, {"Feline Heart", "K-3"}};
  struct Case {
    const char* key;
    const char* typed;
    const char* kept;  // the template's name afterwards
  } cases[] = {
      {"K-2", "Canine Heart", "Old"},   {"K-2", "Canine Heart  ", "Old"},
      {"K-1", "Canine Heart", "Canine Heart"}, {"K-2", "canine heart", "canine heart"},
  };
  for (const Case& c : cases) {
    HImpReportTemplate report(c.key, "Old");
    HReportTemplateConfigDlg editor(nullptr, 0, 100, 50, &report, &names, nullptr, modes[0]);
    editor.GetNameEdit()->SetText(c.typed);
    boxes.boxes.clear();
    editor.OnOK();
    const bool refused = std::string(c.kept) == "Old";
    ASSERT_EQ(boxes.boxes.size(), refused ? 1u : 0u) << c.key << " " << c.typed;
    if (refused) {
      EXPECT_EQ(boxes.boxes[0].text, "This report name exists!");
    }
    EXPECT_EQ(report.name, c.kept) << c.key << " " << c.typed;
  }
}

// The editor's tree by clicks: ">" puts the available row's item last
// under the root and moves the list's selection on; the same item again
// adds nothing; with an item selected in the tree the next goes right after
// it; "<" on the last child selects the one before; "Move Up" swaps it with
// the one above; OK makes the template's tree of copies with new ids.
TEST_F(MeasPresetDialog, TheTemplateEditorsTreeFollowsItsButtons) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HReportPresetPage* page = nullptr;
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] { ClickTab(2); },
      [&] {
        page = Dialog()->GetReportPage();
        ClickCentre(page->GetButton(HReportPresetPage::kNew));
      },
  });
  std::vector<std::string> names;
  std::vector<int32_t> catalogueIds;
  HReportTemplateConfigDlg* editor = nullptr;
  HListView* list = nullptr;
  WhenShown<HReportTemplateConfigDlg>([&](HReportTemplateConfigDlg* shown) {
    editor = shown;
    list = editor->GetAvailable();
    ASSERT_GE(list->GetItemCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
      names.emplace_back(editor->AvailableItem(i)->GetName());
      catalogueIds.push_back(editor->AvailableItem(i)->GetId());
    }
    auto row = [this, &list](int32_t i) {
      const HRect r = list->GetItemRect(i);
      Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    auto node = [this, &editor](int32_t i) {
      HTreeView* view = editor->GetTree();
      const int32_t h = view->GetRowHeight();
      Click(view->GetX() + 60, view->GetY() + view->GetBorderWidth() + i * h + h / 2);
    };
    auto press = [this, &editor](int32_t id) { ClickCentre(editor->GetButton(id)); };
    auto tree = [&editor] {
      std::vector<std::string> texts;
      HTreeNode* root = editor->GetTree()->GetRootNode();
      for (HObject* c = root->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
        texts.emplace_back(AsTreeNode(c)->GetText());
      return texts;
    };
    Script({
        [&] { Type("Tree Order"); },
        [&, row] { row(0); },
        [&, press] { press(HReportTemplateConfigDlg::kAdd); },
        [&, press, tree] {
          EXPECT_EQ(tree(), (std::vector<std::string>{names[0]}));
          EXPECT_EQ(list->GetFirstSelectedIndex(), 1);
          press(HReportTemplateConfigDlg::kAdd);
        },
        [&, row, tree] {
          EXPECT_EQ(tree(), (std::vector<std::string>{names[0], names[1]}));
          row(0);
        },
        [&, press] { press(HReportTemplateConfigDlg::kAdd); },
        [&, node, tree] {
          EXPECT_EQ(tree(), (std::vector<std::string>{names[0], names[1]})) << "the same item twice";
          EXPECT_EQ(list->GetFirstSelectedIndex(), 1);
          node(1);
        },
        [&, row] { row(2); },
        [&, press] { press(HReportTemplateConfigDlg::kAdd); },
        [&, node, tree] {
          EXPECT_EQ(tree(), (std::vector<std::string>{names[0], names[2], names[1]})) << "after the selected item";
          node(3);
        },
        [&, press] { press(HReportTemplateConfigDlg::kRemove); },
        [&, press, tree] {
          EXPECT_EQ(tree(), (std::vector<std::string>{names[0], names[2]}));
          ASSERT_NE(editor->GetTree()->GetSelectedNode(), nullptr);
          EXPECT_EQ(editor->GetTree()->GetSelectedNode()->GetText(), names[2]) << "the node before the last";
          EXPECT_TRUE(editor->GetButton(HReportTemplateConfigDlg::kMoveDown)->IsDisabled());
          press(HReportTemplateConfigDlg::kMoveUp);
        },
        [&, press, tree] {
          EXPECT_EQ(tree(), (std::vector<std::string>{names[2], names[0]}));
          EXPECT_TRUE(editor->IsTreeChanged());
          press(HReportTemplateConfigDlg::kOk);
        },
        [&] {
          const HReportTemplate* made = page->GetTemplates().back();
          ASSERT_EQ(made->name, "Tree Order");
          const HReportItemDataDef* root = made->GetReportItemRoot();
          ASSERT_EQ(root->GetChildCount(), 2);
          EXPECT_EQ(root->GetChild(0)->GetName(), names[2]);
          EXPECT_EQ(root->GetChild(1)->GetName(), names[0]);
          for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(std::count(catalogueIds.begin(), catalogueIds.end(), root->GetChild(i)->GetId()), 0)
                << "a copy of its own";
          ClickCentre(Dialog()->GetApplyButton());
        },
        [&] { LeaveAfterApply(); },
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// "Edit" by clicks and keys: the editor opens on the template's copy; OK
// takes the name typed under the same key, Cancel leaves the template.
TEST_F(MeasPresetDialog, EditChangesATemplateOnlyByOk) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  AddStoredTemplates({{"K-Alpha", "Alpha"}});
  HReportPresetPage* page = nullptr;
  auto alpha = [&]() -> const HReportTemplate* {
    for (const HReportTemplate* t : page->GetTemplates())
      if (t->id == "K-Alpha") return t;
    return nullptr;
  };
  auto editorButton = [&](int32_t id) {
    ClickCentre(dynamic_cast<HGraphObject*>(Descendant(ShownDialog<HReportTemplateConfigDlg>(), id)));
  };
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] { ClickTab(2); },
      [&] {
        page = Dialog()->GetReportPage();
        const HReportTemplateList& all = page->GetTemplates();
        const auto row = static_cast<int32_t>(std::find(all.begin(), all.end(), alpha()) - all.begin());
        const HRect r = page->GetList()->GetItemRect(row);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      },
      [&] { ClickCentre(page->GetButton(HReportPresetPage::kEdit)); },
  });
  WhenShown<HReportTemplateConfigDlg>([&, editorButton](HReportTemplateConfigDlg* d) {
    EXPECT_STREQ(d->GetNameEdit()->GetText(), "Alpha");
    Script({
        [&] { Key(KEY_END); },
        [&] { Type(" Dog"); },
        [&, editorButton] { editorButton(HReportTemplateConfigDlg::kOk); },
        [&] {
          ASSERT_NE(alpha(), nullptr);
          EXPECT_EQ(alpha()->name, "Alpha Dog");
          ClickCentre(page->GetButton(HReportPresetPage::kEdit));
        },
    });
    WhenShown<HReportTemplateConfigDlg>([&, editorButton](HReportTemplateConfigDlg*) {
      Script({
          [&] { Type("gone"); },
          [&, editorButton] { editorButton(HReportTemplateConfigDlg::kCancel); },
          [&] {
            EXPECT_EQ(alpha()->name, "Alpha Dog");
            EXPECT_TRUE(boxes.boxes.empty());
            ClickCentre(Dialog()->GetApplyButton());
          },
          [&] { LeaveAfterApply(); },
      });
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

// Stands in for the file dialog: each question takes the next path (empty:
// cancelled).
class ScriptedPaths : public HPresetPathChooser {
 public:
  std::string ChooseFile(bool load, const char*) override {
    loads.push_back(load);
    std::string next = paths.empty() ? std::string() : paths.front();
    if (!paths.empty()) paths.erase(paths.begin());
    return next;
  }
  std::string ChooseFolder(const char*) override { return {}; }
  int32_t AskOverwrite(const std::string&) override { return NO; }
  std::vector<std::string> paths;
  std::vector<bool> loads;
};

class CustomMeasureTransfer : public MeasPresetDialog {
 protected:
  CustomMeasureTransfer() {
    SetPresetPathPickers(&paths);
    modes = MeasPresetExamModeIds();
  }
  ~CustomMeasureTransfer() override {
    SetPresetPathPickers(nullptr);
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  // The user measurements' own file, as the host holds it.
  std::string StoreFile() {
    char path[kPresetPathBuffer] = {};
    auto* store = dynamic_cast<HDataServerBase*>(FindObjectById(2155));
    EXPECT_TRUE(store && store->GetDataFilePath(path, sizeof path));
    return root.Host(path);
  }
  static std::string Bytes(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Press(int32_t id) { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), id))); }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& b : boxes.boxes) out.push_back(b.text);
    boxes.boxes.clear();
    return out;
  }
  ScriptedPaths paths;
  std::vector<int32_t> modes;
};

// A stick: Export Custom writes the store's file over what was there,
// without a question; a damaged file and a cancelled choice change nothing;
// Import Custom of the exported file is taken, and Apply writes the store's
// file as it was exported.
TEST_F(CustomMeasureTransfer, AStickRoundTripGivesTheSameFile) {
  ASSERT_FALSE(modes.empty());
  std::filesystem::create_directories(root.Host("F:\\"));
  HDrvSymbol::Instance().SetDriveKind('F', DRIVE_USB);
  HDrvSymbol::Instance().SetMounted('F', true);
  root.WriteFile("F:\\Custom.PSD", "an older file");
  root.WriteFile("F:\\Bad.PSD", "not a preset file at all");
  std::string exported;
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        paths.paths = {"F:\\Custom.PSD"};
        Press(HMeasLibPresetDlgEx::kExportCustom);
      },
      [&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Export Custom Measure Succeed!"});
        exported = Bytes(root.Host("F:\\Custom.PSD"));
        EXPECT_TRUE(exported == Bytes(StoreFile())) << "the exported file is not the store's";
        paths.paths = {"F:\\Bad.PSD", ""};
        Press(HMeasLibPresetDlgEx::kImportCustom);
      },
      [&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Import Custom Measure Failed!"});
        EXPECT_FALSE(Dialog()->IsModified());
        Press(HMeasLibPresetDlgEx::kImportCustom);
      },
      [&] {
        // Cancelled: nothing shown.
        EXPECT_TRUE(Messages().empty());
        paths.paths = {"F:\\Custom.PSD"};
        Press(HMeasLibPresetDlgEx::kImportCustom);
      },
      [&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Import Custom Measure Succeed!"});
        EXPECT_TRUE(Dialog()->IsModified());
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] {
        EXPECT_TRUE(Bytes(StoreFile()) == exported) << "the store's file differs from the one exported";
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(paths.loads, (std::vector<bool>{false, true, true, true}));
}

// A blank CD-R in the simulated writer behind E:: without a staging folder
// the export fails; with one it is staged as "temp.dat" there (a leftover
// one replaced) and burnt
// under the chosen name; the disc's file, as an outside reader extracts it,
// is the store's file.
TEST_F(CustomMeasureTransfer, ADiscExportIsStagedAndBurnt) {
  if (!HavePeer("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  ASSERT_FALSE(modes.empty());
  ASSERT_TRUE(UseSimulatedDisc('E', root.Host("D:\\disc.img"), "CD-R"));
  HBurnMng::Instance()->SetRecorderDrive('E');
  HDiscStatusMng::GetInstance().SetPollPause(0);
  std::string staging;
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        paths.paths = {"E:\\Custom.PSD"};
        Press(HMeasLibPresetDlgEx::kExportCustom);
      },
      [&] {
        // Without a staging folder nothing is copied.
        EXPECT_EQ(Messages(), std::vector<std::string>{"Export Custom Measure Failed!"});
        root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nPresetDataBackupDir=D:\\Stage\\\n");
        HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
        HEnvironmentConfig::Instance().Load();
        // The configuration moves a folder on D: into the program's folder.
        staging = PresetStagingFolder() + "temp.dat";
        ASSERT_NE(staging, "temp.dat");
        root.WriteFile(staging, "left from an earlier export");
        paths.paths = {"E:\\Custom.PSD"};
        Press(HMeasLibPresetDlgEx::kExportCustom);
      },
      [&] {
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  const std::string stored = Bytes(StoreFile());
  ASSERT_FALSE(stored.empty());
  EXPECT_FALSE(HFsObj().IsFileExist(staging.c_str())) << "the job deletes the copy staged for it";
  EXPECT_TRUE(RunPeer({"isoinfo", "-i", root.Host("D:\\disc.img"), "-x", "/CUSTOM.PSD;1"}) == stored)
      << "isoinfo reads other bytes";
  HISOFile::ReleaseAll();
  HSimMmcDrive::Instance().Unload();
  resetScsiTransport();
}

// "Export" and "Import" on the "Report" page by clicks: a damaged file is
// refused; a template of the same name is covered in its place under a new
// key when the user agrees, and left when not; a template deleted and
// imported again comes at the end.
TEST_F(CustomMeasureTransfer, ReportTemplatesGoOutAndComeBackByName) {
  ASSERT_FALSE(modes.empty());
  std::filesystem::create_directories(root.Host("F:\\"));
  HDrvSymbol::Instance().SetDriveKind('F', DRIVE_USB);
  HDrvSymbol::Instance().SetMounted('F', true);
  root.WriteFile("F:\\Bad.PSD", "not a template file");
  AddStoredTemplates({{"K-Alpha", "Alpha"}, {"K-Beta", "Beta"}});
  HReportPresetPage* page = nullptr;
  auto names = [&] {
    std::vector<std::string> out;
    for (const HReportTemplate* t : page->GetTemplates()) out.push_back(t->name);
    return out;
  };
  auto keyOf = [&](const std::string& name) {
    for (const HReportTemplate* t : page->GetTemplates())
      if (t->name == name) return t->id;
    return std::string();
  };
  auto choose = [&](const std::string& name) {
    const std::vector<std::string> n = names();
    const auto at = static_cast<int32_t>(std::find(n.begin(), n.end(), name) - n.begin());
    const HRect r = page->GetList()->GetItemRect(at);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  auto press = [&](int32_t id) { ClickCentre(page->GetButton(id)); };
  std::vector<std::string> before;
  std::string covered;
  RunOnSetup({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] { ClickTab(2); },
      [&] {
        page = Dialog()->GetReportPage();
        before = names();
        choose("Alpha");
      },
      [&] {
        paths.paths = {"F:\\Alpha.PSD"};
        press(HReportPresetPage::kExport);
      },
      [&] { choose("Beta"); },
      [&] {
        paths.paths = {"F:\\Beta.PSD"};
        press(HReportPresetPage::kExport);
      },
      [&] {
        EXPECT_TRUE(Messages().empty());
        press(HReportPresetPage::kDelete);
      },
      [&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Are you sure you want to delete selected items?"});
        EXPECT_EQ(keyOf("Beta"), "");
        paths.paths = {"F:\\Bad.PSD"};
        press(HReportPresetPage::kImport);
      },
      [&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Import failed!"});
        paths.paths = {"F:\\Alpha.PSD"};
        press(HReportPresetPage::kImport);
      },
      [&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Repeated Name! Cover it?"});
        covered = keyOf("Alpha");
        EXPECT_NE(covered, "K-Alpha");
        EXPECT_FALSE(covered.empty());
        std::vector<std::string> expected = before;
        expected.erase(std::find(expected.begin(), expected.end(), "Beta"));
        EXPECT_EQ(names(), expected);
        boxes.answer = DLG_RESULT_CANCEL;
        paths.paths = {"F:\\Alpha.PSD"};
        press(HReportPresetPage::kImport);
      },
      [&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Repeated Name! Cover it?"});
        EXPECT_EQ(keyOf("Alpha"), covered);
        boxes.answer = DLG_RESULT_OK;
        paths.paths = {"F:\\Beta.PSD"};
        press(HReportPresetPage::kImport);
      },
      [&] {
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(names().back(), "Beta");
        EXPECT_NE(keyOf("Beta"), "K-Beta");
        EXPECT_EQ(names().size(), before.size());
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] { LeaveAfterApply(); },
  });
}

// The "Caliper" page's 2D panel over the exam mode's general study: "<<"
// puts every chosen item back at the top of "Available Items" in its order,
// ">" puts the selected row after the chosen row selected, the default's
// mark follows its item through a move and leaves with it; the page holds the choice when the panel goes and
// "Apply" writes it into a general package of the exam mode's own, leaving
// the built-in package, which every exam mode shares, as it was.
TEST_F(MeasPresetDialog, TheCaliperPanelsChoiceIsHeldByThePageAndApplyWritesItIntoTheExamModesOwnPackage) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPresetGenPanel* panel = nullptr;
  int32_t written = -1;
  std::vector<int32_t> shipped, chosen;
  const HMeasStudyDefEx* builtIn = nullptr;
  auto shown = [] {
    HGeneralPresetTopPage* page = Dialog()->GetCaliperPage();
    auto* scan = page && page->GetScanPages() ? dynamic_cast<HScanModeStudyPage*>(page->GetScanPages()->GetCurrentPage()) : nullptr;
    return scan ? dynamic_cast<HMeasPresetGenPanel*>(scan->GetPanel()) : nullptr;
  };
  auto ids = [](HListView* list) {
    std::vector<int32_t> out;
    for (int32_t r = 0; r < list->GetItemCount(); ++r) out.push_back(static_cast<int32_t>(list->GetItemData(r)));
    return out;
  };
  auto marks = [](HListView* list) {
    std::string out;
    for (int32_t r = 0; r < list->GetItemCount(); ++r) out += *list->GetItemText(0, r) ? '*' : '.';
    return out;
  };
  auto select = [](HListView* list, int32_t row) {
    list->SetCurSel(row, true);
    list->SetItemSelected(row, true);
  };
  auto press = [&](int32_t id) { ClickCentre(panel->GetButton(id)); };
  RunOnSetup({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        const HRect r = Dialog()->GetPages()->GetEntry(1)->GetTab()->GetRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      },
      [&] {
        panel = shown();
        ASSERT_NE(panel, nullptr);
        const HMeasPackDefEx* package = Dialog()->GetCaliperPage()->GetPackage();
        ASSERT_TRUE(package && !package->IsCustom()) << "the exam mode starts with the built-in general package";
        builtIn = FindStudyDefInMap(*package, 0);
        ASSERT_NE(builtIn, nullptr);
        shipped = builtIn->SubOpIds();
        EXPECT_EQ(ids(panel->GetSelected()), Dialog()->GetCaliperPage()->GetChoice(0));
        ASSERT_GE(panel->GetSelected()->GetItemCount(), 3);
        EXPECT_TRUE(panel->GetButton(HMeasPresetGenPanel::kRemoveAll)->IsOwnEnabled());
        EXPECT_FALSE(panel->GetButton(HMeasPresetGenPanel::kRemove)->IsOwnEnabled()) << "no chosen row selected";
        chosen = ids(panel->GetSelected());
        press(HMeasPresetGenPanel::kRemoveAll);
      },
      [&] {
        EXPECT_TRUE(panel->IsModified());
        EXPECT_EQ(panel->GetSelected()->GetItemCount(), 0);
        const std::vector<int32_t> back = ids(panel->GetAvailable());
        ASSERT_GE(back.size(), chosen.size());
        EXPECT_EQ(std::vector<int32_t>(back.begin(), back.begin() + static_cast<ptrdiff_t>(chosen.size())), chosen);
        EXPECT_EQ(panel->GetDefaultRow(), -1);
        // The third, then the first row: the first goes after the chosen
        // row selected, and the list keeps its place.
        select(panel->GetAvailable(), 2);
        panel->UpdateButtons();
        press(HMeasPresetGenPanel::kAdd);
      },
      [&] {
        EXPECT_EQ(ids(panel->GetSelected()), std::vector<int32_t>{chosen[2]});
        EXPECT_EQ(panel->GetAvailable()->GetFirstSelectedIndex(), 2);
        select(panel->GetAvailable(), 0);
        panel->UpdateButtons();
        press(HMeasPresetGenPanel::kAdd);
      },
      [&] {
        EXPECT_EQ(ids(panel->GetSelected()), (std::vector<int32_t>{chosen[2], chosen[0]}));
        // Default on the second row, moved up: the mark goes with it.
        press(HMeasPresetGenPanel::kDefault);
      },
      [&] {
        EXPECT_EQ(marks(panel->GetSelected()), ".*");
        press(HMeasPresetGenPanel::kUp);
      },
      [&] {
        EXPECT_EQ(ids(panel->GetSelected()), (std::vector<int32_t>{chosen[0], chosen[2]}));
        EXPECT_EQ(marks(panel->GetSelected()), "*.");
        EXPECT_EQ(panel->GetDefaultRow(), 0);
        EXPECT_FALSE(panel->GetButton(HMeasPresetGenPanel::kUp)->IsOwnEnabled()) << "on the first row";
        select(panel->GetAvailable(), 0);
        panel->UpdateButtons();
        press(HMeasPresetGenPanel::kAdd);
      },
      [&] {
        // Added after the default's row: the mark stays on its item.
        EXPECT_EQ(ids(panel->GetSelected()), (std::vector<int32_t>{chosen[0], chosen[1], chosen[2]}));
        EXPECT_EQ(marks(panel->GetSelected()), "*..");
        select(panel->GetSelected(), 0);
        panel->UpdateButtons();
        press(HMeasPresetGenPanel::kRemove);
      },
      [&] {
        EXPECT_EQ(panel->GetDefaultRow(), -1) << "the default left with its item";
        EXPECT_EQ(ids(panel->GetSelected()), (std::vector<int32_t>{chosen[1], chosen[2]}));
        select(panel->GetSelected(), 1);
        panel->UpdateButtons();
        press(HMeasPresetGenPanel::kDefault);
      },
      [&] {
        panel->GetSequence()->SelectAndNotify(2);  // "Next#02"
        // The M page: the 2D panel hands its choice to the page as it goes.
        const HRect r = Dialog()->GetCaliperPage()->GetScanPages()->GetEntry(1)->GetTab()->GetRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      },
      [&] {
        EXPECT_EQ(Dialog()->GetCaliperPage()->GetChoice(0), (std::vector<int32_t>{chosen[1], chosen[2]}));
        EXPECT_TRUE(Dialog()->IsModified());
        EXPECT_EQ(builtIn->SubOpIds(), shipped) << "nothing is written before Apply";
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] {
        EXPECT_FALSE(Dialog()->GetCaliperPage()->IsModified());
        const HMeasPackDefEx* own = Dialog()->GetCaliperPage()->GetPackage();
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->IsCustom());
        EXPECT_FALSE(IsApplicationPackage(*own));
        HMeasPackIterator it(modes[0], 2 | 8, true);
        ASSERT_TRUE(it.Next());
        EXPECT_EQ(it.GetPackDef(), own) << "the exam mode's general package now";
        EXPECT_EQ(DefaultPackageFor(0, modes[0]), own->GetId()) << "the package measuring takes";
        const HMeasStudyDefEx* study = FindStudyDefInMap(*own, 0);
        ASSERT_NE(study, nullptr);
        EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{chosen[1], chosen[2]}));
        written = study->GetId();
        EXPECT_EQ(study->GetProperty(MEAS_PROP_ORDER), 3);
        EXPECT_EQ(study->GetProperty(MEAS_PROP_DEFAULT_SUBOP), 1);
        EXPECT_EQ(builtIn->SubOpIds(), shipped);
        LeaveAfterApply();
      },
  });
  // The store's file, as the Python reader reads it: the new study with
  // the two items in their order.
  const std::string found = StoredMeasurements();
  const size_t at = found.find(" Study 1=" + std::to_string(written) + " ");
  ASSERT_NE(at, std::string::npos) << found;
  const std::string line = found.substr(at, found.find('\n', at) - at);
  const size_t first = line.find(std::to_string(chosen[1]) + ":");
  EXPECT_NE(first, std::string::npos) << line;
  EXPECT_NE(line.find(std::to_string(chosen[2]) + ":", first), std::string::npos) << line;
}

// A caliper choice made for one exam mode goes into that exam mode's own
// general package when another exam mode is chosen, and "Apply" keeps it;
// the exam mode chosen after it, left unchanged, gets no package.
TEST_F(MeasPresetDialog, ACaliperChoiceIsKeptWhenAnotherExamModeIsChosenBeforeApply) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_GE(modes.size(), 2u);
  int32_t first = -1, second = -1, kept = -1;
  auto ownGeneral = [](int32_t examMode) -> const HMeasPackDefEx* {
    HMeasPackIterator it(examMode, 2 | 8, true);
    return it.Next() ? it.GetPackDef() : nullptr;
  };
  RunOnSetup({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        first = Dialog()->GetExamMode();
        EXPECT_EQ(ownGeneral(first), nullptr);
        const HRect r = Dialog()->GetPages()->GetEntry(1)->GetTab()->GetRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      },
      [&] {
        auto* scan = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetCaliperPage()->GetScanPages()->GetCurrentPage());
        auto* panel = scan ? dynamic_cast<HMeasPresetGenPanel*>(scan->GetPanel()) : nullptr;
        ASSERT_NE(panel, nullptr);
        ASSERT_GE(panel->GetSelected()->GetItemCount(), 2);
        kept = static_cast<int32_t>(panel->GetSelected()->GetItemData(1));
        panel->GetSelected()->SetCurSel(0, true);
        panel->UpdateButtons();
        ClickCentre(panel->GetButton(HMeasPresetGenPanel::kRemove));
      },
      [&] {
        HComboBox* combo = Dialog()->GetExamCombo();
        const int16_t row = combo->GetCurSel() == 0 ? 1 : 0;
        combo->SetCurSel(row);
        Dialog()->SelectExamMode(row, true);
        second = Dialog()->GetExamMode();
        ASSERT_NE(second, first);
        ASSERT_NE(ownGeneral(first), nullptr) << "committed as the exam mode was left";
        EXPECT_EQ(FindStudyDefInMap(*ownGeneral(first), 0)->SubOpIds().front(), kept);
        EXPECT_TRUE(Dialog()->IsModified()) << "committed, not yet applied";
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] {
        EXPECT_FALSE(Dialog()->IsModified());
        EXPECT_EQ(ownGeneral(second), nullptr);
        LeaveAfterApply();
      },
  });
  const HMeasPackDefEx* own = ownGeneral(first);
  ASSERT_NE(own, nullptr);
  const std::string found = StoredMeasurements();
  EXPECT_NE(found.find(" Study 1=" + std::to_string(FindStudyDefInMap(*own, 0)->GetId()) + " "), std::string::npos)
      << found;
}

// The exam open while the dialog is: an in-memory database the measurement
// side reaches as the current exam's, with the ids of its stored rows.
class ExamBehindDialog {
 public:
  ExamBehindDialog() {
    s_exam = &m_exam;
    SetMeasExamDatabaseSource([] { return s_exam; });
  }
  ~ExamBehindDialog() {
    SetMeasExamDatabaseSource(nullptr);
    s_exam = nullptr;
  }
  HDBMeasManage& Db() { return m_exam; }
  void Store(int32_t item) { ASSERT_TRUE(m_exam.WriteRow(OneValueResult(10, item, 0, 1.0f, 3001), false)); }
  std::set<int32_t> StoredIds() {
    std::vector<HMeasRowData> rows;
    m_exam.ReadAllRows(rows);
    std::set<int32_t> ids;
    for (const HMeasRowData& r : rows) ids.insert(r.dataId);
    return ids;
  }

 private:
  static inline HDBMeasManage* s_exam = nullptr;
  HDBMeasManage m_exam{MeasPatientInfo{}, "MeasTable", nullptr};
};

// What the panels report is kept until the dialog closes: "Apply" commits
// the transaction they opened on the exam's measurements and drops the
// stored results of every changed item (a deleted one keeps its rows);
// leaving without "Apply" rolls back what was done to the exam since.
TEST_F(MeasPresetDialog, ApplyDropsTheChangedItemsStoredResultsAndLeavingWithoutItRollsTheExamBack) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  ExamBehindDialog exam;
  constexpr int32_t kChanged = 101687, kDeleted = 101688, kInside = 101692, kAfterApply = 101696;
  exam.Store(kChanged);
  exam.Store(kDeleted);
  auto openTransaction = [&](int32_t item) {
    ASSERT_TRUE(exam.Db().BeginTransaction());
    Mail(HMeasLibPresetDlgEx::kObjectId, MAIL_MEAS_PRESET_TRANSACTION_OPENED, 0, 0);
    exam.Store(item);
  };
  RunOnSetup({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_FALSE(Dialog()->GetEdits().TransactionOpened());
        openTransaction(kInside);
        std::set<int32_t> changed = {kChanged}, deleted = {kDeleted};
        Mail(HMeasLibPresetDlgEx::kObjectId, MAIL_MEAS_PRESET_IDS_CHANGED, 0, reinterpret_cast<intptr_t>(&changed));
        Mail(HMeasLibPresetDlgEx::kObjectId, MAIL_MEAS_PRESET_IDS_DELETED, 0, reinterpret_cast<intptr_t>(&deleted));
        EXPECT_EQ(Dialog()->GetEdits().ChangedIds(), changed);
        EXPECT_EQ(Dialog()->GetEdits().DeletedIds(), deleted);
        EXPECT_TRUE(Dialog()->GetEdits().TransactionOpened());
        Dialog()->GetMeasurePage()->SetModified();
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] {
        EXPECT_FALSE(exam.Db().IsInTransaction());
        EXPECT_EQ(exam.StoredIds(), (std::set<int32_t>{kDeleted, kInside}));
        openTransaction(kAfterApply);
        Dialog()->GetMeasurePage()->SetModified();
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  EXPECT_FALSE(exam.Db().IsInTransaction());
  EXPECT_EQ(exam.StoredIds(), (std::set<int32_t>{kDeleted, kInside}));
}

// "Apply" with nothing to apply only checks the package's name: a nameless
// package holding an item is refused with the message and nothing is
// written or announced. Once the package is named and a definition went,
// "Apply" writes it, tells the preset manager the results are to be
// computed afresh when Setup ends, and registers a new custom items' marker.
TEST_F(MeasPresetDialog, ApplyChecksOnlyTheNameWhenNothingChangedAndAnnouncesChangedDefinitions) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  HMeasPackDefExCustom* package = AddUserPackage(modes[0], "");
  int32_t item = -1;
  for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops())
    if (item < 0 && dynamic_cast<HMeasStdOpDef*>(def.get())) item = id;
  ASSERT_GE(item, 0);
  FindStudyDefInMap(*package, 0)->AddSubOp(item, -1, false);
  const std::string stored = StoredMeasurements();
  auto marker = [] {
    const char* uid = GetMeasIdNameMap().FindUid(kMeasParamUidId);
    return std::string(uid ? uid : "");
  };
  // The marker of this run's custom items, as the program registers it.
  ASSERT_TRUE(HMeasParamMng::GetInstance()->RefreshRegistryEntry());
  const std::string first = marker();
  ASSERT_FALSE(first.empty());
  RunOnSetup({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        ASSERT_EQ(Dialog()->GetMeasurePage()->GetPackage(), package);
        EXPECT_FALSE(Dialog()->IsModified());
        boxes.boxes.clear();
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Please input measure package name!");
        EXPECT_EQ(presets->MeasPresetsChanged(), 0);
        EXPECT_EQ(marker(), first);
        EXPECT_EQ(StoredMeasurements(), stored);
        HEditText* name = Dialog()->GetMeasurePage()->GetNameEdit();
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->IsFocused());
        Click(name->GetX() + name->GetWidth() - 4, name->GetY() + name->GetHeight() / 2);
      },
      [&] { Type("Vet"); },
      [&] {
        std::set<int32_t> gone = {item};
        Mail(HMeasLibPresetDlgEx::kObjectId, MAIL_MEAS_PRESET_IDS_DELETED, 0, reinterpret_cast<intptr_t>(&gone));
        boxes.boxes.clear();
        ClickCentre(Dialog()->GetApplyButton());
      },
      [&] {
        for (const auto& b : boxes.boxes) ADD_FAILURE() << b.text;
        EXPECT_EQ(presets->MeasPresetsChanged(), 1);
        EXPECT_FALSE(marker().empty());
        EXPECT_NE(marker(), first);
        EXPECT_NE(StoredMeasurements().find("Vet"), std::string::npos);
        LeaveAfterApply();
      },
  });
}

// OK in "Property" tells the dialog which definition changed and opens the
// transaction on the exam's measurements that the dialog later commits or
// rolls back.
TEST_F(MeasPresetDialog, PropertysOkReportsTheChangedItemAndOpensTheExamsTransaction) {
  ExamBehindDialog exam;
  HMeasPresetAppPanel* panel = nullptr;
  int32_t factoryId = -1;
  Script(PropertyOfNewFactoryItem(
      panel, factoryId, [](const HMeasStdOpDef& op) { return op.GetEntryCount() > 0 && op.GetEntry(0)->enabled; },
      [] {}));
  WhenShown<HMeasItemPropertyDlg>([&](HMeasItemPropertyDlg* dialog) {
    auto* itemPanel = dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel());
    ASSERT_NE(itemPanel, nullptr);
    EXPECT_TRUE(Dialog()->GetEdits().ChangedIds().empty());
    Script(ClickRowCheckThenOk(itemPanel->GetResultList(), 0));
    Script({[&] {
      const int32_t standIn = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0)->SubOpIds().at(0);
      EXPECT_EQ(Dialog()->GetEdits().ChangedIds(), std::set<int32_t>{standIn});
      EXPECT_TRUE(Dialog()->GetEdits().TransactionOpened());
      EXPECT_TRUE(exam.Db().IsInTransaction());
      boxes.answer = DLG_RESULT_CANCEL;
      CloseSetupPage();
      Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
    }});
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_FALSE(exam.Db().IsInTransaction()) << "rolled back as the dialog closed";
}

// The exam mode's application packages: its factory ones and its own.
void ExamModeAppPackages(int32_t mode, const HMeasPackDefEx*& factory, std::vector<int32_t>& own) {
  factory = nullptr;
  own.clear();
  HMeasPackIterator it(mode, 1, true);
  while (it.Next()) {
    const HMeasPackDefEx* p = it.GetPackDef();
    if (p->IsCustom())
      own.push_back(p->GetId());
    else if (!factory)
      factory = p;
  }
}

// An exam mode with only factory packages is edited through a user package
// the page makes for it: ">" and another sequence go into that package's
// study with the buttons a user package has, the factory study stays as it was,
// and leaving without Apply takes the made package away again.
TEST_F(MeasPresetDialog, AnExamModeWithOnlyFactoryPackagesIsEditedThroughItsOwnUserPackage) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_FALSE(modes.empty());
  const HMeasPackDefEx* factory = nullptr;
  std::vector<int32_t> own;
  ExamModeAppPackages(modes[0], factory, own);
  ASSERT_NE(factory, nullptr);
  ASSERT_TRUE(own.empty()) << "the exam mode starts with factory packages only";
  HMeasStudyDefEx* factoryStudy = FindStudyDefInMap(*factory, 0);
  ASSERT_NE(factoryStudy, nullptr);
  const std::vector<int32_t> before = factoryStudy->SubOpIds();
  const int32_t factoryOrder = factoryStudy->GetProperty(MEAS_PROP_ORDER);
  HMeasPresetAppPanel* panel = nullptr;
  HMeasStudyDefEx* study = nullptr;
  int32_t picked = -1;
  int16_t sequenceRow = -1;
  auto enabled = [&](int32_t id) { return !panel->GetButton(id)->IsDisabled(); };
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        panel = ShownStudyPanel();
        ASSERT_NE(panel, nullptr);
        const HMeasPackDefEx* package = Dialog()->GetMeasurePage()->GetPackage();
        ASSERT_TRUE(package && package->IsCustom());
        EXPECT_STREQ(package->GetName(), "");
        const HMeasPackDefEx* f = nullptr;
        ExamModeAppPackages(modes[0], f, own);
        EXPECT_EQ(own, std::vector<int32_t>{package->GetId()}) << "the exam mode offers it";
        EXPECT_FALSE(Dialog()->IsModified()) << "making it is no edit";
        study = FindStudyDefInMap(*package, 0);
        ASSERT_NE(study, nullptr);
        EXPECT_TRUE(study->SubOpIds().empty());
        picked = SelectAvailable(panel, [](const HMeasStdOpDef&) { return true; });
        ASSERT_GE(picked, 0);
      },
      [&] {
        EXPECT_TRUE(enabled(HMeasPresetAppPanel::kAdd));
        EXPECT_TRUE(enabled(HMeasPresetAppPanel::kAddAll));
        EXPECT_TRUE(enabled(HMeasPresetAppPanel::kNewStudy));
        EXPECT_FALSE(panel->GetSequence()->IsDisabled());
        sequenceRow = panel->GetSequence()->GetCurSel();
        ClickCentre(panel->GetButton(HMeasPresetAppPanel::kAdd));
      },
      [&] {
        EXPECT_EQ(study->SubOpIds(), std::vector<int32_t>{picked});
        EXPECT_EQ(factoryStudy->SubOpIds(), before);
        EXPECT_TRUE(Dialog()->IsModified());
        panel->GetSequence()->SelectAndNotify(static_cast<int16_t>(sequenceRow == 2 ? 1 : 2));
      },
      [&] {
        EXPECT_NE(panel->GetSequence()->GetCurSel(), sequenceRow);
        EXPECT_NE(study->GetProperty(MEAS_PROP_ORDER), factoryOrder);
        EXPECT_EQ(factoryStudy->GetProperty(MEAS_PROP_ORDER), factoryOrder);
        boxes.answer = DLG_RESULT_CANCEL;
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  ExamModeAppPackages(modes[0], factory, own);
  EXPECT_TRUE(own.empty()) << "gone with the edits not applied";
}

// The package made on show and never touched leaves nothing behind: not
// after another exam mode was chosen, not after the dialog closes, and the
// stored files read as before.
TEST_F(MeasPresetDialog, TheUntouchedPackageMadeOnShowLeavesNothingBehind) {
  const std::vector<int32_t> modes = MeasPresetExamModeIds();
  ASSERT_GE(modes.size(), 2u);
  const std::string stored = StoredMeasurements();
  auto ownOf = [](int32_t mode) {
    const HMeasPackDefEx* factory = nullptr;
    std::vector<int32_t> own;
    ExamModeAppPackages(mode, factory, own);
    return own.size();
  };
  Script({
      [&] { Open(HPresetDlgMsgProcessor::kParamExamModeGiven, modes[0]); },
      [&] {
        EXPECT_EQ(ownOf(modes[0]), 1u);
        Dialog()->GetExamCombo()->SelectAndNotify(1);
      },
      [&] {
        EXPECT_EQ(ownOf(modes[0]), 0u) << "left for another exam mode";
        EXPECT_EQ(ownOf(Dialog()->GetExamMode()), 1u);
        EXPECT_FALSE(Dialog()->IsModified());
        CloseSetupPage();
        EXPECT_TRUE(boxes.boxes.empty()) << "nothing to save";
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  for (int32_t mode : modes) EXPECT_EQ(ownOf(mode), 0u) << mode;
  EXPECT_EQ(StoredMeasurements(), stored);
}

}  // namespace
