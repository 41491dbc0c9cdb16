/*
 * Forwards volume mails and passes the answers back: OnMail picks a receiver by mail id, sends the
 * mail on with its param and data, and returns the receiver's result in the same record. Only the
 * two knob mails depend on playback, which is asked afresh for each.
 */
#include "zivudid/application/HVolumeKeyArbiter.h"
#include "zivudid/application/UltraSys/HKeyArbiter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

#include <atomic>

namespace {
constexpr int32_t kVolumeUp = HKeyArbiter::kVolumeKnobMail;
constexpr int32_t kVolumeDown = HKeyArbiter::kAudioSwitchKnobMail;
constexpr int32_t kVideoVolume = VIDEO_MAIL_PLAYBACK_CONTROL;
std::atomic<bool> g_videoPlaying{false};
}  // namespace

// Either source is enough: the flag, or, when it is clear, the registered video object; a missing
// object or one of another type counts as not playing.
bool IsVideoPlaying() {
  if (g_videoPlaying.load()) return true;
  // The video player's own playback (asked on the application thread).
  const auto* video = dynamic_cast<const HVideo*>(FindObjectById(VIDEO_OBJECT_ID));
  return video && video->Playing();
}
void SetVideoPlaying(bool playing) { g_videoPlaying = playing; }

// A null query falls back to IsVideoPlaying, so OnMail can call m_playing unchecked.
HVolumeKeyArbiter::HVolumeKeyArbiter(HObject* parent, PlaybackQuery playing)
    : HObject(parent, VOLUME_KEY_ARBITER_ID), m_playing(playing ? playing : &IsVideoPlaying) {}

void HVolumeKeyArbiter::OnMail(HMessage& record) {
  int32_t receiver = 0;
  switch (record.mailId) {
    case kVideoVolume:
    case HKeyArbiter::kTdiAudioVolumeMail:
    case HKeyArbiter::kAudioSwitchMail:
      receiver = IMAGING_KEY_ARBITER_ID;
      break;
    case kVolumeUp:
    case kVolumeDown:
      receiver = IMAGING_KEY_ARBITER_ID;
      if (m_playing()) {
        receiver = VIDEO_OBJECT_ID;
        // The video object takes the volume step as its own volume mail.
        if (record.mailId == kVolumeUp) record.mailId = kVideoVolume;
      }
      break;
    default:
      HObject::OnMail(record);
      return;
  }
  // The id is read from the record here, so a change made in the switch reaches the receiver.
  record.result = SendMail(receiver, record.mailId, record.param, record.data);
}
