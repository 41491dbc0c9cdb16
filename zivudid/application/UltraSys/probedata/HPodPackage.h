#pragma once
// Probe data packages: a ".pod" file (48-byte header, then a tagged data set
// whose element 7 holds an inner set of "CNT", "FAT" and "DAT": a section
// table and the data area), or, without the file, a folder of loose section
// files. Block sections inside are little-endian and begin with 8F 8F, the
// block id and the data length. The readers only read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HFile.h"

constexpr uint32_t kPodHeaderBytes = 48;
constexpr uint32_t kPodFatEntryBytes = 80;
constexpr uint32_t kPodFatNameBytes = 72;
constexpr uint32_t kPodWindowBytes = 7340032;  // 7 MiB
// The largest block section this system takes (the largest block is 720 KiB).
constexpr uint32_t kPodMaxSectionBytes = 16u << 20;
constexpr uint32_t kPodSectionHeaderBytes = 8;

// The probe data folder: a path prefix that ends with its own separator.
const std::string& GetPodRoot();
void SetPodRoot(const std::string& root);

struct HPODFatEntry {
  char name[kPodFatNameBytes] = {};  // always terminated
  uint32_t length = 0;
  uint32_t start = 0;
};

class HPODReader {
 public:
  virtual ~HPODReader() = default;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, int32_t whence) = 0;
  virtual bool IsPodHeader(const uint8_t* bytes) const { return true; }
  // The bytes the section holds, -1 when the reader cannot tell.
  virtual int64_t GetLength() const { return -1; }
};

// What opening a package file learns: its section table, where its data
// area lies and a window of the data area read at once.
class HPODPackageIndex {
 public:
  std::string packageName;
  std::vector<HPODFatEntry> fat;
  int64_t datOffset = 0;
  uint32_t datLength = 0;
  uint32_t packageValue = 0;
  std::vector<uint8_t> window;
  uint32_t windowStart = 0;
  uint32_t windowLength = 0;

  // The first entry whose name equals the text, ignoring ASCII case.
  const HPODFatEntry* Find(const char* name) const;
  // Builds the index from an open file positioned at 0; false when the
  // package is not one this system reads.
  bool Build(HFile& file, const char* const* names, int32_t count);
};

class HPODPackageReader {
 public:
  explicit HPODPackageReader(const char* packageName);
  ~HPODPackageReader();
  HPODPackageReader(const HPODPackageReader&) = delete;
  HPODPackageReader& operator=(const HPODPackageReader&) = delete;

  // Opens root + name + ".pod"; without that file the reader is in the loose
  // form and true is answered. The names (section names without the package
  // prefix) place the read window.
  bool Open(const char* const* names, int32_t count);
  std::unique_ptr<HPODReader> OpenSection(const char* sectionName);
  // Over the package's data area.
  int32_t Read(void* buffer, int32_t count);
  int64_t Seek(int64_t position, int32_t whence);
  void Close();
  uint32_t GetPackageValue() const;
  bool IsLoose() const { return !m_file; }
  const HPODPackageIndex* Index() const { return m_index; }

 private:
  std::string m_name;
  std::string m_loosePath;
  std::unique_ptr<HFile> m_file;
  uint32_t m_position = 0;
  HPODPackageIndex* m_index = nullptr;
};

// A section inside a package file, held to the section's bytes.
class HPODSectionReader : public HPODReader {
 public:
  HPODSectionReader(HPODPackageReader& package, const HPODFatEntry& entry);
  int32_t Read(void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int32_t whence) override;
  bool IsPodHeader(const uint8_t* bytes) const override;
  int64_t GetLength() const override { return m_length; }

 private:
  HPODPackageReader& m_package;
  uint32_t m_start;
  uint32_t m_length;
  int64_t m_position = 0;
};

// A loose section file.
class HPODFileReader : public HPODReader {
 public:
  explicit HPODFileReader(std::unique_ptr<HFile> file);
  int32_t Read(void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int32_t whence) override;
  bool IsPodHeader(const uint8_t* bytes) const override;
  int64_t GetLength() const override { return m_length; }

 private:
  std::unique_ptr<HFile> m_file;
  int64_t m_length;
};

// A payload in memory, held to the bytes given.
class HPODNetPackageReader : public HPODReader {
 public:
  HPODNetPackageReader(const uint8_t* data, size_t length) : m_data(data), m_left(length), m_length(length) {}
  int32_t Read(void* buffer, int32_t count) override;
  int64_t Seek(int64_t, int32_t) override { return 0; }
  bool IsPodHeader(const uint8_t* bytes) const override;
  int64_t GetLength() const override { return static_cast<int64_t>(m_length); }

 private:
  const uint8_t* m_data;
  size_t m_left;
  size_t m_length;
};

class HPODNetPackageParser {
 public:
  static constexpr size_t kHeaderBytes = 27;
  HPODNetPackageParser(const uint8_t* packet, size_t length);
  bool IsSync() const;
  std::unique_ptr<HPODReader> CreateReader() const;
  const uint8_t* Header() const { return m_header; }

 private:
  uint8_t m_header[kHeaderBytes] = {};
  const uint8_t* m_payload = nullptr;
  size_t m_payloadLength = 0;
};

// A view over the header of a received network package.
class HPODNetPackageHeader {
 public:
  void SetBuffer(const uint8_t* bytes) { m_bytes = bytes; }
  bool HasSync() const;
  uint16_t GetProbeId() const;
  uint8_t GetPacketCount() const { return m_bytes[26]; }
  const uint8_t* GetPayload() const { return m_bytes + 27; }
  uint32_t GetWord4() const;

 private:
  const uint8_t* m_bytes = nullptr;
};

// A view over one block section or network block packet in memory.
class HPodBlockPacket {
 public:
  void SetBuffer(const uint8_t* bytes) { m_bytes = bytes; }
  bool HasMagic() const { return m_bytes[0] == 0x8F && m_bytes[1] == 0x8F; }
  uint16_t GetId() const;
  uint32_t GetLength() const;
  const uint8_t* GetData() const { return m_bytes + 8; }
  uint64_t GetTotalLength() const { return static_cast<uint64_t>(GetLength()) + 12; }
  uint32_t ComputeChecksum() const;
  bool Verify() const;

 private:
  const uint8_t* m_bytes = nullptr;
};

void WriteU16LE(uint8_t* p, uint16_t v);
void WriteU32LE(uint8_t* p, uint32_t v);
void BuildPodBlockHeader(uint8_t* buffer, uint16_t id, uint32_t length);

// Forgets the cached package index (tests, and a store that is torn down).
void ReleasePodIndexCache();
