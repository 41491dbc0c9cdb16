// The WLAN manager over the simulated wireless service: profiles it writes,
// joining, leaving and scanning on its worker threads, whose mails 658 the
// test publishes as the application loop does, and the state mails 666.
#include <gtest/gtest.h>

#include <functional>

#include <systemd/sd-journal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/kernel/HLoopMails.h"
#include "support/AppMailQueue.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/wlan/HJournalEventLog.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/application/periapp/wlan/WlanStatusLog.h"

namespace {
std::string Narrow(const std::u16string& s) { return NarrowChars(s); }

using Net = HSimWlanService::Network;

// The manager owns the simulated service; sim is a plain pointer to it, valid until the base's
// destructor has joined the workers and released the manager. Through it a test looks behind the
// manager, at the stored profiles and the actual link.
class WlanOverSim : public ::testing::Test, protected WlanManagerParts {
 protected:
  WlanOverSim() {
    auto owned = std::make_unique<HSimWlanService>();
    sim = owned.get();
    sim->SetNetworks({{"Open-1", 1, false, 1, 0, 60, "", "192.168.1.20"},
                      {"Secure-2", 1, true, 7, 4, 80, "k3y-8ch!", "192.168.1.30"},
                      {"Local-3", 1, false, 1, 0, 30, "", "169.254.7.9"}});
    Make(std::move(owned));
  }
  HSimWlanService* sim = nullptr;
};
}  // namespace

TEST(WlanProfile, TheXmlFollowsTheNetworksSecurity) {
  HWlanConnectConfig open;
  // The SSID is six raw bytes, the last outside ASCII. The hex element repeats the bytes (50 72 6F
  // 62 65 C4), while the name elements and the returned profile name widen C4 to the character
  // U+00C4.
  open.ssid = HDot11Ssid::From("Probe\xC4");
  std::u16string name;
  EXPECT_EQ(HWlanNic::ProfileXml(open, name),
            u"<?xml version=\"1.0\" ?>\n"
            u"<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\n"
            u"<name>Probe\u00C4</name>\n<SSIDConfig>\n<SSID>\n<hex>50726F6265C4</hex>\n<name>Probe\u00C4</name>\n"
            u"</SSID>\n<nonBroadcast>false</nonBroadcast>\n</SSIDConfig>\n<connectionType>ESS</connectionType>\n"
            u"<connectionMode>auto</connectionMode>\n<autoSwitch>true</autoSwitch>\n<MSM>\n<security>\n"
            u"<authEncryption>\n<authentication>open</authentication>\n<encryption>none</encryption>\n"
            u"<useOneX>false</useOneX>\n</authEncryption>\n</security>\n</MSM>\n</WLANProfile>");
  EXPECT_EQ(name, u"Probe\u00C4");

  // The numbers 7 and 4 give WPA2PSK with AES and a passphrase, 2 and 0x101 shared WEP with a
  // network key at index 0, 3 and 2 WPA with TKIP and no key. In the third row security is 0, so
  // the same 7 and 4 are ignored and the profile is open. That row is also ad hoc: the returned
  // name gains a suffix although a name element still reads plain Net.
  const struct {
    int32_t bss, security, auth, cipher;
    std::vector<std::u16string> has, lacks;
    std::u16string name;
  } cases[] = {
      {1, 1, 7, 4, {u"<authentication>WPA2PSK<", u"<encryption>AES<", u"<keyType>passPhrase<", u"<keyMaterial>k3y<"},
       {u"<keyIndex>"}, u"Net"},
      {1, 1, 2, 0x101, {u"<authentication>shared<", u"<encryption>WEP<", u"<keyType>networkKey<", u"<keyIndex>0<"},
       {u"passPhrase"}, u"Net"},
      {2, 0, 7, 4, {u"<connectionType>IBSS<", u"<name>Net</name>", u"<authentication>open<", u"<encryption>none<"},
       {u"<sharedKey>"}, u"Net-adhoc"},
      {1, 1, 3, 2, {u"<authentication>WPA<", u"<encryption>TKIP<"}, {u"<sharedKey>"}, u"Net"},
  };
  for (const auto& c : cases) {
    HWlanConnectConfig config;
    config.ssid = HDot11Ssid::From("Net");
    config.bssType = c.bss;
    config.securityEnabled = c.security;
    config.authAlgorithm = c.auth;
    config.cipherAlgorithm = c.cipher;
    std::copy_n(u"k3y", 3, config.m_KeyStr);
    const std::u16string xml = HWlanNic::ProfileXml(config, name);
    for (const auto& h : c.has) EXPECT_NE(xml.find(h), std::u16string::npos) << Narrow(h);
    for (const auto& l : c.lacks) EXPECT_EQ(xml.find(l), std::u16string::npos) << Narrow(l);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(WlanOverSim, JoiningAnOpenNetworkWritesItsProfileAndTheLogEventLeavesIt) {
  // The name is looked up before anything is written, so an unknown network leaves no profile
  // behind.
  EXPECT_EQ(manager->Connect("Nowhere", 0, true), -11);
  EXPECT_TRUE(sim->ProfileNames().empty()) << "no profile for a network not in the list";

  ASSERT_EQ(manager->Connect("Open-1", 0, true), 0);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_CONNECTED));
  EXPECT_EQ(manager->State(), WLAN_STATE_CONNECTED);
  EXPECT_EQ(sim->ProfileNames(), (std::vector<std::string>{"Open-1"}));
  EXPECT_NE(sim->ProfileXml("Open-1").find(u"<authentication>open<"), std::u16string::npos);
  EXPECT_EQ(manager->LastJoinedSsid(), "Open-1");
  HWlanAvailableNetworkData joined;
  ASSERT_TRUE(GetConnectedNetwork(&joined));
  EXPECT_EQ(joined.ssid, "Open-1");
  EXPECT_EQ(joined.ipAddress, "192.168.1.20");
  EXPECT_TRUE(manager->IsNetworkConnected("Open-1", 0));

  // The lost-link event of the log: the own profile goes, the link too.
  log.codes.clear();
  // The fixture's watcher has no event log to read, so the test publishes the event itself. The
  // log is cleared before a wait because PumpUntil returns at once when its code is already there.
  sender.PublishMail(WLAN_EVENT_MAIL, 0, WLAN_CODE_LOG_LOST);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_DISCONNECTED));
  EXPECT_TRUE(sim->ProfileNames().empty());
  EXPECT_EQ(sim->ConnectedSsid(), "");
  EXPECT_EQ(manager->State(), WLAN_STATE_DISCONNECTED);
  EXPECT_FALSE(GetConnectedNetwork(nullptr));
}

