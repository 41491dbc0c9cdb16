// Setup's "Exam Preset" in the whole running program with the project
// switch that keeps its "Exam Config" page: "Export All" onto a USB stick
// through the folder dialog asks once about the three files already there,
// "Yes to all" rewrites them, and every exam mode's file is a preset package
// that a Python reader accepts.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "SetupRoad.h"
#include "UsbStick.h"
#include "src/kernel/HLoopMails.h"
#include "support/RunProgram.h"
#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/imgpreset/HModePresetDlg.h"
#include "zivudid/application/preset/imgpreset/HPageModeConfig.h"
#include "zivudid/application/preset/keypresets/HFileOverwriteConfirmDlg.h"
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

TEST_F(ExamConfigRoad, ExportAllToAUsbStickAsksOnceAndYesToAllRewritesTheFilesThere) {
  const std::string stick = root.Path() + "/usbstick";
  UsbStick usb(stick);
  ASSERT_NE(usb.letter, 0);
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
      [&] { return HBaseDialog::GetModalCount() == setupModal && SetupRoad::ClickSetupEntry("Exit"); },
  });
  WindowInputCapture().KeyDown(SDLK_g, kSetupCtrl, false, false);
  Pump();
  ASSERT_EQ(user.done, 6u) << "the user did not get through Setup";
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
}

}  // namespace
