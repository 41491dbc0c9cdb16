// The machine's custom OB tables and formulas: a store written and read back
// gives the same bytes, and the damaged files that the fuzzing seeds hold
// (made by tools/fuzz_corpora/make_ob_tables.py, a reader of its own) keep
// exactly the tables their check values prove.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HIOBuffer.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

namespace {

std::vector<uint8_t> Seed(const char* name) {
  std::ifstream in(std::string(HALCYRA_SOURCE_DIR) + "/fuzz/corpus/ob_tables/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ObTableStoreTest : public ::testing::Test {
 protected:
  ObTableStoreTest() {
    root = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
    store = new HObGAFGTablePreSvr(root.get(), 0, 2051, false);
  }
  // Reads a whole block as the preset framework hands it over.
  bool Read(std::vector<uint8_t> bytes) {
    HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t tag, length;
    return ReadPresetRecordHeader(s, tag, length) && store->ReadData(s);
  }
  std::vector<uint8_t> Write() {
    HMemBuffer s(IOB_WRITE, 1 << 16);
    EXPECT_TRUE(store->WriteData(s));
    return {s.GetData(), s.GetData() + s.GetDataSize()};
  }
  TempRoot temp;
  std::unique_ptr<HPresetRootServer> root;
  HObGAFGTablePreSvr* store;
};

TEST_F(ObTableStoreTest, TablesAndFormulasComeBackAndAreWrittenToTheSameBytes) {
  const std::vector<uint8_t> seed = Seed("two_tables");
  ASSERT_FALSE(seed.empty());
  ASSERT_TRUE(Read(seed));
  ASSERT_EQ(store->Tables().size(), 2u);
  const HCustomObTable& hd = store->Tables()[0];
  EXPECT_STREQ(hd.name, "HD Site");
  EXPECT_EQ(hd.tableId, 20001);
  ASSERT_EQ(hd.gaRows.size(), 3u);
  EXPECT_EQ(hd.gaRows[1].gaDays, 50);
  EXPECT_FALSE(hd.HasFG());
  const HCustomObTable& both = store->Tables()[1];
  EXPECT_TRUE(both.HasGA() && both.HasFG());
  EXPECT_EQ(both.fgHeader.secondUnit, 3001);
  EXPECT_FLOAT_EQ(both.fgRows[1].mean, 2.4f);
  ASSERT_EQ(store->Formulas().size(), 1u);
  EXPECT_STREQ(store->Formulas()[0].expressions[0].text, "15*M+20");
  const std::vector<uint8_t> written = Write();
  if (written != seed) {
    std::ofstream(temp.Host("written"), std::ios::binary).write(reinterpret_cast<const char*>(written.data()),
                                                                 static_cast<std::streamsize>(written.size()));
    ADD_FAILURE() << "what the Python writer made is not what the store writes: "
                  << RunProgram({"cmp", "-l", temp.Host("written"), std::string(HALCYRA_SOURCE_DIR) +
                                                                      "/fuzz/corpus/ob_tables/two_tables"}).out;
  }
}

TEST_F(ObTableStoreTest, DamagedFilesKeepOnlyWhatTheirCheckValuesProve) {
  const struct {
    const char* seed;
    bool readable;
    size_t tables;
  } cases[] = {
      {"empty", true, 0},
      {"wrong_check", true, 0},
      {"too_many_rows", true, 0},      // 500 rows: no valid part
      {"short_rows", true, 0},         // the row record holds 2 of 3 rows
      {"unterminated_name", true, 1},  // 20 name bytes: terminated, 19 characters
      {"count_too_low", true, 2},      // the list is read to its end record
      {"odd_lengths", true, 1},        // a 2-byte item id and an unknown tag are skipped
      {"nan_values", true, 1},
      {"cut", false, 0},
      {"overlong", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::vector<uint8_t> bytes = Seed(c.seed);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(Read(bytes), c.readable);
    EXPECT_EQ(store->Tables().size(), c.tables);
    for (const HCustomObTable& t : store->Tables()) EXPECT_LT(strnlen(t.name, sizeof t.name), sizeof t.name);
  }
}

TEST_F(ObTableStoreTest, MailsAddChangeAndRemoveParts) {
  HCustomObTable t;
  t.itemId = 108947;
  t.tableId = 30001;
  std::strcpy(t.name, "Mine");
  t.gaRows = {{1.0f, 0, 40, 0}};
  t.gaHeader.rowCount = 1;
  HMessage add(nullptr, 0, OB_MAIL_EDIT_TABLE, OB_EDIT_ADD, reinterpret_cast<intptr_t>(&t));
  store->OnMail(add);
  t.fgRows = {{40, 1, 2, 3}};
  t.fgHeader.valueUnit = t.fgHeader.secondUnit = 3001;
  t.gaRows.clear();
  HMessage change(nullptr, 0, OB_MAIL_EDIT_TABLE, OB_EDIT_ADD, reinterpret_cast<intptr_t>(&t));
  store->OnMail(change);
  ASSERT_EQ(store->Tables().size(), 1u) << "same id and name: changed, not added";
  EXPECT_TRUE(store->Tables()[0].HasGA() && store->Tables()[0].HasFG());
  HObTablePartRemoval removal{30001, 1};
  HMessage remove(nullptr, 0, OB_MAIL_EDIT_TABLE, OB_EDIT_REMOVE_PART, reinterpret_cast<intptr_t>(&removal));
  store->OnMail(remove);
  ASSERT_EQ(store->Tables().size(), 1u);
  removal.part = 0;
  store->OnMail(remove);
  EXPECT_TRUE(store->Tables().empty());
  // What the store writes it reads back.
  store->AddOrChange(t, true);
  const std::vector<uint8_t> bytes = Write();
  ASSERT_TRUE(Read(bytes));
  ASSERT_EQ(store->Tables().size(), 1u);
  EXPECT_EQ(Write(), bytes);
}

}  // namespace

// What the store reads reaches the GA calculator table by table, and a GA
// then comes from the user's own rows.
TEST_F(ObTableStoreTest, ReadTablesDateThroughTheCalculator) {
  HGACalculator* calc = new HGACalculator(root.get(), kGACalculatorId);
  ASSERT_TRUE(Read(Seed("two_tables")));
  // Both tables have a GA part, so both are kept for GA lookups only.
  EXPECT_EQ(calc->Store().GaEntryCount(), 2u);
  EXPECT_EQ(calc->Store().GrowthEntryCount(), 0u);
  const HCustomObTable& hd = store->Tables()[0];
  HObGaRequest r;
  r.itemId = hd.itemId;
  r.tableId = hd.tableId;
  r.value = hd.gaRows[1].value;
  r.unit = hd.gaHeader.valueUnit;
  ASSERT_TRUE(calc->LookUpRowGa(r));
  EXPECT_EQ(r.gaDays, 50);
  // Reading again replaces, never doubles, what the calculator holds.
  ASSERT_TRUE(Read(Seed("two_tables")));
  EXPECT_EQ(calc->Store().GaEntryCount(), 2u);
}
