/*
 * Moves H.264 units, plain blocks and probe frames between datagrams and caller buffers.
 * HH264RtpSockTrans carries the bytes over UDP or one accepted TCP connection, and
 * HH264RtpEndpoint puts the framings on top of three such transports. Receiving loops over
 * datagrams until a frame is complete or broken, and probe frames then go through
 * UnpackProbeFrame, which ParseBitstreamHeader also uses. Sending takes m_sendLock, fills headers
 * from the shared HRtpPacketizer and leaves by the first transport. Each transport should have one
 * receiving thread, as its datagram buffer is reused between calls.
 */
#include "zivudid/application/periapp/h264/HH264RtpEndpoint.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "zivudid/application/periapp/h264/HDebugOutput.h"
#include "pal/HMonotonicClock.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRecordPacker.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
constexpr uint8_t kStapA = 24;
constexpr uint8_t kFuA = 28;
constexpr uint8_t kFuStart = 0x80;
constexpr uint8_t kFuEnd = 0x40;
// Upper bound SendNal accepts for maxPayload, which also bounds the packet buffer it allocates per
// call.
constexpr uint32_t kMaxPayloadLimit = 1u << 20;

// The cut to 32 bits wraps after about 49.7 days; unsigned subtraction of two ticks still gives
// the right span across one wrap.
uint32_t NowTick() { return static_cast<uint32_t>(HOperationSystem::GetMonotonicClock().NowMs()); }

// A piece starts with a 4-byte marker and a 2-byte length, both little-endian. The markers' first
// bytes on the wire are 0x67, 0xAB and 0x98, so an RTP packet starting with 0x80 cannot be
// mistaken for one and both framings can share a port.
bool IsBlockPiece(const uint8_t* d, int32_t n, uint32_t& marker) {
  if (n < 6) return false;
  marker = GetLE32(d);
  return marker == HH264RtpEndpoint::kFirstPiece || marker == HH264RtpEndpoint::kMiddlePiece ||
         marker == HH264RtpEndpoint::kLastPiece;
}

}  // namespace

// ------------------------------------------------------------ packetiser

void HRtpPacketizer::Init() {
  maxPayload = kMaxPayload;
  fragmentIndex = 0;
  nalCounter = 0;
  byte0 = kByte0;
  byte1 = kByte1;
  sequence = 0;
  timestamp = 0;
  ssrc = 0;
  nalHeader = fuIndicator = fuHeader = 0;
  sequenceCounter = 0;
}

// The mask leaves the marker bit out of the comparison: second bytes 0x60 and 0xE0 both match
// payload type 96.
bool HRtpPacketizer::Matches(const uint8_t* h) const {
  // Version, padding, extension and CSRC count fill the first byte; the
  // payload type is the low 7 bits of the second.
  return h[0] == byte0 && (h[1] & 0x7F) == (byte1 & 0x7F);
}

void HRtpPacketizer::WriteHeader(uint8_t* out, bool marker, uint32_t stamp) {
  // The 16-bit counter wraps from 65535 to 0, a step the check in Receive accepts.
  sequence = sequenceCounter++;
  timestamp = stamp;
  // SendNal advances nalCounter after the last fragment, so the fragments of one unit share this
  // value.
  ssrc = nalCounter;
  out[0] = byte0;
  out[1] = static_cast<uint8_t>((byte1 & 0x7F) | (marker ? 0x80 : 0));
  PutBE16(out + 2, sequence);
  PutBE32(out + 4, timestamp);
  PutBE32(out + 8, ssrc);
}

// ------------------------------------------------------------- transport

HH264RtpSockTrans::HH264RtpSockTrans(int32_t mode, int32_t argument, uint16_t port, const char* bindAddress)
    : m_client(std::make_unique<HClientSocket>()),
      m_mode(mode),
      m_argument(argument),
      m_port(port),
      m_bind(bindAddress ? bindAddress : "0.0.0.0") {
  m_client->Create(false, 0, 0);
  // Only UDP opens its socket here; a TCP server starts to listen in SetPeer.
  if (m_mode == H264_TRANS_UDP) {
    std::lock_guard<std::mutex> g(m_lock);
    OpenUdp();
  }
}

HH264RtpSockTrans::~HH264RtpSockTrans() { Shutdown(); }

