// The ECG trace's columns: the amplitude's row at the size, the jump to it
// split between the old column and the new one, trigger markers over both.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HEcgImgPostprocAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

TEST(EcgTrace, TheSizeSetsTheBandAndTheRowsOfTheAmplitudes) {
  const struct {
    int32_t size, rows, low, high;
  } cases[] = {
      {32, 137, 5, 132},
      {0, 10, 5, 5},
      {118, 478, 5, 473},
      {200, 480, 5, 479},  // past the column: held to it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(HEcgImgPostprocAlgm::BandRows(c.size), c.rows);
    EXPECT_EQ(HEcgImgPostprocAlgm::RowOf(0, c.size), c.low);
    EXPECT_EQ(HEcgImgPostprocAlgm::RowOf(127, c.size), c.high);
  }
}

class EcgColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    HBaseImgParam::ResetForTests();
    area = HBaseImgParam::AddEcgParam();
    HBaseImgParam::GetEcgParam(area)->m_ucGain = 32;
    HBaseImgParam::SetEcgRect(area, 0, 0, 200, 300);
  }
  void TearDown() override { HBaseImgParam::ResetForTests(); }
  // Rows (from the bottom) of the column put out that hold colour.
  std::vector<int32_t> Draw(int32_t amplitude, uint8_t marker = 0, uint32_t colour = HEcgImgPostprocAlgm::kTraceColour) {
    uint8_t record[HEcgImgPostprocAlgm::kRecordBytes] = {};
    record[8] = marker;
    PutLE32(record + 36, static_cast<uint32_t>(amplitude));
    EXPECT_TRUE(algm.DrawSample(record, band, area, false));
    std::vector<int32_t> lit;
    const int32_t rows = algm.OutputRows();
    for (int32_t r = 0; r < rows; ++r)
      if (algm.Output()[rows - 1 - r] == colour) lit.push_back(r);
    return lit;
  }
  static std::vector<int32_t> Span(int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; ++i) v.push_back(i);
    return v;
  }
  HEcgImgPostprocAlgm algm;
  int32_t area = 0;
  HImgRect band{0, 20, 200, 157};  // below the area's top: the size's 137 rows
};

TEST_F(EcgColumns, AJumpIsSplitBetweenTheColumnsAndMarkersCoverBoth) {
  EXPECT_EQ(Draw(0), Span(5, 5)) << "the first sample starts the curve";
  EXPECT_EQ(algm.OutputRows(), 137);
  EXPECT_EQ(Draw(127), Span(5, 68)) << "the old column's half of the rise";
  EXPECT_EQ(Draw(127, 1, HEcgImgPostprocAlgm::kMarkerColour[0]), Span(127, 136))
      << "a marker over the column that reaches the marked sample";
  EXPECT_EQ(Draw(127, 0, HEcgImgPostprocAlgm::kMarkerColour[0]), Span(127, 136)) << "and over the next one";
  EXPECT_EQ(Draw(127, 3), Span(132, 132)) << "type 3 marks nothing; equal samples: one row";
  EXPECT_EQ(Draw(127), Span(132, 132));
  algm.ResetArea(area);
  EXPECT_EQ(Draw(0), Span(5, 5)) << "after a reset the curve does not join the sample before";
}

}  // namespace
