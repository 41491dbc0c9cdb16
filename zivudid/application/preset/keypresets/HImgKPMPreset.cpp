/*
 * Keeps the menu, soft-key and touch-panel layouts of the imaging contexts, answers mails that
 * read, change, edit and restore them, and converts them to and from nested preset records.
 * Reading, writing and the mails work on the table m_active points to: m_main normally, m_spare
 * from a factory restore until EndEdit copies or drops it. Defaults are built before reading, so
 * stored groups replace them list by list and what a file lacks keeps its default. In memory
 * functions are ids, in context records they are codes. OnRecordsRead then removes what the
 * function library does not offer. The touch-panel arrangement m_touch is kept apart from the
 * context tables.
 */
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HKeyFunctionCodes.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// The group tags nest: a context group holds its context word and item-set groups; an item-set
// group holds its key word and one menu, soft-key and touch group, each with a count and its
// entries. The readers end a group at a record of length 0.
constexpr uint32_t kContextGroupTag = 0x00804001;
constexpr uint32_t kContextTag = 0x00804002;
constexpr uint32_t kItemSetGroupTag = 0x00804003;
constexpr uint32_t kItemSetKeyTag = 0x00804004;
constexpr uint32_t kMenuGroupTag = 0x00804006;
constexpr uint32_t kMenuCountTag = 0x00804007;
constexpr uint32_t kSoftKeyGroupTag = 0x00804008;
constexpr uint32_t kSoftKeyCountTag = 0x00804009;
constexpr uint32_t kCodeTag = 0x0080400A;
constexpr uint32_t kTouchGroupTag = 0x0080400B;
constexpr uint32_t kTouchCountTag = 0x0080400C;
constexpr uint32_t kTouchItemTag = 0x0080400D;
// The Setup page's touch-panel arrangement. Files of the earlier layout kept
// it as a plain record under the tag that now opens a context group.
constexpr uint32_t kTouchArrangementTag = 0x00804100;
constexpr int32_t kTouchCells = kTouchPresetColumns * kTouchPresetRows * kTouchPresetPages;
// This is a code as written to files, not the id kBlankSoftKeyFunction that stands for a blank key
// in memory.
constexpr int32_t kBlankSoftKeyCode = 268;
constexpr int32_t kDefaultSoftKeys = 10;
// Contexts with default layouts, in table order.
constexpr int32_t kDefaultContexts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 16, 18, 19, 22, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36};
// Size classes: allowed (width, height) pairs in order of preference.
constexpr int32_t kSizeClasses[12][3][2] = {
    {{0, 0}, {0, 0}, {0, 0}}, {{1, 1}, {0, 0}, {0, 0}}, {{1, 2}, {2, 1}, {0, 0}}, {{1, 3}, {2, 2}, {3, 1}},
    {{2, 2}, {4, 1}, {0, 0}}, {{2, 3}, {3, 2}, {5, 1}}, {{2, 3}, {3, 2}, {0, 0}}, {{2, 4}, {3, 3}, {0, 0}},
    {{2, 4}, {3, 3}, {0, 0}}, {{3, 3}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {0, 0}},
};

// Without the imaging side's library only what cannot be a function goes:
// ids of codes the code table does not hold.
class HCodeOnlyLibrary : public HKeyPresetFunctionLibrary {
 public:
  bool HasMenuFunction(int32_t id, int32_t) const override { return id != 0; }
  bool HasSoftKeyFunction(int32_t id, int32_t) const override { return id != 0; }
  bool FindTouchFunction(int32_t id, int32_t, int32_t& kind) const override {
    // A kind of -1 rather than 0 keeps OnRecordsRead from overwriting the kind stored with the
    // cell.
    kind = -1;
    return id != 0 && id != kNoKeyPresetFunction;
  }
  // Any count but 1 lets paging cells keep their kind in OnRecordsRead.
  int32_t GetTouchPageCount(int32_t) const override { return 2; }
};
const HCodeOnlyLibrary g_codeOnly;
const HKeyPresetFunctionLibrary* g_library = nullptr;
HKPMEditDialogRunner g_editDialog = nullptr;

