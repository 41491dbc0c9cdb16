// Change records, the collector's set and snapshot, and the interested
// objects that turn a change set back into the mails the changed objects
// would have sent them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/KernelFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeInterested.h"

namespace {

TEST(ChangeRecord, EqualityTakesValueAndBothIds) {
  const HIdentifiableVariant change(3943, 2459, 65, 7);
  // The object id fills the high half, so a container ordered by this key sorts by object first
  // and by message within an object.
  EXPECT_EQ(change.GetChangeId(), (uint64_t{3943} << 32) | 2459u);
  EXPECT_EQ(change, HIdentifiableVariant(3943, 2459, 65, 7));
  EXPECT_NE(change, HIdentifiableVariant(3943, 2459, 65, 8));
  EXPECT_NE(change, HIdentifiableVariant(3943, 2460, 65, 7));
  EXPECT_NE(change, HIdentifiableVariant(3944, 2459, 65, 7));
  // A value that is not two 32-bit words reads as 0, never as other bytes.
  const HIdentifiableVariant other(1, 2, HCompactVariant::Of<HCompactKind::Double>(3.5));
  // The value here is a double, so both readers must check the stored kind before they split it
  // into words.
  EXPECT_EQ(other.GetParam(), 0);
  EXPECT_EQ(other.GetData(), 0);
}

// A change's data is a mail's data word: an address comes back whole, and
// small numbers keep their sign.
TEST(ChangeRecord, TheDataWordComesBackWhole) {
  const uint8_t levels[8] = {};
  // The cases sit at the edges of 32 bits. The lower limit is written as a subtraction because its
  // magnitude does not fit a positive int, and 1 << 32 has a low half of zero, so a data word cut
  // to 32 bits would read as 0. The shift needs a 64-bit intptr_t.
  const intptr_t cases[] = {reinterpret_cast<intptr_t>(levels), -1, 0x7FFFFFFF, intptr_t{-0x7FFFFFFF} - 1, intptr_t{1} << 32,
                            INTPTR_MIN};
  for (intptr_t data : cases) {
    const HIdentifiableVariant change(3572, 1897, 65, data);
    EXPECT_EQ(change.GetData(), data);
    EXPECT_EQ(change.GetParam(), 65);
    EXPECT_EQ(HIdentifiableVariant(change), change);
  }
  // These two differ only above bit 31, so a comparison of the low words alone would call them
  // equal.
  EXPECT_NE(HIdentifiableVariant(1, 2, 65, intptr_t{1} << 32), HIdentifiableVariant(1, 2, 65, 0));
}

TEST(ChangeCollector, TheLastChangeWinsAndTheSnapshotOnlyGrows) {
  HChangeCollector collector;
  // Renders the snapshot as object/message=data for each change, with the capacity in brackets at
  // the end, so one string checks content, order and storage together.
  auto snapshot = [&] {
    const HIdentifiableVariant* changes = nullptr;
    int32_t count = -1;
    collector.GetChanges(changes, count);
    std::string text;
    for (int32_t i = 0; i < count; ++i)
      text += std::to_string(changes[i].GetObjectId()) + "/" + std::to_string(changes[i].GetMessageId()) + "=" +
              std::to_string(changes[i].GetData()) + " ";
    return text + "(" + std::to_string(collector.GetSnapshotCapacity()) + ")";
  };
  collector.Begin();
  collector.AddChange({3943, 2459, 65, 1});
  collector.AddChange({3943, 2459, 65, 2});
  collector.AddChange({3811, 10, 65, 3});
  collector.AddChange({3795, 10, 65, 4});
  collector.AddChange({3943, 100, 65, 5});
  collector.AddChange({3943, 7, 65, 6});
  collector.End();
  EXPECT_EQ(collector.GetChangeSet()->size(), 5u);
  // Six additions leave five changes, because 3943/2459 was recorded twice and keeps the later
  // value 2. The order is numeric by object, then message: 7, 100, 2459, neither the order of
  // adding nor that of text.
  EXPECT_EQ(snapshot(), "3795/10=4 3811/10=3 3943/7=6 3943/100=5 3943/2459=2 (5)");

  collector.Begin();
  collector.AddChange({1, 1, 0, 1});
  collector.AddChange({2, 1, 0, 2});
  collector.End();
  // Begin drops the previous batch's changes, but the storage stays at five for two entries.
  EXPECT_EQ(snapshot(), "1/1=1 2/1=2 (5)");

  collector.Begin();
  collector.End();
  EXPECT_EQ(snapshot(), "(5)");
  const HIdentifiableVariant* none = nullptr;
  int32_t count = 0;
  // With an empty set the caller gets a null pointer although the storage is still there, so a
  // reader has to go by the count before it touches the array.
  collector.GetChanges(none, count);
  EXPECT_EQ(none, nullptr);
}

// Notes each change that reaches it as a mail, with the sender's id.
class Interested : public HChangeInterestedObject {
 public:
  // The log is held by reference and must outlive the object; in the fixture it is a member, while
  // the views are locals of the tests.
  Interested(HObject* parent, int32_t id, std::string name, std::vector<std::string>& log)
      : HChangeInterestedObject(parent, id), m_name(std::move(name)), m_log(log) {}
  void OnMail(HMessage& r) override {
    // The set itself has to go to the base class, which matches it against the interests and sends
    // each match back through this same method as an ordinary mail. Logging it here instead would
    // leave the interests unserved.
    if (r.mailId == CHANGE_SET_MAIL) {
      HChangeInterestedObject::OnMail(r);
      return;
    }
    m_log.push_back(m_name + ":" + std::to_string(r.sender ? r.sender->GetObjectId() : 0) + "/" +
                    std::to_string(r.mailId) + "=" + std::to_string(r.param) + "," + std::to_string(r.data));
    // Runs after the entry is logged, so the change that triggers the callback is already in the
    // log when the callback alters the interests.
    if (onChange) onChange();
  }
  std::function<void()> onChange;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

class ChangeInterestTest : public KernelTest {
 protected:
  void Deliver(HObject& to, const HChangeSet& changes) {
    // The mail carries only the set's address and is handled before OnMail returns, so a temporary
    // set passed by the caller lives long enough.
    HMessage mail(nullptr, 0, CHANGE_SET_MAIL, 0, reinterpret_cast<intptr_t>(&changes));
    to.OnMail(mail);
  }
  HChangeSet Set(std::initializer_list<HIdentifiableVariant> changes) {
    HChangeSet set;
    // A repeated change id replaces the earlier entry, the same last-one-wins rule that the
    // collector follows.
    for (const auto& c : changes) set.insert_or_assign(c.GetChangeId(), c);
    return set;
  }
  std::vector<std::string> heard;
  // Objects with the ids used in the sets, so that a delivered mail can name its sender; a mail
  // without one would be logged with id 0.
  HObject obj3500{nullptr, 3500}, obj3795{nullptr, 3795}, obj3811{nullptr, 3811};
};

TEST_F(ChangeInterestTest, EachInterestMatchesOnceAsTheChangedObjectsMail) {
  // Message 2000 is recorded by two objects, the higher id listed first, so the any-object case
  // shows that the choice follows the key order (3795 before 3811) and not the order of listing.
  const HChangeSet changes =
      Set({{3500, 1916, 65, 7}, {3811, 2000, 65, 11}, {3795, 2000, 65, 12}, {3500, 2001, 3, -4}});
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> interests;  // message, object
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"exact", {{1916, 3500}}, {"v:3500/1916=65,7"}},
      {"any object takes the lowest change id", {{2000, CHANGE_ANY_OBJECT}}, {"v:3795/2000=65,12"}},
      {"registered twice, called twice", {{2001, 3500}, {2001, 3500}}, {"v:3500/2001=3,-4", "v:3500/2001=3,-4"}},
      {"in registration order", {{2000, 3811}, {1916, 3500}}, {"v:3811/2000=65,11", "v:3500/1916=65,7"}},
      {"nothing recorded", {{1916, 3501}, {-1, CHANGE_ANY_OBJECT}, {9999, CHANGE_ANY_OBJECT}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new view for each case, since interests add up and even duplicates are kept.
    Interested view(nullptr, 4001, "v", heard);
    for (auto [message, object] : c.interests) view.AddInterest(message, object);
    heard.clear();
    Deliver(view, changes);
    EXPECT_EQ(heard, c.expected);
  }
}

TEST_F(ChangeInterestTest, AGroupHearsItsOwnInterestsBeforeItsChildrenLastAddedFirst) {
  Interested group(nullptr, 4001, "group", heard);
  auto* first = new Interested(&group, 4002, "first", heard);
  auto* second = new Interested(&group, 4003, "second", heard);
  // All three register the same interest, so the log's order can come only from how the set
  // travels through the tree: the group, then the child added last, then the first.
  for (Interested* v : {&group, first, second}) v->AddInterest(1916, 3500);
  Deliver(group, Set({{3500, 1916, 65, 7}}));
  EXPECT_EQ(heard, (std::vector<std::string>{"group:3500/1916=65,7", "second:3500/1916=65,7",
                                             "first:3500/1916=65,7"}));
}

TEST_F(ChangeInterestTest, InterestsChangedByAHandlerTakeEffectAtTheNextSet) {
  Interested view(nullptr, 4001, "v", heard);
  view.AddInterest(1916, 3500);
  view.AddInterest(2000, 3811);
  bool first = true;
  view.onChange = [&] {
    // Without this guard each later mail would register 2001 again, and the second delivery and
    // the final count of two would no longer hold.
    if (!first) return;
    first = false;
    view.RemoveInterest(2000, 3811);
    view.AddInterest(2001, 3500);
  };
  const HChangeSet changes = Set({{3500, 1916, 65, 7}, {3811, 2000, 65, 11}, {3500, 2001, 65, 1}});
  Deliver(view, changes);
  // The removed interest is still served and the added one is not, although both changes were made
  // while the first mail was being handled: the delivery keeps to the interests it started with.
  EXPECT_EQ(heard, (std::vector<std::string>{"v:3500/1916=65,7", "v:3811/2000=65,11"}));
  heard.clear();
  Deliver(view, changes);
  EXPECT_EQ(heard, (std::vector<std::string>{"v:3500/1916=65,7", "v:3500/2001=65,1"}));
  view.RemoveInterest(1, 1);  // not registered: nothing happens
  // Left are 1916 from 3500 and 2001 from 3500.
  EXPECT_EQ(view.GetInterests().Entries().size(), 2u);
}

}  // namespace
