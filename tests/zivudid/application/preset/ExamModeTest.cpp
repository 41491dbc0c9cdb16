// The exam-mode store: the library and its validators, the exam-mode nodes
// and proxies, the probe-to-pattern maps, and the exam-mode transfers.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "PresetFixture.h"
#include "support/MeasFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetTransfer.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

int32_t g_progress = 0;
void Progress(int32_t, int32_t, intptr_t) { ++g_progress; }

class ExamModes : public PresetFixture {
 protected:
  HExamModeServerMng& Manager() { return *presets->GetExamModeManager(); }
  HExamModeConfigLibServer& Library() { return *Manager().GetCommonData()->GetExamTypeLibrary(); }
  void RegisterProgress() { Mail(EXAM_MODE_MANAGER_ID, MAIL_SET_PROGRESS, 0, &progress); }
  PresetProgressCallback progress{&Progress, 0};
};

std::vector<int16_t> Ids(const ExamModeConfigLib& lib) {
  std::vector<int16_t> ids;
  for (const ExamModeRecord* r : lib.modes) ids.push_back(r->id);
  return ids;
}

TEST_F(ExamModes, WithoutProbesTheFactoryModesOfferTheFallbackProbe) {
  Start();
  const ExamModeConfigLib& lib = Library().Library();
  EXPECT_EQ(Ids(lib), (std::vector<int16_t>{0, 1, 2, 4, 6, 11, 16, 18, 10, 23, 24, 33}));
  for (const ExamModeRecord* r : lib.modes) EXPECT_EQ(r->probes, std::vector<int16_t>{147});
  ASSERT_EQ(lib.probeModes.size(), 1u);
  EXPECT_EQ(lib.probeModes.at(147).size(), 12u);
  EXPECT_EQ(lib.probeDefaults.at(147), 0);
  // One node per mode, in library order; routing goes by id, not position.
  ASSERT_EQ(Manager().GetNodeCount(), 12);
  EXPECT_EQ(Manager().GetNode(8)->GetExamModeId(), 10);
  EXPECT_EQ(Manager().FindExamModeIndex(10), 8);
  EXPECT_EQ(Manager().FindExamModeIndex(3), -1);
}

TEST_F(ExamModes, SelectingAnExamModeRepointsTheProxiesAndSurvivesARebuild) {
  Start();
  Mail(EXAM_MODE_MANAGER_ID, MAIL_EXAM_SELECT, 23, 0);
  auto* proxy = static_cast<HPresetProxy*>(FindObjectById(BODYMARK_PRESET_PROXY_ID));
  ASSERT_NE(proxy, nullptr);
  const int32_t position = Manager().FindExamModeIndex(23);
  EXPECT_EQ(proxy->GetTarget(), Manager().GetNode(position)->GetBodyMarkPresets());
  EXPECT_EQ(static_cast<HCommentPresetProxy*>(FindObjectById(COMMENT_PRESET_PROXY_ID))->GetTarget(),
            Manager().GetNode(position)->GetCommentPresets());
  // An id that names no exam mode changes nothing.
  Mail(EXAM_MODE_MANAGER_ID, MAIL_EXAM_SELECT, 3, 0);
  EXPECT_EQ(Manager().GetCurrentPosition(), position);
  Manager().Rebuild();
  EXPECT_EQ(Manager().GetNode(Manager().GetCurrentPosition())->GetExamModeId(), 23);
  EXPECT_EQ(proxy->GetTarget(), Manager().GetNode(Manager().GetCurrentPosition())->GetBodyMarkPresets());
}

// The restore data set, while active, answers the image-preset mails it knows.
class RestoreDataSet : public HObject {
 public:
  explicit RestoreDataSet(HObject* parent) : HObject(parent, RESTORE_DATA_SET_ID) {}
  void OnMail(HMessage& r) override {
    ++asked;
    if (r.mailId == 24340) {
      r.result = active;
      return;
    }
    if (auto* block = reinterpret_cast<int32_t*>(r.data)) *block = answers ? 2 : 0;
    r.result = 77;
  }
  int32_t asked = 0;
  int32_t active = 0;
  bool answers = false;
};

