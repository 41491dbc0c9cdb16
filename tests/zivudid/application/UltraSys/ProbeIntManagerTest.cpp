// The probe interface manager: what a selector interrupt does with the
// probe key and with the probes found in the sockets, and the probe link's
// scan for connected probes, on stored probes of each kind and a selector
// that answers what each case needs.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/HProbeIntManager.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "support/SimUsbProbeSession.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/usb/simprobe/HSimStorageDrive.h"

namespace {

class ScriptedSelector : public HProbeSocketSelector {
 public:
  void ReadSockets(std::array<int32_t, 3>& ids, uint8_t& multi, int32_t) override {
    ids = sockets;
    multi = 1;
  }
  int32_t GetSocketProbeId(int32_t socket, int32_t) override { return sockets[static_cast<size_t>(socket)]; }
  int32_t GetMode() override { return mode; }
  uint32_t ReadStatus() override { return status; }
  void Acknowledge(uint32_t) override { ++acks; }
  void SelectSocket(int32_t socket) override { selected.push_back(socket); }
  bool Settle() override { return false; }

  std::array<int32_t, 3> sockets{};
  int32_t mode = 0;
  uint32_t status = 0;
  int32_t acks = 0;
  std::vector<int32_t> selected;
};

struct Mail {
  int32_t receiver, mail, param;
  intptr_t data;
  bool operator==(const Mail&) const = default;
};

class Tap : public HObject {
 public:
  Tap(int32_t id, std::vector<Mail>* log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& m) override {
    // A probe parameter's value is logged, not its address.
    const intptr_t data = m.mailId == 661 ? 0 : m.mailId == 660 && m.data ? *reinterpret_cast<const uint8_t*>(m.data) : m.data;
    m_log->push_back({GetObjectId(), m.mailId, m.param, data});
    if (m.mailId == 24973) m.result = frozen;
  }
  intptr_t frozen = 0;

 private:
  std::vector<Mail>* m_log;
};

// Stored probes: 5 without a kind, 12 with a freeze key, 10 for socket 0
// only where a selector takes several, 11 a volume probe.
class ProbeInterface : public PodFixture {
 protected:
  void SetUp() override {
    PodFixture::SetUp();
    WriteProbe("LV-5", Linear());
    WriteKind("KEY", 12, 0x20);
    WriteKind("ONE", 10, 0x40);
    WriteKind("VOL", 11, 0x51);
    saved = link.Sockets();
    link.Sockets() = HProbeSockets{};
    link.Sockets().multiSocket = 1;
    HProbeSocketSelector::Install(&selector);
    // The imaging root installs the link's host; here there is no root.
    link.SetHost(&GetImagingProbeLinkHost());
    manager = std::make_unique<HProbeIntManager>();
  }
  void TearDown() override {
    manager.reset();
    link.SetHost(nullptr);
    HProbeSocketSelector::Install(nullptr);
    link.Sockets() = saved;
    link.SetProbeIdOption(0);
    link.SetLinkType(0);
    link.SetState(0);
    PodFixture::TearDown();
  }
  void WriteKind(const char* name, uint16_t id, uint8_t type) {
    HProbeModel m = Linear();
    m.type = type;
    WriteProbe(name, m, false, id, name);
  }
  std::vector<Mail> Interrupt(uint32_t status, ScriptedSelector* installed = nullptr) {
    log.clear();
    (installed ? *installed : selector).status = status;
    HObject sender;
    sender.SendMail(HProbeIntManager::kObjectId, HProbeIntManager::kSelectorInterrupt, 0, 0);
    return log;
  }

