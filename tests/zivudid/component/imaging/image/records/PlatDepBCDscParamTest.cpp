// The scan-conversion block and frame data of a B/colour image: the
// decision tables one bit an entry, the stored group read back from a file,
// a block taken from one image area and put onto another, and frame data
// kept, compared and stored; the facade taking a block only at its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "support/TempRoot.h"
#include "pal/HLog.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HPlatDepBCDscParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// The set written to a file and read back leaving values of more than five
// bytes in the file, as a cine file is read.
struct StoredSet {
  HFile in;
  HDataSet set{TAG_KIND_INT};
  StoredSet(const TempRoot& root, HDataSet& written) {
    HFile out;
    EXPECT_TRUE(out.Open("D:\\block.bin", HFile::MODE_CREATE_TRUNCATE) && written.Write(out) && out.Close());
    EXPECT_TRUE(in.Open("D:\\block.bin", HFile::MODE_READ));
    set.SetLazyLoadThreshold(5);
    EXPECT_TRUE(set.Read(in));
  }
};

std::vector<uint8_t> Entries(int32_t count, int32_t salt) {
  std::vector<uint8_t> v(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) v[static_cast<size_t>(i)] = (i * 7 + salt) % 5 == 0 ? static_cast<uint8_t>(i % 3 + 1) : 0;
  return v;
}
std::vector<uint8_t> AsBits(std::vector<uint8_t> v) {
  for (uint8_t& e : v) e = e ? 1 : 0;
  return v;
}

TEST(PlatDepBCDscParam, TablesPackOneBitAnEntryAndComeBackAsZeroOrOne) {
  const uint8_t entries[8] = {0, 2, 0, 0, 0, 0, 0, 255};
  uint8_t packed = 0xFF;
  HPlatDepBCDscParam::Pack(entries, 8, &packed);
  EXPECT_EQ(packed, 0x82);
  uint8_t back[8];
  HPlatDepBCDscParam::Unpack(&packed, 1, back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 8), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 1}));
}

// Every value comes back from the file, the tables as 0 or 1; the twelve
// elements have their lengths; one of another length fails the load.
TEST(PlatDepBCDscParam, AStoredBlockReadsBackWholeFromItsFile) {
  TempRoot root;
  HPlatDepBCDscParam block;
  block.tableA = Entries(HPlatDepBCDscParam::kTableABytes, 1);
  block.tableB = Entries(HPlatDepBCDscParam::kTableBBytes, 3);
  block.flag1 = 1;
  block.flag2 = 2;
  block.facadeValue = 0.625f;
  block.value2 = -7;
  block.value3 = 9;
  block.byte3 = 3;
  block.byte4 = 4;
  block.byte5 = 250;
  block.bDisplayValue = 1.75f;
  HBePostParams& post = block.post.Values();
  post.value1 = 0x1234;
  post.value9 = 0xBEEF;
  post.block3[0] = 1;
  post.block3[4] = 3;
  post.block2[12] = 0x40;
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(block.Save(&set, 21));
  HElement* group = FindIntTagGroup(&set, 21);
  ASSERT_NE(group, nullptr);
  const uint32_t lengths[] = {8192, 4096, 1, 1, 4, 4, 4, 1, 1, 1, 4};
  for (int32_t tag = 1; tag <= 11; ++tag) {
    HElement* e = group->FindChild(HIntIDTag(tag));
    ASSERT_NE(e, nullptr) << tag;
    EXPECT_EQ(e->GetLength(), lengths[tag - 1]) << tag;
  }
  EXPECT_NE(FindIntTagGroup(group, 12), nullptr) << "the post-processing values' own group";

  StoredSet stored(root, set);
  HPlatDepBCDscParam back;
  ASSERT_TRUE(back.Load(&stored.set, 21, &stored.in));
  EXPECT_EQ(back.tableA, AsBits(block.tableA));
  EXPECT_EQ(back.tableB, AsBits(block.tableB));
  EXPECT_EQ(back.flag1, 1);
  EXPECT_EQ(back.flag2, 2);
  EXPECT_EQ(back.facadeValue, 0.625f);
  EXPECT_EQ(back.value2, -7);
  EXPECT_EQ(back.value3, 9);
  EXPECT_EQ(back.byte3, 3);
  EXPECT_EQ(back.byte4, 4);
  EXPECT_EQ(back.byte5, 250);
  EXPECT_EQ(back.bDisplayValue, 1.75f);
  EXPECT_EQ(back.post.Values().value1, 0x1234);
  EXPECT_EQ(back.post.Values().value9, 0xBEEF);
  EXPECT_EQ(back.post.Values().block3[4], 3);
  EXPECT_EQ(back.post.Values().block2[12], 0x40);
  HPlatDepBCDscParam none;
  EXPECT_FALSE(none.Load(&stored.set, 22, &stored.in)) << "no such group";

  // The facade value stored as two bytes: the load fails.
  group->RemoveChild(HIntIDTag(5));
  const uint8_t two[2] = {1, 2};
  ASSERT_TRUE(AddIntTagValue(two, 2, 5, group));
  StoredSet shortValue(root, set);
  EXPECT_FALSE(none.Load(&shortValue.set, 21, &shortValue.in));
}

