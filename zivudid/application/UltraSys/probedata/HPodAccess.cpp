/*
 * Gives the imaging code typed reads of probe parameter blocks, so that byte offsets stay in one
 * place. Most getters read the current probe's set; those that take a probe id treat 0 as the
 * current probe and otherwise go to the store's record or load the block from the probe's package.
 * Table getters return pointers into the live block, or shared zeros when the row does not fit.
 * Further down, angles, depth ranges, frequency lists and record lookups are worked out from the
 * same bytes.
 */
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {

// Reads that find no block, or a row that is not all there, see these.
const HPod& EmptyPod() {
  // A single static block, so references to it stay good after the call returns.
  static const HPod empty("", 0, false);
  return empty;
}

// The longest row PodRow can answer with zeros; a longer one that does not fit gives null.
constexpr uint64_t kZeroBytes = 65536;
const uint8_t* Zeros() {
  static const uint8_t zeros[kZeroBytes] = {};
  return zeros;
}

// Both arms are const HPod references, so the result is the set's own block and not a copy.
// Without a current set it is the empty block.
#define CUR(member) \
  (GetCurProbePodSet() ? static_cast<const HPod&>(GetCurProbePodSet()->member) : EmptyPod())

// An id of 0 counts as current even when there is no set, so callers still have to test the set.
// Only the low 16 bits of another id are compared.
bool IsCurrent(int32_t probeId) {
  return probeId == 0 || (GetCurProbePodSet() && static_cast<uint16_t>(probeId) == PodGetCurProbeId());
}

// A basic block of the probe: the current set's, or the store's record.
template <typename M>
const HPod& Basic(int32_t probeId, M HProbeBasicInfo::*member) {
  // The stored record is used as it is here; unlike LoadTemporary, nothing is loaded.
  if (IsCurrent(probeId)) return GetCurProbePodSet() ? GetCurProbePodSet()->m_basic.*member : EmptyPod();
  HProbeBasicInfo* record = FindProbeBasicInfo(probeId);
  return record ? record->*member : EmptyPod();
}

// A block of another probe, loaded from its package for this one read.
template <typename B>
B LoadTemporary(int32_t probeId, int32_t pattern = 0, int32_t modeIndex = 0) {
  // The block starts zero-filled and the load's results are not looked at, so a load that brings
  // nothing leaves zeros to be read. Nothing is cached: reading ten values of another probe
  // through this means ten loads.
  B block;
  HPodFileSys::Results results;
  HPodFileSys::GetInstance()->LoadProbeBlocks(results, probeId, {&block}, pattern, modeIndex);
  return block;
}

template <typename T, typename B, typename M>
T ReadRuleT(int32_t probeId, M HProbePodSet::*member, uint64_t offset) {
  // The current probe is answered from memory; any other id costs a package load for a single
  // value. B names the block type to load and must match the type of the member passed.
  if (IsCurrent(probeId)) {
    HProbePodSet* set = GetCurProbePodSet();
    return set ? PodField<T>(set->*member, offset) : T{};
  }
  B block = LoadTemporary<B>(probeId);
  return PodField<T>(block, offset);
}

}  // namespace

// The returned pointer aims into the block's buffer, so it must not be kept across a change of the
// probe set. The bytes may lie at an odd offset; copy them out rather than casting to a wider
// type.
const uint8_t* PodRow(const HPod& block, uint64_t offset, uint64_t bytes) {
  if (offset + bytes <= block.GetSize()) return block.Data() + offset;
  return bytes <= kZeroBytes ? Zeros() : nullptr;
}

HProbeBasicInfo* FindProbeBasicInfo(int32_t probeId) {
  // Null here means that there is no current set; for other ids the store decides.
  if (probeId == 0) return GetCurProbePodSet() ? &GetCurProbePodSet()->m_basic : nullptr;
  return HPodFileSys::GetInstance()->FindProbe(static_cast<uint16_t>(probeId));
}

// The id is the 16-bit word at byte 32 of the GenInfo block. IsCurrent compares against it.
uint16_t PodGetCurProbeId() { return PodField<uint16_t>(CUR(m_basic.m_GenInfo), 32); }

// ----------------------------------------------------------- basic blocks

