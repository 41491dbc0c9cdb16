#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IconFiles.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/pictures/HBmpIconFileParser.h"
#include "zivudid/framework/simulator/HBuiltInIcons.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

class IconLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    lib().Clear();
    lib().SetParser(new HBmpIconFileParser);
  }
  void TearDown() override {
    lib().Clear();
    lib().SetParser(nullptr);
  }
  static HIconLib& lib() { return HIconLib::Instance(); }
  // A small 24-bit icon.
  static void WriteIcon(const char* path) {
    ASSERT_TRUE(WriteIconBmp(path, 2, 1, 24, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60})) << path;
  }
  static std::vector<uint32_t> Pixels(const HImage* image) {
    if (!image || !image->GetPixels()) return {};
    const uint32_t* p = image->GetPixels();
    return {p, p + static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight())};
  }
  TempRoot root;
};

TEST_F(IconLibTest, FolderRegistersBmpFilesByNameWithTheirPaths) {
  WriteIcon("D:\\Skin\\Arrow.bmp");
  WriteIcon("D:\\Skin\\CLOSE.BMP");
  WriteIcon("D:\\Skin\\Mark.bmp.bak");
  WriteIcon("D:\\Other\\Far.bmp");
  root.WriteFile("D:\\Skin\\readme.txt", "text");
  root.WriteFile("D:\\Skin\\sub.bmp\\inner.bin", "x");  // a folder named like an icon

  lib().ScanFolder("D:\\Skin\\");

  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"Arrow", "D:\\Skin\\Arrow.bmp"}, {"arrow.bmp", "D:\\Skin\\Arrow.bmp"}, {"ARROW.BMP", "D:\\Skin\\Arrow.bmp"},
      {"close", "D:\\Skin\\CLOSE.BMP"}, {"Mark", nullptr},  {"Mark.bmp", nullptr},
      {"readme", nullptr},              {"sub", nullptr},   {"Far", nullptr},
  };
  for (const Case& c : cases) {
    const char* got = lib().GetAlias(c.name);
    if (c.path) {
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_STREQ(got, c.path) << c.name;
    } else {
      EXPECT_EQ(got, nullptr) << c.name;
    }
  }
  EXPECT_NE(lib().GetIcon("Arrow", true), nullptr);
  EXPECT_NE(lib().GetIcon("Close", true), nullptr);
  EXPECT_EQ(lib().GetIcon("Far", true), nullptr);

  // Without a parser, or without a folder, nothing is registered.
  lib().Clear();
  lib().ScanFolder("");
  lib().SetParser(nullptr);
  lib().ScanFolder("D:\\Skin\\");
  EXPECT_EQ(lib().GetAlias("Arrow"), nullptr);
}

TEST_F(IconLibTest, IconsCarryTheFilePixelsForEachBitCount) {
  struct Case {
    const char* name;
    int32_t width, height, bits;
    std::vector<uint8_t> rows;  // top row first
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      // Blue, green, red on disk; black turns into the darkest non-zero colour.
      {"c24", 2, 2, 24, {0x10, 0x20, 0x30, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0x03},
       {0x302010, 0x010101, 0xFFFFFF, 0x030201}},
      {"c32", 1, 2, 32, {1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD}, {0x030201, 0xCCBBAA}},
      // Palette indices are shown as grey levels.
      {"g8", 3, 1, 8, {0, 0x80, 0xFF}, {0x010101, 0x808080, 0xFFFFFF}},
      {"m1", 16, 1, 1, {0x80, 0x01}, {}},
  };
  for (const Case& c : cases) {
    const std::string path = std::string("D:\\Skin\\") + c.name + ".bmp";
    ASSERT_TRUE(WriteIconBmp(path.c_str(), c.width, c.height, c.bits, c.rows)) << c.name;
    lib().SetAlias(c.name, path.c_str());
    HImage* icon = lib().GetIcon(c.name);
    ASSERT_NE(icon, nullptr) << c.name;
    EXPECT_EQ(icon->GetWidth(), c.width) << c.name;
    EXPECT_EQ(icon->GetHeight(), c.height) << c.name;
    std::vector<uint32_t> expected = c.expected;
    if (c.bits == 1) {
      expected.assign(16, 0x010101u);
      expected[0] = expected[15] = 0xC8C8C8u;
    }
    EXPECT_EQ(Pixels(icon), expected) << c.name;
  }
}

