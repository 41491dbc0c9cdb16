// The displays that show a time-line strip beside a B image, and those that
// give the strip the whole image area: the mode keys of the B family, M/B
// (both pairs), PW+B and the single M, PW and CW displays, entered, frozen,
// unfrozen and relaid out, seen through the mails and image calls of the
// fixture's trace.
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParaBCSync.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"
#include "zivudid/component/imaging/dispmode/HMBModeStates.h"
#include "zivudid/component/imaging/dispmode/HPwBModeStates.h"
#include "zivudid/component/imaging/dispmode/HSingleModeStates.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// An ECG record's two values the trigger channel hangs on, and the channel
// a picture takes under them.
struct TriggerCase {
  const char* name;
  uint8_t ecgOn;
  int32_t triggerMode;
  int32_t channel;
};
constexpr TriggerCase kTriggerCases[] = {
    {"ECG on, single trigger", 1, 1, 1},
    {"ECG on, dual trigger", 1, 2, 1},
    {"ECG on, trigger off", 1, 0, 0},
    {"ECG off with a trigger mode", 0, 1, 0},
};
// A display and the picture whose trigger channel it sets: the first B
// image, or the zoom image where the display sets only that one.
struct TriggerDisplay {
  const char* name;
  int32_t mode;
  const char* image = "B0";
};

