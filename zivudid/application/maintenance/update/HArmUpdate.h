#pragma once
// The power board's firmware ("ARM"): the payload of a checked update file,
// an Intel HEX text, collected and flashed into the board's controller
// through its boot loader on the power channel.
#include <cstdint>

#include "zivudid/component/UpdateFrame/HUpdaters.h"

class HArmUpdate : public HImageBufferUpdate {
 public:
  // 0 flashed; 59 the flashing failed (the board keeps its old firmware's
  // state as the loader left it); 68 nothing was collected.
  int32_t Finish() override;
};
HUpdate* CreateArmUpdate();
