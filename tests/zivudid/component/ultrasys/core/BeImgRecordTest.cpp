// The back-end image record: its starting values, the velocity tuning file
// that overrides its tuning pair, the display map's grey and colour bar,
// the colour-priority table that goes on to the front end, the cine-frame
// copy and the bounds on what the record takes in.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

TEST(BeImgRecordTuning, ValuesFollowEachEqualsSign) {
  struct Case {
    const char* what;
    std::string text;
    int32_t found;
    float a, b;
  };
  const Case cases[] = {
      {"two lines", "x=0.45\ny=0.9\n", 2, 0.45f, 0.9f},
      {"one sign sets a only", "gain = 0.7", 1, 0.7f, -1.0f},
      {"no line feed: to the end", "a=  1.25", 1, 1.25f, -1.0f},
      {"letters give 0", "a=abc\nb=2", 2, 0.0f, 2.0f},
      {"an empty value gives 0", "a=\nb=3", 2, 0.0f, 3.0f},
      {"a third value is ignored", "a=1\nb=2\nc=3", 2, 1.0f, 2.0f},
      {"the number stops at its end", "a=0.5x\r\nb=1e1", 2, 0.5f, 10.0f},
      {"a value over 19 characters is passed over", "a=0.12345678901234567890\nb=4", 2, -1.0f, 4.0f},
      {"nothing", "no values here", 0, -1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    float v[2] = {-1.0f, -1.0f};
    EXPECT_EQ(ParseVelocityTuning(c.text.data(), c.text.size(), v, 2), c.found) << c.what;
    EXPECT_FLOAT_EQ(v[0], c.a) << c.what;
    EXPECT_FLOAT_EQ(v[1], c.b) << c.what;
  }
}

TEST(BeImgRecordTuning, DefaultsTakeTheFileWhenThereIsOne) {
  TempRoot root;
  HBeImgRecord R;
  R.SetDefaults();
  EXPECT_FLOAT_EQ(R.velocityTuning[0], 0.5f);
  EXPECT_FLOAT_EQ(R.velocityTuning[1], 0.8f);
  EXPECT_FLOAT_EQ(R.VelocityTuningProduct(), 0.4f);
  EXPECT_EQ(R.imageRect, (HViewRect{0, 0, 800, 480}));
  EXPECT_EQ(R.grayPalette[0x7F], 0x7F7F7Fu);
  EXPECT_TRUE(R.bTables[0].empty() && R.colourTable.empty() && R.zoomTable.empty());
  root.WriteFile("C:\\VelTDI.txt", "x=0.45\ny=0.9\n");
  R.active = true;
  R.bTables[1].resize(10);
  R.SetDefaults();
  EXPECT_FLOAT_EQ(R.velocityTuning[0], 0.45f);
  EXPECT_FLOAT_EQ(R.velocityTuning[1], 0.9f);
  EXPECT_FALSE(R.active);
  EXPECT_TRUE(R.bTables[1].empty());
  // Only the first 2000 bytes are read: a second value past them is not.
  root.WriteFile("C:\\VelTDI.txt", "a=0.3\n" + std::string(2100, ' ') + "b=0.2\n");
  R.SetDefaults();
  EXPECT_FLOAT_EQ(R.velocityTuning[0], 0.3f);
  EXPECT_FLOAT_EQ(R.velocityTuning[1], 0.8f);
}

// The display map of an area: the grey map takes every second entry of its
// source into 0 to 127, and the colour bar fills 128 to 255 by its type.
TEST(BeImgRecordDisplayMap, TheColourBarsTypeLaysItOutOneOrTwoSided) {
  const auto entries = [](int32_t count, uint32_t base) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 8, 0xEE);  // the 4 bytes after each colour are not read
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t colour = base + static_cast<uint32_t>(i);
      std::memcpy(bytes.data() + 8 * i, &colour, 4);
    }
    return bytes;
  };
  const std::vector<uint8_t> grey = entries(256, 0x10000), bar = entries(128, 0xAB0000);
  struct Case {
    int32_t type;
    std::vector<std::pair<int32_t, int32_t>> placed;  // (display entry, bar entry)
  } cases[] = {
      {2, {{128, 0}, {129, 1}, {191, 63}, {192, 64}, {255, 127}}},
      {0, {{255, 0}, {254, 1}, {192, 63}, {128, 64}, {191, 127}}},
      {1, {{255, 0}, {192, 63}, {128, 64}, {191, 127}}},
  };
  for (const Case& c : cases) {
    HBeImgParam::SetDscColorType(0, &c.type);
    HBeImgParam::SetDscBlackMap(0, grey.data());
    HBeImgParam::SetDscColorMap(0, bar.data());
    EXPECT_EQ(HBeImgParam::GetDscColorType(0), c.type);
    const std::array<uint32_t, 256> map = HBeImgParam::GetDscDisplayMap(0);
    for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(map[static_cast<size_t>(i)], 0x10000u + 2u * static_cast<uint32_t>(i)) << i;
    for (auto [at, entry] : c.placed)
      EXPECT_EQ(map[static_cast<size_t>(at)], 0xAB0000u + static_cast<uint32_t>(entry)) << "type " << c.type << " at " << at;
    // Every bar entry lands once.
    std::vector<uint32_t> upper(map.begin() + 128, map.end());
    std::sort(upper.begin(), upper.end());
    for (int32_t i = 0; i < 128; ++i) EXPECT_EQ(upper[static_cast<size_t>(i)], 0xAB0000u + static_cast<uint32_t>(i));
  }
  // No area of that number: nothing written, the start type answered.
  const int32_t two = 2;
  HBeImgParam::SetDscColorType(8, &two);
  EXPECT_EQ(HBeImgParam::GetDscColorType(8), 0);
  HBeImgParam::GetInstance()->GetRecord(0)->SetDefaults();
}

