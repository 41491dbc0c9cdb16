// The measurement preset dialog in the running program: Ctrl+G opens Setup,
// a click on "Measure Preset" opens the dialog beside the tree, its pages
// are shown by clicks on their tabs, the automatic spectrum results chosen
// on "Parameter" for two exam modes reach both exam modes' files on
// "Apply", and leaving without "Apply" leaves every file as it was.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFixture.h"
#include "FetusValueSteps.h"
#include "DialogStepDriver.h"
#include "ExamModeSteps.h"
#include "MeasureSteps.h"
#include "PcKeyboard.h"
#include "PointerClick.h"
#include "SetupRoad.h"
#include "support/ExamDatabaseCopy.h"
#include "support/GoldenFrame.h"
#include "support/HostFile.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/application/meas/HAddNewObFormulaDlg.h"
#include "zivudid/application/preset/application/meas/HAddOBTableDlg.h"
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/application/preset/application/meas/HOBInfoPresetPage.h"
#include "zivudid/application/setup/HObFormulaConfigPage.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/application/preset/application/meas/HPackageCustomDlg.h"
#include "zivudid/application/preset/application/meas/HReportTemplateConfigDlg.h"
#include "zivudid/component/report/presets/HReportCustomStudyList.h"
#include "zivudid/component/report/presets/HReportCustomStudies.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/application/preset/application/meas/HMeasPropertyControllers.h"
#include "zivudid/application/preset/application/meas/HMeasWizardDlg.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"
#include "zivudid/application/preset/application/meas/HPresetDlgMsgProcessor.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTypedListCells.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/measure/model/HMeasDefs.h"

namespace {

using namespace SetupRoad;

HMeasLibPresetDlgEx* Dialog() { return dynamic_cast<HMeasLibPresetDlgEx*>(CurrentSetupPage); }

// The dialog of the class that runs its own loop, when one does.
template <class T>
T* RunningDialog() {
  T* found = nullptr;
  std::function<void(HObject*)> walk = [&](HObject* o) {
    for (HObject* c = o->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) {
      if (auto* d = dynamic_cast<T*>(c); d && d->IsRunning()) found = d;
      walk(c);
    }
  };
  if (HObject* screen = FindObjectById(SCREEN_OBJECT_ID)) walk(screen);
  return found;
}

// The panel of the measure page's scan-mode page shown.
HMeasPresetAppPanel* ShownStudyPanel() {
  auto* page = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetMeasurePage()->GetScanPages()->GetCurrentPage());
  return page ? dynamic_cast<HMeasPresetAppPanel*>(page->GetPanel()) : nullptr;
}

void ClickTab(int32_t index) {
  const HRect r = Dialog()->GetPages()->GetEntry(index)->GetTab()->GetRect();
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ClickBox(int32_t id) {
  HCheckBox* box = Dialog()->GetParameterPage()->GetBox(id);
  ASSERT_NE(box, nullptr) << id;
  ClickAt(box->GetX() + 8, box->GetY() + box->GetHeight() / 2);
}

// The ticked boxes of the "Parameter" page by their ids.
std::vector<int32_t> Ticked() {
  std::vector<int32_t> ids;
  for (int32_t id = HParameterPresetPage::kFirstBox; id <= 32821; ++id)
    if (HCheckBox* b = Dialog()->GetParameterPage()->GetBox(id); b && b->GetCheck()) ids.push_back(id);
  return ids;
}

// What a part of the screen shows.
void ExpectFrameOfArea(int32_t x, int32_t y, int32_t w, int32_t h, const char* golden) {
  // Inside the Setup screen's loop the step runs before the pass repaints.
  if (auto* screen = dynamic_cast<HAbstractScreen*>(FindObjectById(SCREEN_OBJECT_ID))) screen->Repaint();
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(device, nullptr);
  std::vector<uint32_t> area(size_t(w) * size_t(h));
  device->ReadBlockEx(x, y, w, h, area.data(), w);
  ExpectGoldenFrame(AppGoldenPath(golden), area, w, h);
}
// What a dialog shows on the screen.
void ExpectFrameOf(HGraphObject* d, const char* golden) {
  ExpectFrameOfArea(d->GetX(), d->GetY(), d->GetWidth(), d->GetHeight(), golden);
}
void ExpectDialogFrame(const char* golden) { ExpectFrameOf(Dialog(), golden); }

// "Apply", then the Setup tree's "Exit" once nothing is left unapplied.
bool Apply() {
  ClickCentre(Dialog()->GetApplyButton());
  return true;
}
bool ExitAfterApply() {
  EXPECT_FALSE(Dialog()->IsModified());
  return ClickSetupEntry("Exit");
}

// The wizard's second tool type.
constexpr int32_t kAngleTool = 2;
constexpr int32_t kPS = 32807, kED = 32808, kMD = 32810, kHR = 32818, kPV = HParameterPresetPage::kPVBox;

class MeasPresetRoad : public AppFixture {
 protected:
  // The shipped look, so that the frames show the pages as the user sees
  // them, and the probe data for the exam modes' probe.
  static void Prepare(const TempRoot& root) {
    WithShippedProgramFolder(root);
    WithProbeData(root);
  }
  MeasPresetRoad() : AppFixture(Prepare) {}
  // The exam mode's measurement preset file on the host.
  std::string FileOf(int32_t examMode) {
    auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
    HExamModeServer* node = manager ? manager->GetNode(manager->FindExamModeIndex(static_cast<int16_t>(examMode))) : nullptr;
    if (!node) return {};
    char path[kPresetPathBuffer] = {};
    node->GetMeasPresets()->GetDataFilePath(path, sizeof path);
    return root.Host(path);
  }
  static std::string PWRow(const std::string& file) {
    ProgramResult r =
        RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", file}, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    const size_t at = r.out.find("2131 PWTrace ");
    return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
  }
  // Every file of the drive tree with its bytes, but the day's operation
  // log, which records the user's keys and dialogs whatever they decide,
  // and the board monitor's log, which the power board's trace fills on its
  // own clock.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path())) {
      const std::string path = e.path().string();
      if (!e.is_regular_file() || path.find("/USERDATA/Log/Operation/") != std::string::npos ||
          path.find("/USERDATA/Log/Monitor/") != std::string::npos)
        continue;
      files[path] = ReadHostFile(path);
    }
    return files;
  }
  // Every file of the drive tree as it was, byte for byte.
  void ExpectSameFiles(const std::map<std::string, std::string>& before) {
    const std::map<std::string, std::string> after = Files();
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [path, bytes] : before) {
      auto it = after.find(path);
      ASSERT_NE(it, after.end()) << path;
      EXPECT_TRUE(it->second == bytes) << path << " changed";
    }
  }
  // The exam's measurement database (kept in memory) as sqlite3 dumps a
  // copy of it, made outside the drive tree.
  static std::string ExamMeasurementsDump() {
    HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
    EXPECT_NE(meas, nullptr);
    if (!meas) return {};
    const std::string copy =
        (std::filesystem::temp_directory_path() / ("meas-road-" + std::to_string(getpid()) + ".db")).string();
    EXPECT_TRUE(CopyExamMeasDatabase(*meas, copy));
    const ProgramResult dump = RunProgram({"sqlite3", copy, ".dump"});
    std::filesystem::remove(copy);
    EXPECT_EQ(dump.status, 0) << dump.out;
    EXPECT_NE(dump.out.find("CREATE TABLE"), std::string::npos) << dump.out;
    return dump.out;
  }
  // The custom and common measurement stores' files as the Python reader
  // prints them.
  std::string StoredMeasurements() {
    std::string found;
    for (int32_t id : {2155, 2150}) {
      auto* store = dynamic_cast<HDataServerBase*>(FindObjectById(id));
      EXPECT_NE(store, nullptr) << id;
      char path[kPresetPathBuffer] = {};
      if (!store || !store->GetDataFilePath(path, sizeof path)) continue;
      ProgramResult r = RunProgram(
          {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", root.Host(path)}, "", {}, true);
      EXPECT_EQ(r.status, 0) << r.out;
      found += r.out;
    }
    return found;
  }
  static void TypeText(const std::string& text) {
    for (char c : text) WindowInputCapture().Character(static_cast<uint8_t>(c), 0, false);
  }
  // "Measure Preset", then a new package on the measure page, named; the
  // panel of its scan-mode page shown.
  static std::vector<std::function<bool()>> NewPackageSteps(const char* name, HMeasPresetAppPanel*& panel) {
    return {
        [] { return ClickSetupEntry("Measure Preset"); },
        [] {
          if (!Dialog()) return false;
          ClickCentre(dynamic_cast<HGraphObject*>(Dialog()->GetMeasurePage()->FindChildById(HAppPresetTopPage::kNewPackage)));
          return true;
        },
        [] { return true; },
        [] {
          HEditText* edit = Dialog()->GetMeasurePage()->GetNameEdit();
          ClickAt(edit->GetX() + 4, edit->GetY() + edit->GetHeight() / 2);
          return true;
        },
        [name] {
          TypeText(name);
          return true;
        },
        [&panel] {
          panel = ShownStudyPanel();
          EXPECT_NE(panel, nullptr);
          return true;
        },
    };
  }
  // A key pressed as the window hands it on.
  static void PressKey(SDL_Keycode code) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.sym = code;
    TranslateSdlEvent(press, kScreenWidth, kScreenHeight);
  }
  // The first application package row of the source box (the one shown
  // when it does) whose study for the panel's scan mode lists an item the
  // test wants under the filter shown; -1 when none does.
  static int32_t SourceRowOffering(HMeasPresetAppPanel* panel, const std::function<bool(int32_t id)>& wanted) {
    HComboBox* source = panel->GetSource();
    auto offers = [&](int16_t row) {
      const HMeasPackDefEx* package = HMeasDefManagerEx::Instance().FindPackDef(source->GetItemData(row));
      if (!package || !IsApplicationPackage(*package)) return false;
      std::set<int32_t> seen;
      std::vector<int32_t> ids;
      HMeasPresetTreeBinding::CollectAvailableItems(source->GetItemData(row), panel->GetBinding()->Data().GetLookupKey(),
                                                    panel->GetFilterRow(), seen, ids);
      return std::any_of(ids.begin(), ids.end(), wanted);
    };
    if (source->GetCurSel() >= 0 && offers(source->GetCurSel())) return source->GetCurSel();
    for (int16_t row = 0; row < source->GetCount(); ++row)
      if (offers(row)) return row;
    return -1;
  }
  // On the shown study panel: the source package that offers an item the
  // test wants chosen in its box by the box's keys (when the one shown
  // offers none), then the first row of "Available Items" with such an
  // item, chosen by the list's keys (handed to the test first), and ">".
  static std::vector<std::function<bool()>> AddAvailableSteps(HMeasPresetAppPanel*& panel, int32_t& row,
                                                              std::function<bool(int32_t id)> wanted,
                                                              std::function<void(HListView*)> chosen) {
    auto source = std::make_shared<int32_t>(-1);
    return {
        [&panel, source, wanted] {
          if (!panel) return ClickSetupEntry("Exit");
          *source = SourceRowOffering(panel, wanted);
          EXPECT_GE(*source, 0) << "no source package offers the item under the filter shown";
          if (*source >= 0 && *source != panel->GetPackageRow()) ClickCentre(panel->GetSource());
          return true;
        },
        [&panel, source] {
          const int32_t from = panel->GetPackageRow();
          if (*source < 0 || *source == from) return true;
          for (int32_t i = std::min(from, *source); i < std::max(from, *source); ++i)
            PressKey(*source > from ? SDLK_DOWN : SDLK_UP);
          PressKey(SDLK_RETURN);
          return true;
        },
        [&panel, &row, source, wanted, chosen] {
          EXPECT_EQ(panel->GetPackageRow(), *source) << "the source package box took the keys";
          HListView* list = panel->GetAvailable();
          for (int32_t i = 0; i < list->GetItemCount() && row < 0; ++i)
            if (wanted(static_cast<int32_t>(list->GetItemData(i)))) row = i;
          EXPECT_GE(row, 0);
          chosen(list);
          const HRect r = list->GetItemRect(0);
          ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
          return true;
        },
        [&row] {
          for (int32_t i = 0; i < row; ++i) WindowInputCapture().KeyDown(SDLK_DOWN, 0, false, false);
          return true;
        },
        [&panel] {
          ClickCentre(panel->GetButton(HMeasPresetAppPanel::kAdd));
          return true;
        },
    };
  }
  // A calculation the wizard makes: its name, its formula (when empty, the
  // mean of the first two items the formula page offers) and, once made,
  // its operation and the package of the study it joins.
  struct WizardCalculation {
    std::string name, formula;
    int32_t made = -1, package = -1;
  };
  // On the shown study panel: "New", the name typed, "Add Calc", Next, the
  // formula typed, Verify, Next, Complete and "Apply"; frames of the
  // wizard's pages when asked.
  std::vector<std::function<bool()>> WizardCalculationSteps(HMeasPresetAppPanel*& panel, WizardCalculation& calc,
                                                            bool frames) {
    auto wizard = std::make_shared<HMeasWizardMainDlg*>(nullptr);
    auto button = [wizard](int32_t id) {
      *wizard = RunningDialog<HMeasWizardMainDlg>();
      if (!*wizard) return false;
      ClickCentre((*wizard)->GetButton(id));
      return true;
    };
    auto frame = [wizard, frames](const char* golden) {
      if (frames) ExpectFrameOf(*wizard, golden);
    };
    return {
        [&panel] {
          if (!panel) return ClickSetupEntry("Exit");
          ClickCentre(panel->GetButton(HMeasPresetAppPanel::kNew));
          return true;
        },
        // The wizard runs its own loop: these steps run inside it.
        [wizard, frame] {
          *wizard = RunningDialog<HMeasWizardMainDlg>();
          if (!*wizard) return false;
          frame("setup_meas_wizard_select.png");
          TypeOnPcKeyboard("\b\b\b\b\b\b\b");
          return true;
        },
        [&calc] {
          TypeText(calc.name);
          return true;
        },
        [wizard] {
          ClickCentre(dynamic_cast<HMeasWizardSelectPanel*>((*wizard)->GetPanel())->GetRadio(3));
          return true;
        },
        [button] { return button(HMeasWizardMainDlg::kNext); },
        [wizard, button, frame, &calc] {
          auto* data = dynamic_cast<HMeasWizardCalcDataInterface*>((*wizard)->GetData());
          auto* page = dynamic_cast<HMeasWizardAddCalcPanel*>((*wizard)->GetPanel());
          EXPECT_TRUE(data && page);
          if (!data || !page) return button(HMeasWizardMainDlg::kCancel);
          if (calc.formula.empty()) {
            std::vector<std::string> names;
            for (int32_t id : data->Candidates())
              if (const HBaseMeasItemDefEx* item = HMeasPoolDefEx::GetInstance()->FindItemDef(id); item && item->GetName())
                names.push_back(StripNameMarker(item->GetName()));
            EXPECT_GE(names.size(), 2u);
            if (names.size() < 2) return button(HMeasWizardMainDlg::kCancel);
            calc.formula = "([" + names[0] + "]+[" + names[1] + "])/2";
          }
          frame("setup_meas_wizard_formula.png");
          ClickCentre(page->GetFormulaEdit());
          return true;
        },
        [&calc] {
          TypeText(calc.formula);
          return true;
        },
        [wizard] {
          ClickCentre(dynamic_cast<HMeasWizardAddCalcPanel*>((*wizard)->GetPanel())->GetKey(HMeasWizardAddCalcPanel::kVerify));
          return true;
        },
        [this, button] {
          // Verify's word on the formula typed.
          EXPECT_TRUE(!boxes.shown.empty() && boxes.shown.back().find("Formula is OK") != std::string::npos)
              << (boxes.shown.empty() ? std::string("no box") : boxes.shown.back());
          return button(HMeasWizardMainDlg::kNext);
        },
        [wizard, button, frame] {
          EXPECT_EQ((*wizard)->GetStep(), MEAS_WIZARD_CALC_SEQ);
          frame("setup_meas_wizard_sequence.png");
          return button(HMeasWizardMainDlg::kComplete);
        },
        [&calc] {
          if (RunningDialog<HMeasWizardMainDlg>()) return false;
          const HMeasPackDefEx* package = Dialog()->GetMeasurePage()->GetPackage();
          HMeasStudyDefEx* study = FindStudyDefInMap(*package, 0);
          EXPECT_TRUE(study && study->SubOpIds().size() == 1u);
          if (study && !study->SubOpIds().empty()) calc.made = study->SubOpIds()[0];
          calc.package = package->GetId();
          return Apply();
        },
    };
  }
  // On the frozen picture, Ctrl+M with the calculation's package, the
  // calculation chosen in its menu, its two distances measured one after the
  // other (each ended by the [Change] key): the result window shows the
  // value once, as Python works it out from the formula typed.
  void MeasureAsPythonComputes(const WizardCalculation& calc, const std::vector<float>& lengths,
                               ResultWatcher::Row& mean) {
    // Frozen, Ctrl+M, and the new package by the menu's package switch.
    ASSERT_TRUE(UntilLive());
    Key(SDLK_f, kCtrl);
    ASSERT_TRUE(Eventually(Frozen));
    Key(SDLK_m, kCtrl);
    ASSERT_TRUE(Eventually([] { return RunningMeasStudy() != nullptr; }));
    if (RunningMeasPackage() != calc.package) {
      const int32_t package = MeasMenuSlotFor(MEAS_MAIL_SELECT_PACKAGE, calc.package);
      ASSERT_GE(package, 0) << "the exam mode offers the new package";
      PostUiInput(package, UI_CLICK, 0);
    }
    ASSERT_TRUE(Eventually([&] { return RunningMeasStudy() && RunningMeasPackage() == calc.package; }));
    const int32_t slot = MeasMenuSlotFor(MEAS_MAIL_SELECT_ITEM, calc.made);
    ASSERT_GE(slot, 0) << "the package's menu offers the calculation";
    HFuncItem shown;
    GetFuncItemCatalog().Find(shown, slot);
    EXPECT_EQ(shown.name, calc.name) << "the menu shows the name as typed";
    PostUiInput(slot, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return RunningMeasStudy()->GetStepController() && RunningMeasStudy()->GetController(); }));

    auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
    ASSERT_NE(layer, nullptr);
    ResultWatcher watcher;
    layer->ScriptLengths(lengths);
    for (size_t step = 0; step < lengths.size(); ++step) {
      Key(SDLK_RETURN, kCtrl);  // [Change]: the distance is done
      ASSERT_TRUE(Eventually([&] { return watcher.rows.size() > step; })) << "step " << step;
    }
    // The newest row of that label.
    auto row = [&watcher](const std::string& label) -> const ResultWatcher::Row* {
      const ResultWatcher::Row* found = nullptr;
      for (const ResultWatcher::Row& r : watcher.rows)
        if (r.label == label) found = &r;
      return found;
    };
    ASSERT_TRUE(Eventually([&] { return row(calc.name) != nullptr; })) << [&] {
      std::string shown;
      for (const ResultWatcher::Row& r : watcher.rows) shown += r.label + " " + r.key + " " + std::to_string(r.value) + "; ";
      return shown;
    }();
    ASSERT_TRUE(row("Liver") && row("Spleen"));
    mean = *row(calc.name);

    // Python evaluates the formula as typed, the names standing for the
    // values measured.
    std::string expression;
    for (char c : calc.formula)
      if (c != '[' && c != ']') expression += c;
    char binding[128];
    std::snprintf(binding, sizeof binding, "Liver=%.9g;Spleen=%.9g;", double(row("Liver")->value),
                  double(row("Spleen")->value));
    const ProgramResult python =
        RunProgram({"/usr/bin/python3", "-c", std::string(binding) + "print(repr(" + expression + "))"});
    ASSERT_EQ(python.status, 0) << python.out;
    EXPECT_NEAR(mean.value, std::stof(python.out), 1e-4f) << python.out;
    // The window shows each once: the distances, then the calculation.
    char meanRow[64];
    std::snprintf(meanRow, sizeof meanRow, "%s=%.2f", calc.name.c_str(), double(mean.value));
    EXPECT_EQ(ResultWindowRows(), (std::vector<std::string>{"Liver=4.20 cm", "Spleen=5.75 cm", meanRow}));
  }
  // The shown study panel's first item under its root, clicked; false
  // while no panel is shown.
  static bool ClickFirstTreeItem(HMeasPresetAppPanel*& panel) { return ClickTreeRow(panel, 1); }
  // The shown study panel's tree row (0 the root) clicked; false while no
  // panel is shown.
  static bool ClickTreeRow(HMeasPresetAppPanel*& panel, int32_t row) {
    panel = ShownStudyPanel();
    if (!panel) return false;
    HTreeView* view = panel->GetTree();
    const int32_t h = view->GetRowHeight();
    ClickAt(view->GetX() + 60, view->GetY() + view->GetBorderWidth() + row * h + h / 2);
    return true;
  }
  // The running "Property" dialog's item panel; null while none runs.
  static HMeasItemPropertyPanel* RunningPropertyPanel() {
    HMeasItemPropertyDlg* dialog = RunningDialog<HMeasItemPropertyDlg>();
    return dialog ? dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel()) : nullptr;
  }
  // The factory operation added from "Available Items" to the shown study,
  // then its tree row clicked and "Property".
  static std::vector<std::function<bool()>> AddThenPropertySteps(HMeasPresetAppPanel*& panel, int32_t& row,
                                                                 int32_t opId, int32_t treeRow) {
    std::vector<std::function<bool()>> steps = {[&panel] {
      panel = ShownStudyPanel();
      return panel != nullptr;
    }};
    const std::vector<std::function<bool()>> add =
        AddAvailableSteps(panel, row, [opId](int32_t id) { return id == opId; }, [](HListView*) {});
    steps.insert(steps.end(), add.begin(), add.end());
    steps.push_back([&panel, treeRow] { return ClickTreeRow(panel, treeRow); });
    steps.push_back([&panel] {
      ClickCentre(panel->GetButton(HMeasPresetAppPanel::kProperty));
      return true;
    });
    return steps;
  }
  // A new package named "Beagle" and the calculation made for it in the
  // wizard, applied.
  std::vector<std::function<bool()>> NewPackageWithCalculationSteps(HMeasPresetAppPanel*& panel,
                                                                    WizardCalculation& calc, bool frames) {
    std::vector<std::function<bool()>> steps = NewPackageSteps("Beagle", panel);
    const std::vector<std::function<bool()>> wizard = WizardCalculationSteps(panel, calc, frames);
    steps.insert(steps.end(), wizard.begin(), wizard.end());
    return steps;
  }
  // Ctrl+G: Setup, until the steps leave it.
  void RunSetup() {
    WindowInputCapture().KeyDown(SDLK_g, kCtrl, false, false);
    Pump();
  }
};

