#include "zivudid/application/periapp/h264/HSimWirelessProbe.h"

#include <cstring>
#include <memory>

#include "pal/HTask.h"

namespace {

std::unique_ptr<HH264RtpTrans> SenderTransport(const char* from, const char* to, uint16_t port) {
  // Port 0: the system picks a free one on the probe's address.
  auto trans = std::make_unique<HH264RtpSockTrans>(H264_TRANS_UDP, 0, 0, from);
  trans->SetPeer(to, port);
  return trans;
}

}  // namespace

int32_t HPhantomEncoder::Open() {
  CH264EncoderConfig config;
  config.width = kWidth;
  config.height = kHeight;
  config.gop = kKeyFrameEvery;
  config.baselineOneSlice = true;
  return m_encoder.Open(config);
}

void HPhantomEncoder::Paint() {
  // A bright band sweeping down over a diagonal gradient; grey chroma.
  const int32_t band = (m_frame * 8) % kHeight;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool lit = y >= band && y < band + 24;
      m_picture[static_cast<size_t>(y * kWidth + x)] = lit ? 235 : static_cast<uint8_t>(16 + (x + y) % 200);
    }
  std::memset(m_picture.data() + kWidth * kHeight, 128, static_cast<size_t>(kWidth * kHeight / 2));
}

bool HPhantomEncoder::Next(std::vector<uint8_t>& unit) {
  unit.clear();
  if (!m_encoder.IsOpen()) return false;
  Paint();
  if (!m_encoder.Encode(m_picture.data(), static_cast<uint32_t>(m_picture.size()), m_frame % kKeyFrameEvery == 0, unit))
    return false;
  ++m_frame;
  // The unit goes with a 4-byte start code in front.
  if (unit.size() >= 3 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1) unit.insert(unit.begin(), 0);
  return true;
}

HSimWirelessProbe::HSimWirelessProbe(const char* fromAddress, const char* toAddress, uint16_t port)
    : m_endpoint(SenderTransport(fromAddress, toAddress, port), nullptr, nullptr) {}

int32_t HSimWirelessProbe::Open() { return m_phantom.Open(); }

bool HSimWirelessProbe::SendFrame() {
  if (!m_phantom.Next(m_unit)) return false;
  if (m_unit.empty()) return true;
  m_encoded.insert(m_encoded.end(), m_unit.begin(), m_unit.end());
  // The whole picture is one unit on the wire: 90 kHz stamps, 25 a second.
  const uint32_t stamp = static_cast<uint32_t>(m_phantom.Frames()) * 3600u;
  return m_endpoint.SendNal(m_unit.data(), static_cast<int32_t>(m_unit.size()), stamp, 0) == 0;
}

class HSimWirelessStream::Task : public HOperationSystem::HTask {
 public:
  explicit Task(HSimWirelessStream& owner) : HTask(256 * 1024), m_owner(owner) {}
  int32_t Run() override {
    // A picture that could not go (nobody listens yet) is not sent again:
    // the probe streams on regardless, as a real one does.
    while (!IsStopRequested()) {
      if (m_owner.m_probe.SendFrame()) m_owner.m_sent.fetch_add(1);
      Sleep(kFrameTicks);
    }
    return 0;
  }

 private:
  HSimWirelessStream& m_owner;
};

HSimWirelessStream::HSimWirelessStream(const char* fromAddress, const char* toAddress, uint16_t port)
    : m_probe(fromAddress, toAddress, port) {
  if (m_probe.Open() != CH264Encoder::kOpened) return;
  m_task = std::make_unique<Task>(*this);
  m_task->Resume();
}

HSimWirelessStream::~HSimWirelessStream() {
  if (m_task) m_task->Terminate();
}
