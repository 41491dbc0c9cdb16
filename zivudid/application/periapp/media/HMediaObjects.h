#pragma once
// Media output's managers that so far only hold their ids: printing service
// and the video recorder.
#include "src/kernel/HFixedIdObject.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"

