#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"

namespace {
const char* const kAllTransferSyntaxes[] = {
    "1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.4.50",
    "1.2.840.10008.1.2.5", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.4.90",
};
}

DcmConfigParam::DcmConfigParam() {
  m_appContextNames = {"1.2.840.10008.3.1.1.1"};
  m_abstractSyntaxes = {
      "1.2.840.10008.1.1",           "1.2.840.10008.1.20.1",        "1.2.840.10008.5.1.4.1.1.6.1",
      "1.2.840.10008.5.1.4.1.1.6",   "1.2.840.10008.5.1.4.1.1.7",   "1.2.840.10008.5.1.4.1.1.7.4",
      "1.2.840.10008.5.1.4.1.1.3.1", "1.2.840.10008.5.1.4.1.1.3",   "1.2.840.10008.5.1.4.1.1.88.33",
  };
  m_transferSyntaxes = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"};
}

void DcmConfigParam::UseAllTransferSyntaxes() {
  m_transferSyntaxes.assign(std::begin(kAllTransferSyntaxes), std::end(kAllTransferSyntaxes));
}

const char* DcmStorageConfigParam::TransferSyntaxOfCompression(int32_t code) {
  switch (code) {
    case 0: return "1.2.840.10008.1.2";
    case 1: return "1.2.840.10008.1.2.5";
    case 2: return "1.2.840.10008.1.2.4.90";
    case 3: case 4: case 5: return "1.2.840.10008.1.2.4.91";
    case 6: return "1.2.840.10008.1.2.4.70";
    case 80: case 90: case 100: return "1.2.840.10008.1.2.4.50";
    default: return nullptr;
  }
}

DcmStorageConfigParam::DcmStorageConfigParam(int32_t compression) : m_compression(compression) {
  const char* ts = TransferSyntaxOfCompression(compression);
  if (!ts) ts = "1.2.840.10008.1.2";
  m_defaultTransferSyntax = ts;
  if (compression != 0 && TransferSyntaxOfCompression(compression)) m_transferSyntaxes.push_back(ts);
}