class TimeLineModesTest : public DispModeTest {
 protected:
  TimeLineModesTest() {
    HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    // The M/B and PW+B windows of the three formats: a B window above a
    // strip, as the layout file gives them.
    const std::pair<const char*, int32_t> keys[] = {
        {"MB_BWinStartX", 10},       {"MB_BWinStartY", 60},       {"MB_BWinWidth", 500},
        {"MB_BWinHeight", 480},      {"MB_MWinStartX", 520},      {"MB_MWinStartY", 60},
        {"MB_MWinWidth", 640},       {"MB_MWinHeight", 400},      {"MB_EcgWinStartX", 520},
        {"MB_EcgWinStartY", 470},    {"MB_EcgWinWidth", 640},     {"MB_EcgWinHeight", 70},
        {"MBUp11WinStartX", 160},    {"MBUp11WinStartY", 60},     {"MBUp11WinWidth", 640},
        {"MBUp11WinHeight", 240},    {"MBDown11WinStartX", 160},  {"MBDown11WinStartY", 300},
        {"MBDown11WinWidth", 640},   {"MBDown11WinHeight", 120},  {"MBUp12WinStartX", 160},
        {"MBUp12WinStartY", 60},     {"MBUp12WinWidth", 640},     {"MBUp12WinHeight", 320},
        {"MBDown12WinStartX", 160},  {"MBDown12WinStartY", 380},  {"MBDown12WinWidth", 640},
        {"MBDown12WinHeight", 160},  {"DB_BWinStartX", 160},      {"DB_BWinStartY", 60},
        {"DB_BWinWidth", 640},       {"DB_BWinHeight", 300},      {"DB_DWinStartX", 160},
        {"DB_DWinStartY", 360},      {"DB_DWinWidth", 640},       {"DB_DWinHeight", 200},
        {"DB_EcgWinStartX", 160},    {"DB_EcgWinStartY", 560},    {"DB_EcgWinWidth", 640},
        {"DB_EcgWinHeight", 60},     {"DBDown11WinStartX", 160},  {"DBDown11WinStartY", 300},
        {"DBDown11WinWidth", 640},   {"DBDown11WinHeight", 200},  {"DBDown12WinStartX", 160},
        {"DBDown12WinStartY", 380},  {"DBDown12WinWidth", 640},   {"DBDown12WinHeight", 160},
        {"SingleDWinStartX", 160},   {"SingleDWinStartY", 60},    {"SingleDWinWidth", 640},
        {"SingleDWinHeight", 400},   {"SingleDEcgWinStartX", 160}, {"SingleDEcgWinStartY", 470},
        {"SingleDEcgWinWidth", 640}, {"SingleDEcgWinHeight", 70}, {"SingleMWinStartX", 150},
        {"SingleMWinStartY", 70},    {"SingleMWinWidth", 660},    {"SingleMWinHeight", 390},
        {"SingleMEcgWinStartX", 150}, {"SingleMEcgWinStartY", 470}, {"SingleMEcgWinWidth", 660},
        {"SingleMEcgWinHeight", 70},
    };
    for (auto [key, value] : keys) layout.SetValue(key, value);
    for (int32_t id : {3669, 3836, 3834}) sinks[id] = std::make_unique<MailSink>(id, trace);
  }
  // Each display entered from live B once `prepare` has set each trigger
  // case up: the last trigger channel the display's picture took.
  void ExpectTriggerChannels(std::initializer_list<TriggerDisplay> displays,
                             const std::function<void(const TriggerCase&)>& prepare) {
    for (const TriggerDisplay& d : displays)
      for (const TriggerCase& c : kTriggerCases) {
        SCOPED_TRACE(std::string(d.name) + ", " + c.name);
        root.frozen = 0;
        res->ClearAllCine();
        context->RestartInMode(0x1101);
        ASSERT_EQ(Mode(), 0x1101);
        prepare(c);
        trace.clear();
        context->ChangeMode(d.mode);
        ASSERT_EQ(Mode(), d.mode) << std::hex << Mode();
        const std::string call = std::string(d.image) + ".SetTriggerChannel";
        std::string last;
        for (const std::string& line : trace)
          if (line.rfind(call, 0) == 0) last = line;
        EXPECT_EQ(last, call + " " + std::to_string(c.channel));
      }
  }
  // Frozen data in a partition, as a freeze leaves it.
  void Hold(HModeCinePartition* part, int32_t frames = 50) {
    part->Restart();
    Record(part, frames);
    part->Freeze();
  }
  // The UI centre, the CW+B format and the PW B-sync switch are heard too.
  void HearSingleModeMails() {
    for (int32_t id : {9, 3835, 3647}) sinks[id] = std::make_unique<MailSink>(id, trace);
  }
  struct EventCase {
    const char* what;
    int32_t mail;
    int32_t data;
    int32_t to;
  };
  // From B, the key enters its spectrum+B display at mode entered; each
  // case's mail then leaves it for its mode. A format mail with 2 lays the
  // display out in place and announces relaid; whatever changes the display
  // holds imaging for it.
  void ExpectEventsOfSpectrumB(int32_t key, int32_t entered, int32_t formatMail, const char* relaidLayout,
                               std::initializer_list<EventCase> cases) {
    StartLive();
    for (const EventCase& c : cases) {
      context->RestartInMode(0x1101);
      Mail(key);
      ASSERT_EQ(Mode(), entered);
      trace.clear();
      Mail(c.mail, 0, c.data);
      SCOPED_TRACE(c.what);
      ExpectLanded(entered, c.to);
      const bool relaid = c.mail == formatMail && c.data == 2;
      EXPECT_EQ(Contains(trace, relaidLayout), relaid);
      EXPECT_EQ(Contains(trace, "imaging pause"), relaid || Mode() != entered);
    }
  }
  // The trace's lines that start with the text, in order.
  std::vector<std::string> Lines(const std::string& start) const {
    std::vector<std::string> out;
    for (const std::string& line : trace)
      if (line.rfind(start, 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(TimeLineModesTest, ModeKeysOfTheBFamily) {
  enum Setup {
    kNothing, kMLinked, kMAlone, kAM, kAMColour, kAMCompounding, kPw, kPwLinked, kPwSynced, kArea2, kBStored
  };
  struct Case {
    const char* what;
    bool frozen;
    Setup setup;
    int32_t mail;
    int32_t data;
    int32_t to;
  };
  const Case cases[] = {
      {"live M key", false, kNothing, 25040, 0, 0x2001},
      {"live M key ignores what the cine holds", false, kMAlone, 25040, 0, 0x2001},
      {"live PW key: the B side of PW+B", false, kNothing, 25042, 0, 0x4008},
      {"live PW key, controlled B image 2", false, kArea2, 25042, 0, 0x400A},
      {"live PW key with simultaneous PW and B", false, kPwSynced, 25042, 0, 0x400C},
      {"live anatomical M without its data", false, kNothing, 24969, 1, 0x1101},
      {"live anatomical M with its data", false, kAM, 24969, 1, 0xA000},
      {"frozen M key, M linked with B", true, kMLinked, 25040, 0, 0x2001},
      {"frozen M key, M alone", true, kMAlone, 25040, 0, 0x2002},
      {"frozen M key: anatomical M from the B cine", true, kAM, 25040, 0, 0xA000},
      {"frozen M key, B shows colour", true, kAMColour, 25040, 0, 0x1101},
      {"frozen M key, B compounds frames", true, kAMCompounding, 25040, 0, 0x1101},
      {"frozen anatomical M, B compounds frames", true, kAMCompounding, 24969, 1, 0x1101},
      {"frozen PW key without PW data", true, kNothing, 25042, 0, 0x1101},
      {"frozen PW key: the PW side of the stored area", true, kPw, 25042, 0, 0x4006},
      {"frozen PW key, PW linked with B", true, kPwLinked, 25042, 0, 0x400C},
      {"frozen cine compare of the stored loop", true, kBStored, 2446, 1, 0xB000},
      {"frozen cine compare, nothing stored for B image 2", true, kArea2, 2446, 1, 0x1101},
      {"live cine compare", false, kNothing, 2446, 1, 0x1101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.frozen = 0;
    res->ClearAllCine();
    res->GetPwImg()->SetBSynced(false);
    res->GetBImg(0)->SetColorMode(0);
    res->GetBImg(0)->SetFrameCompounding(0);
    context->RestartInMode(0x1101);
    ASSERT_EQ(Mode(), 0x1101);
    if (c.frozen) Freeze();
    context->PwAreaIndex() = 2;
    switch (c.setup) {
      case kMLinked:
        res->GetCineLinkTable()->AddGroup({HCineIndex::kM0, HCineIndex::kB0});
        [[fallthrough]];
      case kMAlone:
        Hold(res->GetMCineMemory()->GetPartition(0));
        break;
      case kAMColour:
        res->GetBImg(0)->SetColorMode(1);
        Hold(res->GetAMCineMemory()->GetPartition(0));
        break;
      case kAMCompounding:
        res->GetBImg(0)->SetFrameCompounding(1);
        [[fallthrough]];
      case kAM:
        Hold(res->GetAMCineMemory()->GetPartition(0));
        break;
      case kPwLinked:
        res->GetCineLinkTable()->AddGroup({HCineIndex::kPw, HCineIndex::kB0});
        [[fallthrough]];
      case kPw:
        Hold(res->GetPwCinePartition());
        break;
      case kPwSynced:
        res->GetPwImg()->SetBSynced(true);
        break;
      case kArea2:
        context->ClearAllImageStates();
        res->GetBImg(2)->SetControlled(true);
        break;
      case kBStored:
        Hold(res->GetBCCineMemory()->GetPartition(0));
        break;
      case kNothing:
        break;
    }
    Mail(c.mail, 0, c.data);
    ExpectLanded(0x1101, c.to);
    if (c.mail == 2446 && c.frozen) {
      EXPECT_EQ(context->CompareAreaIndex(), c.setup == kArea2 ? 2 : 0);
    }
  }
}

TEST_F(TimeLineModesTest, BToMBAndBackTrace) {
  StartLive();
  // The colour keys change the trace's flow maps while M/B shows it.
  const auto colourSource = [] {
    const auto* colour = dynamic_cast<HColorMsgTransmitter*>(HObjectIdTable::Find(HColorMsgTransmitter::kObjectId));
    return colour ? colour->GetSource() : -1;
  };
  ASSERT_EQ(colourSource(), 3794);
  trace.clear();
  trace.push_back("-- M key");
  Mail(25040);
  ASSERT_EQ(Mode(), 0x2001);
  EXPECT_EQ(colourSource(), 3795);
  trace.push_back("-- B key");
  EXPECT_EQ(Mail(2455), 1);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(colourSource(), 3794);
  ExpectGoldenTrace("b_mb_b.txt");
}

// Entered frozen, every display beside a trace (single B, both dual B
// displays, quad B and its zoom image, biplane, M/B, dual M/B and PW+B dual
// live) gives its picture a trigger channel only when the frozen trace was
// acquired with ECG on and a trigger mode chosen: a trace alone triggered no
// frame.
TEST_F(TimeLineModesTest, FrozenDisplaysTakeTheTriggerChannelOnlyUnderTheTriggerModeOfTheirTrace) {
  HECGCinePartition cine(3752, 0);
  HModeCinePartition* ecg = res->GetEcgCineMemory()->GetPartition(0);
  ecg->BindPartition(&cine);
  ExpectTriggerChannels({{"single B", 0x1101},
                         {"dual B pair", 0x1210},
                         {"dual B, the zoom image", 0x1211, "ZN"},
                         {"quad B", 0x1301},
                         {"quad B, the zoom image", 0x1301, "ZN"},
                         {"biplane", 0xD001},
                         {"M/B", 0x2001},
                         {"dual M/B", 0xC002},
                         {"PW+B dual live", 0x400C}},
                        [&](const TriggerCase& c) {
                          Freeze();
                          for (HModeCinePartition* held :
                               {res->GetBCCineMemory()->GetPartition(0), res->GetMCineMemory()->GetPartition(0),
                                res->GetPwCinePartition(), ecg})
                            Hold(held);
                          HECGImgParaRec record;
                          record.scanSwitch = c.ecgOn;
                          record.value1907 = c.triggerMode;
                          cine.KeepEcgRecord(record);
                        });
  ecg->BindPartition(nullptr);
}

// Live, every display beside a trace gives its picture a trigger channel
// from the trace scanning beside it: 1 while the ECG channel has handed it
// ECG on under a trigger mode, else 0; a trace without a trigger triggers no
// frame.
TEST_F(TimeLineModesTest, LiveDisplaysTakeTheTriggerChannelFromTheTraceScanningBesideThem) {
  HECGImg image(nullptr, 0);
  HModeImage* ecg = res->GetEcgImg(0);
  ecg->BindImage(&image);
  ExpectTriggerChannels({{"single B", 0x1101},
                         {"dual B", 0x1211},
                         {"quad B, the zoom image", 0x1301, "ZN"},
                         {"biplane", 0xD001},
                         {"M/B", 0x2001},
                         {"dual M/B", 0xC002}},
                        [&](const TriggerCase& c) {
                          // As the ECG channel hands the trace the front end's values.
                          HFeModeRecord whole;
                          whole.values = {{HECGScanSwitch::kTargetMailId, c.ecgOn},
                                          {HEcgFeParamSet::kTargets[HEcgFeParamSet::kMode], c.triggerMode}};
                          image.ReceiveFeParameter({HolderMail::kRecordBlock, 0, reinterpret_cast<intptr_t>(&whole)});
                          ASSERT_EQ(image.GetQueryProxy().GetEcgValue1907(), c.triggerMode);
                        });
  ecg->BindImage(nullptr);
}

// Each display beside a trace routes the ECG channel to the partition
// recording the trace as well as to the trace: the values the frames come
// under are kept with them, with no image showing them, and a frozen trace
// keeps what it was recorded under.
TEST_F(TimeLineModesTest, TheEcgChannelReachesThePartitionRecordingTheTrace) {
  using F = HEcgFeParamSet;
  HECGCinePartition cine(3752, 0);
  HModeCinePartition* ecg = res->GetEcgCineMemory()->GetPartition(0);
  ecg->BindPartition(&cine);
  HFeParaTransmitter& channel = HFeParaTransmitterManager::Instance().Channel(kFeChannelEcg);
  for (const TriggerDisplay d : {TriggerDisplay{"single B", 0x1101}, TriggerDisplay{"dual B", 0x1211},
                                 TriggerDisplay{"quad B", 0x1301}, TriggerDisplay{"biplane", 0xD001},
                                 TriggerDisplay{"M/B", 0x2001}, TriggerDisplay{"dual M/B", 0xC002},
                                 TriggerDisplay{"PW+B dual live", 0x400C}, TriggerDisplay{"single M", 0x3000}}) {
    SCOPED_TRACE(d.name);
    root.frozen = 0;
    res->ClearAllCine();
    cine.ResetToLive();
    context->RestartInMode(0x1101);
    context->ChangeMode(d.mode);
    ASSERT_EQ(Mode(), d.mode) << std::hex << Mode();
    channel.Transmit(HECGScanSwitch::kTargetMailId, 1);
    channel.Transmit(F::kTargets[F::kMode], 1);
    cine.Freeze();
    const HECGImgParaRec* kept = cine.GetEcgRecord();
    ASSERT_NE(kept, nullptr) << "the partition heard nothing";
    EXPECT_TRUE(kept->TriggersFrames());
    channel.Transmit(F::kTargets[F::kMode], 0);
    EXPECT_EQ(cine.GetEcgRecord()->value1907, 1) << "a change after the freeze";
    channel.Transmit(F::kTargets[F::kMode], 1);
  }
  ecg->BindPartition(nullptr);
}

// Each display puts the partitions recording its pictures on their channels
// beside the images: the rate a value sets while live (a B frame rate, a
// time line's sweep speed) is the one the frozen cine's times are told by,
// and a change once frozen leaves it. Only the partition is frozen, so no
// image hands its rate over.
struct RecordingCase {
  const char* display;
  int32_t mode;
  const char* partition;
  int32_t channel;
  HModeCinePartition* (*part)(HDispModeRes&);
};
HModeCinePartition* BPart0(HDispModeRes& r) { return r.GetBCCineMemory()->GetPartition(0); }
HModeCinePartition* AMPart0(HDispModeRes& r) { return r.GetAMCineMemory()->GetPartition(0); }
HModeCinePartition* EcgPart0(HDispModeRes& r) { return r.GetEcgCineMemory()->GetPartition(0); }
HModeCinePartition* MPart0(HDispModeRes& r) { return r.GetMCineMemory()->GetPartition(0); }
HModeCinePartition* PwPart(HDispModeRes& r) { return r.GetPwCinePartition(); }
HModeCinePartition* CwPart(HDispModeRes& r) { return r.GetCwCinePartition(); }
constexpr RecordingCase kRecordingCases[] = {
    {"single B", 0x1101, "B", kFeChannelBC, BPart0},
    {"single B", 0x1101, "AM", kFeChannelAM, AMPart0},
    {"single B", 0x1101, "ECG", kFeChannelEcg, EcgPart0},
    {"dual B", 0x1211, "B", kFeChannelBC, BPart0},
    {"dual B", 0x1211, "AM", kFeChannelAM, AMPart0},
    {"quad B", 0x1301, "B", kFeChannelBC, BPart0},
    {"biplane", 0xD001, "B", kFeChannelBC, BPart0},
    {"anatomical M + B", 0xA000, "B", kFeChannelBC, BPart0},
    {"anatomical M + B", 0xA000, "AM", kFeChannelAM, AMPart0},
    {"anatomical M + B", 0xA000, "ECG", kFeChannelEcg, EcgPart0},
    {"M/B", 0x2001, "B", kFeChannelBC, BPart0},
    {"M/B", 0x2001, "M", kFeChannelM, MPart0},
    {"M/B", 0x2001, "AM", kFeChannelAM, AMPart0},
    {"M/B", 0x2001, "ECG", kFeChannelEcg, EcgPart0},
    {"single M", 0x3000, "M", kFeChannelM, MPart0},
    {"PW+B, B side", 0x4008, "B", kFeChannelBC, BPart0},
    {"PW+B, B side", 0x4008, "AM", kFeChannelAM, AMPart0},
    {"PW+B, PW side", 0x4004, "PW", kFeChannelPw, PwPart},
    {"PW+B dual live", 0x400C, "B", kFeChannelBC, BPart0},
    {"PW+B dual live", 0x400C, "PW", kFeChannelPw, PwPart},
    {"PW+B dual live", 0x400C, "AM", kFeChannelAM, AMPart0},
    {"single PW", 0x400D, "PW", kFeChannelPw, PwPart},
    {"CW+B, CW side", 0x5004, "CW", kFeChannelCw, CwPart},
    {"single CW", 0x500C, "CW", kFeChannelCw, CwPart},
};

TEST_F(TimeLineModesTest, EachPartitionKeepsTheRateItsFramesWereRecordedAt) {
  constexpr int32_t kFrameRate = 1942, kSweepSpeed = 1981;
  float live = 20.0f, later = 10.0f;
  for (const RecordingCase& c : kRecordingCases) {
    SCOPED_TRACE(std::string(c.display) + ", the " + c.partition + " partition");
    root.frozen = 0;
    res->ClearAllCine();
    context->RestartInMode(0x1101);
    context->ChangeMode(c.mode);
    ASSERT_EQ(Mode(), c.mode) << std::hex << Mode();
    HCinePartition* cine = c.part(*res)->GetBound();
    ASSERT_NE(cine, nullptr);
    cine->ResetToLive();
    cine->SetParaRec(HCineParaRecord{});
    HFeParaTransmitter& channel = HFeParaTransmitterManager::Instance().Channel(c.channel);
    const bool b = c.channel == kFeChannelBC;
    // 20 frames a second, or the slowest sweep: 50 or 16 ms a frame.
    if (b) {
      channel.Transmit(kFrameRate, reinterpret_cast<intptr_t>(&live));
    } else {
      channel.Transmit(kSweepSpeed, 3);
    }
    cine->Freeze();
    EXPECT_FLOAT_EQ(cine->GetFramePeriod(), b ? 50.0f : 16.0f) << "the partition heard nothing";
    if (b) {
      channel.Transmit(kFrameRate, reinterpret_cast<intptr_t>(&later));
    } else {
      channel.Transmit(kSweepSpeed, 2);
    }
    EXPECT_FLOAT_EQ(cine->GetFramePeriod(), b ? 50.0f : 16.0f) << "a change after the freeze";
    cine->ResetToLive();
    cine->SetParaRec(HCineParaRecord{});
  }
}

// The wide view's sweep and the volume's preview show the B picture alone,
// with no trace or anatomical M strip scanning beside it: only the B
// picture and the partition recording it hear the front end, live on entry
// and live again after a freeze.
TEST_F(TimeLineModesTest, TheWideViewAndTheVolumePreviewGiveTheFrontEndsValuesToTheBPictureAlone) {
  constexpr int32_t kFrameRate = 1942;
  float live = 20.0f;
  const std::pair<const char*, int32_t> displays[] = {{"wide view", 0x8000}, {"volume preview", 0x7002}};
  for (auto [name, mode] : displays) {
    for (bool refrozen : {false, true}) {
      SCOPED_TRACE(std::string(name) + (refrozen ? ", live again after a freeze" : ", entered live"));
      root.frozen = 0;
      res->ClearAllCine();
      context->RestartInMode(0x1101);
      context->ChangeMode(mode);
      ASSERT_EQ(Mode(), mode) << std::hex << Mode();
      if (refrozen) {
        Freeze();
        Unfreeze();
        ASSERT_EQ(Mode(), mode) << std::hex << Mode();
      }
      HFeParaTransmitterManager& channels = HFeParaTransmitterManager::Instance();
      for (int32_t channel = 0; channel < kFeChannelCount; ++channel) {
        if (channel != kFeChannelBC) {
          EXPECT_EQ(channels.Channel(channel).ReceiverCount(), 0) << "channel " << channel;
        }
      }
      HCinePartition* cine = BPart0(*res)->GetBound();
      ASSERT_NE(cine, nullptr);
      cine->ResetToLive();
      cine->SetParaRec(HCineParaRecord{});
      channels.Channel(kFeChannelBC).Transmit(kFrameRate, reinterpret_cast<intptr_t>(&live));
      cine->Freeze();
      EXPECT_FLOAT_EQ(cine->GetFramePeriod(), 50.0f) << "B partition 0 heard nothing";
      cine->ResetToLive();
      cine->SetParaRec(HCineParaRecord{});
    }
  }
}

// The zoom's small picture shows the scan of the B picture beside it: each
// live display with a B picture live puts it on the B channel with that
// picture, so it takes what the front end scans with (a gain here). The
// displays whose B picture stands still, or shows none, leave it off.
TEST_F(TimeLineModesTest, TheZoomPictureHearsTheBChannelWhereverABPictureScans) {
  struct ZoomCase {
    const char* display;
    int32_t mode;
    bool hears;
  };
  constexpr ZoomCase kCases[] = {
      {"single B", 0x1101, true},         {"dual B", 0x1211, true},
      {"quad B", 0x1301, true},           {"B/C sync", 0x1401, true},
      {"biplane", 0xD001, true},          {"anatomical M + B", 0xA000, true},
      {"M/B", 0x2001, true},              {"dual M/B", 0xC002, true},
      {"PW+B, B side", 0x4008, true},     {"PW+B dual live", 0x400C, true},
      {"CW+B, B side", 0x5008, true},     {"PW+B, PW side", 0x4004, false},
      {"CW+B, CW side", 0x5004, false},   {"single M", 0x3000, false},
      {"single PW", 0x400D, false},
  };
  HBCZoomNaviImg zoom(nullptr, HBCZoomNaviImg::kObjectId);
  res->GetZoomNaviImg()->BindImage(&zoom);
  HFeParaTransmitter& channel = HFeParaTransmitterManager::Instance().Channel(kFeChannelBC);
  int32_t gain = 40;
  for (const ZoomCase& c : kCases) {
    SCOPED_TRACE(c.display);
    root.frozen = 0;
    res->ClearAllCine();
    context->RestartInMode(0x1101);
    if (c.mode == 0x1401) {
      Mail(2298, 0, 1);
    } else {
      context->ChangeMode(c.mode);
    }
    ASSERT_EQ(Mode(), c.mode) << std::hex << Mode();
    const int32_t before = zoom.GetQueryProxy()->GetBGain();
    channel.Transmit(1892, ++gain);
    EXPECT_EQ(zoom.GetQueryProxy()->GetBGain(), c.hears ? gain : before);
  }
  res->GetZoomNaviImg()->BindImage(nullptr);
}

TEST_F(TimeLineModesTest, MBLiveShowsBothAndAnnouncesKindSix) {
  StartLive();
  Mail(25040);
  ASSERT_EQ(Mode(), 0x2001);
  HModeImage* b = res->GetBImg(0);
  HModeImage* m = res->GetMImg(0);
  for (HModeImage* image : {b, m}) {
    EXPECT_TRUE(image->IsLive() && image->IsActive() && image->IsInMode() && image->IsControlled())
        << image->GetName();
  }
  EXPECT_EQ(m->GetCineObject(), res->GetMCineMemory()->GetPartition(0));
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d9")) << "the front end scans B and M";
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 6 3741 3737 3814 3813 0"));
  EXPECT_EQ(context->LayoutClass(), 5);
  EXPECT_EQ(res->GetTransmitterPartner(3795), 3741);
  const HDispModeInfo& info = context->ModeInfo();
  EXPECT_EQ(info.modeId, 0x2001);
  EXPECT_EQ(info.activeM[0], m);
  EXPECT_EQ(info.active2D[0], b);
  // The M key again: the trace alone, in its own state.
  Mail(25040);
  EXPECT_EQ(Mode(), 0x3000);
}

TEST_F(TimeLineModesTest, MBFreezeLinksTraceAndPictureAndUnfreezesInPlace) {
  StartLive();
  Mail(25040);
  Record(res->GetBCCineMemory()->GetPartition(0), 40);
  Record(res->GetMCineMemory()->GetPartition(0), 400);
  trace.clear();
  Freeze();
  EXPECT_EQ(Mode(), 0x2001);
  EXPECT_FALSE(res->GetMImg(0)->IsLive());
  EXPECT_FALSE(res->GetBImg(0)->IsLive());
  EXPECT_TRUE(res->GetCineLinkTable()->AreLinked(HCineIndex::kM0, HCineIndex::kB0));
  EXPECT_TRUE(Contains(trace, "CineCtrl.EnterManual 1"));
  trace.clear();
  Unfreeze();
  EXPECT_EQ(Mode(), 0x2001);
  EXPECT_TRUE(res->GetMImg(0)->IsLive());
  EXPECT_TRUE(res->GetBImg(0)->IsLive());
  EXPECT_FALSE(res->GetCineLinkTable()->IsLinked(HCineIndex::kM0));
  EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), nullptr);
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d9"));
  EXPECT_FALSE(Contains(trace, "publish 2314 p8193")) << "no mode change on the way back";
}

TEST_F(TimeLineModesTest, MBRestartSwapsWhatRunsLive) {
  StartLive();
  ExpectSteps({{0x2001, false, 1314, 0x2002},
               {0x2002, false, 1314, 0x2001},
               {0x2003, false, 1314, 0x2002},
               {0x2002, true, 1314, 0x2003},
               {0x2001, true, 1314, 0x2001}});
}

TEST_F(TimeLineModesTest, MBFormatsScaleAndPlaceTheWindows) {
  struct Case {
    int32_t state;
    int32_t format;
    const char* bScale;
    const char* mScale;
    const char* mWindow;
  };
  // Format 1: the B-only side scales by the layout heights (240/480,
  // 120/480); with both live the scales are halves whatever the heights.
  const Case cases[] = {
      {0x2003, 0, "1.000000", "1.000000", "520 60 640 400"}, {0x2003, 1, "0.500000", "0.250000", "160 300 640 120"},
      {0x2001, 1, "0.500000", "0.500000", "160 300 640 120"}, {0x2001, 2, "0.666667", "0.666667", "160 380 640 160"},
  };
  StartLive();
  for (const Case& c : cases) {
    root.frozen = 1;
    context->ChangeMode(c.state);
    trace.clear();
    Mail(2326, 0, c.format);
    const std::string what = std::to_string(c.state) + " format " + std::to_string(c.format);
    EXPECT_EQ(Lines("B0.SetZoomScale"), std::vector<std::string>{std::string("B0.SetZoomScale ") + c.bScale}) << what;
    EXPECT_EQ(Lines("M.SetHeightScale"), std::vector<std::string>{std::string("M.SetHeightScale ") + c.mScale}) << what;
    EXPECT_TRUE(Contains(trace, std::string("M.SetWindow ") + c.mWindow)) << what;
    EXPECT_LT(Position(trace, "publish 2317 p0"), Position(trace, "publish 2318 p0")) << what;
    EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 6 3741 3737 3814 3813 " + std::to_string(c.format))) << what;
  }
  // Format 3 is the trace alone.
  Mail(2326, 0, 3);
  EXPECT_EQ(Mode(), 0x3000);
}

TEST_F(TimeLineModesTest, BToPwBFreezeUnfreezeTrace) {
  StartLive();
  trace.clear();
  trace.push_back("-- PW key");
  Mail(25042);
  ASSERT_EQ(Mode(), 0x4008);
  trace.push_back("-- restart: the spectrum side");
  Mail(1314);
  ASSERT_EQ(Mode(), 0x4004);
  Record(res->GetPwCinePartition(), 500);
  trace.push_back("-- freeze");
  Freeze();
  trace.push_back("-- unfreeze");
  Unfreeze();
  EXPECT_EQ(Mode(), 0x4004);
  ExpectGoldenTrace("b_pwb_freeze_unfreeze.txt");
}

TEST_F(TimeLineModesTest, PwBSidesTakeTheControls) {
  StartLive();
  Mail(25042);
  HModeImage* b = res->GetBImg(0);
  HModeImage* pw = res->GetPwImg();
  EXPECT_TRUE(b->IsControlled());
  EXPECT_FALSE(pw->IsControlled());
  EXPECT_TRUE(pw->IsInMode() && pw->IsActive());
  EXPECT_TRUE(Contains(trace, "PW.SetWindow 160 360 640 200"));
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 7 3737 3813 3741 3814 0"));
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d0"));
  EXPECT_EQ(context->ModeInfo().pwActive, 0);
  EXPECT_TRUE(pw->HasNoReviewData()) << "a spectrum that never ran leaves its strip empty";
  trace.clear();
  Mail(1314);
  EXPECT_TRUE(pw->IsControlled());
  EXPECT_FALSE(b->IsControlled());
  EXPECT_EQ(context->ModeInfo().pwActive, 1);
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d5")) << "the front end scans PW";
  EXPECT_TRUE(Contains(trace, "mail 3669 24442 p0 d1")) << "the B side gives the ECG scan back as it leaves";
  EXPECT_FALSE(Contains(trace, "B0.SetActive 0")) << "swapping sides keeps the layout";
  EXPECT_FALSE(b->IsLive()) << "the B picture stands as reference while the spectrum runs";
  EXPECT_FALSE(b->HasNoReviewData()) << "its view (and the PW cursor over it) would be taken down";
  EXPECT_TRUE(pw->IsLive());
  // Back on the B side the spectrum that ran stands beside the picture.
  Mail(1314);
  EXPECT_FALSE(pw->IsLive());
  EXPECT_FALSE(pw->HasNoReviewData()) << "its view (and the velocity scale) would be taken down";
  Mail(1314);
  EXPECT_TRUE(pw->IsLive());
  // Frozen: the spectrum and its ECG strip review together.
  Record(res->GetPwCinePartition(), 500);
  Freeze();
  EXPECT_FALSE(pw->IsLive());
  EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), &pw->GetCinePlayer());
}

TEST_F(TimeLineModesTest, PwBEventsAndFormats) {
  ExpectEventsOfSpectrumB(25042, 0x4008, 2324, "publish 2265 p0 layout 7 3737 3813 3741 3814 2",
                          {
                              {"sync off is taken and changes nothing", 2045, 0, 0x4008},
                              {"sync on: simultaneous PW and B", 2045, 1, 0x400C},
                              {"format 3: the spectrum alone", 2324, 3, 0x400D},
                              {"format 2 relays out in place", 2324, 2, 0x4008},
                              {"format 7 is no format", 2324, 7, 0x4008},
                              {"PW key again: back to B", 25042, 0, 0x1101},
                              {"M key: M/B", 25040, 0, 0x2001},
                          });
}

// Simultaneous PW and B switched on from the spectrum side: the front end
// scans both (scan mode 7), the picture that stood beside the spectrum
// records again, and the controls act on both; "Dual Live" is greyed while
// the display is up. Frozen, picture, spectrum and ECG review as one cine.
TEST_F(TimeLineModesTest, PwBDualRealScansBothAndReviewsThemTogether) {
  StartLive();
  HearSingleModeMails();
  HModeImage* b = res->GetBImg(0);
  HModeImage* pw = res->GetPwImg();
  Mail(25042);
  Mail(1314);
  ASSERT_EQ(Mode(), 0x4004);
  ASSERT_FALSE(b->HasNoReviewData()) << "the picture stands beside the spectrum";
  trace.clear();
  pw->SetBSynced(true);
  Mail(2045, 0, 1);
  ASSERT_EQ(Mode(), 0x400C);
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d7")) << "B and PW scanned together";
  EXPECT_FALSE(Contains(trace, "B0.SetActive 0")) << "from the spectrum side the screen stays";
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 7 3737 3813 3741 3814 0"));
  EXPECT_TRUE(Contains(trace, "mail 9 16419 p1 d53394"));
  EXPECT_EQ(context->LayoutClass(), 7);
  for (HModeImage* image : {b, pw}) {
    SCOPED_TRACE(image->GetName());
    EXPECT_TRUE(image->IsActive() && image->IsLive() && image->IsControlled() && image->IsInMode());
  }
  EXPECT_TRUE(Contains(trace, res->GetBCCineMemory()->GetPartition(0)->GetName() + ".Restart"))
      << "the picture that stood records again";
  const HDispModeInfo& info = context->ModeInfo();
  EXPECT_EQ(info.active2DCount, 1);
  EXPECT_EQ(info.active2D[0], b);
  EXPECT_EQ(info.pwActive, 1);
  EXPECT_EQ(info.activeEcgCount, 1);
  EXPECT_EQ(res->GetTransmitterPartner(3794), b->GetObjectId());
  Record(res->GetPwCinePartition(), 500);
  Record(res->GetBCCineMemory()->GetPartition(0), 60);
  Freeze();
  ASSERT_EQ(Mode(), 0x400C);
  EXPECT_FALSE(b->IsLive() || pw->IsLive());
  EXPECT_TRUE(context->AreCinesLinked(pw, b));
  EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), res->GetLinkedCinePlayer());
  trace.clear();
  Mail(1314);
  EXPECT_EQ(Mode(), 0x400C) << "a restart while frozen changes nothing";
  Unfreeze();
  ASSERT_EQ(Mode(), 0x400C);
  EXPECT_TRUE(b->IsLive() && pw->IsLive());
  EXPECT_FALSE(context->AreCinesLinked(pw, b));
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d7"));
  // Switched off, the spectrum side again, the item given back.
  trace.clear();
  pw->SetBSynced(false);
  Mail(2045, 0, 0);
  EXPECT_EQ(Mode(), 0x4004);
  EXPECT_TRUE(Contains(trace, "mail 9 16419 p0 d53394"));
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d5"));
}