  HProbeLink& link = HProbeLink::GetInstance();
  HProbeSockets saved;
  ScriptedSelector selector;
  std::unique_ptr<HProbeIntManager> manager;
  std::vector<Mail> log;
  Tap root{3761, &log}, slots{3663, &log}, terminal{930, &log};
};

TEST_F(ProbeInterface, StatusWithoutAnEventIsOnlyAcknowledged) {
  for (uint32_t status : {0x0u, 0x2u, 0x10u, 0x12u}) {
    selector.acks = 0;
    EXPECT_TRUE(Interrupt(status).empty()) << status;
    EXPECT_EQ(selector.acks, 1) << status;
  }
}

TEST_F(ProbeInterface, TheProbeKeyTogglesFreezeOnlyOnAProbeWithAKey) {
  const Mail asked{3761, 24973, 0, 0};
  struct Case {
    int32_t probe;
    intptr_t frozen;
    uint32_t status;
    std::vector<Mail> want;
  };
  const Case cases[] = {
      {12, 0, 0x8, {asked, {3761, 24972, 0, 1}}},
      {12, 1, 0x8 | 0x1, {asked, {3761, 24972, 0, 0}}},  // the key before a socket change
      {5, 0, 0x8, {asked}},
      {12, 0, 0x4, {asked}},  // an event with nothing to do
  };
  for (const Case& c : cases) {
    link.Sockets().ids = {c.probe, 0, 0};
    root.frozen = c.frozen;
    EXPECT_EQ(Interrupt(c.status), c.want) << c.probe << " " << c.status;
    EXPECT_EQ(manager->FrozenAtInterrupt(), c.frozen != 0);
  }
}

TEST_F(ProbeInterface, ASocketChangeTellsTheSlotsWhatBecameOfTheCurrentSocket) {
  const Mail asked{3761, 24973, 0, 0};
  struct Case {
    int32_t found, inUse, current;
    std::vector<Mail> slotMails;
    const char* what;
  };
  const Case cases[] = {
      {5, 5, 0, {{3663, 24523, 0, 0}}, "the same probe"},
      {5, 7, 0, {{3663, 24339, 0, 5}}, "another probe: switch to it"},
      {5, 7, 2, {{3663, 24339, 2, 5}}, "in the current socket"},
      {0, 5, 0, {{3663, 24523, 1, 0}}, "empty"},
      {99, 5, 0, {{3663, 24523, 1, 0}}, "a probe the store does not know counts as none"},
      {12, 12, 0, {{3663, 24436, 0, 0}, {3663, 24523, 1, 0}}, "a probe of a kind that came in: a change, whatever it is"},
  };
  for (const Case& c : cases) {
    link.Sockets().ids = {};
    link.Sockets().inUse = c.inUse;
    link.Sockets().current = c.current;
    selector.sockets = {};
    selector.sockets[static_cast<size_t>(c.current)] = c.found;
    std::vector<Mail> want = {asked};
    want.insert(want.end(), c.slotMails.begin(), c.slotMails.end());
    EXPECT_EQ(Interrupt(0x1), want) << c.what;
    EXPECT_EQ(link.Sockets().ids[static_cast<size_t>(c.current)], c.found == 99 ? 0 : c.found) << c.what;
  }
}

TEST_F(ProbeInterface, FrozenTheManagerRereadsEverySocketAndOnlyNotesAChange) {
  root.frozen = 1;
  selector.mode = 2;
  selector.sockets = {5, 99, 10};
  // A socket-0-only probe beyond socket 0 under a selector is the change.
  EXPECT_EQ(Interrupt(0x20), (std::vector<Mail>{{3761, 24973, 0, 0}, {3663, 24436, 0, 0}}));
  EXPECT_EQ(link.Sockets().ids, (std::array<int32_t, 3>{5, 0, 10}));
  // Without a selector the manager goes back to socket 0.
  struct NoSelector : ScriptedSelector {
    bool HasSelector() override { return false; }
  } none;
  HProbeSocketSelector::Install(&none);
  link.Sockets().current = 2;
  root.frozen = 0;
  none.sockets = {5, 0, 0};
  link.Sockets().inUse = 5;
  EXPECT_EQ(Interrupt(0x1, &none), (std::vector<Mail>{{3761, 24973, 0, 0}, {3663, 24523, 0, 0}}));
  EXPECT_EQ(link.Sockets().current, 0);
  EXPECT_EQ(none.selected, std::vector<int32_t>{0});
}

TEST_F(ProbeInterface, WithoutTheBoardTheScanTakesTheLinkedProbeIntoSocketZero) {
  ASSERT_FALSE(HBackboneDev::Instance().IsOpen());
  struct Case {
    int32_t linkType, option;
    std::array<int32_t, 3> ids;
    int32_t count, state;
    std::vector<Mail> mails;
  };
  const Mail refused0{3663, 24553, 0, 0}, askId{930, 659, 0, 0}, readId{930, 661, 1, 0};
  const Case cases[] = {
      {0, 5, {5, 0, 0}, 3, 1, {askId, readId, refused0}},
      {2, 11, {11, 0, 0}, 4, 1, {askId, readId, refused0}},  // a volume probe adds a socket
      {0, 99, {0, 0, 0}, 3, 0, {askId, readId, refused0}},   // not in the store
      {1, 5, {0, 0, 0}, 3, 0, {refused0}},                   // no link: nobody to ask
  };
  for (const Case& c : cases) {
    link.SetLinkType(c.linkType);
    link.SetProbeIdOption(c.option);
    log.clear();
    std::array<int32_t, 3> ids{7, 7, 7};
    uint8_t multi = 0;
    link.ScanProbes(ids, multi);
    EXPECT_EQ(ids, c.ids) << c.option;
    EXPECT_EQ(multi, 1);
    EXPECT_EQ(link.Sockets().mode, 2);
    EXPECT_EQ(link.GetSocketCount(), c.count) << c.option;
    EXPECT_EQ(link.GetState(), c.state) << c.option;
    EXPECT_EQ(log, c.mails) << c.option;
  }
}

TEST_F(ProbeInterface, SocketSelectionKeepsTheCurrentSocketForAnythingOutsideTheThree) {
  link.Sockets().current = 2;
  link.SelectSocket(static_cast<uint32_t>(-1));
  link.SelectSocket(1);
  link.SelectSocket(3);
  EXPECT_EQ(link.Sockets().current, 1);
  EXPECT_EQ(selector.selected, (std::vector<int32_t>{2, 1, 1}));
}

TEST_F(ProbeInterface, TheSelectorInterruptLineIsTakenWhileTheManagerLives) {
  manager.reset();
  RaiseInterrupt(HProbeIntManager::kInterruptLine);
  EXPECT_EQ(PendingInterrupts() & HProbeIntManager::kInterruptLine, 0u);
  manager = std::make_unique<HProbeIntManager>();
  RaiseInterrupt(HProbeIntManager::kInterruptLine);
  EXPECT_NE(PendingInterrupts() & HProbeIntManager::kInterruptLine, 0u);
  InitInterrupts();
}


// The probe slots' way back to a USB probe the manager lost: it is selected
// again and reads again; an open probe is left as it is and a wireless link
// opens nothing. The terminal hears of it only for a mass-storage probe.
class UsbProbeReopen : public ProbeInterface, public SimUsbProbeSession {
 protected:
  UsbProbeReopen() : SimUsbProbeSession(HSimProbeConfig{}) {}
};

TEST_F(UsbProbeReopen, ALostUsbProbeIsSelectedAgainAndAWirelessLinkOpensNothing) {
  ASSERT_TRUE(opened);
  struct Case {
    const char* name;
    int32_t linkType;
    bool lose, reopened;
    bool pulled = false;  // out of its socket while lost, then back
  };
  const Case cases[] = {{"lost on its USB link", 4, true, true},
                        {"still open", 4, false, true},
                        {"lost under a wireless link", 5, true, false},
                        {"pulled out and plugged back", 4, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mng->BuildProbeList();
    mng->SelectProbe(0, "", 1);
    link.SetLinkType(0);
    link.SetLinkType(c.linkType);
    if (c.pulled) sim.SetPlugged(false);
    if (c.lose) mng->DropLostProbe();
    if (c.pulled) {
      sim.SetPlugged(true);
      // The manager's list still names the probe it dropped: selecting that
      // row opens nothing.
      mng->SelectProbe(0, "", 1);
      EXPECT_EQ(mng->IsOpened(), 0) << "open with no probe behind it";
    }
    ASSERT_EQ(mng->IsOpened() == 1, !c.lose);
    log.clear();
    link.ReopenUsbProbe();
    EXPECT_EQ(mng->IsOpened() == 1, c.reopened);
    int32_t word = 0;
    if (c.reopened) {
      EXPECT_GT(mng->ReadReg(HSimProbe::kRegisterBase + 4 * 18, &word, 1), 0) << "the probe reads again";
    }
    EXPECT_TRUE(log.empty()) << "a USB probe's terminal is not told";
  }
}

// A mass-storage probe selected again tells its terminal so (the byte 0x80),
// except while the imaging starts.
class StorageProbeReopen : public ProbeInterface {
 protected:
  StorageProbeReopen() : drive(temp.Path() + "/probe.img", 'E', 0, 64 * 1024, 9) { clock->SetAutoAdvance(true); }
  ~StorageProbeReopen() override { HUsbProbeMng::DestroyInstance(); }
  TempRoot temp;
  ScopedFakeClock clock;
  AppMailQueue app;
  HSimStorageDrive drive;
};

TEST_F(StorageProbeReopen, ALostStorageProbeTellsItsTerminalOnlyOutsideTheImagingStartUp) {
  ASSERT_TRUE(drive.Ready());
  HUsbProbeMng* mng = HUsbProbeMng::Instance();
  ASSERT_EQ(mng->BuildProbeList(), 1);
  for (const bool startingUp : {false, true}) {
    SCOPED_TRACE(startingUp ? "during the start-up" : "after it");
    mng->SelectProbe(0, "", 1);
    ASSERT_EQ(link.GetLinkType(), 3);
    mng->DropLostProbe();
    log.clear();
    {
      std::unique_ptr<HImagingStartUp> running(startingUp ? new HImagingStartUp : nullptr);
      EXPECT_EQ(HImagingStartUp::Running(), startingUp);
      link.ReopenUsbProbe();
    }
    EXPECT_FALSE(HImagingStartUp::Running());
    EXPECT_EQ(mng->IsOpened(), 1);
    EXPECT_EQ(link.GetLinkType(), 3);
    const std::vector<Mail> told = {{930, 660, 3, 0x80}};
    EXPECT_EQ(log, startingUp ? std::vector<Mail>{} : told);
  }
}

}  // namespace

namespace {

TEST_F(ProbeInterface, ALinkTypeChangeMovesTheStateAndAUsbLinkOutlivesAWirelessOne) {
  struct Case {
    int32_t from, to;
    bool dialog;
    int32_t type, state;
  };
  const Case cases[] = {
      {0, 4, false, 4, 1}, {0, 3, false, 3, 1},  // USB: linked
      {0, 5, false, 5, 2}, {0, 2, false, 2, 2},  // wireless: ready at once
      {0, 5, true, 5, 1},                        // unless a probe dialog is open
      {4, 5, false, 4, 1}, {3, 2, false, 3, 1},  // USB stays
      {5, 4, false, 4, 1}, {4, 0, false, 0, 0}, {5, 1, false, 1, 0},
  };
  for (const Case& c : cases) {
    link.SetLinkType(0);
    link.SetLinkType(c.from);
    link.SetDialogOpen(c.dialog);
    link.SetLinkType(c.to);
    EXPECT_EQ(link.GetLinkType(), c.type) << c.from << " to " << c.to;
    EXPECT_EQ(link.GetState(), c.state) << c.from << " to " << c.to;
  }
  link.SetDialogOpen(false);
}

// What the stream restart saw of the link when it ran.
std::vector<std::pair<int32_t, int32_t>> g_resets;  // (type asked, state then)

TEST_F(ProbeInterface, ANewWirelessLinkRestartsItsStreamsBeforeItIsReady) {
  link.SetLinkType(0);
  link.SetStreamReset([](int32_t type) { g_resets.emplace_back(type, HProbeLink::GetInstance().GetState()); });
  struct Case {
    int32_t from, to;
    size_t resets;
  };
  const Case cases[] = {{0, 5, 1}, {0, 2, 1}, {2, 5, 1}, {0, 4, 0}, {4, 5, 0}, {5, 5, 0}, {5, 0, 0}};
  for (const Case& c : cases) {
    link.SetLinkType(0);
    link.SetLinkType(c.from);
    g_resets.clear();
    link.SetLinkType(c.to);
    ASSERT_EQ(g_resets.size(), c.resets) << c.from << " to " << c.to;
    if (c.resets == 1) {
      EXPECT_EQ(g_resets[0], std::make_pair(c.to, 1)) << "linked, not yet ready";
      EXPECT_EQ(link.GetState(), 2);
    }
  }
  link.SetStreamReset(nullptr);
  link.SetLinkType(0);
}

TEST_F(ProbeInterface, LosingTheLinkOnTheApplicationThreadTellsTheSlotsAndFreezes) {
  link.SetLinkType(4);
  log.clear();
  std::thread([&] { link.SetLinkType(0); }).join();
  EXPECT_TRUE(log.empty()) << "a probe thread sends nothing";
  link.SetLinkType(4);
  RecordApplicationThread();
  link.SetLinkType(0);
  link.SetLinkType(0);  // no change, nothing more
  SetApplicationThreadId(0);
  EXPECT_EQ(log, (std::vector<Mail>{{3663, 24588, 0, 0}, {3761, 24972, 1, 1}}));
}

}  // namespace