TEST_F(IconLibTest, LoadedIconsAreKeptAndSharedAcrossSpellings) {
  WriteIcon("D:\\Skin\\Arrow.bmp");
  lib().ScanFolder("D:\\Skin\\");
  HImage* first = lib().GetIcon("Arrow");
  ASSERT_NE(first, nullptr);
  for (const char* name : {"Arrow", "arrow", "ARROW.BMP", "Arrow.bmp"}) EXPECT_EQ(lib().GetIcon(name), first) << name;
  EXPECT_EQ(lib().CachedCount(), 1u);

  // Served from memory: neither removing the file nor pointing the name at
  // another file changes an icon already handed out.
  root.WriteFile("D:\\Skin\\Arrow.bmp", "");
  ASSERT_TRUE(WriteIconBmp("D:\\Skin\\Other.bmp", 1, 1, 8, {7}));
  lib().SetAlias("Arrow", "D:\\Skin\\Other.bmp");
  EXPECT_EQ(lib().GetIcon("Arrow"), first);
  EXPECT_EQ(Pixels(first), (std::vector<uint32_t>{0x302010, 0x605040}));

  // Clearing forgets both the images and the registered files.
  lib().Clear();
  EXPECT_EQ(lib().CachedCount(), 0u);
  EXPECT_EQ(lib().GetIcon("Arrow", true), nullptr);
  EXPECT_EQ(lib().GetAlias("Arrow"), nullptr);
}

TEST_F(IconLibTest, EmptyNamesAndPathsAreIgnored) {
  WriteIcon("D:\\Skin\\A.bmp");
  lib().SetAlias("", "D:\\Skin\\A.bmp");
  lib().SetAlias(nullptr, "D:\\Skin\\A.bmp");
  lib().SetAlias("A", "");
  lib().SetAlias("A", nullptr);
  EXPECT_EQ(lib().GetAlias("A"), nullptr);
  EXPECT_EQ(lib().GetIcon(""), nullptr);
  EXPECT_EQ(lib().GetIcon(nullptr), nullptr);

  // A registered icon needs a parser to load.
  lib().SetAlias("A", "D:\\Skin\\A.bmp");
  lib().SetParser(nullptr);
  EXPECT_EQ(lib().GetIcon("A", true), nullptr);
  lib().SetParser(new HBmpIconFileParser);
  EXPECT_NE(lib().GetIcon("A", true), nullptr);
}

TEST_F(IconLibTest, BrokenFilesGiveNoIconAndAreTriedAgainOnceRepaired) {
  WriteIcon("D:\\Skin\\Good.bmp");
  const std::string good = root.ReadFile("D:\\Skin\\Good.bmp");
  ASSERT_EQ(good.size(), 1078u + 8u);  // 2 pixels of 3 bytes, padded to 8
  auto patched = [&](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"magic", patched(0, "XM")},
      {"headeronly", good.substr(0, 30)},
      {"truncated", good.substr(0, good.size() - 3)},
      {"compressed", patched(30, std::string("\x01\x00\x00\x00", 4))},
      {"bits16", patched(28, std::string("\x10\x00", 2))},
      {"bits4", patched(28, std::string("\x04\x00", 2))},
      {"zerowidth", patched(18, std::string("\x00\x00\x00\x00", 4))},
      {"hugewidth", patched(18, std::string("\xFF\xFF\xFF\x7F", 4))},
  };
  for (const Case& c : cases) {
    const std::string path = std::string("D:\\Skin\\") + c.name + ".bmp";
    root.WriteFile(path, c.bytes);
    lib().SetAlias(c.name, path.c_str());
    EXPECT_EQ(lib().GetIcon(c.name, true), nullptr) << c.name;
  }
  lib().SetAlias("missing", "D:\\Skin\\missing.bmp");
  lib().SetAlias("text", "D:\\Skin\\notes.txt");
  root.WriteFile("D:\\Skin\\notes.txt", good);
  EXPECT_EQ(lib().GetIcon("missing", true), nullptr);
  EXPECT_EQ(lib().GetIcon("text", true), nullptr);
  EXPECT_EQ(lib().CachedCount(), 0u);

  // A refusal is not remembered: once the file is sound the icon loads.
  root.WriteFile("D:\\Skin\\magic.bmp", good);
  HImage* icon = lib().GetIcon("magic");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(Pixels(icon), (std::vector<uint32_t>{0x302010, 0x605040}));
}

