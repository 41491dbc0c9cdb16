// The dual-B and quad-B states: the pair and quad layouts, the active side
// or quadrant moved by the keys without a new layout, the frozen walks that
// only stop on images holding data, and the return to B1 when the memory no
// longer holds the display's split.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/dispmode/HCompareModeStates.h"
#include "zivudid/component/imaging/dispmode/HMultiBModeStates.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HECGImg.h"

namespace {

constexpr int32_t kDual = 25038, kQuad = 25039, kReevaluate = 2455, kContrast = 25096, kBCSync = 2298,
                  kBiplane = 2466, kCompareChanged = 2446, kCompareQuery = 25220, kUpdate = 1314;

class MultiBTest : public DispModeTest {
 protected:
  MultiBTest() {
    HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    for (auto [key, value] : {std::pair<const char*, int32_t>{"BBLWinStartX", 160}, {"BBLWinStartY", 60},
                              {"BBRWinStartX", 480}, {"BBRWinStartY", 60}, {"BBWinWidth", 320},
                              {"BBWinHeight", 480}, {"FourB_B1_WinStartX", 160}, {"FourB_B1_WinStartY", 60},
                              {"FourB_B4_WinStartX", 480}, {"FourB_B4_WinStartY", 300}, {"FourB_WinWidth", 320},
                              {"FourB_WinHeight", 240}})
      layout.SetValue(key, value);
  }
  ~MultiBTest() override { GetReviewFileState().SetKind(HReviewFileState::kNone); }
  // Frozen, with the B memory split into n and data in the partitions given.
  void FreezeWithData(int32_t n, std::initializer_list<int32_t> holding) {
    root.frozen = 1;
    HModeCineMemory* b = res->GetBCCineMemory();
    b->SetPartitionCount(n);
    for (int32_t i : holding) {
      b->GetPartition(i)->Restart();
      Record(b->GetPartition(i), 20);
      b->GetPartition(i)->Freeze();
    }
  }
  // Layouts put up since the trace was cleared.
  int32_t Announcements() const {
    return static_cast<int32_t>(
        std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("publish 2265", 0) == 0; }));
  }
};

TEST_F(MultiBTest, EventTableOfTheDualAndQuadStates) {
  // Frozen rows here hold no data; the frozen walks are below.
  const std::vector<ModeStep> steps = {
      {0x1211, false, kDual, 0x1212},     {0x1212, false, kDual, 0x1211},   {0x1212, true, kDual, 0x1211},
      {0x1223, false, kDual, 0x1223},     {0x1224, false, kDual, 0x1224},   {0x1224, true, kDual, 0x1223},
      {0x1211, false, kQuad, 0x1301},     {0x1212, true, kQuad, 0x1301},    {0x1223, false, kQuad, 0x1301},
      {0x1223, true, kQuad, 0x1303},      {0x1224, true, kQuad, 0x1304},    {0x1211, false, kContrast, 0x9001},
      {0x1212, true, kContrast, 0x1212},  {0x1212, false, kBCSync, 0x1402}, {0x1211, false, kBiplane, 0x1211},
      {0x1211, true, kReevaluate, 0x1101}, {0x1223, true, kReevaluate, 0x1103},
      {0x1212, false, kReevaluate, 0x1101},
      {0x1301, false, kQuad, 0x1302},     {0x1302, false, kQuad, 0x1303},   {0x1304, false, kQuad, 0x1301},
      {0x1304, true, kQuad, 0x1301},      {0x1303, false, kDual, 0x1211},   {0x1303, true, kDual, 0x1223},
      {0x1304, true, kReevaluate, 0x1104}, {0x1302, false, kReevaluate, 0x1101},
      {0x1301, true, kContrast, 0x1301},
  };
  StartLive();
  ExpectSteps(steps);
}