// The caller holds m_lock.
bool HH264RtpSockTrans::OpenUdp() {
  auto socket = std::make_shared<HUdpSocket>();
  // A unicast receiver keeps its port to itself.
  const bool ok = socket->Create(true, 65536, m_port, m_bind.c_str(), false);
  // The peer lives in the transport, not the socket, so a socket made by Rebind gets it again
  // here.
  if (ok && m_hasPeer) socket->SetPeer(m_peerAddress, m_peerPort);
  // Stored even when Create failed, so a non-null m_udp does not mean an open socket; IsOpen looks
  // at the handle too.
  m_udp = socket;
  return ok;
}

// The copy keeps the socket alive outside the lock. Whoever holds one must not take m_lock before
// letting it go: Rebind waits under that lock until the other copies are gone, and both would
// hang.
std::shared_ptr<HUdpSocket> HH264RtpSockTrans::Udp() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_udp;
}

bool HH264RtpSockTrans::IsOpen() const {
  const std::shared_ptr<HUdpSocket> udp = Udp();
  return udp && udp->GetHandle() >= 0;
}

int32_t HH264RtpSockTrans::Send(const uint8_t* bytes, int32_t length) {
  // A positive length reads as success to SendNal, which takes 0 as a failed send.
  if (m_mode == H264_TRANS_NONE || m_mode == H264_TRANS_NONE_TOO) return length;
  if (!bytes || length <= 0) return 0;
  uint32_t sent = 0;
  if (m_mode == H264_TRANS_TCP_SERVER) {
    std::lock_guard<std::mutex> g(m_lock);
    return m_accepted && m_accepted->Send(bytes, static_cast<uint32_t>(length), sent, 0, 0, 0) ? 1 : 0;
  }
  const std::shared_ptr<HUdpSocket> udp = Udp();
  // A datagram counts as sent only when all its bytes were taken.
  return udp && udp->Send(bytes, static_cast<uint32_t>(length), sent, 0, 0, 0) &&
                 sent == static_cast<uint32_t>(length)
             ? 1
             : 0;
}

int32_t HH264RtpSockTrans::Receive(uint8_t* buffer, int32_t capacity, int32_t timeoutMs) {
  // m_shutdown is never cleared, so after Shutdown each later receive answers 0 at once.
  if (!buffer || capacity <= 0 || m_shutdown) return 0;
  uint32_t got = 0;
  if (m_mode == H264_TRANS_TCP_SERVER) {
    // The pointer is used after the lock is released, so that a long wait does not block Send. It
    // stays valid because GetConnection fills m_accepted once and nothing replaces it while the
    // transport lives.
    HClientSocket* accepted;
    {
      std::lock_guard<std::mutex> g(m_lock);
      accepted = m_accepted.get();
    }
    if (!accepted || !accepted->Receive(buffer, static_cast<uint32_t>(capacity), got, timeoutMs, 1)) return 0;
    return static_cast<int32_t>(got);
  }
  // The socket is held for the whole wait: a Rebind replaces it meanwhile
  // and wakes this one, which goes once its last user lets go.
  const std::shared_ptr<HUdpSocket> udp = Udp();
  if (!udp) return 0;
  udp->Receive(buffer, static_cast<uint32_t>(capacity), got, timeoutMs, 1);
  // Bytes that came in while Shutdown ran are discarded.
  return m_shutdown ? 0 : static_cast<int32_t>(got);
}

bool HH264RtpSockTrans::JoinGroup(const char* address, bool join) {
  if (m_mode != H264_TRANS_UDP || !address) return false;
  const std::shared_ptr<HUdpSocket> udp = Udp();
  if (!udp) return false;
  return (join ? udp->JoinGroup(address) : udp->LeaveGroup()) == 0;
}

bool HH264RtpSockTrans::SetPeer(const char* address, uint16_t port) {
  // A TCP server ignores the address and listens on the port given here, not on m_port.
  if (m_mode == H264_TRANS_TCP_SERVER) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_listen) m_listen = std::make_unique<HServerSocket>();
    return m_listen->Listen(port);
  }
  if (m_mode != H264_TRANS_UDP || !address) return false;
  in_addr parsed{};
  if (inet_pton(AF_INET, address, &parsed) != 1) return false;
  std::lock_guard<std::mutex> g(m_lock);
  // Kept in network byte order, as inet_pton gives it, and stored before the socket is tried, so a
  // later Rebind applies the peer even if this call answers false.
  m_peerAddress = parsed.s_addr;
  m_peerPort = port;
  m_hasPeer = true;
  return m_udp && m_udp->SetPeer(m_peerAddress, m_peerPort);
}

