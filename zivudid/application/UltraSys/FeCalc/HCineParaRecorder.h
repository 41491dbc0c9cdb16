#pragma once
// The acquisition parameters a saved cine carries beside each mode's data:
// at the start of a cine save the records of every memory that holds data
// go to the image-file parameter store by record group and slot, and the
// saver writes each beside the cine data of its group and slot. The B/C
// record and the volume record are built here; the M, PW and CW records are
// the memories' own, passed on unchanged.
#include <cstddef>
#include <cstdint>
#include <functional>

constexpr size_t kBcRecordBytes = 380;
constexpr size_t kMRecordBytes = 308;
constexpr size_t kPwRecordBytes = 196;
constexpr size_t kCwRecordBytes = 144;
constexpr size_t kVolumeRecordBytes = 64;
constexpr int32_t kBcRecordVersion = 20100817;
constexpr int32_t kVolumeRecordVersion = 20100324;
constexpr int32_t kCineRecordSlots = 4;

// What the B/C record is made of: the answer of a parameter object to a
// query mail with its parameter (9 the value, 79 the shown value).
using HBcParaAnswer = std::function<intptr_t(int32_t object, int32_t mail, uint16_t param)>;

class HCineParaRecorder {
 public:
  static HCineParaRecorder& GetInstance();

  // The 380 bytes of the B/C record: the answers, the front end's own
  // values and the probe's half span, little-endian, reserved bytes 0.
  static void BuildBC(const HBcParaAnswer& answer, uint8_t out[kBcRecordBytes]);

  // Store into group 0, 2, 3, 4 or 6 at slot 0..3; another slot is refused.
  bool RecordBC(const HBcParaAnswer& answer, int32_t slot);
  bool RecordM(const uint8_t record[kMRecordBytes], int32_t slot);
  bool RecordPW(const uint8_t record[kPwRecordBytes], int32_t slot);
  bool RecordCW(const uint8_t record[kCwRecordBytes], int32_t slot);
  // Render values 1..7 and 14 are integers, 8..13 and 15 reals.
  bool RecordVolume(const float values[15], int32_t slot);
  void RecordAux(const void*, int32_t) {}

 private:
  HCineParaRecorder() = default;
};
