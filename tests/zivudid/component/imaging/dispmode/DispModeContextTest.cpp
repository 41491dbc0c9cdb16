// The context's mail table, its mode changes and the state tree.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/dispmode/HVolumeModeStates.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "support/ConvexBScan.h"
#include "support/FakeClock.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/H2PQuickSwitchCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"


TEST_F(DispModeTest, LiveChangeModeHoldsImagingAroundTheTransition) {
  StartLive();
  Mail(25040);  // the M key: M/B
  ASSERT_EQ(Mode(), 0x2001);
  Record(res->GetBCCineMemory()->GetPartition(0), 50);
  trace.clear();
  Mail(25038);  // the dual key: on to the two M/B pairs
  EXPECT_EQ(Mode(), 0xC002);
  EXPECT_EQ(context->GetPreviousModeId(), 0x2001);
  const std::vector<std::string> order = {"publish 2314 p49154", "publish 2003 p0", "imaging pause",
                                          "mail 3783 25255 p0 d0", "B0.Freeze", "Bpart.SetPartitionCount 2",
                                          "publish 2313 p0 mode=49154 frozen=0", "imaging resume"};
  size_t last = 0;
  for (const std::string& line : order) {
    const size_t at = Position(trace, line);
    ASSERT_LT(at, trace.size()) << line;
    EXPECT_GE(at, last) << line;
    last = at;
  }
  // The two pairs split the B, M and ECG memories in two.
  EXPECT_EQ(res->GetBCCineMemory()->GetPartitionCount(), 2);
  EXPECT_EQ(res->GetEcgCineMemory()->GetPartitionCount(), 2);
  EXPECT_EQ(res->GetMCineMemory()->GetPartitionCount(), 2);
}

TEST_F(DispModeTest, FrozenChangeModeNeitherPausesNorSplits) {
  StartLive();
  Mail(25040);
  Freeze();
  trace.clear();
  context->ChangeMode(0xC002);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "imaging pause"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "publish 2003 p0"), 0);
  EXPECT_EQ(res->GetBCCineMemory()->GetPartitionCount(), 1);
  // A change to the current mode leaves and enters it again, announced.
  trace.clear();
  context->ChangeMode(0xC002);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "publish 2314 p49154"), 1);
}

// A display whose own work is not built yet would show no picture and no
// cine: asking for it, live or frozen, leaves the screen as it was; a
// restart into it (a preset's default layout) starts in B. Every display of
// the tree is built now: the one asked for here hangs under the root for
// the test.
TEST_F(DispModeTest, DisplaysNotBuiltAreRefusedAndARestartStartsInB) {
  constexpr int32_t kNotBuilt = 0xD00F;
  new HPendingModeState(context->GetRoot(), kNotBuilt, *context, *res, nullptr, 0);
  StartLive();
  for (const bool frozen : {false, true}) {
    root.frozen = frozen ? 1 : 0;
    trace.clear();
    context->ChangeMode(kNotBuilt);
    EXPECT_EQ(Mode(), 0x1101) << frozen;
    EXPECT_EQ(Position(trace, "publish 2314 p53263"), trace.size()) << "announced all the same";
    EXPECT_TRUE(Contains(trace, "refused 53263"));
  }
  root.frozen = 0;
  context->RestartInMode(kNotBuilt);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(context->IsModeBuilt(0x2001));
  EXPECT_TRUE(context->IsModeBuilt(0xD000));
  EXPECT_FALSE(context->IsModeBuilt(kNotBuilt));
  EXPECT_FALSE(context->IsModeBuilt(0x7777)) << "no such display";
}

TEST_F(DispModeTest, LiveChangeFreezesEveryLiveImageAndLinksWhatAReviewFollows) {
  StartLive();
  HModeCinePartition* b = res->GetBCCineMemory()->GetPartition(0);
  HModeCinePartition* ecg = res->GetEcgCineMemory()->GetPartition(0);
  HModeImage* ecgImg = res->GetEcgImg(0);
  ecgImg->SetCineObject(ecg);
  ecg->Restart();
  ecgImg->SetLive(true);
  Record(b, 40);
  Record(ecg, 40);
  context->PrepareLiveModeChange();
  EXPECT_TRUE(res->GetCineLinkTable()->AreLinked(0, 4));

  // Seven live images: all freeze, none is linked.
  context->ChangeMode(0x1101);
  std::vector<HModeImage*> images;
  for (int32_t i = 0; i < 4; ++i) images.push_back(res->GetBImg(i));
  for (HModeImage* image : {res->GetAMImg(0), res->GetEcgImg(0), res->GetPwImg()}) images.push_back(image);
  HModeCineMemory* bMemory = res->GetBCCineMemory();
  for (size_t i = 0; i < images.size(); ++i) {
    images[i]->SetLive(true);
    if (i < 1) Record(bMemory->GetPartition(static_cast<int32_t>(i)), 40);
  }
  context->PrepareLiveModeChange();
  for (HModeImage* image : images) EXPECT_FALSE(image->IsLive()) << image->GetName();
  EXPECT_EQ(res->GetCineLinkTable()->GroupCount(), 0);
}

TEST_F(DispModeTest, MailTable) {
  StartLive();
  // Display formats: stored only up to 2, the event goes out either way.
  Mail(2324, 0, 2);
  EXPECT_EQ(Mail(25057, 9), 2);
  Mail(2324, 0, 5);
  EXPECT_EQ(Mail(25057, 9), 2);
  EXPECT_EQ(Mail(25057, 4), 0);  // not a query: no answer
  EXPECT_EQ(Mail(25097, 9), 1);  // dual live starts on
  // The compare switch already off: nothing to do.
  Mail(2446, 0, 0);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(Mail(25048), 0x1101);
  EXPECT_EQ(Mail(25256), 0);
  // The hint lasts for its change only; 0xFFFF is -1.
  Mail(25091, 0xFFFF, 0x1102);
  EXPECT_EQ(Mode(), 0x1102);
  EXPECT_EQ(context->GetModeChangeHint(), -1);
  EXPECT_EQ(Mail(25230), 0x1101);
  // Return to single B from the root; in NullMode every event is swallowed.
  Mail(25052);
  EXPECT_EQ(Mode(), 0x1101);
  context->EnterNullMode();
  Mail(25052);
  EXPECT_EQ(Mode(), -1);
  EXPECT_EQ(Mail(25048), -1);
  EXPECT_EQ(reinterpret_cast<const HDispModeInfo*>(Mail(25047))->frozen, 1);
}

// The wide-view key: frozen, the imaging root is asked to unfreeze and start
// again in the capture display; live, the display changes at once, and the
// key again goes back to B. A key showing its state only asks it.
TEST_F(DispModeTest, TheWideViewKeyEntersTheCaptureDisplayAndLeavesItAgain) {
  StartLive();
  root.frozen = 1;
  trace.clear();
  Mail(25063);  // wide view
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(Contains(trace, "mail 3761 25259 d32768"));
  root.frozen = 0;
  EXPECT_EQ(Mail(25063, 9), 0);
  EXPECT_EQ(Mode(), 0x1101) << "a value query is no key";
  Mail(25063);
  EXPECT_EQ(Mode(), 0x8000);
  EXPECT_TRUE(Contains(trace, "publish 2314 p32768"));
  EXPECT_EQ(Mail(25063, 9), 1);
  Mail(25063);
  EXPECT_EQ(Mode(), 0x1101);
}

// The capture display enters ready; the first Update starts the capture
// (the menu's "Start/Stop Capture" asks whether it runs), the second ends it
// with a freeze, and later presses only count. Frozen before any Update, the
// display stays: there is no sweep to show.
TEST_F(DispModeTest, UpdateStartsTheWideViewCaptureAndTheSecondUpdateEndsIt) {
  UltraImgSysChiefCtrl chief{nullptr};
  StartLive();
  const auto capturing = [&] { return context->SendMail(HWideViewCaptureMode::kObjectId, HWideViewCaptureMode::kCapturingMail, 0, 0); };
  const auto update = [&] {
    trace.clear();
    Mail(VolumeRenderMail::kRestartImagingMail);
    chief.BeginChange();
    chief.EndChange();
    return Contains(trace, "mail 3761 24972 d1");
  };
  Mail(25063);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  EXPECT_EQ(capturing(), 0) << "ready, not capturing";
  struct Press {
    intptr_t capturing;
    bool freezes;
  };
  const Press presses[] = {{1, false}, {0, true}, {0, false}};
  for (size_t i = 0; i < std::size(presses); ++i) {
    SCOPED_TRACE("Update " + std::to_string(i + 1));
    EXPECT_EQ(update(), presses[i].freezes);
    EXPECT_EQ(capturing(), presses[i].capturing);
    EXPECT_EQ(Mode(), HWideViewCaptureMode::kId);
  }
  // Back to B and in again: ready anew, and a freeze leaves the display.
  Mail(25063);
  ASSERT_EQ(Mode(), 0x1101);
  Mail(25063);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  EXPECT_EQ(capturing(), 0);
  Freeze();
  EXPECT_EQ(Mode(), HWideViewCaptureMode::kId) << "frozen before a capture: no result display";
}

// Under a sweep the panorama is the active image and B image 0 is not; a
// sweep started over on a new geometry keeps it so. A capture that ends
// with nothing to show gives the frozen B display back its picture, and
// leaving for B does too; ready again, the next Update takes B out again.
// As the freeze that ends a sweep keeps nothing of B, the backup takes B's
// display as the sweep is readied and started (here: the tint it was given
// in between).
TEST_F(DispModeTest, UnderTheSweepThePanoramaIsActiveAndBImageZeroIsNot) {
  UltraImgSysChiefCtrl chief{nullptr};
  HBCImg bPicture(nullptr, 3737);
  struct Bound {
    HModeImage* slot;
    ~Bound() { slot->BindImage(nullptr); }
  } bound{res->GetBImg(0)};
  bound.slot->BindImage(&bPicture);
  StartLive();
  HModeImage* b = res->GetBImg(0);
  HModeImage* wide = res->GetWVImg();
  const auto tint = [&](int32_t map) {
    HBCDispParaRec d = bPicture.GetDispParaRec();
    d.pseudoColorMap = map;
    bPicture.ApplyDispParaRec(d);
  };
  const auto update = [&](int32_t map) {
    tint(map);
    Mail(VolumeRenderMail::kRestartImagingMail);
    chief.BeginChange();
    chief.EndChange();
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    int32_t mode;
    bool bActive;
    int32_t keptTint;
  };
  const Step steps[] = {
      {"ready", [&] { tint(3), Mail(25063); }, HWideViewCaptureMode::kId, true, 3},
      {"Update: the sweep runs", [&] { update(5); }, HWideViewCaptureMode::kId, false, 5},
      {"started over on a zoom of B",
       [&] { tint(6), bPicture.PublishMail(HBeGeomTransPara::kGeometryParaId, 0, 0); }, HWideViewCaptureMode::kId,
       false, 5},
      {"frozen with no panorama", [&] { Freeze(); }, HWideViewCaptureMode::kId, true, 6},
      {"live, ready again", [&] { Unfreeze(); }, HWideViewCaptureMode::kId, true, 6},
      {"Update again", [&] { update(2); }, HWideViewCaptureMode::kId, false, 2},
      {"the key leaves for B", [&] { Mail(25063); }, 0x1101, true, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    ASSERT_EQ(Mode(), s.mode);
    EXPECT_EQ(b->IsActive(), s.bActive);
    EXPECT_EQ(wide->IsActive(), !s.bActive);
    EXPECT_EQ(GetImgParaBackup().bDisp.pseudoColorMap, s.keptTint);
  }
}

// Ready, the capture display turns the B scan straight and to its whole
// width (scan range 3, no trapezium or steer) and locks the image list
// until it is left; a capture's start tells the application B's values. The exit request and the power saving's question,
// as the chief hands them to its listeners, leave for B; a running capture
// refuses the power saving and stays, and an exit request another took is
// left alone.
TEST_F(DispModeTest, TheWideViewCaptureScansStraightAndAnswersTheExitAndThePowerSaving) {
  UltraImgSysChiefCtrl chief{nullptr};
  std::vector<std::unique_ptr<MailSink>> scan;
  for (int32_t id : {3580, 3579, 3637}) {
    ASSERT_EQ(FindObjectById(id), nullptr) << id;
    scan.push_back(std::make_unique<MailSink>(id, trace));
  }
  StartLive();
  trace.clear();
  Mail(25063);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  for (const char* line : {"mail 3580 24350 p4 d3", "mail 3579 24355 p4 d0", "mail 3637 24396 p4 d0", "notify 4042 d1"})
    EXPECT_TRUE(Contains(trace, line)) << line << "\n" << Text();
  EXPECT_FALSE(Contains(trace, "notify 4042 d0"));
  struct Case {
    const char* name;
    bool capturing;
    int32_t mail;
    bool takenBefore;
    intptr_t answer;
    bool leaves;
  };
  const Case cases[] = {{"power saving, ready", false, POWER_SAVE_MAIL_VETO, false, 0, true},
                        {"power saving, capturing", true, POWER_SAVE_MAIL_VETO, false, 1, false},
                        {"exit request, capturing", true, INPUT_MAIL_CLOSE, false, 0, true},
                        {"exit request another took", false, INPUT_MAIL_CLOSE, true, 0, false}};
  HObject sender;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (Mode() != HWideViewCaptureMode::kId) Mail(25063);
    ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
    if (k.capturing) {
      trace.clear();
      Mail(VolumeRenderMail::kRestartImagingMail);
      EXPECT_TRUE(Contains(trace, "notify 4120 " + res->GetBImg(0)->GetName()))
          << "the application's record of B is not told the capture's values\n" << Text();
    }
    trace.clear();
    HMessage asked(&sender, 0, k.mail, 0, 0);
    if (k.takenBefore) MarkHandled(asked);
    chief.ProcessMail(asked);
    EXPECT_EQ(asked.result, k.answer);
    EXPECT_EQ(Mode(), k.leaves ? 0x1101 : HWideViewCaptureMode::kId);
    EXPECT_EQ(Contains(trace, "notify 4042 d0"), k.leaves) << Text();
    if (!k.leaves) Mail(25063);
  }
  // Out of the wide view the two go unheard.
  ASSERT_EQ(Mode(), 0x1101);
  trace.clear();
  HMessage asked(&sender, 0, POWER_SAVE_MAIL_VETO, 0, 0);
  chief.ProcessMail(asked);
  EXPECT_EQ(asked.result, 0);
  EXPECT_TRUE(trace.empty()) << Text();
}

