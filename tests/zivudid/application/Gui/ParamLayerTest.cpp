// The parameter layer on a headless screen: the patient line from the
// published exam record, the volume indicator's and the display level bars'
// lives, the clicks it turns
// into functions, its layout variants and the frame it draws.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputQueues.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/Gui/HAppLayer.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// The general preset's display switches (object 272) and the audio volume
// owner (object 3672), as far as the layer asks them.
class PresetStub : public HObject {
 public:
  PresetStub(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override {
    if (answers.count(r.mailId)) r.result = answers[r.mailId];
  }
  std::map<int32_t, intptr_t> answers;
};

class ParamLayerTest : public WidgetHarness {
 protected:
  ParamLayerTest() : general(App(), 272), audio(App(), 3672) {
    for (int32_t mail : {24068, 24067, 24069, 24070, 23564}) general.answers[mail] = 1;
    audio.answers[25243] = 35;
  }
  ~ParamLayerTest() override {
    delete appLayer;
    HProjectOption::GetInstance().SetString(PROJECT_OPTION_MANUFACTURER, "");
  }
  HParamLayer* Make() {
    appLayer = new HAppLayer(Screen(), APP_LAYER_OBJECT);
    appLayer->CreateLayers();
    appLayer->MoveToFront();
    appLayer->Show();
    return appLayer->GetParamLayer();
  }
  void Volume(int32_t mail, intptr_t data) { appLayer->SendMail(PARAM_LAYER_ID, mail, 3, data); }
  // Idle ticks as the loop publishes them, then whatever they queued.
  void Ticks(int32_t ticks) {
    Idle(ticks);
    Settle();
  }
  static HPatientRecord Patient(const char* id) {
    HPatientRecord r;
    r.basic->TAG_PatientID = id;
    r.basic->TAG_PatientsLastName = "Bella";
    r.basic->TAG_PatientsFirstName = "Holstein";
    r.basic->TAG_PatientsSex = 1;
    r.study->TAG_PatientsAgeValue = 4;
    r.study->TAG_PatientsAgeUnit = 21003;
    r.study->TAG_Accession = "AC-17";
    r.series->TAG_Operator = "Dr. Vale";
    return r;
  }

  PresetStub general, audio;
  HAppLayer* appLayer = nullptr;
};

TEST_F(ParamLayerTest, ThePublishedExamRecordFillsThePatientOperatorAndAccessionTexts) {
  HParamLayer* p = Make();
  const HPatientRecord named = Patient("P-0042"), anonymous = Patient("");
  const struct {
    uint16_t param;
    const HPatientRecord* record;
    const char* patient;
    const char* operatorText;
    const char* accession;
  } cases[] = {
      {'A', &named, "Bella,Holstein P-0042 4Year Female_Vet", "Dr. Vale", "AC-17"},
      {'B', &anonymous, "Bella,Holstein P-0042 4Year Female_Vet", "Dr. Vale", "AC-17"},  // not this layer's record kind
      {0x100 | 'A', &anonymous, "", "", ""},                                  // only the low byte counts
  };
  for (const auto& c : cases) {
    p->PublishMail(PARAM_MAIL_PATIENT_RECORD, c.param, reinterpret_cast<intptr_t>(c.record));
    EXPECT_EQ(p->GetPatientInfo()->GetText(), std::string(c.patient)) << c.param;
    EXPECT_EQ(p->GetOperatorName()->GetText(), std::string(c.operatorText)) << c.param;
    EXPECT_EQ(p->GetAccessionNumber()->GetText(), std::string(c.accession)) << c.param;
  }
  // Without the operator switch the operator stays empty; the copy the
  // patient screens post is the layer's to delete.
  general.answers[23564] = 0;
  p->PostMail(PARAM_LAYER_ID, PARAM_MAIL_PATIENT_RECORD_COPY, 'A', reinterpret_cast<intptr_t>(new HPatientRecord(named)));
  Settle();
  EXPECT_EQ(p->GetOperatorName()->GetText(), std::string(""));
  EXPECT_EQ(p->GetAccessionNumber()->GetText(), std::string("AC-17"));
}

TEST_F(ParamLayerTest, OneVolumeIndicatorLivesUntilItsLevelIsOldAndIsDeletedOutsideItsOwnHandler) {
  HParamLayer* p = Make();
  Volume(PARAM_MAIL_VOLUME_A, 40);
  HVolumeDispCtrl* a = p->GetVolumeA();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetBar()->GetPos(), 40);
  Ticks(100);
  Volume(PARAM_MAIL_VOLUME_A, 250);  // a new level restarts the count, clamped to 100
  EXPECT_EQ(p->GetVolumeA(), a);
  EXPECT_EQ(a->GetBar()->GetPos(), 100);
  Ticks(100);
  EXPECT_EQ(p->GetVolumeA(), a);
  // Mute with sound still on keeps the icon and the indicator, at the owner's level.
  Volume(PARAM_MAIL_MUTE_A, 1);
  EXPECT_EQ(p->GetVolumeA(), a);
  EXPECT_EQ(a->GetBar()->GetPos(), 35);
  // Muting changes the icon: a new indicator replaces it.
  Volume(PARAM_MAIL_MUTE_A, 0);
  ASSERT_NE(p->GetVolumeA(), nullptr);
  EXPECT_FALSE(p->GetVolumeA()->IsSounding());
  // The second channel's level takes the first channel's indicator away.
  Volume(PARAM_MAIL_VOLUME_B, 20);
  EXPECT_EQ(p->GetVolumeA(), nullptr);
  ASSERT_NE(p->GetVolumeB(), nullptr);
  // 1.5 s after its last level the indicator goes (under the sanitizers a
  // deletion inside its own tick handler would be reported here).
  Ticks(151);
  EXPECT_EQ(p->GetVolumeB(), nullptr);
  EXPECT_EQ(FindObjectById(PARAM_ID_VOLUME), nullptr);
}

