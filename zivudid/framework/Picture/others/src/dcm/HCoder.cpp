/*
 * Runs single DICOM frames through a coder object and supplies what the coders share. EncodeFrame
 * and DecodeFrame create a coder, give it option and input, run it once and take its result as a
 * buffer the caller owns. A result sits either in m_result, a codec's own buffer, or in the block
 * pool, and ReleaseResult hides which. The pool collects output of unknown length in fixed-size
 * blocks, and the conversion functions rewrite a frame in place through a temporary copy.
 */
#include "zivudid/framework/Picture/others/src/dcm/HCoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pal/HAssert.h"
#include "zivudid/framework/Picture/others/src/dcm/HDcmCoders.h"

namespace {

struct PhotometricName {
  int32_t code;
  const char* text;
};
// CT_UNKNOWN has no row, so PhotometricToText gives an empty string for it, not null.
constexpr PhotometricName kPhotometricNames[] = {
    {CT_MONOCHROME2, "MONOCHROME2"}, {CT_MONOCHROME1, "MONOCHROME1"}, {CT_RGB, "RGB"},
    {CT_YBR_FULL, "YBR_FULL"},       {CT_YBR_FULL_422, "YBR_FULL_422"}, {CT_YBR_ICT, "YBR_ICT"},
    {CT_YBR_RCT, "YBR_RCT"},
};

uint8_t ClampByte(float v) {
  // Truncation toward zero, then the byte range.
  int32_t i = static_cast<int32_t>(v);
  return static_cast<uint8_t>(std::clamp(i, 0, 255));
}

bool IsMonochrome(int32_t code) { return code == CT_MONOCHROME1 || code == CT_MONOCHROME2; }

}  // namespace

int32_t PhotometricFromText(const char* text) {
  if (!text) return CT_UNKNOWN;
  for (const PhotometricName& n : kPhotometricNames)
    if (std::strcmp(n.text, text) == 0) return n.code;
  return CT_UNKNOWN;
}

const char* PhotometricToText(int32_t code) {
  for (const PhotometricName& n : kPhotometricNames)
    if (n.code == code) return n.text;
  return "";
}

// --- block pool ---

void HUltraCoderMemMng::Append(const uint8_t* data, int64_t length) {
  // Fills the current block, moves to another when it is full, and puts the remainder there. With
  // 16384-byte blocks, 20000 bytes into an empty pool fill block 0 and leave 3616 in block 1, so
  // m_nBlockRemSize ends at 12768.
  if (!HASSERT_TEXT(data, "data")) return;
  if (length <= 0) return;
  // Strictly less: data that exactly fill the block leave m_nBlockRemSize at 0, and the next block
  // is only fetched by a later Append.
  while (m_nBlockRemSize < length) {
    if (m_nBlockRemSize > 0) {
      std::memcpy(m_cCurBuffer, data, static_cast<size_t>(m_nBlockRemSize));
      data += m_nBlockRemSize;
      length -= m_nBlockRemSize;
      m_nDataSize += m_nBlockRemSize;
      m_nFreeSize -= m_nBlockRemSize;
      m_nBlockRemSize = 0;
    }
    int64_t count = GetBlockCount();
    // Blocks kept by Rewind are used again before new ones are allocated. The free size counts the
    // block just entered and those after it: entering block 1 of 3 gives two blocks.
    if (count > 0 && m_cCurBuffer && m_nCurBlock + 1 < count) {
      ++m_nCurBlock;
      m_cCurBuffer = m_BlockList[static_cast<size_t>(m_nCurBlock)].get();
      m_nBlockRemSize = m_nBlockSize;
      m_nFreeSize = m_nBlockSize * (count - m_nCurBlock);
    } else {
      std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(m_nBlockSize)]);
      // The bytes copied before a failed allocation stay in the pool and in m_nDataSize;
      // m_nBlockRemSize is 0, so the next Append tries for a block again.
      if (!HASSERT_TEXT(block, "m_cCurBuffer")) return;
      m_cCurBuffer = block.get();
      m_BlockList.push_back(std::move(block));
      m_nCurBlock = GetBlockCount() - 1;
      m_nFreeSize = m_nBlockSize;
      m_nBlockRemSize = m_nBlockSize;
    }
  }
  std::memcpy(m_cCurBuffer, data, static_cast<size_t>(length));
  m_cCurBuffer += length;
  m_nFreeSize -= length;
  m_nBlockRemSize -= length;
  m_nDataSize += length;
}

