// The single-B states: start-up into B1 live, freeze and unfreeze in place,
// the frozen step through the images, and the event table of B1 to B4.
#include <algorithm>

#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/component/imaging/dispmode/HBModeStates.h"
#include "zivudid/component/imaging/dispmode/HContrastModeStates.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDualTrigModeStates.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"


TEST_F(DispModeTest, LiveFreezeStepUnfreezeTrace) {
  StartLive();
  Record(res->GetBCCineMemory()->GetPartition(0), 300);
  trace.push_back("-- freeze");
  Freeze();
  trace.push_back("-- step");
  EXPECT_EQ(Mail(2455), 0);  // one image frozen: the step stays on B1
  trace.push_back("-- unfreeze");
  Unfreeze();
  EXPECT_EQ(Mode(), 0x1101);
  ExpectGoldenTrace("live_freeze_step_unfreeze.txt");
}

TEST_F(DispModeTest, FrozenEntryTrace) {
  StartLive();
  Record(res->GetBCCineMemory()->GetPartition(0), 120);
  Freeze();
  trace.clear();
  context->ChangeMode(0x1101);  // re-entered while frozen: the review display
  EXPECT_EQ(context->ModeInfo().frozen, 1);
  ExpectGoldenTrace("frozen_entry.txt");
}

TEST_F(DispModeTest, StartsInNullModeAndEntersB1Live) {
  EXPECT_EQ(Mode(), -1);
  EXPECT_EQ(Mail(25048), 0);  // the description is all zero but frozen
  EXPECT_EQ(reinterpret_cast<const HDispModeInfo*>(Mail(25047))->frozen, 1);
  EXPECT_EQ(context->GetPreviousModeId(), -1);
  EXPECT_EQ(context->GetAnnouncedFormat(), nullptr) << "no screen format before a mode";
  StartLive();
  EXPECT_EQ(Mode(), 0x1101);
  // The format put up names the mode's B image and ECG image; a screen made
  // later reads it from the context.
  ASSERT_NE(context->GetAnnouncedFormat(), nullptr);
  EXPECT_EQ(context->GetAnnouncedFormat()->Code(), 0);
  EXPECT_EQ(context->GetAnnouncedFormat()->slots[1], res->GetBImg(0)->GetObjectId());
  EXPECT_EQ(context->GetAnnouncedFormat()->slots[5], res->GetEcgImg(0)->GetObjectId());
  const HDispModeInfo& info = context->ModeInfo();
  EXPECT_EQ(info.modeId, 0x1101);
  EXPECT_EQ(info.frozen, 0);
  ASSERT_EQ(info.shown2DCount, 1);
  EXPECT_EQ(info.shown2D[0], res->GetBImg(0));
  EXPECT_EQ(info.zoomNaviImg, res->GetZoomNaviImg());
  EXPECT_TRUE(res->GetBImg(0)->IsLive());
  EXPECT_TRUE(res->GetBImg(0)->IsActive());
  EXPECT_EQ(res->GetBImg(0)->GetCineObject(), res->GetBCCineMemory()->GetPartition(0));
  // The single-B group split every memory for one image.
  for (HModeCineMemory* m : {res->GetBCCineMemory(), res->GetAMCineMemory(), res->GetEcgCineMemory(),
                             res->GetMCineMemory()})
    EXPECT_EQ(m->GetPartitionCount(), 1);
  EXPECT_EQ(res->GetTransmitterPartner(3794), 3737);
  // The announcements: the coming mode, then the filled description.
  EXPECT_LT(Position(trace, "publish 2314 p4353"), Position(trace, "publish 2313 p0 mode=4353 frozen=0"));
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 0 3737 3741 3813 3814 3756"));
}

TEST_F(DispModeTest, FreezeReviewsTheRecordedFrames) {
  StartLive();
  HModeCinePartition* part = res->GetBCCineMemory()->GetPartition(0);
  Record(part, 300);
  Freeze();
  HModeImage* b = res->GetBImg(0);
  EXPECT_FALSE(b->IsLive());
  EXPECT_EQ(part->GetState(), HModeCinePartition::State::kFrozen);
  EXPECT_FALSE(part->IsLive());
  // 8 s at 40 ms a frame: the last 200 frames.
  EXPECT_EQ(b->GetCinePlayer().GetRange(), std::make_pair(100, 300));
  EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), &b->GetCinePlayer());
  EXPECT_EQ(context->ModeInfo().frozen, 1);
  // The settings of the live image were kept before it froze.
  EXPECT_EQ(GetImgParaBackup().b.from, b);
  EXPECT_LT(Position(trace, "B0.Freeze"), Position(trace, "B0.player.SetRange 100 300"));
  EXPECT_LT(Position(trace, "B0.player.SetRange 100 300"), Position(trace, "CineCtrl.EnterManual 1"));
  EXPECT_LT(Position(trace, "CineCtrl.EnterManual 1"), Position(trace, "publish 2243 p0 d1"));
}

