#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmVR.h"

namespace {

struct XferRow {
  const char* uid;
  int32_t bit;
  int32_t byteOrder;
  int32_t explicitVR;
  int32_t encapsulation;
};

const XferRow kXfers[] = {
    {"1.2.840.10008.1.2", EXS_LittleEndianImplicit, EBO_LittleEndian, 0, EEC_Native},
    {"1.2.840.10008.1.2.1", EXS_LittleEndianExplicit, EBO_LittleEndian, 1, EEC_Native},
    {"1.2.840.10008.1.2.2", EXS_BigEndianExplicit, EBO_BigEndian, 1, EEC_Native},
    {"1.2.840.10008.1.2.4.50", EXS_JPEGBaseline, EBO_LittleEndian, 1, EEC_JPEG},
    {"1.2.840.10008.1.2.4.70", EXS_JPEGLossless, EBO_LittleEndian, 1, EEC_JPEG},
    {"1.2.840.10008.1.2.5", EXS_RLELossless, EBO_LittleEndian, 1, EEC_RLE},
    {"1.2.840.10008.1.2.4.90", EXS_JPEG2000LosslessOnly, EBO_LittleEndian, 1, EEC_JPEG2000LosslessOnly},
    {"1.2.840.10008.1.2.4.91", EXS_JPEG2000, EBO_LittleEndian, 1, EEC_JPEG2000},
    {"1.2.840.10008.1.2.4.57", EXS_JPEGLosslessAnyPredictor, EBO_LittleEndian, 1, EEC_JPEG},
};
constexpr int kXferCount = static_cast<int>(sizeof(kXfers) / sizeof(kXfers[0]));

}  // namespace

void DcmTransferSyntax::CopyRow(int i) {
  if (i < 0) {
    m_uid = "";
    m_bit = EXS_Unknown;
    m_byteOrder = EBO_unknown;
    m_explicitVR = 0;
    m_encapsulation = EEC_Native;
    return;
  }
  m_uid = kXfers[i].uid;
  m_bit = kXfers[i].bit;
  m_byteOrder = kXfers[i].byteOrder;
  m_explicitVR = kXfers[i].explicitVR;
  m_encapsulation = kXfers[i].encapsulation;
}

DcmTransferSyntax::DcmTransferSyntax(const char* uid) {
  int found = -1;
  if (uid && *uid) {
    for (int i = 0; i < kXferCount; ++i)
      if (std::strcmp(kXfers[i].uid, uid) == 0) {
        found = i;
        break;
      }
  }
  CopyRow(found);
}

DcmTransferSyntax::DcmTransferSyntax(int32_t bit) {
  int found = -1;
  for (int i = 0; i < kXferCount; ++i)
    if (kXfers[i].bit == bit) {
      found = i;
      break;
    }
  CopyRow(found);
}

uint32_t DcmTransferSyntax::GetHeaderLength(int32_t vrCode) const {
  if (m_explicitVR && DcmVR(vrCode).UsesExtendedLength()) return 12;
  return 8;
}

int32_t DetectTransferSyntax(DcmIOBuffer& stream) {
  uint8_t b[6] = {0, 0, 0, 0, 0, 0};
  uint64_t got = stream.Read(b, 6);
  if (got) stream.Seek(got, DcmIOBuffer::BACKWARD, true);
  // With fewer than 6 bytes no element header fits; the missing bytes count as
  // zero, which reads as implicit little endian.
  uint16_t leGroup = DcmLoad16(b, EBO_LittleEndian), leElem = DcmLoad16(b + 2, EBO_LittleEndian);
  uint16_t beGroup = DcmLoad16(b, EBO_BigEndian), beElem = DcmLoad16(b + 2, EBO_BigEndian);
  const DcmDict& dict = DcmDict::Instance();
  bool leKnown = dict.Find(leGroup, leElem) != nullptr;
  bool beKnown = dict.Find(beGroup, beElem) != nullptr;
  char vr[2] = {static_cast<char>(b[4]), static_cast<char>(b[5])};
  bool namesVR = got >= 6 && DcmVR::NamesStandardVR(vr);
  if (!leKnown && !beKnown) return namesVR ? EXS_LittleEndianExplicit : EXS_LittleEndianImplicit;
  if (!namesVR) return EXS_LittleEndianImplicit;
  if (!leKnown || (beKnown && leGroup > 255 && beGroup <= 255)) return EXS_BigEndianExplicit;
  return EXS_LittleEndianExplicit;
}
