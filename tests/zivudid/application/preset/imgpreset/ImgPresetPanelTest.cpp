// The image preset panel on the Setup screen, over a real preset tree: its
// pages look as they should, a changed depth and gain reach the exam mode's
// "ImgPreset.PSD" on Apply (read back by a Python reader) and become the
// depth and gain that exam mode starts at, and leaving with changes asks
// first, Cancel keeping the file byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "src/kernel/HProjectOption.h"
#include "support/ProbePackage.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"
#include "zivudid/application/preset/imgpreset/HKeptPresetPages.h"
#include "zivudid/application/preset/imgpreset/HPresetParamControls.h"
#include "zivudid/application/preset/imgpreset/HVolumeDefineDlg.h"
#include "zivudid/application/preset/imgpreset/HVolumePresetPage.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/application/preset/imgpreset/HPresetStateDlgs.h"
#include "zivudid/application/preset/imgpreset/HTissuePresetPages.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HWinFile.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

namespace fs = std::filesystem;

namespace {

// An imaging parameter as the panel's boxes see it: its list of values, and
// the value it runs at.
class ListedParameter : public HObject {
 public:
  ListedParameter(HObject* parent, int32_t id, int32_t mail, std::vector<int32_t> values, std::vector<float> shown = {})
      : HObject(parent, id), m_mail(mail), m_values(std::move(values)), m_shown(std::move(shown)) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == m_mail && ParaOpOf(r) == ParaOp::kQuery) r.result = running;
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
  int32_t running = 0;

 private:
  int32_t m_mail;
  std::vector<int32_t> m_values;
  std::vector<float> m_shown;
};

// The PW back end: its gain list, and the Zivudid angle's range 0 to 10
// in steps of 5.
class PwBackEnd : public ListedParameter {
 public:
  explicit PwBackEnd(HObject* parent) : ListedParameter(parent, 3811, 25206, {30, 40}) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != 24993) return ListedParameter::OnMail(r);
    const int32_t op = ParaOpOf(r);
    if (op == ParaOp::kMinimum) r.result = 0;
    if (op == ParaOp::kMaximum) r.result = 10;
    if (op == ParaOp::kStep) r.result = 5;
  }
};

