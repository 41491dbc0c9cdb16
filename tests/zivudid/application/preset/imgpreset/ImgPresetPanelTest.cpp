// The image preset panel on the Setup screen, over a real preset tree: its
// pages look as they should, a changed depth and gain reach the exam mode's
// "ImgPreset.PSD" on Apply (read back by a Python reader) and become the
// depth and gain that exam mode starts at, and leaving with changes asks
// first, Cancel keeping the file byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "src/kernel/HProjectOption.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

namespace {

// An imaging parameter as the panel's boxes see it: its list of values.
class ListedParameter : public HObject {
 public:
  ListedParameter(HObject* parent, int32_t id, int32_t mail, std::vector<int32_t> values, std::vector<float> shown = {})
      : HObject(parent, id), m_mail(mail), m_values(std::move(values)), m_shown(std::move(shown)) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != m_mail || ParaOpOf(r) != ParaOp::kValueList || !r.data) return;
    auto* list = reinterpret_cast<HParamValueList*>(r.data);
    list->Release();
    list->entries = std::make_unique<std::vector<int32_t>>(m_values);
    if (!m_shown.empty()) {
      list->values = std::make_unique<std::vector<float>>(m_shown);
      list->apart = 1;
    }
    r.result = r.data;
  }

 private:
  int32_t m_mail;
  std::vector<int32_t> m_values;
  std::vector<float> m_shown;
};

class ImgPresetPanel : public SetupFixture {
 protected:
  ImgPresetPanel() {
    HPodProbeDirectory::GetInstance().SetProbeData({{kFallbackProbeId, "C5-2", {0}, false, {}}});
    // Depth levels 2 to 9 with their depths, gain 0 to 60 in steps of 2,
    // and one value for every other box the pages bind.
    new ListedParameter(App(), 3565, 24343, {2, 3, 4, 5, 6, 7, 8, 9}, {4, 5, 6, 7, 8, 9, 10, 11});
    std::vector<int32_t> gains;
    for (int32_t g = 0; g <= 60; g += 2) gains.push_back(g);
    new ListedParameter(App(), 3569, 24348, gains);
    new ListedParameter(App(), 3604, 24413, {0, 5, 10, 15});
    new ListedParameter(App(), 3794, 24986, {1, 2, 3});
    new ListedParameter(App(), 3599, 24383, {10, 20});
    new ListedParameter(App(), 3811, 25206, {30, 40});
    new ListedParameter(App(), 3626, 24401, {0, 1}, {2.5f, 3.0f});
    RegisterImagePresetPage();
    std::vector<HExamModeDesc> modes;
    Mail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
    EXPECT_FALSE(modes.empty());
    exam = modes.empty() ? 0 : modes.front().id;
    Mail(EXAM_LIBRARY_ID, MAIL_EXAM_SELECT, 0, (static_cast<intptr_t>(kFallbackProbeId) << 16) | exam);
  }
  ~ImgPresetPanel() override { HProjectOption::GetInstance().SetNumber(18, 0); }

  static HExamImgDlg* Panel() { return dynamic_cast<HExamImgDlg*>(CurrentSetupPage); }
  static HComboBox* Combo(int32_t id) { return dynamic_cast<HComboBox*>(Descendant(Panel(), id)); }
  static int16_t ItemOf(HComboBox* combo, const char* text) {
    for (int16_t i = 0; combo && i < combo->GetCount(); ++i)
      if (std::string(combo->GetItemText(i)) == text) return i;
    return -1;
  }
  std::string ImagePresetPath() {
    auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
    for (int32_t i = 0; manager && manager->GetNode(i); ++i)
      if (manager->GetNode(i)->GetExamModeId() == exam) {
        char path[kPresetPathBuffer] = {};
        manager->GetNode(i)->GetImagePresets()->GetDataFilePath(path, sizeof path);
        return path;
      }
    return "";
  }
  std::string Records() {
    ProgramResult r = RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/img_preset_reader.py",
                                  root.Host(ImagePresetPath()), "446", "453"},
                                 "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  intptr_t StartValue(int32_t mail, bool& found) {
    int32_t flag = 0;
    const intptr_t v = sender.SendMailPackParam(IMG_PRESET_PROXY_ID, mail, 0, ParaOp::kDefaultQuery,
                                                reinterpret_cast<intptr_t>(&flag));
    found = flag != 0;
    return v;
  }

  int16_t exam = 0;
};

