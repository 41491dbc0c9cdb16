// The system journal as the WLAN log watcher reads it: the text file
// parsed line by line, and read forwards from the record after the oldest
// into the watcher's buffer, with the larger read a long record needs.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zivudid/application/periapp/wlan/HEventLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz-wlan-journal-" + std::to_string(getpid()) + ".log";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  HTextEventLog log(path);
  if (!log.Open()) return 0;
  uint32_t first = 0, count = 0;
  if (!log.GetOldestRecordNumber(first) || !log.GetRecordCount(count)) return 0;
  std::vector<HEventLogRecord> records;
  // Bounded by the records present: each read moves past at least one.
  for (uint32_t reads = 0; reads <= count; ++reads) {
    uint32_t needed = 0;
    HEventLogRead result = log.Read(first + 1, 1024, records, needed);
    if (result == HEventLogRead::BufferTooSmall) result = log.Read(first + 1, needed, records, needed);
    if (result != HEventLogRead::Read || records.empty()) break;
    if (records.back().recordNumber == UINT32_MAX) break;
    first = records.back().recordNumber;
  }
  return 0;
}