TEST_F(DispModeTest, UnfreezeStaysOnlyWithOnePartition) {
  StartLive();
  Freeze();
  trace.clear();
  Unfreeze();
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(res->GetBImg(0)->IsLive());
  EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), nullptr);
  EXPECT_FALSE(Contains(trace, "publish 2314 p4353"));

  // A frozen dual acquisition: the way back goes through NullMode to B1.
  Freeze();
  res->GetBCCineMemory()->SetPartitionCount(2);
  trace.clear();
  Unfreeze();
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(res->GetBCCineMemory()->GetPartitionCount(), 1);
  EXPECT_TRUE(Contains(trace, "publish 2314 p4353"));
  EXPECT_TRUE(Contains(trace, "imaging pause"));
}

TEST_F(DispModeTest, FrozenStepWalksTheImagesThatHoldData) {
  StartLive();
  Freeze();
  HModeCineMemory* b = res->GetBCCineMemory();
  b->SetPartitionCount(3);
  for (int32_t i : {1, 2}) {
    b->GetPartition(i)->Restart();
    Record(b->GetPartition(i), 10);
    b->GetPartition(i)->Freeze();
  }
  EXPECT_EQ(Mail(2455), 1);
  EXPECT_EQ(Mode(), 0x1102);
  EXPECT_EQ(Mail(2455), 1);
  EXPECT_EQ(Mode(), 0x1103);
  // No fourth partition: back to B1.
  EXPECT_EQ(Mail(2455), 1);
  EXPECT_EQ(Mode(), 0x1101);
  // Partition 2 without data: B2 returns to B1, not on to B3.
  b->GetPartition(2)->ClearState();
  Mail(2455);
  EXPECT_EQ(Mode(), 0x1102);
  Mail(2455);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(context->GetPreviousModeId(), 0x1102);
}

TEST_F(DispModeTest, SingleBEventTable) {
  // Keys that lead into later displays land in their states; keys a state
  // lists but does not act on are still answered.
  const std::vector<ModeStep> steps = {
      {0x1101, false, 25038, 0x1211}, {0x1102, true, 25038, 0x1212}, {0x1103, false, 25038, 0x1103},
      {0x1103, true, 25038, 0x1223},  {0x1104, false, 25039, 0x1301}, {0x1104, true, 25039, 0x1304},
      {0x1102, false, 2298, 0x1402},  {0x1101, false, 25096, 0x9001}, {0x1101, true, 25096, 0x1101},
      {0x1103, false, 2466, 0xD001},
  };
  StartLive();
  ExpectSteps(steps);
}

TEST_F(DispModeTest, LiveB2ReturnsToB1WithColourOff) {
  StartLive();
  sinks[3668]->colour[0] = 1;
  sinks[3668]->colour[1] = 2;
  context->ChangeMode(0x1102);
  EXPECT_EQ(Mail(2455), 1);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(sinks[3668]->colour[0], 0);
  EXPECT_EQ(sinks[3668]->colour[1], 0);
  EXPECT_EQ(context->ColorOffOnEntry(), 0);
}

TEST(FollowBColor, RecordRules) {
  struct Case {
    int32_t in[4];
    bool off;
    int32_t out[2];
  };
  const Case cases[] = {
      {{1, 0, 5, 0}, false, {1, 3}}, {{1, 1, 0, 0}, false, {1, 3}}, {{1, 2, 0, 0}, false, {1, 4}},
      {{0, 3, 0, 0}, false, {0, 1}}, {{0, 4, 0, 0}, false, {0, 2}}, {{0, 2, 0, 3}, false, {0, 3}},
      {{1, 2, 0, 1}, false, {1, 1}}, {{1, 2, 0, 2}, false, {1, 2}}, {{1, 4, 7, 1}, true, {0, 0}},
  };
  for (const Case& c : cases) {
    int32_t v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    FollowBColorRecord(v, c.off);
    EXPECT_EQ(v[0], c.out[0]);
    EXPECT_EQ(v[1], c.out[1]);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 0);
  }
}

// The views ask the fixed B link for the gray map; it has to reach the image
// the display mode made the partner, and only that question goes through.
TEST_F(DispModeTest, TheBLinkHandsTheGrayMapQuestionToItsPartnerImage) {
  struct GrayImage : HObject {
    GrayImage() : HObject(nullptr, 3737) {}
    void OnMail(HMessage& r) override {
      asked.push_back(r.mailId);
      if (r.mailId == 24988) r.result = reinterpret_cast<intptr_t>(colours);
    }
    uint32_t colours[256] = {};
    std::vector<int32_t> asked;
  } image;
  HObject asker;
  EXPECT_EQ(asker.SendMail(3794, 24988, 0, 0), 0) << "no partner before a mode";
  StartLive();
  EXPECT_EQ(asker.SendMail(3794, 24988, 0, 0), reinterpret_cast<intptr_t>(image.colours));
  EXPECT_EQ(asker.SendMail(3794, 25064, 0, 0), 0);
  EXPECT_EQ(image.asked, std::vector<int32_t>{24988});
  res->SetTransmitterPartner(3794, 0);
  EXPECT_EQ(asker.SendMail(3794, 24988, 0, 0), 0);
}

