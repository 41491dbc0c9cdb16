#pragma once
// The data behind one OB preset page: for one kind (GA, FG or FW) the OB
// items with their default authors, the user tables and formulas being
// edited, the tables deleted since the page opened and the page's add menu.
// It fills itself from the OB formula configuration page, which stages the
// edits of every OB page until they are saved, and from the GA calculator,
// and hands its edits back to the configuration page.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HObTables.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HObFormulaPreSvr.h"

// The OB formula configuration page of the setup screens, which stages the
// OB pages' edits until they are saved.
constexpr int32_t kObFormulaConfigPageId = 2128;
// The configuration page's staging mails, by kind code.
enum HObStagingMail : int32_t {
  OB_STAGE_MAIL_PUT_BLOCK = 26504,
  OB_STAGE_MAIL_GET_BLOCK = 26505,
  OB_STAGE_MAIL_GET_TABLES = 26467,
  OB_STAGE_MAIL_PUT_TABLES = 26468,
  OB_STAGE_MAIL_PUT_FORMULAS = 26433,
  OB_STAGE_MAIL_GET_FORMULAS = 26455,
  OB_STAGE_MAIL_DELETED_TABLES = 26469,
  OB_STAGE_MAIL_GA_FORMULA_ADDED = 26431,
  OB_STAGE_MAIL_FG_FORMULA_ADDED = 26432,
  OB_STAGE_MAIL_GA_TABLE_ADDED = 26498,
  OB_STAGE_MAIL_FG_TABLE_ADDED = 26516,
  // To a page from the formula page: the name checks' requests for the
  // item's user tables and formulas of the page's category.
  OB_PAGE_MAIL_GA_AUTHOR_NAMES = 26524,
  OB_PAGE_MAIL_FG_AUTHOR_NAMES = 26525,
};
constexpr int32_t kObItemEntries = 100;
enum HObKindCode : int32_t { OB_KIND_FG = 0, OB_KIND_GA = 1, OB_KIND_FW = 2 };

// One OB item's entry: the item, the author (formula or table) it is
// computed by, whether it is offered. The OB pages and the OB formula store
// keep the same entry.
using HObItemAuthor = ObFormulaSlot;
// What the page and the configuration page exchange whole: one category's
// entries and whether they were read or set.
struct HObItemAuthorBlock {
  uint8_t itemsLoaded = 0;
  HObItemAuthor items[kObItemEntries] = {};
};

struct HObAuthorDesc {
  int32_t id = 0;
  std::string name;
};

// Every user table the editors make lives here until the configuration page
// goes; the editors keep pointers only.
class CustomObTableList {
 public:
  static CustomObTableList& Get();
  HCustomObTable* Create(int32_t itemId, int32_t tableId, const char* name);
  HCustomObTable* AddCopy(const HCustomObTable& table);
  void DeleteAll() { m_tables.clear(); }
  size_t Size() const { return m_tables.size(); }

 private:
  std::vector<std::unique_ptr<HCustomObTable>> m_tables;
};
inline CustomObTableList& GetCustomObTableList() { return CustomObTableList::Get(); }
// Puts a GA or growth table's header and rows into the part of its kind.
void CopyObTableInto(const HObTable& table, HCustomObTable& out);

using HADD_UI_DESC_ENUM = int32_t;

class HOBPresetDataInterface {
 public:
  explicit HOBPresetDataInterface(int32_t kindCode);
  virtual ~HOBPresetDataInterface();
  HOBPresetDataInterface(const HOBPresetDataInterface&) = delete;
  HOBPresetDataInterface& operator=(const HOBPresetDataInterface&) = delete;