TEST_F(ExamModes, TheImagePresetProxyAsksTheRestoreDataSetFirst) {
  Start();
  auto* restore = new RestoreDataSet(&sender);
  int32_t block[2] = {};
  // Inactive: asked once, and the store answers (the base store's query of
  // its factory copy: none here).
  EXPECT_EQ(Mail(IMG_PRESET_PROXY_ID, MAIL_PRESET_HAS_FACTORY, 0, block), 0);
  EXPECT_EQ(restore->asked, 1);
  restore->active = 1;
  restore->answers = true;
  EXPECT_EQ(Mail(IMG_PRESET_PROXY_ID, 31139, 0, block), 77);
  EXPECT_EQ(block[0], 2);
}

// The Setup tree's "Image Preset" entry reaches the exam-mode manager,
// which hands it to the current exam mode's image presets; their node opens
// the image preset panel in the tree's page area, and only while the tree
// is there.
TEST_F(ExamModes, TheImagePresetEntryOpensThePanelThroughTheCurrentExamModesStore) {
  Start();
  static HObject* madeIn = nullptr;
  static int32_t made = 0, madeAt[2] = {};
  ResetSetupPages();
  RegisterSetupPage({SETUP_FUNC_IMAGE, kImgPresetDlgId, "", [](HObject* dialog, int32_t id, int32_t x, int32_t y) {
                       madeIn = dialog;
                       ++made;
                       madeAt[0] = x;
                       madeAt[1] = y;
                       return new HWidget(dialog, id, x, y, 10, 10);
                     }});
  HFuncItem item;
  GetFuncItemCatalog().Find(item, SETUP_FUNC_IMAGE);
  ASSERT_EQ(item.receiver, EXAM_MODE_MANAGER_ID);
  ASSERT_EQ(item.mail, IMG_PRESET_MAIL_OPEN_PANEL);
  EXPECT_EQ(item.data, 0) << "the proxy may read a block from the data";
  Mail(EXAM_MODE_MANAGER_ID, MAIL_EXAM_SELECT, 23, 0);
  // What the centre makes of the entry's press.
  const auto press = [&] { Mail(item.receiver, item.mail, item.param, item.data); };
  press();
  EXPECT_EQ(made, 0) << "no Setup tree, no panel";
  EXPECT_EQ(CurrentSetupPage, nullptr);
  {
    HWidget tree(nullptr, SETUP_TREE_DIALOG_ID, 0, 0, 1024, 768);
    press();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(madeIn, &tree);
    EXPECT_EQ(madeAt[0], 200);
    EXPECT_EQ(madeAt[1], 0);
    EXPECT_EQ(CurrentSetupPageId, kImgPresetDlgId);
    ASSERT_NE(CurrentSetupPage, nullptr);
    EXPECT_EQ(CurrentSetupPage->GetObjectId(), kImgPresetDlgId);
    // The store of another exam mode is reached the same way.
    delete CurrentSetupPage;
    CurrentSetupPage = nullptr;
    HMessage open(&sender, 0, IMG_PRESET_MAIL_OPEN_PANEL, 0, 0);
    Manager().GetNode(0)->GetImagePresets()->OnMail(open);
    EXPECT_EQ(made, 2);
    delete CurrentSetupPage;
  }
  ResetSetupPages();
}

// Contrast's dual live has no word in the image presets: the proxy answers
// the switch's own start (on) and says it holds it.
TEST_F(ExamModes, TheContrastDualLiveStartsOnWithoutAPresetWordForIt) {
  Start();
  int32_t found = 0;
  EXPECT_EQ(Mail(IMG_PRESET_PROXY_ID, 25097, 24, &found), 1);
  EXPECT_EQ(found, 1);
}