// Two results: false means the stream failed and reading must stop, while taken says whether value
// was set. A record of another length is skipped and returns true with taken false.
bool ReadWord(HIOBuffer& s, uint32_t length, int32_t& value, bool& taken) {
  // A value record holds exactly one word; another length is passed over.
  taken = length == 4;
  if (!taken) return SkipPresetRecord(s, length);
  uint8_t b[4];
  if (!ReadPresetBytes(s, 4, b)) return false;
  value = static_cast<int32_t>(GetLE32(b));
  return true;
}
bool WriteWord(HIOBuffer& s, uint32_t tag, int32_t value) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(value));
  return WritePresetRecord(s, tag, 4, b);
}
// Rebuilds the whole table, one entry per default context and one item set per probe type and
// state it supports. Touch lists start empty.
void BuildDefaults(HContextItemsTable& table, HObject& asker) {
  table.clear();
  // Volume imaging keeps one more state of its B context.
  const bool volume = asker.SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_VOLUME, 24, 0) != 0;
  const std::vector<int32_t> blanks(kDefaultSoftKeys, kBlankSoftKeyFunction);
  for (int32_t context : kDefaultContexts) {
    HContextItemsInfo entry;
    entry.context = context;
    auto add = [&](int32_t probeType, int32_t state) {
      HItemSet set{probeType, state, {}, blanks, {}};
      // A library that refuses may have filled part of the lists, so both are reset. Without a
      // library the set keeps an empty menu and ten blank soft keys.
      if (g_library && !g_library->GetDefaultLayout(context, probeType, state, set.menuIds, set.softKeyIds)) {
        set.menuIds.clear();
        set.softKeyIds = blanks;
      }
      entry.itemSets.push_back(std::move(set));
    };
    if (context == 8) {
      add(kProbeTypeAny, kKeyPresetFrozen);
    } else if (context == 34) {
      add(kProbeTypeAny, kKeyPresetLive);
      add(kProbeTypeAny, kKeyPresetFrozen);
    } else {
      // A set is added where both masks agree. A context with linear and convex probes and both
      // states gets four: linear live, linear frozen, convex live, convex frozen.
      const int32_t probes = GetContextProbeTypeMask(context), states = GetStateMask(context, volume);
      for (int32_t p : {kProbeTypeLinear, kProbeTypeConvex, kProbeTypePhased})
        for (int32_t st : {kKeyPresetLive, kKeyPresetFrozen})
          if ((probes & p) && (states & st)) add(p, st);
    }
    table.push_back(std::move(entry));
  }
}
// The pointer goes into the vector and is good only until the table grows.
HContextItemsInfo* FindEntry(HContextItemsTable& table, int32_t context) {
  for (HContextItemsInfo& e : table)
    if (e.context == context) return &e;
  return nullptr;
}
}  // namespace

// The pointer is kept, not a copy, so the library has to outlive its use here. It must be set
// before a server is constructed if that server's defaults are to come from it; null returns to
// the code-only checks.
void SetKeyPresetFunctionLibrary(const HKeyPresetFunctionLibrary* library) { g_library = library; }
const HKeyPresetFunctionLibrary* GetKeyPresetFunctionLibrary() { return g_library; }

const HTouchSizeRule& HTouchSizeRule::Instance() {
  static const HTouchSizeRule rule;
  return rule;
}

void HTouchSizeRule::Normalize(HTouchSlotPreset& item) const {
  // Only sized items send the size query. Its -1 for "no answer" becomes class 0.
  Normalize(item, item.kind == kTouchSlotSized ? std::max(QueryTouchSizeClass(item.funcId), 0) : 0);
}

// Keeps a size that its class allows and otherwise takes the class's first pair. In class 3 (1 x
// 3, 2 x 2, 3 x 1) a 2 x 2 item stays and a 4 x 1 item becomes 1 x 3. Class 0, which also stands
// for a class outside 0 to 11, gives 0 x 0.
void HTouchSizeRule::Normalize(HTouchSlotPreset& item, int32_t sizeClass) const {
  if (item.kind != kTouchSlotSized) {
    item.width = item.option == 2 ? 2 : 1;
    item.height = 1;
    return;
  }
  if (sizeClass < 0 || sizeClass > 11) sizeClass = 0;
  const auto& pairs = kSizeClasses[sizeClass];
  for (const auto& p : pairs) {
    // A zero pair ends a class's list early; class 1 allows just 1 x 1.
    if (p[0] == 0 || p[1] == 0) break;
    if (item.width == p[0] && item.height == p[1]) return;
  }
  item.width = pairs[0][0];
  item.height = pairs[0][1];
}

