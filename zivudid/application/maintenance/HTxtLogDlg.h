#pragma once
// A text log shown line by line (the maintenance menu's "LOG" row): the
// title names the file's folder and the file.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HListView;

class HTxtLogDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = MODAL_CHOICE_DIALOG_ID;
  // Lines beyond this many are left out (the file's last ones shown).
  static constexpr size_t kMaxLines = 5000;

  HTxtLogDlg(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& path);
  const char* GetClassName() const override { return "HTxtLogDlg"; }
  void OnChildMail(HChildMessage& record) override;

  // "Operation   2020-01-01.txt" for a file in a folder "Operation".
  static std::string TitleOf(const std::string& path);
  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  std::vector<std::string> m_lines;
  HListView* m_list = nullptr;
};

// The LOG row: a text file of the log folder, chosen and shown.
void ViewTextLog();