TEST_F(ExamModes, MailsForOneExamModeReachItsStoresByIdAndUnknownIdsAreRefused) {
  HPodProbeDirectory::GetInstance().SetProbeData({Probe(5, {0, 3})});
  Start();
  // 1156 on exam mode 23: probe 5 gets pattern 3; the other modes keep 0.
  Mail(EXAM_MODE_MANAGER_ID, 1156, 23, (5 << 16) | 3);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, 24579, 23, 5), 3);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, 24579, 0, 5), 0);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, 24579, 49, 5), 0);
  // A copy between positions that exist reports success; others fail.
  int32_t positions[2] = {Manager().FindExamModeIndex(23), 0};
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_COPY_EXAM_MODE, 0, positions), 1);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, 24579, 0, 5), 3);
  int32_t bad[2] = {0, 12};
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_COPY_EXAM_MODE, 0, bad), 0);
  int32_t minus[2] = {-1, 0};
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_COPY_EXAM_MODE, 0, minus), 0);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE, 3, "D:\\x.PSD"), EXPORT_FAILED);
}

TEST_F(ExamModes, AUserDefinedExamModeSurvivesARestart) {
  Start();
  ExamModeConfigLib edited;
  Mail(EXAM_LIBRARY_ID, MAIL_EXAM_COPY_LIBRARY, 0, &edited);
  auto* user = new ExamModeRecord;
  user->id = 37;
  user->userDefined = 1;
  user->application = 2;
  user->shortName = "User#01";
  user->longName = "User#01";
  user->probes = {147};
  edited.modes.push_back(user);
  edited.probeModes[147].push_back(37);
  Mail(EXAM_LIBRARY_ID, MAIL_PRESET_SAVE, 0, &edited);
  Restart();
  const ExamModeRecord* back = Library().Library().FindExamMode(37);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->application, 2);
  EXPECT_EQ(Manager().GetNodeCount(), 13);
  // Its name is the user template with its slot number.
  std::vector<HExamModeDesc> list;
  Mail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, &list);
  ASSERT_EQ(list.size(), 13u);
  EXPECT_STREQ(list.back().name, "User#01 3");
  // A library of more than 50 exam modes is refused whole.
  ExamModeConfigLib tooMany;
  for (int16_t i = 0; i < 51; ++i) {
    auto* r = new ExamModeRecord;
    r->id = i;
    tooMany.modes.push_back(r);
  }
  Mail(EXAM_LIBRARY_ID, MAIL_PRESET_SAVE, 0, &tooMany);
  EXPECT_EQ(Library().GetModeCount(), 13);
}

// Setup's exam configuration gives an exam mode a probe: that exam mode's
// image presets hold the probe in a spare entry at once, and so does their
// file, without waiting for the next start; the other exam modes stay.
TEST_F(ExamModes, AProbeGivenToAnExamModeTakesASpareImagePresetEntryAtOnce) {
  HPodProbeDirectory::GetInstance().SetProbeData({Probe(5)});
  InstallImagePresetHooks();
  Start();
  HExamImgPresetServer* store = Manager().GetNode(Manager().FindExamModeIndex(23))->GetImagePresets();
  HExamImgPresetServer* other = Manager().GetNode(Manager().FindExamModeIndex(0))->GetImagePresets();
  ASSERT_EQ(store->Find(9), nullptr);
  const size_t spares = store->GetSpareCount();
  ExamModeConfigLib edited;
  Mail(EXAM_LIBRARY_ID, MAIL_EXAM_COPY_LIBRARY, 0, &edited);
  ASSERT_NE(edited.FindExamMode(23), nullptr);
  edited.FindExamMode(23)->probes.push_back(9);
  edited.probeModes[9].push_back(23);
  Mail(EXAM_LIBRARY_ID, MAIL_PRESET_SAVE, 0, &edited);
  EXPECT_NE(store->Find(9), nullptr);
  EXPECT_EQ(store->GetSpareCount(), spares - 1);
  EXPECT_EQ(other->Find(9), nullptr);
  EXPECT_EQ(other->GetSpareCount(), spares);
  // The probe's group in the file: its (0x808005, 4) record naming probe 9.
  const std::string group("\x05\x80\x80\x00\x04\x00\x00\x00\x09\x00\x00\x00", 12);
  std::ifstream in(root.Host(DataPath(store)), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(group), std::string::npos);
  SetImgPresetHooks({});
}