// Asks the function's own receiver by calling its OnMail directly, so the answer is there on
// return. An unknown id, an unregistered receiver or an empty answer gives -1.
int32_t QueryTouchSizeClass(int32_t funcId) {
  if (!GetFuncItemCatalog().Exists(funcId)) return -1;
  HFuncItem item;
  GetFuncItemCatalog().Find(item, funcId);
  HObject* receiver = IsObjectIdRegistered(item.receiver) ? FindMailReceiver(item.receiver) : nullptr;
  if (!receiver) return -1;
  // The item's parameter goes into the high byte and 37 into the low one, cut to 16 bits:
  // parameter 2 gives hex 0225.
  const auto param = static_cast<uint16_t>(((static_cast<uint32_t>(item.param) << 8) | 37u) & 0xFFFFu);
  HMessage ask(nullptr, reinterpret_cast<intptr_t>(receiver), item.mail, param, 0);
  receiver->OnMail(ask);
  // The result carries the address of the size class, not the class itself.
  const auto* answer = reinterpret_cast<const int32_t*>(ask.result);
  return answer ? *answer : -1;
}

// Null when the context has no such set. The pointer is good only until itemSets grows.
HItemSet* HContextItemsInfo::GetItemSet(int32_t probeType, int32_t state) {
  for (HItemSet& s : itemSets)
    if (s.probeType == probeType && s.state == state) return &s;
  return nullptr;
}

const HItemSet* HContextItemsInfo::GetItemSet(int32_t probeType, int32_t state) const {
  return const_cast<HContextItemsInfo*>(this)->GetItemSet(probeType, state);
}

HImgKPMSubServer::HImgKPMSubServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "IMGKEYPLUSMENU_DATA", "ImgKPMPreset\\", "ImgKPMPreset.PSD") {
  // Defaults come first because Load only replaces what the file holds.
  SetDefaults();
  Load();
}

// Touch entries read function, page, column, row, width, height: {7, 0, 2, 1, 2, 1} is function 7
// on page 0, covering columns 2 and 3 of row 1. They do not pass through Sanitized, so a changed
// entry has to fit the grid and overlap no other.
void HImgKPMSubServer::SetDefaults() {
  BuildDefaults(*m_active, *this);
  // Function ids of the touch-panel buttons (see the touch preset page):
  // wide mode keys first, then the tools, the next-page key fixed at the end.
  m_touch = {{1, 0, 0, 0, 2, 1}, {2, 0, 2, 0, 1, 1}, {3, 0, 3, 0, 1, 1}, {4, 0, 4, 0, 1, 1},
             {5, 0, 0, 1, 1, 1}, {6, 0, 1, 1, 1, 2}, {7, 0, 2, 1, 2, 1}, {8, 0, 0, 2, 1, 1},
             {9, 0, 3, 2, 1, 1}, {10, 0, 0, 3, 1, 1}, {11, 0, 4, 4, 1, 1}, {12, 1, 0, 0, 1, 1},
             {13, 1, 1, 0, 2, 1}, {11, 1, 4, 4, 1, 1}};
}

void SetKPMEditDialogRunner(HKPMEditDialogRunner runner) { g_editDialog = runner; }

void HImgKPMSubServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_KPM_GET_CONTEXT: {
      auto* caller = reinterpret_cast<HContextItemsInfo*>(r.data);
      if (!caller) return;
      // The lookup that follows relies on Clear leaving the context number in place.
      caller->Clear();
      if (const HContextItemsInfo* e = FindEntry(*m_active, caller->context)) {
        caller->Assign(*e);
      } else {
        // An unknown context gets an empty entry, because setting a context ignores one the table
        // does not hold.
        m_active->push_back(HContextItemsInfo{caller->context, {}});
      }
      return;
    }
    case MAIL_KPM_SET_CONTEXT:
      // A nonzero parameter means "write the file" and carries no context; with 0 the caller's
      // layout is copied into the table in memory only.
      if (r.param != 0) {
        r.result = Save() ? 1 : 0;
      } else if (const auto* caller = reinterpret_cast<const HContextItemsInfo*>(r.data)) {
        if (HContextItemsInfo* e = FindEntry(*m_active, caller->context)) e->Assign(*caller);
      }
      return;
    case MAIL_KPM_EDIT: {
      const intptr_t ended = g_editDialog ? g_editDialog() : 0;
      // Other results, such as 0 when no runner is set, leave the tables and m_active as they are.
      if (ended == DLG_RESULT_OK || ended == DLG_RESULT_CANCEL) EndEdit(ended == DLG_RESULT_OK);
      r.result = ended;
      return;
    }
    case MAIL_PRESET_RESTORE_BLOCK: r.result = LoadFactory(r); return;
    default: return;  // the base's other mails are not this store's
  }
}

