// The host's wireless service over a stand-in nmcli that records its
// arguments and standard input and answers as nmcli's terse output does,
// and the WLAN manager joining, scanning and leaving through it.
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/AppMailQueue.h"
#include "support/StandInProgram.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/peripheral/Print/localprint/HHostProgram.h"
#include "zivudid/application/periapp/wlan/NmcliStandIn.h"
#include "zivudid/application/periapp/wlan/WlanStatusLog.h"

namespace {
// A file that does not exist reads as an empty string, which the profile cases use to show that
// nmcli's editor was given nothing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class HostNmcli : public ::testing::Test {
 protected:
  HostNmcli()
      // One folder per process: the clang and GCC builds' cases may run at once.
      : dir((std::filesystem::path(::testing::TempDir()) / ("wlan-host-" + std::to_string(getpid()))).string()),
        programs((std::filesystem::remove_all(dir), dir + "/bin")) {
    // The files are written in the body, once remove_all has cleared whatever an earlier run with
    // the same process id left; written sooner, they would be wiped with the rest.
    WriteNmcliWorld(dir);
    programs.Write("nmcli", StandInScript(dir));
  }
  ~HostNmcli() override {
    // With an error code, remove_all reports a file it cannot remove instead of throwing; an
    // exception leaving a destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::vector<std::string> Calls() { return Lines(dir + "/calls"); }
  // The script appends to this file, so it is removed between rows to let Calls show the commands
  // of one step. Removing a file that is not there is no error.
  void Forget() { std::filesystem::remove(dir + "/calls"); }
  std::string dir;
  StandInPrograms programs;
  // The id ending in 1 is the one the service accepts for wlan0; the cases pass an id ending in 2
  // to get "not found".
  uint8_t guid[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
};

// Runs the settings through HWlanNic::ProfileXml, so most rows test the service on profile text
// the program itself makes and not on XML written by hand. Authentication 1 with cipher 0 is an
// open network; any other pair sets securityEnabled. The key is copied without a length check, so
// it must fit m_KeyStr.
std::u16string ProfileFor(const char* ssid, int32_t auth, int32_t cipher, const char* key, int32_t bss = 1) {
  HWlanConnectConfig c;
  c.ssid = HDot11Ssid::From(ssid);
  c.bssType = bss;
  c.securityEnabled = auth != 1 || cipher != 0;
  c.authAlgorithm = auth;
  c.cipherAlgorithm = cipher;
  const std::u16string k = WidenBytes(key);
  std::copy(k.begin(), k.end(), c.m_KeyStr);
  std::u16string name;
  return HWlanNic::ProfileXml(c, name);
}
}  // namespace

TEST(HostWlanText, TerseFieldsAndTheNetworksOfTheList) {
  // A backslash makes the next character plain text, so "Clinic\:5G:Infra" is two fields and not
  // three. An empty line is one empty field, each closing colon opens one more, and a backslash
  // with nothing after it is kept.
  const struct {
    const char* line;
    std::vector<std::string> fields;
  } lines[] = {
      {"a:b", {"a", "b"}},
      {"Clinic\\:5G:Infra", {"Clinic:5G", "Infra"}},
      {"back\\\\slash::", {"back\\slash", "", ""}},
      {"", {""}},
      {"end\\", {"end\\"}},
  };
  for (const auto& c : lines) EXPECT_EQ(SplitTerseLine(c.line), c.fields) << c.line;

  // Clinic:5G shows how access points merge: the joined one has signal 78 at 270 Mbit/s, the other
  // 81 at 130. The record takes the stronger signal, 81, but the rate of the joined one, 270000000
  // bit/s. A network that is not joined has rate 0, even where its line says 54 Mbit/s.
  const struct {
    const char* ssid;
    int32_t bss, auth, cipher;
    bool secured, connected;
    uint32_t signal, rate;
  } nets[] = {
      {"Clinic:5G", 1, 7, 4, true, true, 81, 270000000},
      {"VETP02-0042", 1, 1, 0, false, false, 65, 0},
      {"Old-WEP", 1, 1, 0x101, true, false, 30, 0},
      {"Staff", 1, 6, 4, true, false, 55, 0},
      {"Legacy", 1, 4, 2, true, false, 12, 0},
      {"Field", 2, 1, 0, false, false, 15, 0},
  };
  const std::vector<HHostNetwork> got = ParseHostNetworks(kAir);
  // Has to be an ASSERT: the loop below runs to the size of got and uses the same index into nets.
  ASSERT_EQ(got.size(), std::size(nets)) << "one per SSID, the hidden one left out";
  for (size_t i = 0; i < got.size(); ++i) {
    const HWlanNetworkRecord& r = got[i].record;
    SCOPED_TRACE(nets[i].ssid);
    EXPECT_EQ(r.ssid.Text(), nets[i].ssid);
    EXPECT_EQ(r.bssType, nets[i].bss);
    EXPECT_EQ(r.authAlgorithm, nets[i].auth);
    EXPECT_EQ(r.cipherAlgorithm, nets[i].cipher);
    EXPECT_EQ(r.securityEnabled, nets[i].secured);
    EXPECT_EQ(r.connected, nets[i].connected);
    EXPECT_EQ(r.signalQuality, nets[i].signal);
    EXPECT_EQ(got[i].rate, nets[i].rate);
  }
  // A signal of 9999 is held to 100, and a following line with too few fields does not cost the
  // good record before it.
  EXPECT_TRUE(ParseHostNetworks("*:x:Infra:9999:WPA2:99999999 Mbit/s\nshort:line\n").front().record.signalQuality ==
              100u);
}

TEST_F(HostNmcli, TheListShowsTheHostsProfilesAndTheAdapterItsAddress) {
  HHostWlanService host(dir + "/net");
  std::vector<HWlanNetworkRecord> list;
  ASSERT_EQ(host.GetAvailableNetworkList(guid, list), WLAN_OK);
  // Six networks are in the air, and the one with a stored profile appears twice: first as the
  // profile's entry, which carries the connected mark, then as the bare network without either.
  // That makes 6 + 1 = 7.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[0].ssid.Text(), "Clinic:5G");
  EXPECT_TRUE(list[0].hasProfile && list[0].connected);
  EXPECT_EQ(list[0].profileName, u"Clinic:5G");
  EXPECT_EQ(list[1].ssid.Text(), "Clinic:5G");
  EXPECT_FALSE(list[1].hasProfile || list[1].connected);
  EXPECT_FALSE(list[2].hasProfile);

  std::vector<std::u16string> names;
  ASSERT_EQ(host.GetProfileList(guid, names), WLAN_OK);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Clinic:5G"})) << "the wired connection is no profile";

  std::vector<HWlanAdapterRecord> adapters;
  ASSERT_EQ(host.GetAdapters(adapters), WLAN_OK);
  // eth0 is in the net folder too, but only wlan0 has a "wireless" entry there.
  ASSERT_EQ(adapters.size(), 1u);
  EXPECT_EQ(adapters[0].addressLength, 6u);
  EXPECT_EQ(adapters[0].address[5], 0x01);
  // Nothing has joined yet, so the script finds no "shown" file and prints only an empty gateway
  // line; the adapter must then report the all-zero address.
  EXPECT_EQ(adapters[0].ip, "0.0.0.0");

  uint8_t other[16] = {};
  other[15] = 2;
  EXPECT_EQ(host.GetAvailableNetworkList(other, list), WLAN_ERROR_NOT_FOUND);
  // Without the file the script's cat fails, and its exit status becomes that of the script.
  std::filesystem::remove(dir + "/air");
  EXPECT_EQ(host.GetAvailableNetworkList(guid, list), WLAN_ERROR_GEN_FAILURE) << "nmcli's failure is no empty air";
}

TEST_F(HostNmcli, AProfileBecomesAConnectionWithItsKeyOnlyOnStandardInput) {
  // An empty "added" means that the profile must be refused before any connection is added. Reason
  // 3 is a bad key: "short" has too few characters, and the key with a line break would put a
  // second command, "quit", into the editor's input. The last row names a profile that exists
  // while overwriting is not allowed. Rows share one world, so the connections of earlier rows are
  // still there in later ones.
  const struct {
    std::u16string xml;
    bool overwrite;
    uint32_t result, reason;
    std::string added;  // the tail of the add command
    std::string input;  // what the editor read
  } cases[] = {
      {ProfileFor("Ward", 7, 4, "k3y-8ch!"), true, WLAN_OK, 0,
       "ssid Ward wifi-sec.key-mgmt wpa-psk",
       "set 802-11-wireless-security.psk k3y-8ch!\nsave persistent\nquit\n"},
      {ProfileFor("Old-WEP", 2, 0x101, "A1B2C3D4E5"), true, WLAN_OK, 0,
       "ssid Old-WEP wifi-sec.key-mgmt none wifi-sec.auth-alg shared wifi-sec.wep-key-type key "
       "wifi-sec.wep-tx-keyidx 0",
       "set 802-11-wireless-security.wep-key0 A1B2C3D4E5\nsave persistent\nquit\n"},
      {ProfileFor("VETP02-0042", 1, 0, ""), true, WLAN_OK, 0, "ssid VETP02-0042", ""},
      {ProfileFor("Field", 1, 0, "", 2), true, WLAN_OK, 0, "ssid Field 802-11-wireless.mode adhoc", ""},
      {ProfileFor("Staff", 6, 4, ""), true, WLAN_ERROR_BAD_PROFILE, 2, "", ""},
      {ProfileFor("Ward", 7, 4, "short"), true, WLAN_ERROR_BAD_PROFILE, 3, "", ""},
      {ProfileFor("Ward", 7, 4, "k3y-8ch!\nquit"), true, WLAN_ERROR_BAD_PROFILE, 3, "", ""},
      {u"<WLANProfile><name>x</name></WLANProfile>", true, WLAN_ERROR_BAD_PROFILE, 1, "", ""},
      {ProfileFor("Clinic:5G", 1, 0, ""), false, WLAN_ERROR_INVALID_PARAMETER, 0, "", ""},
  };
  HHostWlanService host(dir + "/net");
  for (const auto& c : cases) {
    SCOPED_TRACE(NarrowChars(c.xml.substr(0, 200)));
    Forget();
    std::filesystem::remove(dir + "/stdin");
    // Starts at a value no row expects, so a result of 0 shows that SetProfile wrote the reason on
    // success as well.
    uint32_t reason = 9;
    ASSERT_EQ(host.SetProfile(guid, c.xml, c.overwrite, reason), c.result);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(ReadAll(dir + "/stdin"), c.input);
    const std::vector<std::string> calls = Calls();
    const auto add = std::find_if(calls.begin(), calls.end(),
                                  [](const std::string& l) { return l.rfind("connection add", 0) == 0; });
    if (c.added.empty()) {
      EXPECT_EQ(add, calls.end());
      continue;
    }
    ASSERT_NE(add, calls.end());
    EXPECT_NE(add->find("ifname wlan0 " + c.added), std::string::npos) << *add;
    // A program's arguments can be seen in the process list, so the key may appear in no recorded
    // command, not just be absent from the add.
    for (const std::string& line : calls) EXPECT_EQ(line.find("k3y"), std::string::npos) << line;
  }
  std::vector<std::u16string> names;
  ASSERT_EQ(host.GetProfileList(guid, names), WLAN_OK);
  // Ward is still listed although two later rows tried to overwrite it with bad keys: a refused
  // profile must not cost the stored one. The ad-hoc network's connection has "-adhoc" added to
  // its name.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Clinic:5G", u"Ward", u"Old-WEP", u"VETP02-0042", u"Field-adhoc"}));

  // Written again: the old connection goes first, so there is one.
  uint32_t reason = 0;
  ASSERT_EQ(host.SetProfile(guid, ProfileFor("Ward", 7, 4, "an0ther-key"), true, reason), WLAN_OK);
  ASSERT_EQ(host.GetProfileList(guid, names), WLAN_OK);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Ward"), 1);
  EXPECT_EQ(host.DeleteProfile(guid, u"Ward"), WLAN_OK);
  // The connection is gone by now; for a name it does not find, the script's delete exits with 10.
  EXPECT_EQ(host.DeleteProfile(guid, u"Ward"), WLAN_ERROR_NOT_FOUND);
  // A key nmcli's editor refuses leaves no connection behind.
  std::ofstream(dir + "/fail-edit") << "";
  // The script has already added the connection when the edit step fails, so the service must
  // delete it again for the count below to be 0.
  EXPECT_EQ(host.SetProfile(guid, ProfileFor("Ward", 7, 4, "k3y-8ch!"), true, reason), WLAN_ERROR_BAD_PROFILE);
  EXPECT_EQ(reason, 3u);
  ASSERT_EQ(host.GetProfileList(guid, names), WLAN_OK);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Ward"), 0);
}

TEST_F(HostNmcli, AProfilesPositionIsTheHostsAutoconnectOrder) {
  {
    std::ofstream(dir + "/connections", std::ios::app) << "Ward:802-11-wireless\nHome:802-11-wireless\n";
  }
  // Neither Ward nor Clinic:5G gets a priority file, so both count as 0 and keep the order of the
  // connections file behind Home with 5.
  std::ofstream(dir + "/ssid.Ward") << "Ward";
  std::ofstream(dir + "/ssid.Home") << "Home";
  std::ofstream(dir + "/priority.Home") << "5";
  HHostWlanService host(dir + "/net");
  std::vector<std::u16string> names;
  ASSERT_EQ(host.GetProfileList(guid, names), WLAN_OK);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Home", u"Clinic:5G", u"Ward"})) << "highest priority first";

  // Each row starts from the order the row before left. Three profiles end with priorities 2, 1, 0
  // from first to last, and only changed ones are written. In the first row Home goes from 5 to 2
  // and Ward from 0 to 1, while Clinic:5G stays at 0: two writes. Asking again for the same order
  // writes none, and position 7 is past the end, so Home becomes last.
  const struct {
    std::u16string name;
    uint32_t position, result;
    std::vector<std::u16string> order;
    size_t writes;  // priorities that had to change
  } cases[] = {
      {u"Ward", 1, WLAN_OK, {u"Home", u"Ward", u"Clinic:5G"}, 2},
      {u"Clinic:5G", 0, WLAN_OK, {u"Clinic:5G", u"Home", u"Ward"}, 3},
      {u"Clinic:5G", 0, WLAN_OK, {u"Clinic:5G", u"Home", u"Ward"}, 0},
      {u"Home", 7, WLAN_OK, {u"Clinic:5G", u"Ward", u"Home"}, 2},
      {u"Nowhere", 0, WLAN_ERROR_NOT_FOUND, {u"Clinic:5G", u"Ward", u"Home"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(NarrowChars(c.name) + " to " + std::to_string(c.position));
    Forget();
    EXPECT_EQ(host.SetProfilePosition(guid, c.name, c.position), c.result);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& l) { return l.rfind("connection modify", 0) == 0; }),
              static_cast<std::ptrdiff_t>(c.writes));
    ASSERT_EQ(host.GetProfileList(guid, names), WLAN_OK);
    EXPECT_EQ(names, c.order);
  }
  uint8_t other[16] = {};
  other[15] = 2;
  EXPECT_EQ(host.SetProfilePosition(other, u"Home", 0), WLAN_ERROR_NOT_FOUND);
}

