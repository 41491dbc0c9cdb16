// A section of a cine file, as the cine device reads it back: the first 96
// bytes are the section's header, the rest the file. Seeds: imaging_sim
// --write-seeds fuzz/corpus.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {
class BytesFile : public HFileInterface {
 public:
  BytesFile(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}
  bool Open(const char*, uint32_t) override { return true; }
  bool Close() override { return true; }
  int64_t GetSize() override { return static_cast<int64_t>(m_bytes.size()); }
  const char* GetOpenPath() override { return "fuzz"; }
  int32_t Read(void* buffer, int32_t length) override {
    if (length < 0) return -1;
    int64_t n = std::min<int64_t>(length, static_cast<int64_t>(m_bytes.size()) - m_pos);
    if (n < 0) n = 0;
    std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<size_t>(n));
    m_pos += n;
    return static_cast<int32_t>(n);
  }
  int64_t Seek(int64_t offset, int32_t origin) override {
    if (origin != 0 || offset < 0) return -1;
    m_pos = offset;
    return offset;
  }

 private:
  std::vector<uint8_t> m_bytes;
  int64_t m_pos = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < CINE_HEADER_BYTES) return 0;
  HRealCineFile file("C:\\fuzz.bin", data, std::make_unique<BytesFile>(data + CINE_HEADER_BYTES, size - CINE_HEADER_BYTES));
  const int32_t frameSize = std::clamp(file.Header().frameSize, 0, 1 << 16);
  std::vector<uint8_t> frame(static_cast<size_t>(frameSize));
  for (int32_t i = file.GetFirstIndex(); i <= file.GetLastIndex() && i < 4096; ++i) file.Read(frame.data(), frameSize, i);
  return 0;
}