TEST(ExamModeValidators, TheLoadSequenceBringsBothSidesIntoAgreement) {
  HPodProbeDirectory::GetInstance().SetProbeData({Probe(9)});
  ExamModeConfigLib lib;
  for (int16_t id : {7, 3}) {
    auto* r = new ExamModeRecord;
    r->id = id;
    lib.modes.push_back(r);
  }
  lib.modes[0]->probes = {4};
  lib.probeModes[2] = {-1, 7, 3, 40};
  lib.probeDefaults[2] = 3;
  HPodVariesValidator pod;
  HExModeVariesValidator varies;
  HDefaultExModeValidator defaults;
  HProbeExModeMapValidator map;
  for (HExModeDecorator* v : std::initializer_list<HExModeDecorator*>{&pod, &varies, &defaults, &map}) lib.Apply(v);
  EXPECT_EQ(lib.probeModes[9], (std::vector<int16_t>{7, 3}));  // the installed probe gets every mode
  EXPECT_EQ(lib.probeModes[4], (std::vector<int16_t>{7}));
  EXPECT_EQ(lib.probeModes[2], (std::vector<int16_t>{7, 3, 40}));
  EXPECT_EQ(lib.probeDefaults[2], 7);
  EXPECT_EQ(lib.probeDefaults[4], 7);
  EXPECT_EQ(lib.modes[0]->probes, (std::vector<int16_t>{4, 9, 2}));
  EXPECT_EQ(lib.modes[1]->probes, (std::vector<int16_t>{9, 2}));
  // A second run changes nothing.
  auto before = lib.probeModes;
  for (HExModeDecorator* v : std::initializer_list<HExModeDecorator*>{&pod, &varies, &defaults, &map}) lib.Apply(v);
  EXPECT_EQ(lib.probeModes, before);
  EXPECT_EQ(lib.modes[0]->probes, (std::vector<int16_t>{4, 9, 2}));
  EXPECT_TRUE(IsImtExamMode(27));
  EXPECT_FALSE(IsImtExamMode(26));
  EXPECT_FALSE(IsUserExamMode(0));
  EXPECT_TRUE(IsUserExamMode(1));
  HPodProbeDirectory::GetInstance().SetProbeData({});
}

TEST_F(ExamModes, ProbeMapsHoldTheInstalledProbesAndEmptySlots) {
  HPodProbeDirectory::GetInstance().SetProbeData({Probe(3, {2, 5}), Probe(7), Probe(9)});
  Start();
  // Read back from its file, probe 3's pattern 0 is not among its patterns:
  // the first one is taken.
  Restart();
  const HExamPodMap& map = Manager().GetNode(0)->GetPodMap()->Map();
  ASSERT_EQ(map.size(), 32u);
  EXPECT_EQ(map[0].probe, 3);
  EXPECT_EQ(map[0].pattern, 2);
  EXPECT_EQ(map[3].probe, kNoProbe);
  HExamPodMap m = map;
  ExamPodMapSetPod(m, 11, 4);
  EXPECT_EQ(m.size(), 32u);
  EXPECT_EQ(m[3].probe, 11);
  ExamPodMapSetPod(m, 0, 5);
  EXPECT_EQ(m.size(), 33u);
  EXPECT_EQ(ExamPodMapFindPod(m, 12), 0xFFFF);
  // The common list: 50 items; numbers above 49 are never written.
  HExamPodMapCommonList list;
  list.Set(60, 1);
  Mail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_COMMON_LIST, 20, &list);
  Restart();
  EXPECT_EQ(presets->GetExamModeManager()->GetCommonData()->GetExamPodMapCommon()->List().Items().size(), 50u);
  std::vector<HExamPodDesc> patterns;
  Mail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_PATTERNS, 0, &patterns);
  ASSERT_EQ(patterns.size(), 100u);
  EXPECT_STREQ(patterns[99].name, "Pattern 99");
}

