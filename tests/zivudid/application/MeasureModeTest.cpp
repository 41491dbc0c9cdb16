// Measurement mode in the whole running application, driven by the PC
// keyboard's keys: Ctrl+C (Caliper) measures with the General calipers,
// Ctrl+M (Measure) with the exam's application package, each key again ends
// it and gives the run mode and the menu back.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>
#include <numeric>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <thread>
#include <atomic>
#include <arpa/inet.h>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/application/UltraSys/Para/HExamModeRecord.h"
#include "zivudid/application/shellbase/HResultServer.h"
#include "zivudid/application/UltraSys/HImgProxyForApp.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HMeasImgFacade.h"
#include "MeasImgFacadeRecorder.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "MeasureSteps.h"
#include "ExamModeSteps.h"
#include "ReportTemplateSteps.h"
#include "DialogSteps.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/patient/HImgReviewDialog.h"
#include "SendToSteps.h"
#include "../component/dicom/dcmnet/NetTestSupport.h"
#include "DicomSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "src/kernel/KernelGlue.h"
#include "UsbStick.h"
#include "zivudid/component/measure/results/HMeasResultFactory.h"
#include "zivudid/component/measure/runtime/HMeasStudyStates.h"
#include "FetusValueSteps.h"
#include "PcKeyboard.h"
#include "RegistrationSteps.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"
#include "zivudid/framework/widgets/HMenuParamItems.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "SavedStills.h"
#include "DialogStepDriver.h"
#include "support/ExamDatabaseCopy.h"
#include "support/ImageArea.h"
#include "support/PolygonReference.h"
#include "support/RunProgram.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HMeasRulerView.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HMeasGraphicsFile.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/component/measure/calipers/HCrossDrawer.h"
#include "zivudid/component/measure/calipers/HDrawerDepth.h"
#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/component/measure/calipers/HEllipseDrawer.h"
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/component/measure/calipers/HParallelDrawer.h"
#include "zivudid/component/measure/calipers/HPWAutoTrace.h"
#include "zivudid/component/measure/calipers/HSplineDrawer.h"
#include "zivudid/component/measure/calipers/HSplinePWDrawer.h"
#include "zivudid/component/measure/calipers/HRulerDialog.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/component/measure/calipers/HIMTROIRuler.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/measure/calipers/HRulerIMT.h"
#include "zivudid/component/measure/calipers/HRulerJoint.h"
#include "zivudid/component/measure/calipers/HRulerShortAxis.h"
#include "zivudid/component/measure/calipers/HRulerVasTrace.h"
#include "zivudid/component/measure/calipers/HRulerLV.h"
#include "zivudid/component/measure/calipers/HZivudidDrawers.h"
#include "zivudid/component/measure/calipers/HZivudidRulers.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/results/HResultView.h"
#include "zivudid/component/measure/results/HResultWindow.h"
#include "zivudid/component/measure/results/HGraphResultWindow.h"
#include "support/GoldenFrame.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/component/measure/runtime/HAutoCalcController.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasControllerBuilder.h"
#include "zivudid/component/measure/runtime/HMeasMenuInputController.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/HDcmSRMeasInfo.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "support/MessageBoxes.h"
#include "zivudid/application/Gui/HMeasGUIMsgProcessor.h"
#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HTouchPadButton.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/application/report/HMeasRptMsgProcessor.h"
#include "zivudid/application/report/HGeneralWorkSheetDlg.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/component/report/print/HGlyph.h"
#include "graphics/src/HTextSymbols.h"
#include "zivudid/application/report/HReportValueEditWidget.h"
#include "zivudid/component/measure/runtime/HReportCalcController.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/calipers/HRulerCommand.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HMenuResManager.h"

namespace {

constexpr uint8_t kMeasKeyCtrl = 4;
constexpr int32_t kDogObPackage = 10, kCatObPackage = 11;
constexpr FactoryExamMode kObExam = {4, "OB"};
// The factory exam mode that opens a package with Ctrl+M (the species' OB
// packages open in the OB exam mode, by the exam's animal).
FactoryExamMode ExamModeOfPackage(int32_t package) {
  switch (package) {
    case 2: return {1, "Cardiac"};
    case 3: return {10, "SMP"};
    case 4: return {18, "Orthopedic"};
    case 5: return {2, "GYN"};
    case 6: return {16, "Urology"};
    case 8: return {33, "VAS"};
    default: return package >= 10 && package <= 15 ? kObExam : FactoryExamMode{0, "ABD"};
  }
}
constexpr int32_t kDistanceOperation = 100010;                     // B.MOPID.GEN.Distance
constexpr int32_t kVolumeOperation = 100001, kVolumeItem = 100349;  // B.COPID.GEN.Vol3Dist, its Vol
constexpr int32_t kDogHdOperation = 108966;                        // MOPID.DOG.OB.Dog.HD
constexpr int32_t kCatBdOperation = 108978;                        // MOPID.CAT.OB.Cat.BD
constexpr int32_t kAreaOperation = 100368, kAreaItem = 100043, kCircItem = 100041;  // B.MOPID.GEN.Area
constexpr int32_t kTraceOperation = 100391, kTraceLengthItem = 100081;  // B.MOPID.GEN.Trace.Len, its TLength
constexpr int32_t kAngleOperation = 100377;                              // B.MOPID.GEN.Angle
constexpr int32_t kDepthOperation = 100380, kDepthItem = 100094;           // B.MOPID.GEN.Depth, its Depth
constexpr int32_t kAngleDist1Item = 100062, kAngleDist2Item = 100066, kAngleItem = 100067;
constexpr int32_t kCrossOperation = 100379, kCrossDist1Item = 100073, kCrossDist2Item = 100078;  // B.MOPID.GEN.Cross
constexpr int32_t kParallelOperation = 100373;  // B.MOPID.GEN.Parallel, its Dist1 to Dist4:
constexpr int32_t kParallelItems[] = {100048, 100053, 100057, 100058};

// The texts of each table row of a report's document, cell by cell, in
// the order the sheet lays them out.
void CollectReportRows(const HGlyph* g, std::vector<std::vector<std::string>>& rows);
using ReportRows = std::vector<std::vector<std::string>>;
// The report row whose first two cells are name and value, or rows.end().
ReportRows::const_iterator FindReportRow(const ReportRows& rows, const std::string& name, const std::string& value) {
  return std::find_if(rows.begin(), rows.end(), [&](const std::vector<std::string>& r) {
    return r.size() >= 2 && r[0] == name && r[1] == value;
  });
}

class MeasureMode : public AppFixture {
 protected:
  MeasureMode() = default;
  // Ctrl+N: End Exam, until the exam given is no longer the current one.
  void EndExamByKeys(const HPatientRecord& exam) {
    Key(SDLK_n, kCtrl);
    ASSERT_TRUE(Eventually([&] {
      HPatientRecord now;
      HPatientManager::Instance()->GetCurrentRecord(now);
      return now.series->TAG_SeriesIndex != exam.series->TAG_SeriesIndex;
    })) << "End Exam";
  }
  // The animal's exam as the user starts it: Ctrl+N ends the exam of an
  // animal registered before; Ctrl+I on the live picture, the species
  // chosen, the name typed on the keyboard, and Ctrl+I again registers it.
  void RegisterAnimalByKeys(int32_t species, const char* name) {
    HPatientRecord before;
    HPatientManager::Instance()->GetCurrentRecord(before);
    if (before.basic->TAG_PatientIndex > 0 && before.series->TAG_ExamStatus == EXAM_IN_PROGRESS) {
      ASSERT_NO_FATAL_FAILURE(EndExamByKeys(before));
    }
    ASSERT_TRUE(UntilLive());
    InDialog user(app, {[species](HPatientInfoInputDialog* d) {
                          d->GetForm().species->SetCurSel(species);
                          d->GetForm().lastName->SetFocus();
                        },
                        [name](HPatientInfoInputDialog*) { TypeOnPcKeyboard(name); },
                        [](HPatientInfoInputDialog*) { WindowInputCapture().KeyDown(SDLK_i, kCtrl, false, false); }});
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
    HPatientRecord exam;
    HPatientManager::Instance()->GetCurrentRecord(exam);
    ASSERT_EQ(exam.basic->TAG_PatientsLastName, name);
    ASSERT_NE(exam.series->TAG_SeriesIndex, before.series->TAG_SeriesIndex) << "an exam of its own";
    ASSERT_EQ(HMeasParamMng::GetInstance()->GetSpecies(), species);
  }
  // The report page's rows, as Ctrl+R shows them; the dialog is closed.
  void ReadReportByKey(std::vector<std::vector<std::string>>& rows) {
    DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID});
    driver.OnNextDialog([&] {
      auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
      ASSERT_NE(report, nullptr);
      ASSERT_NE(report->GetDocument(), nullptr);
      CollectReportRows(report->GetDocument(), rows);
      HChildMessage close{CUR_REPORT_CLOSE, WN_CLICK, 0, 0, 0};
      report->OnChildMail(close);
    });
    Key(SDLK_r, kMeasKeyCtrl);
    ASSERT_TRUE(driver.ran) << "no report";
    ASSERT_TRUE(Eventually([] { return !FindObjectById(CURRENT_REPORT_DIALOG_ID); }));
  }
  explicit MeasureMode(void (*prepare)(const TempRoot& root)) : AppFixture(prepare) {}
  static HMeasManager* Manager() { return RunningMeasManager(); }
  static HMeasStudy* Study() { return RunningMeasStudy(); }
  static int32_t ActivePackage() { return RunningMeasPackage(); }
  static bool Off(int32_t item) {
    HFuncItem found;
    GetFuncItemCatalog().Find(found, item);
    return (found.flags & FUNC_FLAG_OFF) != 0;
  }
  static HMenuResManager* Menus() { return dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId)); }
  // The texts of the menu's rows as shown, with a '-' before a row that
  // cannot be chosen and a '*' before the marked one.
  static std::vector<std::string> MenuRows() {
    std::vector<std::string> rows;
    HCascadingMenu* menu = Menus() ? Menus()->GetMenu() : nullptr;
    if (!menu) return rows;
    for (HMenuElement* e : menu->Elements()) {
      const char* text = e->GetText();
      std::string row;
      if (auto* item = dynamic_cast<HMenuItemElem*>(e)) {
        HFuncItem f;
        GetFuncItemCatalog().Find(f, item->GetFunctionId());
        if (f.flags & 0x02) row += '-';
        if (HMeasMenuFuncPackage::IsSlotItem(f.id) && !(f.flags & FUNC_FLAG_OFF) && f.mail == 26435) row += '*';
      }
      rows.push_back(row + (text ? text : ""));
    }
    return rows;
  }
  static int32_t SlotFor(int32_t mail, intptr_t data, int32_t param = -1) { return MeasMenuSlotFor(mail, data, param); }
  // Turns the menu's pages, as its page key does, until the operation's
  // row is shown. The menu settles first (a finished measurement moves it
  // on to the next item a few passes later, back to its first page), and
  // each turn is waited for: on a loaded machine one pass may not show the
  // next page yet, and turning on blindly could pass the row by.
  bool TurnMenuPagesTo(int32_t operation) {
    Eventually([&] {
      const std::vector<std::string> rows = MenuRows();
      Pump();
      return MenuRows() == rows;
    }, 10);
    for (int32_t page = 0; page < 12; ++page) {
      if (SlotFor(MEAS_MAIL_SELECT_ITEM, operation) >= 0) return true;
      const std::vector<std::string> before = MenuRows();
      HObject().SendMail(MEAS_MANAGER_OBJECT_ID, MENU_MAIL_PAGE_SHOWN_NEXT, 0, 0);
      if (!Eventually([&] { return MenuRows() != before; }, 10)) return false;
    }
    return SlotFor(MEAS_MAIL_SELECT_ITEM, operation) >= 0;
  }
  // The soft-key bar's first two rows as shown: each key's function id, or
  // 0 for a place without a key or a key not on the screen.
  static std::vector<int32_t> BarRows() {
    std::vector<int32_t> ids;
    auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
    for (int32_t r = 0; bar && r < 2; ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c) {
        HMultiButtonElem* key = bar->GetKey(r, c);
        ids.push_back(key && key->IsShown() ? key->GetFunctionId() : 0);
      }
    return ids;
  }
  bool FreezeByKey() {
    if (!UntilLive()) return false;
    Key(SDLK_f, kMeasKeyCtrl);
    return Eventually(Frozen);
  }
  // The OB exam mode chosen by its keys while the picture runs, Ctrl+F,
  // then Ctrl+M: the OB package of the exam's species opens; another one is
  // taken from the menu's title, as the user switches packages.
  bool ChooseExamMode(const FactoryExamMode& mode) {
    if (!UntilLive()) return false;
    if (MeasCurrentExamMode() == mode.id) return true;
    ChooseExamModeByKeys(app, mode.name, [&](const std::function<bool()>& done) { return Eventually(done); });
    return !HasFatalFailure() && Eventually([&] { return MeasCurrentExamMode() == mode.id; });
  }
  // The exam mode whose own package it is (the OB one for the species'
  // packages), chosen by its keys; Ctrl+F, Ctrl+M, and the package (which
  // the key opens itself unless the title may switch to it).
  bool MeasureOb(int32_t package, bool byTitle = true) {
    if (!ChooseExamMode(ExamModeOfPackage(package)) || !FreezeByKey()) return false;
    Key(SDLK_m, kMeasKeyCtrl);
    // The menu the key opened, then its title's entry for another package.
    if (!Eventually([&] { return Manager()->HoldsMeasureResources() && Study() && Menus() && Menus()->IsMenuShown(); }))
      return false;
    opened = ActivePackage();
    if (ActivePackage() != package &&
        (!byTitle || !Eventually([&] { return SlotFor(MEAS_MAIL_SELECT_PACKAGE, package) >= 0; })))
      return false;
    return SwitchMeasPackageByTitle(package) && Eventually([&] { return Study() && ActivePackage() == package; });
  }
  bool MeasureDogOb() { return MeasureOb(kDogObPackage); }
  int32_t opened = 0;  // the package the last Ctrl+M of MeasureOb opened
};

// Ctrl+F then Ctrl+C: the calipers measure with the General 2-D menu, its
// Distance started and the Caliper indicator marked; Ctrl+C again ends it.
TEST_F(MeasureMode, CaliperKeyMeasuresWithTheGeneralMenuAndEndsAgain) {
  ASSERT_TRUE(FreezeByKey());
  HMeasManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
  const std::vector<int32_t> reviewBar = BarRows();
  ASSERT_EQ(std::vector<int32_t>(reviewBar.begin(), reviewBar.begin() + SOFTKEY_COLUMNS),
            (std::vector<int32_t>{53385, 53386, 53387, 45091, 53469, 53719}))
      << "the review shows the frozen image's keys";
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetCurrentItem() == 100010; }));
  EXPECT_EQ(BarRows()[0], 45120) << "the measurement keys took the bar";
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_CALIPER);
  EXPECT_EQ(manager->CurrentSubStateIndex(), 0) << "Doing";
  EXPECT_TRUE(manager->HoldsMeasureResources()) << "run mode and menu held";
  EXPECT_FALSE(Off(MEAS_CALIPER_INDICATOR_ITEM)) << "45001 marked";
  EXPECT_TRUE(Off(MEAS_TRACE_INDICATOR_ITEM));
  EXPECT_EQ(ActivePackage(), 1);
  EXPECT_EQ(Study()->GetKey(), 112276) << "B.SOPID.GEN.2D";
  EXPECT_FALSE(MeasKeysReleased()) << "the measurement soft keys are up";
  // The distance measures in the common study state, under its first
  // number; the board family's result factory is the one installed.
  HMessage stateType(nullptr, 0, MEAS_MAIL_STUDY_STATE_TYPE, 0, 0);
  EXPECT_EQ(manager->ForwardToTree(stateType), HMeasStudyState::COMMON);
  EXPECT_EQ(HMeasStudyState::Current()->OfferNumber(), 1);
  EXPECT_NE(dynamic_cast<HKT30MeasFactory*>(GetMeasFactoryHolder().Get()), nullptr);
  EXPECT_TRUE(GetMeasFactoryHolder().HasIMTResultPanel());

  ASSERT_TRUE(Menus()->IsMenuShown());
  const std::vector<std::string> general2D = {"",          "*Distance", "Area",     "Parallel", "Angle",
                                              "Cross",     "Depth",     "Volume",    "RatioArea", "Trace Len",
                                              "B Profile", "B Hist",    "-Color Vel", "-Time"};
  EXPECT_EQ(MenuRows(), general2D);

  Key(SDLK_c, kMeasKeyCtrl);
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
  EXPECT_FALSE(manager->HoldsMeasureResources());
  EXPECT_EQ(manager->Query(), 0) << "the run mode is given back";
  EXPECT_EQ(manager->GetMenuApplicant()->Query(RES_TAG_ANY), 0) << "the menu is given back";
  EXPECT_TRUE(Off(MEAS_CALIPER_INDICATOR_ITEM));
  EXPECT_TRUE(MeasKeysReleased());
  EXPECT_EQ(BarRows(), reviewBar) << "the review's keys are back";
}

// Measurement is made on a frozen image: on the live screen neither the
// Caliper key (Ctrl+C) nor the Measure key (Ctrl+M) enters it, the bar and
// the menu stay as they were; once frozen, the Caliper key measures.
TEST_F(MeasureMode, OnTheLiveScreenTheMeasurementKeysEnterNothing) {
  ASSERT_TRUE(UntilLive());
  ASSERT_FALSE(Frozen());
  HMeasManager* manager = Manager();
  ASSERT_NE(manager, nullptr);
  const std::vector<int32_t> liveBar = BarRows();
  for (const SDL_Keycode key : {SDLK_c, SDLK_m}) {
    Key(key, kMeasKeyCtrl);
    Pump();
    EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF) << key;
    EXPECT_FALSE(manager->HoldsMeasureResources()) << key;
    EXPECT_FALSE(Menus() && Menus()->IsMenuShown()) << key;
    EXPECT_EQ(BarRows(), liveBar) << key;
  }
  ASSERT_TRUE(FreezeByKey());
  Key(SDLK_c, kMeasKeyCtrl);
  EXPECT_TRUE(Eventually([&] { return manager->CurrentStateIndex() == HMeasManager::STATE_CALIPER; }));
}

// Ctrl+M in the OB exam mode, chosen by its keys, opens the 2-D study of
// the dog's OB package (the first exam's animal is a dog); the menu's
// package switch opens the cat's; Ctrl+M again ends measurement. Esc ends
// a caliper measurement as well.
TEST_F(MeasureMode, MeasureKeyOpensTheExamsObPackageAndItsSwitchTheOther) {
  ASSERT_TRUE(ChooseExamMode(kObExam));
  ASSERT_TRUE(FreezeByKey());
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  ASSERT_EQ(DefaultPackageFor(1, MeasCurrentExamMode()), kDogObPackage);

  Key(SDLK_m, kMeasKeyCtrl);
  HMeasManager* manager = Manager();
  ASSERT_TRUE(Eventually([&] { return manager->CurrentStateIndex() == HMeasManager::STATE_TRACE; }));
  EXPECT_TRUE(manager->HoldsMeasureResources());
  EXPECT_EQ(ActivePackage(), kDogObPackage);
  ASSERT_NE(Study(), nullptr);
  EXPECT_STREQ(defs.FindStudyDef(Study()->GetKey())->GetIdText(), "SOPID.DOG.OB.2D");
  EXPECT_FALSE(Off(MEAS_TRACE_INDICATOR_ITEM));
  ASSERT_TRUE(Menus()->IsMenuShown());
  EXPECT_EQ(MenuRows().front(), "OB") << "the menu's title bar names the application";

  const int32_t toCat = SlotFor(MEAS_MAIL_SELECT_PACKAGE, kCatObPackage);
  ASSERT_GE(toCat, 0) << "the title offers the cat's OB study";
  PostUiInput(toCat, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return ActivePackage() == kCatObPackage; }));
  EXPECT_STREQ(defs.FindStudyDef(Study()->GetKey())->GetIdText(), "SOPID.CAT.OB.2D");
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_TRACE);

  Key(SDLK_m, kMeasKeyCtrl);
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
  EXPECT_EQ(manager->Query(), 0);
  EXPECT_EQ(manager->GetMenuApplicant()->Query(RES_TAG_ANY), 0);

  // A new caliper measurement, ended by Esc.
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_CALIPER);
  Key(SDLK_ESCAPE);
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
  EXPECT_EQ(manager->Query(), 0);
}

// A unit with a touch screen: its touch pad, opened by the "Pad" switch at
// the bottom right, has a measurement page.
class MeasureModeOnTouchScreen : public MeasureMode {
 protected:
  MeasureModeOnTouchScreen() : MeasureMode(&FitTouchScreen) {}
  ~MeasureModeOnTouchScreen() override { SetProjectOptionNumber(PROJECT_OPTION_TOUCH_SCREEN, 0); }
  static void FitTouchScreen(const TempRoot&) {
    LoadProjectOptions();
    SetProjectOptionNumber(PROJECT_OPTION_TOUCH_SCREEN, 1);
  }
  // A finger on the screen at the widget's middle (widgets keep screen
  // positions) and off again, as the
  // window hands the contact over.
  void Tap(HWidget* w) {
    const int32_t x = w->GetX() + w->GetWidth() / 2, y = w->GetY() + w->GetHeight() / 2;
    m_tapMs += 1000;  // never a double tap
    WindowInputCapture().Touch(HInputCapture::TOUCH_MOVE, x, y, m_tapMs);
    WindowInputCapture().Touch(HInputCapture::TOUCH_DOWN, x, y, m_tapMs);
    Pump();
    WindowInputCapture().Touch(HInputCapture::TOUCH_UP, x, y, m_tapMs);
    Pump();
  }
  template <typename Widget>
  static Widget* Named(HWidget* page, const char* name) {
    HObject* found = page->FindChildIfForward(
        [](HObject* child, intptr_t text) {
          auto* w = dynamic_cast<Widget*>(child);
          return w && w->IsShown() && w->GetText() && std::strcmp(w->GetText(), reinterpret_cast<const char*>(text)) == 0;
        },
        reinterpret_cast<intptr_t>(name));
    return dynamic_cast<Widget*>(found);
  }
  uint32_t m_tapMs = 0;
};

// Pad, Next Page, Distance on a frozen picture: the calipers come up with
// the General menu's Distance, its row marked, as the menu starts it; with
// another item running, the pad's Distance takes the menu's place again.
TEST_F(MeasureModeOnTouchScreen, ThePadsDistanceStartsTheMenusDistance) {
  // The pad opened and turned to its measurement page by touch while the
  // picture runs; frozen, the review holds the pointer, and a finger on the
  // page's button still presses it.
  ASSERT_TRUE(UntilLive());
  auto* touch = dynamic_cast<HTouchManager*>(FindObjectById(TOUCH_KEYBOARD_MANAGER_ID));
  ASSERT_NE(touch, nullptr);
  auto* pad = dynamic_cast<HImgParamTouchPanel*>(touch->GetImgParamPanel());
  ASSERT_NE(pad, nullptr);
  HWidget* padSwitch = touch->GetTouchPadSwitch();
  ASSERT_NE(padSwitch, nullptr) << "a touch screen offers the pad";
  Tap(padSwitch);
  ASSERT_TRUE(pad->IsPanelShown());
  auto* next = Named<HNextTouchPadButton>(pad->GetPage(0), "Next");
  ASSERT_NE(next, nullptr);
  Tap(next);
  ASSERT_EQ(pad->GetShownPage(), 1);
  ASSERT_TRUE(FreezeByKey());
  ASSERT_TRUE(pad->IsPanelShown());
  auto* distance = Named<HMeasCmdButton>(pad->GetPage(1), "Distance");
  ASSERT_NE(distance, nullptr);
  const auto press = [&] { Tap(distance); };

  HMeasManager* manager = Manager();
  ASSERT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  const HBaseMeasOpDef* dist = HMeasDefManagerEx::Instance().FindDefByName("B.MOPID.GEN.Distance");
  const HBaseMeasOpDef* volume = HMeasDefManagerEx::Instance().FindDefByName("B.COPID.GEN.Vol3Dist");
  ASSERT_TRUE(dist && volume);
  press();
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetController(); }));
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_CALIPER);
  EXPECT_EQ(Study()->GetKey(), 112276) << "B.SOPID.GEN.2D";
  EXPECT_EQ(Study()->GetCurrentItem(), dist->GetId());
  EXPECT_EQ(layer->GetLastRequestedMethod(), 1) << "Dist(B)";
  EXPECT_FALSE(Off(MEAS_CALIPER_INDICATOR_ITEM)) << "45001 marked";
  const std::vector<std::string> rows = MenuRows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1], "*Distance");

  // The menu's Volume, then the pad's Distance: the Distance row is marked
  // again and its item runs, not a second Volume step.
  const int32_t volumeRow = SlotFor(MEAS_MAIL_SELECT_ITEM, volume->GetId());
  ASSERT_GT(volumeRow, 0);
  PostUiInput(volumeRow, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetCurrentItem() == volume->GetId(); }));
  EXPECT_EQ(MenuRows()[7], "*Volume");
  press();
  ASSERT_TRUE(Eventually([&] { return Study()->GetCurrentItem() == dist->GetId(); }));
  EXPECT_EQ(MenuRows()[1], "*Distance");
  EXPECT_EQ(MenuRows()[7], "Volume");
  EXPECT_EQ(layer->GetLastRequestedMethod(), 1);

  Key(SDLK_c, kMeasKeyCtrl);
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
}

// The Distance of the calipers asks the layer for a ruler of method 1; each
// step of the scripted ruler, ended by the [Change] key (Ctrl+Enter), publishes
// its length and writes it into the exam's database, which sqlite3 reads
// from a copy: measurement mode keeps a General distance's three
// repetitions beside their average.
TEST_F(MeasureMode, DistanceStepsPublishTheirLengthsAndWriteThemIntoTheExam) {
  ASSERT_TRUE(FreezeByKey());
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetController(); }));
  EXPECT_EQ(layer->GetLastRequestedMethod(), 1) << "Dist(B)";
  ASSERT_NE(layer->GetRuler(), nullptr);
  EXPECT_EQ(layer->GetRuler()->GetMethod(), 1);
  // The ruler asks for the codes the builder found for the operation.
  const auto* distance = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(100010));
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(Study()->GetController()->Codes(), HMeasControllerBuilder::RulerCodesOf(*distance, 1));

  ResultWatcher watcher;
  layer->ScriptLengths({2.0f, 3.5f, 1200.0f});
  for (size_t step = 0; step < 3; ++step) {
    ASSERT_NE(Study()->GetController(), nullptr);
    Key(SDLK_RETURN, kMeasKeyCtrl);  // [Change]: the step is done
    // A new controller may take the old one's place in memory: a fresh one is
    // one whose step is still open.
    ASSERT_TRUE(Eventually([&] {
      HRulerController* next = Study()->GetController();
      return watcher.rows.size() == step + 1 && next && next->HasPendingAutoStart() && !next->IsComplete();
    })) << "the next Distance waits for the user";
  }
  ASSERT_EQ(watcher.rows.size(), 3u);
  EXPECT_EQ(watcher.rows[0].label, "Dist");
  EXPECT_EQ(watcher.rows[0].value, 2.0f);
  EXPECT_EQ(watcher.rows[1].value, 3.5f);
  EXPECT_EQ(watcher.rows[0].range, 0);
  EXPECT_EQ(watcher.rows[2].range, 1) << "past the item's 999.9";
  EXPECT_EQ(watcher.rows[0].key, "100010_100005") << "the row's operation and item";
  EXPECT_EQ(watcher.rows[0].qualifiers, 0u) << "no qualifier for a General distance";

  HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  const std::string copy = root.Host("meas-copy.db");
  ASSERT_TRUE(CopyExamMeasDatabase(*meas, copy));
  const ProgramResult rows =
      RunProgram({"sqlite3", copy, "SELECT ResultNo, Value FROM TempHistTable WHERE DataId = 100005 ORDER BY ResultNo;"});
  ASSERT_EQ(rows.status, 0) << rows.out;
  EXPECT_EQ(rows.out, "-1|401.8333333\n0|2.0000000\n1|3.5000000\n2|1200.0000000\n") << rows.out;

  // Measuring ended, the key confirms nothing.
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_EQ(Manager()->CurrentStateIndex(), HMeasManager::STATE_OFF);
  Key(SDLK_RETURN, kMeasKeyCtrl);
  EXPECT_EQ(watcher.rows.size(), 3u);

  // A Volume with its first distance drawn waits while measuring is off:
  // on again, it goes on at its second distance with the first one kept.
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetController(); }));
  PostUiInput(SlotFor(MEAS_MAIL_SELECT_ITEM, kVolumeOperation), UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetStepController() && Study()->GetController(); }));
  layer->ScriptLengths({2.0f, 3.0f, 4.0f});
  const auto openStep = [&](size_t index) {
    HStepController* steps = Study() ? Study()->GetStepController() : nullptr;
    HRulerController* step = steps ? Study()->GetController() : nullptr;
    // A later step waits for the user; [Change] starts it and goes on.
    return steps && steps->GetStepIndex() == index && step && !step->IsComplete() &&
           (step->IsLive() || step->HasPendingAutoStart());
  };
  Key(SDLK_RETURN, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return openStep(1); }));
  const int32_t volume = Study()->GetStepController()->GetObjectId();
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_EQ(Manager()->CurrentStateIndex(), HMeasManager::STATE_OFF);
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return openStep(1); }));
  EXPECT_EQ(Study()->GetStepController()->GetObjectId(), volume) << "the same measurement";
  Key(SDLK_RETURN, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return openStep(2); }));
  Key(SDLK_RETURN, kMeasKeyCtrl);
  // pi/6 * 2 * 3 * 4 cm
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::string> shown = ResultWindowRows(-1);
    return std::find(shown.begin(), shown.end(), "Vol=12.57 cm\x1B") != shown.end();
  })) << ::testing::PrintToString(ResultWindowRows(-1));
}

// The result server's client (the service console's program, here the
// Python reader) asks the running program for its results: the program's
// answer is what the result window shows, each distance with its unit.
TEST_F(MeasureMode, TheResultServersClientGetsTheDistancesTheResultWindowShows) {
  ASSERT_TRUE(FreezeByKey());
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetController(); }));
  layer->ScriptLengths({2.0f, 3.5f});
  for (size_t step = 1; step <= 2; ++step) {
    Key(SDLK_RETURN, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([&] {
      HRulerController* next = Study()->GetController();
      return ResultWindowRows(-1).size() == step && next && next->HasPendingAutoStart() && !next->IsComplete();
    })) << ::testing::PrintToString(ResultWindowRows(-1));
  }
  const std::vector<std::string> shown = ResultWindowRows(-1);

  // A server of the test's own on a free loopback port (the program's may
  // not have had its fixed port).
  HResultServer& server = ResultServerInstance();
  server.StopResultServer();
  HResultServer::Config config;
  config.port = 0;
  config.peers = {htonl(INADDR_LOOPBACK)};
  ASSERT_TRUE(server.Start(config));
  std::atomic<bool> done{false};
  ProgramResult client;
  std::thread asking([&] {
    client = RunProgram({Python3(), FormatsReader(), "resultclient", std::to_string(server.GetPort())});
    done = true;
  });
  const bool answered = Eventually([&] { return done.load(); });
  asking.join();
  server.StopResultServer();
  ASSERT_TRUE(answered);
  ASSERT_EQ(client.status, 0) << client.out;
  EXPECT_EQ(client.out.rfind("groups 2\n", 0), 0u) << client.out << " for " << ::testing::PrintToString(shown);
  EXPECT_NE(client.out.find("  'D' b'Dist' 2 b'cm'\n"), std::string::npos) << client.out;
  EXPECT_NE(client.out.find("  'D' b'Dist' 3.5 b'cm'\n"), std::string::npos) << client.out;
}

// Volume in the General 2-D menu measures three distances, one after the
// other, and then calculates the volume of the ellipsoid they span, pi/6 *
// L * H * W, as Python calculates it (from the catalogue's own formula and
// from pi itself). The three lengths and the volume are in the exam's
// database, with no derived values; the report lists them by name.
// The program's own folder as shipped, with its report templates.
class MeasureModeWithReports : public MeasureMode {
 protected:
  MeasureModeWithReports() : MeasureMode(&WithShippedProgramFolder) {}
};

TEST_F(MeasureModeWithReports, ThreeDistancesOfTheVolumeGiveTheEllipsoidsVolumeInTheExamAndTheReport) {
  ASSERT_TRUE(FreezeByKey());
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetController(); }));
  const int32_t volume = SlotFor(MEAS_MAIL_SELECT_ITEM, kVolumeOperation);
  ASSERT_GE(volume, 0) << "the menu offers the Volume";
  PostUiInput(volume, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetStepController() && Study()->GetController(); }));
  HStepController* steps = Study()->GetStepController();
  EXPECT_EQ(Study()->GetCurrentItem(), kVolumeOperation);

  ResultWatcher watcher;
  const std::vector<float> lengths = {2.0f, 3.5f, 4.25f};
  layer->ScriptLengths(lengths);
  HObject trackball;
  for (size_t step = 0; step < lengths.size(); ++step) {
    ASSERT_EQ(Study()->GetStepController(), steps);
    ASSERT_EQ(steps->GetStepIndex(), step);
    EXPECT_EQ(layer->GetLastRequestedMethod(), 1) << "each step is a Dist(B)";
    trackball.PublishMail(WN_LEFT_RELEASE, 0, 0);
    if (step + 1 < lengths.size()) {
      ASSERT_TRUE(Eventually([&] { return watcher.rows.size() == step + 1 && steps->GetStepIndex() == step + 1; }))
          << "the next distance starts";
    }
  }
  // The volume's row follows the last distance's, and a new Volume starts.
  ASSERT_TRUE(Eventually([&] { return watcher.rows.size() == 4 && Study()->GetController(); }));
  EXPECT_EQ(watcher.rows[3].label, "Vol");
  EXPECT_EQ(watcher.rows[3].range, 0);

  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  const auto* vol = dynamic_cast<const HCalcItemDefEx*>(defs.FindItemDef(kVolumeItem));
  ASSERT_NE(vol, nullptr);
  const std::string binding = "L=2.0;H=3.5;W=4.25;";
  const ProgramResult python = RunProgram(
      {"/usr/bin/python3", "-c",
       binding + "import math;print(repr(" + vol->GetFormulaText() + "), repr(math.pi/6*L*H*W))"});
  ASSERT_EQ(python.status, 0) << python.out;
  float fromFormula = 0, fromPi = 0;
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%f %f", &fromFormula, &fromPi), 2) << python.out;
  EXPECT_NEAR(watcher.rows[3].value, fromFormula, 1e-4f) << "the catalogue's formula";
  EXPECT_NEAR(watcher.rows[3].value, fromPi, 1e-4f) << "pi/6 * L * H * W";

  HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  const std::string copy = root.Host("volume-copy.db");
  ASSERT_TRUE(CopyExamMeasDatabase(*meas, copy));
  const ProgramResult rows = RunProgram(
      {"sqlite3", copy,
       "SELECT DataId, printf('%.2f', Value) FROM TempHistTable WHERE ResultNo = 0 AND DataId IN "
       "(100231, 100240, 100245, 100349) ORDER BY DataId;"});
  ASSERT_EQ(rows.status, 0) << rows.out;
  char volumeRow[64];
  std::snprintf(volumeRow, sizeof volumeRow, "100349|%.2f\n", fromPi);
  EXPECT_EQ(rows.out, std::string("100231|2.00\n100240|3.50\n100245|4.25\n") + volumeRow)
      << rows.out;
  const ProgramResult derived =
      RunProgram({"sqlite3", copy, "SELECT count(*) FROM TempHistTable WHERE DataItemId IN (2, 3, 4);"});
  EXPECT_EQ(derived.out, "0\n") << "no derived values are stored";

  // The exam also holds a tricuspid jet of 250 cm/s and a typed pressure
  // of 12 mmHg (the patient's too), of which it works out the systolic
  // pressure.
  constexpr int32_t kJet = 103142, kRap = 102514, kRvsp = 103735;  // CAR.TR.VmaxRVSP, CAR.RAP, CAR.RVSP
  HMeasQualifier none;
  for (const auto& [item, value, unit] : {std::tuple{kJet, 250.0f, 5002}, {kRap, 12.0f, 4002}})
    ASSERT_TRUE(WriteMeasValue(meas, item, value, unit, none));
  MeasPatientInfo patient;
  meas->GetPatientData(patient);
  patient.raPress = 12;
  meas->SetPatientData(patient);

  // Ctrl+R while the next Volume is measured: the report of the exam lists
  // the lengths and the volume by name. 20 typed into its values panel as
  // the pressure (the patient's), then 300 as the jet, each give the
  // systolic pressure again, as the measurement taken now gives it.
  DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID});
  std::vector<std::string> names, rvsp;
  bool measuring = false;
  driver.OnNextDialog([&] {
    auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
    ASSERT_NE(report, nullptr);
    for (const HReportValueRow& row : report->GetReportData().values) names.push_back(row.item);
    measuring = FindMeasurementTakenNow() != nullptr;
    HChildMessage values{CUR_REPORT_VALUES, WN_CLICK, 0, 0, 0};
    report->OnChildMail(values);
    HReportValueEditWidget* panel = report->GetValuePanel();
    ASSERT_NE(panel, nullptr);
    const auto rvspRow = [report] {
      for (const HReportValueRow& row : report->GetReportData().values)
        if (row.dataId == kRvsp) return row.value;
      return std::string("(none)");
    };
    rvsp.push_back(rvspRow());
    for (const auto& [item, shown, typed] : {std::tuple{"RAP", "12", "20"}, {"TR VmaxRVSP", "250", "300"}}) {
      int32_t line = -1;
      for (int32_t i = 0; i < panel->GetList()->GetItemCount(); ++i)
        if (panel->GetList()->GetItemText(0, i) == std::string(item) &&
            std::string(panel->GetList()->GetItemText(1, i)).rfind(shown, 0) == 0)
          line = i;
      ASSERT_GE(line, 0) << item << " " << shown;
      panel->ChooseRow(line);
      panel->GetEditor()->SetText(typed);
      EXPECT_TRUE(panel->SetTypedValue()) << item;
      rvsp.push_back(rvspRow());
    }
    report->OnCancel();
  });
  Key(SDLK_r, kMeasKeyCtrl);
  ASSERT_TRUE(driver.ran);
  auto has = [&names](const std::string& name) {
    return std::count(names.begin(), names.end(), name);
  };
  EXPECT_GE(has("Vol"), 1) << ::testing::PrintToString(names);
  EXPECT_GE(has("Dist"), 3) << ::testing::PrintToString(names);
  EXPECT_TRUE(measuring) << "the next Volume is measured while the report is open";

  const ProgramResult again = RunProgram(
      {"/usr/bin/python3", "-c", "print(*('%.2f' % (4*(v/100)**2+p) for v, p in ((250, 12), (250, 20), (300, 20))))"});
  ASSERT_EQ(again.status, 0) << again.out;
  std::string shown;
  for (const std::string& value : rvsp) shown += (shown.empty() ? "" : " ") + value;
  EXPECT_EQ(shown + "\n", again.out) << "before, after the pressure, after the jet";
}

