// The render display's panel: an assembly holds one component a slot,
// assembles what it adopts and removes in slot order, telling of each by
// the component's mails; the render panel's assemblier fills it with the
// key pad and the view finding; the key pad's soft keys and zoom key take
// the knob, whose turns rotate or zoom the volume.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "support/FakeRenderQuery.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCaptureBox.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeInchingVoi.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderKeyPad.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderLayouts.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeViewFinds.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

using Assembly = HVolumeRenderAssembly::HAssembly;
using std::to_string;

std::vector<std::string> g_panelLog;

// A component that tells what is done with it.
struct PanelComponent : HObject, IAssemblableComponent {
  PanelComponent(HObject* parent, const char* name, int32_t added, int32_t removed)
      : HObject(parent, HObject::AutoId{}), name(name), added(added), removed(removed) {}
  ~PanelComponent() override { g_panelLog.push_back(name + std::string(" deleted")); }
  void Assemble() override { g_panelLog.push_back(name + std::string(" assembled")), assembled = true; }
  void Disassemble() override { g_panelLog.push_back(name + std::string(" disassembled")), assembled = false; }
  bool IsAssembled() const override { return assembled; }
  int32_t GetAssembledMail() const override { return added; }
  int32_t GetDisassembledMail() const override { return removed; }
  std::string name;
  int32_t added, removed;
  bool assembled = false;
};

// Hears what an assembly and an assemblier publish.
struct PanelListener : HObject {
  PanelListener() : HObject(nullptr, HObject::AutoId{}) {
    for (int32_t mail : {2159, 2160, 2180, 2158, ComponentAssemblyMail::kAssembled, ComponentAssemblyMail::kAssemblyGone})
      SubscribeMail(mail, ANY_SENDER);
  }
  void OnMail(HMessage& r) override { g_panelLog.push_back("mail " + to_string(r.mailId) + " slot " + to_string(r.param)); }
};

struct RenderPanel : ::testing::Test {
  RenderPanel() { g_panelLog.clear(); }
  PanelListener listener;
};

TEST_F(RenderPanel, AnAssemblyHoldsOneComponentASlotAndRemovesThemInSlotOrder) {
  auto* assembly = new Assembly(nullptr, VolumeRenderPanel::kAssemblyId, VolumeRenderPanel::kAssemblierId);
  EXPECT_FALSE(assembly->Add(VolumeRenderPanel::KeyPadSlot, nullptr));
  auto* pad = new PanelComponent(assembly, "pad", -1, -1);
  auto* find = new PanelComponent(assembly, "find", 2159, 2160);
  ASSERT_TRUE(assembly->Add(VolumeRenderPanel::KeyPadSlot, pad));
  ASSERT_TRUE(assembly->Add(VolumeRenderPanel::ViewFindSlot, find));
  PanelComponent stray(nullptr, "stray", 2180, 2158);
  EXPECT_FALSE(assembly->Add(VolumeRenderPanel::KeyPadSlot, &stray)) << "a taken slot adopted another";
  EXPECT_FALSE(stray.IsAssembled());
  EXPECT_EQ(assembly->Component(VolumeRenderPanel::KeyPadSlot), pad);
  EXPECT_EQ(g_panelLog, (std::vector<std::string>{"pad assembled", "find assembled", "mail 2159 slot 0"}))
      << "the pad's -1 is no mail";
  g_panelLog.clear();
  delete assembly;
  EXPECT_EQ(g_panelLog, (std::vector<std::string>{"find disassembled", "mail 2160 slot 0", "find deleted",
                                             "pad disassembled", "pad deleted", "mail 2408 slot 0"}));
  g_panelLog.clear();
}

