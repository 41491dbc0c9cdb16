#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyPresetsFixture.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

class KeyPresetLibrary : public HKeyPresetFunctionLibrary {
 public:
  bool HasMenuFunction(int32_t id, int32_t) const override { return id != 0 && id != 53267; }
  bool HasSoftKeyFunction(int32_t id, int32_t) const override { return id != 0 && id != 53267; }
  bool FindTouchFunction(int32_t id, int32_t, int32_t& kind) const override {
    kind = id == 53298 ? 0 : 3;
    return id != 0 && id != -10 && id != 53267;
  }
  int32_t GetTouchPageCount(int32_t context) const override { return context == 1 ? 1 : 2; }
};

class KeyPresetStore : public ::testing::Test {
 protected:
  KeyPresetStore() {
    ResetObjectIds();
    GetPresetFramworkInterfaceHolder().Set(new HPsdHeader);
  }
  ~KeyPresetStore() override {
    tree.reset();
    SetKeyPresetFunctionLibrary(nullptr);
    GetPresetFramworkInterfaceHolder().Destroy();
    ResetObjectIds();
  }
  HImgKPMSubServer& Start() {
    tree.reset();
    tree = std::make_unique<Root>();
    store = new HImgKPMSubServer(tree.get(), IMG_KPM_STORE_ID, 1100);
    char path[kPresetPathBuffer] = {};
    store->GetDataFilePath(path, sizeof path);
    file = path;
    return *store;
  }
  // Lays down a file of the given records, primary or factory copy.
  void WriteFile(const Records& r, bool factory = false) {
    tree.reset();
    Root parent;
    struct FactoryRoot : Root {
      void GetDataFolder(HChildMessage& record) override { GetFactoryFolder(record); }
    } factoryParent;
    RawWriter writer(factory ? &factoryParent : &parent, 1100, "IMGKEYPLUSMENU_DATA", "ImgKPMPreset\\", "ImgKPMPreset.PSD",
                     r.bytes);
    ASSERT_TRUE(writer.Save());
  }
  // The store started over a file of these records, checked by a library.
  HImgKPMSubServer& StartOver(const Records& r, const HKeyPresetFunctionLibrary& library) {
    WriteFile(r);
    SetKeyPresetFunctionLibrary(&library);
    return Start();
  }
  intptr_t Mail(int32_t mail, uint16_t param, const void* data) {
    return asker.SendMail(IMG_KPM_STORE_ID, mail, param, reinterpret_cast<intptr_t>(data));
  }
  HContextItemsInfo Get(int32_t context) {
    HContextItemsInfo e;
    e.context = context;
    Mail(MAIL_KPM_GET_CONTEXT, 0, &e);
    return e;
  }
  // The records of the file as Python reads them: per context id, its item
  // set keys, each with the record lines below it (tags and hex values).
  std::map<int32_t, std::map<std::string, std::vector<std::string>>> PythonView() {
    std::map<int32_t, std::map<std::string, std::vector<std::string>>> view;
    std::string key;
    int32_t context = -1;
    for (const std::string& line : PythonRecords(root.Host(file))) {
      const std::string path = line.substr(0, line.find(' ')), value = line.substr(line.find(' ') + 1);
      if (path.ends_with("/00804002")) {
        context = static_cast<int32_t>(std::stoul(value.substr(6, 2) + value.substr(4, 2) + value.substr(2, 2) + value.substr(0, 2), nullptr, 16));
        view[context];
        key.clear();
      } else if (path.ends_with("/00804004")) {
        key = value;
        view[context][key];
      } else if (!key.empty() && path.find("/00804003/") != std::string::npos) {
        view[context][key].push_back(path.substr(path.rfind('/') + 1) + "=" + value);
      }
    }
    return view;
  }

  TempRoot root;
  std::unique_ptr<Root> tree;
  HImgKPMSubServer* store = nullptr;
  std::string file;
  HObject asker{nullptr, 0};
};