// The sweep's region is the box of the whole B scan on the screen, found
// from its corners and its middle line's deepest point: every point of the
// scan's outline (its first and last lines, its first and last samples) lies
// in it and touches each edge, also where the fan's arc bulges below its
// corners. Cut to a narrower picture, the region keeps inside the picture
// while the frames are still drawn over the scan's whole box; an image with
// no scan leaves the lines over the whole picture.
TEST(WideViewScanArea, TheRegionIsTheBoxOfTheWholeScanCutToThePicture) {
  using Area = AuxImaging::HAuxImagePara::HScanArea;
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  struct Case {
    const char* name;
    int32_t lastSample, pictureWidth;
  };
  const Case cases[] = {{"the whole fan", 400, 640}, {"half its depth", 200, 640}, {"a narrow picture", 400, 400}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HBCImg b{nullptr, 3737};
    FillConvexBScan(b.GetParaRec());
    b.GetParaRec().bPointRange[1] = static_cast<int16_t>(k.lastSample);
    b.SetImageRect(160, 60, 640, 480);
    const HViewRect picture{160, 60, 160 + k.pictureWidth, 540};
    Area area;
    ASSERT_TRUE(HWideViewCaptureMode::FindScanArea(b, picture, area));
    HScanGeometry g;
    FillScanGeometry(b.GetQueryProxy(), &g);
    HCoordiConvert convert(&g);
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    auto take = [&](double line, double sample) {
      HPoint pt;
      convert.ScanToScreenPoint(line, sample, &pt);
      left = std::min<int32_t>(left, pt.x - picture.left), right = std::max<int32_t>(right, pt.x - picture.left);
      top = std::min<int32_t>(top, pt.y - picture.top), bottom = std::max<int32_t>(bottom, pt.y - picture.top);
    };
    for (double line = g.LineFirst; line <= g.LineLast; line += 0.25) {
      take(line, g.SampleFirst);
      take(line, g.SampleLast);
    }
    for (int32_t s = g.SampleFirst; s <= g.SampleLast; ++s) {
      take(g.LineFirst, s);
      take(g.LineLast, s);
    }
    EXPECT_EQ(std::vector<int32_t>({area.left, area.top, area.right, area.bottom}),
              std::vector<int32_t>({left, top, right, bottom}));
    EXPECT_EQ(std::vector<int32_t>({area.firstLine, area.lastLine, area.firstSample, area.lastSample}),
              std::vector<int32_t>({0, 128, 0, k.lastSample}));
    HWideViewCaptureMode::PrepareCapture(129, picture, &area);
    EXPECT_EQ(std::vector<int32_t>({p.m_RoiLeft, p.m_RoiTop, p.m_RoiRight, p.m_RoiBottom}),
              std::vector<int32_t>({std::max(left, 0), std::max(top, 0), std::min(right, k.pictureWidth - 1),
                                    std::min(bottom, 479)}));
    EXPECT_TRUE(p.ScanArea().set);
    EXPECT_EQ(p.ScanArea().right, right) << "the frames are drawn over the box cut";
  }
  // No scan: the lines over the whole picture, six rows left off top and
  // bottom.
  HWideViewCaptureMode::PrepareCapture(129, HViewRect{160, 60, 800, 540}, nullptr);
  EXPECT_FALSE(p.ScanArea().set);
  EXPECT_EQ(std::vector<int32_t>({p.m_RoiLeft, p.m_RoiTop, p.m_RoiRight, p.m_RoiBottom}),
            std::vector<int32_t>({0, 6, 639, 473}));
  p.ResetAll();
}

// The frozen panorama's result display and the browse of the sweep's B
// frames: each names what it shows; "Review Cine" browses, the exit
// request and "Lorvex_ReImaging" go back, each taken once; the wide-view key
// asks the imaging root to unfreeze into B, unfreezing recaptures; mails
// for the other display's time change nothing. Each greys the root's list
// for it while it lasts.
TEST_F(DispModeTest, TheWideViewResultAndBrowseDisplaysGoBackAndForthAndRecapture) {
  sinks[UI_CENTER_ID] = std::make_unique<MailSink>(UI_CENTER_ID, trace);
  // The list's last word in the trace: greyed (1), given back (0), none (-1).
  const auto greyed = [&](int32_t list) {
    for (auto line = trace.rbegin(); line != trace.rend(); ++line)
      for (const int on : {0, 1})
        if (*line == "mail 9 16419 p" + std::to_string(on) + " d" + std::to_string(list)) return on;
    return -1;
  };
  StartLive();
  Freeze();
  trace.clear();
  context->ChangeMode(HWideViewReconstructMode::kId);
  ASSERT_EQ(Mode(), HWideViewReconstructMode::kId);
  EXPECT_EQ(greyed(4050), 1);
  // Entered without a sweep (a file opened), the panorama still stands in
  // the single B picture's place.
  EXPECT_TRUE(Contains(trace, "WV.SetWindow 160 60 640 480")) << Text();
  const auto* info = reinterpret_cast<const HDispModeInfo*>(Mail(25047));
  EXPECT_EQ(info->wideViewReconShown, 1);
  EXPECT_EQ(info->wideViewReconImg, res->GetWVImg());
  EXPECT_EQ(context->LayoutClass(), 12);
  HObject sender;
  sender.SendMail(HWideViewFrameBrowseMode::kObjectId, HWideViewFrameBrowseMode::kReImagingMail, 0, 0);
  EXPECT_EQ(Mode(), HWideViewReconstructMode::kId) << "the browse's key, not in its time";
  sender.SendMail(HWideViewReconstructMode::kObjectId, HWideViewReconstructMode::kReviewCineMail, 0, 0);
  ASSERT_EQ(Mode(), HWideViewFrameBrowseMode::kId);
  EXPECT_EQ(greyed(4050), 0);
  EXPECT_EQ(greyed(4052), 1);
  EXPECT_EQ(info->singleBShown, 1);
  EXPECT_EQ(info->singleBImg, res->GetBImg(0));
  EXPECT_EQ(info->wideViewReconShown, 0);
  EXPECT_EQ(context->LayoutClass(), 0);
  // The exit request, as the chief hands it to its listeners: taken once.
  HMessage close(&sender, HWideViewFrameBrowseMode::kObjectId, INPUT_MAIL_CLOSE, 0, 0);
  FindObjectById(HWideViewFrameBrowseMode::kObjectId)->OnMail(close);
  EXPECT_EQ(Mode(), HWideViewReconstructMode::kId);
  EXPECT_TRUE(IsHandled(close));
  FindObjectById(HWideViewReconstructMode::kObjectId)->OnMail(close);
  EXPECT_EQ(Mode(), HWideViewReconstructMode::kId) << "a request another took is left";
  sender.SendMail(HWideViewReconstructMode::kObjectId, HWideViewReconstructMode::kReviewCineMail, 0, 0);
  sender.SendMail(HWideViewFrameBrowseMode::kObjectId, HWideViewFrameBrowseMode::kReImagingMail, 0, 0);
  EXPECT_EQ(Mode(), HWideViewReconstructMode::kId) << "browsed and shown again";
  trace.clear();
  Mail(25063);
  EXPECT_EQ(Mode(), HWideViewReconstructMode::kId);
  EXPECT_TRUE(Contains(trace, "mail 3761 25259 d4353")) << "unfrozen into B1 by the imaging root";
  Unfreeze();
  EXPECT_EQ(Mode(), HWideViewCaptureMode::kId) << "live again: the next capture";
  EXPECT_EQ(greyed(4050), 0);
  EXPECT_NE(greyed(4052), 1);
}

TEST_F(DispModeTest, RestartInModeResetsAndAnnouncesWithoutDescription) {
  StartLive();
  Freeze();
  trace.clear();
  root.frozen = 0;
  context->RestartInMode(0x1101);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_LT(Position(trace, "publish 2444 p0"), Position(trace, "publish 2314 p4353"));
  EXPECT_EQ(res->GetCineLinkTable()->GroupCount(), 0);
  EXPECT_TRUE(res->GetBImg(0)->IsLive());
}

TEST_F(DispModeTest, TreeHoldsEveryStateAndSharedIdsGoToTheLastMade) {
  HNestedState* root = context->GetRoot();
  for (int32_t id : {-1, 0x1000, 0x1100, 0x1104, 0x1224, 0x1404, 0x2007, 0x400D, 0x500C, 0x6001, 0x8002, 0x9002,
                     0xA006, 0xB001, 0x7003, 0xC013, 0xD003})
    EXPECT_NE(root->FindState(id), nullptr) << std::hex << id;
  EXPECT_EQ(root->FindState(0x1101)->GetParent()->GetId(), 0x1100);
  EXPECT_EQ(root->FindState(0x7000)->GetParent()->GetId(), 0x7001);
  auto endpoint = [&](int32_t state) { return dynamic_cast<HModeEndpointOwner*>(root->FindState(state))->GetEndpoint(); };
  EXPECT_EQ(FindObjectById(3859), endpoint(0xD001));
  EXPECT_EQ(FindObjectById(3865), endpoint(0xA003));
  EXPECT_EQ(FindObjectById(3806), endpoint(0x1401));
}

// The stored panorama's knob: each step closer by 1.1 (direction 2) or
// 0.9, a turn back by the inverse; however many steps come, the scale stays
// between 0.1 and 2.
TEST(WideViewKnob, StepsScaleByPowersOfTheBaseAndTheScaleStaysInItsRange) {
  struct Case {
    int32_t steps;
    bool up;
    float factor;
  };
  for (const Case& c : {Case{-3, true, 1.0f / 1.331f}, Case{3, true, 1.331f}, Case{1, false, 0.9f},
                        Case{-2, false, 1.0f / 0.81f}}) {
    SCOPED_TRACE(testing::Message() << c.steps << (c.up ? " up" : " down"));
    EXPECT_NEAR(HWVZoomCtrl::KnobFactor(c.steps, c.up), c.factor, 1e-5f);
  }
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  p.ActualSize();
  p.ZoomStep(HWVZoomCtrl::KnobFactor(-3, true));
  EXPECT_NEAR(p.View(0).zoom, 1.0f / 1.331f, 1e-5f);
  for (int32_t i = 0; i < 40; ++i) p.ZoomStep(HWVZoomCtrl::KnobFactor(-3, true));
  EXPECT_FLOAT_EQ(p.View(0).zoom, 0.1f);
  for (int32_t i = 0; i < 40; ++i) p.ZoomStep(HWVZoomCtrl::KnobFactor(3, true));
  EXPECT_FLOAT_EQ(p.View(0).zoom, 2.0f);
  p.ActualSize();
}

TEST(ScanStateNames, Lookups) {
  EXPECT_STREQ(GetScanStateName(-1), "NullMode");
  EXPECT_STREQ(GetScanStateName(0x1101), "B1");
  EXPECT_STREQ(GetScanStateName(0xA006), "SINGLE_AM_FRM");
  EXPECT_STREQ(GetScanStateName(0x7002), "Can't Get State!");
  EXPECT_STREQ(GetFreezeStateName(1), "Freeze");
  EXPECT_STREQ(GetColorModeName(4), "TEI");
  EXPECT_STREQ(GetColorModeName(9), "Can't Get State!");
  EXPECT_STREQ(GetPwTissueModeName(1), "TDI");
}

TEST_F(DispModeTest, BodyMarkRecordsGoToThePartitionsOfTheirImage) {
  StartLive();
  HModeCinePartition* m = res->GetMCineMemory()->GetPartition(0);
  struct Case {
    int32_t target;
    bool mHoldsData;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {3737, false, {"Bpart0.StoreRecord 3", "AMpart0.StoreRecord 3"}},
      {3867, true, {"Bpart0.StoreRecord 3", "AMpart0.StoreRecord 3", "Mpart0.StoreRecord 3"}},
      {3741, false, {"Mpart0.StoreRecord 3", "Bpart0.StoreRecord 3"}},
      {3813, false, {"PWpart.StoreRecord 3", "Bpart0.StoreRecord 3"}},
      {3745, false, {"WV.StoreRecord 3"}},
      {3738, false, {}},  // B image 1 has no partition in a single-B split
      {1234, false, {}},
  };
  for (const Case& c : cases) {
    if (c.mHoldsData) {
      m->Restart();
      Record(m, 5);
      m->Freeze();  // a capturing cine has nothing to review yet
    } else {
      m->ClearState();
    }
    trace.clear();
    HCineCommandRecord record{c.target, 0, 3};
    Mail(24961, 0, reinterpret_cast<intptr_t>(&record));
    Trace stored;
    for (const std::string& line : trace)
      if (line.find("StoreRecord") != std::string::npos) stored.push_back(line);
    EXPECT_EQ(stored, c.stored) << c.target;
  }
}