// The result window while measuring: its rows follow the published values.
// A Volume's three distances and the volume stand in one panel; the window
// is where the run's default puts it, inside the room the layout gives the
// presets' screen size, and its frame
// matches the committed picture. Moved, it stands in the same place after
// the program starts again.
std::vector<std::string> WindowRows(int32_t group = -1) { return ResultWindowRows(group); }

TEST_F(MeasureMode, TheResultWindowShowsTheVolumeWithItsDistancesAndKeepsItsPlace) {
  ASSERT_TRUE(FreezeByKey());
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(FindObjectById(MEAS_RESULT_WINDOW_ID), nullptr) << "no window before measuring";
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetController(); }));
  auto* window = dynamic_cast<HResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
  ASSERT_NE(window, nullptr) << "measuring makes the result window";
  EXPECT_EQ(window->GetHeight(), 0) << "nothing measured yet";
  PostUiInput(SlotFor(MEAS_MAIL_SELECT_ITEM, kVolumeOperation), UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetStepController() && Study()->GetController(); }));

  layer->ScriptLengths({2.0f, 3.5f, 4.25f});
  HObject trackball;
  trackball.PublishMail(WN_LEFT_RELEASE, 0, 0);
  ASSERT_TRUE(Eventually([&] { return WindowRows().size() == 1; })) << "the first distance has its row";
  EXPECT_EQ(WindowRows(), std::vector<std::string>{"Dist=2.00 cm"});
  for (int32_t step = 1; step < 3; ++step) {
    ASSERT_TRUE(Eventually([&] { return Study()->GetStepController() && Study()->GetStepController()->GetStepIndex() == static_cast<size_t>(step); }));
    trackball.PublishMail(WN_LEFT_RELEASE, 0, 0);
  }
  ASSERT_TRUE(Eventually([&] { return WindowRows().size() == 4; })) << ::testing::PrintToString(WindowRows());
  const std::vector<std::string> rows = WindowRows();
  EXPECT_EQ(rows[0], "Dist=2.00 cm");
  EXPECT_EQ(rows[1], "Dist=3.50 cm");
  EXPECT_EQ(rows[2], "Dist=4.25 cm");
  EXPECT_EQ(rows[3], "Vol=15.58 cm\x1B") << "the cube mark the font shows as such";
  EXPECT_EQ(window->Docked().size(), 1u) << "one measurement, one panel";
  Pump();
  const HRect at = window->GetRect();
  EXPECT_EQ(at.Height(), 15 + 4 * 21 + 2);
  // The shipped general presets name the 640x480 screen: its layout room.
  EXPECT_EQ(at.right, 795) << "the default pulled into the layout's room";
  EXPECT_EQ(at.bottom, 535);
  std::vector<uint32_t> frame(size_t(kScreenWidth) * size_t(kScreenHeight));
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(device, nullptr);
  device->ReadBlockEx(0, 0, kScreenWidth, kScreenHeight, frame.data(), kScreenWidth);
  std::vector<uint32_t> inside;
  for (int32_t y = at.top; y < at.bottom; ++y)
    for (int32_t x = at.left; x < at.right; ++x) inside.push_back(frame[size_t(y) * size_t(kScreenWidth) + size_t(x)]);
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/result_window_volume.png",
                    inside, at.Width(), at.Height());

  // Dragged elsewhere, the window tells the view; the placement outlives the run.
  window->MoveTo(160, 200);
  Pump();
  auto* view = dynamic_cast<HResultView*>(FindObjectById(MEAS_RESULT_VIEW_ID));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetPlacement(), (HResultWindowPos{0, 160, 200, 0, 0}));
  Key(SDLK_c, kMeasKeyCtrl);
  // After a restart, the calipers' result window stands where it was left.
  const auto windowAfterRestart = [&]() -> HResultWindow* {
    Restart();
    if (!FreezeByKey()) return nullptr;
    Key(SDLK_c, kMeasKeyCtrl);
    if (!Eventually([&] { return FindObjectById(MEAS_RESULT_WINDOW_ID) != nullptr; })) return nullptr;
    return dynamic_cast<HResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
  };
  // Switched off: the power-off notice keeps the placement.
  trackball.PublishMail(POWER_MAIL_OFF, 0, 0);
  window = windowAfterRestart();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetX(), 160);
  EXPECT_EQ(window->GetY(), 200);

  // Moved again and the program ends while it measures, without the
  // power-off notice: the placement survives an ordinary exit too.
  window->MoveTo(300, 150);
  Pump();
  window = windowAfterRestart();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetX(), 300);
  EXPECT_EQ(window->GetY(), 150);
}

// The images shown under another exam mode (as when a stored image of
// another exam mode is opened): the imaging proxy announces it at the end of
// the change, measuring ends and the tree starts again from the empty
// package; the Measure key then opens the exam's package anew.
TEST_F(MeasureMode, AnotherImageExamModeEndsMeasuringAndStartsTheTreeAgain) {
  ASSERT_TRUE(MeasureDogOb());
  HMeasManager* manager = Manager();
  ASSERT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_TRACE);
  HObject asker;
  const intptr_t shownUnder = asker.SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kMailId, 9, 0);
  HExamModeRecord other{static_cast<int32_t>(shownUnder == 7 ? 8 : 7), 3, {}};
  other.SetName("Other");
  // As a stored image's load sets it: inside one change of the imaging
  // system's chief controller.
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  ASSERT_NE(chief, nullptr);
  chief->BeginChange();
  asker.SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kSetRecordMail, 0, reinterpret_cast<intptr_t>(&other));
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_TRACE) << "nothing before the change ends";
  chief->EndChange();
  ASSERT_TRUE(Eventually([&] { return manager->CurrentStateIndex() == HMeasManager::STATE_OFF; }));
  EXPECT_FALSE(manager->HoldsMeasureResources());
  EXPECT_EQ(manager->GetRoot()->GetLastPackageKey(), 0) << "no package is kept to resume";
  HObject* only = manager->GetRoot()->GetFirstChild();
  ASSERT_NE(only, nullptr);
  // The empty package, and the automatic results' controller the root
  // always keeps.
  EXPECT_EQ(only->NextSibling(), manager->GetRoot()->GetLastChild()) << "the empty package and one more";
  EXPECT_NE(dynamic_cast<HAutoCalcController*>(manager->GetRoot()->GetLastChild()), nullptr);
  EXPECT_EQ(only, manager->GetRoot()->GetActivePackage());
  Key(SDLK_m, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && ActivePackage() == kDogObPackage; }));
}

// A dog's head diameter of 2.0 cm in its OB study: the value, the age it
// gives (50 days) and the due date, 64 - 50 days from today as Python's
// calendar counts.
TEST_F(MeasureMode, TheDogsHeadDiameterShowsItsAgeAndDueDate) {
  ASSERT_TRUE(MeasureDogOb());
  const int32_t hd = SlotFor(MEAS_MAIL_SELECT_ITEM, kDogHdOperation);
  ASSERT_GE(hd, 0) << "the dog's OB menu offers HD";
  PostUiInput(hd, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetCurrentItem() == kDogHdOperation && Study()->GetController(); }));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  layer->ScriptLengths({2.0f});
  HObject trackball;
  trackball.PublishMail(WN_LEFT_RELEASE, 0, 0);
  ASSERT_TRUE(Eventually([&] { return WindowRows().size() >= 3; })) << ::testing::PrintToString(WindowRows());
  ASSERT_EQ(HMeasParamMng::GetInstance()->GetGestationDays(), 64) << "a dog's";
  const ProgramResult python = RunProgram(
      {"/usr/bin/python3", "-c", "import datetime as t;d=t.date.today()+t.timedelta(64-50);print(d.year,d.month,d.day)"});
  int y = 0, m = 0, d = 0;
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%d %d %d", &y, &m, &d), 3) << python.out;
  char due[64] = {};
  FormatPackedDate(PackDate(y, m, d), due, sizeof due, 4, 0);
  EXPECT_EQ(WindowRows(), (std::vector<std::string>{"OB Dog HD=2.00 cm", "GA=7w1d", std::string("EDD=") + due}));
}

// A second fetus registered for the exam (the patient side posts the count
// to the manager): the results shown so far are the first fetus's, and an
// item measured per fetus (as a user's preset makes the dog's HD) says so.
TEST_F(MeasureMode, ASecondFetusMarksTheResultsShownAsTheFirstOnes) {
  ASSERT_TRUE(MeasureDogOb());
  HBaseMeasOpDef* op = HMeasDefManagerEx::Instance().FindDef(kDogHdOperation);
  ASSERT_NE(op, nullptr);
  op->SetProperty(MEAS_PROP_FETUS, 1);
  PostUiInput(SlotFor(MEAS_MAIL_SELECT_ITEM, kDogHdOperation), UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetCurrentItem() == kDogHdOperation && Study()->GetController(); }));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  layer->ScriptLengths({2.0f});
  HObject patient;
  patient.PublishMail(WN_LEFT_RELEASE, 0, 0);
  ASSERT_TRUE(Eventually([&] { return WindowRows().size() >= 3; })) << ::testing::PrintToString(WindowRows());
  EXPECT_EQ(WindowRows()[0], "OB Dog HD=2.00 cm");
  patient.PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FETUS_COUNT, 0, 1);
  Pump();
  EXPECT_EQ(WindowRows()[0], "OB Dog HD=2.00 cm") << "one fetus: nothing to tell apart";
  patient.PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FETUS_COUNT, 0, 2);
  ASSERT_TRUE(Eventually([&] { return WindowRows()[0] == "OB Dog HD(A)=2.00 cm"; }))
      << ::testing::PrintToString(WindowRows());
  EXPECT_EQ(HMeasParamMng::GetInstance()->GetFetusCount(), 2);
  EXPECT_EQ(HMeasParamMng::GetInstance()->GetFetus(), 1) << "measuring goes on with fetus A";
  op->SetProperty(MEAS_PROP_FETUS, -1);
}

// Python's own table of the item units a caliper's millimetres are stored
// in: millimetres per unit, square millimetres per square unit.
constexpr const char* kPythonUnits = "u={3002:1.0,3001:10.0,3000:1000.0,2003:1.0,2002:100.0,2001:10000.0};";

// The simulated probe's data gives the B image its scale.
class MeasureModeWithProbe : public MeasureMode {
 protected:
  MeasureModeWithProbe() : MeasureMode(&WithProbeData) {}
  explicit MeasureModeWithProbe(void (*prepare)(const TempRoot& root)) : MeasureMode(prepare) {}
  // The package's menu on the frozen image (Ctrl+M) and the calipers its
  // operation starts with method; null when they do not start.
  HRuler* MeasureWith(int32_t package, int32_t operation, int32_t method, HMeasLayer*& layer) {
    layer = MeasureOb(package) ? dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID)) : nullptr;
    if (!layer) return nullptr;
    const bool chosen = Choose(*layer, operation, method);
    EXPECT_TRUE(chosen) << ::testing::PrintToString(MenuRows());
    return chosen ? layer->GetCaliper() : nullptr;
  }
  // The trackball until the ruler's cursor stands on p.
  void CursorTo(HRuler& ruler, HPoint p) {
    for (int32_t i = 0; i < 400 && ruler.GetCursor() != p; ++i)
      Trackball(std::clamp(p.x - ruler.GetCursor().x, -4, 4), std::clamp(p.y - ruler.GetCursor().y, -4, 4), 1);
  }
  // Steps of the trackball (dx, dy) through the pointer manager.
  void Trackball(int32_t dx, int32_t dy, int steps = 4) {
    for (int i = 0; i < steps; ++i) {
      Move(dx, dy);
      app->RunPass();
    }
  }
  // A step of the trackball and [Set] that reach the program in one turn of
  // its loop, as the window's events come in batches.
  void MoveAndSet(int32_t dx, int32_t dy) {
    Move(dx, dy);
    Set();
  }
  // Ctrl+F, Ctrl+C: the measurement layer once the calipers are out, or
  // null.
  HMeasLayer* StartCalipers() {
    if (!FreezeByKey()) return nullptr;
    auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
    if (!layer) return nullptr;
    Key(SDLK_c, kMeasKeyCtrl);
    return Eventually([&] { return Study() && Study()->GetController() && layer->GetCaliper(); }) ? layer : nullptr;
  }
  // Chooses the menu's item and waits for the calipers of method that the
  // click starts. A package may have started its first item already, and a
  // click on that item starts it again: the calipers standing before the
  // click has been taken are not the ones to move.
  bool Choose(HMeasLayer& layer, int32_t operation, int32_t method) {
    const int32_t slot = SlotFor(MEAS_MAIL_SELECT_ITEM, operation);
    if (slot < 0) return false;
    PostUiInput(slot, UI_CLICK, 0);
    return Eventually([] { return UiInputCount(1) == 0; }) &&
           Eventually([&] { return Study()->GetCurrentItem() == operation; }) &&
           Eventually([&] { return layer.GetCaliper() && layer.GetLastRequestedMethod() == method; });
  }
  // The line calipers the chosen item started, some 20 mm across with the
  // trackball (straddling the image's centre, two pixels a step), each end
  // [Set]; the ends and the image's spacing (mm a pixel).
  void PlaceLineAcross(HMeasLayer& layer, HPoint& start, HPoint& end, float& spacing, float mm = 20.0f) {
    HRuler* ruler = layer.GetCaliper();
    ASSERT_NE(ruler, nullptr);
    ASSERT_STREQ(ruler->GetClassName(), "HRulerLine");
    spacing = HBImageRulerView().GetMmPerPixel();
    ASSERT_GT(spacing, 0.0f);
    const int32_t across = static_cast<int32_t>(std::ceil(mm / spacing));
    const HPoint centre = ruler->GetCursor();
    for (int i = 0; i < 2000 && ruler->GetCursor().x > centre.x - across / 2; ++i) Trackball(-2, 0, 1);
    start = ruler->GetCursor();
    Set();
    ASSERT_TRUE(ruler->IsStarted());
    for (int i = 0; i < 2000 && ruler->GetCursor().x < start.x + across; ++i) Trackball(2, 0, 1);
    end = ruler->GetCursor();
    ASSERT_LE(end.x - start.x, across + 2);
    Set();
  }
  // From a trace's first point: right, down, left, and [Set] joins the
  // outline of an area to its start; a trace that measures a length is
  // closed by bringing it back to its start. Python's fill of its corners;
  // not ok when the trace did not finish closed.
  PolygonReference CloseASquareTrace(HMeasLayer& layer, HRuler& ruler, bool backToStart = false) {
    Trackball(8, 0);
    Trackball(0, 8);
    Trackball(-8, 0);
    if (backToStart)
      Trackball(0, -8);
    else
      Set();
    PolygonReference failed;
    if (!Eventually([&] { return layer.GetFinishedRulers().size() == 1; })) return failed.out = "not finished", failed;
    const HErose& outline = static_cast<const HDrawerTrace*>(ruler.GetDrawer())->Trace();
    if (outline.Count() < 5 || !(outline.GetLastPoint() == outline.Points()[0]))
      return failed.out = "not joined back to its start", failed;
    // The closing point repeats the first: Python closes the outline itself.
    return PythonPolygon(std::vector<HPoint>(outline.Points(), outline.Points() + outline.Count() - 1));
  }
  // sqlite3's answer to query over a copy of the exam's measurement
  // database.
  ProgramResult StoredRows(const char* copyName, const std::string& query) {
    HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
    const std::string copy = root.Host(copyName);
    if (!meas || !CopyExamMeasDatabase(*meas, copy)) return {-1, "no copy of the exam's database"};
    return RunProgram({"sqlite3", copy, query});
  }
  // The value the exam keeps for item, as sqlite3 prints it with the
  // decimals given, against the one expected.
  void ExpectStoredValue(const char* copyName, int32_t item, float expected, int decimals) {
    const std::string format = "%." + std::to_string(decimals) + "f";
    const ProgramResult rows = StoredRows(copyName, "SELECT printf('" + format +
                                                         "', Value) FROM TempHistTable WHERE ResultNo = 0 AND DataId = " +
                                                         std::to_string(item) + ";");
    ASSERT_EQ(rows.status, 0) << rows.out;
    char want[48];
    std::snprintf(want, sizeof want, "%.*f\n", decimals, static_cast<double>(expected));
    EXPECT_EQ(rows.out, want) << "item " << item;
  }
  // The values the exam keeps for several items (given by rising item id),
  // as sqlite3 lists them with the decimals given: exactly these rows.
  void ExpectStoredValues(const char* copyName, const std::vector<std::pair<int32_t, float>>& expected, int decimals) {
    std::string ids, want;
    for (const auto& [item, value] : expected) {
      ids += (ids.empty() ? "" : ", ") + std::to_string(item);
      char row[64];
      std::snprintf(row, sizeof row, "%d|%.*f\n", item, decimals, static_cast<double>(value));
      want += row;
    }
    const ProgramResult rows =
        StoredRows(copyName, "SELECT DataId, printf('%." + std::to_string(decimals) +
                                 "f', Value) FROM TempHistTable WHERE ResultNo = 0 AND DataId IN (" + ids +
                                 ") ORDER BY DataId;");
    ASSERT_EQ(rows.status, 0) << rows.out;
    EXPECT_EQ(rows.out, want);
  }
  // Ctrl+C, Ctrl+R, the report's Print and Close: the printout as poppler
  // reads it.
  void PrintReportByKeys(ProgramResult& text) {
    Key(SDLK_c, kMeasKeyCtrl);
    DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID});
    driver.OnNextDialog([&] {
      auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
      ASSERT_NE(report, nullptr);
      for (int32_t control : {CUR_REPORT_PRINT, CUR_REPORT_CLOSE}) {
        HChildMessage click{control, WN_CLICK, 0, 0, 0};
        report->OnChildMail(click);
      }
    });
    Key(SDLK_r, kMeasKeyCtrl);
    ASSERT_TRUE(driver.ran);
    text = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"});
    ASSERT_EQ(text.status, 0) << text.out;
  }
  // The trackball's left button: [Set].
  // Wheel notches as the keyboard panel hands them to the knob, a step each.
  void Knob(int32_t notches) {
    for (int32_t i = 0; i < std::abs(notches); ++i) {
      m_panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, notches > 0 ? 2 : 3, 1);
      app->RunPass();
    }
  }
  void Set() {
    m_panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
    m_panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);
    app->RunPass();
  }
  // The trackball's right button: back.
  void Back() {
    m_panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_RIGHT_BUTTON, 0, 0);
    m_panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_RIGHT_BUTTON + 1, 0, 0);
    app->RunPass();
  }

 private:
  void Move(int32_t dx, int32_t dy) {
    m_panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0,
                     static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 |
                                           static_cast<uint16_t>(dx)));
  }
  HObject m_panel;
};

// The test OB package's fetal items on a frozen image, one distance each
// from its menu: once BPD, APTD, TTD and FL are in, the estimated fetal
// weight by the presets' author (Tokyo) stands in the result window, read
// in grams and in pounds and ounces as the user chose, the numbers as
// Python works them out; the exam holds the weight in grams. Then a head
// circumference after a BPD drawn with the calipers starts on the BPD.
TEST_F(MeasureModeWithProbe, TheFetalItemsGiveTheWeightReadInGramsAndPounds) {
  constexpr int32_t kTestObPackage = 15, kEfwItem = 100034;
  // The package's items are the "other" animals'.
  ASSERT_NO_FATAL_FAILURE(RegisterAnimalByKeys(SPECIES_OTHER, "Rex"));
  ASSERT_TRUE(MeasureOb(kTestObPackage));
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  ASSERT_NE(presets, nullptr);
  presets->SetFetalWeightUnit(2);
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  const struct {
    int32_t op, item;
    float length;
  } steps[] = {{115910, 115900, 9.0f}, {115914, 115904, 9.5f}, {115915, 115905, 9.0f}, {115913, 115903, 7.0f}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.op);
    const int32_t slot = SlotFor(MEAS_MAIL_SELECT_ITEM, step.op);
    ASSERT_GE(slot, 0) << "the menu offers it";
    PostUiInput(slot, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return Study()->GetCurrentItem() == step.op && Study()->GetController(); }));
    layer->ScriptLengths({step.length});
    HObject trackball;
    trackball.PublishMail(WN_LEFT_RELEASE, 0, 0);
    ASSERT_TRUE(Eventually([&] {
      float value = 0;
      int32_t unit = 0;
      return ReadExamItemValue(step.item, value, unit) && value == step.length;
    }));
  }
  const ProgramResult python = RunProgram(
      {"/usr/bin/python3", "-c",
       "w=1.07*9**3+3.42*9.5*9*7;oz=int(w/28.349523125+0.5);print('%dg (%d lbs %d oz)'%(int(w+0.5),oz//16,oz%16))"});
  ASSERT_EQ(python.status, 0) << python.out;
  const std::string want = "EFW=" + python.out.substr(0, python.out.find('\n'));
  EXPECT_TRUE(Eventually([&] {
    const std::vector<std::string> rows = WindowRows();
    return std::find(rows.begin(), rows.end(), want) != rows.end();
  })) << want << " in " << ::testing::PrintToString(WindowRows());
  float grams = 0;
  int32_t unit = 0;
  ASSERT_TRUE(ReadExamItemValue(kEfwItem, grams, unit));
  EXPECT_EQ(unit, 8001);
  EXPECT_NEAR(grams, 1.07 * 9 * 9 * 9 + 3.42 * 9.5 * 9 * 7, 0.1);

  // BPD drawn with the calipers, then HC: the head's ellipse starts on the
  // diameter's ends, its first axis from one to the other, under the head
  // circumference's own controller.
  constexpr int32_t kBpdOperation = 115910, kHcOperation = 115911;
  ASSERT_TRUE(Choose(*layer, kBpdOperation, 1)) << layer->GetLastRequestedMethod();
  HRuler* bpd = layer->GetCaliper();
  const HPoint ends[2] = {HPoint(430, 300), HPoint(500, 320)};
  for (HPoint p : ends) {
    CursorTo(*bpd, p);
    Set();
  }
  ASSERT_TRUE(Eventually([&] { return bpd->IsFinished(); }));
  ASSERT_TRUE(Choose(*layer, kHcOperation, 5)) << layer->GetLastRequestedMethod();
  auto* hc = dynamic_cast<HHCController*>(Study()->GetStepController());
  ASSERT_NE(hc, nullptr);
  const auto* placed = dynamic_cast<const HEllipseLocationCmd*>(hc->GetCommand());
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetFirst(), ends[0]);
  EXPECT_EQ(placed->GetSecond(), ends[1]);
  HRuler* head = layer->GetCaliper();
  ASSERT_STREQ(head->GetClassName(), "HRulerEllipse");
  EXPECT_TRUE(head->IsStarted()) << "drawn from the diameter's first end";
  EXPECT_EQ(head->GetCursor(), ends[1]);
  // [Set] keeps that axis, the trackball widens the other, [Set] ends it:
  // an ellipse's circumference lies between two and pi times its long
  // axis, here the diameter.
  Set();
  Trackball(0, 3, 4);
  Set();
  ASSERT_TRUE(Eventually([&] { return head->IsFinished(); }));
  const float diameter = static_cast<float>(std::hypot(70.0, 20.0)) * HBImageRulerView().GetMmPerPixel() / 10;
  float circumference = 0;
  ASSERT_TRUE(Eventually([&] { return ReadExamItemValue(115901, circumference, unit) && circumference != 0; }));
  EXPECT_EQ(unit, 3001) << "cm";
  EXPECT_GT(circumference, 2 * diameter);
  EXPECT_LE(circumference, 3.1416f * diameter);
  char row[48];
  std::snprintf(row, sizeof row, "OB Fetal HC=%.2f cm", static_cast<double>(circumference));
  EXPECT_TRUE(Eventually([&] { return WindowRows().front() == row; })) << row << ::testing::PrintToString(WindowRows());
  // The next head waits for the user, as every item begun again does
  // (its own controller's first step too); the trackball starts it, placed
  // on the same BPD. Left for another item, what it showed goes with it.
  HHCController* next = nullptr;
  ASSERT_TRUE(Eventually([&] {
    next = dynamic_cast<HHCController*>(Study()->GetStepController());
    return next && next->HasPendingAutoStart();
  })) << "the next head waits";
  Trackball(1, 1);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetCaliper() != head; }))
      << "the trackball starts it";
  EXPECT_NE(dynamic_cast<const HEllipseLocationCmd*>(next->GetCommand()), nullptr) << "on the same BPD";
  ASSERT_TRUE(Choose(*layer, kBpdOperation, 1));
  const std::vector<std::string> rows = WindowRows();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("OB Fetal HC="); }), 1)
      << ::testing::PrintToString(rows);
}

// The trackball moves the caliper's cursor and its left button sets the
// points: the distance is the line's length by the B image's pixel spacing,
// as numpy's hypot gives it; the finished marks stay in the inactive colour.
// The measurement side's image adapter lists the B image the display shows
// once it is frozen (a live single B image is nothing to measure on), where
// the calipers find it; while it is frozen the 2-D thread answers the
// request that holds the image data for reading and the one that lets it go,
// and the proxy answers which screen points lie in the image's scan.
TEST_F(MeasureModeWithProbe, TheImageAdapterListsTheFrozenBImageWhereTheCalipersFindIt) {
  HMeasImgInterface* images = GetMeasImgInterfaceHolder().Get();
  ASSERT_NE(images, nullptr);
  ASSERT_TRUE(UntilLive());
  HMeasImageList list;
  ASSERT_TRUE(images->GetImageList(list, nullptr));
  EXPECT_EQ(list.count, 0) << "live";

  ASSERT_TRUE(FreezeByKey());
  ASSERT_TRUE(images->GetImageList(list, nullptr));
  ASSERT_EQ(list.count, 1);
  const HMeasImageInfo& b = list.images[0];
  EXPECT_EQ(b.kind, HMeasImageInfo::kTwoD);
  EXPECT_FALSE(b.IsLive()) << "frozen";
  const HRect region = HBImageRulerView().GetImageRegion();
  ASSERT_GT(region.right, region.left);
  EXPECT_EQ(std::vector<int32_t>({b.x, b.y, b.x + b.width, b.y + b.height}),
            std::vector<int32_t>({region.left, region.top, region.right, region.bottom}));

  const HMeasImgInterface::DisplayLayout layout = images->GetDisplayLayout();
  EXPECT_EQ(std::vector<int32_t>({layout.images2D, layout.m, layout.pw, layout.cw}), std::vector<int32_t>({1, 0, 0, 0}));

  // The scan under a point: the image's middle lies in the convex probe's
  // fan, the image area's top corner beside it does not, and an image the
  // display does not show has none.
  const HPoint middle(static_cast<int16_t>(b.x + b.width / 2), static_cast<int16_t>(b.y + b.height / 2));
  const HPoint corner(static_cast<int16_t>(b.x + 2), static_cast<int16_t>(b.y + 2));
  HPoint asked = middle;
  EXPECT_EQ(images->IsPointInImage(b.imageId, &asked), 1);
  asked = corner;
  EXPECT_EQ(images->IsPointInImage(b.imageId, &asked), 0);
  asked = middle;
  EXPECT_EQ(images->IsPointInImage(b.imageId + 1000, &asked), -1);
  EXPECT_EQ(images->IsPointInImage(b.imageId, nullptr), -1);
  EXPECT_TRUE(images->ArePointsInImage(b.imageId, {middle}));
  EXPECT_FALSE(images->ArePointsInImage(b.imageId, {middle, corner}));
  EXPECT_FALSE(images->ArePointsInImage(b.imageId, {}));
  // A line's start goes up its scan line to the skin; without the image it
  // stays.
  HPoint start = middle;
  images->MoveLineStartToImage(b.imageId, start);
  EXPECT_LT(start.y, middle.y);
  EXPECT_GE(start.y, b.y - 1);
  start = middle;
  images->MoveLineStartToImage(b.imageId + 1000, start);
  EXPECT_EQ(std::vector<int32_t>({start.x, start.y}), std::vector<int32_t>({middle.x, middle.y}));
  EXPECT_EQ(images->GetPhysioState(), -1) << "no value from a physiological module yet";

  // The image data and the border tools' record come through the imaging
  // root's facade, in that order.
  ASSERT_EQ(GetMeasImgFacade(), &HMeasImgFacade::GetInstance()) << "the imaging root installs the facade";
  MeasImgFacadeRecorder facade;
  const uint8_t* data = nullptr;
  int32_t word1 = -1, word2 = -1;
  EXPECT_TRUE(images->BeginImageDataAccess(&data, &word1, &word2));
  // The 2-D thread redrew into a buffer it holds for the reader until the
  // end, and then lets it go.
  EXPECT_NE(data, nullptr);
  ASSERT_NE(HRealImgTool::GetInstance(), nullptr);
  EXPECT_EQ(HRealImgTool::GetInstance()->GetRedrawBuffer(), data);
  EXPECT_TRUE(images->EndImageDataAccess());
  EXPECT_EQ(HRealImgTool::GetInstance()->GetRedrawBuffer(), nullptr);
  EXPECT_EQ(images->GetAutoTraceParams(), &HFeImgParam::GetInstance().m_AutoTrace);
  EXPECT_EQ(facade.heard,
            (std::vector<std::string>{"BeginImageData", "GetDisplayBuffer", "EndImageData", "GetAutoTraceParams"}));
  // The image-algorithm slots reach the 2-D thread with their command and
  // block: its answer (the post-processor's operations answer 0, also for
  // no block); the images held (1) and let go; any other command is none.
  facade.commands.clear();
  // Zeros as every request's block: its points lie in no image area.
  int64_t block[32] = {};
  for (int32_t command = 1051; command <= 1056; ++command)
    EXPECT_EQ(images->RunImageAlgorithm(command, command == 1053 ? nullptr : block), 0) << command;
  EXPECT_EQ(images->RunImageAlgorithm(1067, nullptr), 1);
  EXPECT_NE(HRealImgTool::GetInstance()->GetRedrawBuffer(), nullptr);
  EXPECT_EQ(images->RunImageAlgorithm(1068, nullptr), 1);
  EXPECT_EQ(HRealImgTool::GetInstance()->GetRedrawBuffer(), nullptr);
  for (int32_t other : {1050, 1057, 1066, 1069})
    EXPECT_EQ(images->RunImageAlgorithm(other, block), HMeasImgInterface::kCommandNotAvailable) << other;
  EXPECT_EQ(facade.commands, (std::vector<uint32_t>{1051, 1052, 1053, 1054, 1055, 1056, 1067, 1068}));
}

TEST_F(MeasureModeWithProbe, TheTrackballPlacesADistanceMeasuredByTheImagesPixelSpacing) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  HRuler* ruler = layer->GetCaliper();
  EXPECT_STREQ(ruler->GetClassName(), "HRulerLine");
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point");
  // The frozen image's area has its view, in which the ruler starts.
  HMeasView* view = layer->GetView(0);
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->GetClassName(), "HBMeasView");
  EXPECT_EQ(ruler->GetParent(), view);
  EXPECT_EQ(layer->GetView(1), nullptr) << "one image, one area";
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f) << "the frozen B image has a scale";
  EXPECT_EQ(ruler->GetMmPerPixel(), spacing);

  ResultWatcher watcher;
  auto trackball = [&](int32_t dx, int32_t dy) { Trackball(dx, dy); };
  auto set = [&] { Set(); };
  EXPECT_EQ(ruler->TrackballState(), 2) << "the calipers hold the trackball";
  const HPoint centre = ruler->GetCursor();
  trackball(-5, -5);
  const HPoint start = ruler->GetCursor();
  ASSERT_NE(start, centre) << "the trackball moves the caliper's cursor";
  // Before the first [Set] the window shows the depth the cursor stands at,
  // from the skin line through it.
  HPoint skin = start;
  ASSERT_EQ(HBImageRulerView().QueryPointOnImage(&skin), 1) << "the cursor stands on the scan";
  char depthRow[32];
  std::snprintf(depthRow, sizeof depthRow, "Depth=%.2f cm",
                std::hypot(double(start.x - skin.x), double(start.y - skin.y)) * double(spacing) / 10.0);
  const auto depthShown = [&] {
    const std::vector<std::string> rows = WindowRows();
    return std::any_of(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("Depth=", 0) == 0; });
  };
  EXPECT_TRUE(Eventually([&] { return WindowRows() == std::vector<std::string>{depthRow}; }))
      << depthRow << ": " << ::testing::PrintToString(WindowRows());
  set();
  ASSERT_TRUE(ruler->IsStarted());
  EXPECT_TRUE(Eventually([&] { return !depthShown(); })) << "the first [Set] takes it back";
  EXPECT_EQ(ruler->GetHelpText(), "[Set] End point;[Update] Switch") << "the machine's prompt for the state";
  // The prompt stands on the help bar.
  auto* help = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  ASSERT_TRUE(help && help->GetHelpBar());
  const auto barText = [&] {
    Pump();
    const char* text = help->GetHelpBar()->GetText();
    return std::string(text ? text : "");
  };
  EXPECT_EQ(barText(), "[Set] End point;[Update] Switch");
  // On the screen: the bar's own strip, with the prompt's text.
  {
    Pump();
    const HRect at = help->GetHelpBar()->GetRect();
    std::vector<uint32_t> frame(size_t(kScreenWidth) * size_t(kScreenHeight)), bar;
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    ASSERT_NE(device, nullptr);
    device->ReadBlockEx(0, 0, kScreenWidth, kScreenHeight, frame.data(), kScreenWidth);
    for (int32_t y = at.top; y < at.bottom; ++y)
      for (int32_t x = at.left; x < at.right; ++x) bar.push_back(frame[size_t(y) * size_t(kScreenWidth) + size_t(x)]);
    ExpectGoldenFrame(AppGoldenPath("caliper_prompt_end_point.png"), bar, at.Width(), at.Height());
  }
  trackball(9, 6);
  const HPoint end = ruler->GetCursor();
  set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  EXPECT_TRUE(Eventually([] { return HMeasStudyState::Current()->OfferNumber() == 2; }))
      << "the finished distance keeps number 1: " << HMeasStudyState::Current()->OfferNumber();
  ASSERT_FALSE(watcher.rows.empty());
  const float value = watcher.rows.back().value;
  EXPECT_EQ(watcher.rows.back().label, "Dist");
  const int32_t unit = watcher.rows.back().unit;
  EXPECT_EQ(unit, 3001) << "the distance item keeps centimetres";

  // The caliper measures millimetres; the item shows and keeps its unit.
  char program[384];
  std::snprintf(program, sizeof program, "import numpy;%sv=float(numpy.hypot(%d, %d) * %.9g)/u[%d];print(repr(v), '%%.2f' %% v)",
                kPythonUnits, end.x - start.x, end.y - start.y, static_cast<double>(spacing), unit);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  char shown[32] = {};
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%*s %31s", shown), 1) << python.out;
  EXPECT_NEAR(value, std::stof(python.out), 1e-5f) << python.out;
  EXPECT_GT(value, 0.0f);
  const std::string row = std::string("Dist=") + shown + " cm";
  EXPECT_TRUE(Eventually([&] {
    const std::vector<std::string> rows = WindowRows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  })) << row << " in the result window: " << ::testing::PrintToString(WindowRows());

  const uint32_t inactive = HRuler::InactiveColour();
  EXPECT_NE(inactive, HRuler::ActiveColour());
  EXPECT_EQ(layer->GetFinishedRulers().front()->GetMarkColor(), inactive);
  HFrameDevice* frame = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(frame, nullptr);
  HMsgManager::Instance()->GetScreen()->Repaint();
  EXPECT_EQ(frame->GetPixel(start.x, start.y) & 0xFFFFFF, inactive) << "the start mark";
  // The dotted line need not end on a dot: the mark's arm, beside its centre.
  EXPECT_EQ(frame->GetPixel(end.x - 3, end.y) & 0xFFFFFF, inactive) << "the end mark";
  // The next distance waits for the user: the trackball's first move
  // starts it.
  ASSERT_TRUE(Eventually([&] { return Study()->GetController() && Study()->GetController()->HasPendingAutoStart(); }))
      << "the next distance waits";
  Trackball(1, 1);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetCaliper() != ruler; }))
      << "the trackball starts the next distance";

  EXPECT_EQ(barText(), "[Set] Start point") << "the next distance's first step";

  Key(SDLK_f, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_TRUE(layer->GetFinishedRulers().empty()) << "the marks leave the image that runs again";
  EXPECT_TRUE(Eventually([&] { return barText().find("[Set]") == std::string::npos; }))
      << "no caliper's prompt outlives the calipers: " << barText();
}