// The B/colour synchronised display: entered from B by the sync switch, it
// puts B on the right and its twin (the same frames without colour) on the
// left, holds the switch on while it stands, and leaves it off; frozen, the
// twin freezes with B, and it stays live again only with colour on.
class BCSyncTest : public DispModeTest {
 protected:
  // The front end's colour mode answers what the test sets.
  struct ColourSink : MailSink {
    using MailSink::MailSink;
    void OnMail(HMessage& r) override {
      MailSink::OnMail(r);
      if (r.mailId == 24487) r.result = answer;
    }
    intptr_t answer = 1;
  };
  BCSyncTest() {
    HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    for (auto [key, value] :
         {std::pair<const char*, int32_t>{"BBLWinStartX", 160}, {"BBLWinStartY", 60}, {"BBRWinStartX", 480},
          {"BBRWinStartY", 60}, {"BBWinWidth", 320}, {"BBWinHeight", 480}, {"BBDREcgWinStartX", 160},
          {"BBDREcgWinStartY", 550}, {"BBDREcgWinWidth", 640}, {"BBDREcgWinHeight", 60}})
      layout.SetValue(key, value);
    sinks.erase(3668);
    auto sink = std::make_unique<ColourSink>(3668, trace);
    colour = sink.get();
    sinks[3668] = std::move(sink);
  }
  intptr_t SyncSwitch() { return context->SendMail(3798, 25025, DispModeIds::kQueryOp, 0); }
  // A value of an image's record, set and read as the image's own mail does.
  void SetOn(int32_t image, int32_t mail, intptr_t value) {
    HImgParaQuery query{DispModeIds::kSetOp, mail, value, 0};
    asker.SendMail(image, 25018, 0, reinterpret_cast<intptr_t>(&query));
  }
  intptr_t ValueOf(int32_t image, int32_t mail) {
    HImgParaQuery query{DispModeIds::kQueryOp, mail, 0, 0};
    asker.SendMail(image, 25018, 0, reinterpret_cast<intptr_t>(&query));
    return query.result;
  }
  HObject asker;
  HBCSyncMode* State(int32_t id) { return dynamic_cast<HBCSyncMode*>(context->GetRoot()->FindState(id)); }
  ColourSink* colour = nullptr;
};

TEST_F(BCSyncTest, TheTwinStandsLeftOfBWhileTheSwitchIsOn) {
  StartLive();
  trace.clear();
  Mail(2298, 0, 1);
  ASSERT_EQ(Mode(), 0x1401);
  HModeImage* twin = State(0x1401)->GetSlave();
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->GetObjectId(), 3817);
  EXPECT_TRUE(twin->IsActive() && twin->IsLive());
  EXPECT_TRUE(Contains(trace, "S.SetWindow 160 60 320 480"));
  EXPECT_TRUE(Contains(trace, "B0.SetWindow 480 60 320 480"));
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 1 3817 3737 3741 3814 3813"));
  EXPECT_EQ(context->LayoutClass(), 3);
  const HDispModeInfo& info = context->ModeInfo();
  EXPECT_EQ(info.shown2DCount, 2);
  EXPECT_EQ(info.active2D[0], res->GetBImg(0));
  EXPECT_EQ(info.active2D[1], twin);
  EXPECT_EQ(SyncSwitch(), 1);
  // Frozen, the twin reviews with B; live again with colour, it stays.
  Freeze();
  EXPECT_FALSE(twin->IsLive() || res->GetBImg(0)->IsLive());
  Unfreeze();
  ASSERT_EQ(Mode(), 0x1401);
  EXPECT_TRUE(twin->IsLive() && res->GetBImg(0)->IsLive());
  // Without colour there is no twin to show: B.
  Freeze();
  colour->answer = 0;
  Unfreeze();
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(SyncSwitch(), 0) << "leaving switches synchronisation off";
  EXPECT_EQ(State(0x1401)->GetSlave(), nullptr) << "the twin lives only while the display stands";
  // The next entry makes a new twin; the switch off goes back to B.
  trace.clear();
  Mail(2298, 0, 1);
  ASSERT_EQ(Mode(), 0x1401);
  ASSERT_NE(State(0x1401)->GetSlave(), nullptr);
  Mail(2298, 0, 0);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(Contains(trace, "S.SetActive 0"));
}

