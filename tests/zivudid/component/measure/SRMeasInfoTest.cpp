// An exam's measured values as the structured report's records: one per
// item and qualifier with the reported value and the repetitions as texts,
// how the value was derived, the age it gives, and each fetus's ultrasound
// age; the whole list of a fixture exam against a recorded dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/DogExamInfo.h"
#include "support/UserGaTable.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HDcmSRMeasInfo.h"
#include "zivudid/component/measure/model/HCompositeGaItems.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/patient/database/HDBSession.h"

namespace sr_records_test {

constexpr int32_t kDogHD = 108947, kDogBD = 108950, kDistance = 100005, kUmbilicalHR = 115605;
constexpr int32_t kHipType = 100039;  // no definition in this catalogue
constexpr int32_t kDogHDTable = 10075, kDogBDTable = 10076;
// The human biometry items and the authors their composite regressions
// were made with.
constexpr int32_t kBPD = 115900, kHC = 115901, kFL = 115903;
constexpr int32_t kBPDAuthor = 16, kHCAuthor = 24, kFLAuthor = 33;

HMeasQualifier Fetus(int32_t n) {
  HMeasQualifier q;
  q.SetFetus(n);
  return q;
}

std::string Dump(const std::vector<HDcmSRMeasInfo>& list) {
  std::ostringstream out;
  for (const HDcmSRMeasInfo& r : list) {
    out << r.m_nItemId << " " << r.m_strName << " q=" << r.m_nFetus << "," << r.m_nDist << "," << r.m_nLoc << ","
        << r.m_nAngle << "," << r.m_nWall << " kind=" << r.m_nValueCount << " values=";
    for (size_t i = 0; i < 4; ++i)
      out << (i ? "|" : "") << "'" << r.m_strValues[i] << "'/" << r.m_bValueValid[i] << "/" << r.m_nUnits[i] << "/'"
          << r.m_strModeNames[i] << "'";
    out << " derivation=" << r.m_nDerivation << " ga='" << r.m_strGA << "' deviation='" << r.m_strGAText1 << "','"
        << r.m_strGAText2 << "' author=" << r.m_nGAMethodId << " table=" << r.m_nGAEquationKind
        << " second=" << r.m_nMethodId << ",'" << r.m_strFormula << "'," << r.m_nEquationKind
        << " listed=" << r.m_bInParamList << " sources=";
    for (size_t i = 0; i < r.m_vnSourceIds.size(); ++i) out << (i ? "," : "") << r.m_vnSourceIds[i];
    out << "\n";
  }
  return out.str();
}

class SRMeasInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(kDogHD)) LoadBuiltinDefinitions();
    SetMaxKeptMeasurements(3);
    db.RefreshExam(false);
    // Fetus A: three head diameters (the item reports their mean), a body
    // diameter of exactly 3 cm; fetus B one head diameter; a distance and
    // a heart rate of no fetus; a hip type the catalogue does not define.
    ASSERT_TRUE(ChooseGaAuthor(db, kDogHD, 1, kDogHDTable));
    ASSERT_TRUE(ChooseGaAuthor(db, kDogBD, 1, kDogBDTable));
    ASSERT_TRUE(ChooseGaAuthor(db, kDogHD, 2, kDogHDTable));
    HMeasQualifier a = Fetus(1), b = Fetus(2), none;
    for (float v : {2.0f, 2.5f, 3.0f}) Write(kDogHD, v, 3001, a);
    Write(kDogBD, 3.0f, 3001, a);
    Write(kDogHD, 2.2f, 3001, b);
    Write(kDistance, 12.5f, 3002, none);
    HDBHRData hr;
    hr.state = 2;
    hr.unit = 11000;
    hr.value = 142;
    EXPECT_TRUE(dbi.SetHRData(&hr, kUmbilicalHR, 0, &none));
    HMeasResultRecord hip;
    hip.category = 1;
    hip.dataId = kHipType;
    hip.resultNo = 0;
    hip.store = true;
    HResultDataItem value;
    value.dataItemId = 0;
    value.dataType = MEAS_TYPE_FLOAT;
    value.valid = 2;
    value.unit = 13000;
    value.number = 3.0f;
    hip.items.push_back(value);
    EXPECT_TRUE(db.WriteRow(hip, false));
  }
  void TearDown() override {
    SetMaxKeptMeasurements(1);
    EnableAllCompositeItems();
  }
  void Write(int32_t item, float v, int32_t unit, HMeasQualifier& q) {
    HDBFloatData d;
    d.state = 2;
    d.unit = unit;
    d.value = v;
    EXPECT_TRUE(dbi.SetFloatData(&d, item, MEAS_RESULT_NEXT, &q));
  }
  void Dated(int32_t item, float v, int32_t unit, int32_t author, int32_t days, HMeasQualifier& q) {
    ASSERT_TRUE(WriteDatedSize(db, dbi, item, v, unit, author, days, q));
  }
  const HDcmSRMeasInfo* Find(const std::vector<HDcmSRMeasInfo>& list, int32_t item, int32_t fetus) {
    for (const HDcmSRMeasInfo& r : list)
      if (r.m_nItemId == item && r.m_nFetus == fetus) return &r;
    return nullptr;
  }
  HDBMeasManage db{DogExam(), "MeasTable", nullptr};
  HDBInterface dbi{&db, -1};
};