namespace {
// Builds one route message of 24 bytes, a 16-byte header and 8 zero bytes. A length of 0 stands
// for the true size; any other value is put into the header as it is, so the header can disagree
// with the bytes.
std::vector<uint8_t> RouteMessage(uint16_t type, uint32_t length = 0) {
  std::vector<uint8_t> m(NLMSG_ALIGN(sizeof(nlmsghdr)) + 8, 0);
  nlmsghdr h{};
  h.nlmsg_len = length ? length : static_cast<uint32_t>(m.size());
  h.nlmsg_type = type;
  // The header is copied in because a byte vector is no nlmsghdr object to write through.
  std::memcpy(m.data(), &h, sizeof h);
  return m;
}
std::vector<uint8_t> Cut(std::vector<uint8_t> a, size_t n) {
  a.resize(n);
  return a;
}
// A full message is 24 bytes, a multiple of netlink's alignment of 4, so the second header lands
// just where a reader looks for it.
std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
bool WaitSet(HOperationSystem::HEvent& e) { return e.Wait(500) == 0; }  // ticks: 5 s at most
}  // namespace

TEST(HostAddressWatch, OnlyAnAddressAddedOrRemovedIsAChange) {
  // All messages of one read are looked at, so an address behind a route still counts. A header
  // whose length is below its own 16 bytes or beyond the bytes given ends the search, since the
  // next message cannot be found from it: the last row holds a real address message that must not
  // be reached.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool change;
  } cases[] = {
      {"added", RouteMessage(RTM_NEWADDR), true},
      {"removed", RouteMessage(RTM_DELADDR), true},
      {"a link", RouteMessage(RTM_NEWLINK), false},
      {"a route, then an address", Joined(RouteMessage(RTM_NEWROUTE), RouteMessage(RTM_NEWADDR)), true},
      {"longer than the bytes", RouteMessage(RTM_NEWADDR, 4096), false},
      {"shorter than its header", RouteMessage(RTM_NEWADDR, 4), false},
      {"cut header", Cut(RouteMessage(RTM_NEWADDR), 8), false},
      {"a bad one first", Joined(RouteMessage(RTM_NEWLINK, 2), RouteMessage(RTM_NEWADDR)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(HoldsAddressChange(c.bytes.data(), c.bytes.size()), c.change) << c.what;
}

TEST(HostAddressWatch, AWaiterIsSetByTheHostsNextAddressChange) {
  int fds[2];
  // Stands in for the kernel's route socket: the service watches one end and the test sends on the
  // other. Datagrams keep each message whole, as netlink does.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds), 0);
  // Declared outside the block so that it outlives the service, which is handed a pointer to it.
  HOperationSystem::HEvent changed(false, true);
  {
    HHostWlanService host("/nonexistent", fds[0]);
    host.NotifyAddressChange(&changed);
    const std::vector<uint8_t> link = RouteMessage(RTM_NEWLINK), addr = RouteMessage(RTM_DELADDR);
    // The link message goes first, so the watch must read past it and go on to the address
    // message.
    ASSERT_EQ(send(fds[1], link.data(), link.size(), 0), static_cast<ssize_t>(link.size()));
    ASSERT_EQ(send(fds[1], addr.data(), addr.size(), 0), static_cast<ssize_t>(addr.size()));
    EXPECT_TRUE(WaitSet(changed));
    // Once per registration: a cancelled waiter is left alone.
    host.NotifyAddressChange(&changed);
    host.CancelAddressChange(&changed);
  }  // the watch ends with the service
  close(fds[1]);
}

// Adds an address to the loopback device of the network namespace it runs
// in, so it runs only when asked to (HALCYRA_TEST_CHANGES_ADDRESSES=1, best
// under "unshare -rn") and with the right to change addresses; a run that
// dies half-way must not leave the machine's own namespace changed.
TEST(HostAddressWatch, TheKernelsRouteSocketTellsOfAnAddressAddedElsewhere) {
  const char* asked = std::getenv("HALCYRA_TEST_CHANGES_ADDRESSES");
  if (!asked || std::string(asked) != "1") GTEST_SKIP() << "changes the namespace's addresses: not asked to";
  const int probe = OpenAddressSocket();
  ASSERT_GE(probe, 0);
  close(probe);
  HOperationSystem::HEvent changed(false, true);
  HHostWlanService host("/nonexistent");
  // Registered before the address is added, so that the change cannot come before there is a
  // waiter.
  host.NotifyAddressChange(&changed);
  // Any failure of the command, a missing "ip" program included, skips the case instead of failing
  // it.
  if (RunHostProgram({"ip", "address", "add", "10.251.7.9/32", "dev", "lo"}).status != 0)
    GTEST_SKIP() << "no right to change an address here";
  EXPECT_TRUE(WaitSet(changed));
  (void)RunHostProgram({"ip", "address", "del", "10.251.7.9/32", "dev", "lo"});
}

namespace {
// The order of the bases matters: HostNmcli is built first, so the folder and the script exist
// before the service is made, and it is destroyed last, so the folder outlasts the manager's
// parts.
class WlanOverHost : public HostNmcli, protected WlanManagerParts {
 protected:
  WlanOverHost() { Make(std::make_unique<HHostWlanService>(dir + "/net")); }
};
}  // namespace

TEST_F(WlanOverHost, TheManagerScansJoinsAndLeavesThroughNmcli) {
  ASSERT_EQ(manager->Scan(0), 0);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_SCANNED));
  manager->JoinWorkers();

  // The open network has no stored profile, so the manager has to add a connection before it can
  // bring it up. The script's "up" then writes the "shown" file from "address", and that is where
  // the interface's address below comes from.
  ASSERT_EQ(manager->Connect("VETP02-0042", 0, true), 0);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_CONNECTED));
  manager->JoinWorkers();
  EXPECT_EQ(manager->State(), WLAN_STATE_CONNECTED);
  EXPECT_EQ(manager->Interface(0)->GetIpAddressText(true), "192.168.50.20");
  const std::vector<std::string> calls = Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "-w 30 connection up id VETP02-0042 ifname wlan0"), calls.end());

  log.codes.clear();
  ASSERT_EQ(manager->Disconnect(0), 0);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_DISCONNECTED));
  manager->JoinWorkers();
  // "device disconnect" removes the "shown" file, so the address falls back to zeros.
  EXPECT_EQ(manager->Interface(0)->GetIpAddressText(true), "0.0.0.0");
  const std::vector<std::string> after = Calls();
  EXPECT_NE(std::find(after.begin(), after.end(), "connection delete id VETP02-0042"), after.end())
      << "the manager's own profile goes with the link";
  EXPECT_NE(std::find(after.begin(), after.end(), "device disconnect wlan0"), after.end());
}