bool HH264RtpSockTrans::Rebind() {
  if (m_mode != H264_TRANS_UDP) return false;
  std::lock_guard<std::mutex> g(m_lock);
  std::shared_ptr<HUdpSocket> old = std::move(m_udp);
  if (old) {
    // Carries the count over: 5 drops on the old socket and 2 on the new one make GetDropped
    // answer 7.
    m_droppedBefore += old->GetDropped();
    // A receive waiting on the old socket wakes and lets go of it (it finds
    // nothing); only then is the socket closed, so that no thread ever
    // waits on a closed descriptor, and the port is free for the new one.
    // Those that come back meanwhile wait for the lock and get the new one.
    old->WakeReceiver();
    while (old.use_count() > 1) std::this_thread::yield();
    old.reset();
  }
  return OpenUdp();
}

// Needs an earlier SetPeer, which creates the listener; without it the answer is false.
bool HH264RtpSockTrans::GetConnection() {
  if (m_mode != H264_TRANS_TCP_SERVER) return false;
  std::lock_guard<std::mutex> g(m_lock);
  if (m_connected) return true;
  if (!m_listen) return false;
  HClientSocket* accepted = m_listen->Accept();
  if (!accepted) return false;
  // The accepted socket is owned by the transport from here on.
  m_accepted.reset(accepted);
  m_connected = true;
  return true;
}

void HH264RtpSockTrans::Shutdown() {
  // Set before the wake, so that the woken receive already sees it and answers 0.
  m_shutdown = true;
  const std::shared_ptr<HUdpSocket> udp = Udp();
  if (udp) udp->WakeReceiver();
}

uint64_t HH264RtpSockTrans::GetDropped() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_droppedBefore + (m_udp ? m_udp->GetDropped() : 0);
}

// -------------------------------------------------------------- endpoint

HH264RtpEndpoint::HH264RtpEndpoint(int32_t mode, int32_t argument, const char* bindAddress)
    : m_ownSockets(true), m_unet(kUnetBuffer) {
  for (auto& d : m_datagram) d.resize(kDatagramBuffer);
  m_trans[0] = std::make_unique<HH264RtpSockTrans>(mode, argument, H264_PORT_LINE, bindAddress);
  m_trans[1] = std::make_unique<HH264RtpSockTrans>(mode, argument, H264_PORT_FRAME, bindAddress);
  m_trans[2] = std::make_unique<HH264RtpSockTrans>(mode, argument, H264_PORT_UNET, bindAddress);
}

// m_ownSockets stays false here, so SocketTransport answers null, and JoinGroup and SetPeer answer
// false.
HH264RtpEndpoint::HH264RtpEndpoint(std::unique_ptr<HH264RtpTrans> line, std::unique_ptr<HH264RtpTrans> frame,
                                   std::unique_ptr<HH264RtpTrans> unet)
    : m_unet(kUnetBuffer) {
  for (auto& d : m_datagram) d.resize(kDatagramBuffer);
  m_trans[0] = std::move(line);
  m_trans[1] = std::move(frame);
  m_trans[2] = std::move(unet);
}

// Numbers run from 1 to 3 while the array runs from 0 to 2; any other number gives null.
HH264RtpTrans* HH264RtpEndpoint::Transport(int32_t which) const {
  return which >= 1 && which <= 3 ? m_trans[which - 1].get() : nullptr;
}

HH264RtpSockTrans* HH264RtpEndpoint::SocketTransport(int32_t which) const {
  // The cast holds because m_ownSockets is set only by the constructor that creates
  // HH264RtpSockTrans objects.
  return m_ownSockets ? static_cast<HH264RtpSockTrans*>(Transport(which)) : nullptr;
}

bool HH264RtpEndpoint::JoinGroup(const char* address, bool join) {
  HH264RtpSockTrans* line = SocketTransport(1);
  HH264RtpSockTrans* unet = SocketTransport(3);
  if (!line || !unet) return false;
  // Both calls are made before the results are combined, so a failure on the first does not skip
  // the second, and false can mean that one of them succeeded.
  const bool a = line->JoinGroup(address, join);
  const bool b = unet->JoinGroup(address, join);
  return a && b;
}

