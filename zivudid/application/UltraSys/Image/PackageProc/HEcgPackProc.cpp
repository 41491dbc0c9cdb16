/*
 * Each package goes through ProcessPackage, which checks its number, then lets ProcessSamples
 * reduce the 48 samples to ReadDotCount records in m_out. One pass finds the marks of every group,
 * and a second writes the records. The time line is then started if it is off, and the algorithm
 * gets the records.
 */
#include "zivudid/application/UltraSys/Image/PackageProc/HEcgPackProc.h"

#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/peripheral/file/HByteOrder.h"

HEcgPackProc::HEcgPackProc(int32_t kindIndex) : HPackProc(kindIndex) {
  if (HImgFactory* f = HImgFactory::GetInstance()) m_algorithm.reset(f->CreateEcgPreproc());
}

HEcgPackProc::~HEcgPackProc() = default;

void HEcgPackProc::Reset() {
  HPackProc::Reset();
  if (m_algorithm) m_algorithm->Reset();
}

int32_t HEcgPackProc::OnCommand(uint32_t command, int32_t, intptr_t value) {
  if (command == 1050) {
    if (m_algorithm) m_algorithm->SetBackFile(value);
    return 1;
  }
  return 0;
}

// The number is checked before the payload, so a refused package still becomes the last one seen.
// The next package then shows no gap for it, and CountBad adds it just once.
bool HEcgPackProc::ProcessPackage(const uint8_t* payload, int32_t payloadBytes, uint32_t number) {
  CheckSequence(number);
  if (!ProcessSamples(payload, payloadBytes)) {
    m_lost.CountBad(number);
    return false;
  }
  return true;
}

bool HEcgPackProc::ProcessSamples(const uint8_t* payload, int32_t payloadBytes) {
  const int32_t k = HFeImgParam::GetInstance().m_Ecg.ReadDotCount;
  // The read size groups the 48 samples: 1 to 48, and all of them present.
  if (k < 1 || k > kInRecords || payloadBytes < kInRecords * kInBytes || !payload) return false;
  // Integer division: with k = 5 a group is 9 samples, so samples 45 to 47 belong to no record and
  // the loop below stops at them.
  const int32_t group = kInRecords / k;
  std::memset(m_out, 0, sizeof m_out);
  bool marked[kInRecords] = {};
  int32_t lastMarked[kInRecords];
  // A triggered probe marks the samples of its ECG triggers 1 and 2 (with
  // the R wave, 5 and 6): the trace shows them.
  uint8_t trigger[kInRecords] = {};
  for (int32_t i = 0; i < kInRecords; ++i) {
    const int32_t g = i / group;
    if (g >= k) break;
    const uint8_t m = payload[i * kInBytes + 8] & 7;
    if (m == 3 || m == 5 || m == 6) {
      marked[g] = true;
      // A later mark in the same group overwrites an earlier one, so the amplitude comes from the
      // last marked sample.
      lastMarked[g] = i;
    }
    // 1 and 2 alone, 5 and 6 on the R wave.
    if (m == 1 || m == 2 || m == 5 || m == 6) trigger[g] = m & 3;
  }
  for (int32_t j = 0; j < k; ++j) {
    const uint8_t* first = payload + static_cast<size_t>(j * group) * kInBytes;
    const uint8_t* valueRecord = marked[j] ? payload + static_cast<size_t>(lastMarked[j]) * kInBytes : first;
    uint8_t* out = m_out + j * kOutBytes;
    // The frame number comes from the group's first sample even when the amplitude does not.
    // Unwrapping keeps state, so the groups must be taken in order.
    PutLE32(out, static_cast<uint32_t>(UnwrapRaw(GetLE32(first + 2))));
    out[8] = trigger[j];
    out[32] = marked[j] ? 1 : 0;
    // The low 10 bits are scaled to 0..127: 512 gives 512 * 127 / 1023 = 63.
    PutLE32(out + 36, (GetLE32(valueRecord + 12) & 0x3FF) * 127 / 1023);
    if (marked[j] && m_loop) m_loop->AddCycles(1);
  }
  if (!IsTimeLineOn()) HRealImgCmd::GetInstance().RunTimeLine();
  if (m_algorithm) m_algorithm->Process(m_out, k);
  return true;
}
