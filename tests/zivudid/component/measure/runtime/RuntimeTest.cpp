// The measurement manager and its run-time tree over the built-in
// definitions, with the measurement layer played by a stand-in that notes
// what it is told and reports one B image.
#include <gtest/gtest.h>

#include "src/kernel/HStateMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HMail.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "support/MeasResultRecords.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/HMeasRuler.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/calipers/HRulerCommand.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/runtime/HAutoCalcController.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasControllerBuilder.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/runtime/HMeasMenuControllers.h"
#include "zivudid/component/measure/runtime/HPromptlyController.h"
#include "zivudid/component/measure/runtime/HReportCalcController.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasHelpers.h"
#include "zivudid/component/measure/runtime/HMeasStudyStates.h"
#include "zivudid/component/measure/runtime/HMeasStudyVariants.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "src/kernel/HFormulaCalculator.h"

namespace {

constexpr int32_t kExamMode = 7;

struct ImageOf : HMeasImgInterface {
  explicit ImageOf(uint32_t* mask) : mask(mask) {}
  int32_t GetExamModeId() override { return kExamMode; }
  int32_t GetImageAreaCount() override { return *mask ? 1 : 0; }
  uint32_t GetAreaKindMask() override { return *mask; }
  uint32_t* mask;
};

class LayerStandIn : public HObject {
 public:
  explicit LayerStandIn(uint32_t* mask) : HObject(nullptr, MEAS_LAYER_ID), m_mask(mask) {}
  void OnMail(HMessage& r) override {
    mails.push_back({r.mailId, r.param, r.data});
    if (r.mailId == MEAS_MAIL_VIEW_MASK) r.result = *m_mask;
    if (r.mailId == MEAS_MAIL_CAN_MEASURE) r.result = *m_mask != 0;
    if (r.mailId == MEAS_MAIL_START_RULER && r.data) {
      rulerParam = reinterpret_cast<const HRulerRequest*>(r.data)->rulerParam;
      request = *reinterpret_cast<const HRulerRequest*>(r.data);
      r.result = grantRulers ? 1 : 0;
    }
    if (r.mailId == MEAS_MAIL_REFRESH_RULER) refreshedLabel = r.data ? reinterpret_cast<const char*>(r.data) : "(null)";
    if (r.mailId == MEAS_MAIL_RULER_STATE) r.result = rulerState;
    if (r.mailId == MEAS_LAYER_MAIL_VIEW_TAKES_METHOD) r.result = r.data == viewMethod ? 1 : 0;
    if (r.mailId == MEAS_VIEW_MAIL_WAITS_FOR_RULER) r.result = reselect;
    if (r.mailId == MEAS_LAYER_MAIL_DESCRIBE_RULER && r.data) {
      auto* record = reinterpret_cast<HMeasRulerRecord*>(r.data);
      if (std::find(heldKeys.begin(), heldKeys.end(), record->key) == heldKeys.end()) return;
      record->methodCode = 4;
      r.result = 1;
    }
  }
  // The rulers the layer holds, by key: it describes them (26397) with
  // method 4.
  std::vector<int32_t> heldKeys;
  // The answer to a ruler's state (26591): 3 no such ruler.
  intptr_t rulerState = 3;
  // Whether the next ruler chooses its view afresh (26403), as after the
  // user's choice of an item; 0: a new ruler waits for the user.
  intptr_t reselect = 1;
  // The one method a view on screen takes (26392).
  intptr_t viewMethod = 1;
  // Whether ruler requests are granted.
  bool grantRulers = false;
  // The last ruler request, and the label the last refresh gave.
  HRulerRequest request;
  std::string refreshedLabel;
  // The caliper size the last ruler was started with.
  float rulerParam = -1;
  struct Got {
    int32_t mail;
    uint16_t param;
    intptr_t data;
  };
  std::vector<Got> mails;
  size_t Count(int32_t mail) const {
    size_t n = 0;
    for (const Got& g : mails) n += g.mail == mail;
    return n;
  }

 private:
  uint32_t* m_mask;
};

// A processor that takes one mail and notes the parameter it saw.
class Taker : public HSubMeasMsgProcessor {
 public:
  Taker(HMeasManager* m, int32_t mail, std::vector<uint16_t>* seen) : HSubMeasMsgProcessor(m), m_mail(mail), m_seen(seen) {}
  intptr_t Handle(HMessage& mail) override {
    m_seen->push_back(mail.param);
    return 7;
  }
  bool CanHandle(int32_t id) const override { return id == m_mail; }

 private:
  int32_t m_mail;
  std::vector<uint16_t>* m_seen;
};

class Runtime : public ::testing::Test {
 protected:
  Runtime() {
    LoadBuiltinDefinitions();
    BuildStandardMeasDefinitions({kExamMode});
    GetMeasImgInterfaceHolder().Set(new ImageOf(&mask));
    manager = std::make_unique<HMeasManager>(nullptr, MEAS_MANAGER_OBJECT_ID);
  }
  ~Runtime() override {
    manager.reset();
    GetMeasImgInterfaceHolder().DeleteHeld();
    HMeasDefManagerEx::Instance().Clear();
    HMeasPoolDefEx::GetInstance()->Clear();
  }
  intptr_t Mail(int32_t id, uint16_t param = 0, intptr_t data = 0) {
    return sender.SendMail(MEAS_MANAGER_OBJECT_ID, id, param, data);
  }
  HMeasControlRootElement* Root() const { return manager->GetRoot(); }
  int32_t ActivePackage() const { return Root()->GetActivePackage() ? Root()->GetActivePackage()->GetKey() : 0; }

  uint32_t mask = 1;  // one B image
  LayerStandIn layer{&mask};
  HObject sender;
  std::unique_ptr<HMeasManager> manager;
};

TEST(MeasStudyKind, TheFirstKindOfTheOrderThreeOneTwoZero) {
  const struct {
    uint32_t mask;
    int32_t kind;
  } cases[] = {{0, 6}, {1, 0}, {2, 1}, {4, 2}, {8, 3}, {1 | 8, 3}, {1 | 2, 1}, {2 | 4, 1}, {16, 0}, {32, 0}};
  for (const auto& c : cases) EXPECT_EQ(HMeasStudyKindFromMask(c.mask), c.kind) << "mask " << c.mask;
}

// The tree's walk visits every node depth first, each node before its
// children, and a visit may take the visited node's children away (a
// study ending its measurement does): the walk goes on with the nodes
// still there.
TEST(MeasTreeWalk, AVisitThatTakesTheVisitedNodesChildrenAwayLeavesTheRestOfTheWalk) {
  HMeasControlBaseElement root(nullptr, 0);
  auto* first = new HMeasControlBaseElement(&root, 1);
  new HMeasControlBaseElement(first, 11);
  new HMeasControlBaseElement(first, 12);
  auto* second = new HMeasControlBaseElement(&root, 2);
  new HMeasControlBaseElement(second, 21);
  for (const bool takeAway : {false, true}) {
    SCOPED_TRACE(takeAway);
    std::vector<int32_t> seen;
    HMeasControlBaseElement::Travel(&root, [&](HObject* node) {
      seen.push_back(static_cast<HMeasControlBaseElement*>(node)->GetKey());
      if (takeAway && node == first) first->DeleteChildren();
    });
    const std::vector<int32_t> walked =
        takeAway ? std::vector<int32_t>{1, 2, 21} : std::vector<int32_t>{1, 11, 12, 2, 21};
    EXPECT_EQ(seen, walked);
  }
}

TEST(MeasValue, NotANumberTheInfinitiesAndHugeNegativesAreNoValue) {
  const struct {
    float value;
    bool is;
  } cases[] = {{0.0f, true},
               {2.5f, true},
               {-1e14f, true},
               {-1e15f, false},
               {-3e20f, false},
               {std::numeric_limits<float>::quiet_NaN(), false},
               {std::numeric_limits<float>::infinity(), false},
               {-std::numeric_limits<float>::infinity(), false}};
  for (const auto& c : cases) EXPECT_EQ(IsMeasValue(c.value), c.is) << c.value;
}

// The scripted ruler gives each step the script's next length, once; with
// the script used up a new ruler repeats nothing it has not been given.
TEST(ScriptedRuler, EachConfirmTakesTheNextLengthOnce) {
  struct Listener : HBasicControllerInterface {
    void OnRulerValues(const std::vector<float>& v) override { values.push_back(v); }
    void OnRulerFinished() override { ++completes; }
    std::vector<std::vector<float>> values;
    int completes = 0;
  } listener;
  HRulerRequest request;
  request.methodCode = 1;
  request.listener = &listener;
  std::deque<float> script = {2.0f, 3.0f};
  HScriptedRuler first(request);
  first.Confirm(script);
  first.Confirm(script);  // a drawn step stays as it is
  HScriptedRuler second(request);
  second.Confirm(script);
  HScriptedRuler third(request);
  third.Confirm(script);
  EXPECT_EQ(listener.values, (std::vector<std::vector<float>>{{2.0f}, {3.0f}, {0.0f}}));
  EXPECT_EQ(listener.completes, 3);
  EXPECT_TRUE(script.empty());
}

TEST(MeasMenuItemList, PagesOfFifteen) {
  HMeasMenuItemList list;
  list.entries.resize(15);
  EXPECT_FALSE(list.CanNextPage()) << "15 entries make one page";
  list.entries.resize(16);
  EXPECT_TRUE(list.CanNextPage());
  EXPECT_TRUE(list.ShowPageOf(16));
  EXPECT_EQ(list.page, 2);
  EXPECT_EQ(list.PageFirst(), 15);
  EXPECT_EQ(list.PageLast(), 15);
  EXPECT_FALSE(list.CanNextPage());
  EXPECT_FALSE(list.ShowPageOf(17)) << "past the last entry";
  EXPECT_FALSE(list.ShowPageOf(0));
  EXPECT_EQ(list.page, 2);
}

// Mail 26435's high byte says the layer already knows: 26369 goes out only
// when it is 0, and the processors behind see the low byte alone.
TEST_F(Runtime, TheChainTakesTheSelectionsHighByteOff) {
  std::vector<uint16_t> seen;
  manager->AddProcessor(new Taker(manager.get(), MEAS_MAIL_SELECT_ITEM, &seen));
  EXPECT_EQ(Mail(MEAS_MAIL_SELECT_ITEM, 0x0103, 100010), 7);
  EXPECT_EQ(layer.Count(MEAS_MAIL_LAYER_ALLOW_RULER), 0u);
  EXPECT_EQ(Mail(MEAS_MAIL_SELECT_ITEM, 0x0004, 100010), 7);
  EXPECT_EQ(layer.Count(MEAS_MAIL_LAYER_ALLOW_RULER), 1u);
  EXPECT_EQ(seen, (std::vector<uint16_t>{3, 4}));
}

TEST_F(Runtime, AfterConstructionOnlyTheEmptyPackageIsThere) {
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
  ASSERT_NE(Root()->GetActivePackage(), nullptr);
  EXPECT_EQ(ActivePackage(), -1);
  EXPECT_EQ(DeepestActiveStudy(Root())->GetKey(), -1);
  EXPECT_EQ(Mail(MEAS_MAIL_IS_MEASURING), 0);
}

// A package without a definition, or without a study of the kind on screen,
// is refused and the tree keeps its active package and study.
TEST_F(Runtime, AnUnknownPackageOrAMissingModeStudyIsRefused) {
  ASSERT_TRUE(Root()->SelectPackage(10));
  HMeasStudy* dog = DeepestActiveStudy(Root());
  ASSERT_NE(dog, nullptr);
  for (int32_t refused : {-1, 999}) {
    EXPECT_FALSE(Root()->SelectPackage(refused)) << refused;
    EXPECT_EQ(ActivePackage(), 10);
    EXPECT_EQ(DeepestActiveStudy(Root()), dog);
  }
  mask = 4;  // a color image: the dog OB package has no color study
  EXPECT_FALSE(Root()->SelectPackage(11));
  EXPECT_EQ(ActivePackage(), 10);
  EXPECT_EQ(DeepestActiveStudy(Root()), dog);
  EXPECT_EQ(Root()->FindChildByKey(11), nullptr) << "no node made for it";
}

// The Caliper key asks the layer first: without an image it applies for
// nothing; with one but refused resources (no resource managers here) it
// gives the run mode back and stays OFF.
TEST_F(Runtime, ACaliperKeyWithoutImageOrResourcesStaysOff) {
  mask = 0;
  Mail(MEAS_MAIL_CALIPER_KEY);
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
  EXPECT_EQ(layer.Count(MEAS_MAIL_CAN_MEASURE), 1u);
  EXPECT_EQ(manager->GetApplicant(), nullptr) << "no run mode asked for";
  mask = 1;
  Mail(MEAS_MAIL_CALIPER_KEY);
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF);
  EXPECT_NE(manager->GetApplicant(), nullptr) << "asked for";
  EXPECT_EQ(manager->Query(), 0) << "and given back";
  EXPECT_EQ(layer.Count(MEAS_MAIL_KIND), 0u) << "no kind selected";
}

// Switching between two packages keeps both nodes; returning resumes the
// first's study, and the measure kind 1 goes back to the last application
// package chosen.
TEST_F(Runtime, PackagesStayAndTheLastApplicationPackageIsResumed) {
  ASSERT_TRUE(Root()->SelectPackage(10));
  HMeasStudy* dog = DeepestActiveStudy(Root());
  ASSERT_TRUE(Root()->SelectPackage(2));
  EXPECT_NE(DeepestActiveStudy(Root()), dog);
  ASSERT_TRUE(Root()->SelectMeasureKind(0));
  EXPECT_EQ(ActivePackage(), 1) << "the calipers' General";
  ASSERT_TRUE(Root()->SelectMeasureKind(1));
  EXPECT_EQ(ActivePackage(), 2);
  ASSERT_TRUE(Root()->SelectPackage(10));
  EXPECT_EQ(DeepestActiveStudy(Root()), dog);
  Root()->Reset(false);
  EXPECT_EQ(Root()->GetLastPackageKey(), 0);
  EXPECT_EQ(ActivePackage(), -1);
}

// A species' OB package is resumed only while the exam's animal is of that
// species: a cat's exam after the dog's opens no dog items again.
TEST_F(Runtime, TheLastObPackageOfAnotherSpeciesIsNotResumed) {
  HMeasParamMng& params = *HMeasParamMng::GetInstance();
  const int32_t species = params.GetSpecies();
  params.SetSpecies(SPECIES_DOG);
  ASSERT_TRUE(Root()->SelectPackage(10));
  ASSERT_TRUE(Root()->SelectMeasureKind(0));
  ASSERT_TRUE(Root()->SelectMeasureKind(1));
  EXPECT_EQ(ActivePackage(), 10) << "the dog's, on the dog's exam";
  params.SetSpecies(SPECIES_CAT);
  ASSERT_TRUE(Root()->SelectMeasureKind(0));
  ASSERT_TRUE(Root()->SelectMeasureKind(1));
  EXPECT_NE(ActivePackage(), 10) << "not the dog's, on a cat's exam";
  params.SetSpecies(species);
}

// The image exam mode's change counts only as the imaging proxy announces
// it: then the tree starts again from the empty package and keeps no
// package to resume.
TEST_F(Runtime, TheProxysExamModeChangeStartsTheTreeAgain) {
  ASSERT_TRUE(Root()->SelectPackage(10));
  ASSERT_EQ(Root()->GetLastPackageKey(), 10);
  HObject elsewhere, proxy(nullptr, APP_IMG_PROXY_ID);
  elsewhere.PublishMail(IMAGE_EXAM_MODE_MAIL_CHANGED, 0, 7);
  EXPECT_EQ(ActivePackage(), 10) << "another sender's mail is not the proxy's";
  proxy.PublishMail(IMAGE_EXAM_MODE_MAIL_CHANGED, 0, 7);
  EXPECT_EQ(Root()->GetLastPackageKey(), 0);
  ASSERT_NE(Root()->GetFirstChild(), nullptr);
  // The empty package, and the automatic results' controller the root
  // always has.
  EXPECT_EQ(Root()->GetFirstChild()->NextSibling(), Root()->GetLastChild()) << "two children";
  EXPECT_NE(dynamic_cast<HAutoCalcController*>(Root()->GetLastChild()), nullptr);
  EXPECT_EQ(Root()->GetFirstChild(), Root()->GetActivePackage()) << "the empty package";
}

// The manager makes its three states and no other; a state made again is
// a new one, off for index 0 and measuring for the two kinds.
TEST_F(Runtime, OnlyTheOffTraceAndCaliperStatesAreMade) {
  for (int32_t index : {-1, 3, 4}) EXPECT_EQ(manager->CreateState(index), nullptr) << index;
  const bool on[] = {false, true, true};
  for (int32_t index = 0; index <= 2; ++index) {
    const HMeasStatePtr state = manager->CreateState(index);
    ASSERT_NE(state, nullptr) << index;
    EXPECT_EQ(manager->StateIsOn(*state), on[index]) << index;
  }
  EXPECT_EQ(manager->CurrentStateIndex(), HMeasManager::STATE_OFF) << "the made ones are not the manager's";
}

// An image load changes the measuring source only when its mail names an
// exam mode in the high word of its data.
TEST_F(Runtime, AnImageLoadedUnderItsOwnExamModeStartsTheTreeAgain) {
  ASSERT_TRUE(Root()->SelectPackage(10));
  HObject loader;
  manager->OnImageLoaded(HMessage(&loader, 0, 0, 0, 0x0000FFFF));
  EXPECT_EQ(ActivePackage(), 10) << "no exam mode named";
  manager->OnImageLoaded(HMessage(&loader, 0, 0, 0, 0x00010000));
  EXPECT_EQ(ActivePackage(), -1) << "the empty package";
  EXPECT_EQ(Root()->GetLastPackageKey(), 0);
}

// A caliper study's title switches to the caliper studies of the other
// image modes on screen, and only when there are at least two.
TEST_F(Runtime, ACaliperTitleOffersTheOtherModesStudiesOnlyWithTwoModesOnScreen) {
  constexpr int32_t kGeneral2D = 112276;
  HMeasMenuItemList list;
  list.entries.resize(1);
  list.studyKind = 0;
  const HMeasStudyDefEx* study = HMeasDefManagerEx::Instance().FindStudyDef(kGeneral2D);
  ASSERT_NE(study, nullptr);
  HMenuSelectableTitleSpec alone("");
  EXPECT_FALSE(HCaliperMeasMenuBuilder(kGeneral2D, study, list, 1).AddSwitchEntries(alone));
  EXPECT_EQ(alone.GetChildCount(), 0) << "a plain title";
  HMenuSelectableTitleSpec two("");
  ASSERT_TRUE(HCaliperMeasMenuBuilder(kGeneral2D, study, list, 1 | 2).AddSwitchEntries(two));
  ASSERT_EQ(two.GetChildCount(), 1) << "the M study; the B study is the current one";
  const auto* entry = dynamic_cast<const HMenuCmdItemSpec*>(two.GetChild(0));
  ASSERT_NE(entry, nullptr);
  HFuncItem item;
  GetFuncItemCatalog().Find(item, entry->GetFunctionId());
  EXPECT_EQ(item.mail, MEAS_MAIL_SELECT_KIND);
  EXPECT_EQ(item.data, 1);
  // An application study's title switches packages, whatever the modes.
  HMenuSelectableTitleSpec packages("");
  ASSERT_TRUE(HMeasMenuBuilder(kGeneral2D, study, list, 1).AddSwitchEntries(packages));
  for (int32_t i = 0; i < packages.GetChildCount(); ++i) {
    GetFuncItemCatalog().Find(item, dynamic_cast<const HMenuCmdItemSpec*>(packages.GetChild(i))->GetFunctionId());
    EXPECT_EQ(item.mail, MEAS_MAIL_SELECT_PACKAGE) << i;
  }
}