void HImgKPMSubServer::EndEdit(bool ok) {
  // The copy has to come before the pointer goes back, since m_active would then already be
  // m_main. On Cancel the spare's contents are simply left behind. Nothing is written to the file
  // here.
  if (ok && m_active != &m_main) m_main = *m_active;
  m_active = &m_main;
  // The bar on the screen shows what it was built from until told.
  if (ok) PublishMail(MAIL_KPM_LAYOUTS_CHANGED, 0, 0);
}

// Collects what a context can offer from the library's default layouts. Unlike BuildDefaults it
// tries both states of all three probe types without asking the masks, and relies on empty results
// to drop pairs.
void HKeyPresetFunctionLibrary::FillAvailableItems(HContextItemsInfo& entry) const {
  constexpr int32_t kCine = 8, kPhysio = 34;
  entry.Clear();
  std::vector<std::pair<int32_t, int32_t>> pairs;
  if (entry.context == kCine) {
    pairs = {{kProbeTypeAny, kKeyPresetFrozen}};
  } else if (entry.context == kPhysio) {
    pairs = {{kProbeTypeAny, kKeyPresetLive}, {kProbeTypeAny, kKeyPresetFrozen}};
  } else {
    for (int32_t type : {kProbeTypeLinear, kProbeTypeConvex, kProbeTypePhased})
      for (int32_t state : {kKeyPresetLive, kKeyPresetFrozen}) pairs.emplace_back(type, state);
  }
  for (const auto& [type, state] : pairs) {
    HItemSet set{type, state, {}, {}, {}};
    GetDefaultLayout(entry.context, type, state, set.menuIds, set.softKeyIds);
    // The library's blank keys are no functions to offer.
    std::erase(set.softKeyIds, kBlankSoftKeyFunction);
    std::erase(set.menuIds, kBlankSoftKeyFunction);
    // A set of nothing but blank keys is empty by now and is not offered.
    if (!set.menuIds.empty() || !set.softKeyIds.empty()) entry.itemSets.push_back(std::move(set));
  }
}

// Restores factory data into the spare table, so the main one stays intact until the edit ends
// with OK. Success leaves m_active on the spare, and later context mails work on it; failure
// switches back and returns -1.
intptr_t HImgKPMSubServer::LoadFactory(HMessage& r) {
  m_haveSpare = true;
  m_active = &m_spare;
  // The factory records are laid over fresh defaults, in the same way the constructor loads the
  // file.
  BuildDefaults(m_spare, *this);
  HDataServerBase::OnMail(r);
  if (r.result != 0) {
    OnRecordsRead();
    return r.result;
  }
  m_active = &m_main;
  return -1;
}

namespace {
// Files written before harmonic imaging had its own cell id keep B's THI
// cell under the code of the contrast page's tissue tint. Where the page
// offers no such tint but does offer THI, the cell is THI's.
constexpr int32_t kHarmonicCode = 99, kEarlierHarmonicCode = 394;
void KeepEarlierHarmonicCell(const HKeyPresetFunctionLibrary& lib, int32_t context, HTouchSlotPreset& item) {
  const int32_t earlier = FindKeyFunctionId(kEarlierHarmonicCode), harmonic = FindKeyFunctionId(kHarmonicCode);
  // FindTouchFunction needs somewhere to put the kind; it is not used here.
  int32_t kind = -1;
  if (item.funcId != earlier || lib.FindTouchFunction(earlier, context, kind)) return;
  if (lib.FindTouchFunction(harmonic, context, kind)) item.funcId = harmonic;
}
}  // namespace