TEST_F(ImgPresetPanel, ApplyStoresTheDepthAndGainThatTheExamModeThenStartsAt) {
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        EXPECT_EQ(CurrentSetupPageId, kImgPresetDlgId);
        EXPECT_EQ(Panel()->GetExamMode(), exam);
        EXPECT_EQ(Panel()->GetProbeIds(), std::vector<int16_t>{kFallbackProbeId});
        EXPECT_FALSE(Panel()->IsModified());
        ExpectGolden("imgpreset_b.png", Panel()->GetRect());
        HComboBox* depth = Combo(32789);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(depth->GetCount(), 8);
        EXPECT_EQ(std::string(depth->GetItemText(3)), "7.0cm");
        depth->SelectAndNotify(ItemOf(depth, "9.0cm"));
      },
      [&] {
        HComboBox* gain = Combo(32797);
        ASSERT_NE(gain, nullptr);
        gain->SelectAndNotify(ItemOf(gain, "44"));
      },
      [&] {
        EXPECT_TRUE(Panel()->IsModified());
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
      },
      [&] {
        EXPECT_FALSE(Panel()->IsModified());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(Records(), "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " 446=7 453=44\n");
  // The exam mode's depth and gain parameters ask the preset proxy for their
  // start values when the exam mode starts.
  bool found = false;
  EXPECT_EQ(StartValue(24343, found), 7);
  EXPECT_TRUE(found);
  EXPECT_EQ(StartValue(24511, found), 44);
  EXPECT_TRUE(found);
}

TEST_F(ImgPresetPanel, LeavingWithChangesAsksAndCancelKeepsTheFile) {
  std::string before;
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
      },
      [&] {
        before = root.ReadFile(ImagePresetPath());
        HComboBox* depth = Combo(32789);
        ASSERT_NE(depth, nullptr);
        depth->SelectAndNotify(ItemOf(depth, "5.0cm"));
      },
      [&] {
        boxes.answer = DLG_RESULT_CANCEL;
        ClickEntry("System Preset");
      },
      [&] {
        EXPECT_NE(CurrentSetupPageId, kImgPresetDlgId);
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(boxes.boxes.back().text, "Do you want to save?");
  EXPECT_EQ(boxes.boxes.back().caption, "Confirm");
  ASSERT_FALSE(before.empty());
  root.WriteFile("C:\\before.PSD", before);
  ProgramResult r = RunProgram({"/usr/bin/cmp", root.Host("C:\\before.PSD"), root.Host(ImagePresetPath())}, "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
}

class PathChooser : public HPresetPathChooser {
 public:
  std::string ChooseFile(bool, const char*) override { return file; }
  std::string ChooseFolder(const char*) override { return ""; }
  int32_t AskOverwrite(const std::string&) override { return YES; }
  std::string file;
};

TEST_F(ImgPresetPanel, ExportWritesAllPresetDataAndImportBringsAnAppliedDepthBack) {
  PathChooser chooser;
  chooser.file = "D:\\presets.PSD";
  std::string exported;
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        Panel()->SetPathChooser(&chooser);
        Combo(32789)->SelectAndNotify(ItemOf(Combo(32789), "6.0cm"));
      },
      [&] {
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
      },
      [&] {
        // Depth level 4 applied, then exported with everything else.
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kExport)));
      },
      [&] {
        exported = root.ReadFile(chooser.file);
        Combo(32789)->SelectAndNotify(ItemOf(Combo(32789), "11.0cm"));
      },
      [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply))); },
      [&] {
        EXPECT_EQ(Panel()->GetWorkingRecord().Word(ImgPresetWord::kDepth), 9);
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kImport)));
      },
      [&] {
        // The import replaced the stores; the panel shows what they hold now.
        EXPECT_EQ(Panel()->GetWorkingRecord().Word(ImgPresetWord::kDepth), 4);
        EXPECT_EQ(std::string(Combo(32789)->GetItemText(Combo(32789)->GetCurSel())), "6.0cm");
        EXPECT_FALSE(Panel()->IsModified());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  for (const auto& b : boxes.boxes) ADD_FAILURE() << b.text;
  ASSERT_FALSE(exported.empty());
  // The package's frame, checksum and entries, read by Python: the exam
  // mode's image presets among them.
  ProgramResult r = RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/formats_reader.py", "package",
                                root.Host(chooser.file), "1L"},
                               "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  // The exam mode's image preset file, as the import left it, is the entry
  // the package holds under the same name (md5sum of the file itself).
  const std::string path = ImagePresetPath();
  const std::string base = "D:\\T7\\Preset\\Current";
  ASSERT_EQ(path.rfind(base, 0), 0u) << path;
  ProgramResult sum = RunProgram({"/usr/bin/md5sum", root.Host(path)}, "", {}, true);
  ASSERT_EQ(sum.status, 0);
  const std::string entry = path.substr(base.size()) + " " + std::to_string(root.ReadFile(path).size()) + " " +
                            sum.out.substr(0, 32);
  EXPECT_NE(r.out.find(entry), std::string::npos) << entry << "\n" << r.out;
  EXPECT_EQ(Records(), "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " 446=4 453=0\n");
}

TEST_F(ImgPresetPanel, ShowsTheColourPagesOnlyWithTheColourOption) {
  const struct {
    int32_t option;
    std::vector<int32_t> pages;
  } cases[] = {{0, {HPageBPreset::kId, kMPresetPageId, kPwPresetPageId}},
               {1, {HPageBPreset::kId, kMPresetPageId, kColorPresetPageId, kPowerPresetPageId, kPwPresetPageId}}};
  for (const auto& c : cases) {
    HProjectOption::GetInstance().SetNumber(18, c.option);
    std::vector<int32_t> pages;
    Script({
        [&] { ClickEntry("Image Preset"); },
        [&] {
          ASSERT_NE(Panel(), nullptr);
          HPageCtrl* control = Panel()->GetPageCtrl();
          for (int32_t i = 0; i < control->GetPageCount(); ++i) pages.push_back(control->GetEntry(i)->GetPage()->GetObjectId());
          ClickEntry("Exit");
        },
    });
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(pages, c.pages) << c.option;
  }
}

TEST_F(ImgPresetPanel, EachPageLooksAsItShould) {
  HProjectOption::GetInstance().SetNumber(18, 1);
  const struct {
    int32_t page;
    const char* golden;
  } pages[] = {{kMPresetPageId, "imgpreset_m.png"},
               {kColorPresetPageId, "imgpreset_color.png"},
               {kPowerPresetPageId, "imgpreset_power.png"},
               {kPwPresetPageId, "imgpreset_pw.png"}};
  std::vector<std::function<void()>> steps{[&] { ClickEntry("Image Preset"); }};
  for (const auto& p : pages) {
    steps.push_back([&, p] {
      ASSERT_NE(Panel(), nullptr);
      Panel()->GetPageCtrl()->SetCurrentPageById(p.page);
    });
    steps.push_back([&, p] { ExpectGolden(p.golden, Panel()->GetRect()); });
  }
  steps.push_back([&] { ClickEntry("Exit"); });
  Script(steps);
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

}  // namespace
