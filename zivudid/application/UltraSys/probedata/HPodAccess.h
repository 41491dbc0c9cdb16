#pragma once
// Reads of the probe's parameter blocks. Each names one block and one field
// or table row. Probe ids: 0 and the current probe's own id read the current
// block set; another id reads that probe's basic record (basic-info fields)
// or loads a temporary block from its package. Every read is held to its
// block: a field outside the block, a missing block or a missing set reads
// as zeros, and a table row outside its block points at zeros.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"

class HDIB;

// A row pointer into a block, or into zeros when the row is not all there.
const uint8_t* PodRow(const HPod& block, uint64_t offset, uint64_t bytes);
template <typename T>
T PodField(const HPod& block, uint64_t offset) {
  T v{};
  if (offset + sizeof(T) <= block.GetSize()) std::memcpy(&v, block.Data() + offset, sizeof(T));
  return v;
}

HProbeBasicInfo* FindProbeBasicInfo(int32_t probeId);
uint16_t PodGetCurProbeId();

// --- basic blocks ---
uint16_t PodGetElementCount(int32_t probeId = 0);
float PodGetSpan(int32_t probeId = 0);
float PodGetPitchMm(int32_t probeId = 0);
float PodGetRadiusMm(int32_t probeId = 0);
float PodGetDepthStep(int32_t probeId = 0);
float PodGetGenInfoValue59(int32_t probeId = 0);
uint8_t PodGetGenInfoByte46(int32_t probeId = 0);
uint8_t PodGetGenInfoByte42();
float PodGetGenInfoRatio44();
uint8_t PodGetProbeType();
uint8_t PodGetProbeTypeOf(int32_t probeId);
uint8_t PodGetProbeTypeHigh();
uint8_t PodGetProbeTypeHighOf(int32_t probeId);
// The type of a probe (0 = the current one) the store holds data for, -1
// for any other: an unknown probe is no kind at all, not a linear one.
int32_t PodGetKnownProbeType(int32_t probeId);
// Bytes 40 and 41 of the general information: the probe's flags (bit 0, a
// transesophageal probe on a multiplane head) and the angle the head
// reports (0 to 180 degrees).
uint8_t PodGetProbeFlags(int32_t probeId = 0);
uint8_t PodGetPlaneAngle(int32_t probeId = 0);
std::string PodGetProbeName(int32_t probeId);
std::string PodGetCurProbeName();
std::string PodGetModelName(int32_t probeId);
std::string PodGetCurModelName();
float PodGetFreqCode(int32_t k);
const char* PodGetFreqName(int32_t k, int32_t probeId = 0);
uint16_t PodGetTsi(int32_t i, int32_t probeId = 0);
float PodGetDeflectAngle(int32_t i, int32_t j, int32_t probeId = 0);

// --- libraries ---
const uint8_t* PodGetApoCurve(int32_t i);
const uint8_t* PodGetCmmParaLibTable(int32_t i, int32_t j);