uint16_t PodGetElementCount(int32_t probeId) {
  return PodField<uint16_t>(Basic(probeId, &HProbeBasicInfo::m_GenInfo), 34);
}
float PodGetSpan(int32_t probeId) { return PodField<float>(Basic(probeId, &HProbeBasicInfo::m_GenInfo), 16); }
// The stored word is in thousandths of a millimetre: 300 gives 0.3.
float PodGetPitchMm(int32_t probeId) {
  return static_cast<float>(PodField<uint16_t>(Basic(probeId, &HProbeBasicInfo::m_GenInfo), 36)) / 1000.0f;
}
// The radius is kept in hundredths of a millimetre, a different scale from the pitch: 6000 gives
// 60.0. PodGetElementAngle has to balance the two.
float PodGetRadiusMm(int32_t probeId) {
  return static_cast<float>(PodField<uint16_t>(Basic(probeId, &HProbeBasicInfo::m_GenInfo), 38)) / 100.0f;
}
float PodGetDepthStep(int32_t probeId) {
  if (probeId == 0) return PodField<float>(CUR(m_basic.m_GenInfo), 28);
  HProbeBasicInfo* record = FindProbeBasicInfo(probeId);
  // The store's record supplies the id alone; the step itself is read from a freshly loaded
  // GenInfo block, not from that record.
  const int32_t id = record ? PodField<uint16_t>(record->m_GenInfo, 32) : probeId;
  HGenInfo block = LoadTemporary<HGenInfo>(id);
  return PodField<float>(block, 28);
}
float PodGetGenInfoValue59(int32_t probeId) {
  return PodField<float>(Basic(probeId, &HProbeBasicInfo::m_GenInfo), 59);
}
uint8_t PodGetGenInfoByte46(int32_t probeId) {
  return PodField<uint8_t>(Basic(probeId, &HProbeBasicInfo::m_GenInfo), 46);
}
uint8_t PodGetProbeFlags(int32_t probeId) {
  return PodField<uint8_t>(Basic(probeId, &HProbeBasicInfo::m_GenInfo), 40);
}
uint8_t PodGetPlaneAngle(int32_t probeId) {
  return PodField<uint8_t>(Basic(probeId, &HProbeBasicInfo::m_GenInfo), 41);
}
uint8_t PodGetGenInfoByte42() { return PodField<uint8_t>(CUR(m_basic.m_GenInfo), 42); }
float PodGetGenInfoRatio44() { return static_cast<float>(PodField<uint8_t>(CUR(m_basic.m_GenInfo), 44)) / 100.0f; }
// Byte 43 packs two values: 0x61 gives type 1 from the low half and 6 from the high half. The high
// half also picks the clock in PodGetProbeClock.
uint8_t PodGetProbeType() { return PodField<uint8_t>(CUR(m_basic.m_GenInfo), 43) & 0x0F; }
uint8_t PodGetProbeTypeHigh() { return PodField<uint8_t>(CUR(m_basic.m_GenInfo), 43) >> 4; }
// Loads the block even for the probe in use, and passes an id of 0 on unchanged instead of taking
// it as the current probe.
uint8_t PodGetProbeTypeOf(int32_t probeId) {
  HGenInfo block = LoadTemporary<HGenInfo>(probeId);
  return PodField<uint8_t>(block, 43) & 0x0F;
}
int32_t PodGetKnownProbeType(int32_t probeId) {
  // An id of 0 is resolved first, so the current probe too must be found in the store; otherwise
  // the answer is -1. That keeps an unknown probe apart from type 0.
  const int32_t id = probeId == 0 ? PodGetCurProbeId() : probeId;
  if (id == 0 || !FindProbeBasicInfo(id)) return -1;
  return PodField<uint8_t>(Basic(id, &HProbeBasicInfo::m_GenInfo), 43) & 0x0F;
}
uint8_t PodGetProbeTypeHighOf(int32_t probeId) {
  HGenInfo block = LoadTemporary<HGenInfo>(probeId);
  return PodField<uint8_t>(block, 43) >> 4;
}
std::string PodGetProbeName(int32_t probeId) {
  if (probeId == 0) return PodGetCurProbeName();
  HGenInfo block = LoadTemporary<HGenInfo>(probeId);
  return ReadTextField(block, 0, 12, false);
}
std::string PodGetCurProbeName() { return ReadTextField(CUR(m_basic.m_GenInfo), 0, 12, false); }
std::string PodGetModelName(int32_t probeId) {
  if (probeId == 0) return PodGetCurModelName();
  HGenInfo block = LoadTemporary<HGenInfo>(probeId);
  return ReadTextField(block, 47, 16, false);
}
std::string PodGetCurModelName() { return ReadTextField(CUR(m_basic.m_GenInfo), 47, 16, false); }

// Returns the raw byte, so an entry of 35 reads as 35.0 here and as 3.5 in PodGetFreqList.
float PodGetFreqCode(int32_t k) {
  return k < 0 ? 0.0f : static_cast<float>(PodField<uint8_t>(CUR(m_basic.m_FreqInfo), 10ull * k));
}

const char* PodGetFreqName(int32_t k, int32_t probeId) {
  if (probeId == 0 || !GetCurProbePodSet()) {
    if (!GetCurProbePodSet()) return "";
    return GetCurProbePodSet()->m_basic.m_FreqInfo.GetName(k);
  }
  // Another probe's name stays readable until the next such read.
  static std::unique_ptr<HFreqInfo> other;
  // GetName answers with a pointer into the block's own text buffer, so a local block would leave
  // that pointer dangling on return.
  other = std::make_unique<HFreqInfo>();
  HPodFileSys::Results results;
  HPodFileSys::GetInstance()->LoadProbeBlocks(results, probeId, {other.get()}, 0, 0);
  return other->GetName(k);
}

uint16_t PodGetTsi(int32_t i, int32_t probeId) {
  return i < 0 ? 0 : PodField<uint16_t>(Basic(probeId, &HProbeBasicInfo::m_Tsi), 2ull * i);
}

float PodGetDeflectAngle(int32_t i, int32_t j, int32_t probeId) {
  if (i < 0 || j < 0) return 0.0f;
  // Three rows of three floats: i = 1, j = 2 gives 4 * 5 = 20. Keep j within 0..2, as j = 3
  // already addresses the next row.
  const uint64_t offset = 4ull * (3ull * i + j);
  if (IsCurrent(probeId)) return PodField<float>(CUR(m_basic.m_DeflectAngle), offset);
  HDeflectAngle block = LoadTemporary<HDeflectAngle>(probeId);
  return PodField<float>(block, offset);
}

// ---------------------------------------------------------------- libraries

#define ROW(member, offset, bytes) PodRow(CUR(member), (offset), (bytes))
// Widens the index before it is multiplied, so large products do not overflow 32 bits.
#define IDX(i) static_cast<uint64_t>(std::max<int32_t>(0, (i)))
// Getters test this first, because IDX turns a negative index into 0 and would otherwise answer
// with row 0. Upper limits are checked against the whole block alone: an index past its own
// dimension can land in a neighbouring row.
#define BAD(i) ((i) < 0)

const uint8_t* PodGetApoCurve(int32_t i) { return BAD(i) ? Zeros() : ROW(m_library.m_ApoCurveLib, 512 * IDX(i), 512); }
// Twelve groups of five 1024-byte tables fill the 61440-byte block.
const uint8_t* PodGetCmmParaLibTable(int32_t i, int32_t j) {
  return BAD(i) || BAD(j) ? Zeros() : ROW(m_library.m_CMMParaLib, 5120 * IDX(i) + 1024 * IDX(j), 1024);
}

// ----------------------------------------------------------- front end

