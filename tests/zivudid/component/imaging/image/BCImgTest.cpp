// The B image between parameters and engine: what a value or a batch makes
// the engine facade do, what it publishes and which change records it adds.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/image/DepthTable.h"
#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HColourVelocityScale.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

using Log = std::vector<std::string>;

intptr_t Pair(int32_t low, int32_t high) {
  return static_cast<intptr_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}

class BCImage : public ImageFixture {
 protected:
  BCImage() {
    image.Unfreeze();  // only a live image (or one with frames) publishes
    TakeLog();
    TakeChanges();
  }
  void Send(std::vector<HImgParaValue> values) {
    HImgParaValue batch{HImgIds::kBatch, 0, reinterpret_cast<intptr_t>(&values)};
    HObject sender;
    sender.SendMail(3737, 25026, 0, reinterpret_cast<intptr_t>(&batch));
  }
  void SendOne(int32_t id, intptr_t value) {
    HImgParaValue v{id, 0, value};
    HObject sender;
    sender.SendMail(3737, 25026, 0, reinterpret_cast<intptr_t>(&v));
  }
  // A key's mail to the image, with the transforms the engine was given.
  struct TransformStep {
    int32_t mail;
    uint16_t op;
    intptr_t data;
    Log engine;
  };
  void ExpectTransforms(const std::vector<TransformStep>& steps) {
    HObject asker;
    for (const auto& step : steps) {
      SCOPED_TRACE(::testing::Message() << step.mail << " op " << step.op << " data " << step.data);
      HImgParaQuery command{step.op, step.mail, step.data, -5};
      asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&command));
      Log engine;
      for (const std::string& line : TakeLog())
        if (line.rfind("SetViewTransform", 0) == 0) engine.push_back(line);
      EXPECT_EQ(engine, step.engine);
    }
  }
  HBCImg image{nullptr, 3737};
  PublicationLog publications{log, {1892, 1913, 1931, 1940, 1964, 2001, 2011, 2061}};
};

TEST_F(BCImage, ABatchIsAppliedWholeBeforeAnyValueIsPublished) {
  const std::vector<HImgParaValue> batch = {
      {1940, 0, 5}, {2001, 0, Pair(10, 200)}, {1913, 0, Pair(2 * 16, 100 * 16)}, {1892, 0, 60}};
  Send(batch);
  // The B steer is a code, which the engine takes as its probe's angle:
  // with no probe data here that is straight, as the engine has it.
  EXPECT_EQ(TakeLog(), (Log{"SetBScanWindow(0,10,200)", "SetBLineRange(0,2,100)",
                            "publish 1940(65,5)", "publish 2001(65,13107210)", "publish 1913(65,104857632)",
                            "publish 1892(65,60)"}));
  EXPECT_EQ(TakeChanges(),
            (Log{"3737:1892(65,60)", "3737:1913(65,104857632)", "3737:1940(65,5)", "3737:2001(65,13107210)"}));

  // The same values again: published again, but nothing new for the engine.
  Send(batch);
  EXPECT_EQ(TakeLog(), (Log{"publish 1940(65,5)", "publish 2001(65,13107210)", "publish 1913(65,104857632)",
                            "publish 1892(65,60)"}));
}

// What the front-end holder hands on, alone, as its pending changes or as
// its whole record, is kept and published as the image's own change; the
// engine took those values from the front end already, all but the depth
// the image is shown to (stored once: the facade keeps an unchanged one).
TEST_F(BCImage, FrontEndValuesAreKeptAndPublishedButNotPushedAgain) {
  DepthTable table;
  HFePendingList pending = {{1892, 0, 60}, {1900, 0, 3}};
  HFeModeRecord whole;
  whole.values = {{1892, 60}, {1900, 3}};
  const struct {
    const char* what;
    HFeParaRecord record;
    Log published;
  } cases[] = {
      {"one value", {1900, 0, 3}, {"SetBDisplayDepth(0,5)"}},
      {"pending changes", {HolderMail::kPendingBlock, 0, reinterpret_cast<intptr_t>(&pending)}, {"publish 1892(65,60)"}},
      {"whole record", {HolderMail::kRecordBlock, 0, reinterpret_cast<intptr_t>(&whole)}, {"publish 1892(65,60)"}},
  };
  for (const auto& c : cases) {
    image.GetParaRec().Reset();
    image.ReceiveFeParameter(c.record);
    EXPECT_EQ(TakeLog(), c.published) << c.what << ": published, and nothing for the engine";
    EXPECT_EQ(image.GetParaRec().depthLevel, 3) << c.what;
    EXPECT_EQ(image.GetQueryProxy()->GetDepthValue(), 5.0f) << c.what << ": the depth of level 3";
    const Log changes = TakeChanges();
    EXPECT_NE(std::find(changes.begin(), changes.end(), "3737:1900(65,3)"), changes.end()) << c.what;
  }
  EXPECT_EQ(image.GetQueryProxy()->GetBGain(), 60);

  // A level beyond the table keeps the depth shown.
  image.ReceiveFeParameter({1900, 0, 31});
  EXPECT_EQ(image.GetParaRec().depthLevel, 31);
  EXPECT_EQ(image.GetQueryProxy()->GetDepthValue(), 5.0f);
}

// A displayed B range with no line or no point between its ends is one the
// front end has not worked out; it must not collapse the range the image
// shows (lines and points travel as first in the low, last in the high half).
TEST_F(BCImage, AFrontEndRangeThatHoldsNothingLeavesTheShownRange) {
  const struct {
    const char* what;
    int32_t paraId;
    intptr_t packed;
    float lines[2];
    int32_t points[2];
  } cases[] = {
      {"lines 0 to 0", 1913, 0, {0, 128}, {0, 400}},
      {"lines 8 to 2", 1913, 32 << 16 | 128, {0, 128}, {0, 400}},
      {"lines 1 to 127", 1913, 2032 << 16 | 16, {1, 127}, {0, 400}},
      {"points 0 to 0", 1967, 0, {0, 128}, {0, 400}},
      {"points 0 to 479", 1967, 479 << 16, {0, 128}, {0, 479}},
  };
  for (const auto& c : cases) {
    HBCImgParaRec& r = image.GetParaRec();
    r.bLineRange[0] = 0;
    r.bLineRange[1] = 128;
    r.bPointRange[0] = 0;
    r.bPointRange[1] = 400;
    image.ReceiveFeParameter({c.paraId, 0, c.packed});
    float first = 0, last = 0;
    image.GetQueryProxy()->GetDispLineRange(first, last);
    EXPECT_EQ(first, c.lines[0]) << c.what;
    EXPECT_EQ(last, c.lines[1]) << c.what;
    int32_t top = 0, bottom = 0;
    image.GetQueryProxy()->GetDispPointRange(top, bottom);
    EXPECT_EQ(top, c.points[0]) << c.what;
    EXPECT_EQ(bottom, c.points[1]) << c.what;
  }
}