// A context's group with its item set of linear probes, live, opened; and
// a touch slot of a code and kind in the set's touch group.
Records& OpenLinearLiveSet(Records& r, int32_t context) {
  return r.Open(0x00804001).Value(0x00804002, static_cast<uint32_t>(context)).Open(0x00804003).Value(0x00804004, 0x00010001);
}
Records& CloseSet(Records& r) { return r.Close(0x00804003).Close(0x00804001); }
Records& TouchSlot(Records& r, uint32_t code, uint32_t kind) {
  return r.Word(0x0080400D).Word(20).Word(code).Word(kind).Word(0).Word(1).Word(1);
}

std::vector<std::pair<int32_t, int32_t>> Keys(const HContextItemsInfo& e) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const HItemSet& s : e.itemSets) out.emplace_back(s.probeType, s.state);
  return out;
}

TEST_F(KeyPresetStore, AFreshRootWritesTheDefaultsThatPythonReads) {
  Start();
  using P = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(Keys(Get(0)), (P{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 1}, {4, 2}}));
  EXPECT_EQ(Keys(Get(6)), (P{{4, 1}, {4, 2}}));  // CW: phased only
  EXPECT_EQ(Keys(Get(5)), (P{{1, 1}, {2, 1}, {4, 1}}));  // live only
  EXPECT_EQ(Keys(Get(8)), (P{{7, 2}}));
  EXPECT_EQ(Keys(Get(34)), (P{{7, 1}, {7, 2}}));
  EXPECT_EQ(Keys(Get(13)), (P{{1, 2}, {2, 2}}));

  const auto view = PythonView();
  EXPECT_EQ(view.size(), 26u);
  EXPECT_FALSE(view.count(9) || view.count(32));
  // Item set key (probe type << 16 | state), little-endian on disk.
  ASSERT_TRUE(view.count(6));
  EXPECT_EQ(view.at(6).size(), 2u);
  ASSERT_TRUE(view.at(6).count("01000400"));
  const std::vector<std::string>& set = view.at(6).at("01000400");
  // Ten blank soft keys (code 268), empty menu and touch groups.
  std::vector<std::string> want{"00804009=0a000000"};
  want.insert(want.end(), 10, "0080400A=0c010000");
  EXPECT_EQ(set, want);
}

TEST_F(KeyPresetStore, GetAddsAnEmptyContextAndSetChangesOnlyKnownOnes) {
  Start();
  HContextItemsInfo e = Get(32);
  EXPECT_EQ(e.context, 32);
  EXPECT_TRUE(e.itemSets.empty());
  HContextItemsInfo unknown{40, {HItemSet{1, 1, {53267}, {}, {}}}};
  Mail(MAIL_KPM_SET_CONTEXT, 0, &unknown);
  EXPECT_TRUE(Get(40).itemSets.empty());
  EXPECT_EQ(Mail(MAIL_KPM_GET_CONTEXT, 0, nullptr), 0);
  EXPECT_EQ(Mail(MAIL_KPM_SET_CONTEXT, 1, nullptr), 1);  // save
  const auto view = PythonView();
  ASSERT_TRUE(view.count(32));
  EXPECT_TRUE(view.at(32).empty());
}

