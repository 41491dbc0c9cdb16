// The measurement presets in the whole preset tree: user definitions saved
// into their files come back on the next start, and the built-in packages
// are offered to every exam mode of the exam-mode library.
#include "PresetFixture.h"
#include "support/MeasFixture.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

constexpr int32_t kCustomStore = 2155, kCommonStore = 2150;

class MeasPresetsInTree : public PresetFixture {
 protected:
  static std::string FileOf(int32_t store) { return DataPath(AsDataServer(FindObjectById(store))); }
};

TEST_F(MeasPresetsInTree, UserDefinitionsComeBackOnTheNextStartAndSaveTheSameBytes) {
  Start();
  const MeasFixture f = MakeMeasFixture();
  ASSERT_EQ(Mail(kCustomStore, MAIL_PRESET_SAVE, 0, 0), 1);
  ASSERT_EQ(Mail(kCommonStore, MAIL_PRESET_SAVE, 0, 0), 1);
  const std::string custom = root.ReadFile(FileOf(kCustomStore)), common = root.ReadFile(FileOf(kCommonStore));
  // Nothing of the model outlives the program but its files.
  presets.reset();
  HMeasPoolDefEx::GetInstance()->Clear();
  HMeasDefManagerEx::Instance().Clear();
  GetMeasIdNameMap().Clear();

  Restart();
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  ASSERT_NE(pool.FindItemDef(f.item), nullptr);
  EXPECT_STREQ(pool.FindItemDef(f.item)->GetName(), "Fixture.Len*");
  ASSERT_NE(pool.FindOpDef(f.op), nullptr);
  EXPECT_EQ(dynamic_cast<HMeasOpDef*>(pool.FindOpDef(f.op))->GetEntryCount(), 2);
  ASSERT_NE(pool.FindOpDef(f.pseudo), nullptr);
  HMeasStudyDefEx* study = HMeasDefManagerEx::Instance().FindStudyDef(f.study);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{f.pseudo, f.op, f.calcOp, f.placeholder}));
  ASSERT_NE(HMeasDefManagerEx::Instance().FindPackDef(f.package), nullptr);

  ASSERT_EQ(Mail(kCustomStore, MAIL_PRESET_SAVE, 0, 0), 1);
  ASSERT_EQ(Mail(kCommonStore, MAIL_PRESET_SAVE, 0, 0), 1);
  EXPECT_EQ(root.ReadFile(FileOf(kCustomStore)), custom);
  EXPECT_EQ(root.ReadFile(FileOf(kCommonStore)), common);
}

TEST_F(MeasPresetsInTree, EveryExamModeIsOfferedTheBuiltInPackagesWithGeneralFirst) {
  Start();
  std::vector<int32_t> modes;
  ASSERT_TRUE(GetMeasPresetInfoAccessorHolder().Has());
  GetMeasPresetInfoAccessorHolder().Get()->GetExamModeIds(modes);
  ASSERT_FALSE(modes.empty());
  const auto& rows = HMeasDefManagerEx::Instance().Rows();
  EXPECT_EQ(rows.size(), modes.size() * GetMeasCatalogue().packages.size());
  for (int32_t mode : modes) {
    SCOPED_TRACE(mode);
    std::vector<int32_t> packages, defaults;
    for (const auto& r : rows)
      if (r.key == mode) {
        packages.push_back(r.packageId);
        if (r.isDefault) defaults.push_back(r.packageId);
      }
    EXPECT_EQ(packages.size(), 16u);
    EXPECT_EQ(defaults, std::vector<int32_t>{1});
    // The dog and cat OB packages are there for the OB studies.
    EXPECT_NE(std::find(packages.begin(), packages.end(), 10), packages.end());
    EXPECT_NE(std::find(packages.begin(), packages.end(), 11), packages.end());
    HMeasPackIterator it(mode, 0, true);
    int32_t walked = 0;
    while (it.Next()) ++walked;
    EXPECT_EQ(walked, 16);
  }
}

}  // namespace
