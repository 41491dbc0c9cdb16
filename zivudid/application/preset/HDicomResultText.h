#pragma once
// The fixed English text of a DICOM library result code; the DICOM
// application translates it before showing it.
#include <cstdint>

// "Unknown error" for a code the table does not hold.
const char* DicomResultText(int32_t code);
