#pragma once
// Where log records go. A strategy keeps no file open between records:
// HLogSingleFile appends to one file and gives its oldest record back,
// HLogMultiFile writes every record into a new time-stamped file and keeps
// at most a cap of files, HLogLimitedNumFile appends to one error-log file a
// day and keeps at most 20 older ones. HLogFile owns one strategy by kind.
//
// File errors are shown in an error box with the file layer's text and
// answered false; nothing is retried.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

class HLogItem;

class HLogStrategy {
 public:
  virtual ~HLogStrategy() = default;
  virtual bool Read(HLogItem& record) = 0;
  virtual bool Write(HLogItem& record) = 0;
  // Tests: the local time the strategy names and ages its files by.
  void SetClock(time_t (*now)()) { m_now = now ? now : &time_now; }

 protected:
  std::tm LocalNow() const;
  // The folder's files: their count, the oldest by day (the first listed
  // among equals) and one dated today. False when it cannot be listed.
  struct FolderFiles {
    int32_t count = 0;
    std::string oldest;
    std::string today;
  };
  bool ListFolder(const std::string& folder, bool stopAtToday, FolderFiles& out) const;
  // A file error shown to the user; false.
  static bool FileFailed(int32_t code);

 private:
  static time_t time_now() { return time(nullptr); }
  time_t (*m_now)() = &time_now;
};

class HLogSingleFile : public HLogStrategy {
 public:
  explicit HLogSingleFile(std::string path);
  // Takes the file's first GetLineCount() lines out of it into the record.
  bool Read(HLogItem& record) override;
  bool Write(HLogItem& record) override;

 private:
  std::string m_path;
};

class HLogMultiFile : public HLogStrategy {
 public:
  // folder ends with its separator; a cap of 0 keeps every file.
  HLogMultiFile(std::string folder, int32_t cap);
  bool Read(HLogItem&) override { return true; }
  bool Write(HLogItem& record) override;

 private:
  std::string m_folder;
  int32_t m_cap;
};

class HLogLimitedNumFile : public HLogStrategy {
 public:
  static constexpr int32_t kKeptDays = 20;
  explicit HLogLimitedNumFile(std::string folder);
  bool Read(HLogItem&) override { return false; }
  bool Write(HLogItem& record) override;

 private:
  std::string m_folder;
};

enum HLogKind : int32_t { LOG_SINGLE_FILE = 0, LOG_MULTI_FILE = 1, LOG_DAILY_FILE = 2 };

class HLogFile {
 public:
  static constexpr int32_t kMultiFileCap = 20;
  // A path (kind 0) or a folder ending with its separator (1, 2); any other
  // kind makes no strategy.
  HLogFile(const std::string& where, int32_t kind);
  bool Write(HLogItem& record) { return m_strategy && m_strategy->Write(record); }
  void Close() { m_strategy.reset(); }
  HLogStrategy* Strategy() const { return m_strategy.get(); }

 private:
  std::unique_ptr<HLogStrategy> m_strategy;
};
