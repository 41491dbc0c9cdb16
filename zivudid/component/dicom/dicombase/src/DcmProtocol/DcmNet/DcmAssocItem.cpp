#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmAssocItem.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmWire.h"

using namespace DcmWire;

uint32_t DcmItemHead::Parse(const uint8_t* b, uint32_t available) {
  if (!b || available < 4) return 0;
  m_itemType = b[0];
  m_reserved = b[1];
  m_itemLength = Get16(b + 2);
  return 4;
}

uint32_t DcmItemHead::Write(uint8_t* b, uint32_t room) {
  if (!b || room < 4) return 0;
  b[0] = m_itemType;
  b[1] = 0;
  Put16(b + 2, m_itemLength);
  return 4;
}

bool DcmTextItem::SetText(const char* text) {
  if (!text) {
    DCM_ASSERT(false);
    m_text.clear();
    m_itemLength = 0;
    return false;
  }
  size_t n = std::strlen(text);
  if (n > m_capacity) n = m_capacity;
  m_text.assign(text, n);
  m_itemLength = static_cast<uint16_t>(n);
  return true;
}

uint32_t DcmTextItem::Parse(const uint8_t* b, uint32_t available) {
  if (DcmItemHead::Parse(b, available) == 0) return 0;
  // A text longer than the item can hold is malformed, not cut.
  if (m_itemLength > m_capacity || 4u + m_itemLength > available) return 0;
  if (m_itemLength == 0 && !m_allowEmpty) return 0;
  m_text.assign(reinterpret_cast<const char*>(b + 4), m_itemLength);
  // Embedded zero bytes would make the text differ from its length.
  m_text.resize(std::strlen(m_text.c_str()));
  return 4u + m_itemLength;
}

uint32_t DcmTextItem::Write(uint8_t* b, uint32_t room) {
  if (m_text.empty() || room < 4 + m_text.size()) return 0;
  m_itemLength = static_cast<uint16_t>(m_text.size());
  DcmItemHead::Write(b, room);
  std::memcpy(b + 4, m_text.data(), m_text.size());
  return 4u + m_itemLength;
}

uint32_t ItemMaxLength::Parse(const uint8_t* b, uint32_t available) {
  if (available < 8 || DcmItemHead::Parse(b, available) == 0) return 0;
  m_maxLength = Get32(b + 4);
  return 8;
}

uint32_t ItemMaxLength::Write(uint8_t* b, uint32_t room) {
  if (!b || room < 8) return 0;
  m_itemLength = 4;
  DcmItemHead::Write(b, room);
  Put32(b + 4, m_maxLength);
  return 8;
}

void ItemPresContext::AddTransferSyntax(const char* uid) {
  if (!uid) return;
  for (auto& t : m_transfers)
    if (std::strcmp(t->GetText(), uid) == 0) return;
  m_transfers.push_back(std::make_unique<ItemTransferSyntax>(uid));
}

const char* ItemPresContext::GetTransferSyntax(uint32_t index) const {
  return index < m_transfers.size() ? m_transfers[index]->GetText() : nullptr;
}

uint32_t ItemPresContext::GetLength() {
  uint32_t len = 4 + m_abstract.GetLength();
  for (auto& t : m_transfers) len += t->GetLength();
  m_itemLength = static_cast<uint16_t>(len);
  return len + 4;
}

uint32_t ItemPresContext::Parse(const uint8_t* b, uint32_t available) {
  if (DcmItemHead::Parse(b, available) == 0) return 0;
  uint32_t total = 4u + m_itemLength;
  if (total > available || m_itemLength < 4) return 0;
  m_id = b[4];
  uint32_t used = m_abstract.Parse(b + 8, total - 8);
  if (used == 0) return 0;
  uint32_t pos = 8 + used;
  while (pos < total) {
    auto t = std::make_unique<ItemTransferSyntax>();
    uint32_t n = t->Parse(b + pos, total - pos);
    if (n == 0) return 0;
    pos += n;
    m_transfers.push_back(std::move(t));
  }
  return pos == total ? total : 0;
}

