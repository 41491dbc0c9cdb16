// Bytes from the DVD/HDD recorder: cut into frames in the chunks the line's
// reader delivers (the first byte picks the chunk size), then every frame
// taken as a reply or report into the context's records and handed to the
// state object, which reads their payloads.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "zivudid/application/periapp/serial/HDvrLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and kept: they are the program's, not the input's. The
  // recorder's line has no channel here, so nothing is sent.
  static HObject* root = new HObject(nullptr, 0);
  static HDvrContext* context = new HDvrContext(root, DVR_CONTEXT_ID, PORT_SLOT_RECORDER);
  static HDvrState* state = [] {
    auto* s = new HDvrState(root, DVR_STATE_ID);
    s->SetContext(context);
    return s;
  }();
  (void)state;
  if (size == 0) return 0;
  const size_t chunk = static_cast<size_t>(data[0] % 64) + 1;
  std::vector<uint8_t> arrived;
  for (size_t at = 1; at < size; at += chunk) {
    arrived.insert(arrived.end(), data + at, data + std::min(size, at + chunk));
    CutDvrFrames(arrived, context->Port().Frames());
    root->SendMail(DVR_CONTEXT_ID, DVR_MAIL_FRAMES, 0, 0);
  }
  return 0;
}
