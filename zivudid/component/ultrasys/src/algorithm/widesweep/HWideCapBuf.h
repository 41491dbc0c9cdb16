#pragma once
// The wide view's capture buffer: one raw B frame read from the cine memory
// of the active image, scan-converted to a view-0 sized 8-bit picture, and
// the capture region of that picture copied into the caller's block (the
// frame-keyed block cache of the stitching calls it). Its buffers are made
// by the first capture and sized from the wide-view parameters then; a
// change of geometry takes effect after Reset. One thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HImgPreProc.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"

namespace AuxImaging {

class HWideCapBuf : public HBufferInterface {
 public:
  static constexpr int32_t kFrameHeaderBytes = 32;
  // Owns the converter.
  explicit HWideCapBuf(std::unique_ptr<HWidesweepDsc> dsc) : m_dsc(std::move(dsc)) {}
  // dst takes the region's picture of frame frameNo; null when the frame
  // cannot be read, or when dst is null (the frame is converted all the
  // same). A size other than the region's copies nothing.
  void* FillBuffer(void* dst, int32_t frameNumber, int32_t size) override;
  // The frame into frame; the offset of its lines (32) or negative.
  virtual int32_t ReadFrame(uint8_t* frame, int32_t frameNo) = 0;
  virtual int32_t SetFrameGeometry(int32_t dots, int32_t lines) = 0;
  // Frames held now, and the number of the oldest of them.
  virtual int32_t GetFrameCount() = 0;
  virtual int32_t GetFirstFrame() { return 0; }
  bool CopyRoi(uint8_t* dst, const uint8_t* image, int32_t size) const;
  void Reset();
  // The last converted picture (view-0 width x height), empty before one.
  const std::vector<uint8_t>& Image() const { return m_image; }

 protected:
  HAuxImagePara& Para() const { return HAuxImagePara::Instance(); }

 private:
  std::vector<uint8_t> m_frame;
  std::vector<uint8_t> m_image;
  int32_t m_imageWidth = 0;
  int32_t m_geometry[4] = {0, 0, 0, 0};  // dots, lines, view width and height made for
  std::unique_ptr<HWidesweepDsc> m_dsc;
};

// Reads the pre-processed B frames of the active image's cine memory.
class HWideCapBufImp : public HWideCapBuf {
 public:
  explicit HWideCapBufImp(std::unique_ptr<HWidesweepDsc> dsc) : HWideCapBuf(std::move(dsc)) {}
  int32_t ReadFrame(uint8_t* frame, int32_t frameNo) override;
  int32_t SetFrameGeometry(int32_t dots, int32_t lines) override;
  int32_t GetFrameCount() override;
  int32_t GetFirstFrame() override;

 private:
  int32_t m_FrameDots = 0, m_FrameLines = 0, m_FrameSize = 0;
};

}  // namespace AuxImaging