TEST_F(TimeLineModesTest, PwBDualRealEventsAndFormats) {
  res->GetPwImg()->SetBSynced(true);
  context->SetProbeTypeSource([] { return 2; });
  ExpectEventsOfSpectrumB(25042, 0x400C, 2324, "publish 2265 p0 layout 7 3737 3813 3741 3814 2",
                          {
                              {"sync on again changes nothing", 2045, 1, 0x400C},
                              {"sync off: the spectrum side", 2045, 0, 0x4004},
                              {"restart: the spectrum side", 1314, 0, 0x4004},
                              {"PW key: B, not a PW display", 25042, 0, 0x1101},
                              {"M key: M/B", 25040, 0, 0x2001},
                              {"CW key: the CW side", 25045, 0, 0x5004},
                              {"format 3: the spectrum alone", 2324, 3, 0x400D},
                              {"format 2 relays out in place", 2324, 2, 0x400C},
                              {"format 7 is no format", 2324, 7, 0x400C},
                          });
}

// CW+B from live B: the "CW Mode" key asks for a probe that can do CW and
// goes straight to the spectrum side, announced as layout kind 8 with the
// front end scanning CW; a restart swaps to the B side and back, and frozen,
// the spectrum reviews.
TEST_F(TimeLineModesTest, CwBRunsItsSpectrumSideAndSwapsSides) {
  HearSingleModeMails();
  StartLive();
  Mail(25045);
  EXPECT_EQ(Mode(), 0x1101) << "live, only a CW probe may enter CW";
  context->SetProbeTypeSource([] { return 2; });
  trace.clear();
  Mail(25045);
  ASSERT_EQ(Mode(), 0x5004);
  HModeImage* b = res->GetBImg(0);
  HModeImage* cw = res->GetCwImg();
  EXPECT_TRUE(cw->IsControlled() && cw->IsInMode() && cw->IsActive() && cw->IsLive());
  EXPECT_FALSE(b->IsControlled());
  EXPECT_FALSE(b->IsLive()) << "the B picture stands as reference while the spectrum runs";
  EXPECT_FALSE(res->GetPwImg()->IsActive());
  const HDispModeInfo& info = context->ModeInfo();
  EXPECT_EQ(info.cwShown, 1);
  EXPECT_EQ(info.cwActive, 1);
  EXPECT_EQ(info.cwImg, cw);
  EXPECT_EQ(info.pwShown, 0);
  EXPECT_EQ(context->CwAreaIndex(), 0);
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 8 3737 3814 3813 3741 0"));
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d4")) << "the front end scans CW";
  EXPECT_TRUE(Contains(trace, "mail 9 16419 p1 d53394")) << "no dual live beside the spectrum";
  trace.clear();
  Mail(1314);
  ASSERT_EQ(Mode(), 0x5008);
  EXPECT_TRUE(b->IsControlled() && b->IsLive());
  EXPECT_FALSE(cw->IsControlled());
  EXPECT_EQ(info.cwActive, 0);
  EXPECT_TRUE(Contains(trace, "mail 3630 24404 p4 d0")) << "the front end scans B";
  Mail(1314);
  ASSERT_EQ(Mode(), 0x5004);
  Record(res->GetCwCinePartition(), 500);
  Freeze();
  EXPECT_FALSE(cw->IsLive());
  EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), &cw->GetCinePlayer());
  Unfreeze();
  EXPECT_EQ(Mode(), 0x5004);
  EXPECT_TRUE(cw->IsLive());
}

