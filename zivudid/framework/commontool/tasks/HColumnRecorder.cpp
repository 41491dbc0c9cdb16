#include "zivudid/framework/commontool/tasks/HColumnRecorder.h"

#include <cstdio>
#include <vector>

#include "zivudid/framework/commontool/tasks/HUserConvention.h"

namespace {

struct ColumnKey {
  ColumnKey(const char* prefix, int32_t column) {
    std::snprintf(text, sizeof text, "%s%d", prefix ? prefix : "", column);
  }
  char text[256];
};

}  // namespace

bool HColumnRecorder::LoadListViewColumns(HUserConvention& store, const char* prefix, HColumnView& view) {
  const int32_t n = view.GetColumnCount();
  if (n <= 0) return false;
  std::vector<int16_t> widths(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    if (!store.GetShort(ColumnKey(prefix, i).text, widths[static_cast<size_t>(i)])) return false;
  view.SetColumnWidths(n, widths.data());
  return true;
}

bool HColumnRecorder::LoadTreeViewColumns(HUserConvention& store, const char* prefix, HColumnView& view) {
  const int32_t n = view.GetColumnCount();
  if (n <= 0) return false;
  for (int32_t i = 0; i < n; ++i) {
    int16_t width = 0;
    if (!store.GetShort(ColumnKey(prefix, i).text, width)) return false;
    view.SetColumnWidth(i, width);
  }
  return true;
}

bool HColumnRecorder::SaveColumns(HUserConvention& store, const char* prefix, const HColumnView& view) {
  store.Begin();
  const int32_t n = view.GetColumnCount();
  for (int32_t i = 0; i < n; ++i) store.SetShort(ColumnKey(prefix, i).text, view.GetColumnWidth(i));
  store.Commit();
  return false;
}

bool HColumnRecorder::LoadListViewColumns(const char* prefix, HColumnView& view) {
  return LoadListViewColumns(GetUserConvention(), prefix, view);
}

bool HColumnRecorder::LoadTreeViewColumns(const char* prefix, HColumnView& view) {
  return LoadTreeViewColumns(GetUserConvention(), prefix, view);
}

bool HColumnRecorder::SaveListViewColumns(const char* prefix, const HColumnView& view) {
  return SaveColumns(GetUserConvention(), prefix, view);
}

bool HColumnRecorder::SaveTreeViewColumns(const char* prefix, const HColumnView& view) {
  return SaveColumns(GetUserConvention(), prefix, view);
}
