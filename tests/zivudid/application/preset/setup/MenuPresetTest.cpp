// "Menu Preset" on the Setup screen: the soft-key bar's editing grid, the
// panel that moves functions between the available list and a context's
// menu and soft keys, and the dialog that keeps one copy per visited
// context and writes them to the layout store only on OK.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/application/preset/keypresets/HImgKPMPresetPanel.h"
#include "zivudid/application/preset/keypresets/HSoftKeyPlusMenuPresetDlg.h"
#include "zivudid/application/preset/keypresets/HSoftKeyView.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kBlank = kBlankSoftKeyFunction;

// Functions 0x9100.. named by their number, so that rows can be read back.
void AddNamedFunctions(int32_t first, int32_t count) {
  for (int32_t id = first; id < first + count; ++id) {
    HFuncItem item;
    item.Set(id, 0, 0, 0, 0, 0, 0, 0, std::to_string(id).c_str(), 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
}

std::vector<int32_t> Ids(const HSoftKeyViewBox* box) {
  std::vector<int32_t> ids;
  box->GetFunctionIds(ids);
  return ids;
}

std::vector<std::string> Rows(HListView* list) {
  std::vector<std::string> rows;
  for (int32_t i = 0; list && i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(0, i));
  return rows;
}

// ---------------------------------------------------------------- the box

class SoftKeyBox : public SetupFixture {
 protected:
  SoftKeyBox() {
    AddNamedFunctions(0x9100, 60);
    host = new NoticeRecorder(Screen(), 0, 0, 700, 400);
    box = new HSoftKeyViewBox(host, -1, 10, 10, 640, 340);
    host->Show();
    Settle();
    host->notices.clear();
  }
  std::vector<int32_t> Posted() const {
    std::vector<int32_t> codes;
    for (const auto& n : host->notices)
      if (n.posted && (n.code == MAIL_SOFTKEY_SELECTION || n.code == MAIL_SOFTKEY_DROPPED)) codes.push_back(n.code);
    return codes;
  }
  void ClickKey(int32_t index) { ClickCentre(box->Key(index)); Settle(); }
  NoticeRecorder* host = nullptr;
  HSoftKeyViewBox* box = nullptr;
};

TEST_F(SoftKeyBox, ANewBoxHasTwoBlankRowsAndNothingToMove) {
  EXPECT_EQ(Ids(box), std::vector<int32_t>(12, kBlank));
  EXPECT_EQ(box->GetContentWidth(), 623);
  EXPECT_EQ(box->GetContentHeight(), 83);
  EXPECT_EQ(box->FindBlankRow(), 0);
  EXPECT_TRUE(box->CanAddRow());
  EXPECT_FALSE(box->CanMoveUp() || box->CanMoveDown() || box->CanMoveLeft() || box->CanMoveRight());
  // The keys stand in two groups of three around the pad.
  const int32_t xs[] = {5, 93, 181, 357, 445, 533};
  for (int32_t c = 0; c < 6; ++c) EXPECT_EQ(HSoftKeyViewBox::KeyX(c), xs[c]) << c;
  EXPECT_EQ(HSoftKeyViewBox::KeyY(6), 44);
  // A blank key clicked with nothing selected changes nothing and tells nothing.
  ClickKey(4);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(box->GetSelectedKey(), nullptr);
}

TEST_F(SoftKeyBox, AFunctionDroppedOnABlankKeyTakesTheSelectionWithIt) {
  std::vector<int32_t> ids{0x9100, 0x9101, 0x9102};
  box->SetFunctionIds(ids);
  EXPECT_EQ(ids.size(), 12u) << "written back one id a key";
  ClickKey(2);
  ASSERT_EQ(box->GetSelectedFunctionId(), 0x9102);
  EXPECT_EQ(std::string(box->Key(2)->GetText()), std::to_string(0x9102));
  host->notices.clear();
  ClickKey(9);
  EXPECT_EQ(Ids(box)[9], 0x9102);
  EXPECT_EQ(Ids(box)[2], kBlank);
  EXPECT_EQ(box->IndexOfKey(box->GetSelectedKey()), 9);
  EXPECT_EQ(Posted(), (std::vector<int32_t>{MAIL_SOFTKEY_SELECTION, MAIL_SOFTKEY_SELECTION, MAIL_SOFTKEY_DROPPED}));
  // The selected key clicked again gives the selection up.
  ClickKey(9);
  EXPECT_EQ(box->GetSelectedKey(), nullptr);
  EXPECT_FALSE(box->CanMoveUp() || box->CanMoveDown() || box->CanMoveLeft() || box->CanMoveRight());
}

TEST_F(SoftKeyBox, MovesStopAtTheEdgesWithoutWrappingRound) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 12; ++i) ids.push_back(0x9100 + i);
  box->SetFunctionIds(ids);
  const struct {
    int32_t from;
    void (HSoftKeyViewBox::*move)();
    int32_t to;  // -1: nothing moves
  } cases[] = {{0, &HSoftKeyViewBox::MoveLeft, -1}, {5, &HSoftKeyViewBox::MoveRight, -1},
               {8, &HSoftKeyViewBox::MoveDown, -1}, {2, &HSoftKeyViewBox::MoveUp, -1},
               {3, &HSoftKeyViewBox::MoveRight, 4}, {7, &HSoftKeyViewBox::MoveUp, 1},
               {1, &HSoftKeyViewBox::MoveDown, 7}, {6, &HSoftKeyViewBox::MoveLeft, -1}};
  for (const auto& c : cases) {
    box->SetFunctionIds(ids);
    ClickKey(c.from);
    ASSERT_EQ(box->IndexOfKey(box->GetSelectedKey()), c.from);
    (box->*c.move)();
    std::vector<int32_t> want = ids;
    if (c.to >= 0) std::swap(want[static_cast<size_t>(c.from)], want[static_cast<size_t>(c.to)]);
    EXPECT_EQ(Ids(box), want) << c.from << " to " << c.to;
    EXPECT_EQ(box->IndexOfKey(box->GetSelectedKey()), c.to >= 0 ? c.to : c.from) << c.from;
    ClickKey(box->IndexOfKey(box->GetSelectedKey()));  // deselect
  }
}

