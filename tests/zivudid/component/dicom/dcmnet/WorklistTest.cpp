// The worklist identifier built from search keys, and the worklist query
// against DCMTK's wlmscpfs serving files made by dump2dcm.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmWorkListSCU.h"

namespace {

using nettest::FillRemote;
using nettest::FreePort;
using nettest::Peer;

// Gives null both when the element is absent and when it is not a sequence, so one null check in a
// test covers the two cases.
DcmSequenceOfItems* Seq(const DcmItem& item, uint16_t g, uint16_t e) {
  return dynamic_cast<DcmSequenceOfItems*>(item.FindElement(g, e));
}

// Leaf elements of item that hold a value, by tag.
std::set<std::pair<uint16_t, uint16_t>> Valued(const DcmItem& item) {
  // Looks at one level only: sequences are not leaves, so they are skipped and values inside their
  // items are not reported. A nested item needs its own call.
  std::set<std::pair<uint16_t, uint16_t>> out;
  for (uint32_t i = 0; i < item.Card(); ++i) {
    DcmElement* e = item.GetElement(i);
    if (e->IsLeaf() && e->GetLengthField() != 0) out.insert({e->GetGTag(), e->GetETag()});
  }
  return out;
}

// Callers pass a heap dataset and neither use nor delete it afterwards. The identifier that comes
// back belongs to the caller, which puts it in a unique_ptr.
DcmDataset* Build(DcmDataset* keys) {
  DcmWorklistAttribute attribute;
  attribute.SetDataset(keys);
  return DcmWorkListAttrProcessor().BuildIdentifier(attribute);
}

TEST(WorklistIdentifier, OnlyTheGivenKeysCarryValues) {
  dicomtest::InstallPlatform();
  DcmDataset* keys = new DcmDataset();
  keys->PutString(0x0010, 0x0010, "DOE^*");
  std::unique_ptr<DcmDataset> id(Build(keys));
  EXPECT_EQ(id->Card(), 45u);  // 39 attributes and 6 sequences
  // The answers' character set is asked for even when the keys name none.
  EXPECT_NE(id->FindElement(0x0008, 0x0005), nullptr);
  // An animal's species, neutered state, breed and responsible person are
  // asked for.
  for (const uint16_t e : {0x2201, 0x2203, 0x2292, 0x2297, 0x2298})
    EXPECT_NE(id->FindElement(0x0010, e), nullptr) << std::hex << e;
  std::string name;
  EXPECT_TRUE(id->FindString(0x0010, 0x0010, name));
  EXPECT_EQ(name, "DOE^*");
  // Of the 45 elements the patient's name alone may hold a value. A value in any other would
  // narrow the query without being asked to.
  EXPECT_EQ(Valued(*id), (std::set<std::pair<uint16_t, uint16_t>>{{0x0010, 0x0010}}));
  for (auto [g, e] : {std::pair<uint16_t, uint16_t>{0x0008, 0x1110}, {0x0008, 0x1120}, {0x0010, 0x2202},
                      {0x0010, 0x2293}, {0x0032, 0x1064}, {0x0040, 0x0100}}) {
    // Without keys for them, the sequences must be present but hold no items.
    DcmSequenceOfItems* s = Seq(*id, g, e);
    ASSERT_NE(s, nullptr) << std::hex << g << "," << e;
    EXPECT_EQ(s->Card(), 0u);
  }
}

TEST(WorklistIdentifier, StepItemIsCompletedFromItsKeys) {
  dicomtest::InstallPlatform();
  DcmDataset* keys = new DcmDataset();
  auto* seq = new DcmSequenceOfItems(DcmTag(0x0040, 0x0100, EVR_SQ), 0);
  auto* item = new DcmItem();
  item->PutString(0x0008, 0x0060, "US");
  item->PutString(0x0040, 0x0002, "20240102");
  seq->Append(item);
  keys->Insert(seq, true);
  std::unique_ptr<DcmDataset> id(Build(keys));
  DcmSequenceOfItems* steps = Seq(*id, 0x0040, 0x0100);
  ASSERT_NE(steps, nullptr);
  ASSERT_EQ(steps->Card(), 1u);
  DcmItem* step = steps->GetItem(0);
  // Two elements come from the keys and the other fourteen are added without a value, so that the
  // server returns them too.
  EXPECT_EQ(step->Card(), 16u);
  EXPECT_EQ(Valued(*step), (std::set<std::pair<uint16_t, uint16_t>>{{0x0008, 0x0060}, {0x0040, 0x0002}}));
  // Valued passes over sequences, so the nested one is checked separately for being present and
  // empty.
  DcmSequenceOfItems* protocol = Seq(*step, 0x0040, 0x0008);
  ASSERT_NE(protocol, nullptr);
  EXPECT_EQ(protocol->Card(), 0u);
}

using dicomtest::RecordAssertion;

TEST(WorklistIdentifier, KeySequenceWithTwoItemsIsReportedAndReadOnce) {
  dicomtest::InstallPlatform();
  DcmDataset* keys = new DcmDataset();
  auto* seq = new DcmSequenceOfItems(DcmTag(0x0040, 0x0100, EVR_SQ), 0);
  for (const char* modality : {"US", "CT"}) {
    auto* item = new DcmItem();
    item->PutString(0x0008, 0x0060, modality);
    seq->Append(item);
  }
  keys->Insert(seq, true);
  // The recorded list is shared by the tests in this program, so leftovers are cleared before the
  // handler is set. The handler is in place only around Build and is removed straight after.
  dicomtest::RecordedAssertions().clear();
  DcmSetAssertHandler(&RecordAssertion);
  std::unique_ptr<DcmDataset> id(Build(keys));
  DcmSetAssertHandler(nullptr);
  ASSERT_FALSE(dicomtest::RecordedAssertions().empty());
  // The recorded text is the failed condition itself: two items make both halves false. Building
  // goes on after the report and uses the first item, so US is kept and CT is dropped.
  EXPECT_EQ(dicomtest::RecordedAssertions().front(), "1 == pItemList->size() || 0 == pItemList->size()");
  DcmSequenceOfItems* steps = Seq(*id, 0x0040, 0x0100);
  ASSERT_NE(steps, nullptr);
  ASSERT_EQ(steps->Card(), 1u);
  std::string modality;
  EXPECT_TRUE(steps->GetItem(0)->FindString(0x0008, 0x0060, modality));
  EXPECT_EQ(modality, "US");
}

TEST(WorklistIdentifier, EmptyKeyStaysAUniversalMatch) {
  dicomtest::InstallPlatform();
  struct Case {
    bool withValue;
    uint16_t value;
  };
  // The first case inserts the element with no value, the second gives it 1. An empty key sent as
  // the number 0 would match only entries holding 0 instead of all of them.
  for (Case c : {Case{false, 0}, Case{true, 1}}) {
    DcmDataset* keys = new DcmDataset();
    DcmElement* e = nullptr;
    DcmItem::NewDicomElement(DcmTag(0x0010, 0x21C0, EVR_US), e);
    keys->Insert(e, true);
    if (c.withValue) keys->PutUint16(0x0010, 0x21C0, c.value);
    std::unique_ptr<DcmDataset> id(Build(keys));
    DcmElement* got = id->FindElement(0x0010, 0x21C0);
    ASSERT_NE(got, nullptr);
    uint16_t v = 0;
    if (c.withValue) {
      EXPECT_TRUE(id->FindUint16(0x0010, 0x21C0, v));
      EXPECT_EQ(v, c.value);
    } else {
      EXPECT_EQ(got->GetLengthField(), 0u);
      // Length 0 must also read as "no value"; a successful read of 0 would hide the difference.
      EXPECT_FALSE(id->FindUint16(0x0010, 0x21C0, v));
    }
  }
}

class Matches : public DcmServiceProgressNotifyInterface {
 public:
  const DcmStatus& Notify(DcmULService* service) override {
    // The static_cast is unchecked, so this notifier may be set only on a DcmWorkListSCU.
    DcmDataset* ds = static_cast<DcmWorkListSCU*>(service)->GetResultDataset();
    std::string name;
    if (ds && ds->FindString(0x0010, 0x0010, name)) names.insert(name);
    ++calls;
    // calls is raised before the comparison, so cancelAfter is the number of matches let through.
    // With 0 the first call gives 1 > 0 and is rejected; the default of 1000 is far above the
    // three entries served here.
    return calls > cancelAfter ? DCM_ERR_USER_REJECTION : DCM_NORMAL;
  }
  int calls = 0;
  int cancelAfter = 1000;
  std::set<std::string> names;
};

class WorklistPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    // The skip returns from SetUp before a peer is started, and the test body is then not run.
    if (!dicomtest::ToolAvailable("wlmscpfs") || !dicomtest::ToolAvailable("dump2dcm"))
      GTEST_SKIP() << "DCMTK tools are not installed";
    m_peer = nettest::StartWorklistPeer(
        m_root.Path(), {{1, "DOE^JOHN", "US"}, {2, "DOE^JANE", "US"}, {3, "SMITH^ANN", "MR"}}, m_port);
    ASSERT_NE(m_peer, nullptr);
  }

  // Takes over keys through Build and runs one whole association. The status is returned by
  // reference, so it must be one that outlives the local scu.
  const DcmStatus& Query(DcmDataset* keys, Matches& seen) {
    std::unique_ptr<DcmDataset> id(Build(keys));
    DcmWorkListSCU scu;
    DcmConfigParam cfg;
    FillRemote(cfg, "WLM", m_port);
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    EXPECT_EQ(scu.InitAssocParam(&cfg), DCM_NORMAL);
    scu.AddPresentationContexts(DcmWorkListSCU::kSOPClass);
    const DcmStatus* s = &scu.Associate();
    if (s->IsError()) return *s;
    scu.SetProgressNotify(&seen);
    s = &scu.ProcessWorkList(*id);
    // A query that ended well is released in order. An error, such as the notifier's rejection,
    // leaves the exchange unfinished, so the association is aborted.
    if (s->IsGood()) EXPECT_EQ(scu.Release(), DCM_NORMAL);
    else scu.Abort();
    return *s;
  }

  // Declared before m_peer and so destroyed after it: the folder the server was started on
  // outlives the server object.
  TempRoot m_root;
  uint16_t m_port = 0;
  std::unique_ptr<Peer> m_peer;
};