// A sub-study whose order is "next" steps through its items from the first
// and hands the measuring back once each has been measured; opened again
// it starts over.
TEST_F(Runtime, ANextSubStudyReturnsOnceEachOfItsItemsIsMeasured) {
  constexpr int32_t kGyn = 5, kUterus = 109036;
  HMeasStudyDefEx* def = HMeasDefManagerEx::Instance().FindStudyDef(kUterus);
  ASSERT_NE(def, nullptr);
  def->SetProperty(MEAS_PROP_ORDER, 3);
  ASSERT_TRUE(Root()->SelectPackage(kGyn));
  HMeasStudy* gyn = DeepestActiveStudy(Root());
  layer.grantRulers = true;
  Mail(MEAS_MAIL_OPEN_STUDY, 257, kUterus);
  auto* uterus = dynamic_cast<HMeasNextSubStudy*>(DeepestActiveStudy(Root()));
  ASSERT_NE(uterus, nullptr);
  const std::vector<HMeasMenuItem> entries = uterus->GetItemList()->entries;
  ASSERT_EQ(entries.size(), 3u);
  // The ruler drawn, then the layer's word that the measurement finished.
  const auto measure = [&] {
    HRulerController* ruler = uterus->GetController();
    ASSERT_NE(ruler, nullptr);
    ruler->OnRulerFinished();
    HMessage finished(&sender, 0, MEAS_MAIL_FINISHED, 0, 0);
    Root()->OnMeasMail(finished);
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(DeepestActiveStudy(Root()), uterus) << i;
    EXPECT_EQ(uterus->GetCurrentItem(), entries[i].itemId) << "in their order";
    EXPECT_EQ(uterus->AllItemsMeasured(), false);
    measure();
  }
  EXPECT_EQ(DeepestActiveStudy(Root()), gyn) << "back once the third is measured";
  Mail(MEAS_MAIL_OPEN_STUDY, 257, kUterus);
  ASSERT_EQ(DeepestActiveStudy(Root()), uterus);
  EXPECT_EQ(uterus->GetCurrentItem(), entries[0].itemId);
  measure();
  EXPECT_EQ(DeepestActiveStudy(Root()), uterus) << "started over";
  def->SetProperty(MEAS_PROP_ORDER, 1);
  layer.grantRulers = false;
}

// A litter's exam: the dog's OB study is measured under the fetus only
// when the exam has more than one; the Fetus row steps through them,
// wrapping, and each step leaves the study measuring for the new fetus; the
// menu offers the row. The wall steps Near and Far, set as asked.
HDBMeasManage* g_litterExam = nullptr;
HDBMeasManage* LitterExam() { return g_litterExam; }
TEST_F(Runtime, ALittersFetusRowStepsThroughItsFetusesAndTheWallRowThroughItsWalls) {
  ASSERT_TRUE(Root()->SelectPackage(10));
  HMeasStudy* study = DeepestActiveStudy(Root());
  ASSERT_NE(study, nullptr);
  HMeasStudyDefEx* def = HMeasDefManagerEx::Instance().FindStudyDef(study->GetKey());
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(CollectQualifierKinds(*def, 1), std::vector<int32_t>{});
  EXPECT_EQ(CollectQualifierKinds(*def, 3), std::vector<int32_t>{MEAS_PROP_FETUS});

  MeasPatientInfo info;
  info.gestation = 3;
  HDBMeasManage exam(info, "", nullptr);
  g_litterExam = &exam;
  SetMeasExamDatabaseSource(&LitterExam);
  HMeasParamMng& params = *HMeasParamMng::GetInstance();
  params.SetFetus(1);
  HMeasParamMsgProcessor link(manager.get());
  const struct {
    uint16_t op;
    int32_t fetus;
    const char* letter;
  } steps[] = {{2, 2, "B"}, {2, 3, "C"}, {2, 1, "A"}, {3, 3, "C"}, {9, 3, "C"}};
  for (const auto& s : steps) {
    HMessage mail(nullptr, MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FETUS_PARAM, s.op, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(link.Handle(mail)), s.letter) << s.op;
    EXPECT_EQ(params.GetFetus(), s.fetus);
    EXPECT_EQ(Mail(MEAS_MAIL_CURRENT_FETUS), s.fetus) << "the study measures for it";
  }
  study->ShowMenu();
  const HFuncItem* row = HMeasMenuFuncPackage::Instance().FindItemByMail(MEAS_MAIL_FETUS_PARAM, 0);
  ASSERT_NE(row, nullptr) << "the menu's Fetus row";
  EXPECT_EQ(row->stateMail, MEAS_MAIL_FETUS_CHANGED);

  const struct {
    uint16_t op;
    intptr_t value;
    int32_t wall;
  } walls[] = {{4, 1, 1}, {2, 0, 2}, {2, 0, 1}, {3, 0, 2}, {4, 2, 2}};
  for (const auto& w : walls) {
    HMessage mail(nullptr, MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_WALL_PARAM, w.op, w.value);
    EXPECT_EQ(link.Handle(mail), w.wall) << w.op << " " << w.value;
    EXPECT_EQ(params.GetWall(), w.wall);
  }
  SetMeasExamDatabaseSource(nullptr);
  g_litterExam = nullptr;
  params.SetFetus(1);
  params.SetWall(2);
}

// A value of the dog's head diameter is kept under the current fetus on a
// litter's exam only: one animal's values carry none, so that its result
// window and report name none.
TEST_F(Runtime, OnlyALittersValuesAreKeptUnderTheCurrentFetus) {
  constexpr int32_t kDogHdItem = 108947;
  HMeasParamMng& params = *HMeasParamMng::GetInstance();
  const struct {
    int32_t count, fetus;
    const char* kept;
  } cases[] = {{0, 1, ""}, {1, 1, ""}, {2, 1, "Fetus=A"}, {3, 2, "Fetus=B"}};
  for (const auto& c : cases) {
    params.SetFetusCount(c.count);
    params.SetFetus(c.fetus);
    EXPECT_EQ(ItemFetusQualifier(kDogHdItem).GetText(), c.kept) << c.count << " " << c.fetus;
    EXPECT_EQ(ItemQualifier(kDogHdItem).GetText(), c.kept) << c.count << " " << c.fetus;
  }
  params.SetFetusCount(1);
  params.SetFetus(1);
}

// The active study answers for the fetuses: whether there are several and
// which one new measurements are for, which it also takes from a mail.
TEST_F(Runtime, TheActiveStudyAnswersAndTakesTheCurrentFetus) {
  ASSERT_TRUE(Root()->SelectPackage(10));
  HMeasParamMng& params = *HMeasParamMng::GetInstance();
  params.SetFetus(1);
  params.SetFetusCount(1);
  EXPECT_EQ(Mail(MEAS_MAIL_MULTI_FETUS), 0);
  EXPECT_EQ(Mail(MEAS_MAIL_CURRENT_FETUS), 1);
  params.SetFetusCount(2);
  EXPECT_EQ(Mail(MEAS_MAIL_MULTI_FETUS), 1);
  Mail(MEAS_MAIL_SET_CURRENT_FETUS, 0, 2);
  EXPECT_EQ(params.GetFetus(), 2);
  EXPECT_EQ(Mail(MEAS_MAIL_CURRENT_FETUS), 2);
  params.SetFetus(1);
  params.SetFetusCount(1);
}

// A row that opens a study makes that study current below the one that
// opened it, with the sub-study menu's layout; an operation's id opens
// nothing. While it is current the study's mails are its own, Return gives
// them back and ends its measuring, and opening it again finds the same node.
TEST_F(Runtime, ASubStudyTakesItsStudysMailsUntilReturnAndIsKept) {
  constexpr int32_t kGyn = 5, kGynStudy = 112359, kUterus = 109036, kUterusL = 101968, kUterusH = 101971;  // MOPID.GYN.UT.L, .H
  ASSERT_TRUE(Root()->SelectPackage(kGyn));
  HMeasStudy* gyn = DeepestActiveStudy(Root());
  ASSERT_NE(gyn, nullptr);
  ASSERT_EQ(gyn->GetKey(), kGynStudy);
  Mail(MEAS_MAIL_OPEN_STUDY, 257, kUterusL);
  EXPECT_EQ(DeepestActiveStudy(Root()), gyn) << "an operation opens no study";
  Mail(MEAS_MAIL_OPEN_STUDY, 257, kUterus);
  HMeasStudy* uterus = DeepestActiveStudy(Root());
  ASSERT_NE(uterus, gyn);
  EXPECT_EQ(uterus->GetKey(), kUterus);
  EXPECT_EQ(uterus->GetParent(), gyn);
  ASSERT_NE(uterus->GetItemList(), nullptr);
  EXPECT_EQ(uterus->GetItemList()->headerKind, 1) << "the sub-study menu";
  EXPECT_EQ(gyn->GetItemList()->headerKind, 0);
  EXPECT_NE(dynamic_cast<HMeasTopStudy*>(gyn), nullptr) << "the package's own study";
  EXPECT_EQ(dynamic_cast<HMeasTopStudy*>(uterus), nullptr);
  EXPECT_EQ(uterus->GetCurrentItem(), kUterusL) << "its first length starts";
  EXPECT_FALSE(gyn->HasController());
  Mail(MEAS_MAIL_END_CONTROLLER, 1, 0);
  EXPECT_FALSE(uterus->HasController()) << "the study's mail went to the sub-study";
  uterus->SelectItem(kUterusH, 0);

  Mail(MEAS_MAIL_LEAVE_SUBSTUDY, 6, 0);
  EXPECT_EQ(DeepestActiveStudy(Root()), gyn);
  EXPECT_FALSE(uterus->HasController()) << "its measuring ended";
  Mail(MEAS_MAIL_LEAVE_SUBSTUDY, 6, 0);
  EXPECT_EQ(DeepestActiveStudy(Root()), gyn) << "a top study has nothing to return to";
  Mail(MEAS_MAIL_OPEN_STUDY, 257, kUterus);
  EXPECT_EQ(DeepestActiveStudy(Root()), uterus) << "the same node again";
}

HDBMeasManage* g_combiningExam = nullptr;
HDBMeasManage* CombiningExam() { return g_combiningExam; }

// Sub-studies of our own: a study over measure operations, one over a study.
class SubStudies : public Runtime {
 protected:
  static constexpr int32_t kGyn = 5, kGynStudy = 112359;
  static constexpr int32_t kOps[] = {990101, 990102, 990103, 990104};  // the last a trace: no B image offers it
  static constexpr int32_t kItems[] = {100005, 100006, 100007, 100008};
  static constexpr int32_t kSteps = 990110, kOfStudies = 990111, kTrace = 990112;
  SubStudies() {
    HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
    auto* steps = new HMeasStudyDefExCustom(kSteps, -1, "Steps", -1);
    for (size_t i = 0; i < 4; ++i) {
      auto* op = new HMeasOpDefCustom(kOps[i], ("Op" + std::to_string(i)).c_str(), -1, -1);
      op->SetMethod(i == 3 ? 48 : 1);
      op->AddEntry(HMeasResultEntry{kItems[i], 3, 1, 0}, -1);
      pool.AddOpDef(op);
      steps->AddSubOp(kOps[i], -1, false);
    }
    steps->SetProperty(MEAS_PROP_ORDER, 3);
    HMeasDefManagerEx::Instance().AddStudyDef(steps);
    auto* ofStudies = new HMeasStudyDefExCustom(kOfStudies, -1, "OfStudies", -1);
    ofStudies->AddSubOp(kSteps, -1, false);
    ofStudies->SetProperty(MEAS_PROP_ORDER, 3);
    HMeasDefManagerEx::Instance().AddStudyDef(ofStudies);
    auto* trace = new HMeasOpDefCustom(kTrace, "Trace", -1, -1);
    trace->SetMethod(65);
    trace->SetProperty(MEAS_PROP_SUBMENU, 1);
    pool.AddOpDef(trace);
    pool.AddLink(kTrace, kItems[1]);
    pool.AddLink(kTrace, kItems[0]);
  }
  HMeasStudy* Gyn() {
    if (!Root()->SelectPackage(kGyn)) return nullptr;
    return DeepestActiveStudy(Root());
  }
  // The ruler of the study's current item gives a value and is done.
  void Finish(HMeasStudy* study, float value) {
    HRulerController* ruler = study->GetController();
    ASSERT_NE(ruler, nullptr);
    ruler->OnRulerValuesByMeaning({{3, 0, value}});
    ruler->OnRulerFinished();
    // What the controller posts to the manager, which passes it on while
    // measuring.
    HMessage finished{};
    finished.mailId = MEAS_MAIL_FINISHED;
    Root()->OnMeasMail(finished);
  }
};

TEST_F(SubStudies, TheFactoryChoosesTheStudyByOrderAndSubOperations) {
  HMeasStudy* gyn = Gyn();
  ASSERT_NE(gyn, nullptr);
  const struct {
    int32_t def;
    const char* kind;
  } cases[] = {{kSteps, "integrate"}, {kOfStudies, "next"}, {kGynStudy, "plain"}, {kTrace, "trace"},
               {kOps[0], "none"},     {424242, "none"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.def);
    std::unique_ptr<HMeasStudy> made(CreateRunTimeStudy(gyn, c.def, HMeasDefManagerEx::Instance(), 0));
    const std::string kind = !made                                                  ? "none"
                             : dynamic_cast<HMeasIntegrateStudy*>(made.get())      ? "integrate"
                             : dynamic_cast<HMeasNextSubStudy*>(made.get())        ? "next"
                             : dynamic_cast<HPWTraceFakeMeasStudy*>(made.get())    ? "trace"
                                                                                    : "plain";
    EXPECT_EQ(kind, c.kind);
  }
  HPWTraceFakeMeasStudy trace(gyn, kTrace, 0);
  EXPECT_EQ(trace.CollectItemIds(), (std::vector<int32_t>{kItems[1], kItems[0]}));
}

// Each item's entries come from a node of its kind: an operation its own
// entry, a study an entry opening it, a trace with a sub-menu one entry
// opening it, a trace with links one entry per link pointing back to it,
// a trace with neither its own entry.
TEST_F(SubStudies, EachItemsMenuEntriesComeFromANodeOfItsKind) {
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  constexpr int32_t kLinked = 990113, kBare = 990114;
  for (const int32_t id : {kLinked, kBare}) {
    auto* op = new HMeasOpDefCustom(id, id == kLinked ? "Linked" : "Bare", -1, -1);
    op->SetMethod(48);
    op->SetProperty(MEAS_PROP_LINKED, id == kLinked ? 3 : 0);
    pool.AddOpDef(op);
  }
  for (const int32_t link : {kOps[2], kOps[0], kOps[1]}) pool.AddLink(kLinked, link);
  HMeasStudy* gyn = Gyn();
  ASSERT_NE(gyn, nullptr);
  const struct {
    int32_t def;
    std::vector<int32_t> kinds, items;
    bool opensStudy, skip;
  } cases[] = {
      {kOps[0], {5}, {kOps[0]}, false, false},
      {kSteps, {1}, {kSteps}, true, true},  // a sub-menu study
      {kTrace, {1}, {kTrace}, true, true},
      {kLinked, {5, 5, 5}, {kOps[2], kOps[0], kOps[1]}, false, false},
      {kBare, {5}, {kBare}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.def);
    std::vector<HMeasMenuItem> entries;
    const int32_t added = CreateMenuController(gyn, c.def)->FillMenuEntries(entries);
    ASSERT_EQ(added, static_cast<int32_t>(c.kinds.size()));
    ASSERT_EQ(entries.size(), c.kinds.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].kind, c.kinds[i]);
      EXPECT_EQ(entries[i].itemId, c.items[i]);
      EXPECT_EQ(entries[i].defId, c.kinds.size() > 1 ? c.def : c.items[i]);
      EXPECT_EQ(entries[i].opensStudy, c.opensStudy);
      EXPECT_EQ(entries[i].skip, c.skip);
    }
  }
  Mail(MEAS_MAIL_OPEN_STUDY, 257, kTrace);
  EXPECT_NE(dynamic_cast<HPWTraceFakeMeasStudy*>(DeepestActiveStudy(Root())), nullptr) << "the trace's entry opens it";
}

// A step-through sub-study measures its enabled entries one after another
// and gives the menu back after the last, not before; the disabled trace
// does not hold it back. Entered again it starts over.
TEST_F(SubStudies, AStepThroughStudyReturnsToItsParentAfterItsLastEnabledEntry) {
  layer.grantRulers = true;
  HMeasStudy* gyn = Gyn();
  ASSERT_NE(gyn, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Mail(MEAS_MAIL_OPEN_STUDY, 257, kSteps);
    auto* steps = dynamic_cast<HMeasNextSubStudy*>(DeepestActiveStudy(Root()));
    ASSERT_NE(steps, nullptr);
    EXPECT_TRUE(steps->FinishedItems().empty());
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(DeepestActiveStudy(Root()), steps);
      EXPECT_EQ(steps->GetCurrentItem(), kOps[i]);
      Finish(steps, 1.0f + static_cast<float>(i));
    }
    EXPECT_EQ(DeepestActiveStudy(Root()), gyn) << "all three measured";
  }
  layer.grantRulers = false;
}

// The combining study keeps what each item measured and chooses, for a
// combined item, the newest record no combined item used; a record another
// combined item used is taken again; readers reach the choice through the
// study's own strategy.
TEST_F(SubStudies, ACombiningStudyChoosesItsRecordsAndAnswersThroughItsStrategy) {
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  g_combiningExam = &exam;
  SetMeasExamDatabaseSource(&CombiningExam);
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  constexpr int32_t kSum = 990120, kTwice = 990121, kWithExam = 990122;
  auto calc = [&](int32_t id, std::vector<int32_t> inputs) {
    auto* item = new HCalcItemDefCustomEx(id, ("C" + std::to_string(id)).c_str());
    auto formula = std::make_unique<HFormulaDefCustomEx>(1002, "x");
    for (int32_t in : inputs) {
      HFormulaRef ref;
      ref.itemId = in;
      ref.varName = "v" + std::to_string(in);
      formula->AddVariable(ref);
    }
    item->SetFormula(std::move(formula));
    ASSERT_TRUE(pool.AddItemDef(item));
  };
  calc(kSum, {kItems[0], kItems[1]});
  calc(kTwice, {kItems[0]});
  calc(kWithExam, {kItems[0], 110221});
  auto record = [](int32_t item, float value) {
    HMeasResultRecord r;
    r.dataId = item;
    r.resultNo = 0;
    r.store = true;
    HResultDataItem v;
    v.dataItemId = 0;
    v.dataType = MEAS_TYPE_FLOAT;
    v.valid = 2;
    v.number = value;
    r.items.push_back(v);
    return r;
  };
  HMeasIntegrateStudy study(nullptr, kSteps, 0);
  HMeasResultRecord none = record(kItems[0], 9.0f);
  none.store = false;
  study.AddResults({record(kItems[0], 2.0f), record(kItems[0], 3.0f), record(kItems[1], 5.0f), none});
  HDataStrategy& strategy = *study.GetDataStrategy();
  auto read = [&](int32_t item, int32_t resultNo) {
    std::vector<HMeasRowData> rows(1);
    rows[0].dataId = item;
    rows[0].resultNo = resultNo;
    const bool found = strategy.ReadRows(rows);
    return found && rows.size() == 1 ? rows[0].number : -1.0f;
  };
  ASSERT_TRUE(study.PrepareResults(kSum));
  EXPECT_EQ(read(kItems[0], MEAS_RESULT_LAST), 3.0f) << "the newest";
  EXPECT_EQ(read(kItems[1], 0), 5.0f);
  EXPECT_EQ(read(kItems[1], 1), -1.0f) << "another repetition";
  HMeasDBRowKey key;
  key.dataId = kItems[1];
  EXPECT_TRUE(strategy.HasRows(key));

  study.AddResults({record(kItems[0], 4.0f)});
  EXPECT_FALSE(study.PrepareResults(kSum)) << "its own earlier input of B: no newer one";
  EXPECT_EQ(read(kItems[0], MEAS_RESULT_LAST), 4.0f) << "the newer A";
  ASSERT_TRUE(study.PrepareResults(kTwice));
  EXPECT_EQ(read(kItems[0], MEAS_RESULT_LAST), 3.0f) << "the one the sum used, taken again";

  EXPECT_FALSE(study.PrepareResults(kWithExam)) << "110221 not held by the exam";
  EXPECT_FALSE(strategy.HasRows([] { HMeasDBRowKey k; k.dataId = 110221; return k; }()));
  HMeasResultRecord held = record(110221, 7.0f);
  held.resultNo = MEAS_RESULT_LAST;
  held.items[0].dataType = MEAS_TYPE_INT;
  held.items[0].integer = 7;
  EXPECT_TRUE(strategy.WriteRow(held, true)) << "the last repetition goes into the exam too";
  study.ClearResults();
  study.AddResults({record(kItems[0], 2.0f)});
  EXPECT_FALSE(study.PrepareResults(kWithExam)) << "read from the exam, yet the inputs stay short";
  EXPECT_EQ(read(110221, MEAS_RESULT_LAST), 7.0f) << "what the strategy wrote into the exam";

  EXPECT_EQ(strategy.GetKind(), HDataStrategy::KIND_STUDY);
  EXPECT_TRUE(strategy == *strategy.Clone());
  EXPECT_FALSE(strategy == HDataBaseDataStrategy(&exam));
  EXPECT_EQ(strategy.GetSelectMode(kItems[0], ""), MEAS_RESULT_LAST);
  EXPECT_FALSE(strategy.DeleteAllRows());
  SetMeasExamDatabaseSource(nullptr);
  g_combiningExam = nullptr;
  for (int32_t id : {kSum, kTwice, kWithExam}) pool.RemoveItemDef(id);
}

