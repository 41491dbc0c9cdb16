// The Exam key (Ctrl+E) with the simulated probe in three sockets: the
// "Probe & Exam" dialog shows the three probes with their exams, and the
// user's click on the linear probe's exam takes live imaging over to that
// probe and exam: the probe scans as the linear one, the front end computes
// for it and frames come.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/Gui/HExamMultiButton.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

namespace {

constexpr uint8_t kExamKeyCtrl = 4;
constexpr int32_t kConvexProbe = 33, kLinearProbe = 5, kPhasedProbe = 115;

class ProbeExam : public AppFixture {
 protected:
  // The build's drive C with its skin and the generated probes' data as
  // its store holds it (not the one convex probe of the fixture), and three
  // of the probes in the sockets. The drive is the test's own copy: the
  // default probe and the probe last used are stored there, and on the
  // shared drive a case that went live on the linear probe started the next
  // one on it.
  static void ThreeSockets(const TempRoot& root) {
    setenv("HALCYRA_SIM_PROBES", "33,5,115", 1);
    WithShippedDriveC(root);
    HPodProbeDirectory::GetInstance().UseStore();
  }
  // The start takes the preset's default probe, the lowest id installed
  // (the linear one): the convex probe in slot 0 is made the default and
  // the machine started again.
  ProbeExam() : AppFixture(&ThreeSockets) {
    RestartOnDefaultProbe(kConvexProbe, true);
  }
  ~ProbeExam() override {
    unsetenv("HALCYRA_SIM_PROBES");
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }

  static HProbeSelectDlg* Dialog() {
    return dynamic_cast<HProbeSelectDlg*>(FindObjectById(HProbeSelectDlg::kObjectId));
  }
  static HProbeSlotManager* Slots() {
    return dynamic_cast<HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
  }
  static HSimProbe* Probe() { return dynamic_cast<HSimProbe*>(GetUsbTransport()); }
  // Pixels of the freeze mark's ice blue on the screen where the mark stands.
  static int32_t FreezeMarkInk() {
    auto* layer = dynamic_cast<HImageLayer*>(FindObjectById(IMAGE_LAYER_ID));
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    if (!layer || !device) return -1;
    const HPicture* mark = layer->GetFreezeMark();
    const int32_t w = mark->GetWidth(), h = mark->GetHeight();
    std::vector<uint32_t> block(size_t(w) * size_t(h));
    device->ReadBlockEx(mark->GetX(), mark->GetY(), w, h, block.data(), w);
    return static_cast<int32_t>(std::count(block.begin(), block.end(), 0x8CD2FFu));
  }
  // Pixels of a label on the screen other than its background: its text.
  static int32_t LabelInk(const HColorChangableWidget* label) {
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    if (!label || !device) return -1;
    const int32_t w = label->GetWidth(), h = label->GetHeight();
    std::vector<uint32_t> block(size_t(w) * size_t(h));
    device->ReadBlockEx(label->GetX(), label->GetY(), w, h, block.data(), w);
    const uint32_t back = block.empty() ? 0 : block.front() & 0xFFFFFF;
    return static_cast<int32_t>(
        std::count_if(block.begin(), block.end(), [back](uint32_t p) { return (p & 0xFFFFFF) != back; }));
  }
  // The exam mode's name as the exam mode answers it.
  static std::string ExamName() {
    HObject asker;
    const auto* name = reinterpret_cast<const char*>(
        asker.SendMail(HBeImgExamMode::kObjectId, HImageLayer::kExamNameMail, HImageLayer::kExamNameParam, 0));
    return name ? name : "";
  }
  static std::string Text(HColorChangableWidget* label) {
    return label && label->GetText() ? label->GetText() : "";
  }
  // The dialog as the screen shows it.
  static std::vector<uint32_t> DialogFrame(const HProbeSelectDlg* d) {
    std::vector<uint32_t> frame(size_t(d->GetWidth()) * size_t(d->GetHeight()));
    if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0))
      device->ReadBlockEx(d->GetX(), d->GetY(), d->GetWidth(), d->GetHeight(), frame.data(), d->GetWidth());
    return frame;
  }
  static std::string Golden(const char* name) {
    return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/" + name;
  }
  // The user's click with the pointer, in the middle of a screen rectangle.
  static void ClickAt(const HRect& r) {
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    HInputCapture& mouse = WindowInputCapture();
    mouse.MouseMove(x, y);
    mouse.ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
    mouse.ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
  }
};


