/*
 * Queries each parameter in the table by mail and later sends the values back in table order.
 */
#include "zivudid/application/UltraSys/Para/HVolumeScanRestore.h"

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"

namespace {
constexpr int32_t kPointRangeObject = 3657;
}

void HVolumeScanRestore::Save(HObject& sender) {
  for (Kept& k : m_kept) k.value = static_cast<int32_t>(sender.SendMail(k.objectId, k.mailId, ParaOp::kQuery, 0));
  m_saved = true;
}

void HVolumeScanRestore::Restore(HObject& sender) {
  // Before a Save the table holds only zeros, which would overwrite the live settings.
  if (!m_saved) return;
  // m_saved stays set, so another call sends the same values again.
  for (const Kept& k : m_kept) {
    if (k.objectId == kPointRangeObject) sender.SendMail(k.objectId, k.mailId, ParaOp::kReset, 0);
    sender.SendMail(k.objectId, k.mailId, ParaOp::kSet, k.value);
  }
}
