// The M and PW images: the window and visibility they are given reach the
// engine's time-line record of their kind, which the time-line thread draws
// the strip into; without that record nothing is touched. They answer for
// their own kind's reading face, and the PW image keeps the velocity range
// its spectrum shows in step with the PRF, frequency, angle and base line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/zivudid/component/imaging/image/DepthTable.h"
#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "tests/zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

struct Kind {
  const char* name;
  int32_t objectId;
  int32_t type;
  std::function<HTimeLineImg*(HBackendControllers&)> pick;
  std::function<int32_t()> addRecord;
  std::function<HImgRect(int32_t)> rect;
  std::function<bool(int32_t)> shown;
};

class TimeLineImage : public ImageFixture {
 protected:
  TimeLineImage() { HBaseImgParam::ResetForTests(); }
  ~TimeLineImage() override { HBaseImgParam::ResetForTests(); }
};

TEST_F(TimeLineImage, WindowAndVisibilityReachTheEngineRecordOfTheKind) {
  const Kind kinds[] = {
      {"M", 3741, 1, [](HBackendControllers& b) -> HTimeLineImg* { return b.GetMImage(); },
       [] {
         const int32_t sn = HBaseImgParam::AddMParam();
         HBaseImgParam::GetInstance()->SetCurMSn(sn);
         return sn;
       },
       &HBaseImgParam::GetMRect, &HBaseImgParam::IsMShow},
      {"second M", 3742, 1, [](HBackendControllers& b) -> HTimeLineImg* { return b.GetSecondMImage(); },
       [] {
         HBaseImgParam::GetInstance()->SetCurMSn(HBaseImgParam::AddMParam());
         return HBaseImgParam::AddMParam();
       },
       &HBaseImgParam::GetMRect, &HBaseImgParam::IsMShow},
      {"PW", 3813, 2, [](HBackendControllers& b) -> HTimeLineImg* { return b.GetPwImage(); },
       &HBaseImgParam::AddPwParam, &HBaseImgParam::GetPwRect, &HBaseImgParam::IsPwShow},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    HBaseImgParam::ResetForTests();
    ResetObjectIds();
    HBackendControllers controllers(nullptr);
    HTimeLineImg* image = k.pick(controllers);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetObjectId(), k.objectId);
    EXPECT_EQ(image->GetImgType(), k.type);
    // No engine record yet: the window is kept, nothing else happens.
    image->SetImageRect(160, 300, 640, 200);
    image->SetActive(true);
    EXPECT_EQ(image->GetRectHeight(), 200);
    const int32_t sn = k.addRecord();
    // Showing again reaches the record made since, at the kept window.
    image->SetActive(false);
    image->SetActive(true);
    HImgRect r = k.rect(sn);
    EXPECT_EQ(r.left, 160);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 500);
    EXPECT_TRUE(k.shown(sn));
    image->SetImageRect(0, 100, 400, 512);
    r = k.rect(sn);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 612);
    image->SetActive(false);
    EXPECT_FALSE(k.shown(sn));
    EXPECT_EQ(k.rect(sn).bottom, 612) << "a hidden strip keeps its place";
  }
  ResetObjectIds();
}

TEST_F(TimeLineImage, TheSecondTraceLeavesTheFirstTracesRecordAlone) {
  ResetObjectIds();
  HBackendControllers controllers(nullptr);
  const int32_t first = HBaseImgParam::AddMParam();
  HBaseImgParam::GetInstance()->SetCurMSn(first);
  controllers.GetMImage()->SetImageRect(160, 300, 640, 200);
  controllers.GetMImage()->SetActive(true);
  HMImg* second = controllers.GetSecondMImage();
  second->SetImageRect(500, 330, 460, 260);
  second->SetActive(true);
  EXPECT_EQ(HBaseImgParam::GetMRect(first).left, 160);
  EXPECT_EQ(HBaseImgParam::GetMRect(first).bottom, 500);
  second->SetActive(false);
  EXPECT_TRUE(HBaseImgParam::IsMShow(first)) << "hiding the second trace leaves the first shown";
  ResetObjectIds();
}

