#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IconFiles.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/HIconParser.h"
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

  lib().LoadFolder("D:\\Skin\\");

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
    const char* got = lib().GetIconFile(c.name);
    if (c.path) {
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_STREQ(got, c.path) << c.name;
    } else {
      EXPECT_EQ(got, nullptr) << c.name;
    }
  }
  EXPECT_NE(lib().GetIcon("Arrow"), nullptr);
  EXPECT_NE(lib().GetIcon("Close"), nullptr);
  EXPECT_EQ(lib().GetIcon("Far"), nullptr);

  // Without a parser, or without a folder, nothing is registered.
  lib().Clear();
  lib().LoadFolder("");
  lib().SetParser(nullptr);
  lib().LoadFolder("D:\\Skin\\");
  EXPECT_EQ(lib().GetIconFile("Arrow"), nullptr);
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
    lib().AddIconFile(c.name, path.c_str());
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
  lib().LoadFolder("D:\\Skin\\");
  HImage* first = lib().GetIcon("Arrow");
  ASSERT_NE(first, nullptr);
  for (const char* name : {"Arrow", "arrow", "ARROW.BMP", "Arrow.bmp"}) EXPECT_EQ(lib().GetIcon(name), first) << name;
  EXPECT_EQ(lib().CachedCount(), 1u);

  // Served from memory: neither removing the file nor pointing the name at
  // another file changes an icon already handed out.
  root.WriteFile("D:\\Skin\\Arrow.bmp", "");
  ASSERT_TRUE(WriteIconBmp("D:\\Skin\\Other.bmp", 1, 1, 8, {7}));
  lib().AddIconFile("Arrow", "D:\\Skin\\Other.bmp");
  EXPECT_EQ(lib().GetIcon("Arrow"), first);
  EXPECT_EQ(Pixels(first), (std::vector<uint32_t>{0x302010, 0x605040}));

  // Clearing forgets both the images and the registered files.
  lib().Clear();
  EXPECT_EQ(lib().CachedCount(), 0u);
  EXPECT_EQ(lib().GetIcon("Arrow"), nullptr);
  EXPECT_EQ(lib().GetIconFile("Arrow"), nullptr);
}

TEST_F(IconLibTest, EmptyNamesAndPathsAreIgnored) {
  WriteIcon("D:\\Skin\\A.bmp");
  lib().AddIconFile("", "D:\\Skin\\A.bmp");
  lib().AddIconFile(nullptr, "D:\\Skin\\A.bmp");
  lib().AddIconFile("A", "");
  lib().AddIconFile("A", nullptr);
  EXPECT_EQ(lib().GetIconFile("A"), nullptr);
  EXPECT_EQ(lib().GetIcon(""), nullptr);
  EXPECT_EQ(lib().GetIcon(nullptr), nullptr);

  // A registered icon needs a parser to load.
  lib().AddIconFile("A", "D:\\Skin\\A.bmp");
  lib().SetParser(nullptr);
  EXPECT_EQ(lib().GetIcon("A"), nullptr);
  lib().SetParser(new HBmpIconFileParser);
  EXPECT_NE(lib().GetIcon("A"), nullptr);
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
    lib().AddIconFile(c.name, path.c_str());
    EXPECT_EQ(lib().GetIcon(c.name), nullptr) << c.name;
  }
  lib().AddIconFile("missing", "D:\\Skin\\missing.bmp");
  lib().AddIconFile("text", "D:\\Skin\\notes.txt");
  root.WriteFile("D:\\Skin\\notes.txt", good);
  EXPECT_EQ(lib().GetIcon("missing"), nullptr);
  EXPECT_EQ(lib().GetIcon("text"), nullptr);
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

}  // namespace
