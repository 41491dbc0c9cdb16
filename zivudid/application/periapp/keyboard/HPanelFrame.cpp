/*
 * Cuts one frame out of a byte run and packs single bytes into record words. The caller repeats
 * the parse from resume, an offset into data, and keeps the rest when a frame is incomplete.
 */
#include "zivudid/application/periapp/keyboard/HPanelFrame.h"

#include <cstring>

int32_t ParsePanelFrame(const uint8_t* data, int32_t count, PortAppDataType& frame, int32_t& resume) {
  int32_t start = 0;
  while (start < count && data[start] != PANEL_FRAME_START) ++start;
  if (start >= count) return PANEL_PARSE_NO_START;
  const int32_t left = count - start;
  const uint8_t* f = data + start;
  if (left < 2) return PANEL_PARSE_INCOMPLETE;
  if (f[1] & 0x80) {
    // Scanning goes on at the bad byte itself, since a byte with bit 7 set may be the AA of the
    // next frame.
    resume = start + 1;
    return PANEL_PARSE_BAD_COMMAND;
  }
  if (left < 3) return PANEL_PARSE_INCOMPLETE;
  if (f[2] & 0x80) {
    resume = start + 2;
    return PANEL_PARSE_BAD_SUBCOMMAND;
  }
  if (left < PANEL_FRAME_HEADER) return PANEL_PARSE_INCOMPLETE;
  if ((f[3] & 0x80) || (f[4] & 0x80)) {
    resume = start + 3;
    return PANEL_PARSE_BAD_LENGTH;
  }
  // Bytes 1F 00 give 31, the longest payload taken; 00 01 gives 128 and is refused.
  const int32_t length = f[4] * 128 + f[3];
  if (length >= PANEL_FRAME_MAX_LENGTH) {
    resume = count;
    return PANEL_PARSE_BAD_LENGTH;
  }
  if (left < PANEL_FRAME_HEADER + length) return PANEL_PARSE_INCOMPLETE;
  frame = PortAppDataType{};
  frame.sync = f[0];
  frame.type = f[1];
  frame.subType = f[2];
  frame.length = length;
  std::memcpy(frame.data, f + PANEL_FRAME_HEADER, static_cast<size_t>(length));
  resume = start + PANEL_FRAME_HEADER + length;
  return PANEL_PARSE_FRAME;
}

void SetRecordByte(KeyBoard_Common_Input& record, int32_t index, uint8_t value) {
  // Index 5 is bits 8 to 15 of values[1].
  auto word = static_cast<uint32_t>(record.values[index / 4]);
  const int shift = 8 * (index % 4);
  word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
  record.values[index / 4] = static_cast<int32_t>(word);
}
