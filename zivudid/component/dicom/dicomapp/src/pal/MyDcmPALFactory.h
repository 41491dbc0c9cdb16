#pragma once
// The POSIX implementation of the DICOM library's platform factory. Install()
// puts one process-wide instance in IDcmPALFactory::m_spPALFactory.
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

class MyDcmPALFactory : public IDcmPALFactory {
 public:
  static void Install();

  IDcmFile* CreateFile() override;
  void ReleaseFile(IDcmFile* p) override { delete p; }
  IDcmMemoryHandle* CreateMemoryHandle() override;
  void ReleaseMemoryHandle(IDcmMemoryHandle* p) override { delete p; }
  IDcmCriticalSection* CreateCriticalSection() override;
  void ReleaseCriticalSection(IDcmCriticalSection* p) override { delete p; }
  IDcmPixelCoder* CreatePixelCoder() override;
  void ReleasePixelCoder(IDcmPixelCoder* p) override { delete p; }
  IDcmThread* CreateThread() override;
  void ReleaseThread(IDcmThread* p) override { delete p; }
  IDcmSocket* CreateSocket() override;
  void ReleaseSocket(IDcmSocket* p) override { delete p; }
  IDcmPALToolkit* CreateToolkit() override;
  void ReleaseToolkit(IDcmPALToolkit* p) override { delete p; }
  IDcmEvent* CreateEvent() override;
  void ReleaseEvent(IDcmEvent* p) override { delete p; }
  IDcmMediaVisitor* CreateMediaVisitor(const char* mediaPath) override;
  void ReleaseMediaVisitor(IDcmMediaVisitor* p) override { delete p; }
  IDcmTest* CreateTest() override;
  void ReleaseTest(IDcmTest* p) override { delete p; }
  IDcmPALErr* GetErrorObject() override;
  void ReleaseErrorObject(IDcmPALErr*) override {}
};