// Names and keys with XML's own marks (and a Latin-1 letter) join with a
// profile xmllint reads, whose name, SSID and key come back whole.
TEST_F(WlanOverSim, AJoinsProfileIsWellFormedXmlWhateverTheNetworksNameAndKey) {
  if (!ProgramAvailable("xmllint")) GTEST_SKIP() << "xmllint missing";
  const struct {
    std::string ssid, key;
  } cases[] = {{"+probe+", ""}, {"A&B <\"C\"> 'd'\xC4", ""}, {"Lab&Co", "p<a>s&s\"w'd"}};
  TempRoot root;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ssid);
    const bool secured = !c.key.empty();
    sim->SetNetworks({{c.ssid, 1, secured, secured ? 7 : 1, secured ? 4 : 0, 70, c.key, "192.168.1.40"}});
    // Connect works from the manager's list and not from the service's, so the new network has to
    // be read in before it can be joined.
    ASSERT_EQ(manager->RefreshNetworkList(0, nullptr, 8), 0);
    manager->SetDefaultKey(c.key);
    // Without this the connected code of the round before would satisfy PumpUntil before this join
    // had finished.
    log.codes.clear();
    ASSERT_EQ(manager->Connect(c.ssid, 0, true), 0);
    ASSERT_TRUE(PumpUntil(WLAN_STATUS_CONNECTED));
    EXPECT_EQ(sim->ConnectedSsid(), c.ssid);
    const std::vector<std::string> names = sim->ProfileNames();
    ASSERT_NE(std::find(names.begin(), names.end(), c.ssid), names.end());
    std::string utf8;
    // The XML declaration names no encoding, so xmllint takes the file as UTF-8 and the UTF-16
    // text must be converted. Two bytes reach up to U+07FF, enough for the Latin-1 letter here:
    // U+00C4 gives 0xC0 | 3 = C3 and 0x80 | 4 = 84.
    for (char16_t ch : sim->ProfileXml(c.ssid)) {
      if (ch < 0x80) {
        utf8 += static_cast<char>(ch);
      } else {
        utf8 += static_cast<char>(0xC0 | (ch >> 6));
        utf8 += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
    const std::string file = root.Path() + "/profile.xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(file, std::ios::binary) << utf8;
    EXPECT_EQ(RunProgram({"xmllint", "--noout", file}).status, 0) << utf8;
    log.codes.clear();
    manager->Disconnect(0);
    ASSERT_TRUE(PumpUntil(WLAN_STATUS_DISCONNECTED));
  }
}

