#include "zivudid/application/preset/HSiteStores.h"

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr uint32_t kFactoryStateTag = 0x804000;
}

HAdminPresetServer::HAdminPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("ADMIN_PRESET");
  SetVersion(1);
  SetFileName("Admin.PSD");
  Load();
}

bool HAdminPresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != kFactoryStateTag || length != 4) return HDataServerBase::ReadRecord(s, tag, length);
  uint8_t b[4];
  if (!ReadPresetBytes(s, 4, b)) return false;
  m_factoryState = static_cast<int32_t>(GetLE32(b));
  return true;
}

bool HAdminPresetServer::WriteOwnRecords(HIOBuffer& s) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(m_factoryState));
  return WritePresetRecord(s, kFactoryStateTag, 4, b);
}