TEST_F(DispModeTest, ColourQueriesLookAtTheImagesInUse) {
  StartLive();
  HModeImage* b = res->GetBImg(0);
  b->SetColorMode(2);
  EXPECT_EQ(Mail(25188), 1);
  EXPECT_EQ(Mail(25187), 0);
  b->SetColorMode(4);
  EXPECT_EQ(Mail(25187), 1);
  // B image 1 is not in use: its colour does not count.
  b->SetColorMode(0);
  res->GetBImg(1)->SetColorMode(2);
  EXPECT_EQ(Mail(25188), 0);
}

TEST_F(DispModeTest, BackupTakesTheFirstActiveLiveImages) {
  StartLive();
  HModeImage* b0 = res->GetBImg(0);
  HModeImage* b1 = res->GetBImg(1);
  // B0 active but not live is passed over for the next that is both.
  b0->SetLive(false);
  b1->SetActive(true);
  b1->SetLive(true);
  context->BackupImageParams();
  EXPECT_EQ(GetImgParaBackup().b.from, b1);
  EXPECT_EQ(GetImgParaBackup().m.present, 0);
  context->FillImageParamBackup();
  EXPECT_EQ(GetImgParaBackup().b.from, b1) << "a present record is kept";
  EXPECT_EQ(GetImgParaBackup().m.from, res->GetMImg(0));
}

// The backup keeps the display record of the picture it takes. Outside the
// contrast display the B picture's: its transform, pseudo-colour switch
// and kit go into both contrast records, whose grey maps stay their own.
// In the contrast display its two pictures' records (tissue first): the
// contrast picture's shared settings go back into the B record, which
// keeps its grey map, and the B entry is not marked kept.
TEST_F(DispModeTest, TheBackupKeepsDisplayRecordsAndTheContrastPairSharesTransformPseudoColourAndKit) {
  struct Bound {
    HModeImage* slot;
    ~Bound() { slot->BindImage(nullptr); }
  };
  HBCImg bImage(nullptr, 3737), tissueImage(nullptr, 3738);
  const auto record = [](int32_t seed) {
    HBCDispParaRec d;
    d.transformFlags[0] = 1;
    d.transformFlags[1] = static_cast<uint8_t>(seed % 2);
    d.transformSixth = seed + 1;
    d.zoomScale = 1.5f + static_cast<float>(seed);
    d.transformFourth = seed + 2;
    d.transformFifth = seed + 3;
    d.transformFirst = seed + 4;
    d.transformThird = seed + 5;
    d.transformSecond = seed + 6;
    d.pseudoColorOn = 1;
    d.kitSelection = seed + 7;
    d.graySelection = seed + 8;
    d.grayFirst = seed + 9;
    d.graySecond = seed + 10;
    d.pseudoColorMap = seed + 11;
    d.guideStyle = seed + 12;
    return d;
  };
  const auto shared = [](const HBCDispParaRec& d) {
    return std::vector<double>{double(d.transformFlags[0]), double(d.transformFlags[1]), double(d.transformSixth),
                               d.zoomScale, double(d.transformFourth), double(d.transformFifth),
                               double(d.transformFirst), double(d.transformThird), double(d.transformSecond),
                               double(d.pseudoColorOn), double(d.kitSelection)};
  };
  const auto own = [](const HBCDispParaRec& d) {
    return std::vector<int32_t>{d.graySelection, d.grayFirst, d.graySecond, d.pseudoColorMap, d.guideStyle};
  };
  bImage.ApplyDispParaRec(record(10));
  res->GetBImg(0)->BindImage(&bImage);
  Bound b{res->GetBImg(0)};
  StartLive();
  ASSERT_TRUE(res->GetBImg(0)->IsActive() && res->GetBImg(0)->IsLive());
  HImgParaBackup& backup = GetImgParaBackup();
  context->BackupImageParams();
  const HBCDispParaRec first = bImage.GetDispParaRec();
  EXPECT_TRUE(backup.bDisp.IsEqual(first));
  for (const HBCDispParaRec& pair : backup.contrastDisp) {
    EXPECT_EQ(shared(pair), shared(first));
    EXPECT_EQ(own(pair), own(HBCDispParaRec{})) << "a contrast record's own settings";
  }

  tissueImage.ApplyDispParaRec(record(20));
  bImage.ApplyDispParaRec(record(30));
  res->GetBImg(1)->BindImage(&tissueImage);
  Bound tissue{res->GetBImg(1)};
  backup.b = {};
  HDispModeInfo& info = context->ModeInfo();
  const HDispModeInfo single = info;
  info.modeId = 0x9001;
  info.contrastImg[0] = res->GetBImg(1);
  info.contrastImg[1] = res->GetBImg(0);
  context->BackupImageParams();
  EXPECT_TRUE(backup.contrastDisp[0].IsEqual(tissueImage.GetDispParaRec()));
  EXPECT_TRUE(backup.contrastDisp[1].IsEqual(bImage.GetDispParaRec()));
  EXPECT_EQ(backup.contrast[0].present + backup.contrast[1].present, 2);
  EXPECT_EQ(shared(backup.bDisp), shared(bImage.GetDispParaRec()));
  EXPECT_NE(shared(backup.bDisp), shared(first));
  EXPECT_EQ(own(backup.bDisp), own(first));
  EXPECT_EQ(backup.b.present, 0);
  info = single;
}

// A layout listener that asks the context back during the transition.
class EchoOnLayout : public HObject {
 public:
  EchoOnLayout() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(2265, 3803); }
  void OnMail(HMessage& r) override {
    if (r.mailId != 2265) return;
    mode = SendMail(3803, 25048, 0, 0);
    busy = SendMail(3803, 25256, 0, 0);
  }
  intptr_t mode = -7, busy = -7;
};

TEST_F(DispModeTest, MailsDuringATransitionHaveNoEffect) {
  EchoOnLayout echo;
  StartLive();
  EXPECT_EQ(echo.mode, 0);
  EXPECT_EQ(echo.busy, 1);
}

// The capture box and the capture as the preview sees them: the box answers
// its rectangle, the capture keeps the window it was given and counts starts.
class CaptureBoxAndCapture {
 public:
  struct Box : HObject {
    Box() : HObject(nullptr, 3503) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 24885 && r.param == 9) r.result = reinterpret_cast<intptr_t>(&roi);
      if (r.mailId == 24885 && r.param == 4 && r.data) roi = *reinterpret_cast<const HVolumeRoi*>(r.data);
    }
    HVolumeRoi roi;
  };
  struct Capture : HObject {
    Capture() : HObject(nullptr, 3476) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 24949 && r.param == 4) {
        std::memcpy(window, reinterpret_cast<const void*>(r.data), sizeof window);
        ++windows;
      }
      if (r.mailId == 24877) ++starts;
      if (r.mailId == 24878) ++stops;
    }
    float window[4] = {};
    int32_t windows = 0, starts = 0, stops = 0;
  };
  Box box;
  Capture capture;
};

// 3D/4D on frames the sweep on the live B preview; [Update] hands the box's
// window to the capture, starts it and shows the render display; off, or the
// volume key, goes back to B.
TEST_F(DispModeTest, TheVolumeIsFramedOnItsPreviewBeforeItIsRendered) {
  StartLive();
  CaptureBoxAndCapture peers;
  peers.box.roi.scan = {-20.0F, 10.0F, 20.0F, 110.0F};
  peers.box.roi.box = {0.25F, 0.5F, 0.75F, 1.0F};
  Mail(2230, 0, 1);
  ASSERT_EQ(Mode(), 0x7002);
  EXPECT_EQ(reinterpret_cast<const HDispModeInfo*>(Mail(25047))->modeId, 0x7002);
  EXPECT_EQ(peers.capture.starts, 0) << "framing starts nothing";
  // A frozen preview has nothing to sweep.
  root.frozen = 1;
  Mail(1314);
  EXPECT_EQ(Mode(), 0x7002);
  EXPECT_EQ(peers.capture.starts, 0);
  root.frozen = 0;
  Mail(1314);
  EXPECT_EQ(Mode(), 0x7000);
  EXPECT_EQ(peers.capture.windows, 1);
  EXPECT_EQ(peers.capture.starts, 1);
  // The box's share of the scan, as the same share of the sweep's slice.
  constexpr auto kLines = static_cast<float>(HVolumeSweepSlice::kLines);
  constexpr auto kSamples = static_cast<float>(HVolumeSweepSlice::kSamples);
  const float expected[4] = {0.25F * kLines, 0.5F * kSamples, 0.75F * kLines, kSamples};
  for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(peers.capture.window[i], expected[i]) << i;
  Mail(2230, 0, 0);
  EXPECT_EQ(Mode(), 0x1101);
  // A box that knows no scan yet sends no window: the sweep takes it whole.
  peers.box.roi = {};
  Mail(2230, 0, 1);
  Mail(24875);
  EXPECT_EQ(Mode(), 0x1101) << "the volume key leaves the preview";
  Mail(2230, 0, 1);
  Mail(1314);
  EXPECT_EQ(Mode(), 0x7000);
  EXPECT_EQ(peers.capture.windows, 1);
  EXPECT_EQ(peers.capture.starts, 2);
}

// The help bar: the text of the claim that holds it.
struct HelpBarStandIn : HObject {
  HelpBarStandIn() : HObject(nullptr, HELP_BAR_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == RES_MAIL_APPLY) text = reinterpret_cast<const char*>(r.data), owner = r.sender;
    if (r.mailId == RES_MAIL_RELEASE && r.sender == owner) text.clear();
  }
  std::string text;
  const HObject* owner = nullptr;
};

// While a sweep runs, the help bar tells the hand its speed class each time
// the class changes; a class it has no prompt for is kept silently, and a
// new capture compares with the steady class again.
TEST_F(DispModeTest, TheSweepsSpeedClassChangesPromptTheHand) {
  UltraImgSysChiefCtrl chief{nullptr};
  HelpBarStandIn help;
  StartLive();
  AuxImaging::HAuxImagePara& para = AuxImaging::HAuxImagePara::Instance();
  const auto told = [&](int32_t speedClass) {
    help.text.clear();
    para.SetStatus(speedClass);
    context->SendMail(HWideViewCaptureMode::kObjectId, MAIL_SWEEP_SPEED, 0, 0);
    return help.text;
  };
  const auto update = [&] {
    Mail(VolumeRenderMail::kRestartImagingMail);
    chief.BeginChange();
    chief.EndChange();
  };
  Mail(25063);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  EXPECT_EQ(told(0), "") << "ready: no sweep to prompt";
  update();
  EXPECT_EQ(help.text, HWideViewCaptureMode::kCapturingPrompt);
  struct Step {
    int32_t speedClass;
    const char* prompt;
  };
  const Step steps[] = {{1, ""},
                        {0, HWideViewCaptureMode::kTooSlowPrompt},
                        {0, ""},
                        {2, HWideViewCaptureMode::kTooFastPrompt},
                        {5, ""},
                        {1, HWideViewCaptureMode::kCapturingPrompt},
                        {2, HWideViewCaptureMode::kTooFastPrompt}};
  for (const Step& s : steps) EXPECT_EQ(told(s.speedClass), s.prompt) << "class " << s.speedClass;
  // A zoom or pan of B starts the sweep over without a word of its own: the
  // hand still slides too fast, and the help bar goes on saying so.
  HObject bImage(nullptr, HBackendControllers::kFirstBImageId);
  help.text = HWideViewCaptureMode::kTooFastPrompt;
  bImage.PublishMail(HBeGeomTransPara::kGeometryParaId, 0, 0);
  ASSERT_EQ(context->SendMail(HWideViewCaptureMode::kObjectId, HWideViewCaptureMode::kCapturingMail, 0, 0), 1);
  EXPECT_EQ(help.text, HWideViewCaptureMode::kTooFastPrompt) << "the sweep started over took the speed prompt";
  EXPECT_EQ(told(2), "") << "the speed class is kept over the new start";
  EXPECT_EQ(told(1), HWideViewCaptureMode::kCapturingPrompt);
  // Leaving takes the prompt along.
  help.text = "kept";
  Mail(25063);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_EQ(help.text, "");
  Mail(25063);
  update();
  EXPECT_EQ(told(1), "") << "a new sweep starts from the steady class";
  EXPECT_EQ(told(0), HWideViewCaptureMode::kTooSlowPrompt);
  para.SetStatus(1);
}

// A zoom or pan of B starts a running sweep over; the state stays one
// listener of the read thread's reports all the same: a full cine then asks
// for one freeze, and a capture left early leaves no registration behind to
// hear the next capture's reports twice.
TEST_F(DispModeTest, ASweepStartedOverOnANewGeometryHearsAFullCineOnce) {
  UltraImgSysChiefCtrl chief{nullptr};
  StartLive();
  HObject bImage(nullptr, HBackendControllers::kFirstBImageId), reader;
  const auto flush = [&] {
    chief.BeginChange();
    chief.EndChange();
  };
  const auto startOver = [&] {
    Mail(VolumeRenderMail::kRestartImagingMail);
    flush();
    bImage.PublishMail(HBeGeomTransPara::kGeometryParaId, 0, 0);
  };
  // Left without a full cine, then swept to a full cine.
  for (const bool fullCine : {false, true}) {
    SCOPED_TRACE(fullCine ? "full cine" : "left early");
    Mail(25063);
    ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
    startOver();
    ASSERT_EQ(context->SendMail(HWideViewCaptureMode::kObjectId, HWideViewCaptureMode::kCapturingMail, 0, 0), 1);
    trace.clear();
    if (fullCine) {
      reader.PublishMail(MAIL_DEVICE_PROGRESS, 64, 64);
      flush();
      EXPECT_EQ(std::count(trace.begin(), trace.end(), "mail 3761 24972 d1"), 1) << Text();
    }
    Mail(25063);
    ASSERT_EQ(Mode(), 0x1101);
  }
}

