#include "zivudid/component/imaging/image/HBackendControllers.h"

#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"

HBackendControllers::HBackendControllers(HObject* parent) : HObject(parent, kObjectId) {
  new HFeHolderManager(this);
  new HBracketParameter(this);
  // The single B image of the live screen; the display modes take it over.
  m_bImage = new HBCImg(this, kFirstBImageId);
}
