#pragma once
// Unit cases clear the process's imaging block, which they share with the
// whole-program cases of their test program. The scan converter keeps what
// it last built into each area's record and builds again only when its
// inputs change; a block cleared alone left a later program's records
// without the built geometry while the converter took them for built (its
// B picture came out black). The converter's record of those builds goes
// with the block.
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

inline void ClearImagingBlock() {
  HBeImgParam::GetInstance()->Clear();
  for (int32_t a = 0; a < HDscCoefParam::kAreas; ++a) HDscCoefCtrl::GetInstance()->ResetArea(a);
}
