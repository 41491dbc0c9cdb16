#pragma once
// The wire side of the live stream: three UDP transports on fixed ports and
// the three framings that travel over them — a block framing of our own
// (pieces of 1,400 bytes), RTP with an H.264 payload (single NAL units,
// FU-A fragments, and on receipt STAP-A aggregates, in which common senders
// pack the parameter sets), and the wireless probe's piece framing of
// whole frames.
// The receive side answers what it assembled as results, never as
// messages; whatever a datagram claims, nothing is written past what
// arrived or past the caller's buffer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HSocket.h"

// The ports of the three transports.
constexpr uint16_t H264_PORT_LINE = 8080;
constexpr uint16_t H264_PORT_FRAME = 8090;
constexpr uint16_t H264_PORT_UNET = 8084;

// The RTP header of the packet that completed a frame, and when the frame
// came (milliseconds of the monotonic clock).
struct HRtpReceipt {
  uint8_t header[12] = {};
  uint32_t tick = 0;
};

// A frame of a probe's own framing (the USB bitstream, and the pieces once
// assembled) after its little-endian header word h: type h & 7, picture
// flag (h >> 3) & 3. Lines (type 1) and samples (type 3) leave packed as
// stamped records, any other type as it came, with the flag out. Answers
// the type, or -1 (nothing written) when the payload is short of its
// records or does not fit the capacity.
int32_t UnpackProbeFrame(uint32_t header, const uint8_t* payload, uint32_t size, uint8_t* out, int32_t capacity,
                         int32_t* length, int32_t* flag);
// A USB bitstream frame, header word first: the receipt takes the tick it
// came at, and the rest is UnpackProbeFrame's.
int32_t ParseBitstreamHeader(const uint8_t* frame, int32_t frameLength, uint8_t* out, int32_t capacity,
                             int32_t* length, HRtpReceipt* receipt, int32_t* flag);

// Results of ReceiveFrame.
enum HRtpReceiveResult : int32_t {
  RTP_RX_NOTHING = 0,
  RTP_RX_SINGLE_NAL = 1,
  RTP_RX_FRAGMENTED_NAL = 8,
  RTP_RX_BLOCK = 85,
  RTP_RX_TOO_SHORT = -1,
  RTP_RX_WRONG_HEADER = -2,
  RTP_RX_BAD_NAL_TYPE = -3,
  RTP_RX_UNSUPPORTED = -4,
  RTP_RX_OUTSIDE_UNIT = -5,
  RTP_RX_UNIT_BROKEN = -6,
};

// The packet state both directions share; Init puts the table's values back.
class HRtpPacketizer {
 public:
  static constexpr uint32_t kMaxPayload = 1400;
  static constexpr uint8_t kByte0 = 0x80;  // version 2, no padding, extension or CSRC
  static constexpr uint8_t kByte1 = 0x60;  // payload type 96
  HRtpPacketizer() { Init(); }
  void Init();
  // Whether a received header has this template's version, padding,
  // extension, CSRC count and payload type.
  bool Matches(const uint8_t* header) const;
  // The next packet's 12-byte header: sequence from the counter (which
  // advances), the caller's timestamp, the NAL counter as SSRC.
  void WriteHeader(uint8_t* out, bool marker, uint32_t timestamp);

  uint32_t maxPayload = kMaxPayload;
  uint32_t fragmentIndex = 0;
  uint32_t nalCounter = 0;
  uint8_t byte0 = kByte0;
  uint8_t byte1 = kByte1;
  uint16_t sequence = 0;
  uint32_t timestamp = 0;
  uint32_t ssrc = 0;
  uint8_t nalHeader = 0;
  uint8_t fuIndicator = 0;
  uint8_t fuHeader = 0;
  uint16_t sequenceCounter = 0;
};

class HH264RtpTrans {
 public:
  virtual ~HH264RtpTrans() = default;
  // What was sent (see the transports); 0 when nothing.
  virtual int32_t Send(const uint8_t* bytes, int32_t length) = 0;
  // The bytes of one datagram, 0 on a time-out, an error or a wake; a
  // timeout of 0 waits without limit.
  virtual int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t timeoutMs) = 0;
};

// Transport modes.
constexpr int32_t H264_TRANS_UDP = 0;
constexpr int32_t H264_TRANS_TCP_SERVER = 1;
constexpr int32_t H264_TRANS_NONE = 2;
constexpr int32_t H264_TRANS_NONE_TOO = 3;

class HH264RtpSockTrans : public HH264RtpTrans {
 public:
  // bindAddress: where the UDP socket listens (all local addresses when
  // null). The port is this socket's alone: no address reuse.
  HH264RtpSockTrans(int32_t mode, int32_t argument, uint16_t port, const char* bindAddress = nullptr);
  ~HH264RtpSockTrans() override;
  // 1 sent, 0 not; the modes without network answer the length.
  int32_t Send(const uint8_t* bytes, int32_t length) override;
  // Only datagrams from the peer's address are taken; others are dropped
  // and counted.
  int32_t Receive(uint8_t* buffer, int32_t capacity, int32_t timeoutMs) override;
  bool JoinGroup(const char* address, bool join);
  // UDP: where sends go and whose datagrams are heard (address in dotted
  // text); TCP server: starts listening on the port.
  bool SetPeer(const char* address, uint16_t port);
  // Closes the UDP socket and opens it again on the same port, keeping the
  // peer; a receive blocked on the old socket wakes and reads the new one.
  bool Rebind();
  // TCP server: takes one connection on first use and keeps it.
  bool GetConnection();
  // Wakes a receive blocked on the socket (shut-down); it answers 0.
  void Shutdown();
  uint64_t GetDropped() const;
  uint16_t GetPort() const { return m_port; }
  bool IsOpen() const;