// What a recalculation request carries while a controller reads it.
class RequestReader : public HBaseMeasController {
 public:
  explicit RequestReader(HMeasControlBaseElement* parent) : HBaseMeasController(parent, 990101, 1) {}
  bool Start() override { return true; }
  intptr_t OnMeasMail(HMessage& mail) override {
    if (mail.mailId == MEAS_MAIL_RECALC) seen.push_back(reinterpret_cast<HMeasRecalcRequest*>(mail.data)->strategy);
    return 0;
  }
  std::vector<HDataStrategy*> seen;
};

class MeasuringStudy : public HMeasIntegrateStudy {
 public:
  using HMeasIntegrateStudy::HMeasIntegrateStudy;
  RequestReader* Measure() {
    auto* reader = new RequestReader(this);
    m_controller = reader;
    return reader;
  }
};

// The exam asks for a combined item while the combining study measures:
// its controller reads the request with the study's strategy in it, and
// the request leaves with the exam's again; without a controller nothing
// is swapped. A reader of a request that holds no database finds none.
TEST_F(SubStudies, ARecalculationRequestCarriesTheStudysStrategyOnlyWhileItsControllerReadsIt) {
  HMeasStudy* gyn = Gyn();
  ASSERT_NE(gyn, nullptr);
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  MeasuringStudy study(gyn, kSteps, 0);
  HMeasRecalcRequest request;
  request.item = kItems[0];
  request.strategy = exam.GetStrategy();
  HMessage mail{};
  mail.mailId = MEAS_MAIL_RECALC;
  mail.data = reinterpret_cast<intptr_t>(&request);
  study.OnMeasMail(mail);
  EXPECT_EQ(request.strategy, exam.GetStrategy()) << "no controller";
  RequestReader* reader = study.Measure();
  study.OnMeasMail(mail);
  ASSERT_EQ(reader->seen.size(), 1u);
  EXPECT_EQ(reader->seen[0], study.GetDataStrategy());
  EXPECT_EQ(request.strategy, exam.GetStrategy());

  HMeasRecalcRequest studys = request;
  studys.strategy = study.GetDataStrategy();
  HReportCalcController calc;
  EXPECT_FALSE(calc.ComputeRequest(studys));
}

// A sync controller notes each recalculation asked for while it lives, an
// item asked twice twice, and hands them over once; it leaves the request
// to the listeners after it. A calc controller made after it hears the
// request first (the newest listener does) and takes it: the sync
// controller then hears nothing; made before it, it leaves the sync
// controller its turn.
TEST(ReportSyncController, ItNotesTheItemsAskedForOnceAndLeavesTheRequest) {
  HObject sender;
  auto ask = [&](int32_t item) {
    HMeasRecalcRequest request;
    request.item = item;
    sender.PublishMail(MEAS_MAIL_RECALC, 0, reinterpret_cast<intptr_t>(&request));
  };
  std::vector<int32_t> items{7};
  {
    auto sync = std::make_unique<HReportSyncController>();
    HReportSyncController later;
    ask(101);
    ask(102);
    ask(101);
    EXPECT_EQ(sync->CollectReportItemIds(items), 3);
    EXPECT_EQ(items, (std::vector<int32_t>{7, 101, 102, 101})) << "appended in order";
    EXPECT_EQ(sync->CollectReportItemIds(items), 0);
    std::vector<int32_t> heard;
    EXPECT_EQ(later.CollectReportItemIds(heard), 3) << "not taken from the later listener";
    sync.reset();
    ask(103);
    EXPECT_EQ(later.CollectReportItemIds(heard), 1) << "a gone controller hears nothing, the rest do";
  }
  std::vector<int32_t> heard;
  {
    HReportSyncController beforeCalc;
    HReportCalcController calc;
    ask(104);
    EXPECT_EQ(beforeCalc.CollectReportItemIds(heard), 0) << "the calc controller took it";
  }
  HReportCalcController calc;
  HReportSyncController afterCalc;
  ask(105);
  EXPECT_EQ(afterCalc.CollectReportItemIds(heard), 1);
  EXPECT_EQ(heard, std::vector<int32_t>{105});
}

}  // namespace

// A calculation's formula reads the measured values by their items' own
// labels: the volume's three distances are L, H and W; a value missing or without a
// value leaves the calculation without one.
TEST_F(Runtime, AFormulasVariablesAreTheMeasuredItemsLabels) {
  constexpr int32_t kL = 100231, kH = 100240, kW = 100245;
  const char* formula = "0.5235988*L*H*W";
  const struct {
    std::vector<HMeasControllerResult> measured;
    bool has;
    float value;
  } cases[] = {
      {{{kL, 15, 2.0f, true}, {kH, 15, 3.0f, true}, {kW, 15, 4.0f, true}}, true, 0.5235988f * 24.0f},
      {{{kL, 15, 2.0f, true}, {kH, 15, 3.0f, true}}, false, 0},
      {{{kL, 15, 2.0f, true}, {kH, 15, 3.0f, true}, {kW, 15, 4.0f, false}}, false, 0},
  };
  for (const auto& c : cases) {
    const float v = EvaluateMeasFormula(formula, c.measured);
    EXPECT_EQ(!IsNoValue(v), c.has) << c.measured.size() << " " << v;
    if (c.has) {
      EXPECT_FLOAT_EQ(v, c.value);
    }
  }
  EXPECT_TRUE(IsNoValue(EvaluateMeasFormula("", {})));
  // An item of a group is shown as "OB Dog HD" and named HD by the formula.
  constexpr int32_t kDogHd = 108947, kDogBd = 108950;
  EXPECT_FLOAT_EQ(EvaluateMeasFormula("6*HD+3*BD", {{kDogHd, 15, 2.0f, true}, {kDogBd, 15, 1.0f, true}}), 15.0f);
}

// The general package's volumes and ratios compute from what their own steps
// measure: each step's item carries a label of its own, so the second area
// of a ratio does not stand in for the first.
TEST_F(Runtime, TheBuiltInVolumesAndRatiosComputeFromTheirOwnSteps) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  const struct {
    int32_t calcOp;
    float expected;  // the steps' items measured 2, 3, 4, ... in their order
  } cases[] = {
      {100479, 0.5235988f * 3 * 4 * 4},  // volume from an ellipse: depth 2, axes 3 and 4, area 5
      {100483, 3.0f / 5},  // two traced areas, each after its depth
      {100484, 3.0f / 5},
      {100485, 3.0f / 5},
      {100487, 3.0f / 5},
      {100489, 3.0f / 5},  // two distances
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calcOp);
    const auto* op = dynamic_cast<const HCalcOpDef*>(defs.FindDef(c.calcOp));
    ASSERT_NE(op, nullptr);
    std::vector<HMeasControllerResult> measured;
    for (int32_t sub : op->SubOpIds()) {
      const auto* step = dynamic_cast<const HMeasOpDef*>(defs.FindDef(sub));
      ASSERT_NE(step, nullptr);
      for (int32_t e = 0; e < step->GetEntryCount(); ++e)
        measured.push_back({step->GetEntry(e)->itemId, 15, 2.0f + static_cast<float>(measured.size()), true});
    }
    const auto* item = dynamic_cast<const HCalcItemDefEx*>(defs.FindItemDef(op->GetItemId()));
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(EvaluateMeasFormula(item->GetFormulaText(), measured), c.expected) << item->GetFormulaText();
  }
}

namespace {
HDBMeasManage* g_exam = nullptr;
HDBMeasManage* Exam() { return g_exam; }

// The values the exam keeps for an item: its repetitions, oldest first.
std::vector<float> ExamValues(HDBMeasManage& exam, int32_t item) {
  HDBInterface db(&exam, -1);
  db.ReadItemRows(item, nullptr);
  std::vector<float> values;
  for (const HMeasRowData& r : db.CachedRows())
    if (r.dataItemId == 0 && r.resultNo >= 0) values.push_back(r.number);
  return values;
}
}  // namespace

// Items measured one at a time, each as its own operation: a calculation
// whose formula names them is computed as soon as the exam holds every one,
// from the values the exam holds (the average of repetitions); a later value
// replaces the calculation's one value, and a calculation that reads
// calculations follows them in the same pass.
// The uterus volume computed at once from the three lengths the exam holds:
// kept as the controller's record, shown while its parent counts the item
// as its own, and blank in the window once a result-window controller goes.
class ItemOwner : public HMeasControlBaseElement {
 public:
  ItemOwner() : HMeasControlBaseElement(nullptr, 1) {}
  void OnChildNotify(HChildMessage& record) override {
    if (record.mailId == MEAS_QUERY_BELONGS) record.result = record.data == owned;
  }
  intptr_t owned = 0;
};

class ShownRows : public HObject {
 public:
  ShownRows() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(MEAS_MAIL_RESULTS, ANY_SENDER); }
  ~ShownRows() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_MAIL_RESULTS)
      for (const HMeasResultItem& item : reinterpret_cast<const HMeasResultGroup*>(r.data)->items) shown.push_back(item.shown);
  }
  std::vector<int> shown;
};

TEST_F(Runtime, APromptlyControllerComputesItsItemAtOnceFromTheExamsValues) {
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  constexpr int32_t kUtL = 101687, kUtH = 101688, kUtW = 101692, kUtVol = 101862;
  HDataBaseDataStrategy onExam(&exam);
  PromptlyCreateInfo info;
  info.key = 7;
  info.itemId = kUtVol;
  info.bindingIndex = MEAS_RESULT_NONE;
  info.primary = &onExam;
  info.compute = 1;
  ItemOwner owner;
  ShownRows rows;
  {
    HPromptlyController early(&owner, info);
    early.EvaluateCalcItems();
    ASSERT_EQ(early.Records().size(), 1u);
    EXPECT_EQ(early.Records()[0].assigned, 0) << "no lengths yet";
  }
  g_exam = &exam;
  SetMeasExamDatabaseSource(&Exam);
  std::vector<HMeasControllerResult> lengths = {{kUtL, 15, 6, true}, {kUtH, 15, 3, true}, {kUtW, 15, 4, true}};
  ASSERT_EQ(CommitMeasResults(lengths), 3);
  {
    HResultWindowController window(&owner, info);
    window.Run();
    ASSERT_EQ(window.Records().size(), 1u);
    EXPECT_EQ(window.Records()[0].assigned, 1);
    EXPECT_FLOAT_EQ(window.Records()[0].values[0].number, 0.523f * 6 * 3 * 4);
    EXPECT_TRUE(rows.shown.empty()) << "the parent does not count the item as its own";
    owner.owned = kUtVol;
    window.PublishResults();
    EXPECT_EQ(rows.shown, std::vector<int>{1});
  }
  EXPECT_EQ(rows.shown, (std::vector<int>{1, 0})) << "blank once the controller is gone";
  info.compute = 0;
  HPromptlyController idle(&owner, info);
  idle.EvaluateCalcItems();
  EXPECT_TRUE(idle.Records().empty()) << "nothing computed without the flag";
  SetMeasExamDatabaseSource(nullptr);
  g_exam = nullptr;
}

// A study measuring when the exam changes a value: its controller reads the
// request as published and the changed item is computed from the exam at
// once and written into it; a study not measuring leaves the request.
class PlainMeasuringStudy : public HMeasStudy {
 public:
  using HMeasStudy::HMeasStudy;
  RequestReader* Measure() {
    auto* reader = new RequestReader(this);
    m_controller = reader;
    return reader;
  }
};

TEST_F(Runtime, AStudyMeasuringComputesAnItemTheExamAsksForAgain) {
  constexpr int32_t kUtL = 101687, kUtH = 101688, kUtW = 101692, kUtVol = 101862;
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  g_exam = &exam;
  SetMeasExamDatabaseSource(&Exam);
  std::vector<HMeasControllerResult> lengths = {{kUtL, 15, 6, true}, {kUtH, 15, 3, true}, {kUtW, 15, 4, true}};
  ASSERT_EQ(CommitMeasResults(lengths), 3);
  auto volumes = [&] {
    std::vector<HMeasRowData> rows;
    exam.ReadAllRows(rows);
    std::vector<float> found;
    for (const HMeasRowData& r : rows)
      if (r.dataId == kUtVol && r.dataItemId == 0 && r.resultNo >= 0) found.push_back(r.number);
    return found;
  };
  const std::vector<float> before = volumes();
  HMeasRecalcRequest request;
  request.item = kUtVol;
  request.resultNo = 0;
  request.strategy = exam.GetStrategy();
  HMessage mail{};
  mail.mailId = MEAS_MAIL_RECALC;
  mail.data = reinterpret_cast<intptr_t>(&request);
  PlainMeasuringStudy study(nullptr, 990130, 0);
  study.OnMeasMail(mail);
  EXPECT_EQ(volumes(), before) << "no controller";
  RequestReader* reader = study.Measure();
  study.OnMeasMail(mail);
  EXPECT_EQ(reader->seen, std::vector<HDataStrategy*>{exam.GetStrategy()});
  const std::vector<float> after = volumes();
  EXPECT_EQ(after.size(), before.size() + 1);
  if (!after.empty()) {
    EXPECT_FLOAT_EQ(after.back(), 0.523f * 6 * 3 * 4);
  }
  SetMeasExamDatabaseSource(nullptr);
  g_exam = nullptr;
}

// A measurement writing its values: the exam's requests (passed on to the
// measuring study as the manager does) and the items that read the written
// ones are computed by the study's promptly controllers, each once, kept as
// the item's one value and handed back for the measurement to show; an item
// the measurement leaves to its enclosing calculation is not handed back.
class RecalcToStudy : public HObject {
 public:
  explicit RecalcToStudy(HMeasStudy& study) : HObject(nullptr, HObject::AutoId{}), m_study(study) {
    SubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER);
  }
  ~RecalcToStudy() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& mail) override {
    if (mail.mailId != MEAS_MAIL_RECALC) return;
    ++requests;
    m_study.OnMeasMail(mail);
  }
  int requests = 0;

 private:
  HMeasStudy& m_study;
};

TEST_F(Runtime, AMeasurementsWriteHasItsStudyComputeEachReaderOnceAsItsOneValue) {
  constexpr int32_t kUtL = 101687, kUtH = 101688, kUtW = 101692, kUtVol = 101862;
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  g_exam = &exam;
  SetMeasExamDatabaseSource(&Exam);
  PlainMeasuringStudy study(nullptr, 990130, 0);
  RequestReader* reader = study.Measure();
  RecalcToStudy manager(study);
  auto volumes = [&] {
    std::vector<HMeasRowData> rows;
    exam.ReadAllRows(rows);
    std::vector<std::pair<int32_t, float>> found;
    for (const HMeasRowData& r : rows)
      if (r.dataId == kUtVol && r.dataItemId == 0 && r.resultNo >= 0) found.emplace_back(r.resultNo, r.number);
    return found;
  };
  // The second length is a second repetition: the volume reads the
  // lengths' average, the item's selection.
  const struct {
    float length, selected;
  } rounds[] = {{6, 6}, {8, 7}};
  for (const auto& [length, selected] : rounds) {
    SCOPED_TRACE(length);
    std::vector<HMeasControllerResult> lengths = {
        {kUtL, 15, length, true}, {kUtH, 15, 3, true}, {kUtW, 15, 4, true}};
    int32_t written = 0;
    const std::vector<HMeasControllerResult> computed = CommitMeasResultsWithDependents(*reader, lengths, {}, &written);
    EXPECT_EQ(written, 3);
    ASSERT_EQ(computed.size(), 1u);
    EXPECT_EQ(computed[0].itemId, kUtVol);
    EXPECT_FLOAT_EQ(computed[0].value, 0.523f * selected * 3 * 4);
    const auto stored = volumes();
    ASSERT_EQ(stored.size(), 1u) << "one value, however often the inputs are measured";
    EXPECT_EQ(stored[0].first, 0);
    EXPECT_FLOAT_EQ(stored[0].second, 0.523f * selected * 3 * 4);
  }
  EXPECT_GT(manager.requests, 0) << "the exam asked the study";
  std::vector<HMeasControllerResult> again = {{kUtL, 15, 5, true}};
  EXPECT_TRUE(CommitMeasResultsWithDependents(*reader, again, {kUtVol}).empty()) << "left to the calculation";
  SetMeasExamDatabaseSource(nullptr);
  g_exam = nullptr;
}

// The groups shown: their id, operation, whether shown, and their rows' items.
class ShownGroups : public HObject {
 public:
  ShownGroups() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(MEAS_MAIL_RESULTS, ANY_SENDER); }
  ~ShownGroups() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    if (r.mailId != MEAS_MAIL_RESULTS) return;
    const auto& g = *reinterpret_cast<const HMeasResultGroup*>(r.data);
    Group got{g.id, g.word1, g.valid, {}};
    for (const HMeasResultItem& item : g.items) got.items.push_back(item.order);
    groups.push_back(got);
  }
  struct Group {
    int32_t id, operation, valid;
    std::vector<int32_t> items;
  };
  std::vector<Group> groups;
};

HUnivMeasData AutoRecord(int32_t itemId, float value) {
  HUnivMeasData r;
  r.operationId = kMeasAutocalcId;
  r.itemId = itemId;
  r.property1 = 18;  // a result, not a patient value
  r.entry = 0;
  r.assigned = 1;
  HResultDataItem v;
  v.dataItemId = MEAS_VALUE_KIND_MAIN;
  v.dataType = MEAS_TYPE_FLOAT;
  v.number = value;
  v.valid = MEAS_STATE_VALID;
  r.values.push_back(v);
  return r;
}

