#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

DcmObject::DcmObject(const DcmTag& tag, uint32_t length)
    : m_tag(tag), m_length(length), m_status(&DCM_NORMAL) {}

DcmObject::DcmObject(const DcmObject& o)
    : m_tag(o.m_tag), m_length(o.m_length), m_transferState(ERW_init), m_status(&DCM_NORMAL) {}

DcmObject::~DcmObject() = default;

void DcmObject::TransferInit() {
  m_transferState = ERW_init;
  m_transferred = 0;
}

void DcmObject::TransferEnd() { m_transferState = ERW_notInitialized; }

bool DcmObject::CanWriteXfer(int32_t newXfer, int32_t) { return newXfer != EXS_Unknown; }

const DcmStatus& DcmObject::WriteHeader(DcmIOBuffer& stream, int32_t xfer, uint64_t length,
                                        uint32_t& written) {
  written = 0;
  DcmTransferSyntax ts(xfer);
  if (ts.GetByteOrder() == EBO_unknown) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  int32_t order = ts.GetByteOrder();
  uint8_t h[12];
  DcmStore16(h, m_tag.GetGroup(), order);
  DcmStore16(h + 2, m_tag.GetElement(), order);
  uint32_t n = 4;
  bool itemTag = m_tag.GetGroup() == 0xFFFE &&
                 (m_tag.GetElement() == 0xE000 || m_tag.GetElement() == 0xE00D ||
                  m_tag.GetElement() == 0xE0DD);
  if (length > 0xFFFFFFFFull) return SetStatus(DCM_ERR_INVALID_VALUE);
  uint32_t len32 = static_cast<uint32_t>(length);
  if (ts.IsExplicitVR() && !itemTag) {
    const char* name = GetVR().GetValidName();
    h[4] = static_cast<uint8_t>(name[0]);
    h[5] = static_cast<uint8_t>(name[1]);
    if (GetVR().UsesExtendedLength()) {
      h[6] = h[7] = 0;
      DcmStore32(h + 8, len32, order);
      n = 12;
    } else {
      if (len32 > 0xFFFF) return SetStatus(DCM_ERR_INVALID_VALUE);
      DcmStore16(h + 6, static_cast<uint16_t>(len32), order);
      n = 8;
    }
  } else {
    DcmStore32(h + 4, len32, order);
    n = 8;
  }
  uint64_t put = stream.Write(h, n);
  written = static_cast<uint32_t>(put);
  if (put != n) return SetStatus(stream.GetStatus().IsError() ? stream.GetStatus() : DCM_ERR_WRITE_FAILED);
  return SetStatus(DCM_NORMAL);
}

// ---------------------------------------------------------------- element

DcmElement::DcmElement(const DcmTag& tag, uint32_t length) : DcmObject(tag, length), m_readLength(length) {}

DcmElement::DcmElement(const DcmElement& o) : DcmObject(o), m_byteOrder(o.m_byteOrder) {
  m_readLength = o.m_length;
  if (o.m_value && o.m_length) {
    m_value = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(o.m_length) + 1));
    if (m_value) {
      std::memcpy(m_value, o.m_value, o.m_length);
      m_value[o.m_length] = 0;
    } else {
      m_length = 0;
      SetStatus(DCM_ERR_OUT_OF_MEMORY);
    }
  }
}

DcmElement::~DcmElement() { FreeValue(); }

void DcmElement::FreeValue() {
  std::free(m_value);
  m_value = nullptr;
}

uint64_t DcmElement::CalcElementLength(int32_t xfer, int32_t encType) {
  uint64_t value = GetLength(xfer, encType);
  return DcmTransferSyntax(xfer).GetHeaderLength(GetVRCode()) + value;
}

uint64_t DcmElement::GetLength(int32_t, int32_t) { return m_length; }

void DcmElement::Clear() {
  FreeValue();
  m_length = 0;
}

const DcmStatus& DcmElement::Verify(bool) { return SetStatus(DCM_NORMAL); }

const DcmStatus& DcmElement::GetString(char*& text) {
  text = nullptr;
  return *m_status;
}

const DcmStatus& DcmElement::PutString(const char*) { return *m_status; }

const DcmStatus& DcmElement::CreateValueField(uint32_t length) {
  if (length == 0 || m_value) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  uint64_t even = (length & 1u) ? static_cast<uint64_t>(length) + 1 : length;
  if (even > 0xFFFFFFFEull) return SetStatus(DCM_ERR_INVALID_VALUE);
  m_value = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(even) + 1));
  if (!m_value) return SetStatus(DCM_ERR_OUT_OF_MEMORY);
  m_value[length] = 0;
  m_value[even] = 0;
  m_length = static_cast<uint32_t>(even);
  return SetStatus(DCM_NORMAL);
}

