#pragma once
// The wireless probe's register channel, for the board device while the
// probe link type is 5: the register port over the link's TCP connection.
// Without a connection, reads leave their buffer as it is and writes go
// nowhere, and both say so.
#include <cstdint>

#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"

class HWlanRegLink {
 public:
  static HWlanRegLink& Instance() {
    static HWlanRegLink link;
    return link;
  }
  // The bytes moved; -1 without a connection.
  int32_t ReadMem(uint32_t address, void* buffer, int32_t bytes) {
    return HWlanRegisterPort::GetInstance().ReadRegs(address, static_cast<uint8_t*>(buffer), bytes);
  }
  int32_t WriteMem(uint32_t address, const void* buffer, int32_t bytes) {
    return HWlanRegisterPort::GetInstance().WriteRegs(address, static_cast<const uint8_t*>(buffer), bytes);
  }

 private:
  HWlanRegLink() = default;
};
