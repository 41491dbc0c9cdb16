/*
 * Fake network class folders are written to disk, and the adapter lists and the install server
 * built on them must agree on the wired address and on the adapter counts. The second half sends
 * the server mails from a plain object and checks that its physio and volume answers follow the
 * hardware at the moment of asking. Those mails find their receiver by object id, so the ids are
 * reset at both ends of that test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"

namespace {

// A network class folder as the kernel lays it out: one folder per link
// with its type, interface index, address and, for a wireless link, its
// wireless folder or its phy80211 link.
class NetClassFolder {
  // Must stay above path, which is initialised from it in declaration order.
  const ScratchFolder m_folder{"netclass"};

 public:
  struct Link {
    std::string name;
    int index;
    const char* address;  // null: no address file
    const char* wirelessMark = nullptr;  // "wireless" (folder) or "phy80211"
    // Links that keep this default count as adapters; the rows with 772 or 65534 must not.
    int type = 1;
  };
  // A phy80211 mark is written as an empty-looking file rather than a link, so only its presence
  // can count.
  void Add(const Link& l) {
    const std::string d = path + "/" + l.name;
    mkdir(d.c_str(), 0755);
    Put(d + "/type", std::to_string(l.type));
    Put(d + "/ifindex", std::to_string(l.index));
    if (l.address) Put(d + "/address", l.address);
    if (l.wirelessMark && std::string(l.wirelessMark) == "wireless") mkdir((d + "/wireless").c_str(), 0755);
    if (l.wirelessMark && std::string(l.wirelessMark) == "phy80211") Put(d + "/phy80211", "");
  }
  const std::string path = m_folder.Path();

 private:
  static void Put(const std::string& file, const std::string& text) { std::ofstream(file) << text << "\n"; }
};

TEST(InstallFacts, TheAddressIsTheFirstWiredAdapterByIndex) {
  using Link = NetClassFolder::Link;
  const struct {
    const char* what;
    std::vector<Link> links;
    // Six AA bytes are expected when there is no wired adapter at all. Six zeros are expected when
    // the first wired adapter has no address file: eth0 at index 2 lacks one, and the address of
    // eth1 at index 3 is not taken instead.
    HHardwareAddress want;
    size_t wired, wireless;
  } cases[] = {
      {"only wireless", {{"wlan0", 3, "11:22:33:44:55:66", "wireless"}, {"lo", 1, "00:00:00:00:00:00", nullptr, 772}},
       {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, 0, 1},
      {"nothing", {}, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, 0, 0},
      {"two wired, by index not name",
       {{"eth0", 5, "00:1b:18:00:00:05"}, {"enp1s0", 2, "00:1b:18:00:00:02"}, {"wlp2s0", 1, "a0:a1:a2:a3:a4:a5", "phy80211"}},
       {0x00, 0x1B, 0x18, 0x00, 0x00, 0x02}, 2, 1},
      {"wired without address", {{"eth0", 2, nullptr}, {"eth1", 3, "12:34:56:78:9a:bc"}}, {0, 0, 0, 0, 0, 0}, 2, 0},
      {"loopback and tunnels are no adapters", {{"lo", 1, "00:00:00:00:00:00", nullptr, 772}, {"tun0", 2, nullptr, nullptr, 65534}},
       {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, 0, 0},
  };
  for (const auto& c : cases) {
    // A new folder for each row keeps earlier links out of the counts, and the links are written
    // before the list is built.
    NetClassFolder folder;
    for (const Link& l : c.links) folder.Add(l);
    const NetworkAdapterList adapters(folder.path);
    EXPECT_EQ(FirstWiredAddress(adapters), c.want) << c.what;
    EXPECT_EQ(adapters.GetWiredAdapters().size(), c.wired) << c.what;
    EXPECT_EQ(adapters.GetWirelessAdapters().size(), c.wireless) << c.what;
    // A second look gives the same lists in the same order.
    const NetworkAdapterList again(folder.path);
    EXPECT_EQ(again.GetWiredAdapters(), adapters.GetWiredAdapters()) << c.what;
    EXPECT_EQ(again.GetWirelessAdapters(), adapters.GetWirelessAdapters()) << c.what;
    HInstallPresetServer server(nullptr, 0, folder.path);
    EXPECT_EQ(server.Address(), c.want) << c.what;
  }
  // The separator goes between bytes only, and each byte takes two upper-case digits, so 0x0A
  // gives "0A".
  EXPECT_EQ(FormatHardwareAddress({0x00, 0x1B, 0x18, 0x0A, 0xFF, 0x02}, ""), "001B180AFF02");
  EXPECT_EQ(FormatHardwareAddress({0x00, 0x1B, 0x18, 0x0A, 0xFF, 0x02}, " "), "00 1B 18 0A FF 02");
}

// Stands in for the physio monitor under its object id. Mails other than the presence question
// leave the result as it was.
class PhysioMonitor : public HObject {
 public:
  explicit PhysioMonitor(intptr_t answer) : HObject(nullptr, PHYSIO_FUNC_MONITOR_ID), m_answer(answer) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_PHYSIO_MODULE_PRESENT) r.result = m_answer;
  }

 private:
  intptr_t m_answer;
};

// At namespace scope so that the query lambda can read it without a capture.
bool g_board = false;

TEST(InstallFacts, FlagsAreTheHardwaresAnswersAtEachQuery) {
  ResetObjectIds();
  NetClassFolder folder;
  folder.Add({"eth0", 2, "00:1b:18:22:02:aa"});
  HInstallPresetServer server(nullptr, INSTALL_PRESET_SERVER_ID, folder.path);
  HObject asker(nullptr, 0);
  // Phase 24 reads and phase 20 sets. A phase of 0x0118 has the low byte 0x18, which is 24, so it
  // reads as well.
  auto ask = [&](int32_t mail, uint16_t phase, intptr_t data = 0) { return asker.SendMail(INSTALL_PRESET_SERVER_ID, mail, phase, data); };

  // The answer is a pointer carried in the mail result, to be read as six bytes in address order.
  const auto* address = reinterpret_cast<const uint8_t*>(ask(MAIL_INSTALL_HARDWARE_ADDRESS, 24));
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(HHardwareAddress({address[0], address[1], address[2], address[3], address[4], address[5]}),
            HHardwareAddress({0x00, 0x1B, 0x18, 0x22, 0x02, 0xAA}));
  EXPECT_EQ(ask(MAIL_INSTALL_HARDWARE_ADDRESS, 20), 0);

  // No monitor: no module; a set is no answer of the hardware.
  EXPECT_EQ(ask(MAIL_INSTALL_PHYSIO, 24), 0);
  {
    // Any non-zero answer becomes a plain 1, here from 7. The block ends the monitor's life before
    // the volume checks.
    PhysioMonitor monitor(7);
    EXPECT_EQ(ask(MAIL_INSTALL_PHYSIO, 24), 1);
  }
  SetVolumeHardwareQuery([] { return g_board; });
  ask(MAIL_INSTALL_VOLUME, 20, 1);
  EXPECT_EQ(ask(MAIL_INSTALL_VOLUME, 24), 0);
  // Only the flag changes, not the query, so an answer remembered from the previous mail would
  // fail here.
  g_board = true;
  EXPECT_EQ(ask(MAIL_INSTALL_VOLUME, 24), 1);
  // The phase is its low byte.
  EXPECT_EQ(ask(MAIL_INSTALL_VOLUME, 0x0118), 1);
  // With no query set the answer is 0 although g_board is still true. It also keeps the lambda
  // from staying set after this test.
  SetVolumeHardwareQuery(nullptr);
  EXPECT_EQ(ask(MAIL_INSTALL_VOLUME, 24), 0);
  ResetObjectIds();
}

}  // namespace