// With the program's B image behind B, the twin has an image of its own
// under 3817, which its window's views read: B's records as it comes, B's
// front-end values and display changes while it stands, frozen with B; it
// goes with the display. The dual-trigger display's right picture is one too.
TEST_F(BCSyncTest, TheTwinsOwnImageFollowsBWhileItsDisplayStands) {
  HBCImg b(nullptr, 3737);
  res->TakeBImage(0, &b);
  b.GetParaRec().depthLevel = 7;
  StartLive();
  for (const int32_t display : {0x1401, HDualTrigMode::kId}) {
    SCOPED_TRACE(testing::Message() << std::hex << display);
    if (display == 0x1401)
      Mail(2298, 0, 1);
    else
      Mail(25091, 2, HDualTrigMode::kId);
    ASSERT_EQ(Mode(), display);
    auto* own = dynamic_cast<HBCSyncSlaverImg*>(FindObjectById(3817));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->GetImgIndex(), b.GetImgIndex()) << "an engine slot of its own";
    EXPECT_EQ(own->GetParaRec().depthLevel, 7);
    EXPECT_TRUE(own->IsActive() && own->IsLive() && own->IsShown());
    EXPECT_EQ(own->GetRectWidth(), 320);
    EXPECT_EQ(own->GetRectHeight(), 480);
    // B's gain from the front end, B's grey rejection changed and back.
    HFeParaTransmitterManager::Instance().Channel(kFeChannelBC).Transmit(1892, 61);
    EXPECT_EQ(own->GetQueryProxy()->GetBGain(), 61);
    const intptr_t rejection = ValueOf(3737, 24981);
    SetOn(3737, 24981, rejection + 2);
    ASSERT_NE(ValueOf(3737, 24981), rejection);
    EXPECT_EQ(ValueOf(3817, 24981), ValueOf(3737, 24981));
    SetOn(3737, 24981, rejection);
    EXPECT_EQ(ValueOf(3817, 24981), rejection);
    Freeze();
    EXPECT_FALSE(own->IsLive());
    Unfreeze();
    ASSERT_EQ(Mode(), display);
    EXPECT_TRUE(own->IsLive());
    context->ChangeMode(0x1101);
    EXPECT_EQ(FindObjectById(3817), nullptr);
  }
  res->TakeBImage(0, nullptr);
}

// A change of B's grey map number hands the twin B's table itself: B is
// asked for it, and the twin keeps it under that number and shows it, its
// window drawn through the twin's own maps. The same number again, a
// number outside the maps or no table from B leave the twin's map as it was.
TEST_F(BCSyncTest, TheTwinTakesBsGreyMapTableUnderItsNumberAndKeepsItsOwnWithoutOne) {
  // B answers its table's address with the table the case hands it.
  class TableMaster : public HBCImg {
   public:
    using HBCImg::HBCImg;
    void QueryPara(HImgParaQuery* query) override {
      if (query->mailId != 24980 || query->param != DispModeIds::kQueryOp) {
        HBCImg::QueryPara(query);
        return;
      }
      ++asked;
      query->result = reinterpret_cast<intptr_t>(handed);
    }
    const uint8_t* handed = nullptr;
    int32_t asked = 0;
  };
  TableMaster b(nullptr, 3737);
  res->TakeBImage(0, &b);
  StartLive();
  Mail(2298, 0, 1);
  ASSERT_EQ(Mode(), 0x1401);
  auto* own = dynamic_cast<HBCSyncSlaverImg*>(FindObjectById(3817));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(HBaseImgParam::GetBcTwinLook(b.GetImgIndex()), own->GetImgIndex()) << "the twin shows B's maps";
  const auto shownCurve = [&] {
    const auto* curve = reinterpret_cast<const uint8_t*>(ValueOf(3817, 24980));
    return curve ? std::vector<uint8_t>(curve, curve + 256) : std::vector<uint8_t>{};
  };
  const auto palette = [&] {
    HBeImgParam* engine = HBeImgParam::GetInstance();
    HBeImgParamLock lock(engine);
    const HBeImgRecord* record = engine->GetRecord(own->GetImgIndex());
    return record ? record->grayPalette : std::array<uint32_t, 256>{};
  };
  std::array<uint8_t, 256> dark{}, light{};
  for (size_t i = 0; i < 256; ++i) {
    dark[i] = static_cast<uint8_t>(i / 4);
    light[i] = static_cast<uint8_t>(255 - i / 4);
  }
  const std::vector<uint8_t> darkCurve(dark.begin(), dark.end());
  b.handed = dark.data();
  b.PublishMail(2259, 0, 3);
  EXPECT_EQ(b.asked, 1);
  EXPECT_EQ(own->GetMapTables().GetCurrent(), 3);
  EXPECT_EQ(ValueOf(3817, 24986), 3);
  EXPECT_EQ(shownCurve(), darkCurve) << "the twin shows a map of its own, not B's";
  const std::array<uint32_t, 256> darkPalette = palette();
  EXPECT_LE(darkPalette[255] & 0xFF, 0x40u) << "the twin's window is not drawn through B's table";
  struct Case {
    const char* what;
    const uint8_t* handed;
    intptr_t number;
  };
  for (const Case& c : {Case{"the same number", light.data(), 3}, Case{"no table from B", nullptr, 5},
                        Case{"a number outside the maps", light.data(), 19}, Case{"a negative number", light.data(), -1}}) {
    SCOPED_TRACE(c.what);
    b.handed = c.handed;
    b.PublishMail(2259, 0, c.number);
    EXPECT_EQ(own->GetMapTables().GetCurrent(), 3);
    EXPECT_EQ(ValueOf(3817, 24986), 3);
    EXPECT_EQ(shownCurve(), darkCurve);
    EXPECT_EQ(palette(), darkPalette);
  }
  // Another number takes B's table then; heard while another display
  // stands, nothing.
  b.handed = light.data();
  b.PublishMail(2259, 0, 5);
  EXPECT_EQ(own->GetMapTables().GetCurrent(), 5);
  EXPECT_EQ(shownCurve(), std::vector<uint8_t>(light.begin(), light.end()));
  EXPECT_GE(palette()[255] & 0xFF, 0xC0u) << "the twin's window is not drawn through the table taken";
  const int32_t askedBefore = b.asked;
  context->ModeInfo().modeId = 0x1101;
  b.PublishMail(2259, 0, 7);
  context->ModeInfo().modeId = 0x1401;
  EXPECT_EQ(b.asked, askedBefore);
  context->ChangeMode(0x1101);
  EXPECT_EQ(HBaseImgParam::GetBcTwinLook(b.GetImgIndex()), -1) << "B's twin window still looks elsewhere";
  res->TakeBImage(0, nullptr);
}