TEST_F(MeasPresetRoad, ResultsChosenForTwoExamModesReachBothFilesOnApply) {
  Pump();
  int32_t first = -1, second = -1;
  HMeasLibPresetDlgEx* opened = nullptr;
  SetupUser user({
      [] { return ClickSetupEntry("Measure Preset"); },
      [&] {
        HMeasLibPresetDlgEx* d = Dialog();
        if (!d) return false;
        opened = d;
        EXPECT_EQ(d->GetObjectId(), 2153);
        EXPECT_EQ(CurrentSetupPageId, 2153);
        EXPECT_EQ(d->GetX(), 200);
        EXPECT_LE(d->GetX() + d->GetWidth(), 1368);
        EXPECT_EQ(d->GetPages()->GetPageCount(), 4);
        first = d->GetExamMode();
        ClickTab(1);
        return true;
      },
      // One more pass of the loop: the lists fill their rows on it.
      [] { return true; },
      [&] {
        EXPECT_EQ(Dialog()->GetPages()->GetCurrentPage(), Dialog()->GetCaliperPage());
        // The 2D page lists the general package's 2D items.
        auto* page2D = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetCaliperPage()->GetScanPages()->GetCurrentPage());
        auto* panel2D = page2D ? dynamic_cast<HMeasPresetGenPanel*>(page2D->GetPanel()) : nullptr;
        EXPECT_TRUE(panel2D && panel2D->GetSelected()->GetItemCount() > 0)
            << (Dialog()->GetCaliperPage()->GetPackage() ? Dialog()->GetCaliperPage()->GetPackage()->GetName() : "none");
        ExpectDialogFrame("setup_meas_preset_caliper.png");
        ClickTab(2);
        return true;
      },
      // One more pass of the loop: the lists fill their rows on it.
      [] { return true; },
      [&] {
        ExpectDialogFrame("setup_meas_preset_report.png");
        ClickTab(3);
        return true;
      },
      // One more pass of the loop: the lists fill their rows on it.
      [] { return true; },
      [&] {
        EXPECT_EQ(Dialog()->GetPages()->GetCurrentPage(), Dialog()->GetParameterPage());
        // An exam mode never chosen for shows PS and ED.
        EXPECT_EQ(Ticked(), (std::vector<int32_t>{kPS, kED}));
        ExpectDialogFrame("setup_meas_preset_parameter.png");
        // The entry's mail again while the dialog is open changes nothing.
        HObject().SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_OPEN_PRESET_DIALOG, 0, -1);
        EXPECT_EQ(Dialog(), opened);
        ClickBox(kMD);
        return true;
      },
      [&] {
        EXPECT_EQ(Ticked(), (std::vector<int32_t>{kPS, kED, kMD}));
        ClickBox(kPV);
        return true;
      },
      [&] {
        EXPECT_EQ(Ticked(), std::vector<int32_t>{kPV});
        ClickBox(kPS);
        return true;
      },
      [&] {
        EXPECT_EQ(Ticked(), std::vector<int32_t>{kPS});
        // Another exam mode, as the exam-mode box's choice hands it on.
        HComboBox* combo = Dialog()->GetExamCombo();
        EXPECT_GE(combo->GetCount(), 2);
        const int16_t row = combo->GetCurSel() == 0 ? 1 : 0;
        combo->SetCurSel(row);
        Dialog()->SelectExamMode(row, true);
        second = Dialog()->GetExamMode();
        EXPECT_NE(second, first);
        EXPECT_EQ(Ticked(), (std::vector<int32_t>{kPS, kED}));
        ClickBox(kHR);
        return true;
      },
      [&] {
        ClickTab(0);
        return true;
      },
      // One more pass of the loop: the lists fill their rows on it.
      [] { return true; },
      [&] {
        EXPECT_EQ(Dialog()->GetPages()->GetCurrentPage(), Dialog()->GetMeasurePage());
        ExpectDialogFrame("setup_meas_preset_measure.png");
        EXPECT_TRUE(Dialog()->IsModified());
        return Apply();
      },
      ExitAfterApply,
  });
  RunSetup();
  EXPECT_EQ(user.done, 15u) << "the user did not get through Setup";
  EXPECT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  EXPECT_TRUE(boxes.questions.empty());
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // Columns: 1 the exam mode, then PS, ED, MD, TAMAX, PPG, MPG, VTI, PI, RI,
  // S/D, D/S, AT, DT, two the page leaves 0, HR, PV.
  EXPECT_EQ(PWRow(FileOf(first)), "2131 PWTrace 1=" + std::to_string(first) +
                                      " 2=1 3=0 4=0 5=0 6=0 7=0 8=0 9=0 10=0 11=0 12=0 13=0 14=0 15=0 16=0 17=0 18=0");
  EXPECT_EQ(PWRow(FileOf(second)), "2131 PWTrace 1=" + std::to_string(second) +
                                       " 2=1 3=1 4=0 5=0 6=0 7=0 8=0 9=0 10=0 11=0 12=0 13=0 14=0 15=0 16=0 17=1 18=0");
}

