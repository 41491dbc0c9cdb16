/*
 * Turns DICOM files, in-memory data sets or an application tree into a list of images, each
 * holding its attributes without pixels plus a raw temporary file of decoded frames. AddFile,
 * AddDataset and AddRawImage are the three ways in; each fills a DcmNodeData, registers the raw
 * file and appends the image under m_pLock. A frame request is resolved against the image, matched
 * with the files already made for it, and built from the raw file when none fits, so each variant
 * is produced once and then reread. The destructor deletes these files unless KeepTmpFiles was
 * called. DcmFileShareData feeds the same list from the leaves of a copied tree, and
 * WriteDicomFile writes one data set out on its own.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPixelDataBuild.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmDataPathCreator.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

namespace {

// A platform file object for one operation, released on every path.
struct PalFile {
  PalFile() : f(DcmPALFactory()->CreateFile()) {}
  // The handle is closed before the file object that opened it is released.
  ~PalFile() {
    if (handle) f->Close(handle);
    DcmPALFactory()->ReleaseFile(f);
  }
  // A copy would close the same handle and release the same file object twice.
  PalFile(const PalFile&) = delete;
  PalFile& operator=(const PalFile&) = delete;
  // Open overwrites the handle without closing an earlier one, so call it once per object or after
  // Close.
  bool Open(const std::string& path, const char* mode) {
    handle = f->Open(path.c_str(), mode);
    return handle != nullptr;
  }
  bool Write(const uint8_t* bytes, size_t count) {
    int32_t written = 0;
    // The platform call counts in int32_t, so a larger count is refused before the cast could turn
    // it negative; a short write counts as failure.
    return count <= 0x7FFFFFFF && f->Write(handle, bytes, static_cast<int32_t>(count), &written) &&
           written == static_cast<int32_t>(count);
  }
  bool Read(uint8_t* bytes, size_t count) {
    int32_t got = 0;
    return count <= 0x7FFFFFFF && f->Read(handle, bytes, static_cast<int32_t>(count), &got) &&
           got == static_cast<int32_t>(count);
  }
  // Closing early lets the file be deleted or reopened while the object lives; the cleared handle
  // keeps the destructor from closing it again.
  void Close() {
    if (handle) f->Close(handle);
    handle = nullptr;
  }
  IDcmFile* f;
  void* handle = nullptr;
};

// A frame buffer handed to the caller: allocated and released through a
// platform memory handle.
uint8_t* Reallocate(IDcmMemoryHandle* mem, uint8_t* old, uint32_t size) {
  // The old content is not carried over. A non-null buffer must come from the same memory handle,
  // since it is freed there.
  if (old) mem->Free(old);
  return static_cast<uint8_t*>(mem->Alloc(size));
}

// Bits are rounded up to whole bytes: 12 bits allocated give (12 + 7) / 8 = 2 bytes, so 512 x 512
// with one sample takes 524288. The first factor is widened to 64 bits so that the product is not
// computed in int.
uint64_t FrameBytes(const DcmFrameLayout& l, uint16_t columns, uint16_t rows, uint16_t samples) {
  return uint64_t(columns) * rows * samples * ((l.bitsAllocated + 7u) / 8u);
}

bool SameRequest(const TmpFileShareParam& a, const TmpFileShareParam& b) {
  // The rectangle keys a cropped file as well: two crops never share one.
  return a.compression == b.compression && a.colortype == b.colortype && a.resize.resize == b.resize.resize &&
         (!a.resize.resize || (a.resize.x == b.resize.x && a.resize.y == b.resize.y &&
                               a.resize.width == b.resize.width && a.resize.height == b.resize.height));
}

}  // namespace

// The lock has to exist before the body runs, because AddFile takes it for each image it appends.
DcmFileParameterShareData::DcmFileParameterShareData(const std::vector<std::string>& paths)
    : m_rootId(DcmFrmDataStruct::DcmID::New()),
      m_pLock(DcmPALFactory()->CreateCriticalSection()),
      m_pMemHandle(DcmPALFactory()->CreateMemoryHandle()) {
  AddPaths(paths);
}

void DcmFileParameterShareData::AddPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  CollectFiles(paths, files);
  // Every file found is recorded here, including those AddFile then passes over as not being
  // DICOM, so this list can be longer than m_images.
  m_vFilePaths.insert(m_vFilePaths.end(), files.begin(), files.end());
  for (const std::string& f : files) AddFile(f);
}

// Created on first use and kept until the destructor releases it.
IDcmFile* DcmFileParameterShareData::File() {
  if (!m_pFile) m_pFile = DcmPALFactory()->CreateFile();
  return m_pFile;
}

bool DcmFileParameterShareData::KeepTmpFiles(bool unused) {
  (void)unused;
  DcmToolkit::ScopedLock l(m_pLock);
  // The destructor reads this flag, so a call at any time before then leaves the temporary files
  // on disk.
  m_bDeleteTmpFiles = false;
  return true;
}

void DcmFileParameterShareData::DeleteTmpFiles(const DcmNodeData& image) {
  // Variants go first and the raw file last, because removing the raw file also removes its
  // folders, which works only once they are empty.
  IDcmFile* file = File();
  for (const DcmFileSharePath& s : image.files)
    if (s.path != image.m_pRGBTmpFilePath && file->FileExists(s.path.c_str())) file->DeleteFile(s.path.c_str());
  // The raw file, then its folders as far as they are empty.
  if (!image.m_pRGBTmpFilePath.empty()) DcmDataPathCreator::DeletePath(image.m_pRGBTmpFilePath.c_str());
}

DcmFileParameterShareData::~DcmFileParameterShareData() {
  {
    // The inner block ends the scoped lock before the critical section itself is released below;
    // without it the guard would unlock a released object.
    DcmToolkit::ScopedLock l(m_pLock);
    if (m_bDeleteTmpFiles)
      for (const DcmNodeData& image : m_images) DeleteTmpFiles(image);
    m_images.clear();
    m_vFilePaths.clear();
  }
  // Released after the block above, since DeleteTmpFiles works through this object.
  if (m_pFile) DcmPALFactory()->ReleaseFile(m_pFile);
  DcmPALFactory()->ReleaseMemoryHandle(m_pMemHandle);
  DcmPALFactory()->ReleaseCriticalSection(m_pLock);
}

void DcmFileParameterShareData::CollectFiles(const std::vector<std::string>& paths, std::vector<std::string>& files) {
  PalFile file;
  for (const std::string& path : paths) {
    DcmFindData entry;
    void* search = file.f->FindFirst(path.c_str(), &entry);
    // A path that finds nothing is skipped without an error, so the caller sees it only as missing
    // images.
    if (!search) continue;
    const int32_t kind = entry.kind;
    file.f->FindClose(search);
    if (kind == DcmFindData::KIND_FILE) files.push_back(path);
    else if (kind == DcmFindData::KIND_FOLDER) CollectFolder(path, files);
  }
}

void DcmFileParameterShareData::CollectFolder(const std::string& folder, std::vector<std::string>& files) {
  // Each level of the recursion has its own file object and search, so walking a subfolder does
  // not disturb the search of its parent.
  PalFile file;
  DcmFindData entry;
  void* search = file.f->FindFirst((folder + "\\*.*").c_str(), &entry);
  if (!search) return;
  // Entries in the order the search gives them; a folder is walked at once.
  do {
    // A folder a holding 1.dcm, sub and 2.dcm, found in that order, yields a\1.dcm, then the files
    // under a\sub, then a\2.dcm. The image order follows from this.
    const std::string child = folder + "\\" + entry.name;
    if (entry.kind == DcmFindData::KIND_FOLDER) CollectFolder(child, files);
    else if (entry.kind == DcmFindData::KIND_FILE) files.push_back(child);
  } while (file.f->FindNext(search, &entry));
  file.f->FindClose(search);
}

// The result is borrowed from the reader: AddFile clones it while the reader is alive and does not
// delete it. Null means the file is not taken as an image.
DcmDataset* DcmFileParameterShareData::ParseFile(DcmMRead& reader) {
  DcmDataset* read = nullptr;
  if (!(reader.Read(read) == DCM_NORMAL) || !read) return nullptr;
  // Only a DICOM file: one with its meta information and transfer syntax.
  DcmMetaInfo* meta = nullptr;
  std::string syntax;
  if (!(reader.GetMetaInfo(meta) == DCM_NORMAL) || !meta || !meta->FindString(0x0002, 0x0010, syntax) || syntax.empty())
    return nullptr;
  return read;
}

void DcmFileParameterShareData::AddFile(const std::string& path) {
  DcmMRead reader(path.c_str());
  DcmDataset* read = ParseFile(reader);
  if (!read) return;
  // The icon travels with the attributes: its pixels are read now, while
  // the image's own stay in the file.
  if (auto* icon = dynamic_cast<DcmSequenceOfItems*>(read->FindElement(0x0088, 0x0200))) {
    // The sequence may be empty or hold one item; the pixel lookup below runs for exactly one.
    DCM_ASSERT(1 == icon->Card() || 0 == icon->Card());
    if (icon->Card() == 1)
      if (auto* pixel = dynamic_cast<DcmPixelData*>(icon->GetItem(0)->FindElement(0x7FE0, 0x0010)))
        ReadValueFromFile(path, *pixel, read->GetSourceXfer());
  }
  DcmNodeData image;
  image.id = DcmFrmDataStruct::DcmID::New();
  // The clone outlives the reader, which goes away at the end of this method. The source transfer
  // syntax is set on it explicitly.
  image.dataset.reset(static_cast<DcmDataset*>(read->Clone()));
  image.dataset->SetSourceXfer(read->GetSourceXfer());
  // The transfer syntax of the source file no longer describes the pixels once they are decoded
  // into the raw file.
  delete image.dataset->Remove(DcmTag(0x0002, 0x0010));
  image.frames = static_cast<int32_t>(reader.GetFrameCount());
  // A file without frames is still added, with its attributes alone; GetImageFrame refuses any
  // frame index for it.
  if (image.frames > 0) {
    // Holds the facts about the file being parsed, shared between ReadFileImageParam, which fills
    // it, and WriteRGBTmpFile, which reads it. It lives for this one file, so the three steps must
    // stay in this order.
    m_pCurFileTempImgParam = std::make_unique<FileTempImgParam>();
    m_pCurFileTempImgParam->path = path;
    ReadFileImageParam(image, &reader);
    // An image whose raw file cannot be made has no pixels to send.
    if (!WriteRGBTmpFile(image, reader)) {
      image.m_pRGBTmpFilePath.clear();
      image.frames = 0;
    }
    m_pCurFileTempImgParam.reset();
  }
  // Under the lock: a subclass may add images while jobs read the others.
  DcmToolkit::ScopedLock l(m_pLock);
  m_images.push_back(std::move(image));
}

void DcmFileParameterShareData::ReadValueFromFile(const std::string& path, DcmPixelData& pixel, int32_t xfer) {
  DcmFileBuffer stream(path.c_str(), true);
  // A value the file does not hold whole is left empty.
  if (!stream.Open() || !pixel.LoadPixelData(stream, xfer, EET_UndefinedLength).IsGood()) pixel.PutUint8Array(nullptr, 0);
  stream.Close();
}

bool DcmFileParameterShareData::CreateRGBTmpFile(DcmNodeData& image, std::string& path) {
  DcmDataPathCreator creator;
  // The path is built from the object's root id and the image's own id, so the image needs its id
  // before this call.
  const char* made = creator.CreatePath({m_rootId, image.id});
  if (!made) return false;
  path = made;
  return true;
}

// Fills the layout from the image's attributes; an attribute that is absent leaves its field as it
// was. With a reader, the values about the source file are gathered too, while AddDataset and
// AddRawImage pass none and stop halfway.
void DcmFileParameterShareData::ReadFileImageParam(DcmNodeData& image, DcmMRead* reader) {
  DcmDataset& ds = *image.dataset;
  DcmFrameLayout& l = image.layout;
  ds.FindUint16(0x0028, 0x0010, l.rows);
  ds.FindUint16(0x0028, 0x0011, l.columns);
  ds.FindUint16(0x0028, 0x0002, l.samples);
  ds.FindUint16(0x0028, 0x0100, l.bitsAllocated);
  // Bits stored falls back to bits allocated when the data set does not give it.
  image.bitsStored = l.bitsAllocated;
  ds.FindUint16(0x0028, 0x0101, image.bitsStored);
  ds.FindString(0x0028, 0x0004, image.photometric);
  l.planar = 0;
  // The planar configuration has meaning for several samples per pixel; for a single sample it
  // stays 0 whatever the data set says.
  if (l.samples > 1) ds.FindUint16(0x0028, 0x0006, l.planar);
  FileTempImgParam* p = m_pCurFileTempImgParam.get();
  if (!p || !reader) return;
  p->columns = l.columns;
  p->rows = l.rows;
  p->samples = l.samples;
  p->frames = static_cast<uint32_t>(std::max(image.frames, 0));
  p->photometric = image.photometric;
  p->planar = l.planar;
  p->bitsAllocated = l.bitsAllocated;
  DcmDataset* read = nullptr;
  if (!(reader->Read(read) == DCM_NORMAL) || !read) return;
  const DcmTransferSyntax ts(read->GetSourceXfer());
  p->transferSyntax = ts.GetUID() ? ts.GetUID() : "";
  // 2 marks big endian and 1 anything else; WriteRGBTmpFile tests for the 2.
  p->byteOrder = ts.GetByteOrder() == EBO_BigEndian ? 2 : 1;
  if (DcmElement* pixel = read->FindElement(0x7FE0, 0x0010)) p->pixelVR = pixel->GetVR().GetName();
}

// Accepts uncompressed, interleaved 8-bit pixels with one or three samples and moves them to a raw
// file. On false the image is not added, and the data set is gone, as it was taken over by the
// call.
bool DcmFileParameterShareData::AddDataset(std::unique_ptr<DcmDataset> dataset) {
  if (!dataset) return false;
  DcmNodeData image;
  image.id = DcmFrmDataStruct::DcmID::New();
  image.dataset = std::move(dataset);
  ReadFileImageParam(image);
  DcmDataset& ds = *image.dataset;
  const DcmFrameLayout& l = image.layout;
  image.frames = 1;
  // One frame is assumed when the count is absent; text that is not a number gives 0 from atoi,
  // which the size check below turns into a refusal.
  if (std::string n; ds.FindString(0x0028, 0x0008, n)) image.frames = std::atoi(n.c_str());
  auto* pixel = dynamic_cast<DcmOtherByteOtherWord*>(ds.FindElement(0x7FE0, 0x0010));
  uint8_t* bytes = nullptr;
  const uint64_t frameBytes = FrameBytes(l, l.columns, l.rows, l.samples);
  // As many bytes as a value's 32-bit length can name; an odd count is
  // held with its pad byte.
  const uint64_t want = frameBytes == 0 || image.frames < 1 || uint64_t(image.frames) > 0xFFFFFFFEull / frameBytes
                            ? 0
                            : frameBytes * uint64_t(image.frames);
  // The length has to match exactly, apart from the pad byte: a 3 x 3 grey frame wants 9 bytes and
  // may come as 9 or 10, while 8 or 11 fails. A want of 0 covers empty frames, a frame count below
  // 1 and a total beyond 32 bits.
  if (!pixel || l.bitsAllocated != 8 || (l.samples != 1 && l.samples != 3) || l.planar != 0 || want == 0 ||
      !pixel->GetUint8Array(bytes).IsGood() || !bytes ||
      (pixel->GetLengthField() != want && !(want % 2 == 1 && pixel->GetLengthField() == want + 1)))
    return false;
  PalFile out;
  // The byte count written is the computed one, so a pad byte does not reach the raw file and
  // frame k starts at k times frameBytes.
  if (!CreateRGBTmpFile(image, image.m_pRGBTmpFilePath) || !out.Open(image.m_pRGBTmpFilePath, "wbx") ||
      !out.Write(bytes, static_cast<size_t>(frameBytes) * size_t(image.frames))) {
    out.Close();
    // The path is still empty when no path could be created, and then there is nothing to delete.
    if (!image.m_pRGBTmpFilePath.empty()) DcmDataPathCreator::DeletePath(image.m_pRGBTmpFilePath.c_str());
    return false;
  }
  out.Close();
  // The pixels are in the raw file now; the attributes stay, as a file's do.
  delete ds.Remove(DcmTag(0x7FE0, 0x0010));
  ds.SetSourceXfer(EXS_LittleEndianExplicit);
  RegisterRGBTmpFile(image);
  DcmToolkit::ScopedLock hold(m_pLock);
  m_images.push_back(std::move(image));
  return true;
}

// Takes over a raw file that already exists. The caller must have checked that its length fits the
// attributes, since that is not tested here. After true the file belongs to this object and is
// deleted with it; after false it is still the caller's. An empty raw path adds attributes alone.
bool DcmFileParameterShareData::AddRawImage(std::unique_ptr<DcmDataset> dataset, const DcmFrmDataStruct::DcmID& id,
                                            const std::string& raw) {
  if (!dataset) return false;
  DcmNodeData image;
  image.id = id;
  image.dataset = std::move(dataset);
  if (!raw.empty()) {
    ReadFileImageParam(image);
    const DcmFrameLayout& l = image.layout;
    image.frames = 1;
    if (std::string n; image.dataset->FindString(0x0028, 0x0008, n)) image.frames = std::atoi(n.c_str());
    // Unlike AddDataset this accepts 16-bit samples, as the file is used as it is. The refusal
    // comes before anything is registered.
    if (image.frames < 1 || l.rows == 0 || l.columns == 0 || (l.samples != 1 && l.samples != 3) ||
        (l.bitsAllocated != 8 && l.bitsAllocated != 16))
      return false;
    image.m_pRGBTmpFilePath = raw;
    RegisterRGBTmpFile(image);
  }
  // The pixels are the raw file's; the attributes stay, as a file's do.
  delete image.dataset->Remove(DcmTag(0x7FE0, 0x0010));
  image.dataset->SetSourceXfer(EXS_LittleEndianExplicit);
  DcmToolkit::ScopedLock hold(m_pLock);
  m_images.push_back(std::move(image));
  return true;
}

// Decodes each frame of the source into one file of equally sized frames, the base from which
// every other variant is built. The file is registered as the last step, so after a failure the
// image's list of files is still empty.
bool DcmFileParameterShareData::WriteRGBTmpFile(DcmNodeData& image, DcmMRead& reader) {
  DcmFrameLayout& l = image.layout;
  if (l.rows == 0 || l.columns == 0 || (l.samples != 1 && l.samples != 3) ||
      (l.bitsAllocated != 8 && l.bitsAllocated != 16))
    return false;
  if (!CreateRGBTmpFile(image, image.m_pRGBTmpFilePath)) return false;
  // Sized by the bits allocated: 16-bit samples take two bytes.
  const uint64_t frameBytes = FrameBytes(l, l.columns, l.rows, l.samples);
  // A single read or write counts in int32_t, which bounds the size of a frame.
  if (frameBytes == 0 || frameBytes > 0x7FFFFFFF) return false;
  std::vector<uint8_t> frame(static_cast<size_t>(frameBytes));
  DCM_ASSERT(m_pCurFileTempImgParam);
  if (!m_pCurFileTempImgParam) return false;
  const FileTempImgParam& p = *m_pCurFileTempImgParam;
  // Swapping applies to uncompressed big-endian pixels stored as words, even when samples have 8
  // bits: the bytes 12 34 become 34 12. Compressed frames come from the decoder and byte-wise
  // values have no word order, so both are left as they are.
  const bool swap = p.byteOrder == 2 && !DcmTransferSyntax(p.transferSyntax.c_str()).IsEncapsulated() &&
                    p.pixelVR == "OW";
  PalFile out;
  if (!out.Open(image.m_pRGBTmpFilePath, "wbx")) return false;
  for (int32_t k = 0; k < image.frames; ++k) {
    uint32_t length = 0;
    // A frame of any other length would shift the frames after it, so it fails the whole file.
    if (!(reader.ReadFrame(static_cast<uint32_t>(k), frame.data(), static_cast<uint32_t>(frame.size()), &length) ==
          DCM_NORMAL) ||
        length != frameBytes)
      return false;
    // Every big-endian word of every frame.
    if (swap)
      for (size_t i = 0; i + 1 < frame.size(); i += 2) std::swap(frame[i], frame[i + 1]);
    if (!out.Write(frame.data(), frame.size())) return false;
  }
  out.Close();
  // The raw file holds what the decoder gave.
  if (!reader.GetFramePhotometric().empty()) {
    image.photometric = reader.GetFramePhotometric();
    image.dataset->PutString(0x0028, 0x0004, image.photometric.c_str());
  }
  if (l.samples > 1) {
    l.planar = static_cast<uint16_t>(reader.GetFramePlanar());
    image.dataset->PutUint16(0x0028, 0x0006, l.planar);
  }
  RegisterRGBTmpFile(image);
  return true;
}

int32_t DcmFileParameterShareData::GetImageNum() {
  DcmToolkit::ScopedLock l(m_pLock);
  return static_cast<int32_t>(m_images.size());
}

// Gives a fresh clone that the caller has to delete, or null for an index out of range.
DcmDataset* DcmFileParameterShareData::GetImageDataset(int32_t imageIndex) {
  DcmToolkit::ScopedLock l(m_pLock);
  if (imageIndex < 0 || static_cast<size_t>(imageIndex) >= m_images.size()) return nullptr;
  const DcmNodeData& image = m_images[static_cast<size_t>(imageIndex)];
  auto* ds = static_cast<DcmDataset*>(image.dataset->Clone());
  delete ds->Remove(DcmTag(0x7FE0, 0x0010));
  if (image.frames > 0) {
    const uint64_t bytes = FrameBytes(image.layout, image.layout.columns, image.layout.rows, image.layout.samples) *
                           static_cast<uint64_t>(image.frames);
    // The element names the size of the pixels without carrying them: 10 frames of 640 x 480 with
    // three 8-bit samples give 9216000. A total that does not fit gets 0, since 0xFFFFFFFF means
    // undefined length in DICOM.
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, image.layout.bitsAllocated > 8 ? EVR_OW : EVR_OB),
                                bytes < 0xFFFFFFFFull ? static_cast<uint32_t>(bytes) : 0),
               true);
  }
  return ds;
}

std::string DcmFileParameterShareData::GetImageFolder(int32_t imageIndex) {
  DcmToolkit::ScopedLock l(m_pLock);
  if (imageIndex < 0 || static_cast<size_t>(imageIndex) >= m_images.size()) return std::string();
  const std::string& raw = m_images[static_cast<size_t>(imageIndex)].m_pRGBTmpFilePath;
  // Cuts at the last backslash: t\a\x.raw gives t\a. An image without a raw file, or a path
  // without a backslash, gives an empty string.
  return raw.substr(0, raw.rfind('\\') == std::string::npos ? 0 : raw.rfind('\\'));
}

uint32_t DcmFileParameterShareData::GetNodeColorType(const DcmNodeData& image) {
  return image.layout.samples == 3 ? DcmFrmDataStruct::Color : DcmFrmDataStruct::Gray;
}

// Enters the raw file as the answer to a request with default settings in the image's own colour
// type, so such a request is served without building anything. The layout and the path must be set
// before.
void DcmFileParameterShareData::RegisterRGBTmpFile(DcmNodeData& image) {
  DcmFileSharePath raw;
  raw.request.colortype = GetNodeColorType(image);
  raw.path = image.m_pRGBTmpFilePath;
  image.files.push_back(raw);
}

TmpFileShareParam DcmFileParameterShareData::Resolve(const DcmNodeData& image, const TmpFileShareParam& request) const {
  TmpFileShareParam r = request;
  // Mix means the image's own colours, so it is replaced by Color or Gray here; Find compares
  // colour types literally and would otherwise miss the existing file.
  if (r.colortype == DcmFrmDataStruct::Mix)
    r.colortype = GetNodeColorType(image);
  if (!r.resize.resize) r.resize.x = r.resize.y = r.resize.width = r.resize.height = 0;
  return r;
}

const DcmFileSharePath* DcmFileParameterShareData::Find(const DcmNodeData& image,
                                                        const TmpFileShareParam& resolved) const {
  for (const DcmFileSharePath& s : image.files)
    if (SameRequest(s.request, resolved)) return &s;
  return nullptr;
}

// Returns the file for a resolved request, building it on first use, or null on failure. The
// pointer leads into image.files and is valid until another file is added there, so callers use it
// while they hold the lock.
const DcmFileSharePath* DcmFileParameterShareData::Prepare(DcmNodeData& image, const TmpFileShareParam& resolved) {
  if (const DcmFileSharePath* s = Find(image, resolved)) return s;
  const char* name =
      GetTmpFileName(resolved.compression, static_cast<uint32_t>(resolved.colortype), resolved.resize.resize ? 1 : 0);
  const size_t slash = image.m_pRGBTmpFilePath.rfind('\\');
  // An image without a raw file has no folder to put a variant in and nothing to build it from.
  if (!name || slash == std::string::npos) return nullptr;
  std::string file = name;
  if (resolved.resize.resize) {
    char rect[32];
    std::snprintf(rect, sizeof(rect), "_%u_%u_%u_%u", resolved.resize.x, resolved.resize.y, resolved.resize.width,
                  resolved.resize.height);
    // The rectangle goes before the last four characters, which are taken to be a dot and a
    // three-letter extension: name.ext with x 10, y 20, width 300 and height 200 becomes
    // name_10_20_300_200.ext.
    file.insert(file.size() - 4, rect);
  }
  const std::string path = image.m_pRGBTmpFilePath.substr(0, slash + 1) + file;
  // The longest path accepted has 254 characters.
  if (path.size() >= 255) return nullptr;
  if (!BuildTmpFile(image, resolved, path)) return nullptr;
  DcmFileSharePath made;
  made.request = resolved;
  made.path = path;
  image.files.push_back(made);
  return &image.files.back();
}

// Reads the raw file frame by frame, crops or converts where needed and hands each frame to the
// builder for the requested compression. The request has to be resolved, because any colour type
// other than Color is made with one sample.
bool DcmFileParameterShareData::BuildTmpFile(DcmNodeData& image, const TmpFileShareParam& r, const std::string& path) {
  DcmFrameLayout in = image.layout;
  in.photometric = image.photometric.c_str();
  const uint16_t outSamples = r.colortype == DcmFrmDataStruct::Color ? 3 : 1;
  const bool convert = outSamples != in.samples;
  const bool crop = r.resize.resize != 0;
  // Crop and conversion are made for 8-bit samples only.
  if ((convert || crop) && in.bitsAllocated != 8) return false;
  // The sums are taken in 32 bits so that they cannot wrap: in a 640-wide image, x 600 with width
  // 40 just fits and width 41 is refused.
  if (crop && (r.resize.width == 0 || r.resize.height == 0 || uint32_t(r.resize.x) + r.resize.width > in.columns ||
               uint32_t(r.resize.y) + r.resize.height > in.rows))
    return false;
  const uint16_t columns = crop ? r.resize.width : in.columns, rows = crop ? r.resize.height : in.rows;
  const uint64_t inBytes = FrameBytes(in, in.columns, in.rows, in.samples);
  const char* photometric = convert ? (outSamples == 3 ? "RGB" : "MONOCHROME2") : image.photometric.c_str();
  // A colour frame keeps the raw file's layout; one made from grey is interleaved.
  const uint16_t outPlanar = outSamples == 3 && !convert ? in.planar : 0;
  PalFile target, source;
  // Returning here skips the cleanup at the end, so a file that this call did not create is not
  // deleted.
  if (!target.Open(path, "wbx")) return false;
  bool ok = source.Open(image.m_pRGBTmpFilePath, "rb");
  // The builder writes through the target's handle and is made for the output size, not the raw
  // one. It stays null when the source could not be opened, which ends the build below.
  std::unique_ptr<DcmPixelDataBuild> build(
      ok ? CreatePixelDataBuildByCoder(static_cast<uint32_t>(r.compression), columns, rows, in.bitsAllocated,
                                       outSamples, image.frames, target.handle)
         : nullptr);
  ok = build != nullptr;
  std::vector<uint8_t> frame(static_cast<size_t>(inBytes)), adjusted;
  TmpFileShareParam adjust;
  // A colour type is passed on just when the number of samples changes; a plain crop leaves it at
  // 0.
  adjust.colortype = convert ? r.colortype : 0;
  adjust.resize.resize = r.resize.resize;
  adjust.resize.x = r.resize.x;
  adjust.resize.y = r.resize.y;
  adjust.resize.width = r.resize.width;
  adjust.resize.height = r.resize.height;
  for (int32_t k = 0; ok && k < image.frames; ++k) {
    // Reading in sequence needs no seeking, because the raw frames have equal size and follow each
    // other without gaps.
    ok = source.Read(frame.data(), frame.size());
    const uint8_t* pixels = frame.data();
    if (ok && (convert || crop)) {
      ok = DcmToolkit::AdjustFrame(frame.data(), static_cast<uint32_t>(frame.size()), in, adjust, outPlanar, adjusted);
      pixels = adjusted.data();
    }
    ok = ok && build->AppendFrame(pixels, static_cast<uint32_t>(r.compression), photometric, outPlanar,
                                  image.bitsStored);
  }
  // The builder's own count has to confirm that each frame arrived.
  ok = ok && build->GetFramesWritten() == image.frames;
  // The builder uses the target's handle, so it is destroyed before the handle is closed, and the
  // file is closed before it may be deleted.
  build.reset();
  target.Close();
  if (!ok) {
    // A failed build leaves no partial file behind.
    PalFile file;
    file.f->DeleteFile(path.c_str());
  }
  return ok;
}

bool DcmFileParameterShareData::PrepareTmpFile(const TmpFileShareParam& request) {
  DcmToolkit::ScopedLock l(m_pLock);
  bool ok = true;
  // One image that fails does not stop the others: their files are still made, and the result is
  // false. The lock is held throughout, so frame requests wait until this is done.
  for (DcmNodeData& image : m_images)
    if (image.frames > 0 && !Prepare(image, Resolve(image, request))) ok = false;
  return ok;
}

// The frame argument is both input and output: pass null or the buffer from an earlier call, which
// is freed and replaced. Failures before that point leave the old buffer in place.
bool DcmFileParameterShareData::GetImageFrame(int32_t imageIndex, int32_t frameIndex, uint8_t*& frame, uint32_t& length,
                                              const TmpFileShareParam& param) {
  DcmToolkit::ScopedLock l(m_pLock);
  if (imageIndex < 0 || static_cast<size_t>(imageIndex) >= m_images.size()) return false;
  DcmNodeData& image = m_images[static_cast<size_t>(imageIndex)];
  if (frameIndex < 0 || frameIndex >= image.frames) return false;
  const TmpFileShareParam r = Resolve(image, param);
  // A variant that was not prepared beforehand is built now, with all its frames, so the first
  // request for it can take much longer than later ones.
  const DcmFileSharePath* s = Prepare(image, r);
  if (!s) return false;
  PalFile file;
  if (!file.Open(s->path, "rb")) {
    DcmLastErrorRecord::GetInstance().SetErrorCode(16);
    return false;
  }
  const uint16_t samples = r.colortype == DcmFrmDataStruct::Color ? 3 : 1;
  const uint16_t columns = r.resize.resize ? r.resize.width : image.layout.columns;
  const uint16_t rows = r.resize.resize ? r.resize.height : image.layout.rows;
  // Declared after the file, so the reader is destroyed before the handle it reads through is
  // closed.
  std::unique_ptr<DcmPixelDataBuild> reader(CreatePixelDataBuildByCoder(
      static_cast<uint32_t>(r.compression), columns, rows, image.layout.bitsAllocated, samples, image.frames,
      file.handle));
  if (!reader) return false;
  // A coded frame may be longer than the plain one; the file bounds it.
  const uint64_t plain = FrameBytes(image.layout, columns, rows, samples);
  const int64_t fileLength = file.f->GetLength(file.handle);
  // For a 640 x 480 grey frame of 8 bits the plain size is 307200, so the buffer has 614400 bytes,
  // or the file's length if that is greater. The length output tells how much of it is used.
  const uint64_t room = std::max<uint64_t>(2 * plain, fileLength > 0 ? uint64_t(fileLength) : 0);
  if (room > 0x7FFFFFFF) return false;
  frame = Reallocate(m_pMemHandle, frame, static_cast<uint32_t>(room));
  if (!frame) return false;
  if (!reader->ReadFrameRawData(frameIndex, static_cast<uint32_t>(room), frame, &length)) {
    DcmLastErrorRecord::GetInstance().SetErrorCode(51);
    // The buffer remains allocated after a failed read; the zero length marks it as holding no
    // frame.
    length = 0;
    return false;
  }
  return true;
}

// Compares a pixel length with what the attributes call for. A data set without a pixel element
// passes unchecked, so AddLeaf inserts an empty one first.
bool DcmFileShareData::CheckPixelLength(DcmDataset& ds, uint64_t length) {
  if (!ds.FindElement(0x7FE0, 0x0010)) return true;
  DcmFrameLayout l;
  ds.FindUint16(0x0028, 0x0010, l.rows);
  ds.FindUint16(0x0028, 0x0011, l.columns);
  ds.FindUint16(0x0028, 0x0002, l.samples);
  ds.FindUint16(0x0028, 0x0100, l.bitsAllocated);
  uint64_t frames = 1;
  if (std::string n; ds.FindString(0x0028, 0x0008, n)) frames = std::strtoull(n.c_str(), nullptr, 10);
  // One 3 x 3 grey frame of 8 bits wants 9 bytes and passes with 9 or 10; two such frames want 18,
  // an even count, and pass with 18 alone. The undefined length 0xFFFFFFFF passes as well.
  const uint64_t want = frames * FrameBytes(l, l.columns, l.rows, l.samples);
  // An odd count may come with its pad byte.
  if (length == 0xFFFFFFFFu || length == want || (want % 2 == 1 && length == want + 1)) return true;
  DcmLastErrorRecord::GetInstance().SetErrorCode(2);
  DCM_ASSERT(false);
  return false;
}

bool WriteDicomFile(DcmDataset* dataset, const std::string& path) {
  std::string category;
  int32_t code = 0;
  // For callers that need no reason: category and code are dropped.
  return WriteDicomFile(dataset, path, category, code);
}

// Writes the data set in explicit little endian with explicit lengths, whatever its source syntax
// was. Success leaves the category empty and the code 0; a platform file error is reported with
// its own number in preference to the general 16.
bool WriteDicomFile(DcmDataset* dataset, const std::string& path, std::string& category, int32_t& code) {
  category.clear();
  code = 0;
  const auto fail = [&](const char* why, int32_t number) {
    category = why;
    code = number;
    return false;
  };
  if (!dataset) return fail("DICOM ERR", 36);
  DcmFile file;
  file.SetDataset(dataset, true);
  DcmToolkit::MakeDirectories(path.c_str());
  DcmFileBuffer stream(path.c_str(), false);
  if (!stream.OpenNew()) return stream.GetFileError() ? fail("PAL_FILE_ERROR", stream.GetFileError()) : fail("DICOM ERR", 16);
  file.TransferInit();
  const bool written = file.Write(stream, EXS_LittleEndianExplicit, EET_ExplicitLength).IsGood();
  // Closed even after a failed write, and its result counts, because data still buffered may fail
  // to reach the disk at this point.
  const bool closed = stream.Close();
  if (written && closed) return true;
  return stream.GetFileError() ? fail("PAL_FILE_ERROR", stream.GetFileError()) : fail("DICOM ERR", 16);
}

// ---------------------------------------------------------------- trees

DcmFileShareData::DcmFileShareData(DcmAppTree* tree) : DcmFileParameterShareData(std::vector<std::string>()) {
  // The base class is given no paths, so its image list starts empty and is filled from the tree
  // alone. Without a root the object remains valid and holds no image.
  DcmAppTreeNode* root = tree ? tree->Root() : nullptr;
  DCM_ASSERT(root);
  if (!root) return;
  // The whole copy is made first, since AddLeaf climbs from a leaf through its parents to collect
  // their attributes.
  m_pRoot = CopyAppNode(root, nullptr);
  // A tree of a root alone holds no image.
  if (!m_pRoot->lastChild) return;
  for (DcmShareTree::Node* n = m_pRoot; n; n = DcmShareTree::PreOrderNext(n))
    if (!n->lastChild && AddLeaf(n)) ++m_nImgNum;
}

// Copies a node and, by recursion, everything below it. The copy owns its data set but borrows the
// pixel element from the application's record, so that record must live until AddLeaf is done with
// it.
DcmFileShareData::DcmShareTree::Node* DcmFileShareData::CopyAppNode(DcmAppTreeNode* app, DcmShareTree::Node* parent) {
  auto* data = new DcmTreeNodeData();
  auto* copy = new DcmShareTree::Node(data);
  if (app->record) {
    data->id = app->record->GetID();
    data->m_NodeType = app->record->GetNodeType();
    // A node of type 0 gets no data set, and AddLeaf steps over it on its way up.
    if (data->m_NodeType != 0) {
      data->dataset = std::make_unique<DcmDataset>();
      DcmAppDataTransfer().AddMissing(*data->dataset, app->record->GetDataset());
      // The element stands for the pixel file; the frames stay there.
      delete data->dataset->Remove(DcmTag(0x7FE0, 0x0010));
    }
    if (data->m_NodeType == Image_Node) {
      data->pixel = dynamic_cast<PixelDataImpl*>(app->record->FindData(DcmFrmDataStruct::kPixelDataTag));
      // Pixels held anywhere but in a file leave the path empty, and the leaf then goes out
      // without pixels.
      if (data->pixel && data->pixel->GetStorageKind() == PixelDataImpl::kInFile)
        data->m_pRGBTmpFilePath = data->pixel->GetFilePath();
    }
  }
  if (parent) DcmShareTree::AppendChild(parent, copy);
  CopyAppChildren(app, copy);
  return copy;
}

void DcmFileShareData::CopyAppChildren(DcmAppTreeNode* app, DcmShareTree::Node* copy) {
  DcmAppTreeNode* first = app->FirstChild();
  if (!first) return;
  DcmAppTreeNode* c = first;
  // The siblings form a ring, so the walk ends on coming back to the first child; a test for null
  // would not end it.
  do {
    CopyAppNode(c, copy);
    c = c->nextSibling;
  } while (c != first);
}

// Makes one image from a leaf of any node type. False means that the leaf is not counted and its
// pixel file still belongs to the application's tree.
bool DcmFileShareData::AddLeaf(DcmShareTree::Node* leaf) {
  DcmTreeNodeData& data = *leaf->record;
  // The leaf's attributes, then each level's it does not carry.
  auto ds = std::make_unique<DcmDataset>();
  for (DcmShareTree::Node* n = leaf; n; n = n->parent) {
    if (!n->record->dataset) continue;
    for (uint32_t i = 0; i < n->record->dataset->Card(); ++i) {
      DcmElement* e = n->record->dataset->GetElement(i);
      // The climb starts at the leaf and the first value found wins, so an attribute present both
      // on the leaf and on the root keeps the leaf's value. Elements are cloned because the nodes
      // keep their own.
      if (!ds->FindElement(e->GetTag().GetGroup(), e->GetTag().GetElement()))
        ds->Insert(static_cast<DcmElement*>(e->Clone()), false);
    }
  }
  uint64_t length = 0;
  PixelDataImpl* pixel = data.pixel;
  // The borrowed pointer is dropped from the copy, which may outlive the application's element.
  data.pixel = nullptr;
  if (pixel && pixel->GetStorageKind() == PixelDataImpl::kInFile) {
    PalFile file;
    const int64_t n = file.Open(data.m_pRGBTmpFilePath, "rb") ? file.f->GetLength(file.handle) : -1;
    // A file that cannot be opened or measured rejects the leaf, whereas an empty one is treated
    // below as having no pixels.
    if (n < 0) return false;
    length = uint64_t(n);
  }
  const bool pixels = length > 0;
  // An image whose pixels do not fill its frames is not made: it would go
  // out as an image without pixels.
  if (pixels) {
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0), true);
    const bool filled = CheckPixelLength(*ds, length);
    if (!filled || !AddRawImage(std::move(ds), data.id, data.m_pRGBTmpFilePath)) return false;
    // The file is this object's now; the tree no longer deletes it.
    pixel->TakeFilePath();
    return true;
  }
  return AddRawImage(std::move(ds), data.id, std::string());
}

// Set once, while the object is made.
int32_t DcmFileShareData::GetImageNum() { return m_nImgNum; }

DcmFileShareData::~DcmFileShareData() {
  // The copy's node data, then its nodes (the files go with the images).
  for (DcmShareTree::Node* n = m_pRoot; n; n = DcmShareTree::PreOrderNext(n)) {
    // The nodes themselves stay linked during this walk, since the next one is found through them;
    // Erase takes them down afterwards.
    delete n->record;
    n->record = nullptr;
  }
  if (m_pRoot) DcmShareTree::Erase(m_pRoot);
}
