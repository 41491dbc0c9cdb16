#pragma once
// The items of the variable part of A-ASSOCIATE-RQ and -AC PDUs. Parse and
// Write work on a buffer whose usable size the caller passes, so a malformed
// length can never make an item read or write outside it; both answer the
// bytes consumed or written, 0 on failure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DcmItemHead {
 public:
  DcmItemHead() = default;
  explicit DcmItemHead(uint8_t type) : m_itemType(type) {}
  DcmItemHead(const DcmItemHead& other) = default;
  virtual ~DcmItemHead() = default;
  virtual uint32_t Parse(const uint8_t* buffer, uint32_t available);
  virtual uint32_t Write(uint8_t* buffer, uint32_t room);
  virtual uint32_t GetLength() { return static_cast<uint32_t>(m_itemLength) + 4; }
  uint8_t GetItemType() const { return m_itemType; }
  uint16_t GetItemLength() const { return m_itemLength; }

 protected:
  uint8_t m_itemType = 0;
  uint8_t m_reserved = 0;
  uint16_t m_itemLength = 0;
};

// An item whose value is one text (UIDs, the version name).
class DcmTextItem : public DcmItemHead {
 public:
  DcmTextItem(uint8_t type, uint32_t capacity, bool allowEmpty)
      : DcmItemHead(type), m_capacity(capacity), m_allowEmpty(allowEmpty) {}
  uint32_t Parse(const uint8_t* buffer, uint32_t available) override;
  uint32_t Write(uint8_t* buffer, uint32_t room) override;
  bool SetText(const char* text);
  const char* GetText() const { return m_text.c_str(); }

 private:
  std::string m_text;
  uint32_t m_capacity;
  bool m_allowEmpty;
};

class ItemAppContext : public DcmTextItem {
 public:
  ItemAppContext() : DcmTextItem(0x10, 64, false) {}
  explicit ItemAppContext(const char* uid) : ItemAppContext() { SetText(uid); }
};
class ItemAbstractSyntax : public DcmTextItem {
 public:
  ItemAbstractSyntax() : DcmTextItem(0x30, 64, true) {}
  explicit ItemAbstractSyntax(const char* uid) : ItemAbstractSyntax() { SetText(uid); }
};
class ItemTransferSyntax : public DcmTextItem {
 public:
  ItemTransferSyntax() : DcmTextItem(0x40, 64, true) {}
  explicit ItemTransferSyntax(const char* uid) : ItemTransferSyntax() { SetText(uid); }
};
class ItemImplClass : public DcmTextItem {
 public:
  ItemImplClass() : DcmTextItem(0x52, 64, false) {}
  explicit ItemImplClass(const char* uid) : ItemImplClass() { SetText(uid); }
};
class ItemImplVersion : public DcmTextItem {
 public:
  ItemImplVersion() : DcmTextItem(0x55, 16, false) {}
  explicit ItemImplVersion(const char* name) : ItemImplVersion() { SetText(name); }
};

class ItemMaxLength : public DcmItemHead {
 public:
  ItemMaxLength() : DcmItemHead(0x51) { m_itemLength = 4; }
  explicit ItemMaxLength(uint32_t v) : ItemMaxLength() { m_maxLength = v; }
  uint32_t Parse(const uint8_t* buffer, uint32_t available) override;
  uint32_t Write(uint8_t* buffer, uint32_t room) override;
  uint32_t GetLength() override { return 8; }
  void SetMaxLength(uint32_t v) { m_maxLength = v; }
  uint32_t GetMaxLength() const { return m_maxLength; }

 private:
  uint32_t m_maxLength = 0;
};