TEST_F(SoftKeyBox, RowsGrowForFunctionsAndOnlyABlankRowBeyondTheSecondGoes) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 13; ++i) ids.push_back(0x9100 + i);
  box->SetFunctionIds(ids);
  EXPECT_EQ(box->Rows(), 3);
  ASSERT_EQ(ids.size(), 18u);
  EXPECT_EQ(std::vector<int32_t>(ids.begin() + 13, ids.end()), std::vector<int32_t>(5, kBlank));
  // A fourth row, blank: it is the lowest blank row and goes first.
  ASSERT_NE(box->AddRow(), nullptr);
  EXPECT_EQ(box->FindBlankRow(), 4);
  // Rows 1 and 2 blank, row 3 holding the last function: row 2 goes and
  // row 3 moves up into its place.
  box->ClearAll();
  EXPECT_EQ(box->Rows(), 2);
  box->AddRow();
  box->Key(12)->SetFunction(0x9120);
  EXPECT_EQ(box->FindBlankRow(), 2);
  const int32_t yBefore = box->Key(12)->GetY();
  box->RemoveBlankRow();
  EXPECT_EQ(box->Rows(), 2);
  EXPECT_EQ(box->Key(6)->GetFunctionId(), 0x9120);
  EXPECT_EQ(box->Key(6)->GetY(), yBefore - HSoftKeyViewBox::kRowStep);
  EXPECT_EQ(box->FindBlankRow(), 0);
  // A full bar adds a row for the next function and selects it; eight
  // full rows take nothing more.
  box->ClearAll();
  for (int32_t i = 0; i < 12; ++i) box->AddFunction(0x9100 + i);
  box->AddFunction(0x9130);
  EXPECT_EQ(box->Rows(), 3);
  EXPECT_EQ(box->IndexOfKey(box->GetSelectedKey()), 12);
  std::vector<int32_t> full;
  for (int32_t i = 0; i < 48; ++i) full.push_back(0x9100 + i);
  box->SetFunctionIds(full);
  ASSERT_EQ(box->Rows(), 8);
  box->AddFunction(0x9101);
  EXPECT_EQ(Ids(box), full);
  EXPECT_EQ(box->AddRow(), nullptr);
}