bool HH264RtpEndpoint::SetPeer(const char* address, uint16_t port) {
  if (!m_ownSockets) return false;
  const bool a = SocketTransport(1)->SetPeer(address, port);
  // The frame port hears only the linked probe as well.
  const bool b = SocketTransport(2)->SetPeer(address, H264_PORT_FRAME);
  const bool c = SocketTransport(3)->SetPeer(address, H264_PORT_UNET);
  return a && b && c;
}

int32_t HH264RtpEndpoint::ReceiveFrame(uint8_t* buffer, int32_t capacity, int32_t* length, HRtpReceipt* receipt,
                                       int32_t timeoutMs) {
  return Receive(2, buffer, capacity, length, receipt, timeoutMs);
}

int32_t HH264RtpEndpoint::ReceiveLineFrame(uint8_t* buffer, int32_t capacity, int32_t* length, HRtpReceipt* receipt,
                                           int32_t timeoutMs) {
  return Receive(1, buffer, capacity, length, receipt, timeoutMs);
}

// Assembles one frame from as many datagrams as it takes. inBlock and inUnit are never both true,
// and they are local: after an early return the rest of a fragmented unit answers
// RTP_RX_OUTSIDE_UNIT on later calls. The length stays 0 unless a frame was completed, though the
// buffer may hold part of one. The time-out applies to each datagram, not to the whole frame.
int32_t HH264RtpEndpoint::Receive(int32_t which, uint8_t* buffer, int32_t capacity, int32_t* length,
                                  HRtpReceipt* receipt, int32_t timeoutMs) {
  int32_t dummy = 0;
  int32_t& out = length ? *length : dummy;
  out = 0;
  HH264RtpTrans* trans = Transport(which);
  if (!trans || !buffer || capacity <= 0) return RTP_RX_NOTHING;
  uint8_t* d = m_datagram[which - 1].data();
  int32_t used = 0;
  bool inUnit = false;
  bool inBlock = false;
  uint16_t lastSequence = 0;
  // Appends what arrived, never past the caller's buffer.
  auto append = [&](const uint8_t* bytes, int32_t n) {
    if (n < 0 || used + n > capacity) return false;
    std::memcpy(buffer + used, bytes, static_cast<size_t>(n));
    used += n;
    return true;
  };
  for (;;) {
    const int32_t n = trans->Receive(d, kDatagramBuffer, timeoutMs);
    if (n <= 0) return inUnit ? RTP_RX_UNIT_BROKEN : RTP_RX_NOTHING;
    uint32_t marker = 0;
    if (IsBlockPiece(d, n, marker)) {
      const int32_t piece = GetLE16(d + 4);
      // The length field is checked against what arrived: a datagram of 1,406 bytes can carry a
      // piece of at most 1,400.
      if (piece >= kBlockPieceLimit || piece > n - 6) continue;
      // SendBlock marks a block of one piece as last, so a last piece with nothing open is a whole
      // block. A first piece always starts afresh, dropping an open block or RTP unit.
      if (marker == kFirstPiece || (marker == kLastPiece && !inBlock && !inUnit)) {
        used = 0;
        inBlock = true;
        inUnit = false;
      } else if (!inBlock) {
        continue;  // a piece of a block whose start never came
      }
      // At most 10,240 bytes are gathered; beyond that, or beyond the caller's capacity, what was
      // gathered is thrown away.
      if (used + piece > kMaxBlock + 1 || !append(d + 6, piece)) {
        used = 0;
        inBlock = false;
        continue;
      }
      if (marker == kLastPiece) {
        out = used;
        // A block has no RTP header, so receipt->header is left as it was.
        if (receipt) receipt->tick = NowTick();
        return RTP_RX_BLOCK;
      }
      continue;
    }
    // An RTP packet ends a block still being gathered.
    inBlock = false;
    // 12 header bytes, two FU bytes and at least one byte of data are required, which makes the
    // reads of d[13] and d + 14 below valid. A single unit of two bytes or less is refused as
    // well.
    if (n <= 14) return RTP_RX_TOO_SHORT;
    if (!m_packetizer.Matches(d)) return RTP_RX_WRONG_HEADER;
    if (receipt) {
      // Overwritten by each matching packet, so a fragmented unit leaves its last fragment's
      // header here.
      std::memcpy(receipt->header, d, sizeof receipt->header);
      receipt->tick = NowTick();
    }
    const uint8_t type = d[12] & 0x1F;
    if (type == 0 || type == 30 || type == 31) return RTP_RX_BAD_NAL_TYPE;
    const bool fuA = type == kFuA;
    const bool first = fuA && (d[13] & kFuStart) != 0;
    const bool last = fuA && (d[13] & kFuEnd) != 0;
    if (!inUnit) {
      if (type >= 1 && type <= 23) {
        used = 0;
        // The copy starts at the NAL header byte: a datagram of 112 bytes gives 4 + 100 bytes.
        if (!append(kStartCode, 4) || !append(d + 12, n - 12)) return RTP_RX_UNIT_BROKEN;
        out = used;
        return RTP_RX_SINGLE_NAL;
      }
      if (type == kStapA) {
        // Aggregated units (the parameter sets, as common senders pack
        // them): each with its start code, each size checked against what
        // arrived.
        used = 0;
        // Skips the RTP header and the aggregate's own header byte; after that each unit follows a
        // 2-byte big-endian size. Units of 10 and 4 bytes give 22 bytes with their start codes.
        // One bad size rejects the whole aggregate, and a single leftover byte is ignored.
        int32_t at = 13;
        while (at + 2 <= n) {
          const int32_t size = GetBE16(d + at);
          at += 2;
          if (size == 0 || at + size > n) return RTP_RX_UNIT_BROKEN;
          if (!append(kStartCode, 4) || !append(d + at, size)) return RTP_RX_UNIT_BROKEN;
          at += size;
        }
        if (used == 0) return RTP_RX_UNIT_BROKEN;
        out = used;
        return RTP_RX_SINGLE_NAL;
      }
      // Also reached by types 25 to 27 and 29, which are not unpacked.
      if (!first) return RTP_RX_OUTSIDE_UNIT;
      used = 0;
      // Rebuilds the NAL header that fragmentation split up: the top three bits come from the
      // indicator, the type from the FU header. 0x7C and 0x85 give 0x60 | 0x05 = 0x65.
      const uint8_t header = static_cast<uint8_t>((d[12] & 0xE0) | (d[13] & 0x1F));
      if (!append(kStartCode, 4) || !append(&header, 1) || !append(d + 14, n - 14)) return RTP_RX_UNIT_BROKEN;
      inUnit = true;
      lastSequence = GetBE16(d + 2);
      if (last) {
        out = used;
        return RTP_RX_FRAGMENTED_NAL;
      }
      continue;
    }
    // A new start fragment met here is used up with the broken unit, so its own unit is lost too.
    if (!fuA || first) return RTP_RX_UNIT_BROKEN;
    // A fragment lost on the way would leave a unit that decodes as
    // garbage: the fragments of one unit come in sequence or not at all.
    const uint16_t sequence = GetBE16(d + 2);
    // The cast matters at the wrap: after 65535 the sum is 65536 as an int, and only the cast
    // makes it the expected 0.
    if (sequence != static_cast<uint16_t>(lastSequence + 1)) return RTP_RX_UNIT_BROKEN;
    lastSequence = sequence;
    if (!append(d + 14, n - 14)) return RTP_RX_UNIT_BROKEN;
    if (last) {
      out = used;
      return RTP_RX_FRAGMENTED_NAL;
    }
  }
}