TEST_F(TimeLineModesTest, CwBEventsAndFormats) {
  context->SetProbeTypeSource([] { return 2; });
  ExpectEventsOfSpectrumB(25045, 0x5004, 2325, "publish 2265 p0 layout 8 3737 3814 3813 3741 2",
                          {
                              {"format 3: the CW spectrum alone", 2325, 3, 0x500C},
                              {"format 2 relays out in place", 2325, 2, 0x5004},
                              {"the PW+B format is not its own", 2324, 2, 0x5004},
                              {"the PW+B sync is not its own", 2045, 1, 0x5004},
                              {"CW key again: back to B", 25045, 0, 0x1101},
                              {"PW key: the PW side of PW+B", 25042, 0, 0x4004},
                              {"M key: M/B", 25040, 0, 0x2001},
                          });
}

// Anatomical M beside B from live B: the switch and the line controller are
// told on entry and exit, the strip's layout is announced, and the keys and
// formats leave the way the mode gives.
TEST_F(TimeLineModesTest, AMBSwitchesItsLinesAndLeavesByItsKeys) {
  sinks[3891] = std::make_unique<MailSink>(3891, trace);
  auto amOn = [&] { return context->SendMail(3898, 25132, 9, 0); };
  struct Case {
    const char* what;
    int32_t mail;
    int32_t data;
    int32_t to;
  };
  const Case cases[] = {
      {"anatomical M again, live: M/B", 24969, 1, 0x2001},
      {"M key: back to B", 25040, 0, 0x1101},
      {"format 3: the strip alone", 2384, 3, 0xA004},
      {"format 1 relays out in place", 2384, 1, 0xA000},
  };
  StartLive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context->RestartInMode(0x1101);
    Hold(res->GetAMCineMemory()->GetPartition(0));
    trace.clear();
    Mail(24969, 0, 1);
    ASSERT_EQ(Mode(), 0xA000);
    EXPECT_EQ(amOn(), 1);
    for (const char* line : {"mail 3891 25129 p0 d1", "mail 3891 25127 p0 d0", "mail 3630 24404 p4 d17",
                             "publish 2265 p0 layout 14 3867 3737 3741 3813 3814"})
      EXPECT_TRUE(Contains(trace, line)) << line;
    EXPECT_EQ(context->LayoutClass(), 15);
    EXPECT_EQ(res->GetTransmitterPartner(3884), 3867);
    EXPECT_EQ(context->ModeInfo().amImg, res->GetAMImg(0));
    trace.clear();
    Mail(c.mail, 0, c.data);
    ExpectLanded(0xA000, c.to);
    const bool left = Mode() != 0xA000;
    EXPECT_EQ(Contains(trace, "mail 3891 25129 p0 d0"), left);
    EXPECT_EQ(Contains(trace, "mail 3891 25128 p0 d0"), left);
    // The strip alone keeps anatomical M on.
    EXPECT_EQ(amOn(), left && c.to != 0xA004 ? 0 : 1);
  }
  // Every one of the four states works on the active area's images.
  context->ActiveAreaIndex() = 1;
  trace.clear();
  context->ChangeMode(0xA003);
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 14 3868 3738 3741 3813 3814"));
}

