#pragma once
// The section store of an item view: per column (or row) its size, text
// alignment, one more setting, and whether it is hidden. It draws nothing;
// head buttons read it. Views create and destroy their header views.
#include <cstdint>
#include <vector>

class HAbstractItemView;
class HVariant;

class HHeaderView {
 public:
  struct USectionSpec {
    int16_t size = 0;
    int32_t alignment = 0;
    int32_t option = 1;
  };

  explicit HHeaderView(HAbstractItemView* view) : m_view(view) {}
  virtual ~HHeaderView() = default;
  HHeaderView(const HHeaderView&) = delete;
  HHeaderView& operator=(const HHeaderView&) = delete;

  virtual bool IsSectionHidden(int32_t logical) const;
  virtual void SetSectionHidden(int32_t logical, bool hidden);
  virtual int32_t Count() const { return static_cast<int32_t>(m_sections.size()); }
  virtual int32_t VisibleCount() const;
  virtual int32_t LogicalIndex(int32_t visual) const;
  // Position i takes the section that was at map[i].
  virtual void ReorderSections(const std::vector<int32_t>& map);
  virtual void InsertSections(int32_t first, int32_t count);
  virtual void RemoveSections(int32_t first, int32_t count);

  void ResetSections(int32_t count);
  int16_t SectionSize(int32_t logical) const { return Section(logical).size; }
  int16_t SectionSizeAt(int32_t visual) const { return SectionSize(LogicalIndex(visual)); }
  int32_t SectionAlignment(int32_t logical) const { return Section(logical).alignment; }
  int32_t SectionOption(int32_t logical) const { return Section(logical).option; }
  bool SetSectionAlignment(int32_t logical, int32_t value);
  bool SetSectionOption(int32_t logical, int32_t value);
  void HeaderData(HVariant& out, int32_t section, int32_t orientation, int32_t role) const;
  bool ResizeSection(int32_t visual, int16_t size);
  HAbstractItemView* GetView() const { return m_view; }

 private:
  // Out-of-range sections read as a default one instead of past the list.
  const USectionSpec& Section(int32_t logical) const;

  std::vector<USectionSpec> m_sections;
  std::vector<bool> m_hidden;
  HAbstractItemView* m_view;
};
