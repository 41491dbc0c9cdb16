#pragma once
// The mails of the result view (object 2148) and the result window (object
// 2149) that no other area names.
#include <cstdint>

#include "zivudid/component/measure/HTouchMeasButtons.h"

constexpr int32_t RESULT_WINDOW_TITLE_ID = 16387;

enum HResultMail : int32_t {
  // Published by the result window as it ends.
  RESULT_MAIL_WINDOW_ENDED = 3431,
  // To the view: data two int16, the window's top-left corner.
  RESULT_MAIL_ANCHOR = 26417,
  // To the window: data an HUnivMeasData being measured again.
  RESULT_MAIL_FIND_ITEM = 26423,
  // To the view: data a rectangle, the window's area when it shows.
  RESULT_MAIL_AREA = 26461,
  // To the view, parameter not 0 sets, 0 gets: placement, colour, stored flag.
  RESULT_MAIL_PLACEMENT = 26487,
  RESULT_MAIL_COLOUR = 26488,
  RESULT_MAIL_STORED = 26489,
  // After an assignment: no panel is active any more.
  RESULT_MAIL_ASSIGNED = 26555,
  RESULT_MAIL_RELAYOUT_PENDING = 26580,
  // To the window: it deletes itself.
  RESULT_MAIL_CLOSE = 26586,
};
