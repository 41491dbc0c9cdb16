#include "zivudid/framework/arch/HLogicalPanel.h"

#include <cstring>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HObject.h"

namespace {
uint32_t g_newestReport = 0;
uint32_t g_previousReport = 0;
constexpr int32_t kMaxLitKeys = 100;
}  // namespace

uint32_t& NewestReportTime() { return g_newestReport; }
uint32_t& PreviousReportTime() { return g_previousReport; }
void MarkReportStamp() { g_newestReport = static_cast<uint32_t>(HOperationSystem::GetMonotonicClock().NowMs()); }
void RememberReportTime() { g_previousReport = g_newestReport; }

void HLogicalPanel::SetKeyTable(int32_t count, HKeyPair* pairs) {
  m_keyCount = pairs ? count : 0;
  m_keys = pairs;
}

void HLogicalPanel::SetRemapTable(int32_t count, const HRemapPair* pairs) {
  m_remapCount = pairs ? count : 0;
  m_remap = pairs;
}

bool HLogicalPanel::LookupKey(int32_t key, int32_t& itemId) const {
  for (int32_t i = 0; i < m_keyCount; ++i) {
    if (m_keys[i].key != key) continue;
    itemId = m_keys[i].itemId;
    if (itemId != -10) return true;
    break;
  }
  // Keys a mode adds for its time (the maintenance menu's key among them).
  const auto added = m_keyMap.find(key);
  if (added == m_keyMap.end()) return false;
  itemId = added->second;
  return itemId != -10;
}

int32_t HLogicalPanel::KeysOfItem(int32_t itemId, int32_t* keys, int32_t maxKeys) const {
  if (itemId == -10 || itemId == -9) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < m_keyCount && n < maxKeys; ++i)
    if (m_keys[i].itemId == itemId) keys[n++] = m_keys[i].key;
  return n;
}

bool HLogicalPanel::SetKeyItem(int32_t key, int32_t itemId) {
  for (int32_t i = 0; i < m_keyCount; ++i) {
    if (m_keys[i].key == key) {
      m_keys[i].itemId = itemId;
      return true;
    }
  }
  return false;
}

void HLogicalPanel::SetItemLight(int32_t itemId, int32_t value) {
  int32_t keys[kMaxLitKeys];
  int32_t n = KeysOfItem(itemId, keys, kMaxLitKeys);
  for (int32_t i = 0; i < n; ++i) PostKeyInput2(RAW_LAMP, value, static_cast<int16_t>(keys[i]));
}

void HLogicalPanel::ReleaseKeyTarget(int32_t objectId) {
  if (m_keyTarget == objectId) m_keyTarget = -10;
}

void HLogicalPanel::AddKeyMap(int32_t count, const HKeyPair* pairs) {
  for (int32_t i = 0; pairs && i < count; ++i) m_keyMap.emplace(pairs[i].key, pairs[i].itemId);
}

void HLogicalPanel::RemoveKeyMap(int32_t count, const uint8_t* records) {
  for (int32_t i = 0; records && i < count; ++i) {
    int16_t key;
    std::memcpy(&key, records + 8 * i, sizeof key);
    m_keyMap.erase(key);
  }
}

bool HLogicalPanel::PopKeyRecord() {
  HStandardKio record;
  if (!PopKeyInput(record)) return false;
  HObject sender;
  if (sender.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_SWALLOW, 0, 0) != 0) return true;
  if (m_keyTarget != -10 &&
      sender.SendMail(m_keyTarget, PANEL_MAIL_TARGET_RECORD, 0, reinterpret_cast<intptr_t>(&record)) != 0)
    return true;
  MapToUiRecord(record);
  return true;
}

int32_t HLogicalPanel::RemapCharacter(int32_t code) const {
  // One pass; a pair later in the table applies to the result of an earlier one.
  for (int32_t i = 0; i < m_remapCount; ++i)
    if (m_remap[i].from == code) code = m_remap[i].to;
  return code;
}

void HLogicalPanel::MapToUiRecord(const HStandardKio& r) {
  int32_t item = -10;
  switch (r.type) {
    case RAW_CHARACTER:
      PostUiInput2(UI_ITEM_CHARACTER, UI_CLICK, RemapCharacter(r.value));
      return;
    case RAW_KEY_PRESSED:
      if (LookupKey(r.key, item)) PostUiInput2(item, UI_CLICK, 0);
      return;
    case RAW_POINTER_MOVE:
      PostUiInput2(UI_ITEM_POINTER_MOVE, UI_INC_DEC, r.value);
      return;
    case RAW_KEY_ACTION:
      if (LookupKey(r.key, item)) PostUiInput2(item, r.value, r.extra);
      return;
    case RAW_TOUCH_MOVE:
      PostUiInput2(UI_ITEM_TOUCH_MOVE, UI_INC_DEC, r.value);
      return;
    case RAW_TOUCH_BUTTON:
      PostUiInput2(UI_ITEM_TOUCH_BUTTON, r.value, 0);
      return;
    case RAW_KNOB:
      if (LookupKey(r.key, item)) PostUiInput2(item, UI_INC_DEC, r.value);
      return;
    default:
      if (r.type >= RAW_TOUCH_FIRST && r.type <= RAW_TOUCH_LAST)
        PostUiInput2(UI_ITEM_TOUCH_FIRST + (r.type - RAW_TOUCH_FIRST), UI_INC_DEC, r.value);
      return;
  }
}

HAbstractPanel::~HAbstractPanel() {
  m_first = m_second = nullptr;
  delete m_logical;
}

void HAbstractPanel::PumpInput() {
  while (ReadReport()) {
  }
  if (!m_logical) return;
  while (m_logical->PopKeyRecord()) {
  }
}

void HAbstractPanel::ApplyLightRecords() {
  HStandardKio r;
  while (PopKeyInput2(r))
    if (r.type == RAW_LAMP) SetKeyLight(r.key, r.value);
}
