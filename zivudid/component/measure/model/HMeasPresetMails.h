#pragma once
// The mails every measurement preset store answers, the report template
// store among them.
#include <cstdint>

enum HMeasResetMail : int32_t {
  // Before the definitions are read again the parents forward it to their
  // children; the reload is handled alike.
  MEAS_MAIL_DEFS_REREAD = 26410,
  MEAS_MAIL_RELOAD = 26464,
};
