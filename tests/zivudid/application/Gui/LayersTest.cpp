// The application layer and its sub-layers on a headless screen: their
// order, the ordering and cover mails, the static image and its lifetime,
// and the comment layer's keyboard.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/application/Gui/HAppLayer.h"
#include "zivudid/application/Gui/HMeasGUIMsgProcessor.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

class LayersTest : public WidgetHarness {
 protected:
  LayersTest() {
    layer = new HAppLayer(Screen(), APP_LAYER_OBJECT);
    layer->CreateLayers();
    layer->MoveToFront();
    layer->Show();
  }
  ~LayersTest() override { delete layer; }

  std::vector<int32_t> LayerOrder() const {
    std::vector<int32_t> ids;
    for (HGraphObject* g : layer->GraphChildren()) ids.push_back(g->GetObjectId());
    return ids;
  }
  intptr_t Mail(int32_t receiver, int32_t mail, uint16_t param, intptr_t data) {
    return layer->SendMail(receiver, mail, param, data);
  }
  void Key(int32_t keyClass) {
    Mail(STATIC_IMG_LAYER_ID, PANEL_MAIL_INPUT_ANNOUNCE, 0, reinterpret_cast<intptr_t>(&keyClass));
  }
  HStaticImgLayer* StaticLayer() const { return static_cast<HStaticImgLayer*>(FindObjectById(STATIC_IMG_LAYER_ID)); }

  HModeResManager modes{nullptr};  // a comment mode runs as the run mode
  HAppLayer* layer;
};

TEST_F(LayersTest, TheSixLayersStandInTheirDrawingOrderWithTheirHelpers) {
  EXPECT_EQ(LayerOrder(), (std::vector<int32_t>{COMMENT_LAYER_ID, BODY_MARK_LAYER_ID, MEAS_LAYER_ID, PARAM_LAYER_ID,
                                                IMAGE_LAYER_ID, STATIC_IMG_LAYER_ID}));
  for (int32_t i = 0; i < HAppLayer::kLayerCount; ++i) EXPECT_EQ(layer->GetLayer(i), layer->GraphChildren()[i]) << i;
  EXPECT_EQ(FindObjectById(BODY_MARK_LAYER_MNG_ID)->GetParent(), FindObjectById(BODY_MARK_LAYER_ID));
  EXPECT_EQ(FindObjectById(IMG_TO_MEAS_PROCESSOR_ID)->GetParent(), FindObjectById(MEAS_LAYER_ID));
  EXPECT_EQ(FindObjectById(MEAS_GUI_PROCESSOR_ID), layer->GetMeasGuiProcessor());
  // The drawing layers stay under the system layer and its pop-ups.
  const std::vector<HGraphObject*> top = Screen()->GraphChildren();
  EXPECT_EQ(top.front(), layer);
  EXPECT_EQ(top.back(), Screen()->GetTopmostLayer());
}