TEST_F(BCImage, TheColourModeOfABatchIsAppliedBeforeItsOtherValues) {
  Send({{1931, 0, 7}, {2011, 0, 1}});
  EXPECT_EQ(TakeLog(), (Log{"SetColourLayer(0,1)", "SetColourEncode(0,1,0,0)", "SetColourPriority(0,1,7)",
                            "publish 1931(65,7)", "publish 2011(65,1)"}));
  EXPECT_EQ(image.ColourMode(), 1);
}

TEST_F(BCImage, ColourValuesDoNotReachTheEngineWithoutAColourMode) {
  SendOne(1931, 7);
  SendOne(1964, 2);
  EXPECT_EQ(TakeLog(), (Log{"publish 1931(65,7)", "publish 1964(65,2)"}));
}

TEST_F(BCImage, PostProcessingValuesGoToTheEngineUnpublished) {
  const HPostParaChangeList none;
  SendOne(2061, reinterpret_cast<intptr_t>(&none));
  EXPECT_EQ(TakeLog(), (Log{"ApplyPostParams(0,0,1)"}));
  EXPECT_TRUE(TakeChanges().empty());
}

// A change list as the post-parameter transmitter hands it over: each kind
// reaches the area's live values, a new compounding block marks the area's
// conversion tables for rebuilding once, and a block short of its kind's
// bytes is not read.
TEST_F(BCImage, AChangeListReachesTheAreasValuesAndANewCompoundingBlockMarksItsTablesOnce) {
  HDscCoefParam* tables = HDscCoefParam::GetInstance();
  const auto marks = [&] {
    const DscAreaParam& a = tables->Area(0);
    return std::to_string(a.m_bChanged) + std::to_string(a.m_bDirty);
  };
  const auto clearMarks = [&] {
    tables->SetChanged(0, false);
    tables->SetDirty(0, false);
  };
  std::array<uint8_t, 152> enhance{};
  const std::array<uint8_t, 104> compound = HBeImgParam::GetDscBSpatCompPara(0), unread{7};
  std::array<uint8_t, 104> newCompound = compound;
  newCompound[4] = 3;
  std::array<uint8_t, 52> block4{};
  enhance[108] = 1;
  block4[4] = 9;
  const uint8_t dots[2] = {0x40, 0x01}, nine[2] = {0xFE, 0xFF};
  const auto change = [](int32_t kind, const void* data, size_t size) {
    return HRealPostParaChangedInfo{0, kind, data, static_cast<int32_t>(size)};
  };
  struct Case {
    const char* what;
    HPostParaChangeList list;
    const char* marks;
  } cases[] = {
      {"nothing", {}, "00"},
      {"the compounding block as it is", {change(3, compound.data(), 104)}, "00"},
      {"kinds 1, 2, 4, 9 and an unknown 5",
       {change(1, dots, 2), change(2, enhance.data(), 152), change(4, block4.data(), 52), change(9, nine, 2),
        change(5, dots, 2)},
       "00"},
      {"a new compounding block", {change(3, newCompound.data(), 104)}, "11"},
      {"the same again", {change(3, newCompound.data(), 104)}, "00"},
      {"a short one", {change(3, unread.data(), 50)}, "00"},
  };
  for (const Case& c : cases) {
    clearMarks();
    SendOne(2061, reinterpret_cast<intptr_t>(&c.list));
    EXPECT_EQ(marks(), c.marks) << c.what;
  }
  EXPECT_EQ(HBeImgParam::GetDscCUploadDotPerLine(0), 320);
  EXPECT_EQ(HBeImgParam::GetDscBEnhancePara(0), enhance);
  EXPECT_EQ(HBeImgParam::GetDscBSpatCompPara(0), newCompound);
  EXPECT_EQ(HBeImgParam::GetDscPostBlock4(0), block4);
  EXPECT_EQ(HBeImgParam::GetDscPostValue9(0), 65534);
  EXPECT_EQ(image.GetPostParaSnap().Values().block3, newCompound);
  // The image's values go back to the area whole when it applies them all.
  HBeImgParam::SetDscPostValue9(0, 0);
  image.ApplyAll();
  EXPECT_EQ(HBeImgParam::GetDscPostValue9(0), 65534);
  clearMarks();
  TakeLog();
  TakeChanges();
}

// A snapshot the image takes (a stored image loaded, the live values given
// back after review) compares as a change list does: a compounding block
// other than the area's marks its tables for rebuilding once; applying all
// of them at once marks nothing.
TEST_F(BCImage, ATakenSnapshotWithAnotherCompoundingBlockMarksTheAreasTablesOnce) {
  HDscCoefParam* tables = HDscCoefParam::GetInstance();
  const auto marks = [&] {
    const DscAreaParam& a = tables->Area(0);
    return std::to_string(a.m_bChanged) + std::to_string(a.m_bDirty);
  };
  const std::array<uint8_t, 104> live = HBeImgParam::GetDscBSpatCompPara(0);
  HPostParaSnapB stored = image.GetPostParaSnap();
  stored.Values().block3 = live;
  stored.Values().block3[4] ^= 5;
  struct Step {
    const char* what;
    std::function<void()> run;
    const char* marks;
  } steps[] = {
      {"another block", [&] { image.TakePostParaSnap(stored); }, "11"},
      {"the same again", [&] { image.TakePostParaSnap(stored); }, "00"},
      {"all at once, after the area changed", [&] {
         HBeImgParam::SetDscBSpatCompPara(0, live.data());
         image.ApplyAll();
       }, "00"},
  };
  for (const Step& step : steps) {
    tables->SetChanged(0, false);
    tables->SetDirty(0, false);
    step.run();
    EXPECT_EQ(marks(), step.marks) << step.what;
    EXPECT_EQ(HBeImgParam::GetDscBSpatCompPara(0), stored.Values().block3) << step.what;
  }
  HBeImgParam::SetDscBSpatCompPara(0, live.data());
  tables->SetChanged(0, false);
  tables->SetDirty(0, false);
  TakeLog();
  TakeChanges();
}

TEST_F(BCImage, AFrozenImageWithoutFramesPublishesNothing) {
  image.Freeze();
  TakeLog();
  TakeChanges();
  SendOne(2001, Pair(10, 200));
  EXPECT_EQ(TakeLog(), (Log{"SetBScanWindow(0,10,200)"}));
  EXPECT_TRUE(TakeChanges().empty());
}