// --------------------------------------------------------------- the panel

// The panel's parent: answers the set being edited and the pool.
class PanelHost : public NoticeRecorder {
 public:
  using NoticeRecorder::NoticeRecorder;
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == MAIL_KPM_EDITED_SET) r.result = reinterpret_cast<intptr_t>(&edited);
    else if (r.mailId == MAIL_KPM_AVAILABLE_SET) r.result = reinterpret_cast<intptr_t>(&pool);
    else if (r.mailId == MAIL_KPM_CAPTION) r.result = reinterpret_cast<intptr_t>("B");
    else NoticeRecorder::OnChildNotify(r);
  }
  HItemSet edited, pool;
};

class KPMPanel : public SetupFixture {
 protected:
  KPMPanel() { AddNamedFunctions(0x9100, 80); }
  void Open() {
    host = new PanelHost(Screen(), 0, 0, 1000, 500);
    panel = new HImgKPMPresetPanel(host, 0x6100, 20, 20, 944, 455);
    host->Show();
    Settle();
  }
  bool Enabled(int32_t id) const { return !panel->Button(id)->IsDisabled(); }
  void Press(int32_t id) {
    ClickCentre(panel->Button(id));
    Settle();
  }
  void PickAvailable(int32_t row) {
    panel->AvailableList()->SetCurSel(row, true);
    panel->UpdateButtons();
  }
  void ShowSoftKeys() {
    panel->Pages()->SetCurrentPageById(HImgKeyPresetSubPage::kPageId);
    Settle();
  }
  PanelHost* host = nullptr;
  HImgKPMPresetPanel* panel = nullptr;
};

TEST_F(KPMPanel, TheMenuPageTakesAndGivesBackFunctionsInPlace) {
  Open();
  host->edited.menuIds = {0x9101, 0x9102};
  host->pool.menuIds = {0x9103, 0x9104, 0x9105};
  panel->Reload(true);
  Settle();
  HListView* menu = panel->MenuPage()->List();
  EXPECT_EQ(Rows(panel->AvailableList()), (std::vector<std::string>{"37123", "37124", "37125"}));
  EXPECT_EQ(Rows(menu).size(), 2u);
  EXPECT_FALSE(Enabled(HImgKPMPresetPanel::kAdd));
  EXPECT_FALSE(Enabled(HImgKPMPresetPanel::kRemove));
  EXPECT_TRUE(Enabled(HImgKPMPresetPanel::kAddAll));
  EXPECT_TRUE(Enabled(HImgKPMPresetPanel::kRemoveAll));
  host->notices.clear();
  PickAvailable(2);
  Press(HImgKPMPresetPanel::kAdd);
  EXPECT_EQ(host->pool.menuIds, (std::vector<int32_t>{0x9103, 0x9104}));
  EXPECT_EQ(panel->AvailableList()->GetFirstSelectedIndex(), 1);
  EXPECT_EQ(host->edited.menuIds, (std::vector<int32_t>{0x9101, 0x9102, 0x9105}));
  EXPECT_EQ(menu->GetFirstSelectedIndex(), 2);
  const std::vector<int32_t> told = host->Codes();
  EXPECT_NE(std::count(told.begin(), told.end(), MAIL_KPM_MODIFIED), 0);
  // "Move Up" on the new last row, then "<" gives it back to the end of the pool.
  ClickCentre(dynamic_cast<HGraphObject*>(Descendant(panel, HImgMenuPresetSubPage::kMoveUp)));
  Settle();
  EXPECT_EQ(host->edited.menuIds, (std::vector<int32_t>{0x9101, 0x9105, 0x9102}));
  EXPECT_EQ(menu->GetFirstSelectedIndex(), 1);
  Press(HImgKPMPresetPanel::kRemove);
  EXPECT_EQ(host->pool.menuIds, (std::vector<int32_t>{0x9103, 0x9104, 0x9105}));
  EXPECT_EQ(panel->AvailableList()->GetFirstSelectedIndex(), 2);
  EXPECT_EQ(host->edited.menuIds, (std::vector<int32_t>{0x9101, 0x9102}));
  // "<<" with only blanks left: the blanks stay where they are.
  host->edited.menuIds = {kNoKeyPresetFunction, kNoKeyPresetFunction};
  panel->Reload(true);
  Press(HImgKPMPresetPanel::kRemoveAll);
  EXPECT_EQ(host->edited.menuIds.size(), 2u);
  EXPECT_EQ(host->pool.menuIds.size(), 3u);
}

