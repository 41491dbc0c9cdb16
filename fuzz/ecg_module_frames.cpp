// Bytes from the ECG module's line: cut into frames in the chunks the line's
// reader delivers (the first byte picks the chunk size and the command whose
// reply is awaited), every whole frame taken as a reply or a packet by the
// communication buffer, the awaited reply taken and the records drained.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"

namespace {
void Quiet() {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The buffer is the program's, made once; no application thread is here
  // to hear its announcements.
  static HEcgComBuffer& buffer = [] () -> HEcgComBuffer& {
    HEcgComBuffer::GetInstance().SetAnnouncer(&Quiet);
    return HEcgComBuffer::GetInstance();
  }();
  if (size == 0) return 0;
  constexpr uint8_t kAwaited[] = {EcgFrame::kVersion, EcgFrame::kSourceMode, EcgFrame::kFirmwareCommand,
                                  EcgFrame::kFirmwareBlock};
  const size_t chunk = static_cast<size_t>(data[0] & 0x3F) + 1;
  HEcgFrame request = EcgFrame::Make(EcgFrame::kExpectReply, kAwaited[data[0] >> 6], nullptr, 0);
  buffer.Reset();
  std::vector<uint8_t> arrived;
  for (size_t at = 1; at < size; at += chunk) {
    buffer.Expect(request);
    arrived.insert(arrived.end(), data + at, data + std::min(size, at + chunk));
    EcgFrame::Cut(arrived, EcgFrame::kMaxPayload,
                  [](const uint8_t* frame, size_t count) { return buffer.OnLineFrame(frame, count); });
    HEcgFrame reply = request;
    if (buffer.TakeReply(reply) && reply[EcgFrame::kCommand] != request[EcgFrame::kCommand]) __builtin_trap();
    for (_ECG_COM_DATA r; buffer.PopRecord(r);) {
    }
  }
  buffer.ClearReply();
  return 0;
}