// The whole table stays with its image; every image but 4 puts the first
// 1024 bytes into the front end's colour-priority section as little-endian
// words and sends that section at its own address, once a set.
struct SentBlock {
  uint32_t address;
  std::vector<uint32_t> words;
};
std::vector<SentBlock> g_sent;
bool RecordBlock(uint32_t address, const uint32_t* words, int32_t count) {
  g_sent.push_back({address, std::vector<uint32_t>(words, words + count)});
  return true;
}

TEST(BeImgRecordPriority, TheTableStaysWithItsImageAndAllButImageFourSendTheFirstKilobyte) {
  const HFeRegImage::BlockWriter previous = HFeRegImage::SetBlockWriter(&RecordBlock);
  const HFeRegImage::Block& section = GetFeRegImage().GetBlock(HFeRegImage::kColourPriorityBlock);
  std::vector<uint8_t> table(kPriorityLutBytes), index(kPriorityIndBytes);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7 + i / 256);
  for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<uint8_t>(i / 3);
  const std::vector<uint32_t> cleared(section.words, 0u);
  for (const int32_t sn : {0, 3, 4, 7}) {
    SCOPED_TRACE(sn);
    g_sent.clear();
    std::fill_n(section.source, section.words, 0u);
    table[0] = static_cast<uint8_t>(sn);
    HBeImgParam::SetDscPriorityLut(sn, table.data());
    HBeImgParam::SetDscPriorityInd(sn, index.data());
    ASSERT_NE(HBeImgParam::GetDscPriorityLut(sn), nullptr);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), HBeImgParam::GetDscPriorityLut(sn)));
    EXPECT_TRUE(std::equal(index.begin(), index.end(), HBeImgParam::GetDscPriorityInd(sn)));
    if (sn == 4) {
      EXPECT_TRUE(g_sent.empty());
      EXPECT_EQ(std::vector<uint32_t>(section.source, section.source + section.words), cleared);
      continue;
    }
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].address, 0xF400u);
    ASSERT_EQ(g_sent[0].words.size(), 256u);
    for (size_t w = 0; w < 256; ++w) {
      const uint32_t expected = static_cast<uint32_t>(table[4 * w] | table[4 * w + 1] << 8 | table[4 * w + 2] << 16 |
                                                      static_cast<uint32_t>(table[4 * w + 3]) << 24);
      ASSERT_EQ(g_sent[0].words[w], expected) << w;
      ASSERT_EQ(section.source[w], expected) << w;
    }
  }
  // An area that does not exist keeps nothing and sends nothing.
  g_sent.clear();
  HBeImgParam::SetDscPriorityLut(8, table.data());
  EXPECT_EQ(HBeImgParam::GetDscPriorityLut(8), nullptr);
  EXPECT_TRUE(g_sent.empty());
  HFeRegImage::SetBlockWriter(previous);
  for (const int32_t sn : {0, 3, 4, 7}) HBeImgParam::GetInstance()->GetRecord(sn)->SetDefaults();
}