// --- front-end blocks ---
uint16_t PodGetScanRangeW0(int32_t probeId = 0);
uint16_t PodGetScanRangeW2();
uint16_t PodGetScanRangeW4(int32_t probeId = 0);
uint16_t PodGetScanRangeW6(int32_t probeId = 0);
uint16_t PodGetScanRangeW8(int32_t probeId = 0);
float PodGetBScanCtrlF0();
float PodGetBScanCtrlF7(int32_t i);
float PodGetBScanCtrlF39(int32_t i);
uint8_t PodGetBScanCtrlByte(int32_t pos);
uint8_t PodGetBScanCtrl16Byte(int32_t pos);
uint8_t PodGetBScanCtrlB6Bits14();
uint8_t PodGetBScanCtrlB6Bit5();
uint8_t PodGetBScanCtrlB5Bit7();
uint8_t PodGetCScanCtrlByte(int32_t pos);
float PodGetCScanCtrlF30();
// The fastest colour PRF the probe allows (kHz; 0: no limit of its own).
float PodGetCPrfLimit();
float PodGetCScanCtrlF34(int32_t probeId = 0);
const uint8_t* PodGetBTxWaveA(int32_t i, int32_t j);
const uint8_t* PodGetBTxWaveB(int32_t i, int32_t j);
// The B transmit pulses of depth level i at B frequency j: levels (A) and
// step lengths (B) of the four focal zones, 16 bytes a zone, and per zone
// one byte of steps (A) and one of repeats (B).
const uint8_t* PodGetBHalfPulseA(int32_t i, int32_t j);
const uint8_t* PodGetBHalfPulseB(int32_t i, int32_t j);
const uint8_t* PodGetBTxVoltage(int32_t i, int32_t j, int32_t k);
const uint8_t* PodGetCDTxWaveA(int32_t i, int32_t j);
const uint8_t* PodGetCDTxWaveB(int32_t i, int32_t j);
const uint8_t* PodGetCDHalfPulseA(int32_t i, int32_t j);
const uint8_t* PodGetCDHalfPulseB(int32_t i, int32_t j);
const uint8_t* PodGetCDTxVoltage(int32_t i, int32_t k);
int16_t PodGetBEmitFocus(int32_t i, int32_t j);
uint16_t PodGetBEmitAper(int32_t i, int32_t j);
float PodGetBEmitDeltaFocus(int32_t i, int32_t j);
// The four 16-bit focus depths (tenths of a mm) and apertures of B focus i
// at B frequency j, one per focal zone.
const uint8_t* PodGetBEmitFocusZones(int32_t i, int32_t j);
const uint8_t* PodGetBEmitAperZones(int32_t i, int32_t j);
uint16_t PodGetCDEmitFocus(int32_t i, int32_t j);
uint16_t PodGetCDEmitAper(int32_t i, int32_t j);
float PodGetPwTxFreq(int32_t i, int32_t j);
float PodGetCDEmitFocusF640(int32_t i);
const uint8_t* PodGetBAtgcCurve(int32_t i, int32_t j);
const uint8_t* PodGetBAtgcRecA(int32_t i, int32_t j);
const uint8_t* PodGetBAtgcRecB(int32_t i, int32_t j);
const uint8_t* PodGetBGrayComp(int32_t i, int32_t j);
const uint8_t* PodGetCDAtgcCurve(int32_t i, int32_t j);
float PodGetCDAtgcValueA(int32_t i);
float PodGetCDAtgcValueB(int32_t i);
const uint8_t* PodGetCDGrayComp(int32_t i);
uint8_t PodGetRevChipCtrlByte(int32_t n);
// The pulser's high-voltage switch setting (0 without the block).
uint8_t PodGetTxChipCtrl();
const uint8_t* PodGetBInterpCoef(int32_t i, int32_t j, int32_t k);
const uint8_t* PodGetCDInterpCoef(int32_t i, int32_t j);
const uint8_t* PodGetApodizeCurve(int32_t i);
uint8_t PodGetApodizeByte(int32_t pos);
uint32_t PodGetBlindAreaEntry(int32_t i, int32_t probeId = 0);
uint8_t PodGetBlindAreaByte(int32_t pos, int32_t probeId = 0);
uint8_t PodGetBFTrunctbit();
const uint8_t* PodGetBCosTable(int32_t i, int32_t j);
const uint8_t* PodGetCDCosTable(int32_t i, int32_t j);
const uint8_t* PodGetBDSFilter(int32_t i, int32_t j);
uint16_t PodGetBDSFilterWord(int32_t i);
uint8_t PodGetBCutbits();
float PodGetCDSFilterCoef(int32_t i, int32_t j);
uint8_t PodGetCDSFilterByte(int32_t pos);
uint8_t PodGetCDSFilterByte67();
uint8_t PodGetCCutbits();
float PodGetDDSFilterCoef(int32_t i);
uint8_t PodGetDDSFilterByte(int32_t pos);
uint8_t PodGetPwCutbits();
uint16_t PodGetDDSFilterWord(int32_t i, int32_t probeId = 0);
uint8_t PodGetBTrunctbit();
const uint8_t* PodGetWeightSumTable(int32_t i);
float PodGetWeightSumScale();
const uint8_t* PodGetFocusSumTable(int32_t i, int32_t j);
float PodGetFocusSumScale();
// Two signed dB bytes (low, high) of B frequency i: the range the B gain
// spans, and (the second list) the range the depth-gain sliders span.
const uint8_t* PodGetBGainList(int32_t i);
const uint8_t* PodGetBGainList6(int32_t i);
float PodGetBAvgCoef(int32_t i);
uint8_t PodGetBAvgByte(int32_t pos);
const uint8_t* PodGetDrCurve(int32_t i, int32_t j, int32_t k);
float PodGetMDrGain(int32_t i);
const uint8_t* PodGetMDrCurve(int32_t i, int32_t j);
const uint8_t* PodGetBBackGSup(int32_t j);
const uint8_t* PodGetIQCompTable(int32_t i, int32_t j);
const uint8_t* PodGetCmmParaTriple(int32_t i);
uint8_t PodGetCmmParaByte6();
const uint8_t* PodGetNdrThre();
const uint8_t* PodGetCPowMapping();
const uint8_t* PodGetKeyholeTable48();
const uint8_t* PodGetKeyholeTable2096();
float PodGetKeyholeScale();
int32_t PodGetKeyholeThre(int32_t i, int32_t j, int32_t k);
const uint8_t* PodGetKeyholeTable4868();
uint8_t PodGetKeyholeByte5380();
uint8_t PodGetKeyholeByte5381();
// The colour priority tables (32768 bytes, one bit a byte) and which of
// them the probe uses.
const uint8_t* PodGetPriorityLut(int32_t i);
uint8_t PodGetPriorSmthLut();
// The colour decision tables: the selector's byte 7 + 3i + j (-1 when it
// lies outside the probe's block), the 65,536 bytes of table A from
// 1,024 i on and the 32,768 of table B i (null when they leave the block).
int32_t PodGetCodingLut(int32_t i, int32_t j);
const uint8_t* PodGetPriorityPara(int32_t i);
const uint8_t* PodGetPriorityTableB(int32_t i);
float PodGetVtPtp(int32_t i, int32_t j, int32_t k);
double PodGetWallFilterValue(int32_t i);
const uint8_t* PodGetWallFilterCoefs(int32_t i);
// The pulser's two high-voltage switch tables (4096 bytes each).
const uint8_t* PodGetHvSwitch();
const uint8_t* PodGetHvSwitch1000();
float PodGetNullScanCount();

