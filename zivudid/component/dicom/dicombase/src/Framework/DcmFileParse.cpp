/*
 * Reads one DICOM file into a data set or writes one image to it, for the path given at
 * construction. Load reads the file once and keeps the result. Save takes a finished tree from the
 * data manager, turns it into share data and writes its single image, while SaveImage writes an
 * image from share data the caller already has. All three hold m_lock throughout, progress
 * notifications included, and Fail and DeleteOutputFile run under that lock.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileParse.h"

#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmShareDataBuilder.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

using Locked = DcmToolkit::ScopedLock;

namespace {

// Holds one reference to share data for its scope.
struct HeldImages {
  // When AddRef refuses, the object is deleted here and p stays null, which Save treats as a
  // failure.
  explicit HeldImages(DcmShareData* images) : p(images && images->AddRef() ? images : nullptr) {
    if (images && !p) delete images;
  }
  ~HeldImages() {
    if (p) p->Release();
  }
  HeldImages(const HeldImages&) = delete;
  HeldImages& operator=(const HeldImages&) = delete;
  DcmShareData* p;
};

}  // namespace

// A null path is kept as an empty string, which Load later reports as a missing file. The data
// manager is borrowed and may be null.
DcmFileParse::DcmFileParse(DcmAppDataManager* data, const char* path, int32_t type)
    : m_data(data), m_path(path ? path : ""), m_FileParseType(type),
      m_lock(DcmPALFactory()->CreateCriticalSection()) {
  DCM_ASSERT(path);
}

DcmFileParse::~DcmFileParse() {
  {
    // The inner scope ends the lock before the critical section itself is released below.
    Locked l(m_lock);
    m_loaded.reset();
  }
  DcmPALFactory()->ReleaseCriticalSection(m_lock);
}

void DcmFileParse::SetProgressNotify(ProgressNotify* notify) {
  // Null is ignored because the other methods call m_notify without testing it.
  if (!notify) return;
  Locked l(m_lock);
  m_notify = notify;
}

// Success does not clear the stored error, so the pair has meaning only after a call that returned
// false.
void DcmFileParse::GetLastError(std::string& text, int32_t& code) {
  Locked l(m_lock);
  text = m_errorText;
  code = m_errorCode;
}

void DcmFileParse::Fail(const std::string& text, int32_t code) {
  m_errorText = text;
  m_errorCode = code;
}

void DcmFileParse::DeleteOutputFile() {
  IDcmFile* file = DcmPALFactory()->CreateFile();
  // Removes whatever lies at the path, including a file that was there before the save began.
  if (file->FileExists(m_path.c_str())) file->DeleteFile(m_path.c_str());
  DcmPALFactory()->ReleaseFile(file);
}

bool DcmFileParse::Load(DcmFrmDataStruct::Dataset*& out, uint32_t offset) {
  Locked l(m_lock);
  out = nullptr;
  if (LOAD_FILE != m_FileParseType) {
    DCM_ASSERT(LOAD_FILE == m_FileParseType);
    return false;
  }
  // Later calls return the same data set without touching the file. It belongs to this object and
  // must not be used after the object is destroyed.
  if (m_loaded) {
    out = m_loaded.get();
    return true;
  }
  // Every file is read from its start.
  DCM_ASSERT(0 == offset);
  IDcmFile* file = DcmPALFactory()->CreateFile();
  const bool exists = !m_path.empty() && file->FileExists(m_path.c_str());
  DcmPALFactory()->ReleaseFile(file);
  if (!exists) {
    Fail("DICOM ERR", 16);
    DcmLastErrorRecord::GetInstance().SetErrorCode(16);
    return false;
  }
  DcmMRead reader(m_path.c_str());
  DcmDataset* read = nullptr;
  // The status is held by reference, so it is used while the reader is still in scope.
  const DcmStatus& s = reader.Read(read);
  if (!s.IsGood()) {
    s.GetText(m_errorText, m_errorCode);
    DcmLastErrorRecord::GetInstance().SetErrorCode(static_cast<int32_t>(s.GetCode()));
    return false;
  }
  // Only a DICOM file: one with its meta information and transfer syntax.
  DcmMetaInfo* meta = nullptr;
  std::string syntax;
  if (!read || !(reader.GetMetaInfo(meta) == DCM_NORMAL) || !meta || !meta->FindString(0x0002, 0x0010, syntax) ||
      syntax.empty()) {
    Fail("DICOM ERR", 36);
    DcmLastErrorRecord::GetInstance().SetErrorCode(36);
    return false;
  }
  // The numbers are shares of the work, not positions: 20, 50 and 30 here add up to 100, as do the
  // steps of a complete Save.
  m_notify->Progress(20);
  std::unique_ptr<DatasetImpl> loaded(DcmAppDataTransfer().FromDcmDataset(read));
  if (!loaded) return false;
  m_notify->Progress(50);
  // Pixel values stay in the file, which each frame is read from.
  if (auto* pixel = dynamic_cast<PixelDataImpl*>(loaded->FindData(DcmFrmDataStruct::kPixelDataTag, nullptr))) {
    // The converted value knows only the offset of its bytes, so it needs the path before it can
    // reach them.
    pixel->SetFilePath(m_path.c_str());
    pixel->SetImageInfo(loaded.get(), syntax.c_str());
    uint16_t value = 0;
    // Columns, Rows, Bits Allocated and Samples per Pixel must all be present. If one is missing,
    // the load fails and the converted data set is freed on return.
    for (const uint16_t element : {0x0011, 0x0010, 0x0100, 0x0002})
      if (!read->FindUint16(0x0028, element, value)) {
        Fail("DICOM ERR", 2);
        return false;
      }
  }
  m_notify->Progress(30);
  // Stored only at the very end, so a failed load leaves nothing behind and the next call reads
  // the file again.
  m_loaded = std::move(loaded);
  out = m_loaded.get();
  return true;
}

bool DcmFileParse::Save(const DcmFrmDataStruct::DcmID& dataId) {
  Locked l(m_lock);
  if (SAVE_FILE != m_FileParseType) {
    DCM_ASSERT(SAVE_FILE == m_FileParseType);
    return false;
  }
  // The tree leaves the manager here for good: whether or not the save succeeds, the same id
  // cannot be saved a second time.
  DcmAppTree* tree = m_data ? m_data->DetachTree(dataId) : nullptr;
  if (!tree) {
    DeleteOutputFile();
    return false;
  }
  m_notify->Progress(5);
  HeldImages images(DcmShareDataBuilder::GetInstance().CreateShareData(tree));
  // The tree is no longer needed once the share data is built, and it is freed before the frames
  // are read.
  DeleteAppTree(tree);
  m_notify->Progress(10);
  bool saved = false;
  // One file holds one image, so a tree that gives none or several is refused.
  if (images.p && images.p->GetImageNum() == 1) {
    std::unique_ptr<DcmDataset> ds(images.p->GetImageDataset(0));
    std::string sopClass;
    if (!ds) {
      Fail("DICOM ERR", 36);
      DcmLastErrorRecord::GetInstance().SetErrorCode(36);
    } else if (!ds->FindString(0x0008, 0x0016, sopClass) || sopClass.empty()) {
      DCM_ASSERT(0 != sopClass.size());
    } else {
      m_notify->Progress(10);
      // The frames one after another, in the image's own colour.
      std::vector<uint8_t> pixels;
      // Stays true for an image without Pixel Data, which is then written without frames.
      bool framesRead = true;
      if (auto* pixel = dynamic_cast<DcmPixelData*>(ds->FindElement(0x7FE0, 0x0010))) {
        IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
        uint8_t* frame = nullptr;
        uint32_t length = 0;
        // The frame count is not asked for: the loop ends when GetImageFrame has no further frame.
        // It also stops once the bytes exceed the element's length, so for 200 bytes and frames of
        // 100, a third frame ends it with a failure.
        for (int32_t k = 0; framesRead && images.p->GetImageFrame(0, k, frame, length, TmpFileShareParam()); ++k) {
          pixels.insert(pixels.end(), frame, frame + length);
          mem->Free(frame);
          frame = nullptr;
          framesRead = pixels.size() <= pixel->GetLengthField();
        }
        DcmPALFactory()->ReleaseMemoryHandle(mem);
        // The total must match exactly, so a frame missing at the end is noticed although the loop
        // ended normally.
        framesRead = framesRead && pixels.size() == pixel->GetLengthField();
        if (framesRead) pixel->PutUint8Array(pixels.data(), static_cast<uint32_t>(pixels.size()));
      }
      m_notify->Progress(15);
      if (!framesRead) {
        Fail("DICOM ERR", 2);
      } else if (!WriteDicomFile(ds.release(), m_path)) {
        Fail("DICOM ERR", 16);
        DcmLastErrorRecord::GetInstance().SetErrorCode(16);
      } else {
        m_notify->Progress(60);
        saved = true;
      }
    }
  } else {
    DCM_ASSERT(images.p && images.p->GetImageNum() == 1);
  }
  // Every failure after the tree was detached passes through here, so no partial file remains.
  if (!saved) DeleteOutputFile();
  return saved;
}

bool DcmFileParse::SaveImage(DcmShareData* images, int32_t index) {
  Locked l(m_lock);
  if (!images || index < 0 || index >= images->GetImageNum()) {
    DeleteOutputFile();
    return false;
  }
  std::unique_ptr<DcmDataset> ds(images->GetImageDataset(index));
  if (!ds) {
    Fail("DICOM ERR", 36);
    DeleteOutputFile();
    return false;
  }
  m_notify->Progress(5);
  // Stays 0 without Pixel Data: no frame is written then, and the single-frame choice below
  // applies.
  int32_t frames = 0;
  if (ds->FindElement(0x7FE0, 0x0010)) DcmToolkit::GetNumberOfFrames(ds.get(), frames);
  const bool multi = frames > 1;
  // More than one frame selects the Ultrasound Multi-frame class with JPEG Baseline; 0 or 1
  // selects the Ultrasound Image class with Explicit VR Little Endian. The class replaces the one
  // in the data set, so that the data set and the writer agree.
  const char* sopClass = multi ? "1.2.840.10008.5.1.4.1.1.3.1" : "1.2.840.10008.5.1.4.1.1.6.1";
  const char* syntax = multi ? "1.2.840.10008.1.2.4.50" : "1.2.840.10008.1.2.1";
  ds->PutString(0x0008, 0x0016, sopClass);
  DcmToolkit::MakeDirectories(m_path.c_str());
  DcmMWrite writer(m_path.c_str(), syntax, sopClass);
  m_notify->Progress(5);
  const DcmStatus* s = &writer.Write(ds.get());
  // The data set goes first to the writer and is freed before the frames, which follow one at a
  // time, so only one frame is held here at once.
  ds.reset();
  m_notify->Progress(15);
  IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
  for (int32_t k = 0; s->IsGood() && k < frames; ++k) {
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    // A call that succeeds but delivers no frame counts as an invalid value, and the loop stops at
    // the first bad status.
    s = images->GetImageFrame(index, k, frame, length, TmpFileShareParam()) && frame ? &writer.WriteFrame(frame)
                                                                                      : &DCM_ERR_INVALID_VALUE;
    // Freed after every round, also when the write failed.
    if (frame) mem->Free(frame);
  }
  DcmPALFactory()->ReleaseMemoryHandle(mem);
  // The writer deletes a file whose frames did not all arrive.
  if (s->IsGood()) s = &writer.Close();
  if (!s->IsGood()) {
    s->GetText(m_errorText, m_errorCode);
    DcmLastErrorRecord::GetInstance().SetErrorCode(static_cast<int32_t>(s->GetCode()));
    DeleteOutputFile();
    return false;
  }
  return true;
}
