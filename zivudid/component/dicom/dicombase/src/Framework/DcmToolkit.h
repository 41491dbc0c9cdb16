#pragma once
// Helpers of the job framework that the media services use, and the image
// provider a media storage job hands to the file-set buffer.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"

class DcmDataset;
class DcmItem;
class DcmStatus;
class IDcmCriticalSection;

// The form a job wants an image's frames in, which also names the
// temporary file they are made into: all zero is the raw frames in the
// image's own colour type.
struct TmpFileShareParam {
  int32_t compression = 0;                     // the pixel data builder's kind
  uint32_t colortype = DcmFrmDataStruct::Mix;  // Mix keeps, Color to RGB, Gray to MONOCHROME2
  DcmFrmDataStruct::ResizeParam resize;        // crop to the rectangle when resize.resize is 1
};

// A file made for one request (its colour type resolved to Color or Gray).
struct DcmFileSharePath {
  TmpFileShareParam request;
  std::string path;
};

// Layout of one uncompressed frame.
struct DcmFrameLayout {
  uint16_t rows = 0;
  uint16_t columns = 0;
  uint16_t samples = 1;
  uint16_t bitsAllocated = 8;
  uint16_t planar = 0;  // 1: colour planes one after another
  const char *photometric = "MONOCHROME2";
};

// What the application asks of the framework beside its transactions.
class IDcmToolkit {
 public:
  virtual ~IDcmToolkit() = default;
  // A new UID into uid (at least 65 bytes): below root, or below the
  // configured root, device code and serial number when root is null.
  virtual bool GenerateUid(char *uid, const char *root) = 0;
  // Writes the DICOMDIR of the files below folder.
  virtual bool BuildDicomDir(const char *folder) = 0;
};

class DcmToolkit : public IDcmToolkit {
 public:
  DcmToolkit();
  ~DcmToolkit() override;
  DcmToolkit(const DcmToolkit &) = delete;
  DcmToolkit &operator=(const DcmToolkit &) = delete;
  bool GenerateUid(char *uid, const char *root) override;
  bool BuildDicomDir(const char *folder) override;

  // Holds a platform critical section for its scope.
  class ScopedLock {
   public:
    explicit ScopedLock(IDcmCriticalSection *lock);
    ~ScopedLock();
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;

   private:
    IDcmCriticalSection *m_lock;
  };

  // Makes every missing folder of the path that a backslash follows:
  // "d:\DICOM\Temp\" makes d:\DICOM and d:\DICOM\Temp. False for a path
  // without a backslash or a folder that cannot be made.
  static bool MakeDirectories(const char *path);
  // Number of Frames of an image (1 when missing or empty); 0 and false
  // without Pixel Data.
  static bool GetNumberOfFrames(const DcmDataset *dataset, int32_t &count);
  // The image pixel attributes; false (last error 2) when the element is
  // missing.
  static bool GetRows(const DcmDataset *dataset, int32_t &value);
  static bool GetColumns(const DcmDataset *dataset, int32_t &value);
  static bool GetBitsAllocated(const DcmDataset *dataset, int32_t &value);
  static bool GetBitsStored(const DcmDataset *dataset, int32_t &value);
  static bool GetSamplesPerPixel(const DcmDataset *dataset, int32_t &value);
  static bool GetPlanarConfiguration(const DcmDataset *dataset, int32_t &value);
  // The data set's own text, valid while the data set is.
  static bool GetPhotometricInterpretation(const DcmDataset *dataset, const char *&value);
  // Whether the host keeps 16-bit values most significant byte first.
  static bool IsHostBigEndian();

  // Applies a job's crop and colour conversion to one uncompressed frame, so
  // that it matches the image pixel module the storage SCU announces for it.
  // Colour to MONOCHROME2 takes the luminance (ITU-R BT.601) of RGB or the Y
  // plane of YBR_FULL; MONOCHROME1/2 to RGB repeats the grey value (MONOCHROME1
  // inverted). A three-sample result is laid out as outPlanar says. False for
  // a crop outside the frame, a short frame, a conversion of other than 8-bit
  // samples or of another photometric interpretation.
  static bool AdjustFrame(const uint8_t *frame, uint32_t length, const DcmFrameLayout &layout,
                          const TmpFileShareParam &param, uint16_t outPlanar, std::vector<uint8_t> &out);

 private:
  IDcmCriticalSection *m_lock = nullptr;
};

// The image provider of a job.
class DcmShareData {
 public:
  virtual ~DcmShareData() = default;
  virtual int32_t GetImageNum() = 0;
  // A new data set the caller releases, or null.
  virtual DcmDataset *GetImageDataset(int32_t imageIndex) = 0;
  // The frame's bytes in the job's target syntax, in a buffer the caller
  // frees with IDcmMemoryHandle::Free; a buffer passed in may be reused.
  virtual bool GetImageFrame(int32_t imageIndex, int32_t frameIndex, uint8_t *&frame, uint32_t &length,
                             const TmpFileShareParam &param) = 0;
  // The name of a temporary pixel file made for a compression code, a
  // colour type (1 colour, 2 grey) and a crop flag, or null for a
  // combination that has none.
  static const char *GetTmpFileName(int32_t compression, uint32_t colortype, uint8_t resize);

  // The transaction and each of its jobs hold one reference; the last
  // Release deletes the object. False (nothing changes) on a full count
  // or, for Release, on a count of 0.
  bool AddRef();
  bool Release();
  uint32_t GetRefCount() const { return m_refCount; }
  // Every image's attributes into item, the first image's element staying
  // where two carry one tag; the status of the last insertion.
  const DcmStatus *FillDataset(DcmItem &item);

 private:
  uint32_t m_refCount = 0;
};

// The framework's serial stream: persistence of job records.
class DcmSerialStream {
 public:
  virtual ~DcmSerialStream() = default;
  virtual bool WriteBytes(const void *bytes, uint32_t count, uint32_t &position) = 0;
  virtual bool ReadBytes(void *bytes, uint32_t count, uint32_t &position) = 0;
};

// One result of a job (a framework data-set object), destroyed through its
// virtual destructor by whoever owns the list it is in.
class DcmResultData {
 public:
  virtual ~DcmResultData() = default;
};