TEST_F(MultiBTest, LiveDualLaysThePairOutOnceAndTheKeyOnlyMovesTheActiveSide) {
  StartLive();
  trace.clear();
  Mail(kDual);
  ASSERT_EQ(Mode(), 0x1211);
  EXPECT_EQ(res->GetBCCineMemory()->GetPartitionCount(), 2) << "the memory split for two images";
  EXPECT_TRUE(Contains(trace, "B0.SetWindow 160 60 320 480"));
  EXPECT_TRUE(Contains(trace, "B1.SetWindow 480 60 320 480"));
  EXPECT_EQ(Announcements(), 1);
  ASSERT_NE(context->GetAnnouncedFormat(), nullptr);
  EXPECT_EQ(context->GetAnnouncedFormat()->Code(), 1);
  EXPECT_EQ(context->GetAnnouncedFormat()->slots[1], res->GetBImg(0)->GetObjectId());
  EXPECT_EQ(context->GetAnnouncedFormat()->slots[2], res->GetBImg(1)->GetObjectId());
  EXPECT_TRUE(res->GetBImg(0)->IsLive());
  EXPECT_EQ(context->ModeInfo().activeShownIndex, 0);

  // The right side goes live; no new layout, the three images refresh.
  trace.clear();
  Mail(kDual);
  ASSERT_EQ(Mode(), 0x1212);
  EXPECT_EQ(Announcements(), 0);
  EXPECT_FALSE(Contains(trace, "B0.SetWindow 160 60 320 480")) << "the pair is not laid out again";
  EXPECT_TRUE(res->GetBImg(1)->IsLive());
  EXPECT_EQ(context->ModeInfo().activeShownIndex, 1);
  EXPECT_EQ(context->ActiveAreaIndex(), 1);
  EXPECT_EQ(res->GetTransmitterPartner(3794), res->GetBImg(1)->GetObjectId());
}

TEST_F(MultiBTest, FrozenDualKeyScansTheEmptyRightSideUnlessAFileIsReviewed) {
  struct Case {
    const char* name;
    std::initializer_list<int32_t> holding;
    int16_t review;
    int32_t expected;
  };
  const Case cases[] = {
      {"right side holds a picture", {0, 1}, HReviewFileState::kNone, 0x1212},
      {"only the left side: the right is scanned", {0}, HReviewFileState::kNone, 0x1212},
      {"only the left side of a reviewed file", {0}, HReviewFileState::kCine, 0x1211},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StartLive();
    Mail(kDual);
    ASSERT_EQ(Mode(), 0x1211);
    FreezeWithData(2, k.holding);
    GetReviewFileState().SetKind(k.review);
    context->ChangeMode(0x1211);
    trace.clear();
    Mail(kDual);
    EXPECT_EQ(Mode(), k.expected);
    GetReviewFileState().SetKind(HReviewFileState::kNone);
    root.frozen = 0;
    context->ChangeMode(0x1101);
  }
}

TEST_F(MultiBTest, FrozenQuadKeyWalksTheQuadrantsThatHoldData) {
  StartLive();
  Mail(kQuad);
  ASSERT_EQ(Mode(), 0x1301);
  EXPECT_EQ(res->GetBCCineMemory()->GetPartitionCount(), 4);
  EXPECT_TRUE(Contains(trace, "B3.SetWindow 480 300 320 240"));

  // One partition only: the key is answered and nothing changes.
  FreezeWithData(1, {0});
  context->ChangeMode(0x1301);
  Mail(kQuad);
  EXPECT_EQ(Mode(), 0x1301);

  // Quadrants 1 and 2 hold data, 3 does not: 1 -> 2 -> 3 -> back to 1.
  FreezeWithData(4, {0, 1, 2});
  context->ChangeMode(0x1301);
  Mail(kQuad);
  EXPECT_EQ(Mode(), 0x1302);
  trace.clear();
  Mail(kQuad);
  EXPECT_EQ(Mode(), 0x1303);
  EXPECT_EQ(context->ModeInfo().activeShownIndex, 2);
  EXPECT_EQ(context->ModeInfo().shown2DCount, 4);
  Mail(kQuad);
  EXPECT_EQ(Mode(), 0x1301);
  // Quadrant 2 without data: from 2 back to 1.
  res->GetBCCineMemory()->GetPartition(2)->ClearState();
  context->ChangeMode(0x1302);
  Mail(kQuad);
  EXPECT_EQ(Mode(), 0x1301);
}

