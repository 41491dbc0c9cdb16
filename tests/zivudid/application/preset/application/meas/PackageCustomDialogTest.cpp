// "Advanced" on the measure page: the package dialog's lists and default
// mark under its buttons, the name box's refusals, Cancel leaving no trace,
// and a road by clicks whose OK and Apply reach the measurement files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MeasPresetSteps.h"
#include "SetupFixture.h"
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/application/preset/application/meas/HPackageCustomDlg.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

HMeasDefManagerEx& Packages() { return HMeasDefManagerEx::Instance(); }

class PackageDialog : public SetupFixture {
 protected:
  PackageDialog() {
    new ManagerStandIn(App());
    modes = MeasPresetExamModeIds();
  }
  // A user package with a study under key 0; offered to the exam mode when
  // one is given.
  HMeasPackDefEx* AddPackage(const char* name, int32_t examMode, bool isDefault) {
    // The package takes its id first because the study is built with that id and then hung under
    // key 0. Both are registered with the manager before any row refers to them.
    HMeasGlobalIdGenerator& ids = *HMeasPoolDefEx::GetInstance()->Generator();
    auto* package = new HMeasPackDefExCustom(ids.NextId(5), name);
    auto* study = new HMeasStudyDefExCustom(ids.NextId(4), package->GetId(), name, -1);
    EXPECT_TRUE(Packages().AddStudyDef(study));
    package->SetModeStudy(0, study);
    EXPECT_TRUE(Packages().AddPackDef(package));
    // A negative exam mode gives the package no row, so the dialog lists it as available rather
    // than selected. isDefault then has no effect.
    if (examMode >= 0) Packages().AddRow(examMode, package, isDefault);
    return package;
  }
  // A list's rows: the name, behind the mark when the row has one.
  static std::vector<std::string> Rows(HListView* list) {
    // Cell texts are joined without a separator, so a marked row reads as kMark directly followed
    // by the name, and an unmarked one as the bare name.
    std::vector<std::string> out;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
      HListItem* row = list->GetItem(i);
      std::string text;
      for (int32_t c = 0; c < row->GetCellCount(); ++c) text += row->GetCell(c)->GetText();
      out.push_back(text);
    }
    return out;
  }
  // Walks the id range from kMoveUp to kCancel, so a button whose id lies outside it goes unseen.
  // Ids with no button are skipped.
  static std::set<int32_t> Enabled(HPackageCustomDlg& d) {
    std::set<int32_t> on;
    for (int32_t id = HPackageCustomDlg::kMoveUp; id <= HPackageCustomDlg::kCancel; ++id)
      if (HButton* b = d.GetButton(id); b && !b->IsDisabled()) on.insert(id);
    return on;
  }
  // The exam mode's user packages in the manager's rows, "*" on the default.
  static std::vector<std::string> Offered(int32_t examMode) {
    // Keeps the order of the manager's rows, which lets a test check the order OK wrote as well as
    // the membership. Rows of other exam modes, of unknown packages and of packages that aren't
    // custom are left out.
    std::vector<std::string> out;
    for (const HMeasDefManagerEx::Row& r : Packages().Rows())
      if (const HMeasPackDefEx* p = Packages().FindPackDef(r.packageId); r.key == examMode && p && p->IsCustom())
        out.push_back(std::string(p->GetName()) + (r.isDefault ? "*" : ""));
    return out;
  }
  // Reading empties the record, so each call returns only the boxes raised since the last one, and
  // an empty result means none came up.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& b : boxes.boxes) out.push_back(b.text);
    boxes.boxes.clear();
    return out;
  }
  // Clears the old selection first so that exactly one row is chosen, whatever a previous step
  // left selected.
  static void Choose(HListView* list, int32_t row) {
    list->SelectAllItems(false);
    list->SetItemSelected(row, true);
  }
  // Tests assert that this holds enough entries before they index it.
  std::vector<int32_t> modes;
};

constexpr const char* kMark = HPackageCustomDlg::kDefaultMark;

