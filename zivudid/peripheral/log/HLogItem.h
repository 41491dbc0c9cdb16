#pragma once
// A log record: it writes its text into an open file and takes itself back
// from text. HMonitorItem is the plain one-line record of the board logs.
#include <cstdint>
#include <string>
#include <utility>

class HFile;

class HLogItem {
 public:
  virtual ~HLogItem() = default;
  // The text lines one record takes in its file.
  virtual int32_t GetLineCount() = 0;
  virtual std::string GetText() = 0;
  // Takes a record back from the text of its lines.
  virtual bool Parse(const std::string& text) = 0;
  // The text at the file's position, flushed; true only when both worked.
  bool WriteTo(HFile& file);
};

// The log file front end's name for the same record.
using HLogRecord = HLogItem;

class HMonitorItem : public HLogItem {
 public:
  explicit HMonitorItem(std::string text) : m_text(std::move(text)) {}
  int32_t GetLineCount() override { return 0; }
  std::string GetText() override { return m_text; }
  // Accepts any text and keeps nothing of it.
  bool Parse(const std::string&) override { return true; }

 private:
  std::string m_text;
};
