#pragma once
// The power board's byte protocol. A byte with bit 7 set starts a frame and
// is its code; the payload bytes behind it have bit 7 clear. The single
// bytes 6 (yes) and 7 (no) and the boot loader's 24-byte identity text,
// which starts with "A", are the exceptions. Numbers travel in 7-bit pieces.
#include <cstdint>
#include <deque>
#include <vector>

constexpr uint8_t PB_ACK = 6;
constexpr uint8_t PB_NAK = 7;
constexpr uint8_t PB_IDENTITY = 65;  // "A"
constexpr int32_t PB_IDENTITY_BYTES = 24;

// The board's codes used by name.
enum HPowerBoardCode : uint8_t {
  PB_SHAKE_HAND = 128,
  PB_SHUT_DOWN = 129,
  PB_GET_CARD_VER = 130,
  PB_GET_FIRMWARE_VER = 131,
  PB_SELF_TEST = 132,
  PB_RESET = 134,
  PB_SET_PHV_VOLT = 138,
  PB_QUERY_95_FIXED = 142,
  PB_GET_ALL_ID = 143,
  PB_SCAN_STOP = 144,
  PB_SCAN_START = 146,
  PB_GET_BOARD_TEMP = 148,
  PB_GET_ARM_STATUS = 149,
  PB_SET_ARM_VALUE = 150,
  PB_CHARGE = 160,
  PB_GET_BAT_VER = 161,
  PB_GET_BAT_TEMP = 162,
  PB_GET_BAT_VOL = 164,
  PB_GET_BAT_CUR = 165,
  PB_GET_BAT_CAP = 166,
  PB_GET_BAT_CYCLE = 168,
  PB_GET_BAT_PF = 170,
  PB_GET_BAT_PF_2 = 172,
  PB_SET_TEMP_THRESHOLD = 173,
  // Reports the board sends on its own.
  PB_REPORT_PHV = 176,
  PB_REPORT_BOARD_TEMP = 177,
  PB_REPORT_LEFT_PACK = 178,
  PB_REPORT_SHUTDOWN = 179,
  PB_REPORT_RIGHT_PACK = 180,
  PB_REPORT_LEVEL = 181,
  PB_REPORT_LEFT_VOLT = 182,
  PB_REPORT_RIGHT_VOLT = 183,
  PB_REPORT_CURRENT = 184,
  PB_REPORT_LEFT_TEMP = 186,
  PB_REPORT_RIGHT_TEMP = 187,
  PB_REPORT_LEFT_I2C = 188,
  PB_REPORT_RIGHT_I2C = 189,
  PB_REPORT_LEFT_BREAK = 190,
  PB_REPORT_RIGHT_BREAK = 191,
};

// The whole length of a frame of the code (code byte included); 0 for a
// byte that starts no frame.
int32_t PowerFrameLength(uint8_t code);

// Values on the wire.
void PutValue8(std::vector<uint8_t>& out, uint32_t v);
void PutValue16(std::vector<uint8_t>& out, uint32_t v);
void PutValue14(std::vector<uint8_t>& out, uint32_t v);
inline uint32_t GetValue16(const uint8_t* b) {
  return ((uint32_t(b[0]) << 14) | (uint32_t(b[1]) << 7) | b[2]) & 0xFFFF;
}
inline uint32_t GetValue14(const uint8_t* b) { return (uint32_t(b[0] & 0x7F) << 7) | (b[1] & 0x7F); }
inline uint32_t GetValue8(const uint8_t* b) { return ((uint32_t(b[0]) << 7) | b[1]) & 0xFF; }

// Moves whole frames from the front of what arrived (in) to the port's
// queue (out). A frame cut short by a new code is dropped; an incomplete
// frame at the end stays in `in` until more bytes come; bytes that start no
// frame are dropped.
void CutPowerFrames(std::deque<uint8_t>& in, std::deque<uint8_t>& out);

// Takes the answer to a request out of the port's queue: for PB_ACK the
// first 6 or 7 (one byte), for any other code the first whole frame of that
// code. The bytes before it stay in their order. False when none is there.
bool TakePowerAnswer(std::deque<uint8_t>& queue, uint8_t code, std::vector<uint8_t>& answer);