// A level makes the table of its grey rule, the same for every flow class:
// flow over grey darker than p x 127 x p, counted in classes of 16 greys.
TEST(BeImgRecordPriority, ALevelLetsFlowOverTheGreyClassesBelowItsShare) {
  const struct {
    float priority;
    int32_t firstGreyClassKept;  // the first class the tissue wins in
  } cases[] = {{0.0f, 0}, {0.3f, 1}, {0.5f, 2}, {0.8f, 6}, {1.0f, 8}};
  for (const auto& c : cases) {
    HBeImgRecord record;
    record.SetColourPriority(c.priority);
    EXPECT_EQ(record.colourPriority, c.priority);
    for (int32_t i = 0; i < kPriorityLutBytes; ++i)
      ASSERT_EQ(record.priorityLut[static_cast<size_t>(i)], (i & 0xF) < c.firstGreyClassKept ? 1 : 0)
          << c.priority << " at " << i;
  }
}

// The frame copy is answered only once marked valid; marking clears the
// picture drawn from the last frame; a copy longer than one frame, negative
// or of nothing is refused and leaves the frame that was there.
TEST(BeImgRecordCineFrame, ACopyIsAnsweredOnceValidAndOneLongerThanAFrameIsRefused) {
  constexpr int32_t kSn = 2;
  std::vector<uint8_t> frame(DSC_CINE_FRAME_BYTES);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 13 + i / 4096);
  int32_t length = -1;
  ASSERT_TRUE(HBeImgParam::SetDscCineData(kSn, frame.data(), DSC_CINE_FRAME_BYTES));
  EXPECT_EQ(HBeImgParam::GetDscCineData(kSn, &length), nullptr);
  EXPECT_EQ(length, 0);

  const int32_t bc = HBaseImgParam::AddBcParam();
  HScreenImg* screen = HBaseImgParam::GetBcScreenImg(bc);
  ASSERT_NE(screen, nullptr);
  const bool captured = IsScreenCaptureEnabled();
  EnableScreenCapture();
  const std::vector<uint8_t> drawn(64, 0x5A);
  screen->Lock();
  screen->StoreImage(nullptr, drawn.data(), 64, 1);
  screen->Unlock();
  ASSERT_EQ(screen->GetImageSize(), 64);
  HBeImgParam::SetDscCurCineDataValid(bc, true);
  EXPECT_EQ(screen->GetImageSize(), 0);
  if (!captured) DisableScreenCapture();
  HBaseImgParam::DelBcParam(bc);

  HBeImgParam::SetDscCurCineDataValid(kSn, true);
  EXPECT_TRUE(HBeImgParam::GetDscCurCineDataValid(kSn));
  const uint8_t* held = HBeImgParam::GetDscCineData(kSn, &length);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(length, DSC_CINE_FRAME_BYTES);
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), held));

  std::vector<uint8_t> larger(DSC_CINE_FRAME_BYTES + 4096, 0xEE);
  struct Case {
    const char* what;
    const void* source;
    int32_t length;
  } const refused[] = {
      {"one byte past a frame", larger.data(), DSC_CINE_FRAME_BYTES + 1},
      {"a frame and a page", larger.data(), static_cast<int32_t>(larger.size())},
      {"a negative length", larger.data(), -1},
      {"no source", nullptr, 16},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(HBeImgParam::SetDscCineData(kSn, c.source, c.length));
    held = HBeImgParam::GetDscCineData(kSn, &length);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(length, DSC_CINE_FRAME_BYTES);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), held));
  }
  // A shorter frame is answered at its own length.
  ASSERT_TRUE(HBeImgParam::SetDscCineData(kSn, larger.data(), 1000));
  held = HBeImgParam::GetDscCineData(kSn, &length);
  EXPECT_EQ(length, 1000);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held[999], 0xEE);
  HBeImgParam::GetInstance()->GetRecord(kSn)->SetDefaults();
  EXPECT_EQ(HBeImgParam::GetDscCineData(kSn, &length), nullptr);
}

