#include "zivudid/framework/arch/HUICenter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/arch/HWlanProbeKeys.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "src/kernel/HResManager.h"

namespace {
// The help manual's item: its mail opens the manual's browser.
HHelpManualOpener g_helpManualOpener = nullptr;

const int32_t kNeverMasked[] = {UI_ITEM_CHARACTER, UI_ITEM_LEFT_BUTTON, UI_ITEM_RIGHT_BUTTON, UI_ITEM_POINTER_MOVE,
                                UI_ITEM_TOUCH_MOVE, UI_ITEM_TOUCH_BUTTON, UI_ITEM_TOUCH_FIRST, 0x8012, 0x8013, 0x8015, 0x8014,
                                0x8016, UI_ITEM_TEXT};


// Texts shown to the user go through the translation of the current language.
const char* ShownText(const char* text) { return text ? Translate(text) : ""; }

// Handed to the wireless probe object by address.
HProbeKeyRecord g_probeKey;

std::atomic<HProbeLinkTypeSource> g_probeLinkType{nullptr};

int32_t ProbeLinkType() {
  HProbeLinkTypeSource source = g_probeLinkType.load();
  return source ? source() : 0;
}

}  // namespace

void SetProbeLinkTypeSource(HProbeLinkTypeSource source) { g_probeLinkType.store(source); }

void HFuncItem::Set(int32_t id_, int32_t kind_, int32_t spare_, int32_t receiver_, int32_t mail_, int32_t stateMail_,
                    int32_t data_, uint16_t param_, const char* name_, uint8_t flags_, const char* help_,
                    uint8_t hasHelp_) {
  id = id_;
  kind = kind_;
  spare = spare_;
  receiver = receiver_;
  mail = mail_;
  stateMail = stateMail_;
  data = data_;
  param = param_;
  SetName(name_);
  flags = flags_;
  SetHelpText(help_);
  hasHelp = hasHelp_;
  shownValueQuery = kValueQuery;
}

// ------------------------------------------------------------- catalogue

HFuncItemCatalog& GetFuncItemCatalog() {
  static HFuncItemCatalog catalog;
  return catalog;
}

HFuncItemCatalog::HFuncItemCatalog() { m_masks.push_front(HMaskFuncReqParam{}); }

bool HFuncItemCatalog::IsNeverMasked(int32_t id) {
  return std::find(std::begin(kNeverMasked), std::end(kNeverMasked), id) != std::end(kNeverMasked);
}

void HFuncItemCatalog::SetStaticTable(int32_t count, const HStaticFuncItem* entries, uint8_t* flags) {
  m_count = count;
  m_entries = entries;
  m_flags = flags;
}

void HFuncItemCatalog::Reset() {
  m_dynamic.clear();
  for (int32_t i = 0; m_flags && i < m_count && m_entries[i].id != 0; ++i) m_flags[i] = FUNC_FLAG_OFF;
  m_masks.clear();
  m_masks.push_front(HMaskFuncReqParam{});
}

int32_t HFuncItemCatalog::StaticIndex(int32_t id) const {
  for (int32_t i = 0; m_entries && i < m_count && m_entries[i].id != 0; ++i)
    if (m_entries[i].id == id) return i;
  return -1;
}

bool HFuncItemCatalog::EffectiveMasked(int32_t id, uint8_t flags) const {
  if (IsNeverMasked(id)) return false;
  if (flags & FUNC_FLAG_MASKED) return true;
  const HMaskFuncReqParam& head = m_masks.front();
  bool listed = head.ids && std::find(head.ids, head.ids + std::max(head.count, 0), id) != head.ids + std::max(head.count, 0);
  return listed ? head.exclusive == 0 : head.exclusive != 0;
}