TEST_F(ExamModes, PacksAndSingleExamModesTravelThroughPresetDataFiles) {
  HPodProbeDirectory::GetInstance().SetProbeData({Probe(5, {0, 3})});
  Start();
  RegisterProgress();
  Mail(EXAM_MODE_MANAGER_ID, 1156, 0, (5 << 16) | 3);
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE, 0, "D:\\abd.PSD"), EXPORT_DONE);
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_EXPORT_IMAGE, PACK_COMMENT, "D:\\comment.PSD"), EXPORT_DONE);
  ProgramResult r = RunProgram({Python3(), FormatsReader(), "package", root.Host("D:\\comment.PSD"), "PRESET DATA"}, "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("kind COMMENT_PACK\n", 0), 0u);
  const std::string bytes = root.ReadFile("D:\\comment.PSD");
  EXPECT_EQ(bytes.substr(48, 8), std::string("\0\0\x02\x01\0\0\0\x0D", 8));
  // The pack kind must match; the exam-mode kind goes only to its own mail.
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_IMAGE, PACK_IMAGE, "D:\\comment.PSD"), IMPORT_WRONG_KIND);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_COMMON_CONFIG, 0, "D:\\abd.PSD"), 0);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_IMPORT_IMAGE, 0, "D:\\abd.PSD"), IMPORT_WRONG_FORMAT);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_IMAGE, PACK_COMMENT, "D:\\comment.PSD"), IMPORT_DONE);
  // An exam mode's file lands in the exam mode the import names.
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_EXAM_MODE, 33, "D:\\abd.PSD"), 1);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, 24579, 33, 5), 3);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_EXAM_MODE, 3, "D:\\abd.PSD"), 0);
  // No measurement export file is left behind.
  HFileUtil util;
  std::vector<std::string> files;
  util.ListFiles("D:\\T7\\Preset\\Current\\", files);
  for (const std::string& f : files) EXPECT_EQ(f.find("MeasExport"), std::string::npos) << f;
}

// An exam mode's user package and PW trace parameters travel with it: the
// importing exam mode offers the package under the new id the exchange gave
// it, with a study of its own, the exporting one keeps the original, and
// the PW record comes in as it went out.
TEST_F(ExamModes, AnExamModesUserPackageAndPWParametersComeInUnderNewIds) {
  Start();
  RegisterProgress();
  const MeasFixture f = MakeMeasFixture();
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  // The preset tree runs here without the screens: the row is the one the package dialog's OK adds.
  defs.AddRow(0, defs.FindPackDef(f.package), true);
  for (int32_t store : {2155, 2150}) ASSERT_TRUE(AsDataServer(FindObjectById(store))->Save()) << store;
  HPWAutoTraceParameterData pw;
  pw.PS = pw.ED = pw.PI = 1;
  // Storing the record writes the exam mode's file, its packages with it.
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, PW_MAIL_STORE_PRESET, 0, &pw), 1);
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE, 0, "D:\\abd.PSD"), EXPORT_DONE);
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_EXAM_MODE, 33, "D:\\abd.PSD"), 1);

  auto userRows = [&](int32_t mode) {
    std::vector<HMeasDefManagerEx::Row> rows;
    for (const HMeasDefManagerEx::Row& r : defs.Rows())
      if (r.key == mode && defs.FindPackDef(r.packageId)->IsCustom()) rows.push_back(r);
    return rows;
  };
  ASSERT_EQ(userRows(0).size(), 1u);
  EXPECT_EQ(userRows(0)[0].packageId, f.package);
  ASSERT_EQ(userRows(33).size(), 1u);
  const HMeasDefManagerEx::Row in = userRows(33)[0];
  EXPECT_NE(in.packageId, f.package);
  EXPECT_TRUE(in.isDefault);
  const HMeasPackDefEx* copy = defs.FindPackDef(in.packageId);
  EXPECT_STREQ(copy->GetName(), "FixPack");
  ASSERT_NE(FindStudyDefInMap(*copy, MEAS_MODE_B), nullptr);
  EXPECT_NE(FindStudyDefInMap(*copy, MEAS_MODE_B)->GetId(), f.study);
  HPWAutoTraceParameterData back;
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, PW_MAIL_FETCH_PRESET, 33, &back), 1);
  EXPECT_EQ(back.PI, 1);
  EXPECT_EQ(back.MD, 0);
}

