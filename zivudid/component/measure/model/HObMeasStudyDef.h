#pragma once
// Obstetric items under their two numberings: the definitions use the
// current ids (from 100000 up), the OB formula presets and parts of the
// measurement database the older ones (30000 to 38043). Also the fixed OB
// items the measurement database asks for.
#include <cstdint>
#include <vector>

// The id paired with an old id; any other id comes back unchanged.
int32_t ConvertToNewMeasId(int32_t oldId);
// The old id paired with a current id; any other id comes back unchanged.
int32_t ConvertToOldMeasId(int32_t newId);
// The biophysical-profile items 8046 to 8050.
inline bool IsOBStudyItemId(int32_t id) { return id >= 8046 && id <= 8050; }
// False for the OB items that are no regular measurements.
bool IsRegularOBItem(int32_t id);
// True for -1; otherwise the OB formula store's switch of the item (its old id).
bool IsItemEnabledInPreset(int32_t id);

class HMeasPoolDefEx;

class HObMeasStudyDef {
 public:
  // The argument is not used (callers pass 7).
  explicit HObMeasStudyDef(int32_t unused = 7);
  virtual ~HObMeasStudyDef() = default;
  // The translated name of the pool's item for an old id; null for -1 or
  // when the pool has none.
  const char* GetItemNameByOldId(int32_t oldId) const;
  // The OB formula (author) of a current item id: its species table when its
  // id text has one, else the age formula the OB formula store selects for
  // its old id; 10374 for none.
  int32_t GetDefaultFormula(int32_t id) const;
  // The fetal-weight formula the store selects for the item's old id.
  int32_t GetSecondFormula(int32_t id) const;
  void GetOBStudyItemIds(std::vector<int32_t>& ids) const;
  int32_t GetOBStudyId() const { return 8052; }

 private:
  HMeasPoolDefEx* m_pool;
};
