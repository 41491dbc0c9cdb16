#pragma once
// Keeps the process's imaging block while a fixture lives and puts it back
// at its end. Unit cases that clear the block share their process with
// whole-program cases, and a later program of a process relies on what the
// program before it left there (its B picture came out black after a
// cleared block).
#include <memory>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

class KeptImagingBlock {
 public:
  KeptImagingBlock() : m_kept(HBeImgParam::GetInstance()->Keep()) {}
  ~KeptImagingBlock() { HBeImgParam::GetInstance()->PutBack(m_kept); }
  KeptImagingBlock(const KeptImagingBlock&) = delete;
  KeptImagingBlock& operator=(const KeptImagingBlock&) = delete;

 private:
  std::shared_ptr<const HBeImgParam::Contents> m_kept;
};