// Answer 0x4001 lets the join go on and Connect returns 0; with 0x4002 the join is given up,
// Connect returns -3 and no link may remain.
TEST_F(WlanOverSim, AJoinGivenUpOnItsWaitScreenEndsDisconnected) {
  const struct {
    intptr_t answer;
    int32_t result;
    const char* joined;
  } cases[] = {{0x4001, 0, "Open-1"}, {0x4002, -3, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    int32_t shown = 0;
    // The screen holds references to this round's counter and answer, so it must not run after the
    // round. The next SetWaitScreen replaces it before the next Connect.
    manager->SetWaitScreen([&](HWlanManager&) {
      ++shown;
      return c.answer;
    });
    EXPECT_EQ(manager->Connect("Open-1", 0, true), c.result);
    EXPECT_EQ(shown, 1);
    if (c.result == 0) {
      EXPECT_TRUE(PumpUntil(WLAN_STATUS_CONNECTED));
    }
    manager->JoinWorkers();
    EXPECT_EQ(sim->ConnectedSsid(), c.joined);
    (void)sim->Disconnect(manager->Interface(0)->Guid());
    while (queue.Drain().size() > 0) {
    }
  }
  // Not waiting: no screen.
  int32_t shown = 0;
  manager->SetWaitScreen([&](HWlanManager&) { return ++shown, intptr_t{0x4002}; });
  ASSERT_EQ(manager->Connect("Open-1", 0, false), 0);
  EXPECT_EQ(shown, 0);
  manager->JoinWorkers();
}

TEST_F(WlanOverSim, EitherLogEventLeavesTheNetworkAndOtherCodesDoNot) {
  const struct {
    intptr_t code;
    bool leaves;
  } cases[] = {{WLAN_CODE_LOG_REFUSED, true}, {WLAN_CODE_LOG_LOST, true}, {13, false}, {7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(manager->Connect("Open-1", 0, false), 0);
    queue.Drain();
    log.codes.clear();
    sender.PublishMail(WLAN_EVENT_MAIL, 0, c.code);
    // Leaving runs on a worker: read too early, the link could still be Open-1 for the codes that
    // end it.
    manager->JoinWorkers();
    EXPECT_EQ(sim->ConnectedSsid(), c.leaves ? "" : "Open-1");
    // Brings each round back to no link. For the first two codes the link is already gone, and the
    // simulated service still answers 0.
    ASSERT_EQ(sim->Disconnect(manager->Interface(0)->Guid()), 0u);
    queue.Drain();
  }
}

TEST_F(WlanOverSim, TheOutcomeOfAJoinIsItsStateMail) {
  const struct {
    const char* ssid;
    const char* key;
    int32_t status, state;
  } cases[] = {
      {"Secure-2", "k3y-8ch!", WLAN_STATUS_CONNECTED, WLAN_STATE_CONNECTED},
      {"Secure-2", "wrongkey", WLAN_STATUS_FAILED, WLAN_STATE_DISCONNECTED},
      {"Local-3", "", WLAN_STATUS_LINK_LOCAL, WLAN_STATE_ADDRESS_RESTRICTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ssid + std::string(" ") + c.key);
    manager->SetDefaultKey(c.key);
    log.codes.clear();
    // The result is 0 for the wrong key too: it tells that the attempt was made, while the outcome
    // comes by the state mail.
    ASSERT_EQ(manager->Connect(c.ssid, 0, true), 0);
    ASSERT_TRUE(PumpUntil(c.status));
    manager->JoinWorkers();
    EXPECT_EQ(manager->State(), c.state);
    EXPECT_EQ(manager->IsIpRestricted(0), c.state == WLAN_STATE_ADDRESS_RESTRICTED);
    if (c.status == WLAN_STATUS_CONNECTED) {
      EXPECT_NE(sim->ProfileXml(c.ssid).find(u"<keyMaterial>k3y-8ch!<"), std::u16string::npos);
    }
    // The profile is written before the attempt, so it is there to delete after a failed or
    // restricted join as well. The second call finds none and returns -11.
    ASSERT_EQ(manager->DeleteProfile(c.ssid, 0), 0);
    EXPECT_EQ(manager->DeleteProfile(c.ssid, 0), -11) << "no stored profile";
    ASSERT_EQ(sim->Disconnect(manager->Interface(0)->Guid()), 0u);
    while (queue.Drain().size() > 0) {
    }
    manager->RefreshNetworkList(0, nullptr, 8);
  }
}

TEST_F(WlanOverSim, AScanRefreshesTheListAndRepeatedNoticesReactOnce) {
  ASSERT_EQ(manager->Scan(0), 0);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_SCANNED));
  EXPECT_EQ(manager->State(), WLAN_STATE_SCANNED);
  EXPECT_EQ(sim->Calls(), (std::vector<std::string>{"scan"}));
  manager->JoinWorkers();

  // Notices while nobody waits: a join reported twice reacts once, a leave
  // reported twice too; a failed attempt is a failure.
  HWlanNotification joined{WLAN_NOTIFY_CONNECTION_COMPLETE, HDot11Ssid::From("Open-1"), u"Open-1"};
  HWlanNotification left{WLAN_NOTIFY_DISCONNECTED, HDot11Ssid::From("Open-1"), u""};
  HWlanNotification failed{WLAN_NOTIFY_CONNECTION_FAILED, HDot11Ssid::From("Open-1"), u""};
  // Five notices make three mails: the second join and the second leave repeat a state already
  // reached and are dropped. What remains is 12 for the join, 11 for the leave and 3 for the
  // failure, in that order.
  for (const auto* n : {&joined, &joined, &left, &left, &failed}) sim->Announce(*n);
  std::vector<intptr_t> events;
  for (const HMessage& m : queue.Drain())
    if (m.mailId == MAIL_WLAN_STATE) {
      events.push_back(m.data);
      sender.PublishMail(m.mailId, m.param, m.data);
    }
  EXPECT_EQ(events, (std::vector<intptr_t>{12, 11, 3}));
  EXPECT_EQ(log.codes, (std::vector<int32_t>{WLAN_STATUS_SCANNED, WLAN_STATUS_JOINED, WLAN_STATUS_DISCONNECTED,
                                             WLAN_STATUS_FAILED}));
}