TEST_F(LayersTest, OrderingMailsMoveOnlyTheLayersTheyName) {
  // The image viewer raises its picture, then the parameter frame over it:
  // each goes to the end of the children, the last drawn.
  Mail(APP_LAYER_OBJECT, APP_LAYER_MAIL_TO_BACK, 0, STATIC_IMG_LAYER_ID);
  Mail(APP_LAYER_OBJECT, APP_LAYER_MAIL_TO_BACK, 0, PARAM_LAYER_ID);
  EXPECT_EQ(LayerOrder(), (std::vector<int32_t>{COMMENT_LAYER_ID, BODY_MARK_LAYER_ID, MEAS_LAYER_ID, IMAGE_LAYER_ID,
                                                STATIC_IMG_LAYER_ID, PARAM_LAYER_ID}));
  // The other mail puts one first, drawn beneath the rest.
  Mail(APP_LAYER_OBJECT, APP_LAYER_MAIL_TO_FRONT, 0, PARAM_LAYER_ID);
  EXPECT_EQ(LayerOrder(), (std::vector<int32_t>{PARAM_LAYER_ID, COMMENT_LAYER_ID, BODY_MARK_LAYER_ID, MEAS_LAYER_ID,
                                                IMAGE_LAYER_ID, STATIC_IMG_LAYER_ID}));
  const std::vector<int32_t> before = LayerOrder();
  for (int32_t mail : {APP_LAYER_MAIL_TO_FRONT, APP_LAYER_MAIL_TO_BACK}) Mail(APP_LAYER_OBJECT, mail, 0, 12345);
  EXPECT_EQ(LayerOrder(), before);
  // The imaging side takes its layer away; ordering it afterwards does nothing.
  Mail(APP_LAYER_OBJECT, APP_LAYER_MAIL_DROP_IMAGE_LAYER, 0, 0);
  EXPECT_EQ(FindObjectById(IMAGE_LAYER_ID), nullptr);
  EXPECT_EQ(layer->GetLayer(4), nullptr);
  Mail(APP_LAYER_OBJECT, APP_LAYER_MAIL_TO_FRONT, 0, IMAGE_LAYER_ID);
  Mail(APP_LAYER_OBJECT, APP_LAYER_MAIL_DROP_IMAGE_LAYER, 0, 0);
  EXPECT_EQ(LayerOrder().size(), 5u);
}

TEST_F(LayersTest, TheBlankCoverExistsOnceBetweenOnAndOff) {
  const struct {
    intptr_t data;
    bool present;
  } steps[] = {{0, false}, {1, true}, {7, true}, {0, false}, {0, false}};
  HGraphGroup* first = nullptr;
  for (const auto& s : steps) {
    Mail(APP_LAYER_OBJECT, APP_LAYER_MAIL_BLANK_COVER, 0, s.data);
    EXPECT_EQ(layer->GetBlankCover() != nullptr, s.present) << s.data;
    if (s.present && !first) first = layer->GetBlankCover();
    if (s.present) {
      EXPECT_EQ(layer->GetBlankCover(), first);
    }
  }
}

// A 24-bit bitmap whose pixel (x, y) holds the bytes x, y, 0x5a.
struct Bitmap {
  Bitmap(int32_t w, int32_t h) : bytes(static_cast<size_t>(w) * h * 3), dib(h, w, 24, nullptr) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(y);
        p[2] = 0x5a;
      }
    dib.SetBits(bytes.data());
  }
  std::vector<uint8_t> bytes;
  HDIB dib;
};

TEST_F(LayersTest, AStaticImageIsCutFromItsBitmapAndGoesWithTheSecondImageKey) {
  Bitmap bitmap(40, 30);
  HStaticImageRecord record{10, 5, 30, 25, 0, 0, 0, 0, &bitmap.dib};
  Mail(STATIC_IMG_LAYER_ID, STATIC_IMG_MAIL_SHOW, 0, reinterpret_cast<intptr_t>(&record));
  HMeasPicture* picture = StaticLayer()->GetImagePicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(StaticLayer()->GetExtraPicture(), nullptr);  // an empty extra rectangle
  EXPECT_EQ(picture->GetParent(), StaticLayer());
  EXPECT_EQ(picture->GetRect(), HRect(10, 5, 30, 25));
  // Pixel (3, 4) of the picture is (13, 9) of the bitmap, its bytes kept in order.
  EXPECT_EQ(picture->GetPixels()[4 * 20 + 3], 0x005a090du);

  Key(3);  // not a key that acts on the image
  Key(0);
  EXPECT_TRUE(StaticLayer()->IsShown());
  EXPECT_NE(StaticLayer()->GetImagePicture(), nullptr);
  Key(13);
  EXPECT_FALSE(StaticLayer()->IsShown());
  EXPECT_EQ(StaticLayer()->GetImagePicture(), nullptr);
}

