// "Key Preset" on the Setup screen: the keys and pedals with their
// functions, the functions of each category for the chosen kind, a pedal
// function the unit no longer has taken off its pedal, and a function put on
// a key by clicking it reaching the panel configuration store on Apply.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "zivudid/application/preset/HPrintServiceIds.h"
#include "zivudid/application/preset/keypresets/HKeyFunctionPages.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// The print service as the pages ask it: its printers by name.
class PrinterList : public HObject {
 public:
  explicit PrinterList(HObject* parent) : HObject(parent, PRINT_SERVICE_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_PRINT_SERVICE_QUERY && r.param == PRINT_QUERY_MAP_KEYS && r.data)
      *reinterpret_cast<std::map<std::string, int32_t>*>(r.data) = {{"Laser", 0xE061}, {"Ink", 0xE062}};
  }
};

class KeyPresetPage : public SetupFixture {
 protected:
  KeyPresetPage() { RegisterKeyPresetPage(); }
  static HKeyAndFootPage* Page() { return dynamic_cast<HKeyAndFootPage*>(CurrentSetupPage); }
  static std::vector<std::string> Column(HListView* list, int32_t column) {
    std::vector<std::string> texts;
    for (int32_t i = 0; list && i < list->GetItemCount(); ++i) {
      const char* t = list->GetItemText(column, i);
      texts.push_back(t ? t : "");
    }
    return texts;
  }
  // Clicks a list row (on a function list, that gives the function to the key).
  void ClickRow(HListView* list, int32_t row) {
    const HRect r = list->GetItemRect(row);
    Click(list->GetX() + 40, (r.top + r.bottom) / 2);
  }
  const HPanelCfgPresetSpec* Stored() {
    return reinterpret_cast<const HPanelCfgPresetSpec*>(Mail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 24, 0));
  }
};

