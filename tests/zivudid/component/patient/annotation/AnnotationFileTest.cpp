// The body-mark block and the comment group written to a real file and read
// back as the image reader reads them, and hostile records refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/TempRoot.h"
#include "zivudid/component/patient/annotation/HAnnotationFile.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

using namespace HAnnotationTags;

// Each call builds an equal block, so a test writes one copy and compares what it reads back with
// a second. The first definition is a drawn mark under id 10003, the second a standard one under
// id 6. HostileDefinitionsAreRefused damages the first and relies on its two points and its
// nine-character name.
HBodyMarkFileBlock SampleBlock() {
  HBodyMarkFileBlock b;
  HBodyMarkFileDef d;
  d.id = 10003;
  d.probe = true;
  d.probeX = 20;
  d.probeY = -2;
  d.direction = 9;
  d.picture = HPointListPicture::Make(56, 70, 0, 0, 0);
  // (55, 69) is the last pixel of a 56 by 70 picture and has to be accepted; the refused case uses
  // x = 56.
  HPointListPicture::AddPoint(d.picture, 55, 69);
  HPointListPicture::AddPoint(d.picture, 0, 3);
  d.name = "2.25.1234";
  b.defs.push_back(d);
  HBodyMarkFileDef std6;
  std6.id = 6;
  std6.probe = true;
  std6.probeX = 28;
  std6.probeY = 35;
  std6.direction = 6;
  std6.picture = BodyMarkPlaceholderPicture();
  b.defs.push_back(std6);
  b.placements.push_back({3, 1, -30, 40});
  return b;
}

HCommentRecords SampleComments() {
  HCommentRecords r;
  r.texts.push_back({12, 34, 1, "Liver"});
  // 255 characters and the NUL make 256 bytes, which have to be taken; HostileCommentsAreRefused
  // sends 257.
  r.texts.push_back({0, 0, 2, std::string(255, 'x')});
  r.arrows.push_back({0, 0, 23, 2});
  HCommentTraceRecord t;
  // A negative coordinate and one above 255 have to come back with their sign and both bytes. The
  // two points take 8 bytes.
  t.points = {{1, 2}, {-3, 400}};
  r.traces.push_back(t);
  return r;
}

class AnnotationFile : public ::testing::Test {
 protected:
  // The group written to a file and read back into a data set as a reader
  // of the image file does; `edit` changes the group before it is written.
  std::unique_ptr<HDataSet> RoundTrip(std::unique_ptr<HGroupElement> group,
                                      const std::function<void(HGroupElement&)>& edit = nullptr) {
    if (edit) edit(*group);
    // All rounds share one path and one HFile, so a data set has to be evaluated before the next
    // RoundTrip closes and rewrites the file under it.
    file.Close();
    const std::string path = "D:\\annotations.bin";
    root.WriteFile(path, "");
    {
      // The writer goes out of scope before the same path is opened for reading.
      HFile out;
      EXPECT_TRUE(out.Open(path.c_str(), HFile::MODE_CREATE_TRUNCATE));
      EXPECT_TRUE(group->Write(out));
    }
    // `file` stays open after the return because the Read calls of HAnnotationFile take it along
    // with the data set.
    EXPECT_TRUE(file.Open(path.c_str(), HFile::MODE_READ));
    auto set = std::make_unique<HDataSet>(TAG_KIND_INT);
    set->SetReadEnd(file.GetSize());
    EXPECT_TRUE(set->Read(file));
    return set;
  }
  // Replaces a value somewhere below the group.
  static void Replace(HElement* group, int32_t tag, const void* bytes, int32_t length) {
    // The old value goes first, so that the damaged one stands in its place and not beside it.
    group->RemoveChild(HIntIDTag(tag));
    // A failed ASSERT leaves only this function; the calling test goes on to its own checks.
    ASSERT_TRUE(AddIntTagValue(bytes, length, tag, group));
  }
  TempRoot root;
  HFile file;
};