TEST_F(MultiBTest, MovingTheLiveQuadrantMakesNoNewAnnouncement) {
  StartLive();
  Mail(kQuad);
  ASSERT_EQ(Mode(), 0x1301);
  EXPECT_EQ(context->LayoutClass(), 2);
  trace.clear();
  Mail(kQuad);
  ASSERT_EQ(Mode(), 0x1302);
  EXPECT_EQ(Announcements(), 0);
  EXPECT_TRUE(res->GetBImg(1)->IsLive());
  EXPECT_EQ(context->ActiveAreaIndex(), 1);
}

// Entered from single B, each display puts its layout up once: frozen the
// pair or the quad parent does, live the active image's state does.
TEST_F(MultiBTest, EnteredFromSingleBTheLayoutIsPutUpOnce) {
  struct Case {
    int32_t mode;
    bool frozen;
    int32_t kind;
  };
  for (const Case& k : {Case{0x1211, false, 1}, Case{0x1211, true, 1}, Case{0x1224, true, 1},
                        Case{0x1301, false, 2}, Case{0x1303, true, 2}}) {
    SCOPED_TRACE(std::to_string(k.mode) + (k.frozen ? " frozen" : " live"));
    StartLive();
    if (k.frozen) FreezeWithData(4, {0, 1, 2, 3});
    context->ChangeMode(0x1101);
    trace.clear();
    context->ChangeMode(k.mode);
    ASSERT_EQ(Mode(), k.mode);
    EXPECT_EQ(Announcements(), 1);
    ASSERT_NE(context->GetAnnouncedFormat(), nullptr);
    EXPECT_EQ(context->GetAnnouncedFormat()->Code(), k.kind);
    EXPECT_EQ(context->LayoutClass(), k.kind);
    root.frozen = 0;
    context->ChangeMode(0x1101);
  }
}

// A quadrant without a partition keeps its image detached and takes no
// frozen record; live, only a quadrant whose picture holds data shows its
// ECG strip.
TEST_F(MultiBTest, QuadrantsWithoutDataStayEmpty) {
  StartLive();
  FreezeWithData(2, {0, 1});
  for (int32_t i = 0; i < 2; ++i) res->GetEcgImg(i)->SetEcgOn(1);
  context->ChangeMode(0x1101);
  trace.clear();
  context->ChangeMode(0x1301);
  ASSERT_EQ(Mode(), 0x1301);
  EXPECT_EQ(res->GetBImg(2)->GetCineObject(), nullptr);
  EXPECT_EQ(res->GetBImg(3)->GetCineObject(), nullptr);
  EXPECT_TRUE(Contains(trace, "B1.ApplyCineParaRec Bpart1"));
  EXPECT_FALSE(Contains(trace, "B2.ApplyCineParaRec Bpart2"));

  root.frozen = 0;
  context->ChangeMode(0x1101);
  res->GetEcgImg(0)->SetEcgOn(1);
  res->GetEcgImg(1)->SetEcgOn(1);
  context->ChangeMode(0x1301);
  ASSERT_EQ(Mode(), 0x1301);
  EXPECT_FALSE(res->GetEcgImg(1)->IsActive()) << "an empty live quadrant shows no strip";
}

TEST_F(MultiBTest, UnfreezingWithAnotherSplitStartsOverInB1) {
  struct Case {
    int32_t mode, split;
    bool stays;
  };
  for (const Case& k : {Case{0x1301, 4, true}, Case{0x1302, 2, false}, Case{0x1211, 2, true},
                        Case{0x1212, 4, false}}) {
    SCOPED_TRACE(std::to_string(k.mode) + " split " + std::to_string(k.split));
    StartLive();
    context->ChangeMode(k.mode);
    ASSERT_EQ(Mode(), k.mode);
    Freeze();
    res->GetBCCineMemory()->SetPartitionCount(k.split);
    Unfreeze();
    EXPECT_EQ(Mode(), k.stays ? k.mode : 0x1101);
    root.frozen = 0;
    context->ChangeMode(0x1101);
  }
}