TEST_F(ParamLayerTest, EachDisplayLevelHasOneBarOutOfTwentyStepsUntilItsLevelIsOld) {
  Make();
  const auto level = [&](uint16_t which, intptr_t value) {
    appLayer->SendMail(PARAM_LAYER_ID, PANEL_MAIL_LEVEL, which, value);
  };
  const auto bar = [](int32_t id) { return dynamic_cast<HLcdDispCtrl*>(FindObjectById(id)); };
  level(0, 12);
  HLcdDispCtrl* brightness = bar(HLcdDispCtrl::kBrightnessId);
  ASSERT_NE(brightness, nullptr);
  EXPECT_EQ(brightness->GetBar()->GetPos(), 12);
  EXPECT_EQ(brightness->GetText(), std::string("brightness"));
  EXPECT_EQ(brightness->GetX(), 460);
  EXPECT_EQ(brightness->GetY(), Layout("MUF_HELPBAR_POSI_Y") + 8);
  Ticks(100);
  level(0, 25);  // a second level: the same bar, its time started again, held to the 20 steps
  EXPECT_EQ(bar(HLcdDispCtrl::kBrightnessId), brightness);
  EXPECT_EQ(brightness->GetBar()->GetPos(), 20);
  Ticks(100);
  ASSERT_EQ(bar(HLcdDispCtrl::kBrightnessId), brightness) << "gone before its time";
  level(1, 3);
  ASSERT_NE(bar(HLcdDispCtrl::kContrastId), nullptr) << "the contrast has a bar of its own";
  EXPECT_EQ(bar(HLcdDispCtrl::kContrastId)->GetText(), std::string("contrast"));
  // Past its time the bar goes, deleted outside its own tick handler; the
  // other keeps its own time.
  Ticks(60);
  EXPECT_EQ(bar(HLcdDispCtrl::kBrightnessId), nullptr);
  EXPECT_NE(bar(HLcdDispCtrl::kContrastId), nullptr);
  Ticks(100);
  EXPECT_EQ(bar(HLcdDispCtrl::kContrastId), nullptr);
}

TEST_F(ParamLayerTest, ClicksOnThePatientTextsAndTheLogoPressTheirFunctions) {
  HParamLayer* p = Make();
  ClearUiInputs();
  const struct {
    int32_t sender;
    int32_t code;
    int32_t function;  // -1: none
  } cases[] = {{PARAM_ID_PATIENT, 7, 0xB003}, {PARAM_ID_OPERATOR, 115, 0xB003}, {PARAM_ID_ACCESSION, 7, 0xB003},
               {PARAM_ID_LOGO, 115, 0x9011},   {PARAM_ID_HOSPITAL, 7, -1},        {PARAM_ID_PATIENT, 78, -1}};
  for (const auto& c : cases) {
    HChildMessage notice{c.sender, c.code, 0, 0, 0};
    p->OnChildNotify(notice);
    HStandardUi ui;
    if (c.function < 0) {
      EXPECT_FALSE(PopUiInput(ui)) << c.sender;
      continue;
    }
    ASSERT_TRUE(PopUiInput(ui)) << c.sender;
    EXPECT_EQ(ui.itemId, c.function);
    EXPECT_EQ(ui.action, 2);
  }
}

// The header band lies over the image layer; it stops where the image area
// begins, however tall the layout makes the title.
TEST_F(ParamLayerTest, TheHeaderBandEndsWhereTheImageAreaBegins) {
  HParamLayer* p = Make();
  const auto* header = dynamic_cast<HGraphObject*>(p->FindChildById(PARAM_ID_HEADER));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetRect().top, Layout("Title_Begin_Y"));
  EXPECT_EQ(header->GetRect().bottom, Layout("IMAGE_AREA_POSI_Y"));
  EXPECT_GT(Layout("Title_Height"), Layout("IMAGE_AREA_POSI_Y"));
}

TEST_F(ParamLayerTest, LayoutAndMakerChooseTheBandsAndTheThumbnailFrame) {
  HLayoutInfoFile::Instance().SetValue("MUF_HEADER_ON", 0);
  HLayoutInfoFile::Instance().SetValue("MUF_FOOTER_ON", 0);
  HProjectOption::GetInstance().SetString(PROJECT_OPTION_MANUFACTURER, "Quellmar Veterinary");
  HParamLayer* p = Make();
  EXPECT_EQ(FindObjectById(PARAM_ID_HEADER), nullptr);
  EXPECT_EQ(FindObjectById(PARAM_ID_FOOTER), nullptr);
  EXPECT_EQ(p->GetThumbCaption(), nullptr);
  ASSERT_NE(p->GetStripRightLine(), nullptr);
  const int32_t x = Layout("IMAGE_LIST_POSI_X") - 3 + Layout("IMAGE_LIST_WIDTH");
  EXPECT_EQ(p->GetStripRightLine()->GetRect().left, x);
  EXPECT_NE(p->GetPatientInfo(), nullptr);
}

TEST_F(ParamLayerTest, TheLayersDrawTheirFrameUnderTheSystemLayer) {
  HParamLayer* p = Make();
  const HPatientRecord named = Patient("P-0042");
  p->PublishMail(PARAM_MAIL_PATIENT_RECORD, 'A', reinterpret_cast<intptr_t>(&named));
  Volume(PARAM_MAIL_VOLUME_A, 60);
  Settle();
  const HRect all(0, 0, Screen()->Width(), Screen()->Height());
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/Gui/golden/main_view_layers.png",
                    Capture(all), all.Width(), all.Height());
}

}  // namespace
