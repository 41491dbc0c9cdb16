// The result windows' placements read again from their file: what the file
// holds replaces what the store held, so that a placement the file no longer
// has (a preset restore, another save) does not live on.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

namespace {

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ResultPositionStore, AReloadTakesTheFilesPlacementsInsteadOfAddingThem) {
  TempRoot temp;
  HPresetRootServer root(0x100, "D:\\T7\\Preset\\");
  auto* store = new HResultWindowPositionSvr(&root, RESULT_WINDOW_POS_SERVER_ID, 2134);
  const auto save = [&](std::vector<HResultWindowPos> list) {
    HMessage mail(nullptr, 0, MEAS_MAIL_SAVE_RESULT_POSITIONS, 0, reinterpret_cast<intptr_t>(&list));
    store->OnMail(mail);
    EXPECT_EQ(mail.result, 1);
  };
  char path[kPresetPathBuffer] = {};
  ASSERT_TRUE(store->GetDataFilePath(path, sizeof path));
  const std::string file = temp.Host(path);
  save({{1, 10, 20, 0, 0}});
  const std::string first = ReadHost(file);
  save({{1, 30, 40, 0, 0}, {2, 50, 60, 0, 0}});
  std::ofstream(file, std::ios::binary | std::ios::trunc) << first;
  ASSERT_TRUE(store->Reload());
  EXPECT_EQ(store->Positions(), (std::vector<HResultWindowPos>{{1, 10, 20, 0, 0}}));
}

// The store keeps what it is given; only placements with a corner reach the
// file, two of one mode both, and a row without a width loads with none.
TEST(ResultPositionStore, OnlySetPlacementsAreWrittenAndEveryRowReadComesBack) {
  TempRoot temp;
  HPresetRootServer root(0x100, "D:\\T7\\Preset\\");
  auto* store = new HResultWindowPositionSvr(&root, RESULT_WINDOW_POS_SERVER_ID, 2134);
  std::vector<HResultWindowPos> given = {{2, -1, 300, 0, 0}, {1, 10, 20, 30, 40}, {1, 50, 60, 0, 0}};
  HMessage save(nullptr, 0, MEAS_MAIL_SAVE_RESULT_POSITIONS, 0, reinterpret_cast<intptr_t>(&given));
  store->OnMail(save);
  ASSERT_EQ(save.result, 1);
  std::vector<HResultWindowPos> held;
  HMessage load(nullptr, 0, MEAS_MAIL_LOAD_RESULT_POSITIONS, 0, reinterpret_cast<intptr_t>(&held));
  store->OnMail(load);
  EXPECT_EQ(held, given) << "the unset one stays in memory";
  ASSERT_TRUE(store->Reload());
  EXPECT_EQ(store->Positions(), (std::vector<HResultWindowPos>{{1, 10, 20, 30, 40}, {1, 50, 60, 0, 0}}));
  const std::unique_ptr<MetaTableSet> set = HResultWindowPositionSvr::CreateDescription();
  ASSERT_EQ(set->Count(), 1u);
  EXPECT_EQ(set->At(0)->GetName(), "RstPosi");
  auto row = set->At(0)->CreateRow();
  row->SetValue(0, MetaValue::Int(4));
  row->SetValue(1, MetaValue::Int(5));
  row->SetValue(2, MetaValue::Int(6));
  store->LoadRow(*set->At(0), *row);
  EXPECT_EQ(store->Positions().back(), (HResultWindowPos{4, 5, 6, 0, 0}));
}

}  // namespace