// Each datagram starts with a little-endian word: piece length in the top 16 bits, position in
// bits 8 and 9 (1 first, 3 last), type and picture flag in the low bits. 0x05780100 is a first
// piece of 1,400 bytes of type 0. A time-out in mid-frame answers -1 but keeps the gathered bytes
// in m_unet, so the next call goes on with the same frame.
int32_t HH264RtpEndpoint::ReceiveUnet(uint8_t* buffer, int32_t capacity, int32_t* length, HRtpReceipt* receipt,
                                      int32_t* flag, int32_t timeoutMs) {
  int32_t dummy = 0;
  int32_t& out = length ? *length : dummy;
  out = 0;
  if (receipt) receipt->tick = NowTick();
  HH264RtpTrans* trans = m_trans[2].get();
  if (!trans) return -1;
  uint8_t* d = m_datagram[2].data();
  uint32_t header = 0;
  bool complete = false;
  while (!complete) {
    const int32_t n = trans->Receive(d, kDatagramBuffer, timeoutMs);
    if (n <= 0) break;
    if (n < 4) continue;
    const uint32_t h = GetLE32(d);
    const uint32_t piece = h >> 16;
    const uint32_t position = (h >> 8) & 3;
    // A piece longer than its datagram claims bytes that never came.
    if (piece == 0 || piece > HRtpPacketizer::kMaxPayload || piece > static_cast<uint32_t>(n - 4)) continue;
    if (position == 1) {
      // A first piece discards whatever an unfinished frame had left.
      m_unetUsed = 0;
      m_unetStart = NowTick();
    }
    if (m_unetUsed + piece > kUnetBuffer) continue;
    std::memcpy(m_unet.data() + m_unetUsed, d + 4, piece);
    m_unetUsed += piece;
    // The last piece's word is the one that decides type and flag.
    header = h;
    if (position == 3) {
      DebugOutput("UNetRecv time = %d \n", static_cast<int>(NowTick() - m_unetStart));
      complete = true;
    }
  }
  if (!complete || m_unetUsed == 0) return -1;
  const uint32_t size = m_unetUsed;
  // Cleared before the frame is handed on, so the next call starts empty whatever becomes of this
  // one.
  m_unetUsed = 0;
  if (size >= kRawFrame) {
    // The sink runs on the receiving thread, and the bytes lie in m_unet, which the next frame
    // overwrites: a sink that needs them longer must copy them.
    if (m_rawSink) m_rawSink(m_unet.data(), size);
    return -1;
  }
  return UnpackProbeFrame(header, m_unet.data(), size, buffer, capacity, &out, flag);
}

