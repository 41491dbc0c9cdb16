#pragma once
// The simulated hardware IO's parameter-information text: one snapshot of
// the front-end parameter record that engineering tools read. Lines that
// would overflow the buffer are dropped; later lines are still tried.
// Beside it, the last one-dimensional scan frame the scan sequence handed
// over, as the probe would play it.
#include <cstddef>
#include <cstdint>
#include <map>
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
  // The two listing lines as they are stored, each cut to its limit (a line
  // over its limit keeps its end, so that the next line still starts on a
  // line of its own); the file-backed register space writes the same lines.
  static std::string SectionLine(const char* title);
  static std::string ValueLine(const char* key, double value, const char* comment);

  static constexpr size_t kScanFrameCapacity = 0x10000;  // bytes
  // Replaces the stored frame; a frame larger than the store is dropped
  // whole and leaves it empty, never a cut-off frame.
  void Store1DScanFrame(const uint32_t* words, size_t count);
  const std::vector<uint32_t>& ScanFrame1D() const { return m_scanFrame1D; }

  // The simulated board's register image, by device byte address (a word
  // each 4 bytes): every register write of the engineering console lands
  // here too, and reads fall back to it where no board answers. Words never
  // written read 0. It takes writes only while enabled (from the start).
  // The image covers the board's six windows alone: a word in none of them
  // is not kept, and a read of it leaves the caller's word as it was (0
  // from ReadWord).
  void WriteWord(uint32_t address, uint32_t value);
  uint32_t ReadWord(uint32_t address) const;
  void ReadWords(uint32_t address, uint32_t* out, uint32_t count) const;
  // The first window whose 2 MiB hold the address, and the offset in it.
  static bool LocateAddress(uint32_t address, int32_t* window, uint32_t* offset);
  // The board address of an offset in a window (false past the sixth
  // window or the window's end).
  static bool WindowAddress(int32_t window, uint32_t offset, uint32_t* address);
  // Each word w becomes (data AND mask) OR (w AND NOT mask).
  void WriteWordsMasked(uint32_t address, const uint32_t* data, uint32_t count, uint32_t mask);
  void SetRegisterImageEnabled(bool on) { m_imageEnabled = on; }
  bool IsRegisterImageEnabled() const { return m_imageEnabled; }
  void ClearRegisterImage() { m_image.clear(); }
  // The simulated capture's status word: bit 0 the IQ memory is full, bit 12
  // an RF capture runs. The simulation captures at once.
  uint32_t CaptureStatus() const { return 0x1; }

  // The register image, the parameter text and the scan frames as one
  // stream for checking on a PC, every word little-endian: "2222", the
  // length of what follows it, the count of blocks, per block {id, offset
  // from the start of the data, size}, then the blocks back to back. Ids:
  // 16 the parameter text, 32 + w the 2 MiB window w of the board's
  // address space, 48 the two-dimensional scan frame, 64 the
  // one-dimensional one; an empty block has no entry.
  static constexpr uint32_t kStreamMagic = 0x32323232u;
  static constexpr uint32_t kWindowBytes = 0x200000;
  static constexpr uint32_t kWindowBase[6] = {0x0000000, 0x0200000, 0x2400000, 0x3000000, 0x4000000, 0x5000000};
  std::vector<uint8_t> PackImage() const;

 private:
  HMemSimIO() = default;
  void Append(const std::string& line);

  std::string m_paraInfo;
  std::vector<uint32_t> m_scanFrame1D;
  std::map<uint32_t, uint32_t> m_image;  // word address -> word
  bool m_imageEnabled = true;
};