void HUltraCoderMemMng::CopyTo(uint8_t* destination) {
  int64_t count = GetBlockCount();
  if (count == 0 || !destination) return;
  int64_t i = 0;
  // Blocks before the current one are full, so they are copied whole; the destination needs room
  // for m_nDataSize bytes.
  for (; i < m_nCurBlock; ++i) {
    if (!HASSERT_TEXT(i * m_nBlockSize + m_nBlockSize < count * m_nBlockSize + 1,
                      "i * m_nBlockSize + m_nBlockSize <count *m_nBlockSize"))
      return;
    std::memcpy(destination + i * m_nBlockSize, m_BlockList[static_cast<size_t>(i)].get(),
                static_cast<size_t>(m_nBlockSize));
  }
  if (!HASSERT_TEXT(i * m_nBlockSize + m_nBlockSize - m_nBlockRemSize <= count * m_nBlockSize,
                    "i * m_nBlockSize +m_nBlockSize - m_nBlockRemSize <= count *m_nBlockSize"))
    return;
  // Only the used part of the current block: with 12768 bytes remaining, 16384 - 12768 = 3616 are
  // copied. Right after Rewind this is 0.
  std::memcpy(destination + m_nCurBlock * m_nBlockSize, m_BlockList[static_cast<size_t>(m_nCurBlock)].get(),
              static_cast<size_t>(m_nBlockSize - m_nBlockRemSize));
}

void HUltraCoderMemMng::Rewind() {
  // The blocks stay allocated and their old bytes stay in them; only the positions go back, so the
  // next Append overwrites from block 0.
  m_nDataSize = 0;
  m_nCurBlock = 0;
  if (!m_BlockList.empty()) {
    m_cCurBuffer = m_BlockList[0].get();
    m_nBlockRemSize = m_nBlockSize;
    m_nFreeSize = GetBlockCount() * m_nBlockSize;
  } else {
    m_cCurBuffer = nullptr;
    m_nBlockRemSize = 0;
    m_nFreeSize = 0;
  }
}

void HUltraCoderMemMng::Clear() {
  m_BlockList.clear();
  m_nCurBlock = 0;
  m_cCurBuffer = nullptr;
  m_nDataSize = 0;
  m_nFreeSize = 0;
  m_nBlockRemSize = 0;
}

// --- coder ---

HCoder::~HCoder() {
  // The pool is not deleted here: the derived class that allocates it also frees it, as
  // HDcmJpegCoder does.
  m_pInput = nullptr;
  m_nInputLength = 0;
  m_nOutputLength = 0;
}

int HCoder::CopyResult(uint8_t* destination) {
  if (!destination) return 0;
  // A codec's own buffer takes precedence over the pool. The destination must hold m_nOutputLength
  // bytes.
  if (m_result) {
    if (m_nOutputLength > 0) std::memcpy(destination, m_result.get(), static_cast<size_t>(m_nOutputLength));
    return 1;
  }
  if (!m_pMemMng) return 0;
  m_pMemMng->CopyTo(destination);
  return 1;
}

uint8_t* HCoder::ReleaseResult() {
  // Ownership passes to the caller, while m_nOutputLength stays set, so EncodeFrame and
  // DecodeFrame can still read it afterwards.
  if (m_result && m_nOutputLength > 0) return m_result.release();
  // An empty result still gets one byte, so null means only that allocation failed. For a pool
  // result, m_nOutputLength must not be below the number of bytes in the pool.
  uint8_t* out = new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(m_nOutputLength, 1))];
  if (out) CopyResult(out);
  return out;
}

