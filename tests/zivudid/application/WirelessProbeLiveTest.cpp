// The program started with the simulated wireless probe (HALCYRA_PROBE=wlan)
// and no USB probe: its WLAN joins the probe's network, the monitor makes the
// link a wireless probe's (type 5) and the register port connects, and the
// B picture on the screen is the probe's H.264 stream: the phantom's band
// sweeps down the picture. Freeze stops it while the probe streams on. A
// press on the WLAN icon opens the probe's patient dialog over the joined
// network; its OK starts the exam with the animal and the probe's exam mode.
// Started with the simulated USB bitstream probe (HALCYRA_PROBE=usbstream)
// instead, the probe manager opens that probe (link type 4, device kind 5)
// and the live B picture is its drive's H.264 blocks, each read through
// its header word; blocks with a damaged header are refused and reported,
// and the picture goes on; in M/B the probe's line blocks are the trace.
// Switched to raise its drive's events for its blocks, the probe's pictures
// and lines come through the live stream's USB event thread instead.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DialogStepDriver.h"
#include "LiveDisplayFixture.h"
#include "ProbePatientRoad.h"
#include "SetupRoad.h"
#include "WidgetGolden.h"
#include "support/ImageArea.h"
#include "support/LiveStreamPorts.h"
#include "support/LogCapture.h"
#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/HProbePatDialog.h"
#include "zivudid/application/periapp/h264/HSimUsbStreamProbe.h"
#include "zivudid/application/periapp/media/HH264LiveStream.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"
#include "zivudid/application/setup/HSetupObjects.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDlg.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// The program folder as the build lays it out: its resource pack holds the
// skin the dialogs' controls are drawn with.
void WithWirelessProbe(const TempRoot& root) {
  AppFixture::WithProbeDataAndProgramFolder(root);
  setenv("HALCYRA_PROBE", "wlan", 1);
}

void WithUsbStreamProbe(const TempRoot& root) {
  AppFixture::WithProbeDataAndProgramFolder(root);
  setenv("HALCYRA_PROBE", "usbstream", 1);
}

// The program binds the live stream's ports: the first base holds them from
// before its start to after its end.
class StreamedProbeLive : private LiveStreamPorts, public LiveDisplayFixture {
 protected:
  explicit StreamedProbeLive(void (*prepare)(const TempRoot& root)) : LiveDisplayFixture(prepare) {}
  ~StreamedProbeLive() override { unsetenv("HALCYRA_PROBE"); }
  // The B picture's pixels on the main layer.
  std::vector<uint32_t> Picture() const { return ScreenArea::Pixels(rect); }
  static int64_t LitPixels(const std::vector<uint32_t>& picture) {
    int64_t n = 0;
    for (uint32_t p : picture) n += (p & 0xFF) > 24;
    return n;
  }
  // The picture fills in and then changes: it follows the stream.
  void ExpectPictureFollowsTheStream(const char* when) {
    std::vector<uint32_t> first;
    ASSERT_TRUE(Eventually([&] {
      first = Picture();
      return LitPixels(first) > static_cast<int64_t>(first.size()) / 4;
    })) << "no picture from the stream " << when;
    ASSERT_TRUE(Eventually([&] { return Picture() != first; })) << "the picture does not follow the stream " << when;
  }
  HViewRect rect;
};

class WirelessProbeLive : public StreamedProbeLive {
 protected:
  WirelessProbeLive() : StreamedProbeLive(WithWirelessProbe) {}
};

class UsbStreamProbeLive : public StreamedProbeLive {
 protected:
  UsbStreamProbeLive() : StreamedProbeLive(WithUsbStreamProbe) {}
};