TEST_F(MeasPresetRoad, LeavingWithoutApplyLeavesEveryFileAsItWas) {
  Pump();
  // Outside Setup the entry's mail opens nothing.
  HObject().SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_OPEN_PRESET_DIALOG, 0, -1);
  EXPECT_EQ(CurrentSetupPage, nullptr);
  const std::map<std::string, std::string> before = Files();
  boxes.answer = false;  // "Do you want to save?": Cancel
  SetupUser user({
      [] { return ClickSetupEntry("Measure Preset"); },
      [&] {
        if (!Dialog()) return false;
        ClickTab(3);
        return true;
      },
      // One more pass of the loop: the lists fill their rows on it.
      [] { return true; },
      [&] {
        ClickBox(kMD);
        return true;
      },
      [&] {
        EXPECT_TRUE(Dialog()->IsModified());
        return ClickSetupEntry("Exit");
      },
  });
  RunSetup();
  EXPECT_EQ(user.done, 5u) << "the user did not get through Setup";
  EXPECT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Do you want to save?"});
  ExpectSameFiles(before);
}

// Each page of the dialog looked at and nothing changed: leaving asks
// nothing and every file stays as it was.
TEST_F(MeasPresetRoad, LookingAtEveryPageAndLeavingAsksNothing) {
  Pump();
  const std::map<std::string, std::string> before = Files();
  bool untouched = false;
  std::vector<std::function<bool()>> steps = {[] { return ClickSetupEntry("Measure Preset"); }};
  for (int32_t page : {1, 2, 3, 0}) {
    steps.push_back([page] {
      if (!Dialog()) return false;
      ClickTab(page);
      return true;
    });
    // One more pass of the loop: the lists fill their rows on it.
    steps.push_back([] { return true; });
  }
  steps.push_back([&] {
    untouched = !Dialog()->IsModified();
    return ClickSetupEntry("Exit");
  });
  SetupUser user(steps);
  RunSetup();
  EXPECT_EQ(user.done, steps.size()) << "the user did not get through Setup";
  EXPECT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  EXPECT_TRUE(untouched) << "the dialog counts itself changed";
  EXPECT_TRUE(boxes.questions.empty()) << boxes.questions.front();
  ExpectSameFiles(before);
}

// A package built in the running program: "New", a name typed, an item of
// "Available Items" chosen by the list's keys and added, made the default,
// a study named in the input box; "Apply" writes the package and its
// studies into the custom measurement store's file.
TEST_F(MeasPresetRoad, ANewPackageBuiltByClicksAndKeysReachesTheFileOnApply) {
  Pump();
  HMeasPresetAppPanel* panel = nullptr;
  int32_t row = -1, studyId = -1, itemId = -1;
  std::string item;
  std::vector<int32_t> storedIds;
  auto press = [&](int32_t which) {
    ClickCentre(panel->GetButton(which));
    return true;
  };
  std::vector<std::function<bool()>> steps = NewPackageSteps("Beagle", panel);
  const std::vector<std::function<bool()>> add = AddAvailableSteps(
      panel, row, [](int32_t id) { return !HMeasDefManagerEx::Instance().FindStudyDef(id); },
      [&](HListView* list) {
        item = row >= 0 ? list->GetItemText(0, row) : "";
        itemId = row >= 0 ? static_cast<int32_t>(list->GetItemData(row)) : -1;
      });
  steps.insert(steps.end(), add.begin(), add.end());
  steps.insert(steps.end(), {
      [&] {
        HTreeView* view = panel->GetTree();
        const int32_t h = view->GetRowHeight();
        ClickAt(view->GetX() + 60, view->GetY() + view->GetBorderWidth() + h + h / 2);
        return true;
      },
      [&] { return press(HMeasPresetAppPanel::kDefault); },
      // "Property": the item's first result unticked, OK.
      [&] { return press(HMeasPresetAppPanel::kProperty); },
      [&] {
        HMeasItemPropertyDlg* dialog = RunningDialog<HMeasItemPropertyDlg>();
        auto* panel = dialog ? dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel()) : nullptr;
        if (!panel) return false;
        HListView* results = panel->GetResultList();
        EXPECT_GT(results->GetItemCount(), 0);
        if (results->GetItemCount() > 0) {
          const HRect r = results->GetItemRect(0);
          ClickAt(r.left + results->GetColumnWidths()[0] + 12, (r.top + r.bottom) / 2);
        }
        return true;
      },
      [&] {
        ClickCentre(dynamic_cast<HGraphObject*>(RunningDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID)));
        return true;
      },
      [&] {
        if (RunningDialog<HMeasItemPropertyDlg>()) return false;
        return press(HMeasPresetAppPanel::kNewStudy);
      },
      // The input box runs its own loop: these steps run inside it.
      [&] {
        auto* box = RunningDialog<HInputDlg>();
        if (!box) return false;
        TypeText("Chest");
        return true;
      },
      [&] {
        ClickCentre(RunningDialog<HInputDlg>()->GetOk());
        return true;
      },
      [&] {
        if (RunningDialog<HInputDlg>()) return false;
        HMeasPackDefEx* package = Dialog()->GetMeasurePage()->GetPackage();
        HMeasStudyDefEx* study = package ? FindStudyDefInMap(*package, 0) : nullptr;
        EXPECT_NE(study, nullptr);
        if (study) {
          EXPECT_STREQ(package->GetName(), "Beagle");
          EXPECT_EQ(study->SubOpIds().size(), 2u);
          EXPECT_STREQ(study->GetDefaultSubOpDef() ? study->GetDefaultSubOpDef()->GetName() : "", item.c_str());
          studyId = study->GetId();
          // The factory item's user stand-in holds its place.
          const auto* standIn = dynamic_cast<const HMeasPseudoOpDefCustom*>(
              HMeasDefManagerEx::Instance().FindDef(study->SubOpIds().empty() ? -1 : study->SubOpIds()[0]));
          EXPECT_NE(standIn, nullptr);
          EXPECT_EQ(standIn ? standIn->GetRefOpId() : -1, itemId);
          for (int32_t id : study->SubOpIds()) storedIds.push_back(id);
        }
        return true;
      },
      // "Advanced": a second package made and offered after the first.
      [&] {
        ClickCentre(dynamic_cast<HGraphObject*>(Dialog()->GetMeasurePage()->FindChildById(HAppPresetTopPage::kAdvanced)));
        return true;
      },
      [&] {
        auto* packages = RunningDialog<HPackageCustomDlg>();
        if (!packages) return false;
        ClickCentre(packages->GetButton(HPackageCustomDlg::kNew));
        return true;
      },
      [&] {
        if (!RunningDialog<HPackNameInputDlg>()) return false;
        TypeText("Terrier");
        return true;
      },
      [&] {
        ClickCentre(RunningDialog<HPackNameInputDlg>()->GetOk());
        return true;
      },
      [&] {
        if (RunningDialog<HPackNameInputDlg>()) return false;
        HListView* available = RunningDialog<HPackageCustomDlg>()->GetAvailableList();
        EXPECT_GT(available->GetItemCount(), 0);
        const HRect r = available->GetItemRect(available->GetItemCount() - 1);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return true;
      },
      [&] {
        ClickCentre(RunningDialog<HPackageCustomDlg>()->GetButton(HPackageCustomDlg::kAdd));
        return true;
      },
      [&] {
        ClickCentre(RunningDialog<HPackageCustomDlg>()->GetButton(HPackageCustomDlg::kOk));
        return true;
      },
      [&] {
        if (RunningDialog<HPackageCustomDlg>()) return false;
        // The default package stays the one shown.
        HMeasPackDefEx* shown = Dialog()->GetMeasurePage()->GetPackage();
        EXPECT_STREQ(shown ? shown->GetName() : "", "Beagle");
        return Apply();
      },
      ExitAfterApply,
  });
  SetupUser user(std::move(steps));
  RunSetup();
  EXPECT_EQ(user.done, 29u) << "the user did not get through Setup";
  EXPECT_TRUE(boxes.questions.empty());
  // The user package and its studies are in the custom or the common store's file.
  const std::string found = StoredMeasurements();
  for (const char* name : {"\"Beagle\"", "\"Chest\"", "\"Terrier\""}) EXPECT_NE(found.find(name), std::string::npos) << name << found;
  // The 2D study's row: its items in the tree's order, the first the default.
  const size_t at = found.find(" Study 1=" + std::to_string(studyId) + " ");
  ASSERT_NE(at, std::string::npos) << found;
  const std::string line = found.substr(at, found.find('\n', at) - at);
  // Each entry is the id, then its UID text.
  size_t entry = line.find(" 14=[");
  ASSERT_NE(entry, std::string::npos) << line;
  for (int32_t id : storedIds) {
    entry = line.find(std::to_string(id) + ":", entry);
    EXPECT_NE(entry, std::string::npos) << id << " " << line;
  }
  EXPECT_NE(line.find(" 7=0"), std::string::npos) << line;
}

// A fresh exam mode in the running program, without "New": the measure
// page shows the exam mode's own user package, made for it, so the name
// typed and the item ">" adds are that package's, the factory package's
// study stays as it was, and "Apply" writes the package into the file.
TEST_F(MeasPresetRoad, AnItemAddedOnAFreshExamModeGoesIntoItsOwnPackageOnApply) {
  Pump();
  HMeasPresetAppPanel* panel = nullptr;
  int32_t row = -1, itemId = -1, studyId = -1;
  std::vector<int32_t> factoryBefore;
  const HMeasStudyDefEx* factoryStudy = nullptr;
  std::vector<std::function<bool()>> steps = NewPackageSteps("Whippet", panel);
  // No "New": the page's own package is typed into at once.
  steps[1] = [&] {
    if (!Dialog()) return false;
    HMeasPackDefEx* package = Dialog()->GetMeasurePage()->GetPackage();
    EXPECT_TRUE(package && package->IsCustom()) << "a user package is shown";
    EXPECT_FALSE(Dialog()->IsModified());
    return true;
  };
  const std::vector<std::function<bool()>> add = AddAvailableSteps(
      panel, row, [](int32_t id) { return !HMeasDefManagerEx::Instance().FindStudyDef(id); },
      [&](HListView* list) {
        itemId = row >= 0 ? static_cast<int32_t>(list->GetItemData(row)) : -1;
        const HMeasPackDefEx* source = HMeasDefManagerEx::Instance().FindPackDef(panel->GetSource()->GetItemData(
            panel->GetSource()->GetCurSel()));
        factoryStudy = source ? FindStudyDefInMap(*source, 0) : nullptr;
        if (factoryStudy) factoryBefore = factoryStudy->SubOpIds();
      });
  steps.insert(steps.end(), add.begin(), add.end());
  steps.insert(steps.end(), {
      [&] {
        HMeasPackDefEx* package = Dialog()->GetMeasurePage()->GetPackage();
        HMeasStudyDefEx* study = package ? FindStudyDefInMap(*package, 0) : nullptr;
        EXPECT_NE(study, nullptr);
        if (study) {
          EXPECT_TRUE(package->IsCustom());
          EXPECT_STREQ(package->GetName(), "Whippet");
          EXPECT_EQ(study->SubOpIds(), std::vector<int32_t>{itemId});
          studyId = study->GetId();
        }
        EXPECT_NE(factoryStudy, nullptr);
        if (factoryStudy) {
          EXPECT_EQ(factoryStudy->SubOpIds(), factoryBefore);
        }
        return Apply();
      },
      ExitAfterApply,
  });
  const size_t count = steps.size();
  SetupUser user(std::move(steps));
  RunSetup();
  EXPECT_EQ(user.done, count) << "the user did not get through Setup";
  EXPECT_TRUE(boxes.questions.empty());
  const std::string found = StoredMeasurements();
  EXPECT_NE(found.find("\"Whippet\""), std::string::npos) << found;
  const size_t at = found.find(" Study 1=" + std::to_string(studyId) + " ");
  ASSERT_NE(at, std::string::npos) << found;
  const std::string line = found.substr(at, found.find('\n', at) - at);
  EXPECT_NE(line.find(std::to_string(itemId) + ":"), std::string::npos) << line;
}

