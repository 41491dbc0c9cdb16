#pragma once
// The base of the package processors: the package header as they read it,
// frame-number decoding and unwrapping, and the package loss detector.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/Image/PreProc/HPreProcessing.h"

constexpr int32_t PACKAGE_HEADER_BYTES = 32;
// The most missing numbers a detector keeps between two reports.
constexpr int32_t LOST_LIST_LIMIT = 256;

// The 32-byte package header (little-endian).
struct HPackageHeader {
  uint32_t number = 0;
  uint8_t mode = 0;
  uint32_t payloadWords = 0;
  uint32_t blockLength = 0;  // 24 bits
  uint8_t frames = 0;
  uint16_t volumeWord = 0;
  uint32_t counter = 0;
  static HPackageHeader Decode(const uint8_t* bytes);
  void Encode(uint8_t* out) const;
  // Payload bytes the header claims.
  int64_t PayloadBytes() const { return static_cast<int64_t>(payloadWords) * 4; }
};

// The 25-bit frame number of a raw counter (its 16-bit halves exchanged).
inline uint32_t DecodeFrameCounter(uint32_t v) { return ((v << 16) & 0x1FFFFFF) | (v >> 16); }

class HPackageLostDetect {
 public:
  explicit HPackageLostDetect(const char* kindName);
  void Reset();
  // The sequence check of a new package number; true when packages went
  // missing before it.
  bool Check(uint32_t number);
  // A package taken apart and thrown away counts as lost.
  void CountBad(uint32_t number);
  // Writes the missing numbers to the debug trace and empties the list.
  void ReportLost();
  const std::vector<uint32_t>& Missing() const { return m_missing; }
  int64_t LostTotal() const { return m_lostTotal; }
  bool Signalled() const { return m_signalled; }

 private:
  void Note(uint32_t number);
  void Signal();
  uint32_t m_last = 0;
  std::vector<uint32_t> m_missing;
  std::string m_kindName;
  int64_t m_lostTotal = 0;
  bool m_signalled = false;
};

class HPackProc {
 public:
  HPackProc(int32_t kindIndex);
  virtual ~HPackProc() = default;
  virtual void Reset();
  HPackageLostDetect& Lost() { return m_lost; }

  // Decodes and unwraps a raw counter; the second form takes a decoded one.
  int32_t UnwrapRaw(uint32_t raw) { return Unwrap(DecodeFrameCounter(raw)); }
  int32_t Unwrap(uint32_t decoded);
  bool CheckSequence(uint32_t number) { return m_lost.Check(number); }

 protected:
  HPackageLostDetect m_lost;
  int32_t m_kindIndex;
  std::string m_path;
  int32_t m_wrap = 0;
  uint32_t m_lastDecoded = 0;
};
