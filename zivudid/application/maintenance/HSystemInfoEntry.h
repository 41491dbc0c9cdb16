#pragma once
// "About" in the Setup tree: its function item asks the system data server
// (object 876, mail 1098) to open the system information, which opens the
// system information panel as the Setup tree's page.
#include <cstdint>

constexpr int32_t SYSTEM_INFO_ABOUT_ITEM = 49324;
constexpr int32_t SYSTEM_INFO_PAGE_ID = 856;

void InstallSystemInfoEntry();
void RemoveSystemInfoEntry();
