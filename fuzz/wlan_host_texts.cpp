// Texts the host hands the program about its drivers and its wireless
// link: the first byte chooses the reader, the rest is the text: a driver
// module's version line, or a supplicant message of the journal.
#include <cstdint>
#include <string>

#include "zivudid/application/periapp/driver/HDriverVersion.h"
#include "zivudid/application/periapp/wlan/HJournalEventLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    uint64_t version = 0;
    (void)ParseDriverVersion(text, version);
  } else {
    uint32_t id = 0;
    (void)JournalMessageEventId(text, id);
  }
  return 0;
}
