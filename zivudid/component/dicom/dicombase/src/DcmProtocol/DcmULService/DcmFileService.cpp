/*
 * Reads DICOM files and writes them, with pixel data handled one frame at a time beside the data
 * set. On the reading side, Read parses the file once and keeps the data set, and ReadFrame uses
 * the geometry and pixel position found there to reopen the file for a single frame. On the
 * writing side, Write puts out the data set and leaves a handle at the end of the file, WriteFrame
 * appends frames through it, and Close checks that enough of them arrived. Both classes hold a
 * file object, a handle and a pixel data builder as shared state between their methods.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"

#include <cstdlib>
#include <memory>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPixelDataBuild.h"

namespace {
// An absent or empty frame count means a single frame. A value that is present but not a positive
// number gives 0: "12" gives 12, while "0", "-3" and "abc" give 0.
uint32_t FrameCountOf(const DcmDataset* ds) {
  std::string frames;
  if (!ds->FindString(0x0028, 0x0008, frames) || frames.empty()) return 1;
  long n = std::strtol(frames.c_str(), nullptr, 10);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

// Coder 0 is a real answer for the three uncompressed syntaxes, so a caller has to look at known
// to tell it from an unsupported syntax.
uint32_t CoderOf(int32_t xfer, bool& known) {
  known = true;
  switch (xfer) {
    case EXS_LittleEndianImplicit:
    case EXS_LittleEndianExplicit:
    case EXS_BigEndianExplicit: return 0;
    case EXS_JPEGBaseline: return 100;
    case EXS_JPEGLossless: return 6;
    case EXS_RLELossless: return 1;
    case EXS_JPEG2000LosslessOnly: return 2;
    case EXS_JPEG2000: return 3;
    default: known = false; return 0;
  }
}
}  // namespace

// ---------------------------------------------------------------- read

DcmMRead::DcmMRead(const char* path) : m_path(path ? path : "") {}

// Pointers handed out by Read and GetMetaInfo belong to this object and dangle once it is
// destroyed.
DcmMRead::~DcmMRead() {
  delete m_dataset;
  delete m_metaInfo;
  delete m_build;
  if (m_file && IDcmPALFactory::m_spPALFactory) IDcmPALFactory::m_spPALFactory->ReleaseFile(m_file);
}

// A later call returns the data set already held without touching the file. The caller must not
// delete it.
const DcmStatus& DcmMRead::Read(DcmDataset*& dataset) {
  dataset = nullptr;
  if (m_dataset) {
    dataset = m_dataset;
    return DCM_NORMAL;
  }
  DcmFileBuffer stream(m_path.c_str(), true);
  if (!stream.Open()) return DCM_UNKNOWN;
  DcmFile file;
  file.TransferInit();
  if (file.Read(stream) != DCM_NORMAL || !file.GetDataset()) return DCM_UNKNOWN;
  // The data set is taken out of the local DcmFile so that it survives the return. The meta
  // information is cloned instead, which gives the destructor its own copy to delete.
  m_dataset = file.TakeDataset();
  m_metaInfo = static_cast<DcmMetaInfo*>(file.GetMetaInfo()->Clone());
  stream.Close();
  dataset = m_dataset;
  // Without pixel data the frame count is 0, so ReadFrame turns down every index.
  if (!m_dataset->FindElement(0x7FE0, 0x0010)) {
    m_frames = 0;
    return DCM_NORMAL;
  }
  uint16_t columns = 0, rows = 0, bits = 0, samples = 0;
  if (!m_dataset->FindUint16(0x0028, 0x0011, columns) || !m_dataset->FindUint16(0x0028, 0x0010, rows) ||
      !m_dataset->FindUint16(0x0028, 0x0100, bits) || !m_dataset->FindUint16(0x0028, 0x0002, samples))
    return DCM_ERR_NOT_DICOM;
  m_columns = columns;
  m_rows = rows;
  m_bitsAllocated = bits;
  m_samplesPerPixel = samples;
  m_frames = FrameCountOf(m_dataset);
  return DCM_NORMAL;
}

const DcmStatus& DcmMRead::GetMetaInfo(DcmMetaInfo*& meta) {
  meta = m_metaInfo;
  return meta ? DCM_NORMAL : DCM_UNKNOWN;
}

// Needs an earlier Read, and index counts from 0. The file is opened and closed again within each
// call, so no handle stays open between frames. On failure *length is 0.
const DcmStatus& DcmMRead::ReadFrame(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t* length) {
  if (length) *length = 0;
  if (!m_dataset || index >= m_frames) return DCM_UNKNOWN;
  int32_t xfer = m_dataset->GetSourceXfer();
  DcmTransferSyntax ts(xfer);
  IDcmPALFactory* f = DcmPALFactory();
  if (f) m_file = f->CreateFile();
  DCM_ASSERT(m_file);
  bool ok = false;
  if (m_file && (m_handle = m_file->Open(m_path.c_str(), "rb")) != nullptr) {
    DcmPixelData* pd = dynamic_cast<DcmPixelData*>(m_dataset->FindElement(0x7FE0, 0x0010));
    DCM_ASSERT(pd);
    if (pd) {
      uint64_t pos = pd->GetValuePosition();
      // For encapsulated data the builder starts at the element header rather than at the value.
      // That header takes 12 bytes with explicit VR (tag 4, VR 2, reserved 2, length 4) and 8 with
      // implicit VR (tag 4, length 4), so an explicit value at 1000 gives 988. A position smaller
      // than the header wraps to a huge number and fails the range check below.
      if (ts.IsEncapsulated()) pos -= ts.IsExplicitVR() ? 12 : 8;
      // Seek takes a 32-bit offset. A larger position is refused, since the cast would cut it down
      // and land on unrelated bytes.
      bool positioned = pos <= 0xFFFFFFFFull &&
                        m_file->Seek(m_handle, static_cast<uint32_t>(pos), IDcmFile::SEEK_ORIGIN_BEGIN,
                                     IDcmFile::SEEK_FORWARD);
      m_build = positioned ? CreatePixelDataBuild(xfer, static_cast<int32_t>(m_columns), static_cast<int32_t>(m_rows),
                                                  static_cast<int32_t>(m_bitsAllocated),
                                                  static_cast<int32_t>(m_samplesPerPixel),
                                                  static_cast<int32_t>(m_frames), m_handle)
                           : nullptr;
      if (m_build) {
        const char* photometric = nullptr;
        std::string pi;
        if (m_dataset->FindString(0x0028, 0x0004, pi)) photometric = pi.c_str();
        uint16_t planar16 = 0;
        m_dataset->FindUint16(0x0028, 0x0006, planar16);
        int32_t planar = planar16;
        ok = m_build->ReadFrame(static_cast<int32_t>(index), size, buffer, length, photometric, planar);
        // photometric can point into the local string pi, so its text is copied to the member
        // while pi still exists.
        m_framePhotometric = photometric ? photometric : "";
        m_framePlanar = planar;
      }
    }
  }
  // Success and failure both pass through here. The handle is closed before its file object is
  // released, and the members are set to null so that the destructor does not free them a second
  // time.
  if (m_handle) m_file->Close(m_handle);
  m_handle = nullptr;
  if (m_file) f->ReleaseFile(m_file);
  m_file = nullptr;
  delete m_build;
  m_build = nullptr;
  if (!ok) {
    if (length) *length = 0;
    return DCM_UNKNOWN;
  }
  return DCM_NORMAL;
}

// ---------------------------------------------------------------- write

DcmMWrite::DcmMWrite(const char* path, const char* transferSyntaxUID, const char* sopClassUID)
    : m_path(path ? path : ""),
      m_transferSyntaxUID(transferSyntaxUID ? transferSyntaxUID : ""),
      m_sopClassUID(sopClassUID ? sopClassUID : "") {}

// A handle still open here means Close was not called, so the unfinished file is removed.
DcmMWrite::~DcmMWrite() {
  if (m_handle) {
    m_file->Close(m_handle);
    m_handle = nullptr;
    DeleteFile();
  }
  delete m_build;
  if (m_file && IDcmPALFactory::m_spPALFactory) IDcmPALFactory::m_spPALFactory->ReleaseFile(m_file);
}

// Early failures in Write can come here before a file object exists, so one is created on demand.
// It stays in m_file for later use and is released by the destructor.
void DcmMWrite::DeleteFile() {
  if (!m_file) {
    if (IDcmPALFactory* f = DcmPALFactory()) m_file = f->CreateFile();
  }
  DCM_ASSERT(m_file);
  if (m_file) m_file->DeleteFile(m_path.c_str());
}

// With pixel data, this is the first step, followed by WriteFrame for each frame and then Close.
// The builder is kept after Close, so a writer that has created one accepts no second Write.
const DcmStatus& DcmMWrite::Write(DcmDataset* dataset) {
  if (!dataset) return DCM_ERR_ILLEGAL_PARAMETER;
  if (m_handle || m_build) return DCM_ERR_ILLEGAL_CALL;
  int32_t xfer = DcmTransferSyntax(m_transferSyntaxUID.c_str()).GetBit();
  DcmTransferSyntax ts(xfer);
  bool hasPixels = dataset->FindElement(0x7FE0, 0x0010) != nullptr;
  if (hasPixels) {
    uint16_t columns = 0, rows = 0, bits = 0, samples = 0, stored = 0, planar = 0;
    bool geometry = dataset->FindUint16(0x0028, 0x0011, columns) && dataset->FindUint16(0x0028, 0x0010, rows) &&
                    dataset->FindUint16(0x0028, 0x0100, bits) && dataset->FindUint16(0x0028, 0x0002, samples) &&
                    dataset->FindUint16(0x0028, 0x0101, stored) && dataset->FindString(0x0028, 0x0004, m_photometric);
    // Planar configuration only has meaning with several samples per pixel; otherwise it stays 0.
    if (geometry && samples > 1) dataset->FindUint16(0x0028, 0x0006, planar);
    m_columns = columns;
    m_rows = rows;
    m_bitsAllocated = bits;
    m_samplesPerPixel = samples;
    m_bitsStored = stored;
    m_planar = planar;
    m_frames = FrameCountOf(dataset);
    if (!geometry) {
      // Without its geometry no frame can follow; such a file is not written.
      return DCM_ERR_NOT_DICOM;
    }
  } else {
    m_frames = 0;
  }
  // Compressed colour frames change their photometric interpretation; the
  // written data set names the one the coder produces.
  const DcmDataset* toWrite = dataset;
  std::unique_ptr<DcmDataset> adjusted;
  if (hasPixels && ts.IsEncapsulated() && m_samplesPerPixel > 1) {
    bool known = false;
    uint32_t coder = CoderOf(xfer, known);
    int32_t codec = 0, level = 0;
    const char* target = nullptr;
    if (known && DcmCoderParameters(coder, codec, level, target) && target && m_photometric != target) {
      // The change goes into a clone, leaving the caller's data set as it was. m_photometric keeps
      // the source value, because WriteFrame must describe the frames as they come in.
      adjusted.reset(static_cast<DcmDataset*>(dataset->Clone()));
      adjusted->PutString(0x0028, 0x0004, target);
      toWrite = adjusted.get();
    }
  }
  {
    DcmFile file(m_sopClassUID.c_str());
    DcmFileBuffer stream(m_path.c_str(), false);
    if (!stream.Open()) return DCM_ERR_FILE_OPEN;
    file.SetDataset(const_cast<DcmDataset*>(toWrite), false);
    file.TransferInit();
    const DcmStatus* written = &file.Write(stream, xfer, EET_UndefinedLength);
    // The last bytes reach the file only as it closes.
    if (!stream.Close() && *written == DCM_NORMAL) written = &DCM_ERR_WRITE_FAILED;
    const DcmStatus& s = *written;
    // The data set belongs to the caller or to adjusted, so it is detached before file is
    // destroyed.
    file.SetDataset(nullptr, false);
    if (s != DCM_NORMAL) {
      DeleteFile();
      // A status that is neither normal nor an error is turned into a write failure, since the
      // file has just been deleted.
      return s.IsError() ? s : DCM_ERR_WRITE_FAILED;
    }
  }
  if (!hasPixels) return DCM_NORMAL;
  if (!m_file) {
    if (IDcmPALFactory* f = DcmPALFactory()) m_file = f->CreateFile();
  }
  DCM_ASSERT(m_file);
  if (!m_file) return DCM_ERR_FILE_OPEN;
  // Mode "r+b" keeps the data set just written, where "wb" would empty the file. The seek that
  // follows puts the frames after it.
  m_handle = m_file->Open(m_path.c_str(), "r+b");
  if (!m_handle) {
    DeleteFile();
    return DCM_ERR_FILE_OPEN;
  }
  m_file->Seek(m_handle, 0, IDcmFile::SEEK_ORIGIN_END, IDcmFile::SEEK_FORWARD);
  m_build = CreatePixelDataBuild(xfer, static_cast<int32_t>(m_columns), static_cast<int32_t>(m_rows),
                                 static_cast<int32_t>(m_bitsAllocated), m_samplesPerPixel,
                                 static_cast<int32_t>(m_frames), m_handle);
  DCM_ASSERT(m_build);
  return m_build ? DCM_NORMAL : DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX;
}

// Works only between a successful Write with pixel data and Close.
const DcmStatus& DcmMWrite::WriteFrame(const uint8_t* frame) {
  if (!m_handle || !m_build) return DCM_ERR_ILLEGAL_CALL;
  bool known = false;
  uint32_t coder = CoderOf(DcmTransferSyntax(m_transferSyntaxUID.c_str()).GetBit(), known);
  if (!known) return DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX;
  bool ok = m_build->AppendFrame(frame, coder, m_photometric.c_str(), static_cast<int32_t>(m_planar), m_bitsStored);
  return ok ? DCM_NORMAL : DCM_ERR_WRITE_FAILED;
}

// With 10 frames declared and 7 written, the file is deleted and the call fails. Clearing the
// handle also tells the destructor that there is nothing left to remove, so a complete file stays.
const DcmStatus& DcmMWrite::Close() {
  if (m_handle) {
    m_file->Close(m_handle);
    m_handle = nullptr;
    // A file closed before all its frames arrived is not left behind.
    if (m_build && m_build->GetFramesWritten() < static_cast<int32_t>(m_frames)) {
      DeleteFile();
      return DCM_ERR_WRITE_FAILED;
    }
  }
  return DCM_NORMAL;
}