// ... but what the front end scans it with is published all the same: the B
// image under a live rendered volume is neither marked live nor holds a
// cine, and the scan's keys beside the volume follow these values.
TEST_F(BCImage, FrontEndValuesArePublishedWithoutLiveFlagOrFrames) {
  image.Freeze();
  TakeLog();
  TakeChanges();
  ASSERT_TRUE(image.IsCineEmpty());
  image.ReceiveFeParameter({1892, 0, 60});
  EXPECT_EQ(TakeLog(), (Log{"publish 1892(65,60)"}));
  EXPECT_EQ(TakeChanges(), (Log{"3737:1892(65,60)"}));
  EXPECT_EQ(image.GetQueryProxy()->GetBGain(), 60);
}

TEST_F(BCImage, ScanShapeFollowsProbeTypeAndTrapezia) {
  struct Case {
    int32_t probeType;
    int32_t trapezia;
    int32_t shape;
  };
  for (const Case c : {Case{0, 0, 1}, Case{0, 1, 2}, Case{1, 0, 0}, Case{1, 1, 0}, Case{2, 0, 1}, Case{2, 1, 0},
                       Case{3, 0, -1}}) {
    image.GetParaRec().probeType = static_cast<uint8_t>(c.probeType);
    SendOne(1901, c.trapezia);
    EXPECT_EQ(image.GetQueryProxy()->GetScanShape(), c.shape) << c.probeType << "," << c.trapezia;
    const HBImageSettings* s = HDscParamFacade::GetInstance()->GetBImage(image.GetImgIndex());
    ASSERT_NE(s, nullptr);
    if (c.shape >= 0) {
      EXPECT_EQ(s->scanShape, c.shape) << c.probeType << "," << c.trapezia;
      EXPECT_EQ(s->shapeFlag, c.shape == 0 ? 0 : 1);
    }
  }
}

// The simulated probes as the front end tells their kinds.
int32_t SimulatedProbeType(int32_t probeId) {
  switch (probeId) {
    case 33: return 1;   // CV-33 convex
    case 115: return 2;  // PV-115 phased array
    default: return 0;   // LA-5 linear
  }
}

// The probe the image is given decides what its readers are told: the
// record's kind, the proxy's type and scan shape, the engine's shape. A
// live record holds no lines of its own: a fan's span, the scan's line and
// sample counts stay the ones the front end set rather than shut to nothing.
TEST_F(BCImage, TheProbesKindReachesTheProxyAndTheEngine) {
  SetImgParaProbeTypeSource(&SimulatedProbeType);
  struct Case {
    int32_t probe, trapezia;
    uint8_t type, convex;
    int32_t shape;
  };
  for (const Case c : {Case{5, 0, 0, 0, 1}, Case{5, 1, 0, 0, 2}, Case{33, 0, 1, 1, 0}, Case{33, 1, 1, 1, 0},
                       Case{115, 0, 2, 0, 1}, Case{115, 1, 2, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.probe << "," << c.trapezia);
    // The fan the front end opened for the probe.
    DscAreaParam& area = HDscCoefParam::GetInstance()->Area(image.GetImgIndex());
    area.m_BHalfSpan = area.m_CHalfSpan = 0.5f;
    area.m_BLineCount = 256, area.m_CLineCount = 64, area.m_CSampleCount = 200;
    HDscParamFacade::GetInstance()->SetBSampleCount(image.GetImgIndex(), 500);
    SendOne(1977, c.probe);
    SendOne(1901, c.trapezia);
    EXPECT_EQ(image.GetParaRec().probeType, c.type);
    EXPECT_EQ(image.GetParaRec().convex, c.convex);
    EXPECT_EQ(image.GetQueryProxy()->GetProbeType(), c.type);
    EXPECT_EQ(image.GetQueryProxy()->GetScanShape(), c.shape);
    const HBImageSettings* s = HDscParamFacade::GetInstance()->GetBImage(image.GetImgIndex());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->scanShape, c.shape);
    if (c.shape == 0) {
      EXPECT_EQ(area.m_BHalfSpan, 0.5f);
      EXPECT_EQ(area.m_CHalfSpan, 0.5f);
    }
    EXPECT_EQ(area.m_BLineCount, 256);
    EXPECT_EQ(area.m_CLineCount, 64);
    EXPECT_EQ(area.m_CSampleCount, 200);
    EXPECT_EQ(HBeImgParam::GetInstance()->GetSamplesPerLine(image.GetImgIndex()), 500);
  }
  HDscCoefParam::GetInstance()->Reset();
  SetImgParaProbeTypeSource(nullptr);
}

TEST_F(BCImage, ASweepOfDepthPushesTheGeometryOnce) {
  HBCImgParaRec& r = image.GetParaRec();
  r.probeType = 1;
  r.lineCount = 129;
  r.linePitch = 0.5f;
  r.depthValue = 10.0f;
  SendOne(1900, 4);
  const Log first = TakeLog();
  EXPECT_NE(std::find(first.begin(), first.end(), "SetBLineCount(0,129)"), first.end());
  EXPECT_NE(std::find(first.begin(), first.end(), "SetBHalfSpan(0,32)"), first.end());
  SendOne(1900, 4);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(BCImage, ZeroDivisorsDrawNothing) {
  // A reset record has no depth: the display scale stays as it was.
  image.SetDisplayScale(0.5f);
  TakeLog();
  image.ResetImage();
  const HBImageSettings* s = HDscParamFacade::GetInstance()->GetBImage(image.GetImgIndex());
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->displayScale, 0.5f);
  EXPECT_FLOAT_EQ(image.GetDisplayScale(), 0.5f);
  EXPECT_FLOAT_EQ(image.GetQueryProxy()->GetPixelScale(), 0.0f);
}

TEST_F(BCImage, AWholeRecordIsTakenOnceAndAnsweredFromThen) {
  HBCImgParaRec record;
  record.depthLevel = 6;
  record.bSteer = 2;
  record.cSteer = -2;
  record.depthValue = 12.0f;
  record.feScan[3] = 40;  // display scale 12 / (4 + 12)
  SendOne(HImgIds::kWholeRecord, reinterpret_cast<intptr_t>(&record));
  const Log first = TakeLog();
  for (const char* call : {"SetDisplayScale(0,0.75)", "SetBDisplayDepth(0,12)", "ApplyProbeTables(0)"}) {
    EXPECT_NE(std::find(first.begin(), first.end(), call), first.end()) << call;
  }
  // The B and the colour steer are codes, which the engine takes as their
  // probe's angles; with no probe data here that is straight, never the
  // code.
  for (const char* code : {"SetBSteer(0,2)", "SetCSteer(0,-2)"})
    EXPECT_EQ(std::find(first.begin(), first.end(), std::string(code)), first.end()) << code;
  // The same record again: only the display scale is looked at, and it holds.
  SendOne(HImgIds::kWholeRecord, reinterpret_cast<intptr_t>(&record));
  EXPECT_TRUE(TakeLog().empty());
  HObject asker;
  EXPECT_EQ(asker.SendMail(3737, 24343, 9, 0), 6);
  EXPECT_EQ(asker.SendMail(3737, 24343, 4, 0), 0);  // only the query operation is answered
}

