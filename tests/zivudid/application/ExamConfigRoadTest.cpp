// Setup's "Exam Preset" in the whole running program with the project
// switch that keeps its "Exam Config" page: "Export All" onto a USB stick
// through the folder dialog asks once about the three files already there,
// "Yes to all" rewrites them, and every exam mode's file is a preset package
// that a Python reader accepts. "Load" then takes an exam mode that another
// scanner exported (a tool of ours writes it) from a folder of the stick:
// its user package, study and measurement held ids that this scanner's own
// user definitions hold, so they come in under new ids, and this scanner's
// own stand as they were.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "FileDialogSteps.h"
#include "SetupRoad.h"
#include "UsbStick.h"
#include "src/kernel/HLoopMails.h"
#include "support/MeasFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/imgpreset/HModePresetDlg.h"
#include "zivudid/application/preset/imgpreset/HPageModeConfig.h"
#include "zivudid/application/preset/keypresets/HFileOverwriteConfirmDlg.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

using SetupRoad::ClickCentre;
constexpr uint8_t kSetupCtrl = 4;

// Counts the overwrite questions as they show and keeps the one on the screen.
class OverwriteWatch : public HObject {
 public:
  OverwriteWatch() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER); }
  ~OverwriteWatch() override { UnsubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (auto* d = dynamic_cast<HFileOverwriteConfirmDlg*>(r.sender)) {
      shown = d;
      ++count;
    }
  }
  HFileOverwriteConfirmDlg* shown = nullptr;
  int32_t count = 0;
};

class ExamConfigRoad : public AppFixture {
 protected:
  ExamConfigRoad() : AppFixture(&KeepRemovedPages) {}
  static void KeepRemovedPages(const TempRoot& root) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\nremoved preset pages=1\n");
  }
  static HPageModeConfig* Page() {
    auto* panel = dynamic_cast<HModePresetDlg*>(CurrentSetupPage);
    return panel ? panel->GetConfigPage() : nullptr;
  }
};

// What the tool printed: each "name id" line.
std::map<std::string, int32_t> PrintedIds(const std::string& out) {
  std::map<std::string, int32_t> ids;
  std::istringstream lines(out);
  std::string name;
  int32_t id = 0;
  while (lines >> name >> id) ids[name] = id;
  return ids;
}

// The rows of an exam mode's user packages.
std::vector<HMeasDefManagerEx::Row> UserRows(int32_t mode) {
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  std::vector<HMeasDefManagerEx::Row> rows;
  for (const HMeasDefManagerEx::Row& r : defs.Rows())
    if (r.key == mode && defs.FindPackDef(r.packageId) && defs.FindPackDef(r.packageId)->IsCustom()) rows.push_back(r);
  return rows;
}

