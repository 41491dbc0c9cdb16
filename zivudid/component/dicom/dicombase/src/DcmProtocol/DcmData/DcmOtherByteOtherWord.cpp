#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"

#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

const DcmStatus& DcmOtherByteOtherWord::Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) {
  if (m_transferState == ERW_init && m_value && (m_length & 1u) && GetVRCode() != EVR_OW) {
    // Values are held with a spare zero byte, so the pad is already there.
    m_value[m_length] = 0;
    ++m_length;
  }
  return DcmElement::Write(stream, xfer, encType);
}

const DcmStatus& DcmOtherByteOtherWord::Verify(bool autocorrect) {
  if (autocorrect && m_value && (m_length & 1u) && GetVRCode() != EVR_OW) {
    m_value[m_length] = 0;
    ++m_length;
  }
  return SetStatus(DCM_NORMAL);
}

bool DcmOtherByteOtherWord::CanWriteXfer(int32_t newXfer, int32_t) {
  if (newXfer == EXS_Unknown) return false;
  if (GetGTag() == 0x7FE0 && GetETag() == 0x0010 && DcmTransferSyntax(newXfer).IsEncapsulated()) return false;
  return true;
}

const DcmStatus& DcmOtherByteOtherWord::PutUint8Array(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return PutValue(nullptr, 0);
  if (!bytes || GetVRCode() == EVR_OW) return SetStatus(DCM_ERR_INVALID_VALUE);
  return PutValue(bytes, count);
}

const DcmStatus& DcmOtherByteOtherWord::PutUint16Array(const uint16_t* words, uint32_t count) {
  if (count == 0) return PutValue(nullptr, 0);
  if (!words || GetVRCode() != EVR_OW || count > 0x7FFFFFF0u) return SetStatus(DCM_ERR_INVALID_VALUE);
  return PutValue(words, count * 2);
}

const DcmStatus& DcmOtherByteOtherWord::GetUint8Array(uint8_t*& bytes) {
  bytes = nullptr;
  if (GetVRCode() == EVR_OW) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  bytes = GetValue(gLocalByteOrder);
  return *m_status;
}

const DcmStatus& DcmOtherByteOtherWord::GetUint16Array(uint16_t*& words) {
  words = nullptr;
  if (GetVRCode() != EVR_OW) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  words = reinterpret_cast<uint16_t*>(GetValue(gLocalByteOrder));
  return *m_status;
}

const DcmStatus& DcmPixelItem::WriteTag(DcmIOBuffer& stream, int32_t xfer, uint32_t& written) {
  return WriteHeader(stream, xfer, m_length, written);
}

const DcmStatus& DcmPixelItem::BuildOffsetTable(const std::list<uint32_t>& offsets) {
  if (offsets.empty()) return SetStatus(DCM_NORMAL);
  std::vector<uint8_t> table;
  try {
    table.resize(offsets.size() * 4);
  } catch (...) {
    return SetStatus(DCM_ERR_OUT_OF_MEMORY);
  }
  uint32_t sum = 0;
  size_t i = 0;
  for (uint32_t size : offsets) {
    DcmStore32(table.data() + i * 4, sum, EBO_LittleEndian);
    sum += size;
    ++i;
  }
  SetVR(EVR_OB);
  PutUint8Array(table.data(), static_cast<uint32_t>(table.size()));
  m_byteOrder = EBO_LittleEndian;
  return *m_status;
}
