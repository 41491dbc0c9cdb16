// The front-end transmitters, the post-processing change transmitter and
// the front-end holders: which records reach which receivers, when, and
// how often; and the exam-mode number they publish.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HFeExamMode.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HMiti.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HPostUnAdjustableParaTransmitter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"

namespace {

// A receiver that logs "name:mail" and keeps a copy of what a block held.
class Receiver : public HFeParaReceiver {
 public:
  Receiver(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
  void ReceiveFeParameter(const HFeParaRecord& record) override {
    m_log->push_back(m_name + ":" + std::to_string(record.mailId));
    records.push_back(record);
    if (record.mailId == PostParaMail::kBlocks) {
      for (const HRealPostParaChangedInfo& r : *reinterpret_cast<const std::vector<HRealPostParaChangedInfo>*>(record.data)) {
        const auto* b = static_cast<const uint8_t*>(r.data);
        blocks.push_back({r.kind, r.id, std::vector<uint8_t>(b, b + r.size)});
      }
    }
    if (record.mailId == HolderMail::kPendingBlock) pending.push_back(*reinterpret_cast<const HFePendingList*>(record.data));
  }
  struct Block {
    int32_t kind, id;
    std::vector<uint8_t> bytes;
  };
  std::vector<HFeParaRecord> records;
  std::vector<Block> blocks;
  std::vector<HFePendingList> pending;

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
};

class TransmitterTest : public ::testing::Test {
 protected:
  ~TransmitterTest() override { HFeParaTransmitterManager::DeleteInstance(); }
  HFeParaTransmitter& Channel(int32_t c) { return HFeParaTransmitterManager::Instance().Channel(c); }
  std::vector<std::string> log;
};

TEST_F(TransmitterTest, ImagesFirstThenCinePartitionsEachInRegistrationOrder) {
  Receiver a("a", &log), b("b", &log), cine("cine", &log);
  HFeParaTransmitter& bc = Channel(kFeChannelBC);
  EXPECT_TRUE(bc.AddCinePartition(&cine));
  EXPECT_TRUE(bc.AddImage(&a));
  EXPECT_TRUE(bc.AddImage(&b));
  EXPECT_EQ(bc.ReceiverCount(), 3);
  EXPECT_TRUE(bc.Transmit(1900, 7));
  EXPECT_EQ(log, (std::vector<std::string>{"a:1900", "b:1900", "cine:1900"}));
  EXPECT_EQ(a.records[0].data, 7);
  EXPECT_FALSE(Channel(kFeChannelM).Transmit(1900, 7)) << "another channel has nobody";
  HFeParaTransmitterManager::Instance().ResetAll();
  EXPECT_EQ(bc.ReceiverCount(), 0);
  EXPECT_FALSE(bc.Transmit(1900, 8));
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(TransmitterTest, ANinthReceiverOfAListIsRefused) {
  std::vector<std::unique_ptr<Receiver>> receivers;
  HFeParaTransmitter& pw = Channel(kFeChannelPw);
  for (int32_t i = 0; i < 9; ++i) {
    receivers.push_back(std::make_unique<Receiver>(std::to_string(i), &log));
    EXPECT_EQ(pw.AddImage(receivers.back().get()), i < 8) << i;
  }
  EXPECT_TRUE(pw.AddCinePartition(receivers.back().get())) << "the other list has its own room";
  pw.Transmit(1, 0);
  EXPECT_EQ(log.size(), 9u);
}

class PostTransmitterTest : public TransmitterTest {
 protected:
  PostTransmitterTest() {
    Channel(kFeChannelBC).AddImage(&bc);
    Channel(kFeChannelM).AddImage(&m);
  }
  void Mail(int32_t mailId, intptr_t data = 0) { sender.SendMail(HPostUnAdjustableParaTransmitter::kObjectId, mailId, 0, data); }
  void Queue(int32_t kind, int32_t id, std::vector<uint8_t> bytes) {
    HRealPostParaChangedInfo r{kind, id, bytes.data(), static_cast<int32_t>(bytes.size())};
    Mail(FeMail::kPostPara, reinterpret_cast<intptr_t>(&r));
    bytes.assign(bytes.size(), 0xEE);  // the transmitter keeps its own copy
  }

  Receiver bc{"bc", &log}, m{"m", &log};
  HObject sender{nullptr, HObject::AutoId{}};
  HPostUnAdjustableParaTransmitter post{nullptr};
};

TEST_F(PostTransmitterTest, OneBlockPerKindAndIdGoesOutWhenTheOutermostChangeEnds) {
  Mail(PostParaMail::kChangeBegin);
  Mail(PostParaMail::kChangeBegin);
  Queue(0, 3, {1, 2, 3, 4, 5});
  Queue(0, 3, {9, 8, 7, 6, 5});
  Queue(1, 3, {4});
  Queue(2, 3, {4});  // no such list
  EXPECT_EQ(post.GetPending(), 2);
  Mail(PostParaMail::kChangeEnd);
  EXPECT_TRUE(log.empty()) << "the inner end sends nothing";
  Mail(PostParaMail::kChangeEnd);
  EXPECT_EQ(log, (std::vector<std::string>{"bc:2061", "m:2061"}));
  ASSERT_EQ(bc.blocks.size(), 1u);
  EXPECT_EQ(bc.blocks[0].id, 3);
  EXPECT_EQ(bc.blocks[0].bytes, (std::vector<uint8_t>{9, 8, 7, 6, 5}));
  ASSERT_EQ(m.blocks.size(), 1u) << "kind 1 only on the second channel";
  EXPECT_EQ(m.blocks[0].kind, 1);
  EXPECT_EQ(post.GetPending(), 0);
  // Outside a change a block goes at once, also one of a new size.
  Queue(0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  ASSERT_EQ(bc.blocks.size(), 2u);
  EXPECT_EQ(bc.blocks[1].bytes.size(), 12u);
}

TEST_F(PostTransmitterTest, DisabledOrWithoutReceiversTheBlocksWait) {
  Mail(ParaCtrlMail::kPostHoldOutput, 0);
  Mail(PostParaMail::kChangeBegin);
  Queue(0, 1, {1});
  Mail(PostParaMail::kChangeEnd);
  EXPECT_TRUE(log.empty());
  Mail(ParaCtrlMail::kPostHoldOutput, 1);
  Mail(PostParaMail::kFlush);
  EXPECT_EQ(log, (std::vector<std::string>{"bc:2061"}));
  // Without a receiver the list stays for the next flush.
  HFeParaTransmitterManager::Instance().ResetAll();
  Queue(0, 2, {2});
  EXPECT_EQ(post.GetPending(), 1);
  Channel(kFeChannelBC).AddImage(&bc);
  // An end without a begin drives the nesting below 0; the forced flush
  // mends it.
  Mail(PostParaMail::kChangeEnd);
  EXPECT_EQ(post.GetNesting(), -1);
  Queue(0, 3, {3});
  EXPECT_EQ(post.GetPending(), 2) << "no flush below 0";
  Mail(PostParaMail::kFlush);
  EXPECT_EQ(post.GetNesting(), 0);
  EXPECT_EQ(post.GetPending(), 0);
  ASSERT_EQ(bc.blocks.size(), 3u);
  EXPECT_EQ(bc.blocks[2].id, 3);
  // Frozen means disabled.
  Mail(HolderMail::kFreeze, 1);
  EXPECT_FALSE(post.IsEnabled());
  Mail(HolderMail::kFreeze, 0);
  EXPECT_TRUE(post.IsEnabled());
}

class HolderTest : public TransmitterTest {
 protected:
  HolderTest() {
    Channel(kFeChannelBC).AddImage(&bc);
    Channel(kFeChannelAM).AddImage(&am);
  }
  // A parameter publishing its value.
  void Publish(int32_t sender, int32_t mail, intptr_t data) {
    HObject from(nullptr, sender);
    from.PublishMail(mail, ParaOp::kPublish, data);
  }
  void Manager(int32_t mail, intptr_t data = 0) { sender.SendMail(HolderMail::kManagerId, mail, 0, data); }

  Receiver bc{"bc", &log}, am{"am", &log};
  HObject sender{nullptr, HObject::AutoId{}};
  HFeHolderManager manager{nullptr};
};

TEST_F(HolderTest, ChangesInABatchGoOutOnceAtTheEndOutsideOneAtATime) {
  Publish(3565, 1900, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"bc:1900", "am:1900"})) << "outside a batch at once, and relayed";
  log.clear();
  Manager(HolderMail::kBatchOpen);
  Manager(HolderMail::kBatchOpen);
  Manager(HolderMail::kBatchOpened);
  Publish(3565, 1900, 5);
  Publish(3565, 1900, 6);
  Publish(3604, 1955, 9);
  Publish(3662, 1900, 1);  // the right mail from the wrong sender
  Publish(3565, 1901, 1);  // not in the list
  Manager(HolderMail::kBatchClose);
  EXPECT_EQ(log, (std::vector<std::string>{"bc:2058", "am:2058"}));
  Manager(HolderMail::kBatchClose);
  Manager(HolderMail::kBatchClosed);
  Manager(HolderMail::kBatchClose);  // an extra end stays at 0
  EXPECT_EQ(manager.GetNesting(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"bc:2058", "am:2058", "bc:24455", "am:24455", "bc:2059", "am:2059"}));
  ASSERT_EQ(bc.pending.size(), 1u);
  EXPECT_EQ(bc.pending[0].size(), 2u);
  EXPECT_EQ(bc.pending[0][0].mailId, 1900);
  EXPECT_EQ(bc.pending[0][0].data, 6) << "the second value";
  EXPECT_EQ(manager.BC()->Record().Get(1900), 6);
  EXPECT_TRUE(manager.BC()->Pending().empty());
}

TEST_F(HolderTest, HeldOutputCollectsAndTheRecordGoesOnRequest) {
  Manager(HolderMail::kHoldOutput, 0);
  Publish(3565, 1900, 5);
  Manager(HolderMail::kBatchOpen);
  Publish(3604, 1955, 9);
  Manager(HolderMail::kBatchClose);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(manager.BC()->Pending().size(), 1u) << "kept for the next batch end or the record";
  Manager(HolderMail::kHoldOutput, 1);
  Manager(HolderMail::kTransmitRecords);
  EXPECT_EQ(log, (std::vector<std::string>{"bc:2300", "am:2300"}));
  const auto* record = reinterpret_cast<const HFeModeRecord*>(bc.records[0].data);
  EXPECT_EQ(record->Get(1900), 5);
  EXPECT_EQ(record->Get(1955), 9);
  EXPECT_TRUE(manager.BC()->Pending().empty());
  // Freezing holds the output and counts as a batch level.
  Manager(HolderMail::kFreeze, 1);
  EXPECT_FALSE(HFeHolderBase::IsOutputEnabled());
  EXPECT_EQ(manager.GetNesting(), 1);
  Manager(HolderMail::kFreeze, 0);
  Manager(HolderMail::kFreeze, 0);
  EXPECT_TRUE(HFeHolderBase::IsOutputEnabled());
  EXPECT_EQ(manager.GetNesting(), 0);
}

TEST_F(HolderTest, TheScanZoomSnapshotIsTakenKeptAndReleased) {
  Publish(3565, 1900, 5);
  Publish(3667, HolderMail::kZoomSnapshot, 0);
  const HFrameDataBeforeScanZoom* snapshot = manager.BC()->Snapshot();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->record.Get(1900), 5);
  EXPECT_EQ(bc.records.back().data, reinterpret_cast<intptr_t>(snapshot)) << "sent with the snapshot's pointer";
  HFrameDataBeforeScanZoom given;
  given.record.values[1900] = 11;
  Publish(3667, HolderMail::kZoomSnapshot, reinterpret_cast<intptr_t>(&given));
  ASSERT_NE(manager.BC()->Snapshot(), nullptr);
  EXPECT_EQ(manager.BC()->Snapshot()->record.Get(1900), 11);
  // The holder's own copy goes on, not the sender's (which may be gone).
  EXPECT_EQ(bc.records.back().data, reinterpret_cast<intptr_t>(manager.BC()->Snapshot()));
  EXPECT_EQ(manager.BC()->Record().Get(HolderMail::kZoomSnapshot), reinterpret_cast<intptr_t>(manager.BC()->Snapshot()));
  EXPECT_FALSE(manager.BC()->Snapshot()->record.Has(HolderMail::kZoomSnapshot)) << "no snapshot inside the snapshot";
  Publish(3667, HolderMail::kZoomSnapshotRelease, 0);
  EXPECT_EQ(manager.BC()->Snapshot(), nullptr);
  // A released snapshot leaves the record: a whole record sent later never
  // carries its pointer.
  EXPECT_FALSE(manager.BC()->Record().Has(HolderMail::kZoomSnapshot));
}

