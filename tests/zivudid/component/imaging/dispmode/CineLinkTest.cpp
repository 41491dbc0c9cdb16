// Links and review ranges: which player leads a linked review, and the
// ranges every member then gets.
#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"

namespace {
// A frozen image with frames recorded at the given interval.
void FreezeWith(HModeImage* image, HModeCinePartition* part, int32_t frames, double intervalMs) {
  image->SetCineObject(part);
  part->Restart();
  part->SetRecordedFrames(frames);
  image->SetLive(true);
  image->Freeze();
  image->GetCinePlayer().SetFrameIntervalMs(intervalMs);
}
}  // namespace

TEST_F(DispModeTest, ReferenceOfALinkedReview) {
  // The reference decides the range of all: its last frame and 8 s of its
  // frames (B images hold 300 frames, the M image 1000).
  enum Which { kB0, kB1, kM };
  struct Case {
    const char* name;
    Which first, second;
    double firstMs, secondMs;
    std::pair<int32_t, int32_t> range;
  };
  const Case cases[] = {
      {"two B: the first stays", kB0, kB1, 33.3, 33.6, {60, 300}},
      {"B then M, B slower within 1 fps: B stays", kB0, kM, 40.0, 39.5, {100, 300}},
      {"B then M, rates apart: M leads", kB0, kM, 40.0, 4.0, {1, 1000}},
      {"M then B, B slower and apart: M stays", kM, kB0, 4.0, 40.0, {1, 1000}},
      {"M then B, B faster within 1 fps: B leads", kM, kB0, 40.2, 40.0, {100, 300}},
      {"M then B, B faster and apart: B leads", kM, kB0, 80.0, 40.0, {100, 300}},
  };
  for (const Case& c : cases) {
    auto image = [&](Which w) { return w == kM ? res->GetMImg(0) : res->GetBImg(w == kB0 ? 0 : 1); };
    auto part = [&](Which w) {
      return w == kM ? res->GetMCineMemory()->GetPartition(0) : res->GetBCCineMemory()->GetPartition(w == kB0 ? 0 : 1);
    };
    HModeImage* first = image(c.first);
    HModeImage* second = image(c.second);
    FreezeWith(first, part(c.first), c.first == kM ? 1000 : 300, c.firstMs);
    FreezeWith(second, part(c.second), c.second == kM ? 1000 : 300, c.secondMs);
    context->LinkImages({first, second});
    context->SyncCineRanges({first, second});
    EXPECT_EQ(first->GetCinePlayer().GetRange(), c.range) << c.name;
    EXPECT_EQ(second->GetCinePlayer().GetRange(), c.range) << c.name;
  }
}

TEST_F(DispModeTest, UnlinkedImagesKeepTheirOwnRange) {
  HModeImage* b = res->GetBImg(0);
  HModeImage* ecg = res->GetEcgImg(0);
  FreezeWith(b, res->GetBCCineMemory()->GetPartition(0), 150, 40.0);
  // An ECG image without frames does not join a group.
  FreezeWith(ecg, res->GetEcgCineMemory()->GetPartition(0), 0, 40.0);
  context->LinkImages({ecg, b});
  EXPECT_EQ(res->GetCineLinkTable()->GroupCount(), 0);
  context->SyncCineRanges({ecg, b});
  // Never before the first frame.
  EXPECT_EQ(b->GetCinePlayer().GetRange(), std::make_pair(1, 150));
  EXPECT_EQ(res->GetCineLinkTable()->GetRange(0), std::make_pair(1, 150));
  EXPECT_EQ(ecg->GetCinePlayer().GetRange(), std::make_pair(0, 0));  // no frames, no range
  EXPECT_FALSE(context->AreCinesLinked(b, ecg));
}

TEST_F(DispModeTest, ClearAllCineLeavesNothingToReview) {
  HModeImage* b = res->GetBImg(0);
  HModeImage* am = res->GetAMImg(0);
  FreezeWith(b, res->GetBCCineMemory()->GetPartition(0), 20, 40.0);
  FreezeWith(am, res->GetAMCineMemory()->GetPartition(0), 20, 40.0);
  context->LinkImages({b, am});
  EXPECT_TRUE(context->IsLinkedToAMCine(b));
  res->ClearAllCine();
  EXPECT_FALSE(context->IsLinkedToAMCine(b));
  EXPECT_TRUE(res->GetBCCineMemory()->GetPartition(0)->IsLive());
  EXPECT_TRUE(res->GetPwCinePartition()->IsLive());
  EXPECT_EQ(res->GetCineLinkTable()->GroupCount(), 0);
}
