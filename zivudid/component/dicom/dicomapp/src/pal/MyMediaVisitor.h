#pragma once
// Copies the files of a DICOM file-set onto a medium: a disk (a folder
// reached through the file layer) or an optical disc (through the burn
// manager).
#include <atomic>
#include <cstdint>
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

class MyCompactDiscVisitor : public IDcmMediaVisitor {
 public:
  static constexpr int32_t kNoticeWriteWaitMs = 6000;
  static constexpr int32_t kNoticeReadWaitMs = 90000;
  static constexpr uint32_t kNoticePipeSize = 3000;
  static constexpr uint32_t kNoticeSize = 20;

  explicit MyCompactDiscVisitor(const char* mediaPath);
  bool IsReady() override { return true; }
  bool Backup(DcmMediaFileEntry* files, IMediaVisitorProgressNotify* notify) override;
  bool QueryValues(int64_t*, int64_t*) override { return false; }
  int32_t QueryCode() override { return 0; }
  void GetLastError(char* text, int32_t textSize, int32_t* code) override;

  // The file-system setting of disc writing: 2 keeps the target names, any
  // other value ends each with a full stop. There is no peripheral preset
  // store yet to read it from; the setting starts at 0.
  static int32_t GetDiscFileSystemSetting();
  static void SetDiscFileSystemSetting(int32_t value);

  // How long a notice may wait for room in the pipe, and how long a backup
  // waits for the next notice before it gives the job up (tests shorten them).
  static void SetNoticeWaits(int32_t writeMs, int32_t readMs);

 private:
  void Record(int32_t code);
  std::string m_lastErrorText;
  int32_t m_lastErrorCode = 0;
};
