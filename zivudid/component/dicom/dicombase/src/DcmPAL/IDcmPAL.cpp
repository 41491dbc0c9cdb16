#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

IDcmPALFactory* IDcmPALFactory::m_spPALFactory = nullptr;

IDcmPALFactory* DcmPALFactory() {
  DCM_ASSERT(0 != IDcmPALFactory::m_spPALFactory);
  return IDcmPALFactory::m_spPALFactory;
}
