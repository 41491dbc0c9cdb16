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
#include "zivudid/application/preset/imgpreset/HPresetStateDlgs.h"
#include "zivudid/application/preset/imgpreset/HTissuePresetPages.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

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
  // Shows a page of the panel on the Setup screen.
  static void ShowPage(int32_t id) {
    ASSERT_NE(Panel(), nullptr);
    Panel()->GetPageCtrl()->SetCurrentPageById(id);
  }
  // The project switch that keeps the tissue pages and the colour tables' buttons.
  void SetTissueOption(const std::string& value) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\ntissue presets=" + value + "\n");
  }
  // The panel's pages, in tab order.
  static std::vector<int32_t> PageIds() {
    std::vector<int32_t> ids;
    HPageCtrl* control = Panel()->GetPageCtrl();
    for (int32_t i = 0; i < control->GetPageCount(); ++i) ids.push_back(control->GetEntry(i)->GetPage()->GetObjectId());
    return ids;
  }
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
  std::string Records(std::vector<std::string> words = {"446", "453"}) {
    std::vector<std::string> args{"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/img_preset_reader.py",
                                  root.Host(ImagePresetPath())};
    args.insert(args.end(), words.begin(), words.end());
    ProgramResult r = RunProgram(args, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  intptr_t StartValue(int32_t mail, bool& found, uint32_t kind = 0) {
    int32_t flag = 0;
    const intptr_t v = sender.SendMailPackParam(IMG_PRESET_PROXY_ID, mail, kind, ParaOp::kDefaultQuery,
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

// Export onto the recorder's disc: the package is staged as temp.dat and
// burnt under the chosen name; the copy on the disc, as isoinfo extracts it,
// passes the Python package reader's checksum.
TEST_F(ImgPresetPanel, ExportToTheDiscBurnsThePackageUnderItsChosenName) {
  if (!HavePeer("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  ASSERT_TRUE(InsertRecorderDisc());
  PathChooser chooser;
  chooser.file = "E:\\presets.PSD";
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        Panel()->SetPathChooser(&chooser);
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kExport)));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  for (const auto& b : boxes.boxes) ADD_FAILURE() << b.text;
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  const std::string image = root.Host("D:\\disc.img");
  const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", image});
  EXPECT_NE(listed.find("presets.PSD"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("temp.dat"), std::string::npos) << "the staging name reached the disc";
  const std::string extracted = root.Path() + "/extracted.PSD";
  const std::string bytes = RunPeer({"isoinfo", "-i", image, "-x", "/PRESETS.PSD;1"});
  ASSERT_FALSE(bytes.empty());
  {
    std::FILE* f = std::fopen(extracted.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ProgramResult r = RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/formats_reader.py", "package",
                                extracted, "1L"},
                               "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  HISOFile::ReleaseAll();
  HSimMmcDrive::Instance().Unload();
  resetScsiTransport();
  HDrvSymbol::Instance().ResetToHostDefaults();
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
          pages = PageIds();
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

TEST_F(ImgPresetPanel, TheFlowStateTableIsAppliedAndIsTheColourStatesStartScale) {
  HProjectOption::GetInstance().SetNumber(18, 1);
  SetTissueOption("1");
  new ListedParameter(App(), 3627, 24384, {0, 1, 2, 3});
  std::vector<int16_t> chosen;  // L scale, L filter, M scale, ...
  std::vector<std::string> scaleTexts, mapNames;
  WhenShown<HCBloodFlowPresetDlg>([&](HCBloodFlowPresetDlg* d) {
    EXPECT_EQ(std::string(d->GetTitle() ? d->GetTitle()->GetText() : ""), "Flow State");
    ParamBoxInfo& first = d->Cell(0, 0);
    ASSERT_NE(first.combo, nullptr);
    for (int16_t i = 0; i < first.combo->GetCount(); ++i) scaleTexts.push_back(first.combo->GetItemText(i));
    for (int32_t k = 0; k < 3; ++k) {
      ParamBoxInfo& scale = d->Cell(0, k);
      ParamBoxInfo& filter = d->Cell(1, k);
      ASSERT_GT(scale.combo->GetCount(), 9);
      scale.combo->SelectAndNotify(static_cast<int16_t>(3 + 3 * k));
      filter.combo->SelectAndNotify(static_cast<int16_t>(k + 1));
      chosen.push_back(static_cast<int16_t>(scale.itemValues[static_cast<size_t>(3 + 3 * k)]));
      chosen.push_back(static_cast<int16_t>(filter.itemValues[static_cast<size_t>(k + 1)]));
    }
    ExpectGolden("imgpreset_flowstate.png", d->GetRect());
    ClickCentre(dynamic_cast<HGraphObject*>(Descendant(d, HPresetTableDlg::kOk)));
    Script({
        [&] {
          // The colour page's own scale and filter are the low state's.
          HComboBox* vel = Combo(32890);
          ASSERT_NE(vel, nullptr);
          ASSERT_GE(vel->GetCurSel(), 0);
          EXPECT_EQ(std::string(vel->GetItemText(vel->GetCurSel())), scaleTexts[3]);
          EXPECT_TRUE(Panel()->IsModified());
          ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
        },
        [&] { ClickEntry("Exit"); },
    });
  });
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ShowPage(kColorPresetPageId);
      },
      [&] {
        // The probe's colour maps by name.
        HComboBox* map = Combo(32865);
        ASSERT_NE(map, nullptr);
        ASSERT_GT(map->GetCount(), 0);
        mapNames.push_back(map->GetItemText(0));
        // Invert goes into the record the moment it is clicked.
        ClickCentre(Descendant(Panel(), 32848));
      },
      [&] {
        EXPECT_EQ(Panel()->GetWorkingRecord().Word(164), 1);
        ClickCentre(Descendant(Panel(), HPageCPreset::kFlowStateButton));
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  ASSERT_EQ(chosen.size(), 6u);
  ASSERT_EQ(mapNames.size(), 1u);
  EXPECT_FALSE(mapNames[0].empty());
  EXPECT_NE(mapNames[0], "1") << "a map shows its name, not its number";
  // The range manager's colour steps, as velocities rising from the first.
  ASSERT_FALSE(scaleTexts.empty());
  EXPECT_LT(std::stof(scaleTexts.front()), std::stof(scaleTexts.back()));
  EXPECT_NE(scaleTexts.front().find("cm/s"), std::string::npos);
  std::string expected = "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId);
  for (int32_t i = 0; i < 6; ++i) expected += " " + std::to_string(520 + i) + "=" + std::to_string(chosen[i]);
  EXPECT_EQ(Records({"520", "521", "522", "523", "524", "525"}), expected + "\n");
  // What the colour states start at: the rows of the colour kind, not of the others.
  bool found = false;
  const auto* rows = reinterpret_cast<const int16_t*>(StartValue(IMG_PRESET_BLOOD_ROWS_MAIL, found));
  ASSERT_TRUE(found);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(std::vector<int16_t>(rows, rows + 6), chosen);
  StartValue(IMG_PRESET_BLOOD_ROWS_MAIL, found, 1);
  EXPECT_TRUE(found);  // the power kind's rows are still the shipped ones
  const auto* shipped = reinterpret_cast<const int16_t*>(StartValue(IMG_PRESET_BLOOD_ROWS_MAIL, found, 1));
  ASSERT_NE(shipped, nullptr);
  EXPECT_NE(std::vector<int16_t>(shipped, shipped + 6), chosen);
}

TEST_F(ImgPresetPanel, TheColourTableButtonsShowOnlyWithTheTissueOption) {
  HProjectOption::GetInstance().SetNumber(18, 1);
  for (const char* option : {"0", "1"}) {
    SetTissueOption(option);
    bool flowShown = false, ipShown = false;
    Script({
        [&] { ClickEntry("Image Preset"); },
        [&] {
          ShowPage(kColorPresetPageId);
        },
        [&] {
          auto* flow = dynamic_cast<HWidget*>(Descendant(Panel(), HPageCPreset::kFlowStateButton));
          auto* ip = dynamic_cast<HWidget*>(Descendant(Panel(), HPageCPreset::kIpButton));
          ASSERT_NE(flow, nullptr);
          ASSERT_NE(ip, nullptr);
          flowShown = flow->IsShown();
          ipShown = ip->IsShown();
          ClickEntry("Exit");
        },
    });
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(flowShown, option[0] == '1');
    EXPECT_EQ(ipShown, option[0] == '1');
  }
}

TEST_F(ImgPresetPanel, TheTissuePagesKeepOnlyTheirImmediateValuesAndTheirTables) {
  HProjectOption::GetInstance().SetNumber(18, 1);
  SetTissueOption("1");
  new ListedParameter(App(), 3641, 24414, {0, 1, 2, 3});
  new ListedParameter(App(), 3642, 24415, {0, 1, 2, 3, 4});
  std::vector<int32_t> pages;
  std::vector<std::string> baseLines;
  bool groupEnabled = true;
  WhenShown<HCIPDlg>([&](HCIPDlg* d) {
    EXPECT_EQ(d->GetMode(), 2);
    ExpectGolden("imgpreset_tvi_ip.png", d->GetRect());
    // IP 3: smooth 2, persistence 4.
    d->Cell(0, 2).combo->SelectAndNotify(2);
    d->Cell(1, 2).combo->SelectAndNotify(4);
    ClickCentre(dynamic_cast<HGraphObject*>(Descendant(d, HPresetTableDlg::kOk)));
    Script({
        [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply))); },
        [&] { ClickEntry("Exit"); },
    });
  });
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        pages = PageIds();
        Panel()->GetPageCtrl()->SetCurrentPageById(kTviPresetPageId);
      },
      [&] {
        ExpectGolden("imgpreset_tvi.png", Panel()->GetRect());
        HComboBox* baseLine = Combo(32930);
        ASSERT_NE(baseLine, nullptr);
        for (int16_t i = 0; i < baseLine->GetCount(); ++i) baseLines.push_back(baseLine->GetItemText(i));
        baseLine->SelectAndNotify(ItemOf(baseLine, "2"));
        HComboBox* gain = Combo(32945);
        ASSERT_NE(gain, nullptr);
        gain->SelectAndNotify(ItemOf(gain, "20"));
        auto* page = dynamic_cast<HTissuePresetPage*>(Panel()->CurrentPage());
        ASSERT_NE(page, nullptr);
        // The tissue boxes are for phased-array probes only.
        groupEnabled = dynamic_cast<HWidget*>(Descendant(Panel(), 0x40D3))->IsOwnEnabled();
        page->OpenTableDialog(true);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(pages, (std::vector<int32_t>{HPageBPreset::kId, kMPresetPageId, kColorPresetPageId, kPowerPresetPageId,
                                         kTviPresetPageId, kTeiPresetPageId, kPwPresetPageId}));
  ASSERT_EQ(baseLines.size(), 17u);
  EXPECT_EQ(baseLines.front(), "-8");
  EXPECT_EQ(baseLines[8], "0");
  EXPECT_EQ(baseLines.back(), "8");
  EXPECT_FALSE(groupEnabled);
  // The base line (step 10 shows as 2) was kept at once, the gain never, and
  // the IP table on OK.
  EXPECT_EQ(Records({"172", "531", "543", "544"}), "exam=" + std::to_string(exam) + " probe=" +
                                                       std::to_string(kFallbackProbeId) + " 172=10 531=0 543=2 544=4\n");
}

TEST_F(ImgPresetPanel, TheTablesSnapAStoredScaleAtOnceAndWriteOnlyOnOk) {
  new ListedParameter(App(), 3627, 24384, {0, 1, 2});
  new ListedParameter(App(), 3641, 24414, {0, 1});
  new ListedParameter(App(), 3642, 24415, {1, 2});
  ImgPresetRecord record;
  record.SetWord(520, 7);
  record.SetWord(521, 2);
  record.SetWord(505, 7);
  ParamBoxInfo scales;
  scales.values = {5, 10, 15};
  scales.isFloat = true;
  scales.floatValues = {1.5f, 3.0f, 4.5f};
  {
    HCBloodFlowPresetDlg flow(nullptr, HCBloodFlowPresetDlg::kTviId, &record, scales, 0);
    EXPECT_EQ(record.Word(520), 5) << "moved to its nearest step as the table opens";
    flow.Cell(1, 0).combo->SetCurSel(0);
    flow.OnCancel();
  }
  EXPECT_EQ(record.Word(521), 2) << "Cancel writes nothing";
  {
    // A persistence that is not listed shows as the first entry; OK writes it.
    HCIPDlg ip(nullptr, HCIPDlg::kId, &record, 0);
    EXPECT_EQ(ip.Cell(1, 0).combo->GetCurSel(), 0);
    ip.OnOK();
  }
  EXPECT_EQ(record.Word(505), 1);
}

}  // namespace
