#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"

#include <cctype>
#include <new>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmFile.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPixelCoder.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmSocket.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmThread.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyMediaVisitor.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

void MyDcmPALFactory::Install() {
  static MyDcmPALFactory* factory = new MyDcmPALFactory();
  IDcmPALFactory::m_spPALFactory = factory;
}

IDcmFile* MyDcmPALFactory::CreateFile() { return new (std::nothrow) MyDcmFile(); }
IDcmMemoryHandle* MyDcmPALFactory::CreateMemoryHandle() { return new (std::nothrow) MyDcmMemoryHandle(); }
IDcmCriticalSection* MyDcmPALFactory::CreateCriticalSection() { return new (std::nothrow) MyDcmCriticalSection(); }
IDcmPixelCoder* MyDcmPALFactory::CreatePixelCoder() { return new (std::nothrow) MyDcmPixelCoder(); }
IDcmSocket* MyDcmPALFactory::CreateSocket() { return new (std::nothrow) MyDcmSocket(); }
IDcmThread* MyDcmPALFactory::CreateThread() { return new (std::nothrow) MyDcmThread(); }
IDcmPALToolkit* MyDcmPALFactory::CreateToolkit() { return new (std::nothrow) MyDcmToolkit(); }
IDcmEvent* MyDcmPALFactory::CreateEvent() { return new (std::nothrow) MyEvent(); }
IDcmMediaVisitor* MyDcmPALFactory::CreateMediaVisitor(const char* mediaPath) {
  if (!mediaPath || !std::isalpha(static_cast<unsigned char>(mediaPath[0])) || mediaPath[1] != ':') return nullptr;
  switch (HDrvSymbol::Instance().GetDriveKind(mediaPath[0])) {
    case DRIVE_RECORDER:
      return new (std::nothrow) MyCompactDiscVisitor(mediaPath);
    case DRIVE_FLOPPY:
    case DRIVE_HARD_DISK:
    case DRIVE_USB:
    case DRIVE_FLASH:
      return new (std::nothrow) MyMagneticDiskVisitor(mediaPath);
    default:
      return nullptr;
  }
}
IDcmTest* MyDcmPALFactory::CreateTest() { return new (std::nothrow) MyDcmTest(); }
IDcmPALErr* MyDcmPALFactory::GetErrorObject() { return &MyDcmPALErr::Instance(); }