TEST_F(KeyPresetPage, ListsTheKeysAndPedalsAndTakesAStaleFunctionOffItsPedal) {
  std::vector<std::string> keys, keyFunctions, pedals, pedalFunctions;
  std::vector<size_t> imagingRows;
  Script({
      [&] { ClickEntry("Key Preset"); },
      [&] {
        ASSERT_NE(Page(), nullptr);
        EXPECT_EQ(CurrentSetupPageId, HKeyAndFootPage::kPageId);
        ExpectGolden("keypreset_keys.png", Page()->GetRect());
        HListView* list = Page()->CurrentPanelPage()->GetList();
        keys = Column(list, 0);
        keyFunctions = Column(list, 1);
        Page()->FunctionPages()->SetCurrentPageById(0x8022);
      },
      [&] {
        imagingRows.push_back(Page()->CurrentFunctionPage()->Ids().size());
        Page()->PanelPages()->SetCurrentPageById(0x8011);
      },
      [&] {
        HListView* list = Page()->CurrentPanelPage()->GetList();
        pedals = Column(list, 0);
        pedalFunctions = Column(list, 1);
        Page()->FunctionPages()->SetCurrentPageById(0x8021);
      },
      [&] {
        Page()->FunctionPages()->SetCurrentPageById(0x8022);
      },
      [&] {
        imagingRows.push_back(Page()->CurrentFunctionPage()->Ids().size());
        boxes.answer = DLG_RESULT_OK;
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  EXPECT_EQ(keys, (std::vector<std::string>{"Print#02", "Save", "blank1", "blank2", "blank3", "blank4", "blank5",
                                            "blank6"}));
  EXPECT_EQ(keyFunctions, (std::vector<std::string>{"NULL#01", "Save Image#01", "NULL#01", "NULL#01", "NULL#01",
                                                    "NULL#01", "NULL#01", "NULL#01"}));
  EXPECT_EQ(pedals, (std::vector<std::string>{"Left", "Right"}));
  EXPECT_EQ(pedalFunctions, (std::vector<std::string>{"NULL#01", "Freeze"}));
  EXPECT_EQ(imagingRows, (std::vector<size_t>{11, 20}));
  // Leaving saved the pedal the unit has no function for as one without.
  ASSERT_NE(Stored(), nullptr);
  EXPECT_EQ(Stored()->GetValues(253), std::vector<int32_t>{NoPanelFunction});
}

TEST_F(KeyPresetPage, AClickedFunctionGoesOnTheChosenKeyAndApplyStoresIt) {
  std::vector<std::string> afterAssign;
  Script({
      [&] { ClickEntry("Key Preset"); },
      [&] {
        ASSERT_NE(Page(), nullptr);
        ClickRow(Page()->CurrentPanelPage()->GetList(), 2);  // blank1
      },
      [&] {
        EXPECT_EQ(Page()->ChosenKey(), 56);
        Page()->FunctionPages()->SetCurrentPageById(0x8022);
      },
      [&] {
        // "Colorize", the imaging page's ninth row under the key page.
        HFuncPageBase* functions = Page()->CurrentFunctionPage();
        ASSERT_GE(functions->Ids().size(), 9u);
        EXPECT_EQ(functions->Ids()[8], 53468);
        ClickRow(functions->GetList(), 8);
      },
      [&] {
        afterAssign = Column(Page()->CurrentPanelPage()->GetList(), 1);
        EXPECT_TRUE(Page()->HasUnsavedChanges());
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Page(), HKeyAndFootPage::kApply)));
      },
      [&] {
        EXPECT_FALSE(Page()->HasUnsavedChanges());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  ASSERT_GE(afterAssign.size(), 3u);
  EXPECT_EQ(afterAssign[2], "Colorize");
  ASSERT_NE(Stored(), nullptr);
  EXPECT_EQ(Stored()->GetValues(56), std::vector<int32_t>{53468});
  EXPECT_EQ(Stored()->GetValues(96), std::vector<int32_t>{49163});
}

TEST_F(KeyPresetPage, ThePrintPageListsThePrintersWhoseFunctionAKeyThenShowsByName) {
  new PrinterList(App());
  std::vector<std::string> printRows, afterAssign;
  Script({
      [&] { ClickEntry("Key Preset"); },
      [&] {
        ASSERT_NE(Page(), nullptr);
        ClickRow(Page()->CurrentPanelPage()->GetList(), 3);  // blank2
      },
      [&] { Page()->FunctionPages()->SetCurrentPageById(0x8024); },
      [&] {
        HFuncPageBase* functions = Page()->CurrentFunctionPage();
        printRows = Column(functions->GetList(), 0);
        ASSERT_GE(printRows.size(), 2u);
        // The printers come last, by name.
        ClickRow(functions->GetList(), static_cast<int32_t>(printRows.size()) - 1);
      },
      [&] {
        afterAssign = Column(Page()->CurrentPanelPage()->GetList(), 1);
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Page(), HKeyAndFootPage::kApply)));
      },
      [&] { ClickEntry("Exit"); },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  ASSERT_GE(printRows.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(printRows.end() - 2, printRows.end()), (std::vector<std::string>{"Ink", "Laser"}));
  ASSERT_GE(afterAssign.size(), 4u);
  EXPECT_EQ(afterAssign[3], "Laser");
  ASSERT_NE(Stored(), nullptr);
  EXPECT_EQ(Stored()->GetValues(57), std::vector<int32_t>{0xE061});
}

}  // namespace

// "Remove" takes the chosen row's function off its key: the key's only
// function gives way to none, a key's second function leaves the first in
// place; the list shows the key's rows again and Apply stores the rest.
TEST_F(KeyPresetPage, RemoveTakesTheChosenFunctionOffItsKeyAndApplyStoresWhatIsLeft) {
  struct Case {
    std::vector<int32_t> before;  // the functions of key 56 (blank1)
    int32_t row;                  // the row chosen: blank1's first is row 2
    std::vector<std::string> rows;
    std::vector<int32_t> stored;
  } cases[] = {
      {{53468}, 2, {"NULL#01", "Save Image#01", "NULL#01"}, {NoPanelFunction}},
      {{53468, 49163}, 3, {"NULL#01", "Save Image#01", "Colorize", "NULL#01"}, {53468}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    HPanelCfgPresetSpec table = *Stored();
    for (int32_t id : table.GetValues(56)) table.RemoveValue(56, id);
    for (int32_t id : c.before) table.AddValue(56, id);
    Mail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 20, reinterpret_cast<intptr_t>(&table));
    ASSERT_EQ(Stored()->GetValues(56), c.before);
    std::vector<std::string> rows;
    Script({
        [&] { ClickEntry("Key Preset"); },
        [&] { ClickRow(Page()->CurrentPanelPage()->GetList(), c.row); },
        [&] {
          EXPECT_EQ(Page()->ChosenKey(), 56);
          ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Page(), HKeyAndFootPage::kRemove)));
        },
        [&] {
          rows = Column(Page()->CurrentPanelPage()->GetList(), 1);
          ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Page(), HKeyAndFootPage::kApply)));
        },
        [&] { ClickEntry("Exit"); },
    });
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    ASSERT_TRUE(ScriptDone());
    rows.resize(std::min(rows.size(), c.rows.size()));
    EXPECT_EQ(rows, c.rows);
    ASSERT_NE(Stored(), nullptr);
    EXPECT_EQ(Stored()->GetValues(56), c.stored);
  }
}