TEST_F(Runtime, TheAutomaticResultsAreKeptShownAgainAndClearedFromTheWindowsOnly) {
  auto* automatic = dynamic_cast<HAutoCalcController*>(Root()->FindChildByKey(kMeasAutocalcId));
  ASSERT_NE(automatic, nullptr) << "the root makes it";
  constexpr int32_t kPs = 100136, kEd = 100137, kForeign = 101687;  // the last a uterus length
  ShownGroups shown;
  std::vector<HUnivMeasData> none;
  sender.PublishMail(MEAS_MAIL_AUTO_RESULTS, 1, reinterpret_cast<intptr_t>(&none));
  sender.PublishMail(MEAS_MAIL_AUTO_RESULTS, 0, 0);
  EXPECT_TRUE(shown.groups.empty()) << "nothing kept: nothing shown and nothing to clear";

  std::vector<HUnivMeasData> results = {AutoRecord(kPs, 80), AutoRecord(kEd, 20), AutoRecord(kPs, 90),
                                        AutoRecord(kForeign, 5)};
  sender.PublishMail(MEAS_MAIL_AUTO_RESULTS, 1, reinterpret_cast<intptr_t>(&results));
  ASSERT_EQ(shown.groups.size(), 1u);
  EXPECT_EQ(shown.groups[0].id, 1) << "the automatic group";
  EXPECT_EQ(shown.groups[0].operation, kMeasAutocalcId);
  EXPECT_EQ(shown.groups[0].items, (std::vector<int32_t>{kEd, kPs})) << "the later PS only, no foreign item";
  HUnivMeasData ps;
  ASSERT_TRUE(automatic->GetDataRecord(kPs, ps));
  EXPECT_EQ(ps.values[0].number, 90.0f);

  sender.PublishMail(MEAS_MAIL_AUTO_RESULTS, 1, reinterpret_cast<intptr_t>(&none));
  ASSERT_EQ(shown.groups.size(), 2u);
  EXPECT_EQ(shown.groups[1].items, (std::vector<int32_t>{kEd, kPs})) << "the kept ones again";

  // New trace parameters clear what was measured under the old ones.
  HPWParameterValues values{};
  HSetPWParameterService(0, &values, false).Execute();
  ASSERT_EQ(shown.groups.size(), 3u);
  EXPECT_EQ(shown.groups[2].valid, 0);
  EXPECT_EQ(shown.groups[2].id, 1);
  EXPECT_EQ(automatic->Records().size(), 3u) << "the records stay";
  ClearCurrentPWParameterRecords();

  automatic->WriteDataRecords(0);  // no exam open: nothing, and no strategy left behind
  EXPECT_EQ(automatic->GetDestinationStrategy(), nullptr);
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  g_exam = &exam;
  SetMeasExamDatabaseSource(&Exam);
  automatic->WriteDataRecords(0);
  std::vector<HMeasRowData> rows;
  exam.ReadAllRows(rows);
  std::map<int32_t, std::vector<float>> written;
  for (const HMeasRowData& r : rows)
    if (r.dataItemId == 0 && r.resultNo >= 0) written[r.dataId].push_back(r.number);
  // Items of the general package (PS, ED) are written by no controller.
  EXPECT_EQ(written, (std::map<int32_t, std::vector<float>>{{kForeign, {5.0f}}}));
  EXPECT_EQ(automatic->GetDestinationStrategy(), nullptr);
  SetMeasExamDatabaseSource(nullptr);
  g_exam = nullptr;

  Root()->Reset(false);
  EXPECT_NE(Root()->FindChildByKey(kMeasAutocalcId), nullptr) << "made again with the tree";
}

// The builder makes a calculation's steps once per request (an operation
// met again inside itself gives nothing) and a ruler for a drawn operation.
TEST_F(Runtime, TheBuilderMakesEachCalculationOncePerRequestAndARulerForAMeasurement) {
  constexpr int32_t kRatio = 100489;  // two distances
  HMeasControlBaseElement study(nullptr, 3);
  HMeasControllerBuilder builder(study);
  EXPECT_EQ(builder.GetViewMask(), 1u) << "one B image";
  EXPECT_EQ(builder.Build(&study, 3, 1, 255, 1), nullptr) << "no definition";
  HBaseMeasController* ratio = builder.Build(&study, 3, kRatio, 255, 1);
  ASSERT_NE(ratio, nullptr);
  EXPECT_TRUE(ratio->IsStepController());
  EXPECT_TRUE(dynamic_cast<HStepController*>(ratio)->HasSteps());
  EXPECT_EQ(builder.Build(&study, 3, kRatio, 255, 1), nullptr) << "already built in this request";
  delete ratio;

  const auto* calc = dynamic_cast<const HCalcOpDef*>(HMeasDefManagerEx::Instance().FindDef(kRatio));
  ASSERT_NE(calc, nullptr);
  HMeasControllerBuilder again(study);
  HBaseMeasController* ruler = again.Build(&study, 3, calc->SubOpIds().front(), 255, 2);
  ASSERT_NE(dynamic_cast<HRulerController*>(ruler), nullptr);
  EXPECT_EQ(ruler->GetNumber(), 2);
  EXPECT_EQ(again.GetRulerCount(), 1);
  delete ruler;
}

// A ruler of a later step is armed by its first start and asks the layer
// only on the second.
TEST_F(Runtime, AnAutoStartRulerSendsItsRequestOnlyOnTheSecondStart) {
  constexpr int32_t kRatio = 100489;  // two distances
  const auto* calc = dynamic_cast<const HCalcOpDef*>(HMeasDefManagerEx::Instance().FindDef(kRatio));
  ASSERT_NE(calc, nullptr);
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(calc->SubOpIds().front()));
  ASSERT_NE(op, nullptr);
  HMeasControlBaseElement study(nullptr, 3);
  layer.grantRulers = true;
  HAutoStartRulerController ruler(&study, *op, 1);
  EXPECT_TRUE(ruler.HasPendingAutoStart());
  EXPECT_FALSE(ruler.Start());
  EXPECT_EQ(layer.Count(MEAS_MAIL_START_RULER), 0u);
  EXPECT_TRUE(ruler.HasPendingAutoStart());
  EXPECT_TRUE(ruler.Start());
  EXPECT_EQ(layer.Count(MEAS_MAIL_START_RULER), 1u);
  EXPECT_FALSE(ruler.HasPendingAutoStart());
  EXPECT_TRUE(ruler.IsLive());
}

TEST_F(Runtime, BoundCalculationsComputeOnceTheExamHoldsTheirInputs) {
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  g_exam = &exam;
  SetMeasExamDatabaseSource(&Exam);
  SetMaxKeptMeasurements(3);
  // GYN: uterus L, H, W and cervix L; the volume, the body and the L ratio.
  constexpr int32_t kUtL = 101687, kUtH = 101688, kUtW = 101692, kCxL = 101696;
  constexpr int32_t kUtVol = 101862, kBody = 101864, kRatio = 101869;
  // URO: the bladder before and after voiding, and the voided volume.
  constexpr int32_t kPre[] = {108571, 108573, 108577}, kPost[] = {108579, 108581, 108583};
  constexpr int32_t kPreVol = 108606, kPostVol = 108607, kVoided = 108608;
  using Got = std::map<int32_t, float>;
  auto measure = [](int32_t item, float value) {
    std::vector<HMeasControllerResult> r = {{item, 15, value, true}};
    EXPECT_EQ(CommitMeasResults(r), 1);
    Got got;
    for (const HMeasControllerResult& c : UpdateDependentCalcItems(r)) got[c.itemId] = c.value;
    return got;
  };
  EXPECT_EQ(measure(kUtL, 6), Got{});
  EXPECT_EQ(measure(kUtH, 3), Got{});
  Got got = measure(kUtW, 4);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FLOAT_EQ(got[kUtVol], 0.523f * 6 * 3 * 4);
  got = measure(kCxL, 2);
  EXPECT_EQ(got.size(), 2u);
  EXPECT_FLOAT_EQ(got[kBody], 4);
  EXPECT_FLOAT_EQ(got[kRatio], 3);
  got = measure(kUtW, 5);
  EXPECT_FLOAT_EQ(got[kUtVol], 0.523f * 6 * 3 * 4.5f) << "W's average";
  ASSERT_EQ(ExamValues(exam, kUtVol).size(), 1u) << "one value, replaced";
  EXPECT_FLOAT_EQ(ExamValues(exam, kUtVol)[0], 0.523f * 6 * 3 * 4.5f);
  EXPECT_EQ(ExamValues(exam, kBody), std::vector<float>{4});

  for (int32_t item : kPre) measure(item, 10);
  EXPECT_NEAR(ExamValues(exam, kPreVol).at(0), 523, 1e-3);
  EXPECT_TRUE(ExamValues(exam, kVoided).empty()) << "no volume after voiding yet";
  measure(kPost[0], 5);
  measure(kPost[1], 4);
  got = measure(kPost[2], 5);
  EXPECT_NEAR(got[kPostVol], 52.3f, 1e-4);
  EXPECT_NEAR(got[kVoided], 523 - 52.3f, 1e-3);
  EXPECT_NEAR(ExamValues(exam, kVoided).at(0), 523 - 52.3f, 1e-3);

  SetMaxKeptMeasurements(1);
  SetMeasExamDatabaseSource(nullptr);
  g_exam = nullptr;
}

// The estimated fetal weight follows the fetal items of the package that
// measures them, by the author chosen for it: Hadlock's AC and FL formula
// (log10 of grams), then Tokyo's BPD, APTD, TTD and FL. Its shown value
// carries the author's deviation: Hadlock's 15.4 %, "?" past the unit's
// range, none for Tokyo.
TEST_F(Runtime, TheFetalWeightFollowsItsAuthorsItemsAndCarriesItsDeviation) {
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  g_exam = &exam;
  SetMeasExamDatabaseSource(&Exam);
  constexpr int32_t kEfw = 100034, kEfwOp = 100035;
  constexpr int32_t kBpd = 115900, kAc = 115902, kFl = 115903, kAptd = 115904, kTtd = 115905;
  auto measure = [](int32_t item, float value) {
    std::vector<HMeasControllerResult> r = {{item, 15, value, true}};
    EXPECT_EQ(CommitMeasResults(r), 1);
    std::map<int32_t, float> got;
    for (const HMeasControllerResult& c : UpdateDependentCalcItems(r)) got[c.itemId] = c.value;
    return got;
  };
  auto deviation = [&](float value) {
    OBDerivedValue sd, efw;
    MakeMeasResultItem(kEfwOp, kEfw, value).value->GetOBData(nullptr, nullptr, nullptr, &sd, &efw);
    return efw;
  };
  GetObAuthorTable().SelectAuthor(61, kEfw, true);
  EXPECT_TRUE(measure(kAc, 30).empty()) << "FL not measured yet";
  std::map<int32_t, float> got = measure(kFl, 7);
  ASSERT_EQ(got.count(kEfw), 1u);
  const double hadlock = std::pow(10.0, 1.304 + 0.05281 * 30 + 0.1938 * 7 - 0.004 * 30 * 7);
  EXPECT_NEAR(got[kEfw], hadlock, 1e-3 * hadlock);
  OBDerivedValue efw = deviation(got[kEfw]);
  EXPECT_EQ(efw.state, 0);
  EXPECT_NEAR(efw.value, 0.154 * got[kEfw], 1e-2);
  EXPECT_EQ(deviation(2e6f).state, 1) << "beyond the gram's range";

  GetObAuthorTable().SelectAuthor(69, kEfw, true);
  for (auto [item, value] : {std::pair{kBpd, 9.0f}, {kAptd, 9.5f}, {kTtd, 9.0f}}) measure(item, value);
  got = measure(kFl, 7);
  EXPECT_NEAR(got[kEfw], 1.07 * 9 * 9 * 9 + 3.42 * 9.5 * 9 * 7, 0.1);
  EXPECT_EQ(deviation(got[kEfw]).state, 2) << "Tokyo's weights have no deviation";

  SetMeasExamDatabaseSource(nullptr);
  g_exam = nullptr;
}

// The catalogue's calculations whose packages measure their inputs one at a
// time: the left ventricle's volumes, ejection and shortening fractions and
// output by Teichholz, cube and Gibson from the 2D or M-mode diameters, the
// wall thickenings and ratios, the valve area by pressure half time, the
// outflow tract's area, the Doppler gradients, the carotid ratio, the PSA density and predicted PSA,
// the thyroid's volume. Expected values are worked out by hand from the
// textbook formulas.
TEST_F(Runtime, TheCataloguesCalculationsComputeFromTheItemsTheirPackagesMeasure) {
  using Values = std::vector<std::pair<const char*, float>>;
  const struct {
    Values measured, expected;
  } cases[] = {
      {{{"CAR.LVIDd", 5}, {"CAR.LVIDs", 3.5f}, {"CAR.HRTeich.2D", 80}},
       {{"CAR.Teichholz2D.EDV", 118.2432f}, {"CAR.Teichholz2D.ESV", 50.8686f}, {"CAR.Teichholz2D.SV", 67.3746f},
        {"CAR.Teichholz2D.EF", 56.9797f}, {"CAR.Teichholz2D.FS", 30}, {"CAR.Teichholz2D.CO", 5.38997f},
        {"CAR.Cube2D.EDV", 125}, {"CAR.Cube2D.EF", 65.7f}, {"CAR.Gibson2D.EDV", 141.3717f},
        {"CAR.Gibson2D.ESV", 59.8434f}, {"CAR.Gibson2D.EF", 57.6694f}}},
      {{{"CAR.LVIDdM", 5}, {"CAR.LVIDsM", 3.5f}, {"CAR.HRCube.M", 80}},
       {{"CAR.Teichholz.EF", 56.9797f}, {"CAR.Cube.SV", 82.125f}, {"CAR.Cube.CO", 6.57f}, {"CAR.Gibson.FS", 30}}},
      {{{"CAR.IVSTd", 1}, {"CAR.IVSTs", 1.4f}, {"CAR.LVPWd", 0.8f}, {"CAR.LVPWs", 1.2f}},
       {{"CAR.IVS%", 40}, {"CAR.LVPW%", 50}, {"CAR.IVSd.LVPWd", 1.25f}, {"CAR.IVSs.LVPWs", 1.4f / 1.2f}}},
      {{{"CAR.MV.Vmax", 200}, {"CAR.MV.PHT", 110}, {"CAR.LVOT.Diam", 2}, {"CAR.PDA.Vels", 300}},
       {{"CAR.MV.PGmax", 16}, {"CAR.MV.Area.PHT", 2}, {"CAR.LVOT.Area", 3.1415927f}, {"CAR.PDA.Sys.PG", 36}}},
      {{{"D.GEN.Acceleration.Vel1", 250}, {"D.GEN.Acceleration.Vel2", 150}},
       {{"D.GEN.Acceleration.PG1", 25}, {"D.GEN.Acceleration.PG2", 9}}},
      {{{"VAS.ICA.PS", 120}, {"VAS.CCA.PS", 80}}, {{"VAS.ICA.CCAPS", 1.5f}}},
      {{{"URO.PSA", 4}, {"URO.Prostate.L", 6}, {"URO.Prostate.H", 3}, {"URO.Prostate.W", 4}},
       {{"URO.Prostate.Vol", 37.656f}, {"URO.PSAD", 0.1062248f}, {"URO.PPSA", 4.51872f}}},
      {{{"SML.Thy.L", 5}, {"SML.Thy.H", 2}, {"SML.Thy.W", 2}}, {{"SML.Thy.Vol0.523", 10.46f}}},
  };
  const HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  auto id = [&](const char* key) {
    const HBaseMeasItemDefEx* def = pool.FindItemDefByName(key);
    EXPECT_NE(def, nullptr) << key;
    return def ? def->GetId() : -1;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.measured.front().first);
    HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
    g_exam = &exam;
    SetMeasExamDatabaseSource(&Exam);
    for (const auto& [key, value] : c.measured) {
      std::vector<HMeasControllerResult> r = {{id(key), 15, value, true}};
      ASSERT_EQ(CommitMeasResults(r), 1) << key;
      UpdateDependentCalcItems(r);
    }
    for (const auto& [key, value] : c.expected) {
      const std::vector<float> held = ExamValues(exam, id(key));
      ASSERT_EQ(held.size(), 1u) << key;
      EXPECT_NEAR(held[0], value, 1e-4f * std::max(1.0f, value)) << key;
    }
    SetMeasExamDatabaseSource(nullptr);
    g_exam = nullptr;
  }
}

namespace {
// The GA calculator's place: the growth table's mean weight at an age.
class GrowthStandIn : public HObject {
 public:
  GrowthStandIn() : HObject(nullptr, kGACalculatorId) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != GA_MAIL_SIZE_AT_GA) return;
    auto* q = reinterpret_cast<HObSizeAtGaRequest*>(r.data);
    asked = {q->tableId, q->gaDays};
    q->value = mean;
    r.result = 1;
  }
  float mean = 400;
  std::pair<int32_t, int32_t> asked;
};

float Evaluate(const char* formula, const std::map<std::string, float>& values) {
  HVarTable table;
  for (const auto& [name, value] : values) table.SetValue(name.c_str(), value);
  HCalculator calculator;
  return calculator.Evaluate(formula, table);
}
}  // namespace

// The manager gives the calculator "EFWP": a weight's percentile among the
// growth table's weights at the age, one standard deviation an eighth of the
// mean, read from the normal-area table; outside three quarters to five
// quarters of the mean, or without a mean, there is none.
TEST_F(Runtime, TheFetalWeightPercentileReadsTheGrowthTablesMean) {
  GrowthStandIn growth;
  const struct {
    float weight;
    float mean;
    float percentile;  // 0 for none
  } cases[] = {
      {400, 400, 50},     {450, 400, 84.13f}, {350, 400, 15.87f}, {499, 400, 97.61f}, {301, 400, 2.39f},
      {300, 400, 0},      {500, 400, 0},      {400, -1, 0},       {0, 0, 0},          {404, 400, 50 + 100 * 0.0319f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weight << " of " << c.mean);
    growth.mean = c.mean;
    const float p = Evaluate("EFWP(GA,T,W)", {{"GA", 45.7f}, {"T", 9.6f}, {"W", c.weight}});
    if (c.percentile == 0) {
      EXPECT_TRUE(IsNoValue(p)) << p;
    } else {
      EXPECT_NEAR(p, c.percentile, 1e-3);
    }
    EXPECT_EQ(growth.asked, std::make_pair(9, 45)) << "the table and the age, whole";
  }
}

// "GRAF" (age, angle b, angle a): the hip type of the angle a's band, the
// angle b and the age class; without the age or both angles there is none.
TEST_F(Runtime, TheHipTypeFollowsTheAnglesBandsAndTheAge) {
  constexpr float kNone = 1e16f;
  const struct {
    float age, b, a;
    float type;  // kNone: no value
  } cases[] = {
      {30, 70, 65, 1},   {30, 80, 65, 9},  {30, kNone, 60, 9}, {30, 60, 55, 2},  {100, 50, 55, 3},
      {100, 60, 55, 9},  {30, 80, 45, 5},  {30, 70, 45, 4},    {30, kNone, 45, 9}, {30, 80, 40, 6},
      {30, 70, 40, 9},   {30, 70, kNone, 9}, {kNone, 70, 65, kNone}, {30, kNone, kNone, kNone}, {90, 54, 50, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.age << " " << c.b << " " << c.a);
    const float t = Evaluate("GRAF(AGE,B,A)", {{"AGE", c.age}, {"B", c.b}, {"A", c.a}});
    if (c.type == kNone) {
      EXPECT_TRUE(IsNoValue(t)) << t;
    } else {
      EXPECT_EQ(t, c.type);
    }
  }
}

// The tool of an operation of several tools, kept per study: the default
// is the operation's preferred tool, a choice stays for its study alone, a
// forgotten one gives the default again, and a preset load clears them all.
// Cardiac's HR is typed in: its tool is the heart-rate dialog's method,
// which lists no results of its own, so the value comes by its meaning and
// lands on the item; a value of another meaning, or none, lands nowhere.
TEST_F(Runtime, ATypedHeartRateReachesItsItemByItsMeaning) {
  constexpr int32_t kCardiacHr = 104261, kHrItem = 102443;  // MOPID.CAR.HR, CAR.HR
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(kCardiacHr));
  ASSERT_NE(op, nullptr);
  HRulerController controller(nullptr, *op, 1);
  EXPECT_EQ(controller.GetMethod(), 25) << "the heart-rate dialog's method";
  controller.OnRulerValuesByMeaning({{60, 1002, 5.0f}, {21, 11000, 72.0f}});
  ASSERT_EQ(controller.Results().size(), 1u);
  EXPECT_EQ(controller.Results()[0].itemId, kHrItem);
  EXPECT_TRUE(controller.Results()[0].has);
  EXPECT_FLOAT_EQ(controller.Results()[0].value, 72.0f);
  for (float none : {HRuler::kNoValue, HRuler::kOffImage, std::numeric_limits<float>::quiet_NaN()}) {
    controller.OnRulerValuesByMeaning({{21, 11000, none}});
    EXPECT_FALSE(controller.Results()[0].has) << none;
  }
}

// An IMT region starts as wide as its measurement holds: a user's own IMT
// (the stand-in the properties dialog makes) the width typed there, a
// built-in one the caliper's 10 mm.
TEST_F(Runtime, AnImtRegionStartsAsWideAsItsMeasurementHolds) {
  constexpr int32_t kCcaImt = 113268, kOwnImt = 990001;  // MOPID.VAS.Dist.CCA.IMT
  const auto* builtIn = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(kCcaImt));
  ASSERT_NE(builtIn, nullptr);
  ASSERT_EQ(builtIn->GetMethod(), 82);
  auto* own = new HMeasOpDefCustom(kOwnImt, "Own IMT", 8, kCcaImt);
  own->SetMethod(82);
  own->SetRulerParam(15.0f);
  ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddOpDef(own));
  for (const auto& [op, width] : {std::pair<const HMeasOpDef*, float>{builtIn, 10.0f}, {own, 15.0f}}) {
    HRulerController controller(nullptr, *op, 1);
    controller.Start();
    EXPECT_FLOAT_EQ(layer.rulerParam, width) << op->GetId();
  }
}