TEST_F(KeyPresetStore, StoredListsReplaceOnlyTheirItemSetAndIdsWithoutCodesGo) {
  Start();
  HContextItemsInfo b = Get(0);
  HItemSet* set = b.GetItemSet(1, 1);
  ASSERT_NE(set, nullptr);
  set->menuIds = {53267, 12345, 53282};
  set->softKeyIds = {53250, 12345, 53282};
  set->touchItems = {HTouchSlotPreset{}, HTouchSlotPreset{53282, 2, 1, 1, 1}, HTouchSlotPreset{-10, 11, 0, 1, 1}};
  Mail(MAIL_KPM_SET_CONTEXT, 0, &b);
  ASSERT_EQ(Mail(MAIL_KPM_SET_CONTEXT, 1, nullptr), 1);

  const std::vector<std::string> stored = PythonView().at(0).at("01000100");
  // Menu: count 3, the id without a code left out; soft keys: count 3 and
  // three slots, the one without a code blank; touch: every slot, code 0
  // for no function.
  EXPECT_EQ(stored, (std::vector<std::string>{"00804007=03000000", "0080400A=5e000000", "0080400A=fd010000",
                                              "00804009=03000000", "0080400A=0c010000", "0080400A=0c010000",
                                              "0080400A=fd010000", "0080400C=03000000",
                                              "0080400D=000000000a000000000000000100000001000000",
                                              "0080400D=fd01000002000000010000000100000001000000",
                                              "0080400D=000000000b000000000000000100000001000000"}));

  Start();
  const HContextItemsInfo again = Get(0);
  const HItemSet* read = again.GetItemSet(1, 1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->menuIds, (std::vector<int32_t>{53267, 53282}));
  EXPECT_EQ(read->softKeyIds, (std::vector<int32_t>{53250, 53250, 53282}));
  EXPECT_EQ(read->touchItems, (std::vector<HTouchSlotPreset>{{-10, 10, 0, 1, 1}, {53282, 2, 1, 1, 1}, {-10, 11, 0, 1, 1}}));
  // The other item sets of B keep their defaults.
  EXPECT_EQ(again.GetItemSet(2, 1)->softKeyIds, std::vector<int32_t>(10, 53250));
  EXPECT_EQ(again.itemSets.size(), 6u);
}

TEST_F(KeyPresetStore, AFlippedByteLoadsTheFactoryLayouts) {
  Start();
  HContextItemsInfo b = Get(0);
  b.itemSets[0].menuIds = {53282};
  Mail(MAIL_KPM_SET_CONTEXT, 0, &b);
  ASSERT_EQ(Mail(MAIL_KPM_SET_CONTEXT, 1, nullptr), 1);
  std::string bytes = root.ReadFile(file);
  bytes[bytes.size() - 30] ^= 0x01;
  root.WriteFile(file, bytes);
  Start();
  EXPECT_TRUE(Get(0).itemSets[0].menuIds.empty());
  EXPECT_EQ(RunProgram({Python3(), HALCYRA_SOURCE_DIR "/tests/tools/psd_records.py", root.Host(file)}, "", {}, true).status, 0);
}

TEST_F(KeyPresetStore, ValidationFollowsTheFunctionLibraryExceptInUncheckedContexts) {
  static const KeyPresetLibrary library;
  Records r;
  for (int32_t context : {0, 1, 20}) {
    OpenLinearLiveSet(r, context);
    r.Open(0x00804006).Value(0x00804007, 2).Value(0x0080400A, 94).Value(0x0080400A, 509).Close(0x00804006);
    r.Open(0x00804008).Value(0x00804009, 2).Value(0x0080400A, 94).Value(0x0080400A, 509).Close(0x00804008);
    r.Open(0x0080400B).Value(0x0080400C, 3);
    for (uint32_t code : {94u, 115u, 0u}) TouchSlot(r, code, code ? 3 : 11);
    CloseSet(r.Close(0x0080400B));
  }
  StartOver(r, library);
  const struct {
    int32_t context;
    std::vector<int32_t> menu, softKeys;
    std::vector<HTouchSlotPreset> touch;
  } cases[] = {
      // 53267 (code 94) is no function of these contexts; 53298 (115) is a
      // command; a paging slot stays one where the pad has two pages.
      {0, {53282}, {53250, 53282}, {{-10, 10, 0, 1, 1}, {53298, 0, 0, 1, 1}, {-10, 11, 0, 1, 1}}},
      {1, {53282}, {53250, 53282}, {{-10, 10, 0, 1, 1}, {53298, 0, 0, 1, 1}, {-10, 10, 0, 1, 1}}},
      {20, {53267, 53282}, {53267, 53282}, {{53267, 3, 0, 1, 1}, {53298, 3, 0, 1, 1}, {0, 11, 0, 1, 1}}},
  };
  for (const auto& c : cases) {
    const HContextItemsInfo e = Get(c.context);
    ASSERT_NE(e.GetItemSet(1, 1), nullptr) << c.context;
    EXPECT_EQ(e.GetItemSet(1, 1)->menuIds, c.menu) << c.context;
    EXPECT_EQ(e.GetItemSet(1, 1)->softKeyIds, c.softKeys) << c.context;
    EXPECT_EQ(e.GetItemSet(1, 1)->touchItems, c.touch) << c.context;
  }
}