TEST_F(TimeLineImage, EachImageAnswersForItsOwnKindAndAnyKindOnly) {
  HMImg m(nullptr);
  HPwImg pw(nullptr);
  HObject asker;
  struct Row {
    HObject* image;
    uint16_t kind;
    bool answers;
  };
  const Row rows[] = {{&m, 1, true}, {&m, 10, true}, {&m, 2, false}, {&m, 0, false},
                      {&pw, 2, true}, {&pw, 10, true}, {&pw, 1, false}, {&pw, 3, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.image->GetObjectId()) + " kind " + std::to_string(r.kind));
    const intptr_t answer = asker.SendMail(r.image->GetObjectId(), 24951, r.kind, 0);
    EXPECT_EQ(answer != 0, r.answers);
  }
  EXPECT_EQ(reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(3741, 24951, 1, 0)), m.GetQueryProxy());
  EXPECT_EQ(reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(3813, 24951, 2, 0)), pw.GetQueryProxy());
}

// The ECG trace of an area shows while its display flag is set (the scan
// switch sets it, query 24971 turns it over) and a display mode shows the
// image: its window and showing reach the area's engine record, at the
// trace's size, and every change of it is published (2460).
TEST_F(TimeLineImage, TheEcgTraceShowsWhileItsFlagIsSetAndAModeShowsIt) {
  HBackendControllers controllers(nullptr);
  HECGImg* ecg = controllers.GetEcgImage(0);
  ASSERT_NE(ecg, nullptr);
  EXPECT_EQ(ecg->GetObjectId(), 3756);
  EXPECT_EQ(controllers.GetEcgImage(3)->GetObjectId(), 3759);
  EXPECT_EQ(controllers.GetEcgImage(4), nullptr);
  EXPECT_EQ(ecg->GetImgType(), 4);
  const int32_t sn = HBaseImgParam::AddEcgParam();
  ecg->SetImageRect(160, 60, 640, 548);
  ecg->SetShown(true);
  HObject asker;
  const auto published = [this](int32_t data) {
    const std::vector<std::string> changes = TakeChanges();
    const std::string want = "3756:2460(65," + std::to_string(data) + ")";
    return std::find(changes.begin(), changes.end(), want) != changes.end();
  };
  TakeChanges();
  // The scan switch's value as it publishes it.
  asker.SendMail(3756, HECGImg::kScanSwitchValue, HImgIds::kSendValue, 1);
  EXPECT_TRUE(ecg->GetDisplayFlag());
  EXPECT_TRUE(ecg->IsActive());
  EXPECT_TRUE(HBaseImgParam::IsEcgShow(sn));
  const HImgRect r = HBaseImgParam::GetEcgRect(sn);
  EXPECT_EQ(r.left, 160);
  EXPECT_EQ(r.bottom, 608);
  EXPECT_EQ(HBaseImgParam::GetEcgGain(sn), HECGImg::kTraceSize);
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetCurEcgSn(), sn);
  EXPECT_TRUE(published(1));
  // Query 24971 turns the trace over, whatever its operation.
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    HImgParaQuery query{3, HECGImg::kToggleQuery, 0, -1};
    asker.SendMail(3756, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
    EXPECT_EQ(query.result, 0);
    EXPECT_EQ(ecg->IsActive(), shown);
    EXPECT_EQ(HBaseImgParam::IsEcgShow(sn), shown);
    EXPECT_TRUE(published(shown ? 1 : 0));
  }
  // A record with the scan switch off hides it, unless the flags are kept.
  HECGImgParaRec off;
  ecg->ApplyParaRec(off, true);
  EXPECT_TRUE(ecg->GetDisplayFlag());
  EXPECT_TRUE(ecg->IsActive());
  ecg->ApplyParaRec(off, false);
  EXPECT_FALSE(ecg->GetDisplayFlag());
  EXPECT_FALSE(ecg->IsActive());
  EXPECT_FALSE(HBaseImgParam::IsEcgShow(sn));
  // An image no mode shows keeps its flag but stays hidden.
  ecg->SetShown(false);
  asker.SendMail(3756, HECGImg::kScanSwitchValue, HImgIds::kSendValue, 1);
  EXPECT_TRUE(ecg->GetDisplayFlag());
  EXPECT_FALSE(ecg->IsActive());
  // Its proxy for its own kind and any kind.
  for (const uint16_t kind : {4, 10, 1}) {
    SCOPED_TRACE(kind);
    const intptr_t answer = asker.SendMail(3756, 24951, kind, 0);
    EXPECT_EQ(reinterpret_cast<const HImgQueryProxy*>(answer), kind == 1 ? nullptr : &ecg->GetQueryProxy());
  }
  ecg->SetZoom(1.0f, 0.5f);
  EXPECT_FLOAT_EQ(ecg->GetZoomY(), 0.5f);
}

