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

}  // namespace
