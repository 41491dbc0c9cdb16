// The register space kept in files: what another program reading the window
// files and the listing sees, where the files go, and what happens when the
// folder holds something in their place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/SysCtrl/SimHrdIO.h"

namespace {

class SimHrdIOTest : public ::testing::Test {
 protected:
  // The configuration is one object for the whole process, so it is reset on both sides of a test;
  // a folder configured by one test would otherwise send the next one's files elsewhere.
  void SetUp() override { HEnvironmentConfig::Instance().Reset(); }
  void TearDown() override { HEnvironmentConfig::Instance().Reset(); }
  // Writes the given lines below the section heading and loads the file at once. A SimHrdIO has to
  // be created after this call to use the configured folder.
  void Configure(const std::string& lines) {
    m_root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  std::string File(const std::string& folder, int32_t window) const {
    return m_root.ReadFile(folder + SimHrdIO::WindowFileName(window));
  }
  TempRoot m_root;
};

constexpr const char* kFolder = "D:\\T7\\HrdData\\";

TEST_F(SimHrdIOTest, RegisterWordsLieInTheWindowFilesAsTheRegisterImageLaysThemOut) {
  SimHrdIO io;
  const std::string names[6] = {"0x0000_0000-0x001F_FFFF.hrd", "0x0020_0000-0x003F_FFFF.hrd",
                                "0x0240_0000-0x025F_FFFF.hrd", "0x0300_0000-0x031F_FFFF.hrd",
                                "0x0400_0000-0x041F_FFFF.hrd", "0x0500_0000-0x051F_FFFF.hrd"};
  for (int32_t w = 0; w < 6; ++w) {
    EXPECT_TRUE(io.IsWindowOpen(w)) << w;
    const std::string bytes = m_root.ReadFile(kFolder + names[w]);
    EXPECT_EQ(bytes.size(), 2097152u) << names[w];
    // A new window file has its full size of 0x200000 bytes from the start, all zero, so a word
    // that was never written reads as 0.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 2097152) << names[w];
  }
  EXPECT_EQ(m_root.ReadFile(std::string(kFolder) + "ParaInfo.txt"), "");

  ASSERT_TRUE(io.WriteWord(0x05000010, 0x44332211));
  std::string w5 = File(kFolder, 5);
  // The address lies 0x10 into window 5, so the word fills bytes 16 to 19, lowest byte first. The
  // four bytes on each side are compared too, to show that the neighbours stay zero. The explicit
  // length is needed because the text contains zero bytes.
  EXPECT_EQ(w5.substr(12, 12), std::string("\0\0\0\0\x11\x22\x33\x44\0\0\0\0", 12));
  ASSERT_TRUE(io.WriteWordMasked(0x05000010, 0xAABBCCDD, 0x0000FF00));
  w5 = File(kFolder, 5);
  // Only the masked byte changes: 0x44332211 keeps all but its second byte, which becomes CC from
  // the new value, giving 0x4433CC11.
  EXPECT_EQ(w5.substr(16, 4), "\x11\xCC\x33\x44");
  EXPECT_EQ(w5.size(), 2097152u);

  // The last word of window 1, words across windows 3 and 4, and in no window.
  const uint32_t pair[2] = {0xCAFEF00D, 0x0BADBEEF};
  ASSERT_TRUE(io.WriteWords(0x00200000 + 0x1FFFFC, pair, 1));
  ASSERT_TRUE(io.WriteWords(0x04000040, pair, 2));
  const uint32_t ones[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  ASSERT_TRUE(io.WriteWordsMasked(0x04000040, ones, 2, 0xF0000000));
  // 0x00400000 is the first address after window 1, and the next window starts only at 0x02400000.
  EXPECT_FALSE(io.WriteWord(0x00400000, 1));
  EXPECT_FALSE(io.WriteWord(0x001FFFFE, 1));  // would run past window 0's end
  uint32_t word = 0x5A5A5A5A;
  EXPECT_FALSE(io.ReadWord(0x00400000, &word));
  // A refused read leaves the caller's word as it was, so the return value is the only sign of
  // failure.
  EXPECT_EQ(word, 0x5A5A5A5Au);
  uint32_t back[2] = {};
  ASSERT_TRUE(io.ReadWords(0x04000040, back, 2));
  // The mask covers the top four bits, so ones merged there turn 0xCAFEF00D into 0xFAFEF00D and
  // 0x0BADBEEF into 0xFBADBEEF.
  EXPECT_EQ(back[0], 0xFAFEF00Du);
  EXPECT_EQ(back[1], 0xFBADBEEFu);

  // The register image given the same words exports the same window bytes.
  HMemSimIO& image = HMemSimIO::GetInstance();
  image.ClearRegisterImage();
  // The image gets the merged results as plain words, so what is compared is the final content and
  // not the steps that led to it.
  image.WriteWord(0x05000010, 0x4433CC11);
  image.WriteWord(0x00200000 + 0x1FFFFC, 0xCAFEF00D);
  image.WriteWord(0x04000040, 0xFAFEF00D);
  image.WriteWord(0x04000044, 0xFBADBEEF);
  const std::vector<uint8_t> stream = image.PackImage();
  image.ClearRegisterImage();
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(stream[at] | stream[at + 1] << 8 | stream[at + 2] << 16 | stream[at + 3] << 24);
  };
  const uint32_t count = le32(8);
  // The table starts at byte 12 with 12 bytes for each entry: id, offset and size. The offsets
  // count from the end of the table, so its length is needed before any block can be found.
  const size_t data = 12 + 12 * static_cast<size_t>(count);
  for (int32_t w : {1, 4, 5}) {
    size_t item = 12;
    while (item < data && le32(item) != static_cast<uint32_t>(32 + w)) item += 12;
    ASSERT_LT(item, data) << w;
    ASSERT_EQ(le32(item + 8), 2097152u);
    const size_t at = data + le32(item + 4);
    // Compared as a plain truth value, so a mismatch does not print two strings of 2 MB each.
    EXPECT_TRUE(File(kFolder, w) == std::string(stream.begin() + at, stream.begin() + at + 2097152)) << w;
  }
}

TEST_F(SimHrdIOTest, TheListingFileHoldsTheRegisterImageLinesAndStartsAgainEmpty) {
  SimHrdIO io;
  ASSERT_TRUE(io.AppendParaSection("Scan"));
  ASSERT_TRUE(io.AppendParaLine("BLineCount", 256, "B lines"));
  const std::string expected = HMemSimIO::SectionLine("Scan") + HMemSimIO::ValueLine("BLineCount", 256, "B lines");
  EXPECT_EQ(expected, ";Scan\r\nBLineCount                     256.000000 ;B lines\n");
  EXPECT_EQ(m_root.ReadFile(std::string(kFolder) + "ParaInfo.txt"), expected);
  ASSERT_TRUE(io.RestartListing());
  // 4000000000 is above the largest signed 32-bit value, so the listing must treat it as unsigned
  // to show it as positive. The earlier lines are gone after the restart.
  ASSERT_TRUE(io.AppendParaLine("Depth", 4000000000u, "deep"));
  EXPECT_EQ(m_root.ReadFile(std::string(kFolder) + "ParaInfo.txt"),
            "Depth                          4000000000.000000 ;deep\n");
}

TEST_F(SimHrdIOTest, TheConfiguredFolderIsMadeLevelByLevel) {
  struct Case {
    const char* config;
    const char* folder;
  } cases[] = {
      {"", kFolder},
      {"SIM_HRD_IO_PATH=\n", kFolder},
      {"SIM_HRD_IO_PATH=C:\\Service\\Regs\\Now\\\n", "C:\\Service\\Regs\\Now\\"},
  };
  for (const Case& c : cases) {
    // Without this reset, the settings of the row before could still be in force.
    HEnvironmentConfig::Instance().Reset();
    Configure(c.config);
    SimHrdIO io;
    EXPECT_EQ(io.Folder(), c.folder) << c.config;
    ASSERT_TRUE(io.WriteWord(0x8, 0x01020304)) << c.config;
    EXPECT_EQ(File(c.folder, 0).substr(8, 4), "\x04\x03\x02\x01") << c.config;
    EXPECT_TRUE(io.AppendParaSection("x")) << c.config;
  }
}

// Something already in a file's place is never emptied or written through;
// the windows it stops stay without a file and every access to them says so.
TEST_F(SimHrdIOTest, WhatStandsInAFilesPlaceIsKeptAndItsWindowsRefuseAccess) {
  const std::string keep = "kept bytes";
  const std::string outside = m_root.Path() + "/outside.bin";
  struct Case {
    const char* what;
    int32_t firstClosed;  // windows from here on have no file
    bool listing;
  } cases[] = {
      {"folder in window 2's place", 2, true},
      {"link in window 0's place", 0, true},
      {"file in the folder's place", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    const std::string folder = root.Host(kFolder);
    if (c.firstClosed == 2) {
      // Writing a file below the window file's name makes that name a folder, which cannot be
      // opened as a window file.
      root.WriteFile(kFolder + SimHrdIO::WindowFileName(2) + "\\inside", keep);
    } else if (c.listing) {
      // The extra file only serves to create the folder, which must exist before the link can be
      // placed in it.
      root.WriteFile(std::string(kFolder) + "x", "");
      std::FILE* f = std::fopen(outside.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(keep.c_str(), f);
      std::fclose(f);
      ASSERT_EQ(::symlink(outside.c_str(), (folder + SimHrdIO::WindowFileName(0)).c_str()), 0);
    } else {
      // With a file where the folder should be, neither the windows nor the listing have anywhere
      // to go, so this is the one row where the listing is closed too.
      root.WriteFile("D:\\T7\\HrdData", keep);
    }
    SimHrdIO io;
    // Opening stops at the first window that fails: with window 2 blocked, 0 and 1 are open and 2
    // to 5 are all closed, although nothing stands in the place of 3, 4 and 5.
    for (int32_t w = 0; w < 6; ++w) EXPECT_EQ(io.IsWindowOpen(w), w < c.firstClosed) << w;
    EXPECT_EQ(io.IsListingOpen(), c.listing);
    EXPECT_EQ(io.AppendParaSection("x"), c.listing);
    const uint32_t closed = HMemSimIO::kWindowBase[c.firstClosed] + 0x20;
    EXPECT_FALSE(io.WriteWord(closed, 7));
    uint32_t word = 99;
    EXPECT_FALSE(io.ReadWord(closed, &word));
    EXPECT_EQ(word, 99u);
    if (c.firstClosed == 2) {
      EXPECT_EQ(root.ReadFile(kFolder + SimHrdIO::WindowFileName(2) + "\\inside"), keep);
      // The windows before the blocked one keep working; this address is in window 1.
      EXPECT_TRUE(io.WriteWord(0x00200020, 7));
    } else if (c.listing) {
      std::FILE* f = std::fopen(outside.c_str(), "rb");
      ASSERT_NE(f, nullptr);
      char got[32] = {};
      // The buffer is larger than the kept text, so bytes added to the file behind the link would
      // show up in the count.
      EXPECT_EQ(std::fread(got, 1, sizeof got, f), keep.size());
      std::fclose(f);
      EXPECT_EQ(std::string(got), keep);
    } else {
      EXPECT_EQ(root.ReadFile("D:\\T7\\HrdData"), keep);
    }
  }
}

// A window file cut short from outside: words past its end are not there to
// read, and a masked write does not merge into a word it could not read.
TEST_F(SimHrdIOTest, AWindowFileCutShortAnswersOnlyTheWordsItStillHolds) {
  SimHrdIO io;
  ASSERT_TRUE(io.WriteWord(0x03000004, 0x12345678));
  // 8 bytes leave the words at offsets 0 and 4 whole, so the word written above can still be read
  // and offset 8 is the first one missing.
  ASSERT_EQ(::truncate(m_root.Host(kFolder + SimHrdIO::WindowFileName(3)).c_str(), 8), 0);
  uint32_t word = 0;
  ASSERT_TRUE(io.ReadWord(0x03000004, &word));
  EXPECT_EQ(word, 0x12345678u);
  word = 77;
  EXPECT_FALSE(io.ReadWord(0x03000008, &word));
  EXPECT_EQ(word, 77u);
  EXPECT_FALSE(io.WriteWordMasked(0x03000100, 0xFF, 0xFF));
  // The refused masked write at offset 0x100 did not lengthen the file either, which a write at
  // that place would have done.
  EXPECT_EQ(File(kFolder, 3).size(), 8u);
}

}  // namespace