// The Parts of the records that matter most, one by one, then the whole
// list against its recorded dump.
TEST_F(SRMeasInfo, OneRecordPerItemAndQualifierWithItsTextsAndAges) {
  std::vector<HDcmSRMeasInfo> list;
  dbi.GetSRMeasInfo(1, list);
  EXPECT_EQ(Find(list, kDogHD, 2), nullptr) << "fetus B lies beyond the fetus count";
  const HDcmSRMeasInfo* hd = Find(list, kDogHD, 1);
  ASSERT_NE(hd, nullptr);
  EXPECT_EQ(hd->m_nValueCount, 2);
  EXPECT_EQ(hd->m_strValues[0], "2.5") << "the mean the item reports";
  EXPECT_EQ(hd->m_nDerivation, 2);
  EXPECT_EQ((std::vector<std::string>{hd->m_strValues[1], hd->m_strValues[2], hd->m_strValues[3]}),
            (std::vector<std::string>{"2", "2.5", "3"}));
  EXPECT_FALSE(hd->m_strGA.empty());
  EXPECT_EQ(hd->m_nGAMethodId, kDogHDTable);
  EXPECT_EQ(hd->m_nGAEquationKind, 1) << "a built-in author is an equation";
  const HDcmSRMeasInfo* bd = Find(list, kDogBD, 1);
  ASSERT_NE(bd, nullptr);
  EXPECT_EQ(bd->m_strValues[0], "3");
  const HDcmSRMeasInfo* distance = Find(list, kDistance, -1);
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(distance->m_strValues[0], "12.5");
  EXPECT_TRUE(distance->m_strGA.empty()) << "no age outside obstetrics";
  const HDcmSRMeasInfo* hr = Find(list, kUmbilicalHR, -1);
  ASSERT_NE(hr, nullptr);
  EXPECT_EQ(hr->m_strValues[0], "142");
  const HDcmSRMeasInfo* hip = Find(list, kHipType, -1);
  ASSERT_NE(hip, nullptr);
  EXPECT_EQ(hip->m_strValues[1], "IIb");
  EXPECT_EQ(hip->m_nDerivation, -1) << "no definition: no derivation";
  // The ultrasound age of fetus A: the mean of its items' ages, after every
  // item's record.
  ASSERT_FALSE(list.empty());
  const HDcmSRMeasInfo& aua = list.back();
  EXPECT_EQ(aua.m_nItemId, -2);
  EXPECT_EQ(aua.m_nFetus, 1);
  EXPECT_EQ(aua.m_strValues[0], std::to_string((std::stoi(hd->m_strGA) + std::stoi(bd->m_strGA)) / 2));
  EXPECT_EQ(aua.m_vnSourceIds, (std::vector<int32_t>{kDogHD, kDogBD}));

  const std::string golden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/measure/golden/sr_records.txt";
  const std::string dump = Dump(list);
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << dump;
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_EQ(dump, want.str());
}

