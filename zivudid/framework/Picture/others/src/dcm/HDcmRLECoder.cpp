/*
 * Packs image samples into run-length segments behind a 64-byte header of offsets, and unpacks
 * such frames. Encoding passes bytes to PutByte, which keeps the open run and the pending literals
 * in members; FlushRow empties that state at a row's end, and WritePacket moves finished packets
 * to the pool. The header goes in front last, once the segment offsets are known. Decoding checks
 * the offset table, fills one plane per segment and interleaves the planes. An encoded frame ends
 * in the pool, a decoded one in m_result.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "pal/HAssert.h"
#include "zivudid/framework/Picture/others/src/dcm/HDcmCoders.h"

namespace {

// Slot 0 is the control byte. At most 127 literals stay pending between calls and PutByte adds up
// to two, so slots up to 129 are used.
constexpr int32_t kPacketBuffer = 132;
constexpr int32_t kHeaderSize = 64;
constexpr int32_t kMaxSegments = 15;
constexpr int64_t kMaxDecodedBytes = int64_t(1) << 28;

uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void WriteLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

HDcmRLECoder::HDcmRLECoder() {
  m_packet = new uint8_t[kPacketBuffer]();
  m_header = new uint8_t[kHeaderSize]();
  m_pMemMng = new HUltraCoderMemMng;
}

HDcmRLECoder::~HDcmRLECoder() {
  delete[] m_packet;
  m_pMemMng->Clear();
  delete m_pMemMng;
  m_pMemMng = nullptr;
  delete[] m_header;
}

void HDcmRLECoder::WritePacket(const uint8_t* data, int64_t length) {
  m_pMemMng->Append(data, length);
  m_nOutputLength += length;
}

void HDcmRLECoder::WriteLiteral() {
  // m_literalLength counts the control byte too, so 1 means nothing pending. Five literals give a
  // length of 6, a control byte of 4 and a packet of 6 bytes.
  int32_t n = m_literalLength - 1;
  if (n <= 0) return;
  m_packet[0] = static_cast<uint8_t>(n - 1);
  WritePacket(m_packet, m_literalLength);
  m_literalLength = 1;
}

void HDcmRLECoder::Write128Literal() {
  m_packet[0] = 127;
  WritePacket(m_packet, 129);
  int32_t rest = m_literalLength - 1 - 128;
  std::memmove(m_packet + 1, m_packet + 129, static_cast<size_t>(rest));
  m_literalLength = 1 + rest;
}

void HDcmRLECoder::WriteRun(uint8_t value, int32_t count) {
  while (count > 0) {
    uint8_t packet[2];
    // A run of 3 gets 0xFE, which Decode reads as 257 - 254 = 3. A run of 129 becomes 0x81 for 128
    // bytes and then control byte 0, a literal of the one byte left.
    packet[0] = count > 128 ? 0x81 : static_cast<uint8_t>(1 - count);
    packet[1] = value;
    WritePacket(packet, 2);
    count -= 128;
  }
}

bool HDcmRLECoder::PutByte(uint8_t byte) {
  // m_runValue is -1 while no run is open, so no byte can match it and the first byte of a row
  // starts a new run.
  if (byte == m_runValue) {
    ++m_runCount;
    return true;
  }
  // Runs of one or two join the literals. A longer run first flushes the literals that precede it;
  // otherwise the packets would swap places in the output.
  if (m_runCount == 1) {
    m_packet[m_literalLength++] = static_cast<uint8_t>(m_runValue);
  } else if (m_runCount == 2) {
    m_packet[m_literalLength++] = static_cast<uint8_t>(m_runValue);
    m_packet[m_literalLength++] = static_cast<uint8_t>(m_runValue);
  } else if (m_runCount >= 3) {
    WriteLiteral();
    WriteRun(static_cast<uint8_t>(m_runValue), m_runCount);
  }
  if (m_literalLength - 1 >= 128) Write128Literal();
  m_runValue = byte;
  m_runCount = 1;
  return true;
}

// Writes nothing when nothing is pending, which Encode relies on when it flushes once more after
// its loop. A pair at the row's end leaves as a run, after the literals before it.
bool HDcmRLECoder::FlushRow() {
  if (m_runCount == 1) m_packet[m_literalLength++] = static_cast<uint8_t>(m_runValue);
  if (m_literalLength - 1 >= 128) Write128Literal();
  WriteLiteral();
  if (m_runCount >= 2) WriteRun(static_cast<uint8_t>(m_runValue), m_runCount);
  m_runValue = -1;
  m_runCount = 0;
  m_literalLength = 1;
  return true;
}

int HDcmRLECoder::Encode() {
  const auto& im = m_CoderOption.uCoderType.image;
  if (im.nColumns <= 0 || m_nInputLength <= 0 || !m_pInput || !m_header) return 0;
  m_pMemMng->Clear();
  m_result.reset();
  m_nOutputLength = 0;
  std::memset(m_header, 0, kHeaderSize);
  WriteLe32(m_header, 1);
  WriteLe32(m_header + 4, kHeaderSize);
  m_runValue = -1;
  m_runCount = 0;
  m_literalLength = 1;

  // The conversion works on a copy: the caller's pixels stay as they were.
  std::vector<uint8_t> px(m_pInput, m_pInput + m_nInputLength);
  const int64_t length = m_nInputLength;
  if (!ConvertPhotometric(px.data(), length, m_CoderOption.cSourceType, m_CoderOption.bSourceByPlane,
                          im.nBitAllocated / 8, im.nBitStored, m_CoderOption.cCompressedType, true))
    return 0;
  int32_t src = m_CoderOption.cSourceType;
  if (src == CT_MONOCHROME2 || src == CT_MONOCHROME1) {
    if (im.nBitAllocated != 8) return 0;
    for (int64_t i = 0; i < length; ++i) {
      PutByte(px[static_cast<size_t>(i)]);
      if ((i + 1) % im.nColumns == 0) FlushRow();
    }
    FlushRow();
  } else if (src == CT_RGB || src == CT_YBR_FULL) {
    if (!HASSERT_TEXT(im.nBitAllocated == 24, "m_CoderOption.uCoderType.image.nBitAllocated == 24") ||
        !HASSERT_TEXT(m_CoderOption.bCompressedByPlane == true, "m_CoderOption.bCompressedByPlane == true"))
      return 0;
    WriteLe32(m_header, 3);
    for (int32_t j = 0; j < 3; ++j) {
      // Segments start at even offsets. Decode stops at the padding zero: it announces one
      // literal, but the segment ends before that byte.
      if (m_nOutputLength & 1) {
        uint8_t zero = 0;
        WritePacket(&zero, 1);
      }
      WriteLe32(m_header + 4 + 4 * j, static_cast<uint32_t>(m_nOutputLength + kHeaderSize));
      // Multiplying before dividing leaves no gap between planes: a length of 10 splits into 0-3,
      // 3-6 and 6-10.
      int64_t from = j * length / 3, to = (j + 1) * length / 3;
      for (int64_t i = from; i < to; ++i) {
        PutByte(px[static_cast<size_t>(i)]);
        if ((i - from + 1) % im.nColumns == 0) FlushRow();
      }
      FlushRow();
    }
  } else {
    return 0;
  }
  std::vector<uint8_t> frame(static_cast<size_t>(m_nOutputLength + kHeaderSize));
  std::memcpy(frame.data(), m_header, kHeaderSize);
  m_pMemMng->CopyTo(frame.data() + kHeaderSize);
  m_pMemMng->Clear();
  m_pMemMng->Append(frame.data(), static_cast<int64_t>(frame.size()));
  m_nOutputLength += kHeaderSize;
  return 1;
}

int HDcmRLECoder::Decode() {
  m_pMemMng->Clear();
  m_result.reset();
  m_nOutputLength = 0;
  const auto& im = m_CoderOption.uCoderType.image;
  if (!m_pInput || m_nInputLength < kHeaderSize || im.nRows <= 0 || im.nColumns <= 0) return 0;
  std::memcpy(m_header, m_pInput, kHeaderSize);
  uint32_t count = ReadLe32(m_header);
  // A header the format cannot describe is refused.
  if (count < 1 || count > kMaxSegments) return 0;
  uint32_t offsets[kMaxSegments];
  // Offsets count from the start of the input, header included, and may not decrease, so that the
  // end of a segment, taken from the next offset, never lies before its start.
  for (uint32_t s = 0; s < count; ++s) {
    offsets[s] = ReadLe32(m_header + 4 + 4 * s);
    if (offsets[s] < kHeaderSize || offsets[s] > m_nInputLength || (s > 0 && offsets[s] < offsets[s - 1])) return 0;
  }
  const int64_t plane = int64_t(im.nRows) * im.nColumns;
  if (plane * count > kMaxDecodedBytes) return 0;
  // A segment of n bytes decodes to at most 64 n (replicate packets of two
  // bytes for 128): one too short for the data set's rows and columns is not
  // this frame's, and nothing is allocated for it.
  for (uint32_t s = 0; s < count; ++s) {
    const int64_t end = s + 1 < count ? offsets[s + 1] : m_nInputLength;
    if (plane > 64 * (end - offsets[s])) return 0;
  }
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[static_cast<size_t>(plane * count)]);
  if (!out) return 0;
  for (uint32_t s = 0; s < count; ++s) {
    const int64_t end = s + 1 < count ? offsets[s + 1] : m_nInputLength;
    int64_t pos = offsets[s];
    uint8_t* dst = out.get() + s * plane;
    int64_t filled = 0;
    while (pos < end) {
      uint8_t n = m_pInput[pos++];
      if (n <= 0x7F) {
        int64_t k = n + 1;
        if (pos + k > end) break;
        // Bytes beyond the plane are dropped but still skipped in the input, so the next control
        // byte is read from the right place.
        int64_t take = std::min<int64_t>(k, plane - filled);
        if (take > 0) std::memcpy(dst + filled, m_pInput + pos, static_cast<size_t>(take));
        filled += std::max<int64_t>(take, 0);
        pos += k;
      } else if (n >= 0x81) {
        // A control byte of 0x80 matches neither branch and yields nothing. Here 0x81 repeats the
        // next byte 128 times and 0xFF twice.
        if (pos >= end) break;
        int64_t k = 257 - n;
        int64_t take = std::min<int64_t>(k, plane - filled);
        if (take > 0) std::memset(dst + filled, m_pInput[pos], static_cast<size_t>(take));
        filled += std::max<int64_t>(take, 0);
        ++pos;
      }
    }
    // A short plane is padded with zeros so that the planes after it keep
    // their places.
    if (filled < plane) std::memset(dst + filled, 0, static_cast<size_t>(plane - filled));
  }
  m_DecodedInfo.nBitsPerPixel = static_cast<int32_t>(count * 8);
  const int64_t total = plane * count;
  if (count == 3) {
    // Three segments are taken as colour planes and leave as interleaved RGB. A failed conversion
    // leaves m_result empty and the length 0.
    if (!ConvertPhotometric(out.get(), total, m_CoderOption.cCompressedType, true, 3, 8, CT_RGB, false)) return 0;
    m_DecodedInfo.cPhotometric = CT_RGB;
  } else {
    if (!PlanarToInterleaved(out.get(), total, static_cast<int32_t>(count), count != 1)) return 0;
    m_DecodedInfo.cPhotometric = m_CoderOption.cCompressedType;
  }
  m_DecodedInfo.bByPlane = false;
  // The decoded frame is the result as it stands, not copied into the pool.
  m_result = std::move(out);
  m_nOutputLength = total;
  return 1;
}
