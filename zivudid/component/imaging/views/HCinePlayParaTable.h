#pragma once
// The cine play-parameter table: which back-end display tables changed for
// which image since the cine memory last took them, so that frames replayed
// from the cine are shown with the tables they were taken with. So far it
// keeps the changes in the order they were told. Application thread only.
#include <cstdint>
#include <vector>

class HCinePlayParaTable {
 public:
  // Code of a change told with the target alone (the gray-map or colour-flow
  // table of that image).
  static constexpr int32_t kMainTable = 0;

  struct Change {
    int32_t code;
    int32_t target;
  };

  static HCinePlayParaTable& Instance();

  void OnTableChanged(int32_t target) { m_changes.push_back({kMainTable, target}); }
  // code 3, 4, 5 or 9: the colour slot of that kind changed.
  void OnTableChanged(int32_t code, int32_t target) { m_changes.push_back({code, target}); }

  const std::vector<Change>& GetChanges() const { return m_changes; }
  void ClearChanges() { m_changes.clear(); }

  // Called at the end of every imaging change batch. Per-image entries are
  // not kept yet, so there is nothing pending to apply; the count shows the
  // call arrives.
  void Apply() { ++m_applyCount; }
  int32_t GetApplyCount() const { return m_applyCount; }

 private:
  std::vector<Change> m_changes;
  int32_t m_applyCount = 0;
};
