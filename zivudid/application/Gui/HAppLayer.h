#pragma once
// The application layer of the main view (object 833) and two of its six
// sub-layers. The sub-layers draw, in their order from back to front:
// comments, body marks, measurement graphics, the parameter frame, the exam
// texts over the image and a picture shown from an image file. The layer
// also owns the measurement screen agent and can lay a blank, click-catching
// cover over the whole view. Application thread only.
#include <cstdint>
#include <string>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayer.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HBodyMarkLayer;
class HCommentBoard;
class HCommentMenu;
class HDIB;
class HImageLayer;
class HMeasGUIMsgProcessor;
class HMeasLayer;
class HParamLayer;

constexpr int32_t STATIC_IMG_LAYER_ID = 4333;

enum HAppLayerMail : int32_t {
  APP_LAYER_MAIL_DROP_IMAGE_LAYER = 24974,
  STATIC_IMG_MAIL_SHOW = 25874,
  STATIC_IMG_MAIL_PICTURE_GONE = 25887,
  STATIC_IMG_MAIL_END = 2337,
  STATIC_IMG_MAIL_END_DIRECT = 31058,
};

class HAppLayer : public HLayer {
 public:
  static constexpr int32_t kLayerCount = 6;

  HAppLayer(HObject* parent, int32_t id);
  ~HAppLayer() override;
  const char* GetClassName() const override { return "HAppLayer"; }
  void OnMail(HMessage& record) override;

  // The six sub-layers, in drawing order.
  void CreateLayers();
  void InitParamLayer();
  void RefreshParamLogo();
  void SetBlankCover(bool on);

  HGraphObject* GetLayer(int32_t index) const { return index >= 0 && index < kLayerCount ? m_layers[index] : nullptr; }
  HParamLayer* GetParamLayer() const { return m_paramLayer; }
  HMeasGUIMsgProcessor* GetMeasGuiProcessor() const { return m_measGuiProcessor; }
  HGraphGroup* GetBlankCover() const { return m_blankCover; }

 private:
  void CreateCursorCoolBar();
  void MoveLayer(intptr_t id, bool onTop);

  HGraphObject* m_layers[kLayerCount] = {};
  class HCommentLayer* m_commentLayer = nullptr;
  HImageLayer* m_imageLayer = nullptr;
  HParamLayer* m_paramLayer = nullptr;
  HMeasLayer* m_measLayer = nullptr;
  HBodyMarkLayer* m_bodyMarkLayer = nullptr;
  class HStaticImgLayer* m_staticImgLayer = nullptr;
  HMeasGUIMsgProcessor* m_measGuiProcessor = nullptr;  // owned, not a graph child
  HGraphGroup* m_blankCover = nullptr;
};

// The layer of typed comments: it holds the keyboard while nothing else does
// and hands every key to its board.
class HCommentLayer : public HLayer {
 public:
  HCommentLayer(HObject* parent, int32_t id);
  ~HCommentLayer() override;
  const char* GetClassName() const override { return "HCommentLayer"; }
  void ProcessMail(HMessage& record) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  // Where the text cursor starts when typing begins: the pointer when it is
  // on the board, else where the board last had it, else the board's centre.
  void GetInitialCursorPosition(int32_t& x, int32_t& y);
  HCommentBoard* GetBoard() const { return m_board; }

 private:
  HCommentMenu* m_menu;
  HCommentBoard* m_board;
};

// A picture shown by the static image layer; it tells the layer when it
// goes, so that the layer never holds a deleted picture.
class HMeasPicture : public HPicture {
 public:
  using HPicture::HPicture;
  ~HMeasPicture() override;
};

// What the image-file viewer hands over to show a stored picture: the image
// rectangle, a second (extra) rectangle drawn above every layer, and the
// 24-bit bitmap both are cut from (top-down rows of 3 bytes per pixel).
struct HStaticImageRecord {
  int32_t left, top, right, bottom;
  int32_t extraLeft, extraTop, extraRight, extraBottom;
  const HDIB* bitmap;
};

class HStaticImgLayer : public HLayer {
 public:
  HStaticImgLayer(HObject* parent, int32_t id);
  ~HStaticImgLayer() override;
  const char* GetClassName() const override { return "HStaticImgLayer"; }
  void OnMail(HMessage& record) override;
  void ShowImage(const HStaticImageRecord* record);
  void Clear();
  bool IsShown() const { return m_shown; }
  HMeasPicture* GetImagePicture() const { return m_imagePicture; }
  HMeasPicture* GetExtraPicture() const { return m_extraPicture; }

 private:
  void SubscribeEnding(bool on);
  HMeasPicture* ShowPart(HObject* parent, const HDIB& bitmap, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, HLargeBuffer& pixels);

  HMeasPicture* m_imagePicture = nullptr;
  HMeasPicture* m_extraPicture = nullptr;
  HLargeBuffer m_imagePixels;
  HLargeBuffer m_extraPixels;
  int32_t m_keyCountdown = 0;
  bool m_shown = false;
};