  virtual int32_t GetKindCode() { return m_kindCode; }
  virtual void SetItemCount(int32_t count) { m_itemCount = std::clamp(count, 0, kObItemEntries); }
  virtual int32_t GetItemCount() { return m_itemCount; }
  virtual void NotifyTableAdded(HCustomObTable* table) = 0;
  virtual void NotifyFormulaAdded(HCustomObFormulaInfo* formula) = 0;
  virtual void Commit();
  virtual void SetDefaultsChanged(bool on) { m_defaultsChanged = on; }
  virtual void SetListsChanged(bool on) { m_listsChanged = on; }
  virtual void LoadCustomTables(int32_t mail, int32_t partCode);
  virtual void LoadCalculatorFormulas(int32_t mail, int32_t kind);
  virtual void LoadFormulas(int32_t kind);
  virtual void Load() = 0;
  // Only for an item without a default yet.
  virtual void AssignDefaultAuthor(int32_t itemId, int32_t authorId);
  // The user's choice: the item's default becomes the author.
  void SetDefaultAuthor(int32_t itemId, int32_t authorId);
  virtual HCustomObTable* CopyBuiltInTable(int32_t itemId, int32_t tableId, const char* name) { return nullptr; }
  virtual void RebuildAddMenu();
  virtual void GetColumnLayout(int32_t width, int32_t* widths, int32_t& count, std::string* titles);
  virtual void SetHiddenItems(std::vector<int32_t> itemIds) {}
  virtual int32_t GetTableKind() = 0;
  virtual void ListBuiltInAuthors(std::vector<HObAuthorDesc>& list, int32_t itemId) = 0;
  virtual void FillAddMenu(std::map<HADD_UI_DESC_ENUM, std::string>& menu) = 0;

  HCustomObTable* FindCustomTable(int32_t itemId, int32_t tableId) const;
  HCustomObFormulaInfo* FindCustomFormula(int32_t itemId, int32_t formulaId) const;
  void AddCustomTable(HCustomObTable* table);
  // Takes the formula over; false (and the record deleted) when the item
  // has a formula of that id already.
  bool AddFormula(HCustomObFormulaInfo* formula);
  // AddFormula, then a formula without an author id yet goes to the OB
  // formula page as the one to open.
  bool AddCustomFormula(HCustomObFormulaInfo* formula);
  void RemoveCustomTable(int32_t tableId);
  // Takes a table out of the list without counting it deleted: an editor
  // holds it until its "OK" hands it back.
  void DetachCustomTable(const HCustomObTable* table);
  void RemoveCustomFormula(int32_t formulaId);
  bool HasFormulaId(int32_t formulaId) const;
  HObItemAuthor* FindItem(int32_t itemId);
  HObItemAuthor* GetItemEntry(int32_t index);
  bool IsDefaultAuthor(int32_t itemId, int32_t authorId);
  void FillAuthorList(std::vector<HObAuthorDesc>& list, int32_t itemId);
  // How many the item's list holds.
  int32_t GetAuthorCount(int32_t itemId) {
    std::vector<HObAuthorDesc> list;
    FillAuthorList(list, itemId);
    return static_cast<int32_t>(list.size());
  }
  // Whether one of the user's formulas has the author id.
  bool IsCustomFormula(int32_t authorId) const {
    for (const HCustomObFormulaInfo* f : m_formulas)
      if (f && f->formulaId == authorId) return true;
    return false;
  }
  void ListCustomTables(std::vector<HObAuthorDesc>& list, int32_t itemId);
  void ListCustomFormulas(std::vector<HObAuthorDesc>& list, int32_t itemId);
  bool IsBuiltInAuthor(int32_t itemId, int32_t authorId);
  // A table the user may not change: not one of the user's ids, and one the
  // calculator lists among the item's own tables.
  bool IsBuiltInTable(int32_t itemId, int32_t tableId);
  void RepairDefaultAuthor(int32_t itemId, int32_t authorId);
  int32_t GetListCount() const { return m_listCount; }
  void SetItemsLoaded(bool on) { m_block.itemsLoaded = on ? 1 : 0; }
  void SetModified(bool on) { m_modified = on; }
  const std::map<HADD_UI_DESC_ENUM, std::string>& GetAddMenu() const { return m_addMenu; }
  // Null for a key without text.
  const char* GetDialogText(HADD_UI_DESC_ENUM key) const;
  const std::vector<HCustomObTable*>& Tables() const { return m_tables; }
  const std::vector<HCustomObFormulaInfo*>& Formulas() const { return m_formulas; }
  const std::vector<int32_t>& DeletedTableIds() const { return m_deletedIds; }
  HObItemAuthorBlock& Block() { return m_block; }

