// C-FIND answers as a remote archive may send them, read as data sets and
// parsed into the query/retrieve store's level rows and attribute trees.
//
// Input: the level (first byte: 0 study, 1 series, 2 image; bit 2 a second
// save of the same answers), then the bytes of one data set in little
// endian; its single-item sequences nest as deep as the bytes say.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzPeer.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HDataSetParse.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/patient/database/HDBSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomSetUp();
  if (size < 1 || size > (1u << 16)) return 0;
  const uint8_t mode = data[0];
  std::vector<uint8_t> copy(data + 1, data + size);
  DcmMemBuffer in(true, copy.data(), copy.size());
  DcmDataset answer;
  answer.TransferInit();
  if (answer.Read(in, -1).IsError()) return 0;
  HDBSession db(":memory:");
  if (!CreateQRTables(db)) return 0;
  const std::vector<const DcmDataset*> answers = {&answer, &answer};
  for (int round = 0; round < ((mode & 4) ? 2 : 1); ++round) {
    switch (mode & 3) {
      case 0: HStudyDataSetParse(db).Parse(&answers); break;
      case 1: HSeriesDataSetParse(db, "1.2.3").Parse(&answers); break;
      default: HImgDataSetParse(db, "1.2.3.4", "1.2.3").Parse(&answers); break;
    }
  }
  return 0;
}