// B's THI cell, stored under the contrast page's tissue tint by earlier
// files, stays THI on a page without that tint and with THI; the contrast
// page keeps its tint, and a page with neither loses the cell as before.
TEST_F(KeyPresetStore, AnEarlierFilesThiCellStaysThiWhereThePageOffersIt) {
  constexpr int32_t kThi = 53455, kTissueTint = 53634, kContrastTouchPage = 25;
  static const struct : HKeyPresetFunctionLibrary {
    bool HasMenuFunction(int32_t id, int32_t) const override { return id != 0; }
    bool HasSoftKeyFunction(int32_t id, int32_t) const override { return id != 0; }
    bool FindTouchFunction(int32_t id, int32_t context, int32_t& kind) const override {
      kind = 3;
      if (id == kThi) return context == 0;
      if (id == kTissueTint) return context == kContrastTouchPage;
      return id != 0 && id != -10;
    }
    int32_t GetTouchPageCount(int32_t) const override { return 2; }
  } library;
  Records r;
  for (int32_t context : {0, 1, kContrastTouchPage}) {
    OpenLinearLiveSet(r, context).Open(0x0080400B).Value(0x0080400C, 2);
    for (uint32_t code : {394u, 99u}) TouchSlot(r, code, 3);
    CloseSet(r.Close(0x0080400B));
  }
  StartOver(r, library);
  const struct {
    int32_t context;
    std::vector<HTouchSlotPreset> touch;
  } cases[] = {
      {0, {{kThi, 3, 0, 1, 1}, {kThi, 3, 0, 1, 1}}},
      {1, {{-10, 10, 0, 1, 1}, {-10, 10, 0, 1, 1}}},
      {kContrastTouchPage, {{kTissueTint, 3, 0, 1, 1}, {-10, 10, 0, 1, 1}}},
  };
  for (const auto& c : cases) {
    const HContextItemsInfo e = Get(c.context);
    ASSERT_NE(e.GetItemSet(1, 1), nullptr) << c.context;
    EXPECT_EQ(e.GetItemSet(1, 1)->touchItems, c.touch) << c.context;
  }
}

TEST_F(KeyPresetStore, OddRecordsAreReadWithinTheirLengthsOrPassedOver) {
  Records r;
  // Item sets before a context, a context id of eight bytes, a touch item
  // of 24 bytes, a list before its key, an unknown nested group.
  r.Open(0x00804001).Open(0x00804003).Value(0x00804004, 0x00010001).Close(0x00804003);
  r.Word(0x00804002).Word(8).Word(5).Word(0);
  r.Value(0x00804002, 0).Open(0x00804003).Open(0x00804006).Value(0x0080400A, 94).Close(0x00804006);
  r.Value(0x00804004, 0x00010001).Open(0x0080400B).Value(0x0080400C, 1);
  r.Word(0x0080400D).Word(24).Word(94).Word(3).Word(0).Word(1).Word(1).Word(9);
  r.Close(0x0080400B).Open(0x00809999).Value(0x0080400A, 94).Close(0x00809999);
  // A negative count: the elements after it are passed over.
  r.Open(0x00804006).Value(0x00804007, 0xFFFFFFFF).Value(0x0080400A, 94).Close(0x00804006);
  r.Close(0x00804003).Close(0x00804001);
  // The touch-panel arrangement of the earlier layout: a plain record.
  r.Word(0x00804001).Word(4 + 24).Word(1).Word(2).Word(0).Word(1).Word(1).Word(1).Word(1);
  WriteFile(r);
  Start();
  EXPECT_TRUE(Get(5).itemSets.size() == 3u);  // the eight-byte id made no context of its own
  const HContextItemsInfo b = Get(0);
  const HItemSet* set = b.GetItemSet(1, 1);
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->touchItems.empty());
  EXPECT_TRUE(set->menuIds.empty());
  EXPECT_EQ(store->TouchLayout(), (HTouchPresetLayout{{2, 0, 1, 1, 1, 1}}));
}

