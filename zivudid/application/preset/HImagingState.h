#pragma once
// Whether the picture is frozen now, as the imaging system answers.
#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

inline bool AskImageFrozen(HObject& asker) { return asker.SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0; }
