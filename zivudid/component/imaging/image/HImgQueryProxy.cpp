#include "zivudid/component/imaging/image/HImgQueryProxy.h"

#include "zivudid/component/imaging/image/HBCImg.h"

bool HImgQueryProxy::IsCineEmpty() const { return m_image->IsCineEmpty(); }
bool HImgQueryProxy::IsLive() const { return m_image->IsLive(); }
bool HImgQueryProxy::IsCurrent() const { return m_image->IsCurrent(); }
bool HImgQueryProxy::IsShown() const { return m_image->IsShown(); }
int32_t HImgQueryProxy::GetRectX() const { return m_image->GetRectX(); }
int32_t HImgQueryProxy::GetRectY() const { return m_image->GetRectY(); }
int32_t HImgQueryProxy::GetRectHeight() const { return m_image->GetRectHeight(); }
int32_t HImgQueryProxy::GetRectWidth() const { return m_image->GetRectWidth(); }
int32_t HImgQueryProxy::GetImgId() const { return m_image->GetObjectId(); }
int32_t HImgQueryProxy::GetImgType() const { return m_image->GetImgType(); }
void HImgQueryProxy::LoadCineBlock(int32_t index, void* out) const { m_image->LoadCineBlock(index, out); }

HBCImgQueryProxy::HBCImgQueryProxy(const HBCImg* image) : HImgQueryProxy(image), m_bcImage(image) {}

int32_t HBCImgQueryProxy::GetProbeId() const {
  return static_cast<int16_t>(m_bcImage->GetParaRec().probeId);
}

uint8_t HBCImgQueryProxy::GetProbeType() const {
  return m_bcImage->GetParaRec().probeType;
}

int32_t HBCImgQueryProxy::GetAcousticPower() const {
  return m_bcImage->GetParaRec().acousticPower;
}

bool HBCImgQueryProxy::QueryPara(int32_t queryId, intptr_t& out) const {
  if (m_bcImage->GetParaRec().Query(queryId, out)) return true;
  return m_bcImage->GetDispParaRec().Query(queryId, out);
}

int32_t HBCImgQueryProxy::GetScanShape() const {
  const bool trapezia = IsTrapezoid();
  switch (GetProbeType()) {
    case 0: return trapezia ? 2 : 1;
    case 1: return 0;
    case 2: return trapezia ? 0 : 1;
    default: return -1;
  }
}

float HBCImgQueryProxy::GetDepthScale() const { return m_bcImage->GetParaRec().depthScale; }
int32_t HBCImgQueryProxy::GetLineCount() const { return m_bcImage->GetParaRec().lineCount; }
float HBCImgQueryProxy::GetLinePitch() const { return m_bcImage->GetParaRec().linePitch; }
float HBCImgQueryProxy::GetScanSpan() const { return static_cast<float>(GetLineCount() - 1) * GetLinePitch(); }
bool HBCImgQueryProxy::IsTrapezoid() const { return m_bcImage->GetParaRec().trapezia != 0; }
int32_t HBCImgQueryProxy::GetColorMode() const { return m_bcImage->GetParaRec().colorMode; }
float HBCImgQueryProxy::GetImageZoomX() const { return 1.0f; }
float HBCImgQueryProxy::GetImageZoomY() const { return 1.0f; }

float HBCImgQueryProxy::GetPixelScale() const {
  // The geometric zoom of the display record is 1 until a zoom sets it.
  const float divisor = GetImageZoomX() * GetImageZoomY();
  return divisor == 0.0f ? 0.0f : GetDepthScale() / divisor;
}

int32_t HBCImgQueryProxy::GetZoomedHeight() const {
  return static_cast<int32_t>(GetImageZoomX() * static_cast<float>(kFullHeight));
}

int32_t HBCImgQueryProxy::GetCineFrameCount() const {
  const HImgCinePartition* partition = m_bcImage->GetCineObject();
  return partition ? partition->GetFrameValue() + 1 : 0;
}

uint8_t HBCImgQueryProxy::IsActive() const { return m_bcImage->IsActive() ? 1 : 0; }