// The Selected list and default index after each road of buttons, from
// "Aa" (the default) and "Bb" offered and "Cc", "Dd" available.
TEST_F(PackageDialog, TheDefaultMarkStaysWithItsPackageAsRowsMove) {
  ASSERT_FALSE(modes.empty());
  HMeasPackDefEx* a = AddPackage("Aa", modes[0], true);
  HMeasPackDefEx* b = AddPackage("Bb", modes[0], false);
  AddPackage("Cc", -1, false);
  AddPackage("Dd", -1, false);
  using D = HPackageCustomDlg;
  // defaultIndex counts within the ids handed to the dialog (0 is "Aa", 1 is "Bb"), while
  // defaultAfter counts within the Selected list once act has run.
  const struct {
    const char* what;
    int32_t defaultIndex;
    std::function<void(D&)> act;
    std::vector<std::string> selected;
    int32_t defaultAfter;
  } cases[] = {
      {"\">\" below the chosen row, above the default", 1,
       [](D& d) {
         // "Dd" is row 1 of the available "Cc", "Dd". It goes in below "Aa" at index 1, which
         // pushes the default "Bb" from 1 to 2.
         Choose(d.GetSelectedList(), 0);
         Choose(d.GetAvailableList(), 1);
         d.AddSelected();
       },
       {"Aa", "Dd", std::string(kMark) + "Bb"}, 2},
      {"\">\" into the end leaves a default of 0", 0,
       [](D& d) {
         // No Selected row is chosen here, so "Cc" is appended at index 2 and nothing before it
         // shifts.
         Choose(d.GetAvailableList(), 0);
         d.AddSelected();
       },
       {std::string(kMark) + "Aa", "Bb", "Cc"}, 0},
      {"\"<\" on the default makes the first row it", 1,
       [](D& d) {
         // Removing "Bb" at index 1 leaves one row, so the old index would point past the end. The
         // default falls back to 0.
         Choose(d.GetSelectedList(), 1);
         d.RemoveSelected();
       },
       {std::string(kMark) + "Aa"}, 0},
      {"\"<<\" then \">\": the first package in is the default", 1,
       [](D& d) {
         d.RemoveAll();
         // After "<<" all four packages are available and "Dd" is the last of them, row 3. The
         // emptied Selected list has no default to keep, so the first arrival takes index 0.
         Choose(d.GetAvailableList(), 3);
         d.AddSelected();
       },
       {std::string(kMark) + "Dd"}, 0},
      {"Move Down carries the mark", 0,
       [](D& d) {
         // The default follows the package and not the position: "Aa" goes from 0 to 1 and the
         // index goes with it.
         Choose(d.GetSelectedList(), 0);
         d.MoveDown();
       },
       {"Bb", std::string(kMark) + "Aa"}, 1},
      {"\">>\" keeps the default", 1, [](D& d) { d.AddAll(); },
       {"Aa", std::string(kMark) + "Bb", "Cc", "Dd"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh list, declared ahead of the dialog that receives its address so that
    // it outlives it. No case presses OK, so all start from the same four packages.
    std::vector<int32_t> ids = {a->GetId(), b->GetId()};
    // The opening mark comes from the index passed in, not from the manager's row: with 1, "Bb" is
    // marked although "Aa" was added as the default.
    D dialog("ABD", modes[0], 0, 0, 1365, 700, &ids, c.defaultIndex);
    c.act(dialog);
    EXPECT_EQ(Rows(dialog.GetSelectedList()), c.selected);
    EXPECT_EQ(dialog.GetDefaultIndex(), c.defaultAfter);
  }
}

// Opening purges nameless packages; New and Delete then Cancel leave the
// manager's packages, studies and rows as they were.
TEST_F(PackageDialog, CancelAfterNewAndDeleteLeavesNoTrace) {
  ASSERT_GE(modes.size(), 2u);
  HMeasPackDefEx* a = AddPackage("Aa", modes[0], true);
  HMeasPackDefEx* c = AddPackage("Cc", -1, false);
  // Only the id is kept, since the package itself is gone once the dialog opens. A name of blanks
  // counts as nameless.
  const int32_t nameless = AddPackage("   ", modes[1], false)->GetId();
  // Flattens package ids, study ids and row triples into one list, with -1 between the sections so
  // that an id can't slip from one to the next unnoticed. Names aren't part of it, so a rename
  // wouldn't show.
  auto snapshot = [] {
    std::vector<int32_t> out;
    for (const auto& [id, p] : Packages().Packages()) out.push_back(id);
    out.push_back(-1);
    for (const auto& [id, s] : Packages().Studies()) out.push_back(id);
    out.push_back(-1);
    for (const auto& r : Packages().Rows()) out.insert(out.end(), {r.key, r.packageId, r.isDefault ? 1 : 0});
    return out;
  };
  std::vector<int32_t> ids = {a->GetId()};
  auto dialog = std::make_unique<HPackageCustomDlg>("ABD", modes[0], 0, 0, 1365, 700, &ids, 0);
  EXPECT_EQ(Packages().FindPackDef(nameless), nullptr);
  // Taken after opening, because the purge in the constructor has already changed the manager and
  // would otherwise count as a difference.
  const std::vector<int32_t> before = snapshot();
  EXPECT_EQ(Rows(dialog->GetAvailableList()), std::vector<std::string>{"Cc"});
  EXPECT_EQ(Rows(dialog->GetSelectedList()), std::vector<std::string>{std::string(kMark) + "Aa"});
  // Nothing chosen: only the whole-list moves, New, OK and Cancel.
  using D = HPackageCustomDlg;
  EXPECT_EQ(Enabled(*dialog), (std::set<int32_t>{D::kAddAll, D::kRemoveAll, D::kNew, D::kOk, D::kCancel}));
  const int32_t made = dialog->AddNewPackage("Tmp");
  // The new package is the dialog's until OK.
  EXPECT_EQ(Packages().FindPackDef(made), nullptr);
  EXPECT_EQ(Rows(dialog->GetAvailableList()), (std::vector<std::string>{"Cc", "Tmp"}));
  // Row 0 is "Cc", a package the manager holds, so this tries deletion on stored data and not on
  // the new "Tmp".
  Choose(dialog->GetAvailableList(), 0);
  dialog->DeletePackage();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Confirm To Delete Package?"});
  EXPECT_EQ(Rows(dialog->GetAvailableList()), std::vector<std::string>{"Tmp"});
  // Delete has so far only taken the row out of the dialog's list; the manager still has the
  // package.
  EXPECT_NE(Packages().FindPackDef(c->GetId()), nullptr);
  dialog->OnCancel();
  // The dialog is destroyed before the comparison, so whatever its destructor does is covered too.
  dialog.reset();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(ids, std::vector<int32_t>{a->GetId()});
  // Closed without an answer (the screen went): the same.
  dialog = std::make_unique<HPackageCustomDlg>("ABD", modes[0], 0, 0, 1365, 700, &ids, 0);
  // Neither OK nor Cancel is called this time, so the destructor alone has to leave the manager
  // unchanged with a new package pending.
  dialog->AddNewPackage("Gone");
  dialog.reset();
  EXPECT_EQ(snapshot(), before);
}

TEST_F(PackageDialog, TheNameBoxRefusesBlankAndTakenNames) {
  HMeasPackDefEx* a = AddPackage("Canine", -1, false);
  std::vector<HMeasPackDefEx*> packages = {a};
  // Blanks alone get the same message as an empty name. The comparison with existing names is
  // case-sensitive: "Canine" is taken, "canine" is not. A null message means that no box may
  // appear.
  const struct {
    const char* name;
    bool valid;
    const char* message;
  } cases[] = {
      {"", false, "Please input measure package name!"},
      {"   ", false, "Please input measure package name!"},
      {"Canine", false, "The Package Already Exist"},
      {"canine", true, nullptr},
      {"Feline", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HPackNameInputDlg box(8, 375, 300, packages);
    box.SetMaxLength(HPackageCustomDlg::kMaxNameChars);
    box.GetEdit()->SetText(c.name);
    EXPECT_EQ(box.ValidateName(), c.valid);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

// By clicks: "Advanced", a default chosen and moved up, a refused and a
// good new name typed, the new package put below the chosen row, a package
// deleted, OK; the page shows the default package, and Apply writes the
// new package to the measurement files and the deleted one out of them.
TEST_F(PackageDialog, AdvancedByClicksReachesTheFilesAfterApply) {
  ASSERT_FALSE(modes.empty());
  HMeasPackDefEx* a = AddPackage("Aa", modes[0], true);
  HMeasPackDefEx* b = AddPackage("Bb", modes[0], false);
  const int32_t cId = AddPackage("Corvid", -1, false)->GetId();
  // Looks the page up on every call, since it doesn't exist until the script is running. The
  // result is null when another kind of page is current.
  auto dialog = [&] { return dynamic_cast<HMeasLibPresetDlgEx*>(CurrentSetupPage); };
  // Filled in when the package dialog is shown. The steps capture it by reference, so they may be
  // built now but must not run before that.
  HPackageCustomDlg* packages = nullptr;
  auto clickRow = [&](HListView* list, int32_t row) {
    const HRect r = list->GetItemRect(row);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  auto button = [&](int32_t id) { ClickCentre(packages->GetButton(id)); };
  using D = HPackageCustomDlg;
  // Built here but queued only when the name box appears, so that these steps follow the ones that
  // type into it.
  std::vector<std::function<void()>> afterName = {
      [&] {
        EXPECT_EQ(Rows(packages->GetAvailableList()), (std::vector<std::string>{"Corvid", "Feline"}));
        clickRow(packages->GetAvailableList(), 1);
      },
      [&] { button(D::kAdd); },
      [&] {
        // "Bb" is still the chosen row after its move up, so "Feline" lands directly below it,
        // ahead of "Aa".
        EXPECT_EQ(Rows(packages->GetSelectedList()),
                  (std::vector<std::string>{std::string(kMark) + "Bb", "Feline", "Aa"}));
        clickRow(packages->GetAvailableList(), 0);
      },
      [&] { button(D::kDelete); },
      [&] {
        EXPECT_EQ(Messages(), std::vector<std::string>{"Confirm To Delete Package?"});
        EXPECT_TRUE(Rows(packages->GetAvailableList()).empty());
        button(D::kOk);
      },
      [&] {
        EXPECT_EQ(dialog()->GetMeasurePage()->GetPackage(), b);
        EXPECT_STREQ(dialog()->GetMeasurePage()->GetNameEdit()->GetText(), "Bb");
        // The rows repeat the order of the Selected list, with the default flag on "Bb" instead of
        // "Aa".
        EXPECT_EQ(Offered(modes[0]), (std::vector<std::string>{"Bb*", "Feline", "Aa"}));
        // OK has already removed the package from the manager. The page stays modified until
        // Apply, which is the step that clears the flag.
        EXPECT_EQ(Packages().FindPackDef(cId), nullptr);
        EXPECT_TRUE(dialog()->IsModified());
        ClickCentre(dialog()->GetApplyButton());
      },
      [&] {
        EXPECT_FALSE(dialog()->IsModified());
        CloseSetupPage();
        Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0);
      },
  };
  Script({
      [&] { Mail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_OPEN_PRESET_DIALOG, HPresetDlgMsgProcessor::kParamExamModeGiven,
                 modes[0]); },
      [&] {
        // A failed ASSERT leaves only this lambda, not the test, so the steps after it would still
        // run.
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialog()->GetMeasurePage()->GetPackage(), a);
        ClickCentre(dynamic_cast<HGraphObject*>(Descendant(dialog(), HAppPresetTopPage::kAdvanced)));
      },
  });
  WhenShown<HPackageCustomDlg>([&](HPackageCustomDlg* d) {
    packages = d;
    EXPECT_EQ(d->GetX() + d->GetWidth(), 1024);
    EXPECT_EQ(Rows(d->GetSelectedList()), (std::vector<std::string>{std::string(kMark) + "Aa", "Bb"}));
    EXPECT_EQ(Rows(d->GetAvailableList()), std::vector<std::string>{"Corvid"});
    Script({
        [&] { clickRow(packages->GetSelectedList(), 1); },
        [&] {
          // "Bb" is the last row, so Move Down is off, and with no available row chosen Add and
          // Delete are off as well.
          EXPECT_EQ(Enabled(*packages), (std::set<int32_t>{D::kMoveUp, D::kDefault, D::kAddAll, D::kRemove,
                                                           D::kRemoveAll, D::kNew, D::kOk, D::kCancel}));
          button(D::kDefault);
        },
        [&] { button(D::kMoveUp); },
        [&] {
          EXPECT_EQ(Rows(packages->GetSelectedList()), (std::vector<std::string>{std::string(kMark) + "Bb", "Aa"}));
          button(D::kNew);
        },
    });
    WhenShown<HPackNameInputDlg>([&](HPackNameInputDlg* box) {
      Script({
          [&] { Type("Aa"); },
          [&, box] { ClickCentre(box->GetOk()); },
          [&, box] {
            // Refused: the box stays open with its text.
            EXPECT_EQ(Messages(), std::vector<std::string>{"The Package Already Exist"});
            EXPECT_TRUE(box->IsRunning());
            // One backspace for each letter of "Aa"; otherwise the next step would produce
            // "AaFeline".
            Key(KEY_BACKSPACE);
            Key(KEY_BACKSPACE);
          },
          [&] { Type("Feline"); },
          [&, box] { ClickCentre(box->GetOk()); },
      });
      Script(afterName);
    });
  });
  // The steps and callbacks above run inside this call, so the locals they capture by reference
  // are still alive.
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  // Without this check a script that stalled would skip its remaining expectations silently.
  EXPECT_TRUE(ScriptDone());
  const std::string found = StoredMeasurements(root);
  // The search is plain text over the stored content, so both names have to be ones that nothing
  // else there contains.
  EXPECT_NE(found.find("Feline"), std::string::npos) << found;
  EXPECT_EQ(found.find("Corvid"), std::string::npos) << found;
}

}  // namespace
