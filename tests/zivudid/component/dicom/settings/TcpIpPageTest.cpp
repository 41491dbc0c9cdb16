// The TCP/IP page from its Setup entry on a machine with one wired
// adapter: a static address set is checked before the adapter manager
// applies it (the dry-run backend records the commands), DHCP shuts the
// address fields, and a station name of digits only is refused.
#include <gtest/gtest.h>

#include "DicomSettingsFixture.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HLocalTcpIpPresetDlg.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {

using Page = HLocalTcpIpPresetDlg;

Page* TcpIp() { return dynamic_cast<Page*>(CurrentSetupPage); }

// A machine with one wired adapter at 10.0.0.2/24; the steps run on the
// page once its entry was clicked.
class TcpIpPage : public DicomSettingsFixture {
 protected:
  void OnPage(std::vector<std::function<void()>> steps) {
    HLocalTcpIpPresetDlg::ForgetWirelessState();
    network->adapters = {{"eth0", "10.0.0.2", "255.255.255.0", "10.0.0.1", false, "LAN"}};
    HNetAdapterMng::GetInstance().RefreshAdapters();
    steps.insert(steps.begin(), [this] { ClickEntry("Local TCP/IP Setting"); });
    steps.insert(steps.begin() + 1, [] { ASSERT_NE(TcpIp(), nullptr); });
    InSetup(steps);
  }
};

void Fill(const char* ip, const char* mask, const char* gateway) {
  TcpIp()->Field(Page::kIp)->SetText(ip);
  TcpIp()->Field(Page::kMask)->SetText(mask);
  TcpIp()->Field(Page::kGateway)->SetText(gateway);
}

TEST_F(TcpIpPage, StaticAddressesAreCheckedThenAppliedAndDhcpShutsTheFields) {
  OnPage({
      [&] {
        EXPECT_EQ(TcpIp()->GetMode(), Page::kModeStatic);
        EXPECT_STREQ(TcpIp()->Field(Page::kIp)->GetText(), "10.0.0.2");
        // The host's own hardware address would differ from machine to machine.
        TcpIp()->Field(Page::kMac)->SetText("00-1A-2B-3C-4D-5E");
        ExpectGolden("dicom_tcpip_page.png", TcpIp()->GetRect());
        Fill("10.0.0.255", "255.255.255.0", "10.0.0.1");
        EXPECT_FALSE(TcpIp()->Apply());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Illegal IP address."});
        EXPECT_TRUE(network->commands.empty());
        boxes.boxes.clear();
        Fill("10.0.0.5", "255.255.255.0", "10.0.0.1");
        ClickCentre(TcpIp()->ApplyButton());
      },
      [&] {
        EXPECT_TRUE(BoxTexts().empty());
        ASSERT_EQ(network->commands.size(), 1u);
        EXPECT_EQ(HNetAdapterMng::GetInstance().GetCurrentSettings().ipAddress, "10.0.0.5");
        EXPECT_FALSE(TcpIp()->HasUnsavedChanges());
        TcpIp()->SetMode(Page::kModeDhcp);
        for (int32_t id : {Page::kIp, Page::kMask, Page::kGateway})
          EXPECT_TRUE(TcpIp()->Field(id)->IsDisabled()) << id;
        // While the setting is still being applied the fields stay shut.
        TcpIp()->SetMode(Page::kModeStatic);
        EXPECT_TRUE(TcpIp()->Field(Page::kIp)->IsDisabled());
        bool failed = true;
        EXPECT_TRUE(HNetAdapterMng::GetInstance().PollRunningProcess(false, failed));
        EXPECT_FALSE(failed);
        TcpIp()->SetMode(Page::kModeStatic);
        EXPECT_FALSE(TcpIp()->Field(Page::kIp)->IsDisabled());
        EXPECT_STREQ(TcpIp()->Field(Page::kIp)->GetText(), "10.0.0.5");
        TcpIp()->Field(Page::kStationName)->SetText("12345");
        boxes.boxes.clear();
        EXPECT_FALSE(TcpIp()->Apply());
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Station name that are all numbers Can not be Set!"});
        EXPECT_EQ(network->commands.size(), 1u);
        TcpIp()->Field(Page::kStationName)->SetText(HNetAdapterMng::GetInstance().StationName().c_str());
      },
  });
}

}  // namespace

namespace {

// A new wireless connection state shows the adapter's new address four
// seconds later; the same state again changes nothing.
TEST_F(TcpIpPage, AWirelessStateChangeRefreshesThePageFourSecondsLater) {
  OnPage({[&] {
        network->adapters[0].ipAddress = "10.0.0.9";
        sender.PublishMail(MAIL_WLAN_STATE, 0, 9);
        m_clock.Advance(3900000);
        Settle();
        EXPECT_STREQ(TcpIp()->Field(Page::kIp)->GetText(), "10.0.0.2");
        m_clock.Advance(200000);
        Settle();
        EXPECT_STREQ(TcpIp()->Field(Page::kIp)->GetText(), "10.0.0.9");
        network->adapters[0].ipAddress = "10.0.0.10";
        sender.PublishMail(MAIL_WLAN_STATE, 0, 9);
        m_clock.Advance(5000000);
        Settle();
        EXPECT_STREQ(TcpIp()->Field(Page::kIp)->GetText(), "10.0.0.9");
  }});
}

}  // namespace