uint16_t PodGetScanRangeW0(int32_t probeId) { return ReadRuleT<uint16_t, HScanRngCtrl>(probeId, &HProbePodSet::m_ScanRngCtrl, 0); }
uint16_t PodGetScanRangeW2() { return PodField<uint16_t>(CUR(m_ScanRngCtrl), 2); }
uint16_t PodGetScanRangeW4(int32_t probeId) { return ReadRuleT<uint16_t, HScanRngCtrl>(probeId, &HProbePodSet::m_ScanRngCtrl, 4); }
uint16_t PodGetScanRangeW6(int32_t probeId) { return ReadRuleT<uint16_t, HScanRngCtrl>(probeId, &HProbePodSet::m_ScanRngCtrl, 6); }
uint16_t PodGetScanRangeW8(int32_t probeId) { return ReadRuleT<uint16_t, HScanRngCtrl>(probeId, &HProbePodSet::m_ScanRngCtrl, 8); }
float PodGetBScanCtrlF0() { return PodField<float>(CUR(m_BScanCtrl), 0); }
// These floats start at the odd byte 7; eight of them fit before the table at byte 39 begins.
float PodGetBScanCtrlF7(int32_t i) { return BAD(i) ? 0.0f : PodField<float>(CUR(m_BScanCtrl), 7 + 4 * IDX(i)); }
float PodGetBScanCtrlF39(int32_t i) { return BAD(i) ? 0.0f : PodField<float>(CUR(m_BScanCtrl), 39 + 4 * IDX(i)); }
uint8_t PodGetBScanCtrlByte(int32_t pos) { return BAD(pos) ? 0 : PodField<uint8_t>(CUR(m_BScanCtrl), IDX(pos)); }
uint8_t PodGetBScanCtrl16Byte(int32_t pos) { return BAD(pos) ? 0 : PodField<uint8_t>(CUR(m_BScanCtrl_16), IDX(pos)); }
// Byte 6 is packed: 0x2C gives 6 from bits 1 to 4 here, and 1 from bit 5 in the next getter.
uint8_t PodGetBScanCtrlB6Bits14() { return (PodGetBScanCtrlByte(6) >> 1) & 0x0F; }
uint8_t PodGetBScanCtrlB6Bit5() { return (PodGetBScanCtrlByte(6) >> 5) & 1; }
uint8_t PodGetBScanCtrlB5Bit7() { return (PodGetBScanCtrlByte(5) >> 7) & 1; }
uint8_t PodGetCScanCtrlByte(int32_t pos) { return BAD(pos) ? 0 : PodField<uint8_t>(CUR(m_CScanCtrl), IDX(pos)); }
float PodGetCScanCtrlF30() { return PodField<float>(CUR(m_CScanCtrl), 30); }
float PodGetCPrfLimit() { return PodField<float>(CUR(m_CScanCtrl), 8); }
// Another probe gets the fixed value 10.0; its package is not loaded.
float PodGetCScanCtrlF34(int32_t probeId) {
  return IsCurrent(probeId) ? PodField<float>(CUR(m_CScanCtrl), 34) : 10.0f;
}
// The 6912-byte block is laid out as 8 groups of 6 entries in five tables: 64-byte waves A at 0
// and B at 3072, 4-byte half pulses A at 6144 and B at 6336, and voltages at 6528. The last
// voltage word (i = 7, j = 5, k = 3) ends exactly at 6912.
const uint8_t* PodGetBTxWaveA(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitPulsePara_B, 384 * IDX(i) + 64 * IDX(j), 64); }
const uint8_t* PodGetBTxWaveB(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitPulsePara_B, 3072 + 384 * IDX(i) + 64 * IDX(j), 64); }
const uint8_t* PodGetBHalfPulseA(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitPulsePara_B, 6144 + 24 * IDX(i) + 4 * IDX(j), 4); }
const uint8_t* PodGetBHalfPulseB(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitPulsePara_B, 6336 + 24 * IDX(i) + 4 * IDX(j), 4); }
const uint8_t* PodGetBTxVoltage(int32_t i, int32_t j, int32_t k) {
  return BAD(i) || BAD(j) || BAD(k) ? Zeros() : ROW(m_EmitPulsePara_B, 6528 + 48 * IDX(i) + 8 * IDX(j) + 2 * IDX(k), 2);
}
// The colour and Doppler counterpart has 5 groups of 8: waves at 0 and 640, half-pulse bytes at
// 1280 and 1320, and 60-byte voltage rows from 1360, ending at 1660.
const uint8_t* PodGetCDTxWaveA(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitPulsePara_CD, 128 * IDX(i) + 16 * IDX(j), 16); }
const uint8_t* PodGetCDTxWaveB(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitPulsePara_CD, 640 + 128 * IDX(i) + 16 * IDX(j), 16); }
const uint8_t* PodGetCDHalfPulseA(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitPulsePara_CD, 1280 + 8 * IDX(i) + IDX(j), 1); }
const uint8_t* PodGetCDHalfPulseB(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitPulsePara_CD, 1320 + 8 * IDX(i) + IDX(j), 1); }
const uint8_t* PodGetCDTxVoltage(int32_t i, int32_t k) { return BAD(i) || BAD(k) ? Zeros() : ROW(m_EmitPulsePara_CD, 1360 + 60 * IDX(i) + 2 * IDX(k), 2); }
// Reads the first word of the 8-byte group that PodGetBEmitFocusZones returns whole.
int16_t PodGetBEmitFocus(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? 0 : PodField<int16_t>(CUR(m_EmitFocusPara_B), 48 * IDX(i) + 8 * IDX(j)); }
uint16_t PodGetBEmitAper(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? 0 : PodField<uint16_t>(CUR(m_EmitFocusPara_B), 2304 + 48 * IDX(i) + 8 * IDX(j)); }
const uint8_t* PodGetBEmitFocusZones(int32_t i, int32_t j) {
  return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitFocusPara_B, 48 * IDX(i) + 8 * IDX(j), 8);
}
const uint8_t* PodGetBEmitAperZones(int32_t i, int32_t j) {
  return BAD(i) || BAD(j) ? Zeros() : ROW(m_EmitFocusPara_B, 2304 + 48 * IDX(i) + 8 * IDX(j), 8);
}
float PodGetBEmitDeltaFocus(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? 0.0f : PodField<float>(CUR(m_EmitFocusPara_B), 3072 + 96 * IDX(i) + 16 * IDX(j)); }
// Five rows per table share this 660-byte block: focus words at 0, transmit frequencies as floats
// at 160, aperture words at 480 and one float per row at 640. Adding a row to one would run into
// the next.
uint16_t PodGetCDEmitFocus(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? 0 : PodField<uint16_t>(CUR(m_EmitFocusPara_CD), 32 * IDX(i) + 2 * IDX(j)); }
uint16_t PodGetCDEmitAper(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? 0 : PodField<uint16_t>(CUR(m_EmitFocusPara_CD), 480 + 32 * IDX(i) + 2 * IDX(j)); }
float PodGetPwTxFreq(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? 0.0f : PodField<float>(CUR(m_EmitFocusPara_CD), 160 + 64 * IDX(i) + 4 * IDX(j)); }
float PodGetCDEmitFocusF640(int32_t i) { return BAD(i) ? 0.0f : PodField<float>(CUR(m_EmitFocusPara_CD), 640 + 4 * IDX(i)); }
// Eight groups of six 4096-byte curves take 196608 bytes; the two 768-byte record tables read by
// the next two getters follow directly.
const uint8_t* PodGetBAtgcCurve(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_ATGC_B, 24576 * IDX(i) + 4096 * IDX(j), 4096); }
const uint8_t* PodGetBAtgcRecA(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_ATGC_B, 196608 + 96 * IDX(i) + 16 * IDX(j), 16); }
const uint8_t* PodGetBAtgcRecB(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_ATGC_B, 197376 + 96 * IDX(i) + 16 * IDX(j), 16); }
const uint8_t* PodGetBGrayComp(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_GrayComp_B, 24576 * IDX(i) + 4096 * IDX(j), 4096); }
// Five groups of sixteen curves end at 81920, where two lists of five floats begin.
const uint8_t* PodGetCDAtgcCurve(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_ATGC_CD, 16384 * IDX(i) + 1024 * IDX(j), 1024); }
float PodGetCDAtgcValueA(int32_t i) { return BAD(i) ? 0.0f : PodField<float>(CUR(m_ATGC_CD), 81920 + 4 * IDX(i)); }
float PodGetCDAtgcValueB(int32_t i) { return BAD(i) ? 0.0f : PodField<float>(CUR(m_ATGC_CD), 81940 + 4 * IDX(i)); }
const uint8_t* PodGetCDGrayComp(int32_t i) { return BAD(i) ? Zeros() : ROW(m_GrayComp_CD, 1024 * IDX(i), 1024); }
uint8_t PodGetTxChipCtrl() { return PodField<uint8_t>(CUR(m_TxChipCtrl), 0); }
uint8_t PodGetRevChipCtrlByte(int32_t n) { return BAD(n) ? 0 : PodField<uint8_t>(CUR(m_RevChipCtrl), IDX(n)); }
const uint8_t* PodGetBInterpCoef(int32_t i, int32_t j, int32_t k) {
  // The second index is the outer one here: j steps by 24576 and i by 4096. For i = 1, j = 2, k =
  // 3 the row starts at 4096 + 49152 + 3072 = 56320. Swapping the first two arguments reads
  // another valid row without any sign of it.
  return BAD(i) || BAD(j) || BAD(k) ? Zeros() : ROW(m_InterpCoef_B, 4096 * IDX(i) + 24576 * IDX(j) + 1024 * IDX(k), 1024);
}
const uint8_t* PodGetCDInterpCoef(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_InterpCoef_CD, 8192 * IDX(i) + 1024 * IDX(j), 1024); }
const uint8_t* PodGetApodizeCurve(int32_t i) { return BAD(i) ? Zeros() : ROW(m_ApodizePara, 512 * IDX(i), 512); }
// Eleven 512-byte curves come first, which puts these trailing bytes at 5632.
uint8_t PodGetApodizeByte(int32_t pos) { return BAD(pos) ? 0 : PodField<uint8_t>(CUR(m_ApodizePara), 5632 + IDX(pos)); }
// Six 32-bit entries fill bytes 0 to 23; the single bytes of PodGetBlindAreaByte start right
// after, at 24.
uint32_t PodGetBlindAreaEntry(int32_t i, int32_t probeId) {
  return BAD(i) ? 0 : ReadRuleT<uint32_t, HBlindArea>(probeId, &HProbePodSet::m_BlindArea, 4 * IDX(i));
}
uint8_t PodGetBlindAreaByte(int32_t pos, int32_t probeId) {
  return BAD(pos) ? 0 : ReadRuleT<uint8_t, HBlindArea>(probeId, &HProbePodSet::m_BlindArea, 24 + IDX(pos));
}
uint8_t PodGetBFTrunctbit() { return PodField<uint8_t>(CUR(m_BFTrunctbit), 0); }
const uint8_t* PodGetBCosTable(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_CosTablePara_B, 12288 * IDX(i) + 2048 * IDX(j), 2048); }
const uint8_t* PodGetCDCosTable(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_CosTablePara_CD, 4096 * IDX(i) + 512 * IDX(j), 1024); }
const uint8_t* PodGetBDSFilter(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_DSFilterPara_B, 24576 * IDX(i) + 4096 * IDX(j), 4096); }
// Thirty groups of filters end at 737280. The entries after them are 4 bytes apart although just
// two bytes are read, and the thirtieth ends where the cut-bits byte sits, at 737400.
uint16_t PodGetBDSFilterWord(int32_t i) { return BAD(i) ? 0 : PodField<uint16_t>(CUR(m_DSFilterPara_B), 737280 + 4 * IDX(i)); }
uint8_t PodGetBCutbits() { return PodField<uint8_t>(CUR(m_DSFilterPara_B), 737400); }
float PodGetCDSFilterCoef(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? 0.0f : PodField<float>(CUR(m_DSFilterPara_C), 32 * IDX(i) + 4 * IDX(j)); }
uint8_t PodGetCDSFilterByte(int32_t pos) { return BAD(pos) ? 0 : PodField<uint8_t>(CUR(m_DSFilterPara_C), 68 + IDX(pos)); }
uint8_t PodGetCDSFilterByte67() { return PodField<uint8_t>(CUR(m_DSFilterPara_C), 67); }
uint8_t PodGetCCutbits() { return PodField<uint8_t>(CUR(m_DSFilterPara_C), 71); }
float PodGetDDSFilterCoef(int32_t i) { return BAD(i) ? 0.0f : PodField<float>(CUR(m_DSFilterPara_D), 4 * IDX(i)); }
uint8_t PodGetDDSFilterByte(int32_t pos) { return BAD(pos) ? 0 : PodField<uint8_t>(CUR(m_DSFilterPara_D), 18 + IDX(pos)); }
uint8_t PodGetPwCutbits() { return PodField<uint8_t>(CUR(m_DSFilterPara_D), 22); }
// The three floats of PodGetDDSFilterCoef take bytes 0 to 11, so the words begin at 12 and, after
// three of them, the single bytes at 18.
uint16_t PodGetDDSFilterWord(int32_t i, int32_t probeId) {
  return BAD(i) ? 0 : ReadRuleT<uint16_t, HDSFilterPara_D>(probeId, &HProbePodSet::m_DSFilterPara_D, 12 + 2 * IDX(i));
}
uint8_t PodGetBTrunctbit() { return PodField<uint8_t>(CUR(m_BTrunctbit), 0); }
const uint8_t* PodGetWeightSumTable(int32_t i) { return BAD(i) ? Zeros() : ROW(m_WeightSumPara, 1024 * IDX(i), 1024); }
// The scale float follows six 1024-byte tables.
float PodGetWeightSumScale() { return PodField<float>(CUR(m_WeightSumPara), 6144); }
const uint8_t* PodGetFocusSumTable(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_FocusSumPara, 6144 * IDX(i) + 1024 * IDX(j), 1024); }
float PodGetFocusSumScale() { return PodField<float>(CUR(m_FocusSumPara), 49152); }
const uint8_t* PodGetBGainList(int32_t i) { return BAD(i) ? Zeros() : ROW(m_BGainPara, 2 * IDX(i), 2); }
const uint8_t* PodGetBGainList6(int32_t i) { return BAD(i) ? Zeros() : ROW(m_BGainPara, 12 + 2 * IDX(i), 2); }
float PodGetBAvgCoef(int32_t i) { return BAD(i) ? 0.0f : PodField<float>(CUR(m_B_Avg), 4 * IDX(i)); }
uint8_t PodGetBAvgByte(int32_t pos) { return BAD(pos) ? 0 : PodField<uint8_t>(CUR(m_B_Avg), 32 + IDX(pos)); }
const uint8_t* PodGetDrCurve(int32_t i, int32_t j, int32_t k) {
  // Two groups of six sets of fifteen 512-byte curves: i = 1, j = 5, k = 14 starts at 91648 and
  // ends at 92160, the block's size.
  return BAD(i) || BAD(j) || BAD(k) ? Zeros() : ROW(m_DRPara, 46080 * IDX(i) + 7680 * IDX(j) + 512 * IDX(k), 512);
}
float PodGetMDrGain(int32_t i) { return BAD(i) ? 0.0f : PodField<float>(CUR(m_MDRPara), 4 * IDX(i)); }
// Six gain floats occupy the first 24 bytes, so the curves start behind them.
const uint8_t* PodGetMDrCurve(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_MDRPara, 24 + 7680 * IDX(i) + 512 * IDX(j), 512); }
const uint8_t* PodGetBBackGSup(int32_t j) { return BAD(j) ? Zeros() : ROW(m_BBackGSup, 18 * IDX(j), 18); }
const uint8_t* PodGetIQCompTable(int32_t i, int32_t j) { return BAD(i) || BAD(j) ? Zeros() : ROW(m_IQCompPara, 192 * IDX(i) + 32 * IDX(j), 32); }
const uint8_t* PodGetCmmParaTriple(int32_t i) { return BAD(i) ? Zeros() : ROW(m_CMMPara, 3 * IDX(i), 3); }
uint8_t PodGetCmmParaByte6() { return PodField<uint8_t>(CUR(m_CMMPara), 6); }
const uint8_t* PodGetNdrThre() { return ROW(m_NdrThre, 0, 12); }
const uint8_t* PodGetCPowMapping() { return ROW(m_CPowMappingPara, 0, 2); }
// The block opens with 48 single bytes, read by PodGetKeyholeByte; two 2048-byte tables, a scale
// float at 4144, two groups of thresholds from 4148, a 512-byte table at 4868 and two last bytes
// follow without gaps.
const uint8_t* PodGetKeyholeTable48() { return ROW(m_Keyhole, 48, 2048); }
const uint8_t* PodGetKeyholeTable2096() { return ROW(m_Keyhole, 2096, 2048); }
float PodGetKeyholeScale() { return PodField<float>(CUR(m_Keyhole), 4144); }
int32_t PodGetKeyholeThre(int32_t i, int32_t j, int32_t k) {
  return BAD(i) || BAD(j) || BAD(k) ? 0 : PodField<int32_t>(CUR(m_Keyhole), 4148 + 360 * IDX(i) + 120 * IDX(j) + 4 * IDX(k));
}
const uint8_t* PodGetKeyholeTable4868() { return ROW(m_Keyhole, 4868, 512); }
uint8_t PodGetKeyholeByte5380() { return PodField<uint8_t>(CUR(m_Keyhole), 5380); }
uint8_t PodGetKeyholeByte5381() { return PodField<uint8_t>(CUR(m_Keyhole), 5381); }
// Shares its rows with PodGetPriorityTableB, but answers a row that does not fit with zeros where
// that one gives null.
const uint8_t* PodGetPriorityLut(int32_t i) {
  return BAD(i) ? Zeros() : ROW(m_library.m_PriorityParaLib, 18432 + 32768 * IDX(i), 32768);
}
uint8_t PodGetPriorSmthLut() { return PodField<uint8_t>(CUR(m_PriorSmthLut), 0); }
int32_t PodGetCodingLut(int32_t i, int32_t j) {
  const HPod& block = CUR(m_CodingLut);
  // Negative indexes are legal here: i = -2, j = -1 reads byte 0 and i = 2, j = 0 reads byte 13,
  // the last. The test is therefore on the final position, and -1 marks a position outside the
  // block.
  const int64_t at = 7 + 3 * static_cast<int64_t>(i) + j;
  return at >= 0 && static_cast<uint64_t>(at) < block.GetSize() ? block.Data()[at] : -1;
}
namespace {
// bytes of the block from offset on, none when they do not all lie in it.
const uint8_t* WholeRow(const HPod& block, int64_t offset, uint64_t bytes) {
  return offset >= 0 && static_cast<uint64_t>(offset) + bytes <= block.GetSize() ? block.Data() + offset : nullptr;
}
}  // namespace
const uint8_t* PodGetPriorityPara(int32_t i) {
  // Steps by 1024 bytes while covering 65536, so neighbouring indexes overlap. Indexes 0 to 50 fit
  // in the 116736-byte block.
  return WholeRow(CUR(m_library.m_PriorityParaLib), 1024 * static_cast<int64_t>(i), 65536);
}
const uint8_t* PodGetPriorityTableB(int32_t i) {
  return WholeRow(CUR(m_library.m_PriorityParaLib), 18432 + 32768 * static_cast<int64_t>(i), 32768);
}
float PodGetVtPtp(int32_t i, int32_t j, int32_t k) {
  return BAD(i) || BAD(j) || BAD(k) ? 0.0f : PodField<float>(CUR(m_VTPtp), 2 + 60 * IDX(i) + 12 * IDX(j) + 4 * IDX(k));
}
// Seven 152-byte records, each a double followed by the 144 bytes that PodGetWallFilterCoefs
// returns.
double PodGetWallFilterValue(int32_t i) { return BAD(i) ? 0.0 : PodField<double>(CUR(m_DWFCoef), 152 * IDX(i)); }
const uint8_t* PodGetWallFilterCoefs(int32_t i) { return BAD(i) ? Zeros() : ROW(m_DWFCoef, 152 * IDX(i) + 8, 144); }
// The block may have grown with its data; this still covers no more than its first 4096 bytes.
const uint8_t* PodGetHvSwitch() { return ROW(m_HVSwitch, 0, 4096); }
const uint8_t* PodGetHvSwitch1000() { return ROW(m_HVSwitch1000, 0, 4096); }
float PodGetNullScanCount() { return 1.0f; }