namespace {
// The simulated service, with a look at the manager's list while the
// interface scans (as the probe dialog or the monitor may take it from
// another thread).
class ScanWatchedSim : public HSimWlanService {
 public:
  // The hook runs first, on the thread that asked for the list, so it sees the manager at a moment
  // when the new records are not there yet.
  uint32_t GetAvailableNetworkList(const uint8_t guid[16], std::vector<HWlanNetworkRecord>& out) override {
    if (during) during();
    return HSimWlanService::GetAvailableNetworkList(guid, out);
  }
  std::function<void()> during;
};
class WlanScanWatched : public ::testing::Test, protected WlanManagerParts {
 protected:
  WlanScanWatched() {
    auto owned = std::make_unique<ScanWatchedSim>();
    sim = owned.get();
    sim->SetNetworks({{"Probe-A", 1, false, 1, 0, 80, "", "192.168.1.20"}, {"B", 1, false, 1, 0, 30, "", ""}});
    Make(std::move(owned));
  }
  ScanWatchedSim* sim = nullptr;
};
}  // namespace

// A refresh replaces the list whole: while the interface scans, readers see
// the last list, never an empty one; a failed scan leaves none.
TEST_F(WlanScanWatched, WhileTheInterfaceScansTheLastListStays) {
  std::vector<size_t> seen;
  // The hook is called from inside RefreshNetworkList, so AvailableNetworks must work while a
  // refresh is going on; a manager that held a non-recursive lock on its list during the service
  // call would hang here. One entry in seen means one read of the service per refresh.
  sim->during = [&] { seen.push_back(manager->AvailableNetworks().size()); };
  ASSERT_EQ(manager->RefreshNetworkList(0, nullptr, 8), 0);
  EXPECT_EQ(seen, std::vector<size_t>{2}) << "the list went empty during the scan";
  EXPECT_EQ(manager->AvailableNetworks().size(), 2u);
  sim->during = nullptr;
  sim->SetNetworks({{"Probe-A", 1, false, 1, 0, 80, "", "192.168.1.20"}});
  ASSERT_EQ(manager->RefreshNetworkList(0, nullptr, 8), 0);
  EXPECT_EQ(manager->AvailableNetworks().size(), 1u) << "the new list in its place";
  // Unlike the scan in progress above, a failed refresh clears the list, so nobody goes on with
  // the networks of an earlier read.
  EXPECT_EQ(manager->RefreshNetworkList(5, nullptr, 8), -1) << "no such interface";
  EXPECT_TRUE(manager->AvailableNetworks().empty());
}