// Every language number builds the same panel and pages, the numbers the
// pages' tables leave empty or do not reach included; the layout keeps the
// number it built with.
TEST_F(KPMPanel, EveryLanguageBuildsThePanelAndBothPages) {
  for (int32_t language : {0, 1, 16, 17, -3}) {
    SCOPED_TRACE(language);
    Locale_Preset_Data locale;
    Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, reinterpret_cast<intptr_t>(&locale));
    locale.language = language;
    Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, reinterpret_cast<intptr_t>(&locale));
    ASSERT_EQ(CurrentLanguageIndex(), language);
    Open();
    EXPECT_EQ(panel->Layout().language, language);
    EXPECT_NE(panel->AvailableList(), nullptr);
    EXPECT_NE(panel->MenuPage()->List(), nullptr);
    ShowSoftKeys();
    EXPECT_NE(panel->KeyPage()->Box(), nullptr);
    delete host;
    host = nullptr;
    panel = nullptr;
  }
  Locale_Preset_Data locale;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, reinterpret_cast<intptr_t>(&locale));
  locale.language = 1;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, reinterpret_cast<intptr_t>(&locale));
}

TEST_F(KPMPanel, TheSoftKeyPageFillsRowsAndAFullBarLeavesTheFunctionAvailable) {
  Open();
  for (int32_t i = 0; i < 7; ++i) host->edited.softKeyIds.push_back(0x9100 + i);
  for (int32_t i = 0; i < 14; ++i) host->pool.softKeyIds.push_back(0x9110 + i);
  ShowSoftKeys();
  ASSERT_NE(panel->KeyPage()->Box(), nullptr);
  EXPECT_EQ(host->edited.softKeyIds.size(), 12u) << "one id a key once shown";
  EXPECT_EQ(host->edited.softKeyIds[11], kBlank);
  // "<<" returns every function in key order and leaves two blank rows.
  Press(HImgKPMPresetPanel::kRemoveAll);
  EXPECT_EQ(host->edited.softKeyIds, std::vector<int32_t>(12, kBlank));
  ASSERT_EQ(host->pool.softKeyIds.size(), 21u);
  EXPECT_EQ(host->pool.softKeyIds[14], 0x9100);
  // ">>" of 21 functions grows the bar to four rows.
  Press(HImgKPMPresetPanel::kAddAll);
  EXPECT_TRUE(host->pool.softKeyIds.empty());
  EXPECT_EQ(panel->KeyPage()->Box()->Rows(), 4);
  EXPECT_EQ(host->edited.softKeyIds.size(), 24u);
  // Eight full rows: the function ">" would place stays in the pool.
  std::vector<int32_t> full;
  for (int32_t i = 0; i < 48; ++i) full.push_back(0x9100 + i);
  host->edited.softKeyIds = full;
  host->pool.softKeyIds = {0x9140};
  panel->Reload(true);
  Settle();
  PickAvailable(0);
  Press(HImgKPMPresetPanel::kAdd);
  EXPECT_EQ(host->pool.softKeyIds, std::vector<int32_t>{0x9140});
  EXPECT_EQ(Rows(panel->AvailableList()), std::vector<std::string>{"37184"});
  EXPECT_EQ(host->edited.softKeyIds, full);
}

// --------------------------------------------------------------- the dialog

// What the imaging side would offer: B live on a linear probe has three
// menu rows and seven soft keys by default.
class TestLibrary : public HKeyPresetFunctionLibrary {
 public:
  bool HasMenuFunction(int32_t, int32_t) const override { return true; }
  bool HasSoftKeyFunction(int32_t, int32_t) const override { return true; }
  bool FindTouchFunction(int32_t, int32_t, int32_t&) const override { return false; }
  int32_t GetTouchPageCount(int32_t) const override { return 1; }
  bool GetDefaultLayout(int32_t context, int32_t probeType, int32_t state, std::vector<int32_t>& menu,
                        std::vector<int32_t>& keys) const override {
    if (context != 0 && context != 8) return false;
    menu = {53282, 53267, 53291};
    keys = context == 8 ? std::vector<int32_t>{53385, 53386} : std::vector<int32_t>{53267, 53492, 53265, 53291, 53306, 53268, 53296};
    return probeType > 0 && state > 0;
  }
};