uint32_t ItemPresContext::Write(uint8_t* b, uint32_t room) {
  uint32_t total = GetLength();
  if (!b || room < total) return 0;
  DcmItemHead::Write(b, room);
  b[4] = m_id;
  b[5] = b[6] = b[7] = 0;
  uint32_t pos = 8;
  uint32_t n = m_abstract.Write(b + pos, room - pos);
  // An empty abstract syntax is still a valid (if useless) sub-item.
  if (n == 0 && std::strlen(m_abstract.GetText()) == 0 && room - pos >= 4) {
    b[pos] = 0x30;
    b[pos + 1] = 0;
    Put16(b + pos + 2, 0);
    n = 4;
  }
  if (n == 0) return 0;
  pos += n;
  for (auto& t : m_transfers) {
    n = t->Write(b + pos, room - pos);
    if (n == 0) return 0;
    pos += n;
  }
  return pos == total ? pos : 0;
}

uint32_t ItemPresContextAC::GetLength() {
  uint32_t len = 4 + m_transfer.GetLength();
  m_itemLength = static_cast<uint16_t>(len);
  return len + 4;
}

uint32_t ItemPresContextAC::Parse(const uint8_t* b, uint32_t available) {
  if (available < 8 || DcmItemHead::Parse(b, available) == 0) return 0;
  m_id = b[4];
  m_result = b[6];
  uint32_t n = m_transfer.Parse(b + 8, available - 8);
  if (n == 0) return 0;
  return 8 + n;
}

uint32_t ItemPresContextAC::Write(uint8_t* b, uint32_t room) {
  if ((m_id & 1) == 0) return 0;
  uint32_t total = GetLength();
  if (!b || room < total) return 0;
  DcmItemHead::Write(b, room);
  b[4] = m_id;
  b[5] = 0;
  b[6] = static_cast<uint8_t>(m_result);
  b[7] = 0;
  uint32_t n;
  if (std::strlen(m_transfer.GetText()) == 0) {
    // A refused context may carry an empty transfer syntax sub-item.
    b[8] = 0x40;
    b[9] = 0;
    Put16(b + 10, 0);
    n = 4;
  } else {
    n = m_transfer.Write(b + 8, room - 8);
  }
  if (n == 0) return 0;
  return 8 + n == total ? total : 0;
}

bool ItemRoleSelect::SetUID(const char* uid) {
  if (!uid) {
    DCM_ASSERT(false);
    m_uid.clear();
    m_uidLength = 0;
    return false;
  }
  size_t n = std::strlen(uid);
  if (n > 64) n = 64;
  m_uid.assign(uid, n);
  m_uidLength = static_cast<uint16_t>(n);
  return true;
}

int32_t ItemRoleSelect::RoleFromFlags(uint8_t scu, uint8_t scp, int32_t current) {
  if (scu & scp) return ROLE_BOTH;
  if (scu) return ROLE_SCU;
  if (scp) return ROLE_SCP;
  return current;
}

uint32_t ItemRoleSelect::GetLength() {
  m_itemLength = static_cast<uint16_t>(m_uidLength + 4);
  return m_uidLength + 8u;
}

uint32_t ItemRoleSelect::Parse(const uint8_t* b, uint32_t available) {
  if (available < 6 || DcmItemHead::Parse(b, available) == 0) return 0;
  if (m_itemLength == 0) return 0;
  m_uidLength = Get16(b + 4);
  if (m_uidLength == 0 || m_uidLength > 64) return 0;
  if (8u + m_uidLength > available) return 0;
  m_uid.assign(reinterpret_cast<const char*>(b + 6), m_uidLength);
  m_role = RoleFromFlags(b[6 + m_uidLength], b[7 + m_uidLength], m_role);
  return 8u + m_uidLength;
}

