/*
 * The panel key assignments are checked both in the store's memory and in its file, which Python
 * reads independently of the store's own code. Tests either start on an empty drive or first write
 * a file with WritePairs, then call Start to build a store on it. Changes arrive as mails to the
 * store's id, and the tables are compared as flat key and function pairs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyPresetsFixture.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

class PanelCfgStore : public ::testing::Test {
 protected:
  PanelCfgStore() {
    ResetObjectIds();
    GetPresetFramworkInterfaceHolder().Set(new HPsdHeader);
  }
  // The tree goes first, while the header holder and the object ids its stores were made with
  // still exist.
  ~PanelCfgStore() override {
    tree.reset();
    GetPresetFramworkInterfaceHolder().Destroy();
    ResetObjectIds();
  }
  // The old tree is dropped before the new one is made, so two stores never share the id.
  // References from an earlier Start must not be used afterwards.
  HPanelCfgPresetServer& Start() {
    tree.reset();
    tree = std::make_unique<Root>();
    store = new HPanelCfgPresetServer(tree.get(), PANEL_CFG_STORE_ID, 1029);
    char path[kPresetPathBuffer] = {};
    store->GetDataFilePath(path, sizeof path);
    file = path;
    return *store;
  }
  // The count is given apart from the pairs so that a record can claim more than it holds. Its
  // length stays true: two pairs make 4 + 16 = 20 bytes. Call Start before using store again.
  void WritePairs(const Pairs& pairs, int32_t count) {
    tree.reset();
    Root parent;
    Records r;
    r.Word(0x00804000).Word(static_cast<uint32_t>(4 + 8 * pairs.size())).Word(static_cast<uint32_t>(count));
    for (auto [key, function] : pairs) r.Word(static_cast<uint32_t>(key)).Word(static_cast<uint32_t>(function));
    RawWriter writer(&parent, 1029, "PANEL_CFG_DATA", nullptr, "PanelConfig.PSD", r.bytes);
    ASSERT_TRUE(writer.Save());
  }
  static Pairs Flat(const HPanelCfgPresetSpec& spec) {
    Pairs out;
    for (const auto& e : spec.Entries())
      for (int32_t v : e.values) out.emplace_back(e.key, v);
    return out;
  }
  // The pairs of the assignment record as Python reads the file.
  Pairs StoredPairs() {
    Pairs out;
    for (const std::string& line : PythonRecords(root.Host(file))) {
      if (line.rfind("00000405/00804000 ", 0) != 0) continue;
      // The prefix of two tags, a slash and a space is 18 characters long.
      const std::string hex = line.substr(18);
      // Word i is eight hex digits with the low byte first: 38000000 is turned into 00000038,
      // which is 56. The cast brings fffffff6 back to -10.
      auto word = [&](size_t i) {
        std::string le = hex.substr(8 * i, 8);
        return static_cast<int32_t>(std::stoul(le.substr(6, 2) + le.substr(4, 2) + le.substr(2, 2) + le.substr(0, 2), nullptr, 16));
      };
      EXPECT_EQ(hex.size(), 8 + 16 * static_cast<size_t>(word(0)));
      for (int32_t i = 0; i < word(0); ++i) out.emplace_back(word(1 + 2 * i), word(2 + 2 * i));
    }
    return out;
  }

  // Declared first so that it is destroyed after the members below.
  TempRoot root;
  std::unique_ptr<Root> tree;
  HPanelCfgPresetServer* store = nullptr;
  std::string file;
  HObject asker{nullptr, 0};
};

const Pairs kDefaults{{22, -10}, {96, 49163}, {56, -10}, {57, -10}, {58, -10},
                      {59, -10}, {67, -10},   {133, -10}, {253, 45121}, {254, 53256}};

TEST_F(PanelCfgStore, AFreshSystemWritesTheTenDefaultPairsAtOnce) {
  Start();
  EXPECT_EQ(Flat(store->Spec()), kDefaults);
  // Nothing was saved explicitly, so Start itself must have written the file.
  EXPECT_EQ(StoredPairs(), kDefaults);
}

TEST_F(PanelCfgStore, StoredPairsLoadIntoEntriesWithTheOldSaveCineRenamed) {
  // Function 45091 becomes 53558 on loading, and the repeated {58, 1} is kept once. Key 57 holds
  // two functions, so four pairs make three entries.
  WritePairs({{56, 45091}, {57, 49163}, {57, 53256}, {58, 1}, {58, 1}}, 5);
  Start();
  EXPECT_EQ(Flat(store->Spec()), (Pairs{{56, 53558}, {57, 49163}, {57, 53256}, {58, 1}}));
  EXPECT_EQ(store->Spec().Entries().size(), 3u);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(StoredPairs(), (Pairs{{56, 53558}, {57, 49163}, {57, 53256}, {58, 1}}));
}

TEST_F(PanelCfgStore, ACountTheRecordCannotHoldKeepsTheDefaults) {
  // Two pairs fill 20 bytes, while a count of 3 needs 28. The last count times 8 is 2 to the power
  // 32, which wraps to 0 in 32 bits and would pass a length check done in that width.
  for (int32_t count : {3, -1, 0x20000000}) {
    WritePairs({{56, 45091}, {57, 49163}}, count);
    Start();
    EXPECT_EQ(Flat(store->Spec()), kDefaults) << count;
  }
}

TEST_F(PanelCfgStore, UnbindingTurnsTheFunctionIntoNoFunctionUnlessTheKeyHasOne) {
  // Key 254 has its only function replaced by -10. Key 253 already holds -10, so its pairs stay as
  // they are.
  WritePairs({{254, 53256}, {253, -10}, {253, 53256}}, 3);
  Start();
  const std::vector<int32_t> functions{53256};
  asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_UNBIND, 0, reinterpret_cast<intptr_t>(&functions));
  EXPECT_EQ(Flat(store->Spec()), (Pairs{{254, -10}, {253, -10}, {253, 53256}}));
}

TEST_F(PanelCfgStore, SetCopiesAndSavesAndItsOwnTableSavesWithoutCopying) {
  Start();
  // The answer points to the store's live table, not to a copy, so edits through it take effect
  // before any set.
  auto* own = reinterpret_cast<HPanelCfgPresetSpec*>(asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 24, 0));
  ASSERT_EQ(own, &store->Spec());
  HPanelCfgPresetSpec edited = *own;
  edited.AddValue(22, 49163);
  asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 20, reinterpret_cast<intptr_t>(&edited));
  EXPECT_EQ(Flat(store->Spec()), Flat(edited));
  EXPECT_EQ(StoredPairs(), Flat(edited));
  own->AddValue(96, 53256);
  asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 20, reinterpret_cast<intptr_t>(own));
  EXPECT_EQ(StoredPairs(), Flat(store->Spec()));
  // A set without a table must leave memory and file in agreement.
  asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 20, 0);
  EXPECT_EQ(StoredPairs(), Flat(store->Spec()));
}

}  // namespace
