#include "zivudid/component/imaging/image/HBackendControllers.h"

#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/imaging/image/H2PQuickSwitchCtrl.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/image/HBImgMergeCtrl.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"
#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"

HBackendControllers::HBackendControllers(HObject* parent) : HObject(parent, kObjectId) {
  new HFeHolderManager(this);
  new HPunctureShelf(this);
  new HColorModeCtrl(this);
  m_bodyMarks = new HSystemBodyMarkParaKeeper(this);
  m_cineCompare = new HCineCompareOnOff(this);
  new HECGTrigModeCtrl(this);
  new HContrastTimerCtrl(this);
  m_contrastDualLive = new HContrastDualLive(this);
  m_contrastTissueLeft = new HContrastBImgOnLeft(this);
  // Before the images: their colour maps are chosen by its key.
  new HBeImgExamMode(this);
  // The single B image of the live screen; the display modes take it over.
  m_bImage = new HBCImg(this, kFirstBImageId);
  // The second pair's B picture: made after the first, so that it takes
  // the engine's second B area.
  m_secondBImage = new HBCImg(this, kSecondBImageId);
  m_bImages = {m_bImage, m_secondBImage, nullptr, nullptr};
  // The quad display's other two quadrants, each on an engine B area of
  // its own (the third and fourth).
  for (int32_t i = 2; i < kBImageCount; ++i) m_bImages[static_cast<size_t>(i)] = new HBCImg(this, kFirstBImageId + i);
  // Right after them: the display zoom's navigation picture takes the
  // engine's fifth area, the one it draws the whole picture into. The zoom
  // controller shows and hides it; it stays out of the display modes'
  // navigation slot, whose hand-overs (plane roles, cine objects, unfreezing)
  // would reach it and start the first area's capture over.
  new HBCZoomNaviImg(this, HBCZoomNaviImg::kObjectId);
  // The time-line images the M/B and PW+B displays show beside it.
  m_mImage = new HMImg(this);
  m_secondMImage = new HMImg(this, HMImg::kSecondObjectId);
  m_pwImage = new HPwImg(this);
  m_cwImage = new HCwImg(this);
  // The anatomical M strip beside each B image, with its own lines (the
  // first area's is 3867, the quad display's fourth 3870).
  for (int32_t i = 0; i < kAMImageCount; ++i)
    m_amImages[static_cast<size_t>(i)] = new HAMImg(this, HAMImg::kObjectId + i);
  // The ECG trace of each area.
  for (int32_t i = 0; i < kEcgImageCount; ++i) m_ecgImages[static_cast<size_t>(i)] = new HECGImg(this, i);
  m_merge = new HBImgMergeCtrl(this);
  m_quickSwitch = new H2PQuickSwitchCtrl(this);
}

void HBackendControllers::Reinitialise(int32_t full) {
  ++m_reinits;
  m_lastFull = full;
  // Found by its id: a stand-in may have taken the controller's place.
  if (auto* colourMode = dynamic_cast<HColorModeCtrl*>(FindObjectById(HColorModeCtrl::kObjectId))) colourMode->Reset();
  m_bodyMarks->Init();
  for (const std::function<void()>& reset : m_resets) reset();
  // Contrast starts again with both pictures, the tissue one on the right,
  // and no cine compared.
  m_contrastDualLive->SetValue(1);
  m_contrastTissueLeft->SetValue(0);
  m_cineCompare->SetValue(0);
  if (full != 0) m_quickSwitch->Reset();
  m_merge->Reset();
}
