#pragma once
// Mails of the panel and pointer input that the UI centre and the input
// managers route to the holder of a resource. Widgets, parameters and states
// in every layer above answer them, so the numbers live here, beside the
// managers that send them, and nowhere else.
#include <cstdint>

#include "zivudid/framework/arch/HMsgManager.h"

enum HInputMail : int32_t {
  INPUT_MAIL_KEY = 3,
  INPUT_MAIL_KEY2 = 4,
  INPUT_MAIL_ERASE_COUNT = 30,
  INPUT_MAIL_ADD_CURSOR_BUTTONS = 56,
  INPUT_MAIL_DROP_CURSOR_BUTTONS = 57,
  INPUT_MAIL_POINTER_DELIVERED = 82,
  INPUT_MAIL_SCREEN_DISPATCH = 0x43,
  INPUT_MAIL_KNOB_STEP = 0x400e,
  INPUT_MAIL_POINTER_ACTIVITY = 0x4020,
  INPUT_MAIL_ROUTE_POINTER = 0x402a,
  INPUT_MAIL_MOVE = 0x4030,
  INPUT_MAIL_LEFT_BUTTON = 0x4031,
  INPUT_MAIL_RIGHT_BUTTON = 0x4035,
  INPUT_MAIL_TOUCH_FIRST = 0x4039,
  INPUT_MAIL_TOUCH_LAST = 0x403e,
  INPUT_MAIL_FIRST_ACTIVE_CLAIM = 0x4058,
  INPUT_MAIL_GET_SCREEN_ACCEL = 0x4083,
  INPUT_MAIL_SET_SCREEN_ACCEL = 0x4084,
  INPUT_MAIL_GET_HOLDER_ACCEL = 0x4085,
  INPUT_MAIL_SET_HOLDER_ACCEL = 0x4086,
  INPUT_MAIL_SCREEN_ACCEL_LEVEL = 0x4087,
  INPUT_MAIL_HOLDER_ACCEL_LEVEL = 0x4088,
  INPUT_MAIL_FLUSH_MOVES = 0x4089,
  INPUT_MAIL_CURSOR_VISIBILITY = 0x4095,
};