TEST_F(WorklistPeerTest, MatchesReachTheNotifier) {
  // Every entry: no key has a value.
  Matches all;
  // An empty dataset still becomes a full identifier in Build, with every key empty, so all three
  // entries match.
  EXPECT_EQ(Query(new DcmDataset(), all), DCM_NORMAL);
  EXPECT_EQ(all.calls, 3);
  EXPECT_EQ(all.names, (std::set<std::string>{"DOE^JOHN", "DOE^JANE", "SMITH^ANN"}));

  DcmDataset* byName = new DcmDataset();
  byName->PutString(0x0010, 0x0010, "DOE^*");
  Matches does;
  EXPECT_EQ(Query(byName, does), DCM_NORMAL);
  EXPECT_EQ(does.names, (std::set<std::string>{"DOE^JOHN", "DOE^JANE"}));

  // A step key with a modality, beside an empty key that must not match 0.
  DcmDataset* byModality = new DcmDataset();
  DcmElement* pregnancy = nullptr;
  DcmItem::NewDicomElement(DcmTag(0x0010, 0x21C0, EVR_US), pregnancy);
  byModality->Insert(pregnancy, true);
  auto* seq = new DcmSequenceOfItems(DcmTag(0x0040, 0x0100, EVR_SQ), 0);
  auto* step = new DcmItem();
  step->PutString(0x0008, 0x0060, "MR");
  seq->Append(step);
  byModality->Insert(seq, true);
  Matches mr;
  EXPECT_EQ(Query(byModality, mr), DCM_NORMAL);
  // Only SMITH^ANN was entered with modality MR. Her entry must also get past the empty
  // (0010,21C0) key, which would fail if that key went out as 0.
  EXPECT_EQ(mr.names, (std::set<std::string>{"SMITH^ANN"}));

  // The notifier's error stops the query with that status.
  Matches cancel;
  cancel.cancelAfter = 0;
  EXPECT_EQ(Query(new DcmDataset(), cancel), DCM_ERR_USER_REJECTION);
  // One call shows that no further match was delivered after the rejection, although three entries
  // fit the query.
  EXPECT_EQ(cancel.calls, 1);
}

}  // namespace