// ----------------------------------------------------- derived quantities

float PodGetProbeClock() { return PodGetProbeTypeHigh() == 6 ? 12500.0f : 25000.0f; }

float PodGetElementAngle() {
  const uint8_t type = PodGetProbeType();
  const HPod& g = CUR(m_basic.m_GenInfo);
  if (type == 1) {
    // Half the pitch over the radius. Pitch is in 1/1000 mm and radius in 1/100 mm, which leaves a
    // factor of 20: 300 and 6000 give 0.0025, so the angle is about 0.005 radians.
    const float q = static_cast<float>(PodField<uint16_t>(g, 36)) /
                    (static_cast<float>(PodField<uint16_t>(g, 38)) * 2.0f * 10.0f);
    return static_cast<float>(2.0 * std::asin(static_cast<double>(q)));
  }
  if (type == 2) {
    const uint16_t n = PodGetElementCount();
    // The span divides over the gaps between elements, one fewer than the elements; counts of 0
    // and 1 have no gap and give 0.
    return n > 1 ? PodGetSpan() / static_cast<float>(n - 1) : 0.0f;
  }
  return 0.0f;
}

// Counts gaps rather than elements, so for type 2 it gives the span back. A count of 0 is caught
// before n - 1 turns negative.
float PodGetTotalAngle() {
  const uint16_t n = PodGetElementCount();
  return n ? PodGetElementAngle() * static_cast<float>(n - 1) : 0.0f;
}