// A block taken from one area and put onto another carries the decision
// tables, the facade value and the post-processing values, and has the
// other area's scan-conversion tables rebuilt.
TEST(PlatDepBCDscParam, ABlockTakenFromOneAreaIsPutOntoAnother) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  const std::vector<uint8_t> a = AsBits(Entries(kPriorityLutBytes, 2)), b = AsBits(Entries(kPriorityIndBytes, 4));
  HBeImgParam::SetDscPriorityLut(0, a.data());
  HBeImgParam::SetDscPriorityInd(0, b.data());
  HDscCoefParam* tables = HDscCoefParam::GetInstance();
  tables->Area(0).m_FacadeValue = 3.5f;
  HBeImgParam::SetDscCUploadDotPerLine(0, 321);
  HBeImgParam::SetDscPostValue9(0, 77);
  HBePostParams::Block3 compound = HBeImgParam::GetDscBSpatCompPara(0);
  compound[4] = 2;
  HBeImgParam::SetDscBSpatCompPara(0, compound.data());
  tables->SetChanged(1, false);
  tables->SetDirty(1, false);

  HPlatDepBCDscParam block;
  block.Capture(0);
  block.Apply(1);
  engine->Lock();
  EXPECT_EQ(std::memcmp(HBeImgParam::GetDscPriorityLut(1), a.data(), a.size()), 0);
  EXPECT_EQ(std::memcmp(HBeImgParam::GetDscPriorityInd(1), b.data(), b.size()), 0);
  engine->Unlock();
  EXPECT_EQ(tables->Area(1).m_FacadeValue, 3.5f);
  EXPECT_EQ(HBeImgParam::GetDscCUploadDotPerLine(1), 321);
  EXPECT_EQ(HBeImgParam::GetDscPostValue9(1), 77);
  EXPECT_EQ(HBeImgParam::GetDscBSpatCompPara(1), compound);
  EXPECT_TRUE(tables->IsChanged(1));
  EXPECT_EQ(tables->Area(1).m_bDirty, 1);
  tables->Reset();
  for (int32_t area : {0, 1}) engine->GetRecord(area)->SetDefaults();
}

TEST(PlatDepBCFrameData, KeepsItsBufferComparesWholeAndReadsBackFromItsFile) {
  std::vector<uint8_t> bytes(40);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 11 + 1);
  HPlatDepBCFrameData data;
  data.Set(bytes.data(), 40);
  const uint8_t* buffer = data.Data();
  data.Set(bytes.data(), 10);
  EXPECT_EQ(data.Data(), buffer) << "a smaller block keeps the buffer";
  EXPECT_EQ(data.Size(), 10);
  HPlatDepBCFrameData longer;
  longer.Set(bytes.data(), 11);
  EXPECT_FALSE(data.Equals(longer)) << "10 and 11 bytes";
  longer.Set(bytes.data(), 10);
  EXPECT_TRUE(data.Equals(longer));

  TempRoot root;
  data.Set(bytes.data(), 40);
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(data.Save(&set, 7));
  StoredSet stored(root, set);
  HPlatDepBCFrameData back;
  ASSERT_TRUE(back.Load(&stored.set, 7, &stored.in));
  EXPECT_TRUE(back.Equals(data));
  EXPECT_FALSE(back.Load(&stored.set, 8, &stored.in));
  EXPECT_EQ(back.Size(), 0) << "a failed load leaves the block empty";
}

