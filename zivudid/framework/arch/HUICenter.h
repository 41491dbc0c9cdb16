#pragma once
// The function-item catalogue and the UI centre (object 9). Every input is a
// function item; the catalogue says which mail it produces and whether it is
// masked, and the UI centre turns UI records into those mails.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"

constexpr int32_t UI_CENTER_ID = 9;
constexpr int32_t FUNC_ITEM_NOT_FOUND = -10;

enum HFuncItemFlag : uint8_t {
  FUNC_FLAG_OFF = 1,
  FUNC_FLAG_MASKED = 2,
  FUNC_FLAG_MARK = 4,
};

enum HUiCenterMail : int32_t {
  // Published when items are switched off or on again (param: the count in
  // the low byte, nonzero high byte for off; data: the item ids): the panel's
  // key lights, a menu row's selected look and a touch button's highlight
  // follow it.
  UI_MAIL_OFF_STATES = 13,
  UI_MAIL_ITEM_STATES = 14,
  UI_MAIL_MARK_STATE = 22,
  UI_MAIL_PUSH_MASK = 0x401c,
  UI_MAIL_POP_MASK = 0x401d,
  UI_MAIL_SET_MASKED = 0x4023,
  UI_MAIL_SET_OFF = 0x4024,
  UI_MAIL_HELP_MODE = 0x4025,
  UI_MAIL_SET_MARK = 0x402c,
  UI_MAIL_LOG_INPUT = 0x408a,
  UI_MAIL_HELP_MANUAL = 0x580a,
};

class HFuncItem {
 public:
  // The receiver of a function this program has nobody for yet: the item
  // shows, and its press goes nowhere.
  static constexpr int32_t kNoReceiver = -10;
  // The parameter question (low byte of the mail's parameter) that answers
  // a parameter's value.
  static constexpr uint8_t kValueQuery = 9;

  HFuncItem() = default;
  void Set(int32_t id, int32_t kind, int32_t spare, int32_t receiver, int32_t mail, int32_t stateMail, int32_t data,
           uint16_t param, const char* name, uint8_t flags, const char* help, uint8_t hasHelp);
  void SetName(const char* name) { this->name = name ? name : ""; }
  void SetHelpText(const char* text) { help = text ? text : ""; }

  int32_t id = 0;
  int32_t kind = 0;
  int32_t spare = 0;
  int32_t receiver = 0;
  int32_t mail = 0;
  int32_t stateMail = 0;
  int32_t data = 0;
  uint16_t param = 0;
  std::string name;
  uint8_t flags = 0;
  std::string help;
  uint8_t hasHelp = 0;
  // The question whose answer the item's rows word as its value: the value
  // itself, unless the parameter keeps a code and answers what it shows to
  // another question. The catalogue's fixed table has no such items.
  uint8_t shownValueQuery = kValueQuery;
};

struct HStaticFuncItem {
  int32_t id;
  int32_t kind;
  int32_t spare;
  int32_t receiver;
  int32_t mail;
  int32_t stateMail;
  int32_t data;
  uint16_t param;
  const char* name;
  const char* help;
  uint8_t hasHelp;
};

// A fixed list of function items handed out on request (the imaging root's
// lists of what a mode locks); the lists live as long as the program.
struct HFuncItemList {
  const int32_t* ids = nullptr;
  int32_t count = 0;
};

struct HMaskFuncReqParam {
  const HObject* owner = nullptr;
  const int32_t* ids = nullptr;  // the asker keeps them while the request stands
  int32_t count = 0;
  uint8_t exclusive = 0;
};

// One state record per item, as published with mail 14.
struct HFuncItemState {
  int32_t id;
  uint8_t enabled;
};

class HFuncPackage {
 public:
  virtual ~HFuncPackage() = default;
  std::vector<HFuncItem> items;
};

class HFuncItemCatalog {
 public:
  HFuncItemCatalog();
  void SetStaticTable(int32_t count, const HStaticFuncItem* entries, uint8_t* flags);
  void Reset();
  void Find(HFuncItem& out, int32_t id) const;
  bool IsItemMasked(int32_t id) const;
  int32_t GetItemCount() const;
  void FillItemStates(HFuncItemState* states) const;
  void AddItem(const HFuncItem& item);
  void AddItems(const std::vector<HFuncItem>& items);
  void AddPackage(const HFuncPackage& package);
  void RemoveItem(int32_t id);
  void RemoveItems(const std::vector<HFuncItem>& items);
  void SetItemFlags(int32_t id, uint8_t bits, bool set);
  void PushMaskRequest(const HMaskFuncReqParam& request);
  void RemoveMaskRequest(const HObject* owner);
  // Whether the id is in either table.
  bool Exists(int32_t id) const;

  static bool IsNeverMasked(int32_t id);

 private:
  int32_t StaticIndex(int32_t id) const;
  bool EffectiveMasked(int32_t id, uint8_t flags) const;

  const HStaticFuncItem* m_entries = nullptr;
  uint8_t* m_flags = nullptr;
  int32_t m_count = 0;
  std::list<HMaskFuncReqParam> m_masks;  // front is the newest
  std::vector<HFuncItem> m_dynamic;
};

// Who opens the help manual when its item's mail reaches the UI centre
// (the manual's browser lives above this layer).
using HHelpManualOpener = void (*)();
void SetHelpManualOpener(HHelpManualOpener opener);
// Opens the manual through its opener (nothing before one is set): the help
// item's mail and the Setup tree's help entry both come here.
void RunHelpManualOpener();
HFuncItemCatalog& GetFuncItemCatalog();

class HUiCenterBase {
 public:
  virtual ~HUiCenterBase() = default;
  virtual bool PopUiInput(HMessage& record) = 0;
  virtual bool PopUiInput2(HMessage& record) = 0;
};

// Receives every record of UI input queue 2 before it is translated.
class HUiLog {
 public:
  virtual ~HUiLog() = default;
  virtual void Log(const HStandardUi& record) = 0;
};

class HUICenter : public HObject, public HUiCenterBase {
 public:
  HUICenter(HObject* parent, HUiLog* observer);
  void OnMail(HMessage& record) override;
  bool PopUiInput(HMessage& record) override;
  bool PopUiInput2(HMessage& record) override;
  bool TranslateInput(const HStandardUi& input, HMessage& record);
  static void BuildItemMail(int32_t action, intptr_t value, const HFuncItem& item, HMessage& record);
  bool IsHelpMode() const { return m_helpMode != 0; }
  void PublishItemStates();

 private:
  uint8_t m_helpMode = 0;
  HUiLog* m_observer;
};

// The type of the probe link the imaging side runs with (0 none, 4 USB
// probe, 5 wireless probe, ...). The translation routes the wireless probe's
// own keys by it; the imaging start-up installs the source, so that the
// framework knows no probe. Without one the link counts as none.
using HProbeLinkTypeSource = int32_t (*)();
void SetProbeLinkTypeSource(HProbeLinkTypeSource source);

// Pushes a mask request for its lifetime.
class HFuncMaskGuard {
 public:
  HFuncMaskGuard(const HObject* owner, const int32_t* ids, int32_t count, bool exclusive);
  ~HFuncMaskGuard();
  HFuncMaskGuard(const HFuncMaskGuard&) = delete;
  HFuncMaskGuard& operator=(const HFuncMaskGuard&) = delete;

 private:
  const HObject* m_owner;
};