// The imaging proxy's notice that the image set is about to change: no
// calipers of the old images stay, and the distance being drawn starts again
// with a new ruler, which measures as before.
TEST_F(MeasureModeWithProbe, AnImageSetChangeClearsTheCalipersAndTheOpenDistanceStartsAgain) {
  // The cine is stepped to another frame below: it freezes with a few.
  ASSERT_TRUE(UntilLive());
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) >= 3; }));
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ResultWatcher watcher;
  const auto distance = [&] {
    Trackball(-5, -5);
    Set();
    Trackball(9, 6);
    Set();
  };
  distance();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  ASSERT_FALSE(watcher.rows.empty());
  HRulerController* open = nullptr;
  ASSERT_TRUE(Eventually([&] {
    open = Study()->GetController();
    return open && open->HasPendingAutoStart() && !open->IsComplete();
  })) << "the next distance waits for the user";
  Trackball(-3, -3);
  ASSERT_TRUE(Eventually([&] { return open->IsLive() && layer->GetCaliper(); })) << "the trackball starts it";
  Set();
  ASSERT_TRUE(layer->GetCaliper()->IsStarted()) << "the second distance half drawn";

  HObject imaging;
  imaging.PublishMail(APP_IMG_ABOUT_TO_CHANGE, 0, 0);
  EXPECT_TRUE(layer->GetFinishedRulers().empty());
  ASSERT_NE(layer->GetCaliper(), nullptr) << "the open distance asked for new calipers";
  EXPECT_FALSE(layer->GetCaliper()->IsStarted()) << "they start from the first point";
  ASSERT_NE(layer->GetRuler(), nullptr);
  EXPECT_EQ(layer->GetRuler()->GetKey(), open->GetObjectId());
  EXPECT_EQ(Study()->GetController(), open);
  EXPECT_TRUE(open->IsLive());
  EXPECT_EQ(Manager()->CurrentStateIndex(), HMeasManager::STATE_CALIPER);

  watcher.rows.clear();
  distance();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1 && !watcher.rows.empty(); }));
  EXPECT_EQ(watcher.rows.back().label, "Dist");
  EXPECT_GT(watcher.rows.back().value, 0.0f);

  // Turned upside down (Ctrl+'), the frozen picture is no longer the one
  // the distance lies on: it goes, and the open distance measures on the
  // turned picture; turned back, that one goes too.
  for (const bool flipped : {true, false}) {
    SCOPED_TRACE(flipped ? "turned over" : "turned back");
    ASSERT_EQ(layer->GetFinishedRulers().size(), 1u);
    Key(SDLK_QUOTE, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([&] { return HBImageRulerView().IsImageFlipped() == flipped; }));
    EXPECT_TRUE(Eventually([&] { return layer->GetFinishedRulers().empty(); }));
    if (!flipped) break;
    watcher.rows.clear();
    distance();
    ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1 && !watcher.rows.empty(); }));
    EXPECT_EQ(watcher.rows.back().label, "Dist");
  }

  // Reviewed on another frame, the frozen picture is no longer the one the
  // distance lies on: measuring ended, the calipers stay until the cine
  // steps back.
  distance();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Manager()->CurrentStateIndex() == HMeasManager::STATE_OFF; }));
  Pump();
  EXPECT_EQ(layer->GetFinishedRulers().size(), 1u) << "measuring ended, the distance stays on the picture";
  // Measuring opened the side menu, which held the pointer and the knob:
  // ended, it closes as it was, and the frozen cine has both back.
  const auto holder = [](int32_t manager) {
    const auto* resources = dynamic_cast<HResManager*>(FindObjectById(manager));
    const ResUserInfo* claim = resources ? resources->GetHolder() : nullptr;
    return claim && claim->applicant && claim->applicant->GetOwner() ? claim->applicant->GetOwner()->GetObjectId() : 0;
  };
  auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(kMenuManagerId));
  ASSERT_NE(menus, nullptr);
  EXPECT_FALSE(menus->IsMenuShown()) << "the side menu closes as measuring found it";
  EXPECT_EQ(holder(MOUSE_MANAGER_ID), HCinePlayerCtrl::kObjectId) << "the trackball reviews the cine again";
  EXPECT_EQ(holder(KNOB_MANAGER_ID), HCinePlayerCtrl::kObjectId) << "so does the knob";
  auto* picture = dynamic_cast<HImg*>(FindObjectById(layer->GetView(0)->GetAreaId()));
  ASSERT_NE(picture, nullptr);
  auto* player = dynamic_cast<HCinePlayer*>(picture->GetCinePlayer());
  ASSERT_NE(player, nullptr);
  int32_t frame = player->GetCurrent();
  Knob(-1);
  ASSERT_TRUE(Eventually([&] { return player->GetCurrent() != frame; })) << "the knob steps the cine back";
  EXPECT_TRUE(Eventually([&] { return layer->GetFinishedRulers().empty(); })) << "the cine stepped to another frame";
  EXPECT_EQ(player->GetShown(), player->GetCurrent()) << "the picture shows the frame stepped to";
  // The trackball steps it on.
  frame = player->GetCurrent();
  Trackball(8, 0, 1);  // one frame on
  ASSERT_TRUE(Eventually([&] { return player->GetCurrent() != frame; })) << "the trackball steps the cine";
  EXPECT_EQ(player->GetShown(), player->GetCurrent());

  // The dual layout's two frozen halves show one geometry: the calipers
  // measure them as one picture, and a distance runs from the left half
  // into the right one by the pictures' pixel spacing.
  Key(SDLK_f, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_NE(context, nullptr);
  // The dual key twice: the second half is scanned too.
  Key(SDLK_d, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return context->GetCurrentModeId() == 0x1211; }))
      << std::hex << context->GetCurrentModeId();
  Key(SDLK_d, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return context->GetCurrentModeId() == 0x1212; }))
      << std::hex << context->GetCurrentModeId();
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D, 1) > 0; }));
  Key(SDLK_f, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually(Frozen));
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetJointView(); }))
      << "a view over each half and the joint view over both";
  HMeasView* halves[2] = {layer->GetView(0), layer->GetView(1)};
  ASSERT_TRUE(halves[0] && halves[1]);
  HMeasView* left = halves[0]->GetViewRect().left < halves[1]->GetViewRect().left ? halves[0] : halves[1];
  HMeasView* right = left == halves[0] ? halves[1] : halves[0];
  const HRect joint = layer->GetJointView()->GetViewRect();
  EXPECT_EQ(joint.left, left->GetViewRect().left);
  EXPECT_EQ(joint.right, right->GetViewRect().right);
  HRuler* across = layer->GetCaliper();
  EXPECT_EQ(across->GetParent(), layer->GetJointView());
  EXPECT_EQ(across->GetRegion().right, joint.right) << "its cursor may go into either half";
  const float spacing = across->GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  const int32_t boundary = right->GetViewRect().left;
  const auto moveTo = [&](bool toLeft) {
    for (int32_t i = 0; i < 60; ++i) {
      const int32_t x = across->GetCursor().x;
      if (toLeft ? x < boundary - 40 : x > boundary + 40) return true;
      Trackball(toLeft ? -10 : 10, 0);
    }
    return false;
  };
  watcher.rows.clear();
  ASSERT_TRUE(moveTo(true));
  const HPoint start = across->GetCursor();
  Set();
  ASSERT_TRUE(moveTo(false));
  const HPoint end = across->GetCursor();
  Set();
  ASSERT_TRUE(Eventually([&] { return across->IsFinished() && !watcher.rows.empty(); }));
  EXPECT_EQ(across->GetParent(), layer->GetJointView()) << "it lies in neither half alone";
  EXPECT_EQ(watcher.rows.back().label, "Dist");
  EXPECT_NEAR(watcher.rows.back().value, std::hypot(double(end.x - start.x), double(end.y - start.y)) * spacing / 10.0,
              1e-3);
  HMeasRulerRecord record;
  record.key = across->GetKey();
  ASSERT_TRUE(layer->DescribeRuler(&record));
  EXPECT_EQ(record.areaId, -1) << "the joint picture's";
  EXPECT_EQ(std::vector<int32_t>({record.points[0], record.points[2]}), std::vector<int32_t>({start.x, end.x}));
}

// What the application side hears from the imaging proxy (object 4230).
class AppHeard : public HObject {
 public:
  AppHeard() {
    for (int32_t mail : {APP_IMG_SET_CHANGED, APP_IMG_FROZEN_IMAGES, APP_IMG_MODE_CHANGED, APP_IMG_LIVE_AGAIN})
      SubscribeMail(mail, HImgProxyForApp::kObjectId);
  }
  ~AppHeard() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override { heard.push_back(r.mailId); }
  std::vector<int32_t> heard;
};

// The line-start questions (packed and plain points) against the scan
// model of the converter's Python reference, for the frozen B picture of
// the simulated probe: points inside the scan, above it and beside it.
// Ctrl+F is announced to the application once.
TEST_F(MeasureModeWithProbe, TheImagingProxyShowsTheFrozenPictureAndItsLineStartsAsThePythonModelDoes) {
  AppHeard app;
  ASSERT_TRUE(FreezeByKey());
  Pump();
  EXPECT_EQ(std::count(app.heard.begin(), app.heard.end(), APP_IMG_FROZEN_IMAGES), 1)
      << "one freeze, one announcement: " << ::testing::PrintToString(app.heard);
  auto* modes = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_NE(modes, nullptr);
  HModeImage* b = modes->GetRes()->GetBImg(0);
  const auto* set = reinterpret_cast<const HAppImgSet*>(app.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->count, 1) << "the frozen B picture";
  EXPECT_EQ(set->items[0]->imageId, b->GetObjectId());
  const auto* image = dynamic_cast<const HBCImg*>(b->GetImage());
  ASSERT_NE(image, nullptr);
  HScanGeometry g;
  FillScanGeometry(image->GetQueryProxy(), &g);
  ASSERT_GT(g.AreaWidth, 0);
  EXPECT_EQ(set->items[0]->left, g.AreaLeft) << "the record's area is the picture's";
  EXPECT_EQ(set->items[0]->top, g.AreaTop);
  EXPECT_EQ(set->items[0]->width, g.AreaWidth);
  EXPECT_EQ(set->items[0]->height, g.AreaHeight);
  EXPECT_NEAR(static_cast<const HAppBImgRec*>(set->items[0])->pixelScale * 10.0f, image->GetQueryProxy()->GetPixelScale(), 1e-6f);
  char fields[1024];
  std::snprintf(fields, sizeof fields,
                "%.17e %.17e %d %.17e %.17e %d %d %d %d %.17e %d %d %d %d %d %.17e %.17e %.17e %.17e %.17e %.17e "
                "%d %d %.17e %.17e %d %d %d",
                g.LinearWidth, g.SectorAngle, g.ProbeType, g.RadiusOffset, g.ArcHeight, g.AreaLeft, g.AreaTop,
                g.AreaHeight, g.AreaWidth, g.Zoom, g.PanX, g.PanY, g.FlipX, g.FlipY, g.RotationDeg,
                g.PixelsPerSample, g.ImageScale, g.WidthExpansion, g.StartDepth, g.TrapeziumAngle, g.SampleSpacing,
                g.LineCount, g.SteerDeg, g.LineFirst, g.LineLast, g.SampleFirst, g.SampleLast, g.Trapezium);
  const int32_t cx = g.AreaLeft + g.AreaWidth / 2, cy = g.AreaTop + g.AreaHeight / 2;
  const std::vector<HPoint> points = {{cx, cy},
                                      {cx - g.AreaWidth / 5, cy + g.AreaHeight / 4},
                                      {cx + g.AreaWidth / 4, cy - g.AreaHeight / 5},
                                      {cx + 7, g.AreaTop + g.AreaHeight - 3},
                                      {g.AreaLeft - 40, cy},
                                      {cx, g.AreaTop - 30}};
  std::vector<std::string> args = {Python3(),
                                   std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/line_start_reference.py",
                                   fields};
  for (const HPoint& p : points) {
    args.push_back(std::to_string(p.x));
    args.push_back(std::to_string(p.y));
  }
  const ProgramResult model = RunProgram(args);
  ASSERT_EQ(model.status, 0) << model.out;
  std::istringstream rows(model.out);
  int32_t inside = 0;
  for (const HPoint& p : points) {
    SCOPED_TRACE(testing::Message() << "point (" << p.x << ", " << p.y << ")");
    int32_t wantX = 0, wantY = 0, wantInside = 0;
    ASSERT_TRUE(rows >> wantX >> wantY >> wantInside) << model.out;
    inside += wantInside;
    HPoint plain = p;
    EXPECT_EQ(app.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_LINE_START, static_cast<uint16_t>(b->GetObjectId()),
                   reinterpret_cast<intptr_t>(&plain)),
              wantInside);
    EXPECT_EQ(plain.x, wantX);
    EXPECT_EQ(plain.y, wantY);
    uint32_t packed = static_cast<uint16_t>(p.x) | static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16;
    EXPECT_EQ(app.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_LINE_START_PACKED,
                   static_cast<uint16_t>(b->GetObjectId()), reinterpret_cast<intptr_t>(&packed)),
              0);
    EXPECT_EQ(static_cast<int16_t>(packed & 0xFFFF), plain.x);
    EXPECT_EQ(static_cast<int16_t>(packed >> 16), plain.y);
  }
  EXPECT_EQ(inside, 4) << "the model puts the first four points inside";
  HPoint untouched(cx, cy);
  EXPECT_EQ(app.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_LINE_START, 1234, reinterpret_cast<intptr_t>(&untouched)),
            -1)
      << "an image the mode does not show";
  EXPECT_EQ(untouched, HPoint(cx, cy));
  EXPECT_EQ(app.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_LINE_START_PACKED, static_cast<uint16_t>(b->GetObjectId()), 0),
            -1);
}


// While measuring, Clear (Ctrl+;) takes back the newest measurement: its
// calipers leave the image, its row the result window and its value the
// exam. Clear All first takes the distance being drawn, which starts again,
// and then every measurement left; with nothing left the keys pass on.
TEST_F(MeasureModeWithProbe, ClearTakesBackTheNewestMeasurementAndClearAllTheRest) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  struct Placed {
    HPoint start, end;
  };
  // A distance from the cursor moved by (dx, dy), 8 pixels long to the right.
  const auto place = [&](int32_t dx, int32_t dy) {
    Placed p{};
    const size_t before = layer->GetFinishedRulers().size();
    // The first distance starts with its item, a later one on the move.
    Trackball(dx, dy, 1);
    HRuler* ruler = nullptr;
    if (!Eventually([&] { return (ruler = layer->GetCaliper()) != nullptr; })) return p;
    p.start = ruler->GetCursor();
    Set();
    Trackball(8, 0, 1);
    p.end = ruler->GetCursor();
    Set();
    EXPECT_TRUE(Eventually([&] {
      return layer->GetFinishedRulers().size() == before + 1 && Study()->GetController() &&
             Study()->GetController()->HasPendingAutoStart();
    })) << "finished, and the next distance waits for the user";
    return p;
  };
  const Placed first = place(-40, -30);
  const Placed second = place(40, 30);
  ASSERT_EQ(layer->GetFinishedRulers().size(), 2u);
  ASSERT_TRUE(Eventually([&] { return WindowRows().size() == 2; })) << ::testing::PrintToString(WindowRows());
  const std::string firstRow = WindowRows(layer->GetFinishedRulers().front()->GetGroup()).at(0);
  const auto distanceRows = [&](const char* copy) {
    return StoredRows(copy, "SELECT COUNT(*) FROM TempHistTable WHERE DataId = 100005;");
  };
  ProgramResult stored = distanceRows("before-clear.db");
  ASSERT_EQ(stored.status, 0) << stored.out;
  ASSERT_NE(stored.out, "0\n") << "the distance is in the exam";

  const uint32_t inactive = HRuler::InactiveColour();
  HFrameDevice* frame = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(frame, nullptr);
  // A labelled caliper's mark is the open plus: its lower arm, off the line.
  const auto markAt = [&](HPoint p) {
    HMsgManager::Instance()->GetScreen()->Repaint();
    return (frame->GetPixel(p.x, p.y + 3) & 0xFFFFFF) == inactive;
  };
  ASSERT_TRUE(markAt(second.end) && markAt(first.end));

  Key(SDLK_SEMICOLON, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; })) << "Clear takes the newest";
  EXPECT_FALSE(markAt(second.end)) << "its marks leave the image";
  EXPECT_TRUE(markAt(first.end)) << "the older one stays";
  EXPECT_TRUE(Eventually([&] { return WindowRows() == std::vector<std::string>{firstRow}; }))
      << ::testing::PrintToString(WindowRows());
  // The item keeps both distances as repetitions beside their average: the
  // newest taken back, the older one stays with its average.
  EXPECT_EQ(stored.out, "3\n");
  stored = distanceRows("after-clear.db");
  EXPECT_EQ(stored.out, "2\n");
  EXPECT_TRUE(Study()->GetController() && Study()->GetController()->HasPendingAutoStart())
      << "measuring goes on: the next distance waits for the user";
  EXPECT_EQ(Manager()->CurrentStateIndex(), HMeasManager::STATE_CALIPER);

  // A distance being drawn: Clear All takes it alone and it starts again.
  // Its first point comes with the move that starts it: the move's start,
  // arriving after the key's, leaves the ruler and its point as they are.
  const auto waiting = [] { return Study()->GetController() && Study()->GetController()->HasPendingAutoStart(); };
  MoveAndSet(10, 10);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetCaliper()->IsStarted(); }));
  PostUiInput(45129, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return UiInputCount(1) == 0; }));
  EXPECT_TRUE(Eventually(waiting)) << "the distance starts again and waits for the user";
  EXPECT_EQ(layer->GetFinishedRulers().size(), 1u);

  PostUiInput(45129, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().empty(); })) << "then every measurement";
  EXPECT_TRUE(Eventually([&] { return WindowRows().empty(); })) << ::testing::PrintToString(WindowRows());
  EXPECT_FALSE(markAt(first.end));
  EXPECT_TRUE(waiting()) << "the next distance still waits";
  stored = distanceRows("after-clear-all.db");
  EXPECT_EQ(stored.out, "0\n") << "the exam keeps none of the distances taken back";

  // Nothing left: the keys change nothing here and measuring goes on.
  Key(SDLK_SEMICOLON, kMeasKeyCtrl);
  PostUiInput(45129, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return UiInputCount(1) == 0; }));
  EXPECT_EQ(Manager()->CurrentStateIndex(), HMeasManager::STATE_CALIPER);
  EXPECT_TRUE(waiting());
}

// The Area item measures with its tool, the ellipse: the fixed axis's two
// points and a narrower width confirmed give area pi/4 * d1 * d2 and
// circumference pi * sqrt((d1^2 + d2^2) / 2) by the image's pixel spacing, as
// Python gives them, and both are in the exam's database.
TEST_F(MeasureModeWithProbe, TheAreaItemPlacesAnEllipseWhoseAreaAndCircumferenceAreStored) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kAreaOperation, 5)) << "the Area's chosen tool: " << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerEllipse");
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point of fixed axis");
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);

  ResultWatcher watcher;
  Trackball(-10, 0);
  const HPoint start = ruler->GetCursor();
  Set();
  Trackball(12, 3);
  const HPoint end = ruler->GetCursor();
  Set();
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Confirm;[Update] Switch") << "the machine's prompt for the state";
  Trackball(0, 2);  // down narrows the width
  const auto* drawer = static_cast<const HEllipseDrawer*>(ruler->GetDrawer());
  const float d1 = drawer->Ellipse().Axis1().Length(), d2 = drawer->Ellipse().Axis2().Length();
  ASSERT_GT(d2, 0.0f);
  ASSERT_LT(d2, d1) << "the width narrowed";
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  ASSERT_FALSE(watcher.rows.empty());
  float areaValue = NAN, circValue = NAN;
  int32_t areaUnit = 0, circUnit = 0;
  for (const auto& row : watcher.rows) {
    if (row.label == "Area") areaValue = row.value, areaUnit = row.unit;
    if (row.label == "Circ") circValue = row.value, circUnit = row.unit;
  }
  EXPECT_EQ(areaUnit, 2002) << "square centimetres";
  EXPECT_EQ(circUnit, 3001) << "centimetres";

  char program[512];
  std::snprintf(program, sizeof program,
                "import numpy,math;%ss=%.9g;d1=float(numpy.hypot(%d,%d))*s;d2=%.9g*s;"
                "print(repr(d1/s), repr(math.pi/4*d1*d2/u[%d]), repr(math.pi*math.sqrt((d1*d1+d2*d2)/2)/u[%d]))",
                kPythonUnits, static_cast<double>(spacing), end.x - start.x, end.y - start.y, static_cast<double>(d2),
                areaUnit, circUnit);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  float axisPx = 0, wantArea = 0, wantCirc = 0;
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%f %f %f", &axisPx, &wantArea, &wantCirc), 3) << python.out;
  EXPECT_NEAR(d1, axisPx, 1e-3f) << "the fixed axis runs between the two set points";
  EXPECT_NEAR(areaValue, wantArea, 1e-3f * wantArea) << python.out;
  EXPECT_NEAR(circValue, wantCirc, 1e-4f * wantCirc) << python.out;

  ExpectStoredValues("area-copy.db", {{kCircItem, circValue}, {kAreaItem, areaValue}}, 3);
}

// Trace Len draws an outline with the trackball, point by point, that
// closes when it comes back to its start: its length is the sum of its sides, as Python
// adds them, and is in the exam's database; the area it encloses is what
// skimage's polygon fill counts, up to a part of the border.
TEST_F(MeasureModeWithProbe, TraceLenDrawsAClosedOutlineWhoseLengthIsStored) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kTraceOperation, 6));
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerTrace");
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  ResultWatcher watcher;
  Set();
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Finish;[Knob] Cancel or redraw");
  const PolygonReference python = CloseASquareTrace(*layer, *ruler, true);
  ASSERT_TRUE(python.ok) << python.out;
  const int32_t pixels = python.pixels, perimeter = python.perimeter;
  ASSERT_GT(perimeter, 20) << python.out;
  ASSERT_FALSE(watcher.rows.empty());
  EXPECT_EQ(watcher.rows.back().label, "TLength");
  const int32_t unit = watcher.rows.back().unit;
  EXPECT_EQ(unit, 3001) << "centimetres";
  char program[160];
  std::snprintf(program, sizeof program, "%sprint(repr(%d*%.9g/u[%d]))", kPythonUnits, perimeter,
                static_cast<double>(spacing), unit);
  const ProgramResult inUnit = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(inUnit.status, 0) << inUnit.out;
  const float length = std::stof(inUnit.out);
  EXPECT_NEAR(watcher.rows.back().value, length, 1e-6f * length) << inUnit.out;
  // A length's trace reports its length alone; the outline it closed
  // encloses what skimage fills.
  std::vector<HRulerValue> values;
  ruler->FillResults(values);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].meaning, 15);
  HErose outline = static_cast<const HDrawerTrace*>(ruler->GetDrawer())->Trace();
  EXPECT_NEAR(static_cast<float>(outline.Area()), static_cast<float>(pixels), 0.3f * static_cast<float>(perimeter) + 2.0f)
      << python.out;

  ExpectStoredValue("trace-copy.db", kTraceLengthItem, length, 4);
}

// While an outline is drawn the panel's knob is the trace's: turned back it
// takes the last points and erases just their segments, turned forward it
// draws them again; the length is the outline's as it stands.
TEST_F(MeasureModeWithProbe, TheKnobTakesBackTheTracesLastPointsAndDrawsThemAgain) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kTraceOperation, 6));
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerTrace");
  const auto* trace = static_cast<const HDrawerTrace*>(ruler->GetDrawer());
  Set();
  Trackball(8, 0);
  ASSERT_EQ(trace->Trace().Count(), 5) << "four steps to the right";
  const std::vector<HPoint> points(trace->Trace().Points(), trace->Trace().Points() + 5);
  const size_t pixels = trace->ShapePoints(0).size();
  Knob(-2);
  EXPECT_EQ(trace->Trace().Count(), 3) << "the knob reaches the trace";
  EXPECT_EQ(trace->Trace().GetLastPoint(), points[2]);
  const size_t erased = static_cast<size_t>(points[4].x - points[2].x);
  EXPECT_EQ(trace->ShapePoints(0).size(), pixels - erased) << "the two last segments' pixels are erased";
  Knob(1);
  EXPECT_EQ(trace->Trace().GetLastPoint(), points[3]) << "drawn again";
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  std::vector<HRulerValue> values;
  ruler->FillResults(values);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_FLOAT_EQ(values[0].value, static_cast<float>(points[3].x - points[0].x) * HBImageRulerView().GetMmPerPixel())
      << "as long as the outline that stands";
}

// The Area's row offers its tools; choosing the trace measures the area by
// a hand-drawn outline: the area of the closed outline is what skimage's
// polygon fill counts (up to a part of the border) and is in the exam; the
// row keeps the trace for the next Area.
TEST_F(MeasureModeWithProbe, TheAreaItemMeasuresByTraceWhenTheTraceIsChosen) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  const int32_t ellipse = SlotFor(MEAS_MAIL_ITEM_CHOICE, kAreaOperation, 5);
  const int32_t trace = SlotFor(MEAS_MAIL_ITEM_CHOICE, kAreaOperation, 6);
  ASSERT_GE(ellipse, 0) << "the Area offers the ellipse";
  ASSERT_GE(trace, 0) << "and the trace";
  PostUiInput(trace, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetCurrentItem() == kAreaOperation; }));
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 6; }))
      << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerTrace");
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  ResultWatcher watcher;
  Set();
  const PolygonReference python = CloseASquareTrace(*layer, *ruler);
  ASSERT_TRUE(python.ok) << python.out;
  float area = NAN;
  int32_t unit = 0;
  for (const auto& row : watcher.rows)
    if (row.label == "Area") area = row.value, unit = row.unit;
  ASSERT_EQ(unit, 2002) << "square centimetres";
  const float pixels = area * 100.0f / (spacing * spacing);
  EXPECT_NEAR(pixels, static_cast<float>(python.pixels), 0.3f * static_cast<float>(python.perimeter) + 2.0f)
      << python.out;
  ExpectStoredValue("area-trace-copy.db", kAreaItem, area, 5);

  // The row itself now measures with the trace.
  ASSERT_TRUE(Eventually([&] { return SlotFor(MEAS_MAIL_SELECT_ITEM, kAreaOperation, 6) >= 0; }))
      << "the Area's row keeps the trace";
  PostUiInput(SlotFor(MEAS_MAIL_SELECT_ITEM, kAreaOperation, 6), UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] {
    return layer->GetCaliper() && layer->GetCaliper() != ruler && layer->GetLastRequestedMethod() == 6;
  }));
  EXPECT_STREQ(layer->GetCaliper()->GetClassName(), "HRulerTrace");
}

// The study keeps the Area's tool: after the measurement tree is built anew
// (its studies and their menus with it) and Ctrl+C starts the calipers
// again, the Area row still measures with the trace chosen before; a preset
// load forgets the choice.
TEST_F(MeasureModeWithProbe, TheStudyKeepsTheAreasToolWhenItsMenuIsBuiltAgain) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  PostUiInput(SlotFor(MEAS_MAIL_ITEM_CHOICE, kAreaOperation, 6), UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 6; }));
  HObject sender;
  sender.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_REBUILD, 0, 0);
  ASSERT_EQ(Manager()->CurrentStateIndex(), HMeasManager::STATE_OFF);
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetController() && layer->GetCaliper(); }));
  ASSERT_NE(layer->GetLastRequestedMethod(), 6) << "the calipers start with the Distance";
  ASSERT_TRUE(Choose(*layer, kAreaOperation, 6)) << layer->GetLastRequestedMethod();
  EXPECT_STREQ(layer->GetCaliper()->GetClassName(), "HRulerTrace");

  sender.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_PRESETS_CHANGED, 0, 0);
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && Study()->GetController() && layer->GetCaliper(); }));
  ASSERT_TRUE(Choose(*layer, kAreaOperation, 5)) << "the preset's own tool again: " << layer->GetLastRequestedMethod();
}

// The Angle item draws two lines with the trackball, one after the other:
// the angle between them in whole degrees and both lengths, as Python gets
// them from the points placed, are shown and in the exam's database.
TEST_F(MeasureModeWithProbe, TheAngleItemDrawsTwoLinesAndStoresTheAngleBetweenThem) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kAngleOperation, 2)) << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerBiLine");
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  ResultWatcher watcher;
  HPoint placed[4];
  const int32_t moves[4][2] = {{-8, -4}, {12, 0}, {-9, 2}, {2, 8}};
  for (int i = 0; i < 4; ++i) {
    Trackball(moves[i][0], moves[i][1]);
    placed[i] = ruler->GetCursor();
    Set();
    if (i == 1) {
      EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point") << "the second line starts";
    }
  }
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  auto* biLine = static_cast<HRulerBiLine*>(ruler);
  EXPECT_EQ(static_cast<HTwoAnchorDrawer*>(biLine->Drawer(0))->Line(), HLine(placed[0], placed[1]));
  EXPECT_EQ(static_cast<HTwoAnchorDrawer*>(biLine->Drawer(1))->Line(), HLine(placed[2], placed[3]));

  std::map<std::string, ResultWatcher::Row> last;
  for (const auto& row : watcher.rows) last[row.label] = row;
  ASSERT_EQ(last.count("Angle"), 1u) << watcher.rows.size();
  ASSERT_EQ(last.count("Dist1"), 1u);
  ASSERT_EQ(last.count("Dist2"), 1u);
  EXPECT_EQ(last["Angle"].unit, 12000) << "degrees";
  const int32_t unit = last["Dist1"].unit;
  EXPECT_EQ(unit, 3001) << "centimetres";
  char program[512];
  std::snprintf(program, sizeof program,
                "import math;%sa=(%d,%d);b=(%d,%d);s=%.9g;"
                "c=(a[0]*b[0]+a[1]*b[1])/(math.hypot(*a)*math.hypot(*b));"
                "print(int(math.degrees(math.acos(max(-1,min(1,c))))+0.5), repr(math.hypot(*a)*s/u[%d]),"
                " repr(math.hypot(*b)*s/u[%d]))",
                kPythonUnits, placed[1].x - placed[0].x, placed[1].y - placed[0].y, placed[3].x - placed[2].x,
                placed[3].y - placed[2].y, static_cast<double>(spacing), unit, unit);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  int angle = -1;
  float d1 = 0, d2 = 0;
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%d %f %f", &angle, &d1, &d2), 3) << python.out;
  ASSERT_GT(angle, 5) << "the lines are not parallel: " << python.out;
  EXPECT_EQ(last["Angle"].value, static_cast<float>(angle)) << python.out;
  EXPECT_NEAR(last["Dist1"].value, d1, 1e-5f * d1) << python.out;
  EXPECT_NEAR(last["Dist2"].value, d2, 1e-5f * d2) << python.out;
  const std::string shown = "Angle=" + std::to_string(angle);
  EXPECT_TRUE(Eventually([&] {
    for (const std::string& row : WindowRows())
      if (row.rfind(shown, 0) == 0 &&
          (row.size() == shown.size() || !std::isdigit(static_cast<unsigned char>(row[shown.size()]))))
        return true;
    return false;
  })) << shown << " in the result window: " << ::testing::PrintToString(WindowRows());

  ExpectStoredValues("angle-copy.db", {{kAngleDist1Item, d1}, {kAngleDist2Item, d2}, {kAngleItem, angle}}, 4);
}

// The Cross item: the first line with two [Set]s, the second line's start
// with the third, the trackball slides its end and the fourth [Set] ends it.
// Python works out both lengths from the points placed and finds the lines
// perpendicular; the window shows them and sqlite3 reads them from the exam.
TEST_F(MeasureModeWithProbe, TheCrossItemMeasuresTwoPerpendicularDistances) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kCrossOperation, 15)) << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerCrossDist");
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point of the first line");
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  ResultWatcher watcher;
  Trackball(-8, -4);
  const HPoint a = ruler->GetCursor();
  Set();
  Trackball(12, 2);
  const HPoint b = ruler->GetCursor();
  Set();
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point of the second line;[Update] Switch");
  Trackball(2, 5);
  const HPoint s = ruler->GetCursor();
  Set();
  Trackball(0, 3);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  const auto* cross = static_cast<const HCrossDrawer*>(ruler->GetDrawer());
  EXPECT_EQ(*cross->GetLine(0), HLine(a, b));
  EXPECT_EQ(cross->GetLine(1)->Start(), s) << "the second line starts where it was set";
  const HPoint e = cross->GetLine(1)->End();

  std::map<std::string, ResultWatcher::Row> last;
  for (const auto& row : watcher.rows) last[row.label] = row;
  ASSERT_EQ(last.count("Dist1"), 1u) << watcher.rows.size();
  ASSERT_EQ(last.count("Dist2"), 1u);
  const int32_t unit = last["Dist1"].unit;
  EXPECT_EQ(unit, 3001) << "centimetres";
  char program[512];
  std::snprintf(program, sizeof program,
                "import math;%sp=(%d,%d);q=(%d,%d);s=%.9g;"
                "c=abs(p[0]*q[0]+p[1]*q[1])/(math.hypot(*p)*math.hypot(*q));"
                "d1=math.hypot(*p)*s/u[%d];d2=math.hypot(*q)*s/u[%d];"
                "print(repr(d1), repr(d2), repr(c), '%%.2f' %% d1, '%%.2f' %% d2)",
                kPythonUnits, b.x - a.x, b.y - a.y, e.x - s.x, e.y - s.y, static_cast<double>(spacing), unit, unit);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  float d1 = 0, d2 = 0, cosine = 1;
  char shown1[32] = {}, shown2[32] = {};
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%f %f %f %31s %31s", &d1, &d2, &cosine, shown1, shown2), 5)
      << python.out;
  EXPECT_LT(cosine, 0.04f) << "the lines are perpendicular: " << python.out;
  ASSERT_GT(d2, 0.0f);
  EXPECT_NEAR(last["Dist1"].value, d1, 1e-5f * d1) << python.out;
  EXPECT_NEAR(last["Dist2"].value, d2, 1e-5f * d2) << python.out;
  for (const std::string& want : {"Dist1=" + std::string(shown1) + " cm", "Dist2=" + std::string(shown2) + " cm"})
    EXPECT_TRUE(Eventually([&] {
      const std::vector<std::string> rows = WindowRows();
      return std::find(rows.begin(), rows.end(), want) != rows.end();
    })) << want << " in the result window: " << ::testing::PrintToString(WindowRows());

  ExpectStoredValues("cross-copy.db", {{kCrossDist1Item, d1}, {kCrossDist2Item, d2}}, 4);
}

