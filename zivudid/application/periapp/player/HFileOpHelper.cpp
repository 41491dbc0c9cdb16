#include "zivudid/application/periapp/player/HFileOpHelper.h"

#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HFileFind.h"

void HFileOpHelper::Run(int32_t operation, const std::string& folder, bool& changed, intptr_t& result) {
  result = -1;
  changed = m_operator.Execute(operation, folder, result);
}

void AppendPathComponent(std::string& path, const std::string& name) { path = dirview::EnterFolder(path, name); }

bool GetSelectedFolderName(HListView* list, const std::string& folder, std::string& name) {
  if (!list) return false;
  const std::vector<int16_t>& picked = list->GetSelectedIndices();
  if (picked.size() != 1 || picked[0] < 0 || picked[0] >= list->GetItemCount()) return false;
  const HListItem* item = list->GetItem(picked[0]);
  const std::string row = item && item->GetName() ? item->GetName() : "";
  if (row == ".." && picked[0] == 0) {
    name = row;
    return true;
  }
  if (dirview::IsPlainEntryName(row) && HFsObj().IsDirectory((folder + "\\" + row).c_str())) {
    name = row;
    return true;
  }
  ShowErrorBoxUi(Translate(dirview::kInvalidNameText));
  return false;
}
