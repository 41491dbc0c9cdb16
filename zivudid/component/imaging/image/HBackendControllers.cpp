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
  // The four B images, each followed by the anatomical M strip beside it
  // (3867 beside the first, 3870 beside the quad display's fourth). The B
  // images take the engine's B areas in the order they are made: the
  // first is the single B image of the live screen, which the display
  // modes take over, the second the second pair's B picture, the third
  // and fourth the quad display's other two quadrants.
  static_assert(kAMImageCount == kBImageCount, "a strip beside each B image");
  for (int32_t i = 0; i < kBImageCount; ++i) {
    m_bImages[static_cast<size_t>(i)] = new HBCImg(this, kFirstBImageId + i);
    m_amImages[static_cast<size_t>(i)] = new HAMImg(this, HAMImg::kObjectId + i);
  }
  m_bImage = m_bImages[0];
  m_secondBImage = m_bImages[1];
  // The ECG trace of each area.
  for (int32_t i = 0; i < kEcgImageCount; ++i) m_ecgImages[static_cast<size_t>(i)] = new HECGImg(this, i);
  // The display zoom's navigation picture, the fifth B/colour image made:
  // it takes the engine's fifth area, the one it draws the whole picture
  // into. The zoom controller shows and hides it; it stays out of the
  // display modes' navigation slot, whose hand-overs (plane roles, cine
  // objects, unfreezing) would reach it and start the first area's capture
  // over.
  new HBCZoomNaviImg(this, HBCZoomNaviImg::kObjectId);
  // The time-line images the M/B and PW+B displays show beside it.
  m_mImage = new HMImg(this);
  m_secondMImage = new HMImg(this, HMImg::kSecondObjectId);
  m_pwImage = new HPwImg(this);
  m_cwImage = new HCwImg(this);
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