void HFuncItemCatalog::Find(HFuncItem& out, int32_t id) const {
  int32_t i = StaticIndex(id);
  if (i >= 0) {
    const HStaticFuncItem& e = m_entries[i];
    uint8_t flags = m_flags ? m_flags[i] : 0;
    flags = static_cast<uint8_t>(flags & ~FUNC_FLAG_MASKED);
    if (EffectiveMasked(id, m_flags ? m_flags[i] : 0)) flags |= FUNC_FLAG_MASKED;
    out.Set(e.id, e.kind, e.spare, e.receiver, e.mail, e.stateMail, e.data, e.param, ShownText(e.name), flags,
            ShownText(e.help), e.hasHelp);
    return;
  }
  for (const HFuncItem& d : m_dynamic) {
    if (d.id != id) continue;
    out = d;
    out.flags = static_cast<uint8_t>(out.flags & ~FUNC_FLAG_MASKED);
    if (EffectiveMasked(id, d.flags)) out.flags |= FUNC_FLAG_MASKED;
    return;
  }
  out = HFuncItem{};
  out.id = FUNC_ITEM_NOT_FOUND;
}

bool HFuncItemCatalog::Exists(int32_t id) const {
  if (StaticIndex(id) >= 0) return true;
  return std::any_of(m_dynamic.begin(), m_dynamic.end(), [id](const HFuncItem& d) { return d.id == id; });
}

bool HFuncItemCatalog::IsItemMasked(int32_t id) const {
  if (IsNeverMasked(id)) return false;
  HFuncItem item;
  Find(item, id);
  if (item.id == FUNC_ITEM_NOT_FOUND) return true;
  return (item.flags & FUNC_FLAG_MASKED) != 0;
}

int32_t HFuncItemCatalog::GetItemCount() const {
  int32_t n = 0;
  while (m_entries && n < m_count && m_entries[n].id != 0) ++n;
  return n + static_cast<int32_t>(m_dynamic.size());
}

void HFuncItemCatalog::FillItemStates(HFuncItemState* states) const {
  int32_t k = 0;
  for (int32_t i = 0; m_entries && i < m_count && m_entries[i].id != 0; ++i) {
    bool masked = EffectiveMasked(m_entries[i].id, m_flags ? m_flags[i] : 0);
    states[k++] = {m_entries[i].id, static_cast<uint8_t>(masked ? 0 : 1)};
  }
  for (const HFuncItem& d : m_dynamic) states[k++] = {d.id, static_cast<uint8_t>(EffectiveMasked(d.id, d.flags) ? 0 : 1)};
}

void HFuncItemCatalog::AddItem(const HFuncItem& item) {
  for (HFuncItem& d : m_dynamic) {
    if (d.id == item.id) {
      d = item;
      return;
    }
  }
  m_dynamic.push_back(item);
}

void HFuncItemCatalog::AddItems(const std::vector<HFuncItem>& items) {
  for (const HFuncItem& i : items) AddItem(i);
}

void HFuncItemCatalog::AddPackage(const HFuncPackage& package) {
  m_dynamic.insert(m_dynamic.end(), package.items.begin(), package.items.end());
}

void HFuncItemCatalog::RemoveItem(int32_t id) {
  auto it = std::find_if(m_dynamic.begin(), m_dynamic.end(), [id](const HFuncItem& d) { return d.id == id; });
  if (it != m_dynamic.end()) m_dynamic.erase(it);
}

void HFuncItemCatalog::RemoveItems(const std::vector<HFuncItem>& items) {
  for (const HFuncItem& i : items) RemoveItem(i.id);
}

void HFuncItemCatalog::SetItemFlags(int32_t id, uint8_t bits, bool set) {
  int32_t i = StaticIndex(id);
  if (i >= 0) {
    if (m_flags) m_flags[i] = static_cast<uint8_t>(set ? (m_flags[i] | bits) : (m_flags[i] & ~bits));
    return;
  }
  for (HFuncItem& d : m_dynamic)
    if (d.id == id) d.flags = static_cast<uint8_t>(set ? (d.flags | bits) : (d.flags & ~bits));
}

void HFuncItemCatalog::PushMaskRequest(const HMaskFuncReqParam& request) {
  m_masks.remove_if([&](const HMaskFuncReqParam& r) { return r.owner == request.owner; });
  m_masks.push_front(request);
}