// The read thread's report of a sweep's frames kept (data) of those the
// cine holds (param): a report that counts no frames the cine can hold
// moves no bar and ends no sweep; the reports after it step the bar by
// their thousandths, and the one of a full cine ends the sweep with one
// freeze.
TEST_F(DispModeTest, AProgressReportOfACineHoldingNoFramesEndsNoSweep) {
  struct Bar : HObject {
    Bar() : HObject(nullptr, PROGRESS_BAR_MANAGER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == PROGRESS_MAIL_STEP) stepped += static_cast<int16_t>(r.param);
    }
    int32_t stepped = 0;
  } bar;
  UltraImgSysChiefCtrl chief{nullptr};
  StartLive();
  HObject reader;
  const auto flush = [&] {
    chief.BeginChange();
    chief.EndChange();
  };
  const auto freezes = [&] { return std::count(trace.begin(), trace.end(), "mail 3761 24972 d1"); };
  Mail(25063);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  Mail(VolumeRenderMail::kRestartImagingMail);
  flush();
  ASSERT_EQ(context->SendMail(HWideViewCaptureMode::kObjectId, HWideViewCaptureMode::kCapturingMail, 0, 0), 1);
  trace.clear();
  const struct {
    uint16_t held;
    intptr_t kept;
    int32_t stepped;  // the bar's whole advance after the report
    long freezes;
  } reports[] = {{0, 0, 0, 0}, {0, 12, 0, 0}, {64, 0, 0, 0}, {64, 16, 250, 0}, {64, 64, 1000, 1}};
  for (const auto& r : reports) {
    SCOPED_TRACE(testing::Message() << r.kept << " of " << r.held);
    reader.PublishMail(MAIL_DEVICE_PROGRESS, r.held, r.kept);
    flush();
    EXPECT_EQ(bar.stepped, r.stepped);
    EXPECT_EQ(freezes(), r.freezes) << Text();
    EXPECT_EQ(Mode(), HWideViewCaptureMode::kId);
  }
}

// Ready to sweep: what a sweep cannot take along is switched off (the ECG
// scan, the physio display, the trapezoid, the steer, the image merge, a
// biopsy guide shown), B's cine starts again from its first frame, the
// image list is locked, the stop key and (but for a hand's sweep the
// preview offers) the line density key are out of use, and the help bar
// says how to start; leaving takes the prompt along and gives the list and
// the density key back.
TEST_F(DispModeTest, ThePreviewIsReadyToSweepWithWhatASweepCannotTakeSwitchedOff) {
  // Records the mails it is sent, (mail:operation:value), and answers
  // queries as told.
  struct Peer : HObject {
    Peer(int32_t id, std::vector<int32_t> mails) : HObject(nullptr, id), mails(std::move(mails)) {}
    void OnMail(HMessage& r) override {
      if (std::find(mails.begin(), mails.end(), r.mailId) == mails.end()) return;
      asked.push_back(std::to_string(r.mailId) + ":" + std::to_string(r.param) + ":" + std::to_string(r.data));
      if (r.param == 9) r.result = answer;
    }
    std::vector<int32_t> mails;
    intptr_t answer = 0;
    std::vector<std::string> asked;
  };
  constexpr int32_t kDensityItem = 53711, kStopItem = 53680;
  HUICenter ui(nullptr, nullptr);
  AddMaskableItems({kDensityItem, kStopItem});
  const HFuncItemCatalog& items = GetFuncItemCatalog();
  HelpBarStandIn help;
  Peer ecg(3669, {24442}), physio(3913, {25227}), trapezium(3579, {24355}), steer(3637, {24396}),
      merge(3935, {25221}), guide(3782, {25004}),
      capturedMode(VolumeRenderMail::kCaptureModeId, {VolumeRenderMail::kCaptureModeMail});
  const std::vector<Peer*> peers{&ecg, &physio, &trapezium, &steer, &merge, &guide};
  // B image 0 behind its transmitter: what it is told and asked.
  struct BImage : HObject {
    explicit BImage(int32_t id) : HObject(nullptr, id) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == IMG_MAIL_GET_VALUE) {
        auto* q = reinterpret_cast<HImgParaValue*>(r.data);
        asked.push_back(std::to_string(q->paraId) + ":9");
        if (q->paraId == 25004) q->value = guideShown;
      } else if (r.mailId == IMG_MAIL_QUERY) {
        const auto* c = reinterpret_cast<const HImgParaQuery*>(r.data);
        asked.push_back(std::to_string(c->mailId) + ":" + std::to_string(c->param) + ":" + std::to_string(c->data));
      }
    }
    intptr_t guideShown = 0;
    std::vector<std::string> asked;
  } bImage(res->GetBImg(0)->GetObjectId());
  // The preview image behind its transmitter: the capture mode it offers.
  struct PreviewImage : HObject {
    explicit PreviewImage(int32_t id) : HObject(nullptr, id) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != IMG_MAIL_GET_VALUE) return;
      auto* q = reinterpret_cast<HImgParaValue*>(r.data);
      if (q->paraId == VolumePreviewMail::kCaptureMode) q->value = captureMode;
    }
    intptr_t captureMode = 0;
  } preview(res->GetVolumePreviewImg()->GetObjectId());
  struct Case {
    intptr_t guideShown, captureMode;
  };
  StartLive();
  // The last capture's own mode stays a still volume's whatever the preview
  // offers now: the density key follows the preview's.
  for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{0, VolumeRenderMail::kFreehandCapture}}) {
    SCOPED_TRACE(testing::Message() << "guide " << c.guideShown << ", capture mode " << c.captureMode);
    for (Peer* p : peers) p->asked.clear();
    bImage.asked.clear();
    trace.clear();
    bImage.guideShown = c.guideShown;
    preview.captureMode = c.captureMode;
    Mail(2230, 0, 1);
    ASSERT_EQ(Mode(), 0x7002);
    // What each switched-off function hears.
    const std::vector<std::string> heard[] = {
        {"24442:0:0"}, {"25227:0:0"}, {"24355:4:0"}, {"24396:4:0"}, {"25221:4:0"},
        c.guideShown ? std::vector<std::string>{"25004:4:0"} : std::vector<std::string>{}};
    for (size_t i = 0; i < peers.size(); ++i) EXPECT_EQ(peers[i]->asked, heard[i]) << peers[i]->GetObjectId();
    EXPECT_TRUE(Contains(bImage.asked, "25198:0:0")) << "B's cine stays where it was";
    EXPECT_TRUE(Contains(bImage.asked, "25004:9")) << "the guide is not asked after";
    EXPECT_EQ(help.text, "3D Capture Ready: [Update] to start, [Update] to imaging");
    EXPECT_TRUE(items.IsItemMasked(kStopItem));
    EXPECT_EQ(items.IsItemMasked(kDensityItem), c.captureMode != VolumeRenderMail::kFreehandCapture);
    EXPECT_TRUE(Contains(trace, "notify 4042 d1")) << "the image list stays usable";
    Mail(2230, 0, 0);
    ASSERT_EQ(Mode(), 0x1101);
    EXPECT_EQ(help.text, "") << "the prompt outlived the preview";
    EXPECT_FALSE(items.IsItemMasked(kDensityItem));
    EXPECT_TRUE(Contains(trace, "notify 4042 d0")) << "the image list stays locked";
  }
}

// The rendered image behind its transmitter answers whether its cuts may go
// (the user's answer when there are any) and counts the asks.
struct RenderedCuts : HObject {
  explicit RenderedCuts(intptr_t allowed) : HObject(nullptr, 3472), allow(allowed) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != IMG_MAIL_QUERY) return;
    auto* c = reinterpret_cast<HImgParaQuery*>(r.data);
    if (c->mailId != 24856) return;
    ++asks;
    c->result = allow;
  }
  intptr_t allow;
  int32_t asks = 0;
};

// The capture's mode: 4D with the volume probe until told otherwise.
struct SweepCaptureMode : HObject {
  SweepCaptureMode() : HObject(nullptr, VolumeRenderMail::kCaptureModeId) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == VolumeRenderMail::kCaptureModeMail) r.result = mode;
  }
  intptr_t mode = 1;
};

// The B cine a hand's sweep fills: the frames it holds and can hold.
struct SweptCine : ICineFrameSource {
  void Lock() override {}
  void Unlock() override {}
  int32_t FrameCount() override { return frames; }
  int32_t FrameCapacity() override { return capacity; }
  int32_t FrameLines() override { return 0; }
  int32_t FrameSamples() override { return 0; }
  int32_t LineStride() override { return 0; }
  int32_t HeaderBytes() override { return 0; }
  int32_t FrameBytes() override { return 0; }
  bool ReadFrame(int32_t, uint8_t*) override { return false; }
  int32_t frames = 900, capacity = 900;
};

// A hand's sweep's peers: the capture's mode, the B cine it fills, the
// volume description's frames cleared before and after.
struct HandsSweep {
  HandsSweep() { data.ClearFrameStatus(); }
  ~HandsSweep() {
    data.ClearFrameStatus();
    data.Change([](HVolumeDescription& v) { v.captureMode = 0; });
    InstallCineFrameSource(before);
  }
  SweepCaptureMode captureMode;
  SweptCine cine;
  ICineFrameSource* before = InstallCineFrameSource(&cine);
  HCurrentVolumeData& data = IVolumeRenderInterface::GetInstance().CurrentData();
};

// Freehand: [Update] starts the hand's sweep over the live B scan and stays
// on the preview; [Update] again asks for the freeze; frozen, the render
// display makes the volume of the B frames the cine holds, at most 600.
TEST_F(DispModeTest, AHandsSweepRunsUntilTheFreezeAndItsFrozenFramesMakeTheVolume) {
  RenderedCuts noCuts(1);  // a volume with no cuts: unfrozen, it is acquired anew
  // The capture's mode: 4D with the volume probe, freehand once the
  // preview's choice is taken at [Update].
  HandsSweep sweep;
  SweepCaptureMode& captureMode = sweep.captureMode;
  HCurrentVolumeData& data = sweep.data;
  StartLive();
  CaptureBoxAndCapture peers;
  Mail(2230, 0, 1);
  ASSERT_EQ(Mode(), 0x7002);
  captureMode.mode = VolumeRenderMail::kFreehandCapture;
  Mail(1314);
  EXPECT_EQ(Mode(), 0x7002) << "the hand sweeps over the live scan";
  EXPECT_EQ(peers.capture.starts, 1);
  Mail(1314);
  EXPECT_EQ(Mode(), 0x7002) << "the freeze is asked for, not yet come";
  EXPECT_EQ(peers.capture.starts, 1) << "no second start";
  EXPECT_FALSE(data.IsRenderable());
  trace.clear();
  Freeze();
  EXPECT_EQ(Mode(), 0x7000);
  // The frozen pictures drawn again for the new layout must not cover the
  // volume: every B picture is off the screen while it shows, and back on
  // the preview.
  for (const char* line : {"B0.SetOffScreen 1", "B1.SetOffScreen 1", "B2.SetOffScreen 1", "B3.SetOffScreen 1"})
    EXPECT_TRUE(Contains(trace, line)) << line;
  const size_t announced = Position(trace, "publish 2265 p0 layout 9 3472 0 0 0 0");
  EXPECT_LT(announced, trace.size()) << "the volume was not announced";
  EXPECT_LT(Position(trace, "B0.SetOffScreen 1"), announced) << "off the screen before the volume is announced";
  const HVolumeDescription d = data.CopyData();
  EXPECT_EQ(d.captureMode, VolumeRenderMail::kFreehandCapture);
  EXPECT_EQ(d.frameStatus.index, 0);
  EXPECT_EQ(d.frameStatus.count, 600);
  EXPECT_EQ(d.frameStatus.limit, 0);
  // Live again, the next volume is framed; a freeze with no sweep running
  // stays on the preview.
  trace.clear();
  Unfreeze();
  EXPECT_EQ(Mode(), 0x7002);
  EXPECT_TRUE(Contains(trace, "B0.SetOffScreen 0")) << "the preview's picture stayed off the screen";
  Freeze();
  EXPECT_EQ(Mode(), 0x7002);
  Unfreeze();
}