// A study seen the first time gets a record holding the tool of every
// family operation it measures (and of no operation of one tool); a study
// that lists itself among its sub-operations is walked once.
TEST_F(Runtime, ANewStudysRecordHoldsEachFamilyOperationsTool) {
  constexpr int32_t kGeneral2D = 112276, kArea = 100368, kDistance = 100010;
  HMeasParamMng m;
  std::vector<int32_t> ops;
  const HBaseMeasOpDef* study = HMeasDefManagerEx::Instance().FindDef(kGeneral2D);
  ASSERT_NE(study, nullptr);
  HMeasParamMng::CollectOperationIds(study, ops);
  ASSERT_NE(std::find(ops.begin(), ops.end(), kArea), ops.end());
  ASSERT_NE(std::find(ops.begin(), ops.end(), kDistance), ops.end());
  int32_t tool = -1;
  EXPECT_FALSE(m.GetRulerMethod(kGeneral2D, kArea, tool));
  EXPECT_EQ(tool, 5);
  const HStudyRulerChoices* record = m.FindStudyRecord(kGeneral2D);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->sizeHint, static_cast<int32_t>(ops.size()));
  bool area = false;
  for (const HMeasIdRefRulerItem& item : record->items) {
    EXPECT_NE(item.operationId, kDistance) << "one tool keeps no choice";
    if (item.operationId == kArea) area = item.method == 5;
  }
  EXPECT_TRUE(area);
  EXPECT_EQ(m.FindStudyRecord(HMeasParamMng::kDefaultChoicesKey)->sizeHint, HMeasParamMng::kDefaultSizeHint);

  auto* own = dynamic_cast<HMeasCompositeOpDef*>(HMeasDefManagerEx::Instance().FindDef(kGeneral2D));
  ASSERT_NE(own, nullptr);
  own->AddSubOp(kGeneral2D, -1, false);
  std::vector<int32_t> again;
  HMeasParamMng::CollectOperationIds(own, again);
  own->RemoveSubOp(kGeneral2D);
  EXPECT_EQ(again, ops) << "the study within itself adds nothing";
}

TEST_F(Runtime, EachStudyKeepsTheToolItsOperationsMeasureWith) {
  constexpr int32_t kGeneral2D = 112276, kArea = 100368, kDistance = 100010;
  HMeasParamMng m;
  int32_t tool = -1;
  EXPECT_FALSE(m.GetRulerMethod(kGeneral2D, kArea, tool)) << "no choice yet";
  EXPECT_EQ(tool, 5) << "the Area's preferred tool, the ellipse";
  EXPECT_TRUE(m.GetRulerMethod(kGeneral2D, kArea, tool)) << "the default is kept from the first answer";
  m.SetRulerMethod(kGeneral2D, kArea, 6);
  EXPECT_TRUE(m.GetRulerMethod(kGeneral2D, kArea, tool));
  EXPECT_EQ(tool, 6);
  EXPECT_FALSE(m.GetRulerMethod(kGeneral2D + 1, kArea, tool)) << "another study chose nothing";
  EXPECT_EQ(tool, 5);
  EXPECT_TRUE(m.GetRulerMethod(kGeneral2D, kDistance, tool)) << "one tool: its own method";
  EXPECT_EQ(tool, 1);
  // The area operations of the area ratios measure with the tool their name
  // says, not all with the ellipse.
  const struct {
    int32_t op, tool;
  } ratioAreas[] = {{100450, 6}, {100453, 6}, {100456, 5}, {100464, 30}, {100468, 30}, {100471, 16}, {100476, 16}};
  for (const auto& r : ratioAreas) {
    // The study's record holds the tools of the operations it measures
    // from its first answer on: the answer says whether it had one.
    m.GetRulerMethod(kGeneral2D, r.op, tool);
    EXPECT_EQ(tool, r.tool) << r.op;
  }
  tool = 77;
  EXPECT_FALSE(m.GetRulerMethod(kGeneral2D, 1, tool)) << "no such operation";
  EXPECT_EQ(tool, 77);

  EXPECT_TRUE(m.ForgetRulerMethod(kGeneral2D, kArea));
  EXPECT_FALSE(m.ForgetRulerMethod(kGeneral2D, kArea)) << "nothing left to forget";
  EXPECT_TRUE(m.ForgetRulerMethod(kGeneral2D, kDistance)) << "one tool: nothing to forget";
  EXPECT_FALSE(m.GetRulerMethod(kGeneral2D, kArea, tool));
  EXPECT_EQ(tool, 5);

  // The studies' records are bounded; one more study keeps no choice.
  for (int32_t k = m.StudyChoiceCount(); k < HMeasParamMng::kMaxStudyChoices; ++k)
    m.GetRulerMethod(5000 + k, kArea, tool);
  EXPECT_EQ(m.StudyChoiceCount(), HMeasParamMng::kMaxStudyChoices);
  m.SetRulerMethod(9999, kArea, 6);
  EXPECT_FALSE(m.GetRulerMethod(9999, kArea, tool));
  EXPECT_EQ(tool, 5);
  EXPECT_EQ(m.StudyChoiceCount(), HMeasParamMng::kMaxStudyChoices);
  m.SetDefaultRulerMethod(kArea, 6);
  EXPECT_TRUE(m.GetRulerMethod(HMeasParamMng::kDefaultChoicesKey, kArea, tool));
  EXPECT_EQ(tool, 6);

  m.ClearRulerChoices();
  EXPECT_EQ(m.StudyChoiceCount(), 0);
  EXPECT_FALSE(m.GetRulerMethod(HMeasParamMng::kDefaultChoicesKey, kArea, tool));
  EXPECT_EQ(tool, 5);
}

namespace {
// A parent that notes the prompts and replacements its controller asks for.
class PromptTaker : public HMeasControlBaseElement {
 public:
  PromptTaker() : HMeasControlBaseElement(nullptr, 1) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == MEAS_QUERY_PROMPT) prompts.emplace_back(reinterpret_cast<const char*>(r.data));
    if (r.mailId == MEAS_QUERY_REPLACE_EARLIER) replaced.push_back(static_cast<int32_t>(r.data));
  }
  std::vector<std::string> prompts;
  std::vector<int32_t> replaced;
};
}  // namespace

// The ruler request carries the codes of the results the operation keeps,
// in order and without the calculated entries, and the letter of the
// measurement number; numbers outside 1..8 carry none. A new number reaches
// the calipers being drawn.
// The layer lets a ruler being drawn go when the images change: only the
// controller whose ruler it was asks for a new one, and only while its step
// is open.
TEST_F(Runtime, OnlyTheOpenStepWhoseRulerWentAsksForANewOne) {
  constexpr int32_t kOwn = 990003;
  auto* own = new HMeasOpDefCustom(kOwn, "Own", 8, -1);
  own->SetMethod(1);
  own->AddEntry(HMeasResultEntry{100005, 3, 1, 0}, -1);
  ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddOpDef(own));
  layer.grantRulers = true;
  HRulerController controller(nullptr, *own, 1);
  ASSERT_TRUE(controller.Start());
  const size_t asked = layer.Count(MEAS_MAIL_START_RULER), ended = layer.Count(MEAS_MAIL_END_RULER);
  HObject measLayer;
  measLayer.PublishMail(MEAS_MAIL_RULER_REMOVED, 0, controller.GetObjectId() + 1);
  EXPECT_EQ(layer.Count(MEAS_MAIL_START_RULER), asked) << "another controller's ruler";
  measLayer.PublishMail(MEAS_MAIL_RULER_REMOVED, 0, controller.GetObjectId());
  EXPECT_EQ(layer.Count(MEAS_MAIL_START_RULER), asked + 1);
  EXPECT_TRUE(controller.IsLive());
  EXPECT_EQ(layer.Count(MEAS_MAIL_END_RULER), ended) << "the layer has let the ruler go already";
  controller.OnRulerFinished();
  measLayer.PublishMail(MEAS_MAIL_RULER_REMOVED, 0, controller.GetObjectId());
  EXPECT_EQ(layer.Count(MEAS_MAIL_START_RULER), asked + 1) << "a finished step keeps its ruler";
  layer.grantRulers = false;
}

// A live controller whose value is withdrawn (typed over in the report)
// lets it go: its ruler ends, told that it was complete, its results are
// forgotten, and taking its measurement back leaves the value in the exam.
// Asking only, another repetition or another item leave it as it was.
TEST_F(Runtime, ALiveRulerLetsAWithdrawnValueGoAndEndsItsRuler) {
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  g_exam = &exam;
  SetMeasExamDatabaseSource(&Exam);
  constexpr int32_t kOwn = 990004, kItem = 100005, kNumber = 5;
  auto* own = new HMeasOpDefCustom(kOwn, "Own", 8, -1);
  own->SetMethod(1);
  own->AddEntry(HMeasResultEntry{kItem, 3, 1, 0}, -1);
  ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddOpDef(own));
  layer.grantRulers = true;
  HRulerController controller(nullptr, *own, kNumber);
  ASSERT_TRUE(controller.Start());
  controller.OnRulerValuesByMeaning({{3, 0, 2.5f}});
  controller.OnRulerFinished();
  ASSERT_EQ(controller.CommittedCount(), 1);
  ASSERT_TRUE(controller.IsLive());
  // The drawn value is the item's stored record, under the index it went to.
  ASSERT_EQ(controller.Records().size(), 1u);
  EXPECT_EQ(controller.Records()[0].itemId, kItem);
  EXPECT_EQ(controller.Records()[0].assigned, 1);
  EXPECT_EQ(controller.Records()[0].values[0].number, 2.5f);
  EXPECT_EQ(controller.Records()[0].entry, 0);
  const size_t ended = layer.Count(MEAS_MAIL_END_RULER);
  const struct {
    const char* name;
    int32_t item, entry, flag;
  } kept[] = {{"asking only", kItem, 0, 1}, {"another repetition", kItem, 1, 0}, {"another item", 100006, 0, 0}};
  for (const auto& c : kept) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(controller.MatchRecord(c.item, c.entry, c.flag));
    EXPECT_TRUE(controller.IsLive());
  }
  EXPECT_EQ(layer.Count(MEAS_MAIL_END_RULER), ended);
  EXPECT_TRUE(controller.MatchRecord(kItem, 0, 0));
  EXPECT_FALSE(controller.IsLive());
  ASSERT_EQ(layer.Count(MEAS_MAIL_END_RULER), ended + 1);
  EXPECT_EQ(layer.mails.back().mail, MEAS_MAIL_END_RULER);
  EXPECT_EQ(layer.mails.back().param, 1) << "the ruler was complete";
  EXPECT_FALSE(controller.MatchRecord(kItem, 0, 0)) << "let go once";
  EXPECT_EQ(UndoMeasCommits(kNumber), 0);
  EXPECT_EQ(ExamValues(exam, kItem), std::vector<float>{2.5f});
  layer.grantRulers = false;
  SetMeasExamDatabaseSource(nullptr);
  g_exam = nullptr;
}

// A ruler stepped back out of its first point takes back from the result
// window the values it showed while drawn: none of them reaches the exam.
// A finished measurement's values stay.
TEST_F(Runtime, ARulerSteppedBackOutOfItsFirstPointWithdrawsTheValuesItShowed) {
  class Groups : public HObject {
   public:
    Groups() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(MEAS_MAIL_RESULTS, ANY_SENDER); }
    ~Groups() override { UnsubscribeAllMails(); }
    void OnMail(HMessage& r) override {
      if (r.mailId == MEAS_MAIL_RESULTS) valid.push_back(reinterpret_cast<const HMeasResultGroup*>(r.data)->valid);
    }
    std::vector<int32_t> valid;
  } groups;
  constexpr int32_t kOwn = 990006;
  auto* own = new HMeasOpDefCustom(kOwn, "Own", 8, -1);
  own->SetMethod(1);
  own->AddEntry(HMeasResultEntry{100005, 3, 1, 0}, -1);
  ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddOpDef(own));
  layer.grantRulers = true;
  // The layer letting an unfinished ruler go (a new start, the rulers
  // dropped) takes its values back as the step back does.
  const struct {
    const char* name;
    void (HRulerController::*withdraw)();
  } ways[] = {{"stepped back", &HRulerController::OnRulerBackAtStart},
              {"let go unfinished", &HRulerController::OnRulerDeletedUnfinished}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    HRulerController controller(nullptr, *own, 2);
    ASSERT_TRUE(controller.Start());
    auto shown = [&] {
      return std::any_of(controller.Results().begin(), controller.Results().end(), [](const auto& r) { return r.has; });
    };
    controller.OnRulerValuesByMeaning({{3, 0, 2.5f}});
    ASSERT_TRUE(shown());
    ASSERT_FALSE(groups.valid.empty());
    EXPECT_NE(groups.valid.back(), 0);
    (controller.*way.withdraw)();
    EXPECT_EQ(groups.valid.back(), 0) << "the window lets the group go";
    EXPECT_FALSE(shown());
    const size_t published = groups.valid.size();
    (controller.*way.withdraw)();
    EXPECT_EQ(groups.valid.size(), published) << "nothing shown, nothing to withdraw";
    controller.OnRulerValuesByMeaning({{3, 0, 3.0f}});
    controller.OnRulerFinished();
    const size_t finished = groups.valid.size();
    (controller.*way.withdraw)();
    EXPECT_EQ(groups.valid.size(), finished) << "a finished measurement keeps its values";
    EXPECT_TRUE(shown());
  }
  layer.grantRulers = false;
}

// Before the first [Set] the rows the cursor's values reach show them and
// follow the cursor; a row holding a measured value keeps it; the first
// [Set], the ruler let go unfinished and a finished measurement leave
// nothing of them.
TEST_F(Runtime, BeforeTheFirstSetTheRowsShowTheCursorsValuesAndKeepNone) {
  class Groups : public HObject {
   public:
    Groups() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(MEAS_MAIL_RESULTS, ANY_SENDER); }
    ~Groups() override { UnsubscribeAllMails(); }
    void OnMail(HMessage& r) override {
      if (r.mailId != MEAS_MAIL_RESULTS) return;
      const auto* g = reinterpret_cast<const HMeasResultGroup*>(r.data);
      shown.push_back(g->valid ? std::count_if(g->items.begin(), g->items.end(), [](const auto& i) { return i.shown; }) : 0);
    }
    // Per publication the rows it shows (none for a group let go).
    std::vector<std::ptrdiff_t> shown;
  } groups;
  constexpr int32_t kOwn = 990008;
  auto* own = new HMeasOpDefCustom(kOwn, "Own", 8, -1);
  own->SetMethod(24);
  own->AddEntry(HMeasResultEntry{100005, 41, 1, 0}, -1);
  own->AddEntry(HMeasResultEntry{100006, 42, 1, 0}, -1);
  ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddOpDef(own));
  layer.grantRulers = true;
  const float none = HRuler::kNoValue;
  HRulerController controller(nullptr, *own, 2);
  ASSERT_TRUE(controller.Start());
  const auto rows = [&] {
    std::vector<float> shown;
    for (const auto& r : controller.Results()) shown.push_back(r.has ? r.value : -1.0f);
    return shown;
  };
  const struct {
    const char* name;
    std::vector<HRulerValue> preview;
    std::vector<float> rows;
    bool published;
  } moves[] = {
      {"the peak under the cursor, no end-diastole yet", {{41, 0, 80.0f}, {42, 0, none}}, {80.0f, -1.0f}, true},
      {"it follows the cursor", {{41, 0, 60.0f}, {42, 0, none}}, {60.0f, -1.0f}, true},
      {"the same again is told once", {{41, 0, 60.0f}, {42, 0, none}}, {60.0f, -1.0f}, false},
      {"beside the spectrum: nothing", {}, {-1.0f, -1.0f}, true},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    const size_t before = groups.shown.size();
    controller.OnRulerPreview(m.preview);
    EXPECT_EQ(rows(), m.rows);
    EXPECT_EQ(groups.shown.size(), before + (m.published ? 1 : 0));
    if (m.published) {
      EXPECT_EQ(groups.shown.back(), std::count_if(m.rows.begin(), m.rows.end(), [](float v) { return v >= 0; }));
    }
  }
  controller.OnRulerPreview({{41, 0, 70.0f}});
  controller.OnRulerStarted();
  EXPECT_EQ(rows(), (std::vector<float>{-1.0f, -1.0f})) << "the first [Set] blanks the cursor's values";
  EXPECT_EQ(groups.shown.back(), 0);
  controller.OnRulerValuesByMeaning({{42, 0, 20.0f}});
  controller.OnRulerPreview({{41, 0, 50.0f}, {42, 0, 90.0f}});
  EXPECT_EQ(rows(), (std::vector<float>{50.0f, 20.0f})) << "a measured value stays";
  controller.OnRulerDeletedUnfinished();
  EXPECT_EQ(groups.shown.back(), 0) << "let go unfinished: nothing stays in the window";
  EXPECT_EQ(rows(), (std::vector<float>{-1.0f, -1.0f}));
  controller.OnRulerPreview({{41, 0, 30.0f}});
  controller.OnRulerValuesByMeaning({{41, 0, 40.0f}, {42, 0, 10.0f}});
  EXPECT_EQ(rows(), (std::vector<float>{40.0f, 10.0f})) << "the drawn values replace the cursor's";
  controller.OnRulerFinished();
  const size_t finished = groups.shown.size();
  controller.OnRulerPreview({{41, 0, 99.0f}});
  EXPECT_EQ(rows(), (std::vector<float>{40.0f, 10.0f}));
  EXPECT_EQ(groups.shown.size(), finished) << "a finished measurement takes no cursor values";

  // The window showing another measurement under the number (the item
  // measured again): the cursor stays out of its rows.
  class Window : public HObject {
   public:
    Window() : HObject(nullptr, MEAS_RESULT_WINDOW_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != MEAS_MAIL_RESULT_GROUPS) return;
      HMeasResultGroup g;
      g.id = 2;
      g.valid = 1;
      g.owner = this;
      g.items.push_back(MakeMeasResultItem(kOwn, 100005, 55.0f));
      reinterpret_cast<std::vector<HMeasResultGroup>*>(r.data)->push_back(g);
    }
  } window;
  for (int32_t number : {2, 3}) {
    SCOPED_TRACE(number);
    HRulerController again(nullptr, *own, number);
    ASSERT_TRUE(again.Start());
    again.OnRulerPreview({{41, 0, 70.0f}});
    EXPECT_EQ(again.Results()[0].has, number == 3);
  }
  layer.grantRulers = false;
}

TEST_F(Runtime, ARulerRequestCarriesTheKeptResultCodesAndTheNumbersLetter) {
  constexpr int32_t kOwn = 990002;
  auto* own = new HMeasOpDefCustom(kOwn, "Own", 8, -1);
  own->SetMethod(1);
  for (const auto& [item, code] : {std::pair{100005, 3}, {100006, 255}, {100007, 7}})
    own->AddEntry(HMeasResultEntry{item, code, 1, 0}, -1);
  ASSERT_TRUE(HMeasPoolDefEx::GetInstance()->AddOpDef(own));
  const struct {
    int32_t number;
    const char* label;
  } cases[] = {{1, "A"}, {2, "B"}, {8, "H"}, {0, ""}, {-1, ""}, {9, ""}};
  for (const auto& c : cases) {
    HRulerController controller(nullptr, *own, c.number);
    controller.Start();
    EXPECT_EQ(layer.request.meanings, (std::vector<int32_t>{3, 7})) << c.number;
    EXPECT_EQ(layer.request.meaningCount, 2);
    EXPECT_STREQ(layer.request.label ? layer.request.label : "(null)", c.label) << c.number;
    EXPECT_EQ(layer.request.group, c.number);
  }
  HRulerController controller(nullptr, *own, 1);
  controller.SetNumber(3);
  EXPECT_EQ(layer.refreshedLabel, "C");
  EXPECT_EQ(controller.GetNumber(), 3);
  controller.SetNumber(0);
  EXPECT_EQ(layer.refreshedLabel, "") << "no letter below 1";
}

