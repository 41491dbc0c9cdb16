// The stored-media players on the headless desktop: the picture viewer's
// checks, the review player's zoomable picture with its Exit, and the demo
// loop that "Reprise" starts on the demo folder and a key ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/KernelGlue.h"
#include "support/BmpFile.h"
#include "support/BoxTexts.h"
#include "support/TempRoot.h"
#include "zivudid/application/Gui/HZoomScrnPic.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HButton.h"

namespace {

// Notes the mails the patient side gets.
class PatientSide : public HObject {
 public:
  explicit PatientSide(HObject* parent) : HObject(parent, 1660) {}
  void OnMail(HMessage& r) override { mails.push_back(r.mailId); }
  std::vector<int32_t> mails;
};

// Listens to the published key mail like the screens behind the demo.
class KeyListener : public HObject {
 public:
  explicit KeyListener(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  }
  ~KeyListener() override { UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER); }
  void OnMail(HMessage& r) override { keys += r.mailId == INPUT_MAIL_CLOSE ? 1 : 0; }
  int keys = 0;
};

class MediaPlayers : public WidgetHarness {
 protected:
  MediaPlayers() {
    viewer = new HPhotoView(App());
    player = new HUltraPlayer(App());
    demo = new HShowcastPlayCtrl(App());
    GetFuncItemCatalog().AddItems(MenuFunctionItems());
  }
  ~MediaPlayers() override {
    delete demo;
    delete player;
    delete viewer;
    HEnvironmentConfig::Instance().Reset();
  }
  void Configure(const std::string& lines) {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
  }
  intptr_t Mail(int32_t id, int32_t mail, uint16_t param, const std::string& path) {
    return sender.SendMail(id, mail, param, reinterpret_cast<intptr_t>(path.c_str()));
  }

  TempRoot root;
  HObject sender;
  BoxTexts boxes{App()};
  HPhotoView* viewer;
  HUltraPlayer* player;
  HShowcastPlayCtrl* demo;
};

TEST_F(MediaPlayers, TheViewerTakesPicturesOfTheScreenSizeAndSaysWhyItRefusesOthers) {
  const struct {
    const char* path;
    std::string bytes;
    intptr_t answer;
    const char* box;
  } cases[] = {
      {"D:\\p\\full.bmp", BmpFile(1368, 768), 1, nullptr},
      {"D:\\p\\wide.bmp", BmpFile(1369, 768), 0, "Opening failed. Image size error."},
      {"D:\\p\\tall.bmp", BmpFile(1368, 769), 0, "Opening failed. Image size error."},
      {"D:\\p\\broken.bmp", "BM-not-a-picture", 0, nullptr},
      {"D:\\p\\shot.png", BmpFile(4, 4), 0, nullptr},
      {"D:\\p\\clip.avi", "RIFF", 0, nullptr},
      {"D:\\p\\name.", BmpFile(4, 4), 0, "Operation failed. The path of the file or directory is illegal."},
      {"D:\\p\\missing.bmp", "", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (!c.bytes.empty()) root.WriteFile(c.path, c.bytes);
    boxes.texts.clear();
    const HImage* before = viewer->GetImage();
    EXPECT_EQ(Mail(HPhotoView::kId, MEDIA_MAIL_LOAD, 0, c.path), c.answer);
    EXPECT_EQ(boxes.texts, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    // A refused file keeps the picture read before.
    if (c.answer == 0) {
      EXPECT_EQ(viewer->GetImage(), before);
    }
  }
  ASSERT_NE(viewer->GetImage(), nullptr);
  EXPECT_EQ(viewer->GetImage()->GetWidth(), 1368);
}

TEST_F(MediaPlayers, AReviewedPictureFillsTheReviewAreaUntilItsExitIsPressed) {
  auto* patients = new PatientSide(App());
  root.WriteFile("D:\\p\\small.bmp", BmpFile(100, 50));
  EXPECT_EQ(Mail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, "D:\\p\\small.bmp"), 1);
  HZoomScrnPicCtrl* control = player->GetPictureCtrl();
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->IsShown());
  EXPECT_EQ(control->GetParent(), Screen());
  const HImage* shown = control->GetPicture()->GetZoomedImage();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetWidth(), 800);  // the review area of the layout
  EXPECT_EQ(shown->GetHeight(), 600);

  // A second file replaces the picture in the same control.
  root.WriteFile("D:\\p\\next.bmp", BmpFile(40, 40));
  EXPECT_EQ(Mail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, "D:\\p\\next.bmp"), 1);
  EXPECT_EQ(player->GetPictureCtrl(), control);
  EXPECT_EQ(player->GetPath(), "D:\\p\\next.bmp");

  HButton* exit = control->GetExitButton();
  Click(exit->GetX() + exit->GetWidth() / 2, exit->GetY() + exit->GetHeight() / 2);
  Settle();
  EXPECT_EQ(player->GetPictureCtrl(), nullptr);
  EXPECT_TRUE(player->GetPath().empty());
  EXPECT_EQ(patients->mails, std::vector<int32_t>{MEDIA_MAIL_REVIEW_CLOSED});

  // A file that is not there: the user is told and nothing is shown.
  EXPECT_EQ(Mail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, "D:\\p\\gone.bmp"), 0);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Specified file or directory does not exist."});
  EXPECT_EQ(player->GetPictureCtrl(), nullptr);
  delete patients;
}

