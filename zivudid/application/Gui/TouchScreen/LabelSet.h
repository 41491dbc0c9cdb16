#pragma once
// The label store of the touch keyboard: groups of key labels, each with a
// normal and an alternate table and a selector that says which one the keys
// show (Caps Lock picks the capitals, a held Shift the shifted symbols).
// The tables copy the list of text pointers, never the texts.
#include <cstdint>
#include <vector>

class LabelSet {
 public:
  explicit LabelSet(int32_t groupCount) : m_groups(static_cast<size_t>(groupCount)) {}

  // Loads a group's tables (alternate none: the normal one) and its
  // selector, which must be 0 or 1.
  void Load(int32_t group, const std::vector<const char*>& normal, const std::vector<const char*>* alternate,
            int32_t at);
  void Toggle(int32_t group);
  void SetAt(int32_t group, int32_t at);
  int32_t GetAt(int32_t group) const;
  // The label at an index of the group's selected table; none outside it.
  const char* Get(int32_t group, int32_t index) const;
  int32_t GetGroupCount() const { return static_cast<int32_t>(m_groups.size()); }

 private:
  struct Group {
    std::vector<const char*> normal;
    std::vector<const char*> alternate;
    bool sameTables = true;
    int32_t at = 0;
  };
  Group* Find(int32_t group);
  const Group* Find(int32_t group) const;
  std::vector<Group> m_groups;
};