// --- photometric conversions ---

bool InterleavedToPlanar(uint8_t* data, int64_t length, int32_t group, bool reversed) {
  if (!data || group <= 0 || length % group != 0) return false;
  if (group == 1) return true;
  int64_t count = length / group;
  std::vector<uint8_t> tmp(static_cast<size_t>(length));
  for (int64_t i = 0; i < count; ++i)
    for (int32_t j = 0; j < group; ++j) {
      // For two RGB pixels, R0 G0 B0 R1 G1 B1 becomes R0 R1 G0 G1 B0 B1; reversed gives B0 B1 G0
      // G1 R0 R1.
      int32_t plane = reversed ? group - 1 - j : j;
      tmp[static_cast<size_t>(plane * count + i)] = data[i * group + j];
    }
  std::memcpy(data, tmp.data(), tmp.size());
  return true;
}

bool PlanarToInterleaved(uint8_t* data, int64_t length, int32_t group, bool reversed) {
  if (!data || group <= 0 || length % group != 0) return false;
  if (group == 1) return true;
  int64_t count = length / group;
  std::vector<uint8_t> tmp(static_cast<size_t>(length));
  for (int64_t i = 0; i < count; ++i)
    for (int32_t j = 0; j < group; ++j) {
      // The same index rule read the other way: with equal group and reversed, this undoes
      // InterleavedToPlanar.
      int32_t plane = reversed ? group - 1 - j : j;
      tmp[static_cast<size_t>(i * group + j)] = data[plane * count + i];
    }
  std::memcpy(data, tmp.data(), tmp.size());
  return true;
}

