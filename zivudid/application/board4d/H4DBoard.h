#pragma once
// The 4D board over serial port 11.
//
// H4DPort is the board's line: routed (powered) through a register of the DSP
// board, the port opened at 38400 baud, bytes queued and sent, and a busy
// flag that keeps two users of the application thread apart (it is not a
// lock). H4DApp (object 372) turns the bytes received on the port into
// frames and hands them out by type.
//
// Frame on the line: 0xAA, type, sub-type, length (each below 0x80, length
// below 32), then the data bytes; frames sent carry one more byte, the
// one-wire CRC-8 of the data with its high bit cleared. Received frames are
// taken without it (the byte passes as noise before the next sync).
#include <cstdint>
#include <vector>

#include "zivudid/application/periapp/serial/HPeriPortManager.h"

constexpr int32_t H4D_APP_ID = 372;
constexpr uint32_t H4D_POWER_REGISTER = 0x0C000038;
constexpr uint8_t H4D_SYNC = 0xAA;
constexpr int32_t H4D_MAX_DATA = 31;

// The CRC-8 of the one-wire bus (reflected polynomial 0x31, start 0).
uint8_t Crc8OneWire(const uint8_t* bytes, int32_t count);
// A frame to send: sync, type, sub-type, length, data, CRC (high bit clear).
std::vector<uint8_t> Make4DFrame(uint8_t type, uint8_t subType, const uint8_t* data, int32_t length);

enum class H4DParse { Complete, NeedMore, NoFrame, BadType, BadSubType, BadLength };

// One frame from the start of a buffer; consumed is how many bytes it used
// (complete and bad frames).
H4DParse Parse4DFrame(const uint8_t* bytes, int32_t count, PortAppDataType& record, int32_t& consumed);

class H4DPort {
 public:
  static H4DPort& Instance();

  bool Acquire();
  bool Release();
  bool RouteOn();
  bool RouteOff();
  bool IsRouted() const { return m_routed; }
  bool Open();
  // Queues the bytes one by one and sends what was queued; false when the
  // send queue filled up first.
  bool WriteBytes(const uint8_t* bytes, int32_t count);
  // Port 11's channel as the port manager holds it (null when none).
  HGeneralPort* GetPort() const;

 private:
  bool WritePower(uint32_t value);
  bool m_routed = false;
  bool m_busy = false;
};

class H4DApp : public HProtocolPort {
 public:
  static H4DApp* GetInstance();

  // Takes the line, powers the board and opens the port; on failure after
  // taking the line the line stays taken (the caller releases it).
  bool OpenPort();
  // Gives the line back; the application reads the port no more.
  void ReleasePort();
  bool Send4DBoardCommandFrame();
  void OnMail(HMessage& record) override;
  // 1 with the oldest record (takeAny) or the oldest of the caller record's
  // type and sub-type, 0 when there is none. Without takeAny it first takes
  // in what the port received.
  int32_t ReadPacket(int32_t ignored, int32_t takeAny, PortAppDataType& record);
  void PullBytes();
  void ParseBytes();
  void ParseReceived() override { ParseBytes(); }

  int32_t GetDataMail() const { return m_dataMail; }
  int32_t QueuedRecords() const { return m_records.Count(); }
  int32_t QueuedBytes() const { return m_bytes.Count(); }

 private:
  H4DApp();
  int32_t m_dataMail;
};
