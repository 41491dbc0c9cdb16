// The default qualifiers of the peak-systolic vascular items: the table the
// measurement options give, the slots a value is completed with before it is
// stored, and the matches and conversions an exam's conversion asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasDefaultQualifiers.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

// The options as the option store would answer them.
class Options : public HMeasPresetInfoAccessor {
 public:
  explicit Options(std::map<int32_t, int32_t> values) : m_values(std::move(values)) {}
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  // The count test keeps operator[] from inserting codes that were only asked about; an option not
  // given reads as 0.
  int32_t GetMeasOption(int32_t code) override { return m_values.count(code) ? m_values[code] : 0; }

 private:
  std::map<int32_t, int32_t> m_values;
};

class DefaultQualifiers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Pool().FindItemDefByName("VAS.ICA.PS")) LoadBuiltinDefinitions();
  }
  // The holder is global and owns the accessor, so the options are deleted here and do not reach
  // the next test.
  void TearDown() override { GetMeasPresetInfoAccessorHolder().DeleteHeld(); }
  static HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }
  // ASSERT cannot be used in a function that returns a value, so an unknown name records a failure
  // and gives -1 as the id.
  static int32_t Id(const char* key) {
    const HBaseMeasItemDefEx* item = Pool().FindItemDefByName(key);
    EXPECT_NE(item, nullptr) << key;
    return item ? item->GetId() : -1;
  }
  // The order matters: the new options must be in the holder before the default table is rebuilt
  // from them, and the peak-systolic items are updated last, once that table is current. The
  // holder takes ownership of the new object, and the previous one is deleted first.
  static void Refresh(std::map<int32_t, int32_t> options) {
    GetMeasPresetInfoAccessorHolder().DeleteHeld();
    GetMeasPresetInfoAccessorHolder().Set(new Options(std::move(options)));
    RefreshDefaultQualifiers();
    UpdateVascularPSItems();
  }
  static HMeasQualifier Of(const char* text) {
    HMeasQualifier q;
    q.SetText(text);
    return q;
  }
  static std::string Dist(int32_t value) {
    HMeasQualifier q;
    q.SetDist(value);
    return q.GetText();
  }
};

TEST_F(DefaultQualifiers, TheOptionsGiveEachPeakSystolicItemItsDist) {
  // The option values are mapped to Dist values, not copied. For the ICA, option 2 gives 2, while
  // 1 and 7 both give 3; for the CCA, 0 gives 3, 3 gives 1 and 2 gives 2.
  const struct {
    int32_t ica, cca, icaDist, ccaDist;
  } cases[] = {{2, 0, 2, 3}, {1, 3, 3, 1}, {7, 2, 3, 2}};
  for (const auto& c : cases) {
    // Puts both options in one number for the failure message, for example 13 for ICA option 1
    // with CCA option 3.
    SCOPED_TRACE(c.ica * 10 + c.cca);
    Refresh({{17, c.ica}, {18, c.cca}});
    ASSERT_EQ(GetDefaultQualifiers().size(), 2u);
    const HMeasDefaultQualifier* ica = FindDefaultQualifier("VAS.ICA.PS", QUALIFIER_DIST);
    const HMeasDefaultQualifier* cca = FindDefaultQualifier("VAS.CCA.PS", QUALIFIER_DIST);
    ASSERT_TRUE(ica && cca);
    EXPECT_EQ(ica->slotValue, c.icaDist);
    EXPECT_EQ(cca->slotValue, c.ccaDist);
    // The addresses are compared, so the lookup must return the table's own entry and not a copy.
    EXPECT_EQ(&GetDefaultQualifiers()[0], ica) << "the ICA entry first";
    // Only Dist has a default; asking for the item's Loc finds nothing, although the item carries
    // that slot.
    EXPECT_EQ(FindDefaultQualifier("VAS.ICA.PS", QUALIFIER_LOC), nullptr);
  }
}

// The two peak-systolic items then carry Loc and Dist, and the patient
// side hears which items changed, ICA first.
TEST_F(DefaultQualifiers, ThePeakSystolicItemsCarryLocAndDistAndThePatientSideHearsOfThem) {
  struct Recorder : HMeasPatientInfoAccessor {
    std::vector<std::vector<int32_t>> heard;
    void NotifyItemsChanged(const std::vector<int32_t>& ids) override { heard.push_back(ids); }
  };
  // The holder owns the recorder and DeleteHeld destroys it, so the list is copied out before that
  // call and only the copy is checked afterwards. One update must give exactly one notification
  // that holds both ids.
  auto* recorder = new Recorder;
  GetMeasDataSourceHolder().Set(recorder);
  UpdateVascularPSItems();
  const std::vector<std::vector<int32_t>> heard = recorder->heard;
  GetMeasDataSourceHolder().DeleteHeld();
  ASSERT_EQ(heard, (std::vector<std::vector<int32_t>>{{Id("VAS.ICA.PS"), Id("VAS.CCA.PS")}}));
  for (const char* name : {"VAS.ICA.PS", "VAS.CCA.PS"}) {
    std::vector<int32_t> slots;
    CollectQualifierSlots(Id(name), slots);
    EXPECT_NE(std::find(slots.begin(), slots.end(), QUALIFIER_LOC), slots.end()) << name;
    EXPECT_NE(std::find(slots.begin(), slots.end(), QUALIFIER_DIST), slots.end()) << name;
  }
}

