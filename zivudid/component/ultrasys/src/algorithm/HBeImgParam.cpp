#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/peripheral/file/HByteOrder.h"

HBeImgParam* HBeImgParam::GetInstance() {
  static HBeImgParam instance;
  return &instance;
}

void HBeImgParam::Clear() {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe = HBeFrontEndValues{};
  m_audioMuted = false;
  m_saveSound = 0;
  for (auto& record : m_records) record.reset();
}

void HBeImgParam::SetMGain(float gain) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.mGain = gain;
}

void HBeImgParam::SetMLogTable(const int32_t* table, int32_t count) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.mLogTable.assign(table, table + (table ? std::max(count, 0) : 0));
}

void HBeImgParam::SetZivudidSampleRate(float rate) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.zivudidSampleRate = rate;
}

float HBeImgParam::GetZivudidSampleRate() {
  HOperationSystem::HLockGuard g(m_lock);
  return m_fe.zivudidSampleRate;
}

void HBeImgParam::SetZivudidPrf(float prf) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.zivudidPrf = prf;
}

void HBeImgParam::SetWallFilterCutOff(float cutOff) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.wallFilterCutOff = cutOff;
}

void HBeImgParam::SetCDispPointRange(int32_t range, int32_t first, int32_t last) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.cPointRange = range;
  m_fe.cPointFirst = first;
  m_fe.cPointLast = last;
}

void HBeImgParam::SetPostCurves(const int16_t* values768) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.postCurves.assign(values768, values768 + (values768 ? 768 : 0));
}

void HBeImgParam::SetPostCurvesInForce(int32_t inForce) {
  HOperationSystem::HLockGuard g(m_lock);
  m_fe.postCurvesInForce = inForce;
}

HBeFrontEndValues HBeImgParam::GetFrontEndValues() {
  HOperationSystem::HLockGuard g(m_lock);
  return m_fe;
}

void HBeImgParam::SetDisplayHeight(int32_t lines) {
  HOperationSystem::HLockGuard g(m_lock);
  m_displayHeight = lines;
}

int32_t HBeImgParam::GetDisplayHeight() {
  HOperationSystem::HLockGuard g(m_lock);
  return m_displayHeight;
}

void HBeImgParam::SetDisplayBuffer(const HDisplayBufferDesc& desc) {
  HOperationSystem::HLockGuard g(m_lock);
  m_displayBuffer = desc;
}

HDisplayBufferDesc HBeImgParam::GetDisplayBuffer() {
  HOperationSystem::HLockGuard g(m_lock);
  return m_displayBuffer;
}

HBeImgRecord* HBeImgParam::GetRecord(int32_t area) {
  if (area < 0 || area >= DSC_AREAS) return nullptr;
  auto& record = m_records[static_cast<size_t>(area)];
  if (!record) {
    record = std::make_unique<HBeImgRecord>();
    record->SetDefaults();
  }
  return record.get();
}

namespace {

// Stamps of published tables, unique over every record and slot.
uint32_t NextTableStamp() {
  static std::atomic<uint32_t> last{0};
  uint32_t stamp = last.fetch_add(1) + 1;
  return stamp ? stamp : last.fetch_add(1) + 1;
}

template <typename T>
void CopyTable(std::vector<T>& to, const T* from, int32_t count) {
  if (!from || count <= 0) return;
  std::copy(from, from + count, to.begin());
}

}  // namespace

bool HBeImgParam::SetBScanTable(int32_t area, const DscCoefEntry* entries, int32_t count, int32_t slot) {
  HBeImgRecord* r = GetRecord(area);
  if (!r || slot < 0 || slot >= DSC_B_SLOTS || count <= 0 || count > DSC_PIXELS) return false;
  auto& table = r->bTables[static_cast<size_t>(slot)];
  r->bTableStamps[static_cast<size_t>(slot)] = NextTableStamp();
  if (r->bTableCapacity < count || table.empty()) {
    // Every slot starts anew at the size; the published one straight from
    // the entries rather than cleared and then overwritten.
    for (size_t k = 0; k < r->bTables.size(); ++k)
      if (&r->bTables[k] != &table) {
        r->bTables[k].assign(static_cast<size_t>(count), DscCoefEntry{});
        r->bTableStamps[k] = NextTableStamp();
      }
    r->bTableCapacity = count;
    if (entries) table.assign(entries, entries + count);
    else table.assign(static_cast<size_t>(count), DscCoefEntry{});
    return true;
  }
  CopyTable(table, entries, count);
  return true;
}