// The display modes' zoom of the trace reaches its engine record as the
// engine's height step, and so does the cine memory that feeds it; a trace
// without a record writes nowhere.
TEST_F(TimeLineImage, TheEcgTracesZoomAndCineMemoryReachItsEngineRecord) {
  struct Partition : HImgCinePartition {
    bool IsLive() const override { return true; }
    void Freeze() override {}
    void BeginCapture() override {}
    void Hold() override {}
    int32_t GetMemoryNumber() const override { return 2; }
    int32_t GetFrameValue() const override { return 0; }
    void StoreReviewBlock(int32_t, const void*) override {}
    void LoadReviewBlock(int32_t, void*) const override {}
  } partition;
  HBackendControllers controllers(nullptr);
  HECGImg* ecg = controllers.GetEcgImage(0);
  ASSERT_NE(ecg, nullptr);
  ecg->SetZoom(1.0f, 0.5f);
  ecg->SetCinePartition(&partition);
  const int32_t sn = HBaseImgParam::AddEcgParam();
  EXPECT_EQ(static_cast<int32_t>(HBaseImgParam::GetEcgYZoomOutRate(sn)), 0);
  EXPECT_EQ(HBaseImgParam::GetEcgCineNum(sn), 0);
  const struct {
    float zoomY;
    int32_t step;
  } zooms[] = {{1.0f, 32}, {0.5f, 16}, {0.75f, 24}, {0.25f, 8}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.zoomY);
    ecg->SetZoom(2.0f, z.zoomY);
    EXPECT_EQ(static_cast<int32_t>(HBaseImgParam::GetEcgYZoomOutRate(sn)), z.step);
    EXPECT_FLOAT_EQ(ecg->GetZoomX(), 2.0f) << "the width is only kept";
  }
  ecg->SetCinePartition(&partition);
  EXPECT_EQ(HBaseImgParam::GetEcgCineNum(sn), 2);
  ecg->SetCinePartition(nullptr);
  EXPECT_EQ(HBaseImgParam::GetEcgCineNum(sn), -1);
}

