#pragma once
// The DICOM library as a fuzz target needs it, once per process: the
// platform's factory, the data dictionary, and asserts that note nothing
// rather than end the run.
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

inline void FuzzDicomReady() {
  static const bool ready = [] {
    MyDcmPALFactory::Install();
    DcmSetAssertHandler([](const char*, const char*, int) {});
    return DcmDict::Instance().Load(true);
  }();
  (void)ready;
}