void HBeImgParam::SetBLineCounts(int32_t area, const int32_t* counts, int32_t slot) {
  HBeImgRecord* r = GetRecord(area);
  if (!r || !counts || slot < 0 || slot >= DSC_B_SLOTS) return;
  std::copy(counts, counts + DSC_MAX_LINES, r->bLineCounts[static_cast<size_t>(slot)].begin());
  r->bTableStamps[static_cast<size_t>(slot)] = NextTableStamp();
}

bool HBeImgParam::SetColorScanTable(int32_t area, const DscCoefEntry* entries, int32_t count) {
  HBeImgRecord* r = GetRecord(area);
  if (!r || count <= 0 || count > DSC_PIXELS) return false;
  if (r->colourTable.size() < static_cast<size_t>(count)) r->colourTable.assign(static_cast<size_t>(count), DscCoefEntry{});
  CopyTable(r->colourTable, entries, count);
  r->colourTableStamp = NextTableStamp();
  return true;
}

void HBeImgParam::SetColorLineCounts(int32_t area, const int32_t* counts) {
  HBeImgRecord* r = GetRecord(area);
  if (!r || !counts) return;
  std::copy(counts, counts + DSC_MAX_LINES, r->colourLineCounts.begin());
  r->colourTableStamp = NextTableStamp();
}

void HBeImgParam::SetColorRowRanges(int32_t area, const HDscRowSpan* ranges) {
  HBeImgRecord* r = GetRecord(area);
  if (r && ranges) std::copy(ranges, ranges + DSC_HEIGHT, r->colourRowRanges.begin());
}

void HBeImgParam::SetDscUpdated(int32_t area, uint8_t value) {
  if (HBeImgRecord* r = GetRecord(area)) r->dscUpdated = value;
}

bool HBeImgParam::SetSpatCompTable(int32_t area, const SpatCoefEntry* entries, int32_t count, int32_t slot) {
  HBeImgRecord* r = GetRecord(area);
  if (!r || slot < 0 || slot >= DSC_B_SLOTS || count <= 0 || count > DSC_PIXELS) return false;
  auto& table = r->spatTables[static_cast<size_t>(slot)];
  // Every compounding table has the same size, so a buffer once made is
  // reused; a larger copy than it holds is cut to it.
  if (table.empty()) table.assign(static_cast<size_t>(count), SpatCoefEntry{});
  CopyTable(table, entries, std::min(count, static_cast<int32_t>(table.size())));
  r->spatTableStamps[static_cast<size_t>(slot)] = NextTableStamp();
  return true;
}

uint32_t HBeImgParam::GetSpatCompTableStamp(int32_t area, int32_t slot) {
  HBeImgRecord* r = GetRecord(area);
  return r && slot >= 0 && slot < DSC_B_SLOTS ? r->spatTableStamps[static_cast<size_t>(slot)] : 0;
}

const SpatCoefEntry* HBeImgParam::GetSpatCompTable(int32_t area, int32_t slot) {
  HBeImgRecord* r = GetRecord(area);
  if (!r || slot < 0 || slot >= DSC_B_SLOTS) return nullptr;
  auto& table = r->spatTables[static_cast<size_t>(slot)];
  return table.empty() ? nullptr : table.data();
}

void HBeImgParam::SetTransformNeeded(int32_t area, uint8_t value) {
  if (HBeImgRecord* r = GetRecord(area)) r->transformNeeded = value;
}

HBSpatCompPara HBeImgParam::GetBSpatCompPara(int32_t area) {
  HBeImgRecord* r = GetRecord(area);
  return r ? r->spatCompPara : HBSpatCompPara{};
}

