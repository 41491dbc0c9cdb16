#pragma once
// The OB formula items: the two switchable items whose formula the user
// chooses from a list of authors, each author's own calculation, the
// authors' deviation fractions, and the ids item lists leave out.
#include <cstdint>

// No author.
constexpr int32_t kNoObAuthor = 10374;
// The system's no-value marker, for an author without a deviation.
constexpr float kNoObDeviation = 1e16f;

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