TEST_F(RenderPanel, TheAssemblierFillsTheRenderPanelOnlyWhenItIsThere) {
  {
    // No assemblier: nothing is asked, the assembly is marked all the same.
    Assembly assembly(nullptr, VolumeRenderPanel::kAssemblyId, VolumeRenderPanel::kAssemblierId);
    assembly.RequestAssembly();
    EXPECT_TRUE(assembly.IsAssembled());
    EXPECT_EQ(assembly.Count(), 0U);
  }
  g_panelLog.clear();
  HVolumeRenderPanelAssemblier::Install();
  std::unique_ptr<HObject> assemblier(MakeAssemblier(VolumeRenderPanel::kAssemblierId, nullptr));
  ASSERT_NE(dynamic_cast<HVolumeRenderPanelAssemblier*>(assemblier.get()), nullptr);
  auto assembly = std::make_unique<Assembly>(nullptr, VolumeRenderPanel::kAssemblyId, VolumeRenderPanel::kAssemblierId);
  assembly->RequestAssembly();
  auto* pad = dynamic_cast<HVolumeRenderKeyPad*>(assembly->Component(VolumeRenderPanel::KeyPadSlot));
  ASSERT_NE(pad, nullptr);
  EXPECT_TRUE(pad->IsAssembled());
  EXPECT_EQ(FindObjectById(HVolumeRenderSoftKeyRotation::kObjectId), pad->Rotation());
  EXPECT_EQ(FindObjectById(HVolumeRenderZoomByMultiEncoder::kObjectId), pad->Zoom());
  EXPECT_EQ(FindObjectById(HSingle3DVoiViewFind::kObjectId), pad->InchingFinder());
  EXPECT_NE(dynamic_cast<HVolumeRenderViewFind*>(assembly->Component(VolumeRenderPanel::ViewFindSlot)), nullptr);
  EXPECT_EQ(g_panelLog, (std::vector<std::string>{"mail 2159 slot 0", "mail 2241 slot 0"}));
  // Twice apart is apart.
  pad->Disassemble();
  pad->Disassemble();
  EXPECT_FALSE(pad->IsAssembled());
  EXPECT_EQ(FindObjectById(HSingle3DVoiViewFind::kObjectId), nullptr);
  assembly.reset();
  EXPECT_EQ(FindObjectById(HVolumeRenderKeyPad::kObjectId), nullptr);
  SetAssemblierMaker(VolumeRenderPanel::kAssemblierId, nullptr);
  g_panelLog.clear();
}

// The preview's and the ROI reset's panels hold the box's view find, made
// by their assembliers over the preview's box: while the panel lasts it
// holds the trackball; it goes with the panel, and without an assemblier
// nothing holds the box.
template <class Assembly>
void ExpectTheBoxsFindWhileThePanelLasts(int32_t assemblierId, int32_t assemblyId, const char* assemblier) {
  SCOPED_TRACE(assemblier);
  g_panelLog.clear();
  typename Assembly::HPanel panel;
  panel.Open(assemblierId, assemblyId);
  ASSERT_NE(panel.Assembly(), nullptr);
  auto* find = dynamic_cast<HVolumeScanViewFind*>(FindObjectById(HVolumeScanViewFind::kObjectId));
  ASSERT_NE(find, nullptr) << "no view find on the box";
  EXPECT_EQ(panel.Assembly()->Component(Assembly::Slot::ViewFindSlot), find);
  EXPECT_EQ(find->GetParent(), panel.Assembly());
  EXPECT_TRUE(find->IsAssembled());
  EXPECT_TRUE(find->IsActive()) << "the box's finding did not take the trackball";
  EXPECT_STREQ(FindObjectById(assemblierId)->GetClassName(), assemblier);
  EXPECT_EQ(g_panelLog, (std::vector<std::string>{"mail 2180 slot 0", "mail 2241 slot 0"}));
  g_panelLog.clear();
  panel.Close();
  EXPECT_EQ(FindObjectById(HVolumeScanViewFind::kObjectId), nullptr);
  EXPECT_EQ(FindObjectById(HVolumeScanViewFind::kFindingId), nullptr);
  EXPECT_EQ(FindObjectById(assemblierId), nullptr);
  EXPECT_EQ(g_panelLog, (std::vector<std::string>{"mail 2158 slot 0", "mail 2408 slot 0"}));
  SetAssemblierMaker(assemblierId, nullptr);
  panel.Open(assemblierId, assemblyId);
  EXPECT_EQ(panel.Assembly()->Count(), 0U);
  EXPECT_EQ(FindObjectById(HVolumeScanViewFind::kObjectId), nullptr);
  g_panelLog.clear();
}

