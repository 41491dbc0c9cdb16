// The structured report's configuration tables on arbitrary bytes: the
// input, cut at its first three 0xFF bytes, is the identifier table, the
// context groups, the OB template list and the measurement map; the report
// of a small OB exam is then made from them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRoot.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRCreater.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool configured = [] {
    const std::string config = "[CONFIG]\nDICOMCONFIG=C:\\cfg\n";
    FuzzWriteFile("C/Corbanite/app/exe/envconfig.ini", reinterpret_cast<const uint8_t*>(config.data()), config.size());
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    return true;
  }();
  (void)configured;
  const char* names[] = {"C/cfg/SRPropertyTable.txt", "C/cfg/CIDs.txt", "C/cfg/OB_TIDs.txt", "C/cfg/MeasIDMap.txt"};
  size_t start = 0;
  for (size_t part = 0; part < 4; ++part) {
    size_t end = start;
    while (end < size && (part == 3 || data[end] != 0xFF)) ++end;
    FuzzWriteFile(names[part], data + start, end - start);
    start = end < size ? end + 1 : size;
  }
  HDcmSRExamData exam;
  exam.record.series->TAG_ExamType = 0;
  for (int32_t item : {100005, 108947, 8055}) {
    HDcmSRMeasInfo v;
    v.m_nItemId = item;
    v.m_nFetus = item == 108947 ? 1 : -1;
    v.m_nValueCount = 2;
    v.m_strValues = {"2.5", "2", "3", ""};
    v.m_bValueValid = {1, 1, 1, 0};
    v.m_nUnits = {3001, 3001, 3001, 3001};
    v.m_nDerivation = 2;
    exam.measured.push_back(v);
  }
  exam.images.push_back({1, "1.2.3"});
  DcmDataset ds;
  HDcmSRCreater().Create(exam, "5000", &ds);
  return 0;
}