// The errors the log receives while a test listens.
std::vector<std::string> g_errors;
void KeepErrors(HLogLevel level, const char* text) {
  if (level == HLogLevel::Error) g_errors.emplace_back(text);
}

// Two allocated images of the facade, the first one's area holding tables
// and post-processing values of its own; every area as it was after.
class FacadeBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    from = Facade().AllocBImgIndex();
    to = Facade().AllocBImgIndex();
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    tableA = AsBits(Entries(kPriorityLutBytes, 2));
    tableB = AsBits(Entries(kPriorityIndBytes, 4));
    HBeImgParam::SetDscPriorityLut(from, tableA.data());
    HBeImgParam::SetDscPriorityInd(from, tableB.data());
    HBeImgParam::SetDscCUploadDotPerLine(from, 321);
    HBeImgParam::SetDscPostValue9(from, 0xA77A);
    previousSink = HSetLogSink(&KeepErrors);
    g_errors.clear();
  }
  void TearDown() override {
    HSetLogSink(previousSink);
    Facade().ReleaseBImgIndex(from);
    Facade().ReleaseBImgIndex(to);
    HDscCoefParam::GetInstance()->Reset();
    for (int32_t area : {from, to}) HBeImgParam::GetInstance()->GetRecord(area)->SetDefaults();
  }
  static HDscParamFacade& Facade() { return *HDscParamFacade::GetInstance(); }
  static std::vector<uint8_t> TableA(int32_t area) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const uint8_t* a = HBeImgParam::GetDscPriorityLut(area);
    return std::vector<uint8_t>(a, a + kPriorityLutBytes);
  }
  int32_t from = -1, to = -1;
  std::vector<uint8_t> tableA, tableB;
  HLogSink previousSink = nullptr;
};

// A block of any size but the block's, or none, is refused by every
// operation that takes one: false, an error naming the operation, and the
// block, the group and the image left as they were. Frame data the same
// at its size.
TEST_F(FacadeBlock, ABlockOfAnotherSizeIsRefusedAndNothingIsWritten) {
  ASSERT_EQ(HDscParamFacade::GetDscParamSize(), 98664);
  HDataSet source(TAG_KIND_INT);
  ASSERT_TRUE(Facade().CaptureAndSaveDscParam(from, &source, 4));
  const std::vector<uint8_t> before = TableA(to);
  struct Case {
    const char* operation;
    std::function<bool(uint8_t*, int32_t, HDataSet&)> run;
  };
  const Case operations[] = {
      {"CaptureDscParam", [&](uint8_t* b, int32_t n, HDataSet&) { return Facade().CaptureDscParam(from, b, n); }},
      {"ApplyDscParam", [&](uint8_t* b, int32_t n, HDataSet&) { return Facade().ApplyDscParam(to, b, n); }},
      {"SaveDscParam", [&](uint8_t* b, int32_t n, HDataSet& set) { return Facade().SaveDscParam(&set, 5, b, n); }},
      {"LoadDscParam", [&](uint8_t* b, int32_t n, HDataSet&) { return Facade().LoadDscParam(&source, 4, b, n); }},
  };
  for (const Case& op : operations) {
    for (int32_t size : {98663, 98665, -1}) {
      SCOPED_TRACE(std::string(op.operation) + " " + std::to_string(size));
      std::vector<uint8_t> block(98665, 0x5A);
      HDataSet set(TAG_KIND_INT);
      g_errors.clear();
      EXPECT_FALSE(op.run(size < 0 ? nullptr : block.data(), size < 0 ? 98664 : size, set));
      ASSERT_EQ(g_errors.size(), 1u);
      EXPECT_NE(g_errors[0].find(op.operation), std::string::npos) << g_errors[0];
      EXPECT_NE(g_errors[0].find(size < 0 ? "missing" : "98664 expected"), std::string::npos) << g_errors[0];
      EXPECT_EQ(std::count(block.begin(), block.end(), 0x5A), 98665) << "the block written";
      EXPECT_EQ(set.GetChildCount(), 0u) << "the group written";
      EXPECT_EQ(TableA(to), before) << "the image changed";
    }
  }
  std::vector<uint8_t> block(98664, 0x5A);
  g_errors.clear();
  EXPECT_FALSE(Facade().CaptureDscParam(7, block.data(), 98664)) << "an image not allocated";
  EXPECT_EQ(std::count(block.begin(), block.end(), 0x5A), 98664);
  EXPECT_EQ(g_errors.size(), 1u);

  // Frame data likewise, at its own size of 12.
  ASSERT_EQ(HDscParamFacade::GetFrameDataSize(), 12);
  const uint8_t bytes[5] = {9, 8, 7, 6, 5};
  HPlatDepBCFrameData stored;
  stored.Set(bytes, 5);
  ASSERT_TRUE(Facade().SaveFrameData(&source, 6, &stored, 12));
  for (const bool save : {true, false}) {
    for (int32_t size : {11, 13, -1}) {
      SCOPED_TRACE(std::string(save ? "SaveFrameData " : "LoadFrameData ") + std::to_string(size));
      HPlatDepBCFrameData data;
      data.Set(bytes + 1, 3);
      HDataSet set(TAG_KIND_INT);
      g_errors.clear();
      HPlatDepBCFrameData* given = size < 0 ? nullptr : &data;
      const int32_t stated = size < 0 ? 12 : size;
      EXPECT_FALSE(save ? Facade().SaveFrameData(&set, 6, given, stated)
                        : Facade().LoadFrameData(&source, 6, given, stated));
      ASSERT_EQ(g_errors.size(), 1u);
      EXPECT_NE(g_errors[0].find(size < 0 ? "missing" : "12 expected"), std::string::npos) << g_errors[0];
      EXPECT_EQ(set.GetChildCount(), 0u) << "the group written";
      EXPECT_EQ(std::vector<uint8_t>(data.Data(), data.Data() + data.Size()), (std::vector<uint8_t>{8, 7, 6}));
    }
  }
  HPlatDepBCFrameData back;
  ASSERT_TRUE(Facade().LoadFrameData(&source, 6, &back, 12));
  EXPECT_TRUE(back.Equals(stored));
}

