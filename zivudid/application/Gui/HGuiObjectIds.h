#pragma once
// Fixed ids of the objects the screen layers ask by mail, and the mails they
// ask them, in one place for every layer.
#include <cstdint>

#include "src/kernel/HInputMails.h"



namespace GuiIds {
constexpr int32_t kScreenWidth = 1368;
constexpr int32_t kScreenHeight = 768;

// The locale preset's date and time format codes.
constexpr int32_t kMailRestoreLanguage = IME_MAIL_PASS_THROUGH;
}  // namespace GuiIds