TEST_F(MultiBTest, LiveDualFreezeUnfreezeTrace) {
  StartLive();
  Record(res->GetBCCineMemory()->GetPartition(0), 60);
  trace.clear();
  trace.push_back("-- dual");
  Mail(kDual);
  Record(res->GetBCCineMemory()->GetPartition(0), 60);
  trace.push_back("-- freeze");
  Freeze();
  trace.push_back("-- unfreeze");
  Unfreeze();
  EXPECT_EQ(Mode(), 0x1211);
  ExpectGoldenTrace("twob_freeze_unfreeze.txt");
}

// Cine compare from a frozen B display: two copies of the compared area's
// partition, shown by the compare's own pictures over the pair that area
// stands in (the main pictures put away), the other side converted as the
// compared area scanned; Update hands the review from side to side and each
// side keeps its own ranges; every other event stays in the display.
TEST_F(MultiBTest, CineCompareReviewsTwoCopiesOfTheComparedPartitionSideBySide) {
  struct Case {
    int32_t from, area, first;
  };
  for (const Case& k : {Case{0x1101, 0, 0}, Case{0x1212, 1, 0}, Case{0x1304, 3, 2}}) {
    SCOPED_TRACE(std::to_string(k.from));
    StartLive();
    context->ChangeMode(k.from);
    FreezeWithData(k.from == 0x1101 ? 1 : k.from == 0x1212 ? 2 : 4, {k.area});
    context->ChangeMode(k.from);
    ASSERT_EQ(Mode(), k.from);
    trace.clear();
    Mail(kCompareChanged, 65, 1);
    ASSERT_EQ(Mode(), HCompareTwoBMode::kId);
    auto* state = dynamic_cast<HCompareTwoBMode*>(context->GetRoot()->FindState(HCompareTwoBMode::kId));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetPreviousModeId(), k.from);
    EXPECT_EQ(Mail(kCompareQuery, 9), 1);
    HModeImage* left = res->GetCompareBImg(0);
    HModeImage* right = res->GetCompareBImg(1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    for (int32_t side = 0; side < 2; ++side) {
      EXPECT_FALSE(res->GetBImg(k.first + side)->IsActive()) << "the main picture under the side";
      HModeImage* image = side == 0 ? left : right;
      HModeCinePartition* copy = res->GetCompareBPart(side);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(image->GetCineObject(), copy);
      EXPECT_TRUE(image->IsActive());
      // A copy of the compared partition: its frames, its channel.
      EXPECT_EQ(copy->GetFrameCount(), 20);
      EXPECT_EQ(copy->GetBound()->GetIndex(), k.area);
      EXPECT_EQ(copy->GetBound()->GetObjectId(), 3924 + side);
      const bool other = k.first + side != k.area;
      EXPECT_EQ(Contains(trace, image->GetName() + ".ReviewCineOf " + std::to_string(other ? k.area : -1)), true);
    }
    EXPECT_TRUE(left->IsControlled());
    EXPECT_FALSE(right->IsControlled());
    EXPECT_EQ(Announcements(), 1);

    // Each side keeps its range across the switches.
    HModeLinkTable* links = res->GetCineLinkTable();
    links->SetRange(k.area, 2, 5);
    Mail(kUpdate);
    EXPECT_EQ(state->GetControlledSide(), 1);
    EXPECT_TRUE(right->IsControlled());
    EXPECT_FALSE(left->IsControlled());
    EXPECT_EQ(context->ModeInfo().active2D[0], right);
    links->SetRange(k.area, 7, 9);
    Mail(kUpdate);
    EXPECT_EQ(links->GetRange(k.area), (std::pair<int32_t, int32_t>{2, 5}));
    Mail(kUpdate);
    EXPECT_EQ(links->GetRange(k.area), (std::pair<int32_t, int32_t>{7, 9}));
    // The other keys change nothing here.
    for (int32_t mail : {kDual, kQuad, kReevaluate, kContrast, 25040})
      Mail(mail);
    EXPECT_EQ(Mode(), HCompareTwoBMode::kId);

    // The switch off: back to where it came from, the copies gone and the
    // compared image on its own partition again.
    Mail(kCompareChanged, 65, 0);
    EXPECT_EQ(Mode(), k.from);
    EXPECT_EQ(Mail(kCompareQuery, 9), 0);
    EXPECT_EQ(res->GetCompareBPart(0), nullptr);
    EXPECT_EQ(res->GetBImg(k.area)->GetCineObject(), res->GetBCCineMemory()->GetPartition(k.area));
    root.frozen = 0;
    context->ChangeMode(0x1101);
  }
}

