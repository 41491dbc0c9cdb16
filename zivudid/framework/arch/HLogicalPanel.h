#pragma once
// The step between a control panel's raw key records and the function items:
// physical keys are looked up in the panel's key table and become UI records
// in UI input queue 2; key lamps go the other way, from an item to its keys.
#include <cstdint>
#include <map>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"

struct HKeyPair {
  int32_t key;
  int32_t itemId;  // -10: the key carries no item
};

struct HRemapPair {
  int32_t from;
  int32_t to;
};

enum HRawKeyType : int32_t {
  RAW_CHARACTER = 0,
  RAW_KEY_PRESSED = 1,
  RAW_POINTER_MOVE = 3,
  RAW_KEY_ACTION = 4,
  RAW_TOUCH_MOVE = 5,
  RAW_TOUCH_BUTTON = 6,
  RAW_TOUCH_FIRST = 7,
  RAW_TOUCH_LAST = 12,
  RAW_KNOB = 13,
  RAW_LAMP = 14,
};


class HLogicalPanel {
 public:
  HLogicalPanel() = default;
  virtual ~HLogicalPanel() = default;

  void SetKeyTable(int32_t count, HKeyPair* pairs);
  void SetRemapTable(int32_t count, const HRemapPair* pairs);
  bool LookupKey(int32_t key, int32_t& itemId) const;
  int32_t KeysOfItem(int32_t itemId, int32_t* keys, int32_t maxKeys) const;
  bool SetKeyItem(int32_t key, int32_t itemId);
  void SetItemLight(int32_t itemId, int32_t value);
  void SetKeyTarget(int32_t objectId) { m_keyTarget = objectId; }
  void ReleaseKeyTarget(int32_t objectId);
  int32_t GetKeyTarget() const { return m_keyTarget; }
  void AddKeyMap(int32_t count, const HKeyPair* pairs);
  // Each record is 8 bytes; its first 16 bits are the key.
  void RemoveKeyMap(int32_t count, const uint8_t* records);
  const std::map<int32_t, int32_t>& KeyMap() const { return m_keyMap; }

  virtual bool PopKeyRecord();
  virtual void MapToUiRecord(const HStandardKio& record);

  int32_t RemapCharacter(int32_t code) const;

 private:
  std::map<int32_t, int32_t> m_keyMap;
  int32_t m_keyCount = 0;
  HKeyPair* m_keys = nullptr;
  const HRemapPair* m_remap = nullptr;
  int32_t m_remapCount = 0;
  int32_t m_keyTarget = -10;
};

// What every physical control panel implements; it owns its logical panel.
class HAbstractPanel {
 public:
  HAbstractPanel(void* first, void* second) : m_first(first), m_second(second) {}
  virtual ~HAbstractPanel();
  HAbstractPanel(const HAbstractPanel&) = delete;
  HAbstractPanel& operator=(const HAbstractPanel&) = delete;

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void Reset() = 0;
  virtual void Configure() = 0;
  virtual void SetKeyLight(int32_t key, int32_t value) = 0;
  // Takes one pending hardware report; false when there is none.
  virtual bool ReadReport() = 0;
  virtual void Spare1() = 0;
  virtual void Spare2() = 0;

  void PumpInput();
  void ApplyLightRecords();
  HLogicalPanel* GetLogicalPanel() const { return m_logical; }

 protected:
  void SetLogicalPanel(HLogicalPanel* panel) { m_logical = panel; }
  void* m_first;
  void* m_second;
  int32_t m_values[4] = {};

 private:
  HLogicalPanel* m_logical = nullptr;
};

// Accumulates a panel's encoder or slider reports between events, so that a
// burst of reports becomes one event. An entry is an index and a value.
class HCumulativeInputBuilder {
 public:
  explicit HCumulativeInputBuilder(int32_t kind) : m_kind(kind) {}
  virtual ~HCumulativeInputBuilder() = default;
  virtual bool Accepts(bool all, int32_t index) = 0;
  virtual void Add(uint8_t index, uint8_t value) = 0;
  // Whether enough time passed since the last input to post.
  virtual bool IsDue() = 0;
  virtual void Flush() = 0;
  int32_t GetKind() const { return m_kind; }

 private:
  int32_t m_kind;
};

class HNonCumulativeInputBuilder {
 public:
  virtual ~HNonCumulativeInputBuilder() = default;
  virtual bool Accepts(int32_t field) = 0;
  virtual void Build(const uint8_t* report) = 0;
};

// Times of the panel's input, in milliseconds of the process clock: the stamp
// of the newest report, and the last input time the builders pace against.
uint32_t& NewestReportTime();
uint32_t& PreviousReportTime();
// Stamp := now; last input time := stamp.
void MarkReportStamp();
void RememberReportTime();
