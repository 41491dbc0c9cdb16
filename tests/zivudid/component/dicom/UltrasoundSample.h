#pragma once
// An ultrasound multi-frame image data set as the application builds them,
// with every attribute the image's modules require, for the tests and the
// benchmark.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"

namespace dicomtest {

inline std::string NewUID() {
  char uid[65];
  return DcmUID::GenerateUID(uid);
}

// frames == 0 leaves the pixel data out (the caller adds it or streams frames).
inline DcmDataset* MakeUltrasoundImage(uint16_t rows, uint16_t columns, uint32_t frames, bool withPixels = true,
                                       const std::string& patientId = "PID0001",
                                       const std::string& studyUid = "", const std::string& seriesUid = "") {
  DcmDataset* ds = new DcmDataset();
  bool multi = frames != 1;
  ds->PutString(0x0008, 0x0005, "ISO_IR 100");
  ds->PutString(0x0008, 0x0008, "ORIGINAL\\PRIMARY\\ABDOMINAL\\0001");
  ds->PutString(0x0008, 0x0016, multi ? "1.2.840.10008.5.1.4.1.1.3.1" : "1.2.840.10008.5.1.4.1.1.6.1");
  ds->PutString(0x0008, 0x0018, NewUID().c_str());
  ds->PutString(0x0008, 0x0020, "20240101");
  ds->PutString(0x0008, 0x0023, "20240101");
  ds->PutString(0x0008, 0x0030, "102030");
  ds->PutString(0x0008, 0x0033, "102031");
  ds->PutString(0x0008, 0x0050, "ACC1");
  ds->PutString(0x0008, 0x0060, "US");
  ds->PutString(0x0008, 0x0070, "VARNE");
  ds->PutString(0x0008, 0x0090, "");
  ds->PutString(0x0008, 0x1030, "ABDOMEN");
  ds->PutString(0x0010, 0x0010, "DOE^JANE");
  ds->PutString(0x0010, 0x0020, patientId.c_str());
  ds->PutString(0x0010, 0x0030, "");
  ds->PutString(0x0010, 0x0040, "F");
  ds->PutString(0x0020, 0x000D, studyUid.empty() ? NewUID().c_str() : studyUid.c_str());
  ds->PutString(0x0020, 0x000E, seriesUid.empty() ? NewUID().c_str() : seriesUid.c_str());
  ds->PutString(0x0020, 0x0010, "1");
  ds->PutString(0x0020, 0x0011, "1");
  ds->PutString(0x0020, 0x0013, "1");
  ds->PutString(0x0020, 0x0020, "");
  ds->PutString(0x0020, 0x0060, "");
  ds->PutUint16(0x0028, 0x0002, 3);
  ds->PutString(0x0028, 0x0004, "RGB");
  ds->PutUint16(0x0028, 0x0006, 0);
  if (multi) {
    ds->PutString(0x0018, 0x1063, "33.3");
    ds->PutString(0x0028, 0x0008, std::to_string(frames).c_str());
    DcmAttributeTag* pointer = new DcmAttributeTag(DcmTag(0x0028, 0x0009), 0);
    pointer->PutTagVal(0x0018, 0x1063);
    ds->Insert(pointer, true);
  }
  ds->PutUint16(0x0028, 0x0010, rows);
  ds->PutUint16(0x0028, 0x0011, columns);
  ds->PutUint16(0x0028, 0x0100, 8);
  ds->PutUint16(0x0028, 0x0101, 8);
  ds->PutUint16(0x0028, 0x0102, 7);
  ds->PutUint16(0x0028, 0x0103, 0);
  ds->PutString(0x0028, 0x2110, "00");
  if (withPixels && frames > 0) {
    uint64_t size = static_cast<uint64_t>(rows) * columns * 3 * frames;
    std::vector<uint8_t> pixels(static_cast<size_t>(size));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 31 + i / 4096);
    DcmPixelData* pd = new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0);
    pd->PutUint8Array(pixels.data(), static_cast<uint32_t>(pixels.size()));
    ds->Insert(pd, true);
  }
  return ds;
}

}  // namespace dicomtest