// The trace's window position (0 foot to 20 top, held at its ends) places
// the band in the engine's record and is kept in the display record; while
// the image has nothing to show it is told nobody, live it is published
// with the sync mark's cue; a shown trace that is not live is drawn again
// at its new place. The physio lamp is only kept and told.
TEST_F(TimeLineImage, TheWindowPositionPlacesTheTraceAndTheLampIsKept) {
  RecordingWindow timeLine(IMG_WINDOW_TIMELINE);
  const auto redrawn = [&timeLine](int32_t sn) {
    // What the image posts arrives as the thread takes its mail.
    GetImgWindow(IMG_WINDOW_TIMELINE)->Pump();
    const bool any = std::any_of(timeLine.messages.begin(), timeLine.messages.end(), [sn](const auto& m) {
      return m.id == HRealEcgImg::kRedrawRequest && m.wparam == TIMELINE_KIND_ECG && m.lparam == sn;
    });
    timeLine.messages.clear();
    return any;
  };
  HBackendControllers controllers(nullptr);
  HECGImg* ecg = controllers.GetEcgImage(0);
  ASSERT_NE(ecg, nullptr);
  const int32_t sn = HBaseImgParam::AddEcgParam();
  ecg->SetImageRect(160, 60, 640, 548);
  ecg->SetShown(true);
  HObject asker;
  const auto command = [&asker](int32_t mailId, uint8_t op, intptr_t data) {
    HImgParaQuery query{op, mailId, data, 0};
    asker.SendMail(3756, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
    return query.result;
  };
  const auto has = [](const std::vector<std::string>& changes, const std::string& want) {
    return std::find(changes.begin(), changes.end(), want) != changes.end();
  };
  asker.SendMail(3756, HECGImg::kScanSwitchValue, HImgIds::kSendValue, 1);
  ASSERT_TRUE(ecg->IsActive());
  TakeChanges();
  struct Row {
    uint8_t op;
    int32_t data;
    int32_t position;
    float fromTop;  // the engine's place of the band's centre line
    bool moved;
  };
  const Row rows[] = {{ParaOp::kSet, 10, 10, 0.5f, true},   {ParaOp::kStepUpBy, 15, 20, 0.0f, true},
                      {ParaOp::kStepUp, 0, 20, 0.0f, false}, {ParaOp::kStepDownBy, 30, 0, 1.0f, true},
                      {ParaOp::kStepUp, 0, 1, 0.95f, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.op) + " " + std::to_string(r.data));
    command(HEcgWinPos::kMailId, r.op, r.data);
    EXPECT_EQ(ecg->GetDispParaRec().windowPosition, r.position);
    EXPECT_EQ(ecg->GetQueryProxy().GetWinPos(), r.position);
    EXPECT_FLOAT_EQ(HBaseImgParam::GetEcgPos(sn), r.fromTop);
    const std::vector<std::string> changes = TakeChanges();
    EXPECT_FALSE(has(changes, "3756:2242(65," + std::to_string(r.position) + ")")) << "told with nothing to show";
    EXPECT_EQ(redrawn(sn), r.moved) << "the frozen trace is drawn again only at a new place";
  }
  // Asked through the link's value query, the record answers.
  HImgParaValue asked{HEcgWinPos::kMailId, 0, -1};
  asker.SendMail(3756, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&asked));
  EXPECT_EQ(asked.value, 1);
  ecg->SetLive(true);
  TakeChanges();
  command(HEcgWinPos::kMailId, ParaOp::kSet, 4);
  std::vector<std::string> changes = TakeChanges();
  EXPECT_TRUE(has(changes, "3756:2242(65,4)"));
  EXPECT_TRUE(has(changes, "3756:2344(0,0)")) << "the sync mark is not told to move";
  EXPECT_FALSE(redrawn(sn)) << "a live trace sweeps on where it is";
  // The lamp: on and off, no engine call.
  TakeLog();
  for (const uint8_t op : {ParaOp::kOn, ParaOp::kOff}) {
    SCOPED_TRACE(op);
    command(HPhysioLamp::kMailId, op, 0);
    const uint8_t on = op == ParaOp::kOn ? 1 : 0;
    EXPECT_EQ(ecg->GetQueryProxy().IsPhysioLamp(), on);
    changes = TakeChanges();
    EXPECT_TRUE(has(changes, "3756:2445(65," + std::to_string(on) + ")"));
  }
  EXPECT_TRUE(TakeLog().empty());
}

