/*
 * Computes MD5 digests of texts, byte ranges and files. A context goes through Md5Init, any number
 * of Md5Update calls and one Md5Final, and holds all the state of its digest, so separate contexts
 * do not disturb each other. Md5Update collects input into 64-byte blocks and Transform mixes each
 * block into the four state words. Md5Final pads the rest and writes the state out as bytes, which
 * the wrappers turn into hexadecimal text.
 */
#include "src/kernel/HMd5.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "zivudid/peripheral/file/HFile.h"

namespace {

// A multiple of 64, so full chunks leave no partial block in the context between reads.
constexpr int32_t kChunk = 1024;

// n must be 1 to 31, since a shift by 32 is undefined; kS stays within 4 to 23. Rotl(0x80000001,
// 4) is 0x18.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Built from single bytes, so neither the machine's byte order nor the alignment of p matters: 01
// 02 03 04 gives 0x04030201.
uint32_t LoadLe(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void StoreLe(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

const uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotation for each step, four values repeating within each group of 16 steps.
const int kS[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                    14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                    4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

void Transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLe(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      // The index formulas visit each of the 16 words once per round, in another order: this one
      // starts 1, 6, 11, the next 5, 8, 11 and the last 0, 7, 14.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The old d is saved because it becomes a, but a itself is still needed for the new b and so
    // is replaced last.
    uint32_t t = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + kT[i] + x[g], kS[i]);
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void ToHex(const uint8_t digest[16], char* out) {
  // Size 3 leaves room for two digits and a NUL, which the next pair overwrites. In all 33 bytes
  // are written, hence the callers' size check.
  for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02X", digest[i]);
  out[32] = '\0';
}

}  // namespace

void Md5Init(HMd5Context& ctx) {
  std::memset(&ctx, 0, sizeof ctx);
  ctx.state[0] = 0x67452301;
  ctx.state[1] = 0xefcdab89;
  ctx.state[2] = 0x98badcfe;
  ctx.state[3] = 0x10325476;
}

void Md5Update(HMd5Context& ctx, const void* data, size_t length) {
  const auto* in = static_cast<const uint8_t*>(data);
  // Bytes waiting in the buffer: after 70 bytes the count is 560 bits, and 70 modulo 64 is 6.
  size_t index = (ctx.count[0] >> 3) & 0x3F;
  uint64_t bits = (static_cast<uint64_t>(ctx.count[1]) << 32 | ctx.count[0]) + static_cast<uint64_t>(length) * 8;
  ctx.count[0] = static_cast<uint32_t>(bits);
  ctx.count[1] = static_cast<uint32_t>(bits >> 32);
  size_t part = 64 - index;
  size_t i = 0;
  // With 10 bytes waiting and 150 coming, 54 fill the buffer, one block is taken directly from the
  // input, and the last 32 are kept at the buffer's start.
  if (length >= part) {
    std::memcpy(ctx.buffer + index, in, part);
    Transform(ctx.state, ctx.buffer);
    for (i = part; i + 63 < length; i += 64) Transform(ctx.state, in + i);
    index = 0;
  }
  if (length > i) std::memcpy(ctx.buffer + index, in + i, length - i);
}

void Md5Final(uint8_t digest[16], HMd5Context& ctx) {
  uint8_t bits[8];
  // The length is saved first, because adding the padding changes the count.
  StoreLe(bits, ctx.count[0]);
  StoreLe(bits + 4, ctx.count[1]);
  static const uint8_t kPadding[64] = {0x80};
  size_t index = (ctx.count[0] >> 3) & 0x3F;
  // Leaves exactly 8 bytes of a block for the length: 3 waiting bytes get 53, while 60 get 60 and
  // spill into another block. The maximum is 64, at 56 waiting bytes.
  size_t padLen = index < 56 ? 56 - index : 120 - index;
  Md5Update(ctx, kPadding, padLen);
  Md5Update(ctx, bits, 8);
  for (int i = 0; i < 4; ++i) StoreLe(digest + 4 * i, ctx.state[i]);
  std::memset(&ctx, 0, sizeof ctx);
}

void Md5StringHex(const char* text, char* out, int32_t size) {
  if (!out || size <= 32) return;
  HMd5Context ctx;
  Md5Init(ctx);
  // A null text gives the digest of empty input. The terminating NUL is not hashed.
  if (text) Md5Update(ctx, text, std::strlen(text));
  uint8_t digest[16];
  Md5Final(digest, ctx);
  ToHex(digest, out);
}

bool Md5ReadChunks(int64_t size, const std::function<int32_t(uint8_t*, int32_t)>& read,
                   const std::function<void(const uint8_t*, int32_t)>& consume) {
  std::vector<uint8_t> buffer(kChunk);
  int64_t remaining = size;
  while (remaining > 0) {
    // A size of 2500 is read as 1024, 1024 and 452. When a later read fails, the earlier chunks
    // have already been consumed.
    auto ask = static_cast<int32_t>(remaining < kChunk ? remaining : kChunk);
    if (read(buffer.data(), ask) != ask) return false;
    consume(buffer.data(), ask);
    remaining -= ask;
  }
  return true;
}

bool Md5FileHex(const char* path, char* out, int32_t size) {
  if (!out || size <= 32 || !path) return false;
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) return false;
  int64_t total = file.GetSize();
  bool ok = false;
  if (total >= 0) {
    HMd5Context ctx;
    Md5Init(ctx);
    ok = Md5ReadChunks(
        total, [&](uint8_t* b, int32_t n) { return file.Read(b, n); },
        [&](const uint8_t* b, int32_t n) { Md5Update(ctx, b, static_cast<size_t>(n)); });
    uint8_t digest[16];
    Md5Final(digest, ctx);
    // The context is finished either way, but out stays untouched unless all chunks were read.
    if (ok) ToHex(digest, out);
  }
  file.Close();
  return ok;
}

std::string Md5BytesHexLower(const void* data, size_t length) {
  HMd5Context ctx;
  Md5Init(ctx);
  Md5Update(ctx, data, length);
  uint8_t digest[16];
  Md5Final(digest, ctx);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t d : digest) {
    hex += kDigits[d >> 4];
    hex += kDigits[d & 15];
  }
  return hex;
}
