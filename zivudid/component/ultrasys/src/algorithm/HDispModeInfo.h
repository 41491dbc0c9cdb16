#pragma once
// The description of the current display mode that mails 2314 and 2313
// carry and query 25047 answers: the mode, its frozen state and the images
// shown and acted on per kind. In memory only: image entries are pointers,
// and the record is cleared by value, never by a byte count.
#include <cstdint>

class HModeImage;

struct HDispModeInfo {
  int32_t modeId = 0;
  int32_t frozen = 0;
  int32_t activeShownIndex = 0;
  int32_t shown2DCount = 0;
  HModeImage* shown2D[4] = {};
  int32_t active2DCount = 0;
  HModeImage* active2D[4] = {};
  int32_t shownEcgCount = 0;
  HModeImage* shownEcg[4] = {};
  int32_t activeEcgCount = 0;
  HModeImage* activeEcg[4] = {};
  int32_t shownMCount = 0;
  HModeImage* shownM[4] = {};
  int32_t activeMCount = 0;
  HModeImage* activeM[4] = {};
  uint8_t pwShown = 0, pwActive = 0;
  HModeImage* pwImg = nullptr;
  uint8_t cwShown = 0, cwActive = 0;
  HModeImage* cwImg = nullptr;
  int32_t volumePreviewShown = 0;
  HModeImage* volumePreviewImg = nullptr;
  int32_t volumeRenderShown = 0;
  HModeImage* volumeRenderImg = nullptr;
  int32_t wideViewReconShown = 0;
  HModeImage* wideViewReconImg = nullptr;
  int32_t singleBShown = 0;
  HModeImage* singleBImg = nullptr;
  HModeImage* zoomNaviImg = nullptr;
  uint8_t contrastShown = 0, contrastFlag2 = 0;
  HModeImage* contrastImg[2] = {};
  uint8_t amShown = 0, amActive = 0;
  HModeImage* amImg = nullptr;
};