void HFuncItemCatalog::RemoveMaskRequest(const HObject* owner) {
  for (auto it = m_masks.begin(); it != m_masks.end(); ++it) {
    if (it->owner == owner) {
      m_masks.erase(it);
      break;
    }
  }
  // The default request always stays at the bottom.
  if (m_masks.empty()) m_masks.push_front(HMaskFuncReqParam{});
}

// -------------------------------------------------------------- UI centre

HUICenter::HUICenter(HObject* parent, HUiLog* observer) : HObject(parent, UI_CENTER_ID), m_observer(observer) {
  GetFuncItemCatalog().Reset();
  PublishItemStates();
}

void HUICenter::PublishItemStates() {
  HFuncItemCatalog& c = GetFuncItemCatalog();
  int32_t n = c.GetItemCount();
  std::unique_ptr<HFuncItemState[]> states(new HFuncItemState[static_cast<size_t>(std::max(n, 1))]);
  c.FillItemStates(states.get());
  PublishMail(UI_MAIL_ITEM_STATES, static_cast<uint16_t>(n), reinterpret_cast<intptr_t>(states.get()));
}

void HUICenter::OnMail(HMessage& record) {
  HFuncItemCatalog& c = GetFuncItemCatalog();
  switch (record.mailId) {
    case UI_MAIL_PUSH_MASK:
      if (record.data) c.PushMaskRequest(*reinterpret_cast<const HMaskFuncReqParam*>(record.data));
      PublishItemStates();
      return;
    case UI_MAIL_POP_MASK:
      c.RemoveMaskRequest(reinterpret_cast<const HObject*>(record.data));
      PublishItemStates();
      return;
    case UI_MAIL_SET_MASKED: {
      auto id = static_cast<int32_t>(record.data);
      c.SetItemFlags(id, FUNC_FLAG_MASKED, record.param != 0);
      if (c.Exists(id)) {
        HFuncItemState state{id, static_cast<uint8_t>(c.IsItemMasked(id) ? 0 : 1)};
        PublishMail(UI_MAIL_ITEM_STATES, 1, reinterpret_cast<intptr_t>(&state));
      }
      return;
    }
    case UI_MAIL_SET_OFF: {
      auto* ids = reinterpret_cast<const int32_t*>(record.data);
      int32_t count = record.param & 0xFF;
      bool set = (record.param >> 8) != 0;
      for (int32_t i = 0; ids && i < count; ++i) c.SetItemFlags(ids[i], FUNC_FLAG_OFF, set);
      PublishMail(UI_MAIL_OFF_STATES, record.param, record.data);
      return;
    }
    case UI_MAIL_SET_MARK: {
      auto id = static_cast<int32_t>(record.data);
      c.SetItemFlags(id, FUNC_FLAG_MARK, record.param != 0);
      if (c.Exists(id)) {
        HFuncItem item;
        c.Find(item, id);
        PublishMail(UI_MAIL_MARK_STATE, (item.flags & FUNC_FLAG_MARK) ? 1 : 0, id);
      }
      return;
    }
    case UI_MAIL_HELP_MODE:
      m_helpMode = 1;
      SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(ShownText("Online help")));
      return;
    case UI_MAIL_HELP_MANUAL:
      RunHelpManualOpener();
      return;
    default:
      return;
  }
}

bool HUICenter::PopUiInput(HMessage& record) {
  HStandardUi input;
  if (!::PopUiInput(input)) return false;
  return TranslateInput(input, record);
}

bool HUICenter::PopUiInput2(HMessage& record) {
  HStandardUi input;
  if (!::PopUiInput2(input)) return false;
  if (m_observer) m_observer->Log(input);
  bool result = TranslateInput(input, record);
  SendMail(OPERATION_LOGGER_ID, UI_MAIL_LOG_INPUT, 1, reinterpret_cast<intptr_t>(&input));
  return result;
}

