// The measurement presets in the whole preset tree: user definitions saved
// into their files come back on the next start, and the built-in packages
// are offered to every exam mode of the exam-mode library.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "PresetFixture.h"
#include "support/MeasFixture.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"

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

// Each exam mode keeps which PW trace parameters it computes in its own
// measurement preset file: a record handed to it is in the file at once (an
// independent reader finds the row), comes back after a restart, and an
// exam mode that was never given one offers PS and ED only.
TEST_F(MeasPresetsInTree, APWParameterRecordIsWrittenToItsExamModesFileAndComesBack) {
  Start();
  std::vector<int32_t> modes;
  GetMeasPresetInfoAccessorHolder().Get()->GetExamModeIds(modes);
  ASSERT_GE(modes.size(), 2u);
  const int32_t mode = modes[1], other = modes[0];
  auto fileOf = [](int32_t examMode) {
    auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
    HExamModeServer* node = manager ? manager->GetNode(manager->FindExamModeIndex(static_cast<int16_t>(examMode))) : nullptr;
    return node ? DataPath(node->GetMeasPresets()) : std::string();
  };
  ASSERT_FALSE(fileOf(mode).empty());
  auto bytesOf = [&](const std::string& path) {
    return std::filesystem::exists(root.Host(path)) ? root.ReadFile(path) : std::string();
  };
  const std::string otherBefore = bytesOf(fileOf(other));
  HPWAutoTraceParameterData chosen;
  chosen.examMode = mode;
  chosen.MD = chosen.VTI = chosen.HR = 1;
  HSetPWParameterPresetService write(mode, &chosen);
  ASSERT_TRUE(RunPresetService(write));
  ProgramResult r = RunProgram(
      {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", root.Host(fileOf(mode))}, "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  // Column 1 the exam mode, then PS .. PV.
  const std::string row = "2131 PWTrace 1=" + std::to_string(mode) +
                          " 2=0 3=0 4=1 5=0 6=0 7=0 8=1 9=0 10=0 11=0 12=0 13=0 14=0 15=0 16=0 17=1 18=0";
  EXPECT_NE(r.out.find(row), std::string::npos) << r.out;
  EXPECT_EQ(bytesOf(fileOf(other)), otherBefore);

  Restart();
  HPWAutoTraceParameterData stored, untouched;
  HGetPWParameterPresetService readStored(mode, &stored), readOther(other, &untouched);
  ASSERT_TRUE(RunPresetService(readStored));
  ASSERT_TRUE(RunPresetService(readOther));
  EXPECT_EQ(stored.examMode, mode);
  EXPECT_EQ(std::vector<int>({stored.PS, stored.ED, stored.MD, stored.VTI, stored.HR, stored.PV}),
            std::vector<int>({0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(std::vector<int>({untouched.PS, untouched.ED, untouched.MD, untouched.PV}), std::vector<int>({1, 1, 0, 0}));
  // A store without a record to take refuses it.
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, HPWParameterPresetSvr::MAIL_STORE, static_cast<uint16_t>(mode), 0), 0);
}

// The accessor's questions to the application's stores reach them: what a
// store holds comes back through the accessor, and what the accessor puts,
// the store keeps.
TEST_F(MeasPresetsInTree, TheAccessorsApplicationQueriesReachTheirStores) {
  HPresetServerMng& tree = Start();
  HMeasPresetInfoAccessor& a = *GetMeasPresetInfoAccessorHolder().Get();
  std::vector<int32_t> modes;
  a.GetExamModeIds(modes);
  ASSERT_GE(modes.size(), 2u);
  const int32_t mode = modes[1];

  HPWAutoTraceParameterData put;
  put.examMode = mode;
  put.PS = 0;
  put.MD = 1;
  EXPECT_GT(a.PutExamModePresetData(mode, &put), 0);
  HPWAutoTraceParameterData got;
  EXPECT_GT(a.GetExamModePresetData(mode, &got), 0);
  EXPECT_EQ(std::vector<int>({got.PS, got.MD}), std::vector<int>({0, 1}));
  // A name is answered only while a template bears it.
  a.SetExamReportTemplateName(mode, "ChosenTemplate");
  std::string name;
  a.GetExamReportTemplateId(mode, name);
  EXPECT_EQ(name, "");
  a.SetExamReportTemplateName(mode, "EM_FAST");
  a.GetExamReportTemplateId(mode, name);
  EXPECT_EQ(name, "EM_FAST");

  auto* library = dynamic_cast<HExamModeConfigLibServer*>(FindObjectById(EXAM_LIBRARY_ID));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(a.QueryExamModeConfig(mode), library->Library().FindExamMode(static_cast<int16_t>(mode))->application);
  EXPECT_EQ(a.QueryExamModeConfig(32000), -1);
  const int32_t current = a.QueryExamModeConfigValue() & 0xFFFF;
  EXPECT_NE(std::find(modes.begin(), modes.end(), current), modes.end()) << current;
  EXPECT_EQ(a.QueryConfigLib24071(), a.QueryExamModeConfigValue());
  // The library's table: every exam mode under its id, by the name it shows.
  std::vector<std::pair<int32_t, std::string>> table;
  a.GetConfigLibList(table);
  std::map<int32_t, std::string> names;
  a.GetConfigLibMap(names);
  ASSERT_EQ(table.size(), modes.size());
  EXPECT_EQ(names.size(), modes.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].first, modes[i]);
    const ExamModeRecord* record = library->Library().FindExamMode(static_cast<int16_t>(modes[i]));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(table[i].second, record->shortName ? record->shortName : "") << modes[i];
    EXPECT_EQ(names[modes[i]], table[i].second);
  }

  Locale_Preset_Data locale;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, reinterpret_cast<intptr_t>(&locale));
  locale.dateFormat = 2;
  std::strcpy(locale.hospitalName, "Riverside Vets");
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, reinterpret_cast<intptr_t>(&locale));
  EXPECT_EQ(a.QueryLocaleValue(), 2);
  EXPECT_STREQ(a.QueryLocaleText(), "Riverside Vets");
  EXPECT_EQ(a.QueryLocaleCode(), locale.language);
  EXPECT_EQ(a.QueryLocale51(), 2);
  EXPECT_STREQ(a.QueryLocale23610(), "Riverside Vets");

  for (int32_t units : {1, 0}) {
    Mail(GENERAL_STORE_ID, 23567, 20, units);
    EXPECT_EQ(a.QueryUnitSystem(), units);
  }

  EXPECT_EQ(tree.ExamModesChanged(), 0);
  a.MarkPresetsChanged();
  EXPECT_EQ(tree.ExamModesChanged(), 1);
  EXPECT_EQ(tree.MeasPresetsChanged(), 0);
  a.SetPresetChangedFlag();
  EXPECT_EQ(tree.MeasPresetsChanged(), 1);
  a.SendPresetManager26531();
  EXPECT_EQ(tree.ExamModesChanged(), 1);
}

}  // namespace