TEST(PwVelocityRange, SpanFollowsPrfFrequencyAngleAndBaseLine) {
  struct Row {
    float prf, freq;
    int32_t angle, baseLine;
    float bottom, top;
  };
  // 4 kHz at 2 MHz: 154 cm/s from bottom to top.
  const Row rows[] = {
      {4000, 2e6f, 0, 4, -77, 77},     {4000, 2e6f, 0, 0, 0, 154},      {4000, 2e6f, 0, 8, -154, 0},
      {4000, 2e6f, 0, 12, -154, 0},    {4000, 2e6f, 0, -3, 0, 154},     {4000, 2e6f, 60, 4, -154, 154},
      {4000, 0, 0, 4, -154, 154},      {0, 2e6f, 0, 4, 0, 0},           {4000, 2e6f, 90, 4, 0, 0},
      {-100, 2e6f, 0, 4, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("prf " + std::to_string(r.prf) + " freq " + std::to_string(r.freq) + " angle " +
                 std::to_string(r.angle) + " base " + std::to_string(r.baseLine));
    const HVelocityPair pair = PwVelocityRange(r.prf, r.freq, r.angle, r.baseLine);
    EXPECT_NEAR(pair.bottom, r.bottom, 0.01);
    EXPECT_NEAR(pair.top, r.top, 0.01);
  }
}

TEST_F(TimeLineImage, PwRangeFollowsTheAnnouncedPrfAndIsPublished) {
  HPwImg pw(nullptr);
  std::vector<std::string> published;
  PublicationLog watch(published, {2292, 2295});
  HPwImgParaRec rec;
  rec.txFreq = 2e6f;
  pw.ApplyParaRec(rec);
  const HPwImgQueryProxy* proxy = pw.GetQueryProxy();
  EXPECT_EQ(proxy->GetVelocityMax(), 0.0f) << "no PRF, no range";
  // The front end's PRF parameter announces a new PRF.
  HObject prfParameter(nullptr, HPwImg::kPrfHolder);
  prfParameter.PublishMail(1947, 65, 4000);
  EXPECT_EQ(proxy->GetPrf(), 4000);
  // Zero velocity starts in the middle, where the engine draws it.
  EXPECT_NEAR(proxy->GetVelocityMax(), 77, 0.01);
  EXPECT_NEAR(proxy->GetVelocityMin(), -77, 0.01);
  EXPECT_EQ(proxy->GetVelocityScale(), 77000);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0].substr(0, 13), "publish 2292(") << "the range, then the wall-filter notice";
  EXPECT_EQ(published[1], "publish 2295(65,0)");
  // The base line at the top level leaves only flow away from the probe.
  HImgParaValue base{2430, 0, 8};
  pw.SetDispParaValue(&base);
  EXPECT_NEAR(proxy->GetVelocityMax(), 0, 0.01);
  EXPECT_NEAR(proxy->GetVelocityMin(), -154, 0.01);
  // The tissue set's base line counts only in tissue mode.
  HImgParaValue tdiBase{2431, 0, 0};
  pw.SetDispParaValue(&tdiBase);
  EXPECT_NEAR(proxy->GetVelocityMin(), -154, 0.01);
  HImgParaValue tdi{2397, 0, 1};
  pw.SetDispParaValue(&tdi);
  EXPECT_NEAR(proxy->GetVelocityMin(), 0, 0.01);
  EXPECT_EQ(proxy->GetBaseLine(), 0);
}