// The custom measurement wizard from the measure page's "New", by the
// window's pointer and keys: a new package named, "New", the calculation's
// name typed, "Add Calc", Next, its formula typed over two items of the
// package offered, Verify, Next, Complete; "Apply" writes the calculation
// into the custom measurement store's file, which the Python reader reads.
// Then the calculation chosen in "Available Items" and "Delete", confirmed:
// the pool no longer holds it, the study keeps its place (1000), and the
// next "Apply" takes it out of the file.
TEST_F(MeasPresetRoad, ACalculationTypedInTheWizardReachesTheFileOnApplyAndDeleteTakesItOut) {
  Pump();
  HMeasPresetAppPanel* panel = nullptr;
  WizardCalculation calc{"Beagle Ratio", ""};
  std::string found;
  int32_t listed = -1;
  std::vector<int32_t> studyAfter;
  std::vector<std::function<bool()>> steps = NewPackageWithCalculationSteps(panel, calc, true);
  // A step once the user is lost: Setup is left, the rest does nothing.
  bool lost = false;
  auto leave = [&lost] {
    lost = true;
    return ClickSetupEntry("Exit");
  };
  // A drop-down's row chosen by its keys after it was clicked open.
  auto keysTo = [](int32_t from, int32_t to) {
    for (int32_t i = std::min(from, to); i < std::max(from, to); ++i) PressKey(to > from ? SDLK_DOWN : SDLK_UP);
    PressKey(SDLK_RETURN);
  };
  constexpr int32_t kAllFilter = 3;
  // The calculation shared with the package "Available Items" draws from
  // (the list offers the application packages' items only), then the
  // filter "All" chosen by the box's keys, which fills the list again.
  HMeasStudyDefEx* shared = nullptr;
  steps.push_back([&] {
    if (Dialog()->IsModified()) return false;
    found = StoredMeasurements();
    panel = ShownStudyPanel();
    const HMeasPackDefEx* from =
        panel ? HMeasDefManagerEx::Instance().FindPackDef(panel->GetSource()->GetItemData(panel->GetPackageRow())) : nullptr;
    shared = from ? FindStudyDefInMap(*from, 0) : nullptr;
    EXPECT_NE(shared, nullptr) << "the source package's study";
    if (!shared) return leave();
    shared->AddSubOp(calc.made, -1, false);
    ClickCentre(panel->GetFilter());
    return true;
  });
  steps.push_back([&] {
    if (lost) return true;
    keysTo(panel->GetFilterRow(), kAllFilter);
    return true;
  });
  steps.push_back([&] {
    if (lost) return true;
    HListView* list = panel->GetAvailable();
    for (int32_t i = 0; i < list->GetItemCount() && listed < 0; ++i)
      if (static_cast<int32_t>(list->GetItemData(i)) == calc.made) listed = i;
    EXPECT_GE(listed, 0) << "Available Items lists the calculation";
    if (listed < 0) return leave();
    const HRect r = list->GetItemRect(0);
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return true;
  });
  steps.push_back([&] {
    if (lost) return true;
    for (int32_t i = 0; i < listed; ++i) WindowInputCapture().KeyDown(SDLK_DOWN, 0, false, false);
    return true;
  });
  steps.push_back([&] {
    if (lost) return true;
    EXPECT_TRUE(panel->GetButton(HMeasPresetAppPanel::kDelete)->IsOwnEnabled()) << "a user's calculation";
    ClickCentre(panel->GetButton(HMeasPresetAppPanel::kDelete));
    return true;
  });
  steps.push_back([&] {
    if (lost) return true;
    EXPECT_EQ(HMeasPoolDefEx::GetInstance()->FindOpDef(calc.made), nullptr) << "the pool lets it go";
    const HMeasPackDefEx* package = Dialog()->GetMeasurePage()->GetPackage();
    const HMeasStudyDefEx* study = package ? FindStudyDefInMap(*package, 0) : nullptr;
    if (study) studyAfter = study->SubOpIds();
    const std::vector<int32_t>& left = shared->SubOpIds();
    EXPECT_EQ(std::count(left.begin(), left.end(), calc.made), 0) << "the shared study lets it go too";
    return Apply();
  });
  steps.push_back([&] { return lost || ExitAfterApply(); });
  SetupUser user(std::move(steps));
  RunSetup();
  EXPECT_EQ(user.done, 24u) << "the user did not get through Setup";
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Are you sure to delete it?"});
  ASSERT_GE(calc.made, 0);
  EXPECT_NE(found.find("Beagle Ratio"), std::string::npos) << found;
  EXPECT_NE(found.find("(M1+M2)/2"), std::string::npos) << found;
  EXPECT_NE(found.find(std::to_string(calc.made)), std::string::npos) << found;
  EXPECT_EQ(studyAfter, std::vector<int32_t>{kMeasPlaceholderOpId}) << "its place in the study stays";
  const std::string after = StoredMeasurements();
  EXPECT_EQ(after.find("Beagle Ratio"), std::string::npos) << after;
}

// A measurement made in the wizard by the user's hand: "New", the name
// typed, the measurement's radio, Next; on the measurement page (its frame)
// the tool type is chosen by the drop-down's keys, the results follow the
// tool chosen, and Complete and Apply store the measurement with that tool.
TEST_F(MeasPresetRoad, AMeasurementsToolTypeChosenByKeysInTheWizardIsTheOneStored) {
  Pump();
  HMeasPresetAppPanel* panel = nullptr;
  HMeasWizardMainDlg* wizard = nullptr;
  auto page = [&wizard] { return wizard ? dynamic_cast<HMeasWizardAddMeasPanel*>(wizard->GetPanel()) : nullptr; };
  // A key pressed as the window hands it on (Return becomes its character).
  auto key = [](SDL_Keycode code) {
    return [code] {
      PressKey(code);
      return true;
    };
  };
  int32_t made = -1, rowsBefore = -1;
  std::vector<std::function<bool()>> steps = NewPackageSteps("Whelp", panel);
  const std::vector<std::function<bool()>> wizardSteps = {
      [&panel] {
        if (!panel) return ClickSetupEntry("Exit");
        ClickCentre(panel->GetButton(HMeasPresetAppPanel::kNew));
        return true;
      },
      [&wizard] {
        wizard = RunningDialog<HMeasWizardMainDlg>();
        if (!wizard) return false;
        TypeOnPcKeyboard("\b\b\b\b\b\b\b");
        return true;
      },
      [] {
        TypeText("Pup");
        return true;
      },
      [&wizard] {
        ClickCentre(dynamic_cast<HMeasWizardSelectPanel*>(wizard->GetPanel())->GetRadio(2));
        return true;
      },
      [&wizard] {
        ClickCentre(wizard->GetButton(HMeasWizardMainDlg::kNext));
        return true;
      },
      [&] {
        EXPECT_EQ(wizard->GetStep(), MEAS_WIZARD_MEAS);
        if (!page()) {
          ClickCentre(wizard->GetButton(HMeasWizardMainDlg::kCancel));
          return true;
        }
        EXPECT_EQ(page()->GetToolTypeCombo()->GetCurSel(), 0);
        rowsBefore = page()->GetResultList()->GetItemCount();
        ExpectFrameOf(wizard, "setup_meas_wizard_measurement.png");
        ClickCentre(page()->GetToolTypeCombo());
        return true;
      },
      key(SDLK_DOWN),
      key(SDLK_RETURN),
      [&] {
        HComboBox* tools = page()->GetToolTypeCombo();
        EXPECT_EQ(tools->GetCurSel(), 1);
        EXPECT_EQ(tools->GetItemData(tools->GetCurSel()), kAngleTool);
        // The angle's three results replaced the first tool's four.
        EXPECT_EQ(rowsBefore, 4);
        EXPECT_EQ(page()->GetResultList()->GetItemCount(), 3);
        ClickCentre(wizard->GetButton(HMeasWizardMainDlg::kComplete));
        return true;
      },
      [&made] {
        if (RunningDialog<HMeasWizardMainDlg>()) return false;
        HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
        EXPECT_TRUE(study && study->SubOpIds().size() == 1u);
        if (study && !study->SubOpIds().empty()) made = study->SubOpIds()[0];
        return Apply();
      },
      ExitAfterApply,
  };
  steps.insert(steps.end(), wizardSteps.begin(), wizardSteps.end());
  SetupUser user(std::move(steps));
  RunSetup();
  EXPECT_EQ(user.done, 17u) << "the user did not get through Setup";
  EXPECT_TRUE(boxes.questions.empty());
  ASSERT_GE(made, 0);
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasPoolDefEx::GetInstance()->FindOpDef(made));
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetMethod(), kAngleTool);
  EXPECT_EQ(op->GetEntryCount(), 3);
  const std::string found = StoredMeasurements();
  EXPECT_NE(found.find("Pup"), std::string::npos) << found;
  EXPECT_NE(found.find(std::to_string(made)), std::string::npos) << found;
}

// The typical road to the end: a calculation over the Abdomen package's
// Liver and Spleen typed in the wizard for a new package, applied; then on
// the frozen picture Ctrl+M measures with that package, the calculation
// chosen in its menu measures the two distances one after the other (each
// ended by the [Change] key) and the result window shows the mean of the two
// once, as Python works it out from the formula typed; the exam holds it, as
// sqlite3 reads, and the exam's report (Ctrl+R) lists it by name. The menu,
// the result window and the report show the name as typed, without the
// marker the pool keeps on a user's names.
TEST_F(MeasPresetRoad, AWizardsCalculationComputesInMeasurementModeWhatPythonComputes) {
  Pump();
  HMeasPresetAppPanel* panel = nullptr;
  WizardCalculation calc{"Organ Mean", "([Liver]+[Spleen])/2"};
  std::vector<std::function<bool()>> steps = NewPackageWithCalculationSteps(panel, calc, false);
  steps.push_back(ExitAfterApply);
  SetupUser user(std::move(steps));
  RunSetup();
  ASSERT_EQ(user.done, 18u) << "the user did not get through Setup";
  ASSERT_GE(calc.made, 0);
  ASSERT_GT(calc.package, 0);

  const std::vector<float> lengths = {4.2f, 5.75f};
  ResultWatcher::Row mean;
  ASSERT_NO_FATAL_FAILURE(MeasureAsPythonComputes(calc, lengths, mean));
  EXPECT_NEAR(mean.value, (lengths[0] + lengths[1]) / 2, 1e-4f);

  // The exam holds the calculation's value under its item.
  const size_t bar = mean.key.find('_');
  ASSERT_NE(bar, std::string::npos) << mean.key;
  const std::string item = mean.key.substr(bar + 1);
  HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  const std::string copy = root.Host("wizard-copy.db");
  ASSERT_TRUE(CopyExamMeasDatabase(*meas, copy));
  const ProgramResult stored = RunProgram(
      {"sqlite3", copy, "SELECT printf('%.4f', Value) FROM TempHistTable WHERE ResultNo = 0 AND DataId = " + item + ";"});
  ASSERT_EQ(stored.status, 0) << stored.out;
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.4f\n", double(mean.value));
  EXPECT_EQ(stored.out, expected);

  // Ctrl+R: the exam's report lists it.
  Key(SDLK_m, kCtrl);
  DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID});
  std::vector<std::string> names;
  driver.OnNextDialog([&] {
    auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
    ASSERT_NE(report, nullptr);
    for (const HReportValueRow& r : report->GetReportData().values) names.push_back(r.item);
    report->OnCancel();
  });
  Key(SDLK_r, kCtrl);
  ASSERT_TRUE(driver.ran);
  EXPECT_NE(std::find(names.begin(), names.end(), calc.name), names.end()) << ::testing::PrintToString(names);
}

// A user calculation changed where it was made: after the wizard made
// "Organ Mean" and "Apply" wrote it, the tree's node and "Property" open the
// wizard on its formula page with the formula as typed and the name
// editable, Prev refused; "*3" typed at the formula's end, Next shows the
// operations it runs, Complete and "Apply". The custom store's file, as
// Python reads it, holds the new formula under the same calculation, and
// measurement mode on the frozen picture computes what Python computes
// from the changed formula.
TEST_F(MeasPresetRoad, AUserCalculationChangedInTheWizardIsStoredAndMeasuredAsChanged) {
  Pump();
  HMeasPresetAppPanel* panel = nullptr;
  WizardCalculation calc{"Organ Mean", "([Liver]+[Spleen])/2"};
  std::vector<std::function<bool()>> steps = NewPackageWithCalculationSteps(panel, calc, false);
  auto wizard = [] { return RunningDialog<HMeasWizardMainDlg>(); };
  size_t sequenceRows = 0;
  steps.insert(steps.end(), {
      [&] { return ClickFirstTreeItem(panel); },
      [&] {
        EXPECT_EQ(panel->GetBinding()->GetSelectedId(), calc.made);
        ClickCentre(panel->GetButton(HMeasPresetAppPanel::kProperty));
        return true;
      },
      // The wizard runs its own loop: these steps run inside it.
      [&] {
        if (!wizard()) return false;
        EXPECT_EQ(wizard()->GetStep(), MEAS_WIZARD_CALC);
        EXPECT_FALSE(wizard()->GetButton(HMeasWizardMainDlg::kPrev)->IsOwnEnabled());
        EXPECT_TRUE(wizard()->GetButton(HMeasWizardMainDlg::kNext)->IsOwnEnabled());
        auto* page = dynamic_cast<HMeasWizardAddCalcPanel*>(wizard()->GetPanel());
        EXPECT_NE(page, nullptr);
        if (!page) {
          ClickCentre(wizard()->GetButton(HMeasWizardMainDlg::kCancel));
          return true;
        }
        EXPECT_EQ(std::string(page->GetFormulaEdit()->GetText()), calc.formula);
        EXPECT_EQ(std::string(page->GetNameEdit()->GetText()), calc.name);
        EXPECT_TRUE(page->GetNameEdit()->IsOwnEnabled());
        HEditText* edit = page->GetFormulaEdit();
        ClickAt(edit->GetX() + edit->GetWidth() - 4, edit->GetY() + edit->GetHeight() / 2);
        return true;
      },
      [&] {
        TypeText("*3");
        calc.formula += "*3";
        ClickCentre(wizard()->GetButton(HMeasWizardMainDlg::kNext));
        return true;
      },
      [&] {
        EXPECT_EQ(wizard()->GetStep(), MEAS_WIZARD_CALC_SEQ);
        auto* page = dynamic_cast<HMeasWizardAddCalcSeqPanel*>(wizard()->GetPanel());
        sequenceRows = page ? static_cast<size_t>(page->GetList()->GetItemCount()) : 0;
        ClickCentre(wizard()->GetButton(HMeasWizardMainDlg::kComplete));
        return true;
      },
      [&] {
        if (wizard()) return false;
        const auto* op = dynamic_cast<const HCalcOpDefCustom*>(HMeasPoolDefEx::GetInstance()->FindOpDef(calc.made));
        EXPECT_NE(op, nullptr) << "the calculation keeps its id";
        const auto* item = op ? dynamic_cast<const HCalcItemDefEx*>(HMeasPoolDefEx::GetInstance()->FindItemDef(op->GetItemId())) : nullptr;
        EXPECT_STREQ(item ? item->GetFormulaText() : "", "(M1+M2)/2*3");
        EXPECT_GE(op ? op->SubOpIds().size() : 0u, 1u);
        return Apply();
      },
      ExitAfterApply,
  });
  SetupUser user(std::move(steps));
  RunSetup();
  ASSERT_EQ(user.done, 24u) << "the user did not get through Setup";
  EXPECT_TRUE(boxes.questions.empty()) << ::testing::PrintToString(boxes.questions);
  EXPECT_GE(sequenceRows, 1u);
  ASSERT_GE(calc.made, 0);
  const std::string found = StoredMeasurements();
  EXPECT_NE(found.find("\"(M1+M2)/2*3\""), std::string::npos) << found;
  EXPECT_EQ(found.find("\"(M1+M2)/2\""), std::string::npos) << "the old form is gone: " << found;
  EXPECT_NE(found.find(" 1=" + std::to_string(calc.made) + " "), std::string::npos) << found;

  const std::vector<float> lengths = {4.2f, 5.75f};
  ResultWatcher::Row value;
  ASSERT_NO_FATAL_FAILURE(MeasureAsPythonComputes(calc, lengths, value));
  EXPECT_NEAR(value.value, (lengths[0] + lengths[1]) / 2 * 3, 1e-4f);
}