// Each list drops unknown functions in its own way: menu entries are erased and the rest close up,
// soft keys turn blank so that the keys behind them keep their places, and touch cells stay in the
// list without a function.
void HImgKPMSubServer::OnRecordsRead() {
  const HKeyPresetFunctionLibrary& lib = g_library ? *g_library : g_codeOnly;
  for (HContextItemsInfo& e : *m_active) {
    // These contexts keep what they hold unchecked.
    if (e.itemSets.empty() || e.context == 20 || e.context == 21 || e.context == 24) continue;
    for (HItemSet& set : e.itemSets) {
      std::erase_if(set.menuIds, [&](int32_t id) { return !lib.HasMenuFunction(id, e.context); });
      for (int32_t& id : set.softKeyIds)
        if (id != kBlankSoftKeyFunction && !lib.HasSoftKeyFunction(id, e.context)) id = kBlankSoftKeyFunction;
      for (HTouchSlotPreset& item : set.touchItems) {
        int32_t kind = -1;
        // This has to run before the check below, which would empty the cell for its old code.
        KeepEarlierHarmonicCell(lib, e.context, item);
        if (!lib.FindTouchFunction(item.funcId, e.context, kind)) {
          item.funcId = kNoKeyPresetFunction;
          // A paging cell without a function keeps its kind unless the context has exactly one
          // page and so nothing to page through.
          if (item.kind != kTouchSlotPaging || lib.GetTouchPageCount(e.context) == 1) item.kind = kTouchSlotEmpty;
        } else if (kind == 0) {
          item.kind = 0;
        }
      }
    }
  }
}

// --------------------------------------------------------------- reading

bool HImgKPMSubServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  // The length tells the two uses of this tag apart: the group length opens a context group,
  // another one is the earlier plain arrangement.
  if (tag == kContextGroupTag && length == kPresetGroupLength) return ReadContextGroup(s);
  if (tag == kContextGroupTag || tag == kTouchArrangementTag) return ReadOldTouchLayout(s, length);
  return HDataServerBase::ReadRecord(s, tag, length);
}

// Merges a stored context into the active table: a known context keeps the item sets the file does
// not mention, an unknown one is appended. Returns false only when the stream fails.
bool HImgKPMSubServer::ReadContextGroup(HIOBuffer& s) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  // An index rather than a pointer, because appending a context can move the table's entries.
  // Until a context word has been read it is kNone, and item-set groups are skipped.
  size_t entry = kNone;
  for (;;) {
    uint32_t tag, length;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (length == 0) return true;
    if (tag == kContextTag) {
      int32_t context = 0;
      bool taken = false;
      if (!ReadWord(s, length, context, taken)) return false;
      if (!taken) continue;
      auto it = std::find_if(m_active->begin(), m_active->end(), [&](const HContextItemsInfo& e) { return e.context == context; });
      if (it == m_active->end()) {
        m_active->push_back(HContextItemsInfo{context, {}});
        it = m_active->end() - 1;
      }
      entry = static_cast<size_t>(it - m_active->begin());
    } else if (tag == kItemSetGroupTag && length == kPresetGroupLength && entry != kNone) {
      if (!ReadItemSetGroup(s, entry)) return false;
    } else if (!SkipPresetRecord(s, length)) {
      return false;
    }
  }
}

bool HImgKPMSubServer::ReadItemSetGroup(HIOBuffer& s, size_t entry) {
  // Lists that come before a key word have no set to go to and are skipped.
  HItemSet* set = nullptr;
  for (;;) {
    uint32_t tag, length;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (length == 0) return true;
    const bool list = tag == kMenuGroupTag || tag == kSoftKeyGroupTag || tag == kTouchGroupTag;
    if (tag == kItemSetKeyTag) {
      int32_t key = 0;
      bool taken = false;
      if (!ReadWord(s, length, key, taken)) return false;
      if (!taken) continue;
      int32_t probeType = 0, state = 0;
      SplitItemSetKey(static_cast<uint32_t>(key), probeType, state);
      HContextItemsInfo& e = (*m_active)[entry];
      set = e.GetItemSet(probeType, state);
      // Adding a set can move the others, but set is replaced by the new one's address at once, so
      // no old pointer is used.
      if (!set) set = &e.itemSets.emplace_back(HItemSet{probeType, state, {}, {}, {}});
    } else if (list && length == kPresetGroupLength && set) {
      if (!ReadListGroup(s, tag, *set)) return false;
    } else if (!SkipPresetRecord(s, length)) {
      return false;
    }
  }
}