// The AM key on a picture of the dual or quad display gives anatomical M of
// that picture's area: its own strip takes that area's AM partition and
// its lines' transmitter, the layout names the strip beside its picture,
// and frozen, the strip freezes with its picture and their cines link and
// review together; unfrozen, the strip scans again from its picture.
TEST_F(TimeLineModesTest, TheAMKeyOnADualOrQuadPictureShowsThatAreasStripWithItsPartition) {
  sinks[3891] = std::make_unique<MailSink>(3891, trace);
  struct Case {
    const char* what;
    int32_t from;
    int32_t area;
  };
  const Case cases[] = {
      {"dual display, left picture", 0x1211, 0},
      {"dual display, right picture", 0x1212, 1},
      {"quad display, third quadrant", 0x1303, 2},
      {"quad display, fourth quadrant", 0x1304, 3},
  };
  StartLive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.frozen = 0;
    context->RestartInMode(0x1101);
    context->ChangeMode(c.from);
    ASSERT_EQ(Mode(), c.from);
    ASSERT_EQ(context->ActiveAreaIndex(), c.area);
    const std::string k = std::to_string(c.area);
    HModeCinePartition* amPart = res->GetAMCineMemory()->GetPartition(c.area);
    ASSERT_NE(amPart, nullptr) << "the display has no AM partition for the picture";
    Hold(amPart);
    trace.clear();
    Mail(24969, 0, 1);
    ASSERT_EQ(Mode(), 0xA000 + c.area) << std::hex << Mode();
    const int32_t am = 3867 + c.area, b = 3737 + c.area;
    EXPECT_TRUE(Contains(trace, "AM" + k + ".SetCineObject AMpart" + k));
    EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 14 " + std::to_string(am) + " " + std::to_string(b) +
                                    " 3741 3813 3814"));
    EXPECT_EQ(res->GetTransmitterPartner(3884), am);
    EXPECT_EQ(context->ModeInfo().amImg, res->GetAMImg(c.area));
    EXPECT_EQ(res->GetAMImg(c.area)->GetCineObject(), amPart);
    trace.clear();
    Freeze();
    for (const std::string& line : {"B" + k + ".Freeze", "AM" + k + ".Freeze", "AMpart" + k + ".Freeze frames=50",
                                     "AM" + k + ".player.SetRange 1 50", "B" + k + ".NotifyCinePlay 1",
                                     "AM" + k + ".NotifyCinePlay 1"})
      EXPECT_TRUE(Contains(trace, line)) << line;
    trace.clear();
    Unfreeze();
    EXPECT_EQ(Mode(), 0xA000 + c.area);
    EXPECT_TRUE(Contains(trace, "AM" + k + ".Unfreeze"));
  }
}

// A colour map changed on the strip while anatomical M is shown, beside B
// or alone, is set on the picture of the same area by the same value. Other
// changes, another area's strip, and any change once the display is left
// reach nothing.
TEST_F(TimeLineModesTest, AnatomicalMSetsTheStripsColourMapsOnThePictureBesideIt) {
  struct Picture : HObject {
    explicit Picture(int32_t id) : HObject(nullptr, id) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != IMG_MAIL_QUERY || !r.data) return;
      auto* q = reinterpret_cast<HImgParaQuery*>(r.data);
      got.push_back({q->param, q->mailId, q->data});
      q->result = 77;
    }
    std::vector<std::array<intptr_t, 3>> got;
  };
  ASSERT_EQ(FindObjectById(3867), nullptr);
  ASSERT_EQ(FindObjectById(3737), nullptr);
  HObject strip(nullptr, 3867), otherStrip(nullptr, 3868);
  Picture picture(3737);
  const std::pair<int32_t, int32_t> rows[] = {{2286, 25010}, {2373, 25133}, {2287, 25011}, {2379, 25138},
                                              {2270, 24995}, {2271, 24996}, {2272, 24997}, {2273, 24998},
                                              {2375, 25135}, {2374, 25134}, {2381, 25140}, {2380, 25139}};
  StartLive();
  Hold(res->GetAMCineMemory()->GetPartition(0));
  Mail(24969, 0, 1);
  ASSERT_EQ(Mode(), 0xA000);
  for (const auto& [change, value] : rows) {
    picture.got.clear();
    strip.PublishMail(change, 0, change - 2000);
    ASSERT_EQ(picture.got.size(), 1u) << change;
    EXPECT_EQ(picture.got[0][0], 4) << change;
    EXPECT_EQ(picture.got[0][1], value) << change;
    EXPECT_EQ(picture.got[0][2], change - 2000) << change;
  }
  picture.got.clear();
  strip.PublishMail(2288, 0, 1);       // the colour background: not a map
  otherStrip.PublishMail(2286, 0, 1);  // another area's strip
  EXPECT_TRUE(picture.got.empty());
  // The strip alone forwards the same.
  Mail(2384, 0, 3);
  ASSERT_EQ(Mode(), 0xA004);
  picture.got.clear();
  strip.PublishMail(2379, 0, 2);
  ASSERT_EQ(picture.got.size(), 1u);
  EXPECT_EQ(picture.got[0][1], 25138);
  // Back in B: nothing is forwarded.
  Mail(25040);
  Mail(25040);
  ASSERT_EQ(Mode(), 0x1101);
  picture.got.clear();
  strip.PublishMail(2286, 0, 1);
  EXPECT_TRUE(picture.got.empty());
}

// Entered frozen, anatomical M beside B gives the trace the record its cine
// was acquired with when the strip and the trace were frozen together,
// whatever the trace's settings became meanwhile.
TEST_F(TimeLineModesTest, FrozenAnatomicalMGivesTheTraceTheRecordItWasAcquiredWith) {
  HECGImg ecg(nullptr, 0);
  HECGCinePartition cine(3752, 0);
  cine.ResetToLive();
  const auto scanSwitch = [&ecg](int32_t on) {
    HImgParaValue value{HECGImg::kScanSwitchValue, 0, on};
    ecg.SetParaValue(&value);
  };
  StartLive();
  res->TakeEcgImage(0, &ecg);
  res->GetEcgCineMemory()->GetPartition(0)->BindPartition(&cine);
  Hold(res->GetAMCineMemory()->GetPartition(0));
  Mail(24969, 0, 1);
  ASSERT_EQ(Mode(), 0xA000);
  Record(res->GetEcgCineMemory()->GetPartition(0), 50);
  scanSwitch(1);
  Freeze();
  ASSERT_TRUE(context->AreCinesLinked(res->GetAMImg(0), res->GetEcgImg(0)));
  Mail(25040);
  ASSERT_EQ(Mode(), 0x1101);
  scanSwitch(0);
  ASSERT_EQ(ecg.GetParaRec().scanSwitch, 0);
  Mail(24969, 0, 1);
  ASSERT_EQ(Mode(), 0xA000);
  EXPECT_EQ(ecg.GetParaRec().scanSwitch, 1) << "the frozen trace's record";
  context->ChangeMode(0x1101);
  res->GetEcgCineMemory()->GetPartition(0)->BindPartition(nullptr);
  res->TakeEcgImage(0, nullptr);
}

// A live change of the AM+B layout starts the picture's, the strip's and the
// trace's cines afresh, so that a freeze reviews no frames of the old
// layout; frozen, the recorded frames stay to be reviewed in the new one.
TEST_F(TimeLineModesTest, AnAMBFormatChangeLiveRecordsAfreshAndFrozenKeepsTheFrames) {
  StartLive();
  Hold(res->GetAMCineMemory()->GetPartition(0));
  Mail(24969, 0, 1);
  ASSERT_EQ(Mode(), 0xA000);
  const HModeCinePartition* parts[] = {res->GetBCCineMemory()->GetPartition(0),
                                       res->GetAMCineMemory()->GetPartition(0),
                                       res->GetEcgCineMemory()->GetPartition(0)};
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "live");
    if (frozen) Freeze();
    trace.clear();
    Mail(2384, 0, frozen ? 2 : 1);
    ASSERT_EQ(Mode(), 0xA000);
    for (const HModeCinePartition* p : parts) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(Contains(trace, p->GetName() + ".Restart"), !frozen) << p->GetName();
    }
  }
}

// An exam preset's display formats are taken only where they name one of the
// three layouts: with one outside them anatomical M beside B would lay its
// picture and its strip out in empty windows.
TEST_F(TimeLineModesTest, APresetsFormatOutsideTheLayoutsKeepsTheFormatShown) {
  class Preset : public HObject {
   public:
    Preset() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
    void OnMail(HMessage& r) override {
      if ((r.param & 0xFF) != ParaOp::kDefaultQuery) return;
      const auto answer = [&r](intptr_t value) {
        *reinterpret_cast<int32_t*>(r.data) = 1;
        r.result = value;
      };
      if (r.mailId == 25145) answer(amb);
      if (r.mailId == 25058) answer(cwb);
    }
    intptr_t amb = 1, cwb = 2;
  } preset;
  // The formats the context keeps for anatomical M beside B and for CW+B.
  const auto stored = [&](int32_t word) { return context->Settings().words[word]; };
  context->ReloadSettings();
  ASSERT_EQ(stored(3), 1);
  ASSERT_EQ(stored(1), 2);
  for (const intptr_t outside : {intptr_t{3}, intptr_t{7}, intptr_t{-1}}) {
    SCOPED_TRACE(outside);
    preset.amb = preset.cwb = outside;
    context->ReloadSettings();
    EXPECT_EQ(stored(3), 1);
    EXPECT_EQ(stored(1), 2);
  }
  StartLive();
  Hold(res->GetAMCineMemory()->GetPartition(0));
  trace.clear();
  Mail(24969, 0, 1);
  ASSERT_EQ(Mode(), 0xA000);
  for (const char* image : {"B0", "AM0"}) {
    EXPECT_FALSE(Contains(trace, std::string(image) + ".SetWindow 0 0 0 0")) << image;
  }
  EXPECT_EQ(context->SendMail(3899, 25145, 9, 0), 1) << "the layout the display shows";
}