// A custom calculated result in an item's "Property" dialog, by clicks and
// keys: a factory item added to a new package, "Property", "Add" with a
// formula over two of its results typed in the wizard, the new row moved to
// the top, OK and "Apply"; after a restart the item is in the pool with the
// formula and heads the measurement's results. "Modify" then changes its
// formula, "Delete" drops it; the custom store's file, as Python reads it,
// follows each "Apply", and after another restart the item is gone.
TEST_F(MeasPresetRoad, ACustomCalculationInThePropertyDialogIsAddedMovedChangedAndDeleted) {
  Pump();
  HMeasPresetAppPanel* panel = nullptr;
  int32_t row = -1, calc = -1, standIn = -1;
  std::string formula;
  auto pool = [] { return HMeasPoolDefEx::GetInstance(); };
  auto press = [&](int32_t which) {
    ClickCentre(panel->GetButton(which));
    return true;
  };
  auto property = [] {
    HMeasItemPropertyDlg* dialog = RunningDialog<HMeasItemPropertyDlg>();
    return dialog ? dynamic_cast<HMeasItemPropertyPanel*>(dialog->GetPanel()) : nullptr;
  };
  auto button = [property](int32_t id) {
    if (!property()) return false;
    ClickCentre(property()->GetButton(id));
    return true;
  };
  auto ok = [] {
    ClickCentre(dynamic_cast<HGraphObject*>(RunningDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID)));
    return true;
  };
  // "Apply" once the property dialog is gone.
  auto applyWhenClosed = [] {
    if (RunningDialog<HMeasItemPropertyDlg>()) return false;
    return Apply();
  };
  // A click on a row's name (a factory result's, which is not edited in
  // place), then the list's keys to the row wanted.
  auto chooseRow = [property](int32_t clicked, int32_t wanted) {
    HListView* list = property()->GetResultList();
    const HRect r = list->GetItemRect(clicked);
    ClickAt(r.left + 20, (r.top + r.bottom) / 2);
    for (int32_t i = clicked; i < wanted; ++i) WindowInputCapture().KeyDown(SDLK_DOWN, 0, false, false);
    for (int32_t i = wanted; i < clicked; ++i) WindowInputCapture().KeyDown(SDLK_UP, 0, false, false);
    return true;
  };
  auto wizard = [] { return RunningDialog<HMeasWizardMainDlg>(); };
  auto formulaPage = [wizard] { return wizard() ? dynamic_cast<HMeasWizardAddCalcPanel*>(wizard()->GetPanel()) : nullptr; };
  // Text typed where the wizard's focus is, then "Complete".
  const std::string doubling = "*2";
  auto typeThenComplete = [wizard](const std::string& text) -> std::vector<std::function<bool()>> {
    return {[&text] {
              TypeText(text);
              return true;
            },
            [wizard] {
              ClickCentre(wizard()->GetButton(HMeasWizardMainDlg::kComplete));
              return true;
            }};
  };
  // The wizard runs its own loop: its formula page alone, the measurement's
  // results offered; the name and the formula typed, then "Complete".
  const std::string sumName = "Beagle Sum";
  auto namedCalc = [&](const std::string& name, const std::string& text) {
    std::vector<std::function<bool()>> steps = {
        [&] {
          if (!formulaPage()) return false;
          EXPECT_FALSE(wizard()->GetButton(HMeasWizardMainDlg::kNext)->IsOwnEnabled());
          EXPECT_FALSE(wizard()->GetButton(HMeasWizardMainDlg::kPrev)->IsOwnEnabled());
          EXPECT_GE(formulaPage()->GetItemList()->GetItemCount(), 2);
          ClickCentre(formulaPage()->GetNameEdit());
          TypeOnPcKeyboard("\b\b\b\b\b\b\b");
          return true;
        },
        [&name] {
          TypeText(name);
          return true;
        },
        [&] {
          ClickCentre(formulaPage()->GetFormulaEdit());
          return true;
        },
    };
    const std::vector<std::function<bool()>> typed = typeThenComplete(text);
    steps.insert(steps.end(), typed.begin(), typed.end());
    return steps;
  };
  // The formula page of a Modify, the caret after the formula.
  auto formulaEnd = [&] {
    if (!formulaPage()) return false;
    EXPECT_EQ(std::string(formulaPage()->GetFormulaEdit()->GetText()), formula);
    HEditText* edit = formulaPage()->GetFormulaEdit();
    ClickAt(edit->GetX() + edit->GetWidth() - 4, edit->GetY() + edit->GetHeight() / 2);
    return true;
  };
  // The tree's first item, then "Property".
  auto propertySteps = [&]() -> std::vector<std::function<bool()>> {
    return {[&] { return ClickFirstTreeItem(panel); }, [&] { return press(HMeasPresetAppPanel::kProperty); }};
  };
  // The results of a factory operation a formula may read.
  auto operands = [](int32_t opId) {
    std::vector<std::string> names;
    const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(opId));
    for (int32_t i = 0; op && i < op->GetEntryCount(); ++i) {
      const HBaseMeasItemDefEx* item = HMeasPoolDefEx::GetInstance()->FindItemDef(op->GetEntry(i)->itemId);
      if (item && item->GetName() && *item->GetName() && GetUnitBase(item->GetUnit()) != 12000 &&
          op->GetEntry(i)->enabled && op->GetEntry(i)->code != kMeasHeldResultKind)
        names.push_back(StripNameMarker(item->GetName()));
    }
    return names;
  };

  // A new package, the first factory measurement with two results a
  // formula reads added, "Property", "Add" with the formula typed in the
  // wizard, the new row moved to the top, OK.
  auto addedAndMoved = [&] {
    std::vector<std::function<bool()>> steps = NewPackageSteps("Beagle", panel);
    const std::vector<std::function<bool()>> add = AddAvailableSteps(
        panel, row, [&](int32_t id) { return operands(id).size() >= 2; },
        [&](HListView* list) {
          const std::vector<std::string> names = operands(row >= 0 ? static_cast<int32_t>(list->GetItemData(row)) : -1);
          if (names.size() >= 2) formula = "[" + names[0] + "]+[" + names[1] + "]";
        });
    steps.insert(steps.end(), add.begin(), add.end());
    const std::vector<std::function<bool()>> open = propertySteps();
    steps.insert(steps.end(), open.begin(), open.end());
    steps.insert(steps.end(), {
        [&] {
          if (!property()) return false;
          EXPECT_TRUE(property()->GetButton(HMeasItemPropertyPanel::kAdd)->IsOwnEnabled());
          return button(HMeasItemPropertyPanel::kAdd);
        },
    });
    const std::vector<std::function<bool()>> typed = namedCalc(sumName, formula);
    steps.insert(steps.end(), typed.begin(), typed.end());
    steps.insert(steps.end(), {
        // Back in the dialog: the new row last and ticked, then moved up to
        // the top by "Move Up".
        [&] {
          if (wizard() || !property()) return false;
          HMeasItemPropertyPanel* p = property();
          const int32_t last = p->GetResultList()->GetItemCount() - 1;
          calc = p->RowItem(last);
          const HBaseMeasItemDefEx* made = pool()->FindItemDef(calc);
          EXPECT_TRUE(made && (made->GetType() & MEAS_KIND_CALC)) << calc;
          EXPECT_TRUE(p->IsRowChecked(last));
          EXPECT_STREQ(p->GetResultList()->GetItemText(0, last), "Beagle Sum");
          return chooseRow(0, last);
        },
        [&] {
          HMeasItemPropertyPanel* p = property();
          EXPECT_TRUE(p->GetButton(HMeasItemPropertyPanel::kModify)->IsOwnEnabled());
          EXPECT_TRUE(p->GetButton(HMeasItemPropertyPanel::kDelete)->IsOwnEnabled());
          EXPECT_FALSE(p->GetButton(HMeasItemPropertyPanel::kMoveDown)->IsOwnEnabled());
          return button(HMeasItemPropertyPanel::kMoveUp);
        },
        [&] {
          // Up again while it is not the first row.
          if (property()->RowItem(0) != calc) {
            button(HMeasItemPropertyPanel::kMoveUp);
            return false;
          }
          EXPECT_FALSE(property()->GetButton(HMeasItemPropertyPanel::kMoveUp)->IsOwnEnabled());
          EXPECT_TRUE(property()->IsRowChecked(0));
          return ok();
        },
    });
    return steps;
  };

  // The road but "Apply": Setup left with "Cancel" for the question to save
  // leaves every file, the exam's measurement database and the pool as they
  // were.
  const std::map<std::string, std::string> before = Files();
  const std::string examBefore = ExamMeasurementsDump();
  {
    std::vector<std::function<bool()>> steps = addedAndMoved();
    steps.push_back([&] {
      if (RunningDialog<HMeasItemPropertyDlg>()) return false;
      boxes.answer = false;
      return ClickSetupEntry("Exit");
    });
    SetupUser user(std::move(steps));
    RunSetup();
    ASSERT_EQ(user.done, 23u) << "the user did not get through Setup";
    ASSERT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  }
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Do you want to save?"});
  ASSERT_GE(calc, 0);
  EXPECT_EQ(pool()->FindItemDef(calc), nullptr) << "the unsaved calculation left the pool";
  ExpectSameFiles(before);
  EXPECT_EQ(ExamMeasurementsDump(), examBefore);
  boxes.answer = true;
  boxes.questions.clear();
  row = calc = -1;

  std::vector<std::function<bool()>> steps = addedAndMoved();
  steps.insert(steps.end(), {
      [&] {
        if (RunningDialog<HMeasItemPropertyDlg>()) return false;
        HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
        EXPECT_TRUE(study && !study->SubOpIds().empty());
        if (study && !study->SubOpIds().empty()) standIn = study->SubOpIds()[0];
        return Apply();
      },
      ExitAfterApply,
  });
  {
    SetupUser user(std::move(steps));
    RunSetup();
    ASSERT_EQ(user.done, 24u) << "the user did not get through Setup";
    ASSERT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  }
  ASSERT_GE(calc, 0);
  ASSERT_GE(standIn, 0);
  EXPECT_TRUE(boxes.questions.empty()) << ::testing::PrintToString(boxes.questions);
  // The file: the item with its formula, and at the head of the stand-in's
  // results.
  std::string found = StoredMeasurements();
  EXPECT_NE(found.find("\"Beagle Sum*\""), std::string::npos) << found;
  EXPECT_NE(found.find("\"M1+M2\""), std::string::npos) << found;
  auto headsResults = [&found, &standIn, &calc] {
    const size_t at = found.find(" measop 1=" + std::to_string(standIn) + " ");
    if (at == std::string::npos) return std::string("no row for ") + std::to_string(standIn);
    const std::string line = found.substr(at, found.find('\n', at) - at);
    const size_t list = line.find("=[");
    return list != std::string::npos && line.compare(list + 2, std::to_string(calc).size() + 1, std::to_string(calc) + ":") == 0
               ? std::string("heads")
               : line;
  };
  EXPECT_EQ(headsResults(), "heads");

  Restart();
  Pump();
  {
    const auto* item = dynamic_cast<const HCalcItemDefCustomEx*>(pool()->FindItemDef(calc));
    ASSERT_NE(item, nullptr) << "the calculation is back after the restart";
    EXPECT_STREQ(item->GetName(), "Beagle Sum*");
    EXPECT_STREQ(item->GetFormulaText(), "M1+M2");
    const auto* op = dynamic_cast<const HMeasOpDef*>(pool()->FindOpDef(standIn));
    ASSERT_TRUE(op && op->GetEntryCount() > 0);
    EXPECT_EQ(op->GetEntry(0)->itemId, calc);
  }
  // A second calculation over the first, applied; then the first changed,
  // which takes the second along: Setup left unsaved keeps every file and
  // the exam's measurements as applied.
  const std::string twiceName = "Beagle Twice", twiceFormula = "[" + sumName + "]*2", tripled = "*3";
  int32_t twice = -1;
  std::map<std::string, std::string> applied;
  std::string examApplied;
  std::vector<std::function<bool()>> over = {
      [] { return ClickSetupEntry("Measure Preset"); },
      [] { return Dialog() != nullptr; },
  };
  auto append = [](std::vector<std::function<bool()>>& to, const std::vector<std::function<bool()>>& more) {
    to.insert(to.end(), more.begin(), more.end());
  };
  // "Property", the first calculation's row (at the top) chosen, "Modify",
  // and the text typed after its formula.
  auto modifySum = [&](const std::string& typed) {
    std::vector<std::function<bool()>> steps = propertySteps();
    steps.insert(steps.end(), {
        [&] {
          if (!property()) return false;
          EXPECT_EQ(property()->RowItem(0), calc);
          return chooseRow(1, 0);
        },
        [&] { return button(HMeasItemPropertyPanel::kModify); },
        formulaEnd,
    });
    append(steps, typeThenComplete(typed));
    return steps;
  };
  append(over, propertySteps());
  over.push_back([&] { return property() && button(HMeasItemPropertyPanel::kAdd); });
  append(over, namedCalc(twiceName, twiceFormula));
  over.insert(over.end(), {
      [&] {
        if (wizard() || !property()) return false;
        HMeasItemPropertyPanel* p = property();
        twice = p->RowItem(p->GetResultList()->GetItemCount() - 1);
        EXPECT_STREQ(p->GetResultList()->GetItemText(0, p->GetResultList()->GetItemCount() - 1), twiceName.c_str());
        return ok();
      },
      applyWhenClosed,
      [&] {
        found = StoredMeasurements();
        EXPECT_NE(found.find("\"" + twiceName + "*\""), std::string::npos) << found;
        applied = Files();
        examApplied = ExamMeasurementsDump();
        return true;
      },
  });
  append(over, modifySum(tripled));
  over.insert(over.end(), {
      [&] {
        if (wizard() || !property()) return false;
        const auto* item = dynamic_cast<const HCalcItemDefCustomEx*>(pool()->FindItemDef(calc));
        EXPECT_STREQ(item ? item->GetFormulaText() : "", "M1+M2*3");
        for (int32_t r = 0; r < property()->GetResultList()->GetItemCount(); ++r) EXPECT_NE(property()->RowItem(r), twice);
        return ok();
      },
      [&] {
        if (RunningDialog<HMeasItemPropertyDlg>()) return false;
        boxes.answer = false;
        return ClickSetupEntry("Exit");
      },
  });
  {
    const size_t count = over.size();
    SetupUser user(std::move(over));
    RunSetup();
    ASSERT_EQ(user.done, count) << "the user did not get through Setup";
    ASSERT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  }
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Do you want to save?"});
  ASSERT_GE(twice, 0);
  ExpectSameFiles(applied);
  EXPECT_EQ(ExamMeasurementsDump(), examApplied);
  {
    const auto* item = dynamic_cast<const HCalcItemDefCustomEx*>(pool()->FindItemDef(calc));
    EXPECT_STREQ(item ? item->GetFormulaText() : "", "M1+M2");
    EXPECT_NE(pool()->FindItemDef(twice), nullptr);
  }
  boxes.answer = true;
  boxes.questions.clear();

  // "Modify": the formula doubled in its second operand, which drops the
  // calculation over it; then "Delete".
  std::vector<std::function<bool()>> again = {
      [] { return ClickSetupEntry("Measure Preset"); },
      [] {
        if (!Dialog()) return false;
        EXPECT_STREQ(Dialog()->GetMeasurePage()->GetPackage()->GetName(), "Beagle");
        return true;
      },
  };
  append(again, modifySum(doubling));
  again.insert(again.end(), {
      [&] {
        if (wizard() || !property()) return false;
        const auto* item = dynamic_cast<const HCalcItemDefCustomEx*>(pool()->FindItemDef(calc));
        EXPECT_STREQ(item ? item->GetFormulaText() : "", "M1+M2*2");
        // The calculation over it went with its old form.
        for (int32_t r = 0; r < property()->GetResultList()->GetItemCount(); ++r) EXPECT_NE(property()->RowItem(r), twice);
        EXPECT_NE(pool()->FindItemDef(twice), nullptr) << "nothing is deleted before Apply";
        return ok();
      },
      applyWhenClosed,
      [&] {
        found = StoredMeasurements();
        EXPECT_NE(found.find("\"M1+M2*2\""), std::string::npos) << found;
        EXPECT_EQ(found.find(twiceName), std::string::npos) << found;
        EXPECT_EQ(found.find(std::to_string(twice) + ":"), std::string::npos) << found;
        EXPECT_EQ(pool()->FindItemDef(twice), nullptr);
        EXPECT_EQ(headsResults(), "heads");
        return true;
      },
  });
  const std::vector<std::function<bool()>> drop = propertySteps();
  again.insert(again.end(), drop.begin(), drop.end());
  again.insert(again.end(), {
      [&] {
        if (!property()) return false;
        return chooseRow(1, 0);
      },
      [&] { return button(HMeasItemPropertyPanel::kDelete); },
      [&] {
        EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Are you sure to delete it?"});
        for (int32_t r = 0; r < property()->GetResultList()->GetItemCount(); ++r) EXPECT_NE(property()->RowItem(r), calc);
        return ok();
      },
      applyWhenClosed,
      ExitAfterApply,
  });
  {
    SetupUser user(std::move(again));
    RunSetup();
    ASSERT_EQ(user.done, 19u) << "the user did not get through Setup";
    ASSERT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  }
  found = StoredMeasurements();
  EXPECT_EQ(found.find("Beagle Sum"), std::string::npos) << found;
  EXPECT_EQ(found.find(std::to_string(calc) + ":"), std::string::npos) << found;
  Restart();
  Pump();
  EXPECT_EQ(pool()->FindItemDef(calc), nullptr) << "the deleted calculation stays gone after a restart";
}

