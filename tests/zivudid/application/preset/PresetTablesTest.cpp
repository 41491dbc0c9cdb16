// The preset files' header hook, the preset package, and the fixed tables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/TempRoot.h"
#include "zivudid/application/preset/HDicomResultText.h"
#include "zivudid/application/preset/HKeyFunctionCodes.h"
#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/component/presetframework/HIOBuffer.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// Checks the pieces the preset stores rest on against literal values: the header check, the
// package, the fixed code and text tables, and the panel key list. Only the package test works on
// files. It packs two files on a temporary drive root, then unpacks the same bytes whole, with one
// byte changed and with a list of allowed paths, so its later steps depend on the package written
// first. The table tests pin row counts, codes and texts, so a changed row shows up here.
TEST(PresetHeader, OnlyExactlyOurHeaderIsAcceptedAndItsOffsetIsFollowed) {
  HPresetFramworkInterfaceImp hook;
  uint8_t file[80] = {};
  BuildPsdHeader(file, "1L");
  // The first four bytes hold the data offset, low byte last, so 64 in byte 3 sends the next read
  // to byte 64, where 0xAB waits.
  file[3] = 64;
  file[64] = 0xAB;
  HMemBuffer good(IOB_READ, file, sizeof file);
  ASSERT_TRUE(hook.CheckHeader(good));
  uint8_t b = 0;
  ASSERT_EQ(good.Read(&b, 1), 1);
  EXPECT_EQ(b, 0xAB);
  // The version text starts at byte 28 and must match to its end: one trailing blank is enough for
  // both checks to refuse it.
  std::memcpy(file + 28, "1L ", 3);
  HMemBuffer blank(IOB_READ, file, sizeof file);
  EXPECT_FALSE(hook.CheckHeader(blank));
  EXPECT_FALSE(CheckPresetDataHeader(file, "1L"));
  uint8_t source[36], target[24];
  // The two fill values show which target bytes get written. An entry has 18 source bytes and 12
  // target bytes here: byte 9 turns to 1, byte 10 keeps its 9, and byte 21 is 12 + 9, the same
  // place in the second entry.
  std::memset(source, 1, sizeof source);
  std::memset(target, 9, sizeof target);
  hook.ConvertEntries(source, target, 2);
  EXPECT_EQ(target[9], 1);
  EXPECT_EQ(target[10], 9);
  EXPECT_EQ(target[21], 1);
  int32_t length = 0;
  uint8_t* copy = hook.CopyShortRecord(source, length);
  EXPECT_EQ(length, 36);
  // The copy is a new array that the caller has to free.
  delete[] copy;
}

TEST(PresetPackage, PacksRelativePathsAndUnpacksOnlyWholeCheckedPackages) {
  TempRoot root;
  root.WriteFile("D:\\P\\a.PSD", "12345");
  root.WriteFile("D:\\P\\sub\\b.PSD", std::string(4097, 'b'));
  HFile out;
  ASSERT_TRUE(out.Open("D:\\pack.bin", HFile::MODE_CREATE_TRUNCATE));
  int32_t calls = 0;
  auto count = [](int32_t, int32_t, intptr_t user) { ++*reinterpret_cast<int32_t*>(user); };
  ASSERT_TRUE(PackFilesToDataSet({"D:\\P\\a.PSD", "D:\\P\\sub\\b.PSD"}, out, "D:\\P\\", count,
                                 reinterpret_cast<intptr_t>(&calls)));
  // Both calls fail on the file that already holds the good package, and that package must still
  // unpack below.
  EXPECT_FALSE(PackFilesToDataSet({}, out, "D:\\P\\", nullptr, 0));
  EXPECT_FALSE(PackFilesToDataSet({"D:\\P\\missing.PSD"}, out, "D:\\P\\", nullptr, 0));
  out.Close();
  EXPECT_EQ(calls, 3);  // 5 bytes; then 4096 and 1
  const std::string bytes = root.ReadFile("D:\\pack.bin");
  // Checksum, the package group, the first entry with "\a.PSD" and its NUL.
  EXPECT_EQ(bytes.substr(4, 16), std::string("\0\0\0\0\xFF\xFF\xFF\xFF\0\0\x10\0\xFF\xFF\xFF\xFF", 16));
  // The length 7 counts the six characters of the path and its NUL, high byte first. The explicit
  // string sizes are needed because the expected bytes contain NULs.
  EXPECT_EQ(bytes.substr(20, 15), std::string("\0\0\0\x01\0\0\0\x07\\a.PSD\0", 15));

  HFile in;
  ASSERT_TRUE(in.Open("D:\\pack.bin", HFile::MODE_READ));
  HUnpackOptions options;
  ASSERT_TRUE(UnpackPackage("D:\\Q\\", in, options));
  in.Close();
  EXPECT_EQ(root.ReadFile("D:\\Q\\sub\\b.PSD"), std::string(4097, 'b'));
  // Into an empty folder, into one that holds other files and under a name
  // that starts the files' names (no closing backslash): the package's files
  // join what is there, and no staging folder is left.
  std::filesystem::create_directories(root.Host("D:\\E"));
  root.WriteFile("D:\\F\\keep.txt", "kept");
  root.WriteFile("D:\\F\\a.PSD", "old");
  // The target is simply put in front of the names: "D:\G\pre" gives "D:\G\prea.PSD" and
  // "D:\G\presub\b.PSD".
  for (const char* target : {"D:\\E\\", "D:\\F\\", "D:\\G\\pre"}) {
    ASSERT_TRUE(in.Open("D:\\pack.bin", HFile::MODE_READ));
    ASSERT_TRUE(UnpackPackage(target, in, options)) << target;
    in.Close();
    EXPECT_EQ(root.ReadFile(std::string(target) + "a.PSD"), "12345") << target;
    EXPECT_EQ(root.ReadFile(std::string(target) + "sub\\b.PSD"), std::string(4097, 'b')) << target;
  }
  EXPECT_EQ(root.ReadFile("D:\\F\\keep.txt"), "kept");
  for (const char* folder : {"D:\\Q.staging", "D:\\E.staging", "D:\\F.staging", "D:\\G\\pre.staging", "D:\\G\\pre"})
    EXPECT_FALSE(HFsObj().IsDirectory(folder)) << folder;
  // One changed byte: refused before anything is written.
  std::string bad = bytes;
  // The changed byte is near the end, yet a.PSD, the first entry, must not appear either.
  bad[bad.size() - 20] ^= 1;
  root.WriteFile("D:\\bad.bin", bad);
  ASSERT_TRUE(in.Open("D:\\bad.bin", HFile::MODE_READ));
  EXPECT_FALSE(UnpackPackage("D:\\R\\", in, options));
  in.Close();
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\R\\a.PSD"));
  // A file that is not allowed refuses the whole package.
  const std::vector<std::string> onlyA{"\\a.PSD"};
  // The list is passed by pointer and has to outlive the call. It lacks "\sub\b.PSD", so even the
  // allowed a.PSD stays unwritten.
  options.allowed = &onlyA;
  ASSERT_TRUE(in.Open("D:\\pack.bin", HFile::MODE_READ));
  EXPECT_FALSE(UnpackPackage("D:\\S\\", in, options));
  in.Close();
  EXPECT_FALSE(HFsObj().IsFileExist("D:\\S\\a.PSD"));
  for (const char* p : {"\\..\\x", "\\a\\..\\b", "\\C:\\x", "\\a/b", "a", "\\a\\\\b", "\\a\\"})
    EXPECT_FALSE(IsPlainPackagePath(p)) << p;
  EXPECT_TRUE(IsPlainPackagePath("\\EMX00Preset3_2.PSD"));
}