// The exam mode exported on one machine and imported on a second, fresh
// one whose own user package (offered by another exam mode), study and
// measurements hold the same ids: the package comes in under a new id with a
// study of its own, listing the copy
// of its stand-in; the second machine's definitions stand as they were, and
// the stores' files, as Python reads them, hold both packages.
TEST_F(ExamModes, AnExamModeImportedOnAnotherRootWhoseIdsClashIsRenumbered) {
  Start();
  RegisterProgress();
  HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  const MeasFixture a = MakeMeasFixture();
  // The preset tree runs here without the screens: the row is the one the package dialog's OK adds.
  defs.AddRow(0, defs.FindPackDef(a.package), true);
  for (int32_t store : {2155, 2150}) ASSERT_TRUE(AsDataServer(FindObjectById(store))->Save()) << store;
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE, 0, "D:\\abd.PSD"), EXPORT_DONE);
  const std::string exchange = root.ReadFile("D:\\abd.PSD");
  ASSERT_FALSE(exchange.empty());

  TempRoot second;
  Start();
  RegisterProgress();
  ASSERT_EQ(defs.FindPackDef(a.package), nullptr) << "the second root starts from the shipped definitions";
  const MeasFixture b = MakeMeasFixture();
  for (auto [theirs, ours] : {std::pair{a.package, b.package}, {a.study, b.study}, {a.op, b.op}, {a.pseudo, b.pseudo}})
    ASSERT_EQ(theirs, ours) << "the ids clash";
  // The preset tree runs here without the screens: the row is the one the package dialog's OK adds.
  defs.AddRow(0, defs.FindPackDef(b.package), true);
  for (int32_t store : {2155, 2150}) ASSERT_TRUE(AsDataServer(FindObjectById(store))->Save()) << store;
  // Storing exam mode 0's PW record writes its file, the row with it.
  HPWAutoTraceParameterData pw;
  pw.PS = pw.ED = 1;
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, PW_MAIL_STORE_PRESET, 0, &pw), 1);
  second.WriteFile("D:\\abd.PSD", exchange);
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_EXAM_MODE, 33, "D:\\abd.PSD"), 1);

  auto userPackages = [&](int32_t mode) {
    std::vector<int32_t> ids;
    for (const HMeasDefManagerEx::Row& r : defs.Rows())
      if (r.key == mode && defs.FindPackDef(r.packageId)->IsCustom()) ids.push_back(r.packageId);
    return ids;
  };
  EXPECT_EQ(userPackages(0), std::vector<int32_t>{b.package});
  ASSERT_EQ(userPackages(33).size(), 1u);
  const int32_t in = userPackages(33)[0];
  ASSERT_NE(in, b.package);
  const HMeasPackDefEx* copy = defs.FindPackDef(in);
  EXPECT_STREQ(copy->GetName(), "FixPack");
  const HMeasStudyDefEx* study = FindStudyDefInMap(*copy, MEAS_MODE_B);
  ASSERT_NE(study, nullptr);
  EXPECT_NE(study->GetId(), b.study);
  // The stand-in came as a copy of its own; the first machine's own
  // measurement and calculation did not travel, and the study does not
  // take this machine's definitions of their ids for them.
  ASSERT_FALSE(study->SubOpIds().empty());
  const auto* standIn = dynamic_cast<const HMeasPseudoOpDefCustom*>(HMeasPoolDefEx::GetInstance()->FindOpDef(study->SubOpIds()[0]));
  ASSERT_NE(standIn, nullptr);
  EXPECT_NE(standIn->GetId(), b.pseudo);
  EXPECT_EQ(standIn->GetRefOpId(), a.distance);
  for (int32_t ours : {b.op, b.calcOp, b.pseudo})
    EXPECT_EQ(std::count(study->SubOpIds().begin(), study->SubOpIds().end(), ours), 0) << ours;
  EXPECT_EQ(defs.FindStudyDef(b.study)->SubOpIds(), (std::vector<int32_t>{b.pseudo, b.op, b.calcOp, b.placeholder}));
  EXPECT_EQ(FindStudyDefInMap(*defs.FindPackDef(b.package), MEAS_MODE_B), defs.FindStudyDef(b.study));

  std::string rows;
  for (int32_t store : {2155, 2150}) {
    ProgramResult r = RunProgram({Python3(), HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py",
                                  second.Host(DataPath(AsDataServer(FindObjectById(store))))},
                                 "", {}, true);
    ASSERT_EQ(r.status, 0) << r.out;
    rows += r.out;
  }
  for (int32_t id : {in, b.package})
    EXPECT_NE(rows.find(" package 1=" + std::to_string(id) + " 2=\"FixPack\""), std::string::npos) << id << rows;
  EXPECT_NE(rows.find(" Study 1=" + std::to_string(study->GetId()) + " "), std::string::npos) << rows;
  presets.reset();
}