bool HImgKPMSubServer::ReadListGroup(HIOBuffer& s, uint32_t group, HItemSet& set) {
  // A stored group replaces the list, defaults included.
  const uint32_t countTag = group == kMenuGroupTag ? kMenuCountTag : group == kSoftKeyGroupTag ? kSoftKeyCountTag : kTouchCountTag;
  if (group == kMenuGroupTag) set.menuIds.clear();
  if (group == kSoftKeyGroupTag) set.softKeyIds.clear();
  if (group == kTouchGroupTag) set.touchItems.clear();
  // The records that follow decide the list's length, not this count; only a negative one matters,
  // and makes the entries be passed over. A group without a count is valid, as the writer leaves
  // it out for an empty list.
  int32_t count = 0;
  for (;;) {
    uint32_t tag, length;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (length == 0) return true;
    bool taken = false;
    if (tag == countTag) {
      if (!ReadWord(s, length, count, taken)) return false;
    } else if (tag == kCodeTag && group != kTouchGroupTag) {
      int32_t code = 0;
      if (!ReadWord(s, length, code, taken)) return false;
      if (!taken || count < 0) continue;
      // Files hold codes and the lists hold ids, so the translation happens here and is undone in
      // WriteOwnRecords.
      const int32_t id = FindKeyFunctionId(code);
      if (group == kMenuGroupTag) set.menuIds.push_back(id);
      else if (id != 0) set.softKeyIds.push_back(id);
    } else if (tag == kTouchItemTag && group == kTouchGroupTag && length == kTouchSlotRecordBytes) {
      uint8_t b[kTouchSlotRecordBytes];
      if (!ReadPresetBytes(s, kTouchSlotRecordBytes, b)) return false;
      if (count < 0) continue;
      // Five little-endian words: code, kind, option, width, height. WriteOwnRecords must keep the
      // same order.
      auto field = [&](int k) { return static_cast<int32_t>(GetLE32(b + 4 * k)); };
      set.touchItems.push_back(HTouchSlotPreset{FindKeyFunctionId(field(0)), field(1), field(2), field(3), field(4)});
    } else if (!SkipPresetRecord(s, length)) {
      return false;
    }
  }
}

bool HImgKPMSubServer::ReadOldTouchLayout(HIOBuffer& s, uint32_t length) {
  // Read only within the record: a length outside what the grid can hold,
  // or a count that disagrees with it, leaves the arrangement as it was.
  if (length < 4 || length > 4 + kTouchPresetEntryBytes * kTouchCells) return SkipPresetRecord(s, length);
  std::vector<uint8_t> b(length);
  if (!ReadPresetBytes(s, length, b.data())) return false;
  const uint32_t n = GetLE32(b.data());
  // The product is taken in 64 bits so that a huge count cannot wrap round to the right length.
  // The record has been consumed by then, so returning true lets reading go on behind it.
  if (4 + kTouchPresetEntryBytes * static_cast<uint64_t>(n) != length) return true;
  HTouchPresetLayout read;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = &b[4 + kTouchPresetEntryBytes * i];
    auto v = [p](int k) { return static_cast<int32_t>(GetLE32(p + 4 * k)); };
    read.push_back({v(0), v(1), v(2), v(3), v(4), v(5)});
  }
  // Stored entries are not taken as they are: those off the grid or overlapping are dropped first.
  m_touch = Sanitized(read);
  return true;
}

// --------------------------------------------------------------- writing

