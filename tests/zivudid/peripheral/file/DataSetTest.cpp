/*
 * Builds trees of tagged elements in memory, writes them to drive paths and checks the raw bytes
 * as well as what a second HDataSet reads back. The fixture's TempRoot reaches the same files from
 * the host side, so a test can plant hand-made bytes or inspect written ones. An element on file
 * is its tag, a four-byte big-endian length and the value; a group has the length 0xFFFFFFFF, then
 * its children, then an end element of length 0. Two tests also pass the file to a separate Python
 * reader, so a mistake shared by writing and reading would still show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

class DataSet : public ::testing::Test {
 protected:
  // The drive table is one process-wide object, so settings made by an earlier test would carry
  // over without this reset.
  void SetUp() override { HDrvSymbol::Instance().ResetToHostDefaults(); }

  // An ASSERT in a helper returns from the helper alone, so the calling test goes on after a
  // failed write. Close is checked too, because callers look at the file straight afterwards.
  void Write(HDataSet& set, const char* path) {
    HFile f;
    ASSERT_TRUE(f.Open(path, HFile::MODE_CREATE_TRUNCATE));
    ASSERT_TRUE(set.Write(f));
    ASSERT_TRUE(f.Close());
  }
  // Takes ints so that values such as 0xFF need no cast, and appends one by one because a string
  // built from a plain literal would end at the first zero byte.
  std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
  }
  TempRoot root;
};

// The 26 bytes are the group's header with tag 7 (8), the child's tag 5, length 2 and value (10),
// and the end element that repeats tag 7 with length 0 (8).
TEST_F(DataSet, NestedGroupHasTheDocumentedBytes) {
  HDataSet set(TAG_KIND_INT);
  HIntIDTag t7(7);
  auto* g = new HGroupElement(TAG_KIND_INT, &t7);
  // The arguments are the value, its length in bytes, the tag number and the parent element.
  ASSERT_TRUE(AddIntTagValue("\x01\x02", 2, 5, g));
  set.AddChild(g);
  EXPECT_EQ(set.GetSizeOnFile(), 26);
  Write(set, "D:\\ds.bin");
  EXPECT_EQ(root.ReadFile("D:\\ds.bin"), Bytes({0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5, 0, 0, 0, 2, 1, 2, 0, 0, 0,
                                                7, 0, 0, 0, 0}));
  ProgramResult py = RunProgram({Python3(), FormatsReader(), "dataset", root.Host("D:\\ds.bin"), "1"});
  ASSERT_EQ(py.status, 0);
  EXPECT_EQ(py.out, "7 {\n  5 = 0102\n}\n");
}

TEST_F(DataSet, EveryTagKindRoundTripsWithItsSizeOnFile) {
  for (int32_t kind : {TAG_KIND_INT, TAG_KIND_STRING, TAG_KIND_GROUP}) {
    HDataSet set(kind);
    std::unique_ptr<HIDTag> a, b, c;
    if (kind == TAG_KIND_INT) {
      a = std::make_unique<HIntIDTag>(-3);
      // 70000 does not fit in 16 bits: a tag narrowed on the way would come back as 4464 and
      // FindChild would miss it.
      b = std::make_unique<HIntIDTag>(70000);
      c = std::make_unique<HIntIDTag>(9);
    } else if (kind == TAG_KIND_STRING) {
      // With its NUL this tag takes 256 bytes, the longest that still reads back; the bounds test
      // below covers a longer one.
      a = std::make_unique<HStringIDTag>(std::string(255, 's').c_str());
      b = std::make_unique<HStringIDTag>("b");
      c = std::make_unique<HStringIDTag>("");
    } else {
      a = std::make_unique<HGroupIDTag>(0x0010, 0xFFFF);
      b = std::make_unique<HGroupIDTag>(0xFFFF, 1);
      c = std::make_unique<HGroupIDTag>(2, 3);
    }
    auto* v = new HSingleElement(kind, a.get(), 0);
    // The null tag leaves the one given to the constructor in place, since FindChild(*a) still
    // finds this element after the round trip.
    v->SetValue(nullptr, 3, "abc");
    set.AddChild(v);
    auto* g = new HGroupElement(kind, b.get());
    auto* inner = new HSingleElement(kind, c.get(), 0);
    inner->SetValue(nullptr, 1, "z");
    g->AddChild(inner);
    set.AddChild(g);
    Write(set, "D:\\k.bin");
    EXPECT_EQ(static_cast<int64_t>(root.ReadFile("D:\\k.bin").size()), set.GetSizeOnFile()) << kind;

    HFile f;
    ASSERT_TRUE(f.Open("D:\\k.bin", HFile::MODE_READ));
    // The file carries no mark of its tag kind, so the reader has to be built with the kind the
    // writer used.
    HDataSet back(kind);
    ASSERT_TRUE(back.Read(f));
    ASSERT_EQ(back.GetChildCount(), 2u);
    HElement* rv = back.FindChild(*a);
    ASSERT_NE(rv, nullptr);
    // The length 3 is given explicitly, so the check does not count on a NUL after the value.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<HSingleElement*>(rv)->GetValue()), 3), "abc");
    HElement* rg = back.FindChild(*b);
    ASSERT_NE(rg, nullptr);
    ASSERT_TRUE(rg->IsGroup());
    EXPECT_NE(rg->FindChild(*c), nullptr);
    EXPECT_EQ(rg->GetLength(), 1u);
    EXPECT_TRUE(back.HoldsNestedGroup());
  }
}

TEST_F(DataSet, TagOrdering) {
  EXPECT_TRUE(HIntIDTag(-1).IsLess(HIntIDTag(1)));
  EXPECT_TRUE(HStringIDTag("ab").IsLess(HStringIDTag("abc")));
  EXPECT_TRUE(HStringIDTag("\xE0").IsGreater(HStringIDTag("a")));  // bytes compare unsigned
  // The first number decides before the second: 1 sorts below 2 although 0xFFFF is above 0.
  EXPECT_TRUE(HGroupIDTag(1, 0xFFFF).IsLess(HGroupIDTag(2, 0)));
  EXPECT_FALSE(HStringIDTag().Equals(HStringIDTag()));  // both need a text
  // Both tags would be 1 if seen as one 32-bit number, yet tags of different kinds are not equal.
  EXPECT_FALSE(HIntIDTag(1).Equals(HGroupIDTag(0, 1)));
}

// Read returns true once at least one whole element was taken, even if the data breaks off later,
// and false when there was none.
TEST_F(DataSet, ReadingKeepsWhatCameBeforeABreak) {
  HFile f;
  // Empty file.
  root.WriteFile("D:\\e.bin", "");
  ASSERT_TRUE(f.Open("D:\\e.bin", HFile::MODE_READ));
  HDataSet empty(TAG_KIND_INT);
  EXPECT_FALSE(empty.Read(f));
  EXPECT_TRUE(empty.IsEmpty());
  f.Close();
  // A value, then a top-level element of length 0, then another value.
  root.WriteFile("D:\\z.bin", Bytes({0, 0, 0, 1, 0, 0, 0, 1, 0xAA, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0xBB}));
  ASSERT_TRUE(f.Open("D:\\z.bin", HFile::MODE_READ));
  // The element with tag 2 has length 0, which ends the top level. Tag 3 behind it is not reached,
  // so the count is one and not two.
  HDataSet z(TAG_KIND_INT);
  EXPECT_TRUE(z.Read(f));
  EXPECT_EQ(z.GetChildCount(), 1u);
  f.Close();
  // An end element with another tag closes the group; a cut group is dropped whole.
  root.WriteFile("D:\\g.bin", Bytes({0, 0, 0, 1, 0, 0, 0, 1, 0xAA,                          // value 1
                                     0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9, 0, 0, 0, 0,  // group 7, end 9
                                     0, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5, 0, 0, 0, 1}));  // group cut short
  ASSERT_TRUE(f.Open("D:\\g.bin", HFile::MODE_READ));
  // The two children are value 1 and group 7. Group 8 announces one value byte that the file does
  // not have, so no half-filled group is left, and Read still reports the first two.
  HDataSet g(TAG_KIND_INT);
  EXPECT_TRUE(g.Read(f));
  EXPECT_EQ(g.GetChildCount(), 2u);
  EXPECT_EQ(g.FindChild(HIntIDTag(8)), nullptr);
  f.Close();
}

TEST_F(DataSet, LengthsAndDepthAreBoundedByTheFile) {
  HFile f;
  // A value that claims 2 GB in a 13-byte file.
  root.WriteFile("D:\\big.bin", Bytes({0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xF0, 1, 2, 3, 4, 5}));
  // The length 0x7FFFFFF0 asks for 2147483632 bytes while five follow the header; both modes have
  // to refuse it.
  for (int32_t mode : {0, 1}) {
    ASSERT_TRUE(f.Open("D:\\big.bin", HFile::MODE_READ));
    HDataSet s(TAG_KIND_INT, mode);
    EXPECT_FALSE(s.Read(f));
    f.Close();
  }
  // Groups nested deeper than any real file.
  std::string deep;
  // Each round adds the eight-byte header of one more open group. The 8000 bytes hold no end
  // element, so no group is ever complete and nothing is left to keep.
  for (int i = 0; i < 1000; ++i) deep += Bytes({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF});
  root.WriteFile("D:\\deep.bin", deep);
  ASSERT_TRUE(f.Open("D:\\deep.bin", HFile::MODE_READ));
  HDataSet d(TAG_KIND_INT);
  EXPECT_FALSE(d.Read(f));
  f.Close();
  // A string tag without NUL within 256 bytes.
  root.WriteFile("D:\\s.bin", std::string(300, 'x'));
  ASSERT_TRUE(f.Open("D:\\s.bin", HFile::MODE_READ));
  HDataSet s(TAG_KIND_STRING);
  EXPECT_FALSE(s.Read(f));
  f.Close();
  HDataSet bad(9);
  EXPECT_FALSE(bad.Read(f));
}

// A data set that the file's layout says ends early is read up to there
// only: an element reaching past the end is not taken.
TEST_F(DataSet, ReadingStopsWhereTheDataEnds) {
  HDataSet set(TAG_KIND_INT);
  AddIntTagValue("a", 1, 1, &set);  // bytes 0..9
  HIntIDTag seven(7);
  auto* group = new HGroupElement(TAG_KIND_INT, &seven);
  AddIntTagValue("bcd", 3, 2, group);
  set.AddChild(group);               // bytes 9..36
  AddIntTagValue("e", 1, 3, &set);  // bytes 36..45
  Write(set, "D:\\ends.bin");
  // Ends are exclusive offsets. 45 takes everything; 44 cuts off the last value's single byte,
  // leaving two; 30 falls inside the group, which is dropped whole, leaving one; 8 covers the
  // first header but not its value, leaving none.
  const struct {
    int64_t end;
    size_t children;
  } cases[] = {{45, 3}, {44, 2}, {36, 2}, {30, 1}, {9, 1}, {8, 0}};
  for (const auto& c : cases) {
    HFile f;
    ASSERT_TRUE(f.Open("D:\\ends.bin", HFile::MODE_READ));
    HDataSet back(TAG_KIND_INT);
    back.SetReadEnd(c.end);
    EXPECT_EQ(back.Read(f), c.children > 0) << c.end;
    EXPECT_EQ(back.GetChildCount(), c.children) << c.end;
    f.Close();
  }
}

// Tiny elements cost far more in memory than on file: a read stops when
// what it built reaches its budget, nested groups sharing it.
TEST_F(DataSet, ReadingStopsAtItsMemoryBudget) {
  std::string tiny;
  // Nine bytes each make 9000 on file, well below the small budget of 20000, so a shorter result
  // shows that memory is counted and not file bytes. The elements share tag 2, and the full count
  // of 1000 shows that duplicates are kept.
  for (int i = 0; i < 1000; ++i) tiny += Bytes({0, 0, 0, 2, 0, 0, 0, 1, 0xAA});
  root.WriteFile("D:\\tiny.bin", tiny);
  root.WriteFile("D:\\group.bin", Bytes({0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF}) + tiny + Bytes({0, 0, 0, 5, 0, 0, 0, 0}));
  for (const int64_t budget : {kDefaultReadBudget, int64_t{20000}}) {
    const bool ample = budget == kDefaultReadBudget;
    HFile f;
    ASSERT_TRUE(f.Open("D:\\tiny.bin", HFile::MODE_READ));
    HDataSet plain(TAG_KIND_INT);
    plain.SetReadBudget(budget);
    EXPECT_TRUE(plain.Read(f));
    if (ample) {
      EXPECT_EQ(plain.GetChildCount(), 1000u);
    } else {
      EXPECT_LT(plain.GetChildCount(), 1000u);
    }
    f.Close();
    ASSERT_TRUE(f.Open("D:\\group.bin", HFile::MODE_READ));
    HDataSet grouped(TAG_KIND_INT);
    grouped.SetReadBudget(budget);
    // The group is the sole top-level element, so dropping it leaves Read with nothing and it
    // returns false, while the plain list above still returned true with a part.
    EXPECT_EQ(grouped.Read(f), ample) << "a group over the budget is dropped whole";
    f.Close();
  }
}

TEST_F(DataSet, LargeValuesStayInTheFileUntilAskedFor) {
  HDataSet set(TAG_KIND_INT);
  AddIntTagValue("123456789", 9, 1, &set);
  AddIntTagValue("0123456789", 10, 2, &set);
  Write(set, "D:\\lazy.bin");
  HFile f;
  ASSERT_TRUE(f.Open("D:\\lazy.bin", HFile::MODE_READ));
  HDataSet back(TAG_KIND_INT);
  // A threshold of 4 is not taken and the default stays in force, whereas 10 is accepted below.
  back.SetLazyLoadThreshold(4);
  EXPECT_EQ(back.GetLazyLoadThreshold(), kDefaultLazyLoadThreshold);
  back.SetLazyLoadThreshold(10);
  ASSERT_TRUE(back.Read(f));
  // The nine-byte value was loaded and the ten-byte one was not, so a value exactly as long as the
  // threshold already stays in the file.
  EXPECT_FALSE(back.FindChild(HIntIDTag(1))->IsIndex());
  EXPECT_TRUE(back.FindChild(HIntIDTag(2))->IsIndex());
  char buf[16] = {};
  // GetIntTagValue gets no file and so fails on an index element. ReadIntTagValue is handed the
  // open file, fetches the bytes and returns their number.
  EXPECT_FALSE(GetIntTagValue(buf, sizeof buf, 2, &back));
  EXPECT_EQ(ReadIntTagValue(buf, sizeof buf, 2, &back, f), 10);
  EXPECT_STREQ(buf, "0123456789");
  auto loaded = static_cast<HIndexElement*>(back.FindChild(HIntIDTag(2)))->LoadValue(f);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetLength(), 10u);
  // Seven dashes and the NUL fill the eight bytes. The nine-byte value does not fit, and the
  // buffer must stay as it was instead of receiving a cut value.
  char small[8] = "-------";
  EXPECT_FALSE(GetIntTagValue(small, 8, 1, &back));
  EXPECT_STREQ(small, "-------");
  // Index elements cannot be written back.
  HFile out;
  ASSERT_TRUE(out.Open("D:\\again.bin", HFile::MODE_CREATE_TRUNCATE));
  EXPECT_FALSE(back.Write(out));
}

TEST_F(DataSet, TypedHelpersAndChecksum) {
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(AddIntTagValueBE16(0x1234, 2, 1, &set));
  ASSERT_TRUE(AddIntTagValueBE32(0x89ABCDEF, 4, 2, &set));
  double d = 1.5;
  ASSERT_TRUE(AddIntTagValueBE64(&d, 8, 3, &set));
  uint16_t arr16[3] = {1, 0x0203, 0xFFFF};
  // The length counts bytes, not elements: three values of two bytes make 6.
  ASSERT_TRUE(AddIntTagArrayBE16(arr16, 6, 4, &set));
  // Looks at the stored bytes themselves, because a pair of helpers that both forgot to swap would
  // still round-trip.
  EXPECT_EQ(std::memcmp(static_cast<HSingleElement*>(set.FindChild(HIntIDTag(1)))->GetValue(), "\x12\x34", 2), 0);
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  double back = 0;
  EXPECT_TRUE(GetIntTagU16(&u16, 2, 1, &set));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_TRUE(GetIntTagU32(&u32, 4, 2, &set));
  EXPECT_EQ(u32, 0x89ABCDEFu);
  EXPECT_TRUE(GetIntTag64(&back, 8, 3, &set));
  EXPECT_EQ(back, 1.5);
  uint16_t out16[3] = {};
  EXPECT_TRUE(GetIntTagU16Array(out16, 6, 4, &set));
  EXPECT_EQ(out16[1], 0x0203);
  EXPECT_EQ(out16[2], 0xFFFF);

  HIntIDTag t(9);
  HGroupElement g(TAG_KIND_INT, &t);
  AddIntTagValue("\xFF\xFF", 2, 1, &g);
  // The sum of the value bytes, 255 + 255; tags and lengths do not count. The five-byte value
  // added next leaves it unchanged.
  EXPECT_EQ(g.ComputeChecksum(), 510);
  AddIntTagValue("\xFF\xFF\xFF\xFF\xFF", 5, 2, &g);
  EXPECT_EQ(g.ComputeChecksum(), 510);
  auto* nested = new HGroupElement(TAG_KIND_INT, &t);
  AddIntTagValue("\x01", 1, 3, nested);
  g.AddChild(nested);
  // Values inside a nested group are included: 510 + 1.
  EXPECT_EQ(g.ComputeChecksum(), 511);
  EXPECT_TRUE(g.RemoveChild(HIntIDTag(2)));
  EXPECT_EQ(g.First()->GetLength(), 2u);
  EXPECT_NE(g.Next(), nullptr);
  EXPECT_TRUE(g.IsAtLast());
  // A failed Next leaves the cursor on the last child. The first Prev therefore reaches the first
  // of the two children and the second finds nothing; a cursor moved past the end would allow one
  // step more.
  EXPECT_EQ(g.Next(), nullptr);
  EXPECT_NE(g.Prev(), nullptr);
  EXPECT_EQ(g.Prev(), nullptr);
}

TEST_F(DataSet, StreamedWritesProduceOneElement) {
  HFile f;
  ASSERT_TRUE(f.Open("D:\\st.bin", HFile::MODE_CREATE_TRUNCATE));
  HIntIDTag t(3);
  // The length is announced here and the chunks must fill it. Until they do, another element
  // cannot be begun; once 2 + 2 bytes are in, a fifth byte is refused and the next element can
  // follow.
  ASSERT_TRUE(BeginValueWrite(f, t, 4));
  EXPECT_FALSE(BeginValueWrite(f, t, 4));
  EXPECT_TRUE(WriteValueChunk(f, "ab", 2));
  EXPECT_TRUE(WriteValueChunk(f, "cd", 2));
  EXPECT_FALSE(WriteValueChunk(f, "e", 1));
  ASSERT_TRUE(WriteTagLengthValue(f, HIntIDTag(4), 1, "x"));
  f.Close();
  ProgramResult py = RunProgram({Python3(), FormatsReader(), "dataset", root.Host("D:\\st.bin"), "1"});
  EXPECT_EQ(py.out, "3 = 61626364\n4 = 78\n");
}

}  // namespace
