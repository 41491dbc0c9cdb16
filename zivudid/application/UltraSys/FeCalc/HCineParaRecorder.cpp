/*
 * Packs fixed-layout parameter records and hands them to the image-file parameter store under a
 * group and slot. BuildBC draws on the caller's answer callback, on HFeParamFacade and on the
 * probe's half span, and writes each value at a fixed byte offset. RecordBC and RecordVolume pack
 * into a local buffer, while the M, PW and CW recorders pass the caller's bytes on. Each of these
 * ends in Store, which checks the slot.
 */
#include "zivudid/application/UltraSys/FeCalc/HCineParaRecorder.h"

#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr int32_t kGroupBc = 0, kGroupM = 2, kGroupPw = 3, kGroupCw = 4, kGroupVolume = 6;
constexpr uint16_t kValue = 9, kShown = 79;

// Keeps the low 32 bits of the value, so a wider answer loses its upper half; -1 is stored as four
// FF bytes.
void PutI32(uint8_t* p, int64_t v) { PutLE32(p, static_cast<uint32_t>(static_cast<int32_t>(v))); }

// Going through the bit pattern and PutLE32 fixes the byte order whatever the host uses.
void PutF32(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutLE32(p, bits);
}

// A packed line range: first in the low 16 bits, last in the high 16, both
// in sixteenths of a line.
float RangeFirst(intptr_t packed) { return static_cast<float>(static_cast<uint32_t>(packed) & 0xFFFF) / 16.0f; }
float RangeSecond(intptr_t packed) { return static_cast<float>(static_cast<uint32_t>(packed) >> 16) / 16.0f; }

// True means only that the slot was in range and SetBlock was called.
bool Store(int32_t group, const void* data, size_t size, int32_t slot) {
  if (slot < 0 || slot >= kCineRecordSlots) return false;
  HImgFilePara::GetInstance().SetBlock(data, static_cast<int32_t>(size), slot, group);
  return true;
}

}  // namespace

HCineParaRecorder& HCineParaRecorder::GetInstance() {
  static HCineParaRecorder recorder;
  return recorder;
}

