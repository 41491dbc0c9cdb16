#pragma once
// MD5 message digests (RFC 1321) of texts and files, as 32 upper-case
// hexadecimal digits and a NUL.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct HMd5Context {
  uint32_t state[4];
  uint32_t count[2];  // bit count, low word first
  uint8_t buffer[64];
};

void Md5Init(HMd5Context& ctx);
void Md5Update(HMd5Context& ctx, const void* data, size_t length);
// Writes the 16 digest bytes and clears the context.
void Md5Final(uint8_t digest[16], HMd5Context& ctx);

// The digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5BytesHexLower(const void* data, size_t length);

// A buffer size of 32 or less is refused: nothing is written.
void Md5StringHex(const char* text, char* out, int32_t size);
// False, writing nothing, for a buffer of 32 bytes or less, a file that does
// not open or a read that comes back short. Files are read to their end with
// 64-bit counts, so files of 4 GiB and more are digested whole.
bool Md5FileHex(const char* path, char* out, int32_t size);

// The read loop of Md5FileHex: asks read() for min(remaining, 1024) bytes at a
// time and hands each chunk to consume(); false when a read returns another
// count than asked.
bool Md5ReadChunks(int64_t size, const std::function<int32_t(uint8_t*, int32_t)>& read,
                   const std::function<void(const uint8_t*, int32_t)>& consume);
