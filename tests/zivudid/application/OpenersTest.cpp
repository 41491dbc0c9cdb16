// The whole application: from the main screen the patient key opens the
// registration dialog, the "Preset" button on the system tool bar leads to
// "About", the menu rows reach the "Other" menu and the demo player, and the
// media viewers answer at their ids.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "support/BmpFile.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HSysToolBar.h"

namespace {

// Ends the registration dialog as soon as it runs, and notes that it did.
class RegistrationCloser : public HObject {
 public:
  explicit RegistrationCloser(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~RegistrationCloser() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    auto* d = dynamic_cast<HPatientInfoInputDialog*>(FindObjectById(HPatientInfoInputDialog::kObjectId));
    if (r.mailId != LOOP_MAIL_IDLE || !d || !d->IsRunning()) return;
    ++seen;
    pages = d->GetPageCtrl()->GetPageCount();
    d->EndDialog(DIALOG_CANCEL);
  }
  int seen = 0;
  int32_t pages = 0;
};

using OpenersTest = AppFixture;

TEST_F(OpenersTest, ThePatientKeyOpensTheRegistrationInTheRunningProgram) {
  ASSERT_NE(dynamic_cast<HPatientApp*>(FindObjectById(HPatientApp::kObjectId)), nullptr);
  RegistrationCloser closer(app);
  PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(closer.seen, 1);
  EXPECT_EQ(closer.pages, 5);
  EXPECT_EQ(FindObjectById(HPatientInfoInputDialog::kObjectId), nullptr);
}

TEST_F(OpenersTest, TheOtherOpenersStandWhereAUserFindsThem) {
  // "Preset" on the system tool bar, and "About" in the Setup tree.
  auto* bar = dynamic_cast<HSysToolBar*>(FindObjectById(24));
  ASSERT_NE(bar, nullptr);
  bool preset = false;
  for (HToolButton* b : bar->Buttons()) preset |= b->GetKey() == MENU_FUNC_SETUP;
  EXPECT_TRUE(preset);
  bool about = false;
  for (const HSetupPageSpec& e : ExtraSetupEntries()) about |= e.text == "About";
  EXPECT_TRUE(about);
  // The main menu's "Other" row and the "Other" menu's "Reprise" row.
  HFuncItem other, reprise;
  GetFuncItemCatalog().Find(other, MENU_FUNC_OTHER);
  GetFuncItemCatalog().Find(reprise, MENU_FUNC_REPRISE);
  EXPECT_EQ(other.receiver, 1387);
  EXPECT_EQ(reprise.mail, MEDIA_MAIL_DEMO_START);
  for (int32_t id : {HPhotoView::kId, HUltraPlayer::kId, HShowcastPlayCtrl::kId})
    EXPECT_NE(FindObjectById(id), nullptr) << id;
}

TEST_F(OpenersTest, ADemoAndAReviewStillShowingWhenTheProgramEndsGoWithTheScreen) {
  root.WriteFile("E:\\demo\\a.bmp", BmpFile(32, 16));
  root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\nSHOWCAST_DEMO_PATH=E:\\demo\n");
  HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
  HEnvironmentConfig::Instance().Load();
  PostUiInput(MENU_FUNC_REPRISE, UI_CLICK, 0);
  Pump();
  auto* demo = dynamic_cast<HShowcastPlayCtrl*>(FindObjectById(HShowcastPlayCtrl::kId));
  ASSERT_NE(demo, nullptr);
  EXPECT_NE(demo->GetFullScreen(), nullptr);
  const char* path = "E:\\demo\\a.bmp";
  HObject asker;
  EXPECT_EQ(asker.SendMail(HUltraPlayer::kId, MEDIA_MAIL_FILE_REQUEST, 1, reinterpret_cast<intptr_t>(path)), 1);
  // The fixture ends the program with both shown.
}

}  // namespace
