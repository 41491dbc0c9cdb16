#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"

#include <cstring>

HSystemBodyMarkParaKeeper::HSystemBodyMarkParaKeeper(HObject* parent) : HObject(parent, kObjectId) { Init(); }

void HSystemBodyMarkParaKeeper::Init() {
  const int32_t none = -1;
  for (Record& r : m_slots) {
    r.fill(0);
    std::memcpy(r.data(), &none, sizeof none);
  }
}

void HSystemBodyMarkParaKeeper::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kReadMail:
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
    default:
      HObject::OnMail(record);
  }
}