TEST_F(BCSyncTest, EventTable) {
  // Live, a key keeps the area when the split it needs is already there
  // (each step leaves the split its display made), else the first.
  const std::vector<ModeStep> steps = {
      {0x1403, false, 25038, 0x1211}, {0x1402, false, 25038, 0x1212}, {0x1403, true, 25038, 0x1223},
      {0x1401, false, 25039, 0x1301}, {0x1404, false, 25039, 0x1304}, {0x1402, true, 25039, 0x1302},
      {0x1402, false, 25038, 0x1211},
      {0x1401, false, 25096, 0x9001}, {0x1401, true, 25096, 0x1401},  {0x1401, false, 25040, 0x2001},
  };
  StartLive();
  ExpectSteps(steps);
  struct EventCase {
    int32_t from;
    bool frozen;
    int32_t event;
    intptr_t data;
    int32_t to;
  };
  const EventCase events[] = {
      {0x1401, false, 12, 1, 0x1401}, {0x1403, true, 12, 0, 0x1103}, {0x1403, false, 12, 0, 0x1101},
      {0x1402, true, 1, 0, 0x1102},   {0x1404, false, 1, 0, 0x1101},
  };
  for (const EventCase& e : events) {
    SCOPED_TRACE(testing::Message() << std::hex << e.from << " event " << std::dec << e.event << " d" << e.data);
    root.frozen = e.frozen ? 1 : 0;
    context->ChangeMode(e.from);
    ASSERT_EQ(Mode(), e.from);
    context->DispatchModeEvent(e.event, 0, e.data);
    EXPECT_EQ(Mode(), e.to);
  }
}

