// The PW trace parameters: the map's units and names, the records in force
// per exam mode, the stored record's default, and the automatic calculation
// they fill.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"

namespace {

// Runs the PW trace parameters through their shared state: the unit and name map, the records in
// force per exam mode, and the automatic calculation in the measurement pool. A set service puts a
// record in force, a get service hands it out and fills the calculation's entries from a record.
// Since map, records and pool are process-wide, the fixture clears them before each test, and the
// map and records again afterwards.
class PWParameterTest : public ::testing::Test {
 protected:
  PWParameterTest() {
    HMeasPoolDefEx::GetInstance()->Clear();
    HPWParameterMapTable::Reset();
    ClearCurrentPWParameterRecords();
  }
  ~PWParameterTest() override {
    HPWParameterMapTable::Reset();
    ClearCurrentPWParameterRecords();
  }
  static const HBaseMeasOpDef* Autocalc() { return HMeasPoolDefEx::GetInstance()->FindOpDef(kMeasAutocalcId); }
};

TEST_F(PWParameterTest, TheMapFollowsASetUnitThroughItsFamily) {
  HPWParameterMapTable* map = HPWParameterMapTable::GetInstance();
  ASSERT_EQ(map->GetCount(), 16);
  EXPECT_EQ(map->GetUnit(16), 13000);
  // An index outside 0 to 15 falls back to unit 13000, item -1 and a null name.
  EXPECT_EQ(map->GetUnit(-1), 13000);
  EXPECT_EQ(map->GetItemId(16), -1);
  EXPECT_EQ(map->GetName(16), nullptr);
  EXPECT_STREQ(map->FindByItem(100183), "S/D");
  // A unit's family is its thousands: 5001 belongs to 5000, so setting it on one item moves
  // entries 0 to 3 and 14 together.
  map->SetUnit(100136, 5001);
  // Every entry of the 5000 family now shows 5001; the others keep theirs,
  // and the family 17000 pair keeps 5002.
  const int32_t expected[16] = {5001, 5001, 5001, 5001, 4002, 4002, 19000, 13000,
                                13000, 13000, 13000, 10002, 10002, 11000, 5001, 12000};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(map->GetUnit(i), expected[i]) << i;
  EXPECT_EQ(map->PreferredUnit(17000), 5002);
  // A negative unit is ignored.
  map->SetUnit(100136, -3);
  EXPECT_EQ(map->GetUnit(0), 5001);
  // A name is cut to 255 characters, which leaves room for its terminator.
  map->SetName(100136, std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(map->FindByItem(100136)), std::string(255, 'x'));
  // An unknown item and a null name change nothing; 100137 still reads "ED".
  map->SetName(999, "none");
  map->SetName(100137, nullptr);
  EXPECT_STREQ(map->FindByItem(100137), "ED");
}

TEST_F(PWParameterTest, AStoredMapRestoresUnitsAndNamesAndIgnoresBadEntries) {
  HPWParameterMapTable* map = HPWParameterMapTable::GetInstance();
  std::vector<HPWParameterMap> stored(3);
  stored[0].itemId = 100136;
  stored[0].unit = 5001;
  std::snprintf(stored[0].name, sizeof stored[0].name, "Peak");
  // A unit outside the unit table, and a name that fills its field with no
  // terminator.
  stored[1].itemId = 100137;
  stored[1].unit = 5999;
  std::snprintf(stored[1].name, sizeof stored[1].name, "End");
  stored[2].itemId = 100142;
  stored[2].unit = 10001;
  std::memset(stored[2].name, 'x', sizeof stored[2].name);
  // Unit and name are judged separately: 5999 is refused while "End" is taken, and the
  // unterminated name is refused while 10001 is taken.
  EXPECT_EQ(map->ApplyStoredEntries(stored), 1);
  EXPECT_STREQ(map->FindByItem(100136), "Peak");
  EXPECT_EQ(map->GetUnit(0), 5001);
  EXPECT_STREQ(map->FindByItem(100137), "End");
  // Its own 5999 was refused; 5001 comes from the first entry, which set the whole 5000 family.
  EXPECT_EQ(map->GetUnit(1), 5001);
  EXPECT_STREQ(map->FindByItem(100142), "AT");
  EXPECT_EQ(map->GetUnit(11), 10001);
}

TEST_F(PWParameterTest, RecordsInForceOnePerExamMode) {
  HPWAutoTraceParameterData v;
  v.examMode = 4;
  v.PS = 1;
  v.VTI = 1;
  HSetPWParameterService set(4, &v, false);
  EXPECT_TRUE(set.Execute());
  v.HR = 1;
  HSetPWParameterService again(4, &v, true);
  EXPECT_TRUE(again.Execute());
  // The second set replaces the record of mode 4 instead of adding one. VTI survives because the
  // same struct, still holding it, was passed again.
  ASSERT_EQ(CurrentPWParameterRecords().size(), 1u);
  HPWAutoTraceParameterData out;
  HGetPWParameterService get(4, &out);
  EXPECT_TRUE(get.Execute());
  EXPECT_EQ(out.VTI, 1);
  EXPECT_EQ(out.HR, 1);
  // The automatic calculation carries the record's bytes, the last entry 0/1.
  const auto* op = dynamic_cast<const HMeasOpDef*>(Autocalc());
  ASSERT_NE(op, nullptr);
  ASSERT_EQ(op->GetEntryCount(), 16);
  EXPECT_EQ(op->GetEntry(0)->itemId, 100136);
  EXPECT_EQ(op->GetEntry(0)->enabled, 1);
  EXPECT_EQ(op->GetEntry(1)->enabled, 0);
  EXPECT_EQ(op->GetEntry(6)->code, 47);
  EXPECT_EQ(op->GetEntry(6)->enabled, 1);
  EXPECT_EQ(op->GetEntry(15)->enabled, 0);
  EXPECT_EQ(op->GetEntry(15)->second, 1);
  HSetPWParameterService refused(-1, &v, false);
  EXPECT_FALSE(refused.Execute());
  // A null target is refused although mode 4 has a record.
  HGetPWParameterService none(4, nullptr);
  EXPECT_FALSE(none.Execute());
}

TEST_F(PWParameterTest, AnExamModeNeverSetGivesPSAndEDOn) {
  HPWAutoTraceParameterData v;
  // MD is set beforehand to tell the caller's record from the default that overwrites it.
  v.MD = 1;
  HGetPWParameterService get(7, &v);
  EXPECT_TRUE(get.Execute());
  EXPECT_EQ(v.examMode, 7);
  EXPECT_EQ(v.PS, 1);
  EXPECT_EQ(v.ED, 1);
  EXPECT_EQ(v.MD, 0);
  // The automatic calculation was filled from the record as passed in.
  const auto* op = dynamic_cast<const HMeasOpDef*>(Autocalc());
  ASSERT_NE(op, nullptr);
  // Entries 0 and 2 follow PS and MD. The calculation is filled before the default is written
  // back; in the other order entry 0 would be on and entry 2 off.
  EXPECT_EQ(op->GetEntry(2)->enabled, 1);
  EXPECT_EQ(op->GetEntry(0)->enabled, 0);
  // Handing out the default does not put it in force for mode 7.
  EXPECT_TRUE(CurrentPWParameterRecords().empty());
  // The fixture builds no preset server, and storing answers false.
  HSetPWParameterPresetService store(7, &v);
  EXPECT_FALSE(store.Execute());
}

}  // namespace