// A coefficient table has at most one entry per picture pixel: a larger
// one is refused and the slot keeps what it held.
TEST(BeImgRecordTables, ATableWithMoreEntriesThanThePictureIsRefused) {
  constexpr int32_t kArea = 5;
  HBeImgParam* block = HBeImgParam::GetInstance();
  HBeImgRecord* r = block->GetRecord(kArea);
  std::vector<DscCoefEntry> coef(DSC_PIXELS + 1);
  std::vector<SpatCoefEntry> spat(DSC_PIXELS + 1);
  for (size_t i = 0; i < coef.size(); ++i) {
    coef[i].dst = static_cast<int32_t>(i);
    spat[i].line = static_cast<int16_t>(i % 256);
  }
  struct Case {
    const char* what;
    std::function<bool(int32_t)> set;
    std::function<size_t()> held;
    std::function<int32_t()> lastDst;
  } const cases[] = {
      {"B", [&](int32_t n) { return block->SetBScanTable(kArea, coef.data(), n, 1); },
       [&] { return r->bTables[1].size(); }, [&] { return r->bTables[1][99].dst; }},
      {"colour", [&](int32_t n) { return block->SetColorScanTable(kArea, coef.data(), n); },
       [&] { return r->colourTable.size(); }, [&] { return r->colourTable[99].dst; }},
      {"compounding", [&](int32_t n) { return block->SetSpatCompTable(kArea, spat.data(), n, 2); },
       [&] { return r->spatTables[2].size(); }, [&] { return int32_t{r->spatTables[2][99].line}; }},
  };
  HBeImgParamLock lock(block);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.set(100));
    ASSERT_EQ(c.held(), 100u);
    EXPECT_FALSE(c.set(DSC_PIXELS + 1));
    EXPECT_EQ(c.held(), 100u);
    EXPECT_EQ(c.lastDst(), 99);
    EXPECT_TRUE(c.set(DSC_PIXELS));
  }
  // The pixel map, one byte a display pixel, takes its start from the
  // source and refuses more than the picture.
  std::vector<uint8_t> map(DSC_PIXELS + 1);
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i % 251 + 1);
  ASSERT_TRUE(HBeImgParam::SetDscPixelMap(kArea, map.data(), 100));
  const uint8_t* held = HBeImgParam::GetDscPixelMap(kArea);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held[99], map[99]);
  EXPECT_EQ(held[100], 0) << "past the count";
  EXPECT_FALSE(HBeImgParam::SetDscPixelMap(kArea, map.data(), DSC_PIXELS + 1));
  EXPECT_FALSE(HBeImgParam::SetDscPixelMap(kArea, map.data(), -1));
  EXPECT_EQ(held[100], 0) << "a refused map was copied";
  EXPECT_TRUE(HBeImgParam::SetDscPixelMap(kArea, map.data(), DSC_PIXELS));
  EXPECT_EQ(held[DSC_PIXELS - 1], map[DSC_PIXELS - 1]);
  r->SetDefaults();
}

}  // namespace
