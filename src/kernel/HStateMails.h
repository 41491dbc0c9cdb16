#pragma once
// Broadcasts that screens of every area follow: the image freezes or runs
// again, the probe and exam were applied, the exam shown changed (a stored
// image or cine of another exam closed, another exam's header shown), and
// the Clear and Clear All keys, which the measurement, the comments and the
// body marks take in turn.
#include <cstdint>

#include "src/kernel/HMail.h"

constexpr int32_t PROBE_EXAM_MAIL_APPLIED = 1999;
constexpr int32_t PATIENT_MAIL_EXAM_QUERY = 1313;
// Published when the current exam closes (ended, paused, cancelled, or its
// animal's measurements dropped): what was drawn and measured for it goes.
constexpr int32_t PATIENT_MAIL_EXAM_CLOSING = 1300;
// Published when the image freezes or runs again.
constexpr int32_t FREEZE_MAIL_ANNOUNCE = 2243;
// Published when the exam mode the images are shown under changes (data:
// the exam mode).
constexpr int32_t IMAGE_EXAM_MODE_MAIL_CHANGED = 2322;
// Published by the imaging proxy before the images shown are replaced:
// what was drawn on them goes.
constexpr int32_t APP_IMG_ABOUT_TO_CHANGE = 2902;
// The imaging proxy's notices of the images shown: the set was replaced,
// one image of it changed, images stopped running on their own, a display
// mode change completed, a volume's planes were laid out anew.
constexpr int32_t APP_IMG_SET_CHANGED = 2892;
constexpr int32_t APP_IMG_ONE_CHANGED = 2893;
constexpr int32_t APP_IMG_FROZEN_IMAGES = 2894;
constexpr int32_t APP_IMG_MODE_CHANGED = 2895;
constexpr int32_t APP_IMG_VOLUME_SET = 2900;
// A frozen image's review stands on another frame (data: the image's id,
// a line's or a view's for the images made of several).
constexpr int32_t APP_IMG_CINE_MOVED = 2903;
// A spectrum's automatic calculation was switched (data: on or off); what
// its trace follows changed (data: its record); its scale settled (data:
// its record).
constexpr int32_t APP_IMG_AUTO_CALC_CHANGED = 2897;
constexpr int32_t APP_IMG_TRACE_CHANGED = 2899;
constexpr int32_t APP_IMG_SCALE_RECORD = 2898;

// The screens that close on the Freeze key: the key goes to the imaging
// system itself, so its effect, the picture announced frozen or live other
// than when the screen opened, is what closes them.
class HFreezeChangeWatch {
 public:
  void Start(bool frozen) { m_frozenAtStart = frozen; }
  bool FrozenAtStart() const { return m_frozenAtStart; }
  bool Changed(const HMessage& mail) const {
    return mail.mailId == FREEZE_MAIL_ANNOUNCE && (mail.data != 0) != m_frozenAtStart;
  }

 private:
  bool m_frozenAtStart = false;
};
// Clear takes the newest mark or measurement, Clear All every one.
constexpr int32_t CLEAR_MAIL_NEWEST = 1282;
constexpr int32_t CLEAR_MAIL_ALL = 1312;