// The Parallel item: the knob turns the lines, the first [Set] fixes the
// first line, and each further [Set] a line on the axis across them at the
// trackball's distance from the first; the fifth line ends it. Python takes
// the gaps between neighbouring lines from the points placed and finds them
// on one straight axis; the window shows the four gaps and sqlite3 reads
// them from the exam.
TEST_F(MeasureModeWithProbe, TheParallelItemMeasuresTheGapsBetweenFiveLines) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kParallelOperation, 12)) << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerParallel");
  EXPECT_EQ(ruler->GetHelpText(), "[Set] First point");
  const auto* drawer = static_cast<const HParallelDrawer*>(ruler->GetDrawer());
  ASSERT_EQ(drawer->GetMaximum(), 5) << "Dist1 to Dist4 ask for five lines";
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  ResultWatcher watcher;
  Knob(20);
  EXPECT_EQ(drawer->GetDirection(), 20);
  Trackball(-4, -10);
  Set();
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Next point;[Update] Switch");
  for (const int32_t down : {5, 4, 6, 3}) {
    Trackball(0, down);
    Set();
  }
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  const std::vector<HPoint>& p = drawer->GetPoints();
  ASSERT_EQ(p.size(), 5u);
  for (const HPoint& q : p) EXPECT_TRUE(ruler->IsInsideImage(q.x, q.y));

  std::map<std::string, ResultWatcher::Row> last;
  for (const auto& row : watcher.rows) last[row.label] = row;
  const int32_t unit = last["Dist1"].unit;
  EXPECT_EQ(unit, 3001) << "centimetres";
  std::string points;
  for (const HPoint& q : p) points += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + "),";
  char program[1024];
  std::snprintf(program, sizeof program,
                "import math;%sp=[%s];s=%.9g;d=[math.hypot(q[0]-p[0][0],q[1]-p[0][1]) for q in p];"
                "g=[abs(d[i]-d[i-1])*s/u[%d] for i in range(1,5)];"
                "a=math.atan2(p[4][1]-p[0][1],p[4][0]-p[0][0]);"
                "off=max(abs((q[0]-p[0][0])*math.sin(a)-(q[1]-p[0][1])*math.cos(a)) for q in p);"
                "print(*[repr(x) for x in g], *['%%.2f' %% x for x in g], repr(off), repr(math.degrees(a)))",
                kPythonUnits, points.c_str(), static_cast<double>(spacing), unit);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  float gaps[4] = {}, off = 99, angle = 0;
  char shown[4][32] = {};
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%f %f %f %f %31s %31s %31s %31s %f %f", &gaps[0], &gaps[1], &gaps[2],
                        &gaps[3], shown[0], shown[1], shown[2], shown[3], &off, &angle),
            10)
      << python.out;
  EXPECT_LT(off, 1.0f) << "the points lie on one axis: " << python.out;
  EXPECT_NEAR(angle, 110.0f, 3.0f) << "across the lines turned 20 degrees: " << python.out;
  std::vector<std::pair<int32_t, float>> stored;
  for (int32_t i = 0; i < 4; ++i) {
    const std::string label = "Dist" + std::to_string(i + 1);
    ASSERT_EQ(last.count(label), 1u) << label;
    ASSERT_GT(gaps[i], 0.0f) << python.out;
    EXPECT_NEAR(last[label].value, gaps[i], 1e-4f * gaps[i]) << label << " " << python.out;
    const std::string want = label + "=" + shown[i] + " cm";
    EXPECT_TRUE(Eventually([&] {
      const std::vector<std::string> rows = WindowRows();
      return std::find(rows.begin(), rows.end(), want) != rows.end();
    })) << want << " in the result window: " << ::testing::PrintToString(WindowRows());
    stored.emplace_back(kParallelItems[i], gaps[i]);
  }
  ExpectStoredValues("parallel-copy.db", stored, 4);
  EXPECT_EQ(ruler->GetMarkColor(), HRuler::InactiveColour()) << "the finished lines";
}

// Parallel lines touched where the finger lands, off their axis: the
// still's thumbnail draws them again in the order and on the axis they were
// saved with.
TEST_F(MeasureModeWithProbe, ParallelLinesTouchedOffTheirAxisComeBackFromTheThumbnailAsSaved) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kParallelOperation, 12)) << layer->GetLastRequestedMethod();
  const HRect image = HBImageRulerView().GetImageRegion();
  const int32_t x = image.left + image.Width() / 3, y = image.top + image.Height() / 3;
  uint32_t touchMs = 1000;
  for (HPoint d : {HPoint(0, 0), HPoint(60, 0), HPoint(60, 60), HPoint(0, 60), HPoint(30, 30)}) {
    const int32_t px = x + d.x, py = y + d.y;
    touchMs += 200;
    WindowInputCapture().Touch(HInputCapture::TOUCH_DOWN, px, py, touchMs);
    Pump();
    touchMs += 50;
    WindowInputCapture().Touch(HInputCapture::TOUCH_UP, px, py, touchMs);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  auto lines = [](const HRuler& r) { return static_cast<const HRulerParallel&>(r).Parallel(); };
  ASSERT_STREQ(layer->GetFinishedRulers()[0]->GetClassName(), "HRulerParallel");
  const std::vector<HPoint> points = lines(*layer->GetFinishedRulers()[0])->GetPoints();
  const HLine axis = lines(*layer->GetFinishedRulers()[0])->GetAxis();
  // Kept as the finished drawing sorts them: by their distance in x from the
  // first, as the first two lie apart in x.
  ASSERT_EQ(points, (std::vector<HPoint>{HPoint(x, y), HPoint(x, y + 60), HPoint(x + 30, y + 30), HPoint(x + 60, y),
                                         HPoint(x + 60, y + 60)}));

  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  Key(SDLK_f, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_TRUE(layer->GetFinishedRulers().empty());
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ActivateStripThumbnail(*strip);
  Pump();
  ASSERT_EQ(layer->GetFinishedRulers().size(), 1u);
  ASSERT_STREQ(layer->GetFinishedRulers()[0]->GetClassName(), "HRulerParallel");
  EXPECT_EQ(lines(*layer->GetFinishedRulers()[0])->GetPoints(), points);
  EXPECT_EQ(lines(*layer->GetFinishedRulers()[0])->GetAxis(), axis);
}

// The Depth item: the cursor's depth below the skin line follows the
// trackball before any [Set] and one [Set] measures it. The value is what
// Python gets from the point placed, the skin-line point above it and the
// image's pixel spacing; the scan geometry puts the point at that depth and
// the skin-line point at none; sqlite3 reads it from the exam.
TEST_F(MeasureModeWithProbe, TheDepthItemMeasuresTheCursorsDepthBelowTheSkinLine) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kDepthOperation, 21)) << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerDepth");
  EXPECT_EQ(ruler->GetHelpText(), "Move cursor to decide the position to be measured");
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  ResultWatcher watcher;
  Trackball(5, 12);
  ASSERT_FALSE(ruler->IsStarted());
  const auto depthRow = [&] {
    float v = NAN;
    for (const auto& row : watcher.rows)
      if (row.label == "Depth") v = row.value;
    return v;
  };
  const float before = depthRow();
  EXPECT_TRUE(std::isfinite(before) && before > 0) << "shown before the first [Set]: " << watcher.rows.size();
  Trackball(-3, 6);
  const HPoint placed = ruler->GetCursor();
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  const auto* drawer = static_cast<const HDrawerDepth*>(ruler->GetDrawer());
  ASSERT_TRUE(drawer->IsPointOnImage());
  const HPoint origin = drawer->DepthLine().Start();
  EXPECT_EQ(drawer->DepthLine().End(), placed);

  int32_t unit = 0;
  for (const auto& row : watcher.rows)
    if (row.label == "Depth") unit = row.unit;
  EXPECT_EQ(unit, 3001) << "centimetres";
  char program[256];
  std::snprintf(program, sizeof program, "import math;%sprint(repr(math.hypot(%d,%d)*%.9g/u[%d]))", kPythonUnits,
                placed.x - origin.x, placed.y - origin.y, static_cast<double>(spacing), unit);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  const float want = std::stof(python.out);
  const float depth = depthRow();
  EXPECT_NEAR(depth, want, 1e-5f * want) << python.out;
  EXPECT_GT(depth, before) << "the cursor went deeper";

  // The scan's own geometry puts the placed point at the depth measured,
  // within a pixel.
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  HCoordiConvert* scan = view ? view->GetConverter(HBImageView::CONV_B) : nullptr;
  ASSERT_NE(scan, nullptr);
  double line = 0, sample = 0;
  scan->ScreenToScan(placed, &line, &sample);
  ASSERT_GE(sample, 0.0) << "on the scan";
  EXPECT_NEAR(scan->SampleToDepth(sample), depth * 10.0f, spacing + scan->GetGeometry()->SampleSpacing);
  // The beam a colour velocity is corrected against runs along the same
  // scan line, from its start to the point.
  HLine beam;
  ASSERT_TRUE(HBImageRulerView().GetBeamLine(placed, beam));
  EXPECT_EQ(beam.Start(), origin);
  EXPECT_EQ(beam.End(), placed);

  ExpectStoredValue("depth-copy.db", kDepthItem, want, 4);
}

// F10 keeps a still's calipers with it: a distance, an ellipse and a closed
// trace measured on the frozen image are in the file, as our reader outside
// the program reads them (the points and the values shown), and the strip's
// thumbnail opens the still with all three drawn finished where they were
// and the result window showing their values again.
// The cross ratio of areas, added to the General menu as the Measure
// preset adds an item: each area is a cross of two perpendicular lines
// placed with the trackball and [Set], its second line started off the
// middle of the first and lengthened; the exam keeps the areas of the
// ellipses on the crosses and their ratio, and the still F10 saves keeps the
// crosses.
// An operation added to the end of the General 2-D menu for the case's
// length, as the Measure preset adds one.
class GeneralMenuAddition {
 public:
  explicit GeneralMenuAddition(int32_t op) : m_op(op), m_study(HMeasDefManagerEx::Instance().FindStudyDef(112276)) {
    if (m_study) m_study->AddSubOp(op, -1, false);
  }
  ~GeneralMenuAddition() {
    if (m_study) m_study->RemoveSubOp(m_op);
  }
  bool Added() const { return m_study != nullptr; }

 private:
  int32_t m_op;
  HMeasStudyDefEx* m_study;
};

TEST_F(MeasureModeWithProbe, TheCrossAreaRatioMeasuresTheEllipsesOnTwoCrosses) {
  constexpr int32_t kCrossRatio = 100487;  // B.COPID.GEN.RatioAreaCross
  constexpr int32_t kArea1Item = 100332, kArea2Item = 100337, kRatioItem = 100362;
  const GeneralMenuAddition added(kCrossRatio);
  ASSERT_TRUE(added.Added());
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kCrossRatio, 16)) << ::testing::PrintToString(MenuRows());
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  // One cross: the first line from a to b, the second started at c and
  // lengthened by the trackball; the lines as drawn.
  auto cross = [&](HPoint a, HPoint b, HPoint c, int32_t lengthen, size_t finished) {
    HRuler* ruler = layer->GetCaliper();
    EXPECT_STREQ(ruler->GetClassName(), "HRulerCrossArea");
    CursorTo(*ruler, a);
    Set();
    CursorTo(*ruler, b);
    Set();
    EXPECT_EQ(ruler->GetHelpText(), "[Set] Start point of the second line;[Update] Switch");
    CursorTo(*ruler, c);
    Set();
    Trackball(0, -1, lengthen);
    Set();
    EXPECT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == finished; }));
    const auto* drawer = static_cast<const HAreaCrossDrawer*>(layer->GetFinishedRulers().back()->GetDrawer());
    return std::pair<HLine, HLine>(*drawer->GetLine(0), *drawer->GetLine(1));
  };
  const auto [first1, second1] = cross(HPoint(440, 300), HPoint(500, 300), HPoint(460, 314), 4, 1);
  // The second step waits for the user: the trackball's move brings its calipers.
  ASSERT_TRUE(Eventually([&] { return Study()->GetController() && Study()->GetController()->HasPendingAutoStart(); }));
  Trackball(1, 0, 2);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 16; }));
  const auto [first2, second2] = cross(HPoint(440, 340), HPoint(480, 340), HPoint(450, 350), 2, 2);
  for (const HLine* l : {&first1, &first2}) EXPECT_EQ(l->Start().y, l->End().y) << "the first lines as placed";
  EXPECT_EQ(second1.Start(), HPoint(460, 314));
  EXPECT_EQ(second1.Start().x, second1.End().x) << "across the first line";
  EXPECT_EQ(second1.End().y, 300 - 14 - 4) << "through the foot as far again, then four pixels longer";
  EXPECT_EQ(second2.End().y, 340 - 10 - 2);

  // The ellipse on two crossing diameters L1 and L2 has the area π/4·L1·L2;
  // its outline's pixels count inside, at most a circumference more.
  float areas[2] = {};
  const HLine* lines[2][2] = {{&first1, &second1}, {&first2, &second2}};
  for (int i = 0; i < 2; ++i) {
    int32_t unit = 0;
    ASSERT_TRUE(ReadExamItemValue(i == 0 ? kArea1Item : kArea2Item, areas[i], unit));
    EXPECT_EQ(unit, 2002) << "cm2";
    const double l1 = lines[i][0]->Length(), l2 = lines[i][1]->Length(), s = spacing / 10.0;
    const double smooth = 3.141592653589793 / 4 * l1 * l2 * s * s;
    EXPECT_GE(areas[i], smooth * 0.999) << i;
    EXPECT_LE(areas[i], smooth + 3.141592653589793 * (l1 + l2) / 2 * s * s) << i;
  }
  float ratio = 0;
  int32_t unit = 0;
  ASSERT_TRUE(Eventually([&] { return ReadExamItemValue(kRatioItem, ratio, unit); }));
  EXPECT_NEAR(ratio, areas[0] / areas[1], 1e-4f * ratio);

  // F10 keeps both crosses in the still, as the Python reader of the file
  // reads them; its thumbnail brings them back.
  Key(SDLK_F10);
  std::vector<std::filesystem::path> stills;
  ASSERT_TRUE(Eventually([&] {
    stills = SavedStills(root.Path());
    return !stills.empty();
  }));
  const ProgramResult read = ReadOwnImageFile(stills[0]);
  ASSERT_EQ(read.status, 0) << read.out;
  auto at = [](HPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  for (int i = 0; i < 2; ++i) {
    const std::string row = "meas-ruler method=16 area=-1 shapes=" + at(lines[i][0]->Start()) + " " +
                            at(lines[i][0]->End()) + " " + at(lines[i][1]->Start()) + " " + at(lines[i][1]->End()) + "\n";
    EXPECT_NE(read.out.find(row), std::string::npos) << row << read.out;
  }
  Key(SDLK_f, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ActivateStripThumbnail(*strip);
  Pump();
  ASSERT_EQ(layer->GetFinishedRulers().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const HRuler& back = *layer->GetFinishedRulers()[static_cast<size_t>(i)];
    ASSERT_STREQ(back.GetClassName(), "HRulerCrossArea");
    const auto* drawer = static_cast<const HAreaCrossDrawer*>(back.GetDrawer());
    EXPECT_EQ(*drawer->GetLine(0), *lines[i][0]);
    EXPECT_EQ(*drawer->GetLine(1), *lines[i][1]);
  }
}

// The spline ratio of areas: each area a closed spline through the points
// [Set] places, ended by a second [Set]; its area by the pixels inside the
// curve against skimage's fill of the curve's own points; the ratio of the
// two in the exam.
TEST_F(MeasureModeWithProbe, TheSplineAreaRatioMeasuresTwoClosedSplines) {
  constexpr int32_t kSplineRatio = 100485;  // B.COPID.GEN.RatioAreaSpline
  constexpr int32_t kArea1Item = 100318, kArea2Item = 100323, kRatioItem = 100359;
  const GeneralMenuAddition added(kSplineRatio);
  ASSERT_TRUE(added.Added());
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kSplineRatio, 30)) << ::testing::PrintToString(MenuRows());
  const float spacing = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(spacing, 0.0f);
  auto spline = [&](const std::vector<HPoint>& points, size_t finished) {
    HRuler* ruler = layer->GetCaliper();
    EXPECT_STREQ(ruler->GetClassName(), "HRulerSpline");
    for (HPoint p : points) {
      CursorTo(*ruler, p);
      Set();
    }
    Set();
    EXPECT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == finished; }));
    const auto* drawer = static_cast<const HSplineDrawer*>(layer->GetFinishedRulers().back()->GetDrawer());
    return drawer->Spline().Curve();
  };
  const std::vector<HPoint> curve1 = spline({{440, 290}, {490, 295}, {495, 330}, {445, 335}}, 1);
  // The second step waits for the user: the trackball's move brings its calipers.
  ASSERT_TRUE(Eventually([&] { return Study()->GetController() && Study()->GetController()->HasPendingAutoStart(); }));
  Trackball(1, 0, 2);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 30; }));
  const std::vector<HPoint> curve2 = spline({{450, 300}, {480, 300}, {470, 325}}, 2);
  float areas[2] = {};
  int32_t unit = 0;
  const std::vector<HPoint>* curves[2] = {&curve1, &curve2};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ReadExamItemValue(i == 0 ? kArea1Item : kArea2Item, areas[i], unit));
    // The closed curve's last point repeats its first.
    const PolygonReference reference = PythonPolygon(std::vector<HPoint>(curves[i]->begin(), curves[i]->end() - 1));
    ASSERT_TRUE(reference.ok) << reference.out;
    const double s = spacing / 10.0;
    // Skimage's fill leaves out part of the outline's own pixels, which the
    // spline counts inside.
    EXPECT_GE(areas[i], reference.pixels * s * s * 0.9999) << i << " " << reference.out;
    EXPECT_LE(areas[i], (reference.pixels + reference.perimeter / 2.0) * s * s) << i << " " << reference.out;
  }
  float ratio = 0;
  ASSERT_TRUE(Eventually([&] { return ReadExamItemValue(kRatioItem, ratio, unit); }));
  EXPECT_NEAR(ratio, areas[0] / areas[1], 1e-4f * ratio);
}

TEST_F(MeasureModeWithProbe, F10KeepsTheCalipersAndTheStripsThumbnailDrawsThemAgain) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  // The points are set where the trackball brings the cursor, whatever
  // fraction of a pixel an earlier case left with it: the frames below are
  // golden.
  CursorTo(*layer->GetCaliper(), HPoint(466, 291));
  Set();
  CursorTo(*layer->GetCaliper(), HPoint(494, 307));
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  ASSERT_TRUE(Choose(*layer, kAreaOperation, 5));
  CursorTo(*layer->GetCaliper(), HPoint(460, 312));
  Set();
  CursorTo(*layer->GetCaliper(), HPoint(500, 318));
  Set();
  CursorTo(*layer->GetCaliper(), HPoint(500, 326));
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 2; }));
  // A closed outline long enough that its points stay on file when the
  // still's groups are read.
  ASSERT_TRUE(Choose(*layer, kTraceOperation, 6));
  Set();
  Trackball(2, 0, 24);
  Trackball(0, 2, 24);
  Trackball(-2, 0, 24);
  // A length's trace closes when it comes back within 6 pixels of its start.
  Trackball(0, -2, 21);
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 3; }));
  const auto* line = static_cast<const HTwoAnchorDrawer*>(layer->GetFinishedRulers()[0]->GetDrawer());
  const auto* oval = static_cast<const HEllipseDrawer*>(layer->GetFinishedRulers()[1]->GetDrawer());
  const HErose& traced = static_cast<const HDrawerTrace*>(layer->GetFinishedRulers()[2]->GetDrawer())->Trace();
  const std::vector<HPoint> outline(traced.Points(), traced.Points() + traced.Count());
  ASSERT_GT(outline.size(), 64u) << "more than 256 bytes of points";
  const HLine distance = line->Line(), axis1 = oval->Ellipse().Axis1(), axis2 = oval->Ellipse().Axis2();
  // The window's rows follow at its next relayout.
  auto* window = dynamic_cast<HResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
  ASSERT_NE(window, nullptr);
  std::vector<std::string> shown;
  ASSERT_TRUE(Eventually([&] {
    Pump();
    shown = WindowRows();
    return !window->IsRelayoutPending() && shown.size() == 6;
  })) << ::testing::PrintToString(shown);
  // On the screen: the three finished calipers in the inactive colour (the
  // picture under them left out: every other pixel black), and the result
  // window with its six rows.
  {
    Pump();
    std::vector<uint32_t> frame(size_t(kScreenWidth) * size_t(kScreenHeight));
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    ASSERT_NE(device, nullptr);
    device->ReadBlockEx(0, 0, kScreenWidth, kScreenHeight, frame.data(), kScreenWidth);
    const HRect image = HBImageRulerView().GetImageRegion();
    std::vector<uint32_t> marks;
    for (int32_t y = image.top; y < image.bottom; ++y)
      for (int32_t x = image.left; x < image.right; ++x) {
        const uint32_t px = frame[size_t(y) * size_t(kScreenWidth) + size_t(x)] & 0xFFFFFF;
        marks.push_back(px == HRuler::InactiveColour() ? px : 0);
      }
    ExpectGoldenFrame(AppGoldenPath("calipers_distance_ellipse_trace.png"), marks, image.Width(), image.Height());
    const HRect at = window->GetRect();
    std::vector<uint32_t> rows;
    for (int32_t y = at.top; y < at.bottom; ++y)
      for (int32_t x = at.left; x < at.right; ++x) rows.push_back(frame[size_t(y) * size_t(kScreenWidth) + size_t(x)]);
    ExpectGoldenFrame(AppGoldenPath("result_window_three_calipers.png"), rows, at.Width(), at.Height());
  }

  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  auto at = [](HPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
  const std::string lineRow = "meas-ruler method=1 area=-1 shapes=" + at(distance.Start()) + " " + at(distance.End()) + "\n";
  const std::string ovalRow = "meas-ruler method=5 area=-1 shapes=" + at(axis1.Start()) + " " + at(axis1.End()) + " " +
                              at(axis2.Start()) + " " + at(axis2.End()) + "\n";
  std::string traceRow = "meas-ruler method=6 area=-1 shapes=outline " + std::to_string(outline.size());
  for (HPoint p : outline) traceRow += " " + at(p);
  EXPECT_NE(read.out.find(lineRow + ovalRow + traceRow + "\n"), std::string::npos) << read.out;
  for (const char* label : {"Dist", "Area", "Circ", "TLength"})
    EXPECT_NE(read.out.find(std::string(" label=") + label + " unit="), std::string::npos) << label << "\n" << read.out;

  // Running again drops the marks; the thumbnail brings them back.
  Key(SDLK_f, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_TRUE(layer->GetFinishedRulers().empty());
  // The window keeps the values of the last measurement; emptied, as on a
  // program just started, what it shows next comes from the file.
  window->ClearResults();
  Pump();
  ASSERT_TRUE(WindowRows().empty());
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->GetThumbCtrl()->GetRowCount(), 1);
  ActivateStripThumbnail(*strip);
  Pump();
  ASSERT_EQ(layer->GetFinishedRulers().size(), 3u);
  const HRuler& backLine = *layer->GetFinishedRulers()[0];
  const HRuler& backOval = *layer->GetFinishedRulers()[1];
  ASSERT_STREQ(backLine.GetClassName(), "HRulerLine");
  ASSERT_STREQ(backOval.GetClassName(), "HRulerEllipse");
  EXPECT_EQ(static_cast<const HTwoAnchorDrawer*>(backLine.GetDrawer())->Line(), distance);
  EXPECT_EQ(static_cast<const HEllipseDrawer*>(backOval.GetDrawer())->Ellipse().Axis1(), axis1);
  EXPECT_EQ(static_cast<const HEllipseDrawer*>(backOval.GetDrawer())->Ellipse().Axis2(), axis2);
  ASSERT_STREQ(layer->GetFinishedRulers()[2]->GetClassName(), "HRulerTrace");
  const HErose& back = static_cast<const HDrawerTrace*>(layer->GetFinishedRulers()[2]->GetDrawer())->Trace();
  EXPECT_EQ(std::vector<HPoint>(back.Points(), back.Points() + back.Count()), outline);
  HFrameDevice* frame = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(frame, nullptr);
  HMsgManager::Instance()->GetScreen()->Repaint();
  for (HPoint p : {distance.Start(), distance.End(), axis1.Start(), axis1.End()})
    EXPECT_EQ(frame->GetPixel(p.x, p.y) & 0xFFFFFF, HRuler::InactiveColour()) << "a finished mark at " << at(p);
  // The same rows; the panels stand in the order the groups were measured,
  // where the live window had put the one being measured on top.
  std::sort(shown.begin(), shown.end());
  auto sorted = [] {
    std::vector<std::string> rows = WindowRows();
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  EXPECT_TRUE(Eventually([&] { return sorted() == shown; }))
      << ::testing::PrintToString(WindowRows()) << " want " << ::testing::PrintToString(shown);
}

// A species' OB item placed with the calipers over some 2.0 cm: the result
// window shows it in centimetres with the age the catalogue's formula gives
// and the due date, as Python evaluates the formula's text for the line's
// length and counts the calendar from the species' gestation. The dog's is
// then printed by the report, its age and due date beneath it.
struct ObLineCase {
  int32_t species;
  int32_t package, operation;
  const char* item;
  const char* label;
  int32_t ga, gestation;
  const char* gaText;
  bool printed = false;
};

void PrintTo(const ObLineCase& c, std::ostream* out) { *out << c.item; }

class MeasureObWithProbe : public MeasureModeWithProbe {
 protected:
  // The report prints with the program's own layouts and fonts.
  MeasureObWithProbe() : MeasureModeWithProbe(&WithProbeDataAndProgramFolder) {}
  explicit MeasureObWithProbe(void (*prepare)(const TempRoot& root)) : MeasureModeWithProbe(prepare) {}
  static void WithProbeDataAndProgramFolder(const TempRoot& root) {
    WithProbeData(root);
    WithShippedProgramFolder(root);
  }
  // Ctrl+I, the steps given, then the OB page's "Gestations" set to two and
  // Ctrl+I again: the current exam's animal carries two.
  void RegisterTwoFetusesByKeys(std::vector<InDialog::Step> steps) {
    steps.push_back([](HPatientInfoInputDialog* d) { d->GetPageCtrl()->SetCurrentPageById(HExamInfoPageOB::kPageId); });
    steps.push_back([](HPatientInfoInputDialog* d) {
      auto* page = dynamic_cast<HExamInfoPageOB*>(d->GetPageCtrl()->GetCurrentPage());
      ASSERT_NE(page, nullptr);
      auto* gestations = page->Control<HComboBox>(HExamInfoPageOB::kGestationsId);
      ASSERT_TRUE(gestations->IsShown()) << "the OB page offers the litter's size";
      gestations->SetCurSel(1);
      gestations->NotifyParentAsync2(COMBO_MAIL_CHOSEN, 1);
    });
    steps.push_back([](HPatientInfoInputDialog*) { WindowInputCapture().KeyDown(SDLK_i, kCtrl, false, false); });
    InDialog user(app, std::move(steps));
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  }
  static bool WindowShows(const std::string& row) {
    const std::vector<std::string> rows = WindowRows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
  // The dog's head diameter placed with the calipers (her OB package's menu
  // open): its value once the result window shows it; then Ctrl+M leaves
  // the measurement.
  void PlaceHeadDiameterAndLeave(std::string& value) {
    auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(Choose(*layer, kDogHdOperation, 1)) << layer->GetLastRequestedMethod();
    HPoint start, end;
    float spacing = 0.0f;
    ASSERT_NO_FATAL_FAILURE(PlaceLineAcross(*layer, start, end, spacing));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::hypot(end.x - start.x, end.y - start.y) * spacing / 10.0);
    value = text;
    ASSERT_TRUE(Eventually([&] { return WindowShows("OB Dog HD=" + value + " cm"); }))
        << ::testing::PrintToString(WindowRows());
    Key(SDLK_m, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([&] { return Manager()->CurrentStateIndex() == HMeasManager::STATE_OFF; }));
  }
  void PlaceOverTwoCentimetres(const ObLineCase& c) {
    // The animal registered by its keys; then the OB exam mode, chosen by
    // its keys, whose report template is the dog's OB one.
    ASSERT_NO_FATAL_FAILURE(RegisterAnimalByKeys(c.species, "Bella"));
    ASSERT_TRUE(MeasureOb(c.package, false)) << "Ctrl+M opens the species' own: " << ActivePackage();
    auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(Choose(*layer, c.operation, 1)) << layer->GetLastRequestedMethod();
    HPoint start, end;
    float spacing = 0.0f;
    ASSERT_NO_FATAL_FAILURE(PlaceLineAcross(*layer, start, end, spacing));

    const int32_t table = SpeciesObTableOfItem(c.item);
    const HGAFormulaRow* formula = nullptr;
    for (const HGAFormulaRow& row : BuiltinGAFormulas())
      if (row.tableId == table) formula = &row;
    ASSERT_NE(formula, nullptr);
    ASSERT_EQ(formula->unit, 3001) << "the formula takes centimetres";
    ASSERT_EQ(formula->days, c.gestation) << "the species' gestation";
    char program[512];
    std::snprintf(program, sizeof program,
                  "import datetime as t,math;M=math.hypot(%d,%d)*%.9g/10;ga=int(eval(%s.replace('LN(','math.log(')));"
                  "d=t.date.today()+t.timedelta(%d-ga);print(ga,'%%.2f'%%M,d.year,d.month,d.day)",
                  end.x - start.x, end.y - start.y, static_cast<double>(spacing),
                  ("'" + std::string(formula->formula) + "'").c_str(), c.gestation);
    const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
    ASSERT_EQ(python.status, 0) << python.out;
    int ga = 0, y = 0, m = 0, d = 0;
    char length[32] = {};
    ASSERT_EQ(std::sscanf(python.out.c_str(), "%d %31s %d %d %d", &ga, length, &y, &m, &d), 5) << python.out;
    EXPECT_EQ(ga, c.ga) << python.out;
    char due[64] = {};
    FormatPackedDate(PackDate(y, m, d), due, sizeof due, 4, 0);
    const std::vector<std::string> want{std::string(c.label) + "=" + length + " cm", std::string("GA=") + c.gaText,
                                        std::string("EDD=") + due};
    // The window takes the finished values at its next repaint.
    EXPECT_TRUE(Eventually([&] { return WindowRows() == want; }))
        << ::testing::PrintToString(WindowRows()) << " want " << ::testing::PrintToString(want);
    if (c.printed) ExpectPrinted(c.label, length, c.gaText, due);
  }
  // Ctrl+R, the report's Print: the printout, as poppler reads it, holds the
  // item's row with its value, then its GA and EDD rows.
  void ExpectPrinted(const std::string& row, const std::string& value, const std::string& ga, const std::string& due) {
    if (!ProgramAvailable("pdftotext")) return;
    ProgramResult text;
    ASSERT_NO_FATAL_FAILURE(PrintReportByKeys(text));
    const std::regex rows(std::regex_replace(row, std::regex("[()]"), "\\$&") + " +" + value + " +cm *\n *GA +" + ga + " *\n *EDD +" + due + " *\n");
    EXPECT_TRUE(std::regex_search(text.out, rows)) << text.out;
    // Then the age averaged over the template's items, by the chosen
    // method, and its due date: one item measured, its own.
    const char* method = HMeasParamMng::GetInstance()->GetAgeMethod() == HMeasParamMng::kAgeMethodCua ? "CUA" : "AUA";
    const std::regex averaged(std::string("Ultrasound Age\\(") + method + "\\) +" + ga + " *\n *EDD +" + due + " *\n");
    EXPECT_TRUE(std::regex_search(text.out, averaged)) << method << "\n" << text.out;
  }
};

TEST_F(MeasureObWithProbe, TheDogsHeadDiameterPlacedWithTheCalipersShowsItsAgeAndDueDate) {
  PlaceOverTwoCentimetres(
      {SPECIES_DOG, kDogObPackage, kDogHdOperation, "DOG.OB.Dog.HD", "OB Dog HD", 50, 64, "7w1d", true});
}

// The cat's, on a cat's exam, by the cat's gestation, 58 days.
TEST_F(MeasureObWithProbe, TheCatsBodyDiameterPlacedWithTheCalipersShowsItsAgeAndDueDate) {
  PlaceOverTwoCentimetres({SPECIES_CAT, kCatObPackage, kCatBdOperation, "CAT.OB.Cat.BD", "OB Cat BD", 43, 58, "6w1d"});
  EXPECT_EQ(HMeasParamMng::GetInstance()->GetGestationDays(), 58);
}

std::string CellText(const HGlyph* g) {
  if (const auto* t = dynamic_cast<const HTextGlyph*>(g)) return t->text;
  if (const auto* x = dynamic_cast<const HCombinedTextGlyph*>(g)) return CellText(x->first) + CellText(x->second);
  std::string text;
  if (const auto* c = dynamic_cast<const HGlyphContainer*>(g))
    for (const HGlyph* child : *c) text += CellText(child);
  return text;
}
void CollectReportRows(const HGlyph* g, std::vector<std::vector<std::string>>& rows) {
  if (const auto* table = dynamic_cast<const HTableGlyph*>(g)) {
    for (const HTableGlyph::Row& row : table->rows) {
      std::vector<std::string> cells;
      for (const HCellGlyph* cell : row) cells.push_back(CellText(cell));
      rows.push_back(std::move(cells));
    }
  } else if (const auto* c = dynamic_cast<const HGlyphContainer*>(g)) {
    for (const HGlyph* child : *c) CollectReportRows(child, rows);
  }
}
// A unit as a reader of the PDF or the RTF reads it: the system's symbol
// codes as their characters, in UTF-8.
std::string UnitAsRead(const std::string& unit) {
  std::string out;
  for (char c : unit) {
    const uint32_t cp = ShownTextSymbol(static_cast<uint8_t>(c));
    if (cp < 0x80) out += static_cast<char>(cp);
    else out += {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  return out;
}

// From the factory start, by keys: the OB exam chosen in Probe & Exam
// (Ctrl+E), a dog registered with Ctrl+I under a name typed on the keyboard
// (the registration opens on the OB page), the image frozen, a distance and
// an ellipse measured with the calipers (Ctrl+C). Ctrl+R's report lays out
// every row the result window shows, with its value and unit, under the
// template's "Measurements", and so do its printout (as poppler reads the
// PDF) and its RTF export (as unrtf reads it), beside the dog's name and
// species; its worksheet is the obstetric one. The rows were once left out,
// the heading alone printed.
TEST_F(MeasureObWithProbe, ARegisteredDogsCaliperValuesReachItsObReportPrintoutAndExport) {
  constexpr int32_t kObExamMode = 4;
  ASSERT_TRUE(UntilLive());
  {
    DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
    user.OnNextDialog([&] {
      auto* d = dynamic_cast<HProbeSelectDlg*>(FindObjectById(HProbeSelectDlg::kObjectId));
      ASSERT_NE(d, nullptr);
      HListView* exams = d->GetList(d->SelectedColumn());
      for (int32_t i = 0; i < exams->GetItemCount(); ++i)
        if (exams->GetItemData(i) == kObExamMode) {
          const HRect r = exams->GetItemRect(i);
          const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
          WindowInputCapture().MouseMove(x, y);
          WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
          WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
        }
    });
    Key(SDLK_e, kMeasKeyCtrl);
    ASSERT_TRUE(user.ran) << "no Probe & Exam";
  }
  ASSERT_TRUE(Eventually([] { return !FindObjectById(HProbeSelectDlg::kObjectId) && MeasCurrentExamMode() == kObExamMode; }));
  ASSERT_NO_FATAL_FAILURE(RegisterAnimalByKeys(SPECIES_DOG, "Bella"));
  HPatientRecord exam;
  HPatientManager::Instance()->GetCurrentRecord(exam);
  ASSERT_EQ(exam.series->TAG_ExamMode, kObExamMode);
  EXPECT_EQ(exam.series->TAG_ExamType, EXAM_TYPE_OB) << "registered on the exam mode's page";

  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_STREQ(layer->GetCaliper()->GetClassName(), "HRulerLine");
  Trackball(-10, 0);
  Set();
  Trackball(20, 0);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  ASSERT_TRUE(Choose(*layer, kAreaOperation, 5));
  ResultWatcher watcher;
  Trackball(-10, 0);
  Set();
  Trackball(12, 3);
  Set();
  Trackball(0, 2);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 2; }));
  // The window's rows once it shows the finished ellipse's area: the
  // distance, the ellipse's axes, circumference and area.
  ASSERT_TRUE(Eventually([&] {
    const auto area = std::find_if(watcher.rows.rbegin(), watcher.rows.rend(), [](const auto& r) { return r.label == "Area"; });
    if (area == watcher.rows.rend()) return false;
    char row[32];
    std::snprintf(row, sizeof row, "Area=%.2f cm\x1A", static_cast<double>(area->value));
    const std::vector<std::string> rows = WindowRows();
    return rows.size() == 5 && std::find(rows.begin(), rows.end(), row) != rows.end();
  })) << ::testing::PrintToString(WindowRows());

  // Ctrl+C ends the calipers. Ctrl+M opens the dog's OB package, the OB
  // exam mode's for a dog: its head diameter placed with the trackball
  // shows its value with the age and the due date beneath it, beside the
  // calipers' rows.
  Key(SDLK_c, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Manager()->CurrentStateIndex() == HMeasManager::STATE_OFF; }));
  Key(SDLK_m, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && ActivePackage() == kDogObPackage; })) << ActivePackage();
  ASSERT_TRUE(Choose(*layer, kDogHdOperation, 1)) << ::testing::PrintToString(MenuRows());
  {
    HPoint start, end;
    float spacing = 0.0f;
    ASSERT_NO_FATAL_FAILURE(PlaceLineAcross(*layer, start, end, spacing));
  }
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::string> rows = WindowRows();
    const auto hd = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("OB Dog HD=", 0) == 0; });
    return rows.size() == 8 && rows.end() - hd >= 3 && hd[1].rfind("GA=", 0) == 0 && hd[2].rfind("EDD=", 0) == 0;
  })) << ::testing::PrintToString(WindowRows());
  Key(SDLK_m, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Manager()->CurrentStateIndex() == HMeasManager::STATE_OFF; }));
  // Each row: its label, its value and its unit (none for the age and the
  // due date).
  struct Shown {
    std::string label, value, unit;
  };
  std::vector<Shown> shown;
  for (const std::string& row : WindowRows()) {
    const size_t equals = row.find('='), blank = row.find(' ', equals);
    ASSERT_NE(equals, std::string::npos) << row;
    shown.push_back({row.substr(0, equals), row.substr(equals + 1, blank == std::string::npos ? blank : blank - equals - 1),
                     blank == std::string::npos ? std::string() : row.substr(blank + 1)});
  }
  ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Shown& s) { return s.unit == "cm\x1A"; }))
      << "the area in square centimetres";

  // Ctrl+R opens the report, whose Print prints it, "Print View" exports
  // it into the file its dialog names, and the report key closes it.
  DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID, HFileManager::kDialogId});
  std::vector<std::vector<std::string>> rows;
  std::string exported, sheetLayout;
  driver.OnNextDialog([&] {
    auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->GetDocument(), nullptr);
    CollectReportRows(report->GetDocument(), rows);
    // Its "Worksheet" is the obstetric one too.
    driver.OnNextDialog([&] {
      HGeneralWorkSheetDlg* sheet = report->GetWorkSheet();
      ASSERT_NE(sheet, nullptr);
      sheetLayout = sheet->GetTemplatePath();
      sheet->OnCancel();
    });
    HChildMessage worksheet{CUR_REPORT_WORKSHEET, WN_CLICK, 0, 0, 0};
    report->OnChildMail(worksheet);
    HChildMessage print{CUR_REPORT_PRINT, WN_CLICK, 0, 0, 0};
    report->OnChildMail(print);
    driver.OnNextDialog([&] {
      auto* files = dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId));
      ASSERT_NE(files, nullptr);
      exported = files->GetNameBox()->GetText();
      files->OnOK();
      PostUiInput(REPORT_FUNC_ITEM, UI_CLICK, 0);
    });
    PostUiInput(PRINT_VIEW_FUNC_ITEM, UI_CLICK, 0);
  });
  Key(SDLK_r, kMeasKeyCtrl);
  ASSERT_TRUE(driver.ran) << "no report";
  ASSERT_TRUE(Eventually([] { return !FindObjectById(CURRENT_REPORT_DIALOG_ID); }));
  EXPECT_EQ(sheetLayout, WorkSheetTemplatePath(false, true));

  for (const Shown& s : shown)
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [&](const std::vector<std::string>& r) {
                              return r.size() >= 2 && r[0] == s.label && r[1] == s.value && (r.size() > 2 ? r[2] : "") == s.unit;
                            }))
        << s.label << " " << s.value << " " << s.unit << " is no row of the report's page " << ::testing::PrintToString(rows);

  if (!ProgramAvailable("pdftotext") || !ProgramAvailable("unrtf")) GTEST_SKIP() << "poppler-utils or unrtf missing";
  const ProgramResult pdf = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"});
  ASSERT_EQ(pdf.status, 0) << pdf.out;
  ASSERT_FALSE(exported.empty());
  // unrtf's text output gives a character beyond its code page as the
  // file's stand-in; its HTML output names it: the HTML's text, a line for
  // each of its lines and paragraphs.
  ProgramResult rtf = RunProgram({"unrtf", "--html", root.Host("D:\\T7\\USERDATA\\Report\\" + exported)});
  ASSERT_EQ(rtf.status, 0) << rtf.out;
  rtf.out = std::regex_replace(rtf.out, std::regex("<br>|</p>|</tr>|\n"), "\n");
  rtf.out = std::regex_replace(rtf.out, std::regex("<[^>]*>|&nbsp;"), " ");
  rtf.out = std::regex_replace(rtf.out, std::regex("&sup2;"), "\xC2\xB2");
  for (const ProgramResult* read : {&pdf, const_cast<const ProgramResult*>(&rtf)}) {
    const std::string& text = read->out;
    SCOPED_TRACE(read == &pdf ? "PDF" : "RTF");
    EXPECT_NE(text.find("Bella"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("Animal\\s+Dog"))) << text;
    const size_t heading = text.find("Measurements");
    ASSERT_NE(heading, std::string::npos) << text;
    for (const Shown& s : shown) {
      const std::regex row("\n[ \t]*" + s.label + "\\s+" + std::regex_replace(s.value, std::regex("\\."), "\\.") +
                           (s.unit.empty() ? "" : "\\s+" + UnitAsRead(s.unit)) + "[ \t]*\n");
      std::smatch found;
      EXPECT_TRUE(std::regex_search(text, found, row)) << s.label << " " << s.value << "\n" << text;
      if (!found.empty()) {
        EXPECT_GT(static_cast<size_t>(found.position(0)), heading) << s.label;
      }
    }
  }
}