// The B gain answers each band's gain as well, the running value that of
// the band in use (the first).
class BGainStandIn : public ListedParameter {
 public:
  BGainStandIn(HObject* parent, std::vector<int32_t> values) : ListedParameter(parent, 3569, 24348, std::move(values)) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 24511 && ParaOpOf(r) == ParaOp::kQuery) r.result = running;
    ListedParameter::OnMail(r);
  }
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
    new BGainStandIn(App(), gains);
    new ListedParameter(App(), 3604, 24413, {0, 5, 10, 15});
    new ListedParameter(App(), 3794, 24986, {1, 2, 3});
    new ListedParameter(App(), 3599, 24383, {10, 20});
    new PwBackEnd(App());
    new ListedParameter(App(), 3626, 24401, {0, 1}, {2.5f, 3.0f});
    RegisterImagePresetPage();
    std::vector<HExamModeDesc> modes;
    Mail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
    EXPECT_FALSE(modes.empty());
    exam = modes.empty() ? 0 : modes.front().id;
    Mail(EXAM_LIBRARY_ID, MAIL_EXAM_SELECT, 0, (static_cast<intptr_t>(kFallbackProbeId) << 16) | exam);
  }
  ~ImgPresetPanel() override {
    HProjectOption::GetInstance().SetNumber(18, 0);
    ReleasePodStore();
  }
  // The front end's data of this tree's probe, from the blocks of a shipped
  // model: what the PW frequencies are read from.
  void SelectProbeData(const HProbeModel& model) {
    ReleasePodStore();
    const std::string folder = "C5-2";
    ASSERT_TRUE(WriteHostFile(root.Host("C:\\T7\\image\\PID\\") + folder + "/pattern0/Normal.pod",
                              MakePodPackage(folder + "\\pattern0\\Normal",
                                             ProbeSections(model, folder, true, kFallbackProbeId, folder.c_str()))));
    ASSERT_FALSE(SelectProbePodSet(kFallbackProbeId, 0, 0).empty());
  }
  static const HProbeModel& ShippedModel(const char* name) {
    for (const HProbeModel& m : ShippedProbes())
      if (std::string(m.name) == name) return m;
    return ShippedProbes().front();
  }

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
  HExamImgPresetServer* ImagePresets() const {
    auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
    for (int32_t i = 0; manager && manager->GetNode(i); ++i)
      if (manager->GetNode(i)->GetExamModeId() == exam) return manager->GetNode(i)->GetImagePresets();
    return nullptr;
  }
  std::string ImagePresetPath() {
    char path[kPresetPathBuffer] = {};
    if (HExamImgPresetServer* store = ImagePresets()) store->GetDataFilePath(path, sizeof path);
    return path;
  }
  // The exam mode's presets as they stand become its factory copy.
  void MakeFactoryCopy() {
    char path[kPresetPathBuffer] = {};
    ASSERT_NE(ImagePresets(), nullptr);
    ASSERT_TRUE(ImagePresets()->GetFactoryFilePath(path, sizeof path));
    fs::create_directories(fs::path(root.Host(path)).parent_path());
    fs::copy_file(root.Host(ImagePresetPath()), root.Host(path), fs::copy_options::overwrite_existing);
  }
  // The panel's record being edited, to put a stored value in place.
  ImgPresetRecord& WorkingRecord() { return const_cast<ImgPresetRecord&>(Panel()->GetWorkingRecord()); }
  std::string Records(std::vector<std::string> words = {"446", "455"}) {
    std::vector<std::string> args{"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/img_preset_reader.py",
                                  root.Host(ImagePresetPath())};
    args.insert(args.end(), words.begin(), words.end());
    ProgramResult r = RunProgram(args, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  // The file's record set by the fields' tags, as the reader prints it.
  std::string RecordSet(std::vector<std::string> tags) {
    std::vector<std::string> args{"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/img_preset_reader.py", "--set",
                                  root.Host(ImagePresetPath())};
    args.insert(args.end(), tags.begin(), tags.end());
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

  // Takes the recorder's disc out and gives the drive letters back.
  static void EjectRecorderDisc() {
    HISOFile::ReleaseAll();
    HSimMmcDrive::Instance().Unload();
    resetScsiTransport();
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  // Applies depth level 4, exports everything to the file, applies another
  // depth and imports the file: the panel and the exam mode's file hold
  // level 4 again, and the package passes the Python reader's checksum.
  // exportedCopy gives the host path of the exported bytes once Export has
  // run.
  void ExportAndImportBack(const std::string& file, const std::function<std::string()>& exportedCopy);

  static ListedParameter* Running(int32_t id) { return dynamic_cast<ListedParameter*>(FindObjectById(id)); }
  // The hidden buttons are reached by their click mails.
  static void Click(int32_t id) {
    HChildMessage click{id, WN_CLICK, 0, 0, 0};
    Panel()->OnChildMail(click);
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
  EXPECT_EQ(Records(), "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " 446=7 455=44\n");
  // Without known probes the set is the fallback probe's entry alone; the
  // depth and the gain stand under the fields' own tags.
  EXPECT_EQ(RecordSet({"80802C", "808033", "808038"}),
            "exam 80802C=- 808033=- 808038=-\nprobe=" + std::to_string(kFallbackProbeId) +
                " 80802C=7 808033=44 808038=0\n");
  // The record set before the whole records, read by the plain record-tree
  // reader: every field of the exam mode's map, the probe group named by
  // its id with every plain field of the probe's map, its depth among them.
  const ProgramResult tree =
      RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/psd_records.py", root.Host(ImagePresetPath())});
  ASSERT_EQ(tree.status, 0) << tree.out;
  std::map<std::string, int32_t> leavesUnder;
  std::map<std::string, std::string> valueOf;
  std::istringstream lines(tree.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' '), slash = line.rfind('/', space);
    if (space == std::string::npos || slash == std::string::npos) continue;
    const std::string parent = line.substr(0, slash);
    ++leavesUnder[parent.substr(parent.find('/') + 1)];
    valueOf[line.substr(line.find('/') + 1, space - line.find('/') - 1)] = line.substr(space + 1);
  }
  EXPECT_EQ(leavesUnder["00808007/00808002"], 98);
  EXPECT_EQ(leavesUnder["00808007/00808003/00808004"], 117);
  char probeHex[16];
  std::snprintf(probeHex, sizeof probeHex, "%02x%02x0000", kFallbackProbeId & 0xFF, (kFallbackProbeId >> 8) & 0xFF);
  EXPECT_EQ(valueOf["00808007/00808003/00808004/00808005"], probeHex);
  EXPECT_EQ(valueOf["00808007/00808003/00808004/0080802C"], "0700") << "B:Depth";
  EXPECT_EQ(valueOf["00808000"], "ffffff8f");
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

// "Record Current" gives the working record the values the parameters run
// at; the page shows them and Apply stores them.
TEST_F(ImgPresetPanel, RecordCurrentTakesTheRunningValuesIntoThePage) {
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        ASSERT_NE(Running(3565), nullptr);
        Running(3565)->running = 4;
        Running(3569)->running = 20;
        Click(HExamImgDlg::kRecordCurrent);
        EXPECT_EQ(std::string(Combo(32789)->GetItemText(Combo(32789)->GetCurSel())), "6.0cm");
        EXPECT_EQ(std::string(Combo(32797)->GetItemText(Combo(32797)->GetCurSel())), "20");
        EXPECT_TRUE(Panel()->IsModified());
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(Records(), "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " 446=4 455=20\n");
}

// "Load Factory" asks first; the factory record then stands in the page and
// gives starting modes their values, but only Apply keeps it: leaving the
// panel without saving leaves the file byte for byte and the stored values
// answer again.
TEST_F(ImgPresetPanel, LoadFactoryAsksAndOnlyApplyKeepsTheFactoryRecord) {
  std::string applied;
  auto pickDepth = [&](const char* text) {
    HComboBox* depth = Combo(32789);
    ASSERT_NE(depth, nullptr);
    depth->SelectAndNotify(ItemOf(depth, text));
  };
  auto shownDepth = [&] { return std::string(Combo(32789)->GetItemText(Combo(32789)->GetCurSel())); };
  bool found = false;
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] { pickDepth("6.0cm"); },
      [&] {
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
        MakeFactoryCopy();
        pickDepth("9.0cm");
      },
      [&] {
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
        applied = root.ReadFile(ImagePresetPath());
        // Cancel in the question changes nothing.
        boxes.answer = DLG_RESULT_CANCEL;
        Click(HExamImgDlg::kLoadFactory);
        EXPECT_EQ(shownDepth(), "9.0cm");
        EXPECT_FALSE(Panel()->IsModified());
        boxes.answer = DLG_RESULT_OK;
        Click(HExamImgDlg::kLoadFactory);
        EXPECT_EQ(shownDepth(), "6.0cm");
        EXPECT_TRUE(Panel()->IsModified());
        EXPECT_EQ(StartValue(24343, found), 4);
        boxes.answer = DLG_RESULT_CANCEL;
        ClickEntry("System Preset");
      },
      [&] {
        EXPECT_EQ(StartValue(24343, found), 7) << "the stored depth answers again";
        boxes.answer = DLG_RESULT_OK;
        ClickEntry("Image Preset");
      },
      [&] {
        EXPECT_EQ(shownDepth(), "9.0cm");
        Click(HExamImgDlg::kLoadFactory);
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
        EXPECT_FALSE(Panel()->IsModified());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  std::vector<std::string> texts;
  for (const auto& b : boxes.boxes) texts.push_back(b.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"This option will cover current data,are you sure continue?",
                                             "This option will cover current data,are you sure continue?",
                                             "Do you want to save?",
                                             "This option will cover current data,are you sure continue?"}));
  ASSERT_FALSE(applied.empty());
  EXPECT_EQ(Records(), "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " 446=4 455=0\n");
  EXPECT_EQ(StartValue(24343, found), 4);
  EXPECT_TRUE(found);
}

class PathChooser : public HPresetPathChooser {
 public:
  std::string ChooseFile(bool, const char*) override { return file; }
  std::string ChooseFolder(const char*) override { return ""; }
  int32_t AskOverwrite(const std::string&) override { return YES; }
  std::string file;
};

void ImgPresetPanel::ExportAndImportBack(const std::string& file, const std::function<std::string()>& exportedCopy) {
  PathChooser chooser;
  chooser.file = file;
  std::string exported, hostFile;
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
        hostFile = exportedCopy();
        std::ifstream in(hostFile, std::ios::binary);
        exported.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
                                hostFile, "1L"},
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
  EXPECT_EQ(Records(), "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " 446=4 455=0\n");
}

TEST_F(ImgPresetPanel, ExportWritesAllPresetDataAndImportBringsAnAppliedDepthBack) {
  ExportAndImportBack("D:\\presets.PSD", [&] { return root.Host("D:\\presets.PSD"); });
}

// The same through a USB stick's folder, mounted as the program mounts one.
TEST_F(ImgPresetPanel, ExportToAUsbStickAndImportFromItBringsAnAppliedDepthBack) {
  const std::string stick = root.Path() + "/usbstick";
  std::filesystem::create_directories(stick);
  HDrvSymbol& drives = HDrvSymbol::Instance();
  const char letter = 'F';
  ASSERT_EQ(drives.GetDriveKind(letter), DRIVE_NONE);
  drives.RegisterCreator(&CreateWin32MediumFile, Fs_Win32);
  HHostPath::SetDriveFolder(letter, stick);
  drives.SetFsType(letter, Fs_Win32);
  drives.SetDriveKind(letter, DRIVE_USB);
  drives.SetMounted(letter, true);
  ExportAndImportBack(std::string(1, letter) + ":\\presets.PSD", [&] { return stick + "/presets.PSD"; });
  HHostPath::SetDriveFolder(letter, "");
  drives.SetDriveKind(letter, DRIVE_NONE);
  drives.SetMounted(letter, false);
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
  EjectRecorderDisc();
}

// Import from the recorder's disc: the package Export burnt there comes
// back through the file layer's reading of the disc (the copy isoinfo
// extracts passes the Python checksum), and the panel shows its depth again.
TEST_F(ImgPresetPanel, ImportFromTheDiscBringsTheBurntDepthBack) {
  if (!HavePeer("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  ASSERT_TRUE(InsertRecorderDisc());
  ExportAndImportBack("E:\\presets.PSD", [&] {
    EXPECT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
    const std::string extracted = root.Path() + "/extracted.PSD";
    const std::string bytes = RunPeer({"isoinfo", "-i", root.Host("D:\\disc.img"), "-x", "/PRESETS.PSD;1"});
    std::ofstream(extracted, std::ios::binary) << bytes;
    return extracted;
  });
  EjectRecorderDisc();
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

namespace {

// Parameters of one object that answer several mails with their lists.
struct Group : HObject {
  Group(HObject* parent, int32_t id, std::map<int32_t, std::vector<int32_t>> lists)
      : HObject(parent, id), lists(std::move(lists)) {}
  void OnMail(HMessage& r) override {
    const auto it = lists.find(r.mailId);
    if (it == lists.end() || ParaOpOf(r) != ParaOp::kValueList || !r.data) return;
    auto* list = reinterpret_cast<HParamValueList*>(r.data);
    list->Release();
    list->entries = std::make_unique<std::vector<int32_t>>(it->second);
    r.result = r.data;
  }
  std::map<int32_t, std::vector<int32_t>> lists;
};

// The texts of a combo's entries.
std::vector<std::string> Texts(HComboBox* combo) {
  std::vector<std::string> texts;
  for (int16_t i = 0; combo && i < combo->GetCount(); ++i) texts.push_back(combo->GetItemText(i));
  return texts;
}

}  // namespace

// The pages this unit leaves out are kept by the project switch, after PW in
// their tab order. None of them writes what it shows when it is left: only
// the boxes stored the moment they change reach the file (CW's base line,
// speed with its copy, colorize map; TVD's base line and map; Tiltway M's
// speed), never a gain or a Physio position; a colorize switched on with no
// map takes the first map, and Tiltway M stores Show B when none is on.
TEST_F(ImgPresetPanel, TheRemovedPagesAreKeptByTheSwitchAndStoreOnlyWhatTheyStoreAtOnce) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\nremoved preset pages=1\n");
  // The CW and PW parameter groups answer for several mails each.
  delete FindObjectById(3811);
  new Group(App(), 3811, {{25206, {30, 40}}, {25210, {0, 1, 2, 3, 4}}, {24994, {0, 1, 2}}, {25207, {5, 6}}});
  new Group(App(), 3812, {{25193, {0, 1, 2, 3, 4}}, {24994, {0, 1, 2}}, {25206, {10, 20}}});
  new ListedParameter(App(), 3673, 24443, {1, 2, 3});
  new ListedParameter(App(), 3884, 25118, {0, 1, 2});
  std::vector<int32_t> pages;
  std::vector<std::string> ratios, positions, gains, modes, t1Texts, physioShown;
  std::string t1Shown, t2Shown;
  bool cwProbePartEnabled = true;
  const auto pick = [](int32_t id, const char* text) {
    HComboBox* combo = Combo(id);
    ASSERT_NE(combo, nullptr) << id;
    ASSERT_GE(ItemOf(combo, text), 0) << id << " " << text;
    combo->SelectAndNotify(ItemOf(combo, text));
  };
  const auto click = [this](int32_t id) { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), id))); };
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        pages = PageIds();
        ShowPage(HPageCwPreset::kId);
      },
      [&] {
        ExpectGolden("imgpreset_cw.png", Panel()->GetRect());
        ratios = Texts(Combo(33092));
        cwProbePartEnabled = dynamic_cast<HWidget*>(Descendant(Panel(), 0x40D3))->IsOwnEnabled();
        pick(33108, "3");
        pick(33109, "2");
        pick(33090, "20");
      },
      [&] { click(33103); },  // Colorize on, with map 0
      [&] {
        EXPECT_EQ(std::string(Combo(33107)->GetItemText(Combo(33107)->GetCurSel())), "1");
        ShowPage(kTvdPresetPageId);
      },
      [&] {
        ExpectGolden("imgpreset_tvd.png", Panel()->GetRect());
        pick(33064, "4");
        pick(33060, "2");
        pick(33073, "6");
      },
      [&] { ShowPage(HPageAMPreset::kId); },
      [&] {
      },
      [&] {
        ExpectGolden("imgpreset_tiltway_m.png", Panel()->GetRect());
        pick(33136, "3");
      },
      [&] { ShowPage(kPhysioPresetPageId); },
      [&] {
      },
      [&] {
        ExpectGolden("imgpreset_physio.png", Panel()->GetRect());
        positions = Texts(Combo(33188));
        gains = Texts(Combo(33180));
        EXPECT_EQ(Combo(33180)->GetCurSel(), 0) << "a stored gain of 0 is the table's first";
        // A record nobody switched neither scans with the trace nor shows
        // the heart rate.
        for (int32_t id : {33194, 33191}) {
          auto* check = dynamic_cast<HCheckBox*>(Descendant(Panel(), id));
          ASSERT_NE(check, nullptr) << id;
          EXPECT_FALSE(check->GetCheck()) << id;
        }
        pick(33188, "50%");
        // The trigger rows are there but hidden; T2 chosen at or below T1
        // moves to T2's first step above it.
        for (int32_t id : {33178, 33182, 33181, 33189, 33179, 33183}) {
          ASSERT_NE(Descendant(Panel(), id), nullptr) << id;
          EXPECT_FALSE(dynamic_cast<HGraphObject*>(Descendant(Panel(), id))->GetVisibleFlag()) << id;
        }
        t1Texts = Texts(Combo(33189));
        pick(33178, "0.36");
      },
      [&] { pick(33189, "0.30"); },
      [&] { pick(33178, "0.20"); },
      [&] {
        t2Shown = Combo(33178)->GetItemText(Combo(33178)->GetCurSel());
        t1Shown = Combo(33189)->GetItemText(Combo(33189)->GetCurSel());
        // A record with its ECG words stored, shown on the page again.
        ImgPresetRecord& r = WorkingRecord();
        r.SetWord(ImgPresetWord::kEcgScanOn, 1);
        r.SetLong(ImgPresetWord::kEcgPosition, 15);
        r.SetLong(ImgPresetWord::kEcgGain, 12);
        r.SetLong(ImgPresetWord::kEcgDelay1, 280);
        r.SetLong(ImgPresetWord::kEcgDelay2, 330);
        r.SetLong(ImgPresetWord::kEcgAtDelay, 75);
        r.SetLong(ImgPresetWord::kEcgTimerInterval, 1000);
        ShowPage(kOtherPresetPageId);
      },
      [&] { ShowPage(kPhysioPresetPageId); },
      [&] {
        for (int32_t id : {33188, 33180, 33189, 33178, 33181, 33182})
          physioShown.push_back(Combo(id)->GetCurSel() < 0 ? "-" : Combo(id)->GetItemText(Combo(id)->GetCurSel()));
        for (int32_t id : {33194, 33191}) {
          auto* check = dynamic_cast<HCheckBox*>(Descendant(Panel(), id));
          physioShown.push_back(check && check->GetCheck() ? "on" : "off");
        }
      },
      [&] { ShowPage(kOtherPresetPageId); },
      [&] {
      },
      [&] {
        ExpectGolden("imgpreset_other.png", Panel()->GetRect());
        modes = Texts(Combo(33203));
        ShowPage(kPansweepPresetPageId);
      },
      [&] {
        ExpectGolden("imgpreset_pansweep.png", Panel()->GetRect());
        click(HExamImgDlg::kApply);
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(pages, (std::vector<int32_t>{HPageBPreset::kId, kMPresetPageId, kPwPresetPageId, kTvdPresetPageId,
                                         HPageCwPreset::kId, HPageAMPreset::kId, HPresetPage3D::kId,
                                         kPansweepPresetPageId, kPhysioPresetPageId, kOtherPresetPageId}));
  EXPECT_EQ(ratios, (std::vector<std::string>{"0.0 %", "100.0 %", "200.0 %", "300.0 %"}));
  ASSERT_EQ(positions.size(), 21u);
  EXPECT_EQ(positions[1], "5%");
  EXPECT_EQ(positions.back(), "100%");
  ASSERT_EQ(gains.size(), 31u);
  EXPECT_EQ(gains.back(), "30");
  EXPECT_EQ(modes, (std::vector<std::string>{"B", "Dual", "Quad"}));
  ASSERT_EQ(t1Texts.size(), 13u);
  EXPECT_EQ(t1Texts.front(), "0.10");
  EXPECT_EQ(t1Shown, "0.30");
  EXPECT_EQ(t2Shown, "0.31");
  // Position, gain, T1, T2, AT, interval; the trace's and the heart rate's
  // switches.
  EXPECT_EQ(physioShown, (std::vector<std::string>{"75%", "12", "0.28", "0.33", "75", "1.0", "on", "off"}));
  EXPECT_FALSE(cwProbePartEnabled) << "CW is for phased-array probes";
  // CW: base line 288, speed 184 with its twin 82, map 297 = 1 from the
  // switch, gain 641 never (the first record's, the CW image's own 15);
  // TVD: base line 283, map 238, gain 636 never (the PW image's own 15);
  // Tiltway M's speed, chosen last, is the M speed 82 and its twin 184;
  // Show B 490.
  EXPECT_EQ(Records({"288", "184", "82", "297", "641", "283", "238", "636", "490"}),
            "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) +
                " 288=3 184=3 82=3 297=1 641=15 283=4 238=2 636=15 490=1\n");
  // The ECG words reach the file as its fields, by their tags, the
  // position as stored, never the 50 % picked: "ECG:DispOff",
  // "ECG:DispPos", "ECG:HeartRhytmOff", the delays, the interval, the AT
  // value and the gain.
  const std::string set = RecordSet({"8080D7", "8080D8", "8080D9", "8080DB", "8080DC", "8080DD", "8080DE", "8080DA"});
  EXPECT_EQ(set.substr(0, set.find('\n')),
            "exam 8080D7=1 8080D8=15 8080D9=0 8080DB=280 8080DC=330 8080DD=1000 8080DE=75 8080DA=12");
}

// M and PW scan at one sweep speed, kept under the M word (which the
// running speed starts from) and the PW word: whichever page sets it, both
// words in the file hold it, the other page shows it and the exam mode
// starts at it.
TEST_F(ImgPresetPanel, TheSweepSpeedSetOnEitherPageIsTheOneTheExamModeStartsAt) {
  new ListedParameter(App(), 3673, 24443, {1, 2, 3});
  const auto pick = [](int32_t id, const char* text) {
    HComboBox* combo = Combo(id);
    ASSERT_NE(combo, nullptr) << id;
    ASSERT_GE(ItemOf(combo, text), 0) << id << " " << text;
    combo->SelectAndNotify(ItemOf(combo, text));
  };
  const auto apply = [this] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply))); };
  const auto shown = [](int32_t id) {
    HComboBox* combo = Combo(id);
    return combo && combo->GetCurSel() >= 0 ? std::string(combo->GetItemText(combo->GetCurSel())) : std::string("-");
  };
  std::string afterM, afterPw, pwShown, mShown;
  bool mFound = false, pwFound = false;
  intptr_t mStart = 0, pwStart = 0;
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] { ShowPage(kMPresetPageId); },
      [&] { pick(32828, "1"); },
      [&] { apply(); },
      [&] {
        afterM = Records({"82", "184"});
        mStart = StartValue(24443, mFound);
        ShowPage(kPwPresetPageId);
      },
      [&] {
        pwShown = shown(33006);
        pick(33006, "3");
      },
      [&] { apply(); },
      [&] {
        afterPw = Records({"82", "184"});
        pwStart = StartValue(24443, pwFound);
        ShowPage(kMPresetPageId);
      },
      [&] {
        mShown = shown(32828);
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  const std::string head = "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId);
  EXPECT_EQ(afterM, head + " 82=1 184=1\n");
  EXPECT_EQ(pwShown, "1");
  EXPECT_TRUE(mFound);
  EXPECT_EQ(mStart, 1);
  EXPECT_EQ(afterPw, head + " 82=3 184=3\n");
  EXPECT_EQ(mShown, "3");
  EXPECT_TRUE(pwFound);
  EXPECT_EQ(pwStart, 3);
}

