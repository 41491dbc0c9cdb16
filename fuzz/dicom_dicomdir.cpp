// Reads arbitrary bytes as a DICOMDIR and writes the directory it loaded.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMediaStorageManager.h"
#include "zivudid/peripheral/file/HHostPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set up once per process: a temporary root whose folder D stands for drive D:, so the host path
  // here and the "D:\\" paths below reach the same files.
  static std::string host = [] {
    MyDcmPALFactory::Install();
    DcmDict::Instance().Load(true);
    DcmSetAssertHandler([](const char*, const char*, int) {});
    // mkdtemp replaces the X's in place, so this must be a writable array and not a string
    // literal.
    char folder[] = "/tmp/dicomdir-fuzz-XXXXXX";
    std::string root = mkdtemp(folder);
    std::string drive = root + "/D";
    mkdir(drive.c_str(), 0700);
    mkdir((drive + "/OUT").c_str(), 0700);
    HHostPath::SetRoot(root);
    return drive;
  }();
  {
    // Truncation drops the tail of a longer earlier input, and the enclosing block closes the
    // stream so that all bytes are on disk before the manager reads them.
    std::ofstream out(host + "/DICOMDIR", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  DcmMediaStorageManager manager;
  // Only a directory that loaded normally is listed and written, and it goes to OUT, apart from
  // the input file.
  if (manager.ReadDicomDir("D:\\DICOMDIR") == DCM_NORMAL) {
    manager.GetReferencedFiles();
    manager.WriteDicomDir("D:\\OUT");
  }
  return 0;
}