TEST_F(AnnotationFile, TheBodyMarkBlockComesBackEqual) {
  HBodyMarkFileBlock back;
  auto set = RoundTrip(HAnnotationFile::BuildBodyMarkBlock(SampleBlock()));
  ASSERT_EQ(HAnnotationFile::ReadBodyMarkBlock(set.get(), file, back), HAnnotationRead::kRead);
  EXPECT_TRUE(back == SampleBlock());
  // No block at all is no fault.
  HDataSet empty(TAG_KIND_INT);
  EXPECT_EQ(HAnnotationFile::ReadBodyMarkBlock(&empty, file, back), HAnnotationRead::kAbsent);
}

TEST_F(AnnotationFile, TheCommentGroupComesBackEqual) {
  HCommentRecords back;
  auto set = RoundTrip(HAnnotationFile::BuildCommentGroup(SampleComments()));
  ASSERT_EQ(HAnnotationFile::ReadCommentGroup(set.get(), file, back), HAnnotationRead::kRead);
  EXPECT_TRUE(back == SampleComments());
  // `back` still holds the sample here, so the empty vectors also show that a read clears what it
  // was given. An empty group counts as kRead, unlike a missing block, which gives kAbsent.
  auto none = RoundTrip(HAnnotationFile::BuildCommentGroup({}));
  ASSERT_EQ(HAnnotationFile::ReadCommentGroup(none.get(), file, back), HAnnotationRead::kRead);
  EXPECT_TRUE(back.texts.empty() && back.arrows.empty() && back.traces.empty());
}

