#pragma once
// Fixed ids of the objects the screen layers ask by mail, and the mails they
// ask them, in one place for every layer.
#include <cstdint>

namespace GuiIds {
constexpr int32_t kScreenWidth = 1368;
constexpr int32_t kScreenHeight = 768;
constexpr int32_t kApplication = 1;
constexpr int32_t kScreen = 2;
constexpr int32_t kImeManager = 5;
constexpr int32_t kSystemClock = 19;
constexpr int32_t kSysToolBar = 24;
constexpr int32_t kLocalePreset = 268;
constexpr int32_t kMaintenanceConfig = 270;
constexpr int32_t kGeneralPreset = 272;
constexpr int32_t kExamModeLibrary = 273;

constexpr int32_t kMailIsPresent = 1326;
constexpr int32_t kMailLanguageCode = 24065;
// The locale preset's date and time format codes.
constexpr int32_t kMailDateFormat = 51;
constexpr int32_t kMailTimeFormat = 23604;
constexpr int32_t kMailRestoreLanguage = 28;
constexpr int32_t kMailScreenFocusReset = 24;
}  // namespace GuiIds