TEST_F(ExamModes, AFamilyRestoreRebuildsThePresetTreeAfterItsMail) {
  Start();
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_RESTORE_FACTORY, 4, 0), RESTORE_NO_FACTORY_DATA);
  const std::string bodyMark = DataPath(Manager().GetCommonData()->GetBodyMarkCommon());
  root.WriteFile("C:\\T7\\app\\Preset\\Factory\\" + bodyMark.substr(std::string("D:\\T7\\Preset\\Current\\").size()),
                 root.ReadFile(bodyMark));
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_RESTORE_FACTORY, 4, 0), RESTORE_FAILED);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_RESTORE_FACTORY, 4, 1), RESTORE_DONE);
  EXPECT_EQ(presets->ExamModesChanged(), 1);
  DeliverPosted();  // the preset manager's rebuild runs after the mail
  EXPECT_NE(presets->GetExamModeManager(), nullptr);
  EXPECT_NE(FindObjectById(EXAM_MODE_MANAGER_ID), nullptr);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_RESTORE_FACTORY, 0, 1), 0);  // the preset manager's
}

}  // namespace

namespace {

// The report template store (object 2147) as the accessor reaches it: it
// takes the id over from the preset tree's own store, so that the test sees
// every list the transfers hand over.
class ReportTemplateStore : public HObject {
 public:
  explicit ReportTemplateStore(HObject* parent) : HObject(parent, TakeId(2147)) {}
  static int32_t TakeId(int32_t id) {
    HObjectIdTable::Unregister(id);
    return id;
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == 26609) {
      const auto& id = *reinterpret_cast<const std::string*>(r.data);
      for (const HReportTemplate& t : store)
        if (t.id == id) r.result = reinterpret_cast<intptr_t>(new HReportTemplate(t));
    } else if (r.mailId == 26409) {
      const auto& id = *reinterpret_cast<const std::string*>(r.data);
      r.result = std::any_of(store.begin(), store.end(), [&](const HReportTemplate& t) { return t.id == id; }) ? 1 : 0;
    } else if (r.mailId == 26605) {
      auto& list = *reinterpret_cast<HReportTemplateList*>(r.data);
      for (const HReportTemplate& t : store) list.push_back(new HReportTemplate(t));
    } else if (r.mailId == 26598) {
      const auto& list = *reinterpret_cast<const HReportTemplateList*>(r.data);
      if (list.size() > 50) return;
      store.clear();
      for (const HReportTemplate* t : list) store.push_back(*t);
      ++saves;
      r.result = 1;
    }
  }
  std::vector<HReportTemplate> store;
  int32_t saves = 0;
};

class ExamModeTemplates : public ExamModes {
 protected:
  ReportTemplateStore& Install() { return *new ReportTemplateStore(&sender); }
  void UseTemplate(uint16_t examMode, const std::string& id) {
    std::string text = id;
    Mail(EXAM_MODE_MANAGER_ID, 26495, examMode, &text);
  }
  std::string TemplateOf(uint16_t examMode) {
    std::string text;
    Mail(EXAM_MODE_MANAGER_ID, 26494, examMode, &text);
    return text;
  }
};