bool HBeImgParam::SetBSpatCompPara(int32_t area, const HBSpatCompPara& para) {
  HBeImgRecord* r = GetRecord(area);
  if (!r || r->spatCompPara == para) return false;
  r->spatCompPara = para;
  return true;
}

namespace {
// Area sn's record under the block's lock; nothing for any other area.
template <typename Use>
void WithRecord(int32_t sn, Use use) {
  HBeImgParam* block = HBeImgParam::GetInstance();
  HBeImgParamLock lock(block);
  if (HBeImgRecord* r = block->GetRecord(sn)) use(*r);
}
// The area's post-processing values: read (a copy) or written.
template <typename T>
T ReadPost(int32_t sn, T HBePostParams::*field) {
  T value = HBePostParams{}.*field;
  WithRecord(sn, [&](HBeImgRecord& r) { value = r.postParams.*field; });
  return value;
}
template <typename T>
void WritePost(int32_t sn, T HBePostParams::*field, const T& value) {
  WithRecord(sn, [&](HBeImgRecord& r) { r.postParams.*field = value; });
}
template <typename Block>
void WriteBlock(int32_t sn, Block HBePostParams::*field, const uint8_t* bytes) {
  if (!bytes) return;
  Block value;
  std::memcpy(value.data(), bytes, value.size());
  WritePost(sn, field, value);
}
}  // namespace

