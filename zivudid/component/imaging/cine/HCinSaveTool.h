#pragma once
// Turns a request to save an own file into the request the cine save
// controller (object 3896) understands and, for cine saves, keeps the
// application thread's mail loop running until the controller reports the
// end of the save (mail 2424). Made for one save by the file handler.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"

class HCinSaveTool : public HObject {
 public:
  static constexpr int32_t kObjectId = 3897;
  static constexpr int32_t kSingleFrame = 1, kMultiFrame = 2;
  static constexpr int32_t kSaveDone = HAsyncCineSaveCtrl::kSaveDone;
  // Mails the tool treats apart while it waits: a path-less frozen-cine
  // request (ends a prospective recording) and one it drops.
  static constexpr int32_t kFinishRecording = SAVE_MAIL_CINE, kDropped = SAVE_MAIL_STILL;

  explicit HCinSaveTool(HObject* parent);
  ~HCinSaveTool() override;
  const char* GetClassName() const override { return "HCinSaveTool"; }
  void OnMail(HMessage& record) override;

  // fileType 1 single frame, 2 cine; liveKind 0 none, 1 retrospective,
  // 2 prospective. True when the file was saved.
  bool Save(const char* path, int32_t fileType, int32_t liveKind);
  bool IsBusy() const { return m_busy != 0; }

 private:
  bool Request(const char* path, int32_t fileType, int32_t liveKind);
  // The nested mail loop until the end is reported (at once when it already
  // was); false when the save failed or the program quits first.
  bool WaitForSaveDone();
  uint8_t m_busy = 0;
  uint8_t m_ended = 0;
  uint8_t m_result = 0;
};