TEST_F(BCImage, ProxyScalesFollowTheRecordsAndAnswer0ForAZeroZoom) {
  HBCImgParaRec& r = image.GetParaRec();
  r.lineCount = 129;
  r.linePitch = 0.01f;
  r.curvature = 40.0f;
  r.depthScale = 0.25f;
  const HBCImgQueryProxy& proxy = *image.GetQueryProxy();
  EXPECT_FLOAT_EQ(proxy.GetScanSpan(), 1.28f);
  EXPECT_FLOAT_EQ(proxy.GetLinearWidth(), 122 * 0.01f * 0.25f);
  EXPECT_NEAR(proxy.GetArcDepth(), std::cos(0.645) * 40.0, 1e-4);
  struct Case {
    float geomZoom;
    float pixelScale;
    bool zoomed;
  };
  for (const Case c : {Case{1.0f, 0.25f, false}, Case{2.0f, 0.125f, true}, Case{0.0f, 0.0f, true}}) {
    HImgParaValue geometry{2337, 0, 0};
    HGeomTransValue value;
    value.scale = c.geomZoom;
    geometry.value = reinterpret_cast<intptr_t>(&value);
    image.StoreDispParaValue(&geometry);
    EXPECT_FLOAT_EQ(proxy.GetPixelScale(), c.pixelScale) << c.geomZoom;
    EXPECT_EQ(proxy.IsGeomZoomed(), c.zoomed) << c.geomZoom;
  }
}

// A live record holds no depth scale: the picture's scale is the one its
// conversion area draws at, in the window it fills and through the zoom.
TEST_F(BCImage, ALivePicturesPixelScaleIsTheConvertersOnScreen) {
  ASSERT_EQ(image.GetParaRec().depthScale, 0.0f);
  DscAreaParam& area = HDscCoefParam::GetInstance()->Area(image.GetImgIndex());
  HBeImgRecord* record = HBeImgParam::GetInstance()->GetRecord(image.GetImgIndex());
  ASSERT_NE(record, nullptr);
  const HViewRect before = record->imageRect;
  struct Case {
    float pixelSize;
    int32_t windowHeight;
    float zoom;
    float pixelScale;
  };
  for (const Case c : {Case{0.25f, 480, 1.0f, 0.25f}, Case{0.25f, 240, 1.0f, 0.5f}, Case{0.25f, 480, 2.0f, 0.125f},
                       Case{0.3f, 0, 1.0f, 0.3f}, Case{0.0f, 480, 1.0f, 0.0f}}) {
    area.m_PixelSize = c.pixelSize;
    area.m_ZoomX = area.m_ZoomY = c.zoom;
    record->imageRect = HViewRect{100, 40, 740, 40 + c.windowHeight};
    EXPECT_FLOAT_EQ(image.GetQueryProxy()->GetPixelScale(), c.pixelScale)
        << c.pixelSize << " mm, " << c.windowHeight << " rows, zoom " << c.zoom;
  }
  // A stored picture keeps the scale of its record.
  HImgParaValue geometry{2337, 0, 0};
  HGeomTransValue value;
  value.scale = 1.0f;
  geometry.value = reinterpret_cast<intptr_t>(&value);
  image.StoreDispParaValue(&geometry);
  image.GetParaRec().depthScale = 0.2f;
  EXPECT_FLOAT_EQ(image.GetQueryProxy()->GetPixelScale(), 0.2f);
  record->imageRect = before;
  HDscCoefParam::GetInstance()->Reset();
}

TEST_F(BCImage, QueriesReachTheImagesOwnParameters) {
  HImgParaQuery query{9, HPuncturePilot::kStyleMail, 0, -5};
  HObject asker;
  EXPECT_EQ(asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&query)), 0);
  query = {9, HBePunctureShelfParam::kMaximumMail, 0, -5};
  asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&query));
  EXPECT_EQ(query.result, 0);  // "Off" only
  query = {0, 25198, 4, -5};
  asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&query));
  EXPECT_EQ(image.GetCineIndex(), 4);
  EXPECT_EQ(query.result, 0);
  EXPECT_EQ(asker.SendMail(3737, 24951, 10, 0), reinterpret_cast<intptr_t>(static_cast<HImgQueryProxy*>(image.GetQueryProxy())));
  EXPECT_EQ(asker.SendMail(3737, 24951, 3, 0), 0);
}

TEST_F(BCImage, AKitChoiceOutsideTheListIsRefused) {
  PublicationLog kit(log, {2457});
  HObject asker;
  for (const intptr_t outside : {intptr_t{1}, intptr_t{-1}}) {
    HImgParaQuery query{4, HBePunctureShelfParam::kOwnMail, outside, -5};
    asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&query));
    EXPECT_EQ(query.result, 0) << outside;
  }
  EXPECT_EQ(TakeLog(), Log{}) << "nothing published";
  HImgParaQuery off{4, HBePunctureShelfParam::kOwnMail, 0, -5};
  asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&off));
  EXPECT_EQ(TakeLog(), (Log{"publish 2457(65,0)"})) << "a choice in the list is published, even unchanged";
}

TEST_F(BCImage, ApplyAllSendsTheImagesOwnParametersAgain) {
  PublicationLog guide(log, {2281, 2282, 2457});
  image.ApplyAll();
  EXPECT_EQ(TakeLog(), (Log{"ApplyPostParams(0,0,0)", "publish 2281(65,0)", "publish 2282(65,0)",
                            "publish 2457(65,0)"}));
  EXPECT_EQ(TakeChanges(), (Log{"3737:2281(65,0)", "3737:2282(65,0)", "3737:2457(65,0)"}));
}

TEST_F(BCImage, GuideLineStyleWrapsAndTheGuideNeedsTheRecordsFlag) {
  HPuncturePilot* pilot = static_cast<HPuncturePilot*>(image.FindChildById(HPuncturePilot::kLocalId));
  ASSERT_NE(pilot, nullptr);
  HMessage show(nullptr, 0, HPuncturePilot::kShownMail, 7, 0);
  pilot->OnMail(show);
  EXPECT_FALSE(pilot->IsShown());  // the record's guide flag is clear
  struct Case {
    uint16_t op;
    intptr_t data;
    int32_t style;
  };
  for (const Case c : {Case{1, 0, 2}, Case{0, 0, 0}, Case{2, 1, 1}, Case{17, 2, 2}, Case{2, 4, 0}, Case{4, 5, 0}}) {
    HMessage step(nullptr, 0, HPuncturePilot::kStyleMail, c.op, c.data);
    pilot->OnMail(step);
    EXPECT_EQ(pilot->GetLineStyle(), c.style) << c.op;
  }
  SendOne(2044, 1);
  pilot->OnMail(show);
  EXPECT_TRUE(pilot->IsShown());
}