// Beside the program's pictures, the compare's sides are image objects of
// their own (B 3914, 3915 and ECG 3918, 3919) drawn by image index in the
// engine areas of the pair the compared area stands in: they, not the main
// pictures, are what the layout and the mode's description carry and what
// the B and ECG controls act on. Each takes the compared area's records, and
// a record a side changes is the side's alone. Leaving, each is announced
// to the image layer (object 3760, mail 25275) while it still exists, and
// then deleted.
TEST_F(MultiBTest, CineCompareShowsItsOwnPicturesAndAnnouncesEachBeforeDeletingIt) {
  struct Dropped {
    int32_t id;
    bool existed;
  };
  class ImageLayer : public HObject {
   public:
    ImageLayer() : HObject(nullptr, 3760) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 25275)
        dropped.push_back({static_cast<int32_t>(r.data), FindObjectById(static_cast<int32_t>(r.data)) != nullptr});
    }
    std::vector<Dropped> dropped;
  } layer;
  HBCImg b0(nullptr, 3737), b1(nullptr, 3738);
  HECGImg e0(nullptr, 0), e1(nullptr, 1);
  res->TakeBImage(0, &b0);
  res->TakeBImage(1, &b1);
  res->TakeEcgImage(0, &e0);
  res->TakeEcgImage(1, &e1);
  struct Case {
    int32_t from, area;
  };
  for (const Case& k : {Case{0x1101, 0}, Case{0x1212, 1}}) {
    SCOPED_TRACE(std::to_string(k.from));
    b0.GetParaRec().depthLevel = 7;
    b1.GetParaRec().depthLevel = 3;
    const int32_t areaDepth = k.area == 0 ? 7 : 3;
    StartLive();
    context->ChangeMode(k.from);
    FreezeWithData(k.area == 0 ? 1 : 2, {k.area});
    context->ChangeMode(k.from);
    ASSERT_EQ(Mode(), k.from);
    layer.dropped.clear();
    Mail(kCompareChanged, 65, 1);
    ASSERT_EQ(Mode(), HCompareTwoBMode::kId);
    for (int32_t side = 0; side < 2; ++side) {
      auto* image = dynamic_cast<HBCImg*>(FindObjectById(3914 + side));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(res->GetCompareBImg(side)->GetImage(), image);
      EXPECT_EQ(image->GetImgIndex(), (side == 0 ? b0 : b1).GetImgIndex()) << "drawn where the main picture was";
      EXPECT_EQ(image->GetParaRec().depthLevel, areaDepth) << "the compared area's records";
      EXPECT_TRUE(image->IsActive());
      EXPECT_NE(dynamic_cast<HECGImg*>(FindObjectById(3918 + side)), nullptr);
      EXPECT_EQ(res->GetCompareEcgImg(side)->GetImage(), FindObjectById(3918 + side));
    }
    EXPECT_FALSE(b0.IsActive() || b1.IsActive()) << "the main pictures are put away";
    const HDispFormatInfo* layout = context->GetAnnouncedFormat();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(std::vector<int32_t>(layout->slots, layout->slots + 10),
              (std::vector<int32_t>{1, 3914, 3915, 3741, 3814, 3813, 3918, 3919, 0, 1}));
    const HDispModeInfo& info = context->ModeInfo();
    ASSERT_EQ(info.shown2DCount, 2);
    EXPECT_EQ(info.shown2D[0]->GetObjectId(), 3914);
    EXPECT_EQ(info.shown2D[1]->GetObjectId(), 3915);
    EXPECT_EQ(info.shownEcg[0]->GetObjectId(), 3918);
    EXPECT_EQ(info.shownEcg[1]->GetObjectId(), 3919);
    EXPECT_EQ(info.active2D[0]->GetObjectId(), 3914);
    EXPECT_EQ(res->GetTransmitterPartner(3794), 3914);
    EXPECT_EQ(res->GetTransmitterPartner(3810), 3918);
    Mail(kUpdate);
    EXPECT_EQ(context->ModeInfo().active2D[0]->GetObjectId(), 3915);
    EXPECT_EQ(res->GetTransmitterPartner(3794), 3915);
    EXPECT_EQ(res->GetTransmitterPartner(3810), 3919);
    // The controlled side's depth changed: the main pictures keep theirs.
    dynamic_cast<HBCImg*>(FindObjectById(3915))->GetParaRec().depthLevel = 11;
    EXPECT_TRUE(layer.dropped.empty());
    Mail(kCompareChanged, 65, 0);
    ASSERT_EQ(Mode(), k.from);
    ASSERT_EQ(layer.dropped.size(), 4U);
    const int32_t order[] = {3915, 3919, 3914, 3918};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(layer.dropped[i].id, order[i]);
      EXPECT_TRUE(layer.dropped[i].existed) << order[i] << " announced after it was deleted";
    }
    for (int32_t id : {3914, 3915, 3918, 3919}) EXPECT_EQ(FindObjectById(id), nullptr) << id;
    EXPECT_EQ(b0.GetParaRec().depthLevel, 7);
    EXPECT_EQ(b1.GetParaRec().depthLevel, 3);
    EXPECT_TRUE(res->GetBImg(k.area)->IsActive());
    root.frozen = 0;
    context->ChangeMode(0x1101);
  }
  res->TakeBImage(0, nullptr);
  res->TakeBImage(1, nullptr);
  res->TakeEcgImage(0, nullptr);
  res->TakeEcgImage(1, nullptr);
}