int32_t UnpackProbeFrame(uint32_t header, const uint8_t* payload, uint32_t size, uint8_t* out, int32_t capacity,
                         int32_t* length, int32_t* flag) {
  int32_t dummy = 0;
  int32_t& written = length ? *length : dummy;
  written = 0;
  const int32_t type = static_cast<int32_t>(header & 7);
  if (!out || !payload || capacity < 0) return -1;
  if (type == 1 || type == 3) {
    // Time-line lines and samples leave as stamped records; a block shorter
    // than its lines, or records that would not fit, are dropped.
    const int32_t lines = FeLinesPerBlock(HProbeLink::GetInstance().GetLinkType());
    const int32_t need = type == 1 ? lines * kFeLineRecordBytes : kFeSampleRecordsBytes;
    // Checked beforehand because the packers are given no capacity of their own.
    if (capacity < need) return -1;
    const int32_t packed = type == 1 ? PackLineRecords(payload, size, out) : PackSampleRecords(payload, size, out);
    if (packed <= 0) return -1;
    written = packed;
    // The flag is not written for lines and samples; the caller's value stays.
    return type;
  }
  // The cast is sound because a negative capacity was refused above.
  if (size > static_cast<uint32_t>(capacity)) return -1;
  std::memcpy(out, payload, size);
  written = static_cast<int32_t>(size);
  // A header word of 0x10 gives type 0 and picture flag 2.
  if (flag) *flag = static_cast<int32_t>((header >> 3) & 3);
  return type;
}

int32_t ParseBitstreamHeader(const uint8_t* frame, int32_t frameLength, uint8_t* out, int32_t capacity,
                             int32_t* length, HRtpReceipt* receipt, int32_t* flag) {
  // Cleared here as well, since a frame shorter than its header word returns before
  // UnpackProbeFrame can do it.
  if (length) *length = 0;
  if (receipt) receipt->tick = NowTick();
  if (!frame || frameLength < 4) return -1;
  return UnpackProbeFrame(GetLE32(frame), frame + 4, static_cast<uint32_t>(frameLength - 4), out, capacity, length,
                          flag);
}

// Called with m_sendLock held; answers 0 when there is no first transport.
int32_t HH264RtpEndpoint::SendPacket(const uint8_t* packet, int32_t length) {
  HH264RtpTrans* line = m_trans[0].get();
  return line ? line->Send(packet, length) : 0;
}