float PodGetHalfSpan() { return PodGetProbeType() == 0 ? PodGetSpan() * 0.5f : 0.0f; }

float PodGetApertureWidth() {
  const HPod& g = CUR(m_basic.m_GenInfo);
  const int32_t n = PodField<uint16_t>(g, 34);
  return static_cast<float>((n - 1) * static_cast<int32_t>(PodField<uint16_t>(g, 36))) / 1000.0f;
}

// Centres a smaller probe within 128 channels: 80 elements start at (128 - 80) / 2 = 24.
int32_t PodGetCentringOffset() {
  const int32_t n = PodGetElementCount();
  return n < 128 ? (128 - n) / 2 : 0;
}

float PodGetLineDensity(int32_t probeId) {
  const float v = PodField<float>(Basic(probeId, &HProbeBasicInfo::m_LineDensity), 0);
  // Rounds a non-negative value to the nearest even number, with odd ones going up: 3 gives 2 *
  // trunc(2.0) = 4 and 2.9 gives 2 * trunc(1.95) = 2.
  return 2.0f * std::trunc(v * 0.5f + 0.5f);
}

void PodGetDepthIndexRange(int32_t& first, int32_t& last, int32_t probeId) {
  HGenInfo temporary;
  const HPod* g = &temporary;
  if (IsCurrent(probeId)) {
    g = &CUR(m_basic.m_GenInfo);
  } else {
    HPodFileSys::Results results;
    HPodFileSys::GetInstance()->LoadProbeBlocks(results, probeId, {&temporary}, 0, 0);
  }
  const float lower = PodField<float>(*g, 20), upper = PodField<float>(*g, 24);
  // Index i stands for a depth of (i + 2) * d. With a step of 1, d is 10; limits of 35 and 250
  // then give first = 2 (depth 40) and last = 23 (depth 250).
  const float d = 10.0f * PodField<float>(*g, 28);
  // These stand when the searches below find nothing.
  first = 0;
  last = 29;
  for (int32_t i = 0; i < 30; ++i)
    if (static_cast<float>(i + 2) * d >= lower) {
      first = i;
      break;
    }
  // Searched from the top, so the first hit is the deepest index within the upper limit.
  for (int32_t n = 29; n >= 1; --n)
    if (upper >= static_cast<float>(n + 2) * d) {
      last = n;
      break;
    }
}

