#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"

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