// The review of anatomical M beside B takes every event, freeze and
// unfreeze included; only a change from outside leaves it.
TEST_F(TimeLineModesTest, AMBReviewTakesEveryEvent) {
  auto amOn = [&] { return context->SendMail(3898, 25132, 9, 0); };
  StartLive();
  Freeze();
  trace.clear();
  context->ChangeMode(0xA005);
  ASSERT_EQ(Mode(), 0xA005);
  EXPECT_EQ(amOn(), 1);
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 14 3867 3737 3741 3813 3814"));
  for (int32_t mail : {25040, 24969, 25042, 2384}) {
    Mail(mail, 0, 3);
    EXPECT_EQ(Mode(), 0xA005) << mail;
  }
  Unfreeze();
  EXPECT_EQ(Mode(), 0xA005);
  context->ChangeMode(0x1101);
  EXPECT_EQ(amOn(), 0);
}

// The AM function asks the context for anatomical M; the switch refuses in
// the volume displays and, with ECG triggering, while live. Setting it
// changes its value only.
// Format 3 gives the anatomical M strip the whole area: the strip and its
// ECG in the single M windows, the B picture scanning unseen in the pair's
// window (the trace is sampled from it), the format parameter at 3 and the
// picture's items masked. The M key and any format go back beside B; the
// rest leaves as the pair does. Its review (0xA006) takes every event.
TEST_F(TimeLineModesTest, AnatomicalMAloneShowsTheStripAndLeavesByItsKeys) {
  HUICenter ui(nullptr, nullptr);
  AddMaskableItems({0xD03F, 0xD130, 0xD052, 0xD12C});
  const HFuncItemCatalog& items = GetFuncItemCatalog();
  sinks[3891] = std::make_unique<MailSink>(3891, trace);
  auto amOn = [&] { return context->SendMail(3898, 25132, 9, 0); };
  auto format = [&] { return context->SendMail(3899, 25145, 9, 0); };
  const EventCase cases[] = {
      {"M key: beside B again", 25040, 0, 0xA000},
      {"a format: beside B in it", 2384, 1, 0xA000},
      {"anatomical M again, live: M/B", 24969, 1, 0x2001},
      {"re-evaluated: B", 2455, 0, 0x1101},
  };
  StartLive();
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.what);
    context->RestartInMode(0x1101);
    Hold(res->GetAMCineMemory()->GetPartition(0));
    Mail(24969, 0, 1);
    ASSERT_EQ(Mode(), 0xA000);
    trace.clear();
    Mail(2384, 0, 3);
    ASSERT_EQ(Mode(), 0xA004);
    for (const char* line : {"AM0.SetWindow 150 70 660 390", "ECG0.SetWindow 150 470 660 70", "B0.SetOffScreen 1",
                             "mail 3630 24404 p4 d17", "publish 2265 p0 layout 15 3867 0 0 0 0"})
      EXPECT_TRUE(Contains(trace, line)) << line;
    EXPECT_FALSE(Contains(trace, "B0.SetWindow 0 0 0 0")) << "the picture keeps its window";
    EXPECT_FALSE(Contains(trace, "mail 3891 25127 p0 d0")) << "no line is edited on a hidden picture";
    EXPECT_EQ(context->LayoutClass(), 16);
    EXPECT_FALSE(res->GetBImg(0)->IsActive()) << "the picture is not shown";
    EXPECT_TRUE(res->GetBImg(0)->IsLive() && res->GetBImg(0)->IsInMode()) << "the picture scans on";
    EXPECT_TRUE(res->GetAMImg(0)->IsActive() && res->GetAMImg(0)->IsLive());
    EXPECT_EQ(context->ModeInfo().shown2DCount, 0);
    EXPECT_EQ(context->ModeInfo().amImg, res->GetAMImg(0));
    EXPECT_EQ(amOn(), 1);
    EXPECT_EQ(format(), 3);
    EXPECT_TRUE(items.IsItemMasked(0xD130) && items.IsItemMasked(0xD052));
    EXPECT_FALSE(items.IsItemMasked(0xD12C)) << "the lines can still be switched";
    trace.clear();
    Mail(c.mail, 0, c.data);
    EXPECT_EQ(Mode(), c.to);
    EXPECT_TRUE(Contains(trace, "B0.SetOffScreen 0")) << "the picture stays off the screen";
    EXPECT_FALSE(items.IsItemMasked(0xD130));
    EXPECT_EQ(amOn(), c.to == 0xA000 ? 1 : 0);
    if (c.to == 0xA000) {
      EXPECT_EQ(format(), c.data) << "the pair's own format";
    }
  }
  // Frozen it stays; re-evaluated frozen it goes to its area's B.
  context->RestartInMode(0x1101);
  Hold(res->GetAMCineMemory()->GetPartition(0));
  Mail(24969, 0, 1);
  Mail(2384, 0, 3);
  ASSERT_EQ(Mode(), 0xA004);
  Freeze();
  EXPECT_EQ(Mode(), 0xA004);
  EXPECT_FALSE(res->GetAMImg(0)->IsLive());
  Unfreeze();
  EXPECT_EQ(Mode(), 0xA004);
  EXPECT_TRUE(res->GetAMImg(0)->IsLive()) << "unfrozen in place";
  Freeze();
  context->ActiveAreaIndex() = 1;
  Mail(2455);
  EXPECT_EQ(Mode(), 0x1102);
  // The review of the strip alone.
  context->ActiveAreaIndex() = 0;
  trace.clear();
  context->ChangeMode(0xA006);
  ASSERT_EQ(Mode(), 0xA006);
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 15 3867 0 0 0 0"));
  EXPECT_EQ(amOn(), 1);
  EXPECT_TRUE(items.IsItemMasked(0xD12C)) << "no picks of lines in review";
  for (int32_t mail : {25040, 24969, 2384, 2455, 25096}) {
    Mail(mail, 0, 1);
    EXPECT_EQ(Mode(), 0xA006) << mail;
  }
  Unfreeze();
  EXPECT_EQ(Mode(), 0xA006);
  context->ChangeMode(0x1101);
  EXPECT_EQ(amOn(), 0);
  EXPECT_FALSE(items.IsItemMasked(0xD12C));
  GetFuncItemCatalog().Reset();
}

TEST_F(TimeLineModesTest, TheAMSwitchAsksForAnatomicalMUnlessRefused) {
  struct EcgTrigger : HObject {
    EcgTrigger() : HObject(nullptr, 3696) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 24365) r.result = mode;
    }
    intptr_t mode = 0;
  };
  sinks.erase(3696);
  EcgTrigger ecg;
  struct Case {
    const char* what;
    int32_t start;
    bool frozen;
    intptr_t trigger;
    int32_t to;
  };
  const Case cases[] = {
      {"live B", 0x1101, false, 0, 0xA000},
      {"live B with ECG triggering", 0x1101, false, 1, 0x1101},
      {"frozen B with ECG triggering", 0x1101, true, 1, 0xA000},
      {"volume rendering", 0x7000, false, 0, 0x7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.frozen = 0;
    context->RestartInMode(c.start);
    // A restart starts a display not built yet in B; the context is put
    // into it to see that it keeps the switch from reaching anatomical M.
    if (!context->IsModeBuilt(c.start)) context->SetCurrentState(context->GetRoot()->FindState(c.start));
    if (c.frozen) Freeze();
    Hold(res->GetAMCineMemory()->GetPartition(0));
    ecg.mode = c.trigger;
    context->SendMail(3898, 25132, 8, 0);
    EXPECT_EQ(Mode(), c.to);
  }
  context->RestartInMode(0x1101);
  context->SendMail(3898, 25132, 4, 1);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(context->SendMail(3898, 25132, 9, 0), 1);
}