// Frozen, a hand's sweep's volume is made of the frames its record names
// (the frames pair the image hands on), while the cine offers them all;
// a pair the cine does not hold, or none, takes every frame it offers.
TEST_F(DispModeTest, AHandsFrozenVolumeIsMadeOfTheFramesItsRecordNames) {
  RenderedCuts noCuts(1);
  HandsSweep sweep;
  IVolumeRenderInterface& volume = IVolumeRenderInterface::GetInstance();
  constexpr int32_t kFrames = IVolumeRenderInterface::kHandFrames;
  const struct {
    int32_t first, last, cineFrames;
    int32_t index, count;
  } cases[] = {{100, 399, 900, 100, 300}, {0, 249, 250, 0, 250}, {0, 899, 900, 0, 600}, {0, 0, 900, 0, 600},
               {20, 260, 250, 0, 250}};
  StartLive();
  CaptureBoxAndCapture peers;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pair " << c.first << ".." << c.last << " of " << c.cineFrames);
    sweep.cine.frames = sweep.cine.capacity = c.cineFrames;
    if (Mode() != 0x7002) Mail(2230, 0, 1);
    ASSERT_EQ(Mode(), 0x7002);
    sweep.captureMode.mode = VolumeRenderMail::kFreehandCapture;
    Mail(1314);
    volume.SetHandSweepRange(kFrames, c.first, c.last);
    Freeze();
    ASSERT_EQ(Mode(), 0x7000);
    const HVolumeFrameStatus s = sweep.data.CopyData().frameStatus;
    EXPECT_EQ(s.index, c.index);
    EXPECT_EQ(s.count, c.count);
    Unfreeze();
  }
  volume.SetHandSweepRange(kFrames, 0, 0);
}

// The power saving's question: a hand's sweep under way refuses the
// standby (its frames would be lost); the ready preview is left for B, the
// answer left to the others asked.
TEST_F(DispModeTest, ThePowerSavingWaitsForAHandsSweepAndLeavesTheReadyPreviewForB) {
  UltraImgSysChiefCtrl chief{nullptr};
  HandsSweep sweep;
  StartLive();
  CaptureBoxAndCapture peers;
  HObject sender;
  const auto ask = [&] {
    HMessage asked(&sender, 0, POWER_SAVE_MAIL_VETO, 0, 0);
    chief.ProcessMail(asked);
    return asked.result;
  };
  Mail(2230, 0, 1);
  ASSERT_EQ(Mode(), 0x7002);
  EXPECT_EQ(ask(), 0);
  EXPECT_EQ(Mode(), 0x1101) << "the ready preview stays through the standby";
  EXPECT_EQ(ask(), 0) << "out of the preview the question goes unheard";
  Mail(2230, 0, 1);
  ASSERT_EQ(Mode(), 0x7002);
  sweep.captureMode.mode = VolumeRenderMail::kFreehandCapture;
  Mail(1314);
  ASSERT_EQ(peers.capture.starts, 1);
  EXPECT_EQ(ask(), 1) << "the standby does not wait for the sweep";
  EXPECT_EQ(Mode(), 0x7002);
  Freeze();
  EXPECT_EQ(Mode(), 0x7000);
  Unfreeze();
}

// The 10-ms timers driven by hand, each pass ending in a change batch as
// the loop's passes do.
struct ManualTicks {
  ManualTicks() {
    InstallCommonTimer(&clock);
    InitTimers();
  }
  ~ManualTicks() {
    StopAllTimers();
    InstallCommonTimer(nullptr);
  }
  // Runs ms of ticks: the freezes asked of the imaging system meanwhile.
  int64_t Pass(std::vector<std::string>& trace, int32_t ms) {
    trace.clear();
    for (int32_t i = 0; i < ms / 10; ++i) {
      clock.Advance(10000);
      ServiceTimers();
    }
    chief.BeginChange();
    chief.EndChange();
    return std::count(trace.begin(), trace.end(), "mail 3761 24972 d1");
  }
  HManualCommonTimerImp clock;
  UltraImgSysChiefCtrl chief{nullptr};
};

// A hand's sweep shows the system progress bar timed from the swing (a fan
// 10 degrees a second, a straight sweep 20 mm), stepped every 10 ms by the
// time gone, and freezes by itself once the B cine holds all it can, at
// most 600 frames; the bar is given back when the sweep ends.
TEST_F(DispModeTest, AHandsSweepShowsItsTimeOnTheBarAndFreezesWhenTheCineIsFull) {
  struct Bar : HObject {
    Bar() : HObject(nullptr, PROGRESS_BAR_MANAGER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == RES_MAIL_APPLY) applied.push_back(r.data);
      if (r.mailId == PROGRESS_MAIL_STEP) stepped += r.param;
      if (r.mailId == RES_MAIL_RELEASE) ++released;
    }
    std::vector<intptr_t> applied;
    int32_t stepped = 0, released = 0;
  } bar;
  SweepCaptureMode captureMode;
  struct Swing : HObject {
    explicit Swing(int32_t id) : HObject(nullptr, id) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != IMG_MAIL_GET_VALUE) return;
      auto* q = reinterpret_cast<HImgParaValue*>(r.data);
      if (q->paraId == VolumePreviewMail::kSwingType) q->value = type;
      if (q->paraId == VolumePreviewMail::kSwingAngle) q->value = angle;
      if (q->paraId == VolumePreviewMail::kSwingRange) q->value = range;
    }
    intptr_t type = 1, angle = 60, range = 80;
  } swing(res->GetVolumePreviewImg()->GetObjectId());
  SweptCine cine;
  ICineFrameSource* before = InstallCineFrameSource(&cine);
  ManualTicks ticks;
  const auto pass = [&](int32_t ms) { return ticks.Pass(trace, ms) > 0; };
  struct Case {
    intptr_t type, angle, range;
    int32_t capacity;
    int32_t halfTimeMs, full;  // half the swing's time; the frames that freeze
  } cases[] = {{1, 60, 80, 900, 3000, 600}, {0, 60, 80, 400, 2000, 400}};
  sinks[UI_CENTER_ID] = std::make_unique<MailSink>(UI_CENTER_ID, trace);
  StartLive();
  CaptureBoxAndCapture peers;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "swing type " << c.type << ", capacity " << c.capacity);
    swing.type = c.type;
    swing.angle = c.angle;
    swing.range = c.range;
    cine.capacity = c.capacity;
    cine.frames = 0;
    bar.applied.clear();
    bar.stepped = bar.released = 0;
    captureMode.mode = 1;
    Mail(2230, 0, 1);
    ASSERT_EQ(Mode(), 0x7002);
    captureMode.mode = VolumeRenderMail::kFreehandCapture;
    Mail(1314);
    ASSERT_EQ(Mode(), 0x7002);
    EXPECT_EQ(bar.applied, std::vector<intptr_t>{10000});
    // The freeze, [Update], start and stop keys wait for 30 frames; then
    // all but start come back.
    const auto item = [&](int32_t masked, int32_t function) {
      return Contains(trace, "mail 9 16419 p" + std::to_string(masked) + " d" + std::to_string(function));
    };
    for (int32_t function : {53256, 53251, 53588, 53680}) EXPECT_TRUE(item(1, function)) << function;
    EXPECT_FALSE(pass(c.halfTimeMs)) << "froze with an empty cine";
    EXPECT_NEAR(bar.stepped, 5000, 10) << "half the swing's time";
    cine.frames = 29;
    EXPECT_FALSE(pass(10));
    EXPECT_FALSE(item(0, 53256)) << "the freeze key came back before 30 frames";
    cine.frames = c.full - 1;
    EXPECT_FALSE(pass(10)) << "froze a frame short";
    for (const auto& [masked, function] : {std::pair{0, 53256}, std::pair{0, 53251}, std::pair{1, 53588},
                                           std::pair{0, 53680}})
      EXPECT_TRUE(item(masked, function)) << function;
    cine.frames = c.full;
    EXPECT_TRUE(pass(10)) << "the full cine did not freeze";
    EXPECT_FALSE(pass(10)) << "the freeze was asked again";
    EXPECT_EQ(bar.released, 0);
    Freeze();
    EXPECT_EQ(Mode(), 0x7000);
    EXPECT_EQ(bar.released, 1);
    const int32_t stepped = bar.stepped;
    pass(100);
    EXPECT_EQ(bar.stepped, stepped) << "the monitor outlived the sweep";
    Unfreeze();
    Mail(2230, 0, 0);
    ASSERT_EQ(Mode(), 0x1101);
  }
  InstallCineFrameSource(before);
}

// The preview's "Start" and "Stop" are the halves of [Update]: the one
// starts a hand's sweep and never ends one, the other ends a sweep and never
// starts one. "Exit" gives a running sweep up (the next "Start" sweeps
// anew) and, before a sweep, leaves for B.
TEST_F(DispModeTest, ThePreviewsStartAndStopAreUpdatesHalvesAndExitGivesTheSweepUp) {
  using VolumeRenderMail::kRestartImagingMail;
  SweepCaptureMode captureMode;
  SweptCine cine;
  cine.frames = 0;
  ICineFrameSource* before = InstallCineFrameSource(&cine);
  ManualTicks ticks;
  StartLive();
  CaptureBoxAndCapture peers;
  Mail(2230, 0, 1);
  ASSERT_EQ(Mode(), 0x7002);
  captureMode.mode = VolumeRenderMail::kFreehandCapture;
  Mail(kRestartImagingMail, 0, VolumeRenderMail::kEndSweepOnly);
  EXPECT_EQ(peers.capture.starts, 0) << "Stop started a sweep";
  Mail(kRestartImagingMail, 0, VolumeRenderMail::kStartSweepOnly);
  EXPECT_EQ(peers.capture.starts, 1) << "Start started no sweep";
  // The sweep's keys are back once the cine holds its first frames.
  cine.frames = 40;
  EXPECT_EQ(ticks.Pass(trace, 10), 0);
  Mail(kRestartImagingMail, 0, VolumeRenderMail::kStartSweepOnly);
  EXPECT_EQ(ticks.Pass(trace, 10), 0) << "Start ended the sweep";
  EXPECT_EQ(peers.capture.starts, 1) << "Start started the running sweep again";
  Mail(kRestartImagingMail, 0, VolumeRenderMail::kEndSweepOnly);
  EXPECT_EQ(ticks.Pass(trace, 10), 1) << "Stop did not ask for the freeze";
  // The freeze not come, "Exit" gives the sweep up and stays to frame the
  // volume again.
  Mail(IMG_FUNC_MAIL_VOLUME_LEFT);
  EXPECT_EQ(Mode(), 0x7002);
  Mail(kRestartImagingMail, 0, VolumeRenderMail::kStartSweepOnly);
  EXPECT_EQ(peers.capture.starts, 2) << "the given-up sweep still ran";
  Mail(IMG_FUNC_MAIL_VOLUME_LEFT);
  Mail(IMG_FUNC_MAIL_VOLUME_LEFT);
  EXPECT_EQ(Mode(), 0x1101) << "Exit before a sweep stayed";
  InstallCineFrameSource(before);
}

// A still volume is captured live in the render display: a probe that
// leaves its slot (or none the front end scans with) freezes the system
// once, and the volume gathered stands frozen; a 4D sweep, and a capture
// frozen or left, watch no probe.
TEST_F(DispModeTest, AStillVolumesCaptureFreezesOnceItsProbeIsGone) {
  // The probe slots: whether a slot holds the probe asked for.
  struct Slots : HObject {
    Slots() : HObject(nullptr, PROBE_SLOTS_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != H2PQuickSwitchCtrl::kProbeInSlotMail) return;
      asked = r.data;
      r.result = held ? 1 : 0;
    }
    bool held = true;
    intptr_t asked = -1;
  } slots;
  SweepCaptureMode captureMode;
  ManualTicks ticks;
  const auto pass = [&](int32_t ms) { return ticks.Pass(trace, ms); };
  const int32_t probeBefore = GetFeParaInfo().ProbeCode;
  GetFeParaInfo().ProbeCode = 216;
  StartLive();
  CaptureBoxAndCapture peers;
  for (const intptr_t mode : {intptr_t{0}, intptr_t{1}}) {
    SCOPED_TRACE(testing::Message() << "capture mode " << mode);
    captureMode.mode = mode;
    slots.held = true;
    Mail(2230, 0, 1);
    Mail(1314);
    ASSERT_EQ(Mode(), 0x7000);
    EXPECT_EQ(pass(100), 0) << "froze with the probe in its slot";
    EXPECT_EQ(slots.asked, mode == 0 ? 216 : -1) << "the probe the front end scans with";
    slots.held = false;
    EXPECT_EQ(pass(30), mode == 0 ? 1 : 0) << "the freeze on the probe's loss";
    EXPECT_EQ(pass(100), 0) << "the freeze was asked again";
    Freeze();
    EXPECT_EQ(Mode(), 0x7000) << "the gathered volume stands";
    EXPECT_EQ(pass(100), 0);
    context->ChangeMode(HDispModeContext::kB1);
    Unfreeze();
    ASSERT_EQ(Mode(), 0x1101);
    slots.asked = -1;
  }
  // Nor does the front end scanning with no probe go unnoticed.
  captureMode.mode = 0;
  slots.held = true;
  GetFeParaInfo().ProbeCode = 0;
  Mail(2230, 0, 1);
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  EXPECT_EQ(pass(30), 1);
  // Left live, the watch goes with the display.
  context->ChangeMode(HDispModeContext::kB1);
  EXPECT_EQ(pass(100), 0) << "the watch outlived the display";
  GetFeParaInfo().ProbeCode = probeBefore;
}

// The sweep closes two volumes into the program's collector (one way kept,
// turned back twice).
namespace {
void CloseTwoVolumes() {
  HVolumeFrameCollector& store = ProgramVolumeCollector();
  constexpr int32_t kRecord = 208;
  std::vector<uint8_t> header(32, 0), lines(20 * kRecord, 8);
  ASSERT_TRUE(store.Reset(HVolumeLineWindow{10, 19, 0, 99}, true));
  for (const auto& [slices, direction] : {std::pair{5, false}, {1, true}, {1, false}, {4, false}, {1, true}})
    for (int32_t i = 0; i < slices; ++i)
      ASSERT_TRUE(store.Submit(header.data(), lines.data(), static_cast<int32_t>(lines.size()), kRecord, direction, false));
  ASSERT_EQ(HSysCtrlFacade::GetInstance().GetVolumeCount(), 2);
}
}  // namespace