bool ConvertPhotometric(uint8_t* data, int64_t length, int32_t sourceCode, bool sourcePlanar, int32_t group,
                        int32_t bitsStored, int32_t targetCode, bool targetPlanar) {
  if (!data || length < 0) return false;
  if (sourceCode == targetCode) {
    if (sourcePlanar == targetPlanar) return true;
    return sourcePlanar ? PlanarToInterleaved(data, length, group, false)
                        : InterleavedToPlanar(data, length, group, false);
  }
  // The codes differ here, so one is the inverse of the other and each sample becomes top -
  // sample: 10 becomes 245 with 8 bits stored, 100 becomes 3995 with 12. Bits above bitsStored
  // must be zero, or the subtraction wraps.
  if (IsMonochrome(sourceCode) && IsMonochrome(targetCode)) {
    if (bitsStored <= 0 || bitsStored > 16) return false;
    uint32_t top = (1u << bitsStored) - 1;
    if (bitsStored <= 8) {
      for (int64_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(top - data[i]);
    } else {
      // Two-byte samples are read and written low byte first.
      for (int64_t i = 0; i + 1 < length; i += 2) {
        uint16_t s = static_cast<uint16_t>(data[i] | (data[i + 1] << 8));
        uint16_t v = static_cast<uint16_t>(top - s);
        data[i] = static_cast<uint8_t>(v & 0xFF);
        data[i + 1] = static_cast<uint8_t>(v >> 8);
      }
    }
    return true;
  }
  bool toYbr = sourceCode == CT_RGB && targetCode == CT_YBR_FULL;
  bool toRgb = sourceCode == CT_YBR_FULL && targetCode == CT_RGB;
  // No other pair is converted; the data stay untouched, and a coder has to treat false as a
  // refusal.
  if (!toYbr && !toRgb) return false;
  int64_t count = length / 3;
  // Reading and writing positions differ when the layouts do, so results go to a second buffer.
  // Starting it as a copy keeps one or two leftover bytes unchanged when length is not a multiple
  // of 3.
  std::vector<uint8_t> tmp(data, data + length);
  for (int64_t i = 0; i < count; ++i) {
    float a, b, c;
    if (sourcePlanar) {
      a = data[i];
      b = data[count + i];
      c = data[2 * count + i];
    } else {
      a = data[3 * i];
      b = data[3 * i + 1];
      c = data[3 * i + 2];
    }
    uint8_t x, y, z;
    if (toYbr) {
      // Pure red (255, 0, 0) gives 76.2, 84.9 and 255.5, stored as 76, 84 and 255; the 128 centres
      // the two colour differences.
      x = ClampByte(0.299f * a + 0.587f * b + 0.114f * c);
      y = ClampByte(0.5f * c - (0.1687f * a + 0.3313f * b) + 128.0f);
      z = ClampByte(0.5f * a - 0.4187f * b - 0.0813f * c + 128.0f);
    } else {
      // Truncation makes the way back inexact: 76, 84, 255 gives 254, 0, 0 and not 255, 0, 0.
      float cb = b - 128.0f, cr = c - 128.0f;
      x = ClampByte(a + 1.402f * cr);
      y = ClampByte(a - 0.3441f * cb - 0.7141f * cr);
      z = ClampByte(a + 1.772f * cb - 0.0001f * cr);
    }
    if (targetPlanar) {
      tmp[static_cast<size_t>(i)] = x;
      tmp[static_cast<size_t>(count + i)] = y;
      tmp[static_cast<size_t>(2 * count + i)] = z;
    } else {
      tmp[static_cast<size_t>(3 * i)] = x;
      tmp[static_cast<size_t>(3 * i + 1)] = y;
      tmp[static_cast<size_t>(3 * i + 2)] = z;
    }
  }
  std::memcpy(data, tmp.data(), tmp.size());
  return true;
}

// --- driving a coder ---

std::unique_ptr<HCoder> CreateCoder(int32_t kind) {
  switch (kind) {
    case 0: return std::make_unique<HDcmJpegLosslessCoder>();
    case 1: return std::make_unique<HDcmJpegBaseLineCoder>();
    case 2: return std::make_unique<HDcmRLECoder>();
    case 3: return std::make_unique<HDcmJpeg2000Coder>();
    default: return nullptr;
  }
}

bool EncodeFrame(int32_t kind, const HCoderOption& option, const uint8_t* pixels, uint8_t*& out,
                 int64_t& outLength) {
  // Cleared first, so every failure leaves the caller with null and 0.
  out = nullptr;
  outLength = 0;
  std::unique_ptr<HCoder> coder = CreateCoder(kind);
  if (!coder || !pixels) return false;
  const auto& im = option.uCoderType.image;
  // nBitAllocated counts a whole pixel here, 24 for colour: 512 x 512 x 24 / 8 = 786432 bytes,
  // which pixels must provide. The cast keeps the product in 64 bits.
  int64_t length = static_cast<int64_t>(im.nColumns) * im.nRows * im.nBitAllocated / 8;
  coder->SetInput(pixels, length);
  coder->SetOption(option);
  if (!coder->Encode()) return false;
  out = coder->ReleaseResult();
  if (!out) return false;
  outLength = coder->GetOutputLength();
  return true;
}

bool DecodeFrame(int32_t kind, const HCoderOption& option, const uint8_t* data, int64_t length, uint8_t*& out,
                 int64_t& outLength, HDecodedInfo& info) {
  out = nullptr;
  outLength = 0;
  std::unique_ptr<HCoder> coder = CreateCoder(kind);
  if (!coder || !data) return false;
  coder->SetOption(option);
  coder->SetInput(data, length);
  if (!coder->Decode()) return false;
  out = coder->ReleaseResult();
  if (!out) return false;
  outLength = coder->GetOutputLength();
  // Written only on success; after a failure info keeps what the caller had in it.
  info = coder->GetDecodedInfo();
  return true;
}