// Contrast: the tissue picture, the contrast picture's twin, beside it
// while dual live is on, on the side the setting gives; a value equal to
// what is shown changes nothing; frozen, the time-intensity review shows
// both at half size, and leaving it, or live again, returns to contrast.
TEST_F(BCSyncTest, ContrastShowsTheTissuePictureBesideItWhileDualLiveIsOn) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  for (auto [key, value] : {std::pair<const char*, int32_t>{"FourB_B1_WinStartX", 160}, {"FourB_B1_WinStartY", 60},
                            {"FourB_B2_WinStartX", 480}, {"FourB_B2_WinStartY", 60}, {"FourB_WinWidth", 320},
                            {"FourB_WinHeight", 240}})
    layout.SetValue(key, value);
  auto state = [&](int32_t id) { return dynamic_cast<HContrastMode*>(context->GetRoot()->FindState(id)); };
  auto announcements = [&] {
    return std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("publish 2265", 0) == 0; });
  };
  // "HImgPos" is offered while both pictures are shown (the UI centre's
  // masking mail for its item).
  sinks[UI_CENTER_ID] = std::make_unique<MailSink>(UI_CENTER_ID, trace);
  const auto offered = [&](int32_t on) {
    return Contains(trace, "mail 9 " + std::to_string(UI_MAIL_SET_MASKED) + " p" + std::to_string(on ? 0 : 1) + " d" +
                               std::to_string(HContrastBImgOnLeft::kItem));
  };
  StartLive();
  ASSERT_EQ(Mail(25097, 9), 1) << "dual live starts on";
  trace.clear();
  Mail(25096);
  EXPECT_TRUE(offered(1));
  ASSERT_EQ(Mode(), HContrastMode::kId);
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d16")) << "the front end does not scan for the agent";
  HModeImage* tissue = state(HContrastMode::kId)->GetTissue();
  ASSERT_NE(tissue, nullptr);
  HModeImage* contrast = res->GetBImg(0);
  EXPECT_TRUE(tissue->IsActive() && contrast->IsActive());
  EXPECT_TRUE(Contains(trace, "Tissue.SetWindow 480 60 320 480"));
  EXPECT_TRUE(Contains(trace, "B0.SetWindow 160 60 320 480"));
  // The screen's format names the tissue picture, the contrast picture, the
  // marks' images, the ECG strip and the tissue picture's side.
  const std::string tissueId = std::to_string(tissue->GetObjectId());
  const std::string ecg = std::to_string(res->GetEcgImg(0)->GetObjectId());
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 12 " + tissueId + " 3737 3741 3813 3814 " + ecg + " 0"));
  EXPECT_EQ(context->LayoutClass(), 13);
  EXPECT_EQ(context->ModeInfo().contrastShown, 1);
  EXPECT_EQ(context->ModeInfo().contrastImg[1], contrast);

  // Dual live off: the contrast picture alone in the single window; the
  // same value again changes nothing; the key's toggle brings both back.
  trace.clear();
  context->SendMail(3860, 25097, 4, 0);
  EXPECT_FALSE(tissue->IsActive());
  EXPECT_TRUE(contrast->IsActive());
  EXPECT_TRUE(Contains(trace, "B0.SetWindow 160 60 640 480"));
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 13 3737 3741 3813 3814 " + ecg));
  EXPECT_EQ(context->LayoutClass(), 14);
  EXPECT_TRUE(offered(0)) << "the side switch is offered beside one picture";
  trace.clear();
  context->SendMail(3860, 25097, 4, 0);
  context->DispatchModeEvent(18, 0, 0);
  EXPECT_EQ(announcements(), 0);
  context->SendMail(3860, 25097, 8, 0);
  EXPECT_TRUE(tissue->IsActive());
  EXPECT_EQ(announcements(), 1);
  // "HImgPos": the tissue picture to the left, and back to the right.
  for (int32_t left : {1, 0}) {
    trace.clear();
    context->SendMail(HContrastBImgOnLeft::kObjectId, HContrastBImgOnLeft::kMail, ParaOp::kToggle, 0);
    EXPECT_EQ(state(HContrastMode::kId)->TissueOnLeft(), left == 1);
    EXPECT_TRUE(Contains(trace, left ? "Tissue.SetWindow 160 60 320 480" : "Tissue.SetWindow 480 60 320 480"));
    EXPECT_EQ(Mail(25150, 9), left) << "the context keeps another side than it shows";
  }
  // The tissue picture to the left.
  trace.clear();
  context->DispatchModeEvent(23, 0, 1);
  EXPECT_TRUE(Contains(trace, "Tissue.SetWindow 160 60 320 480"));
  EXPECT_TRUE(Contains(trace, "B0.SetWindow 480 60 320 480"));
  EXPECT_TRUE(state(HContrastMode::kId)->TissueOnLeft());
  context->DispatchModeEvent(33, 0, 0);
  EXPECT_EQ(Mode(), HContrastMode::kId) << "no review while live";

  // Frozen: the review of the time-intensity curve, both at half size.
  Freeze();
  EXPECT_FALSE(tissue->IsLive() || contrast->IsLive());
  trace.clear();
  Mail(24968);
  ASSERT_EQ(Mode(), HContrastTICMode::kId);
  EXPECT_TRUE(Contains(trace, "B0.SetZoomScale 0.500000"));
  EXPECT_TRUE(Contains(trace, "B0.SetWindow 480 60 320 240"));
  EXPECT_TRUE(Contains(trace, "Tissue.SetWindow 160 60 320 240"));
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 19 " + tissueId + " 3737 3741 3813 3814 " + ecg + " 1"));
  EXPECT_EQ(context->LayoutClass(), 13);
  EXPECT_TRUE(state(HContrastTICMode::kId)->GetTissue()->IsActive());
  Mail(24968);
  EXPECT_EQ(Mode(), HContrastMode::kId);
  // The 3D/4D switch turned meanwhile is no TIC request, either way.
  Mail(2230, 0, 1);
  EXPECT_EQ(Mode(), HContrastMode::kId);
  Mail(24968);
  ASSERT_EQ(Mode(), HContrastTICMode::kId);
  Mail(2230, 0, 0);
  EXPECT_EQ(Mode(), HContrastTICMode::kId);
  trace.clear();
  Unfreeze();
  EXPECT_EQ(Mode(), HContrastMode::kId);
  EXPECT_TRUE(contrast->IsLive());
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d16")) << "live again, the agent's scan is not back";
  EXPECT_FALSE(Contains(trace, "mail 3630 24404 p4 d0"));
  EXPECT_EQ(state(HContrastTICMode::kId)->GetTissue(), nullptr) << "the review's twin outlives it";
  // Live, the key and the re-evaluation leave for B1.
  Mail(25096);
  EXPECT_EQ(Mode(), 0x1101);
  Mail(25096);
  ASSERT_EQ(Mode(), HContrastMode::kId);
  Mail(2455);
  EXPECT_EQ(Mode(), 0x1101);
}

