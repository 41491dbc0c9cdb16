#include "zivudid/component/imaging/image/HImgParaRecordWV.h"

#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

using S = HImgParaStore;
using Q = HImgParaQueryKind;

#define WV(tag, kind, member, ...) HAL_IMG_PARA_FIELD(HWVImgParaFields, tag, kind, member, __VA_ARGS__)
// The plain fields: those written before the engine state and the traces,
// the display scale written after them, and the two written last.
constexpr HImgParaField kFields[] = {
    WV(1, Text, probeName),
    WV(2, I16, probeId),
    WV(39, U8, probeType),
    WV(3, I32, acousticPower),
    WV(8, Text, freqText),
    WV(9, F32, frameRate),
    WV(10, F32, depthValue),
    WV(11, I32, gain),
    WV(12, I32, dynamic),
    WV(13, I32, imageProcessing),
    WV(14, I32Pair, pair2001),
    WV(15, F32, depthScale),
    WV(16, U8, pseudoColorOn, .paraId = 2307, .store = S::Flag, .queryId = 25031, .query = Q::Value),
    WV(17, I32, pseudoColorMap, .paraId = 2306, .store = S::Plain, .queryId = 25032, .query = Q::Value),
    WV(18, I32, graySelection, .queryId = 24986, .query = Q::Value),
    WV(19, Bytes, grayCurve, .queryId = 24980, .query = Q::Address),
    WV(20, I32, graySecond, .queryId = 24981, .query = Q::Value),
    WV(21, I32, grayFirst, .queryId = 24982, .query = Q::Value),
    WV(22, U8, zoomOn),
    WV(23, F32, zoomFactor, .queryId = 25094, .query = Q::Address),
    WV(24, I32, rotation, .queryId = 25080, .query = Q::Value),
    WV(25, I32, pan[0]),
    WV(26, I32, pan[1]),
    WV(42, F32, displayScale),
    WV(40, U8, scaleDisplay, .paraId = 2449, .store = S::Flag, .queryId = 25224, .query = Q::Value),
    WV(41, Text, mitiText),
};
#undef WV
constexpr HImgParaFields kAll(kFields);
const HImgParaFields kHeadFields = kAll.first(23);
const HImgParaFields kDisplayScale = kAll.subspan(23, 1);
const HImgParaFields kTailFields = kAll.subspan(24);

constexpr int32_t kStateLengthTag = 27, kStateTag = 28, kLengthsTag = 29;
constexpr int32_t kXTag = 30, kYTag = 33, kDistanceTag = 36;
constexpr int32_t kQueryFirst = 24980, kQueryLast = 25224, kPanQuery = 25095;

HWVTraceSource* g_traceSource = nullptr;

bool AddI32(int32_t v, int32_t tag, HElement* group) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(v));
  return AddIntTagValue(b, 4, tag, group);
}

// The stored length of a value element, or -1 when there is none.
int64_t ValueLength(HElement* group, int32_t tag) {
  HElement* e = group->FindChild(HIntIDTag(tag));
  return e && !e->IsGroup() ? static_cast<int64_t>(e->GetLength()) : -1;
}

// Reads a value into bytes; true only when exactly that many were stored.
bool ReadExactly(uint8_t* bytes, int64_t size, int32_t tag, HElement* group, HFile* file) {
  if (size > INT32_MAX) return false;
  const auto n = static_cast<int32_t>(size);
  if (file) return ReadIntTagValue(bytes, n, tag, group, *file) == n;
  return ValueLength(group, tag) == size && GetIntTagValue(bytes, n, tag, group);
}

}  // namespace

HImgParaFields HWVImgParaFields::Table() { return kFields; }

void HWVTrace::Allocate(int32_t n) {
  x.assign(static_cast<size_t>(n), 0);
  y.assign(static_cast<size_t>(n), 0);
  distance.assign(static_cast<size_t>(n), 0);
}

void HWVImgParaRec::SetTraceSource(HWVTraceSource* source) { g_traceSource = source; }

void HWVImgParaRec::Clear() { *this = HWVImgParaRec(); }