TEST_F(WlanOverSim, TheListShowsTheLinkThenThePreferredThenBySignal) {
  sim->SetNetworks({{"A", 1, false, 1, 0, 40, "", ""},
                    {"B", 1, false, 1, 0, 70, "", "192.168.1.5"},
                    {"C", 1, false, 1, 0, 70, "", ""},
                    {"D", 1, false, 1, 0, 90, "", ""}});
  ASSERT_EQ(manager->RefreshNetworkList(0, nullptr, 8), 0);
  for (const char* ssid : {"B", "D"}) ASSERT_EQ(manager->Connect(ssid, 0, false), 0);
  // D's profile first: the preferred one; B stays joined.
  ASSERT_EQ(sim->SetProfilePosition(manager->Interface(0)->Guid(), u"D", 0), 0u);
  // The loop joined D last, so the link is put back on B at the service itself, and the manager
  // learns of it by the refresh.
  ASSERT_EQ(sim->Connect(manager->Interface(0)->Guid(), u"B"), 0u);
  ASSERT_EQ(manager->RefreshNetworkList(0, nullptr, 8), 0);
  std::vector<std::string> order;
  for (const auto& e : manager->AvailableNetworks()) order.push_back(e.ssid);
  // B leads by its link although D is stronger (90 against 70). D follows with the preferred
  // profile, then C with 70 and A with 40.
  EXPECT_EQ(order, (std::vector<std::string>{"B", "D", "C", "A"}));
  // Each network once, the stored profile's record standing for it.
  EXPECT_TRUE(manager->HasProfile("B", 0));
  // The listed SSID "B" is one byte long, so one byte is compared and a longer name with the same
  // start counts as a match. A is listed too, but has no profile.
  EXPECT_TRUE(manager->HasProfile("Bextended", 0)) << "compared over the network's SSID length";
  EXPECT_FALSE(manager->HasProfile("A", 0));
}

TEST_F(WlanOverSim, AnArrivingAdapterStartsTheAutomaticJoinOfThePreferredProfile) {
  // This join serves to leave a profile behind. The link is then cut at the service and the mails
  // are thrown away, so the automatic join starts with a stored profile and an empty log.
  ASSERT_EQ(manager->Connect("Open-1", 0, false), 0);
  ASSERT_EQ(sim->Disconnect(manager->Interface(0)->Guid()), 0u);
  queue.Drain();
  log.codes.clear();
  sender.PublishMail(MAIL_WLAN_STATE, 0, 9);
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_CONNECTED));
  EXPECT_EQ(log.codes.front(), WLAN_STATUS_ADAPTER);
  EXPECT_TRUE(manager->IsActive());
  EXPECT_EQ(sim->ConnectedSsid(), "Open-1");
  // With a join running the automatic one does nothing; a second arrival
  // while active neither.
  log.codes.clear();
  sender.PublishMail(MAIL_WLAN_STATE, 0, 9);
  EXPECT_TRUE(log.codes.empty());
}

TEST_F(WlanOverSim, TicksFindTheAdapterAndRemindWhileNotConnected) {
  for (int32_t i = 0; i < 50; ++i) sender.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_TRUE(manager->IsActive());
  ASSERT_TRUE(PumpUntil(WLAN_STATUS_SCANNED)) << "the 50th tick scans";
  manager->JoinWorkers();
  log.codes.clear();
  // These are ticks 51 to 600, in which one reminder is due. The queue is not pumped meanwhile, so
  // the log shows what the manager publishes during the ticks themselves.
  for (int32_t i = 50; i < 600; ++i) sender.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_EQ(log.codes, (std::vector<int32_t>{WLAN_STATUS_REDISPLAY}));
}

