#pragma once
// Helpers of the job framework that the media services use, and the image
// provider a media storage job hands to the file-set buffer.
#include <cstdint>
#include <vector>

class DcmDataset;
class DcmItem;
class DcmStatus;
class IDcmCriticalSection;

namespace DcmToolkit {
// Holds a platform critical section for its scope.
class ScopedLock {
 public:
  explicit ScopedLock(IDcmCriticalSection* lock);
  ~ScopedLock();
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  IDcmCriticalSection* m_lock;
};

// Creates every missing folder of the path before its last component.
bool MakeFoldersOfPath(const char* path);
// Number of Frames of an image (1 when missing or empty); false without Pixel Data.
bool GetFrameCount(const DcmDataset* dataset, int32_t& count);
}  // namespace DcmToolkit

// Pixel parameters of a job: compression, colour conversion, crop.
struct DcmPixelParam {
  int32_t compression = 0;
  int32_t colourConversion = 0;  // 0 keep, 1 to RGB, 2 to MONOCHROME2
  uint8_t cropEnabled = 0;
  uint16_t cropX = 0;
  uint16_t cropY = 0;
  uint16_t cropColumns = 0;
  uint16_t cropRows = 0;
};

// Layout of one uncompressed frame.
struct DcmFrameLayout {
  uint16_t rows = 0;
  uint16_t columns = 0;
  uint16_t samples = 1;
  uint16_t bitsAllocated = 8;
  uint16_t planar = 0;      // 1: colour planes one after another
  const char* photometric = "MONOCHROME2";
};

namespace DcmToolkit {
// Applies a job's crop and colour conversion to one uncompressed frame, so
// that it matches the image pixel module the storage SCU announces for it.
// Colour to MONOCHROME2 takes the luminance (ITU-R BT.601) of RGB or the Y
// plane of YBR_FULL; MONOCHROME1/2 to RGB repeats the grey value (MONOCHROME1
// inverted). A three-sample result is laid out as outPlanar says. False for
// a crop outside the frame, a short frame, a conversion of other than 8-bit
// samples or of another photometric interpretation.
bool AdjustFrame(const uint8_t* frame, uint32_t length, const DcmFrameLayout& layout,
                 const DcmPixelParam& param, uint16_t outPlanar, std::vector<uint8_t>& out);
}  // namespace DcmToolkit

// The image provider of a job.
class DcmShareData {
 public:
  virtual ~DcmShareData() = default;
  virtual int32_t GetImageCount() = 0;
  // A new data set the caller releases, or null.
  virtual DcmDataset* GetImageDataset(int32_t imageIndex) = 0;
  // The frame's bytes in the job's target syntax, in a buffer the caller
  // frees with IDcmMemoryHandle::Free; a buffer passed in may be reused.
  virtual bool GetFrame(int32_t imageIndex, int32_t frameIndex, uint8_t*& frame, uint32_t& length,
                        const DcmPixelParam& param) = 0;
  // The name of a temporary pixel file made for a compression code, a
  // colour type (1 colour, 2 grey) and a crop flag, or null for a
  // combination that has none.
  static const char* GetTmpFileName(int32_t compression, uint32_t colortype, uint8_t resize);

  // The transaction and each of its jobs hold one reference; the last
  // Release deletes the object. False (nothing changes) on a full count
  // or, for Release, on a count of 0.
  bool AddRef();
  bool Release();
  uint32_t GetRefCount() const { return m_refCount; }
  // Every image's attributes into item, the first image's element staying
  // where two carry one tag; the status of the last insertion.
  const DcmStatus* FillDataset(DcmItem& item);

 private:
  uint32_t m_refCount = 0;
};

// The framework's serial stream: persistence of job records.
class DcmSerialStream {
 public:
  virtual ~DcmSerialStream() = default;
  virtual bool WriteBytes(const void* bytes, uint32_t count, uint32_t& position) = 0;
  virtual bool ReadBytes(void* bytes, uint32_t count, uint32_t& position) = 0;
};

// One result of a job (a framework data-set object), destroyed through its
// virtual destructor by whoever owns the list it is in.
class DcmResultData {
 public:
  virtual ~DcmResultData() = default;
};