// The engine's frame of an image is taken only once the engine holds it:
// before, the capture waits its quarter-second steps (ten frames at the
// front end's rate and a second) and leaves the block as it was; after,
// it takes the frame at once, and the frame goes onto another image as
// that image's own. A frame longer than the engine's copy holds is
// refused and the copy kept.
TEST_F(FacadeBlock, AnImagesFrameIsTakenOnceTheEngineHoldsItAndGoesOntoAnother) {
  const struct {
    float rate;
    int32_t steps;
  } rates[] = {{20.0f, 6}, {30.0f, 5}, {1.0f, 44}, {0.001f, 44}, {0.0f, 4}, {-5.0f, 4}, {std::numeric_limits<float>::quiet_NaN(), 4}};
  for (const auto& r : rates) EXPECT_EQ(HDscParamFacade::ImageDataSteps(r.rate), r.steps) << r.rate;

  ScopedFakeClock clock(1000);
  clock->SetAutoAdvance(true);
  HFeRegImage& fe = GetFeRegImage();
  const float rateBefore = fe.GetFrameRate();
  fe.SetFrameRate(20.0f);
  const uint8_t kept[3] = {7, 7, 7};
  HPlatDepBCFrameData block;
  block.Set(kept, 3);
  EXPECT_FALSE(Facade().IsImageDataReady(from));
  EXPECT_FALSE(Facade().CaptureFrameData(from, &block)) << "no frame held";
  EXPECT_EQ(clock->NowMs(), 1000 + 6 * 250) << "the wait's steps at 20 frames a second";
  EXPECT_EQ(std::vector<uint8_t>(block.Data(), block.Data() + block.Size()), (std::vector<uint8_t>{7, 7, 7}));

  std::vector<uint8_t> frame(1000);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + 3);
  HPlatDepBCFrameData given;
  given.Set(frame.data(), 1000);
  ASSERT_TRUE(Facade().ApplyFrameData(from, &given));
  EXPECT_TRUE(Facade().IsImageDataReady(from));
  EXPECT_FALSE(Facade().IsImageDataReady(to));
  const int64_t ready = clock->NowMs();
  ASSERT_TRUE(Facade().CaptureFrameData(from, &block));
  EXPECT_EQ(clock->NowMs(), ready) << "a frame held is taken without waiting";
  EXPECT_TRUE(HDscParamFacade::FrameDataEquals(block, given));

  ASSERT_TRUE(Facade().ApplyFrameData(to, &block));
  int32_t length = 0;
  const uint8_t* held = HBeImgParam::GetDscCineData(to, &length);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(held, held + length), frame) << "the other image's frame";

  std::vector<uint8_t> tooLong(DSC_CINE_FRAME_BYTES + 1, 0xEE);
  HPlatDepBCFrameData longer;
  longer.Set(tooLong.data(), static_cast<int32_t>(tooLong.size()));
  g_errors.clear();
  EXPECT_FALSE(Facade().ApplyFrameData(to, &longer));
  EXPECT_EQ(g_errors.size(), 1u);
  held = HBeImgParam::GetDscCineData(to, &length);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(held, held + length), frame) << "the copy kept";
  EXPECT_FALSE(Facade().ApplyFrameData(to, nullptr));
  EXPECT_FALSE(Facade().CaptureFrameData(to, nullptr));

  HPlatDepBCFrameData copy;
  HDscParamFacade::CopyFrameData(&copy, nullptr);
  EXPECT_EQ(copy.Size(), 0);
  HDscParamFacade::CopyFrameData(&copy, &given);
  EXPECT_TRUE(HDscParamFacade::FrameDataEquals(copy, given));
  HDscParamFacade::ReleaseFrameData(&copy);
  EXPECT_EQ(copy.Size(), 0);
  EXPECT_EQ(copy.Data(), nullptr);
  fe.SetFrameRate(rateBefore);
}