void HCineParaRecorder::BuildBC(const HBcParaAnswer& answer, uint8_t out[kBcRecordBytes]) {
  // The clearing is needed: flag writes one byte of a four-byte field, and some offsets are never
  // written at all.
  std::memset(out, 0, kBcRecordBytes);
  auto put = [&](size_t at, int32_t object, int32_t mail, uint16_t param) { PutI32(out + at, answer(object, mail, param)); };
  auto flag = [&](size_t at, int32_t object, int32_t mail, uint16_t param) {
    out[at] = answer(object, mail, param) != 0 ? 1 : 0;
  };
  // Splits one answer into two four-byte fields: 0x00020005 stores 5 at the offset and 2 four
  // bytes further on, without the division by 16 that lines applies.
  auto halves = [&](size_t at, int32_t object, int32_t mail, uint16_t param) {
    const uint32_t v = static_cast<uint32_t>(answer(object, mail, param));
    PutI32(out + at, v & 0xFFFF);
    PutI32(out + at + 4, v >> 16);
  };
  // Stores whole lines with the fraction dropped: 0x00870018 holds 24 and 135 sixteenths, that is
  // 1.5 and 8.4375, and is stored as 1 and 8.
  auto lines = [&](size_t at, int32_t object, int32_t mail) {
    const intptr_t v = answer(object, mail, kValue);
    PutI32(out + at, static_cast<int32_t>(std::trunc(RangeFirst(v))));
    PutI32(out + at + 4, static_cast<int32_t>(std::trunc(RangeSecond(v))));
  };
  PutI32(out + 0, kBcRecordVersion);
  // Only the low 16 bits count and they are sign-extended, so an answer of 0xFFFF is stored as -1.
  PutI32(out + 4, static_cast<int16_t>(answer(3662, 24434, kShown)));
  put(8, 3565, 24343, kValue);
  flag(12, 3668, 24487, kValue);
  lines(16, 3610, 24367);
  halves(24, 3657, 24431, kValue);
  using F = HFeParamFacade;
  auto linePair = [&](size_t at, void (*range)(int32_t&, int32_t&)) {
    int32_t first = 0, last = 0;
    range(first, last);
    PutI32(out + at, first);
    PutI32(out + at + 4, last);
  };
  linePair(32, &F::GetBRecvLineRange);
  put(40, 3594, 24368, kValue);
  PutI32(out + 44, F::GetBPointsPerLine());
  lines(48, 3611, 24375);
  halves(56, 3645, 24410, kValue);
  linePair(64, &F::GetCRecvLineRange);
  put(72, 3595, 24373, kValue);
  PutI32(out + 76, F::GetCSampPointNum());
  // Offsets 80 to 103 and 128 carry records and tables that the parameter
  // objects here do not hand out: they stay 0.
  put(104, 3604, 24413, kValue);
  put(108, 3581, 24356, kValue);
  PutF32(out + 112, F::GetApexOffset());
  PutF32(out + 116, F::GetApexBase());
  PutF32(out + 120, F::GetDisplayScale());
  flag(124, 3667, 24452, kValue);
  put(132, 3633, 24406, kValue);
  PutF32(out + 136, static_cast<float>(answer(3633, 24406, kShown)));
  flag(140, 3634, 24429, kValue);
  put(144, 3637, 24396, kShown);
  put(148, 3636, 24395, kValue);
  put(168, 3569, 24348, kShown);
  put(172, 3566, 24344, kValue);
  put(176, 3580, 24350, kValue);
  put(188, 3585, 24417, kValue);
  put(192, 3568, 24347, kValue);
  flag(200, 3579, 24355, kValue);
  PutF32(out + 204, F::GetBLineSpacing());
  PutI32(out + 208, F::GetBLineCount());
  const float halfSpan = PodGetHalfSpan();
  PutF32(out + 212, halfSpan);
  // The scan zoom's line and point ranges (offsets 216 to 231) come from
  // queries of its own that are not built: they stay 0.
  put(232, 3691, 24473, kShown);
  flag(236, 3697, 24476, kValue);
  put(240, 3708, 24551, kShown);
  put(244, 3709, 24481, kValue);
  put(248, 3715, 24492, kValue);
  // Object and mail numbers advance together, from 3721 with 24513 at offset 252 to 3725 with
  // 24517 at offset 268.
  for (int32_t i = 0; i < 5; ++i) put(252 + 4 * static_cast<size_t>(i), 3721 + i, 24513 + i, kValue);
  flag(272, 3731, 24531, kValue);
  put(276, 3590, 24378, kShown);
  put(280, 3596, 24374, kValue);
  put(284, 3599, 24383, kShown);
  // The colour frequency index counts from the colour entries of the list.
  const int32_t frequency = static_cast<int32_t>(answer(3626, 24401, kValue));
  // An answer of 5 becomes 3, while 0 and 1 stay as they are. The adjusted index is both stored
  // and used for the frequency lookup below, so the two fields agree.
  const int32_t colourFrequency = frequency >= 2 ? frequency - 2 : frequency;
  PutI32(out + 288, colourFrequency);
  const auto colourFocus = static_cast<int32_t>(answer(3593, 24377, kValue));
  PutF32(out + 292, F::GetZivudidFreqHz(colourFrequency, colourFocus, 0));
  const auto wallFilter = static_cast<int32_t>(answer(3627, 24384, kValue));
  PutI32(out + 296, wallFilter);
  PutF32(out + 300, F::GetCThreshold(static_cast<int32_t>(answer(3668, 24487, kValue)), wallFilter));
  put(304, 3643, 24416, kValue);
  put(308, 3625, 24400, kValue);
  PutI32(out + 312, F::GetCPrfHz());
  PutI32(out + 316, 1);
  put(320, 3591, 24379, kValue);
  put(324, 3593, 24377, kValue);
  put(332, 3639, 24408, kValue);
  put(336, 3641, 24414, kValue);
  put(340, 3642, 24415, kValue);
  put(344, 3640, 24409, kValue);
  put(348, 3600, 24385, kValue);
  put(352, 3655, 24427, kValue);
  flag(356, 3606, 24389, kValue);
  PutF32(out + 360, F::GetCLineDistance());
  PutI32(out + 364, F::GetCLineDensity());
  PutF32(out + 368, halfSpan);
  put(372, 3686, 24467, kValue);
  put(376, 3716, 24493, kValue);
}

bool HCineParaRecorder::RecordBC(const HBcParaAnswer& answer, int32_t slot) {
  uint8_t record[kBcRecordBytes];
  BuildBC(answer, record);
  // The slot is checked only here, after the build, so the callback is queried even when the slot
  // is then refused.
  return Store(kGroupBc, record, sizeof record, slot);
}

// The array bound in the parameter is not enforced by the language: the caller must supply the
// full kMRecordBytes. The same holds for the PW and CW records.
bool HCineParaRecorder::RecordM(const uint8_t record[kMRecordBytes], int32_t slot) {
  return Store(kGroupM, record, kMRecordBytes, slot);
}

bool HCineParaRecorder::RecordPW(const uint8_t record[kPwRecordBytes], int32_t slot) {
  return Store(kGroupPw, record, kPwRecordBytes, slot);
}

bool HCineParaRecorder::RecordCW(const uint8_t record[kCwRecordBytes], int32_t slot) {
  return Store(kGroupCw, record, kCwRecordBytes, slot);
}

bool HCineParaRecorder::RecordVolume(const float values[15], int32_t slot) {
  uint8_t record[kVolumeRecordBytes] = {};
  PutI32(record, kVolumeRecordVersion);
  for (int32_t i = 0; i < 15; ++i) {
    uint8_t* at = record + 4 + 4 * i;
    // Indices count from 0 here. Indices 7 to 12 and 14 keep their fractions, the others are cut
    // towards zero, so 2.9 is stored as 2. The last value starts at byte 60 and fills the record
    // exactly.
    const bool real = (i >= 7 && i <= 12) || i == 14;
    if (real)
      PutF32(at, values[i]);
    else
      PutI32(at, static_cast<int32_t>(values[i]));
  }
  return Store(kGroupVolume, record, sizeof record, slot);
}