bool HImgKPMSubServer::WriteOwnRecords(HIOBuffer& s) {
  bool ok = true;
  auto codes = [&](uint32_t group, uint32_t countTag, const std::vector<int32_t>& ids, bool softKeys) {
    ok = ok && WritePresetGroupStart(s, group);
    if (!ids.empty()) ok = ok && WriteWord(s, countTag, static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) {
      int32_t code = FindKeyPresetCode(id);
      // A soft key without a code is written blank, so that the count and
      // the slots that follow stay in step.
      if (code == 0 && softKeys) code = kBlankSoftKeyCode;
      // A menu id without a code is left out, unlike a soft key, since a menu entry has no fixed
      // place to hold.
      if (code != 0) ok = ok && WriteWord(s, kCodeTag, code);
    }
    ok = ok && WritePresetEndRecord(s, group);
  };
  for (const HContextItemsInfo& e : *m_active) {
    ok = ok && WritePresetGroupStart(s, kContextGroupTag) && WriteWord(s, kContextTag, e.context);
    for (const HItemSet& set : e.itemSets) {
      ok = ok && WritePresetGroupStart(s, kItemSetGroupTag) &&
           WriteWord(s, kItemSetKeyTag, static_cast<int32_t>(MakeItemSetKey(set.probeType, set.state)));
      codes(kMenuGroupTag, kMenuCountTag, set.menuIds, false);
      codes(kSoftKeyGroupTag, kSoftKeyCountTag, set.softKeyIds, true);
      ok = ok && WritePresetGroupStart(s, kTouchGroupTag);
      if (!set.touchItems.empty()) ok = ok && WriteWord(s, kTouchCountTag, static_cast<int32_t>(set.touchItems.size()));
      for (const HTouchSlotPreset& t : set.touchItems) {
        uint8_t b[kTouchSlotRecordBytes];
        // A touch function without a code is stored as 0 and the cell still written, which keeps
        // its kind and size.
        const int32_t v[] = {FindKeyPresetCode(t.funcId), t.kind, t.option, t.width, t.height};
        for (int k = 0; k < 5; ++k) PutLE32(b + 4 * k, static_cast<uint32_t>(v[k]));
        ok = ok && WritePresetRecord(s, kTouchItemTag, kTouchSlotRecordBytes, b);
      }
      ok = ok && WritePresetEndRecord(s, kTouchGroupTag) && WritePresetEndRecord(s, kItemSetGroupTag);
    }
    ok = ok && WritePresetEndRecord(s, kContextGroupTag);
  }
  // The count, then six words per entry. An empty arrangement is a record of 4 bytes, the shortest
  // ReadOldTouchLayout accepts.
  std::vector<uint8_t> b(4 + kTouchPresetEntryBytes * m_touch.size());
  PutLE32(b.data(), static_cast<uint32_t>(m_touch.size()));
  for (size_t i = 0; i < m_touch.size(); ++i) {
    const HTouchPresetEntry& e = m_touch[i];
    const int32_t v[] = {e.function, e.page, e.column, e.row, e.width, e.height};
    for (int k = 0; k < 6; ++k) PutLE32(&b[4 + kTouchPresetEntryBytes * i + 4 * k], static_cast<uint32_t>(v[k]));
  }
  return ok && WritePresetRecord(s, kTouchArrangementTag, static_cast<uint32_t>(b.size()), b.data());
}

// ------------------------------------------------- touch-panel arrangement

HTouchPresetLayout HImgKPMSubServer::Sanitized(const HTouchPresetLayout& layout) {
  HTouchPresetLayout out;
  std::vector<bool> taken(kTouchCells, false);
  for (const HTouchPresetEntry& e : layout) {
    // Sizes are compared with the room left instead of adding position and size, which could
    // overflow for wild stored values.
    if (e.function <= 0 || e.page < 0 || e.page >= kTouchPresetPages || e.width < 1 || e.height < 1 ||
        e.column < 0 || e.row < 0 || e.width > kTouchPresetColumns - e.column || e.height > kTouchPresetRows - e.row)
      continue;
    bool free = true;
    for (int32_t r = e.row; r < e.row + e.height; ++r)
      for (int32_t c = e.column; c < e.column + e.width; ++c)
        free = free && !taken[static_cast<size_t>((e.page * kTouchPresetRows + r) * kTouchPresetColumns + c)];
    if (!free) continue;
    // Cells are marked only once the whole rectangle is known to be free, so a dropped entry
    // blocks nothing.
    for (int32_t r = e.row; r < e.row + e.height; ++r)
      for (int32_t c = e.column; c < e.column + e.width; ++c)
        taken[static_cast<size_t>((e.page * kTouchPresetRows + r) * kTouchPresetColumns + c)] = true;
    out.push_back(e);
  }
  return out;
}

bool HImgKPMSubServer::SetTouchLayout(const HTouchPresetLayout& layout) {
  // The new arrangement holds in memory even when saving fails; the result tells only whether the
  // file was written. Callers can read m_touch back with entries missing.
  m_touch = Sanitized(layout);
  return Save();
}
