/*
 * Puts the system information item into the Setup tree and takes it out again; installing sets the
 * opener before the item and its page are registered, and removal clears the opener and drops the
 * item.
 */
#include "zivudid/application/maintenance/HSystemInfoEntry.h"

#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
constexpr int32_t kSystemServer = 876, kOpenSystemInfo = 1098;
}  // namespace

void InstallSystemInfoEntry() {
  SetSystemInfoOpener(&OpenSystemInfoPanel);
  // The item is the server's before the tree's entry would address it to the preset manager.
  HFuncItem item;
  item.Set(SYSTEM_INFO_ABOUT_ITEM, 0, 0, kSystemServer, kOpenSystemInfo, 0, 0, 0, "About", 1, "", 0);
  // Removing the id first leaves one item under it, the one addressed to the server.
  GetFuncItemCatalog().RemoveItem(SYSTEM_INFO_ABOUT_ITEM);
  GetFuncItemCatalog().AddItem(item);
  RegisterSetupPage({SYSTEM_INFO_ABOUT_ITEM, SYSTEM_INFO_PAGE_ID, "About", nullptr});
}

void RemoveSystemInfoEntry() {
  SetSystemInfoOpener(nullptr);
  GetFuncItemCatalog().RemoveItem(SYSTEM_INFO_ABOUT_ITEM);
}