TEST_F(RenderPanel, TheBoxsPanelsHoldItsViewFindWhileTheyLast) {
  FakeClock clock;
  {
    HRoiAdjuster adjuster{nullptr};
    HVolumePreviewPanelAssemblier::Install(adjuster, clock);
    HVolumeResetRoiPanelAssemblier::Install(adjuster, clock);
    ExpectTheBoxsFindWhileThePanelLasts<HVolumePreviewAssembly>(3524, 3521, "HVolumePreviewPanelAssemblier");
    ExpectTheBoxsFindWhileThePanelLasts<HVolumeResetRoiAssembly>(3546, 3547, "HVolumeResetRoiPanelAssemblier");
  }
  // The program deletes the preview, and its box, before the modes: a panel
  // still open then lets the find go without touching the box.
  auto* adjuster = new HRoiAdjuster(nullptr);
  HVolumePreviewPanelAssemblier::Install(*adjuster, clock);
  HVolumePreviewAssembly::HPanel panel;
  panel.Open(VolumePreviewPanel::kAssemblierId, VolumePreviewPanel::kAssemblyId);
  ASSERT_NE(FindObjectById(HVolumeScanViewFind::kObjectId), nullptr);
  delete adjuster;
  panel.Close();
  EXPECT_EQ(FindObjectById(HVolumeScanViewFind::kObjectId), nullptr);
  SetAssemblierMaker(VolumePreviewPanel::kAssemblierId, nullptr);
  g_panelLog.clear();
}

// The render image's zoom and the VOI adjustment, the rotation object, and
// the UI centre's item flags, as the key pad reaches them.
struct PanelPeers {
  struct Transmitter : HObject {
    using HObject::HObject;
    int32_t zoom = 100, adjusting = 0, cutsMayGo = 0, select = 0, captureMode = 0, clears = 0;
    std::vector<std::string> got, resets;
    void OnMail(HMessage& r) override {
      if (r.mailId == VolumeControls::kZoom.paraMail) {
        if ((r.param & 0xFF) == VolumeParaOp::kSet) zoom = static_cast<int32_t>(r.data), PublishMail(2195, 0, zoom);
        if ((r.param & 0xFF) == VolumeParaOp::kStepUpBy) got.push_back("zoom up " + to_string(r.data));
        r.result = zoom;
      }
      if (r.mailId == VolumeRenderMail::kAdjustingVoiMail) r.result = adjusting;
      if (r.mailId == VolumeCutMail::kConfirmClear) r.result = cutsMayGo;
      if (r.mailId == VolumeRenderMail::kCaptureModeMail) r.result = captureMode;
      if (r.mailId == VolumeCutMail::kClearAll) ++clears;
      if (r.mailId == VolumeRenderMail::kCoordinateReset || r.mailId == VolumeRenderMail::kRestoreScene)
        resets.push_back(to_string(r.mailId) + "/" + to_string(r.param) + "/" + to_string(r.data));
      if (r.mailId == VolumeRenderMail::kRenderSelectMail) {
        if ((r.param & 0xFF) == VolumeParaOp::kSet)
          select = static_cast<int32_t>(r.data), PublishMail(VolumeRenderMail::kRenderSelectChanged, 0, select);
        r.result = select;
      }
    }
  } transmitter{nullptr, VolumeRenderMail::kRenderTransmitterId};
  struct Rotation : HObject {
    using HObject::HObject;
    std::vector<std::string> got;
    void OnMail(HMessage& r) override {
      got.push_back(to_string(r.mailId) + "/" + to_string(r.param) + "/" + to_string(r.data));
      r.result = 7;
    }
  } rotation{nullptr, VolumeRenderMail::kRotationOnRenderId};
  struct UiCentre : HObject {
    using HObject::HObject;
    std::vector<int32_t> flags;
    void OnMail(HMessage& r) override {
      if (r.mailId == UI_MAIL_SET_OFF && *reinterpret_cast<const int32_t*>(r.data) == 53276) flags.push_back(r.param);
    }
  } ui{nullptr, UI_CENTER_ID};
  HMultiEncResManager knob{nullptr, KNOB_MANAGER_ID};
  HObject panel{nullptr, HObject::AutoId{}};
  void Turn(int32_t steps) { panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, steps > 0 ? 2 : 3, std::abs(steps)); }
};

