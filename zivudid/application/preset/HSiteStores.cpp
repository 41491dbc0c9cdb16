/*
 * Keeps the login option, the last login name and the flag that the option still has its default,
 * and saves them as tagged records. The constructor names the store and its file before Load,
 * which depends on them. ReadRecord and WriteOwnRecords must agree on tags, lengths and byte
 * order, while OnMail answers queries from memory and saves after each change it accepts.
 */
#include "zivudid/application/preset/HSiteStores.h"

#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr uint32_t kOptionDefaultTag = 0x00804005;
// The files written before the option existed kept the same flag here.
constexpr uint32_t kOldFactoryStateTag = 0x00804000;
constexpr uint32_t kLoginOptionTag = 0x01014001;
constexpr uint32_t kLastLoginTag = 0x01014002;
}  // namespace

HAdminPresetServer::HAdminPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("ADMIN_PRESET");
  SetVersion(1);
  SetFileName("Admin.PSD");
  Load();
}

void HAdminPresetServer::SetDefaults() {
  m_loginOption = 0;
  std::memset(m_lastLogin, 0, sizeof m_lastLogin);
  std::strcpy(m_lastLogin, "Admin");
  m_optionDefault = 1;
}

// A known tag with an unexpected length is not read here but goes on to the base class.
bool HAdminPresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if ((tag == kOptionDefaultTag || tag == kOldFactoryStateTag || tag == kLoginOptionTag) && length == 4) {
    uint8_t b[4];
    if (!ReadPresetBytes(s, 4, b)) return false;
    // The two numbers differ in byte order: option 1 is stored as 00 00 00 01, flag 1 as 01 00 00
    // 00. WriteOwnRecords keeps the same split.
    if (tag == kLoginOptionTag) m_loginOption = GetBE32(b) != 0 ? 1 : 0;
    else m_optionDefault = static_cast<int32_t>(GetLE32(b));
    return true;
  }
  if (tag == kLastLoginTag && length == kAdminNameBytes) {
    uint8_t b[kAdminNameBytes];
    if (!ReadPresetBytes(s, kAdminNameBytes, b)) return false;
    std::memcpy(m_lastLogin, b, kAdminNameBytes);
    // Forces an end on the stored name, so at most 32 characters of the 33 bytes count.
    m_lastLogin[kAdminNameBytes - 1] = 0;
    return true;
  }
  return HDataServerBase::ReadRecord(s, tag, length);
}

bool HAdminPresetServer::WriteOwnRecords(HIOBuffer& s) {
  uint8_t flag[4], option[4], name[kAdminNameBytes] = {};
  PutLE32(flag, static_cast<uint32_t>(m_optionDefault));
  PutBE32(option, static_cast<uint32_t>(m_loginOption));
  std::memcpy(name, m_lastLogin, strnlen(m_lastLogin, kAdminNameBytes - 1));
  return WritePresetRecord(s, kOptionDefaultTag, 4, flag) && WritePresetRecord(s, kLoginOptionTag, 4, option) &&
         WritePresetRecord(s, kLastLoginTag, kAdminNameBytes, name);
}

void HAdminPresetServer::OnMail(HMessage& r) {
  if (r.mailId == MAIL_ADMIN_LOGIN_OPTION) {
    if (r.param == ADMIN_GET) {
      r.result = m_loginOption;
    } else if (r.param == ADMIN_SET) {
      m_loginOption = r.data != 0 ? 1 : 0;
      // Any set clears the default flag, even one that repeats the current value.
      m_optionDefault = 0;
      r.result = Save() ? 1 : 0;
    }
    return;
  }
  if (r.mailId == MAIL_ADMIN_LAST_LOGIN) {
    if (r.param == ADMIN_GET) {
      // Hands out the store's own buffer, so the text changes with the next set.
      r.result = reinterpret_cast<intptr_t>(m_lastLogin);
    } else if (r.param == ADMIN_SET) {
      const char* name = reinterpret_cast<const char*>(r.data);
      if (!name) return;
      std::memset(m_lastLogin, 0, sizeof m_lastLogin);
      std::memcpy(m_lastLogin, name, strnlen(name, kAdminNameBytes - 1));
      r.result = Save() ? 1 : 0;
    }
    return;
  }
  HDataServerBase::OnMail(r);
}
