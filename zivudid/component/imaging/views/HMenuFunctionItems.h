#pragma once
// The function items behind the system menu's rows and its hot area: what
// each row is called, whom it addresses and whether it can be chosen. Until
// the full function table is loaded at start-up, these are the rows the
// program shows.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/image/HPuncture.h"
#include "zivudid/framework/arch/HUICenter.h"

// Function ids of the rows.
enum HMenuFunctionId : int32_t {
  MENU_FUNC_REPRISE = 36877,
  MENU_FUNC_BIOPSY = 53330,
  // Leaves the biopsy mode (the biopsy and verify panels name their own
  // items).
  BIOPSY_FUNC_EXIT = 53329,
  MENU_FUNC_VOLUME = 53428,
  MENU_FUNC_LORVEX = 53429,
  MENU_FUNC_OTHER = 45168,
  // The annotation keys: Clear takes the newest mark, Clear All every one.
  MENU_FUNC_CLEAR = 45061,
  MENU_FUNC_CLEAR_ALL = 45129,
  // The [Change] key: publishes the mail of a released left button (78),
  // which a measurement takes as the next step and the body marks as the
  // next library.
  FUNC_CHANGE_KEY = 45070,
  // Opens the gray curve dialog of the current B image (of the M trace
  // while the trace is shown and the controls act on it).
  FUNC_GRAY_CURVE = 53787,
  // The anatomical M menu's "Curve": the strip's gray curve dialog.
  FUNC_AM_GRAY_CURVE = 53544,
  // The PW and the CW pages' "Curve": their spectrum's.
  FUNC_PW_GRAY_CURVE = 53617,
  FUNC_CW_GRAY_CURVE = 53712,
  // The tissue spectrum page's "Curve": the tissue maps'.
  FUNC_TVD_GRAY_CURVE = 53681,
};

// The Other menu's manager; the "Other" row's mail to it, which shows the
// menu; and its answer whether it shows its menu now (another menu waits
// while it does).
constexpr int32_t OTHER_MENU_MANAGER_ID = 1387;
constexpr int32_t OTHER_MENU_MAIL_SHOW = 597;
constexpr int32_t OTHER_MENU_MAIL_SHOWN = HPuncture::kMenuShownMail;

// The items, in the order they are registered.
std::vector<HFuncItem> MenuFunctionItems();
// Adds them to the process-wide function-item catalogue.
void RegisterMenuFunctionItems();