TEST(BackendControllers, MakeTheFirstBImageAndTheBracketParameter) {
  ResetObjectIds();
  {
    HBackendControllers controllers(nullptr);
    HObject asker;
    ASSERT_NE(controllers.GetBImage(), nullptr);
    EXPECT_EQ(asker.SendMail(3737, 25016, 0, 0), 0);
    HMessage list(&asker, 0, 24546, 0, 0);
    list.result = 9;
    HObjectIdTable::Find(3790)->OnMail(list);
    EXPECT_EQ(list.result, 0);
  }
  ResetObjectIds();
}

// The flip, rotate and zoom commands the transmitter hands the image reach
// the engine's area as one transform each, and the image then answers the
// new values from its own record; commands that change nothing send
// nothing.
TEST_F(BCImage, TransformCommandsReachTheEngineAndTheImagesRecord) {
  HBeGeomTransPara::HZoomWheelStep up3{2, 3}, up30{2, 30};
  const auto wheel = [](HBeGeomTransPara::HZoomWheelStep& s) { return reinterpret_cast<intptr_t>(&s); };
  const struct {
    int32_t mail;
    uint16_t op;
    intptr_t data;
    intptr_t result;
    Log engine;
  } steps[] = {
      {24990, 8, 0, 1, {"SetViewTransform(0,1,0,0,0,1,0)"}},
      {24991, 7, 0, 1, {"SetViewTransform(0,1,0,0,0,1,1)"}},
      {24991, 7, 0, 1, {}},
      {24990, 6, 0, 0, {"SetViewTransform(0,1,0,0,0,0,1)"}},
      {24992, 1, 0, 270, {"SetViewTransform(0,1,0,0,3,0,1)"}},
      {24992, 0, 0, 0, {"SetViewTransform(0,1,0,0,0,0,1)"}},
      {24992, 16, 270, 0, {}},
      // Zoom steps while the zoom is off change nothing.
      {25078, 1, wheel(up3), 0, {}},
      {2248, 0, 0, 1, {"SetViewTransform(0,1.2,0,0,0,0,1)"}},
      {25078, 1, wheel(up3), 0, {"SetViewTransform(0,1.8,0,0,0,0,1)"}},
      {25078, 1, wheel(up30), 0, {"SetViewTransform(0,10,0,0,0,0,1)"}},
      // The zoom index answers; a step asked of it is whoever zooms's to
      // take, not the picture's.
      {2249, 9, 0, 19, {}},
      {2249, 76, 0, 19, {}},
      {2249, 77, 0, 0, {}},
      {2249, 78, 0, 1, {}},
      {2249, 1, 0, 0, {}},
      {2249, 2, 3, 0, {}},
      // Zoom off again: back to none, the flips kept.
      {2248, 0, 0, 0, {"SetViewTransform(0,1,0,0,0,0,1)"}},
  };
  HObject asker;
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.mail << " op " << step.op << " data " << step.data);
    HImgParaQuery command{step.op, step.mail, step.data, -5};
    asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&command));
    EXPECT_EQ(command.result, step.result);
    Log engine;
    for (const std::string& line : TakeLog())
      if (line.rfind("SetViewTransform", 0) == 0) engine.push_back(line);
    EXPECT_EQ(engine, step.engine);
  }
  // The image's record answers what the commands left.
  for (const auto& [mail, value] : {std::pair{24990, 0}, std::pair{24991, 1}, std::pair{24992, 0}, std::pair{2249, 0}}) {
    HImgParaValue query{mail, 0, -5};
    asker.SendMail(3737, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&query));
    EXPECT_EQ(query.value, value) << mail;
  }
}

// A whole transform sent to the image (a twin or the other plane following
// its picture) is shown as it comes and announced, the same one again only
// announced; a step asked of the zoom index goes out for whoever zooms, and
// the index and the rotation list the values they take.
TEST_F(BCImage, AWholeTransformIsShownAsItComesAndTheZoomIndexPassesItsSteps) {
  PublicationLog geometry{log, {2249, 2337}};
  HGeomTransValue whole;
  whole.scale = 2.2f;
  whole.values[HBeGeomTransPara::kZoomIndex] = 5;
  whole.values[HBeGeomTransPara::kFitIndex] = 5;
  whole.values[HBeGeomTransPara::kZoomActive] = 1;
  whole.values[HBeGeomTransPara::kPanX] = 30;
  whole.values[HBeGeomTransPara::kPanY] = -12;
  whole.values[HBeGeomTransPara::kRotation] = 90;
  whole.flags[0] = 1;
  HObject asker;
  auto send = [&](uint16_t op, int32_t mail, intptr_t data) {
    HImgParaQuery command{op, mail, data, -5};
    asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&command));
    return command.result;
  };
  const auto own = reinterpret_cast<intptr_t>(&image.GetGeomTrans()->GetRecord());
  const std::string announced = "publish 2337(65," + std::to_string(own) + ")";
  for (const int32_t pass : {1, 2}) {
    SCOPED_TRACE(pass);
    send(4, 2337, reinterpret_cast<intptr_t>(&whole));
    Log engine, published;
    for (const std::string& line : TakeLog()) (line.rfind("publish", 0) == 0 ? published : engine).push_back(line);
    EXPECT_EQ(engine, pass == 1 ? Log{"SetViewTransform(0,2.2,-12,30,1,1,0)"} : Log{});
    EXPECT_EQ(published, Log{announced});
  }
  EXPECT_TRUE(image.GetGeomTrans()->GetRecord() == whole);
  for (const auto& [mail, value] : {std::pair{2249, 5}, std::pair{24992, 90}, std::pair{24990, 1}}) {
    HImgParaValue query{mail, 0, -5};
    asker.SendMail(3737, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&query));
    EXPECT_EQ(query.value, value) << mail;
  }
  send(4, 2337, 0);
  EXPECT_EQ(TakeLog(), Log{}) << "no record";
  // Steps of the index: published as they came, the picture's zoom kept.
  send(2, 2249, 1);
  send(1, 2249, 0);
  EXPECT_EQ(TakeLog(), (Log{"publish 2249(2,1)", "publish 2249(1,0)"}));
  EXPECT_EQ(image.GetGeomTrans()->GetRecord().values[HBeGeomTransPara::kZoomIndex], 5);
  const struct {
    int32_t mail;
    std::vector<int32_t> values;
  } lists[] = {{2249, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
               {24992, {0, 90, 180, 270}}};
  for (const auto& l : lists) {
    HParamValueList list;
    send(82, l.mail, reinterpret_cast<intptr_t>(&list));
    ASSERT_NE(list.IntValues(), nullptr) << l.mail;
    EXPECT_EQ(*list.IntValues(), l.values) << l.mail;
  }
}

