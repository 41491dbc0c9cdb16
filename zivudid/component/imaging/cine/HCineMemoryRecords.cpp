/*
 * Turns an image's parameter and display records into fixed-size byte blocks for the M, PW and CW
 * cines. Each builder zeroes its block through the record writer, lets one helper fill the probe
 * fields in the first 32 bytes, then places the rest at explicit offsets, so struct padding has no
 * say in the layout. The two spectrum builders share a second helper for the values that may come
 * from the image's query proxy.
 */
#include "zivudid/component/imaging/cine/HCineMemoryRecords.h"

#include <cstring>

#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// Writes the record's fields at their offsets; what is not written stays 0.
class HRecordWriter {
 public:
  // Zeroing comes first because the writes leave gaps: the M record has nothing from byte 176 on,
  // and a short text leaves the rest of its field unwritten.
  HRecordWriter(uint8_t* out, size_t size) : m_out(out) { std::memset(out, 0, size); }
  // Integer fields of different widths and bools share this call; only the low 32 bits are kept,
  // so -1 goes out as FF FF FF FF.
  void I32(size_t at, int64_t v) { PutLE32(m_out + at, static_cast<uint32_t>(static_cast<int32_t>(v))); }
  // The float's bit pattern is stored, not its rounded value: 1.0f goes out as 00 00 80 3F.
  void F32(size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLE32(m_out + at, bits);
  }
  // A text of at most n bytes, cut at its first 0; the byte after it is 0.
  void Text(size_t at, const char* text, size_t n) { std::memcpy(m_out + at, text, strnlen(text, n)); }
  void Bytes(size_t at, const uint8_t* bytes, size_t n) { std::memcpy(m_out + at, bytes, n); }

 private:
  uint8_t* m_out;
};

// The spectrum's shown base line, gain and inversion: those of the tissue
// velocity set while that mode is on.
template <class Image>
void PutSpectrumDisplay(HRecordWriter& w, const Image& image, size_t baseLine, size_t gain, size_t inverted) {
  const HDopDispParaRec& d = image.GetDispParaRec();
  // One proxy serves all three values, so they come from a single source; without it the display
  // record supplies them, its reverse reduced to 0 or 1.
  const auto* q = image.GetQueryProxy();
  w.I32(baseLine, q ? q->GetBaseLine() : d.baseline);
  w.I32(gain, q ? q->GetGain() : d.gain);
  w.I32(inverted, q ? q->IsReversed() : d.reverse != 0);
}

// The probe fields all three records start with.
template <class Fields>
void PutProbe(HRecordWriter& w, const Fields& f) {
  // The name may fill its array without a closing 0: the length search stops at the array's end,
  // and the zeroed gap before byte 20 ends the text.
  w.Text(0, f.probeName, sizeof f.probeName);
  w.I32(20, f.probeId);
  w.I32(24, f.probeType);
  w.I32(28, f.acousticPower);
}

}  // namespace

void BuildMCineRecord(const HMImg& image, uint8_t out[kMRecordBytes]) {
  const HMImgParaRec& p = image.GetParaRec();
  const HMDispParaRec& d = image.GetDispParaRec();
  HRecordWriter w(out, kMRecordBytes);
  PutProbe(w, p);
  w.I32(32, p.depthLevel);
  w.F32(36, p.depthValue);
  w.I32(40, p.bFreqIndex);
  w.F32(44, p.bFreqValue);
  w.Text(48, p.bFreqText, sizeof p.bFreqText);
  w.I32(56, p.mGain);
  w.I32(60, p.mDynamic);
  w.I32(64, p.mLineCorr);
  w.I32(68, p.sweepSpeed);
  w.F32(72, p.scanLineDepth);
  w.I32(76, p.bFocusIndex);
  w.F32(80, p.focusPosition);
  w.I32(84, p.mPointRange[0]);
  w.I32(88, p.mPointRange[1]);
  w.F32(92, p.feScanZoom);
  w.F32(96, p.scanZoomValue);
  w.I32(100, p.colorMode);
  w.I32(104, p.cSteer);
  w.I32(108, p.cDispDensity);
  w.I32(112, p.cGain);
  w.I32(116, p.cFreqIndex);
  w.F32(120, p.cTxFreq);
  w.Text(124, p.cFreqText, sizeof p.cFreqText);
  w.I32(136, p.cWallFilter);
  w.F32(140, p.wallFilterValue);
  w.I32(144, p.cScale);
  w.I32(148, p.cPackSize);
  w.I32(152, p.cPointRange[0]);
  w.I32(156, p.cPointRange[1]);
  w.I32(160, d.graySelection);
  w.I32(164, d.pseudoColorOn);
  w.I32(168, d.pseudoColorMap);
  w.I32(172, d.timeMark);
}

void BuildPwCineRecord(const HPwImg& image, uint8_t out[kPwRecordBytes]) {
  const HPwImgParaRec& p = image.GetParaRec();
  const HDopDispParaRec& d = image.GetDispParaRec();
  HRecordWriter w(out, kPwRecordBytes);
  PutProbe(w, p);
  w.I32(32, p.steer);
  w.I32(36, p.prf);
  w.I32(40, p.freqIndex);
  w.F32(44, p.txFreq);
  w.Text(48, p.freqText, sizeof p.freqText);
  w.I32(56, p.sweepSpeed);
  w.I32(60, p.filter);
  w.F32(64, p.wallFilterRatio);
  w.F32(68, p.scanLine);
  w.F32(72, p.gatePosition);
  w.F32(76, p.gateSize);
  w.I32(80, p.hprfSwitch);
  w.I32(84, p.hprfFirst);
  // Copied byte for byte, so the block keeps the order the image holds it in.
  w.Bytes(88, p.hprfBlock, sizeof p.hprfBlock);
  w.I32(112, p.bcSync);
  w.I32(116, p.scale);
  w.I32(120, p.mode);
  w.I32(124, p.resolution);
  w.I32(128, p.hrs);
  PutSpectrumDisplay(w, image, 132, 148, 156);
  w.I32(136, d.angle);
  w.F32(140, d.velocity[0]);
  w.F32(144, d.velocity[1]);
  w.I32(152, d.compress);
  w.I32(160, d.audioVolume);
  w.I32(164, d.tdiMode);
}

// Without the steer field the offsets part from the PW record's right after the probe fields (PRF
// at 32, not 36), so neither builder can stand in for the other.
void BuildCwCineRecord(const HCwImg& image, uint8_t out[kCwRecordBytes]) {
  const HCwImgParaRec& p = image.GetParaRec();
  const HDopDispParaRec& d = image.GetDispParaRec();
  HRecordWriter w(out, kCwRecordBytes);
  PutProbe(w, p);
  w.I32(32, p.prf);
  w.I32(36, p.freqIndex);
  w.F32(40, p.txFreq);
  w.Text(44, p.freqText, sizeof p.freqText);
  w.I32(52, p.sweepSpeed);
  w.I32(56, p.filter);
  w.F32(60, p.wallFilterRatio);
  w.F32(64, p.scanLine);
  w.F32(68, p.gatePosition);
  w.I32(72, p.scale);
  w.I32(76, p.resolution);
  PutSpectrumDisplay(w, image, 80, 96, 104);
  w.I32(84, d.angle);
  w.F32(88, d.velocity[0]);
  w.F32(92, d.velocity[1]);
  w.I32(100, d.compress);
  w.I32(108, d.audioVolume);
}
