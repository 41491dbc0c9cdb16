// Bytes from the control panel: taken in by the key port in the chunks the
// key thread reads (slider latch and receive ring), then decoded by the
// panel's protocol port on its data mail, and the records turned into key
// events by the panel object.
#include <algorithm>
#include <cstdint>

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/periapp/keyboard/HKeyApp.h"
#include "tests/support/NullKeyHal.h"
#include "zivudid/application/periapp/keyboard/HPanelBase.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and kept to the end: they are the program's, not the input's.
  static HObject* root = [] {
    auto* r = new HObject(nullptr, 1);
    static NullKeyHal hal(&HPCKeyPhy::Instance());
    hal.KeepWrites(false);
    static HPanelConfig config = [] {
      HPanelConfig c;
      for (int32_t i = 0; i < 80; ++i) c.scanTable.push_back({i, i + 1});
      return c;
    }();
    auto* app = new HKT30KeyApp(r, KEY_APP_OBJECT_ID, &hal);
    new HPanelBase(r, &hal, app, &config);
    return r;
  }();
  for (size_t at = 0; at < size; at += 20) {
    HPCKeyPhy::Instance().OnReceive(data + at, static_cast<int32_t>(std::min<size_t>(20, size - at)));
    root->SendMail(KEY_APP_OBJECT_ID, KEY_APP_MAIL_DATA, 0, 0);
  }
  ClearKeyInputs();
  return 0;
}