TEST_F(WirelessProbeLive, TheJoinedProbesStreamIsTheLiveBPictureAndFreezeStopsIt) {
  ExpectBImaging(rect);
  HProbeLink& link = HProbeLink::GetInstance();
  // No USB probe is plugged: the picture is blank until the probe links.
  ASSERT_TRUE(Eventually([&] { return link.GetLinkType() == 5; })) << "the probe's network was not joined; link " << link.GetLinkType();
  auto* monitor = dynamic_cast<HWlanMonitor*>(FindObjectById(HWlanMonitor::kId));
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->IconState(), WLAN_ICON_CONNECTED);
  HFuncToolButton* icon = SysToolBarButton(HWlanMonitor::kWlanFunction);
  ASSERT_NE(icon, nullptr) << "the WLAN icon on the system tool bar";
  EXPECT_STREQ(icon->GetPictureName(), "IconWirelessConnected");
  EXPECT_TRUE(HWlanProbeLink::GetInstance().TcpConnected()) << "the register port";

  // Live: the picture fills in and the band moves between pictures.
  ASSERT_NO_FATAL_FAILURE(ExpectPictureFollowsTheStream("live"));
  EXPECT_TRUE(HH264LiveStream::GetInstance()->IsOpen());

  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  const std::vector<uint32_t> frozen = Picture();
  // The probe streams on: pictures arrive, find the queue full and are
  // dropped, and none of them reaches the screen.
  const uint64_t dropped = HH264LiveStream::GetInstance()->GetDroppedFrames();
  ASSERT_TRUE(Eventually([&] { return HH264LiveStream::GetInstance()->GetDroppedFrames() >= dropped + 10; }));
  EXPECT_EQ(Picture(), frozen);
  EXPECT_GT(LitPixels(frozen), static_cast<int64_t>(frozen.size()) / 4);

  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));

  // The probe says who it is (the simulated one has no report channel: its
  // identity stands in, as its report would set it). A click on the WLAN
  // icon opens its patient dialog over the joined network.
  constexpr int32_t kProbeId = 33;
  app->SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 1, kProbeId);
  DialogStepDriver user(app, {HWlanProbePatDialog::kObjectId});
  ProbePatientRoad road("WLANDOG", 0);
  bool linkBusy = false, pressIgnored = false, overProbeDialog = false;
  std::string signalPicture, joinedPicture = "none";
  std::vector<std::string> missingPictures;
  user.OnNextDialog([&] {
    auto* dialog = dynamic_cast<HWlanProbePatDialog*>(FindObjectById(HWlanProbePatDialog::kObjectId));
    ASSERT_NE(dialog, nullptr);
    linkBusy = link.IsDialogOpen();
    // Each network's row shows its signal quality as a picture.
    if (dialog->ProbeList()->GetItemCount() > 0) {
      signalPicture = dialog->ProbeList()->GetItem(0)->GetCell(1)->GetIconName();
      const std::vector<HWlanAvailableNetworkData> networks = monitor->Manager()->AvailableNetworks();
      for (const HWlanAvailableNetworkData& n : networks)
        if (n.ssid == kSimulatedProbeSsid) joinedPicture = WirelessSignalPicture(n.signalQuality);
    }
    ExpectWidgetGolden(dialog, "wlan_probe_patient.png");
    // The pictures the dialog names come with the program's resource pack.
    for (const char* name : {"CV-33", "LV-5", "ConProbe", "LineProbe", "NoneProbe", "Wireless_probe_signal_quality_0.bmp",
                             "Wireless_probe_signal_quality_3.bmp"})
      if (!HIconLib::Instance().GetIcon(name, true)) missingPictures.emplace_back(name);
    // A second press while it is open opens nothing more.
    app->SendMail(HWlanMonitor::kId, HWlanMonitor::kPressMail, 0, 0);
    pressIgnored = FindObjectById(HWlanProbePatDialog::kObjectId) == dialog && dialog->IsRunning();
    // WorkList opens the modality worklist over the dialog; leaving it
    // leaves the dialog as it was.
    DialogStepDriver worklist(app, {HWorkListDlg::kObjectId});
    worklist.OnNextDialog([&] {
      auto* w = dynamic_cast<HWorkListDlg*>(FindObjectById(HWorkListDlg::kObjectId));
      ASSERT_NE(w, nullptr);
      overProbeDialog = dialog->IsRunning();
      w->OnCancel();
    });
    SetupRoad::ClickCentre(dialog->WorkListButton());
    ASSERT_TRUE(Eventually([&] { return worklist.ran && !FindObjectById(HWorkListDlg::kObjectId); }))
        << "WorkList opens the worklist";
    EXPECT_TRUE(dialog->IsRunning());
    road.Walk(app, dialog, boxes);
  });
  app->SendMail(SYS_TOOL_BAR_ID, SYSBAR_BRING_INTO_VIEW, 0, HWlanMonitor::kWlanFunction);
  SetupRoad::ClickCentre(icon);
  ASSERT_TRUE(Eventually([&] { return user.ran && !FindObjectById(HWlanProbePatDialog::kObjectId); }))
      << "the WLAN icon's press opens the probe's patient dialog";
  EXPECT_TRUE(linkBusy) << "the probe link knows a probe dialog is open";
  EXPECT_FALSE(link.IsDialogOpen());
  EXPECT_TRUE(pressIgnored);
  EXPECT_TRUE(overProbeDialog) << "the worklist stood over the probe's dialog";
  EXPECT_EQ(road.rows, std::vector<std::string>{std::string(kSimulatedProbeSsid) + " Connected"});
  EXPECT_EQ(road.status, "Connect successfully");
  EXPECT_EQ(signalPicture, joinedPicture);
  EXPECT_TRUE(missingPictures.empty()) << missingPictures.front();
  road.ExpectExamStarted(boxes);
}