// Beside the contrast picture the tissue picture takes what the user sets
// on it: the biopsy guide's dot, the orientation; its maps stay its own.
// Once the contrast display is left, nothing follows any more.
TEST_F(BCSyncTest, TheTissuePictureTakesTheContrastPicturesGuideAndOrientationButNotItsMaps) {
  HBCImg b(nullptr, 3737);
  res->TakeBImage(0, &b);
  constexpr int32_t kTissue = HBCSyncSlaverImg::kObjectId;
  StartLive();
  ASSERT_EQ(Mail(25097, 9), 1) << "dual live starts on";
  Mail(25096);
  ASSERT_EQ(Mode(), HContrastMode::kId);
  ASSERT_NE(FindObjectById(kTissue), nullptr);
  struct Setting {
    const char* name;
    int32_t mail;
    bool followed;
  };
  for (const Setting& k : {Setting{"biopsy guide dot size", 25005, true}, Setting{"L/R flip", 24990, true},
                           Setting{"U/D flip", 24991, true}, Setting{"grey rejection", 24981, false}}) {
    SCOPED_TRACE(k.name);
    const intptr_t before = ValueOf(kTissue, k.mail);
    SetOn(3737, k.mail, before == 0 ? 1 : 0);
    ASSERT_NE(ValueOf(3737, k.mail), before);
    EXPECT_EQ(ValueOf(kTissue, k.mail), k.followed ? ValueOf(3737, k.mail) : before);
  }
  Mail(25096);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_EQ(FindObjectById(kTissue), nullptr);
  res->TakeBImage(0, nullptr);
}