TEST_F(WlanOverSim, WithoutAnAdapterEveryOperationSaysSo) {
  // The adapter goes after Make has read interfaces and networks, so the calls below must notice
  // the change and not answer from what was read then.
  sim->SetAdapterPresent(false);
  for (int32_t i = 0; i < 600; ++i) sender.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_FALSE(manager->IsActive());
  EXPECT_TRUE(log.codes.empty());
  EXPECT_EQ(manager->InterfaceCount(), 0u);
  EXPECT_EQ(manager->RefreshNetworkList(0, nullptr, 8), -1);
  EXPECT_TRUE(manager->AvailableNetworks().empty());
  EXPECT_FALSE(manager->IsNetworkConnected("Open-1", 0));
  EXPECT_FALSE(manager->HasProfile("Open-1", 0));
  // The answer is -1 and not -11 because the interface is checked before the name is looked up.
  EXPECT_EQ(manager->Connect("Open-1", 0, true), -1);
  EXPECT_EQ(manager->Disconnect(0), -1);
  EXPECT_EQ(manager->Scan(0), -1);
  EXPECT_EQ(manager->DeleteProfile("Open-1", 0), -1);
}

TEST(WlanPieces, ProbeSsidsAndTheResultRing) {
  // Stars or plus signs count when they stand at both ends with something between them: "*abc*" is
  // 4 and "+ab+" is 5, while "*abc" and "**" are 0.
  const struct {
    const char* ssid;
    int32_t kind;
  } cases[] = {{"VETP02-0042", 1}, {"WLP20x", 2}, {"+ab+", 5}, {"**", 0}, {"*abc", 0}, {"*abc*", 4}, {"Home", 0}};
  for (const auto& c : cases) EXPECT_EQ(ClassifyProbeSsid(c.ssid), c.kind) << c.ssid;

  // The automatic join's candidate.
  auto entry = [](const char* ssid, uint32_t signal, bool preferred, bool secured, bool profile) {
    HWlanAvailableNetworkData e;
    e.ssid = ssid;
    e.signalQuality = signal;
    e.preferred = preferred;
    e.secured = secured;
    e.hasProfile = profile;
    if (profile) e.profileName = std::u16string(u"p-") + std::u16string(ssid, ssid + std::strlen(ssid));
    return e;
  };
  // The strongest eligible network wins. An entry marked preferred is passed over, so Open at 10
  // beats Pref at 90; a secured one needs a stored profile, so Kept at 20 beats Locked at 90; and
  // a signal of 0 is no candidate, even when it is alone.
  const struct {
    std::vector<HWlanAvailableNetworkData> list;
    const char* picked;  // null: none
  } picks[] = {
      {{entry("A", 40, false, false, false), entry("B", 60, false, false, false)}, "B"},
      {{entry("A", 60, false, false, false), entry("B", 60, false, false, false)}, "A"},  // the first of equals
      {{entry("Pref", 90, true, false, true), entry("Open", 10, false, false, false)}, "Open"},
      {{entry("Locked", 90, false, true, false), entry("Kept", 20, false, true, true)}, "Kept"},
      {{entry("Silent", 0, false, false, false)}, nullptr},
      {{}, nullptr},
  };
  for (const auto& p : picks) {
    std::string ssid;
    std::u16string profile;
    const bool found = PickAutoConnectNetwork(p.list, ssid, profile);
    EXPECT_EQ(found, p.picked != nullptr) << (p.picked ? p.picked : "none");
    if (p.picked) {
      EXPECT_EQ(ssid, p.picked);
    }
  }

  HLockFreeRing<HWlanConnectRecord, 64> ring;
  HWlanConnectRecord r;
  for (int32_t i = 0; i < 63; ++i) {
    r.code = i;
    ASSERT_TRUE(ring.Push(r)) << i;
  }
  // With 64 slots the ring takes 63 records, the usual price for telling full from empty by two
  // positions. The refused push must change nothing: 0 to 62 then come out in order.
  EXPECT_FALSE(ring.Push(r)) << "holds one less than its capacity";
  for (int32_t i = 0; i < 63; ++i) {
    ASSERT_TRUE(ring.Pop(r));
    EXPECT_EQ(r.code, i);
  }
  EXPECT_FALSE(ring.Pop(r));
}