TEST_F(AnnotationFile, HostileDefinitionsAreRefused) {
  // Leads to the definition with id 10003, the first one SampleBlock adds; the check after the
  // read looks for that id.
  auto def = [](HGroupElement& top) { return FindIntTagGroup(FindIntTagGroup(&top, kDefinitions), kDefGroup); };
  struct Case {
    const char* name;
    std::function<void(HGroupElement&)> edit;
  };
  // Each edit aims at one rule and keeps the rest consistent. Directions run from 0 to 23. The
  // good name takes 10 bytes with its NUL, and both bad names are passed as 10 bytes too:
  // "2.25.1234X" fills them without a NUL, while the one with folders is properly ended and
  // refused for its content.
  const Case cases[] = {
      {"direction 99", [&](HGroupElement& g) { int32_t v = 99; Replace(def(g), kDefDirection, &v, 4); }},
      {"P -1", [&](HGroupElement& g) { int32_t v = -1; Replace(def(g), kDefPointCount, &v, 4); }},
      {"P 5117", [&](HGroupElement& g) { int32_t v = 5117; Replace(def(g), kDefPointCount, &v, 4); }},
      {"header P not P", [&](HGroupElement& g) {
         int32_t v = 3;
         Replace(def(g), kDefPointCount, &v, 4);
         // A picture is a 16-byte header and 4 bytes a point: 12 more bytes fit the count 3 set
         // above, so only the count inside the header disagrees.
         std::vector<uint8_t> bytes(16 + 12, 0);
         bytes[0] = 2;  // the header says 2
         bytes[12] = 56;
         bytes[14] = 70;
         Replace(def(g), kDefPicture, bytes.data(), static_cast<int32_t>(bytes.size()));
       }},
      {"a point outside", [&](HGroupElement& g) {
         // Size and count fit the sample's two points. Width and height are the words at bytes 12
         // and 14, and the first x is at byte 16.
         std::vector<uint8_t> bytes(16 + 8, 0);
         bytes[0] = 2;
         bytes[12] = 56;
         bytes[14] = 70;
         bytes[16] = 56;  // x = 56 in a 56 wide picture
         Replace(def(g), kDefPicture, bytes.data(), static_cast<int32_t>(bytes.size()));
       }},
      {"a name without its NUL", [&](HGroupElement& g) { Replace(def(g), kDefName, "2.25.1234X", 10); }},
      {"a name with a folder", [&](HGroupElement& g) { Replace(def(g), kDefName, "..\\x\\y\\zz", 10); }},
      {"more definitions than there are", [&](HGroupElement& g) {
         // The count lies in the section and not in a definition, hence the shorter path; the
         // sample has two definitions.
         int32_t v = 30000;
         Replace(FindIntTagGroup(&g, kDefinitions), kDefCount, &v, 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBodyMarkFileBlock back;
    auto set = RoundTrip(HAnnotationFile::BuildBodyMarkBlock(SampleBlock()), c.edit);
    EXPECT_EQ(HAnnotationFile::ReadBodyMarkBlock(set.get(), file, back), HAnnotationRead::kBad);
    // The other definition may be in `back` even after kBad; it is the damaged one that has to be
    // missing.
    for (const HBodyMarkFileDef& d : back.defs) EXPECT_NE(d.id, 10003) << "the damaged definition is not taken";
  }
}

TEST_F(AnnotationFile, HostileCommentsAreRefused) {
  // The arrow count lies one level higher, in the section itself, so the two cases that change it
  // go without this helper.
  auto item = [](HGroupElement& top, int32_t section, int32_t group) {
    return FindIntTagGroup(FindIntTagGroup(&top, section), group);
  };
  struct Case {
    const char* name;
    std::function<void(HGroupElement&)> edit;
  };
  // The sample's trace has two points in 8 bytes, so a count of 3 would need 12. There is one
  // arrow, so even a count of 2 asks for one that is not there. "Liver" passed as 5 bytes leaves
  // out its NUL.
  const Case cases[] = {
      {"trace count 30000", [&](HGroupElement& g) { int32_t v = 30000; Replace(item(g, kTraces, kTraceGroup), kTracePointCount, &v, 4); }},
      {"trace bytes not 4 a point", [&](HGroupElement& g) { int32_t v = 3; Replace(item(g, kTraces, kTraceGroup), kTracePointCount, &v, 4); }},
      {"unterminated text", [&](HGroupElement& g) { Replace(item(g, kTexts, kTextGroup), kText, "Liver", 5); }},
      {"text of 257 bytes", [&](HGroupElement& g) {
         // c_str() gives the 256 letters and their NUL: the text is properly ended and just one
         // byte longer than the longest one in the sample.
         std::string t(256, 'y');
         Replace(item(g, kTexts, kTextGroup), kText, t.c_str(), 257);
       }},
      {"arrow angle 24", [&](HGroupElement& g) { int32_t v = 24; Replace(item(g, kArrows, kArrowGroup), kArrowAngle, &v, 4); }},
      {"33 arrows", [&](HGroupElement& g) { int32_t v = 33; Replace(FindIntTagGroup(&g, kArrows), kArrowCount, &v, 4); }},
      {"an arrow missing", [&](HGroupElement& g) { int32_t v = 2; Replace(FindIntTagGroup(&g, kArrows), kArrowCount, &v, 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HCommentRecords back;
    auto set = RoundTrip(HAnnotationFile::BuildCommentGroup(SampleComments()), c.edit);
    EXPECT_EQ(HAnnotationFile::ReadCommentGroup(set.get(), file, back), HAnnotationRead::kBad);
  }
}

TEST_F(AnnotationFile, UnknownCustomDefinitionsJoinThePoolOnceUnderAFreeId) {
  // The pool is shared by the whole process, so it is started anew here and destroyed again at the
  // end.
  HBodyMarkDefPool::Destroy();
  HBodyMarkDefPool& pool = HBodyMarkDefPool::Instance();
  // 10003 is taken by another definition of another name.
  pool.Add(std::make_unique<HBodyMarkDefCustom>(10003, false, 0, 0, 0, HPointListPicture::Make(56, 70, 0, 0, 0), "Mine"));
  EXPECT_EQ(HAnnotationFile::AddUnknownDefinitions(SampleBlock()), 1) << "the standard one is never added";
  const int32_t id = pool.FindCustomIdByName("2.25.1234");
  EXPECT_EQ(id, 10004) << "the clash takes the next free id";
  // The std::string makes this a comparison of characters and not of two pointers.
  EXPECT_EQ(pool.Find(10003)->Name(), std::string("Mine"));
  EXPECT_EQ(HAnnotationFile::AddUnknownDefinitions(SampleBlock()), 0) << "known by its name the second time";
  HBodyMarkDefPool::Destroy();
}

}  // namespace
