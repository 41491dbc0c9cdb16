// Datagrams from the network for the live stream's receivers: the first
// byte picks the receiver (frame port, line port, the wireless probe's
// pieces, or the USB bitstream's frames, each datagram one frame) and the
// caller's buffer size; then datagrams follow, each a 2-byte little-endian
// length and its bytes, handed in as one transport would, until every
// datagram was read.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "zivudid/application/periapp/h264/HH264RtpEndpoint.h"

namespace {

struct Datagrams : HH264RtpTrans {
  std::deque<std::vector<uint8_t>>* queue;
  explicit Datagrams(std::deque<std::vector<uint8_t>>* q) : queue(q) {}
  int32_t Send(const uint8_t*, int32_t length) override { return length; }
  int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t) override {
    if (queue->empty()) return 0;
    const std::vector<uint8_t> d = std::move(queue->front());
    queue->pop_front();
    const int32_t n = std::min<int32_t>(capacity, static_cast<int32_t>(d.size()));
    std::copy(d.begin(), d.begin() + n, buffer);
    return n;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::deque<std::vector<uint8_t>> line, frame, unet;
  const uint8_t choice = data[0];
  std::deque<std::vector<uint8_t>> usb;
  std::deque<std::vector<uint8_t>>& target =
      (choice & 3) == 0 ? frame : (choice & 3) == 1 ? line : (choice & 3) == 2 ? unet : usb;
  for (size_t at = 1; at + 2 <= size;) {
    const size_t n = static_cast<size_t>(data[at] | data[at + 1] << 8);
    at += 2;
    const size_t take = std::min(n, size - at);
    target.emplace_back(data + at, data + at + take);
    at += take;
  }
  HH264RtpEndpoint endpoint(std::make_unique<Datagrams>(&line), std::make_unique<Datagrams>(&frame),
                            std::make_unique<Datagrams>(&unet));
  // A small buffer as often as a large one: the receivers must keep to it.
  std::vector<uint8_t> buffer(size_t(64) << ((choice >> 2) & 15));
  const int32_t capacity = static_cast<int32_t>(buffer.size());
  while (!target.empty()) {
    int32_t length = 0, flag = 0;
    HRtpReceipt receipt;
    if ((choice & 3) == 0) endpoint.ReceiveFrame(buffer.data(), capacity, &length, &receipt, 1);
    else if ((choice & 3) == 1) endpoint.ReceiveLineFrame(buffer.data(), capacity, &length, &receipt, 1);
    else if ((choice & 3) == 2) endpoint.ReceiveUnet(buffer.data(), capacity, &length, &receipt, &flag, 1);
    else {
      const std::vector<uint8_t> usbFrame = std::move(target.front());
      target.pop_front();
      ParseBitstreamHeader(usbFrame.data(), static_cast<int32_t>(usbFrame.size()), buffer.data(), capacity, &length,
                           &receipt, &flag);
    }
    if (length < 0 || length > capacity) __builtin_trap();
  }
  return 0;
}