TEST(TimeLineColourRecords, FollowRules) {
  struct Case {
    int32_t in[4];
    int32_t pwb[4];
    int32_t m[4];
  };
  const Case cases[] = {
      {{1, 1, 0, 5}, {1, 3, 1, 0}, {1, 0, 0, 3}}, {{1, 2, 0, 0}, {1, 4, 1, 0}, {0, 0, 0, 0}},
      {{0, 3, 1, 2}, {0, 1, 0, 0}, {0, 0, 0, 1}}, {{0, 4, 0, 1}, {0, 2, 0, 0}, {0, 0, 0, 0}},
      {{1, 5, 0, 2}, {1, 5, 1, 0}, {1, 0, 0, 2}}, {{0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    int32_t pwb[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    int32_t m[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    FollowPwBColorRecord(pwb);
    FollowMColorRecord(m);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(pwb[i], c.pwb[i]) << "PW+B value " << i << " of case " << c.in[0] << c.in[1];
      EXPECT_EQ(m[i], c.m[i]) << "M value " << i << " of case " << c.in[0] << c.in[1];
    }
  }
}

TEST_F(TimeLineModesTest, SingleMFromMBTrace) {
  StartLive();
  HearSingleModeMails();
  trace.clear();
  trace.push_back("-- M key");
  Mail(25040);
  ASSERT_EQ(Mode(), 0x2001);
  trace.push_back("-- M/B format 3: the trace alone");
  Mail(2326, 0, 3);
  ASSERT_EQ(Mode(), 0x3000);
  Record(res->GetMCineMemory()->GetPartition(0), 300);
  trace.push_back("-- freeze");
  Freeze();
  trace.push_back("-- unfreeze");
  Unfreeze();
  EXPECT_EQ(Mode(), 0x3000);
  trace.push_back("-- M key: back to the M/B state it came from");
  Mail(25040);
  EXPECT_EQ(Mode(), 0x2001);
  ExpectGoldenTrace("mb_single_m.txt");
}

TEST_F(TimeLineModesTest, SinglePwFromPwBTrace) {
  StartLive();
  HearSingleModeMails();
  trace.clear();
  trace.push_back("-- PW key");
  Mail(25042);
  ASSERT_EQ(Mode(), 0x4008);
  trace.push_back("-- PW+B format 3: the spectrum alone");
  Mail(2324, 0, 3);
  ASSERT_EQ(Mode(), 0x400D);
  Record(res->GetPwCinePartition(), 500);
  trace.push_back("-- freeze");
  Freeze();
  trace.push_back("-- unfreeze");
  Unfreeze();
  EXPECT_EQ(Mode(), 0x400D);
  trace.push_back("-- PW key: the spectrum beside B again");
  Mail(25042);
  EXPECT_EQ(Mode(), 0x4004);
  ExpectGoldenTrace("pwb_single_pw.txt");
}

TEST_F(TimeLineModesTest, SingleDisplaysShowTheirStripAlone) {
  struct Case {
    int32_t state;
    const char* main;
    const char* window;
    const char* layout;
    int32_t layoutClass;
    const char* scan;
  };
  const Case cases[] = {
      {0x400D, "PW", "PW.SetWindow 160 60 640 400", "publish 2265 p0 layout 4 3813 0 0 0 0", 6, "d5"},
      {0x500C, "CW", "CW.SetWindow 160 60 640 400", "publish 2265 p0 layout 5 3814 0 0 0 0", 8, "d4"},
      {0x3000, "M", "M.SetWindow 150 70 660 390", "publish 2265 p0 layout 3 3741 0 0 0 0", 4, "d1"},
      {0x3001, "M2", "M2.SetWindow 150 70 660 390", "publish 2265 p0 layout 3 3742 0 0 0 0", 4, "d1"},
  };
  StartLive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main);
    context->RestartInMode(0x1101);
    trace.clear();
    context->ChangeMode(c.state);
    ASSERT_EQ(Mode(), c.state);
    EXPECT_TRUE(Contains(trace, c.window));
    EXPECT_TRUE(Contains(trace, c.layout));
    EXPECT_EQ(context->LayoutClass(), c.layoutClass);
    EXPECT_TRUE(Contains(trace, std::string("mail 3630 24404 p4 ") + c.scan));
    EXPECT_FALSE(res->GetBImg(0)->IsActive()) << "no B picture";
    for (int32_t i = 0; i < 2; ++i) {
      HModeImage* m = res->GetMImg(i);
      const bool shown = m->GetName() == c.main;
      EXPECT_EQ(m->IsActive() && m->IsLive() && m->IsControlled(), shown) << m->GetName();
    }
  }
  // The trace alone names its M image to the M transmitter.
  EXPECT_EQ(res->GetTransmitterPartner(3795), 3742);
}

TEST_F(TimeLineModesTest, SingleDisplaysTakeTheModeKeys) {
  enum Setup { kLive, kFromMB, kSynced, kFrozen, kFrozenB, kFrozenMLinked, kFrozenPwLinked, kFrozenOwnData,
               kFrozenBAM };
  struct Case {
    const char* what;
    int32_t state;
    int32_t area;
    Setup setup;
    int32_t event;
    int32_t data;
    int32_t to;
  };
  const Case cases[] = {
      {"PW live re-evaluation: B1", 0x400D, 2, kLive, 1, 0, 0x1101},
      {"PW frozen with B: the area's B", 0x400D, 2, kFrozenB, 1, 0, 0x1103},
      {"PW frozen without B: nothing", 0x400D, 2, kFrozen, 1, 0, 0x400D},
      {"PW live dual key from area 1", 0x400D, 1, kLive, 2, 0, 0x1212},
      {"PW frozen dual key: the area's pair", 0x400D, 2, kFrozenB, 2, 0, 0x1223},
      {"PW live quad key, B unsplit", 0x400D, 2, kLive, 3, 0, 0x1301},
      {"PW frozen M key without M data", 0x400D, 0, kFrozen, 4, 0, 0x400D},
      {"PW live PW key: the area's PW+B", 0x400D, 2, kLive, 6, 0, 0x4006},
      {"PW live PW key, simultaneous", 0x400D, 0, kSynced, 6, 0, 0x400C},
      {"PW frozen format 3, PW linked with B", 0x400D, 0, kFrozenPwLinked, 15, 3, 0x400C},
      {"PW frozen PW key, unlinked", 0x400D, 2, kFrozenB, 6, 0, 0x4006},
      {"PW frozen PW key without B", 0x400D, 2, kFrozen, 6, 0, 0x400D},
      {"PW frozen CW key without CW data", 0x400D, 0, kFrozen, 7, 0, 0x400D},
      {"PW live contrast", 0x400D, 0, kLive, 20, 0, 0x9001},
      {"PW frozen contrast", 0x400D, 0, kFrozenB, 20, 0, 0x400D},
      {"CW live contrast is not taken", 0x500C, 0, kLive, 20, 0, 0x500C},
      {"CW live format: the area's CW+B", 0x500C, 3, kLive, 16, 1, 0x5007},
      {"CW frozen format without B", 0x500C, 0, kFrozen, 16, 1, 0x500C},
      {"CW frozen PW key with PW data", 0x500C, 0, kFrozenOwnData, 6, 0, 0x4004},
      {"M live M key after M/B", 0x3000, 0, kFromMB, 4, 0, 0x2001},
      {"M live M key otherwise", 0x3000, 0, kLive, 4, 0, 0x2002},
      {"second M live M key", 0x3001, 1, kLive, 4, 0, 0x2006},
      {"M frozen format, linked with B", 0x3000, 0, kFrozenMLinked, 14, 3, 0x2001},
      {"M frozen M key, unlinked", 0x3000, 0, kFrozenB, 4, 0, 0x2002},
      {"M frozen M key without B", 0x3000, 0, kFrozen, 4, 0, 0x3000},
      {"M frozen anatomical M with its data", 0x3000, 0, kFrozenBAM, 21, 0, 0xA000},
      {"M live anatomical M", 0x3000, 0, kLive, 21, 0, 0x3000},
  };
  StartLive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.frozen = 0;
    res->ClearAllCine();
    res->GetPwImg()->SetBSynced(c.setup == kSynced);
    context->RestartInMode(0x1101);
    if (c.setup == kFromMB) context->ChangeMode(0x2001);
    context->PwAreaIndex() = context->CwAreaIndex() = c.area;
    context->ActiveAreaIndex() = 3;
    const bool frozen = c.setup >= kFrozen;
    if (frozen) {
      Freeze();
      res->GetBCCineMemory()->SetPartitionCount(4);
    }
    HModeLinkTable* links = res->GetCineLinkTable();
    if (c.setup >= kFrozenB) Hold(res->GetBCCineMemory()->GetPartition(c.area));
    if (c.setup == kFrozenMLinked) {
      Hold(res->GetMCineMemory()->GetPartition(0));
      links->AddGroup({HCineIndex::kM0, HCineIndex::kB0});
    }
    if (c.setup == kFrozenPwLinked) {
      Hold(res->GetPwCinePartition());
      links->AddGroup({HCineIndex::kPw, HCineIndex::kB0});
    }
    if (c.setup == kFrozenOwnData) Hold(res->GetPwCinePartition());
    if (c.setup == kFrozenBAM) Hold(res->GetAMCineMemory()->GetPartition(0));
    context->ChangeMode(c.state);
    ASSERT_EQ(Mode(), c.state);
    context->DispatchModeEvent(c.event, 0, c.data);
    ExpectLanded(c.state, c.to);
    if (c.event == 21) {
      EXPECT_EQ(context->ActiveAreaIndex(), 0);
    }
  }
}

TEST_F(TimeLineModesTest, SinglePwSetsItsFormatAndMasksItems) {
  constexpr uint16_t kQueryOp = 9;
  StartLive();
  HearSingleModeMails();
  Mail(25042);
  trace.clear();
  Mail(2324, 0, 3);
  ASSERT_EQ(Mode(), 0x400D);
  // Format 3 stands while the spectrum is alone; "Display Format#01" has no
  // B data to go back to; "Duplex" and "Triplex" are off.
  EXPECT_EQ(context->SendMail(3834, 25057, kQueryOp, 0), 3);
  for (const char* line :
       {"mail 9 16419 p1 d53396", "mail 9 16419 p1 d53493", "mail 9 16419 p1 d53494", "mail 3647 24547 p4 d0"})
    EXPECT_TRUE(Contains(trace, line)) << line;
  trace.clear();
  Mail(25042);
  ASSERT_EQ(Mode(), 0x4004);
  // PW+B puts its own format back; leaving live gives the items back.
  EXPECT_EQ(context->SendMail(3834, 25057, kQueryOp, 0), 0);
  for (const char* line : {"mail 9 16419 p0 d53396", "mail 9 16419 p0 d53493", "mail 9 16419 p0 d53494"})
    EXPECT_TRUE(Contains(trace, line)) << line;
}

TEST_F(TimeLineModesTest, SecondMBPairShowsTheSecondMImage) {
  StartLive();
  context->ChangeMode(0x2005);
  ASSERT_EQ(Mode(), 0x2005);
  HModeImage* m2 = res->GetMImg(1);
  EXPECT_TRUE(m2->IsActive() && m2->IsLive() && m2->IsControlled());
  EXPECT_FALSE(res->GetMImg(0)->IsActive());
  EXPECT_EQ(res->GetTransmitterPartner(3795), 3742);
  EXPECT_EQ(res->GetTransmitterPartner(3794), 3738);
  EXPECT_TRUE(Contains(trace, "publish 2265 p0 layout 6 3742 3738 3814 3813 0"));
  EXPECT_EQ(context->ModeInfo().activeM[0], m2);
  EXPECT_EQ(res->GetMImg(2), nullptr) << "no third M image, and never one of another kind";
  // Format 3: the second trace alone, and the M key back to its own pair.
  Mail(2326, 0, 3);
  EXPECT_EQ(Mode(), 0x3001);
  Mail(25040);
  EXPECT_EQ(Mode(), 0x2005);
}

TEST_F(TimeLineModesTest, UnfreezingTheBSideOfTheSecondPair) {
  StartLive();
  root.frozen = 1;
  context->ChangeMode(0x2007);
  Unfreeze();
  EXPECT_EQ(Mode(), 0x2005) << "the M/B state of its own pair";
  Freeze();
  context->ChangeMode(0x2007);
  res->GetMCineMemory()->SetPartitionCount(2);
  Unfreeze();
  EXPECT_EQ(Mode(), 0x2001) << "a split M memory starts over at the first pair";
}

TEST_F(TimeLineModesTest, TheAreaLineBlockTravelsWithTheShownRecord) {
  struct Case {
    const char* what;
    int32_t enter;
  };
  for (const Case& c : {Case{"M/B", 0x2001}, Case{"single M", 0x3000}}) {
    SCOPED_TRACE(c.what);
    HImgParaBackup& backup = GetImgParaBackup();
    backup.Clear();
    StartLive();
    context->RestartInMode(0x1101);
    backup.b.lines.values[1] = 7;
    backup.b.lines.entries[2][0] = 5;
    context->ChangeMode(c.enter);
    ASSERT_TRUE(backup.b.present);
    EXPECT_TRUE(backup.m.present) << "the M record is kept first";
    EXPECT_EQ(backup.m.lines, backup.b.lines);
    backup.m.lines.flags[3] = 1;
    EXPECT_EQ(Mail(2455), 1);
    EXPECT_EQ(backup.b.lines.flags[3], 1) << "back into B on leaving";
    EXPECT_EQ(backup.b.lines.values[1], 7);
  }
  // Without a B record nothing is kept.
  GetImgParaBackup().Clear();
  root.frozen = 1;
  context->ChangeMode(0x2002);
  EXPECT_FALSE(GetImgParaBackup().m.present);
}

TEST(TimeLineColourRecords, SinglePwFollowsTheColourSwitch) {
  const int32_t cases[][2][4] = {{{1, 2, 0, 3}, {1, 2, 1, 0}}, {{0, 4, 1, 1}, {0, 4, 0, 0}}};
  for (const auto& c : cases) {
    int32_t v[4] = {c[0][0], c[0][1], c[0][2], c[0][3]};
    FollowSinglePwColorRecord(v);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], c[1][i]) << i;
  }
}