TEST(WlanManager, TheHostsWirelessInterfacesAreThoseWithAWirelessPart) {
  const ScratchFolder scratch("wlan-sysnet");
  const std::filesystem::path net = scratch.Path();
  // Linux shows a wireless interface by a wireless folder under its entry, which eth0 and lo lack
  // here. The names come back sorted, wlan0 before wlp2s0, whatever the order of creation.
  for (const char* d : {"wlp2s0/wireless", "eth0", "lo", "wlan0/wireless"}) std::filesystem::create_directories(net / d);
  EXPECT_EQ(HHostWlanService(net.string()).InterfaceNames(), (std::vector<std::string>{"wlan0", "wlp2s0"}));
  EXPECT_TRUE(HHostWlanService((net / "none").string()).InterfaceNames().empty());
}

TEST(WlanJournal, TheSupplicantsLinkMessagesAreTheWatchersEvents) {
  const struct {
    const char* message;
    bool event;
    uint32_t id;
  } cases[] = {
      {"wlan0: CTRL-EVENT-DISCONNECTED bssid=00:16:3e:00:00:01 reason=4", true, 1007},
      {"wlan0: CTRL-EVENT-ASSOC-REJECT bssid=00:16:3e:00:00:01 status_code=17", true, 1005},
      {"wlan0: CTRL-EVENT-AUTH-REJECT 00:16:3e:00:00:01 auth_type=0", true, 0xC0001066u},
      {"wlan0: CTRL-EVENT-SSID-TEMP-DISABLED id=0 ssid=\"Probe\" auth_failures=1", true, 0xC0001067u},
      {"wlan0: CTRL-EVENT-CONNECTED - Connection to 00:16:3e:00:00:01 completed", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t id = 0;
    EXPECT_EQ(JournalMessageEventId(c.message, id), c.event) << c.message;
    if (c.event) {
      EXPECT_EQ(id, c.id) << c.message;
    }
  }
  // The host's journal opens here as on the scanner, holding no records
  // that are not the supplicant's.
  HJournalEventLog journal;
  if (journal.Open()) {
    uint32_t count = 0;
    EXPECT_TRUE(journal.GetRecordCount(count));
  }
}

TEST(WlanJournal, ALostLinkMessageWrittenToTheJournalIsReadBackAsItsEvent) {
  // A program of the test's own name, so that no supplicant reader on this
  // machine takes the message for its own.
  const std::string identifier = "halcyra-wlan-test-" + std::to_string(getpid());
  HOperationSystem::HEvent change(false, false);  // outlives the journal's follower
  HJournalEventLog journal(identifier);
  // A machine whose journal cannot be written or opened skips the test. The change notice is
  // requested before the message is sent, so the entry cannot arrive before anyone listens.
  if (!std::filesystem::exists("/run/systemd/journal/socket") || !journal.Open() || !journal.NotifyChange(&change))
    GTEST_SKIP() << "no journal to write to here";
  const std::string id = "SYSLOG_IDENTIFIER=" + identifier;
  ASSERT_EQ(sd_journal_send("MESSAGE=wlan0: CTRL-EVENT-DISCONNECTED bssid=00:16:3e:00:00:01 reason=4", id.c_str(),
                            nullptr),
            0);
  // The journal stores the entry on its own time: each change is a chance,
  // under a deadline.
  uint32_t count = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The count is read after every wait, whether the event was set or the 100 ms ran out, so a
  // signal that comes early or not at all merely delays the result.
  while (count == 0 && std::chrono::steady_clock::now() < deadline) {
    (void)change.Wait(100);
    ASSERT_TRUE(journal.GetRecordCount(count));
  }
  ASSERT_EQ(count, 1u);
  std::vector<HEventLogRecord> records;
  uint32_t needed = 0;
  ASSERT_EQ(journal.Read(1, 1024, records, needed), HEventLogRead::Read);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].eventId, 1007u);
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // The difference may be ten minutes either way, wide enough for a slow run, yet a zero time or
  // one in another unit would fail.
  EXPECT_LT(std::llabs(now - static_cast<int64_t>(records[0].timeGenerated)), 600) << "stamped with the entry's time";
}