// Live in 4D the 4D cine hears the volume channel; frozen, the render
// display reviews it; unfrozen (the sweep acquires again) it records anew.
// It is the rendered volume's cine throughout, which has volumes to review
// only frozen.
TEST_F(DispModeTest, TheFourDCineIsReviewedFrozenAndRecordsAnewOnceUnfrozen) {
  RenderedCuts noCuts(1);  // a volume with no cuts: unfrozen, it is acquired anew
  StartLive();
  CaptureBoxAndCapture peers;
  SweepCaptureMode captureMode;
  auto* cine = dynamic_cast<H4DCinePartition*>(res->Get4DCinePartition()->GetBound());
  ASSERT_NE(cine, nullptr);
  // Routed, the images and the cine are handed the front end's values as
  // they stand, before the sweep starts: entered live, and again once
  // unfrozen.
  const auto handedTheValues = [&](const std::string& when) {
    size_t last = 0;
    for (const std::string line : {"mail 3783 25255 p0 d0", "mail 3734 24572 p0 d0", "mail 3783 25255 p0 d1",
                                    "mail 3734 24572 p0 d1", "mail 3783 25027 p0 d0", "mail 3734 24571 p0 d0"}) {
      const size_t at = Position(trace, line);
      ASSERT_LT(at, trace.size()) << line << ": " << when;
      EXPECT_GE(at, last) << line << ": " << when;
      last = at;
    }
  };
  Mail(2230, 0, 1);
  trace.clear();
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  handedTheValues("entered");
  EXPECT_EQ(HFeParaTransmitterManager::Instance().Channel(kFeChannelVolume).ReceiverCount(), 1)
      << "the 4D cine (no rendered image here)";
  HModeImage* volume = res->GetVolumeRenderImg();
  EXPECT_EQ(volume->GetCineObject(), res->Get4DCinePartition()) << "the rendered volume's cine";
  ASSERT_NO_FATAL_FAILURE(CloseTwoVolumes());
  EXPECT_TRUE(volume->HasNoReviewData()) << "a live sweep has nothing to review";
  const HModeCinePlayer& player = volume->GetCinePlayer();
  // A volume to render: the re-acquire need not wait for one.
  HVolumeFrameStatus ready;
  ready.index = 0, ready.count = 2;
  IVolumeRenderInterface::GetInstance().SetFrameStatus(ready);
  for (int32_t round = 0; round < 2; ++round) {
    Freeze();
    EXPECT_EQ(cine->GetState(), HCinePartition::kFrozen) << round;
    EXPECT_EQ(player.GetPartition(), res->Get4DCinePartition()) << round;
    EXPECT_EQ(player.GetFrameCount(), 2) << round;
    EXPECT_FALSE(volume->HasNoReviewData()) << round;
    EXPECT_FALSE(volume->IsLive()) << "a rendered volume never scans: " << round;
    // Frozen, the front end's values reach neither the volume nor its cine.
    EXPECT_EQ(HFeParaTransmitterManager::Instance().Channel(kFeChannelVolume).ReceiverCount(), 0) << round;
    // Back from setting the ROI again, still frozen, the review goes on.
    context->ChangeMode(0x7003);
    context->ChangeMode(0x7000);
    EXPECT_EQ(cine->GetState(), HCinePartition::kFrozen) << round;
    EXPECT_EQ(player.GetPartition(), res->Get4DCinePartition()) << round;
    trace.clear();
    Unfreeze();
    ASSERT_EQ(Mode(), 0x7000);
    handedTheValues("unfrozen " + std::to_string(round));
    // The review ends before the sweep goes on: the cinema is switched off
    // over the volume's player, before the front end's values are handed.
    const size_t off = Position(trace, "CineCtrl.EnterOff 0");
    EXPECT_LT(off, Position(trace, "mail 3783 25255 p0 d0")) << round;
    EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer(), &player) << round;
    EXPECT_EQ(cine->GetState(), HCinePartition::kLive) << round;
    EXPECT_EQ(player.GetPartition(), nullptr) << round;
    EXPECT_TRUE(volume->HasNoReviewData()) << round;
    EXPECT_EQ(volume->GetCineObject(), res->Get4DCinePartition()) << round;
    EXPECT_EQ(HFeParaTransmitterManager::Instance().Channel(kFeChannelVolume).ReceiverCount(), 1) << round;
  }
  ProgramVolumeCollector().Reset(HVolumeLineWindow{}, true);
}

// Live again in 4D, the re-acquisition waits for the volume data: none is
// needed when a volume stands ready; data that never come hold the program
// just over 15 s (on the process clock), and the sweep still goes on: the
// capture starts again and the 4D cine records anew.
TEST_F(DispModeTest, AReacquireWhoseVolumeNeverComesGivesUpAfter15SecondsAndSweepsOn) {
  RenderedCuts noCuts(1);  // a volume with no cuts: unfrozen, it is acquired anew
  StartLive();
  CaptureBoxAndCapture peers;
  SweepCaptureMode captureMode;
  auto* cine = dynamic_cast<H4DCinePartition*>(res->Get4DCinePartition()->GetBound());
  ASSERT_NE(cine, nullptr);
  Mail(2230, 0, 1);
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  struct Case {
    const char* what;
    HVolumeFrameStatus status;
    int64_t leastMs, mostMs;
  } cases[] = {{"a volume ready", {0, 0, 2, 0}, 0, 0}, {"no volume ever", {}, 15001, 15020}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    IVolumeRenderInterface::GetInstance().CurrentData().SetFrameStatus(k.status);
    Freeze();
    ASSERT_EQ(cine->GetState(), HCinePartition::kFrozen);
    const int32_t starts = peers.capture.starts;
    ScopedFakeClock clock(1000);
    clock->SetAutoAdvance(true);
    Unfreeze();
    const int64_t waited = clock->NowMs() - 1000;
    EXPECT_GE(waited, k.leastMs);
    EXPECT_LE(waited, k.mostMs);
    ASSERT_EQ(Mode(), 0x7000);
    EXPECT_EQ(peers.capture.starts, starts + 1) << "the sweep did not start again";
    EXPECT_EQ(cine->GetState(), HCinePartition::kLive);
    EXPECT_EQ(HFeParaTransmitterManager::Instance().Channel(kFeChannelVolume).ReceiverCount(), 1);
  }
  IVolumeRenderInterface::GetInstance().CurrentData().ClearFrameStatus();
}

// Live again, a 4D volume is swept anew and a still one framed anew only
// once the cuts made on the volume shown may go: refused, the display stays
// on that volume (the system runs on), the capture is not started again and
// the 4D cine is still the frozen sweep's.
TEST_F(DispModeTest, LiveAgainTheVolumeIsAcquiredAnewOnlyOnceItsCutsMayGo) {
  RenderedCuts cuts(0);
  StartLive();
  CaptureBoxAndCapture peers;
  SweepCaptureMode captureMode;
  auto* cine = dynamic_cast<H4DCinePartition*>(res->Get4DCinePartition()->GetBound());
  ASSERT_NE(cine, nullptr);
  IVolumeRenderInterface::GetInstance().CurrentData().SetFrameStatus({0, 0, 2, 0});
  for (const intptr_t mode : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "capture mode " << mode);
    captureMode.mode = mode;
    ASSERT_NO_FATAL_FAILURE(EnterRenderDisplay());
    Freeze();
    const int32_t starts = peers.capture.starts;
    cuts.allow = 0;
    cuts.asks = 0;
    Unfreeze();
    EXPECT_EQ(cuts.asks, 1) << "the cuts were not asked about";
    EXPECT_EQ(Mode(), 0x7000);
    EXPECT_EQ(peers.capture.starts, starts) << "swept anew over the refused cuts";
    if (mode == 1) {
      EXPECT_EQ(cine->GetState(), HCinePartition::kFrozen);
    }
    Freeze();
    cuts.allow = 1;
    Unfreeze();
    if (mode == 1) {
      EXPECT_EQ(Mode(), 0x7000);
      EXPECT_EQ(peers.capture.starts, starts + 1) << "the sweep did not start again";
      EXPECT_EQ(cine->GetState(), HCinePartition::kLive);
    } else {
      EXPECT_EQ(Mode(), 0x7002) << "the still volume is framed again";
    }
    context->ChangeMode(HDispModeContext::kB1);
  }
  IVolumeRenderInterface::GetInstance().CurrentData().ClearFrameStatus();
}

// Left for B with the B key, live, B comes without the colour mode the scan
// had before the volume work (as it does from B2), whatever was captured.
TEST_F(DispModeTest, TheBKeyLeavesTheRenderDisplayForBWithTheColourOff) {
  RenderedCuts cuts(1);
  StartLive();
  CaptureBoxAndCapture peers;
  SweepCaptureMode captureMode;
  for (const intptr_t mode : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "capture mode " << mode);
    captureMode.mode = mode;
    sinks[3668]->colour[0] = 1;
    sinks[3668]->colour[1] = 2;
    ASSERT_NO_FATAL_FAILURE(EnterRenderDisplay());
    ASSERT_NE(sinks[3668]->colour[0], 0) << "the colour went before";
    Mail(2455);
    EXPECT_EQ(Mode(), HDispModeContext::kB1);
    EXPECT_EQ((std::vector<int32_t>{sinks[3668]->colour[0], sinks[3668]->colour[1]}), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(context->ColorOffOnEntry(), 0);
  }
}

// Left live for another display, a 4D sweep stops and its cine keeps the
// volumes it closed, frozen over them, no channel recording into it; a still
// volume's display leaves the 4D cine as it was.
TEST_F(DispModeTest, LeftLiveThe4DCineKeepsTheVolumesTheSweepClosed) {
  StartLive();
  CaptureBoxAndCapture peers;
  SweepCaptureMode captureMode;
  auto* cine = dynamic_cast<H4DCinePartition*>(res->Get4DCinePartition()->GetBound());
  ASSERT_NE(cine, nullptr);
  for (const intptr_t mode : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "capture mode " << mode);
    captureMode.mode = mode;
    ASSERT_NO_FATAL_FAILURE(EnterRenderDisplay());
    ASSERT_NO_FATAL_FAILURE(CloseTwoVolumes());
    const int32_t stops = peers.capture.stops;
    context->ChangeMode(0x1211);
    ASSERT_EQ(Mode(), 0x1211);
    EXPECT_EQ(HFeParaTransmitterManager::Instance().Channel(kFeChannelVolume).ReceiverCount(), 0);
    EXPECT_EQ(HSysCtrlFacade::GetInstance().GetVolumeCount(), 2);
    EXPECT_EQ(peers.capture.stops - stops, mode == 1 ? 1 : 0) << "the sweep's stop";
    EXPECT_EQ(cine->GetState(), mode == 1 ? HCinePartition::kFrozen : HCinePartition::kLive);
    EXPECT_EQ(cine->GetFrameCount(), mode == 1 ? 2 : 0) << "the volumes the 4D cine holds";
    context->ChangeMode(HDispModeContext::kB1);
  }
  ProgramVolumeCollector().Reset(HVolumeLineWindow{}, true);
}

// In the render display the Dual and Quad keys switch the arrangement to
// theirs, or back to the 3D view alone from theirs, and stay in the display.
TEST_F(DispModeTest, TheDualAndQuadKeysSwitchTheRenderArrangementOrBackToSingle) {
  // The rendered image behind its transmitter: it holds the arrangement.
  struct Arrangement : HObject {
    Arrangement() : HObject(nullptr, 3472) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == IMG_MAIL_GET_VALUE) {
        auto* q = reinterpret_cast<HImgParaValue*>(r.data);
        if (q->paraId == 24920) q->value = layout;
      } else if (r.mailId == IMG_MAIL_QUERY) {
        const auto* c = reinterpret_cast<const HImgParaQuery*>(r.data);
        if (c->mailId == 24920 && (c->param & 0xFF) == 4) layout = static_cast<int32_t>(c->data);
      }
    }
    int32_t layout = 0;
  } arrangement;
  StartLive();
  CaptureBoxAndCapture peers;
  Mail(2230, 0, 1);
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  struct Case {
    int32_t key, from, to;
  } cases[] = {{25038, 0, 1}, {25038, 1, 0}, {25038, 2, 1}, {25039, 0, 2}, {25039, 2, 0}, {25039, 1, 2}};
  for (const Case& c : cases) {
    arrangement.layout = c.from;
    Mail(c.key);
    EXPECT_EQ(arrangement.layout, c.to) << c.key << " from " << c.from;
    EXPECT_EQ(Mode(), 0x7000);
  }
}