TEST_F(ExamConfigRoad, ExportAllToAUsbStickAsksOnceAndYesToAllRewritesTheFilesThere) {
  const std::string stick = root.Path() + "/usbstick";
  UsbStick usb(stick);
  ASSERT_NE(usb.letter, 0);
  // The other scanner's exam mode, in a folder of the stick.
  const std::string other = root.Path() + "/otherscanner";
  std::filesystem::create_directories(other);
  const ProgramResult made = RunProgram({EXAM_MODE_FILE_TOOL, other, "D:\\Other.PSD"}, "", {"ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(made.status, 0) << made.out;
  const std::map<std::string, int32_t> theirs = PrintedIds(made.out);
  ASSERT_EQ(theirs.size(), 3u) << made.out;
  std::filesystem::create_directories(stick + "/other");
  std::filesystem::copy_file(other + "/D/Other.PSD", stick + "/other/Other.PSD");
  // This scanner's own user definitions hold every id the file names.
  const MeasFixture ours = MakeMeasFixture();
  const std::set<int32_t> own = {ours.item,   ours.calcItem,    ours.op,    ours.traceSub, ours.calcOp,
                                 ours.pseudo, ours.placeholder, ours.study, ours.package};
  for (const auto& [name, id] : theirs) EXPECT_EQ(own.count(id), 1u) << name << " " << id;
  for (int32_t store : {2155, 2150}) ASSERT_TRUE(AsDataServer(FindObjectById(store))->Save()) << store;
  int32_t loadedInto = -1;
  OverwriteWatch watch;
  std::vector<std::string> files;
  int32_t setupModal = -1;  // the dialogs running while Setup alone is up
  SetupRoad::SetupUser user({
      [] { return SetupRoad::ClickSetupEntry("Exam Preset"); },
      [] {
        auto* panel = dynamic_cast<HModePresetDlg*>(CurrentSetupPage);
        if (!panel || !panel->GetConfigPage()) return false;
        ClickCentre(panel->GetPageCtrl()->GetEntry(1)->GetTab());
        return true;
      },
      [&] {
        if (!Page() || !Page()->GetList() || Page()->GetList()->GetItemCount() < 4) return false;
        std::vector<std::string> names;
        for (int32_t i = 0; i < Page()->GetList()->GetItemCount(); ++i) names.emplace_back(Page()->GetList()->GetItemText(0, i));
        files = HPageModeConfig::BatchFileNames(names);
        // Three of the files are on the stick already.
        for (size_t i = 0; i < 3; ++i) std::ofstream(stick + "/" + files[i]) << "old";
        setupModal = HBaseDialog::GetModalCount();
        ClickCentre(Page()->GetButton(HPageModeConfig::kExportAll));
        return true;
      },
      [&] {
        auto* dialog = dynamic_cast<HDirSelDialog*>(FindObjectById(MODAL_CHOICE_DIALOG_ID));
        if (!dialog || !dialog->IsRunning()) return false;
        const std::string offered = dialog->GetDrives();
        EXPECT_NE(offered.find(usb.letter), std::string::npos) << offered;
        dialog->GetDriveBox()->SetCurSel(static_cast<int16_t>(offered.find(usb.letter)));
        HChildMessage m;
        m.senderId = HDirSelDialog::kDriveBox;
        m.mailId = COMBO_MAIL_CHOSEN;
        dialog->OnChildMail(m);
        dialog->OnOK();
        return true;
      },
      [&] {
        if (!watch.shown || !watch.shown->IsRunning()) return false;
        ClickCentre(dynamic_cast<HGraphObject*>(watch.shown->FindChildById(HFileOverwriteConfirmDlg::kYesToAllButton)));
        watch.shown = nullptr;
        return true;
      },
      [&] {
        if (HBaseDialog::GetModalCount() != setupModal || !Page()) return false;
        loadedInto = Page()->GetCurrent();
        ClickCentre(Page()->GetButton(HPageModeConfig::kLoad));
        return true;
      },
      [&] {
        auto* files = dynamic_cast<HFileDialog*>(FindObjectById(MODAL_CHOICE_DIALOG_ID));
        if (!files || !files->IsRunning()) return false;
        EnterFolders(files, usb.letter, {"other"});
        const auto& rows = files->GetFileRows();
        const auto at = std::find(rows.begin(), rows.end(), "Other.PSD");
        EXPECT_NE(at, rows.end());
        TellFileDialog(files, files->GetFileList()->GetObjectId(), IV_CURRENT_ROW, at - rows.begin());
        files->OnOK();
        return true;
      },
      [&] { return HBaseDialog::GetModalCount() == setupModal && SetupRoad::ClickSetupEntry("Exit"); },
  });
  WindowInputCapture().KeyDown(SDLK_g, kSetupCtrl, false, false);
  Pump();
  ASSERT_EQ(user.done, 8u) << "the user did not get through Setup";
  EXPECT_EQ(watch.count, 1) << "Yes to all answers for the files after the first";
  ASSERT_GT(files.size(), 3u);
  size_t onStick = 0;
  for (const auto& e : std::filesystem::directory_iterator(stick)) onStick += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(onStick, files.size());
  for (const std::string& f : files) {
    const ProgramResult r = RunProgram(
        {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/formats_reader.py", "package", stick + "/" + f, "PRESET DATA"},
        "", {}, true);
    EXPECT_EQ(r.status, 0) << f << "\n" << r.out;
    EXPECT_EQ(r.out.rfind("kind ExamMode\n", 0), 0u) << f << "\n" << r.out;
  }

  // The loaded exam mode offers the other scanner's package under a new id,
  // with a study and measurement of their own ids.
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  ASSERT_GE(loadedInto, 0);
  const std::vector<HMeasDefManagerEx::Row> rows = UserRows(loadedInto);
  const auto in = std::find_if(rows.begin(), rows.end(), [&](const HMeasDefManagerEx::Row& r) {
    return std::string(defs.FindPackDef(r.packageId)->GetName()) == "OtherPack";
  });
  ASSERT_NE(in, rows.end());
  EXPECT_TRUE(in->isDefault);
  EXPECT_EQ(own.count(in->packageId), 0u) << in->packageId;
  const HMeasStudyDefEx* study = FindStudyDefInMap(*defs.FindPackDef(in->packageId), MEAS_MODE_B);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(own.count(study->GetId()), 0u) << study->GetId();
  ASSERT_EQ(study->SubOpIds().size(), 1u);
  const int32_t copy = study->SubOpIds()[0];
  EXPECT_EQ(own.count(copy), 0u) << copy;
  auto* pseudo = dynamic_cast<HMeasPseudoOpDefCustom*>(HMeasPoolDefEx::GetInstance()->FindOpDef(copy));
  ASSERT_NE(pseudo, nullptr);
  EXPECT_EQ(pseudo->GetRefOpId(), ours.distance);
  // This scanner's own, as they were.
  ASSERT_NE(defs.FindPackDef(ours.package), nullptr);
  EXPECT_STREQ(defs.FindPackDef(ours.package)->GetName(), "FixPack");
  EXPECT_EQ(defs.FindStudyDef(ours.study)->SubOpIds(),
            (std::vector<int32_t>{ours.pseudo, ours.op, ours.calcOp, ours.placeholder}));
  // The measurement stores' files, as Python reads them, hold both studies.
  std::string stored;
  for (int32_t store : {2155, 2150}) {
    char path[kPresetPathBuffer] = {};
    ASSERT_TRUE(AsDataServer(FindObjectById(store))->GetDataFilePath(path, sizeof path));
    const ProgramResult r = RunProgram(
        {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", root.Host(path)}, "", {}, true);
    ASSERT_EQ(r.status, 0) << r.out;
    stored += r.out;
  }
  for (int32_t id : {study->GetId(), ours.study})
    EXPECT_NE(stored.find(" Study 1=" + std::to_string(id) + " "), std::string::npos) << id << "\n" << stored;
}

}  // namespace