void HWVImgParaRec::ReleaseBuffers() {
  m_state.clear();
  for (HWVTrace& t : m_stored) t.Release();
  for (HWVTrace& t : m_working) t.Release();
}

void HWVImgParaRec::SetCurve(const uint8_t* curve) {
  if (curve)
    std::memcpy(grayCurve, curve, sizeof grayCurve);
  else
    HImgParaRecord::IdentityCurve(grayCurve);
}

void HWVImgParaRec::SetEngineState(const uint8_t* bytes, int32_t length) {
  m_state.clear();
  m_stateLength = 0;
  if (!bytes || length <= 0) return;
  m_state.assign(bytes, bytes + length);
  m_stateLength = length;
}

void HWVImgParaRec::CaptureStoredTraces() {
  for (int32_t i = 0; i < kTraces; ++i) {
    HWVTrace& t = m_stored[i];
    t.Release();
    const int32_t n = g_traceSource ? g_traceSource->PointCount(i) : 0;
    t.length = n > 0 ? n : 0;
    if (n <= 0) continue;
    t.Allocate(n);
    g_traceSource->CopyTrace(i, t.x.data(), t.y.data(), t.distance.data());
  }
}

void HWVImgParaRec::RefreshWorkingTraces() {
  for (int32_t i = 0; i < kTraces; ++i) {
    HWVTrace& t = m_working[i];
    const int32_t n = g_traceSource ? g_traceSource->PointCount(i) : 0;
    // Arrays that are large enough stay; the length alone follows the engine.
    if (n > static_cast<int32_t>(t.x.size())) t.Allocate(n);
    t.length = n > 0 ? n : 0;
    if (n > 0) g_traceSource->CopyShownTrace(i, t.x.data(), t.y.data(), t.distance.data());
  }
}

bool HWVImgParaRec::SetByParaId(int32_t paraId, intptr_t value) {
  switch (paraId) {
    case 2257:
      return HImgParaRecord::StoreGrayMap(value, graySelection, grayCurve, graySecond, grayFirst);
    case 2339:
      rotation = static_cast<int32_t>(value);
      RefreshWorkingTraces();
      return true;
    case 2345:
      if (!value) return true;
      zoomFactor = *reinterpret_cast<const float*>(value);
      RefreshWorkingTraces();
      return true;
    case 2346:
      if (!value) return true;
      std::memcpy(pan, reinterpret_cast<const void*>(value), sizeof pan);
      RefreshWorkingTraces();
      return true;
    default:
      return HImgParaRecord::StoreField(this, kFields, paraId, value);
  }
}

bool HWVImgParaRec::Query(int32_t queryId, intptr_t& out) const {
  if (queryId < kQueryFirst || queryId > kQueryLast) return false;
  if (queryId == kPanQuery) {
    if (out) std::memcpy(reinterpret_cast<void*>(out), pan, sizeof pan);
    return true;
  }
  return HImgParaRecord::QueryField(this, kFields, queryId, out);
}

bool HWVImgParaRec::WriteElement(HElement* parent, int32_t tag) const {
  HElement* group = HImgParaRecord::AddGroup(parent, tag);
  if (!group) return false;
  bool ok = HImgParaRecord::WriteFields(this, kHeadFields, group);
  ok = AddI32(m_stateLength, kStateLengthTag, group) && ok;
  // Without a block there is nothing to append, and the record is incomplete.
  ok = (!m_state.empty() && AddIntTagValue(m_state.data(), static_cast<int32_t>(m_state.size()), kStateTag, group)) &&
       ok;
  uint8_t lengths[12];
  for (int32_t i = 0; i < kTraces; ++i) PutLE32(lengths + 4 * i, static_cast<uint32_t>(m_stored[i].length));
  ok = AddIntTagValue(lengths, sizeof lengths, kLengthsTag, group) && ok;
  ok = HImgParaRecord::WriteFields(this, kDisplayScale, group) && ok;
  for (int32_t i = 0; i < kTraces; ++i) {
    const HWVTrace& t = m_stored[i];
    const int32_t n = t.length;
    if (n <= 0 || static_cast<int32_t>(t.x.size()) < n) continue;
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 4);
    for (int32_t k = 0; k < n; ++k) PutLE16(&bytes[2 * k], static_cast<uint16_t>(t.x[k]));
    ok = AddIntTagValue(bytes.data(), 2 * n, kXTag + i, group) && ok;
    for (int32_t k = 0; k < n; ++k) PutLE16(&bytes[2 * k], static_cast<uint16_t>(t.y[k]));
    ok = AddIntTagValue(bytes.data(), 2 * n, kYTag + i, group) && ok;
    for (int32_t k = 0; k < n; ++k) PutLE32(&bytes[4 * k], static_cast<uint32_t>(t.distance[k]));
    ok = AddIntTagValue(bytes.data(), 4 * n, kDistanceTag + i, group) && ok;
  }
  return HImgParaRecord::WriteFields(this, kTailFields, group) && ok;
}

