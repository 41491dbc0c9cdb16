#pragma once
// The user's hand in the network disk browser (object 8) for its tests: the
// rows a list shows and a double click on a row of the directories.
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/player/HNetDiskBrowseDlg.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HListView.h"

namespace netdisk_steps {

inline HNetDiskBrowseDlg* Dialog() { return dynamic_cast<HNetDiskBrowseDlg*>(FindObjectById(8)); }

inline std::vector<std::string> Rows(HListView* list) {
  std::vector<std::string> rows;
  for (int32_t i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItem(i)->GetName());
  return rows;
}

// The user double-clicks a row of the directories.
inline void Open(int32_t row) {
  Dialog()->Directories()->SelectAllItems(false);
  Dialog()->Directories()->SetItemSelected(row, true);
  HChildMessage m;
  m.senderId = HNetDiskBrowseDlg::kDirectories;
  m.mailId = IV_ACTIVATED;
  m.data = row;
  Dialog()->OnChildMail(m);
}

}  // namespace netdisk_steps