// The OB road to the end: on the System Preset pane's "Meas#02" tab the
// dog's HD gets a user GA table by clicks and keys ("Add", an empty table
// named, two rows typed in the table editor, "OK"), which "Default#04"
// makes the item's author and "Apply" stores. A new dog exam in the OB exam
// mode then dates the HD measured on the frozen picture by that table: the
// result window shows the age Python interpolates from the stored rows (and
// the due date it counts from the dog's gestation), and the exam database
// holds that age, as sqlite3 reads it. The default stays after a restart.
TEST_F(MeasPresetRoad, ASavedCustomGaTableGivesADogExamItsAge) {
  Pump();
  constexpr int32_t kDogHd = 108947, kDogHdOperation = 108966, kDogObPackage = 10, kObExamMode = 4;
  auto pane = [] { return dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage); };
  auto panel = [pane]() -> HOBPresetPanelPage* {
    auto* page = pane() ? dynamic_cast<HObFormulaConfigPage*>(pane()->GetUI().obFormulaPage) : nullptr;
    HOBInfoPresetPage* ga = page ? page->GetInfoPage(OB_KIND_GA) : nullptr;
    return ga ? ga->GetPanel() : nullptr;
  };
  auto clickRow = [](HListView* list, int32_t column, int32_t row) {
    const HRect r = list->GetItemRect(row);
    ClickAt(list->GetX() + list->GetItem(row)->GetCellX(column) + 10, (r.top + r.bottom) / 2);
  };
  auto rowOf = [](HListView* list, intptr_t data) {
    for (int32_t r = 0; r < list->GetItemCount(); ++r)
      if (list->GetItemData(r) == data) return r;
    return -1;
  };
  // The rows typed: the HD in cm, the age in weeks and days, a key a step.
  const std::vector<std::pair<std::string, std::string>> typed = {{"1.2", "3w4"}, {"2.6", "7w6"}};
  std::vector<std::function<bool()>> steps = {
      [] { return ClickSetupEntry("System Preset"); },
      [pane] {
        if (!pane()) return false;
        ClickCentre(pane()->GetUI().pageCtrl->GetEntry(2)->GetTab());
        return true;
      },
      [&] {
        HOBPresetPanelPage* p = panel();
        if (!p || rowOf(p->GetItemList(), kDogHd) < 0) return false;
        clickRow(p->GetItemList(), 0, rowOf(p->GetItemList(), kDogHd));
        return true;
      },
      [&] {
        if (panel()->SelectedItem() != kDogHd) return false;
        ExpectFrameOf(pane(), "setup_ob_formula_page.png");
        ClickCentre(panel()->GetButton(HOBPresetPanelPage::kAdd));
        return true;
      },
      [] {
        auto* d = RunningDialog<HAddNewObFormulaDlg>();
        if (!d) return false;
        ClickCentre(d->GetAuthorEdit());
        return true;
      },
      [] {
        TypeText("Beagle GA");
        return true;
      },
      [] {
        ClickCentre(RunningDialog<HAddNewObFormulaDlg>()->GetOkButton());
        return true;
      },
      [] { return RunningDialog<HAddOBGATableDlg>() != nullptr; },
  };
  for (size_t r = 0; r < typed.size(); ++r) {
    const auto row = static_cast<int32_t>(r);
    steps.push_back([clickRow, row] {
      clickRow(RunningDialog<HAddOBGATableDlg>()->GetGrid(), 1, row);
      return true;
    });
    steps.push_back([value = typed[r].first] {
      TypeText(value);
      return true;
    });
    steps.push_back([clickRow, row] {
      clickRow(RunningDialog<HAddOBGATableDlg>()->GetGrid(), 3, row);
      return true;
    });
    for (char c : typed[r].second)
      steps.push_back([c] {
        TypeText(std::string(1, c));
        return true;
      });
  }
  const std::vector<std::function<bool()>> rest = {
      [clickRow] {
        HAddOBGATableDlg* editor = RunningDialog<HAddOBGATableDlg>();
        // A cell away from the rows ends the last edit.
        clickRow(editor->GetGrid(), 0, 4);
        return true;
      },
      [] {
        HAddOBGATableDlg* editor = RunningDialog<HAddOBGATableDlg>();
        EXPECT_STREQ(editor->GetGrid()->GetItemText(3, 1), "7w6d");
        ExpectFrameOf(editor, "setup_ob_ga_table.png");
        ClickCentre(editor->GetButton(editor->GetIds().ok));
        return true;
      },
      [&] {
        if (RunningDialog<HAddOBGATableDlg>()) return false;
        HListView* authors = panel()->GetAuthorList();
        int32_t mine = -1;
        for (int32_t r = 0; r < authors->GetItemCount(); ++r)
          if (std::string(authors->GetItemText(1, r)) == "Beagle GA") mine = r;
        EXPECT_GE(mine, 0) << "the new table is among the item's authors";
        if (mine < 0) return ClickSetupEntry("Exit");
        clickRow(authors, 1, mine);
        return true;
      },
      [&] {
        ClickCentre(panel()->GetButton(HOBPresetPanelPage::kDefault));
        return true;
      },
      [&] {
        HListView* authors = panel()->GetAuthorList();
        const int32_t chosen = authors->GetFirstSelectedIndex();
        EXPECT_STREQ(authors->GetItemText(0, chosen), "\x19") << "marked the item's default";
        ClickCentre(pane()->GetUI().applyButton);
        return true;
      },
      [pane] {
        EXPECT_FALSE(pane()->HasUnsavedChanges());
        return ClickSetupEntry("Exit");
      },
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  const size_t count = steps.size();
  SetupUser user(std::move(steps));
  RunSetup();
  ASSERT_EQ(user.done, count) << "the user did not get through Setup";

  // The table as the OB table store keeps it, and the item's default.
  const auto* stored =
      reinterpret_cast<const std::vector<HCustomObTable>*>(HObject().SendMail(2129, OB_MAIL_GET_TABLES, 0, 0));
  ASSERT_NE(stored, nullptr);
  const HCustomObTable* table = nullptr;
  for (const HCustomObTable& t : *stored)
    if (t.itemId == kDogHd && std::string(t.name) == "Beagle GA") table = &t;
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->gaRows.size(), 2u);
  EXPECT_EQ(table->gaRows[0].gaDays, 25);
  EXPECT_EQ(table->gaRows[1].gaDays, 55);
  EXPECT_EQ(HObMeasStudyDef().GetDefaultFormula(kDogHd), table->tableId);

  // A dog's exam in the OB exam mode; Ctrl+F, Ctrl+M, the HD measured.
  HPatientRecord record;
  record.basic->TAG_PatientID = "DOG-OWN-TABLE";
  record.basic->TAG_AnimalSpecies = SPECIES_DOG;
  record.series->TAG_ExamType = 0;
  record.series->TAG_ExamMode = kObExamMode;
  MessageBoxes reporter;
  HPatientManager* patients = HPatientManager::Instance();
  ASSERT_TRUE(patients->EndExam(&reporter, EXAM_OP_END_QUIET));
  ASSERT_TRUE(patients->NewExam(&record, &reporter, nullptr, EXAM_OP_NEW));
  ASSERT_TRUE(UntilLive());
  ChooseExamModeByKeys(app, "OB", [&](const std::function<bool()>& done) { return Eventually(done); });
  ASSERT_TRUE(Eventually([] { return MeasCurrentExamMode() == kObExamMode && !Frozen(); }));
  Key(SDLK_f, kCtrl);
  ASSERT_TRUE(Eventually(Frozen));
  Key(SDLK_m, kCtrl);
  ASSERT_TRUE(Eventually([] { return RunningMeasStudy() && RunningMeasPackage() == kDogObPackage; }));
  const int32_t slot = MeasMenuSlotFor(MEAS_MAIL_SELECT_ITEM, kDogHdOperation);
  ASSERT_GE(slot, 0) << "the dog's OB menu offers HD";
  PostUiInput(slot, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return RunningMeasStudy()->GetCurrentItem() == kDogHdOperation; }));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  const float measured = 2.0f;
  layer->ScriptLengths({measured});
  Key(SDLK_RETURN, kCtrl);  // [Change]: the distance is done
  ASSERT_TRUE(Eventually([] { return ResultWindowRows().size() >= 3; })) << ::testing::PrintToString(ResultWindowRows());

  // Python interpolates the age between the stored rows around the value and
  // counts the due date from the dog's gestation.
  const int32_t gestation = HMeasParamMng::GetInstance()->GetGestationDays();
  char program[512];
  std::snprintf(program, sizeof program,
                "import datetime as t;rows=[(%.9g,%d),(%.9g,%d)];x=%.9g;(k1,g1),(k2,g2)=rows;"
                "ga=int(g1+(g1-g2)/(k1-k2)*(x-k1)+0.5);d=t.date.today()+t.timedelta(%d-ga);"
                "print(ga,'%%dw%%dd'%%(ga//7,ga%%7),d.year,d.month,d.day)",
                double(table->gaRows[0].value), table->gaRows[0].gaDays, double(table->gaRows[1].value),
                table->gaRows[1].gaDays, double(measured), gestation);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  int ga = 0, y = 0, m = 0, d = 0;
  char weeks[32] = {};
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%d %31s %d %d %d", &ga, weeks, &y, &m, &d), 5) << python.out;
  EXPECT_NE(ga, 50) << "the species' own formula gives 50 days for 2.0 cm";
  char due[64] = {};
  FormatPackedDate(PackDate(y, m, d), due, sizeof due, 4, 0);
  EXPECT_EQ(ResultWindowRows(),
            (std::vector<std::string>{"OB Dog HD=2.00 cm", std::string("GA=") + weeks, std::string("EDD=") + due}));

  // The exam holds the value and, for its fetuses, the table that dates it,
  // as sqlite3 reads them; its database interface dates the value by that
  // table as Python does.
  HDBMeasManage* meas = patients->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  const std::string copy = root.Host("ob-table-copy.db");
  ASSERT_TRUE(CopyExamMeasDatabase(*meas, copy));
  const std::string item = std::to_string(kDogHd);
  const ProgramResult rows = RunProgram(
      {"sqlite3", copy,
       "SELECT printf('%.2f', Value) FROM TempHistTable WHERE DataId = " + item + " AND ResultNo = 0;"
       "SELECT Value FROM TempHistTable WHERE DataId = " + item +
           " AND ResultNo = -3 AND DataItemId = 1 AND Qualifier = 'Fetus=A';"});
  ASSERT_EQ(rows.status, 0) << rows.out;
  EXPECT_EQ(rows.out, "2.00\n" + std::to_string(table->tableId) + "\n")
      << RunProgram({"sqlite3", "-header", copy, "SELECT * FROM TempHistTable WHERE DataId = " + item + ";"}).out;
  HDBInterface db(meas, -1);
  HMeasQualifier first;
  HDBIntData age;
  db.GetGAData(&age, kDogHd, db.GetSelectMode(kDogHd, &first), &first);
  EXPECT_EQ(age.state, 2);
  EXPECT_EQ(age.value, ga);

  // After a restart the item still dates by the table chosen its default,
  // and the OB table store still holds the table.
  const int32_t tableId = table->tableId;
  Restart();
  EXPECT_EQ(HObMeasStudyDef().GetDefaultFormula(kDogHd), tableId);
  const auto* again =
      reinterpret_cast<const std::vector<HCustomObTable>*>(HObject().SendMail(2129, OB_MAIL_GET_TABLES, 0, 0));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::count_if(again->begin(), again->end(),
                          [tableId](const HCustomObTable& t) { return t.tableId == tableId && t.gaRows.size() == 2; }),
            1);
}