uint8_t PodGetCLineCode(int32_t kind) { return kind == 0 ? 8 : kind == 1 ? 10 : kind == 2 ? 12 : 14; }

float PodGetPgaGainDb() {
  // Code 0 and codes above 3 take the default gain.
  switch (PodGetRevChipCtrlByte(0)) {
    case 1: return 24.0f;
    case 2: return 27.0f;
    case 3: return 30.0f;
    default: return 21.0f;
  }
}

float PodGetLnaGainDb() {
  switch (PodGetRevChipCtrlByte(1)) {
    case 1: return 17.9f;
    case 2: return 21.3f;
    default: return 15.6f;
  }
}

namespace {
// An entry is 10 bytes: the frequency in tenths, then a flag where non-zero means harmonic. A byte
// of 35 gives 3.5.
void FillFreqs(const HPod& info, int32_t firstEntry, int32_t count, float* values, bool* harmonic) {
  for (int32_t e = 0; e < count; ++e) {
    values[e] = static_cast<float>(PodField<uint8_t>(info, 10ull * (firstEntry + e))) / 10.0f;
    harmonic[e] = PodField<uint8_t>(info, 10ull * (firstEntry + e) + 1) != 0;
  }
}
}  // namespace

// The table's entries are split by use: 0 to 5 here, 6 and 7 for PodGetFreqPairC, 8 and 9 for
// PodGetFreqPairD.
void PodGetFreqList(float values[6], bool harmonic[6]) { FillFreqs(CUR(m_basic.m_FreqInfo), 0, 6, values, harmonic); }

bool PodGetFreqListOf(float values[6], bool harmonic[6], int32_t probeId) {
  HProbeBasicInfo* record = FindProbeBasicInfo(probeId);
  // Both arrays are left untouched on failure, so the caller must check the result before reading
  // them.
  if (!record) return false;
  FillFreqs(record->m_FreqInfo, 0, 6, values, harmonic);
  return true;
}