// The visit on a program with its display and the display's 10-ms tick, as
// a user's has them: a cine reaches DICOM and the stick as the screen shows
// it, and the clip is written on the tick's turns.
class DogVisit : public MeasureObWithProbe {
 protected:
  DogVisit() : MeasureObWithProbe(&WithDisplay) { KernelStartDisplayTimer(); }
  ~DogVisit() override { KernelStopDisplayTimer(); }
  static void WithDisplay(const TempRoot& root) {
    WithProbeDataAndProgramFolder(root);
    DisplayStartedForTheProgram() = StartDisplay(&ShippedDrivePresenter());
  }
};

// A dog's visit on the factory tree, by keys from the start to the next
// start: the OB exam mode (Ctrl+E), the dog registered (Ctrl+I), the
// picture frozen and the fetal head measured (Ctrl+M) with its age and due
// date, a still (F10) and the cine (Ctrl+S) saved into the exam, the report
// printed (Ctrl+R) with every row the result window showed; End Exam
// (Ctrl+N), the program off and on again: the Patient List (Ctrl+O) finds
// the dog with its still and its cine, its Send To copies the still to a
// USB stick and sends the still and the cine to the clinic's DICOM archive
// (storescp, set up in Setup by clicks before the visit), which keeps them
// as instances of the dog that dciodvfy finds clean; its Review opens the
// still again.
TEST_F(DogVisit, ADogsVisitEndsWithItsStillOpenedAgainAfterARestart) {
  for (const char* tool : {"storescp", "dciodvfy"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::string received = root.Path() + "/archive";
  std::filesystem::create_directories(received);
  const uint16_t port = nettest::FreePort();
  nettest::Peer archive({"storescp", "-aet", "ARCHIVE", "-od", received, std::to_string(port)}, port);
  ASSERT_TRUE(archive.Ready());
  {
    std::vector<std::function<bool()>> steps;
    constexpr int32_t kStorageKind = 3;  // the service page's storage tab
    DeviceAndServiceTabSteps(steps, "ARCHIVE", nullptr, kStorageKind, 0);
    StorageServiceSteps(steps, {{"ARCHIVE", port}});
    steps.push_back([] { return SetupRoad::ClickSetupEntry("Exit"); });
    const size_t count = steps.size();
    SetupRoad::SetupUser setup(std::move(steps));
    Key(SDLK_g, kCtrl);
    ASSERT_TRUE(Eventually([&] { return setup.done == count && !FindObjectById(SETUP_TREE_DIALOG_ID); }, 120))
        << "Setup step " << setup.done + 1;
  }
  ASSERT_TRUE(ChooseExamMode(kObExam));
  ASSERT_NO_FATAL_FAILURE(RegisterAnimalByKeys(SPECIES_DOG, "Bella"));
  HPatientRecord exam;
  HPatientManager::Instance()->GetCurrentRecord(exam);
  const auto files = [&] {
    const std::string db = root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB");
    const ProgramResult r = RunProgram({"sqlite3", db, "SELECT f.TAG_ImgType FROM ExamFiles f JOIN PatientBasicInfo p USING "
                                                       "(TAG_PatientIndex) WHERE p.TAG_PatientsLastName = 'Bella' ORDER BY 1;"});
    return r.status == 0 ? r.out : std::string("(unread)");
  };
  ASSERT_TRUE(FreezeByKey());
  Key(SDLK_m, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study() && ActivePackage() == kDogObPackage; })) << ActivePackage();
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kDogHdOperation, 1)) << ::testing::PrintToString(MenuRows());
  HPoint start, end;
  float spacing = 0.0f;
  ASSERT_NO_FATAL_FAILURE(PlaceLineAcross(*layer, start, end, spacing));
  // The finished line's length, its age and due date beneath it.
  char length[64];
  std::snprintf(length, sizeof length, "OB Dog HD=%.2f cm", std::hypot(end.x - start.x, end.y - start.y) * spacing / 10.0);
  std::vector<std::string> shown;
  ASSERT_TRUE(Eventually([&] {
    shown = WindowRows();
    return shown.size() == 3 && shown[0] == length && shown[1].rfind("GA=", 0) == 0 && shown[2].rfind("EDD=", 0) == 0;
  })) << ::testing::PrintToString(shown) << " want " << length;

  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  const auto count = [&] {
    const std::string rows = files();
    return std::count(rows.begin(), rows.end(), '\n');
  };
  ASSERT_TRUE(Eventually([&] { return count() == 1; })) << files();
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return count() == 2; })) << files();

  if (ProgramAvailable("pdftotext")) {
    ProgramResult text;
    ASSERT_NO_FATAL_FAILURE(PrintReportByKeys(text));
    for (const std::string& row : shown) {
      const size_t equals = row.find('='), blank = row.find(' ', equals);
      const std::string value = row.substr(equals + 1, blank == std::string::npos ? blank : blank - equals - 1);
      const std::string unit = blank == std::string::npos ? std::string() : row.substr(blank + 1);
      const std::regex printed("\n[ \\t]*" + row.substr(0, equals) + "\\s+" + std::regex_replace(value, std::regex("\\."), "\\.") +
                               (unit.empty() ? "" : "\\s+" + UnitAsRead(unit)) + "[ \\t]*\n");
      EXPECT_TRUE(std::regex_search(text.out, printed)) << row << "\n" << text.out;
    }
  }

  ASSERT_NO_FATAL_FAILURE(EndExamByKeys(exam));
  Restart();
  ASSERT_TRUE(UntilLive());
  // The stick goes in once the program runs again.
  const std::string usb = root.Path() + "/usbstick";
  const UsbStick stick(usb);
  const auto list = [] { return dynamic_cast<HAmbreloDialog*>(FindObjectById(HAmbreloDialog::kObjectId)); };
  const auto review = [] { return dynamic_cast<HImgReviewDialog*>(FindObjectById(HImgReviewDialog::kObjectId)); };
  std::string listed, chosen, still;
  // The dog's row, then Send To, once to the stick, once to the archive.
  std::vector<DialogSteps::Step> steps{
      {HAmbreloDialog::kObjectId,
       [&] {
         HPatientExamPanel* exams = list()->GetExamPanel();
         int32_t row = -1;
         for (int32_t r = 0; r < exams->RowCount(); ++r) {
           listed += exams->CellText(r, kExamColumnName) + "|" + exams->CellText(r, kExamColumnImages) + "|" +
                     exams->CellText(r, kExamColumnClips) + ";";
           if (exams->CellText(r, kExamColumnName) == "Bella") row = r;
         }
         ASSERT_GE(row, 0) << listed;
         exams->SelectAll(false);
         exams->SelectRow(row);
         list()->SendMail(HAmbreloDialog::kObjectId, HAmbreloDialog::kSendToMail, 0, 0);
       }},
      {HSendToDialog::kObjectId, SendToTarget(std::string(1, stick.letter) + ":", HEquipmentList::kUsb)},
      {HAmbreloDialog::kObjectId,
       [&] { list()->SendMail(HAmbreloDialog::kObjectId, HAmbreloDialog::kSendToMail, 0, 0); }}};
  for (DialogSteps::Step& step : SendToTheStorageServerByClicks()) steps.push_back(std::move(step));
  steps.push_back({HAmbreloDialog::kObjectId, [&] {
                     HChildMessage click{HAmbreloDialog::kReviewId, WN_CLICK, 0, 0, 0};
                     list()->OnChildMail(click);
                   }});
  steps.push_back({HImgReviewDialog::kObjectId, [&] {
                     HImgReviewDialog* d = review();
                     // The still, not the cine.
                     int32_t row = -1;
                     for (int32_t r = 0; r < d->GetThumbCtrl()->GetRowCount() && row < 0; ++r)
                       if (std::string path;
                           d->GetThumbCtrl()->GetPath(r, path) && path.find(".SFR") != std::string::npos) {
                         row = r;
                         still = path;
                       }
                     ASSERT_GE(row, 0);
                     d->GetThumbCtrl()->SetCurrentRow(row);
                     d->GetThumbCtrl()->SelectRows({row}, true);
                     d->UpdateButtons();
                     HChildMessage click{HImgReviewDialog::kOpenId, WN_CLICK, 0, 0, 0};
                     d->OnChildMail(click);
                     chosen = d->GetChosenFile();
                   }});
  DialogSteps user(app, std::move(steps));
  Key(SDLK_o, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !list() && !review(); })) << listed;
  EXPECT_NE(listed.find("Bella|1|1;"), std::string::npos) << "a still and a cine: " << listed;
  EXPECT_EQ(chosen, still);
  EXPECT_TRUE(Eventually(Frozen)) << "the still is shown in review";
  // The stick holds the exam's still as a picture under the dog's folder.
  std::vector<std::string> sent;
  EXPECT_TRUE(Eventually([&] {
    sent.clear();
    for (const auto& e : std::filesystem::recursive_directory_iterator(usb))
      if (e.is_regular_file() && e.path().extension() == ".JPG")
        sent.push_back(std::filesystem::relative(e.path(), usb).string());
    return sent.size() == 1 && sent[0].rfind("Bella", 0) == 0;
  })) << ::testing::PrintToString(sent);
  // The archive holds the still and the cine, each the dog's and clean,
  // once the send has ended (a file is complete only then).
  std::vector<std::string> stored;
  EXPECT_TRUE(Eventually([&] {
    stored.clear();
    for (const auto& e : std::filesystem::directory_iterator(received)) stored.push_back(e.path().string());
    return HBackgroundDicomSender::GetInstance().PendingCount() == 0 && stored.size() == 2;
  }, 120)) << ::testing::PrintToString(stored) << ::testing::PrintToString(boxes.shown)
           << ::testing::PrintToString(boxes.errors);
  std::multiset<std::string> frames;
  for (const std::string& file : stored) {
    SCOPED_TRACE(file);
    const ProgramResult check = RunProgram({"dciodvfy", file}, "", {}, true);
    EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
    const ProgramResult read = RunProgram({Python3(), "-c",
                                           "import sys, pydicom\n"
                                           "d = pydicom.dcmread(sys.argv[1])\n"
                                           "print(d.PatientName.family_name, int(d.get('NumberOfFrames', 1)) > 1)\n",
                                           file});
    ASSERT_EQ(read.status, 0) << read.out;
    frames.insert(read.out);
  }
  EXPECT_EQ(frames, (std::multiset<std::string>{"Bella False\n", "Bella True\n"})) << "a still and a cine of the dog";
}

// A litter, from the factory start by keys: the OB exam chosen in Probe &
// Exam, a bitch registered with Ctrl+I carrying two (the OB page's
// "Gestations"), the image frozen and Ctrl+M: the dog's OB menu offers the
// Fetus row, showing A. The head diameter placed over some 2 cm is fetus
// A's; a click on the Fetus row shows B, and the head diameter placed over
// some 1.6 cm is B's. The result window shows each with its own age; the
// report (Ctrl+R) lays out fetus A's with its age, and after the worksheet's
// fetus button fetus B's, each row naming its fetus and printed with its own
// age (as poppler reads the PDF), and never the other's.
TEST_F(MeasureObWithProbe, ALittersTwoFetusesAreMeasuredAndReportedEachWithItsOwnAge) {
  ASSERT_TRUE(ChooseExamMode(kObExam));
  ASSERT_NO_FATAL_FAILURE(RegisterTwoFetusesByKeys({[](HPatientInfoInputDialog* d) {
                                                       d->GetForm().species->SetCurSel(SPECIES_DOG);
                                                       d->GetForm().lastName->SetFocus();
                                                     },
                                                     [](HPatientInfoInputDialog*) { TypeOnPcKeyboard("Litter"); }}));
  HPatientRecord exam;
  HPatientManager::Instance()->GetCurrentRecord(exam);
  ASSERT_EQ(exam.basic->TAG_PatientsLastName, "Litter");
  ASSERT_EQ(exam.series->TAG_Gestation, 2);
  ASSERT_TRUE(Eventually([] { return HMeasParamMng::GetInstance()->GetFetusCount() == 2; }));

  ASSERT_TRUE(MeasureOb(kDogObPackage, false));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  // The Fetus row of the menu and the letter it shows.
  auto fetusShown = [] {
    HCascadingMenu* menu = Menus() ? Menus()->GetMenu() : nullptr;
    if (menu)
      for (HMenuElement* e : menu->Elements())
        if (auto* row = dynamic_cast<HMenuParamItem*>(e); row && row->GetText() && std::string(row->GetText()) == "Fetus")
          return std::string(row->GetValueText() ? row->GetValueText() : "");
    return std::string("no Fetus row");
  };
  ASSERT_TRUE(Eventually([&] { return fetusShown() == "A"; })) << fetusShown() << " " << ::testing::PrintToString(MenuRows());

  // Each fetus's head diameter and the age shown beneath it.
  std::map<std::string, std::pair<std::string, std::string>> measured;
  auto measure = [&](const std::string& fetus, float mm) {
    ASSERT_TRUE(Choose(*layer, kDogHdOperation, 1)) << layer->GetLastRequestedMethod();
    HPoint start, end;
    float spacing = 0.0f;
    ASSERT_NO_FATAL_FAILURE(PlaceLineAcross(*layer, start, end, spacing, mm));
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", std::hypot(end.x - start.x, end.y - start.y) * spacing / 10.0);
    const std::string row = "OB Dog HD(" + fetus + ")=" + value + " cm";
    ASSERT_TRUE(Eventually([&] {
      const std::vector<std::string> rows = WindowRows();
      const auto at = std::find(rows.begin(), rows.end(), row);
      return at != rows.end() && at + 1 != rows.end() && at[1].rfind("GA=", 0) == 0;
    })) << row << " " << ::testing::PrintToString(WindowRows());
    const std::vector<std::string> rows = WindowRows();
    measured[fetus] = {value, std::find(rows.begin(), rows.end(), row)[1].substr(3)};
  };
  ASSERT_NO_FATAL_FAILURE(measure("A", 20.0f));
  const int32_t fetusRow = SlotFor(MEAS_MAIL_FETUS_PARAM, 0);
  ASSERT_GE(fetusRow, 0);
  PostUiInput(fetusRow, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return fetusShown() == "B"; })) << fetusShown();
  EXPECT_EQ(HMeasParamMng::GetInstance()->GetFetus(), 2);
  ASSERT_NO_FATAL_FAILURE(measure("B", 16.0f));
  ASSERT_NE(measured["A"].second, measured["B"].second) << "two sizes, two ages";
  // Both stay in the window, each under its fetus.
  for (const char* fetus : {"A", "B"}) {
    const std::string row = std::string("OB Dog HD(") + fetus + ")=" + measured[fetus].first + " cm";
    const std::vector<std::string> rows = WindowRows();
    const auto at = std::find(rows.begin(), rows.end(), row);
    ASSERT_NE(at, rows.end()) << row << " " << ::testing::PrintToString(rows);
    ASSERT_NE(at + 1, rows.end());
    EXPECT_EQ(at[1], "GA=" + measured[fetus].second);
  }

  // The report of each fetus: its page's rows and its printout.
  Key(SDLK_m, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Manager()->CurrentStateIndex() == HMeasManager::STATE_OFF; }));
  if (!ProgramAvailable("pdftotext")) GTEST_SKIP() << "poppler-utils missing";
  std::map<std::string, std::vector<std::vector<std::string>>> pages;
  std::map<std::string, std::string> printed;
  DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID});
  driver.OnNextDialog([&] {
    auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
    ASSERT_NE(report, nullptr);
    auto take = [&](const std::string& fetus) {
      ASSERT_NE(report->GetDocument(), nullptr);
      CollectReportRows(report->GetDocument(), pages[fetus]);
      HChildMessage print{CUR_REPORT_PRINT, WN_CLICK, 0, 0, 0};
      report->OnChildMail(print);
      const ProgramResult text = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"});
      ASSERT_EQ(text.status, 0) << text.out;
      printed[fetus] = text.out;
    };
    ASSERT_NO_FATAL_FAILURE(take("A"));
    // The worksheet's fetus button, once: the report is fetus B's.
    driver.OnNextDialog([&] {
      HGeneralWorkSheetDlg* sheet = report->GetWorkSheet();
      ASSERT_NE(sheet, nullptr);
      HChildMessage next{WORKSHEET_FETUS, WN_CLICK, 0, 0, 0};
      sheet->OnChildMail(next);
      sheet->OnCancel();
    });
    HChildMessage worksheet{CUR_REPORT_WORKSHEET, WN_CLICK, 0, 0, 0};
    report->OnChildMail(worksheet);
    ASSERT_NO_FATAL_FAILURE(take("B"));
    HChildMessage close{CUR_REPORT_CLOSE, WN_CLICK, 0, 0, 0};
    report->OnChildMail(close);
  });
  Key(SDLK_r, kMeasKeyCtrl);
  ASSERT_TRUE(driver.ran) << "no report";
  ASSERT_TRUE(Eventually([] { return !FindObjectById(CURRENT_REPORT_DIALOG_ID); }));
  for (const auto& pair : {std::pair<std::string, std::string>{"A", "B"}, {"B", "A"}}) {
    const std::string fetus = pair.first, other = pair.second;
    SCOPED_TRACE("fetus " + fetus);
    const std::string value = measured[fetus].first, ga = measured[fetus].second;
    const std::vector<std::vector<std::string>>& rows = pages[fetus];
    const std::string name = "OB Dog HD (Fetus=" + fetus + ")";
    const auto hd = FindReportRow(rows, name, value);
    ASSERT_NE(hd, rows.end()) << ::testing::PrintToString(rows);
    ASSERT_NE(hd + 1, rows.end());
    EXPECT_EQ(hd[1], (std::vector<std::string>{"GA", ga})) << ::testing::PrintToString(rows);
    // The page's age, averaged over the fetus's own items.
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"Ultrasound Age(AUA)", ga}), rows.end())
        << ::testing::PrintToString(rows);
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const std::vector<std::string>& r) {
      return r.size() >= 2 && r[0].rfind("OB Dog HD", 0) == 0 && r[1] == measured[other].first;
    })) << "the other fetus's size";
    const std::regex row("OB Dog HD \\(Fetus=" + fetus + "\\) +" + std::regex_replace(value, std::regex("\\."), "\\.") + " +cm *\n *GA +" + ga + " *\n");
    EXPECT_TRUE(std::regex_search(printed[fetus], row)) << printed[fetus];
    EXPECT_EQ(printed[fetus].find(measured[other].first + " cm"), std::string::npos) << printed[fetus];
  }
  // Ctrl+N: the next animal's exam carries one, and measures fetus A's.
  Key(SDLK_n, kMeasKeyCtrl);
  EXPECT_TRUE(Eventually([] {
    const HMeasParamMng* params = HMeasParamMng::GetInstance();
    return params->GetFetusCount() == 1 && params->GetFetus() == 1;
  })) << HMeasParamMng::GetInstance()->GetFetusCount() << " " << HMeasParamMng::GetInstance()->GetFetus();
}

// A bitch measured as one animal, then found to carry a litter: her head
// diameter placed with the calipers, then Ctrl+I on her exam and the OB
// page's "Gestations" raised to two. The value, shown as fetus A's from
// then on, is on fetus A's page of the report (Ctrl+R).
TEST_F(MeasureObWithProbe, AValueMeasuredBeforeTheLitterWasKnownIsFetusAsInTheReport) {
  ASSERT_NO_FATAL_FAILURE(RegisterAnimalByKeys(SPECIES_DOG, "Bella"));
  HPatientRecord before;
  HPatientManager::Instance()->GetCurrentRecord(before);
  ASSERT_TRUE(MeasureOb(kDogObPackage, false));
  std::string value;
  ASSERT_NO_FATAL_FAILURE(PlaceHeadDiameterAndLeave(value));
  ASSERT_NO_FATAL_FAILURE(RegisterTwoFetusesByKeys({}));
  HPatientRecord exam;
  HPatientManager::Instance()->GetCurrentRecord(exam);
  ASSERT_EQ(exam.series->TAG_SeriesIndex, before.series->TAG_SeriesIndex) << "her exam, not a new one";
  ASSERT_EQ(exam.series->TAG_Gestation, 2);
  ASSERT_TRUE(Eventually([] { return HMeasParamMng::GetInstance()->GetFetusCount() == 2; }));

  std::vector<std::vector<std::string>> rows;
  ASSERT_NO_FATAL_FAILURE(ReadReportByKey(rows));
  EXPECT_NE(FindReportRow(rows, "OB Dog HD (Fetus=A)", value), rows.end()) << value << " " << ::testing::PrintToString(rows);
}

// The program starts in an exam without an animal: a head diameter placed
// there, then the dog registered (Ctrl+I), is her exam's, in the result
// window and on the report page.
TEST_F(MeasureObWithProbe, AValueMeasuredBeforeTheDogWasRegisteredIsHerExams) {
  ASSERT_TRUE(MeasureOb(kDogObPackage, false));
  std::string value;
  ASSERT_NO_FATAL_FAILURE(PlaceHeadDiameterAndLeave(value));
  ASSERT_NO_FATAL_FAILURE(RegisterAnimalByKeys(SPECIES_DOG, "Bella"));
  EXPECT_TRUE(Eventually([&] { return WindowShows("OB Dog HD=" + value + " cm"); }))
      << "after the registration: " << ::testing::PrintToString(WindowRows());
  std::vector<std::vector<std::string>> rows;
  ASSERT_NO_FATAL_FAILURE(ReadReportByKey(rows));
  EXPECT_NE(FindReportRow(rows, "OB Dog HD", value), rows.end()) << value << " " << ::testing::PrintToString(rows);
}

// The other species' OB items, each on its own animal's exam by the
// species' gestation.
class MeasureObOfEachSpecies : public MeasureObWithProbe, public ::testing::WithParamInterface<ObLineCase> {};
TEST_P(MeasureObOfEachSpecies, TheItemPlacedWithTheCalipersShowsItsAgeAndDueDate) { PlaceOverTwoCentimetres(GetParam()); }
INSTANTIATE_TEST_SUITE_P(
    OtherSpecies, MeasureObOfEachSpecies,
    ::testing::Values(ObLineCase{SPECIES_EQUINE, 12, 108996, "EQUINE.OB.Equine.GS.H", "OB Equine GS H", 17, 330, "2w3d"},
                      ObLineCase{SPECIES_BOVINE, 13, 109011, "BOVINE.OB.Bovine.CRL", "OB Bovine CRL", 39, 285, "5w4d"},
                      ObLineCase{SPECIES_OVINE, 14, 109020, "OVINE.OB.Ovine.CRL", "OB Ovine CRL", 16, 145, "2w2d"}),
    [](const ::testing::TestParamInfo<ObLineCase>& info) {
      std::string name = info.param.item;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// Every exam mode of the factory tree, chosen by its keys: Ctrl+M on the
// frozen image opens the exam mode's own application package, its title
// naming it; one item of it (inside the named study where the package
// gathers its items in studies), placed with the trackball and [Set], is
// published with its value and shown in the result window. The hip's three
// lines give its angles; the OB item its age and due date as well.
struct ExamPackageCase {
  FactoryExamMode mode;
  int32_t package;
  const char* title;
  int32_t study;  // 0: the item is on the package's own menu
  int32_t operation;
  const char* label;  // of the item's row in the result window
};
TEST_F(MeasureModeWithProbe, EachFactoryExamModesMeasureKeyOpensItsOwnPackageAndMeasuresAnItem) {
  const ExamPackageCase cases[] = {
      {{0, "ABD"}, 9, "ABD", 0, 101590, "Liver"},
      {{1, "Cardiac"}, 2, "CARD", 0, 104166, "RVAWd"},
      {{2, "GYN"}, 5, "GYN", 109036, 101968, "UT L"},
      {{4, "OB"}, 10, "OB", 0, 108966, "OB Dog HD"},
      {{6, "Kidney"}, 6, "Urology", 109218, 108634, "Renal L"},
      {{11, "Carotid"}, 8, "VAS", 109200, 108496, "Normal Diam"},
      {{16, "Urology"}, 6, "Urology", 0, 108615, "Prostate L"},
      {{18, "Orthopedic"}, 4, "Orthopedic", 0, 108935, "alpha"},
      {{10, "SMP"}, 3, "SMP", 109224, 108888, "Thy L"},
      {{23, "MSK"}, 3, "SMP", 109224, 108890, "Thy H"},
      {{24, "Nerve Blocks"}, 3, "SMP", 109224, 108892, "Thy W"},
      {{33, "VAS"}, 8, "VAS", 109200, 108496, "Normal Diam"},
  };
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  for (const ExamPackageCase& c : cases) {
    SCOPED_TRACE(c.mode.name);
    ASSERT_TRUE(ChooseExamMode(c.mode));
    ASSERT_TRUE(FreezeByKey());
    Key(SDLK_m, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([&] { return Study() && ActivePackage() == c.package; })) << ActivePackage();
    EXPECT_EQ(MenuRows().front(), c.title);
    if (c.study) {
      int32_t slot = SlotFor(MEAS_MAIL_OPEN_STUDY, c.study);
      if (slot < 0) slot = SlotFor(MEAS_MAIL_SELECT_ITEM, c.study);
      ASSERT_GE(slot, 0) << ::testing::PrintToString(MenuRows());
      PostUiInput(slot, UI_CLICK, 0);
      ASSERT_TRUE(Eventually([&] { return SlotFor(MEAS_MAIL_SELECT_ITEM, c.operation) >= 0; }))
          << ::testing::PrintToString(MenuRows());
    }
    ASSERT_TRUE(TurnMenuPagesTo(c.operation)) << ::testing::PrintToString(MenuRows());
    ResultWatcher watcher;
    // The last value published for the label.
    auto published = [&](const std::string& label) {
      const auto row = std::find_if(watcher.rows.rbegin(), watcher.rows.rend(), [&](const auto& r) { return r.label == label; });
      return row != watcher.rows.rend() ? &*row : nullptr;
    };
    auto shown = [](const std::string& row) {
      const std::vector<std::string> rows = WindowRows();
      return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    if (c.operation == 108935) {
      ASSERT_TRUE(Choose(*layer, c.operation, 14));
      for (int32_t line = 0; line < 3; ++line) {
        Knob(-5);
        Set();
      }
      ASSERT_TRUE(Eventually([&] { return published("alpha") && published("beta"); }));
      const std::string alpha = "alpha=" + std::to_string(std::lround(published("alpha")->value)) + " \f";
      EXPECT_TRUE(Eventually([&] { return shown(alpha); })) << alpha << " " << ::testing::PrintToString(WindowRows());
    } else {
      HPoint start, end;
      float spacing = 0.0f;
      ASSERT_TRUE(Choose(*layer, c.operation, 1));
      ASSERT_NO_FATAL_FAILURE(PlaceLineAcross(*layer, start, end, spacing));
      const double cm = std::hypot(end.x - start.x, end.y - start.y) * spacing / 10.0;
      ASSERT_TRUE(Eventually([&] { return published(c.label) != nullptr; })) << c.label;
      char row[64];
      std::snprintf(row, sizeof row, "%s=%.2f cm", c.label, cm);
      EXPECT_TRUE(Eventually([&] { return shown(row); })) << row << " " << ::testing::PrintToString(WindowRows());
      if (c.package == kDogObPackage) {
        // The fetal item's age and due date beneath it.
        const std::vector<std::string> rows = WindowRows();
        const auto at = std::find(rows.begin(), rows.end(), std::string(row));
        ASSERT_LE(at + 3, rows.end()) << ::testing::PrintToString(rows);
        EXPECT_EQ(at[1].rfind("GA=", 0), 0u) << ::testing::PrintToString(rows);
        EXPECT_EQ(at[2].rfind("EDD=", 0), 0u) << ::testing::PrintToString(rows);
      }
    }
    Key(SDLK_m, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([&] { return Manager()->CurrentStateIndex() == HMeasManager::STATE_OFF; }));
    Key(SDLK_f, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  }
}

// A species' OB package opened (Ctrl+M on the frozen image) in an exam of
// each animal: its items are on the menu, and can be chosen, only when the
// exam's patient is of that species; another animal's exam is offered none
// of them, and another species' exam of the same package none either. The
// exams follow one another in one program, as a user's animals do, each
// measurement ended (Ctrl+M, then Ctrl+F back to live) before the next exam
// begins: the cat's exam after the dog's was once offered the dog's items,
// and once opened the dog's empty menu, without a way to its own. Ctrl+M
// opens the animal's own OB package; another is reached from the title,
// whose entries stay when the package offers the animal nothing.
struct SpeciesMenuCase {
  int32_t species, package;
  bool offered;
};
class MeasureBySpecies : public MeasureMode {
 protected:
  void ExpectOffered(const SpeciesMenuCase& c) {
    ASSERT_NO_FATAL_FAILURE(RegisterAnimalByKeys(c.species, "Rex"));
    ASSERT_TRUE(MeasureOb(c.package)) << "package " << ActivePackage() << " " << ::testing::PrintToString(MenuRows());
    // The package's own measured operations, with the names the menu shows.
    HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
    std::vector<std::pair<int32_t, std::string>> own;
    for (const int32_t id : {108958, 108962, 108966, 108969, 108978, 108983}) {
      HBaseMeasOpDef* op = defs.FindDef(id);
      ASSERT_NE(op, nullptr) << id;
      if (op->GetProperty(MEAS_PROP_PACKAGE) == c.package) own.emplace_back(id, op->GetName());
    }
    ASSERT_FALSE(own.empty());
    // The rows' texts without the marks of a row disabled or chosen.
    std::vector<std::string> rows;
    for (std::string row : MenuRows()) rows.push_back(row.erase(0, row.find_first_not_of("-*")));
    for (const auto& [id, name] : own) {
      EXPECT_EQ(SlotFor(MEAS_MAIL_SELECT_ITEM, id) >= 0, c.offered) << name << " " << ::testing::PrintToString(rows);
      EXPECT_EQ(std::find(rows.begin(), rows.end(), name) != rows.end(), c.offered)
          << name << " " << ::testing::PrintToString(rows);
    }
    EXPECT_EQ(opened, kDogObPackage + c.species) << "Ctrl+M opens the OB package of the exam's animal";
    if (c.offered) return;
    EXPECT_GE(SlotFor(MEAS_MAIL_SELECT_PACKAGE, kDogObPackage + c.species), 0)
        << "the title offers the animal's own package";
    // The other animal's exam gets nothing from that package's study to measure.
    for (const HMeasMenuItem& e : Study()->GetItemList()->entries)
      EXPECT_NE(e.kind, 5) << e.text << " of package " << c.package << " offered to species " << c.species;
  }
  // Measurement ended and the picture live again, as the next exam finds it.
  void BackToLive() {
    Key(SDLK_m, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([&] { return Manager()->CurrentStateIndex() == HMeasManager::STATE_OFF; }));
    Key(SDLK_f, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  }
};

TEST_F(MeasureBySpecies, AnObPackagesItemsAreOfferedOnlyToItsOwnSpecies) {
  const SpeciesMenuCase exams[] = {{SPECIES_DOG, kDogObPackage, true},
                                   {SPECIES_CAT, kDogObPackage, false},
                                   {SPECIES_CAT, kCatObPackage, true},
                                   {SPECIES_DOG, kCatObPackage, false},
                                   {SPECIES_OTHER, kDogObPackage, false}};
  for (const SpeciesMenuCase& c : exams) {
    SCOPED_TRACE(::testing::Message() << "species " << c.species << ", package " << c.package);
    ASSERT_NO_FATAL_FAILURE(ExpectOffered(c));
    ASSERT_NO_FATAL_FAILURE(BackToLive());
  }
}

constexpr int32_t kUrologyPackage = 6;

// [Change] (Ctrl+Enter) on a Distance half placed switches its ends: the
// trackball then moves the first point, the item stays. Before the first
// [Set] it leaves the item unmeasured: the Distance backed out to its start
// gives way to the menu's next item, the Area; in the Volume's steps it goes
// on to the next step, and at the last one to the item after the Volume.
// The exam keeps nothing of what was skipped.
TEST_F(MeasureModeWithProbe, TheChangeKeySwitchesTheEndsOrLeavesTheItemForTheNextItemOrStep) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ResultWatcher watcher;
  HRuler* distance = layer->GetCaliper();
  Trackball(-5, -5);
  const HPoint first = distance->GetCursor();
  Set();
  ASSERT_TRUE(distance->IsStarted());
  Trackball(6, 3);
  const HPoint second = distance->GetCursor();
  ASSERT_NE(second, first);
  Key(SDLK_RETURN, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return distance->GetCursor() == first; })) << "the cursor goes to the first point";
  EXPECT_EQ(layer->GetCaliper(), distance) << "the Distance goes on";
  EXPECT_EQ(Study()->GetCurrentItem(), kDistanceOperation);
  const auto* line = static_cast<const HRulerLine*>(distance);
  EXPECT_EQ(line->GetStartPoint(), second) << "the end stays where it was, now the fixed one";
  Trackball(3, 3);
  EXPECT_EQ(line->GetStartPoint(), second);
  EXPECT_EQ(line->GetEndPoint(), distance->GetCursor()) << "the first point follows the trackball";
  // The Update key switches the ends too.
  const HPoint moved = distance->GetCursor();
  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return distance->GetCursor() == second; })) << "the cursor goes to the other end";
  EXPECT_EQ(line->GetStartPoint(), moved) << "the end just moved is the fixed one now";
  Back();
  ASSERT_TRUE(Eventually([&] { return !distance->IsStarted(); })) << "back to its start";
  Key(SDLK_RETURN, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] {
    return Study()->GetCurrentItem() == kAreaOperation && layer->GetCaliper() && layer->GetLastRequestedMethod() == 5;
  })) << "the Area comes after the Distance: " << Study()->GetCurrentItem();
  EXPECT_EQ(MenuRows()[2], "*Area");
  EXPECT_TRUE(layer->GetFinishedRulers().empty()) << "the half-placed distance is gone";

  ASSERT_TRUE(Choose(*layer, kVolumeOperation, 1));
  ASSERT_NE(Study()->GetStepController(), nullptr);
  ASSERT_EQ(Study()->GetStepController()->GetStepIndex(), 0u);
  for (size_t step : {1u, 2u}) {
    Key(SDLK_RETURN, kMeasKeyCtrl);
    ASSERT_TRUE(Eventually([&] {
      const HStepController* steps = Study()->GetStepController();
      return steps && steps->GetStepIndex() == step && Study()->GetController();
    })) << "step " << step;
    // A later step waits for the user: the trackball's first move brings
    // its calipers; untouched, [Change] starts it and leaves it at once.
    EXPECT_TRUE(Study()->GetController()->HasPendingAutoStart()) << "step " << step;
    EXPECT_EQ(layer->GetCaliper(), nullptr) << "step " << step;
    if (step == 1) {
      Trackball(2, 2, 1);
      ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() != nullptr; })) << "the move starts the step";
      EXPECT_FALSE(Study()->GetController()->HasPendingAutoStart());
    }
  }
  Key(SDLK_RETURN, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([&] { return Study()->GetCurrentItem() != kVolumeOperation && Study()->GetController(); }));
  EXPECT_EQ(MenuRows()[8], "*RatioArea") << ::testing::PrintToString(MenuRows());
  Pump();
  const ProgramResult stored = StoredRows("change-copy.db", "SELECT count(*) FROM TempHistTable WHERE DataId IN (100005, " +
                                                                   std::to_string(kVolumeItem) + ");");
  ASSERT_EQ(stored.status, 0) << stored.out;
  EXPECT_EQ(stored.out, "0\n") << "nothing skipped is kept";
  EXPECT_EQ(std::count_if(watcher.rows.begin(), watcher.rows.end(),
                          [](const ResultWatcher::Row& r) { return r.key.rfind("100001_", 0) == 0; }),
            0)
      << "no volume was calculated";
}