// The 3D/4D page lists the sub-presets in use in its choice boxes (a first
// record has all five in use; two are switched off here) and stores a
// choice at once; "User Define 1" opens the sub-preset dialog, which (with
// neither acquisition group for this probe) stands its buttons under the
// left column, shows a stored region height of 55 at entry 45, keeps a
// render mode's edit across the render pages, and on OK writes the whole
// sub-preset: a 16-character name without terminator, the region's last
// entry as 100, the brightness chosen.
TEST_F(ImgPresetPanel, TheVolumePageChoosesSubPresetsAndItsDialogWritesOneOnOk) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\nremoved preset pages=1\n");
  new Group(App(), 3481, {{24881, {0, 1, 2, 3}}, {24884, {10, 20, 30}}});
  namespace V = VolumeSubPreset;
  constexpr size_t kSub1 = V::kFirstByte + V::kBytes;
  std::vector<std::string> choices;
  int32_t okX = 0, okY = 0, cancelX = 0, height = 0;
  std::string roiShown, brightnessBack;
  HVolumeDefineDlg* dialog = nullptr;
  const auto inDialog = [&](int32_t id) { return dialog ? FindPresetWidget(dialog, id) : nullptr; };
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        // A stored region height of 55 per cent for sub-preset 1.
        ImgPresetRecord& r = const_cast<ImgPresetRecord&>(Panel()->GetWorkingRecord());
        r.SetWord(static_cast<int32_t>((kSub1 + 22) / 2), 55);
        ShowPage(HPresetPage3D::kId);
      },
      [&] {
        ExpectGolden("imgpreset_3d.png", Panel()->GetRect());
        ClickCentre(Descendant(Panel(), HPresetPage3D::kChecks[2]));
      },
      [&] { ClickCentre(Descendant(Panel(), HPresetPage3D::kChecks[4])); },
      [&] {
        choices = Texts(Combo(HPresetPage3D::kStaticChoice));
        Combo(HPresetPage3D::kStaticChoice)->SelectAndNotify(2);
      },
      [&] { ClickCentre(Descendant(Panel(), HPresetPage3D::kButtons[1])); },
  });
  WhenShown<HVolumeDefineDlg>([&](HVolumeDefineDlg* d) {
    dialog = d;
    ExpectGolden("imgpreset_volume_define.png", d->GetRect());
    okX = inDialog(DIALOG_OK_ID)->GetX() - d->GetX();
    okY = inDialog(DIALOG_OK_ID)->GetY() - d->GetY();
    cancelX = inDialog(DIALOG_CANCEL_ID)->GetX() - d->GetX();
    height = d->GetHeight();
    auto* roi = dynamic_cast<HComboBox*>(inDialog(HVolumeDefineDlg::kRoiHeight));
    ASSERT_NE(roi, nullptr);
    roiShown = roi->GetItemText(roi->GetCurSel());
    roi->SelectAndNotify(static_cast<int16_t>(roi->GetCount() - 1));
    dynamic_cast<HEditText*>(inDialog(HVolumeDefineDlg::kNameEdit))->SetText("ABCDEFGHIJKLMNOP");
    auto* brightness = dynamic_cast<HComboBox*>(inDialog(0x8026));
    ASSERT_NE(brightness, nullptr) << "Gray's surface page";
    brightness->SelectAndNotify(ItemOf(brightness, "20%"));
    Script({
        [&] { dialog->RenderPages()->SetCurrentPageById(HVolumeDefineDlg::kInversionPage); },
        [&] { dialog->RenderPages()->SetCurrentPageById(HVolumeDefineDlg::kGrayPage); },
        [&] {
          auto* again = dynamic_cast<HComboBox*>(inDialog(0x8026));
          ASSERT_NE(again, nullptr);
          brightnessBack = again->GetItemText(again->GetCurSel());
          ClickCentre(inDialog(DIALOG_OK_ID));
        },
        [&] { ClickCentre(Descendant(Panel(), HExamImgDlg::kApply)); },
        [&] { ClickEntry("Exit"); },
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(choices, (std::vector<std::string>{"User Default", "User Define 1", "User Define 3"}));
  EXPECT_EQ(okX, 89);
  EXPECT_EQ(okY, 382);
  EXPECT_EQ(cancelX, 218);
  EXPECT_EQ(height, 452);
  EXPECT_EQ(roiShown, "55%");
  EXPECT_EQ(brightnessBack, "20%");
  // Word 860 (static 3D's choice) holds sub-preset 3; sub-preset 1's name
  // fills words 1030 to 1037, its region height (byte 22) is word 1041 and
  // Gray surface's brightness (byte 44 + 4) word 1054.
  const std::string name = [] {
    std::string words;
    const char* text = "ABCDEFGHIJKLMNOP";
    for (int32_t i = 0; i < 8; ++i)
      words += " " + std::to_string(1030 + i) + "=" + std::to_string(text[2 * i] | text[2 * i + 1] << 8);
    return words;
  }();
  EXPECT_EQ(Records({"860", "1030", "1031", "1032", "1033", "1034", "1035", "1036", "1037", "1038", "1041", "1054"}),
            "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " 860=3" + name +
                " 1038=0 1041=100 1054=20\n");
}

// Stored sub-preset values that the dialog's lists do not hold show as a
// list's first entry, as a region height of 5 % and a brightness of 25 %
// do; OK keeps them as stored while their boxes are left alone, and a
// first entry the user chooses is stored.
TEST_F(ImgPresetPanel, TheVolumeDialogKeepsUnlistedStoredValuesItsBoxesWereNotChangedFrom) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\nremoved preset pages=1\n");
  new Group(App(), 3481, {{24881, {0, 1, 2, 3}}, {24884, {10, 20, 30}}});
  namespace V = VolumeSubPreset;
  // The first sub-preset's region height (byte 22) and Gray surface's
  // brightness (byte 44 + 4).
  const int32_t heightWord = static_cast<int32_t>((V::kFirstByte + 22) / 2),
                brightnessWord = static_cast<int32_t>((V::kFirstByte + 48) / 2);
  constexpr int32_t kBrightness = 0x8026;
  HVolumeDefineDlg* dialog = nullptr;
  std::string heightShown, brightnessShown;
  const auto inDialog = [&](int32_t id) { return dialog ? FindPresetWidget(dialog, id) : nullptr; };
  const auto storeUnlisted = [&] {
    ASSERT_NE(Panel(), nullptr);
    WorkingRecord().SetWord(heightWord, 5);
    WorkingRecord().SetWord(brightnessWord, 25);
    ShowPage(HPresetPage3D::kId);
  };
  Script({[&] { ClickEntry("Image Preset"); }, storeUnlisted,
          [&] { ClickCentre(Descendant(Panel(), HPresetPage3D::kButtons[0])); }});
  WhenShown<HVolumeDefineDlg>([&](HVolumeDefineDlg* d) {
    dialog = d;
    auto* height = dynamic_cast<HComboBox*>(inDialog(HVolumeDefineDlg::kRoiHeight));
    auto* brightness = dynamic_cast<HComboBox*>(inDialog(kBrightness));
    ASSERT_NE(height, nullptr);
    ASSERT_NE(brightness, nullptr);
    heightShown = height->GetItemText(height->GetCurSel());
    brightnessShown = brightness->GetItemText(brightness->GetCurSel());
    Script({
        [&] {
          // The first entry again, chosen by the user.
          dynamic_cast<HComboBox*>(inDialog(kBrightness))->SelectAndNotify(0);
        },
        [&] { ClickCentre(inDialog(DIALOG_OK_ID)); },
        [&] { ClickCentre(Descendant(Panel(), HExamImgDlg::kApply)); },
        [&] { ClickEntry("Exit"); },
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(heightShown, "10%");
  EXPECT_EQ(brightnessShown, "10%");
  const std::string h = std::to_string(heightWord), b = std::to_string(brightnessWord);
  EXPECT_EQ(Records({h, b}), "exam=" + std::to_string(exam) + " probe=" +
                                                std::to_string(kFallbackProbeId) + " " + h + "=5 " + b + "=10\n");
}

// In the sub-preset dialog a colorize switched on over map "Off" takes the
// first map, and choosing "Off" switches colorize off; Cancel then leaves
// the panel's record as it was. A first record's sub-presets have colorize
// on with the first map, so the first one's Gray surface set is switched
// off and applied first.
TEST_F(ImgPresetPanel, TheVolumeDialogsColorizeFollowsItsMapAndCancelLeavesTheRecord) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\nremoved preset pages=1\n");
  new Group(App(), 3481, {{24881, {0, 1, 2, 3}}, {24884, {10, 20, 30}}, {24948, {0, 1, 2}}});
  // Gray surface's controls: brightness, colorize and its map.
  constexpr int32_t kBrightness = 0x8026, kColorize = 0x8029, kMap = 0x802B;
  ImgPresetRecord before;
  HVolumeDefineDlg* dialog = nullptr;
  std::string mapAfterOn;
  bool onAfterClick = false, onAfterOff = true, modified = true, same = false;
  const auto inDialog = [&](int32_t id) { return dialog ? FindPresetWidget(dialog, id) : nullptr; };
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        // Gray surface's colorize (byte 44 + 12) and its map (byte 44 + 16).
        WorkingRecord().SetWord(static_cast<int32_t>((VolumeSubPreset::kFirstByte + 56) / 2), 0);
        WorkingRecord().SetWord(static_cast<int32_t>((VolumeSubPreset::kFirstByte + 60) / 2), 0);
        ShowPage(HPresetPage3D::kId);
      },
      [&] { ClickCentre(Descendant(Panel(), HExamImgDlg::kApply)); },
      [&] {
        before = Panel()->GetWorkingRecord();
        ClickCentre(Descendant(Panel(), HPresetPage3D::kButtons[0]));
      },
  });
  WhenShown<HVolumeDefineDlg>([&](HVolumeDefineDlg* d) {
    dialog = d;
    Script({
        [&] {
          ASSERT_NE(inDialog(kColorize), nullptr);
          ASSERT_NE(inDialog(kMap), nullptr);
          ClickCentre(inDialog(kColorize));
        },
        [&] {
          auto* map = dynamic_cast<HComboBox*>(inDialog(kMap));
          onAfterClick = dynamic_cast<HCheckBox*>(inDialog(kColorize))->GetCheck();
          mapAfterOn = map->GetItemText(map->GetCurSel());
          map->SelectAndNotify(0);
        },
        [&] {
          onAfterOff = dynamic_cast<HCheckBox*>(inDialog(kColorize))->GetCheck();
          auto* brightness = dynamic_cast<HComboBox*>(inDialog(kBrightness));
          brightness->SelectAndNotify(ItemOf(brightness, "30%"));
        },
        [&] { ClickCentre(inDialog(DIALOG_CANCEL_ID)); },
        [&] {
          modified = Panel()->IsModified();
          same = Panel()->GetWorkingRecord().bytes == before.bytes;
          ClickEntry("Exit");
        },
    });
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_TRUE(onAfterClick);
  EXPECT_EQ(mapAfterOn, "1");
  EXPECT_FALSE(onAfterOff);
  EXPECT_FALSE(modified);
  EXPECT_TRUE(same);
  EXPECT_TRUE(boxes.boxes.empty()) << "nothing to save";
}

// The hidden copy row: the copy-source box lists the exam mode's probes as
// the probe box does, and "Copy" gives the current probe the chosen probe's
// values of every exam mode in the store at once, its own exam-mode values
// kept. The panel's record takes them as stored, so that saving on leaving
// does not write the old ones back over the copy. "Test" does nothing.
TEST_F(ImgPresetPanel, CopyGivesTheCurrentProbeAnotherProbesValuesOfEveryExamMode) {
  // A fresh preset tree that knows two probes.
  delete presets;
  std::filesystem::remove_all(root.Host("D:\\T7\\Preset"));
  HPodProbeDirectory::GetInstance().SetProbeData({{kFallbackProbeId, "C5-2", {0}, false, {}}, {33, "CV-33", {0}, false, {}}});
  presets = new HPresetServerMng(App(), PRESET_MANAGER_ID, 0);
  Mail(EXAM_LIBRARY_ID, MAIL_EXAM_SELECT, 0, (static_cast<intptr_t>(kFallbackProbeId) << 16) | exam);
  std::vector<std::string> sources;
  std::vector<int16_t> probes;
  int16_t depthShown = 0;
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] {
        ASSERT_NE(Panel(), nullptr);
        probes = Panel()->GetProbeIds();
        // Probe 33's depth for this exam mode, applied through the panel.
        HComboBox* probe = Panel()->CurrentPage()->GetProbeCombo();
        ASSERT_NE(probe, nullptr);
        probe->SelectAndNotify(ItemOf(probe, "CV-33:21h"));
      },
      [&] { Combo(32789)->SelectAndNotify(ItemOf(Combo(32789), "9.0cm")); },
      [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply))); },
      [&] {
        HComboBox* probe = Panel()->CurrentPage()->GetProbeCombo();
        probe->SelectAndNotify(ItemOf(probe, "C5-2:93h"));
      },
      [&] {
        ASSERT_EQ(Panel()->GetProbe(), kFallbackProbeId);
        depthShown = Panel()->GetWorkingRecord().Word(ImgPresetWord::kDepth);
        HComboBox* source = Panel()->GetCopySourceCombo();
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->IsShown());
        for (int16_t i = 0; i < source->GetCount(); ++i) sources.push_back(source->GetItemText(i));
        source->SelectAndNotify(ItemOf(source, "CV-33:21h"));
      },
      [&] {
        EXPECT_EQ(Panel()->GetCopySource(), 33);
        HChildMessage test;
        test.senderId = HExamImgDlg::kTest;
        test.mailId = WN_CLICK;
        Panel()->OnChildMail(test);
        HChildMessage copy;
        copy.senderId = HExamImgDlg::kCopy;
        copy.mailId = WN_CLICK;
        Panel()->OnChildMail(copy);
        EXPECT_NE(depthShown, 7);
        EXPECT_EQ(Panel()->GetWorkingRecord().Word(ImgPresetWord::kDepth), 7);
        EXPECT_EQ(std::string(Combo(32789)->GetItemText(Combo(32789)->GetCurSel())), "9.0cm");
      },
      [&] {
        // Leaving saves what the panel holds (the probe change left it
        // differing from its last load).
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(probes, (std::vector<int16_t>{33, kFallbackProbeId}));
  EXPECT_EQ(sources, (std::vector<std::string>{"CV-33:21h", "C5-2:93h"}));
  // Both probes' records of the exam mode now hold probe 33's depth (level 7).
  const std::string records = Records({"446"});
  EXPECT_NE(records.find("probe=33 446=7"), std::string::npos) << records;
  EXPECT_NE(records.find("probe=" + std::to_string(kFallbackProbeId) + " 446=7"), std::string::npos) << records;
}