TEST_F(RenderPanel, TheZoomKeyTogglesTheZoomAndTakesTheKnobToStepIt) {
  PanelPeers peers;
  HVolumeRenderKeyPad pad(nullptr);
  pad.Assemble();
  HVolumeRenderZoomByMultiEncoder& zoom = *pad.Zoom();
  EXPECT_EQ(peers.ui.flags, std::vector<int32_t>{257}) << "at 100 the zoom item is flagged";
  auto key = [&] { peers.panel.SendMail(zoom.kObjectId, zoom.kZoomKeyMail, 0, 0); };
  key();
  EXPECT_EQ(peers.transmitter.zoom, 120);
  EXPECT_TRUE(zoom.HoldsKnob());
  peers.Turn(2);
  EXPECT_EQ(peers.transmitter.got, std::vector<std::string>{"zoom up 2"});
  key();
  EXPECT_EQ(peers.transmitter.zoom, 100);
  EXPECT_FALSE(zoom.HoldsKnob());
  // Another user takes the knob at 150: the key only takes it back.
  peers.panel.SendMail(peers.transmitter.GetObjectId(), VolumeControls::kZoom.paraMail, VolumeParaOp::kSet, 150);
  HMultiEncoderResApplicant other(&peers.panel);
  other.Apply(0, 2, nullptr, nullptr);
  ASSERT_FALSE(zoom.HoldsKnob());
  key();
  EXPECT_EQ(peers.transmitter.zoom, 150) << "the key changed a zoom it did not hold the knob for";
  EXPECT_TRUE(zoom.HoldsKnob());
  EXPECT_EQ(peers.ui.flags, (std::vector<int32_t>{257, 1, 257, 1})) << "each zoom change re-evaluates the item";
}

TEST_F(RenderPanel, ARotationSoftKeyTakesTheKnobForItsAxis) {
  PanelPeers peers;
  HVolumeRenderKeyPad pad(nullptr);
  pad.Assemble();
  HVolumeRenderSoftKeyRotation& rotation = *pad.Rotation();
  // Before any key the knob is not the rotation's: a turn reaches it only
  // when it is handed one, as mail 0.
  HMessage early{};
  early.mailId = INPUT_MAIL_KNOB_STEP, early.param = 2, early.data = 1;
  rotation.OnBroadcast(early);
  EXPECT_EQ(peers.rotation.got, std::vector<std::string>{"0/2/1"});
  EXPECT_EQ(peers.panel.SendMail(rotation.kObjectId, VolumeRenderMail::kRotateYMail, 0, 0), 7) << "the reply";
  // Each turn is one change batch of the imaging system.
  static int batches;
  batches = 0;
  SetChangeBatchSteps([] { ++batches; }, [] {});
  peers.Turn(-3);
  SetChangeBatchSteps(nullptr, nullptr);
  EXPECT_EQ(batches, 1) << "the turn was not one batch";
  peers.panel.SendMail(rotation.kObjectId, VolumeRenderMail::kRotateZMail, 1, 0);
  peers.Turn(1);
  EXPECT_EQ(peers.rotation.got, (std::vector<std::string>{"0/2/1", "24896/0/0", "24896/3/3", "24897/1/0", "24897/2/1"}));
  // The zoom key takes the knob away; its turns zoom, not rotate.
  peers.panel.SendMail(HVolumeRenderZoomByMultiEncoder::kObjectId, HVolumeRenderZoomByMultiEncoder::kZoomKeyMail, 0, 0);
  peers.Turn(1);
  EXPECT_EQ(peers.rotation.got.size(), 5U);
  EXPECT_EQ(peers.transmitter.got, std::vector<std::string>{"zoom up 1"});
}