// The pointer on a zoomed picture: a pan moves the window against the hand
// in scan image units, keeping what is left of a display pixel for the next
// move and the window on the picture; a wheel turn steps the zoom table.
TEST_F(BCImage, PanAndWheelGesturesMoveOnlyAZoomedPicture) {
  const auto pack = [](int32_t dx, int32_t dy) {
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 | static_cast<uint16_t>(dx));
  };
  HBeGeomTransPara::HZoomWheelStep up2{2, 2}, up3{2, 3}, up30{2, 30}, down1{1, 1};
  const auto wheel = [](HBeGeomTransPara::HZoomWheelStep& s) { return reinterpret_cast<intptr_t>(&s); };
  // Display scale 2.5 at zoom 1.6 (index 3): four display pixels a unit. The
  // engine takes the pans down, then across.
  image.SetDisplayScale(2.5f);
  ExpectTransforms({
      // Unzoomed, gestures move nothing.
      {25078, 0, pack(10, 0), {}},
      {25078, 1, wheel(up3), {}},
      {2248, 0, 0, {"SetViewTransform(0,1.2,0,0,0,0,0)"}},
      {25078, 1, wheel(up2), {"SetViewTransform(0,1.6,0,0,0,0,0)"}},
      // 10 pixels right: -2.5 units, -2 now and -2 pixels kept ...
      {25078, 0, pack(10, 0), {"SetViewTransform(0,1.6,0,-2,0,0,0)"}},
      // ... which the next 10 make -3 units.
      {25078, 0, pack(10, 0), {"SetViewTransform(0,1.6,0,-5,0,0,0)"}},
      {25078, 0, pack(0, -8), {"SetViewTransform(0,1.6,2,-5,0,0,0)"}},
      {25078, 0, pack(0, 0), {}},
      // At zoom 1.6 the window reaches 150 units either side, 90 up or down.
      {25078, 0, pack(-3000, -3000), {"SetViewTransform(0,1.6,90,150,0,0,0)"}},
      {25078, 0, pack(-40, 0), {}},
      {25078, 0, pack(40, 0), {"SetViewTransform(0,1.6,90,140,0,0,0)"}},
      // Mirrored left to right, the same move pans the other way.
      {24990, 7, 0, {"SetViewTransform(0,1.6,90,140,0,1,0)"}},
      {25078, 0, pack(40, 0), {"SetViewTransform(0,1.6,90,150,0,1,0)"}},
      // The wheel: up 3 from index 3, down 1; at the top it stops.
      {25078, 1, wheel(up3), {"SetViewTransform(0,2.6,90,150,0,1,0)"}},
      {25078, 1, wheel(down1), {"SetViewTransform(0,2.2,90,150,0,1,0)"}},
      {25078, 1, wheel(up30), {"SetViewTransform(0,10,90,150,0,1,0)"}},
      {25078, 1, wheel(up3), {}},
  });
}

// The rotation steps a quarter turn at a time, n quarters for a step by n,
// round in either direction.
TEST_F(BCImage, TheRotationStepsByQuartersRound) {
  ExpectTransforms({
      {24992, 2, 1, {"SetViewTransform(0,1,0,0,1,0,0)"}},
      {24992, 2, 2, {"SetViewTransform(0,1,0,0,3,0,0)"}},
      {24992, 3, 3, {"SetViewTransform(0,1,0,0,0,0,0)"}},
      {24992, 3, 1, {"SetViewTransform(0,1,0,0,3,0,0)"}},
      {24992, 0, 0, {"SetViewTransform(0,1,0,0,0,0,0)"}},
      {24992, 1, 0, {"SetViewTransform(0,1,0,0,3,0,0)"}},
      {24992, 2, 6, {"SetViewTransform(0,1,0,0,1,0,0)"}},
  });
}

// The horizontal shift moves the picture across the screen whatever the
// zoom: the engine's window moves against it, in the scan image's axes, so
// a mirrored or turned picture takes the window the other way; it answers
// the shift it holds and adds it to a zoomed picture's pan.
TEST_F(BCImage, TheShiftMovesThePictureAcrossTheScreenAsItIsShown) {
  HBeGeomTransPara::HZoomWheelStep up2{2, 2};
  image.SetDisplayScale(2.5f);
  ExpectTransforms({
      {B_IMAGE_SHIFT_MAIL, 4, 10, {"SetViewTransform(0,1,0,-4,0,0,0)"}},
      {B_IMAGE_SHIFT_MAIL, 4, 10, {}},
      {B_IMAGE_SHIFT_MAIL, 4, -21, {"SetViewTransform(0,1,0,8,0,0,0)"}},
      {B_IMAGE_SHIFT_MAIL, 1, 50, {}},
      {24990, 4, 1, {"SetViewTransform(0,1,0,-8,0,1,0)"}},
      {24990, 4, 0, {"SetViewTransform(0,1,0,8,0,0,0)"}},
      {24992, 4, 180, {"SetViewTransform(0,1,0,-8,2,0,0)"}},
      {24992, 4, 90, {"SetViewTransform(0,1,-8,0,1,0,0)"}},
      {24992, 4, 0, {"SetViewTransform(0,1,0,8,0,0,0)"}},
      // Zoomed (1.2, then 1.6: four pixels a unit), the shift adds to the pan.
      {2248, 0, 0, {"SetViewTransform(0,1.2,0,7,0,0,0)"}},
      {25078, 1, reinterpret_cast<intptr_t>(&up2), {"SetViewTransform(0,1.6,0,5,0,0,0)"}},
      {25078, 0, 40, {"SetViewTransform(0,1.6,0,-5,0,0,0)"}},
      {B_IMAGE_SHIFT_MAIL, 4, 0, {"SetViewTransform(0,1.6,0,-10,0,0,0)"}},
  });
  HObject asker;
  HImgParaQuery shift{9, B_IMAGE_SHIFT_MAIL, 0, -5};
  asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&shift));
  EXPECT_EQ(shift.result, 0);
}

}  // namespace