TEST_F(ExamModeTemplates, AnExamModesReportTemplateTravelsWithItUnderANewId) {
  Start();
  RegisterProgress();
  ReportTemplateStore& templates = Install();
  templates.store = {{"custom-1", "Liver report"}, {"EM_OB", "OB"}};
  UseTemplate(0, "custom-1");
  UseTemplate(2, "EM_OB");
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE, 0, "D:\\abd.PSD"), EXPORT_DONE);
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE, 2, "D:\\gyn.PSD"), EXPORT_DONE);
  ProgramResult r = RunProgram({Python3(), FormatsReader(), "package", root.Host("D:\\abd.PSD"), "PRESET DATA"}, "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\\MeasReportExport.PSD "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\MeasCommonExport.PSD "), std::string::npos) << r.out;

  // A built-in template merges nothing.
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_EXAM_MODE, 33, "D:\\gyn.PSD"), 1);
  EXPECT_EQ(templates.saves, 0);
  // A new name joins the store under a new id, which the exam mode now uses.
  templates.store = {{"EM_OB", "OB"}};
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_EXAM_MODE, 33, "D:\\abd.PSD"), 1);
  ASSERT_EQ(templates.saves, 1);
  ASSERT_EQ(templates.store.size(), 2u);
  EXPECT_EQ(templates.store[1].name, "Liver report");
  EXPECT_NE(templates.store[1].id, "custom-1");
  EXPECT_EQ(TemplateOf(33), templates.store[1].id);
  // A full store refuses a new template and keeps its 50.
  templates.store.clear();
  for (int i = 0; i < 50; ++i) templates.store.push_back({"t" + std::to_string(i), "Name " + std::to_string(i)});
  ASSERT_EQ(Mail(EXAM_MODE_MANAGER_ID, MAIL_IMPORT_EXAM_MODE, 24, "D:\\abd.PSD"), 1);
  EXPECT_EQ(templates.saves, 1);
  EXPECT_EQ(templates.store.size(), 50u);
  // Nothing of the transfer is left in the preset folders.
  HFileUtil util;
  std::vector<std::string> files;
  util.ListFiles("D:\\T7\\Preset\\Current\\", files);
  for (const std::string& f : files) {
    EXPECT_EQ(f.find("MeasExport"), std::string::npos) << f;
    EXPECT_EQ(f.find("MeasReportExprot"), std::string::npos) << f;
  }
}

}  // namespace

// The comment tools' services while the exam-mode stores live: with no
// application object the settings answer their defaults and no exam mode is
// listed; with one, the list is the library's (cut at the capacity asked)
// and an exam mode's package is its application.
TEST_F(ExamModes, TheCommentServicesAskTheStoresOnlyWhileTheApplicationIsThere) {
  Start();
  HCommentPresetParamCheckInterface& check = GetCommentPresetParamCheck();
  HCommentCommInterface& comm = GetCommentComm();
  EXPECT_EQ(check.GetLanguage(), 1);
  EXPECT_EQ(check.GetDefaultFontSize(), 0);
  EXPECT_FALSE(check.IsClearOnChange());
  EXPECT_TRUE(comm.GetExamModeList(64).empty());
  EXPECT_EQ(HCommentPresetParamCheckInterface::GetPackages(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Library 1028 is in no package; package 10 is none.
  EXPECT_EQ(HCommentCommInterface::PackageOfLibrary(1028), 0);
  EXPECT_EQ(HCommentCommInterface::PackageOfLibrary(1021), 3);
  EXPECT_EQ(HCommentCommInterface::LibraryOfPackage(10), 1020);
  EXPECT_EQ(HCommentCommInterface::LibraryOfPackage(1), 1023);

  struct App : HObject {
    App() : HObject(nullptr, APPLICATION_OBJECT_ID) {}
    void OnMail(HMessage& r) override { r.result = r.mailId == APP_MAIL_IS_PRESENT ? 1 : 0; }
  } application;
  const std::vector<ExamModeRecord*>& modes = Library().Library().modes;
  ASSERT_GE(modes.size(), 3u);
  const std::vector<HCommentExamModeEntry> two = comm.GetExamModeList(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].id, modes[0]->id);
  EXPECT_EQ(two[1].id, modes[1]->id);
  EXPECT_FALSE(two[0].name.empty());
  EXPECT_EQ(comm.GetExamModeList(1000).size(), modes.size());
  for (const ExamModeRecord* m : {modes[0], modes[2]}) {
    EXPECT_EQ(check.GetPackageOfExamMode(m->id), m->application) << m->id;
    EXPECT_EQ(comm.LibraryOfExamMode(m->id), CommentLibraryOfCategory(m->application)) << m->id;
  }
  EXPECT_EQ(check.GetPackageOfExamMode(-77), -1) << "no such exam mode";
}
