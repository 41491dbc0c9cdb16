#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

#include <cstdlib>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

namespace DcmToolkit {

bool MakeFoldersOfPath(const char* path) {
  if (!path) return false;
  IDcmPALFactory* f = DcmPALFactory();
  if (!f) return false;
  IDcmFile* file = f->CreateFile();
  if (!file) return false;
  std::string p(path);
  size_t first = p.find('\\');
  bool ok = true;
  if (first != std::string::npos) {
    for (size_t i = first + 1; i < p.size() && ok; ++i) {
      if (p[i] != '\\') continue;
      if (p[i - 1] == '\\') {
        DCM_ASSERT(p[i - 1] != '\\');
        ok = false;
        break;
      }
      std::string prefix = p.substr(0, i);
      if (!file->IsDirectory(prefix.c_str()) && !file->MakeDirectory(prefix.c_str())) ok = false;
    }
  }
  f->ReleaseFile(file);
  return ok;
}

bool GetFrameCount(const DcmDataset* dataset, int32_t& count) {
  count = 0;
  if (!dataset || !dataset->FindElement(0x7FE0, 0x0010)) {
    DcmLastPALError::Instance().Record(2, "DcmToolkit::GetFrameCount, no pixel data");
    return false;
  }
  std::string frames;
  if (!dataset->FindString(0x0028, 0x0008, frames) || frames.empty()) {
    count = 1;
    return true;
  }
  count = std::atoi(frames.c_str());
  return true;
}

}  // namespace DcmToolkit