TEST_F(ImgPresetPanel, ThePwAngleStepsWithinItsRangeMovesTheVelocityStepsAndApplyStoresItWithTheGatePosition) {
  // The PW frequencies, whose MHz the velocity steps are reckoned with:
  // the front end's for the probe (a linear one, which steers).
  SelectProbeData(ShippedModel("LV-5"));
  // The PW steer codes, shown as the probe's deflection angles.
  new ListedParameter(App(), 3598, 24382, {0, 2, 4});
  std::vector<std::string> steers;
  bool steerEnabled = true;
  std::vector<std::string> before, after;
  const auto velocities = [] {
    std::vector<std::string> texts;
    HComboBox* vel = Combo(33032);
    for (int16_t i = 0; vel && i < vel->GetCount(); ++i) texts.push_back(vel->GetItemText(i));
    return texts;
  };
  const auto clickUp = [this] {
    auto* spin = dynamic_cast<HUpDown*>(Descendant(Panel(), HPagePwPreset::kAngleSpin));
    ASSERT_NE(spin, nullptr);
    ClickCentre(spin->GetUp());
  };
  const auto angleText = [] {
    auto* edit = dynamic_cast<HEditText*>(Descendant(Panel(), HPagePwPreset::kAngleEdit));
    return std::string(edit ? edit->GetText() : "<none>");
  };
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] { ShowPage(kPwPresetPageId); },
      [&] {
        EXPECT_EQ(angleText(), "0");
        HComboBox* steer = Combo(33028);
        ASSERT_NE(steer, nullptr);
        for (int16_t i = 0; i < steer->GetCount(); ++i) steers.push_back(steer->GetItemText(i));
        steerEnabled = !steer->IsDisabled();
        before = velocities();
        clickUp();
      },
      [&] {
        EXPECT_EQ(angleText(), "5");
        after = velocities();
        clickUp();
      },
      // The last step up would pass the maximum: held at 10.
      [&] { clickUp(); },
      [&] {
        EXPECT_EQ(angleText(), "10");
        // The gate position is stored one above its place in the list.
        HComboBox* position = Combo(33041);
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->GetCount(), 10);
        position->SelectAndNotify(ItemOf(position, "60 %"));
      },
      [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply))); },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(steers, (std::vector<std::string>{"0", "15", "0"}));
  // This tree's probe is of the steering kind: the box stays enabled.
  EXPECT_TRUE(steerEnabled);
  ASSERT_FALSE(before.empty());
  // A steeper beam measures faster flow with the same pulses.
  EXPECT_NE(before, after);
  EXPECT_EQ(Records({"185", "628"}),
            "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " 185=10 628=6\n");
}