TEST_F(LayersTest, TheExtraPictureLiesAboveEveryLayerAndEndingMailsClearBoth) {
  Bitmap bitmap(40, 30);
  // The extra rectangle runs past the bitmap: only the part on it is read.
  HStaticImageRecord record{0, 0, 20, 10, 30, 20, 60, 50, &bitmap.dib};
  for (int32_t ending : {3761, int32_t{STATIC_IMG_MAIL_END}, int32_t{STATIC_IMG_MAIL_END_DIRECT}}) {
    Mail(STATIC_IMG_LAYER_ID, STATIC_IMG_MAIL_SHOW, 0, reinterpret_cast<intptr_t>(&record));
    HMeasPicture* extra = StaticLayer()->GetExtraPicture();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetParent(), SystemLayer());
    EXPECT_EQ(extra->GetRect(), HRect(30, 20, 40, 30));
    Mail(STATIC_IMG_LAYER_ID, ending, 0, 0);
    EXPECT_EQ(StaticLayer()->GetImagePicture(), nullptr) << ending;
    EXPECT_EQ(StaticLayer()->GetExtraPicture(), nullptr) << ending;
    EXPECT_FALSE(StaticLayer()->IsShown());
  }
  // A picture deleted by someone else is forgotten, not deleted twice.
  Mail(STATIC_IMG_LAYER_ID, STATIC_IMG_MAIL_SHOW, 0, reinterpret_cast<intptr_t>(&record));
  delete StaticLayer()->GetExtraPicture();
  EXPECT_EQ(StaticLayer()->GetExtraPicture(), nullptr);
  // A record without a bitmap only clears.
  HStaticImageRecord empty{0, 0, 20, 10, 0, 0, 0, 0, nullptr};
  Mail(STATIC_IMG_LAYER_ID, STATIC_IMG_MAIL_SHOW, 0, reinterpret_cast<intptr_t>(&empty));
  EXPECT_EQ(StaticLayer()->GetImagePicture(), nullptr);
}

TEST_F(LayersTest, TypingStartsWhereThePointerOrTheBoardSays) {
  auto* comments = static_cast<HCommentLayer*>(layer->GetLayer(0));
  const HRect board = comments->GetBoard()->GetRect();
  ASSERT_GT(board.Width(), 0);
  int32_t x = 0, y = 0;
  MovePointer(board.right + 5, board.bottom + 5);
  comments->GetInitialCursorPosition(x, y);
  EXPECT_EQ(x, (board.left + board.right) / 2);
  EXPECT_EQ(y, (board.top + board.bottom) / 2);
  comments->GetBoard()->SetRememberedPosition(0, 40);
  comments->GetInitialCursorPosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 40);
  MovePointer(board.left + 3, board.top + 4);
  comments->GetInitialCursorPosition(x, y);
  EXPECT_EQ(x, board.left + 3);
  EXPECT_EQ(y, board.top + 4);
}

TEST_F(LayersTest, TheCommentLayerTakesTheKeyboardOnAFocusResetAndPlacesTheTypedCommentWhenItLosesIt) {
  auto* comments = static_cast<HCommentLayer*>(layer->GetLayer(0));
  layer->PublishMail(24, 0, 0);
  Settle();
  EXPECT_TRUE(comments->IsFocused());
  for (int32_t code : {76, 105, 118, 101, 120, 8, 114}) {  // "Livex", Backspace, "r"
    HMessage key;
    key.mailId = 3;
    key.param = static_cast<uint16_t>(code);
    comments->OnKey(key);
  }
  ASSERT_NE(comments->GetBoard()->GetTypedComment(), nullptr);
  EXPECT_EQ(*comments->GetBoard()->GetTypedComment(), "Liver");
  comments->LoseFocus();
  EXPECT_EQ(comments->GetBoard()->GetComments(), std::vector<std::string>{"Liver"});
  EXPECT_EQ(comments->GetBoard()->GetTypedComment(), nullptr);
}

}  // namespace