// The traces recorded beside B go into the compare set too: each side's
// trace pictures review that side's copies and step with its B frames when
// linked with them, a trace holding nothing or not linked stays out, and
// leaving, each copied partition takes the kept side's review while the
// players review the main partitions again.
TEST_F(MultiBTest, CineCompareCopiesTheTracesBesideBAndStepsThemWithTheirSide) {
  for (const bool linked : {true, false}) {
    SCOPED_TRACE(linked);
    StartLive();
    FreezeWithData(1, {0});
    HModeCinePartition* pw = res->GetPwCinePartition();
    HModeCinePartition* m = res->GetMCineMemory()->GetPartition(0);
    HModeCinePartition* ecg = res->GetEcgCineMemory()->GetPartition(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(ecg, nullptr);
    for (HModeCinePartition* trace : {pw, m, ecg}) {
      trace->Restart();
      Record(trace, 300);
      trace->Freeze();
    }
    HModeLinkTable* links = res->GetCineLinkTable();
    links->Clear();
    if (linked) links->AddGroup({HCineIndex::kB0, HCineIndex::kPw, HCineIndex::kM0, HCineIndex::kEcg0});
    HModeImage* pwImage = res->GetPwImg();
    HModeImage* mImage = res->GetMImg(0);
    for (HModeImage* image : {res->GetBImg(0), pwImage, mImage}) image->Freeze();
    pwImage->GetCinePlayer().TakePartition(pw);
    mImage->GetCinePlayer().TakePartition(m);
    context->ChangeMode(0x1101);
    Mail(kCompareChanged, 65, 1);
    ASSERT_EQ(Mode(), HCompareTwoBMode::kId);

    EXPECT_EQ(res->GetCompareCopy(HDispModeRes::kCompareAM, 0), nullptr) << "a copy of a trace holding nothing";
    for (int32_t side = 0; side < 2; ++side) {
      for (auto [kind, id] : {std::pair{HDispModeRes::kComparePw, 3930}, std::pair{HDispModeRes::kCompareM, 3932},
                              std::pair{HDispModeRes::kCompareEcg, 3928}}) {
        HModeCinePartition* copy = res->GetCompareCopy(kind, side);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetBound()->GetObjectId(), id + side);
        EXPECT_EQ(copy->GetFrameCount(), 300);
        EXPECT_EQ(copy->GetIndex(), kind == HDispModeRes::kComparePw ? HCineIndex::kPw
                                    : kind == HDispModeRes::kCompareM ? HCineIndex::kM0
                                                                       : HCineIndex::kEcg0);
      }
      // Each side's ECG window reviews its own copy.
      EXPECT_EQ(res->GetCompareEcgImg(side)->GetCineObject(), res->GetCompareCopy(HDispModeRes::kCompareEcg, side));
    }
    const auto expectSide = [&](int32_t side) {
      SCOPED_TRACE(side);
      HModeCinePartition* pwCopy = res->GetCompareCopy(HDispModeRes::kComparePw, side);
      HModeCinePartition* mCopy = res->GetCompareCopy(HDispModeRes::kCompareM, side);
      EXPECT_EQ(pwImage->GetCineObject(), pwCopy);
      EXPECT_EQ(mImage->GetCineObject(), mCopy);
      HModeCinePlayer* chosen = res->GetCinePlayerCtrl()->GetPlayer();
      HModeImage* b = res->GetCompareBImg(side);
      if (linked) {
        ASSERT_EQ(chosen, res->GetLinkedCinePlayer());
        const std::vector<HModeCinePlayer*> together{&b->GetCinePlayer(), &pwImage->GetCinePlayer(),
                                                     &mImage->GetCinePlayer(), &res->GetCompareEcgImg(side)->GetCinePlayer()};
        EXPECT_EQ(res->GetLinkedCinePlayer()->GetPlayers(), together);
      } else {
        EXPECT_EQ(chosen, &b->GetCinePlayer()) << "an unlinked trace steps with the side";
      }
    };
    expectSide(0);
    Mail(kUpdate);
    expectSide(1);
    // The second side reviewed on to another moment, and kept.
    res->GetCompareCopy(HDispModeRes::kComparePw, 1)->GetBound()->ShowFrame(0, 120);
    res->GetCompareCopy(HDispModeRes::kCompareM, 1)->GetBound()->ShowFrame(0, 77);
    res->GetCompareCopy(HDispModeRes::kCompareEcg, 1)->GetBound()->ShowFrame(0, 55);
    Mail(kCompareChanged, 65, 0);
    ASSERT_EQ(Mode(), 0x1101);
    EXPECT_EQ(res->GetCompareCopy(HDispModeRes::kComparePw, 0), nullptr);
    EXPECT_EQ(pw->GetBound()->GetPosition(), 120);
    EXPECT_EQ(m->GetBound()->GetPosition(), 77);
    EXPECT_EQ(ecg->GetBound()->GetPosition(), 55);
    EXPECT_EQ(pwImage->GetCinePlayer().GetPartition(), pw) << "the player keeps reviewing a dropped copy";
    EXPECT_EQ(mImage->GetCinePlayer().GetPartition(), m);
    EXPECT_EQ(res->GetBImg(0)->GetCinePlayer().GetPartition(), res->GetBCCineMemory()->GetPartition(0));
    EXPECT_EQ(res->GetCompareBImg(0), nullptr) << "the compare's pictures go with it";
    root.frozen = 0;
    context->ChangeMode(0x1101);
  }
}