TEST_F(RenderPanel, TheViewFindingSwitchesTheInchingWithTheVoiAdjustment) {
  PanelPeers peers;
  HVolumeRenderKeyPad pad(nullptr);
  pad.Assemble();
  HVolumeRenderViewFind find(nullptr);
  peers.transmitter.adjusting = 1;
  find.Assemble();
  EXPECT_TRUE(pad.InchingFinder()->IsEnabled()) << "adjusting at assembly";
  peers.transmitter.adjusting = 0;
  peers.transmitter.PublishMail(VolumeRenderMail::kAdjustingVoiChanged, 0, 0);
  EXPECT_FALSE(pad.InchingFinder()->IsEnabled());
  peers.transmitter.adjusting = 1;
  peers.transmitter.PublishMail(VolumeRenderMail::kAdjustingVoiChanged, 0, 1);
  EXPECT_TRUE(pad.InchingFinder()->IsEnabled());
  EXPECT_EQ(peers.transmitter.clears, 1) << "the VOI's adjustment kept the cuts";
  peers.transmitter.clears = 0;
  // Those who clear the cuts ask the view find, which answers as the
  // rendered image does.
  for (int32_t answer : {0, 1}) {
    peers.transmitter.cutsMayGo = answer;
    EXPECT_EQ(peers.panel.SendMail(VolumeCutMail::kViewFindingId, VolumeCutMail::kConfirmClear, 0, 0), answer);
  }
  // The areas ask which view is active and select the one touched: a
  // section is remembered, and the 3D view once it has been selected.
  const auto active = [&] { return peers.panel.SendMail(VolumeCutMail::kViewFindingId, 24839, 0, 0); };
  const auto touch = [&](int32_t area) { peers.panel.SendMail(VolumeCutMail::kViewFindingId, 24864, 0, area); };
  EXPECT_EQ(active(), 0);
  for (int32_t area : {2, 0, 3, 3}) {
    touch(area);
    EXPECT_EQ(peers.transmitter.select, area);
    EXPECT_EQ(active(), area);
  }
  EXPECT_EQ(find.LastSection(), 2);
  // The auto rotation's switch, on, selects the 3D view again; off leaves
  // the selection.
  ASSERT_NE(find.AutoRotationSwitch(), nullptr);
  peers.panel.SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, VolumeParaOp::kSet, 1);
  EXPECT_TRUE(find.AutoRotationSwitch()->Value());
  EXPECT_EQ(peers.transmitter.select, 0) << "the auto rotation left a section selected";
  touch(1);
  peers.panel.SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, VolumeParaOp::kSet, 0);
  EXPECT_EQ(peers.transmitter.select, 1);
  {
    // Back to live a 4D volume's cuts go, the cut switch with them; the
    // auto rotation ends whatever was captured; a freeze changes nothing.
    struct CutSwitch : HObject {
      using HObject::HObject;
      std::vector<intptr_t> set;
      void OnMail(HMessage& r) override {
        if (r.mailId == HVolumeCutToolkit::kSwitchMail && (r.param & 0xFF) == VolumeParaOp::kSet) set.push_back(r.data);
      }
    } cutSwitch{nullptr, HVolumeCutToolkit::kSwitchId};
    HObject context{nullptr, DISP_MODE_CONTEXT_ID};
    struct Step {
      int32_t captureMode;
      intptr_t frozen;
      int32_t clears;
      std::vector<intptr_t> switchSets;
      bool rotating;
    } steps[] = {{1, 1, 0, {}, true}, {1, 0, 1, {0}, false}, {0, 0, 1, {0}, false}, {2, 0, 1, {0}, false}};
    for (const Step& st : steps) {
      peers.panel.SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, VolumeParaOp::kSet, 1);
      peers.transmitter.captureMode = st.captureMode;
      context.PublishMail(FREEZE_MAIL_ANNOUNCE, 0, st.frozen);
      EXPECT_EQ(peers.transmitter.clears, st.clears) << "capture " << st.captureMode << ", frozen " << st.frozen;
      EXPECT_EQ(cutSwitch.set, st.switchSets) << "capture " << st.captureMode << ", frozen " << st.frozen;
      EXPECT_EQ(find.AutoRotationSwitch()->Value(), st.rotating) << "capture " << st.captureMode;
    }
  }
  // "Reset": while the VOI is adjusted the scene is fitted again, else the
  // look of the start comes back; the sections go back through the middle.
  for (int32_t adjusting : {1, 0}) {
    peers.transmitter.adjusting = adjusting;
    peers.transmitter.resets.clear();
    peers.panel.SendMail(VolumeCutMail::kViewFindingId, VolumeRenderMail::kResetView, 0, 0);
    const std::vector<std::string> fitted{"24844/0/-1", "24844/256/-1", "24844/512/1"}, restored{"24869/0/0", "24844/512/1"};
    EXPECT_EQ(peers.transmitter.resets, adjusting ? fitted : restored) << "adjusting " << adjusting;
  }
  find.Disassemble();
  EXPECT_FALSE(pad.InchingFinder()->IsEnabled()) << "the panel's end left the inching on";
  EXPECT_EQ(FindObjectById(AutoRotationMail::kSwitchId), nullptr) << "the switch outlived the panel";
}

