#pragma once
// Broadcasts of the machine's state that screens of every area follow: the
// image freezes or runs again, the probe and exam were applied, the exam
// shown changed (a stored image or cine of another exam closed, another
// exam's header shown).
#include <cstdint>

constexpr int32_t PROBE_EXAM_MAIL_APPLIED = 1999;
constexpr int32_t PATIENT_MAIL_EXAM_QUERY = 1313;
// Published when the image freezes or runs again.
constexpr int32_t FREEZE_MAIL_ANNOUNCE = 2243;