// Two fetuses: fetus B's values join, and each fetus ends with its own
// ultrasound age, A's then B's.
TEST_F(SRMeasInfo, EachFetusUpToTheCountHasItsValuesAndItsUltrasoundAge) {
  std::vector<HDcmSRMeasInfo> list;
  dbi.GetSRMeasInfo(2, list);
  const HDcmSRMeasInfo* b = Find(list, kDogHD, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_strValues[0], "2.2");
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[list.size() - 2].m_nItemId, -2);
  EXPECT_EQ(list[list.size() - 2].m_nFetus, 1);
  EXPECT_EQ(list.back().m_nItemId, -2);
  EXPECT_EQ(list.back().m_nFetus, 2);
  EXPECT_EQ(list.back().m_strValues[0], b->m_strGA);
}

// Two repetitions whose qualifier texts name the same slots in another
// order are one record.
TEST_F(SRMeasInfo, QualifierTextsOfTheSameSlotsAreOneRecord) {
  HDBSession session(db.GetEngine(), nullptr);
  for (auto [number, text] : {std::pair{1, "Fetus=A;Loc=Right"}, std::pair{2, "Loc=Right;Fetus=A"}}) {
    HMeasRowData row;
    row.category = 1;
    row.dataId = kHipType;
    row.dataItemId = 0;
    row.qualifier = text;
    row.resultNo = number;
    row.dataType = MEAS_TYPE_FLOAT;
    row.valid = 2;
    row.unit = 13000;
    row.value = "2.0";
    row.number = 2.0f;
    ASSERT_TRUE(HMeasTableAccess(&session).SaveRow(row));
  }
  std::vector<HDcmSRMeasInfo> list;
  dbi.GetSRMeasInfo(1, list);
  const HDcmSRMeasInfo* hip = nullptr;
  int32_t records = 0;
  for (const HDcmSRMeasInfo& r : list)
    if (r.m_nItemId == kHipType && r.m_nLoc == 2) {
      hip = &r;
      ++records;
    }
  ASSERT_EQ(records, 1);
  EXPECT_EQ(hip->m_strValues[2], "IIa");
  EXPECT_EQ(hip->m_strValues[3], "IIa");
}

