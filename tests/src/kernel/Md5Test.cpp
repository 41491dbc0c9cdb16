/*
 * Checks MD5 digests of texts and files against known values and against the host's md5sum
 * program. TempRoot maps the "D:\\" paths to host files, so both sides digest the same bytes. The
 * read loop is also run by itself with lambdas for reader and consumer, which covers sizes above 4
 * GiB without any data.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "src/kernel/HMd5.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"

namespace {

// md5sum's digest of a host file, in upper case; empty when it did not run.
std::string Md5sum(const std::string& hostPath) {
  ProgramResult run = RunProgram({"md5sum", hostPath});
  // An empty result lets the caller tell a tool that did not run from a digest that differs.
  if (run.status != 0 || run.out.size() < 32) return std::string();
  std::string hex = run.out.substr(0, 32);
  // The digests under test are in upper case. The cast to unsigned char is needed because toupper
  // is undefined for negative values other than EOF.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// Produces the same pseudo-random bytes on each run. The 32-bit state wraps on overflow by design,
// and the byte is taken from bits 16 to 23, since the low bits of such a generator repeat after
// short periods.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

TEST(Md5, TextDigestsFollowTheStandard) {
  struct Case {
    const char* text;
    const char* hex;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases) {
    // 32 hex digits and the terminating zero, the smallest size that is accepted.
    char out[33] = {};
    Md5StringHex(c.text, out, sizeof out);
    EXPECT_STREQ(out, c.hex) << c.text;
  }
}

TEST(Md5, BuffersOf32BytesOrLessAreRefused) {
  TempRoot root;
  root.WriteFile("D:\\m\\f.bin", "abc");
  char out[40];
  // The fill shows whether a refused call wrote to the buffer.
  std::memset(out, 'x', sizeof out);
  Md5StringHex("abc", out, 32);
  EXPECT_EQ(out[0], 'x');
  EXPECT_FALSE(Md5FileHex("D:\\m\\f.bin", out, 32));
  EXPECT_EQ(out[0], 'x');
  ASSERT_TRUE(Md5FileHex("D:\\m\\f.bin", out, 33));
  EXPECT_STREQ(out, "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_FALSE(Md5FileHex("D:\\m\\missing.bin", out, 33));
  EXPECT_FALSE(Md5FileHex(nullptr, out, 33));
}

TEST(Md5, FileDigestsAgreeWithMd5sum) {
  TempRoot root;
  // The sizes sit on edges: 55 bytes is the longest text whose padding fits one 64-byte MD5 block
  // (55 + 1 + 8), and 1024 is one read chunk, tried exactly, one byte over and doubled.
  for (size_t size : {size_t{0}, size_t{1}, size_t{55}, size_t{64}, size_t{1024}, size_t{1025}, size_t{2048},
                      size_t{3 * 1024 * 1024 + 17}}) {
    std::string path = "D:\\m\\f" + std::to_string(size) + ".bin";
    root.WriteFile(path, Pattern(size));
    std::string expected = Md5sum(root.Host(path));
    ASSERT_EQ(expected.size(), 32u) << "md5sum did not run";
    char out[33];
    ASSERT_TRUE(Md5FileHex(path.c_str(), out, sizeof out)) << size;
    EXPECT_EQ(std::string(out), expected) << size;
  }
}

TEST(Md5, ReadLoopCountsBeyond32Bits) {
  // A file of 4 GiB + 1025 bytes: every byte is asked for, in 1024-byte
  // chunks and a last one of 1, none lost to a 32-bit size.
  const int64_t size = (int64_t{1} << 32) + 1025;
  int64_t asked = 0, consumed = 0, lastChunk = 0, chunks = 0;
  bool ok = Md5ReadChunks(
      size,
      [&](uint8_t*, int32_t n) {
        asked += n;
        return n;
      },
      [&](const uint8_t*, int32_t n) {
        consumed += n;
        lastChunk = n;
        ++chunks;
      });
  EXPECT_TRUE(ok);
  EXPECT_EQ(asked, size);
  EXPECT_EQ(consumed, size);
  EXPECT_EQ(lastChunk, 1);
  // 4 GiB gives 2^22 chunks of 1024 bytes; the remaining 1025 bytes add one full chunk and one of
  // a single byte.
  EXPECT_EQ(chunks, (int64_t{1} << 22) + 2);

  // A read that comes back short ends the digest with failure.
  int calls = 0;
  // 5000 bytes need five reads. The third returns 1023 instead of 1024, so the fourth must not be
  // asked for.
  EXPECT_FALSE(Md5ReadChunks(
      5000, [&](uint8_t*, int32_t n) { return ++calls == 3 ? n - 1 : n; }, [](const uint8_t*, int32_t) {}));
  EXPECT_EQ(calls, 3);
}

TEST(Md5, SparseFileOver4GiBAgreesWithMd5sum) {
  // Reads 4 GiB twice (ours and md5sum's), so it runs on request only.
  if (!std::getenv("HALCYRA_SLOW_TESTS")) GTEST_SKIP() << "set HALCYRA_SLOW_TESTS=1 to run";
  TempRoot root;
  root.WriteFile("D:\\m\\big.bin", "head");
  std::string host = root.Host("D:\\m\\big.bin");
  // Growing the file leaves a hole that reads as zeros, so it needs little disk space where the
  // file system supports holes.
  std::filesystem::resize_file(host, (uintmax_t{1} << 32) + 3);
  {
    // Opening for both reading and writing keeps the contents; writing alone would truncate the
    // file. The block closes the stream, so the bytes are flushed before the digest is taken.
    std::fstream f(host, std::ios::in | std::ios::out | std::ios::binary);
    // "xy" fills the last two bytes, at offsets 2^32 + 1 and 2^32 + 2. A size cut to 32 bits would
    // be 3 and miss them.
    f.seekp(static_cast<std::streamoff>((int64_t{1} << 32) + 1));
    f.write("xy", 2);
  }
  char out[33];
  ASSERT_TRUE(Md5FileHex("D:\\m\\big.bin", out, sizeof out));
  EXPECT_EQ(std::string(out), Md5sum(host));
}

}  // namespace
