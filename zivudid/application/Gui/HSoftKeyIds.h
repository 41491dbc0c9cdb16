#pragma once
// Object ids, mails and function ids by which the soft-key bar, its keys, the
// parameter panel and the screens that borrow the bar reach one another.
#include <cstdint>

#include "src/kernel/HProjectOption.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

constexpr int32_t SOFTKEY_NO_FUNCTION = -10;
constexpr int32_t SOFTKEY_ANY_SENDER = -20;
// 16 rows of 6 keys: a package never holds more.
constexpr int32_t SOFTKEY_COLUMNS = 6;
constexpr int32_t SOFTKEY_ROWS = 16;
constexpr int32_t SOFTKEY_MAX_KEYS = SOFTKEY_COLUMNS * SOFTKEY_ROWS;

enum HSoftKeyMail : int32_t {
  SK_MAIL_PUBLISH_CHANGE = 9,
  SK_MAIL_ZOOM = 66,
  SK_MAIL_UNLATCH_ALL = 777,
  SK_MAIL_PANEL_KEY = 778,
  SK_MAIL_PAGE_ENDS = 779,
  SK_MAIL_TAB_CLICK = 806,
  SK_MAIL_PANEL_IDS = 16471,
  SK_MAIL_CURRENT_FUNCTION = 22528,
  SK_MAIL_PANEL_PRESS = 22537,
  SK_MAIL_SHOW_KEY = 22549,
  SK_MAIL_TURN_PAGE = 22589,
  SK_MAIL_IGNORED = 22591,
  SK_MAIL_STORED = SOFTKEY_MAIL_PROBE_NAME,
  SK_MAIL_PANEL_ACTIVE = 25282,
  SK_MAIL_SPECIAL_KEY = 25284,
};

// Function ids the bar treats on its own.
enum HSoftKeyFunction : int32_t {
  SK_FUNC_SPECIAL = 53296,
  SK_FUNC_SAVE_IMAGE = 49163,
  SK_FUNC_NAV_MODE = 49268,
  SK_FUNC_COLOR = 53275,
  SK_FUNC_POWER = 53281,
};

// The control panel's rocker keys under the bar ("1st MultiKey Up" ..
// "6th MultiKey Down"): each pair presses the key above it, the fourth, a
// four-way key, turns the pages and walks the owner's functions.
constexpr int32_t SK_FUNC_FIRST_MULTI_KEY = 49273;
constexpr int32_t SK_FUNC_LAST_MULTI_KEY = 49286;

// Parameter kinds and item flags of the function-item catalogue.
constexpr int32_t SK_ITEM_KIND_PARAMETER = 19;
constexpr int32_t SK_ITEM_KIND_DIALOG_KEY = 21;
constexpr uint8_t SK_ITEM_DISABLED = 2;

// Project options the bar reads.
constexpr int32_t SK_OPTION_FREQ_FIGURE = 5;
constexpr int32_t SK_OPTION_BIO_DELIVER = 14;
constexpr int32_t SK_OPTION_TOUCH_SCREEN = 15;
constexpr int32_t SK_OPTION_COLOR = 18;

inline bool SoftKeyOption(int32_t option) { return HProjectOption::GetInstance().GetValue(option) != 0; }