TEST(KeyFunctionCodes, LookupsTakeTheFirstRowInEitherDirection) {
  EXPECT_EQ(KeyFunctionCodeCount, 381);
  EXPECT_EQ(FindKeyFunctionId(94), 53267);
  EXPECT_EQ(FindKeyPresetCode(53267), 94);
  EXPECT_EQ(FindKeyFunctionId(272), 53572);
  EXPECT_EQ(FindKeyFunctionId(151), 0);
  EXPECT_EQ(FindKeyPresetCode(1), 0);
  // Ids can be negative, so they have to be compared as signed values.
  EXPECT_EQ(FindKeyPresetCode(-111), 370);
  // The anatomical M switch of the touch pad keeps its place in the layouts.
  EXPECT_EQ(FindKeyPresetCode(53553), 160);
  EXPECT_EQ(FindKeyFunctionId(160), 53553);
}

// Code 0 gets the fallback text just as 5 does. The blank at the end of the text for 36 belongs to
// it, as the comparison is exact.
TEST(DicomResultTexts, CodesGiveTheirTextsAndUnknownCodesAnUnknownError) {
  EXPECT_STREQ(DicomResultText(0), "Unknown error");
  EXPECT_STREQ(DicomResultText(5), "Unknown error");
  EXPECT_STREQ(DicomResultText(36), "Corrupted data ");
  EXPECT_STREQ(DicomResultText(170), "DICOMDIR file error");
  EXPECT_STREQ(DicomResultText(173), "Seeking file error");
  EXPECT_STREQ(DicomResultText(48), "Invalid Buffer");
}

TEST(PanelKeyAssignments, ValuesAreAddedOnceAndReplacedOnlyWhenNew) {
  HPanelCfgPresetSpec spec;
  spec.AddValue(22, 7);
  spec.AddValue(22, 7);
  spec.AddValue(22, 8);
  EXPECT_EQ(spec.GetValues(22), (std::vector<int32_t>{7, 8}));
  // Refused because 8 is already assigned to the key; replacing 7 would list it twice.
  EXPECT_FALSE(spec.ReplaceValue(22, 7, 8));
  // The old value 9 is not there: the call still answers true, but 10 is not added.
  EXPECT_TRUE(spec.ReplaceValue(22, 9, 10));
  EXPECT_EQ(spec.GetValues(22), (std::vector<int32_t>{7, 8}));
  // A key without values takes the new value even though there is no old one to replace.
  EXPECT_TRUE(spec.ReplaceValue(23, 1, 2));
  EXPECT_EQ(spec.GetValues(23), std::vector<int32_t>{2});
  spec.AddValue(96, 5);
  spec.AddValue(96, 7);
  spec.AddValue(96, NoPanelFunction);
  spec.AddValue(22, NoPanelFunction);
  EXPECT_EQ(spec.GetKeysWithValue(7), (std::vector<int32_t>{22, 96}));
  EXPECT_TRUE(spec.GetKeysWithValue(NoPanelFunction).empty());
  EXPECT_EQ(spec.GetEntryAt(-1).key, 0);
  // Key 22 holds 3 values, 23 holds 1 and 96 holds 3. NoPanelFunction counts towards these 7,
  // although a search for it finds no key.
  EXPECT_EQ(spec.TotalValueCount(), 7);
  HPanelCfgPresetSpec other;
  other.AddValue(23, 2);
  other.AddValue(22, 7);
  HPanelCfgPresetSpec reordered;
  reordered.AddValue(22, 7);
  reordered.AddValue(23, 2);
  // Equality also depends on the order in which the keys were added.
  EXPECT_FALSE(other == reordered);
}

}  // namespace