TEST_F(KeyPresetStore, AnEarlierArrangementWhoseCountDisagreesIsLeftAsItWas) {
  const HTouchPresetLayout defaults = Start().TouchLayout();
  for (uint32_t count : {2u, 0xFFFFFFFFu, 0x0AAAAAABu}) {
    Records r;
    r.Word(0x00804001).Word(4 + 24).Word(count).Word(2).Word(0).Word(1).Word(1).Word(1).Word(1);
    WriteFile(r);
    EXPECT_EQ(Start().TouchLayout(), defaults) << count;
  }
  // Too long for the grid: passed over whole.
  Records big;
  big.Word(0x00804001).Word(4 + 24 * 51).Word(51);
  for (int i = 0; i < 51 * 6; ++i) big.Word(1);
  WriteFile(big);
  EXPECT_EQ(Start().TouchLayout(), defaults);
}

TEST_F(KeyPresetStore, TheFactoryLayoutsStayApartUntilTheDialogConfirmsThem) {
  Start();
  const HContextItemsTable main = store->MainTable();
  EXPECT_EQ(Mail(MAIL_PRESET_RESTORE_BLOCK, 0, nullptr), -1);  // no factory copy yet
  EXPECT_FALSE(store->IsSpareActive());

  Records r;
  CloseSet(OpenLinearLiveSet(r, 0).Open(0x00804006).Value(0x00804007, 1).Value(0x0080400A, 509).Close(0x00804006));
  WriteFile(r, true);
  Start();
  // The preset dialog, run by mail 1127, ends as told; an end that is
  // neither OK nor Cancel changes nothing.
  static intptr_t ending = 0;
  SetKPMEditDialogRunner([] { return ending; });
  for (bool ok : {false, true}) {
    EXPECT_GT(Mail(MAIL_PRESET_RESTORE_BLOCK, 0, nullptr), 0) << ok;
    EXPECT_TRUE(store->IsSpareActive());
    EXPECT_EQ(Get(0).GetItemSet(1, 1)->menuIds, std::vector<int32_t>{53282});
    EXPECT_EQ(store->MainTable(), main);
    ending = 7;
    EXPECT_EQ(Mail(MAIL_KPM_EDIT, 0, nullptr), 7);
    EXPECT_TRUE(store->IsSpareActive());
    ending = ok ? DLG_RESULT_OK : DLG_RESULT_CANCEL;
    EXPECT_EQ(Mail(MAIL_KPM_EDIT, 0, nullptr), ending);
    EXPECT_FALSE(store->IsSpareActive());
    EXPECT_EQ(store->MainTable().front().itemSets.front().menuIds, ok ? std::vector<int32_t>{53282} : std::vector<int32_t>{})
        << ok;
  }
  SetKPMEditDialogRunner(nullptr);
  EXPECT_EQ(Mail(MAIL_KPM_EDIT, 0, nullptr), 0);
}

TEST(TouchSizeRule, SizesFollowTheKindOrTheSizeClass) {
  const struct {
    HTouchSlotPreset in;
    int32_t sizeClass;
    int32_t width, height;
  } cases[] = {
      {{1, 3, 2, 5, 5}, 0, 2, 1},  {{1, 3, 0, 5, 5}, 0, 1, 1},  {{1, 6, 0, 2, 2}, 3, 2, 2},
      {{1, 6, 0, 2, 1}, 3, 1, 3},  {{1, 6, 0, 4, 1}, 0, 0, 0},  {{1, 6, 0, 5, 1}, 5, 5, 1},
      {{1, 6, 0, 3, 3}, 9, 3, 3},  {{1, 6, 0, 1, 1}, 10, 0, 0}, {{1, 6, 0, 1, 1}, 99, 0, 0},
  };
  for (const auto& c : cases) {
    HTouchSlotPreset item = c.in;
    HTouchSizeRule::Instance().Normalize(item, c.sizeClass);
    EXPECT_EQ(item.width, c.width) << c.in.kind << " class " << c.sizeClass;
    EXPECT_EQ(item.height, c.height) << c.in.kind << " class " << c.sizeClass;
  }
}

}  // namespace
