#pragma once
// Broadcasts that screens of every area follow: the image freezes or runs
// again, the probe and exam were applied, the exam shown changed (a stored
// image or cine of another exam closed, another exam's header shown), and
// the Clear and Clear All keys, which the measurement, the comments and the
// body marks take in turn.
#include <cstdint>

constexpr int32_t PROBE_EXAM_MAIL_APPLIED = 1999;
constexpr int32_t PATIENT_MAIL_EXAM_QUERY = 1313;
// Published when the image freezes or runs again.
constexpr int32_t FREEZE_MAIL_ANNOUNCE = 2243;
// Clear takes the newest mark or measurement, Clear All every one.
constexpr int32_t CLEAR_MAIL_NEWEST = 1282;
constexpr int32_t CLEAR_MAIL_ALL = 1312;