 protected:
  // The item ids the calculator gives for an item and mail (at most 20).
  static void AskAuthors(int32_t mail, int32_t itemId, HObTableList& list);
  // Every user author the calculator lists for the item entries: (item,
  // author id, name).
  void ForEachUserAuthor(int32_t mail, const std::function<void(int32_t, int32_t, const std::string&)>& visit);
  // An editor copy of a calculator table: the part copied in when found.
  HCustomObTable* EditorCopy(int32_t itemId, int32_t tableId, const char* name, int32_t partCode);
  // Steps 1 to 6 of the GA and FG loads.
  void LoadTablesAndFormulas(int32_t tableMail, int32_t partCode, int32_t kind);
  void ClearFormulas();
  intptr_t SendPage(int32_t mail, uint16_t param, intptr_t data);
  // The item count: the entries before the block's first empty one.
  void CountItems();

  std::vector<HCustomObTable*> m_tables;
  std::vector<HCustomObFormulaInfo*> m_formulas;
  HObItemAuthorBlock m_block;
  std::map<HADD_UI_DESC_ENUM, std::string> m_addMenu;
  int32_t m_kindCode;
  int32_t m_itemCount = 0;
  int32_t m_listCount = 0;
  std::vector<int32_t> m_deletedIds;
  bool m_defaultsChanged = false, m_listsChanged = false, m_modified = false;
};

// What tells the GA page's data from the growth page's.
struct HObTableKindTraits {
  int32_t kindCode;
  int32_t tableListMail;  // to the GA calculator
  int32_t partCode;       // of the calculator's tables: 1 GA, 0 growth
  int32_t tableAddedMail, formulaAddedMail;
  int32_t tableKind;
  const char* addMenu[6];
};

// The GA and growth pages' data: the same steps, their own mails and texts.
class HObTableMeasItemDataInterface : public HOBPresetDataInterface {
 public:
  explicit HObTableMeasItemDataInterface(const HObTableKindTraits& traits)
      : HOBPresetDataInterface(traits.kindCode), m_traits(traits) {}
  void NotifyTableAdded(HCustomObTable* table) override;
  void NotifyFormulaAdded(HCustomObFormulaInfo* formula) override;
  void Load() override;
  HCustomObTable* CopyBuiltInTable(int32_t itemId, int32_t tableId, const char* name) override;
  int32_t GetTableKind() override { return m_traits.tableKind; }
  void ListBuiltInAuthors(std::vector<HObAuthorDesc>& list, int32_t itemId) override;
  void FillAddMenu(std::map<HADD_UI_DESC_ENUM, std::string>& menu) override;

 private:
  const HObTableKindTraits& m_traits;
};

extern const HObTableKindTraits kObGATableTraits, kObFGTableTraits;

class HGAMeasItemDataInterface : public HObTableMeasItemDataInterface {
 public:
  HGAMeasItemDataInterface() : HObTableMeasItemDataInterface(kObGATableTraits) {}
};

class HFGMeasItemDataInterface : public HObTableMeasItemDataInterface {
 public:
  HFGMeasItemDataInterface() : HObTableMeasItemDataInterface(kObFGTableTraits) {}
};

// Shared by the GA and FG interfaces: the built-in tables the calculator
// can copy for an item.
void ListCalculatorTables(int32_t mail, int32_t itemId, int32_t kindCode, std::vector<HObAuthorDesc>& list,
                          int32_t& count);

// The fetal weight page's data: the weight items, each shown or not, with
// the weight author each computes by; no user tables or formulas.
class HFWMeasItemDataInterface : public HOBPresetDataInterface {
 public:
  HFWMeasItemDataInterface() : HOBPresetDataInterface(OB_KIND_FW) {}
  void NotifyTableAdded(HCustomObTable*) override {}
  void NotifyFormulaAdded(HCustomObFormulaInfo*) override {}
  void Load() override;
  int32_t GetTableKind() override { return 2; }
  void ListBuiltInAuthors(std::vector<HObAuthorDesc>& list, int32_t itemId) override;
  void FillAddMenu(std::map<HADD_UI_DESC_ENUM, std::string>&) override {}
  void GetColumnLayout(int32_t width, int32_t* widths, int32_t& count, std::string* titles) override;
  void SetHiddenItems(std::vector<int32_t> itemIds) override;
};
