/*
 * Holds two 88-byte records that mails read and overwrite, and replaces both together when a
 * layout change is announced. A change between single-B layouts asks a cine partition for the
 * records; any other change picks one image of the outgoing layout and reads it through the
 * installed reader. Until a reader is installed, those other changes leave the slots as they were.
 */
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"

#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"

namespace {
HSystemBodyMarkParaKeeper::ImageRecordsReader g_readImageRecords = nullptr;

bool Within(int32_t code, int32_t first, int32_t last) { return code >= first && code <= last; }
}  // namespace

void HSystemBodyMarkParaKeeper::SetImageRecordsReader(ImageRecordsReader reader) { g_readImageRecords = reader; }

HSystemBodyMarkParaKeeper::HSystemBodyMarkParaKeeper(HObject* parent) : HObject(parent, kObjectId) {
  Init();
  SubscribeMail(kLayoutChanging, DISP_MODE_CONTEXT_ID);
}

HSystemBodyMarkParaKeeper::~HSystemBodyMarkParaKeeper() { UnsubscribeMail(kLayoutChanging, DISP_MODE_CONTEXT_ID); }

// Zeroing alone would leave identifier 0, so -1 is written over the first four bytes to mark the
// record empty.
void HSystemBodyMarkParaKeeper::EmptyRecord(uint8_t* record) {
  const int32_t none = -1;
  std::memset(record, 0, kRecordBytes);
  std::memcpy(record, &none, sizeof none);
}

void HSystemBodyMarkParaKeeper::Init() {
  for (Record& r : m_slots) EmptyRecord(r.data());
}

const HModeImage* HSystemBodyMarkParaKeeper::ImageToKeep(const HDispModeInfo& shown, int32_t next) {
  const int32_t current = shown.modeId;
  // A position beyond the pictures shown gives null, and the caller then keeps its slots.
  const auto bImage = [&shown](int32_t i) -> const HModeImage* {
    return i >= 0 && i < 4 && i < shown.shown2DCount ? shown.shown2D[i] : nullptr;
  };
  // Within the dual or the quad family the marks of the image that becomes
  // current are kept.
  const bool dual = (current == kDualLeft || current == kDualRight) && (next == kDualLeft || next == kDualRight);
  // The picture is chosen by the next layout's position, not the current one: going from 0x1211 to
  // 0x1212 gives index 1, the second picture.
  if (dual) return bImage(next - kDualLeft);
  if (Within(current, kFirstQuad, kLastQuad) && Within(next, kFirstQuad, kLastQuad)) return bImage(next - kFirstQuad);
  // Into another family: the time-line, spectrum, volume or panorama image
  // shown carries the marks before any B picture does.
  const HModeImage* m = shown.shownMCount > 0 ? shown.shownM[0] : nullptr;
  for (const HModeImage* image : {m, static_cast<const HModeImage*>(shown.pwImg), static_cast<const HModeImage*>(shown.cwImg),
                                  static_cast<const HModeImage*>(shown.volumeRenderImg),
                                  static_cast<const HModeImage*>(shown.wideViewReconImg)})
    if (image) return image;
  return bImage(0);
}

void HSystemBodyMarkParaKeeper::OnLayoutChanging(int32_t next, const HDispModeInfo* shown) {
  if (!shown) return;
  // Both halves start empty, so whatever the partition or reader does not fill reaches the slots
  // as an empty record, not as stack bytes.
  uint8_t records[2 * kRecordBytes];
  EmptyRecord(records);
  EmptyRecord(records + kRecordBytes);
  const int32_t current = shown->modeId;
  if (Within(current, kFirstSingleB, kLastSingleB) && Within(next, kFirstSingleB, kLastSingleB)) {
    // The B pictures' own records are kept by their cine partitions.
    SendMail(kFirstBcPartition + (next - kFirstSingleB), kPartitionRecordsMail, 0, reinterpret_cast<intptr_t>(records));
  } else {
    const HModeImage* image = ImageToKeep(*shown, next);
    // Returning here skips the copies below, so the earlier marks survive.
    if (!image || !g_readImageRecords) return;
    g_readImageRecords(*image, records);
  }
  std::memcpy(m_slots[0].data(), records, kRecordBytes);
  std::memcpy(m_slots[1].data(), records + kRecordBytes, kRecordBytes);
}

void HSystemBodyMarkParaKeeper::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kReadMail:
      // The buffer must have room for 176 bytes; a null one is left unanswered.
      if (auto* out = reinterpret_cast<uint8_t*>(record.data)) {
        std::memcpy(out, m_slots[0].data(), kRecordBytes);
        std::memcpy(out + kRecordBytes, m_slots[1].data(), kRecordBytes);
      }
      return;
    case kWriteMail: {
      // Only the two slots exist; another number writes nothing.
      const auto* in = reinterpret_cast<const uint8_t*>(record.data);
      if (in && record.param <= 1) std::memcpy(m_slots[record.param].data(), in, kRecordBytes);
      return;
    }
    case kLayoutChanging:
      OnLayoutChanging(record.param, reinterpret_cast<const HDispModeInfo*>(record.data));
      return;
    default:
      HObject::OnMail(record);
  }
}
