#pragma once
// RIFF WAVE files: the writer keeps the header the dump tools expect ("fmt ",
// a "fact" chunk, then "data") and completes the sizes when it is closed; the
// reader finds "fmt " and "data" in any RIFF WAVE file and checks every size
// against the bytes present.
#include <cstdint>
#include <string>
#include <vector>

struct HWaveFormat {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
  std::vector<uint8_t> extra;  // the extra bytes of a format other than PCM
};

// Result codes of the wave file.
namespace HWaveResult {
constexpr int32_t kOk = 0;
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kNotImplemented = static_cast<int32_t>(0x80004001u);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);
constexpr int32_t kNotInitialized = static_cast<int32_t>(0x800401F0u);
}  // namespace HWaveResult

// Bytes of the header the writer puts before the samples.
constexpr int32_t kWaveHeaderBytes = 56;
// A file read whole may not be larger than this.
constexpr int64_t kWaveMaxFileBytes = 256 * 1024 * 1024;

// The whole file the writer makes for these samples.
std::vector<uint8_t> BuildWaveFile(const HWaveFormat& format, const uint8_t* data, uint32_t bytes);
// Finds the format and the sample bytes of a RIFF WAVE image; false (and a
// name of the failing step in failedStep) when it is not one.
bool ParseWaveFile(const uint8_t* bytes, size_t size, HWaveFormat* format, size_t* dataOffset, uint32_t* dataBytes,
                   const char** failedStep);

class CWaveFile {
 public:
  static constexpr int32_t kModeRead = 1;
  static constexpr int32_t kModeWrite = 2;

  CWaveFile() = default;
  ~CWaveFile();
  CWaveFile(const CWaveFile&) = delete;
  CWaveFile& operator=(const CWaveFile&) = delete;

  // Write mode collects the samples and writes the file (in the system's
  // path form, through the file layer) when it is closed; read mode reads
  // the file whole.
  int32_t Open(const char* name, const HWaveFormat* format, int32_t mode);
  int32_t OpenFromMemory(const uint8_t* data, uint32_t size, const HWaveFormat* format, int32_t mode);
  int32_t Read(uint8_t* buffer, uint32_t bytes, uint32_t* bytesRead);
  int32_t Write(uint32_t bytes, const uint8_t* data, uint32_t* bytesWritten);
  int32_t ResetFile();
  int32_t Close();
  uint32_t GetSize() const { return m_dataSize; }
  const HWaveFormat* GetFormat() const { return m_hasFormat ? &m_format : m_memoryFormat; }

 private:
  int32_t Fail(int32_t line, int32_t code, const char* call, bool box = true);

  HWaveFormat m_format;
  bool m_hasFormat = false;
  const HWaveFormat* m_memoryFormat = nullptr;
  std::string m_name;
  int32_t m_mode = 0;
  bool m_open = false;
  // Read: the whole file and the data chunk in it; write: the samples.
  std::vector<uint8_t> m_bytes;
  size_t m_dataOffset = 0;
  uint32_t m_dataSize = 0;
  size_t m_cursor = 0;
  bool m_fromMemory = false;
  const uint8_t* m_memory = nullptr;
  uint32_t m_memorySize = 0;
};