constexpr int32_t kPsaOperation = 115702, kPsaItem = 115701;  // MOPID.URO.PSA, URO.PSA

// Ends the dialog of the layer's typed-in ruler when the input a step queued
// did not end it, after some idle passes of its loop, and tells what its
// edit held then.
class DialogEndGuard : public HObject {
 public:
  explicit DialogEndGuard(HMeasLayer& layer) : HObject(nullptr, HObject::AutoId{}), m_layer(layer) {
    for (int32_t mail : {LOOP_MAIL_IDLE, LOOP_MAIL_IDLE_TICKS, LOOP_MAIL_LONG_IDLE}) SubscribeMail(mail, ANY_SENDER);
  }
  ~DialogEndGuard() override { UnsubscribeAllMails(); }
  void Arm() { m_idles = 0, m_armed = true; }
  void OnMail(HMessage&) override {
    auto* ruler = dynamic_cast<HRulerDialog*>(m_layer.GetCaliper());
    auto* dialog = ruler ? dynamic_cast<HDecimalInputDlg*>(ruler->GetDialog()) : nullptr;
    if (!m_armed || !dialog || !dialog->IsRunning() || ++m_idles < 300) return;
    left = dialog->GetEdit()->GetText();
    m_armed = false;
    dialog->OnCancel();
  }
  // The edit's text of a dialog the guard had to end.
  std::string left;

 private:
  HMeasLayer& m_layer;
  int32_t m_idles = 0;
  bool m_armed = false;
};

// Urology's PSA is typed in, not measured: choosing it in the menu opens its
// dialog, which refuses 100.01 ng/ml with the legal-data warning and stays,
// then takes 12.5 typed on the PC keyboard once OK is clicked; the value shows in the
// result window and the exam keeps it.
TEST_F(MeasureModeWithProbe, UrologysPsaIsTypedInItsDialogAndShownAndKept) {
  ASSERT_TRUE(MeasureOb(kUrologyPackage));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  const int32_t slot = SlotFor(MEAS_MAIL_SELECT_ITEM, kPsaOperation);
  ASSERT_GE(slot, 0) << "the Urology menu: " << ::testing::PrintToString(MenuRows());
  DialogStepDriver driver(app, {});
  DialogEndGuard guard(*layer);
  bool stayedOpen = false;
  std::string title;
  driver.OnNextDialog([&] {
    auto* ruler = dynamic_cast<HRulerDialog*>(layer->GetCaliper());
    HBaseDialog* shown = ruler ? ruler->GetDialog() : nullptr;
    auto* dialog = dynamic_cast<HPSAInputDlg*>(shown);
    if (!dialog) {
      ADD_FAILURE() << "not the PSA dialog: " << (shown ? shown->GetClassName() : "none");
      if (shown) shown->OnCancel();
      return;
    }
    guard.Arm();
    title = dialog->GetTitle() && dialog->GetTitle()->GetText() ? dialog->GetTitle()->GetText() : "";
    dialog->GetEdit()->SetText("100.01");
    dialog->OnOK();
    stayedOpen = dialog->IsRunning();
    // The new value typed on the PC keyboard over the refused one.
    TypeOnPcKeyboard("\x01\b\b\b\b\b\b12.5");
    auto* ok = dynamic_cast<HWidget*>(dialog->FindChildById(DIALOG_OK_ID));
    if (!ok) return;
    const HRect r = ok->GetRect();
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    WindowInputCapture().MouseMove(x, y);
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
  });
  PostUiInput(slot, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return driver.ran && HBaseDialog::GetModalCount() == 0; }));
  EXPECT_EQ(guard.left, "") << "the click on OK did not end the dialog";
  EXPECT_EQ(title, "Serum PSA");
  EXPECT_TRUE(stayedOpen) << "100.01 refused";
  EXPECT_NE(std::find(boxes.shown.begin(), boxes.shown.end(), "Information: Please input the legal data"),
            boxes.shown.end())
      << ::testing::PrintToString(boxes.shown);
  ASSERT_FALSE(layer->GetFinishedRulers().empty());
  EXPECT_STREQ(layer->GetFinishedRulers().back()->GetClassName(), "HRulerPSA");
  Pump();
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0) << "a typed value is asked for once";
  EXPECT_EQ(dynamic_cast<HRulerDialog*>(layer->GetCaliper()), nullptr);
  EXPECT_TRUE(Eventually([&] {
    const std::vector<std::string> rows = WindowRows();
    return std::find(rows.begin(), rows.end(), "PSA=12.50 ng/ml") != rows.end();
  })) << ::testing::PrintToString(WindowRows());
  ExpectStoredValues("psa-copy.db", {{kPsaItem, 12.5f}}, 2);
}

// Ends a typed-in controller's dialog that the keys queued did not end,
// after some idle passes of its loop.
class InputDialogGuard : public HObject {
 public:
  InputDialogGuard() : HObject(nullptr, HObject::AutoId{}) {
    for (int32_t mail : {LOOP_MAIL_IDLE, LOOP_MAIL_IDLE_TICKS, LOOP_MAIL_LONG_IDLE}) SubscribeMail(mail, ANY_SENDER);
  }
  ~InputDialogGuard() override { UnsubscribeAllMails(); }
  void OnMail(HMessage&) override {
    HMeasStudy* study = RunningMeasStudy();
    auto* input = study ? dynamic_cast<HMeasMenuInputController*>(study->GetController()) : nullptr;
    HBaseDialog* dialog = input ? input->GetDialog() : nullptr;
    if (!dialog || !dialog->IsRunning() || ++m_idles < 300) return;
    ended = true;
    dialog->OnCancel();
  }
  bool ended = false;

 private:
  int32_t m_idles = 0;
};

constexpr int32_t kRapOperation = 104371, kRapItem = 102514;     // MOPID.CAR.RAP, CAR.RAP
constexpr int32_t kTrVmaxRvspItem = 103142, kRvspItem = 103735;  // CAR.TR.VmaxRVSP, CAR.RVSP

// The heart's 2-D menu on the frozen B image offers "RAP" (its method is a
// Doppler one otherwise): chosen, it opens the pressure's dialog, 12 typed
// on the PC keyboard and Enter give "RAP=12.00 mmHg" and, with the
// tricuspid jet of 250 cm/s the exam holds, the systolic pressure Python
// works out (4 x 2.5 squared + 12); the exam keeps both. Chosen again, the
// dialog opens on the 12 mmHg kept.
TEST_F(MeasureModeWithProbe, TheRapTypedOnTheHeartsBImageCompletesTheSystolicPressure) {
  // The jet goes into the anonymous exam the program opens as it starts.
  ASSERT_TRUE(Eventually([] { return HPatientManager::Instance()->GetStateId() == 2; }));
  HMeasQualifier none;
  ASSERT_TRUE(WriteMeasValue(HPatientManager::Instance()->GetMeasDatabase(), kTrVmaxRvspItem, 250.0f, 5002, none));
  ASSERT_TRUE(MeasureOb(2));
  ASSERT_TRUE(TurnMenuPagesTo(kRapOperation)) << ::testing::PrintToString(MenuRows());
  const int32_t slot = SlotFor(MEAS_MAIL_SELECT_ITEM, kRapOperation);
  ASSERT_GE(slot, 0) << ::testing::PrintToString(MenuRows());
  const std::vector<std::string> rows = MenuRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), "RAP"), rows.end()) << "offered: " << ::testing::PrintToString(rows);
  auto typedDialog = [] {
    HMeasStudy* study = RunningMeasStudy();
    auto* input = study ? dynamic_cast<HMeasMenuInputController*>(study->GetController()) : nullptr;
    return input ? dynamic_cast<HRAPMenuInputDlg*>(input->GetDialog()) : nullptr;
  };
  DialogStepDriver driver(app, {});
  InputDialogGuard guard;
  std::string initial = "(no dialog)";
  driver.OnNextDialog([&] {
    HRAPMenuInputDlg* dialog = typedDialog();
    ASSERT_NE(dialog, nullptr);
    initial = dialog->GetCustom()->GetEdit()->GetText();
    TypeOnPcKeyboard("12");
    SDL_Event enter{};
    enter.type = SDL_KEYDOWN;
    enter.key.keysym.sym = SDLK_RETURN;
    TranslateSdlEvent(enter, kScreenWidth, kScreenHeight);
  });
  ResultWatcher watcher;
  PostUiInput(slot, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return driver.ran && HBaseDialog::GetModalCount() == 0; }));
  EXPECT_FALSE(guard.ended) << "Enter did not end the dialog";
  EXPECT_EQ(initial, "") << "no pressure yet";
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", "print('RVSP=%.2f mmHg' % (4*(250/100)**2+12))"});
  ASSERT_EQ(python.status, 0);
  const std::string rvsp = python.out.substr(0, python.out.find('\n'));
  std::vector<std::string> shown;
  EXPECT_TRUE(Eventually([&] {
    shown = WindowRows();
    return std::find(shown.begin(), shown.end(), "RAP=12.00 mmHg") != shown.end() &&
           std::find(shown.begin(), shown.end(), rvsp) != shown.end();
  })) << rvsp << " in " << ::testing::PrintToString(shown);
  ExpectStoredValues("rap-copy.db", {{kRapItem, 12.0f}, {kRvspItem, 37.0f}}, 2);
  EXPECT_EQ(GetMeasRAPValue(), 12);

  DialogStepDriver again(app, {});
  initial = "(no dialog)";
  again.OnNextDialog([&] {
    HRAPMenuInputDlg* dialog = typedDialog();
    ASSERT_NE(dialog, nullptr);
    initial = dialog->GetCustom()->GetEdit()->GetText();
    dialog->OnCancel();
  });
  ASSERT_GE(SlotFor(MEAS_MAIL_SELECT_ITEM, kRapOperation), 0);
  PostUiInput(SlotFor(MEAS_MAIL_SELECT_ITEM, kRapOperation), UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return again.ran && HBaseDialog::GetModalCount() == 0; }));
  EXPECT_EQ(initial, "12") << "the pressure kept";
}

constexpr int32_t kGynPackage = 5, kGynStudy = 112359, kUterusStudy = 109036;  // SOPID.GYN.2D, SOPID.GYN.Uterus
constexpr int32_t kUterusL = 101968, kUterusH = 101971, kUterusW = 101972;       // MOPID.GYN.UT.L, .H, .W
constexpr int32_t kUterusVolumeItem = 101862;                                     // GYN.UT.Vol

// GYN's "Uterus" row opens the uterus' own menu, its title and its three
// lengths with "Return" below them, and measures its first length at once;
// the lengths, each ended by [Change], come to the result window with the
// volume the catalogue works out of them (0.523 * L * H * W), and the exam
// keeps it. "Return" brings GYN's own menu back.
TEST_F(MeasureMode, AStudysRowOpensItsSubStudyWhoseLengthsGiveTheVolumeAndReturnGoesBack) {
  ASSERT_TRUE(MeasureOb(kGynPackage));
  ASSERT_EQ(Study()->GetKey(), kGynStudy);
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  const std::vector<std::string> gynRows = MenuRows();
  ASSERT_GE(gynRows.size(), 2u);
  EXPECT_EQ(gynRows[0], "GYN");
  EXPECT_EQ(gynRows[1], "Uterus");
  const int32_t uterus = SlotFor(MEAS_MAIL_OPEN_STUDY, kUterusStudy, 257);
  ASSERT_GE(uterus, 0) << ::testing::PrintToString(gynRows);
  PostUiInput(uterus, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetKey() == kUterusStudy && Study()->GetController(); }));
  EXPECT_EQ(MenuRows(), (std::vector<std::string>{"Uterus", "*L", "H", "W", "Return"}));
  EXPECT_EQ(Study()->GetCurrentItem(), kUterusL) << "the sub-study measures its first item";
  EXPECT_EQ(layer->GetLastRequestedMethod(), 1);

  // Each length chosen in the uterus' menu, the first one already running.
  layer->ScriptLengths({2.0f, 3.0f, 4.0f});
  for (int32_t length : {kUterusL, kUterusH, kUterusW}) {
    if (length != kUterusL) {
      const int32_t row = SlotFor(MEAS_MAIL_SELECT_ITEM, length);
      ASSERT_GE(row, 0) << length;
      PostUiInput(row, UI_CLICK, 0);
    }
    ASSERT_TRUE(Eventually([&] {
      HRulerController* c = Study()->GetController();
      return Study()->GetCurrentItem() == length && c && c->IsLive() && !c->IsComplete();
    })) << length;
    Key(SDLK_RETURN, kMeasKeyCtrl);
  }
  std::vector<std::string> rows;
  EXPECT_TRUE(Eventually([&] {
    rows = WindowRows();
    return std::find(rows.begin(), rows.end(), "Vol=12.55 cm\x1B") != rows.end();
  })) << ::testing::PrintToString(rows);
  for (const char* length : {"UT L=2.00 cm", "UT H=3.00 cm", "UT W=4.00 cm"})
    EXPECT_NE(std::find(rows.begin(), rows.end(), length), rows.end()) << length;
  HDBMeasManage* meas = HPatientManager::Instance()->GetMeasDatabase();
  ASSERT_NE(meas, nullptr);
  const std::string copy = root.Host("uterus-copy.db");
  ASSERT_TRUE(CopyExamMeasDatabase(*meas, copy));
  const ProgramResult stored = RunProgram(
      {"sqlite3", copy,
       "SELECT DataId, printf('%.3f', Value) FROM TempHistTable WHERE ResultNo = 0 AND DataId IN (101687, 101688, "
       "101692, " + std::to_string(kUterusVolumeItem) + ") ORDER BY DataId;"});
  ASSERT_EQ(stored.status, 0) << stored.out;
  const ProgramResult volume = RunProgram({"/usr/bin/python3", "-c", "print('%.3f' % (0.523 * 2.0 * 3.0 * 4.0))"});
  ASSERT_EQ(volume.status, 0) << volume.out;
  EXPECT_EQ(stored.out, "101687|2.000\n101688|3.000\n101692|4.000\n101862|" + volume.out);

  const int32_t back = SlotFor(MEAS_MAIL_LEAVE_SUBSTUDY, 0, 6);
  ASSERT_GE(back, 0);
  PostUiInput(back, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Study()->GetKey() == kGynStudy; }));
  const std::vector<std::string> again = MenuRows();
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(again[0], "GYN");
  EXPECT_EQ(again[1], "Uterus");
  EXPECT_LT(SlotFor(MEAS_MAIL_LEAVE_SUBSTUDY, 0, 6), 0) << "the top menu has no Return";
  Key(SDLK_m, kMeasKeyCtrl);
  EXPECT_EQ(Manager()->CurrentStateIndex(), HMeasManager::STATE_OFF);
}

// Frozen PW+B of the simulated vessel: the calipers measure on the
// spectrum. A cycle traced by hand with the trackball gives the values numpy
// gives on the same envelope (the pixels of the drawn trace) by the
// spectrum's own scales.
constexpr int32_t kCardiacPackage = 2;
constexpr int32_t kSimpsonA4cStudy = 109104;                                // SOPID.CAR.SimpsonSPA4C
constexpr int32_t kSimpsonEdvOperation = 104163, kSimpsonEdvItem = 102627;  // MOPID.CAR.Simpson.SP.EDVA4C

// The heart's package on the frozen B image (Ctrl+M): its Simpson SP (A4C)
// row opens the study, which measures its end-diastolic volume by the
// method of discs first. The trackball traces the cavity from one
// side of the valve round the apex to the other, [Set] ends the outline and
// its base line closes it, the axis runs to the apex, and [Set] cuts the
// discs: their volume, as Python sums the discs' diameters, is in the
// result window and the exam, near the cone the outline is (each disc of
// the cone as wide as it is at its middle).
TEST_F(MeasureModeWithProbe, TheVentriclesDiscsGiveItsVolumeInTheWindowAndTheExam) {
  ASSERT_TRUE(MeasureOb(kCardiacPackage));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  const int32_t slot = SlotFor(MEAS_MAIL_OPEN_STUDY, kSimpsonA4cStudy, 257);
  ASSERT_GE(slot, 0) << "the heart's 2-D menu: " << ::testing::PrintToString(MenuRows());
  PostUiInput(slot, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] {
    return Study()->GetKey() == kSimpsonA4cStudy && Study()->GetCurrentItem() == kSimpsonEdvOperation &&
           layer->GetCaliper() && layer->GetLastRequestedMethod() == 39;
  })) << layer->GetLastRequestedMethod() << " " << ::testing::PrintToString(MenuRows());
  EXPECT_EQ(MenuRows(), (std::vector<std::string>{"Simpson SP(A4C)", "*EDVA4C", "ESVA4C", "Return"}));
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerLVSimpsonTrace");
  auto* lv = dynamic_cast<HRulerLV*>(ruler);
  ASSERT_NE(lv, nullptr);
  const float s = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(s, 0.0f);
  ResultWatcher watcher;
  Set();
  Trackball(4, 12, 5);
  Trackball(4, -12, 5);
  Set();
  ASSERT_TRUE(Eventually([&] { return ruler->GetDrawer() == lv->Segment(); })) << "the axis follows the outline";
  EXPECT_EQ(ruler->GetHelpText(), "[Set] finished;short press [Clear] cancel last operation");
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  const std::vector<float>& diameters = lv->Segment()->GetDiscDiameters();
  ASSERT_EQ(diameters.size(), 20u);
  std::string list = "[";
  for (float d : diameters) list += std::to_string(d) + ",";
  const HLine axis = lv->Segment()->GetAxis(), base = lv->Segment()->GetBaseLine();
  char program[1024];
  std::snprintf(program, sizeof program,
                "import math\nd=%s]\ns=%.9g;L=%.9g;W=%.9g\nh=L*s/len(d)\n"
                "v=sum(x*x for x in d)*s*s*3.1415926*h/4000\n"
                "cone=sum(math.pi/4*((F+0.5)/20*W*s)**2*L*s/20 for F in range(20))/1000\nprint(repr(v),repr(cone))",
                list.c_str(), static_cast<double>(s), static_cast<double>(axis.Length()),
                static_cast<double>(base.Length()));
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  double volume = 0, cone = 0;
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%lf %lf", &volume, &cone), 2) << python.out;
  EXPECT_NEAR(volume, cone, 0.1 * cone) << "the discs of a cone from its apex";
  ASSERT_FALSE(watcher.rows.empty());
  EXPECT_EQ(watcher.rows.back().label, "Simpson SP EDVA4C");
  EXPECT_EQ(watcher.rows.back().unit, 18000) << "millilitres";
  EXPECT_NEAR(watcher.rows.back().value, volume, 1e-5 * volume) << python.out;
  char row[64];
  std::snprintf(row, sizeof row, "Simpson SP EDVA4C=%.2f ml", volume);
  std::vector<std::string> rows;
  EXPECT_TRUE(Eventually([&] {
    rows = WindowRows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  })) << row << " in " << ::testing::PrintToString(rows);
  ExpectStoredValue("simpson-copy.db", kSimpsonEdvItem, static_cast<float>(volume), 4);
}

constexpr int32_t kVascularPackage = 8;
constexpr int32_t kManualImtOperation = 115714, kManualImtFirstItem = 115710;  // MOPID.VAS.Manual.IMT, its IMT1

// The vessels' package on the frozen B image (Ctrl+M): Manual IMT measures
// the wall three times with the gauge; each [Set] fixes a wall point, the
// trackball slides the other along the gauge's cross line. The three
// thicknesses and their mean (Python's statistics.mean) are in the window
// and the exam.
TEST_F(MeasureModeWithProbe, ManualImtMeasuresTheWallThreeTimesAndTheirMean) {
  HMeasLayer* layer = nullptr;
  auto* ruler = dynamic_cast<HRulerIMT*>(MeasureWith(kVascularPackage, kManualImtOperation, 17, layer));
  ASSERT_NE(ruler, nullptr);
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Position;[Knob] Direction");
  const float s = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(s, 0.0f);
  ResultWatcher watcher;
  float mm[3] = {};
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(ruler->GetDrawer(), ruler->Gauge(i)) << i;
    Set();
    const HPoint first = ruler->Gauge(i)->FirstPoint();
    EXPECT_EQ(ruler->GetHelpText(), "[Set] End point");
    Trackball(2, 10, 4 + i);
    const HPoint second = ruler->Gauge(i)->SecondPoint();
    EXPECT_EQ(second.x, first.x) << "on the vertical cross line of the gauge at direction 0";
    EXPECT_GT(second.y, first.y) << i << ": " << first.x << "," << first.y << " to " << second.x << "," << second.y;
    EXPECT_EQ(ruler->GetCursor(), second);
    Set();
    mm[i] = HLine(first, second).Length() * s;
  }
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  char program[160];
  std::snprintf(program, sizeof program, "import statistics;print(repr(statistics.mean([%.9g,%.9g,%.9g])))",
                static_cast<double>(mm[0]), static_cast<double>(mm[1]), static_cast<double>(mm[2]));
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  const float mean = std::stof(python.out);
  std::map<std::string, float> last;
  for (const ResultWatcher::Row& row : watcher.rows) last[row.label] = row.value;
  const char* labels[4] = {"Manual IMT IMT1", "Manual IMT IMT2", "Manual IMT IMT3", "Manual IMT Mean"};
  const float want[4] = {mm[0], mm[1], mm[2], mean};
  std::vector<std::pair<int32_t, float>> stored;
  for (int32_t k = 0; k < 4; ++k) {
    ASSERT_TRUE(last.count(labels[k])) << labels[k] << " of " << watcher.rows.size();
    EXPECT_NEAR(last[labels[k]], want[k] / 10.0f, 1e-6f) << labels[k] << ", cm";
    stored.emplace_back(kManualImtFirstItem + k, want[k] / 10.0f);
  }
  ExpectStoredValues("imt-copy.db", stored, 4);
}

// The vessels' package's Vessel Dia: the band of two walls follows the
// cursor and is put down with [Set]; [Set] beside it ends, and the smallest
// distance between its rows (40 pixels) is shown and kept.
TEST_F(MeasureModeWithProbe, TheVesselBandGivesTheDistanceBetweenItsWalls) {
  constexpr int32_t kVesselDiaOperation = 115805, kVesselDiaItem = 115804;
  HMeasLayer* layer = nullptr;
  HRuler* ruler = MeasureWith(kVascularPackage, kVesselDiaOperation, 73, layer);
  ASSERT_NE(ruler, nullptr);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerDiaVasTrace");
  const float s = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(s, 0.0f);
  ResultWatcher watcher;
  Trackball(4, 4, 2);
  const HPoint at = ruler->GetCursor();
  EXPECT_EQ(static_cast<const HVasTraceDrawer*>(ruler->GetDrawer())->Band().Contour().centreX, at.x) << "it follows";
  Set();
  CursorTo(*ruler, HPoint(at.x - 70 - 12, at.y));
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  std::map<std::string, float> last;
  for (const ResultWatcher::Row& row : watcher.rows) last[row.label] = row.value;
  ASSERT_EQ(last.count("Vessel Dia"), 1u) << ::testing::PrintToString(watcher.rows.size());
  EXPECT_NEAR(last["Vessel Dia"], 40 * s / 10.0f, 1e-5f) << "cm";
  ExpectStoredValues("vessel-copy.db", {{kVesselDiaItem, 40 * s / 10.0f}}, 4);
}

// The knob turns the Manual IMT's gauge before its first point: the second
// point then slides along the turned cross line.
TEST_F(MeasureModeWithProbe, TheKnobTurnsTheImtGaugeAcrossASlopingWall) {
  HMeasLayer* layer = nullptr;
  auto* ruler = dynamic_cast<HRulerIMT*>(MeasureWith(kVascularPackage, kManualImtOperation, 17, layer));
  ASSERT_NE(ruler, nullptr);
  Knob(30);
  EXPECT_EQ(ruler->Gauge(0)->GetCursorAngle(), 30);
  Knob(-5);
  ASSERT_EQ(ruler->Gauge(0)->GetCursorAngle(), 25);
  Set();
  const HPoint first = ruler->Gauge(0)->FirstPoint();
  Trackball(0, 10, 4);
  const HPoint second = ruler->Gauge(0)->SecondPoint();
  const double degrees = std::atan2(std::fabs(second.x - first.x), std::fabs(second.y - first.y)) * 180.0 / M_PI;
  EXPECT_NEAR(degrees, 25.0, 4.0) << first.x << "," << first.y << " to " << second.x << "," << second.y;
}

// The orthopaedic package's HIP on the frozen B image: three joint cursors,
// each turned with the wheel and set; alpha and beta are their angles to
// the first line, shown and kept in the exam.
TEST_F(MeasureModeWithProbe, TheHipsThreeLinesGiveAlphaAndBeta) {
  constexpr int32_t kOrthopaedicPackage = 4, kHipOperation = 108935, kAlphaItem = 108925, kBetaItem = 108930;
  HMeasLayer* layer = nullptr;
  auto* ruler = dynamic_cast<HRulerJoint*>(MeasureWith(kOrthopaedicPackage, kHipOperation, 14, layer));
  ASSERT_NE(ruler, nullptr);
  EXPECT_NE(dynamic_cast<HHipController*>(Study()->GetStepController()), nullptr) << "the hip's own controller";
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Position;[Knob] Direction");
  ResultWatcher watcher;
  Knob(-10);
  ASSERT_EQ(ruler->Joint(0)->GetDirection(), 350);
  Set();
  ASSERT_EQ(ruler->GetDrawer(), ruler->Joint(1));
  Knob(-5);
  Trackball(4, 4, 2);
  Set();
  ASSERT_EQ(ruler->GetDrawer(), ruler->Joint(2));
  Knob(12);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  // 350 - 55 - 5 = 290 and 350 - 120 + 12 = 242.
  EXPECT_EQ(ruler->Joint(1)->GetDirection(), 290);
  EXPECT_EQ(ruler->Joint(2)->GetDirection(), 242);
  std::map<std::string, float> last;
  for (const ResultWatcher::Row& row : watcher.rows) last[row.label] = row.value;
  EXPECT_EQ(last["alpha"], 60.0f);
  EXPECT_EQ(last["beta"], 72.0f);
  ExpectStoredValues("hip-copy.db", {{kAlphaItem, 60.0f}, {kBetaItem, 72.0f}}, 1);
}

// The Cardiac package's LV SAX on the frozen B image: [Set] a centre in the
// simulated vessel's dark lumen, [Set] a circle inside it; the border
// search finds the lumen's walls where the picture's middle column shows
// them, and the area of the outline it drew is shown and kept (the method
// offers its first value only); then the automatic three-point trace.
// The pictures on the screen's main layer, which needs a display.
class MeasureModeOnScreen : public MeasureModeWithProbe {
 protected:
  explicit MeasureModeOnScreen(void (*prepare)(const TempRoot& root) = &WithProbeData) : MeasureModeWithProbe(prepare) {
    started = StartDisplay(&presenter);
  }
  ~MeasureModeOnScreen() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  struct ShortAxisCircle;
  void SetShortAxisCircleInTheLumen(ShortAxisCircle& c);
  HHeadlessPresenter presenter;
  bool started = false;
};

constexpr int32_t kBHistOperation = 100397, kBProfileOperation = 100395;  // B.MOPID.GEN.B.Hist, .B.Profile

// The grey level of the main layer, where the frozen image stands under
// the calipers, at each point.
std::vector<int32_t> ImageGrey(const std::vector<HPoint>& points) {
  const std::vector<uint32_t> frame = ScreenArea::Layer();
  const auto width = static_cast<size_t>(GetDisplayDevice(0)->GetWidth());
  std::vector<int32_t> grey;
  for (HPoint p : points) {
    const uint32_t px = frame[size_t(p.y) * width + size_t(p.x)];
    grey.push_back(static_cast<int32_t>(((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF)) / 3));
  }
  return grey;
}

