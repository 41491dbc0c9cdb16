#pragma once
// The image preset store of one exam mode. Its imaging parameter records
// come with the image model; until then the block holds key and version, and
// the exam-mode node routes its mails here all the same.
#include "zivudid/component/presetframework/HPlainDataServer.h"

class HExamImgPresetServer : public HPlainDataServer {
 public:
  HExamImgPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
      : HPlainDataServer(parent, objectId, serverId, "EXAMIMGPARA_DATA", "ImgPara\\", "ImgPreset.PSD") {
    Load();
  }
};