// The connected convex probe's data package cut short on the drive: the
// program images on another probe's data, and the screen says why.
class DamagedProbeData : public AppFixture {
 protected:
  static void TheConvexPackageCutShort(const TempRoot& root) {
    setenv("HALCYRA_SIM_PROBES", "33", 1);
    WithShippedDriveC(root);
    // The drive's file is a link to the build's: a short copy replaces it.
    const std::filesystem::path package = root.Path() + "/C/T7/image/PID/Cv-33/Pattern0/normal.pod";
    std::string head(30, '\0');
    {
      std::ifstream in(package, std::ios::binary);
      in.read(head.data(), static_cast<std::streamsize>(head.size()));
    }
    std::filesystem::remove(package);
    std::ofstream(package, std::ios::binary) << head;
    HPodProbeDirectory::GetInstance().UseStore();
  }
  DamagedProbeData() : AppFixture(&TheConvexPackageCutShort) {}
  ~DamagedProbeData() override {
    unsetenv("HALCYRA_SIM_PROBES");
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
};

TEST_F(DamagedProbeData, TheScreenSaysTheProbesDataCouldNotBeRead) {
  const std::string told = "Warning: The probe's data could not be read: Cv-33";
  ASSERT_TRUE(Eventually([&] { return std::find(boxes.shown.begin(), boxes.shown.end(), told) != boxes.shown.end(); }))
      << testing::PrintToString(boxes.shown);
}

TEST_F(ProbeExam, CtrlEShowsTheThreeProbesAndTheLinearProbesExamGoesLiveOnIt) {
  Pump();
  ASSERT_NE(Probe(), nullptr);
  ASSERT_EQ(Slots()->CurrentProbe(), kConvexProbe);
  ASSERT_EQ(Probe()->ActiveSocket(), 0);
  ASSERT_FALSE(Frozen());

  DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
  struct Column {
    int32_t slot;
    std::string name;
    int32_t rows;
  };
  std::vector<Column> columns;
  int32_t selected = -1, chosenExam = -1;
  user.OnNextDialog([&] {
    HProbeSelectDlg* d = Dialog();
    ASSERT_NE(d, nullptr);
    for (int32_t c = 0; c < d->FilledColumns(); ++c) {
      const char* name = d->GetNameLabel(c)->GetText();
      columns.push_back({d->ColumnSlot(c), name ? name : "", d->GetList(c)->GetItemCount()});
    }
    selected = d->SelectedColumn();
    ExpectGoldenFrame(Golden("probe_exam.png"), DialogFrame(d), d->GetWidth(), d->GetHeight());
    // The linear probe stands in the middle column; the user clicks its
    // second exam.
    HListView* linear = d->GetList(1);
    ASSERT_GE(linear->GetItemCount(), 2);
    chosenExam = static_cast<int32_t>(linear->GetItemData(1));
    ClickAt(linear->GetItemRect(1));
  });
  Key(SDLK_e, kExamKeyCtrl);
  ASSERT_TRUE(user.ran) << "no Probe & Exam";
  ASSERT_TRUE(Eventually([] { return Dialog() == nullptr; })) << "the dialog stays";

  // Columns from the right: slot 2, 1, 0; the probe in use (slot 0) is the
  // selected column.
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].slot, 2);
  EXPECT_EQ(columns[1].slot, 1);
  EXPECT_EQ(columns[2].slot, 0);
  EXPECT_EQ(columns[1].name, GetProbeModelName(kLinearProbe));
  EXPECT_EQ(columns[0].name, GetProbeModelName(kPhasedProbe));
  for (const Column& c : columns) EXPECT_GT(c.rows, 0) << c.name << " offers no exam";
  EXPECT_EQ(selected, 2);

  // Live on the linear probe with the chosen exam: the probe scans as the
  // linear one and its frames reach the picture.
  ASSERT_TRUE(Eventually([&] { return Slots()->CurrentProbe() == kLinearProbe && !Frozen(); }))
      << "still on probe " << Slots()->CurrentProbe();
  EXPECT_EQ(Slots()->CurrentSlot(), 1);
  EXPECT_EQ(Slots()->CurrentExam(), chosenExam);
  EXPECT_EQ(GetFeParaInfo().ProbeCode, kLinearProbe);
  EXPECT_EQ(GetFeParaInfo().ExamMode, chosenExam);
  const int32_t frames = HImagingStarter::Instance().FramesStored2d();
  EXPECT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }))
      << "the picture stands still";
  EXPECT_EQ(Probe()->ActiveSocket(), 1) << "the frames are not the linear probe's";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// The acoustic output on the screen is the probe's: the linear probe's
