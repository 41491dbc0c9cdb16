/*
 * Runs HUICenter and HLogicalPanel against the shared item catalog, object ids and input queues
 * rather than fakes of them. The UiCenterTest fixture installs a small static table, and a Watcher
 * under the root collects the mails that state changes send out. Its tests check both those mails
 * and the HMessage that TranslateInput fills. The LogicalPanel tests go one stage earlier: raw
 * records go in, and HStandardUi records come out of UI queue 2. The state outlives a single test,
 * so tests reset what they use before building on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

class Watcher : public HObject {
 public:
  Watcher(HObject* parent, int32_t id) : HObject(parent, id) {
    for (int32_t m : {13, 14, 22}) SubscribeMail(m, ANY_SENDER);
  }
  void OnMail(HMessage& r) override {
    // The copy is stored before the result is written, so an entry in mails never shows the answer
    // given to 0x4016.
    mails.push_back(r);
    if (r.mailId == 0x4016) r.result = helpBarAnswer;
  }
  std::vector<HMessage> mails;
  intptr_t helpBarAnswer = 1;
};

// Resets before the fixture's members register their ids.
struct FreshUiState : ::testing::Test {
  FreshUiState() {
    ResetObjectIds();
    ResetInputQueues();
  }
  // A base destructor runs after the derived class's members are gone, so the ids are cleared only
  // once root and watcher no longer exist.
  ~FreshUiState() override { ResetObjectIds(); }
};

class UiCenterTest : public FreshUiState {
 protected:
  UiCenterTest() {
    // The count passed is 6 and includes the all-zero end row, while the catalog reports 5 items
    // for this table.
    GetFuncItemCatalog().SetStaticTable(static_cast<int32_t>(std::size(table)), table, flags);
    center = new HUICenter(&root, nullptr);
  }
  ~UiCenterTest() override {
    // Members are destroyed after this body, so the center goes while the root it was given still
    // exists. The catalog was handed pointers into this fixture, and they are withdrawn next,
    // before the arrays disappear.
    delete center;
    GetFuncItemCatalog().SetStaticTable(0, nullptr, nullptr);
    GetFuncItemCatalog().Reset();
    ResetInputQueues();
  }
  // A fresh HMessage goes in on each call, so no field carries over from an earlier translation.
  // Without ok the caller gets the message whatever TranslateInput returned.
  HMessage Translate(int32_t id, int32_t action, int32_t value, bool* ok = nullptr) {
    HMessage r;
    bool done = center->TranslateInput(HStandardUi{id, action, value}, r);
    if (ok) *ok = done;
    return r;
  }

  // As the tests read the rows, the first column is the item id, the second the kind, the fourth
  // the receiver and the fifth the mail: 0xA001 is kind 19 and sends mail 700 to object 50. It is
  // also the one row with a help text, which the help test depends on.
  HStaticFuncItem table[6] = {
      {0x8003, 14, 0, 12, 3, 0, 0, 0, "char", "", 0},
      {0xA001, 19, 0, 50, 700, 0, 0, 0, "Gain", "Changes the gain", 1},
      {0xA002, 11, 0, 50, 701, 0, 1, 5, "Toggle", "", 0},
      {0xA003, 20, 0, 50, 702, 0, 0, 0, "Always", "", 0},
      {0xA004, 7, 0, 50, 703, 0, 4, 6, "Seven", "", 0},
      {0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0},  // the table ends here
  };
  uint8_t flags[6] = {};
  HObject root{nullptr, 1};
  // Must stay declared after root, its parent, because members are built in declaration order.
  Watcher watcher{&root, 17};
  HUICenter* center = nullptr;
};

TEST_F(UiCenterTest, ItemMailsByKindAndAction) {
  // A step is split into size and direction: -3 gives data 3 with param 3 for down, and +3 gives
  // param 2 for up.
  HMessage r = Translate(0xA001, UI_INC_DEC, -3);
  EXPECT_EQ(r.receiver, 50);
  EXPECT_EQ(r.mailId, 700);
  EXPECT_EQ(r.data, 3);
  EXPECT_EQ(r.param, 3);
  r = Translate(0xA001, UI_INC_DEC, 3);
  EXPECT_EQ(r.param, 2);
  r = Translate(0xA001, UI_SET_VALUE, 42);
  EXPECT_EQ(r.data, 42);
  EXPECT_EQ(r.param, 4);

  // Kind 11: data 1 while the off flag is set, 0 once cleared.
  EXPECT_EQ(Translate(0xA002, UI_CLICK, 0).data, 1);
  int32_t ids[] = {0xA002};
  // The data of this mail is a pointer to the id list. Parameter 0x0001 clears the off flag, so
  // the same click now yields 0 instead of 1.
  root.SendMail(9, UI_MAIL_SET_OFF, 0x0001, reinterpret_cast<intptr_t>(ids));
  EXPECT_EQ(Translate(0xA002, UI_CLICK, 0).data, 0);
  EXPECT_EQ(watcher.mails.back().mailId, UI_MAIL_OFF_STATES);

  // Kind 7 with the off flag clear goes to the screen as mail 7.
  root.SendMail(9, UI_MAIL_SET_OFF, 0x0101, reinterpret_cast<intptr_t>(ids));
  int32_t seven[] = {0xA004};
  root.SendMail(9, UI_MAIL_SET_OFF, 0x0001, reinterpret_cast<intptr_t>(seven));
  r = Translate(0xA004, UI_CLICK, 0);
  // In this state the row's own receiver 50 and mail 703 are not used.
  EXPECT_EQ(r.receiver, 2);
  EXPECT_EQ(r.mailId, 7);

  // Raw character: the value in the parameter.
  r = Translate(0x8003, UI_CLICK, 0x0141);
  EXPECT_EQ(r.mailId, 3);
  EXPECT_EQ(r.param, 0x0141);

  // Starts as true so that the false below can only come from the call.
  bool ok = true;
  Translate(0x7777, UI_CLICK, 0, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(UiCenterTest, MaskStackOnlyTheNewestRequestCounts) {
  HObject dialogA(&root, 0), dialogB(&root, 0);
  int32_t allowA[] = {0xA001};
  int32_t allowB[] = {0xA002};
  // The dialog pointer is the key of a request: a pop mail carries nothing else to say which
  // request ends.
  HMaskFuncReqParam a{&dialogA, allowA, 1, 1}, b{&dialogB, allowB, 1, 1};
  HFuncItemCatalog& c = GetFuncItemCatalog();
  EXPECT_FALSE(c.IsItemMasked(0xA002));
  root.SendMail(9, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&a));
  EXPECT_TRUE(c.IsItemMasked(0xA002));
  EXPECT_FALSE(c.IsItemMasked(0xA001));
  EXPECT_FALSE(c.IsItemMasked(0x8003));  // raw input is never masked
  EXPECT_TRUE(c.IsItemMasked(0x1234));   // unknown ids count as masked
  root.SendMail(9, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&b));
  // B's list replaces A's instead of adding to it, so 0xA001 is masked although A, still on the
  // stack, allows it.
  EXPECT_TRUE(c.IsItemMasked(0xA001));
  EXPECT_FALSE(c.IsItemMasked(0xA002));
  bool ok = true;
  Translate(0xA001, UI_CLICK, 0, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Translate(0xA003, UI_CLICK, 0).mailId, 702);  // kind 20 even while masked
  root.SendMail(9, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(&dialogB));
  // With B gone, A's list applies again.
  EXPECT_FALSE(c.IsItemMasked(0xA001));
  EXPECT_EQ(watcher.mails.back().mailId, UI_MAIL_ITEM_STATES);
  EXPECT_EQ(watcher.mails.back().param, 5);  // the items before the end marker
  root.SendMail(9, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(&dialogA));

  root.SendMail(9, UI_MAIL_SET_MASKED, 1, 0xA001);
  EXPECT_TRUE(c.IsItemMasked(0xA001));
  auto* state = reinterpret_cast<const HFuncItemState*>(watcher.mails.back().data);
  (void)state;  // published only for the duration of the mail
  // One item changed, so one state is announced, against all 5 after the pop.
  EXPECT_EQ(watcher.mails.back().param, 1);
}

TEST_F(UiCenterTest, StaticTableWinsOverDynamicItems) {
  HFuncItem dyn;
  // Same id as a static row but with mail 999, so the 700 expected below shows which of the two
  // was found.
  dyn.Set(0xA001, 6, 0, 60, 999, 0, 0, 0, "dyn", 0, "", 0);
  GetFuncItemCatalog().AddItem(dyn);
  EXPECT_EQ(Translate(0xA001, UI_CLICK, 0).mailId, 700);
  GetFuncItemCatalog().SetItemFlags(0xA001, FUNC_FLAG_MARK, true);
  HFuncItem found;
  GetFuncItemCatalog().Find(found, 0xA001);
  EXPECT_TRUE(found.flags & FUNC_FLAG_MARK);

  HFuncItem other;
  other.Set(0xB001, 16, 0, 61, 800, 0, 0, 0, "other", 0, "", 0);
  GetFuncItemCatalog().AddItem(other);
  other.mail = 801;
  GetFuncItemCatalog().AddItem(other);  // replaces
  EXPECT_EQ(Translate(0xB001, UI_CLICK, 5).mailId, 801);
  // Five static rows plus the dynamic 0xA001 and 0xB001 make 7. The dynamic 0xA001 counts although
  // the static row hides it, and adding 0xB001 twice counts once.
  EXPECT_EQ(GetFuncItemCatalog().GetItemCount(), 7);
  GetFuncItemCatalog().RemoveItem(0xB001);
  EXPECT_EQ(GetFuncItemCatalog().GetItemCount(), 6);
}

TEST_F(UiCenterTest, HelpModeShowsHelpOnceForItemsThatHaveIt) {
  root.SendMail(9, UI_MAIL_HELP_MODE, 0, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(watcher.mails.back().data), "Online help");
  EXPECT_EQ(Translate(0xA002, UI_CLICK, 0).mailId, 701);  // no help: runs, help mode stays
  EXPECT_TRUE(center->IsHelpMode());
  // This row has a help text, so the click is spent on showing it: mail 700 is not produced and
  // help mode ends.
  HMessage r = Translate(0xA001, UI_CLICK, 0);
  EXPECT_EQ(r.mailId, 0);  // consumed
  EXPECT_FALSE(center->IsHelpMode());
  ASSERT_GE(watcher.mails.size(), 2u);
  EXPECT_EQ(watcher.mails.back().mailId, 0x4026);
  EXPECT_EQ(watcher.mails.back().param, 15);
}

TEST(LogicalPanel, MappingRemapAndLamps) {
  ResetInputQueues();
  HKeyPair keys[] = {{1, 0x500}, {2, -10}, {3, 0x500}, {4, 0x501}, {5, 0x500}};
  HLogicalPanel p;
  p.SetKeyTable(5, keys);
  // The table is walked once in order, and each pair works on the result so far. With the chain,
  // 'a' becomes 'b' and then 'c'. Reversed, the 'b' pair has passed before 'a' turns into 'b', so
  // it stays 'b'.
  HRemapPair chain[] = {{'a', 'b'}, {'b', 'c'}};
  HRemapPair reversed[] = {{'b', 'c'}, {'a', 'b'}};
  p.SetRemapTable(2, chain);
  EXPECT_EQ(p.RemapCharacter('a'), 'c');
  p.SetRemapTable(2, reversed);
  EXPECT_EQ(p.RemapCharacter('a'), 'b');

  // For keys and knobs the third raw field is the key number. Key 4 becomes a click on 0x501, key
  // 2 maps to the negative id -10 and posts nothing, and neither does knob 99, which has no entry.
  // The reversed remap table is still installed, so 'a' arrives as 'b'.
  struct Case {
    HStandardKio raw;
    bool posts;
    HStandardUi ui;
  } cases[] = {
      {{RAW_CHARACTER, 'a', 0, 0}, true, {0x8003, UI_CLICK, 'b'}},
      {{RAW_KEY_PRESSED, 0, 2, 0}, false, {}},
      {{RAW_KEY_PRESSED, 0, 4, 0}, true, {0x501, UI_CLICK, 0}},
      {{2, 0, 1, 0}, false, {}},
      {{RAW_POINTER_MOVE, 0x00030002, 0, 0}, true, {0x8007, UI_INC_DEC, 0x00030002}},
      {{RAW_KEY_ACTION, UI_DOWN, 4, 7}, true, {0x501, UI_DOWN, 7}},
      {{RAW_TOUCH_BUTTON, 1, 0, 0}, true, {0x800f, 1, 0}},
      {{9, 5, 0, 0}, true, {0x8013, UI_INC_DEC, 5}},
      {{RAW_KNOB, -2, 1, 0}, true, {0x500, UI_INC_DEC, -2}},
      {{RAW_KNOB, -2, 99, 0}, false, {}},
      {{15, 0, 1, 0}, false, {}},
  };
  for (const Case& c : cases) {
    ClearUiInputs();
    p.MapToUiRecord(c.raw);
    HStandardUi out;
    ASSERT_EQ(PopUiInput2(out), c.posts) << c.raw.type;
    if (!c.posts) continue;
    EXPECT_EQ(out.itemId, c.ui.itemId) << c.raw.type;
    EXPECT_EQ(out.action, c.ui.action) << c.raw.type;
    EXPECT_EQ(out.value, c.ui.value) << c.raw.type;
  }

  // No panel is touched yet: this queues lamp records, which ApplyLightRecords takes out later.
  p.SetItemLight(0x500, 1);
  struct Lamps : HAbstractPanel {
    Lamps() : HAbstractPanel(nullptr, nullptr) {}
    void Open() override {}
    void Close() override {}
    void Reset() override {}
    void Configure() override {}
    void SetKeyLight(int32_t key, int32_t value) override { lit.push_back(key * 10 + value); }
    bool ReadReport() override { return false; }
    void Spare1() override {}
    void Spare2() override {}
    std::vector<int32_t> lit;
  } lamps;
  PostKeyInput2(99, 0, 8);  // not a lamp record: dropped
  lamps.ApplyLightRecords();
  // Item 0x500 sits on keys 1, 3 and 5, so one call lights three lamps. Each entry is key * 10 +
  // value, so key 3 with value 1 is 31.
  EXPECT_EQ(lamps.lit, (std::vector<int32_t>{11, 31, 51}));
}

TEST(LogicalPanel, KeyTargetTakesRecordsUntilReleasedByItsHolder) {
  ResetObjectIds();
  ResetInputQueues();
  HObject root(nullptr, 1);
  struct Target : HObject {
    Target(HObject* p) : HObject(p, 300) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == PANEL_MAIL_TARGET_RECORD) {
        ++taken;
        // A result of 1 claims the record, and the panel then posts no UI record for it.
        r.result = 1;
      }
    }
    int taken = 0;
  } target(&root);
  HKeyPair keys[] = {{1, 0x500}};
  HLogicalPanel p;
  p.SetKeyTable(1, keys);
  // The target is named by object id, so an object with id 300 has to exist when the record is
  // popped.
  p.SetKeyTarget(300);
  PostKeyInputRecord({RAW_KEY_PRESSED, 0, 1, 0});
  EXPECT_TRUE(p.PopKeyRecord());
  EXPECT_EQ(target.taken, 1);
  EXPECT_EQ(UiInputCount(2), 0);
  p.ReleaseKeyTarget(301);  // another object: the target stays
  EXPECT_EQ(p.GetKeyTarget(), 300);
  p.ReleaseKeyTarget(300);
  PostKeyInputRecord({RAW_KEY_PRESSED, 0, 1, 0});
  EXPECT_TRUE(p.PopKeyRecord());
  EXPECT_EQ(UiInputCount(2), 1);
  EXPECT_FALSE(p.PopKeyRecord());
  ResetInputQueues();
  ResetObjectIds();
}

}  // namespace
