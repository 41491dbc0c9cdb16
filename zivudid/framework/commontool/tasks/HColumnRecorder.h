#pragma once
// Saves and restores the column widths of list and tree views through the
// user conventions store, one key per column: the prefix followed by the
// column number ("TAG_PtTaskTreeViewGUID0", "TAG_PtTaskTreeViewGUID1", ...).
#include <cstdint>

class HUserConvention;

// What the recorder needs of a view with columns. List views take their
// widths all at once; tree views set one column at a time (in the view and
// in its header).
class HColumnView {
 public:
  virtual ~HColumnView() = default;
  virtual int32_t GetColumnCount() const = 0;
  virtual int16_t GetColumnWidth(int32_t column) const = 0;
  virtual void SetColumnWidth(int32_t column, int16_t width) = 0;
  virtual void SetColumnWidths(int32_t count, const int16_t* widths) {
    for (int32_t i = 0; i < count; ++i) SetColumnWidth(i, widths[i]);
  }
};

class HColumnRecorder {
 public:
  // All widths or none: a missing key leaves the view as it was. False also
  // for a view without columns.
  static bool LoadListViewColumns(const char* prefix, HColumnView& view);
  // Column by column: the columns before a missing key are already set when
  // this returns false.
  static bool LoadTreeViewColumns(const char* prefix, HColumnView& view);
  // Writes every column's width in one transaction. Always false: callers
  // have nothing to do about a failed save, which the store reports itself.
  static bool SaveListViewColumns(const char* prefix, const HColumnView& view);
  static bool SaveTreeViewColumns(const char* prefix, const HColumnView& view);

  // The same against a given store (the others use GetUserConvention()).
  static bool LoadListViewColumns(HUserConvention& store, const char* prefix, HColumnView& view);
  static bool LoadTreeViewColumns(HUserConvention& store, const char* prefix, HColumnView& view);
  static bool SaveColumns(HUserConvention& store, const char* prefix, const HColumnView& view);
};

// The screens' per-user column widths by key: a restore takes column after
// column and stops at the first without a stored width.
inline bool RestoreListLayout(const char* key, HColumnView& view) {
  return HColumnRecorder::LoadTreeViewColumns(key, view);
}
inline bool SaveListLayout(const char* key, const HColumnView& view) {
  return HColumnRecorder::SaveTreeViewColumns(key, view);
}
