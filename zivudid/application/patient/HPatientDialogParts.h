#pragma once
// Pieces the bin's and the task list's dialogs share: a button made shown,
// a button found again among a dialog's by its id, and a list's column
// widths for the per-user column record.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/tasks/HColumnRecorder.h"

class HButton;
class HListView;
class HNewTreeView;
class HCtrlAbstractFactory;
class HWidget;

HButton* MakeShownButton(HCtrlAbstractFactory* factory, HWidget* parent, int32_t id, int32_t x, int32_t y,
                         int32_t w, int32_t h, const char* text, int32_t focus);
// None when no button has the id.
HButton* FindButton(const std::vector<HButton*>& buttons, int32_t id);

class HListViewColumns : public HColumnView {
 public:
  explicit HListViewColumns(HListView* list) : m_list(list) {}
  int32_t GetColumnCount() const override;
  int16_t GetColumnWidth(int32_t column) const override;
  void SetColumnWidth(int32_t column, int16_t width) override;
  void SetColumnWidths(int32_t count, const int16_t* widths) override;

 private:
  HListView* m_list;
};

// A tree view's columns: a width is set in the view and in its header, and a
// stored width the header could not show is not taken.
class HTreeViewColumns : public HColumnView {
 public:
  explicit HTreeViewColumns(HNewTreeView* tree) : m_tree(tree) {}
  int32_t GetColumnCount() const override;
  int16_t GetColumnWidth(int32_t column) const override;
  void SetColumnWidth(int32_t column, int16_t width) override;

 private:
  HNewTreeView* m_tree;
};
