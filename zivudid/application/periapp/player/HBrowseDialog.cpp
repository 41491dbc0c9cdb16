/*
 * Turns the selected rows of the file list into full paths when the user confirms. The folder is
 * checked first, then each selected row is tested for a plain name and a wanted type. The caller
 * reads the paths after the dialog has closed.
 */
#include "zivudid/application/periapp/player/HBrowseDialog.h"

#include <algorithm>

#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

// The base class gets null for an empty filter, while the member holds an empty string, since a
// std::string cannot be built from null.
HBrowseDialog::HBrowseDialog(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* startFolder,
                             const char* hiddenDrives, const char* filters)
    : HFileDialog(Layout::kBrowse, id, x, y, width, height, startFolder, hiddenDrives,
                  filters && *filters ? filters : nullptr),
      m_filterList(filters ? filters : "") {}

void HBrowseDialog::OnOK() {
  if (!IsFolderValid()) {
    ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
    return;
  }
  // Paths of an earlier confirmation must not mix with the new ones.
  m_selected.clear();
  const std::vector<std::string> types = m_filterList.empty() ? std::vector<std::string>()
                                                               : ParseFilters(m_filterList.c_str(), true);
  const std::string& folder = GetCurrentFolder();
  // A list that cannot be read, or a drive gone, collects nothing.
  const bool collect = (m_filterList.empty() || !types.empty()) && folder.size() <= dirview::kMaxPath &&
                       !folder.empty() && HDrvSymbol::Instance().IsMounted(folder[0]);
  HListView* list = GetFileList();
  for (int32_t i = 0; collect && i < list->GetItemCount(); ++i) {
    if (!list->GetItem(i)->IsSelected()) continue;
    // Each row's own name, in the order the rows stand (sortable list).
    const std::string name = HFilesListView::FileNameAt(list, i);
    if (!dirview::IsPlainEntryName(name)) {
      ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
      break;
    }
    // The extension is compared in upper case: with "AVI|MPG", "clip.avi" gives "AVI" and is
    // taken, "notes.txt" is passed over.
    const std::string type = dirview::UpperText(dirview::ExtensionAfterLastDot(name));
    if (!types.empty() && std::find(types.begin(), types.end(), type) == types.end()) continue;
    m_selected.push_back(folder + "\\" + name);
  }
  // The result is OK even with nothing collected, so callers must expect an empty list.
  EndDialog(DIALOG_OK);
}
