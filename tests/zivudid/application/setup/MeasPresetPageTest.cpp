// The measurement page's two copies of the option record over the real
// option store: what it reports, what "Load Factory" does after each answer,
// and what "Apply" writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SetupFixture.h"
#include "zivudid/application/setup/HMeasPresetPage.h"
#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"

namespace {

class MeasPresetPageTest : public SetupFixture {
 protected:
  MeasPresetPageTest() {
    RecordApplicationThread();
    store = dynamic_cast<HDataServerBase*>(FindObjectById(MEAS_OPTION_STORE_ID));
    char path[kPresetPathBuffer] = {};
    if (store && store->GetDataFilePath(path, sizeof path)) dataPath = path;
    if (store && store->GetFactoryFilePath(path, sizeof path)) factoryPath = path;
  }
  ~MeasPresetPageTest() override { SetApplicationThreadId(0); }
  MeasOptionRecord Stored() {
    MeasOptionRecord r;
    Mail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_RECORD, MEAS_OPTION_RECORD_OUT, reinterpret_cast<intptr_t>(&r));
    return r;
  }
  void Store(const MeasOptionRecord& r) {
    Mail(MEAS_OPTION_STORE_ID, MEAS_PRESET_MAIL_PUT_DATA, 0, reinterpret_cast<intptr_t>(&r));
  }
  // The factory file: the store's file as it stands now.
  void MakeFactoryOfCurrent() { root.WriteFile(factoryPath, root.ReadFile(dataPath)); }
  std::string Texts() {
    std::string t;
    for (const auto& b : boxes.boxes) t += b.text + "|";
    boxes.boxes.clear();
    return t;
  }

  HDataServerBase* store = nullptr;
  std::string dataPath, factoryPath;
};

TEST(MeasOptionsEqual, EveryFieldCountsButTheOneTheStoreDoesNotTake) {
  const MeasOptionRecord a;
  MeasOptionRecord b;
  EXPECT_TRUE(MeasOptionsEqual(a, b));
  b.sd = 0;
  EXPECT_TRUE(MeasOptionsEqual(a, b));
  for (auto change : {+[](MeasOptionRecord& r) { r.shruler = 0; }, +[](MeasOptionRecord& r) { r.ccas = 0; },
                      +[](MeasOptionRecord& r) { r.testi = 0.651f; }, +[](MeasOptionRecord& r) { r.avg = 1; },
                      +[](MeasOptionRecord& r) { r.dist = 3002; }}) {
    MeasOptionRecord c;
    change(c);
    EXPECT_FALSE(MeasOptionsEqual(a, c));
  }
}

TEST_F(MeasPresetPageTest, LoadFactoryTakesTheFactoryOptionsOnlyWhenThereAreSomeAndTheUserAgrees) {
  ASSERT_NE(store, nullptr);
  ASSERT_FALSE(dataPath.empty());
  std::filesystem::remove(root.Host(factoryPath));
  MeasOptionRecord changed = Stored();
  changed.dist = changed.dist == 3002 ? 3001 : 3002;
  changed.heartB = 4;

  {
    // No factory data: said so, nothing else.
    Store(changed);
    HMeasPresetPage page(32850, "Meas#02");
    EXPECT_FALSE(page.IsPageModified());
    EXPECT_FALSE(page.LoadFactory());
    EXPECT_EQ(Texts(), "No Factory Data!|");
    EXPECT_TRUE(MeasOptionsEqual(page.GetOptions(), changed));
    EXPECT_TRUE(MeasOptionsEqual(page.GetSavedOptions(), changed));
  }
  {
    // Factory data equal to the options in force: nothing to apply.
    MakeFactoryOfCurrent();
    HMeasPresetPage page(32850, "Meas#02");
    EXPECT_TRUE(page.LoadFactory());
    EXPECT_EQ(Texts(), "This option will cover current data,are you sure continue?|");
    EXPECT_FALSE(page.IsPageModified());
  }
  MeasOptionRecord other = changed;
  other.dist = changed.dist == 3002 ? 3001 : 3002;
  other.heartB = 1;
  Store(other);
  const std::string before = root.ReadFile(dataPath);
  {
    // Declined: both copies and the file stay.
    boxes.answer = DLG_RESULT_CANCEL;
    HMeasPresetPage page(32850, "Meas#02");
    EXPECT_FALSE(page.LoadFactory());
    boxes.answer = DLG_RESULT_OK;
    Texts();
    EXPECT_FALSE(page.IsPageModified());
    EXPECT_TRUE(MeasOptionsEqual(page.GetOptions(), other));
    EXPECT_TRUE(page.ApplyPage());
    EXPECT_EQ(root.ReadFile(dataPath), before) << "nothing changed, nothing written";
  }
  {
    // Agreed: the factory options stand on the page until Apply stores them.
    HMeasPresetPage page(32850, "Meas#02");
    EXPECT_TRUE(page.LoadFactory());
    EXPECT_TRUE(page.IsPageModified());
    EXPECT_EQ(page.GetOptions().dist, changed.dist);
    EXPECT_EQ(page.GetOptions().heartB, 4);
    EXPECT_EQ(page.GetSavedOptions().heartB, 1);
    EXPECT_TRUE(page.ApplyPage());
    EXPECT_FALSE(page.IsPageModified());
    EXPECT_EQ(page.GetSavedOptions().heartB, 4);
  }
  // The store reads its file again: Apply wrote it.
  Mail(MEAS_OPTION_STORE_ID, MAIL_PRESET_RELOAD, 0, 0);
  EXPECT_EQ(Stored().heartB, 4);
  EXPECT_EQ(Stored().dist, changed.dist);
}

}  // namespace