// The render screen as the view finds see it: the shown views, the
// selection, the VOI's adjustment, the function; and what they are sent.
struct FindPeers {
  struct Transmitter : HObject {
    using HObject::HObject;
    FakeRenderQuery query;
    int32_t adjusting = 0;
    std::vector<std::string> geometry;
    void OnMail(HMessage& r) override {
      const uint8_t op = r.param & 0xFF;
      switch (r.mailId) {
        case IMG_MAIL_QUERY_PROXY: r.result = reinterpret_cast<intptr_t>(&query); return;
        case VolumeRenderMail::kAdjustingVoiMail:
          if (op == VolumeParaOp::kSet) adjusting = static_cast<int32_t>(r.data);
          r.result = adjusting;
          return;
        case VolumeRenderMail::kRenderSelectMail:
          if (op == VolumeParaOp::kSet) query.select = static_cast<int32_t>(r.data), Select(query.select);
          r.result = query.select;
          return;
        case VolumeGeometryMail::kRotate: {
          const auto* t = reinterpret_cast<const float*>(r.data);
          std::ostringstream out;
          out << r.mailId << "/" << (r.param >> 8) << "/" << t[0] << "," << t[1] << "," << t[2] << " from "
              << (r.sender ? r.sender->GetObjectId() : 0);
          geometry.push_back(out.str());
          return;
        }
        case VolumeGeometryMail::kDrag:
        case VolumeGeometryMail::kSize:
        case VolumeGeometryMail::kCurve:
        case VolumeFindMail::kMovePlane: {
          const auto* d = reinterpret_cast<const int32_t*>(r.data);
          geometry.push_back(to_string(r.mailId) + "/" + to_string(r.param >> 8) + "/" + to_string(d[0]) + "," +
                             to_string(d[1]) + "," + to_string(d[2]));
          return;
        }
        default: return;
      }
    }
    void Select(int32_t view) { PublishMail(VolumeRenderMail::kRenderSelectChanged, 0, view); }
  } transmitter{nullptr, VolumeRenderMail::kRenderTransmitterId};
  struct Functions : HObject {
    using HObject::HObject;
    int32_t selected = 1;
    void OnMail(HMessage& r) override { r.result = selected; }
  } functions{nullptr, VolumeRenderMail::kFunctionSelectionId};
  struct Context : HObject {
    using HObject::HObject;
    std::vector<int32_t> got;
    void OnMail(HMessage& r) override {
      if (r.mailId == 2162 || r.mailId == 2163) got.push_back(r.mailId);
    }
  } context{nullptr, DISP_MODE_CONTEXT_ID};
  HMouseResManager trackball{nullptr, nullptr, MOUSE_MANAGER_ID};
  HObject asker{nullptr, HObject::AutoId{}};
  // What a trackball step of (10, -20) becomes.
  std::vector<std::string> Step() {
    transmitter.geometry.clear();
    asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(10, -20));
    return transmitter.geometry;
  }
};

