#pragma once
// The clip viewer (object 259): it takes the file requests for clips (mail
// 31057). Saving writes the frozen cine as an AVI file through the cine
// exporter, with a progress bar; every failure is shown to the user and
// leaves no partial file behind. A clip asked for by the review (mail 4496)
// plays there, frame by frame on the loop's tick, until the review ends; and
// clips show their first frame wherever pictures are loaded.
#include <cstdint>
#include <string>

#include "src/kernel/HObject.h"

class HAnimationPlayer;

class HAnimationHandler : public HObject {
 public:
  static constexpr int32_t kId = 259;
  static constexpr uint32_t kNeededKiB = 9010;
  static constexpr char kFailedText[] = "Cannot save AVI file.";
  static constexpr char kNotFrozenText[] = "Operation failed. Please freeze image and retry.";

  explicit HAnimationHandler(HObject* parent);
  ~HAnimationHandler() override;
  const char* GetClassName() const override { return "HAnimationHandler"; }
  void OnMail(HMessage& record) override;

  // Writes the frozen cine to the path; false (after telling the user) when
  // it does not.
  bool SaveCineAsAvi(const char* path);
  // The code of the last refusal or failure: the file layer's for a target
  // it refused, else the AVI writer's; 0 after a success.
  int32_t GetLastError() const { return m_lastError; }
  // The playback of the review's clip, none when nothing plays.
  HAnimationPlayer* GetPlayer() const { return m_player; }

 private:
  bool OpenAnimation(const char* path, int32_t requester);
  void StopPlaying();

  int32_t m_lastError = 0;
  HAnimationPlayer* m_player = nullptr;
};
