#pragma once
// The control panel's program ("KUG"): the payload is collected block by
// block, then handed to the panel's loader in three exchanges, each
// answered by a reply frame (AA 08 04, one byte): the request announcing
// the image (1 accepted), the image itself (3 received) and the write
// command with the image's CRC-32 (6 written). While the image is on its
// way no other command reaches the panel.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/UpdateFrame/HUpdaters.h"

class HPCKeyHal;

class HKeyProgramUpdate : public HImageBufferUpdate {
 public:
  static constexpr int32_t kChunk = 4096;
  static constexpr uint32_t kBytesPerWritePoll = 4000;
  HKeyProgramUpdate();
  ~HKeyProgramUpdate() override;
  int32_t Finish() override;

  // The exchanges; each true once the loader answered its code.
  bool SendKugRequest(uint8_t target, uint32_t length);
  bool SendKugData(const uint8_t* image, uint32_t length);
  bool SendKugWrite(uint32_t crc, uint32_t polls);
  // The loader's next reply code within the wait, or -1.
  int32_t ReadPacket(int32_t waitTicks);

  // Polls of each exchange and the wait of each, in the clock's ticks (the
  // tests shorten them).
  static void SetPollWaits(int32_t request, int32_t data, int32_t write);

 private:
  std::unique_ptr<HPCKeyHal> m_hal;
  std::vector<uint8_t> m_replyBytes;  // received, not yet a whole frame
};
HUpdate* CreateKeyProgramUpdate();