// Unfreezing leaves cine compare for B of the compared area, through
// NullMode to B1 when the memory is split; live, or frozen with nothing
// stored for the controlled area, the switch changes nothing.
TEST_F(MultiBTest, CineCompareLeavesToLiveBAndIsRefusedLive) {
  struct Case {
    int32_t from, split, area, to;
  };
  for (const Case& k : {Case{0x1101, 1, 0, 0x1101}, Case{0x1212, 2, 1, 0x1101}}) {
    SCOPED_TRACE(std::to_string(k.from));
    StartLive();
    context->ChangeMode(k.from);
    FreezeWithData(k.split, {k.area});
    context->ChangeMode(k.from);
    context->CompareAreaIndex() = k.area;
    context->ChangeMode(HCompareTwoBMode::kId);
    ASSERT_EQ(Mode(), HCompareTwoBMode::kId);
    trace.clear();
    Unfreeze();
    EXPECT_EQ(Mode(), k.to);
    EXPECT_EQ(Mail(kCompareQuery, 9), 0);
    root.frozen = 0;
    context->ChangeMode(0x1101);
  }
  StartLive();
  Mail(kCompareChanged, 65, 1);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(Mail(kCompareQuery, 9), 0);

  struct Empty {
    int32_t from, split;
    std::initializer_list<int32_t> holding;
    int32_t area;
  };
  // Nothing stored at all; the other side of a pair stored, the controlled
  // one not; an area past the memory's split.
  for (const Empty& k : {Empty{0x1101, 1, {}, 0}, Empty{0x1212, 2, {0}, 1}, Empty{0x1101, 1, {0}, 2}}) {
    SCOPED_TRACE(std::to_string(k.from) + " area " + std::to_string(k.area));
    StartLive();
    context->ChangeMode(k.from);
    FreezeWithData(k.split, k.holding);
    context->ChangeMode(k.from);
    ASSERT_EQ(Mode(), k.from);
    trace.clear();
    if (k.area == 0 || k.from == 0x1212) {
      Mail(kCompareChanged, 65, 1);
    } else {
      // Entered by another part of the system for an area it names.
      context->CompareAreaIndex() = k.area;
      context->ChangeMode(HCompareTwoBMode::kId);
    }
    EXPECT_EQ(Mode(), k.from);
    EXPECT_EQ(Mail(kCompareQuery, 9), 0);
    EXPECT_EQ(context->CineCompareOn(), 0);
    EXPECT_EQ(res->GetCompareBPart(0), nullptr);
    EXPECT_EQ(Announcements(), 0) << "the display stays as it was";
    EXPECT_TRUE(res->GetBImg(k.area == 1 ? 1 : 0)->IsActive());
    root.frozen = 0;
    context->ChangeMode(0x1101);
  }
  // A restart into it with nothing stored starts in B.
  FreezeWithData(1, {});
  context->RestartInMode(HCompareTwoBMode::kId);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(res->GetCompareBPart(0), nullptr);
}

// The two partitions' display answers every event with nothing.
TEST_F(MultiBTest, CompareOfTwoPartitionsShowsBothAndIgnoresEveryEvent) {
  StartLive();
  FreezeWithData(2, {0, 1});
  context->BBaseAreaIndex() = 1;
  context->ChangeMode(HCompareTwoBFrmMode::kId);
  ASSERT_EQ(Mode(), HCompareTwoBFrmMode::kId);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(res->GetBImg(i)->IsActive()) << i;
    EXPECT_EQ(res->GetBImg(i)->GetCineObject(), res->GetBCCineMemory()->GetPartition(i)) << i;
  }
  EXPECT_TRUE(res->GetBImg(1)->IsControlled());
  EXPECT_EQ(Mail(kCompareQuery, 9), 1);
  for (int32_t mail : {kDual, kQuad, kReevaluate, kUpdate, kCompareChanged}) Mail(mail);
  Unfreeze();
  EXPECT_EQ(Mode(), HCompareTwoBFrmMode::kId);
  context->ChangeMode(0x1101);
  EXPECT_EQ(Mail(kCompareQuery, 9), 0);
}

}  // namespace
