#pragma once
// A B image of the image model whose cine player a test links, and a frozen
// B cine with the player on it, which the image knows by its small player
// face.
#include <cstdint>

#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/image/HBCImg.h"

class LinkedBImage : public HBCImg {
 public:
  using HBCImg::HBCImg;
  using HBCImg::SetCinePlayerLink;
};

struct FrozenBCine : HBCCinePartition {
  FrozenBCine(int32_t frames, int32_t position) : HBCCinePartition(0, 0) {
    m_frameCount = frames;
    m_position = position;
    m_record.frameRate = 25;
  }
};

struct LinkedBPlayer : HBCCinePlayer {
  LinkedBPlayer() : HBCCinePlayer(nullptr) {}
};
