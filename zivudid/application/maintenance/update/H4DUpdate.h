#pragma once
// The 4D board's firmware ("F4D"): the payload (a 16-byte header that stays
// here, then the firmware) collected, the package copied where the setting
// "F4DUPFILE_PATH" names, and the firmware sent over the 4D board's line:
// a start packet, then one image packet (AA 08 02, the flash address, the
// length in four 7-bit groups, the firmware, its CRC-32 with every byte's
// high bit cleared) in chunks of 2048 bytes, acknowledged by the board
// (AA 08 04, one byte: 6). A failed transfer sends the two recovery
// packets. Without the setting nothing is sent (68).
#include <cstdint>
#include <vector>

#include "zivudid/component/UpdateFrame/HUpdaters.h"

class H4DUpdate : public HImageBufferUpdate {
 public:
  static constexpr uint32_t kHeader = 16, kChunk = 2048, kBytesPerPoll = 500;
  int32_t Finish() override;
  // The firmware to the board; true once it acknowledged.
  static bool Send4DImage(const uint8_t* firmware, uint32_t length, bool highAddress);
  // The image packet as it goes on the line.
  static std::vector<uint8_t> ImagePacket(const uint8_t* firmware, uint32_t length, uint32_t address);
  // Pauses between chunks and acknowledgement polls, in ticks of 10 ms.
  static void SetWaits(int32_t chunk, int32_t poll, int32_t settle);
};
HUpdate* Create4DUpdate();
