#pragma once
// Copies the files of a DICOM file-set onto a medium. Disc writing belongs to
// the burn manager, which is not part of the program yet; every medium is
// treated as a disk (a folder reached through the file layer).
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

class MyMagneticDiskVisitor : public IDcmMediaVisitor {
 public:
  explicit MyMagneticDiskVisitor(const char* mediaPath);
  bool IsReady() override { return true; }
  bool Backup(DcmMediaFileEntry* files, IMediaVisitorProgressNotify* notify) override;
  bool QueryValues(int64_t* first, int64_t* second) override;
  int32_t QueryCode() override { return 0; }
  void GetLastError(char* text, int32_t textSize, int32_t* code) override;

  // Makes every folder of the path before its last component.
  static bool MakeDirectoriesOfPath(const char* path);

 private:
  void Record(int32_t code);
  std::string m_lastErrorText;
  int32_t m_lastErrorCode = 0;
};
