#pragma once
// The browse dialog ("File Manager" with "Open" and "Close"): several files
// of one folder chosen at once, for example clips for the demo player. It
// walks and lists as the file dialog does; "Open" collects the selected
// files of the types its filter list names.
#include <string>
#include <vector>

#include "zivudid/application/periapp/player/HFileDialog.h"

class HBrowseDialog : public HFileDialog {
 public:
  // filters: extension entries joined by '|' ("AVI|MPG"); null or empty
  // means every type.
  HBrowseDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder,
                const char* hiddenDrives, const char* filters);
  const char* GetClassName() const override { return "HBrowseDialog"; }
  void OnOK() override;
  // The full paths collected by "Open", in row order.
  const std::vector<std::string>& GetSelectedFiles() const { return m_selected; }

 private:
  std::string m_filterList;
  std::vector<std::string> m_selected;
};
