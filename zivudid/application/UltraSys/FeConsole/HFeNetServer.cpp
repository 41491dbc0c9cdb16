#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"

#include <cstring>
#include <utility>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HSocket.h"

namespace {

constexpr int32_t kSocketTimeoutS = 200;

bool PostToApplication(int32_t mailId, intptr_t sequence) { return PostToAppThread(mailId, 0, sequence); }

}  // namespace

// ---------------------------------------------------------------- message

HFeNetDataInfo::HFeNetDataInfo(uint32_t identifier, const void* data, uint32_t size) {
  m_payloadOffset = identifier == FE_NET_BARE ? 0 : kFeNetHeaderBytes;
  m_payloadSize = size;
  m_buffer.assign(static_cast<size_t>(m_payloadOffset) + size, 0);
  if (m_payloadOffset) {
    PutLE32(&m_buffer[0], identifier);
    PutLE32(&m_buffer[4], size);
  }
  if (data && size) std::memcpy(m_buffer.data() + m_payloadOffset, data, size);
}

uint32_t HFeNetDataInfo::Identifier() const {
  return m_payloadOffset ? GetLE32(m_buffer.data()) : FE_NET_BARE;
}

uint32_t HFeNetDataInfo::DeclaredLength() const { return m_payloadOffset ? GetLE32(m_buffer.data() + 4) : 0; }

bool HFeNetDataInfo::AllocatePayload() {
  if (!m_payloadOffset) return false;
  uint32_t length = DeclaredLength();
  if (length > kFeNetMaxPayload) return false;
  if (Identifier() == FE_NET_PROBE_DATA) {
    length += kFeNetPackageExtra;
    PutLE32(&m_buffer[4], length);
  }
  if (length != m_payloadSize) {
    m_buffer.resize(kFeNetHeaderBytes);
    m_buffer.resize(static_cast<size_t>(kFeNetHeaderBytes) + length, 0);
    m_payloadSize = length;
  }
  return true;
}

// ---------------------------------------------------------------- server

HFeNetServer& HFeNetServer::GetInstance() {
  static HFeNetServer server;
  return server;
}

HFeNetServer::HFeNetServer() { m_handover.SetPoster(&PostToApplication); }

HFeNetServer::~HFeNetServer() { Close(); }

bool HFeNetServer::Start() { return Start(ReadFeLinkConfig("FE_CONSOLE", kFeNetPort)); }

bool HFeNetServer::Start(const HFeLinkConfig& config) {
  m_handover.Reopen();
  return StartListening(config);
}

void HFeNetServer::Close() { StopListening(); }

void HFeNetServer::OnStopping() { m_handover.Cancel(); }

void HFeNetServer::Queue(const void* data, uint32_t size, uint32_t identifier, bool toFront) {
  auto message = std::make_unique<HFeNetDataInfo>(identifier, data, size);
  std::lock_guard<std::mutex> guard(m_lock);
  if (toFront)
    m_queue.push_front(std::move(message));
  else
    m_queue.push_back(std::move(message));
}

void HFeNetServer::SetConnectionOptions(const uint8_t options[4]) {
  if (options[3] == 0) return;
  std::lock_guard<std::mutex> guard(m_lock);
  m_closeAfterExchange = options[1] != 0;
}

bool HFeNetServer::CloseAfterExchange() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_closeAfterExchange;
}

size_t HFeNetServer::QueuedCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_queue.size();
}

void HFeNetServer::ClearQueue() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_queue.clear();
}

std::deque<std::unique_ptr<HFeNetDataInfo>> HFeNetServer::TakeQueue() {
  std::lock_guard<std::mutex> guard(m_lock);
  return std::exchange(m_queue, {});
}

void HFeNetServer::Serve(HClientSocket& client) {
  // A connection lasts as long as each exchange asks to keep it open.
  bool close = true;
  do {
    // Waiting for a client's first message keeps no other client waiting.
    HFeNetDataInfo first(0, nullptr, 0);
    if (!ReceiveExact(client, first.Header(), kFeNetHeaderBytes, ReadTimeoutS(kSocketTimeoutS))) return;
    std::lock_guard<std::mutex> exchange(m_exchangeLock);
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_closeAfterExchange = true;
    }
    bool ended = ReceiveMessage(client, first, true);
    while (!ended) {
      HFeNetDataInfo next(0, nullptr, 0);
      const bool header = ReceiveExact(client, next.Header(), kFeNetHeaderBytes, ReadTimeoutS(kSocketTimeoutS));
      ended = ReceiveMessage(client, next, header);
    }
    while (!SendPending(client)) {
    }
    close = CloseAfterExchange();
  } while (!close && !IsStopping());
}

bool HFeNetServer::Ask(int32_t mailId, HFeNetDataInfo& message, uint8_t& answer) {
  answer = 0;
  return m_handover.Exchange(mailId, &message, Config().answerMs, answer);
}

bool HFeNetServer::ReceiveMessage(HClientSocket& client, HFeNetDataInfo& message, bool header) {
  uint8_t accepted = 0;
  if (header && !IsStopping()) Ask(FE_NET_MAIL_HEADER, message, accepted);
  // Refused: its payload is never read, and never allocated.
  if (!accepted || !message.AllocatePayload()) {
    uint8_t ignored;
    if (!IsStopping()) Ask(FE_NET_MAIL_FAILED, message, ignored);
    return true;
  }
  if (!ReceiveExact(client, message.Payload(), message.PayloadSize(), ReadTimeoutS(kSocketTimeoutS)) || IsStopping()) {
    uint8_t ignored;
    if (!IsStopping()) Ask(FE_NET_MAIL_FAILED, message, ignored);
    return true;
  }
  uint8_t endsPhase = 1;
  // No answer in time: the phase ends, as for a lost message.
  if (!Ask(FE_NET_MAIL_PAYLOAD, message, endsPhase)) return true;
  return endsPhase != 0;
}

bool HFeNetServer::SendPending(HClientSocket& client) {
  std::unique_ptr<HFeNetDataInfo> message;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_queue.empty()) return true;
    message = std::move(m_queue.front());
    m_queue.pop_front();
  }
  // Sent or not, the message is gone; a failed one ends the phase.
  return !SendPieces(client, message->Buffer(), message->BufferSize(), ReadTimeoutS(kSocketTimeoutS));
}
