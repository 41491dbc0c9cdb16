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

// The same record as the image menu and its keys read it: the images by
// the part they play (the B images of the format, the images the controls
// act on, the M images, each spectrum, the volume and anatomical M images).
// A copy made for one mail; it never outlives the mode it was read from.
struct HDispModeRecord {
  int32_t modeId = 0;
  bool frozen = false;
  int32_t activeIndex = 0;
  int32_t bImageCount = 0;
  const HModeImage* bImages[4] = {};
  int32_t ctrlImageCount = 0;
  const HModeImage* ctrlImages[4] = {};
  int32_t mImageCount = 0;
  const HModeImage* mImages[4] = {};
  bool hasPw = false;
  const HModeImage* pwImage = nullptr;
  bool hasCw = false;
  const HModeImage* cwImage = nullptr;
  bool hasVolumePreview = false;
  bool hasVolumeRender = false;
  const HModeImage* volumeRenderImage = nullptr;
  bool isContrast = false;
  bool hasAm = false;
  const HModeImage* amImage = nullptr;

  static HDispModeRecord Of(const HDispModeInfo& info) {
    HDispModeRecord r;
    r.modeId = info.modeId;
    r.frozen = info.frozen != 0;
    // The lists hold four: an index outside them is read as the nearest end.
    r.activeIndex = info.activeShownIndex < 0 ? 0 : info.activeShownIndex > 3 ? 3 : info.activeShownIndex;
    r.bImageCount = info.shown2DCount;
    r.ctrlImageCount = info.active2DCount;
    r.mImageCount = info.shownMCount;
    for (int32_t i = 0; i < 4; ++i) {
      r.bImages[i] = info.shown2D[i];
      r.ctrlImages[i] = info.active2D[i];
      r.mImages[i] = info.shownM[i];
    }
    r.hasPw = info.pwShown != 0;
    r.pwImage = info.pwImg;
    r.hasCw = info.cwShown != 0;
    r.cwImage = info.cwImg;
    r.hasVolumePreview = info.volumePreviewShown != 0;
    r.hasVolumeRender = info.volumeRenderShown != 0;
    r.volumeRenderImage = info.volumeRenderImg;
    r.isContrast = info.contrastShown != 0;
    r.hasAm = info.amShown != 0;
    r.amImage = info.amImg;
    return r;
  }
};
