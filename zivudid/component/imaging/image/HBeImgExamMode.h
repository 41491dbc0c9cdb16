#pragma once
// The exam mode the images are shown under (object 3830): the front end's
// exam mode while scanning, a stored image's while it is reviewed. Besides
// the number it keeps the key the colour and grey maps are chosen by and
// the exam mode's name, which the screen's label and the ultrasound
// regions show.
#include <cstdint>

#include "src/kernel/HStateMails.h"

#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HExamModeRecord.h"
#include "zivudid/application/UltraSys/Para/HFeExamMode.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HBeImgExamMode : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = BE_EXAM_MODE_ID;
  static constexpr int32_t kMailId = 25054, kChangeId = IMAGE_EXAM_MODE_MAIL_CHANGED;
  // The front end's exam mode changed, and a stored image's exam mode:
  // both carry the address of an HExamModeRecord.
  static constexpr int32_t kFrontEndChanged = HFeExamMode::kTargetMailId, kSetRecordMail = 25245;
  static constexpr int32_t kKeyMail = EXAM_MAIL_POD_GET, kNameMail = 25262;
  static constexpr int32_t kLimit = 49;

  explicit HBeImgExamMode(HObject* parent);
  void OnMail(HMessage& record) override;

  // A record whose exam mode lies outside 0..49 changes nothing; otherwise
  // all three values are taken, and the change is announced when any of
  // them differs.
  void Take(const HExamModeRecord& record);
  intptr_t GetKey() const { return m_key; }
  const char* GetName() const { return m_name; }

 private:
  intptr_t m_key = 0;
  char m_name[HExamModeRecord::kNameBytes + 1] = {};
};