// Installed before the preset tree loads, as the imaging side does.
struct LibraryFirst {
  LibraryFirst() { SetKeyPresetFunctionLibrary(&library); }
  TestLibrary library;
};

class MenuPresetDialog : public LibraryFirst, public SetupFixture {
 protected:
  MenuPresetDialog() {
    for (int32_t id : {53282, 53267, 53291, 53492, 53265, 53306, 53268, 53296, 53385, 53386}) AddNamedFunctions(id, 1);
    RegisterMenuPresetEntry();
    SetKPMEditDialogRunner([] {
      HKPMDialogStart start;
      start.context = {0, kKeyPresetLive};
      start.probeType = kProbeTypeLinear;
      return RunSoftKeyPlusMenuPresetDialog(start);
    });
    // Closing Setup saves the stores; the layouts' file is there from the start.
    Mail(IMG_KPM_STORE_ID, MAIL_KPM_SET_CONTEXT, 1, 0);
  }
  ~MenuPresetDialog() override {
    SetKPMEditDialogRunner(nullptr);
    SetKeyPresetFunctionLibrary(nullptr);
  }
  static HImgKPMSubServer* Store() { return dynamic_cast<HImgKPMSubServer*>(FindObjectById(IMG_KPM_STORE_ID)); }
  std::string LayoutFile() {
    char path[kPresetPathBuffer];
    return Store() && Store()->GetDataFilePath(path, sizeof path) ? root.Host(path) : std::string();
  }
  std::string FactoryFile() {
    char path[kPresetPathBuffer];
    return Store() && Store()->GetFactoryFilePath(path, sizeof path) ? root.Host(path) : std::string();
  }
  static std::string Bytes(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char b[4096];
      for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) out.append(b, n);
      std::fclose(f);
    }
    return out;
  }
  static HSoftKeyPlusMenuPresetDlgEx* Dialog() {
    return dynamic_cast<HSoftKeyPlusMenuPresetDlgEx*>(FindObjectById(HSoftKeyPlusMenuPresetDlgEx::kObjectId));
  }
  static HImgKPMPresetPanel* ShownPanel() { return Dialog() ? Dialog()->CurrentPage()->ShownPanel() : nullptr; }
  HItemSet LiveB(int32_t probeType = kProbeTypeLinear) {
    HContextItemsInfo entry;
    entry.context = 0;
    Mail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(&entry));
    const HItemSet* set = entry.GetItemSet(probeType, kKeyPresetLive);
    return set ? *set : HItemSet{};
  }
  static HImgParaKPMCfgPage* ImagePage() { return Dialog() ? dynamic_cast<HImgParaKPMCfgPage*>(Dialog()->CurrentPage()) : nullptr; }
  // Chooses the entry of a selector of the image page by its data.
  static bool Choose(int32_t combo, int32_t data) {
    HComboBox* c = ImagePage() ? ImagePage()->Combo(combo) : nullptr;
    for (int16_t i = 0; c && i < c->GetCount(); ++i)
      if (c->GetItemData(i) == data) {
        c->SelectAndNotify(i);
        return true;
      }
    return false;
  }
  // The soft keys' page, its first key picked and moved one to the right.
  std::vector<std::function<void()>> MoveFirstSoftKeyRight() {
    return {[] {
              ASSERT_NE(ShownPanel(), nullptr);
              ShownPanel()->Pages()->SetCurrentPageById(HImgKeyPresetSubPage::kPageId);
            },
            [this] {
              HSoftKeyViewBox* box = ShownPanel()->KeyPage()->Box();
              ASSERT_NE(box, nullptr);
              ClickCentre(box->Key(0));
            },
            [this] { ClickCentre(ShownPanel()->KeyPage()->Button(HImgKeyPresetSubPage::kRight)); }};
  }
  // A bar's keys as the store keeps them after the first moved right.
  static std::vector<int32_t> FirstMovedRight(std::vector<int32_t> keys) {
    std::swap(keys[0], keys[1]);
    keys.resize(12, kBlank);
    return keys;
  }
  // The context an image mode of the image page opens with: its first sub mode's.
  static int32_t FirstContextOf(int32_t mode) {
    const std::vector<int32_t> subs = ImagePage()->Modes().CollectSubModes(mode);
    return ImagePage()->Modes().FindContextBySubMode(mode, subs.empty() ? -1 : subs.front());
  }
  static std::vector<std::function<void()>> Then(std::vector<std::function<void()>> first,
                                                 const std::vector<std::function<void()>>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
  }
  void Run(std::vector<std::function<void()>> inside) {
    std::vector<std::function<void()>> steps{[&] { ClickEntry("Menu Preset"); }};
    steps.insert(steps.end(), inside.begin(), inside.end());
    steps.push_back([&] { ClickEntry("Exit"); });
    Script(steps);
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    ASSERT_TRUE(ScriptDone());
  }
};