// Two ECG triggers a beat: entered with the trigger mode as the request's
// hint, the frames of the first trigger stand on the left (B0, channel 1),
// those of the second on the right (channel 2), the ECG strip below; live,
// the mode keys leave and leaving turns two triggers into one; frozen, only
// the return to live counts.
TEST_F(BCSyncTest, TwoEcgTriggersStandSideBySideAndLeavingKeepsOneTrigger) {
  struct EcgSettings : HObject {
    EcgSettings() : HObject(nullptr, 3696) {}
    void OnMail(HMessage& r) override {
      int32_t& field = r.mailId == 24365 ? mode : on;
      if ((r.param & 0xFF) == 4) {
        field = static_cast<int32_t>(r.data);
        ++sets;
      }
      r.result = field;
    }
    int32_t mode = 0, on = 0, sets = 0;
  };
  sinks.erase(3696);
  EcgSettings ecg;
  sinks[9] = std::make_unique<MailSink>(9, trace);
  auto state = [&](int32_t id) { return dynamic_cast<HDualTrigMode*>(context->GetRoot()->FindState(id)); };
  StartLive();
  trace.clear();
  Mail(25091, 2, HDualTrigMode::kId);
  ASSERT_EQ(Mode(), HDualTrigMode::kId);
  EXPECT_EQ(ecg.mode, 2);
  EXPECT_EQ(ecg.on, 0) << "two triggers need no switch";
  HModeImage* second = state(HDualTrigMode::kId)->GetSecond();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsActive() && second->IsLive());
  EXPECT_TRUE(Contains(trace, "B0.SetWindow 160 60 320 480"));
  EXPECT_TRUE(Contains(trace, "Trigger2.SetWindow 480 60 320 480"));
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 1 3737 3817 3741 3814 3813"));
  EXPECT_EQ(context->LayoutClass(), 10);
  EXPECT_EQ(res->GetBCCineMemory()->GetPartitionCount(), 1);
  EXPECT_GT(Position(trace, "B0.SetTriggerChannel 1"), Position(trace, "B0.SetTriggerChannel 0"));
  EXPECT_TRUE(Contains(trace, "Trigger2.SetTriggerChannel 2"));
  EXPECT_TRUE(Contains(trace, "mail 9 16419 p1 d53394"));
  EXPECT_TRUE(Contains(trace, "mail 9 16419 p1 d53514"));
  EXPECT_EQ(context->ModeInfo().shown2DCount, 2);
  EXPECT_EQ(context->ModeInfo().shown2D[1], second);

  // Frozen, every key but the return to live is taken and ignored.
  Freeze();
  EXPECT_FALSE(second->IsLive());
  for (const int32_t code : {1, 2, 3, 4, 6, 7, 12}) {
    context->DispatchModeEvent(code, 0, 0);
    EXPECT_EQ(Mode(), HDualTrigMode::kId) << code;
  }
  trace.clear();
  Unfreeze();
  EXPECT_EQ(Mode(), HDualTrigMode::kId);
  EXPECT_TRUE(second->IsLive());
  const auto lastChannel = std::find_if(trace.rbegin(), trace.rend(),
                                        [](const std::string& l) { return l.rfind("B0.SetTriggerChannel", 0) == 0; });
  ASSERT_NE(lastChannel, trace.rend());
  EXPECT_EQ(*lastChannel, "B0.SetTriggerChannel 1") << "the live steps took the first trigger's channel";
  EXPECT_TRUE(Contains(trace, "Trigger2.SetTriggerChannel 2"));

  // Live, the keys leave; leaving turns two triggers into one.
  const std::pair<int32_t, int32_t> keys[] = {{2, 0x1211}, {3, 0x1301}, {4, 0x2001}, {6, 0x4004},
                                              {7, 0x5004}, {12, 0x1401}, {1, 0x1101}};
  for (const auto& [code, to] : keys) {
    SCOPED_TRACE(code);
    context->ChangeModeWithHint(HDualTrigMode::kId, 2);
    ASSERT_EQ(Mode(), HDualTrigMode::kId);
    context->DispatchModeEvent(code, 0, 0);
    ExpectLanded(HDualTrigMode::kId, to);
    EXPECT_EQ(ecg.mode, 1);
    EXPECT_EQ(state(HDualTrigMode::kId)->GetSecond(), nullptr) << "the second picture outlives the display";
  }
  // One trigger whose switch is on: leaving turns it off and keeps the mode.
  context->ChangeModeWithHint(HDualTrigMode::kId, 3);
  EXPECT_EQ(ecg.on, 1);
  EXPECT_EQ(state(HDualTrigMode::kId)->SecondChannel(), 1) << "one trigger: both pictures of it";
  context->ChangeMode(0x1101);
  EXPECT_EQ(ecg.mode, 3);
  EXPECT_EQ(ecg.on, 0);
  // No hint: the trigger settings stay as they are.
  ecg.mode = 0;
  const int32_t sets = ecg.sets;
  context->ChangeMode(HDualTrigMode::kId);
  EXPECT_EQ(ecg.sets, sets);
  trace.clear();
  context->ChangeMode(0x1101);
  EXPECT_TRUE(Contains(trace, "mail 9 16419 p0 d53394")) << "the items are offered again";

  // A stored loop takes no key but the return to live; it stands on both
  // triggers whatever the settings say now (leaving the live display made
  // two triggers one).
  Freeze();
  ecg.mode = 1;
  context->ChangeMode(HDualTrigFrmMode::kId);
  ASSERT_EQ(Mode(), HDualTrigFrmMode::kId);
  EXPECT_NE(state(HDualTrigFrmMode::kId)->GetSecond(), nullptr);
  EXPECT_EQ(state(HDualTrigFrmMode::kId)->FirstChannel(), 1);
  EXPECT_EQ(state(HDualTrigFrmMode::kId)->SecondChannel(), 2);
  for (const int32_t code : {1, 2, 3, 11}) {
    context->DispatchModeEvent(code, 0, 0);
    EXPECT_EQ(Mode(), HDualTrigFrmMode::kId) << code;
  }
}

TEST(FollowBCSyncColor, RecordRules) {
  struct Case {
    int32_t in[4];
    int32_t out[4];
  };
  const Case cases[] = {
      {{0, 3, 1, 1}, {0, 1, 0, 0}}, {{0, 4, 0, 0}, {0, 2, 0, 0}}, {{1, 1, 0, 2}, {1, 3, 0, 0}},
      {{1, 2, 1, 0}, {1, 4, 0, 0}}, {{1, 3, 0, 0}, {1, 3, 0, 0}}, {{0, 1, 0, 0}, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    int32_t v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    FollowBCSyncColorRecord(v);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), std::vector<int32_t>(c.out, c.out + 4))
        << c.in[0] << " " << c.in[1] << " " << c.in[2] << " " << c.in[3];
  }
}
