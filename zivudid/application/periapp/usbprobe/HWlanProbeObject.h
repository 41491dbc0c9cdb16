#pragma once
// The parameter protocol of a probe that carries its own front end and
// reports over a byte link (the wireless probe, and the USB probes that
// speak the same protocol). Packets: 0xFE, code, type (0 value, 1 read
// request, 2 reply, 3 raw block), a 16-bit little-endian payload length N,
// the payload (types 0-2: each byte as two hexadecimal characters, low
// nibble first; type 3: raw), 0xFF. Sending and receiving belong to the
// terminal that derives from this object (WIRELESS_PROBE_ID). Application
// thread only.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"

// The kinds of a send request (the terminal's request mails).
constexpr int32_t WLAN_SEND_VALUE = 660;
constexpr int32_t WLAN_SEND_READ = 661;
constexpr int32_t WLAN_SEND_REPLY = 662;
constexpr int32_t WLAN_SEND_RAW = 663;

struct HWlanParamRow {
  uint8_t code;
  uint16_t length;  // default payload bytes
  int32_t item;     // function item a value report drives; 0: none
};

// Literal ids of a mail and a function above this library: the imaging
// system's "is live imaging halted?" (answers non-zero when it is) and the
// Freeze key.
constexpr int32_t WlanIsHaltedMail() { return 24973; }
constexpr int32_t WlanFreezeKey() { return 53256; }

class HWlanProbeObject : public HObject {
 public:
  HWlanProbeObject(HObject* parent, int32_t id, int32_t terminal);
  ~HWlanProbeObject() override;

  // Every packet of a run of received bytes; true when one was accepted.
  // A packet is taken only whole, within the count, with hexadecimal text.
  bool ParsePackets(const uint8_t* bytes, size_t count);
  // One packet from the bytes after its start marker, at most available.
  virtual bool ParseParamPacket(const uint8_t* header, size_t available);
  virtual void DispatchValue(uint8_t code, uint8_t type, const std::vector<uint8_t>& payload);
  virtual void OnProbeQuery(uint8_t code, const std::vector<uint8_t>& payload);
  virtual void OnProbeValue(uint8_t code, const std::vector<uint8_t>& payload);
  // Builds and sends one packet; read requests and raw blocks that went
  // out wait for their reply. 0 when the code is not the protocol's or the
  // link did not take the packet.
  virtual int32_t SendParam(int32_t kind, uint8_t code, const uint8_t* payload, uint8_t* reply, int32_t length);
  virtual int32_t Transmit(const uint8_t* packet, int32_t length);
  virtual int32_t WaitForReply(const uint8_t* header, uint8_t* reply, int32_t length);
  virtual int32_t ReceiveReply(uint8_t* reply);
  // The probe's button g (1-10) with action a (1-4).
  virtual void OnButton(int32_t group, int32_t action);

  // The reply to a read request among received bytes: its payload length,
  // 0 when none (never reading past count).
  int32_t ExtractReply(const uint8_t* request, const uint8_t* bytes, size_t count, uint8_t* reply, size_t capacity);
  void ForwardProbeValue(uint8_t code, const std::vector<uint8_t>& payload);
  // After a probe-code or two-head report.
  void IdentifyProbe();
  // The probe the front end runs with (0: none known here).
  virtual int32_t ConnectedProbeId() { return 0; }
  uint8_t ProbeCodeToId(uint16_t code);
  float ProbeTemperatureFromRaw(uint16_t raw) const;
  int32_t ProbeBatteryPercent(uint16_t raw) const;
  static bool IsWlanFunctionItem(int32_t item);
  static const HWlanParamRow* FindParam(uint8_t code);

  // Two hexadecimal characters a byte, low nibble first; decoding refuses
  // anything but '0'-'9' and 'A'-'F'.
  static void EncodeHex(const uint8_t* bytes, size_t n, uint8_t* text);
  static bool DecodeHex(const uint8_t* text, size_t n, uint8_t* bytes);

  float Temperature() const { return m_temperature; }
  uint8_t ProbeCode() const { return m_probeCode; }
  int32_t Head1() const { return m_head1; }
  int32_t Head2() const { return m_head2; }
  int32_t ActiveHead() const { return m_activeHead; }
  int32_t TwoHeads() const { return m_twoHeads; }
  uint8_t LastBatteryPercent() const { return m_battery; }

 protected:
  float m_temperature = 0;
  uint8_t m_probeCode = 0;
  int32_t m_head1 = -1, m_head2 = -1, m_activeHead = 0;
  int32_t m_twoHeads = 0;
  uint8_t m_lastExamMode = 0;
  std::vector<uint8_t> m_valueBuffer;
  uint8_t m_eightBytes[8] = {};
  int32_t m_terminal;
  uint8_t m_alias = 0;
  uint8_t m_battery = 0;
};