TEST_F(MenuPresetDialog, AMovedSoftKeyReachesTheStoreOnOkAndNothingIsWrittenWithoutAnEdit) {
  const std::string file = LayoutFile();
  ASSERT_FALSE(file.empty());
  const std::string before = Bytes(file);
  const std::vector<int32_t> keys = LiveB().softKeyIds;
  ASSERT_EQ(keys.size(), 7u);
  Run(Then(Then({[&] {
                   ASSERT_NE(Dialog(), nullptr);
                   EXPECT_EQ(Dialog()->Pages()->GetPageCount(), 2) << "no physio on this unit";
                   ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HSoftKeyPlusMenuPresetDlgEx::kOk)));
                 },
                 [&] {
                   EXPECT_EQ(Bytes(file), before) << "OK without an edit wrote the file";
                   ClickEntry("Menu Preset");
                 }},
                MoveFirstSoftKeyRight()),
           {[&] {
         EXPECT_EQ(ShownPanel()->KeyPage()->Box()->GetSelectedFunctionId(), keys[0]);
         ExpectGolden("menu_preset_softkeys.png", Dialog()->GetRect());
         ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HSoftKeyPlusMenuPresetDlgEx::kOk)));
       }}));
  for (const auto& b : boxes.boxes) ADD_FAILURE() << b.text;
  EXPECT_EQ(LiveB().softKeyIds, FirstMovedRight(keys));
  EXPECT_NE(Bytes(file), before);
}

TEST_F(MenuPresetDialog, FactoryThenCancelLeavesTheFileAndAContextEightRequestOfAnotherProbeGetsNothing) {
  const std::string file = LayoutFile();
  const std::string before = Bytes(file);
  ASSERT_FALSE(before.empty());
  // The factory copy is the layouts as they stand.
  fs::create_directories(fs::path(FactoryFile()).parent_path());
  fs::copy_file(file, FactoryFile(), fs::copy_options::overwrite_existing);
  const HItemSet live = LiveB();
  Run({[&] {
         ASSERT_NE(Dialog(), nullptr);
         HChildMessage wrong{0, MAIL_KPM_EDITED_SET, 8, static_cast<intptr_t>(MakeItemSetKey(1, 2)), 0};
         Dialog()->OnChildNotify(wrong);
         EXPECT_EQ(wrong.result, 0);
         HChildMessage right{0, MAIL_KPM_EDITED_SET, 8, static_cast<intptr_t>(MakeItemSetKey(7, 2)), 0};
         Dialog()->OnChildNotify(right);
         EXPECT_NE(right.result, 0);
         // The available menu is the library's less what B live uses: empty.
         EXPECT_TRUE(ShownPanel()->AvailableSet()->menuIds.empty());
         ShownPanel()->Pages()->SetCurrentPageById(HImgMenuPresetSubPage::kPageId);
         ShownPanel()->MenuPage()->List()->SetCurSel(0, true);
         ShownPanel()->RemoveSelected();
         EXPECT_EQ(ShownPanel()->AvailableSet()->menuIds, std::vector<int32_t>{53282});
         ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HSoftKeyPlusMenuPresetDlgEx::kLoadFactory)));
       },
       [&] {
         EXPECT_TRUE(ShownPanel()->AvailableSet()->menuIds.empty()) << "the factory layout took the row back";
         ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HSoftKeyPlusMenuPresetDlgEx::kCancel)));
       }});
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "This option will cover current data,are you sure continue?");
  EXPECT_EQ(Bytes(file), before);
  EXPECT_EQ(LiveB(), live);
}

