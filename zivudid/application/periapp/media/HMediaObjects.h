#pragma once
// Media output's managers: printing service, the disc UI, the video recorder
// and the file players.
#include "src/kernel/HFixedIdObject.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"

class HOpticalDiscUI : public HFixedIdObject<4320> {
  using HFixedIdObject::HFixedIdObject;
};
class Hdvr : public HFixedIdObject<367> {
  using HFixedIdObject::HFixedIdObject;
};
class HUltraPlayer : public HFixedIdObject<260> {
  using HFixedIdObject::HFixedIdObject;
};
class HPhotoView : public HFixedIdObject<265> {
  using HFixedIdObject::HFixedIdObject;
};
class HShowcastPlayCtrl : public HFixedIdObject<261> {
  using HFixedIdObject::HFixedIdObject;
};
class HDcmView : public HFixedIdObject<1360> {
  using HFixedIdObject::HFixedIdObject;
};
class HAnimationHandler : public HFixedIdObject<259> {
  using HFixedIdObject::HFixedIdObject;
};
class HTxtReader : public HFixedIdObject<262> {
  using HFixedIdObject::HFixedIdObject;
};
