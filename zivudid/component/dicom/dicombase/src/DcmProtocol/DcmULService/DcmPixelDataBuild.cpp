/*
 * Reads and writes pixel data frame by frame, either as plain samples or as coded fragments with
 * an offset table. A small coder number chosen from the transfer syntax selects the builder and,
 * through DcmCoderParameters, the codec settings. Writing goes through AppendFrame, which prepares
 * before the first frame and finishes after the last. Reading starts from where the file handle
 * stands at the beginning of the pixel data and returns there afterwards, so frames can be read in
 * any order. The builder owns its file object but not the handle, which the caller opens and
 * closes.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPixelDataBuild.h"

#include <cstring>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

// target is the photometric interpretation that colour is coded in; null means it stays as it
// comes. Coders 3 to 5 differ only in level, and so do 80, 90 and 100. An unknown coder returns
// false and leaves the outputs unset.
bool DcmCoderParameters(uint32_t coder, int32_t& codec, int32_t& level, const char*& target) {
  switch (coder) {
    // RLE is lossless only on the samples as they are: a colour transform
    // before it rounds, so colour is coded as the picture's own RGB.
    case 1: codec = 2; level = 0; target = nullptr; return true;
    case 2: codec = 3; level = 0; target = "YBR_RCT"; return true;
    case 3: codec = 3; level = 1; target = "YBR_ICT"; return true;
    case 4: codec = 3; level = 2; target = "YBR_ICT"; return true;
    case 5: codec = 3; level = 3; target = "YBR_ICT"; return true;
    case 6: codec = 0; level = 0; target = nullptr; return true;
    case 80: codec = 1; level = 3; target = "YBR_FULL_422"; return true;
    case 90: codec = 1; level = 2; target = "YBR_FULL_422"; return true;
    case 100: codec = 1; level = 1; target = "YBR_FULL_422"; return true;
    default: return false;
  }
}

DcmPixelDataBuild::DcmPixelDataBuild(int32_t columns, int32_t rows, int32_t bitsAllocated, int32_t samplesPerPixel,
                                     int32_t frames, void* fileHandle, uint32_t coder)
    : m_frames(frames),
      m_handle(fileHandle),
      m_columns(columns),
      m_rows(rows),
      m_bitsAllocated(bitsAllocated),
      m_samplesPerPixel(samplesPerPixel),
      m_coder(coder) {}

DcmPixelDataBuild::~DcmPixelDataBuild() {
  if (m_file && IDcmPALFactory::m_spPALFactory) IDcmPALFactory::m_spPALFactory->ReleaseFile(m_file);
}

// Bytes of one decoded frame, worked out in 64 bits: 512 by 512 with 16 bits and one sample gives
// 2 * 1 * 512 * 512 = 524288. Zero means unusable dimensions, which includes fewer than 8 bits
// allocated, because the division rounds down.
uint64_t DcmPixelDataBuild::FrameSize() const {
  if (m_columns <= 0 || m_rows <= 0 || m_bitsAllocated <= 0 || m_samplesPerPixel <= 0) return 0;
  return static_cast<uint64_t>(m_bitsAllocated / 8) * static_cast<uint64_t>(m_samplesPerPixel) *
         static_cast<uint64_t>(m_rows) * static_cast<uint64_t>(m_columns);
}

bool DcmPixelDataBuild::EnsureFile() {
  if (m_file) return true;
  if (IDcmPALFactory* f = DcmPALFactory()) m_file = f->CreateFile();
  return m_file != nullptr;
}

void DcmPixelDataBuild::ReportError(const char* text) {
  IDcmPALFactory* f = IDcmPALFactory::m_spPALFactory;
  int32_t code = f && f->GetErrorObject() ? f->GetErrorObject()->GetLastError() : 0;
  DcmLastErrorRecord::GetInstance().SetErrorCodeWithLog(code, text);
}

// The file interface takes signed 32-bit counts, so large blocks go out in pieces of at most 1
// GiB. A short write counts as failure. EnsureFile must have succeeded before this, ReadAll or the
// seek helpers run.
bool DcmPixelDataBuild::WriteAll(const void* bytes, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (count) {
    int32_t chunk = static_cast<int32_t>(count > (1u << 30) ? (1u << 30) : count);
    int32_t done = 0;
    if (!m_file->Write(m_handle, p, chunk, &done) || done != chunk) return false;
    p += chunk;
    count -= static_cast<uint32_t>(chunk);
  }
  return true;
}

// Exact read: reaching the end of the file before count bytes is a failure, not a shorter result.
bool DcmPixelDataBuild::ReadAll(void* bytes, uint32_t count) {
  uint8_t* p = static_cast<uint8_t*>(bytes);
  while (count) {
    int32_t chunk = static_cast<int32_t>(count > (1u << 30) ? (1u << 30) : count);
    int32_t done = 0;
    if (!m_file->Read(m_handle, p, chunk, &done) || done != chunk) return false;
    p += chunk;
    count -= static_cast<uint32_t>(chunk);
  }
  return true;
}

// Goes to the start and then forward, so that positions beyond 2 GiB are reached in steps. A
// negative position, as from a failed Tell, is refused.
bool DcmPixelDataBuild::SeekTo(int64_t position) {
  if (position < 0) return false;
  if (!m_file->Seek(m_handle, 0, IDcmFile::SEEK_ORIGIN_BEGIN, IDcmFile::SEEK_FORWARD)) return false;
  return Skip(static_cast<uint64_t>(position));
}

// Each step is at most 0x7FFFFFFF bytes: 5000000000 takes two full steps and one of 705032706.
bool DcmPixelDataBuild::Skip(uint64_t count) {
  while (count) {
    uint32_t step = count > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<uint32_t>(count);
    if (!m_file->Seek(m_handle, step, IDcmFile::SEEK_ORIGIN_CURRENT, IDcmFile::SEEK_FORWARD)) return false;
    count -= step;
  }
  return true;
}

void DcmPixelDataBuild::GetLastError(char* text, int32_t textSize, int32_t* code) {
  if (m_file) {
    m_file->GetLastError(text, textSize, code);
    return;
  }
  if (text && textSize > 0) text[0] = 0;
  if (code) *code = 0;
}

// Counts the frames and drives the hooks: with three frames, the first call runs Prepare, the
// third runs Finish, and a fourth returns false. A single frame runs both in one call. Finish is
// skipped when writing the last frame failed.
bool DcmPixelDataBuild::AppendFrame(const uint8_t* frame, uint32_t coder, const char* photometric, int32_t planar,
                                    int32_t bitsStored) {
  if (m_framesWritten >= m_frames) return false;
  if (m_framesWritten == 0) {
    // Writing must start on a fresh builder; one that has already read a frame holds a file
    // object.
    DCM_ASSERT(!m_file);
    if (!EnsureFile() || !Prepare()) return false;
  }
  bool ok = WriteFrame(frame, coder, photometric, planar, bitsStored);
  ++m_framesWritten;
  if (ok && m_framesWritten == m_frames) return Finish();
  return ok;
}

// ---------------------------------------------------------------- native

bool UNativeDataBuild::WriteFrame(const uint8_t* frame, uint32_t, const char*, int32_t, int32_t) {
  uint64_t size = FrameSize();
  if (!frame || size == 0 || size > 0xFFFFFFFFull) return false;
  if (!WriteAll(frame, static_cast<uint32_t>(size))) {
    ReportError("UNativeDataBuild::WriteFrame, WriteFile error");
    return false;
  }
  return true;
}

// The handle must stand on the first sample byte of frame 0. Frame 2 of 524288-byte frames then
// starts 1048576 bytes further on, and the seek back to p keeps that starting point for the next
// call.
bool UNativeDataBuild::ReadFrameRawData(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length) {
  uint64_t size = FrameSize();
  if (!buffer || size == 0 || bufferSize < size || index < 0 || index >= m_frames) return false;
  if (!EnsureFile()) return false;
  int64_t p = m_file->Tell(m_handle);
  if (!Skip(static_cast<uint64_t>(index) * size) || !ReadAll(buffer, static_cast<uint32_t>(size))) {
    ReportError("UNativeDataBuild::ReadFrameRawData, ReadFile error");
    SeekTo(p);
    return false;
  }
  SeekTo(p);
  if (length) *length = static_cast<uint32_t>(size);
  return true;
}

// Native frames need no decoding, so photometric and planar stay as the caller set them.
bool UNativeDataBuild::ReadFrame(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length, const char*&,
                                 int32_t&) {
  if (index < 0 || index >= m_frames) return false;
  return ReadFrameRawData(index, bufferSize, buffer, length);
}

// ---------------------------------------------------------------- encapsulated

bool UCompressedDataBuild::Prepare() {
  uint8_t h[12];
  DcmStore16(h, 0x7FE0, EBO_LittleEndian);
  DcmStore16(h + 2, 0x0010, EBO_LittleEndian);
  h[4] = 'O';
  h[5] = 'B';
  h[6] = h[7] = 0;
  DcmStore32(h + 8, 0xFFFFFFFFu, EBO_LittleEndian);
  if (!WriteAll(h, 12)) return false;
  m_offsetTableItemLength = 4 * m_frames + 8;
  m_offsetTablePosition = m_file->Tell(m_handle);
  std::vector<uint8_t> placeholder(static_cast<size_t>(m_offsetTableItemLength), 0xFF);
  if (!WriteAll(placeholder.data(), static_cast<uint32_t>(placeholder.size()))) {
    ReportError("UCompressedDataBuild::Prepare, WriteFile error");
    return false;
  }
  m_fragments.clear();
  return true;
}

bool UCompressedDataBuild::WriteFrame(const uint8_t* frame, uint32_t coder, const char* photometric, int32_t planar,
                                      int32_t bitsStored) {
  int32_t codec = 0, level = 0;
  const char* target = nullptr;
  if (!DcmCoderParameters(coder, codec, level, target)) {
    DCM_ASSERT(false);
    return false;
  }
  // Single-sample images have no colour to transform, so they keep their own interpretation, as do
  // coders without a target.
  if (m_samplesPerPixel == 1 || !target) target = photometric;
  IDcmPALFactory* f = DcmPALFactory();
  IDcmPixelCoder* pc = f ? f->CreatePixelCoder() : nullptr;
  DCM_ASSERT(pc);
  if (!pc) return false;
  uint8_t* encoded = nullptr;
  uint32_t encodedLength = 0;
  // The coder takes bits per whole pixel, 24 for 8-bit RGB. Colour under RLE is asked for in
  // separate planes, the last argument before the outputs; the rest is interleaved.
  bool ok = pc->Encode(frame, m_columns, m_rows, m_bitsAllocated * m_samplesPerPixel, photometric, planar, bitsStored,
                       codec, level, target, codec == 2 && m_samplesPerPixel > 1 ? 1 : 0, &encoded, &encodedLength);
  f->ReleasePixelCoder(pc);
  if (!ok || !encoded) return false;
  m_codedPhotometric = target;
  m_codedBytes += encodedLength;
  // Zeros behind an RLE frame's last segment read as one more literal run
  // (a byte beyond the frame, which strict decoders report): an RLE
  // fragment takes only the pad to an even length that every item needs.
  const uint32_t align = codec == 2 ? 2u : 4u;
  // Rounds up to a multiple of align, a power of two: 1001 coded bytes take 1002 under RLE and
  // 1004 otherwise.
  const uint32_t padded = (encodedLength + align - 1u) & ~(align - 1u);
  uint8_t h[8];
  DcmStore16(h, 0xFFFE, EBO_LittleEndian);
  DcmStore16(h + 2, 0xE000, EBO_LittleEndian);
  DcmStore32(h + 4, padded, EBO_LittleEndian);
  const uint8_t zeros[4] = {0, 0, 0, 0};
  ok = WriteAll(h, 8) && WriteAll(encoded, encodedLength) && WriteAll(zeros, padded - encodedLength);
  delete[] encoded;
  if (!ok) {
    ReportError("UCompressedDataBuild::WriteFrame, WriteFile error");
    return false;
  }
  // Each frame is one fragment. Until Finish the list holds padded lengths without the 8-byte item
  // header.
  m_fragments.push_back(padded);
  return true;
}

// Closes the fragment sequence with a delimiter, then goes back and fills the table reserved by
// Prepare. Offsets count from the first frame's item tag: padded lengths 1000 and 600 give 0 and
// 1008, as each item adds its 8-byte header. The handle ends behind the delimiter again, ready for
// whatever the caller writes next.
bool UCompressedDataBuild::Finish() {
  uint8_t d[8];
  DcmStore16(d, 0xFFFE, EBO_LittleEndian);
  DcmStore16(d + 2, 0xE0DD, EBO_LittleEndian);
  DcmStore32(d + 4, 0, EBO_LittleEndian);
  if (!WriteAll(d, 8)) return false;
  int64_t end = m_file->Tell(m_handle);
  std::vector<uint8_t> table(8 + 4 * m_fragments.size());
  DcmStore16(table.data(), 0xFFFE, EBO_LittleEndian);
  DcmStore16(table.data() + 2, 0xE000, EBO_LittleEndian);
  DcmStore32(table.data() + 4, static_cast<uint32_t>(4 * m_frames), EBO_LittleEndian);
  uint32_t offset = 0;
  for (size_t i = 0; i < m_fragments.size(); ++i) {
    DcmStore32(table.data() + 8 + 4 * i, offset, EBO_LittleEndian);
    uint32_t length = m_fragments[i];
    // From here on the table holds what reading expects: the offsets.
    m_fragments[i] = offset;
    offset += 8 + length;
  }
  return SeekTo(m_offsetTablePosition) && WriteAll(table.data(), static_cast<uint32_t>(table.size())) && SeekTo(end);
}

// Reads the offset table item and leaves the handle on the first frame's item. An empty table is
// accepted for a single frame, which must start at offset 0; otherwise the length has to be 4
// bytes per frame, so 40 for ten frames. With several frames and no table their bounds are
// unknown, and reading fails.
bool UCompressedDataBuild::ReadOffsetTable() {
  uint8_t h[8];
  if (!ReadAll(h, 8)) return false;
  if (DcmLoad16(h, EBO_LittleEndian) != 0xFFFE || DcmLoad16(h + 2, EBO_LittleEndian) != 0xE000) return false;
  uint32_t n = DcmLoad32(h + 4, EBO_LittleEndian);
  m_fragments.assign(static_cast<size_t>(m_frames), 0);
  if (n > 0) {
    if (n != 4u * static_cast<uint32_t>(m_frames)) return false;
    std::vector<uint8_t> table(n);
    if (!ReadAll(table.data(), n)) return false;
    for (int32_t i = 0; i < m_frames; ++i) m_fragments[static_cast<size_t>(i)] = DcmLoad32(table.data() + 4 * i, EBO_LittleEndian);
  } else if (m_frames != 1) {
    return false;
  }
  m_offsetTableItemLength = static_cast<int32_t>(n + 8);
  return true;
}

// Moves the handle from the element header to the item of frame index and hands back the old
// position in start for the caller to restore. The first call reads the table; later ones find
// m_fragments filled and jump over it.
bool UCompressedDataBuild::Locate(int32_t index, int64_t& start) {
  start = m_file->Tell(m_handle);
  // The element header of tag, VR, reserved bytes and 32-bit length.
  if (!Skip(12)) return false;
  if (!m_fragments.empty()) {
    if (!Skip(static_cast<uint64_t>(m_offsetTableItemLength))) return false;
  } else if (!ReadOffsetTable()) {
    // ReadOffsetTable sizes the list before it can fail, and a filled list would pass for a loaded
    // table on the next call.
    m_fragments.clear();
    SeekTo(start);
    return false;
  }
  return Skip(m_fragments[static_cast<size_t>(index)]);
}

// Joins the fragments of one frame, decodes them and copies the result into buffer. photometric
// and planar go in as the data set describes the frame and come out as the decoder delivered it,
// so callers must use the returned values.
bool UCompressedDataBuild::ReadFrame(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length,
                                     const char*& photometric, int32_t& planar) {
  uint64_t size = FrameSize();
  if (!buffer || index < 0 || index >= m_frames || bufferSize < size) return false;
  if (!EnsureFile()) return false;
  int64_t p = 0;
  if (!Locate(index, p)) return false;
  bool last = index + 1 >= m_frames;
  // The distance to the next frame, item headers included: offsets 0 and 1008 bound one item of
  // 1000 bytes. The last frame has no successor and runs until the sequence delimiter.
  uint64_t extent = last ? UINT64_MAX : static_cast<uint64_t>(m_fragments[static_cast<size_t>(index) + 1]) -
                                             m_fragments[static_cast<size_t>(index)];
  std::vector<uint8_t> coded;
  uint64_t consumed = 0;
  bool ok = true;
  while (consumed < extent) {
    uint8_t h[8];
    if (!ReadAll(h, 8)) {
      ReportError("UCompressedDataBuild::ReadFrame, ReadFile error");
      ok = false;
      break;
    }
    uint16_t g = DcmLoad16(h, EBO_LittleEndian), e = DcmLoad16(h + 2, EBO_LittleEndian);
    uint32_t l = DcmLoad32(h + 4, EBO_LittleEndian);
    if (g != 0xFFFE) { ok = false; break; }
    if (e == 0xE0DD) break;
    // A coded frame may well be longer than the decoded one (noise coded
    // without loss grows), so only the file bounds what is taken.
    const int64_t here = m_file->Tell(m_handle), size = m_file->GetLength(m_handle);
    // Tested before the resize, so a damaged length cannot ask for more memory than the file has
    // bytes left.
    if (e != 0xE000 || here < 0 || size < here || l > static_cast<uint64_t>(size - here)) {
      ok = false;
      break;
    }
    size_t at = coded.size();
    coded.resize(at + l);
    if (!ReadAll(coded.data() + at, l)) {
      ReportError("UCompressedDataBuild::ReadFrame, ReadFile error");
      ok = false;
      break;
    }
    consumed += 8ull + l;
  }
  bool result = false;
  if (ok) {
    int32_t codec = 0, level = 0;
    const char* target = nullptr;
    IDcmPALFactory* f = DcmPALFactory();
    IDcmPixelCoder* pc = f && DcmCoderParameters(m_coder, codec, level, target) ? f->CreatePixelCoder() : nullptr;
    if (pc) {
      uint8_t* decoded = nullptr;
      uint32_t decodedLength = 0;
      const char* outPhotometric = photometric;
      uint16_t outPlanar = static_cast<uint16_t>(planar);
      result = pc->Decode(coded.data(), static_cast<uint32_t>(coded.size()), m_columns, m_rows, m_bitsAllocated,
                          photometric, planar, codec, &decoded, &decodedLength, &outPhotometric, &outPlanar);
      f->ReleasePixelCoder(pc);
      photometric = outPhotometric;
      planar = outPlanar;
      if (result && decoded) {
        // The decoder chooses its own output size, so it is compared with the buffer before
        // anything is copied.
        if (decodedLength > bufferSize) {
          result = false;
        } else {
          std::memcpy(buffer, decoded, decodedLength);
          if (length) *length = decodedLength;
        }
      }
      delete[] decoded;
    }
  }
  // Runs after success and failure alike, because the next Locate counts from the element header.
  SeekTo(p);
  return result;
}

// Gives the stored bytes without decoding, item headers included. The first frame also brings the
// element header and offset table, and the last one everything up to the end of the file, so all
// frames in order rebuild the element from its first byte. For two frames padded to 1000 and 600
// bytes, frame 0 needs 12 + 16 + 1008 = 1036 bytes.
bool UCompressedDataBuild::ReadFrameRawData(int32_t index, uint32_t bufferSize, uint8_t* buffer, uint32_t* length) {
  if (!buffer || index < 0 || index >= m_frames) return false;
  if (!EnsureFile()) return false;
  int64_t p = 0;
  if (!Locate(index, p)) return false;
  uint32_t placed = 0;
  bool ok = true;
  if (index == 0) {
    uint32_t head = 12 + static_cast<uint32_t>(m_offsetTableItemLength);
    // Locate has already moved past the header and table, so the handle returns to p to read them;
    // afterwards it stands on the first frame's item again.
    ok = bufferSize >= head && SeekTo(p) && ReadAll(buffer, head);
    placed = head;
  }
  int64_t rawLength;
  if (index + 1 < m_frames) {
    rawLength = static_cast<int64_t>(m_fragments[static_cast<size_t>(index) + 1]) - m_fragments[static_cast<size_t>(index)];
  } else {
    int64_t here = m_file->Tell(m_handle);
    rawLength = m_file->GetLength(m_handle) - here;
  }
  if (ok && rawLength >= 0 && static_cast<uint64_t>(placed) + static_cast<uint64_t>(rawLength) <= bufferSize) {
    if (!ReadAll(buffer + placed, static_cast<uint32_t>(rawLength))) {
      ReportError("UCompressedDataBuild::ReadFrameRawData, ReadFile error");
      ok = false;
    }
    placed += static_cast<uint32_t>(rawLength);
  } else {
    ok = false;
  }
  SeekTo(p);
  if (ok && length) *length = placed;
  return ok;
}

// The caller owns the result. Coder 0 is native; null means an unknown coder, and the settings are
// fetched here only to find that out.
DcmPixelDataBuild* CreatePixelDataBuildByCoder(uint32_t coder, int32_t columns, int32_t rows, int32_t bitsAllocated,
                                               int32_t samplesPerPixel, int32_t frames, void* fileHandle) {
  if (coder == 0) return new UNativeDataBuild(columns, rows, bitsAllocated, samplesPerPixel, frames, fileHandle, 0);
  int32_t codec, level;
  const char* target;
  if (!DcmCoderParameters(coder, codec, level, target)) return nullptr;
  return new UCompressedDataBuild(columns, rows, bitsAllocated, samplesPerPixel, frames, fileHandle, coder);
}

// Check the return value before using coder: an unsupported syntax also sets 0, the number for
// native data. JPEG baseline maps to 100 whatever level a file was written with, which is enough
// for reading, since decoding uses the codec and not the level.
bool DcmCoderOfTransferSyntax(int32_t xfer, uint32_t& coder) {
  switch (xfer) {
    case EXS_LittleEndianImplicit:
    case EXS_LittleEndianExplicit:
    case EXS_BigEndianExplicit: coder = 0; return true;
    case EXS_JPEGBaseline: coder = 100; return true;
    case EXS_JPEGLossless:
    case EXS_JPEGLosslessAnyPredictor: coder = 6; return true;
    case EXS_RLELossless: coder = 1; return true;
    case EXS_JPEG2000LosslessOnly: coder = 2; return true;
    case EXS_JPEG2000: coder = 3; return true;
    default: coder = 0; return false;
  }
}

bool DcmIsLossyCoder(uint32_t coder) { return (coder >= 3 && coder <= 5) || coder == 80 || coder == 90 || coder == 100; }

// Makes the data set describe frames as UCompressedDataBuild codes them, so its choices of target
// and planar must match WriteFrame. It overwrites the photometric interpretation, so read the one
// of the uncoded frames, which WriteFrame needs, before calling this.
bool DcmAnnounceCoding(DcmDataset& ds, uint32_t coder) {
  if (coder == 0) return true;
  int32_t codec = 0, level = 0;
  const char* target = nullptr;
  if (!DcmCoderParameters(coder, codec, level, target)) return false;
  // A data set without Samples per Pixel counts as one sample, and its colour elements are left
  // alone.
  uint16_t samples = 1;
  ds.FindUint16(0x0028, 0x0002, samples);
  if (samples > 1) {
    if (target && ds.FindElement(0x0028, 0x0004)) ds.PutString(0x0028, 0x0004, target);
    ds.PutUint16(0x0028, 0x0006, codec == 2 ? 1 : 0);
  }
  // A lossless coder does not clear an earlier "01": loss from a former coding stays in the
  // picture.
  if (!DcmIsLossyCoder(coder)) return true;
  const char* method = codec == 1 ? "ISO_10918_1" : "ISO_15444_1";
  std::string before, methods;
  const bool wasLossy = ds.FindString(0x0028, 0x2110, before) && before == "01";
  // Methods add up over the image's history: one already marked lossy with "ISO_10918_1" becomes
  // "ISO_10918_1\ISO_15444_1" after JPEG 2000. Without the "01" mark, a method list or compression
  // ratio describes no earlier loss, so the list starts anew and the ratio is removed.
  if (!wasLossy || !ds.FindString(0x0028, 0x2114, methods)) methods.clear();
  if (!wasLossy) delete ds.Remove(DcmTag(0x0028, 0x2112));
  methods += (methods.empty() ? "" : "\\") + std::string(method);
  ds.PutString(0x0028, 0x2110, "01");
  ds.PutString(0x0028, 0x2114, methods.c_str());
  return true;
}

// Returns null for a transfer syntax without a coder; otherwise the caller owns the builder.
DcmPixelDataBuild* CreatePixelDataBuild(int32_t xfer, int32_t columns, int32_t rows, int32_t bitsAllocated,
                                        int32_t samplesPerPixel, int32_t frames, void* fileHandle) {
  uint32_t coder = 0;
  if (!DcmCoderOfTransferSyntax(xfer, coder)) return nullptr;
  return CreatePixelDataBuildByCoder(coder, columns, rows, bitsAllocated, samplesPerPixel, frames, fileHandle);
}
