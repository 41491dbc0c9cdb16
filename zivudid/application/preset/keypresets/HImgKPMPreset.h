#pragma once
// The image menu, soft-key and touch-pad layouts of every imaging context,
// per probe type and imaging state, kept in "ImgKPMPreset.PSD" (object 900).
// The imaging screen reads one context at a time (mail 1060); the preset
// dialog reads, edits and writes whole contexts back (1128) and asks for the
// factory layouts (23300). The same file keeps the Setup page's touch-panel
// arrangement, and reads that arrangement from files of the earlier layout.
#include <cstdint>
#include <vector>

#include "zivudid/component/presetframework/HPlainDataServer.h"

constexpr int32_t MAIL_KPM_GET_CONTEXT = 1060;
constexpr int32_t MAIL_KPM_EDIT = 1127;
constexpr int32_t MAIL_KPM_SET_CONTEXT = 1128;
// Published when the preset dialog's OK has put new layouts in place.
constexpr int32_t MAIL_KPM_LAYOUTS_CHANGED = 1131;
constexpr int32_t kBlankSoftKeyFunction = 53250;
constexpr int32_t kNoKeyPresetFunction = -10;
constexpr int32_t kTouchSlotEmpty = 10;
constexpr int32_t kTouchSlotPaging = 11;
constexpr int32_t kTouchSlotSized = 6;
constexpr int32_t kTouchSlotsPerPage = 25;

// One touch-pad slot as the layouts keep it.
struct HTouchSlotPreset {
  int32_t funcId = kNoKeyPresetFunction;
  int32_t kind = kTouchSlotEmpty;
  int32_t option = 0;  // 2: a double-width item, for a kind other than 6
  int32_t width = 1;
  int32_t height = 1;
  bool operator==(const HTouchSlotPreset&) const = default;
};
constexpr uint32_t kTouchSlotRecordBytes = 20;

// The sizes a touch item may take: by its kind, or for kind 6 by the size
// class its function answers.
class HTouchSizeRule {
 public:
  static const HTouchSizeRule& Instance();
  void Normalize(HTouchSlotPreset& item) const;
  void Normalize(HTouchSlotPreset& item, int32_t sizeClass) const;
};
// The function's size class, asked of its receiver; -1 when the function is
// unknown or its receiver is absent.
int32_t QueryTouchSizeClass(int32_t funcId);

struct HItemSet {
  int32_t probeType = 0;
  int32_t state = 0;
  std::vector<int32_t> menuIds;
  std::vector<int32_t> softKeyIds;
  std::vector<HTouchSlotPreset> touchItems;
  bool operator==(const HItemSet&) const = default;
};

struct HContextItemsInfo {
  int32_t context = 0;
  std::vector<HItemSet> itemSets;
  void Clear() { itemSets.clear(); }
  void Assign(const HContextItemsInfo& other) { *this = other; }
  // The first item set of the pair; null when none.
  HItemSet* GetItemSet(int32_t probeType, int32_t state);
  const HItemSet* GetItemSet(int32_t probeType, int32_t state) const;
  bool operator==(const HContextItemsInfo&) const = default;
};
using HContextItemsTable = std::vector<HContextItemsInfo>;

inline uint32_t MakeItemSetKey(int32_t probeType, int32_t state) {
  return (static_cast<uint32_t>(probeType) << 16) | (static_cast<uint32_t>(state) & 0xFFFFu);
}
inline void SplitItemSetKey(uint32_t key, int32_t& probeType, int32_t& state) {
  probeType = static_cast<int32_t>(key >> 16);
  state = static_cast<int32_t>(key & 0xFFFFu);
}

// What each context's menu, soft-key bar and touch pad can hold; the imaging
// side installs it before the preset tree loads. Without one, the layouts
// are kept as read.
class HKeyPresetFunctionLibrary {
 public:
  virtual ~HKeyPresetFunctionLibrary() = default;
  virtual bool HasMenuFunction(int32_t funcId, int32_t context) const = 0;
  virtual bool HasSoftKeyFunction(int32_t funcId, int32_t context) const = 0;
  // False when the context's touch pad cannot hold the function; else the
  // function's own touch kind.
  virtual bool FindTouchFunction(int32_t funcId, int32_t context, int32_t& kind) const = 0;
  virtual int32_t GetTouchPageCount(int32_t context) const = 0;
  // The factory menu and soft keys of one probe type and state of a
  // context; false leaves the store's own (blank keys).
  virtual bool GetDefaultLayout(int32_t /*context*/, int32_t /*probeType*/, int32_t /*state*/,
                                std::vector<int32_t>& /*menuIds*/, std::vector<int32_t>& /*softKeyIds*/) const {
    return false;
  }
  // Empties the entry, then gives it every function its context offers,
  // one item set per probe type and state (the cine context frozen only,
  // the physio context for every probe type), blank keys left out; sets
  // that would stay empty are not added.
  void FillAvailableItems(HContextItemsInfo& entry) const;
};
void SetKeyPresetFunctionLibrary(const HKeyPresetFunctionLibrary* library);
// The installed library; none before the imaging side installs one.
const HKeyPresetFunctionLibrary* GetKeyPresetFunctionLibrary();

// The Setup page's touch-panel arrangement: one button's function and the
// cells it takes (top-left cell, size) on one of the pages.
struct HTouchPresetEntry {
  int32_t function = 0;
  int32_t page = 0, column = 0, row = 0, width = 1, height = 1;
  bool operator==(const HTouchPresetEntry&) const = default;
};
using HTouchPresetLayout = std::vector<HTouchPresetEntry>;
constexpr int32_t kTouchPresetColumns = 5, kTouchPresetRows = 5, kTouchPresetPages = 2;
constexpr uint32_t kTouchPresetEntryBytes = 24;

// Runs the soft-key and menu preset dialog modally and answers how it ended
// (DLG_RESULT_OK, DLG_RESULT_CANCEL or anything else). The dialog belongs to
// the preset screens, which install it; without one, mail 1127 changes
// nothing.
using HKPMEditDialogRunner = intptr_t (*)();
void SetKPMEditDialogRunner(HKPMEditDialogRunner runner);

class HImgKPMSubServer : public HPlainDataServer {
 public:
  HImgKPMSubServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnRecordsRead() override;
  void SetDefaults() override;

  const HContextItemsTable& ActiveTable() const { return *m_active; }
  const HContextItemsTable& MainTable() const { return m_main; }
  bool IsSpareActive() const { return m_active != &m_main; }
  // The preset dialog's end: OK takes the active layouts into the main
  // table; both make the main table active again.
  void EndEdit(bool ok);

  const HTouchPresetLayout& TouchLayout() const { return m_touch; }
  // Takes the arrangement and saves the file; false when the save failed.
  bool SetTouchLayout(const HTouchPresetLayout& layout);
  // Buttons inside the grid and apart from each other; the others are dropped.
  static HTouchPresetLayout Sanitized(const HTouchPresetLayout& layout);

 private:
  bool ReadContextGroup(HIOBuffer& s);
  bool ReadItemSetGroup(HIOBuffer& s, size_t entry);
  bool ReadListGroup(HIOBuffer& s, uint32_t group, HItemSet& set);
  bool ReadOldTouchLayout(HIOBuffer& s, uint32_t length);
  intptr_t LoadFactory(HMessage& record);

  HContextItemsTable m_main;
  HContextItemsTable m_spare;
  bool m_haveSpare = false;
  HContextItemsTable* m_active = &m_main;
  HTouchPresetLayout m_touch;
};