// indices replace the convex one's when the user takes it, and the convex
// probe's come back with it. The power label beside the panel reads the
// power, the probe and exam labels name the probe and the exam in use; the
// freeze mark is on the screen exactly while the picture stands.
TEST_F(ProbeExam, TheIndexPanelShowsTheIndicesOfTheProbeInUse) {
  Pump();
  ASSERT_EQ(Slots()->CurrentProbe(), kConvexProbe);
  const auto panel = [] {
    auto* p = dynamic_cast<HMITIPanelCtrl*>(FindObjectById(HMITIPanelCtrl::kObjectId));
    return std::string(p && p->IsShown() && p->GetText() ? p->GetText() : "");
  };
  const auto mi = [](const std::string& text) {
    double v = -1;
    return std::sscanf(text.c_str(), "MI %lf", &v) == 1 ? v : -1.0;
  };
  // The user takes the first exam of the probe in a column of the dialog.
  const auto take = [&](int32_t column, int32_t probe) {
    DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
    user.OnNextDialog([&] {
      HProbeSelectDlg* d = Dialog();
      ASSERT_NE(d, nullptr);
      ASSERT_GE(d->GetList(column)->GetItemCount(), 1);
      ClickAt(d->GetList(column)->GetItemRect(0));
    });
    Key(SDLK_e, kExamKeyCtrl);
    ASSERT_TRUE(user.ran) << "no Probe & Exam";
    ASSERT_TRUE(Eventually([&] { return Slots()->CurrentProbe() == probe && !Frozen(); }))
        << "still on probe " << Slots()->CurrentProbe();
  };
  ASSERT_TRUE(Eventually([&] { return mi(panel()) >= 0; })) << "the panel shows '" << panel() << "'";
  const std::string convex = panel();
  auto* layer = dynamic_cast<HImageLayer*>(FindObjectById(IMAGE_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  const char* power = layer->GetPowerLabel()->GetText();
  int32_t percent = -1;
  EXPECT_EQ(std::sscanf(power ? power : "", "AP  %d%%", &percent), 1) << (power ? power : "(none)");
  EXPECT_TRUE(percent >= 10 && percent <= 100 && (percent - 10) % 6 == 0) << percent;
  // The probe's and the exam's names, each drawn where its label stands.
  EXPECT_TRUE(Eventually([&] { return Text(layer->GetProbeLabel()).rfind("CV-33", 0) == 0; }))
      << "the probe label reads '" << Text(layer->GetProbeLabel()) << "'";
  ASSERT_FALSE(ExamName().empty());
  EXPECT_TRUE(Eventually([&] { return Text(layer->GetExamLabel()) == ExamName(); }))
      << "the exam label reads '" << Text(layer->GetExamLabel()) << "', not '" << ExamName() << "'";
  EXPECT_TRUE(Eventually([&] { return LabelInk(layer->GetProbeLabel()) > 20 && LabelInk(layer->GetExamLabel()) > 20; }))
      << "the labels are not drawn: " << LabelInk(layer->GetProbeLabel()) << ", " << LabelInk(layer->GetExamLabel());

  ASSERT_NO_FATAL_FAILURE(take(1, kLinearProbe));
  std::string linear;
  EXPECT_TRUE(Eventually([&] { return mi(linear = panel()) >= 0 && linear != convex; }))
      << "the panel still shows the convex probe's '" << convex << "'";
  EXPECT_NE(mi(linear), mi(convex)) << linear;
  EXPECT_TRUE(Eventually([&] { return Text(layer->GetProbeLabel()).rfind("LV-5", 0) == 0; }))
      << "the probe label reads '" << Text(layer->GetProbeLabel()) << "' on the linear probe";
  EXPECT_TRUE(Eventually([&] { return Text(layer->GetExamLabel()) == ExamName(); }))
      << "the exam label reads '" << Text(layer->GetExamLabel()) << "', not '" << ExamName() << "'";

  ASSERT_NO_FATAL_FAILURE(take(2, kConvexProbe));
  std::string back;
  EXPECT_TRUE(Eventually([&] { return (back = panel()) == convex; }))
      << "back on the convex probe the panel shows '" << back << "', not '" << convex << "'";

  EXPECT_EQ(FreezeMarkInk(), 0);
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_TRUE(Eventually([] { return FreezeMarkInk() > 20; })) << "no freeze mark: " << FreezeMarkInk();
  ToggleFreeze();
  EXPECT_TRUE(Eventually([] { return FreezeMarkInk() == 0; })) << "the freeze mark stays: " << FreezeMarkInk();
}

// While the dialog runs the soft-key bar carries the current column's exams,
// a key an exam in list order; another column made current puts its exams
// there instead, and a key chooses its exam: the program goes live on that
// probe with it. When the dialog goes, the bar is given back.
TEST_F(ProbeExam, TheSoftKeysOfferTheCurrentColumnsExamsAndAKeyChoosesOne) {
  Pump();
  ASSERT_EQ(Slots()->CurrentProbe(), kConvexProbe);
  const auto bar = [] { return dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID)); };
  ASSERT_NE(bar(), nullptr);
  // The bar's exam keys, by row and column.
  const auto examKeys = [&] {
    std::vector<UExamMultiButton*> keys;
    for (int32_t r = 0; r < SOFTKEY_ROWS; ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
        if (auto* k = dynamic_cast<UExamMultiButton*>(bar()->GetKey(r, c))) keys.push_back(k);
    return keys;
  };
  // A column's exams as its list shows them, without the current mark.
  const auto rows = [](HListView* list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
      const char* text = list->GetItemText(0, i);
      std::string t = text ? text : "";
      if (const size_t mark = t.find(HProbeSelectDlg::kCurrentMark); mark != std::string::npos) t.erase(mark);
      names.push_back(t);
    }
    return names;
  };
  const auto captions = [](const std::vector<UExamMultiButton*>& keys) {
    std::vector<std::string> names;
    for (UExamMultiButton* k : keys) names.push_back(k->GetText() ? k->GetText() : "");
    return names;
  };
  EXPECT_TRUE(examKeys().empty());

  DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
  int32_t chosenExam = -1;
  user.OnNextDialog([&] {
    HProbeSelectDlg* d = Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->SelectedColumn(), 2) << "the convex probe's column";
    EXPECT_EQ(captions(examKeys()), rows(d->GetList(2))) << "the convex probe's exams";
    // The linear probe's column (the middle one) made current.
    int32_t linearGroup = -1;
    for (size_t g = 0; g < d->Groups().size(); ++g)
      if (d->Groups()[g].column == 1) linearGroup = static_cast<int32_t>(g);
    ASSERT_GE(linearGroup, 0);
    HObject().SendMail(HProbeSelectDlg::kObjectId, HProbeSelectDlg::kChooseGroupMail, 0, linearGroup);
    EXPECT_EQ(d->SelectedColumn(), 1);
    const std::vector<UExamMultiButton*> keys = examKeys();
    EXPECT_EQ(captions(keys), rows(d->GetList(1))) << "the linear probe's exams";
    ASSERT_GE(keys.size(), 2u);
    chosenExam = static_cast<int32_t>(d->GetList(1)->GetItemData(1));
    keys[1]->Press(0);
  });
  Key(SDLK_e, kExamKeyCtrl);
  ASSERT_TRUE(user.ran) << "no Probe & Exam";
  ASSERT_TRUE(Eventually([] { return Dialog() == nullptr; })) << "the key chose nothing";
  ASSERT_TRUE(Eventually([&] { return Slots()->CurrentProbe() == kLinearProbe && !Frozen(); }))
      << "still on probe " << Slots()->CurrentProbe();
  EXPECT_EQ(Slots()->CurrentExam(), chosenExam);
  EXPECT_EQ(GetFeParaInfo().ExamMode, chosenExam);
  EXPECT_TRUE(examKeys().empty()) << "the exam keys stay on the bar";
  EXPECT_EQ(OfferedExamSoftKeys(), nullptr);
}

// The key that opened the dialog closes it again and the probe stays.
TEST_F(ProbeExam, CtrlEAgainLeavesTheDialogAndTheProbeStays) {
  Pump();
  ASSERT_EQ(Slots()->CurrentProbe(), kConvexProbe);
  DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
  user.OnNextDialog([] { WindowInputCapture().KeyDown(SDLK_e, kExamKeyCtrl, false, false); });
  Key(SDLK_e, kExamKeyCtrl);
  ASSERT_TRUE(user.ran);
  ASSERT_TRUE(Eventually([] { return Dialog() == nullptr; }));
  // Staying with the probe leaves no state of its own: once the key and
  // what it posted are taken, a wrong switch would have begun.
  ASSERT_TRUE(UntilTaken());
  EXPECT_EQ(Slots()->CurrentProbe(), kConvexProbe);
  EXPECT_EQ(Probe()->ActiveSocket(), 0);
}

}  // namespace
