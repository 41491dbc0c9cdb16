#pragma once
// The simulated hardware IO's parameter-information text: one snapshot of
// the front-end parameter record that engineering tools read. Lines that
// would overflow the buffer are dropped; later lines are still tried.
// Beside it, the last one-dimensional scan frame the scan sequence handed
// over, as the probe would play it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class HMemSimIO {
 public:
  static constexpr size_t kParaInfoCapacity = 64 * 1024;
  static constexpr size_t kValueLineMax = 199;    // with its line end
  static constexpr size_t kSectionLineMax = 127;  // with its line end

  static HMemSimIO& GetInstance();

  void ClearParaInfo() { m_paraInfo.clear(); }
  // ";" title "\r\n".
  void WriteParaSection(const char* title);
  // Key in 30 columns, the value with six decimals in 10, ";" comment "\n".
  void WriteParaValue(const char* key, double value, const char* comment);
  const std::string& ParaInfo() const { return m_paraInfo; }

  static constexpr size_t kScanFrameCapacity = 0x10000;  // bytes
  // Replaces the stored frame; a frame larger than the store is dropped
  // whole and leaves it empty, never a cut-off frame.
  void Store1DScanFrame(const uint32_t* words, size_t count);
  const std::vector<uint32_t>& ScanFrame1D() const { return m_scanFrame1D; }

 private:
  HMemSimIO() = default;
  // A line over its limit keeps its end so that the next line still starts
  // on a line of its own.
  void Append(std::string line, size_t limit, const char* end);

  std::string m_paraInfo;
  std::vector<uint32_t> m_scanFrame1D;
};