// Each fetus's composite age follows its AUA: over every key (whatever the
// user had switched off) whose size was dated by the key's own author, in
// centimetres, named by the regression used and its sizes; the user's keys
// are as they were afterwards.
TEST_F(SRMeasInfo, EachFetusHasACompositeAgeOverTheKeysDatedByTheirOwnAuthors) {
  struct Size {
    int32_t item;
    float value;
    int32_t unit;
    int32_t author;
  };
  struct Case {
    const char* name;
    std::vector<Size> sizes;
    std::string days;  // empty: no record
    std::string formula;
    std::vector<int32_t> sources;
  };
  const Case cases[] = {
      // (9.54 + 1.482*5 + 0.1676*25) * 7 + 0.5 = 148.3
      {"BPD alone", {{kBPD, 5.0f, 3001, kBPDAuthor}}, "148", "9.54+1.482*BPD+0.1676*POW(BPD,2)", {kBPD}},
      {"BPD by another author", {{kBPD, 5.0f, 3001, kDogHDTable}}, "", "", {}},
      // FL in millimetres, HC dated by BPD's author: (10.50 + 0.197*15 + 0.95*3 + 0.73*5) * 7 + 0.5 = 140.2
      {"BPD and FL",
       {{kBPD, 5.0f, 3001, kBPDAuthor}, {kFL, 30.0f, 3002, kFLAuthor}, {kHC, 20.0f, 3001, kBPDAuthor}},
       "140",
       "10.50+0.197*BPD*FL+0.9500*FL+0.7300*BPD",
       {kBPD, kFL}},
      // (8.96 + 0.54*20 + 0.0003*8000) * 7 + 0.5 = 155.6
      {"HC alone", {{kHC, 20.0f, 3001, kHCAuthor}}, "155", "8.96+0.540*HC+0.0003*POW(HC,3)", {kHC}},
  };
  SetGestationDays(GestationDaysForSpecies(SPECIES_DOG));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HMeasQualifier b = Fetus(2);
    dbi.ClearQualifierData(&b);
    for (const Size& s : c.sizes) Dated(s.item, s.value, s.unit, s.author, 40, b);
    DisableAllCompositeItems();
    SetCompositeItemEnabled("OB.AC", true);
    SetCompositeItemEnabled("OB.HC", true);
    std::vector<HDcmSRMeasInfo> list;
    dbi.GetSRMeasInfo(2, list);
    HStringList kept;
    ListEnabledCompositeItems(kept);
    ASSERT_EQ(kept.GetCount(), 2);
    EXPECT_STREQ(kept.GetAt(0), "OB.HC");
    EXPECT_STREQ(kept.GetAt(1), "OB.AC");
    const HDcmSRMeasInfo* cua = Find(list, -3, 2);
    if (c.days.empty()) {
      EXPECT_EQ(cua, nullptr);
      continue;
    }
    ASSERT_NE(cua, nullptr);
    EXPECT_EQ(&list.back(), cua) << "after fetus B's AUA";
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[list.size() - 2].m_nItemId, -2);
    EXPECT_EQ(list[list.size() - 2].m_nFetus, 2);
    EXPECT_EQ(cua->m_strName, "CUA");
    EXPECT_EQ(cua->m_strValues[0], c.days);
    EXPECT_EQ(cua->m_bValueValid[0], 1) << "beyond a dog's gestation";
    EXPECT_EQ(cua->m_nUnits[0], 21000);
    EXPECT_EQ(cua->m_nValueCount, 1);
    EXPECT_EQ(cua->m_nMethodId, -3);
    EXPECT_EQ(cua->m_nEquationKind, 1);
    EXPECT_EQ(cua->m_strFormula, c.formula);
    EXPECT_EQ(cua->m_vnSourceIds, c.sources);
    EXPECT_EQ(Find(list, -3, 1), nullptr) << "fetus A has none of the keys";
    HDBIntData age;
    HMeasQualifier again = Fetus(2);
    EnableAllCompositeItems();
    EXPECT_EQ(dbi.GetCUAData(&age, &again), std::stoi(c.days));
    EXPECT_EQ(age.state, 1);
  }
}

// A composite age within the species' gestation is a valid one.
TEST_F(SRMeasInfo, ACompositeAgeWithinTheGestationIsValid) {
  SetGestationDays(GestationDaysForSpecies(SPECIES_EQUINE));
  db.RefreshExam(false);
  HMeasQualifier a = Fetus(1);
  Dated(kBPD, 5.0f, 3001, kBPDAuthor, 140, a);
  HDBIntData age;
  EXPECT_EQ(dbi.GetCUAData(&age, &a), 148);
  EXPECT_EQ(age.state, 2);
  EXPECT_EQ(age.unit, kMeasDaysUnit);
  HMeasQualifier none;
  EXPECT_EQ(dbi.GetCUAData(&age, &none), -1);
  EXPECT_EQ(age.state, 0);
  SetGestationDays(GestationDaysForSpecies(SPECIES_DOG));
}

}  // namespace sr_records_test