TEST_F(UsbStreamProbeLive, TheProbesBlocksAreTheLiveBPictureAndTheMTraceAndDamagedHeadersAreRefused) {
  ExpectBImaging(rect);
  HSimUsbStreamProbe* probe = HSimUsbStreamProbe::Plugged();
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(probe->IsSending()) << "the probe's encoder did not open";
  HProbeLink& link = HProbeLink::GetInstance();
  ASSERT_TRUE(Eventually([&] { return link.GetLinkType() == 4; })) << "link " << link.GetLinkType();
  EXPECT_EQ(HUsbProbeMng::ExistingDeviceKind(), PROBE_KIND_STORAGE2);
  ASSERT_NO_FATAL_FAILURE(ExpectPictureFollowsTheStream("live"));
  HH264LiveStream* stream = HH264LiveStream::GetInstance();
  EXPECT_TRUE(stream->IsOpen());
  EXPECT_GT(stream->GetUsbBlocks(), 0u);
  EXPECT_GT(probe->BlocksTaken(), 0);
  EXPECT_EQ(stream->GetRefusedBlocks(), 0u);

  // Two blocks with damaged headers between pictures: both refused with a
  // line that says why; the program stays up and the picture goes on.
  {
    LogCapture log;
    probe->DamageNextHeaders(2);
    ASSERT_TRUE(Eventually([&] { return stream->GetRefusedBlocks() >= 2; })) << "the damaged blocks were not refused";
    const std::string text = log.Take();
    EXPECT_NE(text.find("UsbBitstream: block refused, header 0x00000001 does not fit its 64 payload bytes"),
              std::string::npos)
        << text.substr(0, 2000);
    EXPECT_NE(text.find("UsbBitstream: block of 2 bytes refused, shorter than its header word"), std::string::npos);
  }
  EXPECT_EQ(stream->GetRefusedBlocks(), 2u);
  ASSERT_NO_FATAL_FAILURE(ExpectPictureFollowsTheStream("after the damaged headers"));

  // Frozen, the picture stands while the probe's blocks are still read.
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  const std::vector<uint32_t> frozen = Picture();
  const int32_t taken = probe->BlocksTaken();
  ASSERT_TRUE(Eventually([&] { return probe->BlocksTaken() >= taken + 10; }));
  EXPECT_EQ(Picture(), frozen);
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_NO_FATAL_FAILURE(ExpectPictureFollowsTheStream("after the freeze"));

  // Raising its drive's events instead of being polled, the probe's blocks
  // come through the stream's USB event thread, and the picture goes on.
  const uint64_t polledBlocks = stream->GetUsbBlocks();
  probe->SignalBlocks(true);
  const uint64_t signalled = stream->GetSignalledBlocks();
  ASSERT_TRUE(Eventually([&] { return stream->GetSignalledBlocks() >= signalled + 10; }))
      << "the probe's events bring nothing";
  ASSERT_NO_FATAL_FAILURE(ExpectPictureFollowsTheStream("by the probe's events"));
  probe->SignalBlocks(false);
  ASSERT_TRUE(Eventually([&] { return stream->GetUsbBlocks() >= polledBlocks + 3; })) << "polled again";

  // In M/B the lines the probe sends behind its pictures are the trace,
  // polled or signalled.
  probe->SendLineBlocks(true);
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "M/B";
  const int32_t lines = StoredFrames(CINE_KIND_M);
  ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_M) > lines + 64; })) << "no M lines from the probe's blocks";
  probe->SignalBlocks(true);
  const int32_t polledLines = StoredFrames(CINE_KIND_M);
  ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_M) > polledLines + 64; }))
      << "no M lines from the probe's signalled blocks";
  probe->SendLineBlocks(false);
}

TEST(WirelessProbeList, ANetworksSignalQualityPicksItsPicture) {
  const struct {
    uint32_t quality;
    const char* picture;
  } cases[] = {{0, "Wireless_probe_signal_quality_1.bmp"},   {33, "Wireless_probe_signal_quality_1.bmp"},
               {34, "Wireless_probe_signal_quality_2.bmp"},  {66, "Wireless_probe_signal_quality_2.bmp"},
               {67, "Wireless_probe_signal_quality_3.bmp"},  {100, "Wireless_probe_signal_quality_3.bmp"},
               {101, "Wireless_probe_signal_quality_0.bmp"}};
  for (const auto& c : cases) EXPECT_STREQ(WirelessSignalPicture(c.quality), c.picture) << c.quality;
}

}  // namespace
