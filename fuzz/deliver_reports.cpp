// Bytes from the deliver device: queued in the key port's auxiliary queue
// (as the device line's reader does) and taken in by the deliver manager on
// its received-data mail, with its view to show what the reports say.
#include <cstdint>

#include "zivudid/application/deliver/HDeliverPanel.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "src/kernel/HUiObjectIds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and kept to the end: they are the program's, not the input's.
  static HObject* screen = [] {
    auto* s = new HObject(nullptr, 0);
    new HDeliverManager(s);
    new HDeliverParaView(s, 0, 0);
    return s;
  }();
  HPCKeyPhy::Instance().DeliverAux(data, static_cast<int32_t>(size));
  screen->SendMail(DELIVER_MANAGER_ID, DELIVER_MAIL_RECEIVED, 0, 0);
  return 0;
}