namespace {

// A B image whose steer value makes its geometry parameter report a new
// transform, as a back-end parameter does while a batch is applied.
class ReportingImage : public HBCImg {
 public:
  ReportingImage() : HBCImg(nullptr, 3737) {}
  void ApplyParaValue(const HImgParaValue& value) override {
    HBCImg::ApplyParaValue(value);
    if (value.paraId != 1940) return;
    geometry.flags[0] = 1;
    geometry.values[0] = 12;
    geometry.values[5] = 3;
    HImgParaValue reported{2337, 0, reinterpret_cast<intptr_t>(&geometry)};
    SetDispParaValue(&reported);
  }
  HGeomTransValue geometry;
};

using BCImageGeometry = ImageFixture;

TEST_F(BCImageGeometry, ATransformReportedInABatchIsPublishedAfterTheBatchSave2250) {
  ReportingImage image;
  image.Unfreeze();
  PublicationLog publications(log, {1940, 1892, 2250, 2261, 2262, 2263, 2337});
  TakeLog();
  std::vector<HImgParaValue> values = {{1940, 0, 4}, {1892, 0, 60}};
  HImgParaValue batch{HImgIds::kBatch, 0, reinterpret_cast<intptr_t>(&values)};
  image.SetParaValue(&batch);
  const std::string geometry = std::to_string(reinterpret_cast<intptr_t>(&image.geometry));
  // (The B steer's code has no angle without probe data: nothing for the
  // engine.)
  EXPECT_EQ(TakeLog(), (Log{"publish 2250(65,12)", "publish 1940(65,4)", "publish 1892(65,60)",
                            "publish 2261(65,1)", "publish 2262(65,0)", "publish 2263(65,3)",
                            "publish 2337(65," + geometry + ")"}));
  // Outside a batch the parts go out at once, the whole transform last.
  HImgParaValue single{1940, 0, 5};
  image.SetParaValue(&single);
  EXPECT_EQ(TakeLog(), (Log{"publish 2261(65,1)", "publish 2262(65,0)", "publish 2263(65,3)",
                            "publish 2250(65,12)", "publish 2337(65," + geometry + ")", "publish 1940(65,5)"}));
}

}  // namespace

namespace {

using SyncSlave = ImageFixture;

TEST_F(SyncSlave, ShowsNoColourAndLeavesColourQueriesUnanswered) {
  HBCSyncSlaverImg slave(nullptr, HBCSyncSlaverImg::kObjectId);
  HImgParaValue mode{2011, 0, 2};
  slave.SetParaValue(&mode);
  EXPECT_EQ(slave.ColourMode(), 0);
  EXPECT_EQ(TakeChanges(), (std::vector<std::string>{"3817:2451(0,0)"}));
  HImgParaQuery query{9, 2455, 0, -5};
  slave.QueryPara(&query);
  EXPECT_EQ(query.result, -5);
}

}  // namespace

namespace {

using ZoomNavigation = ImageFixture;

TEST_F(ZoomNavigation, TakesItsPlaceAndScaleFromTheLayoutAndDrawsNothingWithoutOne) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  struct Case {
    int32_t singleWidth;
    float scale;
  };
  for (const Case c : {Case{800, 0.25f}, Case{0, 0.0f}}) {
    layout.SetValue("SingleBWinWidth", c.singleWidth);
    layout.SetValue("Kavrin_ZOOM_NAVI_IMG_WIDTH", 200);
    layout.SetValue("Kavrin_ZOOM_NAVI_IMG_X", 10);
    HBCZoomNaviImg navi(nullptr, HBCZoomNaviImg::kObjectId);
    EXPECT_FLOAT_EQ(navi.GetDisplayScale(), c.scale) << c.singleWidth;
    EXPECT_EQ(navi.GetRectX(), 10);
    EXPECT_EQ(navi.GetRectWidth(), 200);
    EXPECT_EQ(navi.GetLinkId(), HBCImg::kLinkId);
  }
  layout.Clear();
}

TEST_F(ZoomNavigation, ReportsItsActiveFlagAndChangesTheLinkItFollows) {
  HBCZoomNaviImg navi(nullptr, HBCZoomNaviImg::kObjectId);
  TakeChanges();
  HObject user;
  user.SendMail(HBCZoomNaviImg::kObjectId, 25083, 0, 1);
  EXPECT_TRUE(navi.IsActive());
  EXPECT_EQ(TakeChanges(), (std::vector<std::string>{"3743:2327(0,1)"}));
  navi.StopFollowing();
  navi.FollowTransmitter(3795);
  EXPECT_EQ(navi.GetLinkId(), 3795);
}

// The gray bar is drawn in the colours the engine shows this image's gray
// levels in, read afresh on every question.
TEST_F(BCImage, AnswersTheGrayMapWithTheEnginePaletteOfItsArea) {
  HBeImgRecord* area = HBeImgParam::GetInstance()->GetRecord(image.GetImgIndex());
  ASSERT_NE(area, nullptr);
  const std::array<uint32_t, 256> before = area->grayPalette;
  HObject asker;
  for (uint32_t tint : {0x010000u, 0x000101u}) {
    for (uint32_t i = 0; i < 256; ++i) area->grayPalette[i] = i * tint;
    const auto* answer = reinterpret_cast<const uint32_t*>(asker.SendMail(3737, 24988, 0, 0));
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(std::equal(area->grayPalette.begin(), area->grayPalette.end(), answer)) << std::hex << tint;
  }
  area->grayPalette = before;
}

// A picture taken off the screen, and a twin window taken away, leave no
// pixel of what they showed, wherever on the screen that was; the rest of
// the screen stays as it is.
TEST_F(BCImage, APictureOffTheScreenAndARemovedTwinLeaveNothingBehind) {
  constexpr int32_t kWidth = 1368, kHeight = 768;
  constexpr uint32_t kShown = 0x00C0C0C0;
  HBeImgRecord* area = HBeImgParam::GetInstance()->GetRecord(image.GetImgIndex());
  ASSERT_NE(area, nullptr);
  const HViewRect picture{160, 60, 480, 540}, twin{480, 60, 800, 540};
  const HViewRect before = area->imageRect;
  area->imageRect = picture;
  std::vector<uint32_t> screen;
  HImgDisplayRenderer* renderer = HImgDisplayRenderer::GetInstance();
  const auto expectCleared = [&](const HViewRect& gone, const char* what) {
    SCOPED_TRACE(what);
    int64_t left = 0, lost = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool inside = x >= gone.left && x < gone.right && y >= gone.top && y < gone.bottom;
        const uint32_t v = screen[size_t(y) * kWidth + size_t(x)];
        if (inside && v != 0) ++left;
        if (!inside && v != kShown) ++lost;
      }
    EXPECT_EQ(left, 0) << "pixels of the picture stay";
    EXPECT_EQ(lost, 0) << "pixels beside it went";
  };
  screen.assign(size_t(kWidth) * kHeight, kShown);
  renderer->SetTarget(screen.data(), kWidth, kHeight);
  image.SetOffScreen(true);
  expectCleared(picture, "off the screen");
  image.SetOffScreen(false);
  image.SetTwinWindow(480, 60, 320, 480);
  screen.assign(size_t(kWidth) * kHeight, kShown);
  image.SetTwinWindow(0, 0, 0, 0);
  expectCleared(twin, "twin taken away");
  renderer->SetTarget(nullptr, 0, 0);
  area->imageRect = before;
}