uint16_t HBeImgParam::GetDscCUploadDotPerLine(int32_t sn) { return ReadPost(sn, &HBePostParams::value1); }
void HBeImgParam::SetDscCUploadDotPerLine(int32_t sn, int16_t dots) {
  WritePost(sn, &HBePostParams::value1, static_cast<uint16_t>(dots));
}
HBePostParams::Block2 HBeImgParam::GetDscBEnhancePara(int32_t sn) { return ReadPost(sn, &HBePostParams::block2); }
void HBeImgParam::SetDscBEnhancePara(int32_t sn, const uint8_t* bytes152) {
  WriteBlock(sn, &HBePostParams::block2, bytes152);
}
HBePostParams::Block3 HBeImgParam::GetDscBSpatCompPara(int32_t sn) { return ReadPost(sn, &HBePostParams::block3); }
void HBeImgParam::SetDscBSpatCompPara(int32_t sn, const uint8_t* bytes104) {
  WriteBlock(sn, &HBePostParams::block3, bytes104);
}
HBePostParams::Block4 HBeImgParam::GetDscPostBlock4(int32_t sn) { return ReadPost(sn, &HBePostParams::block4); }
void HBeImgParam::SetDscPostBlock4(int32_t sn, const uint8_t* bytes52) { WriteBlock(sn, &HBePostParams::block4, bytes52); }
void HBeImgParam::SetDscBlackMap(int32_t sn, const uint8_t* source256x8) {
  WithRecord(sn, [&](HBeImgRecord& r) { r.SetDscBlackMap(source256x8); });
}
void HBeImgParam::SetDscColorMap(int32_t sn, const uint8_t* source128x8) {
  WithRecord(sn, [&](HBeImgRecord& r) { r.SetDscColorMap(source128x8); });
}
int32_t HBeImgParam::GetDscColorType(int32_t sn) {
  int32_t type = 0;
  WithRecord(sn, [&](HBeImgRecord& r) { type = r.colorBarType; });
  return type;
}
void HBeImgParam::SetDscColorType(int32_t sn, const int32_t* type) {
  if (type) WithRecord(sn, [&](HBeImgRecord& r) { r.colorBarType = *type; });
}
std::array<uint32_t, 256> HBeImgParam::GetDscDisplayMap(int32_t sn) {
  std::array<uint32_t, 256> map{};
  WithRecord(sn, [&](HBeImgRecord& r) { map = r.displayMap; });
  return map;
}
const uint8_t* HBeImgParam::GetDscPriorityLut(int32_t sn) {
  HBeImgRecord* r = GetInstance()->GetRecord(sn);
  return r ? r->priorityLut.data() : nullptr;
}
void HBeImgParam::SetDscPriorityLut(int32_t sn, const uint8_t* bytes) {
  if (!bytes) return;
  bool held = false;
  WithRecord(sn, [&](HBeImgRecord& r) {
    r.priorityLut.assign(bytes, bytes + kPriorityLutBytes);
    held = true;
  });
  // Image 4 keeps its table to itself.
  if (!held || sn == 4) return;
  HFeRegImage& image = GetFeRegImage();
  HFeRegImage::Block& section = image.GetBlock(HFeRegImage::kColourPriorityBlock);
  for (int32_t w = 0; w < section.words; ++w) section.source[w] = GetLE32(bytes + 4 * w);
  image.WriteBlockNow(HFeRegImage::kColourPriorityBlock);
}
const uint8_t* HBeImgParam::GetDscPriorityInd(int32_t sn) {
  HBeImgRecord* r = GetInstance()->GetRecord(sn);
  return r ? r->priorityInd.data() : nullptr;
}
void HBeImgParam::SetDscPriorityInd(int32_t sn, const uint8_t* bytes) {
  if (bytes) WithRecord(sn, [&](HBeImgRecord& r) { r.priorityInd.assign(bytes, bytes + kPriorityIndBytes); });
}
bool HBeImgParam::SetDscCineData(int32_t sn, const void* source, int32_t length) {
  if (!source || length < 0 || length > DSC_CINE_FRAME_BYTES) return false;
  bool held = false;
  WithRecord(sn, [&](HBeImgRecord& r) {
    if (r.cineFrame.empty()) r.cineFrame.resize(DSC_CINE_FRAME_BYTES);
    std::memcpy(r.cineFrame.data(), source, static_cast<size_t>(length));
    r.cineBytes = length;
    held = true;
  });
  return held;
}
const uint8_t* HBeImgParam::GetDscCineData(int32_t sn, int32_t* length) {
  HBeImgRecord* r = GetInstance()->GetRecord(sn);
  const bool valid = r && r->cineValid && r->cineBytes > 0 && !r->cineFrame.empty();
  if (length) *length = valid ? r->cineBytes : 0;
  return valid ? r->cineFrame.data() : nullptr;
}
const uint8_t* HBeImgParam::GetDscPixelMap(int32_t sn) {
  HBeImgRecord* r = GetInstance()->GetRecord(sn);
  return r ? r->pixelMap.data() : nullptr;
}
const uint8_t* HBeImgParam::GetCurDscPixelMap() { return GetDscPixelMap(HBaseImgParam::GetInstance()->GetCurBcSn()); }
bool HBeImgParam::SetDscPixelMap(int32_t sn, const void* source, int32_t count) {
  if (!source || count < 0 || count > DSC_PIXELS) return false;
  bool held = false;
  WithRecord(sn, [&](HBeImgRecord& r) {
    std::memcpy(r.pixelMap.data(), source, static_cast<size_t>(count));
    held = true;
  });
  return held;
}
bool HBeImgParam::GetDscCurCineDataValid(int32_t sn) {
  bool valid = false;
  WithRecord(sn, [&](HBeImgRecord& r) { valid = r.cineValid; });
  return valid;
}
void HBeImgParam::SetDscCurCineDataValid(int32_t sn, bool valid) {
  WithRecord(sn, [&](HBeImgRecord& r) { r.cineValid = valid; });
  if (HScreenImg* screen = HBaseImgParam::GetBcScreenImg(sn)) {
    screen->Lock();
    screen->Clear();
    screen->Unlock();
  }
}
uint16_t HBeImgParam::GetDscPostValue9(int32_t sn) { return ReadPost(sn, &HBePostParams::value9); }
void HBeImgParam::SetDscPostValue9(int32_t sn, int16_t value) {
  WritePost(sn, &HBePostParams::value9, static_cast<uint16_t>(value));
}

HLineRange HBeImgParam::GetLineRange(int32_t area) {
  HBeImgRecord* r = GetRecord(area);
  return r ? r->lineRange : HLineRange{};
}

uint16_t HBeImgParam::GetSamplesPerLine(int32_t area) {
  HBeImgRecord* r = GetRecord(area);
  return r ? r->bSamplesPerLine : 0;
}