// The caliper page by the user's hand: on "Caliper", the 2D panel's second
// chosen item clicked and "<", "Apply", out of Setup; then Ctrl+C on the
// frozen picture measures with the exam mode's own general package, whose
// menu offers the first item and no longer the one taken out.
TEST_F(MeasPresetRoad, AnItemTakenOutOfTheCaliperPageIsNoLongerInTheCalipersMenu) {
  Pump();
  HMeasPresetGenPanel* panel = nullptr;
  int32_t kept = -1, removed = -1;
  SetupUser user({
      [] { return ClickSetupEntry("Measure Preset"); },
      [] {
        if (!Dialog()) return false;
        ClickTab(1);
        return true;
      },
      [&panel] {
        auto* page = dynamic_cast<HScanModeStudyPage*>(Dialog()->GetCaliperPage()->GetScanPages()->GetCurrentPage());
        panel = page ? dynamic_cast<HMeasPresetGenPanel*>(page->GetPanel()) : nullptr;
        return panel != nullptr;
      },
      [&] {
        HListView* chosen = panel->GetSelected();
        EXPECT_GE(chosen->GetItemCount(), 2);
        kept = static_cast<int32_t>(chosen->GetItemData(0));
        removed = static_cast<int32_t>(chosen->GetItemData(1));
        const HRect r = chosen->GetItemRect(1);
        ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return true;
      },
      [&] {
        EXPECT_EQ(panel->GetSelected()->GetFirstSelectedIndex(), 1);
        ClickCentre(panel->GetButton(HMeasPresetGenPanel::kRemove));
        return true;
      },
      [&] {
        EXPECT_NE(panel->GetSelected()->GetItemData(1), removed);
        EXPECT_TRUE(Dialog()->IsModified());
        return Apply();
      },
      ExitAfterApply,
  });
  RunSetup();
  EXPECT_EQ(user.done, 7u) << "the user did not get through Setup";
  ASSERT_GE(removed, 0);

  ASSERT_TRUE(UntilLive());
  Key(SDLK_f, kCtrl);
  ASSERT_TRUE(Eventually(Frozen));
  Key(SDLK_c, kCtrl);
  ASSERT_TRUE(Eventually([] { return RunningMeasStudy() != nullptr; }));
  const HMeasPackDefEx* own = HMeasDefManagerEx::Instance().FindPackDef(RunningMeasPackage());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->IsCustom()) << "the exam mode's own general package, not the built-in one";
  EXPECT_GE(MeasMenuSlotFor(MEAS_MAIL_SELECT_ITEM, kept), 0) << "the first item stays offered";
  EXPECT_LT(MeasMenuSlotFor(MEAS_MAIL_SELECT_ITEM, removed), 0) << "the item taken out is not offered";
}

}  // namespace

// The report template's item tree edited by clicks and keys on the report
// page's "Edit": an empty study made with "Add Study", three abdominal
// measurements moved into it with ">", one moved up twice, one removed with
// "<", OK and "Apply". First the same editing is cancelled: the store's
// file stays byte for byte. After Apply the file, as the Python reader
// reads it, holds the study with the two items in their new order, and the
// exam's report (Ctrl+R, printed, as poppler reads it) lists them so.
TEST_F(MeasPresetRoad, AReportTemplatesItemsAreMovedInReorderedAndRemovedInItsEditor) {
  Pump();
  constexpr int32_t kLiver = 101271, kGb = 101283, kSpleen = 101288, kAbdomen = 9;
  auto* store = dynamic_cast<HDataServerBase*>(FindObjectById(2157));
  ASSERT_NE(store, nullptr);
  char stored[kPresetPathBuffer] = {};
  ASSERT_TRUE(store->GetDataFilePath(stored, sizeof stored));
  const std::string file = root.Host(stored);
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(file);
  ASSERT_FALSE(before.empty());
  HReportTemplateConfigDlg* editor = nullptr;
  auto button = [&editor](int32_t id) {
    editor = RunningDialog<HReportTemplateConfigDlg>();
    if (!editor) return false;
    ClickCentre(editor->GetButton(id));
    return true;
  };
  // The tree's row (0: the root) clicked.
  auto treeRow = [&editor](int32_t row) {
    HTreeView* view = editor->GetTree();
    const int32_t h = view->GetRowHeight();
    ClickAt(view->GetX() + 80, view->GetY() + view->GetBorderWidth() + row * h + h / 2);
    return true;
  };
  // The available row of the measurement chosen by a click and Down keys.
  auto pick = [&editor](int32_t measId) {
    HListView* list = editor->GetAvailable();
    int32_t row = -1;
    for (int32_t i = 0; i < list->GetItemCount() && row < 0; ++i)
      if (const HReportItemDataDef* item = editor->AvailableItem(i); item && item->GetMeasId() == measId) row = i;
    EXPECT_GE(row, 0) << measId;
    // The top row shown, then down to the row.
    const int32_t top = list->GetTopIndex();
    const HRect r = list->GetItemRect(top);
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int32_t i = top; i < row; ++i) WindowInputCapture().KeyDown(SDLK_DOWN, 0, false, false);
    return true;
  };
  // The editor's steps: the study, three items, Spleen up twice, Liver
  // removed; then OK or Cancel.
  auto editSteps = [&](int32_t last) {
    std::vector<std::function<bool()>> steps = {
        [&] {
          if (!Dialog()) return false;
          ClickTab(2);
          return true;
        },
        [] { return true; },
        [&] {
          ClickCentre(Dialog()->GetReportPage()->GetButton(HReportPresetPage::kEdit));
          return true;
        },
        [&] {
          editor = RunningDialog<HReportTemplateConfigDlg>();
          if (!editor) return false;
          // The abdominal package's measurements.
          HComboBox* packages = editor->GetPackageFilter();
          for (int16_t i = 0; i < packages->GetCount(); ++i)
            if (packages->GetItemData(i) == kAbdomen && packages->GetCurSel() != i) packages->SelectAndNotify(i);
          return button(HReportTemplateConfigDlg::kAddStudy);
        },
        [] { return RunningDialog<HReportStudyConfigDlg>() != nullptr; },
        [] {
          TypeText("Organs");
          return true;
        },
        [] {
          ClickCentre(dynamic_cast<HGraphObject*>(RunningDialog<HReportStudyConfigDlg>()->FindChildById(HReportStudyConfigDlg::kOk)));
          return true;
        },
        [&] { return !RunningDialog<HReportStudyConfigDlg>() && treeRow(1); },
    };
    for (int32_t id : {kLiver, kGb, kSpleen}) {
      steps.push_back([&pick, id] { return pick(id); });
      steps.push_back([&button] { return button(HReportTemplateConfigDlg::kAdd); });
    }
    for (auto step : std::vector<std::function<bool()>>{
             [&] { return treeRow(4); },
             [&] { return button(HReportTemplateConfigDlg::kMoveUp); },
             [&] { return button(HReportTemplateConfigDlg::kMoveUp); },
             [&] { return treeRow(3); },
             [&] { return button(HReportTemplateConfigDlg::kRemove); },
             [&, last] { return button(last); },
             [] { return !RunningDialog<HReportTemplateConfigDlg>() && Apply(); },
         })
      steps.push_back(step);
    return steps;
  };

  // Cancelled: the file as it was.
  std::vector<std::function<bool()>> steps = {[] { return ClickSetupEntry("Measure Preset"); }};
  for (auto& s : editSteps(HReportTemplateConfigDlg::kCancel)) steps.push_back(s);
  steps.push_back(ExitAfterApply);
  {
    SetupUser user(std::move(steps));
    RunSetup();
    ASSERT_EQ(user.done, 23u) << "the user did not get through Setup";
  }
  EXPECT_TRUE(bytes(file) == before) << "Cancel changed the store's file";

  // OK: the tree as made.
  std::vector<std::vector<std::string>> shown;
  steps = {[] { return ClickSetupEntry("Measure Preset"); }};
  std::vector<std::function<bool()>> edit = editSteps(HReportTemplateConfigDlg::kOk);
  // Before OK: the tree's rows as shown.
  edit.insert(edit.end() - 2, [&] {
    std::vector<std::string> rows;
    editor->GetTree()->ForEachNode([&rows](HTreeNode* n) { rows.push_back(n->GetText()); });
    shown.push_back(rows);
    // Right of the available list: its scroll bar's track was painted in
    // one build and not in the other.
    const int32_t left = editor->GetButton(HReportTemplateConfigDlg::kAdd)->GetX() - 4;
    ExpectFrameOfArea(left, editor->GetY(), editor->GetX() + editor->GetWidth() - left, editor->GetHeight(),
                      "setup_report_template_editor.png");
    return true;
  });
  for (auto& s : edit) steps.push_back(s);
  steps.push_back(ExitAfterApply);
  {
    SetupUser user(std::move(steps));
    RunSetup();
    ASSERT_EQ(user.done, 24u) << "the user did not get through Setup";
  }
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_GE(shown[0].size(), 4u);
  EXPECT_EQ(std::vector<std::string>(shown[0].end() - 3, shown[0].end()),
            (std::vector<std::string>{"Organs", "Spleen", "GB"}));
  ProgramResult read =
      RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", file}, "", {}, true);
  ASSERT_EQ(read.status, 0) << read.out;
  // The study's row, then its two items' rows naming it as their parent
  // (column 2) and their measurements (column 3), in the order made.
  const std::regex study("2129 SI 0=(\\d+) 1=1 2=0 3=0 4=\"Organs\" [^\n]*\n"
                         "2129 SI 0=\\d+ 1=2 2=(\\d+) 3=101288 4=\"Spleen\"[^\n]*\n"
                         "2129 SI 0=\\d+ 1=2 2=(\\d+) 3=101283 4=\"GB\"[^\n]*\n"
                         "2129 SI 0=\\d+ 1=1 2=0 ");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(read.out, m, study)) << read.out;
  EXPECT_EQ(m[2], m[1]);
  EXPECT_EQ(m[3], m[1]);
  EXPECT_EQ(read.out.find("3=101271 4=\"Liver\""), std::string::npos) << "the removed item is gone";
  // The study that received items is the user's own now: the custom study
  // block holds it with its items, under ids of their own.
  EXPECT_TRUE(std::regex_search(read.out, std::regex("2132 CS 0=(\\d+) 1=1 2=0 3=0 4=\"Organs\" [^\\n]*\\n"
                                                     "2132 CS 0=\\d+ 1=2 2=\\1 3=101288 4=\"Spleen\"[^\\n]*\\n"
                                                     "2132 CS 0=\\d+ 1=2 2=\\1 3=101283 4=\"GB\"")))
      << read.out;

  // The exam's three values, and its printed report: the study lists
  // Spleen, then GB; Liver, which no study lists, comes after them.
  HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
  for (const auto& [item, value] : std::vector<std::pair<int32_t, float>>{{kLiver, 4.2f}, {kGb, 2.5f}, {kSpleen, 3.1f}}) {
    HMeasQualifier none;
    ASSERT_TRUE(WriteMeasValue(meas, item, value, 3001, none)) << item;
  }
  if (!ProgramAvailable("pdftotext")) GTEST_SKIP() << "no pdftotext";
  std::vector<HReportStudyGroup> studies;
  {
    // The driver is the program's child: it goes before the restart below.
    DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID});
    driver.OnNextDialog([&] {
      auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
      ASSERT_NE(report, nullptr);
      studies = report->GetReportData().templateStudies;
      for (int32_t control : {CUR_REPORT_PRINT, CUR_REPORT_CLOSE}) {
        HChildMessage click{control, WN_CLICK, 0, 0, 0};
        report->OnChildMail(click);
      }
    });
    Key(SDLK_r, kCtrl);
    ASSERT_TRUE(driver.ran);
  }
  ASSERT_EQ(studies.size(), 1u);
  EXPECT_EQ(studies[0].name, "Organs");
  EXPECT_EQ(studies[0].itemIds, (std::vector<int32_t>{kSpleen, kGb}));
  const ProgramResult text = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"});
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_TRUE(std::regex_search(text.out, std::regex("Organs[^\\n]*\\n(.*\\n)*? *Spleen +3\\.10[^\\n]*\\n *GB +2\\.50[^\\n]*\\n(.*\\n)*? *Liver +4\\.20")))
      << text.out;

  // After a restart the study is still the user's.
  Restart();
  HCompatibleItemManager own;
  HObject().SendMail(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_GET, 0, reinterpret_cast<intptr_t>(&own));
  const HReportCustomStudyList list(&own);
  EXPECT_TRUE(ReportGroupNameExists(&list, "Organs"));
}