TEST(IconImage, RowsMustFitTheirBytes) {
  const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
  std::unique_ptr<HImage> ok(NewIconImage(2, 1, 24, px, sizeof px));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetPixels()[1], 0x060504u);
  EXPECT_EQ(NewIconImage(2, 1, 24, px, 5), nullptr);
  EXPECT_EQ(NewIconImage(2, 1, 4, px, sizeof px), nullptr);
  EXPECT_EQ(NewIconImage(0, 1, 24, px, sizeof px), nullptr);
  EXPECT_EQ(NewIconImage(1, 1, 24, nullptr, 3), nullptr);
}

TEST_F(IconLibTest, NamesMatchWithoutCaseAndTheBmpSuffixCutsThem) {
  RegisterBuiltinIcons();
  HImage* play = lib().GetIcon("IconPlay", true);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetWidth(), 27);
  EXPECT_EQ(play->GetHeight(), 15);
  for (const char* name : {"iconplay", "ICONPLAY.bmp", "IconPlay.BMP", "IconPlay.bmp.bmp"})
    EXPECT_EQ(lib().GetIcon(name, true), play) << name;

  // Only ".bmp" and ".BMP" end a name; "Foo.Bmp" is a name of its own.
  WriteIcon("D:\\Skin\\Foo.bmp");
  ASSERT_TRUE(WriteIconBmp("D:\\Skin\\FooMixed.bmp", 1, 1, 8, {9}));
  lib().SetAlias("Foo", "D:\\Skin\\Foo.bmp");
  HImage* foo = lib().GetIcon("Foo.bmp.bmp", true);
  ASSERT_NE(foo, nullptr);
  EXPECT_EQ(foo->GetWidth(), 2);
  EXPECT_EQ(lib().GetIcon("Foo.Bmp", true), nullptr);
  lib().SetAlias("foo.BMP", "D:\\Skin\\FooMixed.bmp");  // registered under FOO.BMP
  HImage* mixed = lib().GetIcon("Foo.Bmp", true);
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(mixed->GetWidth(), 1);
  EXPECT_EQ(lib().GetIcon("FOO", true), foo);

  // Names longer than the library keeps are neither entered nor looked up.
  const std::string longName(HIconLib::kMaxName + 1, 'A');
  lib().SetAlias(longName.c_str(), "D:\\Skin\\Foo.bmp");
  EXPECT_EQ(lib().GetAlias(longName.c_str()), nullptr);
  EXPECT_EQ(lib().GetIcon(longName.c_str(), true), nullptr);
  const std::string longest(HIconLib::kMaxName, 'B');
  lib().SetAlias(longest.c_str(), "D:\\Skin\\Foo.bmp");
  EXPECT_NE(lib().GetIcon(longest.c_str(), true), nullptr);
}

TEST_F(IconLibTest, UnknownNamesGiveTheUncachedFallbackOrNone) {
  const size_t before = lib().CachedCount();
  HImage* fallback = lib().GetIcon("NoSuchPicture");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback, lib().GetFallback());
  EXPECT_EQ(fallback->GetWidth(), 13);
  EXPECT_EQ(fallback->GetHeight(), 15);
  EXPECT_EQ(lib().GetIcon("NoSuchPicture", true), nullptr);
  EXPECT_EQ(lib().CachedCount(), before);
  // A later file for the name is found: the fallback was not remembered.
  WriteIcon("D:\\Skin\\NoSuchPicture.bmp");
  lib().ScanFolder("D:\\Skin\\");
  HImage* found = lib().GetIcon("NoSuchPicture");
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found, fallback);
  EXPECT_EQ(lib().GetIcon(""), nullptr);  // no name: none even with a fallback
}

TEST_F(IconLibTest, ClearKeepsTheLibrarysOwnPictureButForgetsScannedFiles) {
  WriteIcon("D:\\Skin\\Arrow.bmp");
  lib().ScanFolder("D:\\Skin\\");
  HImage* volume = lib().GetIcon("IconVolumePro", true);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->GetWidth(), 11);
  EXPECT_EQ(volume->GetHeight(), 16);
  ASSERT_NE(lib().GetIcon("Arrow", true), nullptr);
  lib().Clear();
  EXPECT_NE(lib().GetIcon("IconVolumePro", true), nullptr);
  EXPECT_EQ(lib().GetIcon("Arrow", true), nullptr);
  lib().ScanFolder("D:\\Skin\\");
  EXPECT_NE(lib().GetIcon("Arrow", true), nullptr);
  // Compiled-in pictures win over a file of the same name.
  ASSERT_TRUE(WriteIconBmp("D:\\Skin\\IconStop.bmp", 1, 1, 8, {9}));
  lib().ScanFolder("D:\\Skin\\");
  RegisterBuiltinIcons();
  ASSERT_NE(lib().GetIcon("IconStop", true), nullptr);
  EXPECT_EQ(lib().GetIcon("IconStop", true)->GetWidth(), 29);
}