// Listens to what the review player publishes and notes whether the
// catalogue had masked an item at the time.
class ReviewListener : public HObject {
 public:
  explicit ReviewListener(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    for (int32_t mail : kMails) SubscribeMail(mail, ANY_SENDER);
  }
  ~ReviewListener() override {
    for (int32_t mail : kMails) UnsubscribeMail(mail, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    maskedThen.push_back(GetFuncItemCatalog().IsItemMasked(MENU_FUNC_REPRISE));
  }
  static constexpr int32_t kMails[] = {HUltraPlayer::kOwnFileLoading, HUltraPlayer::kReviewStarted,
                                       HUltraPlayer::kReviewEnded};
  std::vector<int32_t> mails;
  std::vector<bool> maskedThen;
};

TEST_F(MediaPlayers, WhileAPictureIsReviewedOnlyTheReviewItemsStayUsable) {
  ReviewListener listener(App());
  root.WriteFile("D:\\p\\small.bmp", BmpFile(100, 50));
  ASSERT_FALSE(GetFuncItemCatalog().IsItemMasked(MENU_FUNC_REPRISE));
  EXPECT_EQ(Mail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, "D:\\p\\small.bmp"), 1);
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(MENU_FUNC_REPRISE));
  sender.SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 2, 0);
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(MENU_FUNC_REPRISE));
  EXPECT_EQ(player->GetPictureCtrl(), nullptr);
  EXPECT_EQ(listener.mails, (std::vector<int32_t>{HUltraPlayer::kReviewStarted, HUltraPlayer::kReviewEnded}));

  // The system's own cine file goes to the file loader unmasked; one that
  // does not load closes the review again.
  listener.mails.clear();
  listener.maskedThen.clear();
  root.WriteFile("D:\\p\\clip.MFR", "not a cine file");
  EXPECT_EQ(Mail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, "D:\\p\\clip.MFR"), 0);
  EXPECT_EQ(listener.mails, (std::vector<int32_t>{HUltraPlayer::kOwnFileLoading, HUltraPlayer::kReviewEnded}));
  EXPECT_EQ(listener.maskedThen, (std::vector<bool>{false, false}));
  EXPECT_TRUE(player->GetPath().empty());
}

TEST_F(MediaPlayers, RepriseShowsTheDemoFolderFullScreenStepsPastBadFilesAndAKeyEndsIt) {
  Configure("SHOWCAST_DEMO_PATH=E:\\demo\n");
  root.WriteFile("E:\\demo\\a.bmp", BmpFile(320, 240));
  root.WriteFile("E:\\demo\\b.bmp", "broken");
  root.WriteFile("E:\\demo\\c.BMP", BmpFile(64, 32));
  root.WriteFile("E:\\demo\\notes.txt", "not a picture");
  KeyListener behind(App());

  PostUiInput(MENU_FUNC_REPRISE, UI_CLICK, 0);
  Settle();
  ASSERT_TRUE(demo->IsPlaying());
  EXPECT_EQ(demo->GetCurrentPath(), "E:\\demo\\a.bmp");
  HShowcastFullScreen* window = demo->GetFullScreen();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetObjectId(), HShowcastPlayCtrl::kFullScreenId);
  EXPECT_EQ(window->GetWidth(), 800);
  EXPECT_EQ(window->GetInnerPicture()->GetWidth(), 320);
  EXPECT_EQ(demo->GetInterval(), 5);

  // Once its five seconds are over the next picture replaces the first in
  // the same window; the broken file leaves the loop, which comes round again.
  for (int i = 0; i <= 500; ++i) KernelTickIncrement();
  Idle(1);
  EXPECT_EQ(demo->GetCurrentPath(), "E:\\demo\\c.BMP");
  EXPECT_EQ(demo->GetFullScreen(), window);
  EXPECT_EQ(window->GetInnerPicture()->GetWidth(), 64);
  const std::vector<std::string> expected = {"E:\\demo\\a.bmp", "E:\\demo\\c.BMP"};
  for (const std::string& path : expected) {
    sender.SendMail(HShowcastPlayCtrl::kId, MEDIA_MAIL_NEXT_PAGE, 0, 0);
    EXPECT_EQ(demo->GetCurrentPath(), path);
  }
  sender.SendMail(HShowcastPlayCtrl::kId, MEDIA_MAIL_PREV_PAGE, 0, 0);
  EXPECT_EQ(demo->GetCurrentPath(), "E:\\demo\\a.bmp");

  // A key ends the demo and goes no further; the next key is the screen's again.
  sender.PublishMail(INPUT_MAIL_CLOSE, 0, 0);
  EXPECT_FALSE(demo->IsPlaying());
  EXPECT_EQ(demo->GetFullScreen(), nullptr);
  EXPECT_EQ(behind.keys, 0);
  sender.PublishMail(INPUT_MAIL_CLOSE, 0, 0);
  EXPECT_EQ(behind.keys, 1);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MediaPlayers, ADemoFolderWithoutPicturesSaysSoAndNoFolderPlaysNothing) {
  const struct {
    const char* config;
    std::vector<std::string> boxes;
  } cases[] = {{"", {}}, {"SHOWCAST_DEMO_PATH=E:\\empty\n", {"Load Failed!"}}};
  root.WriteFile("E:\\empty\\readme.txt", "no pictures here");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Configure(c.config);
    boxes.texts.clear();
    PostUiInput(MENU_FUNC_REPRISE, UI_CLICK, 0);
    Settle();
    EXPECT_FALSE(demo->IsPlaying());
    EXPECT_EQ(demo->GetFullScreen(), nullptr);
    EXPECT_EQ(boxes.texts, c.boxes);
  }
}

}  // namespace
