/*
 * Describes the PW, CW, Doppler display and ECG records as constant tables and adds by hand what a
 * table row cannot express. A row ties a member to a tag and, where it has them, to the parameter
 * id that stores it and the query ids that read it. StoreExtra takes the parameters whose value
 * must be shifted, unpacked or followed by a recalculation. Transmit frequency and wall filter
 * ratio come from two process-wide callbacks, to be installed before values are stored, since
 * installing one later recalculates nothing.
 */
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"

#include <bit>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using S = HImgParaStore;
using Q = HImgParaQueryKind;

#define PW(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HPwImgParaFields, tag, kind, member, __VA_ARGS__)
// Parameter 1977 stands in two rows, so one store concerns both probeId and probeType. txFreq,
// wallFilterRatio and hprfBlock have no parameter id; StoreExtra fills them. Designated
// initialisers must follow the declaration order of HImgParaField, so a new row has to keep the
// order used here.
constexpr HImgParaField kPwImgFields[] = {
    PW(1, Text, probeName),
    PW(2, I16, probeId, .paraId = 1977, .store = S::Plain, .queryId = 24434, .query = Q::Value),
    PW(3, U8, probeType, .paraId = 1977, .store = S::ProbeType, .queryId = 24399, .query = Q::Value),
    PW(8, I32, acousticPower, .paraId = 1955, .store = S::Plain, .queryId = 24413, .query = Q::Value),
    PW(9, I32, steer, .paraId = 1928, .store = S::Plain, .queryId = 24382, .query = Q::Value),
    PW(10, I32, prf, .paraId = 1947, .store = S::Plain, .queryId = 24402, .query = Q::Value),
    PW(11, I32, freqIndex, .paraId = 1948, .store = S::Plain, .queryId = 24403, .query = Q::Value),
    PW(12, F32, txFreq),
    PW(13, Text, freqText),
    PW(14, I32, sweepSpeed, .paraId = 1981, .store = S::Plain, .queryId = 24443, .query = Q::Value),
    PW(16, I32, filter, .paraId = 1985, .store = S::Plain, .queryId = 24447, .query = Q::Value),
    PW(17, F32, wallFilterRatio),
    PW(19, F32, scanLine, .paraId = 1916, .store = S::Sixteenth, .queryId = 24370, .query = Q::Address),
    PW(20, F32, gatePosition, .paraId = 1917, .store = S::FloatAt, .queryId = 24371, .query = Q::Address),
    PW(21, F32, gateSize, .paraId = 1918, .store = S::FloatAt, .queryId = 24372, .query = Q::Address),
    PW(22, U8, hprfSwitch, .paraId = 1960, .store = S::Flag, .queryId = 24420, .query = Q::Flag),
    PW(23, I32, hprfFirst),
    PW(24, Bytes, hprfBlock),
    PW(25, U8, bcSync, .paraId = 2045, .store = S::Flag, .queryId = 24547, .query = Q::Value),
    PW(27, I32, scale, .paraId = 1915, .store = S::Plain, .queryId = 24369, .query = Q::Value),
    PW(28, I32, mode, .paraId = 2018, .store = S::Plain, .queryId = 24501, .query = Q::Value),
    PW(29, I32, resolution, .paraId = 2019, .store = S::Plain, .queryId = 24503, .query = Q::Value),
    PW(30, I32, hrs, .paraId = 2021, .store = S::Plain, .queryId = 24505, .query = Q::Value),
    PW(31, Text, mitiText, .flags = kFieldNoCompare),
    PW(0, I32, mitiValues),
};
#undef PW