const char* PodGetFreqText(int32_t k) {
  HProbePodSet* set = GetCurProbePodSet();
  if (!set) return "";
  // This is the same buffer GetName writes to, so the text lasts only until the next name or
  // frequency text is asked of this block.
  char* text = set->m_basic.m_FreqInfo.TextBuffer();
  // k counts from entry 6, where the colour pair starts. The longest text, "25.5MHz", fits the
  // 12-byte buffer.
  std::snprintf(text, 12, "%0.1fMHz", static_cast<double>(PodField<uint8_t>(set->m_basic.m_FreqInfo, 10ull * (k + 6))) / 10.0);
  return text;
}

void PodGetFreqPairC(float values[4], bool harmonic[4]) {
  FillFreqs(CUR(m_basic.m_FreqInfo), 6, 2, values, harmonic);
  // Two of the four slots have no entry; clearing them keeps the caller's old values from passing
  // as frequencies.
  values[2] = values[3] = 0.0f;
  harmonic[2] = harmonic[3] = false;
}

void PodGetFreqPairD(float values[4], bool harmonic[4]) {
  FillFreqs(CUR(m_basic.m_FreqInfo), 8, 2, values, harmonic);
  values[2] = values[3] = 0.0f;
  harmonic[2] = harmonic[3] = false;
}

void PodGetCurCDFocusRow(float values[16], int32_t row) {
  // A row is sixteen words in tenths, so 125 gives 12.5. A negative row fills the output with
  // zeros.
  for (int32_t n = 0; n < 16; ++n)
    values[n] = 0.1f * static_cast<float>(BAD(row) ? 0 : PodField<int16_t>(CUR(m_EmitFocusPara_CD), 32 * IDX(row) + 2 * n));
}

void PodFillMiTiRecord(int32_t pos, uint8_t out[30]) {
  const HPod& mi = CUR(m_MIPara);
  const HPod& ti = CUR(m_TIPara);
  // The tables hold seven positions, so pos belongs in 0..6; a negative one reads position 0.
  const uint64_t p = IDX(pos);
  // Stored numbers count from 1 and the record's from 0. A stored 0 wraps to 255.
  auto u8 = [&](const HPod& b, uint64_t x) { return static_cast<uint8_t>(PodField<uint8_t>(b, x + p) - 1); };
  auto f32 = [&](const HPod& b, uint64_t x) { return PodField<float>(b, x + 4 * p); };
  // The floats at 18, 22 and 26 are not aligned in the record, so they are copied bytewise.
  auto put = [&](int32_t at, float v) { std::memcpy(out + at, &v, 4); };
  out[0] = u8(mi, 0);
  out[1] = u8(mi, 7);
  out[2] = u8(mi, 42);
  out[3] = u8(mi, 49);
  put(4, f32(mi, 14));
  put(8, f32(mi, 56));
  out[12] = u8(ti, 0);
  out[13] = u8(ti, 7);
  out[14] = u8(ti, 42);
  out[15] = u8(ti, 49);
  const float t63 = f32(ti, 63);
  // Converting a non-finite or too large float to an integer is undefined, so such values become 0
  // first. The result keeps its low 8 bits: 300.7 gives 300 and then 44.
  out[16] = static_cast<uint8_t>(std::isfinite(t63) && std::fabs(t63) < 2e9f ? static_cast<int32_t>(t63) : 0);
  out[17] = PodField<int32_t>(ti, 119) != 0 ? 1 : 0;
  put(18, t63);
  put(22, f32(ti, 91));
  put(26, f32(ti, 14));
}

bool PodLookupBImgEnhance(int32_t level, int32_t b, bool flag, int32_t c, uint32_t* first, uint8_t* record,
                          uint32_t* size) {
  HProbePodSet* set = GetCurProbePodSet();
  // An unloaded block is full of zeros and would look like a real record, hence the check. On any
  // failure the outputs stay as they were.
  if (!set || !set->m_B_ImgEnhance.IsLoaded()) return false;
  const int32_t l = level >= 6 ? 5 : level;
  // The records are ordered by level, b, flag and c, with 6 * 4 * 2 * 5 = 240 in total. Level 7 is
  // held to 5; with b = 3, flag set and c = 4 the index is (23 * 2 + 1) * 5 + 4 = 239, the last.
  const int64_t index = (static_cast<int64_t>(b + 4 * l) * 2 + (flag ? 1 : 0)) * 5 + c;
  if (index < 0 || static_cast<uint64_t>(index + 1) * 152 > set->m_B_ImgEnhance.GetSize()) return false;
  const uint8_t* r = set->m_B_ImgEnhance.Data() + index * 152;
  // Each output pointer may be null when the caller does not need that part.
  if (first) std::memcpy(first, r, 4);
  if (record) std::memcpy(record, r, 152);
  if (size) *size = 152;
  return true;
}

bool PodLookupCEnhance(int32_t i, int32_t a, bool flag, int32_t c, uint32_t* first, uint8_t* record, uint32_t* size) {
  HProbePodSet* set = GetCurProbePodSet();
  if (!set || !set->m_CEnhance.IsLoaded()) return false;
  // Two values each of i, a and flag over five of c make 40 records of 56 bytes: i = 1, a = 1,
  // flag set and c = 4 gives 39.
  const int64_t index = c + 20 * i + 10 * a + 5 * (flag ? 1 : 0);
  if (index < 0 || static_cast<uint64_t>(index + 1) * 56 > set->m_CEnhance.GetSize()) return false;
  const uint8_t* r = set->m_CEnhance.Data() + index * 56;
  if (first) std::memcpy(first, r, 4);
  if (record) std::memcpy(record, r, 56);
  if (size) *size = 56;
  return true;
}

