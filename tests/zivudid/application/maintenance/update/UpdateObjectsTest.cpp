// The registered update kinds: a file is matched to its component by its
// extension before its checker runs, and the battery's kind refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "UpdateElements.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

class UpdateKinds : public ::testing::Test {
 protected:
  UpdateKinds() { RegisterUpdateTypes(); }
  ~UpdateKinds() override {
    ClearUpdateSettingData();
    HComponentTable::Destroy();
  }
  TempRoot root;
};

TEST_F(UpdateKinds, AFileIsMatchedToItsComponentByItsExtensionFirst) {
  const std::string battery = UpdateElement(1, "BTY") + UpdateElement(4, "2.0") + UpdateElement(7, std::string(64, 'B'));
  root.WriteFile("C:\\in\\pack.BTY", battery);
  root.WriteFile("C:\\in\\pack.KUG", UpdateElement(1, "KUG") + UpdateElement(7, std::string(64, 'K')));
  root.WriteFile("C:\\in\\pack.XYZ", battery);
  const struct {
    int32_t kind;
    const char* path;
    int32_t check;
  } cases[] = {
      {COMPONENT_MON, "C:\\in\\pack.KUG", COMPONENT_KUG},  // another component's file: its id
      {COMPONENT_MON, "C:\\in\\pack.XYZ", 19},              // no component has the extension
      {COMPONENT_BTY, "C:\\in\\pack.BTY", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(c.kind, c.path));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Check(), c.check);
    // Only an accepted file hands its header record over.
    EXPECT_EQ(u->GetVersionText(), c.check == 0 ? "2.0" : "");
  }
  // The refusal of another component names it.
  bool error = false;
  EXPECT_EQ(UpdateResultText(COMPONENT_KUG, "pack.KUG", error), "pack.KUG KUG Compability Check Failed!");
  // The battery's package passes its check but is never applied through the
  // registry: 67, and the drive is as it was.
  std::unique_ptr<HUpdate> u(FindUpdateSettingData(COMPONENT_BTY, "C:\\in\\pack.BTY"));
  ASSERT_EQ(u->Check(), 0);
  const auto before = std::distance(std::filesystem::recursive_directory_iterator(root.Path()), {});
  EXPECT_EQ(u->Run(), 67);
  EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(root.Path()), {}), before);
  EXPECT_EQ(root.ReadFile("C:\\in\\pack.BTY"), battery);
}

}  // namespace
