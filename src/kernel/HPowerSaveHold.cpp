#include "src/kernel/HPowerSaveHold.h"

#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"

namespace {
void Tell(intptr_t held) { HObject().SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_ACTIVITY, 0, held); }
}  // namespace

HPowerSaveHold::HPowerSaveHold() { Tell(1); }

HPowerSaveHold::~HPowerSaveHold() { Tell(0); }
