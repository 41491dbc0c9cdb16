#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"

#include <cstdlib>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

DcmPixelData::DcmPixelData(const DcmTag& tag, uint32_t length) : DcmOtherByteOtherWord(tag, length) {
  if (IDcmPALFactory::m_spPALFactory) m_memory = IDcmPALFactory::m_spPALFactory->CreateMemoryHandle();
}

DcmPixelData::DcmPixelData(const DcmPixelData& o) : DcmOtherByteOtherWord(o.m_tag, 0) {
  if (IDcmPALFactory::m_spPALFactory) m_memory = IDcmPALFactory::m_spPALFactory->CreateMemoryHandle();
  m_byteOrder = o.m_byteOrder;
  if (o.m_value && o.m_length) {
    if (CreateValueField(o.m_length).IsGood()) std::memcpy(m_value, o.m_value, o.m_length);
  } else {
    m_length = o.m_length;
  }
  m_readLength = o.m_readLength;
  m_nativePresent = o.m_nativePresent;
  m_frame = o.m_frame;
  m_frame.data = nullptr;
  m_release = true;
  m_frameListOffset = o.m_frameListOffset;
  m_valuePosition = o.m_valuePosition;
  m_copied[0] = o.m_copied[0];
  m_copied[1] = o.m_copied[1];
}

DcmPixelData::~DcmPixelData() {
  FreeValue();
  delete m_pixelSequence;
  if (m_memory && IDcmPALFactory::m_spPALFactory) IDcmPALFactory::m_spPALFactory->ReleaseMemoryHandle(m_memory);
}

void DcmPixelData::FreeValue() {
  if (m_value && m_release) {
    if (m_memory) m_memory->Free(m_value);
    else std::free(m_value);
  }
  m_value = nullptr;
  m_release = true;
}

const DcmStatus& DcmPixelData::CreateValueField(uint32_t length) {
  DCM_ASSERT(0 != length);
  if (length == 0 || m_value) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  uint64_t even = (length & 1u) ? static_cast<uint64_t>(length) + 1 : length;
  if (even > 0xFFFFFFFEull) return SetStatus(DCM_ERR_INVALID_VALUE);
  uint32_t bytes = static_cast<uint32_t>(even + 1);
  m_value = static_cast<uint8_t*>(m_memory ? m_memory->Alloc(bytes) : std::malloc(bytes));
  if (!m_value) return SetStatus(DCM_ERR_OUT_OF_MEMORY);
  m_value[length] = 0;
  m_value[even] = 0;
  m_length = static_cast<uint32_t>(even);
  m_release = true;
  return SetStatus(DCM_NORMAL);
}

void DcmPixelData::TransferInit() {
  DcmOtherByteOtherWord::TransferInit();
  if (m_pixelSequence) m_pixelSequence->TransferInit();
}

void DcmPixelData::SetPixelSequence(DcmPixelSequence* seq) {
  delete m_pixelSequence;
  m_pixelSequence = seq;
}

const DcmStatus& DcmPixelData::PutUint8Array(const uint8_t* bytes, uint32_t count) {
  const DcmStatus& s = DcmOtherByteOtherWord::PutUint8Array(bytes, count);
  m_nativePresent = m_value != nullptr;
  return s;
}

const DcmStatus& DcmPixelData::PutUint16Array(const uint16_t* words, uint32_t count) {
  const DcmStatus& s = DcmOtherByteOtherWord::PutUint16Array(words, count);
  m_nativePresent = m_value != nullptr;
  return s;
}

const DcmStatus& DcmPixelData::SetPixelData(uint8_t* buffer, uint32_t length, bool release) {
  DCM_ASSERT(true == release);
  FreeValue();
  m_value = buffer;
  m_length = buffer ? length : 0;
  m_readLength = m_length;
  m_release = true;
  m_byteOrder = gLocalByteOrder;
  m_nativePresent = buffer != nullptr;
  return SetStatus(DCM_NORMAL);
}

const DcmStatus& DcmPixelData::SetImageFrame(const DcmImageFrame& frame, bool release) {
  if (frame.words[2] & 1u) return *m_status;
  m_frame = frame;
  m_frame.extra &= ~0xFFu;
  FreeValue();
  m_value = frame.data;
  m_length = frame.data ? frame.words[2] : 0;
  m_release = release;
  m_byteOrder = gLocalByteOrder;
  m_nativePresent = true;
  return SetStatus(DCM_NORMAL);
}

uint64_t DcmPixelData::GetLength(int32_t xfer, int32_t encType) {
  DcmTransferSyntax ts(xfer);
  if (!ts.IsEncapsulated()) return m_length;
  return m_pixelSequence ? m_pixelSequence->GetLength(xfer, encType) : 0;
}

uint64_t DcmPixelData::CalcElementLength(int32_t xfer, int32_t encType) {
  DcmTransferSyntax ts(xfer);
  if (!ts.IsEncapsulated()) {
    // What Write puts: the header and the declared value, also when the
    // frames follow later.
    if (!HasNativeValue() && m_length == 0) return 0;
    return ts.GetHeaderLength(GetVRCode()) + static_cast<uint64_t>(m_length);
  }
  return m_pixelSequence ? m_pixelSequence->CalcElementLength(xfer, encType) : 0;
}