// Counts the images destroyed.
struct CountedImage : HImage {
  explicit CountedImage(int* deaths) : HImage(1, 1, &kPixel), m_deaths(deaths) {}
  ~CountedImage() override { ++*m_deaths; }
  static constexpr uint32_t kPixel = 0x445566;
  int* m_deaths;
};

TEST_F(IconLibTest, PutReplacesAndDestroysTheEarlierImage) {
  int deaths = 0;
  auto* first = new CountedImage(&deaths);
  lib().Put("Mine", first);
  EXPECT_EQ(lib().GetIcon("MINE", true), first);
  lib().Put("Mine", first);  // the same image again: kept
  EXPECT_EQ(deaths, 0);
  auto* second = new CountedImage(&deaths);
  lib().Put("mine", second);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(lib().GetIcon("Mine", true), second);
  lib().Put("", new CountedImage(&deaths));  // refused, and not leaked
  EXPECT_EQ(deaths, 2);
  lib().Put("Other", nullptr);
  lib().Clear();
  EXPECT_EQ(deaths, 3);
}

TEST(BuiltInPicture, RecordsOfEachFormatAndBrokenRecords) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> expected;  // empty: refused
  };
  const Case cases[] = {
      {"8-bit", {0, 2, 1, 0x00, 0x80}, {0x010101, 0x808080}},
      {"32-bit", {1, 1, 1, 0x10, 0x20, 0x30, 0x00}, {0x302010}},
      {"16-bit", {2, 1, 1, 0x00, 0xF8}, {0xF80000}},
      {"format 3", {3, 1, 1, 1, 2, 3, 4}, {}},
      {"short", {1, 2, 2, 1, 2, 3, 4}, {}},
      {"zero width", {1, 0, 5}, {}},
      {"header only", {1, 1}, {}},
  };
  for (const Case& c : cases) {
    HBuiltInPicture record{c.bytes.data(), c.bytes.size()};
    std::unique_ptr<HImage> image(NewBuiltInImage(record));
    if (c.expected.empty()) {
      EXPECT_EQ(image, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(image, nullptr) << c.name;
    std::vector<uint32_t> got(image->GetPixels(), image->GetPixels() + c.expected.size());
    EXPECT_EQ(got, c.expected) << c.name;
  }
  for (const char* name : kSkinBuiltInNames) EXPECT_NE(FindBuiltInPicture(name), nullptr) << name;
  EXPECT_EQ(FindBuiltInPicture("NoSuchPicture"), nullptr);
}

TEST_F(IconLibTest, TheSkinBuiltInsHaveTheirKeysSizesInThirtyTwoBits) {
  const struct {
    const char* name;
    int32_t width, height;
  } sizes[kSkinBuiltInCount] = {
      {"IconPseudocolorNew", 27, 15}, {"IconSendNew", 27, 15},         {"IconVReverseNew", 26, 15},
      {"IconFontSizeNew", 27, 15},    {"IconCloPictureNew", 27, 15},   {"IconHReverseNew", 26, 15},
      {"IconArrowSizeNew", 27, 15},   {"IconResultSwitchNew", 27, 15}, {"IconRewind", 29, 23},
      {"IconPlay", 27, 15},           {"IconFF", 29, 23},              {"IconStop", 29, 23},
      {"IconPause", 29, 23},          {"IconPwReverse", 27, 15},       {"RectGenerator_Pic", 140, 68}};
  RegisterBuiltinIcons();
  for (int32_t i = 0; i < kSkinBuiltInCount; ++i) {
    const auto& s = sizes[i];
    EXPECT_STREQ(kSkinBuiltInNames[i], s.name);  // registered in this order
    const HBuiltInPicture* record = FindBuiltInPicture(s.name);
    ASSERT_NE(record, nullptr) << s.name;
    EXPECT_EQ(record->bytes[0], 1) << s.name;
    EXPECT_EQ(record->size, kBuiltInPictureHeader + 4u * static_cast<size_t>(s.width * s.height)) << s.name;
    HImage* icon = lib().GetIcon(s.name, true);
    ASSERT_NE(icon, nullptr) << s.name;
    EXPECT_EQ(icon->GetWidth(), s.width) << s.name;
    EXPECT_EQ(icon->GetHeight(), s.height) << s.name;
  }
}

}  // namespace