// The selectors of the image page: the probe type, image mode and sub mode
// chosen are the layouts the dialog shows and edits; a key moved with the
// convex probe type chosen lands in the convex layouts alone.
TEST_F(MenuPresetDialog, TheProbeTypeImageModeAndSubModeChosenAreTheLayoutsEdited) {
  const HItemSet linear = LiveB(kProbeTypeLinear);
  const std::vector<int32_t> convexKeys = LiveB(kProbeTypeConvex).softKeyIds;
  ASSERT_EQ(convexKeys.size(), 7u);
  int32_t otherMode = -1, otherContext = -1;
  Run(Then(Then({[&] {
                   ASSERT_NE(ImagePage(), nullptr);
                   EXPECT_EQ(Dialog()->GetProbeType(), kProbeTypeLinear);
                   ASSERT_TRUE(Choose(HImgParaKPMCfgPage::kProbeType, kProbeTypeConvex));
                 },
                 [&] {
                   EXPECT_EQ(Dialog()->GetProbeType(), kProbeTypeConvex);
                   EXPECT_EQ(Dialog()->GetContext(), 0);
                   // Another image mode than B with more than one sub mode.
                   HComboBox* modes = ImagePage()->Combo(HImgParaKPMCfgPage::kImageMode);
                   for (int16_t i = 0; i < modes->GetCount() && otherMode < 0; ++i) {
                     const auto mode = static_cast<int32_t>(modes->GetItemData(i));
                     if (ImagePage()->Modes().CollectSubModes(mode).size() > 1 && FirstContextOf(mode) > 0) otherMode = mode;
                   }
                   ASSERT_GE(otherMode, 0);
                   ASSERT_TRUE(Choose(HImgParaKPMCfgPage::kImageMode, otherMode));
                 },
                 [&] {
                   EXPECT_EQ(Dialog()->GetContext(), FirstContextOf(otherMode));
                   HComboBox* sub = ImagePage()->Combo(HImgParaKPMCfgPage::kSubMode);
                   ASSERT_GT(sub->GetCount(), 1);
                   otherContext =
                       ImagePage()->Modes().FindContextBySubMode(otherMode, static_cast<int32_t>(sub->GetItemData(1)));
                   EXPECT_NE(otherContext, Dialog()->GetContext());
                   sub->SelectAndNotify(1);
                 },
                 [&] {
                   EXPECT_EQ(Dialog()->GetContext(), otherContext);
                   // Back to B, whose convex soft keys are edited.
                   HComboBox* modes = ImagePage()->Combo(HImgParaKPMCfgPage::kImageMode);
                   int32_t b = -1;
                   for (int16_t i = 0; i < modes->GetCount(); ++i)
                     if (FirstContextOf(static_cast<int32_t>(modes->GetItemData(i))) == 0) b = static_cast<int32_t>(modes->GetItemData(i));
                   ASSERT_TRUE(Choose(HImgParaKPMCfgPage::kImageMode, b));
                 },
                 [&] { EXPECT_EQ(Dialog()->GetContext(), 0); }},
                MoveFirstSoftKeyRight()),
           {[&] { ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HSoftKeyPlusMenuPresetDlgEx::kOk))); }}));
  for (const auto& b : boxes.boxes) ADD_FAILURE() << b.text;
  EXPECT_EQ(LiveB(kProbeTypeConvex).softKeyIds, FirstMovedRight(convexKeys));
  EXPECT_EQ(LiveB(kProbeTypeLinear), linear) << "the linear layouts were not chosen";
}

