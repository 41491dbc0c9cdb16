#pragma once
// "About" in the Setup tree: its function item asks the system data server
// (object 876, mail 1098) to open the system information, which shows the
// system information dialog over the Setup screen.
#include <cstdint>

constexpr int32_t SYSTEM_INFO_ABOUT_ITEM = 49324;
constexpr int32_t SYSTEM_INFO_PAGE_ID = 856;

void InstallSystemInfoEntry();
void RemoveSystemInfoEntry();
// Runs the system information dialog modally.
void RunSystemInfoDialog();
