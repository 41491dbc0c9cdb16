#pragma once
// The front-end command link: a service PC connects (port 3000 unless
// configured) and sends framed messages, an identifier and a length, both
// 32-bit little-endian, then the payload. Each message goes to the command
// agent on the application thread, which accepts or refuses it and acts on
// it; what the agent and the console commands queue goes back at the end
// of the exchange. The link listens only when the settings name an address.
//
// Settings (environment configuration):
//   FE_CONSOLE_ADDRESS  the local IPv4 address to listen on (none: off)
//   FE_CONSOLE_PORT     its TCP port (default 3000)
//   FE_CONSOLE_PEERS    the PCs served (default: the loopback address only)
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "zivudid/application/UltraSys/FeConsole/HFeLink.h"

constexpr uint16_t kFeNetPort = 3000;

// Message identifiers.
constexpr uint32_t FE_NET_PROBE_DATA = 0xF0F0F0F0u;
constexpr uint32_t FE_NET_LINE = 0xF1F1F1F1u;
constexpr uint32_t FE_NET_CONNECT = 0xF3F3F3F3u;
constexpr uint32_t FE_NET_OPTIONS = 0xF4F4F4F4u;
constexpr uint32_t FE_NET_SCRIPT = 0xF7F7F7F7u;
constexpr uint32_t FE_NET_BARE = 0xF0000000u;  // queued: sent without a header
constexpr uint32_t FE_NET_VOLTS = 0xD0000000u;
constexpr uint32_t FE_NET_FILE = 0xD0000001u;
constexpr uint32_t FE_NET_STATUS = 0xD0000002u;
constexpr uint32_t FE_NET_VOLT_INFO = 0xD0000003u;
constexpr uint32_t FE_NET_CAPTURE = 0xD0000004u;

// The largest payload a message may declare; a probe data package carries
// 19 bytes on top of its declared length.
constexpr uint32_t kFeNetMaxPayload = 0xA00000;
constexpr uint32_t kFeNetPackageExtra = 19;
constexpr uint32_t kFeNetHeaderBytes = 8;

// Listening thread to the command agent (published mails).
constexpr int32_t FE_NET_MAIL_HEADER = 2054;
constexpr int32_t FE_NET_MAIL_FAILED = 2055;
constexpr int32_t FE_NET_MAIL_PAYLOAD = 2056;

// One framed message in memory: the 8 header bytes and the payload.
class HFeNetDataInfo {
 public:
  // Header (identifier, size) then a copy of data, or zeros when data is
  // null; identifier FE_NET_BARE keeps the payload alone.
  HFeNetDataInfo(uint32_t identifier, const void* data, uint32_t size);

  uint32_t Identifier() const;
  // The length the header declares.
  uint32_t DeclaredLength() const;
  uint8_t* Header() { return m_buffer.data(); }
  const uint8_t* Payload() const { return m_buffer.data() + m_payloadOffset; }
  uint8_t* Payload() { return m_buffer.data() + m_payloadOffset; }
  uint32_t PayloadSize() const { return m_payloadSize; }
  const uint8_t* Buffer() const { return m_buffer.data(); }
  uint32_t BufferSize() const { return static_cast<uint32_t>(m_buffer.size()); }
  // After a header was received: a probe data package's length grows by
  // its 19 bytes in the header, and the payload is made that size (zeros).
  // False, and nothing allocated, for a length above the limit.
  bool AllocatePayload();

 private:
  std::vector<uint8_t> m_buffer;
  uint32_t m_payloadOffset = kFeNetHeaderBytes;
  uint32_t m_payloadSize = 0;
};

class HFeNetServer : public HFeLinkListener {
 public:
  static HFeNetServer& GetInstance();
  // Stops the thread while the members it uses still stand.
  ~HFeNetServer() override;

  // Listens with the settings; false when they name no address or it does
  // not bind.
  bool Start();
  bool Start(const HFeLinkConfig& config);
  void Close();

  // Any thread. A copy of the data joins the outgoing queue (at its front
  // with toFront).
  void Queue(const void* data, uint32_t size, uint32_t identifier, bool toFront = false);
  // Byte 3 nonzero applies byte 1: close the connection after the exchange.
  void SetConnectionOptions(const uint8_t options[4]);
  bool CloseAfterExchange() const;
  // Messages waiting to be sent (tests).
  size_t QueuedCount() const;
  void ClearQueue();
  // Takes the waiting messages, in sending order (tests).
  std::deque<std::unique_ptr<HFeNetDataInfo>> TakeQueue();

  // The agent's side of the handover (application thread).
  HFeHandover& Handover() { return m_handover; }

 protected:
  void Serve(HClientSocket& client) override;
  void OnStopping() override;

 private:
  HFeNetServer();
  // One message whose header came (or not); true when the receive phase
  // ends.
  bool ReceiveMessage(HClientSocket& client, HFeNetDataInfo& message, bool header);
  // True when the send phase ends.
  bool SendPending(HClientSocket& client);
  bool Ask(int32_t mailId, HFeNetDataInfo& message, uint8_t& answer);

  // One client's exchange at a time, from its first message to its last
  // reply: the replies and the option are the exchange's.
  std::mutex m_exchangeLock;
  mutable std::mutex m_lock;  // guards the queue and the option
  std::deque<std::unique_ptr<HFeNetDataInfo>> m_queue;
  bool m_closeAfterExchange = true;
  HFeHandover m_handover;
};
