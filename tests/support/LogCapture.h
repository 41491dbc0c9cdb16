#pragma once
// Keeps the log's lines of one level and above while it lives, in place of
// the installed sink (which it puts back).
#include <mutex>
#include <string>

#include "pal/HLog.h"

class LogCapture {
 public:
  explicit LogCapture(HLogLevel least = HLogLevel::Debug) {
    Least() = least;
    Text().clear();
    m_before = HSetLogSink(&Keep);
  }
  ~LogCapture() { HSetLogSink(m_before); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Take() {
    std::lock_guard<std::mutex> guard(Lock());
    std::string text;
    text.swap(Text());
    return text;
  }

 private:
  static void Keep(HLogLevel level, const char* text) {
    if (level < Least()) return;
    std::lock_guard<std::mutex> guard(Lock());
    Text() += text;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::string& Text() {
    static std::string text;
    return text;
  }
  static HLogLevel& Least() {
    static HLogLevel least = HLogLevel::Debug;
    return least;
  }

  HLogSink m_before;
};
