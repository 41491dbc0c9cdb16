/*
 * Compares the byte blocks that text and picture payloads expose with their expected contents,
 * then checks that the clipboard hands a payload back only to an object of the kind that was
 * copied.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zivudid/framework/commontool/HClipboard.h"
#include "zivudid/framework/simulator/HStorableDIB.h"

namespace {
std::vector<uint8_t> Bytes(const HStorable& s) { return {s.GetData(), s.GetData() + s.GetSize()}; }
}  // namespace

TEST(Storable, TextAndPictureBlocksHoldTheirExactBytes) {
  HStorableText abc("abc");
  EXPECT_STREQ(abc.Tag(), "TXT");
  EXPECT_EQ(Bytes(abc), (std::vector<uint8_t>{0x61, 0x62, 0x63, 0x00}));
  // An empty text still holds its terminating zero, while a default-built one holds no bytes.
  EXPECT_EQ(HStorableText("").GetSize(), 1u);
  EXPECT_EQ(HStorableText().GetSize(), 0u);

  uint8_t bits[16];
  for (int i = 0; i < 16; ++i) bits[i] = static_cast<uint8_t>(0xA0 + i);
  HDIB dib(2, 2, 32, bits);
  HStorableDIB pic(&dib);
  EXPECT_STREQ(pic.Tag(), "DIB");
  // Three 32-bit values, lowest byte first, take 12 bytes and the pixels 2 x 2 x 4 = 16.
  ASSERT_EQ(pic.GetSize(), 28u);
  const std::vector<uint8_t> head{2, 0, 0, 0, 2, 0, 0, 0, 32, 0, 0, 0};
  const std::vector<uint8_t> b = Bytes(pic);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 12), head);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 12, b.end()), std::vector<uint8_t>(bits, bits + 16));
  // 3 x 1 pixels of 1 bit: the part byte is dropped.
  HDIB odd(1, 3, 1, bits);
  // Three bits make no whole byte, so only the 12 header bytes remain.
  EXPECT_EQ(HStorableDIB(&odd).GetSize(), 12u);
  EXPECT_EQ(HStorableDIB().GetSize(), 0u);
  HDIB negative(-2, 2, 32, bits);
  EXPECT_EQ(HStorableDIB(&negative).GetSize(), 0u);
}

TEST(Storable, TheClipboardGivesAPayloadBackOnlyToItsOwnKind) {
  HClipboard& clip = HClipboard::GetInstance();
  // A payload without bytes is refused.
  EXPECT_FALSE(clip.Copy(HStorableText()));
  ASSERT_TRUE(clip.Copy(HStorableText("hi")));
  HStorableDIB asPicture;
  EXPECT_FALSE(clip.Paste(asPicture));
  HStorableText asText;
  ASSERT_TRUE(clip.Paste(asText));
  EXPECT_STREQ(reinterpret_cast<const char*>(asText.GetData()), "hi");
  // The clipboard is shared, so it is emptied for later tests.
  clip.Clear();
}
