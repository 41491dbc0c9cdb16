#pragma once
// The display-side state of one B/colour image that travels with it into
// image-parameter records, image files and cine files, and back onto
// another image: the scan-conversion block (the image's two colour
// decision tables, a few scan-conversion values and its post-processing
// values) and the frame data the engine keeps for the image. Both are
// stored as tagged groups; the decision tables one bit an entry.
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HPostParaSnap.h"

class HElement;
class HFile;

class HPlatDepBCDscParam {
 public:
  static constexpr int32_t kTableABytes = 65536, kTableBBytes = 32768;
  static constexpr int32_t kPackedABytes = kTableABytes / 8, kPackedBBytes = kTableBBytes / 8;
  // The block's size as the records that hold one state it; any other
  // stated size is refused.
  static constexpr int32_t kStatedSize = 98664;

  HPlatDepBCDscParam();
  virtual ~HPlatDepBCDscParam() = default;

  // From the image area: its two decision tables, its scan-conversion
  // facade value and its post-processing values.
  void Capture(int32_t area);
  // Onto the image area, whose scan-conversion tables are then rebuilt.
  void Apply(int32_t area);
  // As group tag under group: elements 1 to 11, then the post-processing
  // values as group 12. False (and nothing added) when any part fails.
  bool Save(HElement* group, int32_t tag) const;
  // True only when every element was there with exactly its length and
  // the post-processing values read whole.
  bool Load(HElement* group, int32_t tag, HFile* file = nullptr);

  // The block as the bytes of kStatedSize that a record holding one keeps:
  // table A, table B, then the values below in their order and the
  // post-processing values (value 1, blocks 2 to 4, value 9), packed,
  // little-endian, zero after the last.
  static constexpr int32_t kValuesAt = kTableABytes + kTableBBytes;
  void ToBytes(uint8_t* bytes) const;
  void FromBytes(const uint8_t* bytes);

  // Bit k of byte j is entry 8j + k being non-zero.
  static void Pack(const uint8_t* entries, int32_t entryCount, uint8_t* bits);
  static void Unpack(const uint8_t* bits, int32_t byteCount, uint8_t* entries);

  std::vector<uint8_t> tableA = std::vector<uint8_t>(kTableABytes, 0);
  std::vector<uint8_t> tableB = std::vector<uint8_t>(kTableBBytes, 0);
  uint8_t flag1 = 0, flag2 = 0;
  float facadeValue = 0.0f;
  int32_t value2 = 0, value3 = 0;
  uint8_t byte3 = 0, byte4 = 0, byte5 = 0;
  float bDisplayValue = 0.0f;
  HPostParaSnapB post;
};

// The engine's frame data of an image, an opaque byte block.
class HPlatDepBCFrameData {
 public:
  // The size the records that hold one state.
  static constexpr int32_t kStatedSize = 12;

  virtual ~HPlatDepBCFrameData() = default;
  // Keeps the buffer when it holds n bytes already.
  void Set(const uint8_t* data, int32_t n);
  const uint8_t* Data() const { return m_size ? m_data.data() : nullptr; }
  int32_t Size() const { return m_size; }
  bool Equals(const HPlatDepBCFrameData& other) const;
  void Release();
  // As group tag under group, the bytes as its element 0.
  bool Save(HElement* group, int32_t tag) const;
  // False (and the block left empty) when the group or its element is
  // missing or cannot be read whole.
  bool Load(HElement* group, int32_t tag, HFile* file = nullptr);

 private:
  std::vector<uint8_t> m_data;
  int32_t m_size = 0;
};