// Which finds are on, by name and view.
std::string ActiveFinds(const HVolumeRenderViewFind& find) {
  std::string on;
  if (find.Find3D() && find.Find3D()->IsActive()) on += "3D ";
  for (int32_t view = 1; view <= 3; ++view)
    if (HRefPlaneViewFind* section = find.SectionFind(view)) {
      if (section->PlaneFind().IsActive()) on += "plane " + to_string(view) + " ";
      if (section->VoiFind() && section->VoiFind()->IsActive()) on += "voi " + to_string(view) + " ";
    }
  return on;
}

TEST_F(RenderPanel, TheFindOfTheViewWorkedOnTakesTheTrackballAndSendsItsGeometry) {
  FindPeers peers;
  HVolumeRenderViewFind find(nullptr);
  find.Assemble();
  ASSERT_NE(FindObjectById(VolumeFindMail::kRotationSenderId), nullptr);
  struct Case {
    int32_t layout, select, adjusting, function;
    const char* active;
    std::vector<std::string> sent;
  } cases[] = {
      // The 3D view turns the volume: dy a tenth of a degree a count about
      // the horizontal axis, dx about the vertical; the sender is 3559.
      {2, 0, 0, 1, "3D ", {"24843/0/-2,1,0 from 3559"}},
      // A section's plane moves by the steps across only.
      {2, 2, 0, 1, "plane 2 ", {"24845/2/0,0,10"}},
      {2, 3, 0, 1, "plane 3 ", {"24845/3/0,0,10"}},
      // Adjusting, the section's VOI find drags first.
      {2, 2, 1, 1, "voi 2 ", {"24836/2/10,-20,0"}},
      {2, 0, 1, 1, "3D ", {"24843/0/-2,1,0 from 3559"}},
      // On the single 3D view the inching finder has the trackball.
      {0, 0, 1, 1, "", {}},
      // Cutting and rotating by itself, no find has it.
      {2, 2, 0, 2, "", {}},
      {2, 0, 0, 5, "", {}},
      {2, 1, 0, 3, "plane 1 ", {"24845/1/0,0,10"}},
  };
  for (const Case& c : cases) {
    const std::string name = "layout " + to_string(c.layout) + ", view " + to_string(c.select) + ", adjusting " +
                             to_string(c.adjusting) + ", function " + to_string(c.function);
    peers.transmitter.query.layout = c.layout, peers.transmitter.query.select = c.select;
    peers.functions.selected = c.function;
    if (peers.transmitter.adjusting != c.adjusting) {
      peers.transmitter.adjusting = c.adjusting;
      peers.transmitter.PublishMail(VolumeRenderMail::kAdjustingVoiChanged, 0, c.adjusting);
    }
    peers.transmitter.Select(c.select);
    EXPECT_EQ(ActiveFinds(find), c.active) << name;
    EXPECT_EQ(peers.Step(), c.sent) << name;
    // The VOI's finds are made while it is adjusted (cutting or rotating
    // they are only switched off).
    for (int32_t view = 1; view <= 3 && (c.function == 1 || c.function == 3); ++view)
      EXPECT_EQ(find.SectionFind(view)->VoiFind() != nullptr, c.adjusting != 0) << name << ", view " << view;
  }
  // The trackball's key hands the VOI's sizing and bending on, as the
  // cursor bar does; a new camber point of the render image bends at once,
  // selecting the last section when the 3D view was selected.
  peers.transmitter.query.layout = 2;
  peers.functions.selected = 1;
  peers.transmitter.adjusting = 1;
  peers.transmitter.PublishMail(VolumeRenderMail::kAdjustingVoiChanged, 0, 1);
  peers.transmitter.Select(2);
  find.SectionFind(2)->VoiFind()->Finding()->SelectFactor(1);
  EXPECT_EQ(peers.Step(), std::vector<std::string>{"24837/2/10,-20,0"});
  peers.transmitter.query.select = 0;
  peers.transmitter.Select(0);
  peers.asker.SendMail(VolumeCutMail::kViewFindingId, HVolumeRenderViewFind::kCamberTakenMail, 0, 0);
  EXPECT_EQ(peers.transmitter.query.select, 2) << "the last section";
  EXPECT_EQ(peers.Step(), std::vector<std::string>{"24871/2/10,-20,0"});
  // A section's step command moves its plane by the op's step.
  struct Command {
    uint16_t op;
    intptr_t data;
    std::vector<std::string> sent;
  } commands[] = {{0, 0, {"24845/1/0,0,1"}}, {1, 0, {"24845/1/0,0,-1"}}, {2, 4, {"24845/1/0,0,4"}},
                  {3, 4, {"24845/1/0,0,-4"}}, {9, 4, {}}, {4, 4, {}}};
  for (const Command& c : commands) {
    peers.transmitter.geometry.clear();
    HMessage record(&peers.asker, -1, VolumeFindMail::kPlaneStep, c.op, c.data);
    find.SectionFind(1)->PlaneFind().OnMail(record);
    EXPECT_EQ(peers.transmitter.geometry, c.sent) << "op " << c.op;
  }
  // In 4D the display-mode context hears whether the 4D freeze function is
  // the one selected.
  peers.transmitter.query.captureMode = 1;
  for (int32_t function : {3, 1, 2}) {
    peers.context.got.clear();
    peers.functions.selected = function;
    peers.transmitter.Select(peers.transmitter.query.select);
    EXPECT_EQ(peers.context.got, std::vector<int32_t>{function == 3 ? 2162 : 2163}) << "function " << function;
  }
  // The areas ask for their view's find; the finds follow the shown views,
  // a section's telling its area when its VOI find comes and goes and when
  // it goes itself.
  for (int32_t view : {0, 1, 3})
    EXPECT_EQ(peers.asker.SendMail(VolumeCutMail::kViewFindingId, VolumeFindMail::kFindOfView, view << 8, 0),
              reinterpret_cast<intptr_t>(find.ViewFind(view)))
        << view;
  EXPECT_EQ(peers.asker.SendMail(VolumeCutMail::kViewFindingId, VolumeFindMail::kFindOfView, 4 << 8, 0), 0);
  struct Area {
    std::vector<std::string> heard;
    void Created() { heard.push_back("created"); }
    void Dropped() { heard.push_back("dropped"); }
    void Gone() { heard.push_back("gone"); }
  } area;
  HRefPlaneViewFind& c = *find.SectionFind(3);
  c.VoiFindCreated.Subscribe(&area, &Area::Created);
  c.VoiFindDropped.Subscribe(&area, &Area::Dropped);
  c.Destroyed.Subscribe(&area, &Area::Gone);
  peers.functions.selected = 1;
  peers.transmitter.adjusting = 0;
  peers.transmitter.PublishMail(VolumeRenderMail::kAdjustingVoiChanged, 0, 0);
  peers.transmitter.adjusting = 1;
  peers.transmitter.PublishMail(VolumeRenderMail::kAdjustingVoiChanged, 0, 1);
  peers.transmitter.query.shown[3] = false;
  peers.transmitter.PublishMail(VolumeLayoutControls::kArrangeChanged, 0, 0);
  EXPECT_EQ(area.heard, (std::vector<std::string>{"dropped", "created", "gone"}));
  EXPECT_EQ(find.SectionFind(3), nullptr);
  EXPECT_NE(find.SectionFind(2), nullptr);
  // Taken off the panel the finds stay, none holding the trackball, and the
  // findings and the rotation sender go.
  find.Disassemble();
  EXPECT_EQ(ActiveFinds(find), "");
  EXPECT_EQ(peers.Step(), std::vector<std::string>{});
  EXPECT_EQ(FindObjectById(VolumeFindMail::kVoiFindingId), nullptr);
  EXPECT_EQ(FindObjectById(VolumeFindMail::kRotationSenderId), nullptr);
  EXPECT_NE(find.Find3D(), nullptr);
}

}  // namespace
