#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HMemStream.h"

namespace {

std::vector<uint8_t> Written(const std::string& text, int32_t limit, int32_t* n = nullptr) {
  std::vector<uint8_t> bytes;
  HMemWriter out(bytes);
  const int32_t written = WriteString(out, text, limit);
  if (n) *n = written;
  return bytes;
}

std::vector<uint8_t> Stored(int32_t count, const std::string& bytes) {
  std::vector<uint8_t> b = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                            static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
  b.insert(b.end(), bytes.begin(), bytes.end());
  return b;
}

// The count goes first, little-endian, then the text with its NUL while it
// fits; a text that does not is cut to the limit and loses its NUL. The
// size asked beforehand is what is written.
TEST(LengthPrefixedString, WritesItsCountThenTheTextWithItsNulWhileItFits) {
  const struct {
    std::string text;
    int32_t limit;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"ab", 32, {3, 0, 0, 0, 'a', 'b', 0}},
      {"", 32, {1, 0, 0, 0, 0}},
      {"abcd", 4, {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
      {"abcdef", 4, {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
      {"abc", 4, {4, 0, 0, 0, 'a', 'b', 'c', 0}},
      {"abc", 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    int32_t n = -1;
    EXPECT_EQ(Written(c.text, c.limit, &n), c.bytes) << c.text << " in " << c.limit;
    EXPECT_EQ(n, static_cast<int32_t>(c.bytes.size()) - 4);
    EXPECT_EQ(StringSize(c.text, c.limit), static_cast<int32_t>(c.bytes.size()));
  }
}

// Reading takes at most the limit's bytes and ends the text at the last of
// them; what follows is read where the writer put it.
TEST(LengthPrefixedString, ReadsBackWhatWasWrittenAndWhatFollows) {
  for (const std::string& text : {std::string("BRKT-8CH"), std::string(), std::string(40, 'N')}) {
    std::vector<uint8_t> bytes = Written(text, 32);
    HMemWriter(bytes).PutI32(-7);
    HMemReader in(bytes);
    std::string back = "old";
    const int32_t count = ReadString(back, in, 32);
    EXPECT_EQ(count, static_cast<int32_t>(std::min<size_t>(32, text.size() + 1)));
    EXPECT_EQ(back, text.substr(0, 31)) << "a cut text keeps 31 bytes and its NUL";
    EXPECT_EQ(in.I32(), -7);
    EXPECT_TRUE(in.ok());
  }
}

// Counts the writer never writes: 0 or below give an empty text and read
// nothing; above the limit only the limit's bytes are taken; bytes missing
// fail the stream.
TEST(LengthPrefixedString, OddCountsGiveShortTextsAndMissingBytesFailTheStream) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t limit;
    std::string text;
    bool ok;
    int32_t left;  // bytes still to read after
  } cases[] = {
      {"count 0", Stored(0, "xy"), 8, "", true, 2},
      {"count -5", Stored(-5, "xy"), 8, "", true, 2},
      {"count beyond the limit", Stored(9, "abcdefghi"), 4, "abc", true, 5},
      {"no NUL", Stored(3, "abc"), 8, "ab", true, 0},
      {"fewer bytes than counted", Stored(5, "ab"), 8, "", false, 0},
      {"no count", {1, 0}, 8, "", false, 0},
  };
  for (const auto& c : cases) {
    HMemReader in(c.bytes);
    std::string text = "old";
    ReadString(text, in, c.limit);
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(in.ok(), c.ok) << c.what;
    if (!c.ok) continue;
    std::vector<uint8_t> rest(static_cast<size_t>(c.left));
    EXPECT_TRUE(in.Take(rest.data(), rest.size())) << c.what;
    EXPECT_FALSE(in.Take(rest.data(), 1)) << c.what << ": bytes left over";
  }
}

}  // namespace