#define CW(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HCwImgParaFields, tag, kind, member, __VA_ARGS__)
// Tags count separately for each record: prf is 10 in the PW table and 9 here. sweepSpeed shares
// parameter 1981 with PW, while prf, filter and gatePosition have CW ids of their own (1983, 1986,
// 1984).
constexpr HImgParaField kCwImgFields[] = {
    CW(1, Text, probeName),
    CW(2, I16, probeId, .paraId = 1977, .store = S::Plain, .queryId = 24434, .query = Q::Value),
    CW(3, U8, probeType, .paraId = 1977, .store = S::ProbeType, .queryId = 24399, .query = Q::Value),
    CW(8, I32, acousticPower, .paraId = 1955, .store = S::Plain, .queryId = 24413, .query = Q::Value),
    CW(9, I32, prf, .paraId = 1983, .store = S::Plain, .queryId = 24445, .query = Q::Value),
    CW(10, I32, freqIndex, .paraId = 1978, .store = S::Plain, .queryId = 24437, .query = Q::Value),
    CW(11, F32, txFreq),
    CW(12, Text, freqText),
    CW(13, I32, sweepSpeed, .paraId = 1981, .store = S::Plain, .queryId = 24443, .query = Q::Value),
    CW(15, I32, filter, .paraId = 1986, .store = S::Plain, .queryId = 24448, .query = Q::Value),
    CW(16, F32, wallFilterRatio),
    CW(18, F32, scanLine, .paraId = 1916, .store = S::Sixteenth, .queryId = 24370, .query = Q::Address),
    CW(19, F32, gatePosition, .paraId = 1984, .store = S::FloatAt, .queryId = 24446, .query = Q::Address),
    CW(21, I32, scale, .paraId = 1982, .store = S::Plain, .queryId = 24444, .query = Q::Value),
    CW(22, I32, resolution, .paraId = 2020, .store = S::Plain, .queryId = 24504, .query = Q::Value),
    CW(23, Text, mitiText, .flags = kFieldNoCompare),
    CW(0, I32, mitiValues),
};
#undef CW

