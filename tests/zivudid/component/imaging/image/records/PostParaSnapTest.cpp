// The post-processing snapshots' stored form: the groups a B/colour and an
// M snapshot write, byte for byte against Python's struct, read back from
// those bytes, and refused when a value has another size.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/imaging/image/HPostParaSnap.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

template <size_t N, typename T>
void PutValues(std::array<uint8_t, N>& block, size_t at, std::initializer_list<T> values) {
  for (T v : values) {
    std::memcpy(block.data() + at, &v, sizeof v);
    at += sizeof v;
  }
}

// The snapshot the Python fixture packs; the bytes that are not stored (the
// padding, block 2 after the enhancement record, block 4 after its first 32
// bytes) hold a pattern that a reader never gets back.
HPostParaSnapB FixtureSnapshot(uint8_t unstored) {
  HPostParaSnapB snap;
  HBePostParams& v = snap.Values();
  v.block2.fill(unstored);
  v.block3.fill(unstored);
  v.block4.fill(unstored);
  v.value1 = 0x1234;
  v.value9 = 0xBEEF;
  for (int32_t i = 1; i <= 27; ++i) PutValues(v.block2, 4 * (i - 1), {1000 + i});
  PutValues(v.block2, 12, {0.75f});
  PutValues(v.block2, 88, {1.5f, 2.25f});
  PutValues(v.block2, 108, {uint8_t{1}, uint8_t{0}});
  PutValues(v.block3, 0, {uint8_t{1}});
  PutValues(v.block3, 4, {int32_t{3}, int32_t{4}});
  PutValues(v.block3, 12, {-0.25f, 0.0f, 0.25f, 0.125f, 0.5f, 0.75f, 1.0f, 2.0f, 3.0f});
  PutValues(v.block3, 48, {uint8_t{5}, uint8_t{6}, uint8_t{7}, uint8_t{8}, uint8_t{9}, uint8_t{10}});
  PutValues(v.block3, 56, {0.25f, 0.5f, 0.25f});
  PutValues(v.block3, 68, {int32_t{11}, int32_t{12}});
  PutValues(v.block3, 76, {0.3f});
  PutValues(v.block3, 80, {int32_t{13}});
  PutValues(v.block3, 84, {uint16_t{256}, uint16_t{200}, uint16_t{512}});
  PutValues(v.block3, 92, {2.5});
  PutValues(v.block3, 100, {int32_t{-16}});
  PutValues(v.block4, 0, {uint8_t{1}, uint8_t{0}, uint8_t{1}});
  for (int32_t i = 0; i < 7; ++i) PutValues(v.block4, 4 + 4 * i, {21 + i});
  return snap;
}

std::string TextOfHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The set written to a file and the file's bytes.
std::string SetFileBytes(HDataSet& set, const TempRoot& root) {
  HFile out;
  EXPECT_TRUE(out.Open("D:\\snap.bin", HFile::MODE_CREATE_TRUNCATE) && set.Write(out) && out.Close());
  return root.ReadFile("D:\\snap.bin");
}

TEST(PostParaSnapshot, MatchesPythonStructAndReadsBackFromItsBytes) {
  TempRoot root;
  const HPostParaSnapB snap = FixtureSnapshot(0xA5);
  HPostParaSnapM m;
  m.value1 = -300;
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(snap.WriteSnapshotB(&set, 5));
  ASSERT_TRUE(m.WriteSnapshotM(&set, 6));
  const std::string ours = SetFileBytes(set, root);
  // 97 stored bytes of record S, 110 of the enhancement, 32 of block 4,
  // 37 elements and 5 groups in all.
  EXPECT_EQ(ours.size(), 806u);
  if (!ProgramAvailable("python3")) GTEST_SKIP() << "python3 is not installed";
  const ProgramResult py = RunProgram(
      {"python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/image/records/post_para_snap_fixture.py"});
  ASSERT_EQ(py.status, 0);
  const std::string theirs = TextOfHex(py.out);
  EXPECT_EQ(ours, theirs);

  // Python's bytes read back, the longer values left in the file: the
  // stored values return, the unstored bytes keep the reader's.
  root.WriteFile("D:\\python.bin", theirs);
  HFile in;
  ASSERT_TRUE(in.Open("D:\\python.bin", HFile::MODE_READ));
  HDataSet read(TAG_KIND_INT);
  read.SetLazyLoadThreshold(5);
  ASSERT_TRUE(read.Read(in));
  HPostParaSnapB back;
  ASSERT_TRUE(back.ReadSnapshotB(&read, 5, &in));
  EXPECT_TRUE(back.Values() == FixtureSnapshot(0).Values());
  HPostParaSnapM mBack;
  ASSERT_TRUE(mBack.ReadSnapshotM(&read, 6, &in));
  EXPECT_EQ(mBack.value1, -300);
}

TEST(PostParaSnapshot, AValueMissingOrOfAnotherSizeFailsTheReadAndKeepsWhatWasRead) {
  struct Case {
    const char* what;
    int32_t subGroup;  // 0: the snapshot's own group
    int32_t tag;
    int32_t size;  // -1: removed
  } cases[] = {
      {"value 1 of 4 bytes", 0, 1, 4},
      {"value 9 missing", 0, 9, -1},
      {"an enhancement word of 2 bytes", 2, 5, 2},
      {"record S's angles of 8 bytes", 3, 4, 8},
      {"record S's last word missing", 3, 18, -1},
      {"block 4's switch of 4 bytes", 4, 2, 4},
      {"block 4 missing", 0, 4, -1},
  };
  const HPostParaSnapB snap = FixtureSnapshot(0);
  for (const Case& c : cases) {
    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(snap.WriteSnapshotB(&set, 5));
    HElement* g = FindIntTagGroup(&set, 5);
    HElement* holder = c.subGroup ? FindIntTagGroup(g, c.subGroup) : g;
    ASSERT_TRUE(holder->RemoveChild(HIntIDTag(c.tag))) << c.what;
    if (c.size > 0) {
      const std::vector<uint8_t> bytes(static_cast<size_t>(c.size), 0x7F);
      ASSERT_TRUE(AddIntTagValue(bytes.data(), c.size, c.tag, holder));
    }
    HPostParaSnapB back;
    EXPECT_FALSE(back.ReadSnapshotB(&set, 5)) << c.what;
    // What was there was read all the same.
    EXPECT_EQ(back.Values().value1, c.subGroup == 0 && c.tag == 1 ? 0 : 0x1234) << c.what;
    EXPECT_EQ(back.Values().block3 == snap.Values().block3, c.subGroup != 3) << c.what;
  }
  HDataSet empty(TAG_KIND_INT);
  HPostParaSnapB back;
  EXPECT_FALSE(back.ReadSnapshotB(&empty, 5));
  HPostParaSnapM m;
  EXPECT_FALSE(m.ReadSnapshotM(&empty, 6));
  EXPECT_FALSE(snap.WriteSnapshotB(nullptr, 5));
}

}  // namespace