// --- derived quantities ---
// The fastest line trigger the probe's front end takes (Hz). The probe's
// blocks carry no clock of their own: it follows from the board kind, 25 kHz
// on the 32-channel board and half that on the 16-channel board (kind 6).
float PodGetProbeClock();
float PodGetElementAngle();
float PodGetTotalAngle();
float PodGetHalfSpan();
float PodGetApertureWidth();
int32_t PodGetCentringOffset();
float PodGetLineDensity(int32_t probeId = 0);
void PodGetDepthIndexRange(int32_t& first, int32_t& last, int32_t probeId = 0);
uint8_t PodGetCLineCode(int32_t kind);
float PodGetPgaGainDb();
float PodGetLnaGainDb();
void PodGetFreqList(float values[6], bool harmonic[6]);
bool PodGetFreqListOf(float values[6], bool harmonic[6], int32_t probeId);
const char* PodGetFreqText(int32_t k);
void PodGetFreqPairC(float values[4], bool harmonic[4]);
void PodGetFreqPairD(float values[4], bool harmonic[4]);
void PodGetCurCDFocusRow(float values[16], int32_t row);
void PodFillMiTiRecord(int32_t pos, uint8_t out[30]);
bool PodLookupBImgEnhance(int32_t level, int32_t b, bool flag, int32_t c, uint32_t* first, uint8_t* record,
                          uint32_t* size);
bool PodLookupCEnhance(int32_t i, int32_t a, bool flag, int32_t c, uint32_t* first, uint8_t* record, uint32_t* size);
HOneKeyOptimize* PodSelectOneKeyRecord(int32_t pos);
// The probe's picture: the pixels (rows bottom first, as stored, then
// turned over) and their sizes; empty for a probe without a picture or one
// whose stated size does not fit its block.
struct HPodPicture {
  int32_t width = 0, height = 0, bitCount = 0;
  std::vector<uint8_t> pixels;
};
HPodPicture PodGetProbePicture(int32_t probeId);

// --- helpers ---
bool IsVolumeProbe(int32_t probeId);
uint8_t PodGetScanFlagBit0();
uint8_t PodGetScanFlagBit1();
uint8_t PodGetScanFlagBit2();
uint8_t PodGetBScanCtrlByte4();
uint8_t PodGetKeyholeByte(int32_t i, int32_t j, int32_t k);
void FillOneKeyDefaults(HOneKeyOptimize& block);
// Reverses the order of pixel rows in place.
void FlipRows(uint8_t* pixels, int32_t width, int32_t height, int32_t bitCount);
// A 16-bit scan-range value of the current probe at a byte offset.
uint16_t PodGetScanRangeHalf(int32_t byteOffset);