TEST(MeasPatientInfoAccessor, FetusNamesAndLettersRunFromAToOAndRapItemsTakeTheRapKind) {
  HMeasPatientInfoAccessor patient;
  // Numbers 1 to 15 map to the letters A to O. The neighbours 0 and 16, and a negative number,
  // give empty texts rather than a letter outside that run.
  const struct {
    int32_t fetus;
    const char *name, *letter;
  } cases[] = {{1, "Fetus A", "A"}, {15, "Fetus O", "O"}, {0, "", ""}, {16, "", ""}, {-1, "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(patient.GetFetusName(c.fetus), c.name) << c.fetus;
    EXPECT_EQ(patient.GetFetusLetter(c.fetus), c.letter) << c.fetus;
  }
  // 113311 leaves the kind as the caller passed it, while 113310 overwrites it with 1051, the item
  // number under which the verifier tests read the right atrial pressure.
  int32_t kind = 0;
  AdjustValueKindForRAP(113311, kind);
  EXPECT_EQ(kind, 0);
  AdjustValueKindForRAP(113310, kind);
  EXPECT_EQ(kind, 1051);
}

TEST_F(DefaultQualifiers, AValueIsCompletedWithTheDefaultsOfItsOwnItemOnly) {
  // Option 17 set to 2 makes the ICA default Dist 2, which is the value the completed text must
  // contain.
  Refresh({{17, 2}, {18, 0}});
  HMeasQualifier left;
  left.SetLoc(1);
  const std::string loc = left.GetText();
  HMeasQualifier full = left;
  full.SetDist(2);
  // The item carries Loc and Dist; the value came with Loc only.
  EXPECT_EQ(CompleteQualifierText(Id("VAS.ICA.PS"), loc.c_str()), full.GetText());
  // A Dist given is kept.
  HMeasQualifier given = left;
  given.SetDist(1);
  EXPECT_EQ(CompleteQualifierText(Id("VAS.ICA.PS"), given.GetText().c_str()), given.GetText());
  // Another item with Loc has no default to add.
  EXPECT_EQ(CompleteQualifierText(Id("VAS.ICA.ED"), loc.c_str()), loc);
  std::vector<int32_t> slots;
  CollectQualifierSlots(Id("VAS.ICA.PS"), slots);
  // The slots are compared in order here, Loc before Dist, not just for presence.
  EXPECT_EQ(slots, (std::vector<int32_t>{QUALIFIER_LOC, QUALIFIER_DIST}));
}

TEST_F(DefaultQualifiers, MatchesAndConversionsFollowTheTable) {
  Refresh({{17, 2}, {18, 0}});
  const int32_t ica = Id("VAS.ICA.PS"), cca = Id("VAS.CCA.PS");
  HMeasQualifier left = Of("");
  left.SetLoc(1);
  HMeasQualifier leftMiddle = left;
  leftMiddle.SetDist(2);
  // A qualifier lacking Dist is compared with the default one.
  EXPECT_FALSE(MatchesWithDefaults(ica, left, ica));
  // The ICA default is Dist 2, so Loc 1 with Dist 2 matches, while Loc 1 alone does not: the
  // default is not filled in on behalf of the qualifier being tested.
  EXPECT_TRUE(MatchesWithDefaults(ica, leftMiddle, ica));
  EXPECT_FALSE(MatchesWithDefaults(ica, leftMiddle, -5)) << "no item";

  // The conversion list has one qualifier for Loc 1 and one for Loc 2, both with the item's
  // default Dist. The same vector is passed to all three calls, and the sizes 2, 2 and 0 show that
  // earlier content is discarded.
  std::vector<HMeasQualifier> list;
  ListConversionQualifiers(ica, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].GetLoc(), 1);
  EXPECT_EQ(list[1].GetLoc(), 2);
  EXPECT_EQ(list[0].GetDist(), 2);
  EXPECT_EQ(list[1].GetDist(), 2);
  ListConversionQualifiers(cca, list);
  ASSERT_EQ(list.size(), 2u);
  // CCA option 0 stands for Dist 3, so the CCA list differs from the ICA list in that slot.
  EXPECT_EQ(list[0].GetDist(), 3);
  ListConversionQualifiers(Id("VAS.ICA.ED"), list);
  EXPECT_TRUE(list.empty());

  // Values carry over where the item keeps every slot of the other.
  EXPECT_TRUE(UpdateItemForExam(ica, Id("VAS.ICA.ED")));
  // The check has a direction: VAS.ICA.ED lacks the Dist slot that VAS.ICA.PS carries, so it
  // cannot keep every slot of that item.
  EXPECT_FALSE(UpdateItemForExam(Id("VAS.ICA.ED"), ica));
  EXPECT_TRUE(UpdateItemForExam(Id("VAS.ICA.ED"), -5)) << "an item without slots";
}

}  // namespace
