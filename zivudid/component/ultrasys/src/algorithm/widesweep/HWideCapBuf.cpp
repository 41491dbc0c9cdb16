#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideCapBuf.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/definition/HAsserter.h"

namespace AuxImaging {

namespace {
constexpr const char* kCapSource = "zivudid/component/ultrasys/src/algorithm/widesweep/HWideCapBuf";
}

void* HWideCapBuf::FillBuffer(void* dst, int32_t frameNumber, int32_t size) {
  HAuxImagePara& p = Para();
  // A geometry changed since the buffers were made makes them again: the
  // converter reads the lines the parameters name, which the old frame
  // buffer may not hold.
  const int32_t made[4] = {p.m_DotPerLine, p.m_LineCount, p.View(0).width, p.View(0).height};
  if (!std::equal(made, made + 4, m_geometry)) {
    Reset();
    std::copy(made, made + 4, m_geometry);
  }
  if (m_frame.empty()) {
    const int32_t bytes = SetFrameGeometry(p.m_DotPerLine, p.m_LineCount);
    if (bytes <= kFrameHeaderBytes) return nullptr;
    m_frame.assign(static_cast<size_t>(bytes), 0);
  }
  if (m_image.empty()) {
    m_imageWidth = p.View(0).width;
    m_image.assign(static_cast<size_t>(m_imageWidth) * p.View(0).height, 0);
  }
  const int32_t offset = ReadFrame(m_frame.data(), frameNumber);
  if (offset < 0 || static_cast<size_t>(offset) >= m_frame.size()) return nullptr;
  if (m_dsc) m_dsc->Convert(m_image.data(), m_frame.data() + offset);
  if (!dst) return nullptr;
  CopyRoi(static_cast<uint8_t*>(dst), m_image.data(), size);
  return dst;
}

bool HWideCapBuf::CopyRoi(uint8_t* dst, const uint8_t* image, int32_t size) const {
  const HAuxImagePara& p = Para();
  const int32_t w = p.RoiWidth(), h = p.RoiHeight();
  HIMG_ASSERT(size == w * h, "roi_size == roi_h*roi_w", kCapSource);
  // The region must lie inside the picture as it was made.
  const size_t rows = m_imageWidth > 0 ? m_image.size() / static_cast<size_t>(m_imageWidth) : 0;
  if (size != w * h || p.m_RoiRight >= m_imageWidth || static_cast<size_t>(p.m_RoiBottom) >= rows) return false;
  for (int32_t i = 0; i < h; ++i)
    std::memcpy(dst + static_cast<size_t>(i) * w,
                image + static_cast<size_t>(p.m_RoiTop + i) * m_imageWidth + p.m_RoiLeft, static_cast<size_t>(w));
  return true;
}

void HWideCapBuf::Reset() {
  m_image.clear();
  m_frame.clear();
}

int32_t HWideCapBufImp::SetFrameGeometry(int32_t dots, int32_t lines) {
  m_FrameDots = dots;
  m_FrameLines = lines;
  m_FrameSize = dots > 0 && lines > 0 && dots <= 4096 && lines <= 4096 ? dots * lines + kFrameHeaderBytes : 0;
  return m_FrameSize;
}

int32_t HWideCapBufImp::ReadFrame(uint8_t* frame, int32_t frameNo) {
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn());
  if (!cine || m_FrameSize <= 0) return -1;
  // A frame stored shorter than a whole one (cut to a region) is read as
  // far as it goes; the rest stays as the last frame left it.
  return cine->ReadFrame(frame, std::min(m_FrameSize, cine->GetFrameSize()), frameNo) ? kFrameHeaderBytes : -1;
}

int32_t HWideCapBufImp::GetFrameCount() {
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn());
  return cine ? cine->GetFrameCount() : 0;
}

int32_t HWideCapBufImp::GetFirstFrame() {
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn());
  return cine && cine->GetFrameCount() > 0 ? cine->GetFirstIndex() : 0;
}

}  // namespace AuxImaging