int32_t HH264RtpEndpoint::SendBlock(const uint8_t* bytes, int32_t length) {
  std::lock_guard<std::mutex> g(m_sendLock);
  if (!bytes || length < 0 || length > kMaxBlock) return 0;
  const int32_t piece = static_cast<int32_t>(HRtpPacketizer::kMaxPayload);
  // The last piece holds the remainder, which may be empty: 3,000 bytes go as 1,400, 1,400 and
  // 200, while 2,800 go as 1,400, 1,400 and 0. The empty piece is still needed, because its marker
  // is what completes the block at the receiver.
  const int32_t lastIndex = length / piece;
  uint8_t d[6 + HRtpPacketizer::kMaxPayload];
  int32_t result = 0;
  for (int32_t i = 0; i <= lastIndex; ++i) {
    const int32_t n = i == lastIndex ? length % piece : piece;
    // Last is tested before first, so a block of one piece goes out marked last, as Receive
    // expects.
    PutLE32(d, i == lastIndex ? kLastPiece : i == 0 ? kFirstPiece : kMiddlePiece);
    PutLE16(d + 4, static_cast<uint16_t>(n));
    std::memcpy(d + 6, bytes + i * piece, static_cast<size_t>(n));
    result = SendPacket(d, 6 + n);
  }
  return result;
}

int32_t HH264RtpEndpoint::SendNal(const uint8_t* bytes, int32_t length, uint32_t timestamp, int32_t pauseMs) {
  // Held for the whole unit, pauses included: another send in between would take sequence numbers
  // and the receiver would see a broken unit.
  std::lock_guard<std::mutex> g(m_sendLock);
  if (!bytes) return -6;
  // At least one byte must follow the start code, as bytes[4] is read below.
  if (length <= 4) return -1;
  if (std::memcmp(bytes, kStartCode, 4) != 0) return -2;
  HRtpPacketizer& p = m_packetizer;
  // maxPayload can be changed through Packetizer(); zero would divide by zero in the fragment
  // count.
  if (p.maxPayload > kMaxPayloadLimit || p.maxPayload == 0) return -7;
  const uint8_t h = bytes[4];
  const uint8_t* payload = bytes + 5;
  // The NAL header byte is not counted: it travels in packet[12], or split over the two FU bytes.
  const uint32_t n = static_cast<uint32_t>(length - 5);
  p.nalHeader = h;
  std::vector<uint8_t> packet(14 + p.maxPayload);
  if (n <= p.maxPayload) {
    const uint8_t type = h & 0x1F;
    if (type < 1 || type > 23) return -5;
    p.WriteHeader(packet.data(), true, timestamp);
    // Advanced before the send, so a unit that fails to go out still uses up its number.
    ++p.nalCounter;
    packet[12] = h;
    std::memcpy(packet.data() + 13, payload, n);
    if (SendPacket(packet.data(), static_cast<int32_t>(13 + n)) == 0) {
      std::printf("H264 UDP Send fail !\n");
      return -3;
    }
    return 0;
  }
  p.fuIndicator = static_cast<uint8_t>((h & 0xE0) | kFuA);
  // Rounds up: 3,000 bytes at 1,400 each make 3 fragments, the last of 200. More than maxPayload
  // bytes remain on this path, so there are at least two and no fragment is both first and last.
  const uint32_t fragments = (n + p.maxPayload - 1) / p.maxPayload;
  for (p.fragmentIndex = 0; p.fragmentIndex < fragments; ++p.fragmentIndex) {
    const bool first = p.fragmentIndex == 0;
    const bool last = p.fragmentIndex + 1 == fragments;
    const uint32_t offset = p.fragmentIndex * p.maxPayload;
    const uint32_t size = last ? n - offset : p.maxPayload;
    // For a unit header of 0x65 the first fragment carries 0x85, the middle ones 0x05 and the last
    // 0x45, each behind the indicator 0x7C.
    p.fuHeader = static_cast<uint8_t>((h & 0x1F) | (first ? kFuStart : 0) | (last ? kFuEnd : 0));
    // The RTP marker is set only on the last fragment, and all of them carry the same timestamp.
    p.WriteHeader(packet.data(), last, timestamp);
    packet[12] = p.fuIndicator;
    packet[13] = p.fuHeader;
    std::memcpy(packet.data() + 14, payload + offset, size);
    if (SendPacket(packet.data(), static_cast<int32_t>(14 + size)) == 0) return -4;
    if (!last && pauseMs > 0) HOperationSystem::GetMonotonicClock().SleepMs(pauseMs);
  }
  ++p.nalCounter;
  p.fragmentIndex = 0;
  return 0;
}