const DcmStatus& DcmElement::PutValue(const void* bytes, uint32_t length) {
  FreeValue();
  m_length = 0;
  m_byteOrder = gLocalByteOrder;
  SetStatus(DCM_NORMAL);
  if (!bytes || length == 0) return *m_status;
  if (CreateValueField(length).IsError()) {
    m_length = 0;
    return *m_status;
  }
  std::memcpy(m_value, bytes, length);
  return *m_status;
}

const DcmStatus& DcmElement::ChangeValue(const void* bytes, uint32_t pos, uint32_t count) {
  if (!bytes || count == 0) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (!m_value || m_length == 0) {
    if (pos != 0) return SetStatus(DCM_ERR_ILLEGAL_CALL);
    return PutValue(bytes, count);
  }
  if (pos % count != 0 || m_length % count != 0 || pos > m_length) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  GetValue(gLocalByteOrder);
  if (pos == m_length) {
    uint64_t grown = static_cast<uint64_t>(m_length) + count;
    if (grown > 0xFFFFFFFEull) return SetStatus(DCM_ERR_INVALID_VALUE);
    uint8_t* p = static_cast<uint8_t*>(std::realloc(m_value, static_cast<size_t>(grown) + 1));
    if (!p) return SetStatus(DCM_ERR_OUT_OF_MEMORY);
    m_value = p;
    m_value[grown] = 0;
    m_length = static_cast<uint32_t>(grown);
  }
  std::memcpy(m_value + pos, bytes, count);
  return SetStatus(DCM_NORMAL);
}

uint8_t* DcmElement::GetValue(int32_t byteOrder) {
  if (!m_value || m_length == 0) return nullptr;
  if (byteOrder != m_byteOrder && byteOrder != EBO_unknown) {
    SwapIfNecessary(byteOrder, m_byteOrder, m_value, m_length, SwapWidth());
    m_byteOrder = byteOrder;
  }
  return m_value;
}

const DcmStatus& DcmElement::Read(DcmIOBuffer& stream, int32_t xfer, int32_t, uint32_t) {
  if (m_transferState == ERW_notInitialized || stream.GetStatus() != DCM_NORMAL)
    return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_ready) return *m_status;
  if (m_readLength == 0 && m_transferState == ERW_init) {
    FreeValue();
    m_length = 0;
    m_transferState = ERW_ready;
    return SetStatus(DCM_NORMAL);
  }
  if (stream.IsEnd()) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  DcmTransferSyntax ts(xfer);
  if (m_transferState == ERW_init) {
    // The announced length must be in the stream before anything is allocated.
    uint64_t avail = 0;
    if (!stream.GetAvailable(avail) || avail < m_readLength || m_readLength == DCM_UNDEFINED_LENGTH)
      return SetStatus(DCM_ERR_ILLEGAL_CALL);
    FreeValue();
    m_length = 0;
    if (CreateValueField(m_readLength).IsError()) return *m_status;
    m_byteOrder = ts.GetByteOrder();
    m_transferred = 0;
    m_transferState = ERW_inWork;
  }
  if (m_transferState == ERW_inWork) {
    // Exactly the announced bytes are taken; an odd value keeps its zero pad
    // in memory only, so the next header is read where it starts.
    uint64_t rest = m_readLength - m_transferred;
    uint64_t got = stream.Read(m_value + m_transferred, rest);
    m_transferred += got;
    if (m_transferred < m_readLength) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
    m_transferState = ERW_ready;
  }
  return SetStatus(DCM_NORMAL);
}

const DcmStatus& DcmElement::WriteTag(DcmIOBuffer& stream, int32_t xfer, uint32_t& written) {
  return WriteHeader(stream, xfer, m_length, written);
}

const DcmStatus& DcmElement::Write(DcmIOBuffer& stream, int32_t xfer, int32_t) {
  if (m_transferState == ERW_notInitialized || stream.GetStatus() != DCM_NORMAL)
    return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_ready) return SetStatus(DCM_NORMAL);
  DcmTransferSyntax ts(xfer);
  if (ts.GetByteOrder() == EBO_unknown) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  GetValue(ts.GetByteOrder());
  if (m_transferState == ERW_init) {
    uint64_t room = 0;
    stream.GetAvailable(room);
    if (room <= ts.GetHeaderLength(GetVRCode())) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
    uint32_t written = 0;
    if (WriteTag(stream, xfer, written).IsError()) return *m_status;
    m_transferState = ERW_inWork;
    m_transferred = 0;
  }
  uint64_t total = m_value ? m_length : 0;
  if (m_transferred < total) {
    uint64_t room = 0;
    stream.GetAvailable(room);
    uint64_t n = std::min(room, total - m_transferred);
    if (n) {
      uint64_t put = stream.Write(m_value + m_transferred, n);
      m_transferred += put;
      if (stream.GetStatus().IsError()) return SetStatus(stream.GetStatus());
    }
    if (m_transferred < total) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
  }
  m_transferState = ERW_ready;
  return SetStatus(DCM_NORMAL);
}
