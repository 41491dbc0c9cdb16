// Texts the host hands the program about its drivers and its wireless
// link: the first byte chooses the reader, the rest is the text: a driver
// module's version line, a supplicant message of the journal, the network
// manager's terse list of the networks in the air, or a datagram of the
// kernel's route socket.
#include <cstdint>
#include <string>

#include "zivudid/application/periapp/driver/HDriverVersion.h"
#include "zivudid/application/periapp/wlan/HJournalEventLog.h"
#include "zivudid/application/periapp/wlan/HWlanService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 4) {
    (void)HoldsAddressChange(data + 1, size - 1);
  } else if (data[0] & 2) {
    for (const HHostNetwork& n : ParseHostNetworks(text))
      if (n.record.ssid.length > sizeof n.record.ssid.bytes || n.record.signalQuality > 100) __builtin_trap();
  } else if (data[0] & 1) {
    uint64_t version = 0;
    (void)ParseDriverVersion(text, version);
  } else {
    uint32_t id = 0;
    (void)JournalMessageEventId(text, id);
  }
  return 0;
}
