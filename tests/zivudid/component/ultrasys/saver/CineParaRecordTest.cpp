// The acquisition record of a B/colour memory: built from the parameters'
// answers, stored by group and slot, and written by the saver beside the
// memory's frames, where an independent reader finds it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "SaverFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/FeCalc/HCineParaRecorder.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFileSaver.h"

namespace {

using Answers = std::map<std::tuple<int32_t, int32_t, uint16_t>, intptr_t>;

// The closure holds its own copy of the table, so a temporary such as From({}) is fine. A question
// the table does not list is answered 0.
HBcParaAnswer From(const Answers& answers) {
  return [answers](int32_t object, int32_t mail, uint16_t param) -> intptr_t {
    auto it = answers.find({object, mail, param});
    return it == answers.end() ? 0 : it->second;
  };
}

// Reads four little-endian bytes and keeps the sign, so 0xFFFFFFFE comes back as -2.
int32_t I32(const uint8_t* record, size_t at) { return static_cast<int32_t>(GetLE32(record + at)); }

// The store is the process's: what a case stored is gone after it.
void ClearStore() {
  // SetBlock takes the slot before the group, the reverse of Block and GetBlockSize.
  for (int32_t group = 0; group < HImgFilePara::kRows; ++group)
    for (int32_t slot = 0; slot < HImgFilePara::kColumns; ++slot) HImgFilePara::GetInstance().SetBlock(nullptr, 0, slot, group);
}

class CineParaRecord : public ::testing::Test {
 protected:
  void TearDown() override { ClearStore(); }
};

TEST_F(CineParaRecord, TheBcRecordTakesItsAnswersAsTheLayoutSays) {
  // Raw answer against stored value: 0 and 1 stay as they are, while 2 becomes 0 and 5 becomes 3.
  const struct {
    intptr_t frequency;
    int32_t stored;
  } frequencies[] = {{0, 0}, {1, 1}, {2, 0}, {5, 3}};
  for (const auto& f : frequencies) {
    Answers a{{{3662, 24434, 79}, 0xFFFE},          // probe id -2 in 16 bits
              {{3565, 24343, 9}, 7},                // depth
              {{3668, 24487, 9}, 42},               // a flag
              {{3610, 24367, 9}, (100 * 16) << 16 | (10 * 16 + 8)},  // lines 10.5 .. 100
              {{3657, 24431, 9}, 0x00300020},
              {{3626, 24401, 9}, f.frequency},
              {{3731, 24531, 9}, 5}};
    uint8_t r[kBcRecordBytes];
    // A non-zero fill shows up any byte BuildBC leaves unwritten; the reserved bytes checked below
    // would read 0xAA instead of 0.
    std::memset(r, 0xAA, sizeof r);
    // The colour lines' distance and density are the front end's.
    GetFeParaInfo().C_LineDistance = 2.75f;
    GetFeParaInfo().C_Density = 3;
    HCineParaRecorder::BuildBC(From(a), r);
    // The front end's values are shared by the process, so they are reset before a failing check
    // or the next case can meet them.
    GetFeParaInfo().Reset();
    float distance = 0;
    std::memcpy(&distance, r + 360, 4);
    EXPECT_EQ(distance, 2.75f);
    EXPECT_EQ(I32(r, 364), 3);
    EXPECT_EQ(I32(r, 0), 20100817);
    // The low 16 bits are sign-extended: 0xFFFE is 65534, less 65536 gives -2.
    EXPECT_EQ(I32(r, 4), -2);
    EXPECT_EQ(I32(r, 8), 7);
    EXPECT_EQ(r[12], 1);
    // Both ends are packed in sixteenths, the first in the low half. 10 * 16 + 8 = 168 means 10.5
    // and is stored as 10, the fraction dropped; 1600 in the high half gives 100.
    EXPECT_EQ(I32(r, 16), 10);
    EXPECT_EQ(I32(r, 20), 100);
    EXPECT_EQ(I32(r, 24), 0x20);
    EXPECT_EQ(I32(r, 28), 0x30);
    EXPECT_EQ(r[272], 1);
    EXPECT_EQ(I32(r, 288), f.stored) << f.frequency;
    EXPECT_EQ(I32(r, 316), 1);
    // Each run of three fills up to a multiple of four, as 357 to 359 do before the float at 360.
    for (size_t at : {125, 126, 127, 141, 142, 143, 201, 202, 203, 237, 238, 239, 273, 274, 275, 357, 358, 359})
      EXPECT_EQ(r[at], 0) << at;
  }
}

TEST_F(CineParaRecord, RecordsGoToTheirGroupAndSlotOnly) {
  HCineParaRecorder& recorder = HCineParaRecorder::GetInstance();
  EXPECT_TRUE(recorder.RecordBC(From({}), 1));
  // Slots run from 0 to 3, so 4 is refused.
  EXPECT_FALSE(recorder.RecordBC(From({}), 4));
  EXPECT_EQ(HImgFilePara::GetInstance().GetBlockSize(0, 1), 380);
  const float first[15] = {1, 2, 3, 4, 5, 6, 7, 8.5f}, second[15] = {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 15.5f};
  EXPECT_TRUE(recorder.RecordVolume(first, 0));
  // The same slot again: the second record replaces the first, and the block stays 4 + 15 * 4 = 64
  // bytes long.
  EXPECT_TRUE(recorder.RecordVolume(second, 0));
  const std::vector<uint8_t> v = HImgFilePara::GetInstance().Block(6, 0);
  ASSERT_EQ(v.size(), 64u);
  EXPECT_EQ(I32(v.data(), 0), 20100324);
  EXPECT_EQ(I32(v.data(), 4), 9);
  // Value 13 lies at 4 + 13 * 4 = 56 as an integer; only the value after it is read as a float.
  EXPECT_EQ(I32(v.data(), 56), 14);
  float last;
  std::memcpy(&last, v.data() + 60, 4);
  EXPECT_EQ(last, 15.5f);
  for (int32_t group : {1, 5})
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_EQ(HImgFilePara::GetInstance().GetBlockSize(group, slot), 0);
}

class CineParaSave : public SaverFixture {
 protected:
  // The base must still run: it removes the partitions and uninstalls the fixture's device, tool
  // and factory.
  void TearDown() override {
    ClearStore();
    SaverFixture::TearDown();
  }
};

TEST_F(CineParaSave, ASavedCinesBcRecordIsReadByAnIndependentReader) {
  MakeCine(CINE_KIND_2D, 0, 300, 10, 10);
  // Stored before the save, in slot 0 to match the area whose frames 2 to 5 are asked for below.
  ASSERT_TRUE(HCineParaRecorder::GetInstance().RecordBC(
      From({{{3662, 24434, 79}, 33}, {{3565, 24343, 9}, 6}, {{3626, 24401, 9}, 3}}), 0));
  std::vector<int32_t> ranges(HImgFileSaver::kRangeWords, -1);
  ranges[0] = 2;
  ranges[1] = 5;
  HImgFileSaver saver;
  saver.SaveCineRanges(kFolder, ranges.data());
  ASSERT_FALSE(statuses.empty());
  ASSERT_EQ(statuses.back(), Status(0, 60));
  // The save itself is already checked here; only the reading back needs python3.
  if (!ProgramAvailable(Python3())) GTEST_SKIP() << "no python3";
  const ProgramResult r = RunProgram(
      {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/cine_para_reader.py", root.Host("D:\\EXAM"), "0"}, "",
      {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "bytes=380 version=20100817 probe=33 depth=6 freq=1 reserved=zero one=1\n");
}

}  // namespace