// A prompt goes to the parent with ":" before it, cut to the 255 bytes a
// prompt holds however long the ruler's text; a replacement names the
// number.
TEST_F(Runtime, APromptIsBoundedAndAReplacementNamesTheNumber) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(100010));
  ASSERT_NE(op, nullptr);
  PromptTaker parent;
  auto* controller = new HRulerController(&parent, *op, 4);
  const std::string longText(1000, 'x');
  controller->ShowPrompt("Start point");
  controller->ShowPrompt(longText.c_str());
  controller->ShowPrompt(nullptr);
  ASSERT_EQ(parent.prompts.size(), 3u);
  EXPECT_EQ(parent.prompts[0], ":Start point");
  EXPECT_EQ(parent.prompts[1], ":" + std::string(254, 'x'));
  EXPECT_EQ(parent.prompts[2], ":");
  controller->ReplaceEarlier();
  EXPECT_EQ(parent.replaced, std::vector<int32_t>{4});
}

namespace {
// A study holding a controller of its own choosing.
class HoldingStudy : public HMeasStudy {
 public:
  using HMeasStudy::HMeasStudy;
  HRulerController* Hold(const HMeasOpDef& op, int32_t number) {
    auto* held = new HRulerController(this, op, number);
    m_controller = held;
    m_currentItem = op.GetId();
    return held;
  }
};
}  // namespace

// A measurement's first [Set] makes every earlier controller of its number
// give way, in whatever study of the tree it waits; the measuring one, and
// those of other numbers, stay.
TEST_F(Runtime, AMeasurementsFirstSetRemovesTheEarlierControllersOfItsNumber) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(100010));
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(Root()->SelectPackage(10));
  HMeasPackage* package = Root()->GetActivePackage();
  ASSERT_NE(package, nullptr);
  auto* measuring = new HoldingStudy(package, 9001, 0);
  auto* earlier = new HoldingStudy(package, 9002, 0);
  auto* other = new HoldingStudy(package, 9003, 0);
  auto* below = new HoldingStudy(other, 9004, 0);  // a sub-study's
  HRulerController* own = measuring->Hold(*op, 3);
  earlier->Hold(*op, 3);
  HRulerController* kept = other->Hold(*op, 4);
  below->Hold(*op, 3);
  own->ReplaceEarlier();
  EXPECT_EQ(measuring->GetController(), own);
  EXPECT_EQ(earlier->GetController(), nullptr);
  EXPECT_EQ(earlier->GetCurrentItem(), -1);
  EXPECT_EQ(other->GetController(), kept) << "another number";
  EXPECT_EQ(below->GetController(), nullptr) << "a sub-study's of the number";
}

namespace {
// A controller whose started and finished answers the test sets.
class FlaggedController : public HRulerController {
 public:
  FlaggedController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number, bool started, bool finished)
      : HRulerController(parent, op, number), m_started(started), m_finished(finished) {}
  bool IsStarted() const override { return m_started; }
  bool IsFinished() const override { return m_finished; }

 private:
  bool m_started, m_finished;
};

intptr_t TreeMail(HMeasControlBaseElement* node, int32_t mail, intptr_t data = 0) {
  HObject sender;
  HMessage m(&sender, 0, mail, 0, data);
  return node->OnMeasMail(m);
}
}  // namespace

// The tree's walks visit the studies and controllers in child order: the
// search answers the last controller it accepts, the collection keeps every
// study's controllers, the package's clear empties their records, and the
// end of all measurements takes every study's controller but leaves the
// studies choosing their next item as before.
TEST_F(Runtime, TheTreeWalksFindCollectClearAndFinishWhatTheStudiesHold) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(100010));
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(Root()->SelectPackage(10));
  HMeasPackage* package = Root()->GetActivePackage();
  DeepestActiveStudy(Root())->EndCurrentController(true);  // only what is held below measures
  auto* first = new HoldingStudy(package, 9001, 0);
  auto* second = new HoldingStudy(package, 9002, 0);
  auto* a = new FlaggedController(first, *op, 1, true, false);
  auto* b = new FlaggedController(first, *op, 2, false, true);
  auto* c = new FlaggedController(second, *op, 3, true, true);

  HStartedMeasFindFunctor started;
  HFinishedMeasFindFunctor finished;
  EXPECT_EQ(TreeMail(Root(), MEAS_MAIL_FIND, reinterpret_cast<intptr_t>(&started)), reinterpret_cast<intptr_t>(c))
      << "the later study's";
  EXPECT_EQ(Root()->Find(finished), c);
  EXPECT_EQ(Mail(MEAS_MAIL_FIND, 0, reinterpret_cast<intptr_t>(&started)), reinterpret_cast<intptr_t>(c))
      << "the manager asks the same walk";
  EXPECT_EQ(first->Find(started), a) << "a study searches its own controllers";

  HFindAllControllerFunctor all;
  TreeMail(Root(), MEAS_MAIL_TRAVEL, reinterpret_cast<intptr_t>(&all));
  EXPECT_EQ(all.Controllers(), (std::vector<HBaseMeasController*>{a, b, c}));
  std::vector<HBaseMeasController*> own;
  EXPECT_EQ(second->CollectControllers(own), 1);
  all.RemoveById(-1);
  EXPECT_EQ(all.Controllers(), (std::vector<HBaseMeasController*>{b, c})) << "only the first of the id leaves";
  EXPECT_EQ(all.FindById(-1), b);
  EXPECT_EQ(all.FindById(5), nullptr);

  HUnivMeasData record;
  record.itemId = 100011;
  record.assigned = 1;
  b->StoreResult(record);
  c->StoreResult(record);
  TreeMail(package, MEAS_MAIL_CLEAR_RESULTS);
  EXPECT_TRUE(b->Records().empty());
  EXPECT_TRUE(c->Records().empty());

  HRulerController* held = second->Hold(*op, 4);
  ASSERT_TRUE(second->IsAutoNext());
  TreeMail(Root(), MEAS_MAIL_FINISH_ALL);
  EXPECT_EQ(second->GetController(), nullptr) << held << " ended";
  EXPECT_EQ(second->GetCurrentItem(), -1);
  EXPECT_TRUE(second->IsAutoNext()) << "put back after the walk";
  EXPECT_EQ(Root()->Find(finished), c) << "controllers that are no study's current one stay";

  // A study that is not the one measuring lets its controllers go once all
  // of them have finished.
  auto* done = new HoldingStudy(package, 9005, 0);
  new FlaggedController(done, *op, 5, false, true);
  auto* open = new FlaggedController(done, *op, 6, false, false);
  EXPECT_FALSE(done->CheckAllDone());
  EXPECT_EQ(done->CollectControllers(own), 2);
  delete open;
  EXPECT_TRUE(done->CheckAllDone());
  EXPECT_EQ(done->CollectControllers(own), 0);
}

// A package made active again resumes the first study that still measures
// when its kind is on screen; otherwise the top study of the on-screen kind
// takes over. A stub package drops every controller when a state changes.
TEST_F(Runtime, APackageResumesTheStudyThatMeasuresOnlyWhileItsKindIsOnScreen) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(100010));
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(Root()->SelectMeasureKind(0));
  HMeasPackage* package = Root()->GetActivePackage();
  HMeasStudy* top = DeepestActiveStudy(Root());
  ASSERT_NE(top, nullptr);
  // Only the study held below measures.
  const auto idle = [&] { top->EndCurrentController(true); };
  idle();
  auto* mStudy = new HoldingStudy(package, 9001, MEAS_STUDY_M);
  mStudy->Hold(*op, 2);
  EXPECT_EQ(package->FindResumableStudy(), nullptr) << "no M view";
  package->Activate();
  EXPECT_EQ(package->GetActive(), top);
  idle();
  mask = (1u << 0) | (1u << 1);  // B and M
  EXPECT_EQ(package->FindResumableStudy(), mStudy);
  package->Activate();
  EXPECT_EQ(package->GetActive(), mStudy);

  auto* stub = new HStubMeasPackage(Root());
  EXPECT_EQ(stub->GetKey(), -1);
  EXPECT_FALSE(stub->IsApplication());
  auto* held = new HoldingStudy(stub, 9003, 0);
  held->Hold(*op, 5);
  HChildMessage changed{};
  changed.mailId = MEAS_QUERY_STATE_CHANGED;
  stub->OnChildNotify(changed);
  EXPECT_EQ(held->GetController(), nullptr);
  EXPECT_NE(mStudy->GetController(), nullptr) << "another package's study keeps its controller";

  package->SetActiveStudy(top, MEAS_STUDY_B);
  EXPECT_EQ(package->GetActive(), top);
  EXPECT_EQ(top->GetStudyKind(), MEAS_STUDY_B);

  // The active study's entries follow the views on screen: the spectrum's
  // time only with a spectrum view.
  const auto timeEnabled = [&] {
    for (const HMeasMenuItem& e : top->GetItemList()->entries)
      if (e.text == "Time") return e.enabled ? 1 : 0;
    return -1;
  };
  ASSERT_NE(top->GetItemList(), nullptr);
  mask = 1u << 0;
  RefreshActiveStudy(Root());
  EXPECT_EQ(timeEnabled(), 0);
  mask = (1u << 0) | (1u << 3);
  RefreshActiveStudy(Root());
  EXPECT_EQ(timeEnabled(), 1);
}

// The four study states: the charts' items go to their chart's state, the
// rest to the common one; each state tells the result view whether its
// results show, and numbers its measurements from its own range.
// A still reopened: the runtime starts over in the study state it was saved
// in. The layer refreshes its views first and empties its result window
// last; the controller measuring goes; the kind asked afterwards is the
// one restarted in.
TEST_F(Runtime, ARestartFromTheLayerMeasuresOnInTheStudyStateOfItsData) {
  ASSERT_TRUE(Root()->SelectPackage(10));
  HMeasStudy* study = DeepestActiveStudy(Root());
  ASSERT_NE(study, nullptr);
  ASSERT_NE(study->GetController(), nullptr) << "the package's first item measures";
  for (int32_t kind : {HMeasStudyState::HISTOGRAM, HMeasStudyState::PROFILE, HMeasStudyState::COMMON}) {
    SCOPED_TRACE(kind);
    layer.mails.clear();
    Mail(MEAS_MAIL_RESTART_FROM_LAYER, 0, kind);
    EXPECT_EQ(Mail(MEAS_MAIL_STUDY_STATE_TYPE), kind);
    EXPECT_EQ(study->GetController(), nullptr);
    ASSERT_GE(layer.mails.size(), 2u);
    EXPECT_EQ(layer.mails.front().mail, MEAS_MAIL_LAYER_RESTART);
    EXPECT_EQ(layer.mails.back().mail, MEAS_MAIL_LAYER_RESTARTED);
  }
  Mail(MEAS_MAIL_RESTART_FROM_LAYER, 0, 9);
  EXPECT_EQ(Mail(MEAS_MAIL_STUDY_STATE_TYPE), HMeasStudyState::COMMON) << "no state of that kind: it stays";
}

TEST_F(Runtime, EachStudyStateTakesItsChartsItemsAndNumbersFromItsOwnRange) {
  struct ResultView : HObject {
    ResultView() : HObject(nullptr, MEAS_RESULT_VIEW_ID) {}
    void OnMail(HMessage& r) override { got.push_back({r.mailId, r.param}); }
    std::vector<std::pair<int32_t, uint16_t>> got;
  } view;
  const struct {
    int32_t item;
    int32_t type;
    int32_t activeMail, leaveMail;
  } rows[] = {
      {100010, HMeasStudyState::COMMON, MEAS_MAIL_STATE_ACTIVE, MEAS_MAIL_STATE_ACTIVE},  // Distance
      {100368, HMeasStudyState::COMMON, MEAS_MAIL_STATE_ACTIVE, MEAS_MAIL_STATE_ACTIVE},  // Area
      {100397, HMeasStudyState::HISTOGRAM, MEAS_MAIL_GRAPH_ACTIVE, MEAS_MAIL_GRAPH_LEAVE},  // B Hist
      {100395, HMeasStudyState::PROFILE, MEAS_MAIL_GRAPH_ACTIVE, MEAS_MAIL_GRAPH_LEAVE},  // B Profile
  };
  HObject asker;
  for (const auto& r : rows) {
    HMeasStudyState* state = HMeasStudy::ChooseStudyState(r.item);
    ASSERT_NE(state, nullptr) << r.item;
    EXPECT_EQ(state->Type(), r.type) << r.item;
    EXPECT_EQ(state, HMeasStudyState::Get(r.type));
    view.got.clear();
    state->Enter(asker);  // results are shown: the state's results too
    state->Leave(asker);
    EXPECT_EQ(view.got, (std::vector<std::pair<int32_t, uint16_t>>{{r.activeMail, 1}, {r.leaveMail, 0}})) << r.item;
  }
  EXPECT_EQ(HMeasStudy::ChooseStudyState(-5), HMeasStudyState::Get(HMeasStudyState::COMMON)) << "unknown: common";
  EXPECT_EQ(HMeasStudyState::Get(4), nullptr);

  HMeasStudyState& common = *HMeasStudyState::Get(HMeasStudyState::COMMON);
  HMeasStudyState& chart = *HMeasStudyState::Get(HMeasStudyState::HISTOGRAM);
  HMeasStudyState::ReleaseAllNumbers();
  std::vector<int32_t> offered;
  for (int32_t i = 0; i < 7; ++i) {
    offered.push_back(common.OfferNumber());
    common.MarkUsed(offered.back());
  }
  EXPECT_EQ(offered, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 1})) << "all in use: after the last, wrapping";
  common.ReleaseNumber(4);
  EXPECT_EQ(common.OfferNumber(), 4) << "a deleted measurement's number comes back first";
  EXPECT_EQ(chart.OfferNumber(), 1);
  chart.MarkUsed(1);
  EXPECT_EQ(chart.OfferNumber(), 1) << "a chart has the one number";
  HMeasStudyState::ResetAllNumbers();
  EXPECT_EQ(common.OfferNumber(), 4) << "the common numbers stay while measurements keep them";
  Root()->Reset(false);
  EXPECT_EQ(common.OfferNumber(), 1) << "no controller is left";
}

// A calculation with a step drawn waits while measuring pauses (Off, or the
// other kind), its open ruler let go; active again, its study has the layer
// bring up a view for the step's method and goes on at that step, its
// first distance kept. A measurement not under way ends as before.
TEST_F(Runtime, ACalculationUnderWayWaitsWhileMeasuringPausesAndGoesOnAtItsStep) {
  constexpr int32_t kVolume = 100001;  // three distances
  layer.grantRulers = true;
  ASSERT_TRUE(Root()->SelectMeasureKind(0));
  HMeasStudy* study = DeepestActiveStudy(Root());
  ASSERT_NE(study, nullptr);
  ASSERT_TRUE(study->SelectItem(kVolume, 0));
  HStepController* steps = study->GetStepController();
  ASSERT_NE(steps, nullptr);
  const auto toTree = [this](int32_t id) {
    HMessage mail(&sender, 0, id, 0, 0);
    Root()->OnMeasMail(mail);
  };
  const auto pauseAndResume = [&] {
    toTree(MEAS_MAIL_END_CONTROLLER);
    Root()->Deactivate();
    return Root()->SelectMeasureKind(0);
  };
  EXPECT_FALSE(study->HoldsUnderWay()) << "nothing drawn yet";
  study->GetController()->OnRulerValues({2.0f});
  study->GetController()->OnRulerFinished();
  for (HMessage m; PopMail(m);) {
  }
  toTree(MEAS_MAIL_FINISHED);
  ASSERT_EQ(study->GetStepController(), steps);
  ASSERT_EQ(steps->GetStepIndex(), 1u);
  ASSERT_TRUE(study->HoldsUnderWay());
  // The second distance waits for the user (26403), whose move starts it
  // (26404).
  const auto ask = [this](int32_t id) {
    HMessage mail(&sender, 0, id, 0, 0);
    return Root()->OnMeasMail(mail);
  };
  ASSERT_NE(study->GetController(), nullptr);
  EXPECT_FALSE(study->GetController()->IsLive());
  const size_t asked = layer.Count(MEAS_MAIL_START_RULER);
  EXPECT_EQ(ask(MEAS_VIEW_MAIL_WAITS_FOR_RULER), 1);
  toTree(MEAS_MAIL_FINISHED);
  EXPECT_EQ(ask(MEAS_VIEW_MAIL_WAITS_FOR_RULER), 1) << "the notice leaves a waiting step waiting";
  toTree(MEAS_VIEW_MAIL_START_WAITING);
  EXPECT_EQ(ask(MEAS_VIEW_MAIL_WAITS_FOR_RULER), 0);
  EXPECT_EQ(layer.Count(MEAS_MAIL_START_RULER), asked + 1) << "the waiting step's ruler, once";
  const HRulerController* open = study->GetController();
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->IsLive());
  const int32_t method = open->GetMethod();
  layer.mails.clear();
  ASSERT_TRUE(pauseAndResume());
  EXPECT_EQ(layer.Count(MEAS_MAIL_END_RULER), 1u) << "the open step's ruler went";
  EXPECT_EQ(DeepestActiveStudy(Root()), study);
  ASSERT_EQ(study->GetStepController(), steps) << "the same measurement";
  EXPECT_EQ(steps->GetStepIndex(), 1u) << "at its second distance";
  EXPECT_EQ(steps->MeasuredResults().size(), 1u) << "the first distance kept";
  const auto focus = std::find_if(layer.mails.begin(), layer.mails.end(),
                                  [](const LayerStandIn::Got& g) { return g.mail == MEAS_MAIL_RULER_METHOD; });
  ASSERT_NE(focus, layer.mails.end());
  EXPECT_EQ(focus->data, method);
  const auto start = std::find_if(focus, layer.mails.end(),
                                  [](const LayerStandIn::Got& g) { return g.mail == MEAS_MAIL_START_RULER; });
  EXPECT_NE(start, layer.mails.end()) << "the step's ruler comes after the view";
  ASSERT_NE(study->GetItemList(), nullptr);
  EXPECT_EQ(study->GetItemList()->selected, study->GetItemList()->FindEntry(kVolume));

  // Not under way: the item ends, and the study starts afresh.
  ASSERT_TRUE(study->SelectItem(kVolume, 0));
  ASSERT_FALSE(study->HoldsUnderWay());
  ASSERT_NE(study->GetStepController(), nullptr);
  const int32_t fresh = study->GetStepController()->GetObjectId();
  ASSERT_TRUE(pauseAndResume());
  const HStepController* now = study->GetStepController();
  EXPECT_TRUE(!now || now->GetObjectId() != fresh) << "that measurement ended";
  layer.grantRulers = false;
}

// [Update] while an item measures: the common state proposes the list's next
// entry and has the layer bring up a view for that entry's method; a chart
// state measures its item again.
TEST_F(Runtime, TheSkipMailTakesTheStatesNextEntryAndFocusesAViewForItsMethod) {
  layer.grantRulers = true;
  ASSERT_TRUE(Root()->SelectMeasureKind(0));
  HMeasStudy* study = DeepestActiveStudy(Root());
  ASSERT_NE(study, nullptr);
  const auto posted = [] {
    std::vector<std::tuple<int32_t, int32_t, uint16_t, intptr_t>> out;
    for (HMessage m; PopMail(m);)
      if (m.mailId == MEAS_MAIL_SELECT_ITEM || m.mailId == MEAS_MAIL_RULER_METHOD)
        out.emplace_back(m.receiver, m.mailId, m.param, m.data);
    return out;
  };
  ASSERT_TRUE(study->SelectItem(100010, 1));
  const HMeasMenuItemList& list = *study->GetItemList();
  const int32_t next = list.FindNext(list.selected);
  ASSERT_GT(next, list.selected);
  const HMeasMenuItem entry = list.entries[static_cast<size_t>(next)];
  posted();
  TreeMail(Root(), MEAS_MAIL_SKIP_STEP);
  using Posted = std::vector<std::tuple<int32_t, int32_t, uint16_t, intptr_t>>;
  EXPECT_EQ(posted(), (Posted{{MEAS_LAYER_ID, MEAS_MAIL_RULER_METHOD, 0, entry.param},
                              {MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM,
                               static_cast<uint16_t>(0x100 | (entry.param & 0xFF)), entry.itemId}}));

  constexpr int32_t kBHist = 100397;
  ASSERT_TRUE(study->SelectItem(kBHist, 59));
  EXPECT_EQ(HMeasStudyState::Current()->Type(), HMeasStudyState::HISTOGRAM);
  const HMeasMenuItem& hist = list.entries[static_cast<size_t>(list.selected)];
  posted();
  TreeMail(Root(), MEAS_MAIL_SKIP_STEP);
  EXPECT_EQ(posted(), (Posted{{MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM,
                               static_cast<uint16_t>(0x100 | (hist.param & 0xFF)), kBHist}}));
  ASSERT_TRUE(study->SelectItem(100010, 1));
  EXPECT_EQ(HMeasStudyState::Current()->Type(), HMeasStudyState::COMMON) << "a plain item leaves the chart's state";
  EXPECT_EQ(study->GetCurrentItem(), 100010);
}

