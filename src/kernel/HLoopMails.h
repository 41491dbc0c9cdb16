#pragma once
// Mails of the application thread's loop: its idle and tick broadcasts, the
// modal loop's answers and the wake. The loop lives in the UI architecture,
// but the display and the widgets below and beside it answer these, so the
// numbers are the kernel's.
#include <cstdint>

enum HLoopMail : int32_t {
  LOOP_MAIL_IDLE = 1,
  LOOP_MAIL_IDLE_TICKS = 2,
  LOOP_MAIL_CLOSE_DIALOGS = 5,
  LOOP_MAIL_LONG_IDLE = 62,
  LOOP_MAIL_RECONFIGURE = 1107,
  LOOP_MAIL_BROADCAST_5 = 0x4001,
  LOOP_MAIL_MODAL_VALUE = 0x400a,
  LOOP_MAIL_CHILD_DRAIN = 0x401a,
  LOOP_MAIL_WAKE = 0x402f,
  LOOP_MAIL_RUN_MODAL = 0x4053,
};