bool DcmPixelData::CanWriteXfer(int32_t newXfer, int32_t oldXfer) {
  if (newXfer == EXS_Unknown) return false;
  DcmTransferSyntax ts(newXfer);
  if (!ts.IsEncapsulated()) return HasNativeValue() || m_length == 0 || !m_pixelSequence;
  return m_pixelSequence ? m_pixelSequence->CanWriteXfer(newXfer, oldXfer) : !HasNativeValue();
}

const DcmStatus& DcmPixelData::SkipFragments(DcmIOBuffer& stream, int32_t xfer) {
  int32_t order = DcmTransferSyntax(xfer).GetByteOrder();
  while (true) {
    uint64_t avail = 0;
    if (!stream.GetAvailable(avail) || avail < 8) return SetStatus(DCM_ERR_BAD_PIXEL_SEQUENCE);
    uint8_t h[8];
    if (stream.Read(h, 8) != 8) return SetStatus(DCM_ERR_BAD_PIXEL_SEQUENCE);
    uint16_t g = DcmLoad16(h, order), e = DcmLoad16(h + 2, order);
    uint32_t len = DcmLoad32(h + 4, order);
    if (g == 0xFFFE && e == 0xE0DD) return SetStatus(DCM_NORMAL);
    if (g != 0xFFFE || e != 0xE000 || len == DCM_UNDEFINED_LENGTH) {
      DCM_ASSERT(g == 0xFFFE && e == 0xE000);
      return SetStatus(DCM_ERR_BAD_PIXEL_SEQUENCE);
    }
    if (!stream.GetAvailable(avail) || avail < len) return SetStatus(DCM_ERR_BAD_PIXEL_SEQUENCE);
    stream.Seek(len, DcmIOBuffer::FORWARD, true);
  }
}

const DcmStatus& DcmPixelData::Read(DcmIOBuffer& stream, int32_t xfer, int32_t, uint32_t) {
  if (m_transferState == ERW_notInitialized || stream.GetStatus() != DCM_NORMAL)
    return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_ready) return *m_status;
  m_valuePosition = stream.Tell();
  if (m_readLength != DCM_UNDEFINED_LENGTH) {
    uint64_t avail = 0;
    if (!stream.GetAvailable(avail) || avail < m_readLength) return SetStatus(DCM_ERR_ILLEGAL_CALL);
    if (m_readLength) stream.Seek(m_readLength, DcmIOBuffer::FORWARD, true);
    m_length = m_readLength;
  } else {
    // Fragments belong to an encapsulated syntax. Read in a native one, the
    // file names a syntax we do not know (or none): its frames cannot be
    // taken as pixels.
    if (!DcmTransferSyntax(xfer).IsEncapsulated()) return SetStatus(DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX);
    if (SkipFragments(stream, xfer).IsError()) return *m_status;
    m_length = 0;
  }
  m_transferState = ERW_ready;
  return SetStatus(DCM_NORMAL);
}

const DcmStatus& DcmPixelData::LoadPixelData(DcmIOBuffer& stream, int32_t xfer, int32_t, uint32_t) {
  if (m_transferState == ERW_notInitialized) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (!stream.Seek(m_valuePosition, DcmIOBuffer::FORWARD, false)) return SetStatus(DCM_ERR_WRONG_STREAM_MODE);
  DcmTransferSyntax ts(xfer);
  if (!ts.IsEncapsulated() && m_readLength != DCM_UNDEFINED_LENGTH) {
    FreeValue();
    m_length = 0;
    m_transferState = ERW_init;
    m_transferred = 0;
    const DcmStatus& s = DcmElement::Read(stream, xfer);
    if (s.IsGood()) m_nativePresent = true;
    return s;
  }
  // Encapsulated: the fragments are kept, so that the element can be written
  // back in the syntax it was read in.
  DcmPixelSequence* seq = new DcmPixelSequence(DcmTag(m_tag.GetGroup(), m_tag.GetElement(), GetVRCode()),
                                               DCM_UNDEFINED_LENGTH);
  seq->TransferInit();
  const DcmStatus& s = seq->Read(stream, xfer);
  if (s.IsGood()) {
    seq->SetXfer(xfer);
    SetPixelSequence(seq);
    FreeValue();
    m_nativePresent = false;
    m_transferState = ERW_ready;
    return SetStatus(DCM_NORMAL);
  }
  delete seq;
  return SetStatus(s.IsError() ? s : DCM_ERR_BAD_PIXEL_SEQUENCE);
}

const DcmStatus& DcmPixelData::Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) {
  if (m_transferState == ERW_notInitialized) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_ready) return SetStatus(DCM_NORMAL);
  DcmTransferSyntax ts(xfer);
  if (!ts.IsEncapsulated()) {
    if (m_frame.data && m_frame.words[2]) m_length = m_frame.words[2];
    if (!HasNativeValue() && m_pixelSequence && m_length == 0)
      return SetStatus(DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX);
    // Without a value the header announces frames that the caller appends.
    return DcmElement::Write(stream, xfer, encType);
  }
  if (m_pixelSequence) {
    const DcmStatus& s = m_pixelSequence->Write(stream, xfer, encType);
    if (s == DCM_NORMAL) m_transferState = ERW_ready;
    else m_transferState = ERW_inWork;
    return SetStatus(s);
  }
  if (HasNativeValue()) return SetStatus(DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX);
  // No value and no fragments: the pixel data builder writes the element.
  m_transferState = ERW_ready;
  return SetStatus(DCM_NORMAL);
}