// Mail 26440 asks the exam database to work out again what follows the
// OB dating item of every fetus, one to fifteen in order, and nothing else.
TEST_F(Runtime, TheDatabaseProcessorRecalculatesTheDatingOfEachFetusInTurn) {
  struct NotedDatabase : HDBMeasManage {
    NotedDatabase() : HDBMeasManage(MeasPatientInfo{}, "", nullptr) {}
    void RecalculateDependents(const HMeasResultRecord& r, int32_t flags) override {
      HMeasQualifier q;
      q.SetText(r.qualifier);
      noted.push_back({r.category, r.dataId, q.HasFetus() ? q.GetFetus() : -1, q.HasLoc() || q.HasDist(), flags});
    }
    struct Call {
      int32_t category, item, fetus;
      bool otherSlot;
      int32_t flags;
    };
    std::vector<Call> noted;
  } database;
  Mail(MEAS_MAIL_DB_FETUSES, 0, reinterpret_cast<intptr_t>(&database));
  ASSERT_EQ(database.noted.size(), 15u);
  for (int32_t n = 1; n <= 15; ++n) {
    const auto& call = database.noted[static_cast<size_t>(n - 1)];
    EXPECT_EQ(call.category, 7);
    EXPECT_EQ(call.item, 38037);
    EXPECT_EQ(call.fetus, n);
    EXPECT_FALSE(call.otherSlot);
    EXPECT_EQ(call.flags, 32);
  }
  Mail(MEAS_MAIL_DB_FETUSES, 0, 0);  // no database: nothing to do
  EXPECT_EQ(database.noted.size(), 15u);
}

// One animal's values go under fetus A when her exam turns out to be a
// litter's, and back when it turns out not to be; another fetus's value and
// an item not measured per fetus stay where they are.
TEST_F(Runtime, OneAnimalsValuesAreFetusAsOnceALitterIsRegisteredAndHersAgainAfter) {
  constexpr int32_t kDogHdItem = 108947, kPlainItem = 101687;  // a uterus length
  const HBaseMeasItemDefEx* plain = HMeasDefManagerEx::Instance().FindItemDef(kPlainItem);
  ASSERT_NE(plain, nullptr);
  ASSERT_LE(plain->GetProperty(MEAS_PROP_FETUS), 0) << "measured without a fetus";
  HDBMeasManage exam(MeasPatientInfo{}, "", nullptr);
  g_litterExam = &exam;
  SetMeasExamDatabaseSource(&LitterExam);
  // Each value keeps its average beside it: the qualifiers held, once each.
  using Kept = std::set<std::pair<int32_t, std::string>>;
  for (const auto& [item, qualifier] : Kept{{kDogHdItem, ""}, {kDogHdItem, "Fetus=B"}, {kPlainItem, ""}}) {
    HMeasValueRecord value;
    value.dataId = item;
    value.qualifier = qualifier;
    value.value = "2.0";
    value.unit = 3001;
    ASSERT_TRUE(exam.StoreRecord(value));
  }
  const auto kept = [&] {
    Kept out;
    for (const HMeasValueRecord& v : exam.ReadValues()) out.insert({v.dataId, v.qualifier});
    return out;
  };
  MoveSingleAnimalValues(true);
  EXPECT_EQ(kept(), (Kept{{kDogHdItem, "Fetus=A"}, {kDogHdItem, "Fetus=B"}, {kPlainItem, ""}}));
  MoveSingleAnimalValues(false);
  EXPECT_EQ(kept(), (Kept{{kDogHdItem, ""}, {kDogHdItem, "Fetus=B"}, {kPlainItem, ""}}));
  SetMeasExamDatabaseSource(nullptr);
  g_litterExam = nullptr;
}

// The menus' and result view's small helpers: the separator with the
// scope's hidden slot, the current exam's integer value, and the rows'
// one-time places.
TEST_F(Runtime, TheHelpersReadTheExamsIntegerSeparateTheMenuAndPlaceTheRowsOnce) {
  constexpr int32_t kItem = 100034;
  HDBMeasManage exam(MeasPatientInfo{}, "", nullptr);
  HMeasResultRecord stored = OneValueResult(2, kItem, 0, 7.0f, 13000, "");
  stored.items[0].dataType = MEAS_TYPE_INT;
  stored.items[0].integer = 7;
  ASSERT_TRUE(exam.WriteRow(stored, false));
  struct PatientApp : HObject {
    explicit PatientApp(HDataBase* db) : HObject(nullptr, PATIENT_APP_OBJECT_ID), db(db) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == MEAS_MAIL_EXAM_DATA_STORE) r.result = reinterpret_cast<intptr_t>(db);
    }
    HDataBase* db;
  };
  HObject asker;
  int32_t value = -1;
  EXPECT_FALSE(ReadCurrentExamInt(value, kItem, nullptr, asker)) << "no patient application";
  {
    PatientApp app(&exam);
    HMeasQualifier none;
    EXPECT_TRUE(ReadCurrentExamInt(value, kItem, &none, asker));
    EXPECT_EQ(value, 7);
    value = -1;
    EXPECT_FALSE(ReadCurrentExamInt(value, kItem + 1, &none, asker)) << "an item without a value";
    EXPECT_EQ(value, -1);
  }

  HMeasMenuItemList list;
  HMeasMenuBuilder builder(1, nullptr, list, 1);
  HCascadingMenuSpec spec(nullptr, 16);
  HMeasMenuFuncPackage& pool = HMeasMenuFuncPackage::Instance();
  pool.ResetSlots();
  AddMenuSeparator(builder, spec, false);
  AddMenuSeparator(builder, spec, true);
  ASSERT_EQ(spec.GetChildCount(), 2) << "two separators and no scope row";
  EXPECT_NE(dynamic_cast<HMenuSeparatorSpec*>(spec.GetChild(1)), nullptr);
  EXPECT_EQ(pool.UsedSlots(), 0) << "the next entry takes the scope's slot again";
  const HFuncItem* scope = pool.ItemOf(HMeasMenuFuncPackage::kFirstItem);
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(scope->mail, MEAS_MAIL_PW_SCOPE);
  pool.ResetSlots();

  int32_t rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
  int32_t again[1][3] = {{7, 8, 9}};
  EXPECT_TRUE(InitResultRowLayout(rows, 2));
  EXPECT_EQ(rows[0][1], 1060);
  EXPECT_EQ(rows[1][2], 800);
  EXPECT_EQ(rows[1][0], 4);
  EXPECT_FALSE(InitResultRowLayout(again, 1)) << "once per run";
  EXPECT_EQ(again[0][1], 8);

  // A study's menu registers the "Result" switch once, from the top.
  pool.ResetUsedFromTop();
  const int32_t result = RegisterResultEntry();
  EXPECT_EQ(result, HMeasMenuFuncPackage::kTopId);
  const HFuncItem* entry = pool.ItemOf(result);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ((std::vector<int32_t>{entry->kind, entry->mail, entry->stateMail, entry->param}),
            (std::vector<int32_t>{19, MEAS_MAIL_PARAM_QUERY, MEAS_MAIL_RESULT_SWITCHED, MEAS_PARAM_QUERY_OP}));
  const int32_t taken = pool.GetUsedFromTop();
  EXPECT_EQ(RegisterResultEntry(), result);
  EXPECT_EQ(pool.GetUsedFromTop(), taken) << "registered once";
  pool.ResetUsedFromTop();
}

// A mode group's menu id stands for the member its parameter names (255 the
// first); a qualifier change ends the measurement, nothing stays selected,
// and a new side turns every entry's angle choices; the "Result" switch
// tells the result view; an empty ruler asks the layer for no method.
TEST_F(Runtime, TheStudyResolvesGroupsEndsOnQualifierChangesAndAsksForEmptyRulers) {
  const struct {
    int32_t item, param, resolvedItem, resolvedParam;
    bool resolved;
  } groups[] = {{100000, 255, 100001, 0, true}, {100000, 52, 100002, 0, true}, {100004, 255, 100005, 0, true},
                {100004, 57, 100007, 0, true},  {100004, 51, 100004, 51, false}, {100010, 255, 100010, 255, false}};
  for (const auto& g : groups) {
    int32_t item = g.item, param = g.param;
    EXPECT_EQ(ResolveModeGroup(item, param), g.resolved) << g.item << "/" << g.param;
    EXPECT_EQ(item, g.resolvedItem) << g.item << "/" << g.param;
    EXPECT_EQ(param, g.resolvedParam) << g.item << "/" << g.param;
  }

  layer.grantRulers = true;
  ASSERT_TRUE(Root()->SelectMeasureKind(0));
  HMeasStudy* study = DeepestActiveStudy(Root());
  ASSERT_NE(study, nullptr);
  ASSERT_TRUE(study->SelectItem(100010, 1));
  ASSERT_TRUE(study->HasController());
  HMeasParamMng& params = *HMeasParamMng::GetInstance();
  const struct {
    int32_t mail;
    intptr_t data;
    int32_t side, angle;
  } changes[] = {{MEAS_MAIL_SIDE, 1, 1, 5}, {MEAS_MAIL_SIDE, 0, 2, 1}, {MEAS_MAIL_SIDE, 7, 1, 5},
                 {MEAS_MAIL_WALL_CHANGED, 2, 1, 5}};
  for (const auto& c : changes) {
    study->SelectItem(100010, 1);
    TreeMail(Root(), c.mail, c.data);
    EXPECT_FALSE(study->HasController()) << c.mail << " " << c.data;
    EXPECT_EQ(study->GetItemList()->selected, -1);
    EXPECT_EQ(params.GetSide(), c.side) << c.mail << " " << c.data;
    for (const HMeasMenuItem& e : study->GetItemList()->entries) EXPECT_EQ(e.angle, c.angle) << e.itemId;
  }
  params.SetSide(2);

  struct ResultView : HObject {
    ResultView() : HObject(nullptr, MEAS_RESULT_VIEW_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == MEAS_MAIL_STATE_ACTIVE) shown.push_back(r.param);
    }
    std::vector<uint16_t> shown;
  } view;
  TreeMail(Root(), MEAS_MAIL_RESULT_SHOWN, 0);
  TreeMail(Root(), MEAS_MAIL_RESULT_SHOWN, 1);
  EXPECT_EQ(view.shown, (std::vector<uint16_t>{0, 1}));

  layer.request = HRulerRequest();
  layer.request.methodCode = 77;
  study->RequestEmptyRuler();
  EXPECT_EQ(layer.request.methodCode, 0);

  // Without a proposal the last item is measured again at once; the item
  // that ends a list never is: the General Distance is asked for instead.
  const auto posted = [] {
    std::vector<std::pair<int32_t, intptr_t>> out;
    for (HMessage m; PopMail(m);)
      if (m.mailId == MEAS_MAIL_SELECT_ITEM) out.push_back({m.param, m.data});
    return out;
  };
  study->SelectItem(110561, 0);
  study->EndCurrentController(true);
  posted();
  study->SelectNextOrLast(0);
  EXPECT_EQ(posted(), (std::vector<std::pair<int32_t, intptr_t>>{{0x0101, 100010}}));
  EXPECT_FALSE(study->HasController()) << "nothing measures until the distance is chosen";
  study->SelectItem(100010, 1);
  study->EndCurrentController(true);
  study->SelectNextOrLast(1);
  EXPECT_TRUE(study->HasController()) << "the distance again";
  EXPECT_TRUE(posted().empty());
}

namespace {
// A parent that notes its children's notices, lets them act (26638) when
// told and answers the caliper size (26664).
class NoticeParent : public HMeasControlBaseElement {
 public:
  NoticeParent() : HMeasControlBaseElement(nullptr, 3) {}
  void OnChildNotify(HChildMessage& record) override {
    notices.push_back({record.mailId, record.data});
    if (record.mailId == MEAS_QUERY_MAY_ACT) record.result = mayAct ? 1 : 0;
    if (record.mailId == MEAS_QUERY_RULER_PARAMETER && record.data) *reinterpret_cast<float*>(record.data) = 2.5f;
  }
  size_t Count(int32_t mail) const {
    return static_cast<size_t>(std::count_if(notices.begin(), notices.end(), [mail](const auto& n) { return n.first == mail; }));
  }
  bool mayAct = true;
  std::vector<std::pair<int32_t, intptr_t>> notices;
};

const HMeasOpDef* MeasOp(int32_t id) { return dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(id)); }
}  // namespace

// The builder's codes reach the ruler's request; the ruler's events reach
// the parent: a request about to go and granted, a ruler taken back before
// anything was drawn (one step back) or after (drawn), each only while the
// parent lets the controller act and only for its own key.
TEST_F(Runtime, ARulerControllerAsksForTheBuildersCodesAndTellsItsParentTheRulersLife) {
  const HMeasOpDef* op = MeasOp(100010);
  ASSERT_NE(op, nullptr);
  const int32_t code = op->GetEntry(0)->code;
  NoticeParent parent;
  layer.grantRulers = true;
  auto* ruler = new HRulerController(&parent, *op, 1, 255, {{code, 100005}, {255, 0}, {69, 0}});
  EXPECT_EQ(ruler->GetResultCount(), 2) << "255 is no result";
  ASSERT_EQ(ruler->Results().size(), 1u) << "a code without an item fills nothing";
  ASSERT_TRUE(ruler->Start());
  EXPECT_EQ(layer.request.meanings, (std::vector<int32_t>{code, 69}));
  ASSERT_EQ(parent.Count(MEAS_QUERY_PREPARE_REQUEST), 1u);
  ASSERT_EQ(parent.Count(MEAS_QUERY_RULER_STARTED), 1u);
  EXPECT_EQ(parent.notices.front().first, MEAS_QUERY_PREPARE_REQUEST) << "before the request goes";

  const struct {
    const char* name;
    intptr_t key;  // 0: the controller's own
    bool mayAct;
    intptr_t state;
    int32_t heard;  // 0: nothing
  } cases[] = {
      {"another key's ruler", 77, true, 0, 0},
      {"the parent does not let it act", 0, false, 0, 0},
      {"nothing drawn yet: a step back", 0, true, 0, MEAS_QUERY_PREVIOUS_STEP},
      {"drawn: the parent hears it", 0, true, 1, MEAS_QUERY_DRAWN_RULER_DELETED},
  };
  for (const auto& c : cases) {
    parent.notices.clear();
    parent.mayAct = c.mayAct;
    layer.rulerState = c.state;
    sender.PublishMail(MEAS_MAIL_RULER_DELETED, 0, c.key ? c.key : ruler->GetObjectId());
    const size_t heard = parent.Count(MEAS_QUERY_PREVIOUS_STEP) + parent.Count(MEAS_QUERY_DRAWN_RULER_DELETED);
    EXPECT_EQ(heard, c.heard ? 1u : 0u) << c.name;
    if (c.heard) {
      EXPECT_EQ(parent.Count(c.heard), 1u) << c.name;
    }
  }
  EXPECT_EQ(ruler->GetRulerParameter(), 2.5f);
  EXPECT_EQ(ruler->CanMeasureInViews(), ruler->GetMethod() == layer.viewMethod);
  layer.viewMethod = ruler->GetMethod() + 1;
  EXPECT_FALSE(ruler->CanMeasureInViews());
  ruler->SetCallbackValue(0x1FFFF);
  EXPECT_EQ(ruler->GetCallbackValue(), -1) << "16 bits, sign kept";
  layer.mails.clear();
  delete ruler;
  ASSERT_EQ(layer.Count(MEAS_MAIL_END_RULER), 1u) << "a live ruler ends once";
  layer.grantRulers = false;
}

// A calculation's step goes back one step when its ruler is taken back
// before it drew; from its first step the notice passes up. Its calculated
// item is kept as a record whose range state the formula's limits give.
TEST_F(Runtime, AStepControllerStepsBackAndKeepsItsCalculationAsARecord) {
  constexpr int32_t kRatio = 100489;  // two distances
  const auto* calc = dynamic_cast<const HCalcOpDef*>(HMeasDefManagerEx::Instance().FindDef(kRatio));
  ASSERT_NE(calc, nullptr);
  NoticeParent parent;
  layer.grantRulers = true;
  layer.rulerState = 0;
  HStepController steps(&parent, *calc, 1);
  ASSERT_TRUE(steps.Start());
  const auto finishStep = [&](float mm) {
    HRulerController* step = steps.CurrentStep();
    ASSERT_NE(step, nullptr);
    ASSERT_FALSE(step->Codes().empty());
    step->OnValuesChanged({{step->Codes().front().code, 0, mm}});
    step->OnStepComplete();
  };
  finishStep(20.0f);
  ASSERT_TRUE(steps.NextStep());
  EXPECT_EQ(steps.GetStepIndex(), 1u);
  EXPECT_TRUE(steps.IsComplete()) << "past its first step";
  const size_t requests = layer.Count(MEAS_MAIL_START_RULER);
  sender.PublishMail(MEAS_MAIL_RULER_DELETED, 0, steps.CurrentStep()->GetObjectId());
  EXPECT_EQ(steps.GetStepIndex(), 0u) << "back to the first step";
  EXPECT_EQ(layer.Count(MEAS_MAIL_START_RULER), requests + 1) << "its ruler asked for again";
  EXPECT_EQ(parent.Count(MEAS_QUERY_PREVIOUS_STEP), 0u);
  sender.PublishMail(MEAS_MAIL_RULER_DELETED, 0, steps.CurrentStep()->GetObjectId());
  ASSERT_EQ(parent.Count(MEAS_QUERY_PREVIOUS_STEP), 1u) << "no step before the first";
  EXPECT_EQ(parent.notices.back().second, reinterpret_cast<intptr_t>(&steps));

  finishStep(20.0f);
  ASSERT_TRUE(steps.NextStep());
  finishStep(10.0f);
  parent.notices.clear();
  EXPECT_FALSE(steps.NextStep());
  EXPECT_EQ(parent.Count(MEAS_QUERY_STEPS_DONE), 1u);
  ASSERT_FALSE(steps.CalcResults().empty());
  const int32_t item = steps.CalcResults().front().itemId;
  HUnivMeasData record;
  ASSERT_TRUE(steps.GetDataRecord(item, record));
  ASSERT_FALSE(record.values.empty());
  const auto* def = dynamic_cast<const HCalcItemDefEx*>(HMeasDefManagerEx::Instance().FindItemDef(item));
  ASSERT_NE(def, nullptr);
  ASSERT_NE(def->GetFormula(), nullptr);
  const HResultDataItem& v = record.values.front();
  EXPECT_EQ(v.unit, def->GetFormula()->GetUnit());
  EXPECT_EQ(v.valid, HRangeState(v.number, v.unit, def->GetFormula()->GetMaxValue(), def->GetFormula()->GetMinValue()));
  EXPECT_EQ(record.assigned, v.valid != MEAS_STATE_NO_VALUE ? 1 : 0);
  EXPECT_EQ(record.entry, -1);
  layer.grantRulers = false;
}