// B Hist's ellipse and B Profile's line on the frozen probe image each open
// a chart of what the image holds under them: the histogram's N and mean
// are those of the pixels inside the ellipse (found here by its equation),
// the profile's maximum, minimum and mean those of the pixels along the
// line. Each chart kind measures in a state of its own with one number, so
// the chart stands in place 1 and a change of kind closes the other's. The
// charts leave with the image that runs again.
TEST_F(MeasureModeOnScreen, BHistAndBProfileChartWhatTheImageHoldsUnderTheirCalipers) {
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kBHistOperation, 59));
  HRuler* hist = layer->GetCaliper();
  EXPECT_STREQ(hist->GetClassName(), "HRulerHistEllipse");
  Trackball(-8, 0, 6);
  Set();
  Trackball(16, 0, 6);
  Set();
  Set();
  ASSERT_TRUE(Eventually([&] { return hist->IsFinished(); }));
  auto* graphs = dynamic_cast<HGraphResultWindow*>(FindObjectById(GRAPH_RESULT_WINDOW_ID));
  ASSERT_NE(graphs, nullptr) << "the result view made the charts' group";
  ASSERT_TRUE(Eventually([&] { return graphs->Chart(0) != nullptr; }));
  auto* histChart = dynamic_cast<HHistGraphWindow*>(graphs->Chart(0));
  ASSERT_NE(histChart, nullptr);
  const HEllipse& e = static_cast<const HEllipseDrawer*>(hist->GetDrawer())->Ellipse();
  const double cx = (e.Axis1().Start().x + e.Axis1().End().x) / 2.0, cy = (e.Axis1().Start().y + e.Axis1().End().y) / 2.0;
  const double a = e.Axis1().Length() / 2.0, b = e.Axis2().Length() / 2.0;
  const double ux = (e.Axis1().End().x - e.Axis1().Start().x) / (2 * a), uy = (e.Axis1().End().y - e.Axis1().Start().y) / (2 * a);
  ASSERT_GT(a, 20);
  std::vector<HPoint> inside;
  for (int32_t y = static_cast<int32_t>(cy - a - 2); y <= cy + a + 2; ++y)
    for (int32_t x = static_cast<int32_t>(cx - a - 2); x <= cx + a + 2; ++x) {
      const double s = ((x - cx) * ux + (y - cy) * uy) / a, t = (-(x - cx) * uy + (y - cy) * ux) / b;
      if (s * s + t * t <= 1) inside.emplace_back(x, y);
    }
  const std::vector<int32_t> greys = ImageGrey(inside);
  ASSERT_EQ(greys.size(), inside.size());
  const double mean = std::accumulate(greys.begin(), greys.end(), 0.0) / static_cast<double>(greys.size());
  // The fill spans run from outline point to outline point.
  EXPECT_NEAR(histChart->N(), static_cast<double>(inside.size()), 0.05 * static_cast<double>(inside.size()));
  EXPECT_NEAR(histChart->Mean(), mean, 2.0);
  EXPECT_GT(histChart->Sd(), 0.0) << "the probe's echoes, not a flat area";

  ASSERT_TRUE(Choose(*layer, kBProfileOperation, 62))
      << Study()->GetCurrentItem() << " " << layer->GetLastRequestedMethod() << " " << ::testing::PrintToString(MenuRows());
  HRuler* profile = layer->GetCaliper();
  EXPECT_STREQ(profile->GetClassName(), "HRulerProfileLine");
  Trackball(-6, -3);
  Set();
  Trackball(12, 5);
  Set();
  ASSERT_TRUE(Eventually([&] { return dynamic_cast<HProfileGraphWindow*>(graphs->Chart(0)) != nullptr; }))
      << "the profile's one place";
  auto* lineChart = dynamic_cast<HProfileGraphWindow*>(graphs->Chart(0));
  EXPECT_EQ(graphs->Chart(1), nullptr) << "leaving the histogram's state closed its chart";
  EXPECT_EQ(HMeasStudyState::Current()->Type(), HMeasStudyState::PROFILE);
  HLine line = static_cast<const HTwoAnchorDrawer*>(profile->GetDrawer())->Line();
  int32_t count = 0;
  const HPoint* points = line.GetPoints(count);
  const std::vector<int32_t> along = ImageGrey(std::vector<HPoint>(points, points + count));
  ASSERT_GT(along.size(), 20u);
  EXPECT_EQ(lineChart->Max(), static_cast<float>(*std::max_element(along.begin(), along.end())));
  EXPECT_EQ(lineChart->Min(), static_cast<float>(*std::min_element(along.begin(), along.end())));
  EXPECT_NEAR(lineChart->Mean(), std::accumulate(along.begin(), along.end(), 0.0) / static_cast<double>(along.size()),
              1e-3);
  EXPECT_EQ(lineChart->GetChartNumber(), 1);
  EXPECT_EQ(lineChart->GetX(), 200);

  // B Hist's Trace tool: back in the histogram's state, the profile's chart
  // closes and the histogram takes place 1.
  PostUiInput(SlotFor(MEAS_MAIL_ITEM_CHOICE, kBHistOperation, 58), UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 58; }));
  HRuler* trace = layer->GetCaliper();
  EXPECT_STREQ(trace->GetClassName(), "HRulerHistTrace");
  Set();
  Trackball(8, 0);
  Trackball(0, 8);
  Trackball(-8, 0);
  Set();
  ASSERT_TRUE(Eventually([&] { return trace->IsFinished(); }));
  ASSERT_TRUE(Eventually([&] { return dynamic_cast<HHistGraphWindow*>(graphs->Chart(0)) != nullptr; }));
  auto* traceChart = dynamic_cast<HHistGraphWindow*>(graphs->Chart(0));
  EXPECT_EQ(graphs->Chart(1), nullptr);
  EXPECT_EQ(traceChart->GetMeasurementId(), 1) << "the chart states' one number";
  HErose outline(*static_cast<const HDrawerTrace*>(trace->GetDrawer())->GetCurrentShape());
  EXPECT_NEAR(traceChart->N(), outline.Area(), 0.1 * outline.Area()) << "the pixels it encloses";

  // B Hist's Rect tool: two corners; the histogram counts every pixel of
  // the rectangle between them; in the same state it takes the one number
  // again, and with it the trace's place.
  PostUiInput(SlotFor(MEAS_MAIL_ITEM_CHOICE, kBHistOperation, 61), UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 61; }));
  HRuler* rect = layer->GetCaliper();
  EXPECT_STREQ(rect->GetClassName(), "HRulerHistRectangle");
  // The histogram runs in its own controller, the rectangle its one step.
  auto* histogram = dynamic_cast<HHistProfileController*>(Study()->GetStepController());
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->GetGraphKind(), HMeasGraphResultGroup::kHistogram);
  EXPECT_EQ(histogram->CurrentStep()->GetMethod(), 61);
  Set();
  Trackball(-6, 4);
  Set();
  ASSERT_TRUE(Eventually([&] { return rect->IsFinished(); }));
  const HRectangle box = static_cast<const HRectangleDrawer*>(rect->GetDrawer())->Rectangle();
  ASSERT_GT(box.Width(), 5);
  ASSERT_GT(box.Height(), 5);
  std::vector<HPoint> cells;
  for (int32_t y = box.Y1(); y <= box.Y2(); ++y)
    for (int32_t x = box.X1(); x <= box.X2(); ++x) cells.emplace_back(x, y);
  const std::vector<int32_t> boxGreys = ImageGrey(cells);
  HHistGraphWindow* rectChart = nullptr;
  ASSERT_TRUE(Eventually([&] {
    rectChart = dynamic_cast<HHistGraphWindow*>(graphs->Chart(0));
    return rectChart && rectChart->N() == static_cast<double>(cells.size());
  })) << "every pixel between the corners, in place 1";
  EXPECT_EQ(graphs->Chart(1), nullptr);
  EXPECT_NEAR(rectChart->Mean(), std::accumulate(boxGreys.begin(), boxGreys.end(), 0.0) / static_cast<double>(cells.size()),
              2.0);

  // F10 in the histogram's state keeps the chart's curve under that state,
  // as the independent reader sees; the strip's thumbnail opens the still
  // again after the charts left, and the runtime measures on in that state
  // with the chart back in place 1, counting what it counted.
  const double counted = rectChart->N(), meanGrey = rectChart->Mean();
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  const size_t chartRow = read.out.find("meas-chart ");
  ASSERT_NE(chartRow, std::string::npos) << read.out;
  const std::string chart = read.out.substr(chartRow, read.out.find('\n', chartRow) - chartRow);
  EXPECT_TRUE(chart.starts_with("meas-chart mode=1 number=1 place=1 kind=5 values=")) << chart;
  EXPECT_TRUE(chart.ends_with(" sum=" + std::to_string(static_cast<int64_t>(counted)))) << chart;
  EXPECT_EQ(read.out.find("meas-chart ", chartRow + 1), std::string::npos) << "the empty place keeps no curve";
  // Of the calipers only the measurement the chart shows, its number and
  // operation beside its key: the newest of the one number, the rectangle.
  const size_t controllerRow = read.out.find("meas-controller ");
  ASSERT_NE(controllerRow, std::string::npos) << read.out;
  EXPECT_NE(read.out.find(" number=1 operation=" + std::to_string(kBHistOperation) + " rulers=1\n", controllerRow),
            std::string::npos)
      << read.out;
  EXPECT_EQ(read.out.find("meas-controller ", controllerRow + 1), std::string::npos) << read.out;
  EXPECT_EQ(read.out.find("meas-ruler method=61 "), read.out.find("meas-ruler ")) << read.out;
  EXPECT_EQ(read.out.find("meas-ruler ", read.out.find("meas-ruler ") + 1), std::string::npos) << read.out;

  Key(SDLK_f, kMeasKeyCtrl);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_TRUE(Eventually([&] { return !graphs->Chart(0) && !graphs->Chart(1); })) << "the charts leave with the calipers";

  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->GetThumbCtrl()->GetRowCount(), 1);
  ActivateStripThumbnail(*strip);
  HHistGraphWindow* back = nullptr;
  ASSERT_TRUE(Eventually([&] {
    back = dynamic_cast<HHistGraphWindow*>(graphs->Chart(0));
    return back != nullptr;
  })) << "the reopened still's chart";
  EXPECT_EQ(back->N(), counted);
  EXPECT_EQ(back->Mean(), meanGrey);
  EXPECT_EQ(back->GetMeasurementId(), 1);
  EXPECT_EQ(graphs->Chart(1), nullptr);
  EXPECT_EQ(HMeasStudyState::Current()->Type(), HMeasStudyState::HISTOGRAM);
  std::vector<std::string> calipers;
  for (const HRuler* r : layer->GetFinishedRulers()) calipers.emplace_back(r->GetClassName());
  EXPECT_EQ(calipers, std::vector<std::string>{"HRulerHistRectangle"}) << "the caliper the still was saved with";
  // The runtime made the still's measurement again and holds its caliper:
  // the one the layer drew back, under the new controller's key.
  ASSERT_EQ(layer->GetFinishedRulers().size(), 1u);
  const HRuler* restored = layer->GetFinishedRulers()[0];
  ASSERT_NE(restored->Controller(), nullptr) << "handed to the measurement made for it";
  auto* owner = dynamic_cast<HRulerController*>(restored->Controller());
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->GetObjectId(), restored->GetKey());
  EXPECT_EQ(owner->GetOperationId(), kBHistOperation);
  const auto* frame = dynamic_cast<HFrmController*>(owner->GetParent());
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(owner->IsGone()) << "its caliper stands on the still";
  EXPECT_FALSE(frame->IsGone());
  // Saved again, the still keeps that measurement as the runtime describes
  // it: the frame's key, its number and operation, its one caliper.
  HDataSet again(TAG_KIND_INT);
  HObject saver;
  ASSERT_EQ(saver.SendMail(MEAS_LAYER_ID, MEAS_MAIL_SAVE_GRAPHICS, 0, reinterpret_cast<intptr_t>(&again)), 1);
  HElement* measurements = FindIntTagGroup(&again, HMeasGraphicsFile::kGroup);
  HElement* controllers = measurements ? FindIntTagGroup(measurements, HMeasGraphicsFile::kControllers) : nullptr;
  HElement* first = controllers ? FindIntTagGroup(controllers, 1) : nullptr;
  ASSERT_NE(first, nullptr);
  const auto value = [first](int32_t tag) {
    int32_t v = 0;
    return GetIntTagValue(&v, 4, tag, first) ? v : -99;
  };
  EXPECT_EQ(value(1), 1) << "its number";
  EXPECT_EQ(value(2), kBHistOperation);
  EXPECT_EQ(value(3), frame->GetObjectId()) << "the measurement's key, not its caliper's";
  EXPECT_EQ(FindIntTagGroup(controllers, 2), nullptr);
}

// The vessel's lumen where it crosses the picture's middle column: the
// longest dark run down it between the sector's top edge and tissue below
// (its rows and its last row); the dark under a fan that ends above the
// window's bottom is no lumen.
struct LumenRun {
  int32_t x = 0, rows = 0, end = 0;
};
LumenRun FindLumenRun(const HRect& region) {
  const std::vector<uint32_t> picture = ScreenArea::Layer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  LumenRun best;
  best.x = (region.left + region.right) / 2;
  int32_t run = 0;
  bool inSector = false;
  for (int32_t y = region.top; y < region.bottom; ++y) {
    const uint32_t p = picture[static_cast<size_t>(y) * width + best.x];
    const uint32_t grey = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
    if (inSector && grey < 12) {
      ++run;
      continue;
    }
    // Tissue closes the run below it.
    if (run > best.rows) best.rows = run, best.end = y - 1;
    inSector = inSector || grey > 40;
    run = 0;
  }
  return best;
}

// The short-axis circle 4 mm across [Set] in the lumen where it crosses
// the picture's middle column, and where the outline it finds crosses that
// column. The walls there stand where the phantom's lumen ends: half its
// chord down the column (the tube tilted 30 degrees) either side of the
// dark run's middle, within half a millimetre, although on the fan probes
// the point targets 20 and 30 mm deep lie a millimetre and a half past
// them, far brighter than the tissue; and never inside the darkest run.
struct MeasureModeOnScreen::ShortAxisCircle {
  HMeasLayer* layer = nullptr;
  HRuler* ruler = nullptr;
  float s = 0;
  LumenRun lumen;
  HPoint centre;
  int32_t top = INT32_MAX, bottom = INT32_MIN;
};

constexpr int32_t kSaxOperation = 115803, kSaxAreaItem = 115801;

void MeasureModeOnScreen::SetShortAxisCircleInTheLumen(ShortAxisCircle& c) {
  ASSERT_TRUE(MeasureOb(kCardiacPackage));
  c.layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(c.layer, nullptr);
  // Its row is on a later page of the heart's 2-D menu: the pages turn as
  // the menu's page key turns them.
  ASSERT_TRUE(TurnMenuPagesTo(kSaxOperation)) << ::testing::PrintToString(MenuRows());
  ASSERT_TRUE(Choose(*c.layer, kSaxOperation, 77)) << ::testing::PrintToString(MenuRows());
  c.ruler = c.layer->GetCaliper();
  ASSERT_STREQ(c.ruler->GetClassName(), "HRulerShortAxisAutoDetection");
  c.s = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(c.s, 0.0f);
  c.lumen = FindLumenRun(c.ruler->GetRegion());
  ASSERT_GT(c.lumen.rows * c.s, 5.0f) << "the lumen crosses the middle column over about 7 mm";
  c.centre = HPoint(c.lumen.x, c.lumen.end - c.lumen.rows / 2);
  CursorTo(*c.ruler, c.centre);
  ASSERT_EQ(c.ruler->GetCursor(), c.centre);
  Set();
  EXPECT_EQ(c.ruler->GetHelpText(), "[Set] Circle");
  // A circle 4 mm across: the walls are looked for out to three times its
  // radius, so that the rays crossing the 6-mm lumen's walls are well over
  // half of them (the lumen runs on beyond the others).
  CursorTo(*c.ruler, HPoint(c.centre.x + static_cast<int32_t>(2.0f / c.s), c.centre.y));
  Set();
  ASSERT_EQ(c.ruler->GetHelpText(), "[Set] End measurement.");
  const auto* drawer = static_cast<const HShorAxisAutoDetectDrawer*>(c.ruler->GetDrawer());
  for (int32_t i = 0; i < drawer->GetOutline().Count(); ++i) {
    const HPoint p = drawer->GetOutline().Points()[i];
    if (std::abs(p.x - c.lumen.x) > 1) continue;
    c.top = std::min<int32_t>(c.top, p.y);
    c.bottom = std::max<int32_t>(c.bottom, p.y);
  }
  const float halfChord = static_cast<float>(HSimPhantom::kVesselRadiusMm / std::cos(30.0 * M_PI / 180.0)) / c.s;
  const float middle = static_cast<float>(c.lumen.end) - static_cast<float>(c.lumen.rows - 1) / 2.0f;
  EXPECT_NEAR(static_cast<float>(c.top), middle - halfChord, 0.5f / c.s) << "the upper wall";
  EXPECT_NEAR(static_cast<float>(c.bottom), middle + halfChord, 0.5f / c.s) << "the lower wall";
  EXPECT_LE(c.top, c.lumen.end - c.lumen.rows + 1) << "the upper wall inside the lumen";
  EXPECT_GE(c.bottom, c.lumen.end) << "the lower wall inside the lumen";
}

// The heart's border tools on the program's own configuration, which names
// the border search the 2-D thread's post-processor runs.
class ShortAxisOnScreen : public MeasureModeOnScreen {
 protected:
  ShortAxisOnScreen() : MeasureModeOnScreen(&WithProbeDataAndProgramFolder) {}
};

TEST_F(ShortAxisOnScreen, TheShortAxisCircleFindsTheLumensWall) {
  ResultWatcher watcher;
  MeasImgFacadeRecorder facade;
  ShortAxisCircle circle;
  ASSERT_NO_FATAL_FAILURE(SetShortAxisCircleInTheLumen(circle));
  // The circle's border came from the 2-D thread: its images held, the
  // search started on the three points, then the border detected.
  EXPECT_EQ(facade.commands, (std::vector<uint32_t>{1067, 1051, 1053}));
  HMeasLayer* layer = circle.layer;
  HRuler* ruler = circle.ruler;
  const float s = circle.s;
  const int32_t x = circle.lumen.x, best = circle.lumen.rows, bestEnd = circle.lumen.end;
  const HPoint centre = circle.centre;
  const auto* drawer = static_cast<const HShorAxisAutoDetectDrawer*>(ruler->GetDrawer());
  int32_t top = INT32_MAX;
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  HErose outline(drawer->GetOutline());
  const float area = static_cast<float>(outline.Area()) * s * s / 100.0f;
  std::map<std::string, float> last;
  for (const ResultWatcher::Row& row : watcher.rows) last[row.label] = row.value;
  EXPECT_NEAR(last["LV SAX Area"], area, 1e-4f * area) << "cm2";
  ExpectStoredValues("sax-copy.db", {{kSaxAreaItem, area}}, 3);

  // The automatic trace in the same lumen: [Set] two points across its
  // lower half, [Set] the tip offered above them; the border found reaches
  // the upper wall where the middle column shows it (the wall's soft rise
  // puts its half-way edge a few pixels outside the darkest run), and a
  // last [Set] cuts it into discs whose volume is shown.
  constexpr int32_t kTraceOperation = 115921;
  ASSERT_TRUE(TurnMenuPagesTo(kTraceOperation)) << ::testing::PrintToString(MenuRows());
  ASSERT_TRUE(Choose(*layer, kTraceOperation, 75)) << ::testing::PrintToString(MenuRows());
  HRuler* trace = layer->GetCaliper();
  ASSERT_STREQ(trace->GetClassName(), "HRulerDiaEndocardiumTrace_tripoints");
  const int32_t r = best / 2;
  for (HPoint p : {HPoint(centre.x - r / 2, centre.y + r / 2), HPoint(centre.x + r / 2, centre.y + r / 2)}) {
    CursorTo(*trace, p);
    Set();
  }
  ASSERT_EQ(trace->GetHelpText(), "[Set] The tip of the heart");
  Set();
  ASSERT_EQ(trace->GetHelpText(), "[Set] End measurement.");
  top = INT32_MAX;
  for (HPoint p : trace->GetDrawer()->ShapePoints(0))
    if (std::abs(p.x - x) <= 1) top = std::min<int32_t>(top, p.y);
  EXPECT_NEAR(top, bestEnd - best + 1, 6) << "the upper wall";
  EXPECT_LT(top, centre.y - r / 2 - 4) << "out from the seed circle's top";
  // The tip was offered by the 2-D thread's apex search (one point
  // followed), the border then searched from the three points.
  EXPECT_GE(facade.Count(1052), 1);
  EXPECT_EQ(facade.Count(1053), 2);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 2; }));
  for (const ResultWatcher::Row& row : watcher.rows) last[row.label] = row.value;
  EXPECT_GT(last["LV AutoTrace EDV"], 0.0f) << "ml";
}

// The same circle on the phased probe's sector and on the linear probe,
// whose vessel shows its wall in layers (a bright intima, a dark media, a
// brighter adventitia): the walls stand at the lumen's edge there too.
class ShortAxisOnOtherProbes : public MeasureModeOnScreen, public ::testing::WithParamInterface<bool> {
 protected:
  // The parameter: the phased probe, else the linear one.
  ShortAxisOnOtherProbes()
      : MeasureModeOnScreen(GetParam() ? &WithPhasedProbeAndProgramFolder : &WithLinearProbeAndProgramFolder) {}
  ~ShortAxisOnOtherProbes() override { unsetenv("HALCYRA_SIM_PROBE"); }
  static void WithPhasedProbeAndProgramFolder(const TempRoot& root) {
    WithPhasedProbe(root);
    WithShippedProgramFolder(root);
  }
  static void WithLinearProbeAndProgramFolder(const TempRoot& root) {
    WithLinearProbe(root);
    WithShippedProgramFolder(root);
  }
};

TEST_P(ShortAxisOnOtherProbes, TheCircleFindsTheLumensWall) {
  ShortAxisCircle circle;
  SetShortAxisCircleInTheLumen(circle);
}

INSTANTIATE_TEST_SUITE_P(PhasedAndLinear, ShortAxisOnOtherProbes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Phased" : "Linear"; });

// The vessels' package's IMT on the frozen B image: the region follows the
// trackball; [Set] just below the lumen searches the far wall. Its right
// edge drawn in to 3 mm and the region moved back onto the middle column,
// the wall crosses the whole region and each change searches again; [Set]
// beside it ends. The borders stand as far apart as the phantom's intima
// and media, measured down a column (0.7 mm across a wall 30 degrees off
// level), within two pixels; the window shows the values, and the exam
// keeps them with the side, segment and wall they were measured at, where
// the IMT report's summary and the structured report's records find them.
// On the screen as MeasureModeOnScreen, with the simulated linear probe and
// the program's own fonts and layouts, which the report prints with.
class MeasureImtOnScreen : public MeasureModeOnScreen {
 protected:
  MeasureImtOnScreen() : MeasureModeOnScreen(&WithLinearProbeAndProgramFolder) {}
  ~MeasureImtOnScreen() override { unsetenv("HALCYRA_SIM_PROBE"); }
  static void WithLinearProbeAndProgramFolder(const TempRoot& root) {
    WithLinearProbe(root);
    WithShippedProgramFolder(root);
  }
};

TEST_F(MeasureImtOnScreen, TheImtRegionFindsTheFarWallsLayers) {
  constexpr int32_t kCcaImtOperation = 113268, kCcaMaxItem = 107344, kCcaMeanItem = 107352;
  // A dog's exam in the vessels' exam mode, chosen by its keys, whose
  // report the user makes the IMT report in Setup's measurement presets.
  ASSERT_NO_FATAL_FAILURE(RegisterAnimalByKeys(SPECIES_DOG, "Rex"));
  ASSERT_TRUE(ChooseExamMode(ExamModeOfPackage(kVascularPackage)));
  ASSERT_NO_FATAL_FAILURE(ChooseReportTemplateBySetup("IMTReportTemplate", [&] { Pump(); }));
  HMeasLayer* layer = nullptr;
  auto* ruler = dynamic_cast<HIMTRuler*>(MeasureWith(kVascularPackage, kCcaImtOperation, 82, layer));
  ASSERT_NE(ruler, nullptr) << ::testing::PrintToString(MenuRows());
  EXPECT_EQ(ruler->GetHelpText(), "[TrackBall] Move ROI; [Set] Start measurement.");
  const float s = HBImageRulerView().GetMmPerPixel();
  ASSERT_GT(s, 0.0f);
  const LumenRun lumen = FindLumenRun(ruler->GetRegion());
  ASSERT_GT(lumen.rows * s, 5.0f);
  // Turned upside down (Ctrl+'), the picture is no longer the one the
  // region was put on: the region goes and the measurement offers a new
  // one, on which [Set] is refused with its reason (the layers come in the
  // other order down a column); turned back, a new region again.
  const auto refusals = [&] {
    return std::count(boxes.shown.begin(), boxes.shown.end(), "Information: Can not measure on filp image");
  };
  for (const bool flipped : {true, false}) {
    SCOPED_TRACE(flipped ? "turned over" : "turned back");
    Key(SDLK_QUOTE, kCtrl);
    ASSERT_TRUE(Eventually([&] { return HBImageRulerView().IsImageFlipped() == flipped; }));
    ASSERT_TRUE(Eventually([&] { return (ruler = dynamic_cast<HIMTRuler*>(layer->GetCaliper())) != nullptr; }));
    EXPECT_EQ(ruler->GetHelpText(), "[TrackBall] Move ROI; [Set] Start measurement.");
    if (!flipped) break;
    Set();
    EXPECT_EQ(refusals(), 1) << ::testing::PrintToString(boxes.shown);
    EXPECT_EQ(ruler->GetHelpText(), "[TrackBall] Move ROI; [Set] Start measurement.");
  }
  ResultWatcher watcher;
  MeasImgFacadeRecorder facade;
  HROIRulerDrawer& d = *ruler->Drawer();
  const HPoint centre(lumen.x, lumen.end + static_cast<int32_t>(0.6f / s));
  CursorTo(*ruler, centre);
  EXPECT_EQ(d.Roi().x1, centre.x - d.Roi().Width() / 2) << "the region follows the cursor";
  EXPECT_NEAR(d.Roi().Width() * s, 10.0f, s) << "10 mm";
  Set();
  ASSERT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  EXPECT_EQ(refusals(), 1);
  // The right edge in to 3 mm.
  HIMTRoi r = d.Roi();
  CursorTo(*ruler, HPoint(r.x2, r.y1 + r.Height() / 2 + 7));
  ASSERT_EQ(ruler->GetHelpText(), "[Set] Edit ROI size.");
  EXPECT_EQ(ruler->Drawer()->GetCursorMarkShape(), IMTArrowCursorShape(122)) << "the edge's double arrow";
  Set();
  CursorTo(*ruler, HPoint(r.x1 + static_cast<int32_t>(3.0f / s), ruler->GetCursor().y));
  Set();
  ASSERT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  r = d.Roi();
  EXPECT_NEAR(r.Width() * s, 3.0f, 2 * s);
  // Back onto the middle column: [Set] on the region's interior, away from
  // its traces.
  HPoint inside(-1, -1);
  for (int32_t y = r.y1; y <= r.y2 && inside.x < 0; ++y)
    for (int32_t x = r.x1; x <= r.x2 && inside.x < 0; ++x)
      if (HIMTSensorRegistry::KindAt(d, x, y) == 3) inside = HPoint(x, y);
  ASSERT_GE(inside.x, 0);
  CursorTo(*ruler, inside);
  ASSERT_EQ(ruler->GetHelpText(), "[Set] Move ROI.");
  Set();
  CursorTo(*ruler, centre);
  Set();
  ASSERT_EQ(ruler->GetHelpText(), "[Set] End measurement.");
  r = d.Roi();
  EXPECT_EQ(r.x1 + r.Width() / 2, centre.x);
  const HIMTTraceData& data = d.TraceData();
  ASSERT_NE(data.GetMean(), kIMTNoValue);
  EXPECT_GE(data.GetQualityIndex(), 0.9f) << "the wall crosses the whole region";
  const float across = static_cast<float>(HSimPhantom::kIntimaMediaMm / std::cos(30.0 * M_PI / 180.0));
  EXPECT_NEAR(data.GetMean() * s, across, 2 * s) << "mm down a column; pixel " << s;
  RecordProperty("mean_mm", std::to_string(data.GetMean() * s) + " of " + std::to_string(across) + ", pixel " +
                                std::to_string(s) + " mm, sd " + std::to_string(data.GetStd() * s) + " mm");
  // The upper border is the lumen's.
  int32_t checked = 0;
  for (int32_t i = 0; i < data.GetPointCount(1); ++i) {
    if (data.GetPoints(1)[i].x != lumen.x || !data.GetPoints(1)[i].flag) continue;
    EXPECT_NEAR(data.GetPoints(1)[i].y, lumen.end + 1, 3);
    ++checked;
  }
  EXPECT_EQ(checked, 1) << "the middle column measured";
  // The borders were searched by the 2-D thread's post-processor, its
  // images held from the first search on: each search then its results.
  ASSERT_FALSE(facade.commands.empty());
  EXPECT_EQ(facade.commands.front(), 1067u);
  EXPECT_GE(facade.Count(1055), 3) << "the first region, its edge drawn in, moved back";
  EXPECT_GE(facade.Count(1056), facade.Count(1055));
  EXPECT_EQ(facade.Count(1051) + facade.Count(1053), 0);
  // [Set] beside the region ends.
  CursorTo(*ruler, HPoint(r.x2 + 20, r.y1 - 10));
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  // The shipped layout's finished colour on the region and its traces,
  // not the colour other finished rulers take.
  const auto finished = static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue("IMT_RULER_FINISHED_COLOR"));
  EXPECT_NE(finished, HRuler::InactiveColour());
  EXPECT_EQ(ruler->GetMarkColor(), finished);
  EXPECT_EQ(d.GetTracePattern(1)->GetColor(), finished);
  std::map<std::string, float> last;
  for (const ResultWatcher::Row& row : watcher.rows) last[row.label] = row.value;
  const float mean = data.GetMean() * s, max = data.GetMax() * s;
  ASSERT_EQ(last.count("Dist CCA IMT Mean"), 1u) << watcher.rows.size();
  EXPECT_NEAR(last["Dist CCA IMT Mean"], mean / 10.0f, 1e-5f) << "cm";
  EXPECT_NEAR(last["Dist CCA IMT Max"], max / 10.0f, 1e-5f);
  EXPECT_NEAR(last["Dist CCA IMT Quality Index"], data.GetQualityIndex(), 1e-5f);
  // Side 2 (right), segment 1 (the angle slot's first, "60"), the far wall.
  const ProgramResult rows = StoredRows("imt-roi-copy.db", "SELECT DataId, Qualifier, printf('%.4f', Value) FROM TempHistTable "
                                                           "WHERE ResultNo = 0 AND DataId IN (107344, 107352) ORDER BY DataId;");
  ASSERT_EQ(rows.status, 0) << rows.out;
  char want[160];
  std::snprintf(want, sizeof want, "%d|Loc=Right;Wall=Far;Angle=60|%.4f\n%d|Loc=Right;Wall=Far;Angle=60|%.4f\n", kCcaMaxItem,
                static_cast<double>(max / 10.0f), kCcaMeanItem, static_cast<double>(mean / 10.0f));
  EXPECT_EQ(rows.out, want);
  HDBInterface db(HPatientManager::Instance()->GetMeasDatabase(), -1);
  std::vector<HStudyItem<HIMTReportMeasItem>> summary;
  FillIMTReportTemplate(db, summary);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].operationId, kCcaImtOperation);
  EXPECT_EQ(summary[0].side, 2);
  EXPECT_EQ(summary[0].segment, 1);
  ASSERT_FALSE(summary[0].items.empty());
  EXPECT_NEAR(summary[0].items[0].values[0].second, max, 1e-4f) << "millimetres on the report's page";
  // The structured report's records: the site's values under their side,
  // segment and wall.
  std::vector<HDcmSRMeasInfo> records;
  db.GetSRMeasInfo(1, records);
  const auto record = std::find_if(records.begin(), records.end(),
                                   [&](const HDcmSRMeasInfo& r) { return r.m_nItemId == kCcaMeanItem; });
  ASSERT_NE(record, records.end()) << records.size();
  EXPECT_EQ(record->m_nLoc, 2);
  EXPECT_EQ(record->m_nWall, 2);
  EXPECT_EQ(record->m_nAngle, 1);
  EXPECT_NEAR(std::stof(record->m_strValues[0]), mean / 10.0f, 1e-4f) << record->m_strValues[0];
  // The exam's report (Ctrl+R) prints the site's Max and Mean and their
  // composite mean in millimetres.
  if (!ProgramAvailable("pdftotext")) return;
  ProgramResult text;
  ASSERT_NO_FATAL_FAILURE(PrintReportByKeys(text));
  for (const float mm : {max, mean}) {
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.3fmm", static_cast<double>(mm));
    EXPECT_NE(text.out.find(printed), std::string::npos) << printed << " in\n" << text.out;
  }
  EXPECT_NE(text.out.find("Composite Mean IMT"), std::string::npos) << text.out;
}

class MeasureZivudid : public MeasureModeWithProbe {
 protected:
  // F5, F6: PW+B, scanning until the strip shows a good part of a sweep.
  // The 2-D picture beside the strip is the last one the probe made before
  // PW alone took over: a start still without one would leave none to
  // freeze.
  bool ScanPw() {
    if (!UntilLive()) return false;
    PwKeysToPwB();
    Key(SDLK_F6);
    return Eventually([] { return Mode() == 0x4004; }) &&
           Eventually([] { return StoredFrames(CINE_KIND_PW) > 200; }, 120);
  }
  // PW scanned and frozen, Ctrl+C: the General Zivudid menu's first item,
  // the velocity, on the spectrum; null when a step fails.
  HRuler* StartVelocity(HMeasLayer*& layer) {
    if (!ScanPw() || !(layer = StartCalipers())) return nullptr;
    HRuler* ruler = layer->GetCaliper();
    return ruler && std::string(ruler->GetClassName()) == "HRulerVelo" ? ruler : nullptr;
  }
  // F5, the gate onto the simulated vessel (2.4 cm deep: steps of ten
  // pixels, then single ones), F6, until the strip holds a whole sweep of
  // the vessel's beats.
  bool ScanPwInTheVessel() {
    if (!UntilLive()) return false;
    PwKeysToPwB();
    const auto* range = dynamic_cast<const HCDDispRange*>(FindObjectById(HCDDispRange::kObjectId));
    if (!Eventually([] { return Mode() == 0x4008; }) || !range) return false;
    constexpr float kDepth = 2.4f;
    for (int32_t step : {10, 1})
      for (int32_t i = 0; i < 200 && std::fabs(range->GetGateDepth() - kDepth) > 0.05f; ++i) {
        const float before = range->GetGateDepth();
        Trackball(0, kDepth > before ? step : -step, 1);
        if ((range->GetGateDepth() - kDepth) * (before - kDepth) < 0 && step > 1) break;
      }
    if (std::fabs(range->GetGateDepth() - kDepth) > 0.05f) return false;
    Key(SDLK_F6);
    const int32_t width = HSpectrumRulerView().GetImageRegion().Width();
    return Eventually([] { return Mode() == 0x4004; }) &&
           Eventually([&] { return StoredFrames(CINE_KIND_PW) > std::max(width, 200) + 20; }, 120);
  }
  // What numpy makes of an envelope.
  struct Numpy {
    double ps = 0, ed = 0, mean = 0, vti = 0, pi = 0, ri = 0;
    int hr = 0;
    // As the window shows them: two decimals.
    std::string text[6];
    std::string out;
  };
  // The trace ruler draws a cycle from the zero line with the trackball: a
  // steep rise, a slow fall with a notch, the end of the cycle; numpy's
  // values of the envelope drawn, once it is finished.
  ::testing::AssertionResult TraceACycle(HMeasLayer& layer, HRuler& ruler, Numpy& numpy) {
    HSpectrumRulerView spectrum;
    const HRect strip = spectrum.GetImageRegion();
    const float vs = spectrum.GetVelocityPerPixel(), ts = spectrum.GetMsPerPixel();
    const int32_t baseline = spectrum.GetBaselineRow();
    if (ruler.GetRegion() != strip || strip.Width() < 200 || !(vs > 0) || !(ts > 0))
      return ::testing::AssertionFailure() << "not on the spectrum: " << strip.Width() << " by " << strip.Height();
    const int32_t zero = std::clamp(baseline, strip.top + 2, strip.bottom - 3);
    const bool up = !spectrum.IsDisplayInverted();
    const int32_t room = up ? zero - strip.top - 2 : strip.bottom - 3 - zero;
    if (room < 40) return ::testing::AssertionFailure() << "no room for flow towards the probe";
    const size_t finished = layer.GetFinishedRulers().size();
    Trackball(-strip.Width() / 12, (zero - ruler.GetCursor().y) / 4);
    Set();
    if (ruler.GetHelpText() != "[Set] Finish tracing") return ::testing::AssertionFailure() << ruler.GetHelpText();
    const int32_t rise = (up ? -1 : 1) * room / 8, fall = -rise / 2;
    Trackball(4, rise, 4);
    Trackball(10, fall, 5);
    Trackball(8, -fall / 2, 2);
    Trackball(12, fall / 3, 6);
    Set();
    if (!Eventually([&] { return layer.GetFinishedRulers().size() == finished + 1; }))
      return ::testing::AssertionFailure() << "the trace did not finish";
    const auto* drawer = static_cast<const HDrawerPWTrace*>(ruler.GetDrawer());
    const int32_t n = drawer->GetTracePointCount();
    std::vector<int16_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    drawer->GetTracePoints(xs.data(), ys.data());
    return NumpyOf(xs, ys, spectrum, numpy);
  }
  // numpy's values of an envelope of screen rows over the spectrum's zero
  // line; not ok for less than a cycle's worth. The strip's own envelope
  // stands a column wider than the flow on each flank: its mean and
  // integral take the lowest flow of each column and its neighbours.
  static ::testing::AssertionResult NumpyOf(const std::vector<int16_t>& xs, const std::vector<int16_t>& ys,
                                            HSpectrumRulerView& spectrum, Numpy& numpy, bool stripEnvelope = false) {
    const float vs = spectrum.GetVelocityPerPixel(), ts = spectrum.GetMsPerPixel();
    const int32_t baseline = spectrum.GetBaselineRow();
    const bool up = !spectrum.IsDisplayInverted();
    const auto n = static_cast<int32_t>(xs.size());
    std::string x = "[", y = "[";
    for (int32_t i = 0; i < n; ++i) {
      x += std::to_string(xs[static_cast<size_t>(i)]) + ",";
      y += std::to_string(ys[static_cast<size_t>(i)]) + ",";
    }
    char scales[160];
    std::snprintf(scales, sizeof scales, "vs,ts,b,inv=%.9g,%.9g,%d,%d\n", static_cast<double>(vs),
                  static_cast<double>(ts), baseline, up ? 0 : 1);
    const std::string program =
        std::string("import numpy as np\n") + scales + "x=np.array(" + x + "],float)\nv=(b-np.array(" + y +
        "],float))*(-1 if inv else 1)\nk=int(np.argmax(np.abs(v)))\nps=v[k]*vs;ed=v[-1]*vs\n"
        "w=v.copy()\n" +
        (stripEnvelope ? "for i in range(len(v)):\n"
                         "  for j in range(max(i-1,0),min(i+2,len(v))):\n"
                         "    w[i]=v[j] if abs(v[j])<abs(w[i]) else w[i]\n"
                       : "") +
        "area=np.trapz(w,x)\nmean=vs*area/(x[-1]-x[0]);vti=vs*area*ts/1000\n"
        "pi=abs((ps-ed)/mean);ri=abs((ps-ed)/ps)\n"
        "print(repr(ps),repr(ed),repr(mean),repr(vti),repr(pi),repr(ri),int(60000/((x[-1]-x[0])*ts)+0.5),"
        "' '.join('%.2f'%t for t in (ps,ed,mean,vti,pi,ri)))";
    const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
    numpy.out = python.out;
    char t[6][32] = {};
    if (python.status != 0 ||
        std::sscanf(python.out.c_str(), "%lf %lf %lf %lf %lf %lf %d %31s %31s %31s %31s %31s %31s", &numpy.ps,
                    &numpy.ed, &numpy.mean, &numpy.vti, &numpy.pi, &numpy.ri, &numpy.hr, t[0], t[1], t[2], t[3], t[4],
                    t[5]) != 13)
      return ::testing::AssertionFailure() << python.out;
    for (int i = 0; i < 6; ++i) numpy.text[i] = t[i];
    if (n < 40 || numpy.ps < 10) return ::testing::AssertionFailure() << "too small a cycle: " << python.out;
    return ::testing::AssertionSuccess();
  }
  // The last value of each label the watcher saw (in last); PS, ED, TAMAX,
  // VTI and HR as numpy has them.
  static void ExpectTraceValues(const ResultWatcher& watcher, const Numpy& numpy,
                                std::map<std::string, ResultWatcher::Row>& last) {
    for (const auto& row : watcher.rows) last[row.label] = row;
    const struct {
      const char* label;
      double want;
    } expected[] = {{"PS", numpy.ps}, {"ED", numpy.ed}, {"TAMAX", numpy.mean}, {"VTI", numpy.vti},
                    {"HR", static_cast<double>(numpy.hr)}};
    for (const auto& e : expected) {
      ASSERT_EQ(last.count(e.label), 1u) << e.label << " of " << watcher.rows.size();
      EXPECT_NEAR(last[e.label].value, e.want, 1e-5 * std::fabs(e.want) + 1e-6) << e.label << " " << numpy.out;
    }
  }
  // Each row is in the result window, sooner or later.
  void ExpectWindowRows(const std::vector<std::string>& want) {
    for (const std::string& row : want)
      EXPECT_TRUE(Eventually([&] {
        const std::vector<std::string> rows = WindowRows();
        return std::find(rows.begin(), rows.end(), row) != rows.end();
      })) << row << " in the result window: " << ::testing::PrintToString(WindowRows());
  }
};

