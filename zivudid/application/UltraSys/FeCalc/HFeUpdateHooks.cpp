// Computations without a register on this board: each only takes the
// common frame, so that a batch queues it and the update list names it.
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"

#define FE_HOOK(Name) \
  void HFeParamCalc::Name() { FE_FRAME(Name); }

FE_HOOK(UpdateBBeamRecDelta)
FE_HOOK(UpdateBCutPoint)
FE_HOOK(UpdateBMatrixMultiplyCtrl)
FE_HOOK(UpdateBMatrixMultiplyXLSa)
FE_HOOK(UpdateBTxLStartTime)
FE_HOOK(UpdateEmitTestCTRL)
FE_HOOK(UpdateCBPowerModuleTable)
FE_HOOK(UpdateCBRatioShift)
FE_HOOK(UpdateCBeamRecDelta)
FE_HOOK(UpdateCDownNoiseThre)
FE_HOOK(UpdateCMatrixMultiplyCtrl)
FE_HOOK(UpdateCMatrixMultiplyXLSa)
FE_HOOK(UpdateCNDRAveCtrl)
FE_HOOK(UpdateDTxLineDis)
FE_HOOK(UpdatePwCutPoint)
FE_HOOK(UpdateCwCutPoint)
FE_HOOK(UpdateMApoCenter)
FE_HOOK(UpdateMMatrixMultiplyCtrl)