// What a snapshot keeps of the mails that publish an address is what the
// address pointed at when it was taken, as bytes (little-endian): a source
// that changes or goes afterwards changes nothing in it.
TEST_F(HolderTest, TheSnapshotHoldsWhatTheAddressesPointedAt) {
  uint8_t tgc[8] = {1, 2, 3, 4, 5, 6, 7, 255};
  float frameRate = 21.5f, position = -1.25f;
  HMitiRecord miti;
  miti.values[0] = -3;
  std::snprintf(miti.text, sizeof miti.text, "MI 0.7 ");
  HPunctureShelfSpec bracket;
  bracket.Clear(7);
  bracket.name = "BRKT";
  bracket.thimbles.resize(1);
  Publish(3572, 1897, reinterpret_cast<intptr_t>(tgc));
  Publish(3612, 1942, reinterpret_cast<intptr_t>(&frameRate));
  Publish(3685, 1962, reinterpret_cast<intptr_t>(&miti));
  Publish(3790, 2039, reinterpret_cast<intptr_t>(&bracket));
  Publish(3790, 2042, reinterpret_cast<intptr_t>(&position));
  Publish(3790, 2043, 0);  // no address: a value of 0
  Publish(3565, 1900, 5);
  Publish(3667, HolderMail::kZoomSnapshot, 0);
  std::vector<uint8_t> bracketBytes;
  bracket.Write(bracketBytes);
  tgc[0] = 99;
  frameRate = 3.0f;
  position = 0;
  miti.values[0] = 8;
  miti.text[3] = '9';
  bracket.name = "OTHER";
  bracket.thimbles.clear();

  const HFrameDataBeforeScanZoom* snapshot = manager.BC()->Snapshot();
  ASSERT_NE(snapshot, nullptr);
  auto word = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  std::vector<uint8_t> mitiBytes = word(static_cast<uint32_t>(-3));
  for (int i = 0; i < 3; ++i) mitiBytes.insert(mitiBytes.end(), 4, 0);
  mitiBytes.insert(mitiBytes.end(), {'M', 'I', ' ', '0', '.', '7', ' '});
  mitiBytes.resize(16 + HMitiRecord::kTextBytes, 0);
  const std::map<int32_t, std::vector<uint8_t>> expected = {
      {1897, {1, 2, 3, 4, 5, 6, 7, 255}},
      {1942, word(std::bit_cast<uint32_t>(21.5f))},
      {1962, mitiBytes},
      {2039, bracketBytes},
      {2042, word(std::bit_cast<uint32_t>(-1.25f))},
  };
  EXPECT_EQ(snapshot->held, expected);
  EXPECT_EQ(snapshot->record.values, (std::map<int32_t, intptr_t>{{1900, 5}, {2043, 0}})) << "no address among the values";

  // Bytes read back are taken only for an address mail and in its form.
  struct Case {
    const char* name;
    int32_t mail;
    std::vector<uint8_t> bytes;
    bool taken;
  };
  const Case cases[] = {
      {"a frame rate", 1942, word(7), true},
      {"a frame rate of 3 bytes", 1942, {1, 2, 3}, false},
      {"a TGC curve of 7 zones", 1897, {1, 2, 3, 4, 5, 6, 7}, false},
      {"a bracket", 2039, bracketBytes, true},
      {"a bracket cut short", 2039, std::vector<uint8_t>(bracketBytes.begin(), bracketBytes.end() - 1), false},
      {"a plain value's mail", 1900, word(7), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HFrameDataBeforeScanZoom read;
    read.record.values[c.mail] = 0;
    EXPECT_EQ(read.TakeHeld(c.mail, c.bytes), c.taken);
    EXPECT_EQ(read.held.count(c.mail), c.taken ? 1u : 0u);
    EXPECT_EQ(read.record.Has(c.mail), !c.taken);
  }
}

// The PW image or cine partition, as the PW holder reaches it directly.
class ZivudidStub : public HObject {
 public:
  ZivudidStub(int32_t id, std::vector<std::string>* log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != HolderMail::kZivudidDirect) return;
    const auto* e = reinterpret_cast<const HFeChangeEntry*>(record.data);
    m_log->push_back(std::to_string(GetObjectId()) + ":" + std::to_string(e->mailId) + "=" + std::to_string(e->data));
  }

 private:
  std::vector<std::string>* m_log;
};