 private:
  // Under m_lock.
  bool OpenUdp();
  std::shared_ptr<HUdpSocket> Udp() const;

  // Guards the socket pointers and the peer; a receive holds its socket
  // (shared) for the wait, outside the lock.
  mutable std::mutex m_lock;
  std::shared_ptr<HUdpSocket> m_udp;
  std::unique_ptr<HServerSocket> m_listen;
  std::unique_ptr<HClientSocket> m_client;
  std::unique_ptr<HClientSocket> m_accepted;
  int32_t m_mode;
  int32_t m_argument;
  uint16_t m_port;
  std::string m_bind;
  bool m_connected = false;
  uint32_t m_peerAddress = 0;
  uint16_t m_peerPort = 0;
  bool m_hasPeer = false;
  std::atomic<bool> m_shutdown{false};
  uint64_t m_droppedBefore = 0;  // by sockets replaced by Rebind
};

class HH264RtpEndpoint {
 public:
  static constexpr int32_t kMaxBlock = 10239;
  static constexpr int32_t kBlockPieceLimit = 2048;
  static constexpr int32_t kDatagram = HRtpPacketizer::kMaxPayload + 14;
  // What a datagram is read into: any size UDP carries, so that the larger
  // packets of other senders (1,472 bytes is common) are never cut short.
  static constexpr int32_t kDatagramBuffer = 65536;
  static constexpr uint32_t kUnetBuffer = 2u << 20;
  static constexpr uint32_t kRawFrame = 65536;
  static constexpr uint32_t kFirstPiece = 0x01234567u;
  static constexpr uint32_t kMiddlePiece = 0x456789ABu;
  static constexpr uint32_t kLastPiece = 0xFEDCBA98u;

  // Three socket transports on 8080, 8090 and 8084.
  HH264RtpEndpoint(int32_t mode, int32_t argument, const char* bindAddress = nullptr);
  // Over transports of the caller's (tests).
  HH264RtpEndpoint(std::unique_ptr<HH264RtpTrans> line, std::unique_ptr<HH264RtpTrans> frame,
                   std::unique_ptr<HH264RtpTrans> unet);

  bool JoinGroup(const char* address, bool join);
  // Transport 1 gets (address, port), transport 3 (address, 8084); the frame
  // transport hears the same address.
  bool SetPeer(const char* address, uint16_t port);
  // A frame from the frame transport (8090), or from the line transport
  // (8080): a NAL unit with its start code, or a block; length out is what
  // was assembled. Results: HRtpReceiveResult.
  int32_t ReceiveFrame(uint8_t* buffer, int32_t capacity, int32_t* length, HRtpReceipt* receipt, int32_t timeoutMs);
  int32_t ReceiveLineFrame(uint8_t* buffer, int32_t capacity, int32_t* length, HRtpReceipt* receipt,
                           int32_t timeoutMs);
  // A frame of the wireless probe's pieces (8084): its type, with the
  // picture flag out; -1 when nothing was assembled or the frame was raw
  // (handed to the raw-frame sink).
  int32_t ReceiveUnet(uint8_t* buffer, int32_t capacity, int32_t* length, HRtpReceipt* receipt, int32_t* flag,
                      int32_t timeoutMs);
  // Where raw frames (65,536 bytes or more) of the piece framing go.
  void SetRawFrameSink(std::function<void(const uint8_t*, uint32_t)> sink) { m_rawSink = std::move(sink); }
  // The sending side on transport 1: a block as pieces (result of the last
  // send, 0 for a block too long), and a NAL unit given with its start code.
  int32_t SendBlock(const uint8_t* bytes, int32_t length);
  int32_t SendNal(const uint8_t* bytes, int32_t length, uint32_t timestamp, int32_t pauseMs);

  HH264RtpTrans* Transport(int32_t which) const;
  // The socket transport, when the endpoint made them.
  HH264RtpSockTrans* SocketTransport(int32_t which) const;
  HRtpPacketizer& Packetizer() { return m_packetizer; }

 private:
  int32_t Receive(int32_t which, uint8_t* buffer, int32_t capacity, int32_t* length, HRtpReceipt* receipt,
                  int32_t timeoutMs);
  int32_t SendPacket(const uint8_t* packet, int32_t length);

  std::unique_ptr<HH264RtpTrans> m_trans[3];
  bool m_ownSockets = false;
  HRtpPacketizer m_packetizer;
  std::mutex m_sendLock;
  // One datagram buffer per transport (each is read by one thread), made
  // once: nothing is allocated per datagram.
  std::vector<uint8_t> m_datagram[3];
  std::vector<uint8_t> m_unet;  // the piece framing's frame being assembled
  uint32_t m_unetUsed = 0;
  uint32_t m_unetStart = 0;
  std::function<void(const uint8_t*, uint32_t)> m_rawSink;
};