bool HUICenter::TranslateInput(const HStandardUi& input, HMessage& record) {
  HFuncItem item;
  GetFuncItemCatalog().Find(item, input.itemId);
  if (item.id == FUNC_ITEM_NOT_FOUND) return false;

  if (m_helpMode && item.hasHelp) {
    if (SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(item.help.c_str())) == 1)
      SendMail(HELP_BAR_MANAGER_ID, HELP_BAR_MAIL_DELAYED_RELEASE, 15, reinterpret_cast<intptr_t>(this));
    m_helpMode = 0;
    return true;
  }
  if ((item.flags & FUNC_FLAG_MASKED) && item.kind != 20) return false;

  int32_t link = ProbeLinkType();
  bool kindTakesProbeKeys = (item.kind >= 0 && item.kind <= 5) || item.kind == 11 || item.kind == 19 ||
                            item.kind == 20 || item.kind == 21;
  bool action = input.action == UI_CLICK || input.action == UI_INC_DEC || input.action == UI_SET_VALUE;
  if (link != 4 && link != 5 && kindTakesProbeKeys && action && item.id != 0xb010 && item.id != 0xb025 &&
      (IsProbeKeyItem(item.id) || item.id == 0x9002)) {
    g_probeKey = {item.id, static_cast<int32_t>(input.value), static_cast<int16_t>(input.action)};
    record = HMessage(nullptr, WIRELESS_PROBE_ID, 660, WLAN_PROBE_KEY_CODE, reinterpret_cast<intptr_t>(&g_probeKey));
    return true;
  }
  BuildItemMail(input.action, input.value, item, record);
  return true;
}

void HUICenter::BuildItemMail(int32_t action, intptr_t value, const HFuncItem& item, HMessage& record) {
  record = HMessage(nullptr, item.receiver, 0, 0, 0);
  const bool setValue = action == UI_SET_VALUE || action == 6;
  switch (item.kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 19: case 20:
      record.mailId = item.mail;
      if (action == UI_CLICK) {
        record.data = 1;
        record.param = 2;
      } else if (action == UI_INC_DEC) {
        record.data = std::abs(static_cast<int64_t>(value));
        record.param = value >= 0 ? 2 : 3;
      } else if (setValue) {
        record.data = value;
        record.param = 4;
      }
      return;
    case 6: case 8: case 12: case 13: case 21:
      record.mailId = item.mail;
      record.data = item.data;
      record.param = item.param;
      return;
    case 7:
      if (item.flags & FUNC_FLAG_OFF) {
        record.mailId = item.mail;
        record.data = item.data;
        record.param = item.param;
      } else {
        record.receiver = 2;
        record.mailId = 7;
      }
      return;
    case 11:
      record.mailId = item.mail;
      if (setValue) {
        record.data = value;
        record.param = 4;
      } else {
        record.data = (item.flags & FUNC_FLAG_OFF) ? item.data : item.data - 1;
        record.param = item.param;
      }
      return;
    case 14:
      record.mailId = item.mail;
      record.param = static_cast<uint16_t>(value);
      return;
    case 15:
      record.mailId = item.mail + action;
      record.param = static_cast<uint16_t>(value);
      return;
    case 16: case 18:
      record.mailId = item.mail;
      record.data = value;
      return;
    case 17:
      record.mailId = item.mail + action;
      return;
    default:  // 9, 10 and unknown kinds make an empty mail
      return;
  }
}

HFuncMaskGuard::HFuncMaskGuard(const HObject* owner, const int32_t* ids, int32_t count, bool exclusive)
    : m_owner(owner) {
  HMaskFuncReqParam request{owner, ids, count, static_cast<uint8_t>(exclusive ? 1 : 0)};
  HObject sender;
  sender.SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&request));
}

HFuncMaskGuard::~HFuncMaskGuard() {
  HObject sender;
  sender.SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(m_owner));
}

void SetHelpManualOpener(HHelpManualOpener opener) { g_helpManualOpener = opener; }

void RunHelpManualOpener() {
  if (g_helpManualOpener) g_helpManualOpener();
}