// "Property" on a factory distance added to a new package, by clicks: the
// dialog shows the item's own tool under "Tool Type", shut, and the method
// it is measured with under "Meas Method"; the menu boxes of a trace are not
// there. Cancel, then leaving Setup without "Apply", leaves every file as
// it was.
TEST_F(MeasPresetRoad, APropertyDialogShowsTheToolAndItsMethodAndCancelLeavesTheFiles) {
  constexpr int32_t kLiverOp = 101590;
  Pump();
  const std::map<std::string, std::string> before = Files();
  boxes.answer = false;  // "Do you want to save?": Cancel
  HMeasPresetAppPanel* panel = nullptr;
  int32_t row = -1;
  auto property = RunningPropertyPanel;
  std::vector<std::function<bool()>> steps = NewPackageSteps("Beagle", panel);
  const std::vector<std::function<bool()>> opening = AddThenPropertySteps(panel, row, kLiverOp, 1);
  steps.insert(steps.end(), opening.begin(), opening.end());
  steps.insert(steps.end(), {
      [&] {
        if (!property()) return false;
        const auto* liver = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(kLiverOp));
        EXPECT_NE(liver, nullptr);
        HComboBox* tool = property()->GetToolTypeCombo();
        EXPECT_EQ(tool->GetCount(), 1);
        if (liver && tool->GetCount() == 1) {
          EXPECT_EQ(tool->GetItemData(0), liver->GetMethod());
          EXPECT_STREQ(tool->GetItemText(0), GetRulerTypeName(liver->GetMethod()));
        }
        EXPECT_TRUE(tool->IsDisabled());
        HComboBox* method = property()->GetMethodCombo();
        EXPECT_EQ(method->GetCount(), 1);
        if (liver && method->GetCount() == 1) {
          EXPECT_EQ(method->GetItemData(0), liver->GetMethod());
        }
        EXPECT_FALSE(property()->GetExtendSubMenuBox()->IsShown());
        ExpectFrameOf(RunningDialog<HMeasItemPropertyDlg>(), "setup_meas_item_property.png");
        ClickCentre(dynamic_cast<HGraphObject*>(RunningDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_CANCEL_ID)));
        return true;
      },
      [&] {
        if (RunningDialog<HMeasItemPropertyDlg>()) return false;
        EXPECT_TRUE(Dialog()->IsModified());
        return ClickSetupEntry("Exit");
      },
  });
  const size_t count = steps.size();
  SetupUser user(std::move(steps));
  RunSetup();
  ASSERT_EQ(user.done, count) << "the user did not get through Setup";
  EXPECT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  ExpectSameFiles(before);
}

// "Max" chosen for a result reaches measurement mode. In Setup the wizard's
// "Organ Mean" ([Liver]+[Spleen])/2 in a new package, then the factory Liver
// added beside it, "Property", its result's "CalcMethod" cell taken from
// "Avg" to "Max" by two clicks, OK and "Apply". On the frozen picture the
// calculation measures Liver and Spleen, and Liver is measured twice more
// by its own entry: the result window then shows the mean of the largest
// Liver and the Spleen, as Python works it out from the rows sqlite3 reads
// in the exam database, which holds that mean too, and Ctrl+R's report
// gives Liver as its largest. The lengths make the largest, the last and
// the mean of the Livers differ.
TEST_F(MeasPresetRoad, AResultsMaxChosenInPropertyIsWhatMeasurementModeComputesWith) {
  constexpr int32_t kLiverOp = 101590, kLiver = 101271, kSpleen = 101288;
  Pump();
  HMeasPresetAppPanel* panel = nullptr;
  WizardCalculation calc{"Organ Mean", "([Liver]+[Spleen])/2"};
  std::vector<std::function<bool()>> steps = NewPackageWithCalculationSteps(panel, calc, false);
  int32_t row = -1, standIn = -1;
  std::string shownBefore;
  auto property = RunningPropertyPanel;
  auto liverRow = [property] {
    for (int32_t r = 0; property() && r < property()->GetResultList()->GetItemCount(); ++r)
      if (property()->RowItem(r) == kLiver) return r;
    return -1;
  };
  // The tree: the root, the calculation, Liver.
  const std::vector<std::function<bool()>> opening = AddThenPropertySteps(panel, row, kLiverOp, 2);
  steps.insert(steps.end(), opening.begin(), opening.end());
  steps.insert(steps.end(), {
      [&] {
        if (!property()) return false;
        const int32_t r = liverRow();
        EXPECT_GE(r, 0) << "the dialog lists Liver";
        if (r < 0) return ClickSetupEntry("Exit");
        HListView* list = property()->GetResultList();
        shownBefore = list->GetItemText(2, r);
        const HRect rect = list->GetItemRect(r);
        const std::vector<int16_t>& widths = list->GetColumnWidths();
        ClickAt(rect.left + widths[0] + widths[1] + 20, (rect.top + rect.bottom) / 2);
        return true;
      },
      // The click opened the chooser's list: "Max" clicked in it.
      [&] {
        auto* cell = dynamic_cast<HMeasComboBoxListCell*>(property()->GetResultList()->GetCell(2, liverRow()));
        HComboBox* chooser = cell ? cell->GetEditor() : nullptr;
        EXPECT_TRUE(chooser && chooser->IsDropDownOpen());
        if (chooser && chooser->IsDropDownOpen()) {
          std::vector<std::string> offered;
          for (int16_t i = 0; i < chooser->GetCount(); ++i) offered.emplace_back(chooser->GetItemText(i));
          EXPECT_EQ(offered, (std::vector<std::string>{"Avg", "Last", "Min", "Max"}));
          ClickOn(chooser->GetDropDownList()->GetItemRect(3));
        }
        return true;
      },
      [&] {
        auto* cell = dynamic_cast<HMeasComboBoxListCell*>(property()->GetResultList()->GetCell(2, liverRow()));
        HComboBox* chooser = cell ? cell->GetEditor() : nullptr;
        EXPECT_TRUE(chooser && chooser->GetCurSel() == 3);
        ClickCentre(dynamic_cast<HGraphObject*>(RunningDialog<HMeasItemPropertyDlg>()->FindChildById(DIALOG_OK_ID)));
        return true;
      },
      [&] {
        if (RunningDialog<HMeasItemPropertyDlg>()) return false;
        EXPECT_EQ(HMeasPoolDefEx::GetInstance()->FindItemDef(kLiver)->GetValueSelector(), -7);
        HMeasStudyDefEx* study = FindStudyDefInMap(*Dialog()->GetMeasurePage()->GetPackage(), 0);
        for (int32_t id : study ? study->SubOpIds() : std::vector<int32_t>{})
          if (id != calc.made) standIn = id;
        return Apply();
      },
      ExitAfterApply,
  });
  const size_t count = steps.size();
  SetupUser user(std::move(steps));
  RunSetup();
  ASSERT_EQ(user.done, count) << "the user did not get through Setup";
  EXPECT_EQ(shownBefore, "Avg") << "a distance's own mode";
  ASSERT_GT(standIn, 0);

  ResultWatcher::Row mean;
  ASSERT_NO_FATAL_FAILURE(MeasureAsPythonComputes(calc, {4.2f, 5.75f}, mean));
  // Liver again, twice, by its own entry.
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  ResultWatcher watcher;
  for (float length : {6.1f, 5.0f}) {
    const int32_t slot = MeasMenuSlotFor(MEAS_MAIL_SELECT_ITEM, standIn);
    ASSERT_GE(slot, 0) << "the package's menu offers Liver";
    const size_t seen = watcher.rows.size();
    PostUiInput(slot, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return RunningMeasStudy()->GetController() != nullptr; }));
    layer->ScriptLengths({length});
    Key(SDLK_RETURN, kCtrl);
    ASSERT_TRUE(Eventually([&] {
      for (size_t i = seen; i < watcher.rows.size(); ++i)
        if (watcher.rows[i].label == calc.name) return true;
      return false;
    })) << length;
  }
  const ResultWatcher::Row* last = nullptr;
  for (const ResultWatcher::Row& r : watcher.rows)
    if (r.label == calc.name) last = &r;
  ASSERT_NE(last, nullptr);
  char shown[64];
  std::snprintf(shown, sizeof shown, "%s=%.2f", calc.name.c_str(), double(last->value));
  const std::vector<std::string> window = ResultWindowRows();
  EXPECT_NE(std::find(window.begin(), window.end(), shown), window.end()) << ::testing::PrintToString(window);

  // The exam database as sqlite3 reads it: Python takes the largest Liver.
  HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  const std::string copy = root.Host("max-copy.db");
  ASSERT_TRUE(CopyExamMeasDatabase(*meas, copy));
  const std::string item = last->key.substr(last->key.find('_') + 1);
  const std::string script =
      "import sqlite3,sys\n"
      "db=sqlite3.connect(sys.argv[1])\n"
      "rows=lambda q:[r[0] for r in db.execute(q)]\n"
      "livers=rows('SELECT Value FROM TempHistTable WHERE DataId=" + std::to_string(kLiver) +
      " AND DataItemId=0 AND ResultNo>=0 ORDER BY ResultNo')\n"
      "spleen=rows('SELECT Value FROM TempHistTable WHERE DataId=" + std::to_string(kSpleen) +
      " AND DataItemId=0 AND ResultNo>=0')\n"
      "stored=rows('SELECT Value FROM TempHistTable WHERE DataId=" + item + " AND ResultNo=0')\n"
      "print(' '.join('%.4f' % float(v) for v in livers))\n"
      "print('%.4f %.4f' % ((max(float(v) for v in livers)+float(spleen[-1]))/2, float(stored[0])))\n";
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", script, copy});
  ASSERT_EQ(python.status, 0) << python.out;
  EXPECT_EQ(python.out.substr(0, python.out.find('\n')), "4.2000 6.1000 5.0000");
  float expected = 0, stored = 0;
  ASSERT_EQ(std::sscanf(python.out.c_str() + python.out.find('\n') + 1, "%f %f", &expected, &stored), 2) << python.out;
  EXPECT_NEAR(expected, (6.1f + 5.75f) / 2, 1e-4f);
  EXPECT_NEAR(last->value, expected, 1e-4f);
  EXPECT_NEAR(stored, expected, 1e-4f);

  // Ctrl+R: the exam's report gives Liver as its largest repetition.
  Key(SDLK_m, kCtrl);
  DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID});
  std::vector<std::string> livers;
  driver.OnNextDialog([&] {
    auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
    ASSERT_NE(report, nullptr);
    for (const HReportValueRow& r : report->GetReportData().values)
      if (r.dataId == kLiver) livers.push_back(r.value);
    report->OnCancel();
  });
  Key(SDLK_r, kCtrl);
  ASSERT_TRUE(driver.ran);
  EXPECT_EQ(livers, std::vector<std::string>{"6.10"});
}