bool HWVImgParaRec::ReadTrace(HElement* group, HFile* file, int32_t i) {
  HWVTrace& t = m_stored[i];
  t.Release();
  const int32_t claimed = t.length;
  if (claimed <= 0) {
    t.length = 0;
    return claimed == 0;
  }
  // The arrays are as long as the x element really is, whatever the length
  // claims; the trace counts only when every element agrees with the claim.
  const int64_t xBytes = ValueLength(group, kXTag + i);
  const int64_t n = xBytes > 0 ? xBytes / 2 : 0;
  t.length = static_cast<int32_t>(n);
  if (n == 0) return false;
  t.Allocate(static_cast<int32_t>(n));
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 4);
  bool ok = n == claimed;
  if (ReadExactly(bytes.data(), 2 * n, kXTag + i, group, file))
    for (int64_t k = 0; k < n; ++k) t.x[k] = static_cast<int16_t>(GetLE16(&bytes[2 * k]));
  else
    ok = false;
  if (ReadExactly(bytes.data(), 2 * n, kYTag + i, group, file))
    for (int64_t k = 0; k < n; ++k) t.y[k] = static_cast<int16_t>(GetLE16(&bytes[2 * k]));
  else
    ok = false;
  if (ReadExactly(bytes.data(), 4 * n, kDistanceTag + i, group, file))
    for (int64_t k = 0; k < n; ++k) t.distance[k] = static_cast<int32_t>(GetLE32(&bytes[4 * k]));
  else
    ok = false;
  return ok;
}

bool HWVImgParaRec::ReadElement(HElement* parent, int32_t tag, HFile* file) {
  HElement* group = HImgParaRecord::FindGroup(parent, tag);
  if (!group) return false;
  bool ok = HImgParaRecord::ReadFields(this, kHeadFields, group);

  uint8_t word[12];
  PutLE32(word, static_cast<uint32_t>(m_stateLength));
  if (GetIntTagValue(word, 4, kStateLengthTag, group))
    m_stateLength = static_cast<int32_t>(GetLE32(word));
  else
    ok = false;
  for (int32_t i = 0; i < kTraces; ++i) PutLE32(word + 4 * i, static_cast<uint32_t>(m_stored[i].length));
  if (GetIntTagValue(word, sizeof word, kLengthsTag, group))
    for (int32_t i = 0; i < kTraces; ++i) m_stored[i].length = static_cast<int32_t>(GetLE32(word + 4 * i));
  else
    ok = false;

  if (!group->FindChild(HIntIDTag(kDisplayScale[0].tag)))
    displayScale = 1.0f;
  else
    HImgParaRecord::ReadFields(this, kDisplayScale, group);

  for (int32_t i = 0; i < kTraces; ++i) ok = ReadTrace(group, file, i) && ok;
  ok = HImgParaRecord::ReadFields(this, kTailFields, group) && ok;

  // The block is taken only as long as its element really is and its
  // length says.
  m_state.clear();
  const int32_t claimed = m_stateLength;
  m_stateLength = 0;
  if (claimed > 0) {
    if (ValueLength(group, kStateTag) == claimed) {
      m_state.resize(static_cast<size_t>(claimed));
      if (ReadExactly(m_state.data(), claimed, kStateTag, group, file))
        m_stateLength = claimed;
      else
        m_state.clear();
    }
    ok = ok && m_stateLength == claimed;
  }
  return ok;
}
