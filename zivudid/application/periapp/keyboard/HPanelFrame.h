#pragma once
// The control panel's framed byte protocol, both directions:
//   AA, command (bit 7 clear), sub-command (bit 7 clear),
//   length low 7 bits, length high 7 bits (length below 32), payload.
// The frame parser is the one reader of the panel's bytes; it never reads
// past the count it is given.
#include <cstdint>

#include "zivudid/application/periapp/serial/HPeriPortManager.h"

constexpr uint8_t PANEL_FRAME_START = 0xAA;
constexpr int32_t PANEL_FRAME_HEADER = 5;
constexpr int32_t PANEL_FRAME_MAX_LENGTH = 32;

enum HPanelParseResult : int32_t {
  PANEL_PARSE_FRAME = 0,
  PANEL_PARSE_NO_START = 1,
  PANEL_PARSE_BAD_COMMAND = 2,
  PANEL_PARSE_BAD_SUBCOMMAND = 3,
  PANEL_PARSE_BAD_LENGTH = 4,
  PANEL_PARSE_INCOMPLETE = 5,
};

// Looks for the first frame in data[0..count). On a whole frame fills frame
// and sets resume after it; on a bad byte sets resume where scanning goes
// on (a length of 32 or more skips the rest); otherwise resume is untouched.
int32_t ParsePanelFrame(const uint8_t* data, int32_t count, PortAppDataType& frame, int32_t& resume);

// The tagged input record the key application makes of the panel's frames.
struct KeyBoard_Common_Input {
  uint32_t tag = 0;
  int32_t count = 0;
  int32_t values[8] = {};
};

constexpr uint32_t KEY_TAG_KEY = 0x4B455902;      // value 0: scan code
constexpr uint32_t KEY_TAG_SLIDER = 0x4B455903;   // slider index, position
constexpr uint32_t KEY_TAG_ENCODER = 0x4B455904;  // encoder index, count as a signed byte
constexpr uint32_t KEY_TAG_SLIDERS = 0x4B455905;  // 8 slider bytes packed in values 0 and 1
constexpr uint32_t KEY_TAG_ACK2 = 0x41434B02;     // 32-bit value, then one byte
constexpr uint32_t KEY_TAG_ACK3 = 0x41434B03;     // one byte

// Bytes of a record's values in memory order (little-endian host words);
// the packed slider and answer records are read this way.
inline uint8_t RecordByte(const KeyBoard_Common_Input& record, int32_t index) {
  const auto word = static_cast<uint32_t>(record.values[index / 4]);
  return static_cast<uint8_t>(word >> (8 * (index % 4)));
}
void SetRecordByte(KeyBoard_Common_Input& record, int32_t index, uint8_t value);