// [Update] in the render display goes back to frame the volume again once
// the cuts may go, and a 4D sweep ends with the display; [Update] on the
// preview captures anew.
TEST_F(DispModeTest, UpdateInTheRenderDisplayFramesTheVolumeAgainOnceTheCutsMayGo) {
  // The rendered image behind its transmitter answers whether its cuts may go.
  struct Cuts : HObject {
    Cuts() : HObject(nullptr, 3472) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != IMG_MAIL_QUERY) return;
      auto* c = reinterpret_cast<HImgParaQuery*>(r.data);
      if (c->mailId == 24856) c->result = allow;
    }
    intptr_t allow = 0;
  } cuts;
  struct FourD : HObject {
    FourD() : HObject(nullptr, 3526) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 24892 && (r.param & 0xFF) == 9) r.result = 1;
    }
  } fourD;
  // The help bar tells the way back while the rendered volume is shown.
  HelpBarStandIn help;
  StartLive();
  CaptureBoxAndCapture peers;
  Mail(2230, 0, 1);
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  EXPECT_EQ(help.text, "Volume Update To Return");
  Mail(1314);
  EXPECT_EQ(Mode(), 0x7000) << "the cuts may not go yet";
  EXPECT_EQ(peers.capture.stops, 0);
  cuts.allow = 1;
  Mail(1314);
  EXPECT_EQ(Mode(), 0x7002);
  EXPECT_EQ(help.text, "3D Capture Ready: [Update] to start, [Update] to imaging")
      << "the preview has no way back to tell, only how to start";
  EXPECT_EQ(peers.capture.stops, 1) << "the 4D sweep went on under the preview";
  Mail(1314);
  EXPECT_EQ(Mode(), 0x7000);
  EXPECT_EQ(peers.capture.starts, 2);
  // The B key leaves for B, once the cuts may go.
  cuts.allow = 0;
  EXPECT_EQ(Mail(2455), 0);
  EXPECT_EQ(Mode(), 0x7000) << "the cuts may not go yet";
  cuts.allow = 1;
  EXPECT_EQ(Mail(2455), 1);
  EXPECT_EQ(Mode(), 0x1101);
}

// Leaving the render display hands the preview the volume as captured (its
// mode, splay, quality, box and hand's sweep, which the capture may have
// moved on from) and the look the user gave it, so the next capture is
// framed with them.
TEST_F(DispModeTest, LeavingTheRenderDisplayHandsThePreviewTheRenderedLook) {
  struct Values {
    int32_t mode = -1, splay = 0, quality = 0, direction = 0, rotation = 0, freehand = 0;
    int32_t sweep[3] = {};
    const void* texture = nullptr;
  };
  // What the rendered image answers of the volume it shows.
  struct Shown : IVolumeRenderQuery {
    void GetTextureWords(int32_t (&)[kTextureWords]) const override {}
    int32_t GetRenderSelect() const override { return 0; }
    int32_t GetCaptureMode() const override { return 0; }
    int32_t GetLayoutSelect() const override { return 0; }
    int32_t GetViewDirection() const override { return 0; }
    int32_t GetViewRotation() const override { return 0; }
    int32_t GetZoom() const override { return 100; }
    bool IsRenderValid(int32_t) const override { return false; }
    bool GetRenderRect(int32_t, int32_t (&out)[4]) const override {
      std::fill(std::begin(out), std::end(out), 0);
      return false;
    }
    bool QueryValue(int32_t mailId, int32_t* out) const override {
      const auto v = values.find(mailId);
      if (v == values.end()) return false;
      *out = v->second;
      return true;
    }
    std::map<int32_t, int32_t> values{{24892, 0}, {24893, 40}, {24894, 2}, {24902, 0}, {24903, 50}, {24904, 90}};
  } captured;
  // The rendered image and the preview behind their transmitters.
  struct Image : HObject {
    Image(int32_t id, Values& v, const IVolumeRenderQuery* shown) : HObject(nullptr, id), values(v), shown(shown) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == IMG_MAIL_QUERY_PROXY && (r.param & 0xFF) == IVolumeRenderQuery::kProxyKind) {
        r.result = reinterpret_cast<intptr_t>(shown);
      } else if (r.mailId == IMG_MAIL_GET_VALUE) {
        auto* q = reinterpret_cast<HImgParaValue*>(r.data);
        switch (q->paraId) {
          case 24901: q->value = values.direction; break;
          case 24924: q->value = values.rotation; break;
          case 24919: q->value = values.freehand; break;
          case 24890: q->value = reinterpret_cast<intptr_t>(values.texture); break;
          default: break;
        }
      } else if (r.mailId == IMG_MAIL_QUERY) {
        const auto* c = reinterpret_cast<const HImgParaQuery*>(r.data);
        if ((c->param & 0xFF) != 4) return;
        const auto v = static_cast<int32_t>(c->data);
        switch (c->mailId) {
          case 24942: values.mode = v; break;
          case 24943: values.splay = v; break;
          case 24944: values.quality = v; break;
          case 24901: values.direction = v; break;
          case 24924: values.rotation = v; break;
          case 24919: values.freehand = v; break;
          case 24902: case 24903: case 24904: values.sweep[c->mailId - 24902] = v; break;
          case 24890: values.texture = reinterpret_cast<const void*>(c->data); break;
          default: break;
        }
      }
    }
    Values& values;
    const IVolumeRenderQuery* shown;
  };
  // The capture parameters, which frame the next sweep by now.
  struct Next : HObject {
    Next(int32_t id, int32_t mail, int32_t value) : HObject(nullptr, id), mail(mail), value(value) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == mail && (r.param & 0xFF) == 9) r.result = value;
    }
    int32_t mail, value;
  };
  // The box the volume was captured in.
  struct RenderRoi : HObject {
    RenderRoi() : HObject(nullptr, 3477) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 24885 && (r.param & 0xFF) == 9) r.result = reinterpret_cast<intptr_t>(&roi);
    }
    HVolumeRoi roi;
  } renderRoi;
  renderRoi.roi.box = {0.1F, 0.2F, 0.7F, 0.9F};
  // The texture record is handed on by its address.
  const int32_t rendered[74] = {2};
  Values shown, preview;
  Image render(3472, shown, &captured), previewImage(3508, preview, nullptr);
  Next mode(3526, 24892, 1), splay(3478, 24893, 55), quality(3479, 24894, 3);
  StartLive();
  CaptureBoxAndCapture peers;
  Mail(2230, 0, 1);
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  // The user's look, given on the render display (the capture's start gave
  // it the preview's).
  shown = Values{-1, 0, 0, 5, 180, 3, {}, rendered};
  Mail(2230, 0, 0);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_EQ(preview.mode, 0) << "the captured mode";
  EXPECT_EQ(preview.splay, 40) << "the captured splay angle";
  EXPECT_EQ(preview.quality, 2) << "the captured scan quality";
  EXPECT_EQ(preview.sweep[0], 0);
  EXPECT_EQ(preview.sweep[1], 50) << "the sweep's angle";
  EXPECT_EQ(preview.sweep[2], 90) << "the sweep's range";
  EXPECT_TRUE(peers.box.roi == renderRoi.roi) << "the box the volume was captured in";
  EXPECT_EQ(preview.direction, 5);
  EXPECT_EQ(preview.rotation, 180);
  EXPECT_EQ(preview.freehand, 3);
  EXPECT_EQ(preview.texture, rendered) << "the rendered texture record";
}

// "ReSet ROI" sets the box again on the frozen B picture the volume was
// taken over (a live scan has none); [Restart Imaging] hands the rendered
// image the box it was captured in with the box now set, and renders it
// again, still frozen; live again, the next volume is framed.
TEST_F(DispModeTest, TheRoiIsSetAgainOnTheFrozenBPictureAndTheVolumeRenderedWithinIt) {
  // The rendered image behind its transmitter: its cuts may go, and it
  // notes the start, the boxes and the rendering in their order.
  struct Image : HObject {
    Image() : HObject(nullptr, 3472) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != IMG_MAIL_QUERY) return;
      auto* c = reinterpret_cast<HImgParaQuery*>(r.data);
      if (c->mailId == 24856) c->result = 1;
      if (c->mailId == 24863 || c->mailId == 24866 || c->mailId == 24867) order.push_back(c->mailId);
      if (c->mailId == 24885 && (c->param & 0xFF) == 4 && c->data) {
        boxes = *reinterpret_cast<const HVolumeBoxSetAgain*>(c->data);
        order.push_back(c->mailId);
      }
    }
    std::vector<int32_t> order;
    HVolumeBoxSetAgain boxes;
  } image;
  StartLive();
  CaptureBoxAndCapture peers;
  peers.box.roi.scan = {-20.0F, 10.0F, 20.0F, 110.0F};
  peers.box.roi.box = {0.2F, 0.2F, 0.8F, 0.8F};
  Mail(2230, 0, 1);
  // The rendered volume's cine is the only one attached while it shows; the
  // B picture has its own again to set the box on.
  HModeCinePartition* bCine = res->GetBImg(0)->GetCineObject();
  ASSERT_NE(bCine, nullptr);
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  EXPECT_EQ(res->GetBImg(0)->GetCineObject(), nullptr);
  Mail(24915);
  EXPECT_EQ(Mode(), 0x7000) << "live: no frozen picture to set the box on";
  // Frozen, only a 4D sweep stops: a still volume's capture goes on (the
  // capture itself restarts nothing under a frozen volume).
  const int32_t stops = peers.capture.stops;
  Freeze();
  EXPECT_EQ(peers.capture.stops, stops) << "the frozen still volume's capture stopped";
  Mail(24915);
  ASSERT_EQ(Mode(), 0x7003);
  EXPECT_EQ(res->GetBImg(0)->GetCineObject(), bCine) << "the frozen B picture without its cine";
  const auto* info = reinterpret_cast<const HDispModeInfo*>(Mail(25047));
  EXPECT_EQ(info->singleBShown, 1);
  EXPECT_EQ(info->singleBImg, res->GetBImg(0));
  EXPECT_EQ(info->active2DCount, 0) << "the controls act on no image";
  EXPECT_TRUE(res->GetVolumePreviewImg()->IsActive()) << "the box's values";
  peers.box.roi.box = {0.35F, 0.2F, 0.65F, 0.8F};
  image.order.clear();
  Mail(24913);  // [Restart Imaging]
  EXPECT_EQ(Mode(), 0x7000);
  EXPECT_EQ(res->GetBImg(0)->GetCineObject(), nullptr);
  EXPECT_TRUE(context->IsFrozen()) << "rendered again without unfreezing";
  const std::vector<int32_t> order{24863, 24885, 24866, 24863, 24866};
  EXPECT_EQ(image.order, order) << "fit, boxes, render; then the display's own start";
  EXPECT_FLOAT_EQ(image.boxes.captured.left, 0.2F);
  EXPECT_FLOAT_EQ(image.boxes.box.left, 0.35F);
  EXPECT_FLOAT_EQ(image.boxes.box.right, 0.65F);
  // From the ROI reset, the way back to frame the next volume goes through
  // the unfreeze; live, the preview.
  Mail(24915);
  ASSERT_EQ(Mode(), 0x7003);
  EXPECT_EQ(res->GetBImg(0)->GetCineObject(), bCine);
  Unfreeze();
  EXPECT_EQ(Mode(), 0x7002);
}

// The render display offers its own function and, live, greys the
// retrospective cine save and the items of the imaging root's lists; the auto rotation's recorded frames reach the
// cinema through the display's object while the display is current.
TEST_F(DispModeTest, TheRenderDisplayGreysWhatDoesNotApplyAndHandsTheRotationToTheCinema) {
  sinks[UI_CENTER_ID] = std::make_unique<MailSink>(UI_CENTER_ID, trace);
  const auto told = [&](int32_t param, int32_t function) {
    return Contains(trace, "mail 9 16419 p" + std::to_string(param) + " d" + std::to_string(function));
  };
  StartLive();
  CaptureBoxAndCapture peers;
  trace.clear();
  Mail(2230, 0, 1);
  ASSERT_EQ(Mode(), 0x7002);
  // The preview greys what no volume mode takes and what framing one does
  // not, and its record names the preview image.
  EXPECT_TRUE(told(1, 4106));
  EXPECT_TRUE(told(1, 4107));
  const auto* info = reinterpret_cast<const HDispModeInfo*>(Mail(25047));
  EXPECT_EQ(info->volumePreviewShown, 1);
  EXPECT_EQ(info->volumePreviewImg, res->GetVolumePreviewImg());
  trace.clear();
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  EXPECT_TRUE(told(0, 4107)) << "the preview's own list stayed greyed";
  EXPECT_TRUE(told(0, HVolumeRenderDisplayMode::kRenderFunction));
  EXPECT_TRUE(told(1, HVolumeRenderDisplayMode::kSaveCineFunction)) << "the save offered live";
  // The root's lists: the scan's own keys (not those of a reviewed file);
  // what no volume mode takes stays greyed by the volume group between its
  // displays.
  EXPECT_FALSE(told(0, 4106));
  EXPECT_TRUE(told(1, 4109));
  EXPECT_FALSE(told(1, 4110));
  auto* mode = dynamic_cast<HVolumeRenderDisplayMode*>(context->GetRoot()->FindState(0x7000));
  ASSERT_NE(mode, nullptr);
  HObject rotation;
  AutoRotationMail::HFakeCineRecord frames{3, 16.0F};
  rotation.SendMail(HVolumeRenderDisplayMode::kObjectId, AutoRotationMail::kFakeCineMail, 1, reinterpret_cast<intptr_t>(&frames));
  ASSERT_NE(mode->FakeCinePlayer(), nullptr);
  EXPECT_EQ(mode->FakeCinePlayer()->GetFrameCount(), 5);
  ASSERT_NE(res->GetCinePlayerCtrl()->GetPlayer(), nullptr);
  EXPECT_EQ(res->GetCinePlayerCtrl()->GetPlayer()->GetBound(), mode->FakeCinePlayer()) << "the cinema has it";
  rotation.SendMail(HVolumeRenderDisplayMode::kObjectId, AutoRotationMail::kFakeCineMail, 0, 0);
  EXPECT_EQ(mode->FakeCinePlayer(), nullptr);
  trace.clear();
  Mail(2230, 0, 0);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(told(1, HVolumeRenderDisplayMode::kRenderFunction));
  EXPECT_TRUE(told(0, HVolumeRenderDisplayMode::kSaveCineFunction));
  EXPECT_TRUE(told(0, 4106));
  EXPECT_TRUE(told(0, 4109));
  // Another display's: the display's object does nothing.
  rotation.SendMail(HVolumeRenderDisplayMode::kObjectId, AutoRotationMail::kFakeCineMail, 1, reinterpret_cast<intptr_t>(&frames));
  EXPECT_EQ(mode->FakeCinePlayer(), nullptr);
  // Entered over a reviewed file, the review's list; leaving frees the list
  // it greyed, though the review ended in between.
  struct ReviewEnds {
    ~ReviewEnds() { GetReviewFileState().SetKind(HReviewFileState::kNone); }
  } reviewEnds;
  GetReviewFileState().SetKind(HReviewFileState::kCine);
  Mail(2230, 0, 1);
  trace.clear();
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  EXPECT_TRUE(told(1, 4110));
  EXPECT_FALSE(told(1, 4109));
  GetReviewFileState().SetKind(HReviewFileState::kNone);
  trace.clear();
  Mail(2230, 0, 0);
  EXPECT_TRUE(told(0, 4110));
  EXPECT_FALSE(told(0, 4109));
}