constexpr int32_t kDTraceOperation = 100418, kDTracePsItem = 100136, kDTraceEdItem = 100137, kDTraceHrItem = 100144;
constexpr int32_t kAccelerationOperation = 100420, kPsEdOperation = 100427, kPsEdRiItem = 100221, kTimeOperation = 100421;
constexpr int32_t kDogUmbilicalArtery = 115611, kDogUmbilicalRi = 115607, kDogUmbilicalPi = 115608;

// Ctrl+C on the frozen spectrum: the General Zivudid menu, its velocity
// first; its D Trace draws the envelope by hand. Its values are shown and
// kept in the exam.
TEST_F(MeasureZivudid, TheHandTraceOfACycleShowsWhatNumpyGivesOnItsEnvelope) {
  ASSERT_TRUE(ScanPw());
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->GetCaliper()->GetClassName(), "HRulerVelo") << "the Zivudid menu starts with its velocity";
  ASSERT_TRUE(Choose(*layer, kDTraceOperation, 32)) << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerPWTrace");
  EXPECT_EQ(ruler->GetHelpText(), "[Set] Start measure position");
  ResultWatcher watcher;
  Numpy numpy;
  ASSERT_TRUE(TraceACycle(*layer, *ruler, numpy));

  std::map<std::string, ResultWatcher::Row> last;
  ASSERT_NO_FATAL_FAILURE(ExpectTraceValues(watcher, numpy, last));
  // In the items' units, the heart rate that of the cycle's span.
  ExpectWindowRows({"PS=" + numpy.text[0] + " cm/s", "ED=" + numpy.text[1] + " cm/s",
                    "TAMAX=" + numpy.text[2] + " cm/s", "VTI=" + numpy.text[3] + " cm",
                    "HR=" + std::to_string(numpy.hr) + " Bpm"});
  EXPECT_GT(numpy.hr, 40);
  EXPECT_LT(numpy.hr, 240) << "a heart's cycle";
  ExpectStoredValues("zivudid-trace-copy.db",
                     {{kDTracePsItem, last["PS"].value}, {kDTraceEdItem, last["ED"].value}, {kDTraceHrItem, numpy.hr}},
                     2);
}

// The D Trace row's Auto tool on the frozen spectrum: [Set] at two columns
// takes the envelope the imaging side found there while scanning (in most
// columns, and far enough from the zero line for a cycle); its values are
// numpy's on that envelope, its flanks narrowed for the mean and integral,
// shown and kept in the exam.
TEST_F(MeasureZivudid, TheAutoTraceMeasuresTheEnvelopeFoundBetweenTwoColumns) {
  ASSERT_TRUE(ScanPwInTheVessel());
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  const int32_t autoTool = SlotFor(MEAS_MAIL_ITEM_CHOICE, kDTraceOperation, 34);
  ASSERT_GE(autoTool, 0) << "the D Trace row offers Auto";
  PostUiInput(autoTool, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 34; }))
      << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerAutoPWMark");
  EXPECT_EQ(ruler->GetHelpText(), "[TB] First control point");
  HSpectrumRulerView spectrum;
  const HRect strip = spectrum.GetImageRegion();
  ASSERT_EQ(ruler->GetRegion(), strip);
  const size_t finished = layer->GetFinishedRulers().size();
  ResultWatcher watcher;
  CursorTo(*ruler, HPoint(strip.left + 8, ruler->GetCursor().y));
  ASSERT_EQ(ruler->GetCursor().x, strip.left + 8);
  Set();
  ASSERT_EQ(ruler->GetHelpText(), "[TB] Second control point");
  CursorTo(*ruler, HPoint(strip.right - 9, ruler->GetCursor().y));
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == finished + 1; }));

  const auto* drawer = static_cast<const HPWAutoTraceDrawer*>(ruler->GetDrawer());
  const int32_t n = drawer->GetTracePointCount();
  std::vector<int16_t> xs(static_cast<size_t>(std::max(n, 1))), ys(xs.size());
  drawer->GetTracePoints(xs.data(), ys.data());
  const auto found = std::count_if(ys.begin(), ys.end(), [&](int16_t v) { return v != drawer->Reader().GetLevel(); });
  EXPECT_GT(found, n * 3 / 4) << "columns with an envelope of " << n;
  drawer->ConvertTraceValues(ys.data(), n, strip);
  Numpy numpy;
  ASSERT_TRUE(NumpyOf(xs, ys, spectrum, numpy, true));
  EXPECT_FALSE(drawer->ShapePoints(0).empty()) << "the envelope drawn";

  std::map<std::string, ResultWatcher::Row> last;
  ASSERT_NO_FATAL_FAILURE(ExpectTraceValues(watcher, numpy, last));
  ExpectWindowRows({"PS=" + numpy.text[0] + " cm/s", "TAMAX=" + numpy.text[2] + " cm/s"});
  ExpectStoredValues("zivudid-auto-copy.db", {{kDTracePsItem, last["PS"].value}, {kDTraceEdItem, last["ED"].value}}, 2);

  // The measurement side reads the same envelope through the image
  // adapter: rows of each kind as the strip keeps them, -1 where a column
  // has none, and no column before the oldest one the strip still holds.
  HMeasImgInterface* images = GetMeasImgInterfaceHolder().Get();
  const HRealImgTool* tool = HRealImgTool::GetInstance();
  ASSERT_TRUE(images && tool);
  const int32_t oldest = tool->FirstHeldColumn(HSpecAutoCalcView::kPwStrip);
  ASSERT_GE(oldest, 0);
  constexpr int32_t kColumns = 64;
  for (int32_t kind = 0; kind < 3; ++kind) {
    std::vector<int16_t> rows(kColumns, 99), envelope;
    images->ReadTraceRows(kind, {oldest}, kColumns, rows.data());
    ASSERT_TRUE(images->ReadEnvelopeColumns(oldest, oldest + kColumns - 1, kind, envelope));
    int32_t held = 0;
    for (int32_t i = 0; i < kColumns; ++i) {
      int16_t trace[3];
      const int16_t expected = tool->ReadColumnTrace(HSpecAutoCalcView::kPwStrip, oldest + i, trace) ? trace[kind] : -1;
      held += expected != -1;
      EXPECT_EQ(rows[static_cast<size_t>(i)], expected) << "kind " << kind << " column " << oldest + i;
      EXPECT_EQ(envelope[static_cast<size_t>(i)], expected) << "kind " << kind << " column " << oldest + i;
    }
    EXPECT_GT(held, kColumns / 2) << kind;
  }
  std::vector<int16_t> none;
  EXPECT_FALSE(images->ReadEnvelopeColumns(5, 4, 0, none));
  EXPECT_FALSE(images->ReadEnvelopeColumns(-1, 4, 0, none));
  EXPECT_TRUE(images->IsColumnAvailable(oldest));
  EXPECT_FALSE(images->IsColumnAvailable(oldest - 1));
  HMeasDisplayModeSummary summary;
  EXPECT_EQ(images->GetDisplayModeSummary(summary), 0);
  EXPECT_EQ(std::vector<int32_t>({summary.count2D, summary.pw, summary.cw}), std::vector<int32_t>({1, 1, 0}));
}

// The General menu's velocity and acceleration: each point's velocity is its
// row's distance from the zero line by the spectrum's velocity scale, the
// time between the two points that of their columns, as Python works them
// out from the points placed.
// Frozen in PW+B, the image adapter lists the B image and the spectrum,
// the spectrum where its calipers find it and with the scales its axes
// show; the display layout taken from the list is a 2-D image and a PW
// spectrum.
TEST_F(MeasureZivudid, TheImageAdapterListsTheFrozenSpectrumWithTheScalesItsAxesShow) {
  ASSERT_TRUE(ScanPw());
  ASSERT_TRUE(FreezeByKey());
  HMeasImgInterface* images = GetMeasImgInterfaceHolder().Get();
  ASSERT_NE(images, nullptr);
  HMeasImageList list;
  ASSERT_TRUE(images->GetImageList(list, nullptr));
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.images[0].kind, HMeasImageInfo::kTwoD);
  const HMeasImageInfo& pw = list.images[1];
  ASSERT_EQ(pw.kind, HMeasImageInfo::kSpectrum);
  EXPECT_EQ(pw.subKind, 4);
  EXPECT_FALSE(pw.IsLive());
  HSpectrumRulerView spectrum;
  const HRect strip = spectrum.GetImageRegion();
  EXPECT_EQ(std::vector<int32_t>({pw.x, pw.y, pw.x + pw.width, pw.y + pw.height}),
            std::vector<int32_t>({strip.left, strip.top, strip.right, strip.bottom}));
  EXPECT_NEAR(pw.velocityPerPixel, spectrum.GetVelocityPerPixel(), 1e-3 * spectrum.GetVelocityPerPixel());
  EXPECT_NEAR(pw.y + pw.baselineRow, spectrum.GetBaselineRow(), 1);
  EXPECT_EQ(pw.inverted != 0, spectrum.IsDisplayInverted());
  const HMeasImgInterface::DisplayLayout layout = images->GetDisplayLayout();
  EXPECT_EQ(std::vector<int32_t>({layout.images2D, layout.m, layout.pw, layout.cw}), std::vector<int32_t>({1, 0, 1, 0}));
}

TEST_F(MeasureZivudid, TheVelocityAndTheAccelerationReadTheSpectrumsScales) {
  HMeasLayer* layer = nullptr;
  HRuler* ruler = StartVelocity(layer);
  ASSERT_NE(ruler, nullptr);
  HSpectrumRulerView spectrum;
  const double vs = spectrum.GetVelocityPerPixel(), ts = spectrum.GetMsPerPixel();
  const int32_t b = spectrum.GetBaselineRow(), sign = spectrum.IsDisplayInverted() ? -1 : 1;
  ResultWatcher watcher;
  Trackball(0, -12);
  const HPoint at = ruler->GetCursor();
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  // The velocity stands as the [Set] left it; it followed the cursor before.
  ResultWatcher::Row velocity{};
  for (const auto& row : watcher.rows)
    if (row.label == "Vel") velocity = row;
  ASSERT_EQ(velocity.label, "Vel");
  ASSERT_TRUE(Choose(*layer, kAccelerationOperation, 19)) << layer->GetLastRequestedMethod();
  HRuler* accel = layer->GetCaliper();
  ASSERT_STREQ(accel->GetClassName(), "HRulerAcceleration");
  EXPECT_EQ(accel->GetHelpText(), "[Set] First measure position");
  Trackball(-6, 5);
  const HPoint p1 = accel->GetCursor();
  Set();
  Trackball(8, -6);
  const HPoint p2 = accel->GetCursor();
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 2; }));
  char program[320];
  std::snprintf(program, sizeof program,
                "vs,ts,b,s=%.9g,%.9g,%d,%d\nv=lambda y:s*(b-y)*vs\nv0,v1,v2=v(%d),v(%d),v(%d)\nt=abs(%d-%d)*ts\n"
                "print(repr(v0),repr(v1),repr(v2),repr(t),repr(abs(v2-v1)/t*1000),'%%.2f'%%v0)",
                vs, ts, b, sign, at.y, p1.y, p2.y, p2.x, p1.x);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  double v0 = 0, v1 = 0, v2 = 0, t = 0, a = 0;
  char shown[32] = {};
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%lf %lf %lf %lf %lf %31s", &v0, &v1, &v2, &t, &a, shown), 6)
      << python.out;
  std::map<std::string, ResultWatcher::Row> last;
  for (const auto& row : watcher.rows) last[row.label] = row;
  EXPECT_NEAR(velocity.value, v0, 1e-5 * std::fabs(v0) + 1e-6) << python.out;
  EXPECT_NEAR(last["Vel1"].value, v1, 1e-5 * std::fabs(v1) + 1e-6) << python.out;
  EXPECT_NEAR(last["Vel2"].value, v2, 1e-5 * std::fabs(v2) + 1e-6) << python.out;
  EXPECT_NEAR(last["Time"].value, t, 1e-6 * t) << python.out;
  EXPECT_NEAR(last["Accel"].value, a, 1e-5 * a) << python.out;
  ExpectWindowRows({std::string("Vel=") + shown + " cm/s"});

  // The frozen spectrum's own changes reach the measurement side through
  // the imaging proxy, which tells of a changed image only when its record
  // changed: the trace's smoothing, which the record does not hold, leaves
  // the calipers standing; inverting the spectrum turns its scale over, so
  // its calipers go and the views read it inverted.
  struct ChangeCount : HObject {
    ChangeCount() {
      SubscribeMail(APP_IMG_ONE_CHANGED, APP_IMG_PROXY_ID);
      SubscribeMail(2428, HPwImg::kObjectId);  // the spectrum's trace smoothing
    }
    ~ChangeCount() override { UnsubscribeAllMails(); }
    void OnMail(HMessage& r) override { ++(r.mailId == APP_IMG_ONE_CHANGED ? changed : smoothed); }
    int32_t changed = 0, smoothed = 0;
  } count;
  PostUiInput(53424, UI_CLICK, 0);  // Trace Smooth
  ASSERT_TRUE(Eventually([&] { return count.smoothed > 0; })) << "the spectrum told no smoothing";
  Pump();
  EXPECT_EQ(count.changed, 0) << "nothing the application reads changed";
  EXPECT_EQ(layer->GetFinishedRulers().size(), 2u) << "the calipers stay";
  const bool inverted = spectrum.IsDisplayInverted();
  PostUiInput(53444, UI_CLICK, 0);  // Invert
  ASSERT_TRUE(Eventually([&] { return spectrum.IsDisplayInverted() != inverted; })) << "the frozen spectrum turned";
  EXPECT_TRUE(Eventually([&] { return count.changed > 0 && layer->GetFinishedRulers().empty(); }))
      << count.changed << " changes told; " << layer->GetFinishedRulers().size() << " calipers left";
  HMeasImageList list;
  ASSERT_TRUE(GetMeasImgInterfaceHolder().Get()->GetImageList(list, nullptr));
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.images[1].inverted != 0, !inverted) << "the measurement side reads the spectrum turned";
}

// On the frozen spectrum the velocity's trackball cursor is a dotted
// crosshair over the whole spectrum with the caliper's mark where the lines
// meet: the trackball moves it, the velocity shown follows its row (against
// Python's velocity of that row), and the [Set] leaves the mark alone.
TEST_F(MeasureZivudid, TheVelocitysCrosshairFollowsTheTrackballAndItsValueTheRow) {
  HMeasLayer* layer = nullptr;
  HRuler* ruler = StartVelocity(layer);
  ASSERT_NE(ruler, nullptr);
  HSpectrumRulerView spectrum;
  const HRect strip = spectrum.GetImageRegion();
  const double vs = spectrum.GetVelocityPerPixel();
  const int32_t b = spectrum.GetBaselineRow(), sign = spectrum.IsDisplayInverted() ? -1 : 1;
  ResultWatcher watcher;
  // The strip's pixels of the active colour, every other pixel black.
  auto marks = [&] {
    Pump();
    std::vector<uint32_t> frame(size_t(kScreenWidth) * size_t(kScreenHeight));
    GetFrameDeviceRegistry().Get(0)->ReadBlockEx(0, 0, kScreenWidth, kScreenHeight, frame.data(), kScreenWidth);
    std::vector<uint32_t> out;
    for (int32_t y = strip.top; y < strip.bottom; ++y)
      for (int32_t x = strip.left; x < strip.right; ++x) {
        const uint32_t px = frame[size_t(y) * size_t(kScreenWidth) + size_t(x)] & 0xFFFFFF;
        out.push_back(px == HRuler::ActiveColour() ? px : 0);
      }
    return out;
  };
  auto lit = [&](const std::vector<uint32_t>& m, int32_t x, int32_t y) {
    return m[size_t(y - strip.top) * size_t(strip.Width()) + size_t(x - strip.left)] != 0;
  };
  const HPoint stops[] = {HPoint(strip.left + 40, strip.top + 30),
                          HPoint(strip.left + strip.Width() / 2, strip.top + strip.Height() * 2 / 3)};
  std::vector<uint32_t> seen;
  for (HPoint to : stops) {
    CursorTo(*ruler, to);
    ASSERT_EQ(ruler->GetCursor(), to);
    seen = marks();
    // Two pixels of every ten along both lines, away from the mark.
    int32_t across = 0, down = 0, elsewhere = 0;
    for (int32_t y = strip.top; y < strip.bottom; ++y)
      for (int32_t x = strip.left; x < strip.right; ++x) {
        if (!lit(seen, x, y) || (std::abs(x - to.x) <= 12 && std::abs(y - to.y) <= 12)) continue;
        if (y == to.y) ++across;
        else if (x == to.x) ++down;
        else ++elsewhere;
      }
    EXPECT_NEAR(across, (strip.Width() - 25) / 5, 4) << "across the spectrum";
    EXPECT_NEAR(down, (strip.Height() - 25) / 5, 4) << "over its height";
    EXPECT_EQ(elsewhere, 0);
    char program[160];
    std::snprintf(program, sizeof program, "vs,b,s=%.9g,%d,%d\nprint(repr(s*(b-%d)*vs))", vs, b, sign, to.y);
    const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
    ASSERT_EQ(python.status, 0) << python.out;
    const double want = std::stod(python.out);
    ResultWatcher::Row velocity{};
    for (const auto& row : watcher.rows)
      if (row.label == "Vel") velocity = row;
    ASSERT_EQ(velocity.label, "Vel") << "the value follows the cursor";
    EXPECT_NEAR(velocity.value, want, 1e-5 * std::fabs(want) + 1e-6) << python.out;
  }
  ExpectGoldenFrame(AppGoldenPath("spectrum_velocity_crosshair.png"), seen, strip.Width(), strip.Height());
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  const std::vector<uint32_t> after = marks();
  const HPoint last = stops[1];
  int32_t left = 0;
  for (int32_t x = strip.left; x < strip.right; ++x) left += std::abs(x - last.x) > 12 && lit(after, x, last.y);
  EXPECT_EQ(left, 0) << "no crosshair once measured";
}

// The General menu's PS ED: the peak and the end-diastolic point give RI
// and S/D as Python works them out from the points placed, and the exam
// keeps them; Time between two instants gives the time of their columns.
TEST_F(MeasureZivudid, PsEdGivesTheResistanceIndexAndTimeTheColumnsTime) {
  ASSERT_TRUE(ScanPw());
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kPsEdOperation, 24)) << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerRI");
  HSpectrumRulerView spectrum;
  const double vs = spectrum.GetVelocityPerPixel(), ts = spectrum.GetMsPerPixel();
  const int32_t b = spectrum.GetBaselineRow(), sign = spectrum.IsDisplayInverted() ? -1 : 1;
  ResultWatcher watcher;
  Trackball(-5, -10);
  const HPoint peak = ruler->GetCursor();
  Set();
  Trackball(6, 6);
  const HPoint end = ruler->GetCursor();
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  ASSERT_TRUE(Choose(*layer, kTimeOperation, 9)) << layer->GetLastRequestedMethod();
  HRuler* time = layer->GetCaliper();
  ASSERT_STREQ(time->GetClassName(), "HRulerTime");
  const HPoint t0 = time->GetCursor();
  Set();
  Trackball(7, 3);
  const HPoint t1 = time->GetCursor();
  EXPECT_EQ(t1.y, t0.y) << "the second instant on the first one's row";
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 2; }));
  char program[320];
  std::snprintf(program, sizeof program,
                "vs,ts,b,s=%.9g,%.9g,%d,%d\nv=lambda y:s*(b-y)*vs\nc,t=v(%d),v(%d)\n"
                "print(repr(c),repr(t),repr(abs(c-t)/abs(c)),repr(abs(c/t)),repr(abs(%d-%d)*ts))",
                vs, ts, b, sign, peak.y, end.y, t1.x, t0.x);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  double c = 0, t = 0, ri = 0, sd = 0, ms = 0;
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%lf %lf %lf %lf %lf", &c, &t, &ri, &sd, &ms), 5) << python.out;
  std::map<std::string, ResultWatcher::Row> last;
  for (const auto& row : watcher.rows) last[row.label] = row;
  EXPECT_NEAR(last["PS"].value, c, 1e-5 * std::fabs(c) + 1e-6) << python.out;
  EXPECT_NEAR(last["ED"].value, t, 1e-5 * std::fabs(t) + 1e-6) << python.out;
  EXPECT_NEAR(last["RI"].value, ri, 1e-5 * ri) << python.out;
  EXPECT_NEAR(last["S/D"].value, sd, 1e-5 * sd) << python.out;
  EXPECT_NEAR(last["Time"].value, ms, 1e-6 * ms) << python.out;
  ExpectStoredValues("ps-ed-copy.db", {{kPsEdRiItem, last["RI"].value}}, 4);
}

// A dog's OB package on the frozen spectrum (Ctrl+M): its umbilical artery
// traces the cycle by hand and its calculation gives RI and PI from the
// traced PS, ED and TAMAX, as numpy does.
TEST_F(MeasureZivudid, TheDogsUmbilicalArteryGivesItsResistanceAndPulsatility) {
  ASSERT_TRUE(ScanPw());
  ASSERT_TRUE(MeasureDogOb());
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  const int32_t slot = SlotFor(MEAS_MAIL_SELECT_ITEM, kDogUmbilicalArtery);
  ASSERT_GE(slot, 0) << "the dog's Zivudid menu: " << ::testing::PrintToString(MenuRows());
  PostUiInput(slot, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 32; }))
      << layer->GetLastRequestedMethod();
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerPWTrace");
  Numpy numpy;
  ASSERT_TRUE(TraceACycle(*layer, *ruler, numpy));
  ExpectWindowRows({"OB Dog PS=" + numpy.text[0] + " cm/s", "RI=" + numpy.text[5], "PI=" + numpy.text[4]});
  ExpectStoredValues("dog-umbilical-copy.db",
                     {{kDogUmbilicalRi, static_cast<float>(numpy.ri)}, {kDogUmbilicalPi, static_cast<float>(numpy.pi)}},
                     4);
}

constexpr int32_t kMVelocityOperation = 100409, kMVelocityItem = 100163, kMTimeOperation = 100406;
constexpr int32_t kMHeartRateOperation = 100412, kMHeartRateItem = 100119;

// Frozen M/B (F2, Ctrl+F), Ctrl+C: the General M menu measures on the M
// strip with its own scales: depth by the rows the depth axis counts, time
// by the sweep's columns. Distance is vertical; Velocity's slope is the depth moved over the time
// between its two points, Heart Rate the options' heart cycles over the
// time between its two instants; both are shown and kept.
TEST_F(MeasureModeWithProbe, OnAFrozenMStripTheSlopeAndTheHeartRateReadItsScales) {
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "M/B";
  ASSERT_TRUE(Eventually([] { return HBaseImgParam::GetMCount() > 0; }));
  HMeasLayer* layer = StartCalipers();
  ASSERT_NE(layer, nullptr);
  HMStripRulerView m;
  const HRect strip = m.GetImageRegion();
  const HImgRect shown = HBaseImgParam::GetMRect(HBaseImgParam::GetMSn(0));
  ASSERT_EQ(strip, HRect(shown.left, shown.top, shown.right, shown.bottom)) << "the strip the M image shows";
  const float mm = m.GetMmPerPixel(), ms = m.GetMsPerPixel();
  ASSERT_GT(mm, 0.0f);
  ASSERT_GT(ms, 0.0f);
  // The menu's first item, its distance, is vertical.
  HRuler* distance = layer->GetCaliper();
  ASSERT_STREQ(distance->GetClassName(), "HRulerDistance");
  ASSERT_EQ(distance->GetRegion(), strip);
  ResultWatcher depth;
  const HPoint d1(strip.left + 30, strip.top + 20);
  CursorTo(*distance, d1);
  ASSERT_EQ(distance->GetCursor(), d1);
  Set();
  Trackball(3, 10, 5);
  EXPECT_EQ(distance->GetCursor().x, d1.x) << "held in the start's column";
  const int32_t rows = distance->GetCursor().y - d1.y;
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  float dist = 0;
  for (const auto& row : depth.rows)
    if (row.label == "Dist") dist = row.value;
  EXPECT_NEAR(dist, rows * mm / 10.0f, 1e-5) << "cm, " << rows << " rows";
  ASSERT_TRUE(Choose(*layer, kMVelocityOperation, 10)) << ::testing::PrintToString(MenuRows());
  HRuler* slope = layer->GetCaliper();
  ASSERT_STREQ(slope->GetClassName(), "HRulerSlope");
  ASSERT_EQ(slope->GetRegion(), strip);
  ResultWatcher watcher;
  const HPoint p1(strip.left + strip.Width() / 4, strip.top + strip.Height() / 4);
  const HPoint p2(p1.x + 40, p1.y + 60);
  CursorTo(*slope, p1);
  ASSERT_EQ(slope->GetCursor(), p1);
  Set();
  CursorTo(*slope, p2);
  ASSERT_EQ(slope->GetCursor(), p2);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 2; }));
  // Millimetres over milliseconds are metres a second, the item's cm/s a
  // hundred times as many.
  const double vel = 60.0 * mm / (40.0 * ms) * 100.0;
  std::map<std::string, ResultWatcher::Row> last;
  for (const auto& row : watcher.rows) last[row.label] = row;
  ASSERT_EQ(last.count("Vel"), 1u) << watcher.rows.size();
  EXPECT_NEAR(last["Vel"].value, vel, 1e-4 * vel);
  EXPECT_NEAR(last["Time"].value, 40.0 * ms, 1e-3);
  EXPECT_NEAR(last["Dist"].value, 60.0 * mm / 10.0, 1e-5) << "cm";

  ASSERT_TRUE(Choose(*layer, kMHeartRateOperation, 11));
  HRuler* rate = layer->GetCaliper();
  ASSERT_STREQ(rate->GetClassName(), "HRulerTime");
  const HPoint t1(strip.left + 20, strip.top + strip.Height() / 2), t2(t1.x + 100, t1.y);
  CursorTo(*rate, t1);
  Set();
  CursorTo(*rate, t2);
  ASSERT_EQ(rate->GetCursor().x, t2.x);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 3; }));
  // The time spans the heart cycles the measurement options count: two
  // unless the user set another number.
  const int32_t cycles = HRulerTime::HeartCycles();
  EXPECT_EQ(cycles, 2);
  const int32_t bpm = static_cast<int32_t>(static_cast<float>(cycles) * 60000.0f / (100.0f * ms));
  for (const auto& row : watcher.rows) last[row.label] = row;
  EXPECT_EQ(last["HR"].value, static_cast<float>(bpm));
  ExpectStoredValues("m-strip-copy.db", {{kMHeartRateItem, bpm}, {kMVelocityItem, last["Vel"].value}}, 2);
}

constexpr int32_t kCcaOperation = 108308, kCcaPsItem = 105093, kCcaThetaItem = 105126;

// The vessels' CCA by hand on the frozen spectrum: its trace keeps the
// Doppler angle the spectrum was taken at beside its velocities; the mean
// envelope's rows, which no trace measures, are not offered.
TEST_F(MeasureZivudid, TheVesselsHandTraceKeepsTheDopplerAngle) {
  ASSERT_TRUE(ScanPw());
  ASSERT_TRUE(MeasureOb(kVascularPackage));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kCcaOperation, 32)) << ::testing::PrintToString(MenuRows());
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerPWTrace");
  const int32_t angle = HSpectrumRulerView().GetZivudidAngle();
  ResultWatcher watcher;
  Numpy numpy;
  ASSERT_TRUE(TraceACycle(*layer, *ruler, numpy));
  ExpectWindowRows({"CCA PS=" + numpy.text[0] + " cm/s"});
  for (const auto& row : watcher.rows) EXPECT_EQ(row.label.find("TAMEAN"), std::string::npos) << row.label;
  float ps = 0;
  for (const auto& row : watcher.rows)
    if (row.label == "CCA PS") ps = row.value;
  ExpectStoredValues("cca-copy.db", {{kCcaPsItem, ps}, {kCcaThetaItem, static_cast<float>(angle)}}, 2);
}

constexpr int32_t kSplineTraceOperation = 115815, kSplineTracePsItem = 115806, kSplineTraceEdItem = 115807;

// The vessels' package on the frozen spectrum (Ctrl+M): its Spline Trace
// sets the envelope's points left to right, the curve runs through them, a
// second [Set] on the last ends it; the values are numpy's on the pixels of
// the curve, shown and kept in the exam.
TEST_F(MeasureZivudid, TheVesselsSplineTraceMeasuresTheCurveThroughItsPoints) {
  ASSERT_TRUE(ScanPw());
  ASSERT_TRUE(MeasureOb(kVascularPackage));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Choose(*layer, kSplineTraceOperation, 33)) << ::testing::PrintToString(MenuRows());
  HRuler* ruler = layer->GetCaliper();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerSplinePW");
  EXPECT_EQ(ruler->GetHelpText(), "[TB] First control point");
  HSpectrumRulerView spectrum;
  const HRect strip = spectrum.GetImageRegion();
  ASSERT_EQ(ruler->GetRegion(), strip);
  ASSERT_GE(strip.Width(), 200);
  const int32_t zero = std::clamp(spectrum.GetBaselineRow(), strip.top + 2, strip.bottom - 3);
  const int32_t sign = spectrum.IsDisplayInverted() ? 1 : -1;
  const int32_t room = sign < 0 ? zero - strip.top - 2 : strip.bottom - 3 - zero;
  ASSERT_GE(room, 40) << "room for flow towards the probe";
  const size_t finished = layer->GetFinishedRulers().size();
  ResultWatcher watcher;
  const int32_t x0 = strip.left + 20;
  const HPoint points[] = {HPoint(x0, zero), HPoint(x0 + 8, zero + sign * room * 6 / 10),
                           HPoint(x0 + 30, zero + sign * room * 3 / 10), HPoint(x0 + 50, zero + sign * room * 35 / 100),
                           HPoint(x0 + 80, zero + sign * room * 15 / 100)};
  for (HPoint p : points) {
    CursorTo(*ruler, p);
    ASSERT_EQ(ruler->GetCursor(), p);
    Set();
  }
  EXPECT_EQ(ruler->GetHelpText(), "[TB] Next control point");
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == finished + 1; }));

  const auto* drawer = static_cast<const HSplinePWDrawer*>(ruler->GetDrawer());
  EXPECT_EQ(drawer->GetControlCount(), 5);
  const int32_t n = drawer->GetTracePointCount();
  std::vector<int16_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  drawer->GetTracePoints(xs.data(), ys.data());
  ASSERT_GT(n, 80);
  EXPECT_EQ(HPoint(xs.front(), ys.front()), points[0]);
  EXPECT_EQ(HPoint(xs.back(), ys.back()), points[4]);
  Numpy numpy;
  ASSERT_TRUE(NumpyOf(xs, ys, spectrum, numpy));
  // The rows carry the items' group before their names.
  ResultWatcher named;
  for (ResultWatcher::Row row : watcher.rows) {
    const std::string group = "Spline Trace ";
    if (row.label.rfind(group, 0) == 0) row.label = row.label.substr(group.size());
    named.rows.push_back(row);
  }
  std::map<std::string, ResultWatcher::Row> last;
  ASSERT_NO_FATAL_FAILURE(ExpectTraceValues(named, numpy, last)) << ::testing::PrintToString(WindowRows());
  ExpectWindowRows({"Spline Trace PS=" + numpy.text[0] + " cm/s", "Spline Trace TAMAX=" + numpy.text[2] + " cm/s"});
  ExpectStoredValues("zivudid-spline-copy.db",
                     {{kSplineTracePsItem, last["PS"].value}, {kSplineTraceEdItem, last["ED"].value}}, 2);
}

constexpr int32_t kCardiacHrOperation = 104261, kCardiacHrItem = 102443;  // MOPID.CAR.HR, CAR.HR
constexpr int32_t kMvPhtOperation = 104635, kMvPhtItem = 102856;  // MOPID.CAR.MV.PHT, CAR.MV.PHT

// The heart's package on the frozen PW strip: its HR, typed in by the
// heart-rate dialog, opens the dialog as the study starts; 72 typed on the PC keyboard and a
// click on OK give the item's value in the result window and the exam. Then
// the mitral valve's pressure half-time on the same strip.
TEST_F(MeasureZivudid, TheHeartRateTypedInItsDialogIsTheHeartsValue) {
  // The heart's exam mode first: its Probe & Exam dialog would otherwise be
  // the first dialog the driver below takes for the heart rate's.
  ASSERT_TRUE(ChooseExamMode(ExamModeOfPackage(2)));
  ASSERT_TRUE(ScanPw());
  DialogStepDriver driver(app, {});
  InputDialogGuard guard;
  bool shownDialog = false;
  driver.OnNextDialog([&] {
    HMeasStudy* study = RunningMeasStudy();
    auto* input = study ? dynamic_cast<HHRInputController*>(study->GetController()) : nullptr;
    auto* dialog = input ? dynamic_cast<HHRMenuInputDlg*>(input->GetDialog()) : nullptr;
    ASSERT_NE(dialog, nullptr);
    shownDialog = true;
    TypeOnPcKeyboard("72");
    int32_t x = 0, y = 0;
    dialog->GetOkCentre(x, y);
    WindowInputCapture().MouseMove(x, y);
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
  });
  // The Doppler study starts with its HR: Ctrl+M opens the dialog.
  ASSERT_TRUE(MeasureOb(2));
  ASSERT_TRUE(Eventually([&] { return driver.ran && HBaseDialog::GetModalCount() == 0; }));
  EXPECT_FALSE(guard.ended) << "the click on OK did not end the dialog";
  EXPECT_TRUE(shownDialog) << "the heart-rate dialog";
  std::vector<std::string> shown;
  EXPECT_TRUE(Eventually([&] {
    shown = WindowRows();
    return std::any_of(shown.begin(), shown.end(), [](const std::string& r) { return r.rfind("HR=72", 0) == 0; });
  })) << ::testing::PrintToString(shown);
  ExpectStoredValue("hr-copy.db", kCardiacHrItem, 72.0f, 1);


  // Its mitral valve's pressure half-time: [Set] on the E wave's peak puts
  // the cursor on the half-pressure row (the peak's velocity over the root
  // of two), where the trackball keeps it. The time between the two is the
  // half-time, shown in seconds beside the valve area it gives (220 over
  // it), and the exam's report reads it.
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  HSpectrumRulerView spectrum;
  const double ts = spectrum.GetMsPerPixel();
  const int32_t b = spectrum.GetBaselineRow();
  ASSERT_TRUE(TurnMenuPagesTo(kMvPhtOperation)) << ::testing::PrintToString(MenuRows());
  ASSERT_TRUE(Choose(*layer, kMvPhtOperation, 37)) << layer->GetLastRequestedMethod();
  HRuler* pht = layer->GetCaliper();
  ASSERT_STREQ(pht->GetClassName(), "HRulerMVPht");
  Trackball(-6, -10);
  const HPoint peak = pht->GetCursor();
  ASSERT_LT(peak.y, b - 10) << "a peak above the zero line";
  Set();
  Trackball(6, 3);
  const HPoint half = pht->GetCursor();
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  char program[200];
  std::snprintf(program, sizeof program,
                "import math\nb,y,ts=%d,%d,%.9g\nt=abs(%d-%d)*ts\nprint(b-int((b-y)/math.sqrt(2)+0.5),"
                "'%%.3f'%%(t/1000),'%%.2f'%%(220/t),'%%.0f'%%t)",
                b, peak.y, ts, half.x, peak.x);
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  int32_t halfRow = 0;
  char seconds[16] = {}, area[16] = {}, ms[16] = {};
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%d %15s %15s %15s", &halfRow, seconds, area, ms), 4) << python.out;
  EXPECT_EQ(half.y, halfRow) << "held on the half-pressure row";
  ExpectWindowRows({std::string("MV PHT=") + seconds + " S", std::string("PHT=") + area + " cm\x1A"});
  const HCurExamReportData report = ReadCurrentExamReport(*HPatientManager::Instance());
  std::string inReport;
  for (const HReportValueRow& row : report.values)
    if (row.dataId == kMvPhtItem) inReport = row.value;
  EXPECT_EQ(inReport, ms) << "the report's half-time";
}

}  // namespace