#define DD(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HDopDispParaFields, tag, kind, member, __VA_ARGS__)
// Many settings exist twice, plain and with a tdi prefix, each under its own parameter id: 2438
// stores gain, 2439 tdiGain. The gray rows carry no parameter id because StoreExtra fills the four
// members of a set together; the plain ones answer to two query ids, the tdi ones to one. Row 36
// stands before row 35, so go by the tag, not by the position.
constexpr HImgParaField kDopDispFields[] = {
    DD(1, U8, pseudoColorOn, .paraId = 2304, .store = S::Flag, .queryId = 25030, .query = Q::Value),
    DD(2, I32, pseudoColorMap, .paraId = 2269, .store = S::Plain, .queryId = 24994, .query = Q::Value),
    DD(3, I32, traceRange, .paraId = 2277, .store = S::Plain, .queryId = 25002, .query = Q::Value),
    DD(4, U8, traceMax, .paraId = 2274, .store = S::Flag, .queryId = 24999, .query = Q::Value),
    DD(5, U8, traceMean, .paraId = 2275, .store = S::Flag, .queryId = 25000, .query = Q::Value),
    DD(6, U8, traceFlag, .paraId = 2276, .store = S::Flag, .queryId = 25001, .query = Q::Value),
    DD(7, I32, traceThreshold, .paraId = 2427, .store = S::Plain, .queryId = 25189, .query = Q::Value),
    DD(8, I32, traceSmooth, .paraId = 2428, .store = S::Plain, .queryId = 25190, .query = Q::Value),
    DD(9, U8, reverse, .paraId = 2294, .store = S::Flag, .queryId = 25021, .query = Q::Value),
    DD(10, U8, timeMark, .paraId = 2278, .store = S::Flag, .queryId = 25003, .query = Q::Value),
    DD(11, I32, angle, .paraId = 2264, .store = S::Plain, .queryId = 24993, .query = Q::Value),
    DD(12, F32Pair, velocity, .paraId = 2292, .store = S::PairAt, .queryId = 25015, .query = Q::Address),
    DD(13, U8, spectrumAuto, .paraId = 2342, .store = S::Flag, .queryId = 25092, .query = Q::Value),
    DD(14, I32, graySelection, .queryId = 25155, .query = Q::Value, .queryId2 = 25201),
    DD(15, Bytes, grayCurve, .queryId = 25156, .query = Q::Address, .queryId2 = 25202),
    DD(16, I32, graySecond, .queryId = 25158, .query = Q::Value, .queryId2 = 25204),
    DD(17, I32, grayFirst, .queryId = 25157, .query = Q::Value, .queryId2 = 25203),
    DD(18, I32, tdiMode, .paraId = 2397, .store = S::Plain, .queryId = 25160, .query = Q::Value),
    DD(19, U8, tdiFlag, .paraId = 2422, .store = S::Flag, .queryId = 25163, .query = Q::Value),
    DD(20, I32, tdiPseudoColorMap, .paraId = 2423, .store = S::Plain, .queryId = 25162, .query = Q::Value),
    DD(21, U8, tdiReverse, .paraId = 2409, .store = S::Flag, .queryId = 25179, .query = Q::Value),
    DD(22, U8, tdiTraceMax, .paraId = 2410, .store = S::Flag, .queryId = 25180, .query = Q::Value),
    DD(23, U8, tdiTraceFlag, .paraId = 2412, .store = S::Flag, .queryId = 25182, .query = Q::Value),
    DD(24, I32, tdiTraceRange, .paraId = 2411, .store = S::Plain, .queryId = 25181, .query = Q::Value),
    DD(25, I32, tdiTraceThreshold, .paraId = 2425, .store = S::Plain, .queryId = 25217, .query = Q::Value),
    DD(26, I32, tdiTraceSmooth, .paraId = 2426, .store = S::Plain, .queryId = 25211, .query = Q::Value),
    DD(27, I32, tdiGraySelection, .queryId = 25161, .query = Q::Value),
    DD(28, Bytes, tdiGrayCurve, .queryId = 25166, .query = Q::Address),
    DD(29, I32, tdiGraySecond, .queryId = 25164, .query = Q::Value),
    DD(30, I32, tdiGrayFirst, .queryId = 25165, .query = Q::Value),
    DD(31, U8, tdiSpectrumAuto, .paraId = 2429, .store = S::Flag, .queryId = 25191, .query = Q::Value),
    DD(32, I32, baseline, .paraId = 2430, .store = S::Plain, .queryId = 25193, .query = Q::Value),
    DD(33, I32, tdiBaseline, .paraId = 2431, .store = S::Plain, .queryId = 25210, .query = Q::Value),
    DD(34, I32, gain, .paraId = 2438, .store = S::Plain, .queryId = 25206, .query = Q::Value),
    DD(36, I32, compress, .paraId = 2440, .store = S::Plain, .queryId = 25208, .query = Q::Value),
    DD(35, I32, tdiGain, .paraId = 2439, .store = S::Plain, .queryId = 25207, .query = Q::Value),
    DD(37, I32, tdiCompress, .paraId = 2441, .store = S::Plain, .queryId = 25209, .query = Q::Value),
    DD(38, I32, audioVolume, .paraId = 1933, .store = S::Plain, .queryId = 24322, .query = Q::Value),
    DD(39, I32, tdiAudio, .paraId = 2442, .store = S::Plain, .queryId = 25212, .query = Q::Value),
    DD(40, U8, audioSwitch, .paraId = 2452, .store = S::Flag, .queryId = 25236, .query = Q::Flag),
    DD(41, U8, tdiAudioSwitch, .paraId = 2453, .store = S::Flag, .queryId = 25237, .query = Q::Flag),
};
#undef DD

#define EI(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HECGImgParaFields, tag, kind, member, __VA_ARGS__)
// Parameter and query ids do not run in parallel: 1907 is answered by 24365 but 1908 by 24361, so
// a new row's query id cannot be worked out from its neighbours.
constexpr HImgParaField kECGImgFields[] = {
    EI(1, U8, scanSwitch, .paraId = 1980, .store = S::Flag, .queryId = 24441, .query = Q::Value),
    EI(2, I32, sweepSpeed, .paraId = 1981, .store = S::Plain, .queryId = 24443, .query = Q::Value),
    EI(3, I32, value1939, .paraId = 1939, .store = S::Plain, .queryId = 24393, .query = Q::Value),
    EI(4, I32, value1907, .paraId = 1907, .store = S::Plain, .queryId = 24365, .query = Q::Value),
    EI(5, U8, flag1908, .paraId = 1908, .store = S::Flag, .queryId = 24361, .query = Q::Value),
    EI(6, I32, value1909, .paraId = 1909, .store = S::Plain, .queryId = 24362, .query = Q::Value),
    EI(7, I32, value1910, .paraId = 1910, .store = S::Plain, .queryId = 24363, .query = Q::Value),
    EI(8, I32, value2052, .paraId = 2052, .store = S::Plain, .queryId = 24563, .query = Q::Value),
    EI(9, I32, value1911, .paraId = 1911, .store = S::Plain, .queryId = 24364, .query = Q::Value),
    EI(11, U8, flag2032, .paraId = 2032, .store = S::Flag, .queryId = 24526, .query = Q::Value),
};
#undef EI

