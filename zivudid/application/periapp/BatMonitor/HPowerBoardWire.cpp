#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"

#include <algorithm>
#include <iterator>

namespace {

bool StartsIdentity(const std::deque<uint8_t>& in, size_t at) {
  return in[at] == PB_IDENTITY && in.size() - at >= static_cast<size_t>(PB_IDENTITY_BYTES);
}

// Where a new frame starts among the bytes after the code: a byte with bit 7
// set, or an identity text that is there whole. 0 when none does.
size_t NextStart(const std::deque<uint8_t>& in, size_t end) {
  for (size_t j = 1; j < end; ++j)
    if ((in[j] & 0x80) || StartsIdentity(in, j)) return j;
  return 0;
}

// The length of the queued item that starts at `at`: queued bytes are whole
// frames, single yes/no bytes and identity texts (which run to the end).
size_t ItemLength(const std::deque<uint8_t>& q, size_t at) {
  const uint8_t c = q[at];
  if (c == PB_ACK || c == PB_NAK) return 1;
  if (c == PB_IDENTITY) return q.size() - at;
  const int32_t length = PowerFrameLength(c);
  return length > 0 ? static_cast<size_t>(length) : 1;
}

}  // namespace

int32_t PowerFrameLength(uint8_t code) {
  switch (code) {
    case PB_ACK: case PB_NAK: case 173: case 179: case 185: case 188: case 189:
      return 1;
    case 129: case 132: case 136: case 144: case 146: case 150: case 160:
      return 2;
    case 135: case 138: case 149: case 174: case 175: case 181:
      return 3;
    case 130: case 131: case 134: case 166: case 182: case 183: case 186: case 187: case 190: case 191:
      return 4;
    case 142:
      return 5;
    case 148: case 177: case 184:
      return 7;
    case 162: case 164: case 165: case 168: case 170: case 172:
      return 8;
    case 161:
      return 9;
    case 140: case 141: case 178: case 180:
      return 10;
    case 128: case 143:
      return 13;
    case 176:
      return 14;
    case PB_IDENTITY:
      return PB_IDENTITY_BYTES;
    default:
      return 0;
  }
}

void PutValue8(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>((v >> 7) & 1));
  out.push_back(static_cast<uint8_t>(v & 0x7F));
}

void PutValue16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>((v >> 14) & 3));
  out.push_back(static_cast<uint8_t>((v >> 7) & 0x7F));
  out.push_back(static_cast<uint8_t>(v & 0x7F));
}

void PutValue14(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>((v >> 7) & 0x7F));
  out.push_back(static_cast<uint8_t>(v & 0x7F));
}

void CutPowerFrames(std::deque<uint8_t>& in, std::deque<uint8_t>& out) {
  while (!in.empty()) {
    const uint8_t code = in.front();
    if (code == PB_ACK || code == PB_NAK) {
      out.push_back(code);
      in.pop_front();
      continue;
    }
    if (code == PB_IDENTITY) {
      // The identity text is the boot loader's whole answer: it and what
      // follows go as they are, once all of it is there.
      if (in.size() < static_cast<size_t>(PB_IDENTITY_BYTES)) return;
      out.insert(out.end(), in.begin(), in.end());
      in.clear();
      return;
    }
    const int32_t length = PowerFrameLength(code);
    if (length == 0) {
      in.pop_front();
      continue;
    }
    const size_t want = static_cast<size_t>(length);
    const size_t start = NextStart(in, std::min(want, in.size()));
    if (start > 0) {
      // Cut short by a new frame: what came before it is dropped.
      in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(start));
      continue;
    }
    if (in.size() < want) return;
    out.insert(out.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(want));
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(want));
  }
}

bool TakePowerAnswer(std::deque<uint8_t>& queue, uint8_t code, std::vector<uint8_t>& answer) {
  for (size_t at = 0; at < queue.size();) {
    const size_t length = ItemLength(queue, at);
    const uint8_t c = queue[at];
    const bool match = code == PB_ACK ? (c == PB_ACK || c == PB_NAK) : c == code;
    if (match) {
      // A frame not yet whole stays for a later look.
      if (at + length > queue.size()) return false;
      const auto first = queue.begin() + static_cast<std::ptrdiff_t>(at);
      answer.assign(first, first + static_cast<std::ptrdiff_t>(length));
      queue.erase(first, first + static_cast<std::ptrdiff_t>(length));
      return true;
    }
    at += length;
  }
  return false;
}