TEST_F(WlanOverHost, AJoinOrScanNmcliRefusesIsAFailureNotASuccess) {
  std::ofstream(dir + "/fail-up") << "";
  // Connect still returns 0, because the refusal only comes from nmcli later and is reported as a
  // status. Clinic:5G has a stored profile, so it is the "up" command that fails here.
  ASSERT_EQ(manager->Connect("Clinic:5G", 0, true), 0);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_FAILED));
  manager->JoinWorkers();
  EXPECT_EQ(manager->State(), WLAN_STATE_DISCONNECTED);

  std::ofstream(dir + "/fail-scan") << "";
  log.codes.clear();
  ASSERT_EQ(manager->Scan(0), 0);
  // A mail that must not come cannot be waited for. Once the workers are joined, whatever they
  // posted is in the queue, so draining it and passing it on by hand shows that no "scanned"
  // status is among it.
  manager->JoinWorkers();
  for (const HMessage& m : queue.Drain()) sender.PublishMail(m.mailId, m.param, m.data);
  EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), WLAN_STATUS_SCANNED), 0);
}

TEST_F(WlanOverHost, AnAutomaticJoinsNewProfileComesSecondInTheHostsJoinOrder) {
  ASSERT_EQ(manager->Scan(0), 0);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_SCANNED));
  manager->JoinWorkers();
  (void)manager->AutoConnect(0);
  manager->JoinWorkers();
  // The stored profile stays the host's first choice, the probe's open
  // network made into a profile comes after it.
  EXPECT_EQ(ReadAll(dir + "/priority.Clinic:5G"), "1");
  EXPECT_FALSE(std::filesystem::exists(dir + "/priority.VETP02-0042")) << "its priority was 0 already";
  // A second service sees only what nmcli's files hold, so the order is shown to be stored with
  // the host and not in the manager.
  HHostWlanService host(dir + "/net");
  std::vector<std::u16string> names;
  ASSERT_EQ(host.GetProfileList(guid, names), WLAN_OK);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Clinic:5G", u"VETP02-0042"}));
}