// With the physiological module there, the dialog keeps its "Physio
// Params" page. On the image page a context of one state shows that
// state's tab alone and takes its state ("Capture" live, the next context
// frozen); the physio page's requests carry its context and probe type 7
// with the tab's state; back on the image page its context, probe type and
// state are the dialog's again.
TEST_F(MenuPresetDialog, ThePhysioPageAndTheStateTabsFollowWhatIsShown) {
  struct PhysioModule : HObject {
    PhysioModule() : HObject(nullptr, PHYSIO_FUNC_MONITOR_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == MAIL_PHYSIO_MODULE_PRESENT) r.result = 1;
    }
  } module;
  HInstallPresetServer install(nullptr, INSTALL_PRESET_SERVER_ID);
  int32_t lorvex = -1, capture12 = -1, reconstruct13 = -1;
  const auto tabShown = [](HPageCtrl* tabs, int32_t i) { return tabs->GetEntry(i)->GetTab()->IsShown(); };
  struct Tabs {
    bool active, freeze;
    int32_t state;
  };
  Tabs capture{}, next{};
  int32_t physioParam = -1, physioContext = -1;
  uint32_t physioKey = 0;
  intptr_t physioAnswer = 0;
  Run({[&] {
         ASSERT_NE(Dialog(), nullptr);
         EXPECT_EQ(Dialog()->Pages()->GetPageCount(), 3);
         ASSERT_NE(ImagePage(), nullptr);
         ImagePage()->Modes().FindSubModeByContext(12, lorvex, capture12);
         int32_t mode = -1;
         ImagePage()->Modes().FindSubModeByContext(13, mode, reconstruct13);
         ASSERT_EQ(mode, lorvex);
         ASSERT_TRUE(Choose(HImgParaKPMCfgPage::kImageMode, lorvex));
       },
       [&] {
         // The image mode opens with its first sub mode, "Capture".
         EXPECT_EQ(Dialog()->GetContext(), 12);
         capture = {tabShown(ImagePage()->Tabs(), 0), tabShown(ImagePage()->Tabs(), 1), Dialog()->GetState()};
         ASSERT_TRUE(Choose(HImgParaKPMCfgPage::kSubMode, reconstruct13));
       },
       [&] {
         EXPECT_EQ(Dialog()->GetContext(), 13);
         next = {tabShown(ImagePage()->Tabs(), 0), tabShown(ImagePage()->Tabs(), 1), Dialog()->GetState()};
         Dialog()->Pages()->SetCurrentPageById(HPhysioParaKPMCfgPage::kPageId);
       },
       [&] {
         physioContext = Dialog()->GetContext();
         auto* tabs = dynamic_cast<HPageCtrl*>(Descendant(Dialog(), HPhysioParaKPMCfgPage::kStates));
         ASSERT_NE(tabs, nullptr);
         tabs->SetCurrentPageById(HPhysioParaKPMCfgPage::kFreeze);
       },
       [&] {
         HChildMessage request{0, MAIL_KPM_EDITED_SET, 0, 0, 0};
         Dialog()->CurrentPage()->OnChildNotify(request);
         physioParam = request.param;
         physioKey = static_cast<uint32_t>(request.data);
         physioAnswer = request.result;
         Dialog()->Pages()->SetCurrentPageById(HImgParaKPMCfgPage::kPageId);
       },
       [&] {
         EXPECT_EQ(Dialog()->GetContext(), 13) << "the image page gives its context back";
         EXPECT_EQ(Dialog()->GetState(), 2);
         EXPECT_EQ(Dialog()->GetProbeType(), kProbeTypeLinear);
         EXPECT_EQ(ImagePage()->Tabs()->GetCurrentPage()->GetObjectId(), HImgParaKPMCfgPage::kFreeze);
         ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Dialog(), HSoftKeyPlusMenuPresetDlgEx::kCancel)));
       }});
  EXPECT_TRUE(capture.active);
  EXPECT_FALSE(capture.freeze);
  EXPECT_EQ(capture.state, 1);
  EXPECT_FALSE(next.active);
  EXPECT_TRUE(next.freeze);
  EXPECT_EQ(next.state, 2);
  EXPECT_EQ(physioContext, 34);
  EXPECT_EQ(physioParam, 34);
  EXPECT_EQ(physioKey, MakeItemSetKey(kProbeTypeAny, 2));
  EXPECT_NE(physioAnswer, 0) << "the dialog answers the physio page's frozen set";
}

}  // namespace

