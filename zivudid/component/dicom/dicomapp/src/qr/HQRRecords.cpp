#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"

#include <strings.h>

#include "zivudid/component/patient/HPatientDataUtil.h"

int32_t SexCodeFromDicom(const char* text) {
  if (!text) return QR_SEX_UNKNOWN;
  if (text[0] == 'F') return QR_SEX_FEMALE;
  if (text[0] == 'M') return QR_SEX_MALE;
  return QR_SEX_UNKNOWN;
}

const char* SexCodeToDicom(int32_t code) { return code == QR_SEX_MALE ? "M" : code == QR_SEX_FEMALE ? "F" : ""; }

int32_t SexCodeFromText(const char* text) {
  if (!text) return QR_SEX_UNKNOWN;
  // The display texts are the patient screens' own (SexCodeToText).
  for (int32_t code = QR_SEX_MALE; code <= QR_SEX_FEMALE_NEUTERED; ++code)
    if (strcasecmp(text, SexCodeToText(code)) == 0) return code;
  return QR_SEX_UNKNOWN;
}