#define ED(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HECGDispParaFields, tag, kind, member, __VA_ARGS__)
constexpr HImgParaField kECGDispFields[] = {
    ED(1, U8, display, .paraId = 2460, .store = S::Flag, .queryId = 24971, .query = Q::Value),
    ED(2, I32, windowPosition, .paraId = 2242, .store = S::Plain, .queryId = 25214, .query = Q::Value),
    ED(3, U8, physioLamp, .paraId = 2445, .store = S::Flag, .queryId = 25219, .query = Q::Value),
};
#undef ED

// Returns a reference to a function-local static, so the same call serves for reading and for the
// assignment in the setter.
HZivudidTxFreqSource& TxFreqSource() {
  static HZivudidTxFreqSource source = nullptr;
  return source;
}

// The frequency of a new index, as the front end transmits it.
void RecalcTxFreq(int32_t kind, int32_t index, float& txFreq) {
  const float hz = TxFreqSource() ? TxFreqSource()(kind, index) : 0.0f;
  // A missing callback counts as 0 above, and zero, negative or NaN results leave txFreq alone. If
  // it held 5000000 and the callback gives 0 for the new index, it stays 5000000.
  if (hz > 0) txFreq = hz;
}

HZivudidWallFilterSource& WallFilterSource() {
  static HZivudidWallFilterSource source = nullptr;
  return source;
}

}  // namespace

// Passing null takes a callback out again: values already derived stay in their records, and later
// stores leave txFreq or wallFilterRatio as it is.
void SetZivudidTxFreqSource(HZivudidTxFreqSource source) { TxFreqSource() = source; }
void SetZivudidWallFilterSource(HZivudidWallFilterSource source) { WallFilterSource() = source; }

// The tables have internal linkage, so other code reaches them through these functions; their
// static storage outlives every record's use of them.
HImgParaFields HPwImgParaFields::Table() { return kPwImgFields; }
HImgParaFields HCwImgParaFields::Table() { return kCwImgFields; }
HImgParaFields HDopDispParaFields::Table() { return kDopDispFields; }
HImgParaFields HECGImgParaFields::Table() { return kECGImgFields; }
HImgParaFields HECGDispParaFields::Table() { return kECGDispFields; }

namespace {
// A new PRF or filter: the filter's ratio is the front end's for the filter
// stored (kind 4 PW, 5 CW).
template <class Fields>
int StorePrfOrFilter(Fields& fields, int32_t kind, int32_t paraId, intptr_t value) {
  // The store has to come first, because the callback is asked about fields.filter. When filter 3
  // replaces 1 it must see 3, or the ratio would belong to the old filter.
  const bool stored = HImgParaRecord::StoreField(&fields, Fields::Table(), paraId, value);
  // Also asked after a PRF change, when the filter number is the same as before. Unlike the
  // transmit frequency, the result is taken whatever it is, zero included.
  if (WallFilterSource()) fields.wallFilterRatio = WallFilterSource()(kind, fields.filter);
  return stored ? 1 : 0;
}
}  // namespace

