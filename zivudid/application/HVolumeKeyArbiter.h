#pragma once
// Who hears the volume keys (object 3939): normally the imaging key arbiter,
// which passes them to the audio of the imaging modes; while a recorded video
// plays back, the two volume key mails go to the video object instead.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/media/HVideoDispatch.h"

constexpr int32_t VOLUME_KEY_ARBITER_ID = 3939;

class HVolumeKeyArbiter : public HObject {
 public:
  // playing: whether video playback is active now.
  using PlaybackQuery = bool (*)();
  HVolumeKeyArbiter(HObject* parent, PlaybackQuery playing);
  void OnMail(HMessage& record) override;

 private:
  PlaybackQuery m_playing;
};

// The process-wide video playback's playing flag (the video object sets it).
bool IsVideoPlaying();
void SetVideoPlaying(bool playing);
