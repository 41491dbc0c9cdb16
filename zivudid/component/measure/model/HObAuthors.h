#pragma once
// The OB formula items: the two switchable items whose formula the user
// chooses from a list of authors, each author's own calculation, the
// authors' deviation fractions, and the ids item lists leave out.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct HMeasCatalogueCalcItem;
struct HMeasCatalogueCalcOp;

// No author.
constexpr int32_t kNoObAuthor = 10374;
// The system's no-value marker, for an author without a deviation.
constexpr float kNoObDeviation = 1e16f;
// The category the switchable items enter the pool under, whichever
// package measures the items they are computed from.
constexpr int32_t kObFormulaPackage = 7;

// The calculated item, or the calculation, of any formula row.
bool IsObTableItemId(int32_t id);
bool IsObTableOpId(int32_t id);
// The two items whose formula is an author's choice.
bool IsSwitchableFormulaItem(int32_t id);
// The pseudo ids 38040 and 38041 stand for the two switchable items.
inline bool IsSwitchablePseudoId(int32_t id) { return id == 38040 || id == 38041; }
// The switchable item of a pseudo id; -1 for any other id.
int32_t MapSwitchablePseudoId(int32_t id);
// Items the selection lists leave out besides the formula rows' items.
bool IsObUnlistedItem(int32_t id);
// Whether the pool's item of that id is the dog's head-and-body item.
bool IsDogHeadBodyItem(int32_t id);
// The fraction of the value an author's results may deviate by.
float GetAuthorDeviation(int32_t author);
inline int32_t GetSwitchableItemCount() { return 2; }
// The species OB table of an item's id text; kNoObTable when it has none.
int32_t FindObSpeciesTable(const char* idText);

// The built-in definitions of the formula rows are kept here rather than in
// the pool: the loader registers them, and a switchable item enters the pool
// as a copy of the chosen author's. Records of ids no row names are ignored.
void RegisterObTableItemRecord(const HMeasCatalogueCalcItem* record);
void RegisterObTableOpRecord(const HMeasCatalogueCalcOp* record);
const HMeasCatalogueCalcItem* FindObTableItemRecord(int32_t id);
const HMeasCatalogueCalcOp* FindObTableOpRecord(int32_t id);
// Forgets every registered record (the catalogue they come from is gone).
void ClearObTableRecords();

// The authors a user chooses the switchable items' formula from.
class HObAuthorTable {
 public:
  struct Author {
    int32_t author;
    const char* name;  // translated
  };
  HObAuthorTable();
  ~HObAuthorTable();
  HObAuthorTable(const HObAuthorTable&) = delete;
  HObAuthorTable& operator=(const HObAuthorTable&) = delete;

  const std::vector<Author>& Authors() const { return m_authors; }
  // The switchable item (-1: the first) takes the author's formula and
  // operands under its own id and name, replacing its definitions in the
  // pool; an author without registered definitions leaves it without
  // operands. Nothing happens for another item, or while the item's own
  // records are not registered.
  void SelectAuthor(int32_t author, int32_t item, bool enabled);
  // -1 before any selection and for an item that is not switchable.
  int32_t GetSelectedAuthor(int32_t item) const;
  // The selected author's deviation; no deviation for any other item.
  float GetSelectedDeviation(int32_t item) const;
  void ListSwitchableItems(std::vector<int32_t>& out) const;
  bool IsSwitchableItemEnabled(int32_t item) const;
  // Each switchable item takes the fetal-weight author and switch the OB
  // formula preset holds for it (asked under its old id).
  void ApplyPresetSelections();
  // The author an exam stored for a switchable item (fetus A); false when
  // it holds none.
  using StoredAuthor = std::function<bool(int32_t item, int32_t& author)>;
  // Each switchable item the exam holds an author for takes that author,
  // switched as the preset has it.
  void RestoreSelectionsFromExam(const StoredAuthor& stored);

 private:
  struct Position;
  int32_t PositionOf(int32_t item) const;
  std::vector<Author> m_authors;
  std::vector<std::unique_ptr<Position>> m_positions;
  std::map<int32_t, bool> m_enabled;
};
HObAuthorTable& GetObAuthorTable();
// The table built first, for callers that may come before anything else
// asked for it.
inline void SelectObAuthor(int32_t author, int32_t item, bool enabled) {
  GetObAuthorTable().SelectAuthor(author, item, enabled);
}
inline bool IsObTableItemIdChecked(int32_t id) {
  GetObAuthorTable();
  return IsObTableItemId(id);
}