// Captured as bytes, stored, read back from a file and applied, a block
// carries the first image's tables and post-processing values onto the
// second; a group that fails to read changes neither block nor image.
TEST_F(FacadeBlock, ABlockGoesFromOneImageThroughAFileOntoAnother) {
  std::vector<uint8_t> block(98664, 0x5A);
  ASSERT_TRUE(Facade().CaptureDscParam(from, block.data(), 98664));
  EXPECT_TRUE(std::equal(tableA.begin(), tableA.end(), block.begin()));
  EXPECT_TRUE(std::equal(tableB.begin(), tableB.end(), block.begin() + kPriorityLutBytes));
  // After the tables: 21 bytes of values, then the post-processing
  // values, value 1 first and value 9 last; zero after them.
  const uint8_t* values = block.data() + kPriorityLutBytes + kPriorityIndBytes;
  const uint8_t* end = block.data() + block.size();
  EXPECT_EQ(GetLE16(values + 21), 321);
  EXPECT_EQ(GetLE16(values + 21 + 2 + 152 + 104 + 52), 0xA77A);
  EXPECT_TRUE(std::all_of(values + 21 + 312, end, [](uint8_t v) { return v == 0; }));

  TempRoot root;
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(Facade().SaveDscParam(&set, 9, block.data(), 98664));
  StoredSet stored(root, set);
  std::vector<uint8_t> back(98664, 0x5A);
  ASSERT_TRUE(Facade().LoadDscParam(&stored.set, 9, back.data(), 98664, &stored.in));
  EXPECT_TRUE(back == block) << "the bytes through the file";

  HDscCoefParam::GetInstance()->SetChanged(to, false);
  ASSERT_TRUE(Facade().ApplyDscParam(to, back.data(), 98664));
  EXPECT_EQ(TableA(to), tableA);
  EXPECT_EQ(HBeImgParam::GetDscCUploadDotPerLine(to), 321);
  EXPECT_EQ(HBeImgParam::GetDscPostValue9(to), 0xA77A);
  EXPECT_TRUE(HDscCoefParam::GetInstance()->IsChanged(to)) << "the tables are rebuilt";

  // One element of another length: the load fails whole.
  HElement* group = FindIntTagGroup(&set, 9);
  ASSERT_NE(group, nullptr);
  group->RemoveChild(HIntIDTag(11));
  const uint8_t two[2] = {1, 2};
  ASSERT_TRUE(AddIntTagValue(two, 2, 11, group));
  std::vector<uint8_t> kept(98664, 0x5A);
  EXPECT_FALSE(Facade().LoadDscParam(&set, 9, kept.data(), 98664));
  EXPECT_EQ(std::count(kept.begin(), kept.end(), 0x5A), 98664) << "half a block read";
  HBeImgParam::SetDscPostValue9(to, 5);
  EXPECT_FALSE(Facade().LoadAndApplyDscParam(to, &set, 9));
  EXPECT_EQ(HBeImgParam::GetDscPostValue9(to), 5) << "a block read in part was applied";
}

}  // namespace