// What the mode's front-end channel hands on (one value, the holder's
// pending changes or its whole record) is kept and published; the M image
// takes the depth of its level for its depth axis, the PW image its range
// from the PRF.
TEST_F(TimeLineImage, FrontEndChannelValuesReachTheRecordsAndTheScales) {
  DepthTable table;
  HMImg m(nullptr);
  HPwImg pw(nullptr);
  HPwImgParaRec rec;
  rec.txFreq = 2e6f;
  pw.ApplyParaRec(rec);
  std::vector<std::string> published;
  PublicationLog watch(published, {1900, 1947});
  HFePendingList pending = {{1900, 0, 3}, {1947, 0, 4000}};
  HFeModeRecord whole;
  whole.values = {{1900, 3}, {1947, 4000}};
  const struct {
    const char* what;
    HFeParaRecord record;
  } cases[] = {
      {"pending changes", {HolderMail::kPendingBlock, 0, reinterpret_cast<intptr_t>(&pending)}},
      {"whole record", {HolderMail::kRecordBlock, 0, reinterpret_cast<intptr_t>(&whole)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m.ApplyParaRec(HMImgParaRec{});
    pw.ApplyParaRec(rec);
    published.clear();
    m.ReceiveFeParameter(c.record);
    pw.ReceiveFeParameter(c.record);
    EXPECT_EQ(m.GetParaRec().depthLevel, 3);
    EXPECT_EQ(m.GetQueryProxy()->GetDepthValue(), 5.0f) << "the depth of level 3";
    EXPECT_EQ(pw.GetQueryProxy()->GetPrf(), 4000);
    EXPECT_NEAR(pw.GetQueryProxy()->GetVelocityMax(), 77, 0.01);
    EXPECT_EQ(std::count(published.begin(), published.end(), "publish 1900(65,3)"), 2) << "each image publishes";
  }
  // A level beyond the table keeps the depth shown.
  m.ReceiveFeParameter({1900, 0, 31});
  EXPECT_EQ(m.GetQueryProxy()->GetDepthValue(), 5.0f);
}

// The colours the engine draws the colour M trace's flow through.
std::array<uint32_t, 256> TraceBar(HMImg& m) {
  const uint8_t* bytes = HBeImgParam::GetCmColorMap1D(m.EngineRecord());
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; bytes && i < colours.size(); ++i)
    colours[i] = static_cast<uint32_t>(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16);
  return colours;
}

// Two velocity maps of the store, reds of their own over the flow codes.
int32_t TwoFlowMaps(int32_t, int32_t) { return 2; }
bool RedFlowMap(int32_t, int32_t, int32_t index, uint32_t* line256, char* name) {
  if (index < 1 || index > 2) return false;
  for (uint32_t v = 0; v < 256; ++v) line256[v] = static_cast<uint32_t>(index) * 90u << 16 | v;
  std::snprintf(name, HColourFlowMaps::kNameBytes, "R%d", index);
  return true;
}

// In colour M the trace's flow goes through the map the colour keys choose
// for the kind it shows: the map key steps round the store's maps, the
// invert key turns the map over, another kind's keys leave the trace's bar;
// the M link answers the keys' questions (inversion, the map's name, the
// time mark, the sweep speed), and a stored display record brings its maps.
TEST_F(TimeLineImage, TheColourKeysChooseTheMapTheTracesFlowIsDrawnThrough) {
  static constexpr HColourFlowMaps kMaps{&TwoFlowMaps, &RedFlowMap};
  SetColourFlowMaps(&kMaps);
  HMImg m(nullptr);
  HMImgParaRec rec;
  rec.colorMode = 1;
  rec.sweepSpeed = 2;
  m.ApplyParaRec(rec);
  const auto bar = [&] { return TraceBar(m); };
  const auto drawnThrough = [](int32_t map, bool inverted) {
    uint32_t line[256];
    char name[HColourFlowMaps::kNameBytes];
    RedFlowMap(0, 0, map, line, name);
    std::array<uint32_t, 256> palette = ColourPaletteOfMapLine(line, false);
    if (inverted) InvertColourPalette(palette, false);
    return palette;
  };
  const auto key = [&](int32_t mail, uint16_t op, intptr_t data = 1) {
    HImgParaQuery q{op, mail, data, 0};
    m.QueryPara(&q);
  };
  const auto ask = [&](int32_t id) {
    HImgParaValue v{id, 0, -7};
    m.GetParaValue(&v);
    return v.value;
  };
  EXPECT_EQ(bar(), drawnThrough(1, false));
  const struct {
    const char* what;
    int32_t mail;
    uint16_t op;
    intptr_t data;
    int32_t map;
    uint8_t inverted;
  } steps[] = {
      {"the map key", IMG_MAIL_COLOUR_MAP, ParaOp::kStepUpBy, 1, 2, 0},
      {"round to the first", IMG_MAIL_COLOUR_MAP, ParaOp::kStepUpBy, 1, 1, 0},
      {"velocity's own map mail", 25010, ParaOp::kSet, 2, 2, 0},
      {"the invert key", 24995, ParaOp::kOn, 0, 2, 1},
      {"TVI's map key", 25133, ParaOp::kSet, 2, 2, 1},
      {"TVI's invert key", 25135, ParaOp::kOn, 0, 2, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    key(s.mail, s.op, s.data);
    EXPECT_EQ(m.GetDispParaRec().maps[0].map, s.map);
    EXPECT_EQ(m.GetDispParaRec().maps[0].reverse, s.inverted);
    EXPECT_EQ(bar(), drawnThrough(s.map, s.inverted != 0));
    EXPECT_EQ(ask(24995), s.inverted);
    EXPECT_STREQ(reinterpret_cast<const char*>(ask(25213)), s.map == 2 ? "R2" : "R1");
  }
  EXPECT_EQ(m.GetDispParaRec().maps[2].map, 2) << "TVI keeps its own map";
  EXPECT_EQ(ask(25135), 1);
  EXPECT_EQ(ask(24977), 0) << "the time mark";
  EXPECT_EQ(ask(24443), 2) << "the sweep speed";
  const HMDispParaRec stored = m.GetDispParaRec();
  key(IMG_MAIL_COLOUR_MAP, ParaOp::kStepUpBy);
  key(24995, ParaOp::kOff, 0);
  ASSERT_EQ(bar(), drawnThrough(1, false));
  m.ApplyDispParaRec(stored);
  EXPECT_EQ(bar(), drawnThrough(2, true)) << "the stored record's map";
  SetColourFlowMaps(nullptr);
}

// A new probe or exam gives the trace each colour kind's map, inversion and
// base line as the image preset names them for B (the power kinds asked as
// kind 1), the map kept to the store's; what the preset does not name starts
// as a new trace does. The trace's flow is then drawn through the map.
TEST_F(TimeLineImage, AResetTakesEachColourKindsSelectionFromThePreset) {
  static constexpr HColourFlowMaps kMaps{&TwoFlowMaps, &RedFlowMap};
  SetColourFlowMaps(&kMaps);
  SelectionPresets presets;
  HMImg m(nullptr);
  const auto bar = [&] { return TraceBar(m); };
  struct Case {
    const char* name;
    std::map<std::pair<int32_t, int32_t>, intptr_t> preset;
    HColorMapState velocity, power, tissue;
  };
  const Case cases[] = {
      {"the preset's",
       {{{25010, 0}, 2}, {{24995, 0}, 1}, {{24996, 0}, 12}, {{25011, 1}, 2}, {{24997, 1}, 1}, {{25133, 0}, 2}},
       {1, 12, 2}, {1, 8, 2}, {0, 8, 2}},
      {"beyond the store's maps", {{{25010, 0}, 9}, {{24996, 0}, 30}}, {0, 16, 2}, {}, {}},
      {"none named", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presets.values = c.preset;
    m.ResetImage();
    EXPECT_EQ(m.GetDispParaRec().maps[0], c.velocity);
    EXPECT_EQ(m.GetDispParaRec().maps[1], c.power);
    EXPECT_EQ(m.GetDispParaRec().maps[2], c.tissue);
    HMImgParaRec rec;
    rec.colorMode = 1;
    m.ApplyParaRec(rec);
    uint32_t line[256];
    char name[HColourFlowMaps::kNameBytes];
    RedFlowMap(0, 0, c.velocity.map, line, name);
    std::array<uint32_t, 256> drawn = ColourPaletteOfMapLine(line, false);
    if (c.velocity.reverse) InvertColourPalette(drawn, false);
    EXPECT_EQ(bar(), drawn) << "the trace's flow";
  }
  SetColourFlowMaps(nullptr);
}

// A plain and a directional power map.
bool PowerFlowMap(int32_t, int32_t, int32_t index, uint32_t* line256, char* name) {
  if (index < 1 || index > 2) return false;
  for (uint32_t v = 0; v < 256; ++v) line256[v] = v;
  std::snprintf(name, HColourFlowMaps::kNameBytes, index == 1 ? "P1" : "dP1");
  return true;
}

// In colour M power the trace's map decides the power invert item as the
// picture's does: greyed over a plain power map, offered over a
// directional one; the base line greyed over both.
TEST_F(TimeLineImage, TheTracesPowerMapGreysOrOffersThePowerInvertItem) {
  static constexpr HColourFlowMaps kMaps{&TwoFlowMaps, &PowerFlowMap};
  SetColourFlowMaps(&kMaps);
  struct UiCentre : HObject {
    UiCentre() : HObject(nullptr, UI_CENTER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == UI_MAIL_SET_MASKED) (r.data == 53346 ? invert : r.data == 53491 ? baseLine : other) = r.param;
    }
    intptr_t invert = -1, baseLine = -1, other = -1;
  } ui;
  HMImg m(nullptr);
  HMImgParaRec rec;
  rec.colorMode = 2;
  m.ApplyParaRec(rec);
  EXPECT_EQ(ui.invert, 1);
  EXPECT_EQ(ui.baseLine, 1);
  HImgParaQuery q{ParaOp::kStepUpBy, IMG_MAIL_COLOUR_MAP, 1, 0};
  m.QueryPara(&q);
  ASSERT_EQ(m.GetDispParaRec().maps[1].map, 2);
  EXPECT_EQ(ui.invert, 0);
  EXPECT_EQ(ui.baseLine, 1);
  EXPECT_EQ(ui.other, -1) << "another kind's item was told";
  SetColourFlowMaps(nullptr);
}

TEST_F(TimeLineImage, APwSteerChangingSideTurnsTheAngle) {
  struct Row {
    int32_t steer, angle, newSteer, newAngle;
  };
  const Row rows[] = {{10, -30, -10, 30}, {10, -30, 5, -30}, {0, 20, 10, -20}, {-10, 25, 0, 25}, {10, 0, -10, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.steer) + " -> " + std::to_string(r.newSteer) + ", angle " + std::to_string(r.angle));
    HPwImg pw(nullptr);
    HImgParaValue steer{1928, 0, r.steer}, angle{2264, 0, r.angle}, newSteer{1928, 0, r.newSteer};
    pw.SetParaValue(&steer);
    pw.SetDispParaValue(&angle);
    pw.SetParaValue(&newSteer);
    EXPECT_EQ(pw.GetQueryProxy()->GetAngle(), r.newAngle);
    EXPECT_EQ(pw.GetParaRec().steer, r.newSteer);
  }
}

TEST_F(TimeLineImage, PwSweepSpeedStaysWithinItsIndexes) {
  HPwImg pw(nullptr);
  HPwImgParaRec rec;
  rec.sweepSpeed = 0;
  pw.ApplyParaRec(rec);
  EXPECT_EQ(pw.GetParaRec().sweepSpeed, 1);
  EXPECT_EQ(pw.GetQueryProxy()->GetSweepTime(), 4.0f);
  HImgParaValue fast{1981, 0, 9};
  pw.SetParaValue(&fast);
  EXPECT_EQ(pw.GetParaRec().sweepSpeed, 6);
}

}  // namespace
