// Bytes from the deliver device: queued in the key port's auxiliary queue
// (as the device line's reader does) and taken in by the deliver manager on
// its received-data mail, with its view to show what the reports say.
#include <cstdint>

#include "zivudid/application/deliver/HDeliverPanel.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HObject screen(nullptr, 0);
  static HDeliverManager* manager = new HDeliverManager(&screen);
  static HDeliverParaView* view = new HDeliverParaView(&screen, 0, 0);
  (void)manager;
  (void)view;
  HPCKeyPhy::Instance().DeliverAux(data, static_cast<int32_t>(size));
  screen.SendMail(DELIVER_MANAGER_ID, DELIVER_MAIL_RECEIVED, 0, 0);
  return 0;
}
