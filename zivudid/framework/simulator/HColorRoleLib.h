#pragma once
// Colour roles: a group is a flat table of 0x00RRGGBB colours indexed by
// role; the library holds one group per widget style (0, 1, 2). Painters read
// the roles of their widget's style.
#include <cstdint>
#include <memory>

class HColorGroup {
 public:
  explicit HColorGroup(uint32_t count) : m_colors(new uint32_t[count]()), m_count(static_cast<int32_t>(count)) {}
  virtual ~HColorGroup() = default;
  HColorGroup(const HColorGroup&) = delete;
  HColorGroup& operator=(const HColorGroup&) = delete;

  // A role outside the group reads 0 and is never written.
  uint32_t GetColor(int32_t role) const {
    return static_cast<uint32_t>(role) < static_cast<uint32_t>(m_count) ? m_colors[role] : 0;
  }
  void SetColor(int32_t role, uint32_t value) {
    if (static_cast<uint32_t>(role) < static_cast<uint32_t>(m_count)) m_colors[role] = value;
  }
  int32_t GetCount() const { return m_count; }

 private:
  std::unique_ptr<uint32_t[]> m_colors;
  int32_t m_count;
};

class HColorRoleLib {
 public:
  static constexpr int32_t kStyles = 3;
  static constexpr int32_t kRoleCount = 401;

  static HColorRoleLib& Instance() {
    static HColorRoleLib instance;
    return instance;
  }
  virtual ~HColorRoleLib() = default;

  // New groups of count roles, all 0; each old group is destroyed after its
  // slot holds the new one.
  void ResetGroups(int32_t count);
  // Null before the first ResetGroups or for a style outside 0..2.
  HColorGroup* GetGroup(int32_t style) const {
    return static_cast<uint32_t>(style) < static_cast<uint32_t>(kStyles) ? m_groups[style].get() : nullptr;
  }
  uint32_t GetColor(int32_t role, int32_t style) const {
    const HColorGroup* g = GetGroup(style);
    return g ? g->GetColor(role) : 0;
  }
  void SetColor(int32_t style, int32_t role, uint32_t value) {
    if (HColorGroup* g = GetGroup(style)) g->SetColor(role, value);
  }

 private:
  HColorRoleLib() = default;
  std::unique_ptr<HColorGroup> m_groups[kStyles];
};

// Rebuilds the three groups of the user interface from the built-in colours
// and the layout keys as the layout table holds them now; run once before
// and once after the layout file is read.
void InstallColorRoles();