// Changes the current set's block and returns that same block, so a later call for another
// position moves the selection for every holder of the pointer. With usingDefaults set, selected
// is null and the values are in defaults.
HOneKeyOptimize* PodSelectOneKeyRecord(int32_t pos) {
  HProbePodSet* set = GetCurProbePodSet();
  if (!set) return nullptr;
  HOneKeyOptimize& block = set->m_OneKeyOptimize;
  // The record numbers lie behind the six 344-byte records, from 6 * 344 = 2064 on, one byte per
  // position.
  const int32_t n = block.IsLoaded() && !BAD(pos) ? PodField<uint8_t>(block, 2064 + IDX(pos)) : 0;
  // A record number outside 1..6 names no record: the defaults stand in.
  if (!block.IsLoaded() || n < 1 || n > 6) {
    block.selected = nullptr;
    block.usingDefaults = true;
    FillOneKeyDefaults(block);
    return &block;
  }
  // Relies on FillOneKeyDefaults having set the number to -1: after a spell on the defaults, this
  // test then always passes and usingDefaults is cleared.
  if (n != block.selectedNumber) {
    block.usingDefaults = false;
    block.selectedNumber = n;
    // Numbers count from 1, so record 3 starts at 344 * 2 = 688.
    block.selected = block.Data() + HOneKeyOptimize::kRecordBytes * static_cast<uint32_t>(n - 1);
  }
  return &block;
}

HPodPicture PodGetProbePicture(int32_t probeId) {
  HPrbImg block = LoadTemporary<HPrbImg>(probeId);
  HPodPicture picture;
  const int32_t w = PodField<int32_t>(block, 0), h = PodField<int32_t>(block, 4), bits = PodField<int32_t>(block, 8);
  if (w <= 0 || h <= 0 || bits <= 0 || bits > 32) return picture;
  // The picture must fit its block: sizes that claim more are refused
  // before anything is allocated.
  const uint64_t row = static_cast<uint64_t>(w) * static_cast<uint64_t>(bits) / 8;
  // With bits held to 32, this product of two positive 32-bit sizes cannot wrap 64 bits, so the
  // fit test below can be relied on.
  const uint64_t bytes = row * static_cast<uint64_t>(h);
  if (70 + bytes > block.GetSize()) return picture;
  picture.width = w;
  picture.height = h;
  picture.bitCount = bits;
  // Pixels start at byte 70, behind the header fields read above.
  picture.pixels.assign(block.Data() + 70, block.Data() + 70 + bytes);
  // The picture is turned upside down, so the block's last row comes first in the result.
  FlipRows(picture.pixels.data(), w, h, bits);
  return picture;
}

// ------------------------------------------------------------------ helpers

bool IsVolumeProbe(int32_t probeId) { return HPodModeTable::IsVolumeProbeId(probeId); }

uint8_t PodGetScanFlagBit0() {
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  // Link types 4 and 5 with 16 channels take this bit from a block of their own. Bits 1 and 2
  // below come from the ordinary block whatever the link.
  const bool sixteen = (link == 4 || link == 5) && HProbeLink::GetInstance().GetChannelCount() == 16;
  return (sixteen ? PodGetBScanCtrl16Byte(5) : PodGetBScanCtrlByte(5)) & 1;
}
uint8_t PodGetScanFlagBit1() { return (PodGetBScanCtrlByte(5) >> 1) & 1; }
uint8_t PodGetScanFlagBit2() { return (PodGetBScanCtrlByte(5) >> 2) & 1; }
uint8_t PodGetBScanCtrlByte4() { return PodGetBScanCtrlByte(4); }
uint8_t PodGetKeyholeByte(int32_t i, int32_t j, int32_t k) {
  return BAD(i) || BAD(j) || BAD(k) ? 0 : PodField<uint8_t>(CUR(m_Keyhole), 24 * IDX(i) + 8 * IDX(j) + IDX(k));
}

void FillOneKeyDefaults(HOneKeyOptimize& block) {
  uint8_t* r = block.defaults;
  // The writes below leave gaps, such as bytes 100 to 111 and 180 to 223, which must read as zero.
  std::memset(r, 0, sizeof block.defaults);
  auto i32 = [r](uint32_t at, int32_t v) { std::memcpy(r + at, &v, 4); };
  auto f32 = [r](uint32_t at, float v) { std::memcpy(r + at, &v, 4); };
  i32(0, 16);
  i32(4, 16);
  const float head[] = {110.0f, 90.0f, 20.0f, 110.0f, 90.0f, 20.0f, 0.5f, 0.5f, 0.5f, 0.5f, 14.0f, 2.0f, 8.0f,
                        100.0f, 100.0f, 1.0f, 0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 3.9f};
  // The 22 values run from byte 8 to byte 95.
  for (uint32_t k = 0; k < sizeof head / sizeof head[0]; ++k) f32(8 + 4 * k, head[k]);
  const float mid[] = {0.1f, 0.7f, 0.1f, 0.1f};
  for (uint32_t k = 0; k < 4; ++k) f32(112 + 4 * k, mid[k]);
  // Ten even steps from 0 to 225; the 255 written next closes the series.
  for (uint32_t k = 0; k < 10; ++k) i32(128 + 4 * k, static_cast<int32_t>(25 * k));
  i32(168, 255);
  f32(172, 1.0f);
  f32(176, 1.0f);
  for (uint32_t k = 0; k < 7; ++k) f32(224 + 4 * k, 1.0f);
  f32(296, 1.0f);
  f32(300, 1.0f);
  r[304] = 0;
  f32(308, 1.0f);
  i32(312, 2048);
  i32(316, 8192);
  f32(320, 0.2f);
  f32(324, 7.0f);
  f32(328, 20.0f);
  f32(332, 90.0f);
  f32(336, 82.0f);
  f32(340, 82.0f);
  // No stored record has this number, so the next valid choice in PodSelectOneKeyRecord is seen as
  // a change.
  block.selectedNumber = -1;
}

void FlipRows(uint8_t* pixels, int32_t width, int32_t height, int32_t bitCount) {
  // Pixels must be whole bytes. Smaller depths, and pictures of a single row, are left as they
  // are.
  if (!pixels || width <= 0 || height <= 1 || bitCount < 8) return;
  const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bitCount / 8);
  std::vector<uint8_t> temp(row);
  // Swaps rows from the outside in and stops at the middle: with 5 rows, 0 and 4 then 1 and 3
  // change places, and row 2 stays. Going on to the full height would undo the flip.
  for (int32_t r = 0; r < height / 2; ++r) {
    uint8_t* a = pixels + row * static_cast<size_t>(r);
    uint8_t* b = pixels + row * static_cast<size_t>(height - 1 - r);
    std::memcpy(temp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, temp.data(), row);
  }
}

// Takes a byte offset and not a word index: 2 reads the same word as PodGetScanRangeW2.
uint16_t PodGetScanRangeHalf(int32_t byteOffset) {
  return byteOffset < 0 ? 0 : PodField<uint16_t>(CUR(m_ScanRngCtrl), static_cast<uint64_t>(byteOffset));
}