TEST_F(TimeLineModesTest, TheTraceMasksItsItemsOnlyWhileShown) {
  HUICenter ui(nullptr, nullptr);
  AddMaskableItems({0xD010, 0xD092, 0xD04B});
  const HFuncItemCatalog& items = GetFuncItemCatalog();
  StartLive();
  Mail(25040);
  ASSERT_EQ(Mode(), 0x2001);
  EXPECT_TRUE(items.IsItemMasked(0xD010)) << "\"Steer\" with the trace shown";
  EXPECT_FALSE(items.IsItemMasked(0xD04B)) << "only the listed items";
  Mail(2326, 0, 3);
  ASSERT_EQ(Mode(), 0x3000);
  EXPECT_TRUE(items.IsItemMasked(0xD092));
  EXPECT_EQ(Mail(2455), 1);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_FALSE(items.IsItemMasked(0xD010)) << "given back when the trace goes";
  EXPECT_FALSE(items.IsItemMasked(0xD092));
  GetFuncItemCatalog().Reset();
}

TEST_F(TimeLineModesTest, AnatomicalMMasksItsItemsOnlyWhileShown) {
  HUICenter ui(nullptr, nullptr);
  AddMaskableItems({0xD03F, 0xD092, 0xD04B});
  const HFuncItemCatalog& items = GetFuncItemCatalog();
  StartLive();
  context->RestartInMode(0x1101);
  Hold(res->GetAMCineMemory()->GetPartition(0));
  Mail(24969, 0, 1);
  ASSERT_EQ(Mode(), 0xA000);
  EXPECT_TRUE(items.IsItemMasked(0xD03F));
  EXPECT_TRUE(items.IsItemMasked(0xD092));
  EXPECT_FALSE(items.IsItemMasked(0xD04B)) << "only the listed items";
  Mail(25040);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_FALSE(items.IsItemMasked(0xD03F)) << "given back when anatomical M goes";
  EXPECT_FALSE(items.IsItemMasked(0xD092));
  GetFuncItemCatalog().Reset();
}

TEST_F(TimeLineModesTest, StepsOfTheFormatParametersReachTheSingleDisplays) {
  struct Case {
    int32_t key, para, mail, single;
  };
  // The key of each display, its format parameter (0..3, wrapping) and the
  // display the fourth format is.
  const Case cases[] = {{25040, 3836, 25059, 0x3000}, {25042, 3834, 25057, 0x400D}};
  StartLive();
  for (const Case& c : cases) {
    context->RestartInMode(0x1101);
    Mail(c.key);
    const int32_t split = Mode();
    for (int32_t step = 0; step < 3; ++step) context->SendMail(c.para, c.mail, 2, 1);
    EXPECT_EQ(Mode(), c.single) << std::hex << c.single;
    // One step more wraps to the first format: the split display again.
    context->SendMail(c.para, c.mail, 2, 1);
    EXPECT_EQ(context->GetCurrentModeId() & 0xF000, split & 0xF000) << std::hex << Mode();
  }
}

// The B/colour synchronisation switch is the context's own object 3798 (the
// gray curve editor has an id of its own): set, it publishes its change
// with the value, which the display modes take as their sync event; set to
// what it holds, it publishes nothing.
TEST_F(TimeLineModesTest, TheBColourSyncSwitchIsTheContextsOwnAndPublishesItsChanges) {
  EXPECT_NE(GRAY_CURVE_EDITOR_ID, BC_SYNC_PARA_ID);
  ASSERT_NE(dynamic_cast<HParaBCSync*>(FindObjectById(BC_SYNC_PARA_ID)), nullptr);
  struct Published : HObject {
    Published() { SubscribeMail(2298, BC_SYNC_PARA_ID); }
    void OnMail(HMessage& r) override { values.push_back(static_cast<int32_t>(r.data)); }
    std::vector<int32_t> values;
  } published;
  EXPECT_EQ(context->SendMail(BC_SYNC_PARA_ID, 25025, 9, 0), 0) << "off at start";
  context->SendMail(BC_SYNC_PARA_ID, 25025, 4, 0);
  EXPECT_TRUE(published.values.empty()) << "no change, nothing published";
  context->SendMail(BC_SYNC_PARA_ID, 25025, 4, 1);
  EXPECT_EQ(context->SendMail(BC_SYNC_PARA_ID, 25025, 9, 0), 1);
  context->SendMail(BC_SYNC_PARA_ID, 25025, 4, 0);
  EXPECT_EQ(published.values, (std::vector<int32_t>{1, 0}));
}

}  // namespace

namespace {

// A live trace in its slot, its cine bound.
class EcgCineRecord : public ::testing::Test {
 protected:
  EcgCineRecord() {
    cine.ResetToLive();
    part.BindPartition(&cine);
    slot.BindImage(&image);
    slot.SetCineObject(&part);
    slot.SetLive(true);
  }
  HECGImg image{nullptr, 0};
  HECGCinePartition cine{3752, 0};
  HModeCinePartition part{nullptr, "ECGpart", HCineIndex::kEcg0};
  HModeImage slot{nullptr, "ECG0", image.GetObjectId(), HModeImage::kEcg};
};

// A frozen ECG cine keeps its trace's record as it was acquired: a mode that
// shows the frozen trace gives it back to the image; a live cine keeps none.
TEST_F(EcgCineRecord, AFrozenEcgCineGivesTheTraceTheRecordItWasAcquiredWith) {
  const auto scanSwitch = [this](int32_t on) {
    HImgParaValue value{HECGImg::kScanSwitchValue, 0, on};
    image.SetParaValue(&value);
  };
  scanSwitch(1);
  slot.Freeze();
  scanSwitch(0);
  ASSERT_EQ(image.GetParaRec().scanSwitch, 0);
  slot.ApplyCineParaRec(&part);
  EXPECT_EQ(image.GetParaRec().scanSwitch, 1) << "the frozen trace's record";
  slot.Unfreeze();
  scanSwitch(0);
  slot.ApplyCineParaRec(&part);
  EXPECT_EQ(image.GetParaRec().scanSwitch, 0) << "a live cine gives a record";
}

// The ECG channel's values reach the trace's record, which a freeze keeps
// with the cine: the frozen trace then tells the trigger it was scanned
// under. The channel hands its whole record on at each mode entry; a trace
// hidden from the physio page stays hidden unless the switch itself moves.
TEST_F(EcgCineRecord, TheEcgChannelsValuesReachTheTracesRecordAndTheFreezeKeepsThem) {
  using F = HEcgFeParamSet;
  HFeModeRecord whole;
  whole.values = {{HECGScanSwitch::kTargetMailId, 1}, {F::kTargets[F::kMode], 2}, {F::kTargets[F::kTriggerOn], 1},
                  {F::kTargets[F::kDelayA], 100}};
  image.ReceiveFeParameter({HolderMail::kRecordBlock, 0, reinterpret_cast<intptr_t>(&whole)});
  EXPECT_EQ(image.GetQueryProxy().GetEcgValue1907(), 2);
  EXPECT_EQ(image.GetQueryProxy().GetEcgFlag1908(), 1);
  EXPECT_EQ(image.GetParaRec().value1909, 100);
  EXPECT_TRUE(image.GetDisplayFlag()) << "the switch came on with the record";
  EXPECT_TRUE(slot.TriggersFrames());
  // One value on its own, as a change reaches the channel.
  image.ReceiveFeParameter({F::kTargets[F::kMode], 0, 1});
  EXPECT_EQ(image.GetQueryProxy().GetEcgValue1907(), 1);

  HImgParaQuery toggle{ParaOp::kSet, HECGImg::kToggleQuery, 0, 0};
  image.QueryPara(&toggle);
  ASSERT_FALSE(image.GetDisplayFlag());
  image.ReceiveFeParameter({HolderMail::kRecordBlock, 0, reinterpret_cast<intptr_t>(&whole)});
  EXPECT_FALSE(image.GetDisplayFlag()) << "the record handed on again shows a hidden trace";

  slot.Freeze();
  EXPECT_TRUE(part.TriggersFrames()) << "the frozen trace keeps the trigger it was scanned under";
  whole.values[F::kTargets[F::kMode]] = 0;
  image.ReceiveFeParameter({HolderMail::kRecordBlock, 0, reinterpret_cast<intptr_t>(&whole)});
  EXPECT_FALSE(slot.TriggersFrames());
  EXPECT_TRUE(part.TriggersFrames()) << "a later change leaves the frozen record";
}
}  // namespace

namespace {

// The mode left keeps a copy of its trace's display record; the trace the
// next mode restores takes it when it is another area's image: its window
// position reaches its own engine record, the lamp and showing go with it.
// The copy outlives the image it was taken from.
TEST(EcgBackup, TheTraceOfTheNextModeTakesTheDisplayRecordOfTheModeLeft) {
  HBaseImgParam::ResetForTests();
  HECGImg second(nullptr, 1);
  HBaseImgParam::AddEcgParam();
  const int32_t secondSn = HBaseImgParam::AddEcgParam();
  HModeImage secondSlot(nullptr, "ECG1", second.GetObjectId(), HModeImage::kEcg);
  secondSlot.BindImage(&second);
  HObject asker;
  const auto command = [&asker](int32_t image, int32_t mailId, intptr_t data) {
    HImgParaQuery query{ParaOp::kSet, mailId, data, 0};
    asker.SendMail(image, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
  };
  HECGDispParaRec left;
  int32_t leftId = 0;
  {
    HECGImg first(nullptr, 0);
    command(first.GetObjectId(), HEcgWinPos::kMailId, 10);
    command(first.GetObjectId(), HPhysioLamp::kMailId, 1);
    left = first.GetDispParaRec();
    leftId = first.GetObjectId();
  }
  command(second.GetObjectId(), HEcgWinPos::kMailId, 4);
  struct Case {
    const char* what;
    uint8_t present;
    int32_t from;
    int32_t position;
    uint8_t lamp;
  };
  const Case cases[] = {
      {"nothing kept", 0, leftId, 4, 0},
      {"its own record kept", 1, second.GetObjectId(), 4, 0},
      {"the other area's record kept", 1, leftId, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HImgParaBackup& backup = GetImgParaBackup();
    backup.Clear();
    backup.ecg.present = c.present;
    backup.ecgDisp = c.from == leftId ? left : second.GetDispParaRec();
    backup.ecgDispFrom = c.from;
    secondSlot.RestoreBackup();
    EXPECT_EQ(second.GetQueryProxy().GetWinPos(), c.position);
    EXPECT_EQ(second.GetQueryProxy().IsPhysioLamp(), c.lamp);
    EXPECT_FLOAT_EQ(HBaseImgParam::GetEcgPos(secondSn), 1.0f - static_cast<float>(c.position) / 20.0f);
  }
  GetImgParaBackup().Clear();
  HBaseImgParam::ResetForTests();
}

}  // namespace
