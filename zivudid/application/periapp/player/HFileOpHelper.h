#pragma once
// The file manager's pieces that dialogs walking a folder of their own use:
// the operation helper bound to a dialog's folders and files lists, the
// operation a command button stands for, one step along a path, and the
// folder a list's single selected row names.
#include <cstdint>
#include <string>

#include "zivudid/application/periapp/player/HFileOperator.h"

class HListView;

class HFileOpHelper {
 public:
  // The option is kept for dialogs that will want one; none does yet.
  HFileOpHelper(HListView* folders, HListView* files, int32_t option = 0)
      : m_operator(folders, files), m_option(option) {}
  // Runs the operation in the folder (with its trailing backslash); it asks
  // for names and confirmations itself. changed: the folder's contents
  // changed; result: 0xFFFF for "Backup", else -1.
  void Run(int32_t operation, const std::string& folder, bool& changed, intptr_t& result);
  int32_t GetOption() const { return m_option; }

 private:
  HFileOperator m_operator;
  int32_t m_option;
};

// One step along a path: "." stays, ".." drops the last component and the
// backslash before it, any other name is appended after a backslash. The
// caller keeps the path within its limit first.
void AppendPathComponent(std::string& path, const std::string& name);

// The text of the list's single selected row: ".." as the first row, or a
// folder that exists in the folder. Without a single selection false; a
// name that is no folder there any more shows "Invalid path or file name
// string." and gives false.
bool GetSelectedFolderName(HListView* list, const std::string& folder, std::string& name);
