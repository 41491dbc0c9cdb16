// The application's body-mark interfaces against the layout values and
// settings they read and the objects they tell: the image area's edges,
// the configuration values the body-mark layer starts from, the exam
// modes' libraries and the notices of body-mark mode.
#include <gtest/gtest.h>

#include "src/kernel/HEnvironmentConfig.h"
#include <memory>
#include <utility>
#include <vector>

#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HBodyMarkInterfaceImp.h"
#include "zivudid/application/Gui/HBodyMarkPresetParamImp.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

class BodyMarkPresetParam : public ::testing::Test {
 protected:
  BodyMarkPresetParam() { HLayoutInfoFile::Instance().Clear(); }
  ~BodyMarkPresetParam() override {
    HLayoutInfoFile::Instance().Clear();
    BodyMarkConfig() = HBodyMarkConfig{};
  }
  static void Set(const char* name, int32_t value) { HLayoutInfoFile::Instance().SetValue(name, value); }
  HBodyMarkPresetParamInterfaceImp imp;
};

TEST_F(BodyMarkPresetParam, TheImageAreaIsHalfOpenAndReadAtEveryCall) {
  EXPECT_FALSE(imp.IsInImageArea({0, 0})) << "without layout values no point is inside";
  Set("IMAGE_AREA_POSI_X", 0);
  Set("IMAGE_AREA_POSI_Y", 0);
  Set("IMAGE_AREA_WIDTH", 640);
  Set("IMAGE_AREA_HEIGHT", 480);
  const struct {
    int16_t x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {639, 479, true}, {640, 0, false}, {0, 480, false}, {-1, 10, false}};
  for (const auto& c : cases) EXPECT_EQ(imp.IsInImageArea({c.x, c.y}), c.inside) << c.x << "," << c.y;
  Set("IMAGE_AREA_POSI_X", 100);
  EXPECT_FALSE(imp.IsInImageArea({0, 0})) << "a moved area counts at once";
  EXPECT_TRUE(imp.IsInImageArea({739, 0}));
}

TEST_F(BodyMarkPresetParam, InitTakesTheColoursOnlyWhenTheFirstIsSet) {
  Set("BodyMarkFirstColor", 77);
  imp.Init();
  const HBodyMarkConfig& c = BodyMarkConfig();
  EXPECT_EQ(c.itemColour, 1u);
  EXPECT_EQ(c.firstItemColour, 2u) << "the item colour is 0: the built-in colours stay";
  EXPECT_EQ(c.browserItemColour, 4u);
  EXPECT_EQ(c.browserItemWidth, 57);
  EXPECT_EQ(c.browserItemsPerPage, 9);
  ASSERT_NE(c.pictureFolder, nullptr);
  const char* setting = HEnvironmentConfig::Instance().GetValue("BMKDATAPATH_VET");
  EXPECT_STREQ(c.pictureFolder, setting ? setting : "C:\\T7\\app\\bodymark_vet\\");

  Set("BodyMarkItemColor", 0xFF00FF);
  imp.Init();
  EXPECT_EQ(c.itemColour, 0xFF00FFu);
  EXPECT_EQ(c.firstItemColour, 77u);
  EXPECT_EQ(c.browserItemColour, 0u) << "a missing key reads as 0 once the first is set";
  EXPECT_EQ(imp.GetPresetLibraryOffset(), -1);
}

}  // namespace

namespace {

// Stand-ins for the exam-mode library server, the UI centre and the
// body-mark mail front: they answer or write down what reaches them.
class Receiver : public HObject {
 public:
  Receiver(int32_t id, std::vector<std::pair<int32_t, int32_t>>& log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == MAIL_EXAM_APPLICATION) {
      record.result = static_cast<int16_t>(record.data) == 40 ? 7 : static_cast<int16_t>(record.data) % 10;
      if (static_cast<int16_t>(record.data) == 41) record.result = -1;
      return;
    }
    m_log.emplace_back(record.mailId, record.param);
    if (record.mailId == UI_MAIL_SET_OFF) m_log.emplace_back(0, *reinterpret_cast<const int32_t*>(record.data));
  }

 private:
  std::vector<std::pair<int32_t, int32_t>>& m_log;
};

}  // namespace

// An exam mode's library is its category's; a category without a row
// (7, or the -1 of an exam mode nobody holds) is the abdominal one.
TEST(BodyMarkAppInterfaces, AnExamModesLibraryIsItsCategorysAndTheAbdominalOneWithoutARow) {
  std::vector<std::pair<int32_t, int32_t>> log;
  Receiver server(EXAM_LIBRARY_ID, log);
  HBodyMarkInterfaceImp marks;
  const struct {
    int32_t exam, library;
  } cases[] = {{3, 1007}, {5, 1010}, {9, 1015}, {6, 1012}, {40, 1006}, {41, 1006}, {0, 1006}};
  for (const auto& c : cases) EXPECT_EQ(marks.GetLibraryOfExamMode(c.exam), c.library) << c.exam;
  for (int32_t id : {1010, 1012, 1015, 1006}) EXPECT_TRUE(marks.IsLibraryAvailable(id)) << id;
  for (int32_t id : {1013, 1016, 5}) EXPECT_FALSE(marks.IsLibraryAvailable(id)) << id;
}

// The mode's start and end reach the mail front, the key's lamp the UI
// centre with the "Body Mark" item; an applicant without the bar releases
// nothing.
TEST(BodyMarkAppInterfaces, TheModesNoticesGoToTheMailFrontAndTheKeysLampToTheUiCentre) {
  std::vector<std::pair<int32_t, int32_t>> log;
  Receiver front(BODY_MARK_LAYER_MNG_ID, log), centre(UI_CENTER_ID, log);
  HBodyMarkEventNotifyInterfaceImp events;
  events.OnModeStart();
  events.EnableBodyMarkInput(true);
  events.EnableBodyMarkInput(false);
  events.OnModeEnd();
  const std::vector<std::pair<int32_t, int32_t>> want = {{BODYMARK_MAIL_MODE_STARTED, 0},
                                                         {UI_MAIL_SET_OFF, 0x0001},
                                                         {0, BODYMARK_KEY_FUNCTION},
                                                         {UI_MAIL_SET_OFF, 0x0101},
                                                         {0, BODYMARK_KEY_FUNCTION},
                                                         {BODYMARK_MAIL_MODE_ENDED, 0}};
  EXPECT_EQ(log, want);
  HBodyMarkInterfaceImp marks;
  HObject owner;
  std::unique_ptr<HResourceApplicant> keys(marks.CreateMultiButtonApplicant(&owner));
  ASSERT_NE(keys, nullptr);
  marks.HideMultiButtons(keys.get());
  EXPECT_EQ(keys->Query(0xFFFF), 0);
}
