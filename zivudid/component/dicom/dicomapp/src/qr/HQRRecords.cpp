#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"

#include <strings.h>

#include "zivudid/component/patient/HPatientDataUtil.h"

int32_t SexCodeFromText(const char* text) {
  if (!text) return QR_SEX_UNKNOWN;
  // The display texts are the patient screens' own (SexCodeToText).
  for (int32_t code = QR_SEX_MALE; code <= QR_SEX_FEMALE_NEUTERED; ++code)
    if (strcasecmp(text, SexCodeToText(code)) == 0) return code;
  return QR_SEX_UNKNOWN;
}