// A reset takes each colour kind's base line and inversion from the image
// preset: velocity's and tissue velocity's base lines part the span where
// the preset puts them (kept to 0..16), and the picture is shown through
// the velocity one; without the preset's word a kind's base line is the
// middle and its map upright again.
TEST_F(BCImage, AResetTakesEachColourKindsBaseLineAndInversionFromThePreset) {
  SelectionPresets presets;
  HObject asker;
  const auto baseLine = [&](int32_t mail) {
    HImgParaQuery query{ParaOp::kQuery, mail, 0, -5};
    asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&query));
    return query.result;
  };
  const auto inverted = [&](int32_t mail) { return asker.SendMail(3737, mail, ParaOp::kQuery, 0); };
  const auto shownBaseLine = [&] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(image.GetImgIndex())->colourBaseLine;
  };
  struct Case {
    const char* name;
    std::map<std::pair<int32_t, int32_t>, intptr_t> preset;
    intptr_t velocity, tissue, velocityInverted, powerInverted;
  };
  const Case cases[] = {
      {"the preset's", {{{24996, 0}, 12}, {{25134, 0}, 20}, {{24995, 0}, 1}, {{24997, 1}, 1}}, 12, 16, 1, 1},
      {"below the range", {{{24996, 0}, -3}}, 0, 8, 0, 0},
      {"none named", {}, 8, 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presets.values = c.preset;
    image.ResetImage();
    EXPECT_EQ(baseLine(24996), c.velocity);
    EXPECT_EQ(baseLine(25134), c.tissue);
    EXPECT_EQ(inverted(24995), c.velocityInverted);
    EXPECT_EQ(inverted(24997), c.powerInverted);
    EXPECT_EQ(inverted(25135), 0);
    Send({{2011, 0, 1}});
    EXPECT_EQ(shownBaseLine(), c.velocity) << "the picture's";
    Send({{2011, 0, 0}});
  }
}

// A new probe or exam shows the picture unzoomed, turned and flipped as the
// image preset says for B (upright and unflipped where it says nothing or
// names a flip other than 1): the engine takes it at once, the image keeps
// it for its keys and marks, and nothing is announced.
TEST_F(BCImage, AResetTurnsAndFlipsThePictureAsThePresetSays) {
  SelectionPresets presets;
  HObject asker;
  const auto value = [&](int32_t mail) {
    HImgParaQuery query{ParaOp::kQuery, mail, 0, -5};
    asker.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&query));
    return query.result;
  };
  struct Case {
    const char* name;
    std::map<std::pair<int32_t, int32_t>, intptr_t> preset;
    const char* engine;
    intptr_t flipH, flipV, rotation;
  };
  const Case cases[] = {
      {"mirrored and turned", {{{24990, 0}, 1}, {{24991, 0}, 1}, {{24992, 0}, 270}}, "SetViewTransform(0,1,0,0,3,1,1)",
       1, 1, 270},
      {"left to right only", {{{24990, 0}, 1}, {{24991, 0}, 0}}, "SetViewTransform(0,1,0,0,0,1,0)", 1, 0, 0},
      {"a flip other than 1, another kind's", {{{24990, 0}, 2}, {{24991, 1}, 1}}, "SetViewTransform(0,1,0,0,0,0,0)", 0,
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zoomed and turned by hand first: the reset takes all of it back.
    ExpectTransforms({{2248, 0, 0, {"SetViewTransform(0,1.2,0,0,0,0,0)"}},
                      {24992, 0, 0, {"SetViewTransform(0,1.2,0,0,1,0,0)"}}});
    presets.values = c.preset;
    TakeLog();
    image.ResetImage();
    Log engine, announced;
    for (const std::string& line : TakeLog()) {
      if (line.rfind("SetViewTransform", 0) == 0) engine.push_back(line);
      if (line.find("2337") != std::string::npos || line.find("2261") != std::string::npos) announced.push_back(line);
    }
    EXPECT_EQ(engine, Log{c.engine});
    EXPECT_EQ(announced, Log{}) << "a reset announces nothing";
    EXPECT_EQ(value(24990), c.flipH);
    EXPECT_EQ(value(24991), c.flipV);
    EXPECT_EQ(value(24992), c.rotation);
    EXPECT_EQ(value(2249), 0) << "unzoomed";
    EXPECT_EQ(image.GetDispParaRec().transformFlags[0], c.flipH) << "the image keeps it";
    // Reset to upright for the next case.
    presets.values.clear();
    image.ResetImage();
    TakeLog();
  }
}

}  // namespace

// The colour bar's ends: 4 kHz at 2 MHz span 154 cm/s; the base line splits
// it, a power map shows half of it from 0, a symmetric map half either side.
TEST(ColourVelocityRange, SpanFollowsPulseRateFrequencyBaseLineAndMapStyle) {
  struct Row {
    float prf, freq;
    int32_t divisor, baseline, style;
    float minimum, maximum, span;
  };
  const Row rows[] = {
      {4000, 2e6f, 1, 8, 0, -77, 77, 154},   {4000, 2e6f, 1, 8, 2, 0, 77, 77},    {4000, 2e6f, 1, 8, 6, 0, 77, 77},
      {4000, 2e6f, 1, 4, 3, -77, 77, 154},   {4000, 2e6f, 1, 4, 0, -38.5, 115.5, 154},
      {4000, 2e6f, 2, 8, 0, -38.5, 38.5, 77}, {4000, 2e6f, 1, 16, 0, -154, 0, 154},
      // No pulse rate, frequency or divisor: no range.
      {0, 2e6f, 1, 8, 0, 0, 0, 0},            {4000, 0, 1, 8, 0, 0, 0, 0},         {4000, 2e6f, 0, 8, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("prf " + std::to_string(r.prf) + " freq " + std::to_string(r.freq) + " divisor " +
                 std::to_string(r.divisor) + " base " + std::to_string(r.baseline) + " style " + std::to_string(r.style));
    const HColourVelocityRange range =
        ComputeColourVelocityRange(r.prf, r.freq, r.divisor, r.baseline, kColourBaseLineLevels, 0, r.style);
    EXPECT_NEAR(range.minimum, r.minimum, 0.01);
    EXPECT_NEAR(range.maximum, r.maximum, 0.01);
    EXPECT_NEAR(range.span, r.span, 0.01);
  }
}
