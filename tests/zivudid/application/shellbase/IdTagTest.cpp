#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/HexText.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/shellbase/HSysFileHeader.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

std::string Field(const char* text) {
  std::string f(text);
  f.resize(32, '\0');
  return f;
}

// A header group written by hand: tag kind 1, the given group tag and values.
void WriteHeaderGroup(const char* path, int32_t groupTag, const std::vector<std::pair<int32_t, std::string>>& values) {
  HIntIDTag tag(groupTag);
  HGroupElement group(TAG_KIND_INT, &tag);
  for (const auto& [t, v] : values) ASSERT_TRUE(AddIntTagValue(v.data(), static_cast<int32_t>(v.size()), t, &group));
  HFile f;
  ASSERT_TRUE(f.Open(path, HFile::MODE_CREATE_TRUNCATE));
  ASSERT_TRUE(group.Write(f));
  ASSERT_TRUE(f.Close());
}

}  // namespace

TEST(IdTags, OrderSizeAndWrittenFormOfEachKind) {
  // Integers compare signed: 0x80000000 orders before 0x7FFFFFFF.
  HIntIDTag big(0x7FFFFFFF), negative(static_cast<int32_t>(0x80000000u));
  EXPECT_TRUE(negative.IsLess(big));
  EXPECT_TRUE(big.IsGreater(negative));
  // A text that is the start of another orders first; equal texts neither.
  HStringIDTag ab("AB"), abc("ABC"), ab2("AB");
  EXPECT_TRUE(ab.IsLess(abc));
  EXPECT_TRUE(ab.Equals(ab2));
  EXPECT_FALSE(ab.IsLess(ab2));
  EXPECT_FALSE(ab.IsGreater(ab2));
  // Group, then element, both unsigned.
  HGroupIDTag g(0x0010, 0x0020);
  EXPECT_TRUE(g.IsLess(HGroupIDTag(0x0010, 0x0021)));
  EXPECT_TRUE(g.IsGreater(HGroupIDTag(0x000F, 0xFFFF)));
  // The element header counts a string tag without its NUL.
  EXPECT_EQ(abc.GetSize(), 3);
  EXPECT_EQ(abc.GetSizeOnFile(), 4);
  EXPECT_EQ(big.GetSize(), 4);
  EXPECT_EQ(g.GetSize(), 4);
}

TEST(IdTags, StringTagsOnFile) {
  TempRoot root;
  root.WriteFile("D:\\.keep", "");
  HStringIDTag none;
  {
    HFile f;
    ASSERT_TRUE(f.Open("D:\\tag.bin", HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(none.Write(f));
    ASSERT_TRUE(HStringIDTag(std::string(255, 'x').c_str()).Write(f));
    ASSERT_TRUE(HStringIDTag(std::string(256, 'y').c_str()).Write(f));
  }
  EXPECT_EQ(root.ReadFile("D:\\tag.bin").substr(0, 1), std::string(1, '\0')) << "no text: one zero byte";
  HFile f;
  ASSERT_TRUE(f.Open("D:\\tag.bin", HFile::MODE_READ));
  HStringIDTag back("old");
  ASSERT_TRUE(back.Read(f));
  EXPECT_STREQ(back.GetText(), "");
  ASSERT_TRUE(back.Read(f));
  EXPECT_EQ(std::strlen(back.GetText()), 255u);
  // 256 bytes without a NUL: the read fails and the text stays.
  EXPECT_FALSE(back.Read(f));
  EXPECT_EQ(std::strlen(back.GetText()), 255u);
}

TEST(FileHeader, WrittenHeaderIsTheDocumentedGroupAndReadsBack) {
  TempRoot root;
  root.WriteFile("D:\\img\\.keep", "");
  HSysFileHeader h;
  h.Init("T7");
  ASSERT_TRUE(h.Save("D:\\img\\a.SFR", "SFR", "second"));
  ProgramResult py = RunProgram({Python3(), FormatsReader(), "dataset", root.Host("D:\\img\\a.SFR"), "1"});
  ASSERT_EQ(py.status, 0);
  EXPECT_EQ(py.out, "0 {\n  0 = " + HexText(Field("SFR")) + "\n  1 = " + HexText(Field("second")) + "\n  2 = " + HexText(Field("T7")) +
                        "\n}\n");
  HSysFileHeader r;
  r.Init("T7");
  ASSERT_TRUE(r.Load("D:\\img\\a.SFR"));
  EXPECT_STREQ(r.GetFileType(), "SFR");
  EXPECT_STREQ(r.GetText(), "second");
  EXPECT_TRUE(r.IsOwnProduct());
  // The writer stamps its own product word over whatever a read left there.
  WriteHeaderGroup("D:\\img\\b.SFR", 0,
                   {{0, Field("MFR")}, {1, Field("t")}, {2, Field("X9")}});
  ASSERT_TRUE(r.Load("D:\\img\\b.SFR"));
  EXPECT_FALSE(r.IsOwnProduct());
  ASSERT_TRUE(r.Save("D:\\img\\b.SFR", "MFR", "t"));
  ASSERT_TRUE(r.Load("D:\\img\\b.SFR"));
  EXPECT_STREQ(r.GetProduct(), "T7");
  EXPECT_STREQ(r.GetFileType(), "MFR");
}

TEST(FileHeader, ForeignOrIncompleteHeadersAreRejected) {
  TempRoot root;
  root.WriteFile("D:\\.keep", "");
  struct Case {
    const char* what;
    int32_t groupTag;
    std::vector<std::pair<int32_t, std::string>> values;
  } cases[] = {
      {"first tag not integer 0", 1, {{0, Field("SFR")}, {1, Field("")}, {2, Field("T7")}}},
      {"product value missing", 0, {{0, Field("SFR")}, {1, Field("")}}},
      {"value longer than its field", 0, {{0, std::string(33, 'S')}, {1, Field("")}, {2, Field("T7")}}},
  };
  for (const Case& c : cases) {
    WriteHeaderGroup("D:\\h.bin", c.groupTag, c.values);
    HSysFileHeader h;
    h.Init("T7");
    EXPECT_FALSE(h.Load("D:\\h.bin")) << c.what;
  }
  // A plain element in place of the group, and a file that is not there.
  {
    HFile f;
    ASSERT_TRUE(f.Open("D:\\h.bin", HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(WriteTagLengthValue(f, HIntIDTag(0), 3, "SFR"));
  }
  HSysFileHeader h;
  h.Init("T7");
  EXPECT_FALSE(h.Load("D:\\h.bin"));
  EXPECT_FALSE(h.Load("D:\\missing.bin"));
  // A full 32-byte field from a file still ends inside the field.
  WriteHeaderGroup("D:\\h.bin", 0, {{0, std::string(32, 'S')}, {1, Field("")}, {2, Field("T7")}});
  ASSERT_TRUE(h.Load("D:\\h.bin"));
  EXPECT_EQ(std::strlen(h.GetFileType()), 31u);
}