uint32_t ItemRoleSelect::Write(uint8_t* b, uint32_t room) {
  if (m_uid.empty()) return 0;
  uint32_t total = GetLength();
  if (!b || room < total) return 0;
  DcmItemHead::Write(b, room);
  Put16(b + 4, m_uidLength);
  std::memcpy(b + 6, m_uid.data(), m_uidLength);
  uint8_t scu = 0, scp = 0;
  switch (m_role) {
    case ROLE_SCU: scu = 1; break;
    case ROLE_SCP: scp = 1; break;
    case ROLE_BOTH: scu = scp = 1; break;
    default: DCM_ASSERT(false); break;
  }
  b[6 + m_uidLength] = scu;
  b[7 + m_uidLength] = scp;
  return total;
}

void CopyRoles(const DcmRoleList& from, DcmRoleList& to) {
  to.clear();
  for (auto& r : from) to.push_back(std::make_unique<ItemRoleSelect>(*r));
}

void ItemUserInfo::Clear() {
  m_maxLength.SetMaxLength(0);
  m_implClass = ItemImplClass();
  m_version.reset();
  m_roles.clear();
}

void ItemUserInfo::Set(uint32_t maxLength, const char* classUID, const char* version, const DcmRoleList* roles) {
  m_maxLength.SetMaxLength(maxLength);
  m_implClass.SetText(classUID ? classUID : "");
  if (!m_version) m_version = std::make_unique<ItemImplVersion>();
  m_version->SetText(version ? version : "");
  if (roles) CopyRoles(*roles, m_roles);
}

uint32_t ItemUserInfo::GetLength() {
  uint32_t len = m_maxLength.GetLength() + m_implClass.GetLength();
  if (m_version) len += m_version->GetLength();
  for (auto& r : m_roles) len += r->GetLength();
  m_itemLength = static_cast<uint16_t>(len);
  return len + 4;
}

uint32_t ItemUserInfo::Parse(const uint8_t* b, uint32_t available) {
  if (DcmItemHead::Parse(b, available) == 0) return 0;
  uint32_t total = 4u + m_itemLength;
  if (total > available) return 0;
  bool haveMax = false;
  uint32_t pos = 4;
  while (pos + 4 <= total) {
    uint8_t type = b[pos];
    uint32_t n = 0;
    if (type == 0x51) {
      n = m_maxLength.Parse(b + pos, total - pos);
      haveMax = n != 0;
    } else if (type == 0x52) {
      n = m_implClass.Parse(b + pos, total - pos);
    } else if (type == 0x54) {
      auto r = std::make_unique<ItemRoleSelect>();
      n = r->Parse(b + pos, total - pos);
      if (n) m_roles.push_back(std::move(r));
    } else if (type == 0x55) {
      if (!m_version) m_version = std::make_unique<ItemImplVersion>();
      n = m_version->Parse(b + pos, total - pos);
    } else {
      break;  // the rest of the item is not ours to read
    }
    if (n == 0) return 0;
    pos += n;
  }
  // A maximum of 0 says the sender sets no limit (PS3.8 D.1): only this
  // side's own limit holds then.
  if (!haveMax) return 0;
  return total;
}

uint32_t ItemUserInfo::Write(uint8_t* b, uint32_t room) {
  uint32_t total = GetLength();
  if (!b || room < total) return 0;
  DcmItemHead::Write(b, room);
  uint32_t pos = 4;
  uint32_t n = m_maxLength.Write(b + pos, room - pos);
  if (n == 0) return 0;
  pos += n;
  n = m_implClass.Write(b + pos, room - pos);
  if (n == 0) return 0;
  pos += n;
  if (m_version) {
    n = m_version->Write(b + pos, room - pos);
    if (n == 0) return 0;
    pos += n;
  }
  for (auto& r : m_roles) {
    n = r->Write(b + pos, room - pos);
    if (n == 0) return 0;
    pos += n;
  }
  return pos == total ? total : 0;
}
