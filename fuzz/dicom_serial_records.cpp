// Reads arbitrary bytes as the framework's serial records, each kind from
// the start of one file: association parameters, a remote configuration
// (with its service and print records), a service record alone, a print
// record alone, a job's status record, a whole job record, a transaction's
// record and the body of a transaction store (its index and records).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzRoot.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmSerialToolkit.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmTransactionManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    MyDcmPALFactory::Install();
    DcmSetAssertHandler([](const char*, const char*, int) {});
    FuzzDriveRoot();
    return true;
  }();
  (void)ready;
  FuzzWriteFile("D/rec.bin", data, size);
  IDcmFile* file = DcmPALFactory()->CreateFile();
  for (int kind = 0; kind < 8; ++kind) {
    void* h = file->Open("D:\\rec.bin", "rb");
    if (!h) break;
    DcmSerialToolkit s(file, h);
    switch (kind) {
      case 0: {
        DcmFrmDataStruct::DcmAssociateParam p;
        DcmSerialToolkit::ReadAssociateParam(s, p);
        break;
      }
      case 1: {
        DcmFrmDataStruct::DcmRemoteConfig c;
        DcmSerialToolkit::ReadRemoteConfig(s, c);
        break;
      }
      case 2: {
        DcmFrmDataStruct::DcmRemoteServiceParam p;
        DcmSerialToolkit::ReadServiceParam(s, p);
        break;
      }
      case 3: {
        DcmFrmDataStruct::DcmPrintServiceParam p;
        DcmSerialToolkit::ReadPrintParam(s, p);
        break;
      }
      case 4: {
        std::unique_ptr<DcmJob> job = DcmJob::Deserialize(s, nullptr);
        break;
      }
      case 6: {
        DcmTransaction transaction(0x10000);
        transaction.Restore(s);
        break;
      }
      case 7: {
        IDcmCriticalSection* lock = DcmPALFactory()->CreateCriticalSection();
        {
          DcmTransactionManager store(DcmFrameworkManager::GetInstance(), lock, nullptr);
          store.RestoreTransactions(file, h);
        }
        DcmPALFactory()->ReleaseCriticalSection(lock);
        break;
      }
      default: {
        DcmMutualParam status;
        uint32_t position = 0;
        status.Deserialize(s, position);
        break;
      }
    }
    file->Close(h);
  }
  DcmPALFactory()->ReleaseFile(file);
  return 0;
}
