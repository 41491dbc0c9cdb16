#pragma once
// A preset tree on a temporary drive root for the key preset stores, files
// of chosen records, and Python's account of a written file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/peripheral/file/HByteOrder.h"

// The top of the tree, with the factory copies in a folder of their own.
class Root : public HPresetRootServer {
 public:
  Root() : HPresetRootServer(0x100, "D:\\T7\\Preset\\") {}
  void GetFactoryFolder(HChildMessage& record) override {
    char* buffer = reinterpret_cast<char*>(record.data);
    std::snprintf(buffer, kPresetPathBuffer, "%s", "D:\\T7\\Factory\\");
  }
};

// Writes the store's block with chosen records, as an older program or a
// damaged file would hold them.
class RawWriter : public HPlainDataServer {
 public:
  RawWriter(HObject* parent, int32_t serverId, const char* key, const char* folder, const char* file,
            std::vector<uint8_t> records)
      : HPlainDataServer(parent, 0, serverId, key, folder, file), m_records(std::move(records)) {}
  bool WriteOwnRecords(HIOBuffer& s) override {
    return s.Write(m_records.data(), static_cast<int32_t>(m_records.size())) == static_cast<int32_t>(m_records.size());
  }

 private:
  std::vector<uint8_t> m_records;
};

struct Records {
  std::vector<uint8_t> bytes;
  Records& Word(uint32_t v) {
    uint8_t b[4];
    PutLE32(b, v);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  Records& Open(uint32_t tag) { return Word(tag).Word(0xFFFFFFFF); }
  Records& Close(uint32_t tag) { return Word(tag).Word(0); }
  Records& Value(uint32_t tag, uint32_t v) { return Word(tag).Word(4).Word(v); }
};

// The leaf records of a preset file as Python reads them, one line each:
// "<group tags>/<tag> <hex>".
inline std::vector<std::string> PythonRecords(const std::string& host) {
  ProgramResult r = RunProgram({Python3(), HALCYRA_SOURCE_DIR "/tests/tools/psd_records.py", host}, "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < r.out.size()) {
    const size_t end = r.out.find('\n', at);
    lines.push_back(r.out.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}