TEST_F(HolderTest, WithoutAPwReceiverTheLineGoesStraightToThePwImageAndCine) {
  ZivudidStub image(3813, &log), cine(3815, &log);
  Publish(3684, 1916, 40);
  Publish(3678, 1985, 2);  // the filter is not sent directly
  EXPECT_EQ(log, (std::vector<std::string>{"3813:1916=40", "3815:1916=40", "3813:1916=40", "3815:1916=40"}));
  const HFePendingList& pending = manager.Holder(kFeChannelPw)->Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].mailId, 1916);
  EXPECT_EQ(pending[1].mailId, 1985);
  // With a receiver the PW channel carries them as every other does.
  log.clear();
  Receiver pw("pw", &log);
  Channel(kFeChannelPw).AddImage(&pw);
  Publish(3684, 1916, 41);
  EXPECT_EQ(log, (std::vector<std::string>{"pw:1916"}));
}

TEST(HolderLists, EachHolderListensToItsShare) {
  struct Case {
    int32_t channel;
    size_t pairs;
    int32_t mail;
  };
  for (const Case& c : {Case{kFeChannelBC, 81, 1900}, Case{kFeChannelM, 45, 1893}, Case{kFeChannelPw, 20, 1916},
                        Case{kFeChannelCw, 12, 1984}, Case{kFeChannelEcg, 11, 2032}, Case{kFeChannelAM, 41, 1981},
                        Case{kFeChannelVolume, 20, 2197}}) {
    HFeHolderManager manager(nullptr);
    const HFeHolderBase* h = manager.Holder(c.channel);
    EXPECT_EQ(h->Channel(), c.channel);
    EXPECT_TRUE(h->Stores(c.mail)) << c.channel;
    size_t stored = 0;
    for (int32_t mail = 1888; mail <= 2200; ++mail) stored += h->Stores(mail) ? 1 : 0;
    // The scan zoom's mails and the colour display range share a sender;
    // each pair is one mail.
    EXPECT_EQ(stored, c.pairs) << c.channel;
  }
  HFeParaTransmitterManager::DeleteInstance();
}