// The volume group: entered live from a 2-D display it keeps the B cine
// split and the B focus aside and greys what no volume takes; left, the
// focus comes back, the ECG module counts as present again, the items are
// freed and the split kept is let go. Frozen it keeps nothing aside.
TEST_F(DispModeTest, TheVolumeGroupKeepsTheSplitAndTheFocusAsideWhileAVolumeStands) {
  sinks[UI_CENTER_ID] = std::make_unique<MailSink>(UI_CENTER_ID, trace);
  for (int32_t id : {3636, 3669, 3911}) sinks[id] = std::make_unique<MailSink>(id, trace);
  StartLive();
  CaptureBoxAndCapture peers;
  context->ChangeMode(0x1211);
  ASSERT_EQ(res->GetBCCineMemory()->GetPartitionCount(), 2);
  trace.clear();
  Mail(2230, 0, 1);
  ASSERT_EQ(Mode(), 0x7002);
  EXPECT_EQ(context->SavedBCineCount(), 2);
  EXPECT_TRUE(Contains(trace, "mail 3636 24532 p10 d0"));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "mail 9 16419 p1 d4106"), 1);
  // Between the volume displays the group neither leaves nor enters.
  trace.clear();
  Mail(1314);
  ASSERT_EQ(Mode(), 0x7000);
  EXPECT_FALSE(Contains(trace, "mail 3636 24532 p11 d0"));
  EXPECT_FALSE(Contains(trace, "mail 9 16419 p0 d4106"));
  trace.clear();
  Mail(2230, 0, 0);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_FALSE(context->SavedBCineCount().has_value());
  const size_t focusBack = Position(trace, "mail 3636 24532 p11 d0");
  EXPECT_LT(focusBack, trace.size());
  EXPECT_TRUE(Contains(trace, "mail 3669 24442 p0 d1"));
  EXPECT_TRUE(Contains(trace, "mail 3911 2240 p0 d0"));
  EXPECT_TRUE(Contains(trace, "mail 9 16419 p0 d4106"));
  // Entered frozen: nothing kept aside, the items greyed all the same.
  Freeze();
  trace.clear();
  context->ChangeMode(0x7003);
  ASSERT_EQ(Mode(), 0x7003);
  EXPECT_FALSE(context->SavedBCineCount().has_value());
  EXPECT_FALSE(Contains(trace, "mail 3636 24532 p10 d0"));
  EXPECT_TRUE(Contains(trace, "mail 9 16419 p1 d4106"));
}

// The volume sweep kind goes to the front end once and the line
// parameters are put aside once; leaving the volume family live gives both
// back, leaving it over a reviewed file only drops the flags.
TEST_F(DispModeTest, LeavingTheVolumeGroupGivesTheSweepKindAndTheLineParametersBack) {
  sinks[3613] = std::make_unique<MailSink>(3613, trace);
  StartLive();
  CaptureBoxAndCapture peers;
  struct ReviewEnds {
    ~ReviewEnds() { GetReviewFileState().SetKind(HReviewFileState::kNone); }
  } reviewEnds;
  for (const bool reviewing : {false, true}) {
    SCOPED_TRACE(reviewing ? "reviewing" : "live");
    Mail(2230, 0, 1);
    ASSERT_EQ(Mode(), 0x7002);
    trace.clear();
    HVolumeMode::SetVolumeScanKind(*context, 3);
    HVolumeMode::SetVolumeScanKind(*context, 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "mail 3613 24533 p0 d1"), 1);
    EXPECT_EQ(HFeParamFacade::GetVolumeScanKind(), 3) << "the first kind stands until it is reset";
    EXPECT_EQ(context->VolumeFeSwitched(), 1);
    GetReviewFileState().SetKind(reviewing ? HReviewFileState::kCine : HReviewFileState::kNone);
    trace.clear();
    Mail(2230, 0, 0);
    ASSERT_EQ(Mode(), 0x1101);
    GetReviewFileState().SetKind(HReviewFileState::kNone);
    EXPECT_EQ(context->VolumeFeSwitched(), 0);
    EXPECT_FALSE(context->VolumeParaPending());
    EXPECT_EQ(Contains(trace, "mail 3613 24533 p0 d0"), !reviewing);
    EXPECT_EQ(HFeParamFacade::GetVolumeScanKind(), reviewing ? 3 : 0);
    HFeParamFacade::SetVolumeScanKind(0);
  }
}

// Before a sweep the capture takes the preview's values and, but for a
// hand's sweep, the box's window; the rendered image takes the preview's
// look, B's mirroring and tint, a straight VOI; the clip the box, the
// sweep's objects the hand's values. Setting the ROI again on the frozen
// picture hands the same over without the capture's own.
TEST_F(DispModeTest, TheSweepAndTheRoiSetAgainHandOverThePreviewsAndBsSettings) {
  // An image behind its transmitter: it answers its values (-1 when it does
  // not know one, as a real image does) and keeps what it is given.
  struct Image : HObject {
    explicit Image(int32_t id) : HObject(nullptr, id) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == IMG_MAIL_GET_VALUE) {
        auto* q = reinterpret_cast<HImgParaValue*>(r.data);
        const auto at = values.find(q->paraId);
        q->value = at == values.end() ? -1 : at->second;
      } else if (r.mailId == IMG_MAIL_QUERY) {
        auto* c = reinterpret_cast<HImgParaQuery*>(r.data);
        if (c->mailId == 24856) c->result = 1;
        if ((c->param & 0xFF) != 4) return;
        given[c->mailId] = c->data;
        if (c->mailId == 24873) std::memcpy(curve, reinterpret_cast<const void*>(c->data), sizeof curve);
      }
    }
    std::map<int32_t, intptr_t> values, given;
    float curve[3] = {-1.0F, -1.0F, -1.0F};
  };
  // A value object: it keeps what is set and answers it.
  struct Kept : HObject {
    Kept(int32_t id, int32_t mail) : HObject(nullptr, id), mail(mail) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != mail) return;
      if ((r.param & 0xFF) == 9) r.result = value;
      if ((r.param & 0xFF) == 4) {
        value = r.data;
        ++sets;
      }
    }
    int32_t mail;
    intptr_t value = 0;
    int32_t sets = 0;
  };
  Image render(3472), preview(3508), b(3998);
  Kept mode(3526, 24892), splay(3478, 24893), quality(3479, 24894), roi(3477, 24885);
  Kept swings[3] = {{3485, 24902}, {3486, 24903}, {3487, 24904}};
  const int32_t texture[74] = {1};
  StartLive();
  CaptureBoxAndCapture peers;
  peers.box.roi.scan = {-20.0F, 10.0F, 20.0F, 110.0F};
  peers.box.roi.box = {0.2F, 0.2F, 0.8F, 0.8F};
  const struct Case {
    int32_t captureMode;
    bool flipped, tinted;
    int32_t windows, initialRotation;
  } cases[] = {{0, false, true, 1, 0}, {2, true, false, 0, 180}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.captureMode);
    preview.values = {{24942, k.captureMode}, {24943, 35}, {24944, 2},      {24901, 4},     {24924, 90},
                      {24919, 3},             {24890, reinterpret_cast<intptr_t>(texture)}, {24902, 1},
                      {24903, 30},            {24904, 120}};
    b.values = {{24990, k.flipped ? 1 : 0}, {24975, 3}, {25028, k.tinted ? 1 : 0}, {24986, 5}, {24981, 7}};
    render.given.clear();
    const int32_t windows = peers.capture.windows;
    Mail(2230, 0, 1);
    ASSERT_EQ(Mode(), 0x7002);
    res->SetTransmitterPartner(3794, b.GetObjectId());
    Mail(1314);
    if (k.captureMode == 2) Freeze();
    ASSERT_EQ(Mode(), 0x7000);
    EXPECT_EQ(peers.capture.windows - windows, k.windows) << "a hand's sweep takes no window";
    EXPECT_EQ(mode.value, k.captureMode);
    EXPECT_EQ(splay.value, 35);
    EXPECT_EQ(quality.value, 2);
    EXPECT_EQ(render.given[24865], k.initialRotation) << "the mirrored picture's volume turns half round";
    std::map<int32_t, intptr_t> expected{{24986, 5},
                                         {24981, 7},
                                         {24980, 0},
                                         {24982, 0}};
    // B's tint colours the sections; a grey B leaves their own colour.
    if (k.tinted) expected.insert({{24918, 3}, {24917, 1}});
    EXPECT_EQ(render.given.count(24917), k.tinted ? 1u : 0u);
    for (int32_t look : {24890, 24901, 24924, 24919})
      EXPECT_EQ(render.given.count(look), 0u) << "a new sweep took the preview's look " << look;
    for (const auto& [mail, value] : expected) EXPECT_EQ(render.given[mail], value) << "render " << mail;
    for (const float v : render.curve) EXPECT_EQ(v, 0.0F) << "the VOI starts straight";
    EXPECT_EQ(reinterpret_cast<const HVolumeRoi*>(roi.value), &peers.box.roi) << "the clip's ROI is the box's";
    EXPECT_EQ(swings[0].value, 1);
    EXPECT_EQ(swings[1].value, 30);
    EXPECT_EQ(swings[2].value, 120);
    if (k.captureMode == 0) {
      Mail(2230, 0, 0);
      ASSERT_EQ(Mode(), 0x1101);
    }
  }
  // The ROI set again on the hand's frozen sweep: the rendered image takes
  // the look again, the capture nothing. The panel's own restart mail does
  // what [Restart Imaging] does, and only while the mode is current.
  Mail(24915);
  ASSERT_EQ(Mode(), 0x7003);
  res->SetTransmitterPartner(3794, b.GetObjectId());
  render.given.clear();
  preview.values[24901] = 2;
  b.values[24990] = 0;
  const int32_t windows = peers.capture.windows, modeSets = mode.sets, splaySets = splay.sets;
  HObject panel;
  panel.SendMail(HVolumeResetROIMode::kObjectId, HVolumeResetROIMode::kReImagingMail, 0, 0);
  ASSERT_EQ(Mode(), 0x7000);
  EXPECT_TRUE(context->IsFrozen());
  EXPECT_EQ(render.given[24901], 2) << "the look kept with the preview";
  EXPECT_EQ(render.given[24924], 90);
  EXPECT_EQ(render.given[24919], 3);
  EXPECT_EQ(render.given.count(24890), 0u) << "the rendered volume keeps its own texture";
  EXPECT_EQ(render.given[24865], 0) << "B no longer mirrored";
  EXPECT_EQ(render.given.count(24873), 1u);
  EXPECT_EQ(peers.capture.windows, windows);
  EXPECT_EQ(mode.sets, modeSets);
  EXPECT_EQ(splay.sets, splaySets);
  render.given.clear();
  panel.SendMail(HVolumeResetROIMode::kObjectId, HVolumeResetROIMode::kReImagingMail, 0, 0);
  EXPECT_EQ(Mode(), 0x7000);
  EXPECT_TRUE(render.given.empty()) << "the ROI reset's mail acted outside its mode";
}

TEST(VolumePreviewWindow, TheLateralOriginMovesToTheMiddleOfTheLines) {
  struct Case {
    int32_t lines;
    float spacing;
    float left, right;
  } cases[] = {{1, 0.5F, 5.0F, 15.0F}, {0, 0.0F, 5.0F, 15.0F}, {81, 0.25F, -5.0F, 5.0F}, {128, 0.3F, -14.05F, -4.05F}};
  HVolumeRoi roi;
  roi.scan = {0.0F, 0.0F, 20.0F, 40.0F};
  roi.box = {0.25F, 0.25F, 0.75F, 0.5F};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    float w[4];
    HVolumePreviewMode::CaptureWindow(roi, c.lines, c.spacing, w);
    EXPECT_FLOAT_EQ(w[0], c.left);
    EXPECT_FLOAT_EQ(w[1], 10.0F);
    EXPECT_FLOAT_EQ(w[2], c.right);
    EXPECT_FLOAT_EQ(w[3], 20.0F);
  }
}