class ItemPresContext : public DcmItemHead {
 public:
  ItemPresContext() : DcmItemHead(0x20) {}
  uint32_t Parse(const uint8_t* buffer, uint32_t available) override;
  uint32_t Write(uint8_t* buffer, uint32_t room) override;
  uint32_t GetLength() override;
  void SetID(uint8_t id) { m_id = id; }
  uint8_t GetID() const { return m_id; }
  bool SetAbstractSyntax(const char* uid) { return m_abstract.SetText(uid); }
  const char* GetAbstractSyntax() const { return m_abstract.GetText(); }
  // Appends unless the same UID is already listed.
  void AddTransferSyntax(const char* uid);
  uint32_t GetTransferSyntaxCount() const { return static_cast<uint32_t>(m_transfers.size()); }
  const char* GetTransferSyntax(uint32_t index) const;

 private:
  uint8_t m_id = 0;
  ItemAbstractSyntax m_abstract;
  std::vector<std::unique_ptr<ItemTransferSyntax>> m_transfers;
};

class ItemPresContextAC : public DcmItemHead {
 public:
  ItemPresContextAC() : DcmItemHead(0x21) {}
  ItemPresContextAC(uint8_t id, const char* ts, uint32_t result) : ItemPresContextAC() {
    m_id = id;
    m_result = result;
    m_transfer.SetText(ts ? ts : "");
  }
  uint32_t Parse(const uint8_t* buffer, uint32_t available) override;
  uint32_t Write(uint8_t* buffer, uint32_t room) override;
  uint32_t GetLength() override;
  void SetID(uint8_t id) { m_id = id; }
  uint8_t GetID() const { return m_id; }
  void SetResult(uint32_t r) { m_result = r; }
  uint32_t GetResult() const { return m_result; }
  bool SetTransferSyntax(const char* uid) { return m_transfer.SetText(uid); }
  const char* GetTransferSyntax() const { return m_transfer.GetText(); }

 private:
  uint8_t m_id = 0;
  uint32_t m_result = 0;
  ItemTransferSyntax m_transfer;
};

class ItemRoleSelect : public DcmItemHead {
 public:
  enum Role : int32_t { ROLE_SCU = 0, ROLE_SCP = 1, ROLE_BOTH = 2 };
  ItemRoleSelect() : DcmItemHead(0x54) {}
  ItemRoleSelect(const char* uid, int32_t role) : ItemRoleSelect() {
    SetUID(uid);
    m_role = role;
  }
  uint32_t Parse(const uint8_t* buffer, uint32_t available) override;
  uint32_t Write(uint8_t* buffer, uint32_t room) override;
  uint32_t GetLength() override;
  bool SetUID(const char* uid);
  const char* GetUID() const { return m_uid.c_str(); }
  void SetRole(int32_t role) { m_role = role; }
  int32_t GetRole() const { return m_role; }
  static int32_t RoleFromFlags(uint8_t scu, uint8_t scp, int32_t current);

 private:
  uint16_t m_uidLength = 0;
  std::string m_uid;
  int32_t m_role = ROLE_BOTH;
};

using DcmRoleList = std::vector<std::unique_ptr<ItemRoleSelect>>;

class ItemUserInfo : public DcmItemHead {
 public:
  ItemUserInfo() : DcmItemHead(0x50) {}
  ~ItemUserInfo() override = default;
  uint32_t Parse(const uint8_t* buffer, uint32_t available) override;
  uint32_t Write(uint8_t* buffer, uint32_t room) override;
  uint32_t GetLength() override;
  // roles null leaves the role list as it is.
  void Set(uint32_t maxLength, const char* classUID, const char* version, const DcmRoleList* roles);
  uint32_t GetMaxLength() const { return m_maxLength.GetMaxLength(); }
  const char* GetClassUID() const { return m_implClass.GetText(); }
  const char* GetVersion() const { return m_version ? m_version->GetText() : nullptr; }
  const DcmRoleList& GetRoles() const { return m_roles; }
  void Clear();

 private:
  ItemMaxLength m_maxLength;
  ItemImplClass m_implClass;
  std::unique_ptr<ItemImplVersion> m_version;
  DcmRoleList m_roles;
};

void CopyRoles(const DcmRoleList& from, DcmRoleList& to);