// Object 273 and the probe parameter, as the exam mode asks them.
class ExamLibraryStub : public HObject {
 public:
  ExamLibraryStub() : HObject(nullptr, 273) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != MAIL_EXAM_PROBE_MODES) return;
    askedProbe = record.param;
    auto* list = reinterpret_cast<std::vector<HExamModeDesc>*>(record.data);
    for (int16_t id : {1, 3}) {
      HExamModeDesc d;
      d.id = id;
      std::memset(d.name, id == 3 ? 'K' : 'A', sizeof d.name);  // a name of the full 32 bytes
      list->push_back(d);
    }
  }
  uint16_t askedProbe = 0;
};

class ProbeStub : public HObject {
 public:
  ProbeStub() : HObject(nullptr, 3662) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == 24434 && ParaOpOf(record) == ParaOp::kQueryAlt) record.result = 5;
  }
};

// The exam-mode manager: the exam mode's pattern for the current probe.
class ExamManagerStub : public HObject {
 public:
  ExamManagerStub() : HObject(nullptr, 258) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == 24579 && record.data == 0) record.result = 40 + record.param;
  }
};

TEST(FeExamMode, PublishesTheResolvedRecordWithTheName) {
  ExamLibraryStub library;
  ExamManagerStub manager;
  ProbeStub probe;
  ChangeWatch parent;
  PublishTap published(HFeExamMode::kTargetMailId);
  HFeExamMode exam(&parent);
  exam.SetValue(3);
  ASSERT_EQ(published.seen.size(), 1u);
  EXPECT_EQ(published.seen[0].first, ParaOp::kPublish);
  // The imaging side reads the whole record from the publication.
  const auto* record = reinterpret_cast<const HExamModeRecord*>(published.seen[0].second);
  ASSERT_EQ(record, &exam.GetRecord());
  EXPECT_EQ(record->examMode, 3);
  EXPECT_EQ(record->second, 43) << "the exam mode's pattern for the current probe";
  EXPECT_EQ(library.askedProbe, 5);
  EXPECT_EQ(record->Name(), std::string(32, 'K'));
  exam.SetValue(3);
  EXPECT_EQ(parent.Count(kParaChangeBegin), 2) << "the same value runs the sequence again";
}

}  // namespace