// 1948, 1947 and 1985 also have plain rows in the table, so this method has to see them before a
// plain store does; otherwise txFreq or wallFilterRatio would still belong to the old setting.
int HPwImgParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  switch (paraId) {
    // With mode 1, value 5 becomes index 3 and 2 becomes 0, while 0 and 1 stay; with mode 0, 5
    // stays 5. The mode is read at this moment, so store parameter 2018 before 1948: a later mode
    // change does not shift the index again.
    case 1948:
      // In the Zivudid modes that share the colour frequencies the two
      // lowest indexes are the colour ones.
      freqIndex = mode != 0 && value > 1 ? static_cast<int32_t>(value) - 2 : static_cast<int32_t>(value);
      // Asks with the shifted index, not the raw value: 5 in mode 1 means kind 4, index 3.
      RecalcTxFreq(4, freqIndex, txFreq);
      return 1;
    case 1947:
    case 1985:
      return StorePrfOrFilter(*AsFields(), 4, paraId, value);
    case 1961: {
      // The value is an address. Null counts as handled, and the gate stored earlier stays.
      if (!value) return 1;
      const auto& gate = *reinterpret_cast<const HPwHprfGate*>(value);
      hprfFirst = gate.first;
      // Writes each float's bit pattern little-endian, so the block is the same on any host. The
      // four positions fill bytes 0 to 15: position 2 starts at byte 8, and 1.0f becomes 00 00 80
      // 3F.
      for (int i = 0; i < 4; ++i) PutLE32(hprfBlock + 4 * i, std::bit_cast<uint32_t>(gate.positions[i]));
      // Follows the 16 bytes of positions and is copied without conversion, so hprfBlock must hold
      // at least 16 + sizeof gate.extra bytes.
      std::memcpy(hprfBlock + 16, gate.extra, sizeof gate.extra);
      return 1;
    }
    default:
      return HImgParaRecord::StoreMitiOf(*AsFields(), paraId, value);
  }
}

int HPwImgParaRec::QueryExtra(int32_t queryId, intptr_t& out) const {
  return HImgParaRecord::QueryMitiOf(*AsFields(), queryId, out);
}

// Works like the PW version with kind 5 and its own ids, but without the mode shift: value 5 is
// kept as index 5.
int HCwImgParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  switch (paraId) {
    case 1978:
      freqIndex = static_cast<int32_t>(value);
      RecalcTxFreq(5, freqIndex, txFreq);
      return 1;
    case 1983:
    case 1986:
      return StorePrfOrFilter(*AsFields(), 5, paraId, value);
    default:
      return HImgParaRecord::StoreMitiOf(*AsFields(), paraId, value);
  }
}

int HCwImgParaRec::QueryExtra(int32_t queryId, intptr_t& out) const {
  return HImgParaRecord::QueryMitiOf(*AsFields(), queryId, out);
}

int HDopDispParaRec::StoreExtra(int32_t paraId, intptr_t value) {
  switch (paraId) {
    case 2396:
    case 2436:
      // One call replaces selection, curve and both numbers, so they keep belonging to the same
      // map. graySecond goes before grayFirst; swapping the two would compile unnoticed.
      return HImgParaRecord::StoreGrayMap(value, graySelection, grayCurve, graySecond, grayFirst);
    case 2421:
      return HImgParaRecord::StoreGrayMap(value, tdiGraySelection, tdiGrayCurve, tdiGraySecond, tdiGrayFirst);
    default:
      // Tells the caller that the id is not dealt with here, as opposed to 1 for a parameter
      // taken; 2438, for example, needs only its table row.
      return -1;
  }
}

std::span<const int32_t> HPwImgParaRec::ExtraParaIds() const {
  // Static because the span only points at the array and would dangle if this were an ordinary
  // local. 1961 and 1962 have no row in the PW table, so the table alone would not reveal them.
  static constexpr int32_t kIds[] = {1948, 1961, 1962};
  return kIds;
}

std::span<const int32_t> HCwImgParaRec::ExtraParaIds() const {
  // 1978, 1983 and 1986 already stand in the CW table; 1962 does not, and it reaches StoreMitiOf
  // through the default case.
  static constexpr int32_t kIds[] = {1962};
  return kIds;
}

std::span<const int32_t> HDopDispParaRec::ExtraParaIds() const {
  // The gray rows have no parameter id, so these two cannot be found from the table.
  static constexpr int32_t kIds[] = {2396, 2421};
  return kIds;
}