TEST(RangeState, NoValueAboveTheMarkInsideWithItsSlackElseOutside) {
  const HMeasLimit upper{10.0f, 13000}, lower{2.0f, 13000};
  const struct {
    float value;
    int32_t state;
  } cases[] = {{2e15f, 0}, {10.0f, 2}, {2.0f, 2}, {6.0f, 2}, {10.01f, 1}, {1.99f, 1}, {-1e15f, 1}};
  for (const auto& c : cases) EXPECT_EQ(HRangeState(c.value, 13000, upper, lower), c.state) << c.value;
  const struct {
    int32_t number;
    const char* letter;
  } letters[] = {{1, "A"}, {8, "H"}, {0, ""}, {9, ""}, {-1, ""}};
  for (const auto& l : letters) EXPECT_STREQ(GetMeasNumberLetter(l.number), l.letter) << l.number;
}

namespace {
// The charts asked for (mail 3433): kind, place, shown, and the curve's
// length (-1 without a curve).
class ShownCharts : public HObject {
 public:
  ShownCharts() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(MEAS_MAIL_GRAPH_RESULT, ANY_SENDER); }
  ~ShownCharts() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    if (r.mailId != MEAS_MAIL_GRAPH_RESULT) return;
    const auto& g = *reinterpret_cast<const HMeasGraphResultGroup*>(r.data);
    charts.push_back({g.graphType, g.show, g.value ? g.value->GetCount() : -1});
  }
  struct Chart {
    int32_t kind, show, samples;
    bool operator==(const Chart&) const = default;
  };
  std::vector<Chart> charts;
};

HUnivMeasData CurveRecord(int32_t itemId, const char* samples, bool valid) {
  HUnivMeasData r;
  r.itemId = itemId;
  r.assigned = valid ? 1 : 0;
  HResultDataItem v;
  v.dataItemId = MEAS_VALUE_KIND_MAIN;
  v.dataType = MEAS_TYPE_INT_ARRAY;
  v.text = samples;
  r.values.push_back(v);
  return r;
}
}  // namespace

// A histogram or profile calculation shows its curve as a chart and no rows;
// a container names its operation's items; a head circumference's index item
// reads the BPD's once.
TEST_F(Runtime, TheSpecialStepControllersAddWhatTheirKindsNeed) {
  constexpr int32_t kRatio = 100489;  // two distances
  const auto* calc = dynamic_cast<const HCalcOpDef*>(HMeasDefManagerEx::Instance().FindDef(kRatio));
  ASSERT_NE(calc, nullptr);
  ASSERT_FALSE(calc->items.empty());
  const int32_t item = calc->items.front().first;
  NoticeParent parent;
  ShownCharts charts;
  ShownRows rows;
  {
    HHistProfileController chart(&parent, *calc, 2);
    EXPECT_EQ(chart.GetGraphKind(), kNoGraphType) << "its first step is a distance";
    chart.StoreResult(CurveRecord(item + 1, "1,2,", true));
    chart.PublishResults();
    EXPECT_EQ(charts.charts.back(), (ShownCharts::Chart{kNoGraphType, 0, -1})) << "no record of its own items";
    chart.StoreResult(CurveRecord(item, "3,4,5,", true));
    chart.PublishResults();
    EXPECT_EQ(charts.charts.back(), (ShownCharts::Chart{kNoGraphType, 1, 3}));
    EXPECT_TRUE(rows.shown.empty()) << "the chart is the result";
    chart.ResetItemIds(kRatio);
    charts.charts.clear();
  }
  EXPECT_EQ(charts.charts, (std::vector<ShownCharts::Chart>{{kNoGraphType, 0, -1}})) << "not drawn through: it goes";

  HControllerContainer container(&parent, *calc, 3);
  std::vector<int32_t> ids;
  parent.notices.clear();
  container.ReportItemIds(kRatio, ids);
  ASSERT_EQ(ids.size(), calc->items.size());
  EXPECT_EQ(ids.front(), item);
  EXPECT_EQ(parent.Count(MEAS_QUERY_ITEM_IDS), 1u);

  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  g_exam = &exam;
  SetMeasExamDatabaseSource(&Exam);
  std::vector<HMeasControllerResult> bpd = {{HHCController::kBpdIndexItem, 0, 21, true}};
  ASSERT_EQ(CommitMeasResults(bpd), 1);
  HHCController hc(&parent, *calc, 4);
  const int32_t index = hc.LookupValue(HHCController::kOwnIndexItem, "");
  EXPECT_GE(index, 0);
  EXPECT_EQ(index, hc.LookupValue(HHCController::kBpdIndexItem, ""));
  ASSERT_EQ(CommitMeasResults(bpd), 1);
  EXPECT_EQ(hc.LookupValue(HHCController::kOwnIndexItem, ""), index) << "read once";
  SetMeasExamDatabaseSource(nullptr);
  g_exam = nullptr;
}

// A head circumference starts its ellipse on the newest BPD caliper drawn
// for its fetus: from the diameter's first point to its second, that first
// point kept as a word; without such a caliper, or with one of another
// fetus, the ruler starts where it is.
class FindingParent : public NoticeParent {
 public:
  void OnChildNotify(HChildMessage& record) override {
    if (record.mailId == MEAS_QUERY_FIND && record.data) {
      record.result = reinterpret_cast<intptr_t>(Find(*reinterpret_cast<const HFindFunctor*>(record.data)));
      return;
    }
    if (record.mailId == MEAS_QUERY_FETUS_INDEX) {
      record.result = fetus;
      return;
    }
    NoticeParent::OnChildNotify(record);
  }
  int32_t fetus = -1;
};

class PlainRulerView : public HRulerView {
 public:
  HRect GetImageRegion() override { return HRect(0, 0, 200, 150); }
  float GetMmPerPixel() override { return 0.1f; }
};

TEST_F(Runtime, AHeadCircumferenceStartsOnTheNewestBiparietalCaliperOfItsFetus) {
  constexpr int32_t kEllipseVolume = 100479, kBpd = 115910;  // its one step draws an ellipse
  const auto* calc = dynamic_cast<const HCalcOpDef*>(HMeasDefManagerEx::Instance().FindDef(kEllipseVolume));
  ASSERT_NE(calc, nullptr);
  ASSERT_NE(MeasOp(kBpd), nullptr);
  FindingParent parent;
  {
    HHCController hc(&parent, *calc, 4);
    hc.Start();
    ASSERT_NE(hc.CurrentStep(), nullptr);
    EXPECT_EQ(hc.CurrentStep()->GetMethod(), 5);
    EXPECT_EQ(hc.GetCommand(), nullptr) << "no BPD measured";
    EXPECT_EQ(hc.GetFirstPointWord(), 0);
  }
  HFrameDevice frame(7);  // outlives the screen
  HObject owner(nullptr, HObject::AutoId{});
  auto* screen = new HAbstractScreen(&owner, SCREEN_OBJECT_ID, 0, 0, 200, 150);
  screen->AttachDevice(&frame);
  PlainRulerView view;
  HRulerController bpd(&parent, *MeasOp(kBpd), 1, 255);
  HRulerRequest request;
  request.reference = 77;
  request.methodCode = 1;
  request.operationId = static_cast<int16_t>(kBpd & 0x7FFF);
  std::unique_ptr<HRuler> line(CreateCaliperRuler(screen, &view, request));
  ASSERT_NE(line, nullptr);
  for (HPoint p : {HPoint(40, 30), HPoint(100, 110)}) {
    line->MoveTo(p.x, p.y);
    line->SetPoint(p.x, p.y);
  }
  MeasRulerList().push_back(line.get());
  HHCController probe(&parent, *calc, 4);
  const int32_t own = probe.GetFetusIndex();
  const struct {
    int32_t fetus;
    bool placed;
  } cases[] = {{own + 1, false}, {own, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fetus);
    parent.fetus = c.fetus;
    HHCController hc(&parent, *calc, 4);
    hc.Start();
    const auto* ellipse = dynamic_cast<const HEllipseLocationCmd*>(hc.GetCommand());
    ASSERT_EQ(ellipse != nullptr, c.placed);
    if (!c.placed) continue;
    EXPECT_EQ(ellipse->GetFirst(), HPoint(40, 30));
    EXPECT_EQ(ellipse->GetSecond(), HPoint(100, 110));
    EXPECT_EQ(hc.GetFirstPointWord(), 40 | 30 << 16);
  }

  // The head circumference's own operation: the builder runs its ellipse
  // as the one step of this controller. A finished diameter's controller
  // has gone; its caliper still names the operation and fetus it measured.
  constexpr int32_t kHc = 115911;
  parent.fetus = own + 1;  // the controller left finds nothing
  request.reference = 78;
  request.operation = kBpd;
  for (const int32_t fetus : {own + 1, own}) {
    SCOPED_TRACE(fetus);
    request.fetus = fetus;
    std::unique_ptr<HRuler> kept(CreateCaliperRuler(screen, &view, request));
    ASSERT_NE(kept, nullptr);
    for (HPoint p : {HPoint(20, 20), HPoint(60, 40)}) {
      kept->MoveTo(p.x, p.y);
      kept->SetPoint(p.x, p.y);
    }
    MeasRulerList().push_back(kept.get());
    HMeasControllerBuilder builder(parent);
    std::unique_ptr<HBaseMeasController> built(builder.Build(&parent, 3, kHc, 255, 1));
    auto* hc = dynamic_cast<HHCController*>(built.get());
    ASSERT_NE(hc, nullptr);
    hc->Start();
    ASSERT_NE(hc->CurrentStep(), nullptr);
    EXPECT_EQ(hc->CurrentStep()->GetMethod(), 5);
    const auto* ellipse = dynamic_cast<const HEllipseLocationCmd*>(hc->GetCommand());
    std::erase(MeasRulerList(), kept.get());
    ASSERT_EQ(ellipse != nullptr, fetus == own);
    if (!ellipse) continue;
    EXPECT_EQ(ellipse->GetFirst(), HPoint(20, 20));
    EXPECT_EQ(ellipse->GetSecond(), HPoint(60, 40));
  }
  std::erase(MeasRulerList(), line.get());
}

// An item's first ruler starts at once only while the next ruler chooses
// its view afresh (the user has just chosen the item); begun again after a
// measurement it waits for the user, and the study's start (26404) starts
// it: a plain item's ruler controller, and the first step of a step
// controller of each kind the builder makes.
TEST_F(Runtime, AnItemsFirstRulerWaitsForTheUserUnlessItsViewIsChosenAfresh) {
  const struct {
    int32_t item;
    const char* what;
  } items[] = {{100010, "distance"},           {100001, "a volume's first distance"},
               {115911, "head circumference"}, {100397, "histogram"},
               {108935, "hip"}};
  NoticeParent parent;
  layer.grantRulers = true;
  for (const auto& item : items)
    for (const intptr_t reselect : {1, 0}) {
      SCOPED_TRACE(std::string(item.what) + (reselect ? ", chosen afresh" : ", begun again"));
      layer.reselect = reselect;
      HMeasControllerBuilder builder(parent);
      std::unique_ptr<HBaseMeasController> built(builder.Build(&parent, 3, item.item, 255, 1));
      ASSERT_NE(built, nullptr);
      layer.mails.clear();
      EXPECT_EQ(built->Start(), reselect == 1);
      EXPECT_EQ(built->HasPendingAutoStart(), reselect == 0) << "it waits";
      auto* steps = dynamic_cast<HStepController*>(built.get());
      const HRulerController* ruler = steps ? steps->CurrentStep() : dynamic_cast<HRulerController*>(built.get());
      ASSERT_NE(ruler, nullptr);
      if (steps) {
        EXPECT_EQ(steps->GetStepIndex(), 0u);
      }
      if (reselect == 1) continue;
      EXPECT_FALSE(ruler->IsLive());
      EXPECT_TRUE(std::none_of(layer.mails.begin(), layer.mails.end(),
                               [](const LayerStandIn::Got& g) { return g.mail == MEAS_MAIL_START_RULER; }))
          << "no ruler asked for";
      EXPECT_TRUE(built->Start());
      EXPECT_FALSE(built->HasPendingAutoStart()) << "started";
      if (steps) {
        EXPECT_EQ(steps->CurrentStep(), ruler) << "the same first step";
      }
      EXPECT_TRUE(std::any_of(layer.mails.begin(), layer.mails.end(),
                              [](const LayerStandIn::Got& g) { return g.mail == MEAS_MAIL_START_RULER; }));
    }
  layer.grantRulers = false;
}

namespace {
HDBMeasManage* g_reportExam = nullptr;
HDBMeasManage* ReportExam() { return g_reportExam; }
}  // namespace

// A report cell of the systolic pressure, computed from the measurement
// taken now: the jet's velocity its step controller holds and the
// pressure typed into the exam (4 x 2.5 m/s squared + 7 mmHg).
// A measurement number no step controller has makes the cell not count;
// an item that reads no typed pressure or patient value keeps its value.
TEST_F(Runtime, AReportCellOfATypedPressureIsComputedFromTheMeasurementTakenNow) {
  constexpr int32_t kJetOperation = 104735, kRvspItem = 103735, kGradientItem = 103860, kRapItem = 102514;
  ASSERT_NE(MeasOp(kJetOperation), nullptr);
  layer.grantRulers = true;
  auto* jet = new HStepController(Root(), *MeasOp(kJetOperation), 3, 255);  // a kernel child of the tree
  ASSERT_TRUE(jet->Start());
  jet->CurrentStep()->OnRulerValuesByMeaning({{32, 5002, 250.0f}});
  jet->CurrentStep()->OnRulerFinished();
  for (HMessage m; PopMail(m);) {
  }
  jet->NextStep();
  ASSERT_EQ(jet->MeasuredResults().size(), 1u);
  // The exam comes after the jet: it holds no velocity of its own, only
  // the pressure.
  HDBMeasManage exam(MeasPatientInfo{}, "MeasTable", nullptr);
  g_reportExam = &exam;
  SetMeasExamDatabaseSource(&ReportExam);
  std::vector<HMeasControllerResult> typed = {{kRapItem, 61, 7.0f, true}};
  ASSERT_EQ(CommitMeasResults(typed), 1);
  const struct {
    int32_t number, item;
    uint8_t valid;
    float value;
  } cases[] = {{3, kRvspItem, 1, 32.0f}, {4, kRvspItem, 0, 1.0f}, {3, kGradientItem, 1, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.item));
    HReportValueRecord cell;
    cell.value = std::make_unique<HFloatMeasValue>(1.0f);
    cell.bindingIndex = MEAS_RESULT_LAST;
    ComputeReportValue(c.number, cell, c.item);
    EXPECT_EQ(cell.valid, c.valid);
    float value = 0;
    ASSERT_NE(cell.value, nullptr);
    cell.value->GetFloat(&value);
    EXPECT_FLOAT_EQ(value, c.value);
  }
  EXPECT_EQ(FindStepControllerOfMeasurement(3), jet);
  SetMeasExamDatabaseSource(nullptr);
  g_reportExam = nullptr;
  layer.grantRulers = false;
}

// The chart operations and the hip draw their ruler as the one step of
// their own controller.
TEST_F(Runtime, TheChartOperationsAndTheHipDrawTheirRulerAsTheOneStepOfTheirOwnController) {
  constexpr int32_t kHist = 100397, kProfile = 100395, kHip = 108935;
  NoticeParent parent;
  ShownCharts charts;
  const struct {
    int32_t op;
    int32_t chart;  // the chart kind, 0 for the hip
  } kinds[] = {{kHist, HMeasGraphResultGroup::kHistogram}, {kProfile, HMeasGraphResultGroup::kProfile}, {kHip, 0}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.op);
    HMeasControllerBuilder builder(parent);
    std::unique_ptr<HBaseMeasController> built(builder.Build(&parent, 3, k.op, 255, 1));
    ASSERT_NE(built, nullptr);
    auto* steps = dynamic_cast<HStepController*>(built.get());
    ASSERT_NE(steps, nullptr);
    if (k.chart) {
      auto* chart = dynamic_cast<HHistProfileController*>(built.get());
      ASSERT_NE(chart, nullptr);
      EXPECT_EQ(chart->GetGraphKind(), k.chart);
    } else {
      EXPECT_NE(dynamic_cast<HHipController*>(built.get()), nullptr);
    }
    EXPECT_EQ(builder.GetRulerCount(), 1);
    steps->Start();
    ASSERT_NE(steps->CurrentStep(), nullptr);
    EXPECT_EQ(steps->CurrentStep()->GetKey(), k.op) << "its own operation is its step";
    if (!k.chart) continue;
    // Drawn through without a curve kept as a record, the ruler's own
    // chart stands: publishing shows or hides nothing.
    charts.charts.clear();
    steps->PublishResults();
    EXPECT_TRUE(charts.charts.empty());
  }
}

// A saved frame's measurement comes back under the study drawn through, a
// ruler controller for each of its rulers handed to the layer; it is gone
// only once every ruler is.
TEST_F(Runtime, ASavedFramesMeasurementReturnsWithItsRulersAndGoesWithThem) {
  NoticeParent parent;
  HFrmControllerRecord empty;
  empty.operationId = 100489;
  HFrmController none(&parent, empty);
  EXPECT_TRUE(none.IsGone());
  EXPECT_FALSE(none.IsFinished());
  EXPECT_TRUE(none.IsMeasured());

  ASSERT_TRUE(Root()->SelectPackage(10));
  HMeasStudy* study = DeepestActiveStudy(Root());
  ASSERT_NE(study, nullptr);
  HFrmControllerRecord record;
  record.operationId = 100489;
  record.number = 5;
  record.rulers.resize(2);
  record.rulers[0].methodCode = record.rulers[1].methodCode = 1;
  const size_t restored = layer.Count(MEAS_LAYER_MAIL_RESTORE_RULER);
  layer.rulerState = 2;  // finished rulers
  HFrmController* frame = study->RestoreFrameMeasurements(record);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->Rulers().size(), 2u);
  EXPECT_EQ(layer.Count(MEAS_LAYER_MAIL_RESTORE_RULER), restored + 2);
  EXPECT_EQ(record.rulers[1].key, frame->Rulers()[1]->GetObjectId());
  EXPECT_EQ(record.rulers[1].owner, frame->Rulers()[1]);
  EXPECT_TRUE(frame->IsFinished());
  EXPECT_FALSE(frame->IsGone());
  EXPECT_NE(study->OfferedNumber(), 5) << "its number stays used";

  // Saved again, the still keeps the measurement whole: the runtime
  // describes it under its own key, operation and number, each ruler as
  // the layer holds it (26397), and nothing the layer does not hold.
  const auto describe = [this] {
    std::vector<HFrmControllerRecord> described;
    Mail(MEAS_MAIL_DESCRIBE_MEASUREMENTS, 0, reinterpret_cast<intptr_t>(&described));
    return described;
  };
  EXPECT_TRUE(describe().empty());
  layer.heldKeys = {frame->Rulers()[0]->GetObjectId(), frame->Rulers()[1]->GetObjectId()};
  const std::vector<HFrmControllerRecord> described = describe();
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0].key, frame->GetObjectId());
  EXPECT_EQ(described[0].operationId, 100489);
  EXPECT_EQ(described[0].number, 5);
  ASSERT_EQ(described[0].rulers.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(described[0].rulers[i].key, frame->Rulers()[i]->GetObjectId());
    EXPECT_EQ(described[0].rulers[i].owner, frame->Rulers()[i]);
    EXPECT_EQ(described[0].rulers[i].methodCode, 4);
  }
  layer.heldKeys.clear();

  delete frame;

  auto* ruler = new HRulerController(&none, *MeasOp(100010), 1);
  none.AddRuler(ruler);
  const auto rulerGone = [&] {
    HChildMessage gone{};
    gone.mailId = MEAS_QUERY_CONTROLLER_GONE;
    gone.data = reinterpret_cast<intptr_t>(ruler);
    none.OnChildNotify(gone);
  };
  rulerGone();
  EXPECT_EQ(parent.Count(MEAS_QUERY_CONTROLLER_GONE), 0u) << "its ruler still stands";
  layer.rulerState = 3;
  rulerGone();
  ASSERT_EQ(parent.Count(MEAS_QUERY_CONTROLLER_GONE), 1u);
  EXPECT_EQ(parent.notices.back().second, reinterpret_cast<intptr_t>(&none));
  HChildMessage prompt{};
  prompt.mailId = MEAS_QUERY_PROMPT;
  prompt.param = 1;
  none.OnChildNotify(prompt);
  EXPECT_EQ(parent.Count(MEAS_QUERY_PROMPT), 0u) << "a frame's prompts are nobody's";
}