// The PW frequency box lists what the front end offers the probe, not the
// frequency parameter's own list, and lists it again after the gate moves
// (a gate in another focus zone may be offered other frequencies).
TEST_F(ImgPresetPanel, ThePwFrequenciesAreTheFrontEndsAndFollowItAfterTheGateMoves) {
  new ListedParameter(App(), 3628, 24509, {0, 1}, {2.0f, 2.5f});
  new ListedParameter(App(), 3589, 24372, {1, 2, 3});
  SelectProbeData(ShippedModel("CV-33"));
  const auto texts = [] {
    std::vector<std::string> out;
    HComboBox* box = Combo(HPagePwPreset::kFrequencyCombo);
    for (int16_t i = 0; box && i < box->GetCount(); ++i) out.push_back(box->GetItemText(i));
    return out;
  };
  std::vector<std::string> first, afterPosition, afterSize;
  int16_t sizeItems = 0;
  Script({
      [&] { ClickEntry("Image Preset"); },
      [&] { ShowPage(kPwPresetPageId); },
      [&] {
        first = texts();
        SelectProbeData(ShippedModel("PV-115"));
        Combo(33041)->SelectAndNotify(ItemOf(Combo(33041), "60 %"));
      },
      [&] {
        afterPosition = texts();
        SelectProbeData(ShippedModel("EV-140"));
        HComboBox* size = Combo(33040);
        sizeItems = size->GetCount();
        size->SelectAndNotify(static_cast<int16_t>(size->GetCurSel() == 0 ? 1 : 0));
      },
      [&] {
        afterSize = texts();
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(first, (std::vector<std::string>{"2.5MHz", "3.0MHz"}));
  EXPECT_EQ(afterPosition, (std::vector<std::string>{"2.0MHz", "2.5MHz"}));
  ASSERT_GE(sizeItems, 2);
  EXPECT_EQ(afterSize, (std::vector<std::string>{"3.0MHz", "3.5MHz"}));
}

// The PW page's rows this unit does not show, its HPRF rule and its steer,
// which the colour steer follows while the system settings keep the two
// steers one value: each case sets the words and the switch, picks the
// third steer and ticks the hidden HPRF box, and Apply stores what the rule
// lets through.
TEST_F(ImgPresetPanel, ThePwHprfGoesOnlyWithASinglePwAndTheColourSteerFollowsThePwSteerWhileLinked) {
  new ListedParameter(App(), 3598, 24382, {0, 2, 4});
  new ListedParameter(App(), 3717, 24503, {10, 20, 30});
  struct Case {
    int32_t duplex, steerSetting;
    bool hprfEnabled;
    const char* stored;
  } cases[] = {
      {0, 0, true, "193=0 196=1 492=4 623=4 632=2"},
      {1, 0, false, "193=1 196=0 492=4 623=4 632=2"},
      {0, 1, true, "193=0 196=1 492=7 623=4 632=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_EQ(Mail(SYSTEM_STORE_ID, 23656, 4, c.steerSetting), 0);
    std::vector<int32_t> shown;
    bool hprfEnabled = !c.hprfEnabled, hprfChecked = true;
    Script({
        [&] { ClickEntry("Image Preset"); },
        [&] {
          auto& r = const_cast<ImgPresetRecord&>(Panel()->GetWorkingRecord());
          r.SetWord(193, static_cast<int16_t>(c.duplex));
          r.SetWord(196, 0);
          r.SetWord(492, 7);
          r.SetWord(632, 0);
          ShowPage(kPwPresetPageId);
        },
        [&] {
          using P = HPagePwPreset;
          for (int32_t id : {32998, 33001, 33000, 32997, 33013, 33014, 33037, 33038, int32_t{P::kDuplex},
                             int32_t{P::kHprf}, int32_t{P::kVMax}, int32_t{P::kVMean}, 33028, 33004})
            if (HGraphObject* w = Descendant(Panel(), id); w && w->IsShown() && w->GetVisibleFlag()) shown.push_back(id);
          auto* hprf = dynamic_cast<HCheckBox*>(Descendant(Panel(), HPagePwPreset::kHprf));
          ASSERT_NE(hprf, nullptr);
          hprfEnabled = !hprf->IsDisabled();
          hprfChecked = hprf->GetCheck();
          // The hidden box still stores what it holds when the rule allows it.
          hprf->SetCheck(true);
          Combo(33028)->SelectAndNotify(2);
          Combo(HPagePwPreset::kResolutionCombo)->SetCurSel(2);
        },
        [&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply))); },
        [&] { ClickEntry("Exit"); },
    });
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(shown, (std::vector<int32_t>{33028, 33004})) << "only the steer and Auto Calc of these show";
    EXPECT_EQ(hprfEnabled, c.hprfEnabled);
    EXPECT_FALSE(hprfChecked);
    EXPECT_EQ(Records({"193", "196", "492", "623", "632"}),
              "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " " + c.stored + "\n");
  }
}

// The colour page's steer while the system settings keep the two steers one
// value: it shows the PW steer, and a steer chosen there is the PW steer at
// once; apart, it shows its own and leaves the PW steer alone.
TEST_F(ImgPresetPanel, TheColourSteerShowsAndSetsThePwSteerOnlyWhileLinked) {
  HProjectOption::GetInstance().SetNumber(18, 1);
  new ListedParameter(App(), 3590, 24378, {0, 2, 4});
  const struct {
    int32_t steerSetting;
    const char *shown, *stored;
    int32_t pwAtOnce;
  } cases[] = {{0, "4", "492=2 623=2", 2}, {1, "0", "492=2 623=4", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steerSetting);
    Mail(SYSTEM_STORE_ID, 23656, 4, c.steerSetting);
    std::string shown;
    int32_t pwAtOnce = -1;
    Script({
        [&] { ClickEntry("Image Preset"); },
        [&] {
          auto& r = const_cast<ImgPresetRecord&>(Panel()->GetWorkingRecord());
          r.SetWord(623, 4);
          r.SetWord(492, 0);
          ShowPage(kColorPresetPageId);
        },
        [&] {
          HComboBox* steer = Combo(HPageCPreset::kSteerCombo);
          ASSERT_NE(steer, nullptr);
          shown = steer->GetCurSel() >= 0 ? steer->GetItemText(steer->GetCurSel()) : "<none>";
          steer->SelectAndNotify(ItemOf(steer, "2"));
        },
        [&] {
          pwAtOnce = Panel()->GetWorkingRecord().Word(623);
          ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HExamImgDlg::kApply)));
        },
        [&] { ClickEntry("Exit"); },
    });
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(pwAtOnce, c.pwAtOnce);
    EXPECT_EQ(Records({"492", "623"}),
              "exam=" + std::to_string(exam) + " probe=" + std::to_string(kFallbackProbeId) + " " + c.stored + "\n");
  }
}
