#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

// The calculator is made on first use; when it cannot be made there is
// nothing to bracket.
void HFeParamFacade::BeginParaChange() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->BeginParaChange();
}
void HFeParamFacade::EndParaChange() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->EndParaChange();
}
void HFeParamFacade::BeginDeferredUpdates() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->BeginDeferredUpdates();
}
void HFeParamFacade::EndDeferredUpdates() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->RunDeferredUpdates();
}

// The calculator starts with one level open of its own; the frozen state
// adds the second, so that start-up closes two like every later release.
void HFeParamFacade::InitParamBlock() {
  HFeParamCalc::GetInstance();
  s_frozen = false;
  SetFrozen(true);
}

// Freezing holds one bracket level, which scanning stops at; the closes
// that follow a thaw restart it once the last level is gone.
void HFeParamFacade::SetFrozen(bool frozen) {
  if (frozen && !s_frozen) BeginParaChange();
  s_frozen = frozen;
}

int32_t HFeParamFacade::SetProbeSlot(int32_t slot) {
  s_slot = slot;
  return 0;
}

bool HFeParamFacade::SetProbeAndExam(int32_t probeId, int32_t examCode) {
  s_exam = examCode;
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c || probeId <= 0) return false;
  GetFeParaInfo().ProbeCode = probeId;
  GetFeParaInfo().ExamMode = examCode;
  // An unknown probe must not keep the previous probe's blocks.
  c->SetCurPodDir("");
  c->SelectProbe(0);
  if (c->CurPodDir().empty()) return false;
  c->RunProbeComputations();
  return true;
}

bool HFeParamFacade::SetProbe(int32_t probeId) {
  if (probeId == GetFeParaInfo().ProbeCode) return true;
  return SetProbeAndExam(probeId, s_exam);
}
