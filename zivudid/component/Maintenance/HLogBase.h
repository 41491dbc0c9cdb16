#pragma once
// The service logs' file bases: a log of one file per day in its own folder
// under the log root (HLogDirBased), a log that is one file there
// (HLogFileBased), and what both write through (HLogBase). Each keeps its
// file open for its life; a failed open leaves it without one, and every
// later write fails quietly.
#include <cstdint>
#include <string>

#include "zivudid/peripheral/file/HFile.h"

class HLogBase {
 public:
  HLogBase() = default;
  virtual ~HLogBase() = default;
  HLogBase(const HLogBase&) = delete;
  HLogBase& operator=(const HLogBase&) = delete;

  // The text as one line, after the date and time, at the file's position.
  virtual bool WriteLine(const char* text);
  // The text unchanged at the file's position.
  virtual bool Write(const char* text);
  // "2021-03-04" of the present clock.
  static std::string GetDateText();
  // "2021-03-04\t10:20:30\t" of the present clock.
  static std::string GetLinePrefix();
  bool IsOpen() const { return m_file.IsOpen(); }

 protected:
  bool WriteBytes(const std::string& bytes);
  // Opens the path for writing (made when missing) at its end.
  void OpenAtEnd(const std::string& path);

  int64_t m_limit = 0;  // bytes; 0: no limit
  HFile m_file;
};

class HLogDirBased : public HLogBase {
 public:
  // subFolder below the log root, such as "Operation\"; a limit not 0 drops
  // the oldest day files until the folder holds at most that many bytes.
  HLogDirBased(const char* subFolder, int64_t limit);
  const std::string& GetFolder() const { return m_folder; }
  // The size of today's file, -1 when it is not open.
  int64_t GetFileSize();
  // 0: the start of the file, 1: its end.
  bool SeekTo(int32_t where);
  // Deletes the oldest "*.txt" of the folder (by their last write) until the
  // rest fit the limit; false when one cannot be deleted.
  bool LimitFolderSize(const std::string& folder);

 private:
  std::string m_folder;
};

class HLogFileBased : public HLogBase {
 public:
  // name without its ".txt", below the log root.
  HLogFileBased(const char* name, int64_t limit);
  const std::string& GetPath() const { return m_path; }
  // Keeps the whole lines within the last limit bytes. The kept part is
  // written to a temporary file that then replaces the log, so that a power
  // loss leaves the old log or the trimmed one. False when no line end lies
  // in the kept part (the file stays as it was) or the replacement fails.
  bool LimitFileSize(const std::string& path);

 private:
  std::string m_path;
};
