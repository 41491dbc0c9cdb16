// The "Hospital Information", "General#02" and "Biopsy" tabs of the System
// Preset pane, clicked in the real Setup tree: what each control changes is
// read back from its store's file by the Python reader after "Apply", and a
// pane left with "Cancel" leaves every file as it was (byte for byte).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../preset/PresetFixture.h"
#include "SetupFixture.h"
#include "pel/HPosixTime.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HPowerIds.h"
#include "support/HeldHostClock.h"
#include "support/RunProgram.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HSpinBox.h"
#include "zivudid/framework/widgets/HTimeEdit.h"

namespace {


// Drives the System Preset pane through simulated clicks and keys and then reads the results from
// the stores' files. A test hands RunSetup a list of steps, which run while the mail that opens
// Setup is being handled, so what follows RunSetup sees Setup's final state. The system clock is
// built over a held host clock that counts its writes, which lets tests set date and time without
// touching the machine's own.
class SystemPresetPages : public SetupFixture {
 protected:
  // The page has to be registered before a test opens Setup. The host member is already
  // constructed when this body runs, although it is declared further down, so the clock can take
  // it here.
  SystemPresetPages() {
    RegisterSystemPresetPage();
    clock = new HZivudidSysTimer(App(), new HOperationSystem::HPosixRealTimeClock(host));
  }
  // The destructor body runs before the members are destroyed, so the clock goes while the host it
  // was built on still exists.
  ~SystemPresetPages() override { delete clock; }

  // Looked up again on each call and null when the current page is of another type. Callers use
  // the result unchecked, so call it from a step, while the pane is open.
  static HSystemPresetDlg* Pane() { return dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage); }
  // The index counts from zero: 1 leads to the general controls and 3 to the biopsy ones. The
  // click goes to the tab itself, so the page changes the way it does for a user.
  void Tab(int32_t index) {
    HPageCtrl* pages = Pane()->GetUI().pageCtrl;
    ClickCentre(pages->GetEntry(index)->GetTab());
  }
  template <class T>
  static T* Control(int32_t id) {
    // Null comes back both for an id that is not below the pane and for a control of another type
    // than T.
    return dynamic_cast<T*>(SetupFindDescendant(Pane(), id));
  }
  void ClickControl(int32_t id) { ClickCentre(Control<HGraphObject>(id)); }
  // Replaces the text by key strokes instead of setting it, so the control's own limits and
  // character filters take part. The click comes first to put the keys into this control, and the
  // old text is deleted so that the new one is not appended to it.
  void Retype(HEditText* edit, const std::string& text) {
    Click(edit->GetX() + 8, edit->GetY() + edit->GetHeight() / 2);
    edit->SelectAll();
    Key(KEY_DELETE);
    Type(text);
  }
  // The host file of a store.
  std::string StoreFile(int32_t store) const {
    // An id that belongs to no data server, or a server that gives no path, yields an empty
    // string. Otherwise the drive path is turned into the path on the host, which the Python
    // reader and ifstream need.
    char path[kPresetPathBuffer] = "";
    auto* server = dynamic_cast<HDataServerBase*>(FindObjectById(store));
    return server && server->GetDataFilePath(path, sizeof path) ? root.Host(path) : "";
  }
  // The reader's value (hex bytes) of a record of a store file.
  std::string Stored(int32_t file, uint32_t tag) const {
    // Runs the reader over the whole file and returns the rest of the first line that holds the
    // tag. A tag that is not there gives "missing", which then shows up in the failed comparison.
    const std::string path = StoreFile(file);
    const ProgramResult r =
        RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/psd_records.py", path}, "", {}, true);
    EXPECT_EQ(r.status, 0) << file << ": " << r.out;
    // The tag is padded to eight upper-case digits: 0x80403C becomes "/0080403C ", ten characters
    // with slash and blank. The value therefore starts ten past the match, and twelve bytes hold
    // the name with its terminator.
    char name[12];
    std::snprintf(name, sizeof name, "/%08X ", tag);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (auto at = line.find(name); at != std::string::npos) return line.substr(at + 10);
    return "missing";
  }
  // Reads in binary mode, so the comparison covers each byte. A file that cannot be opened gives
  // an empty string.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Setup runs the steps; the last leaves it unless the steps end it themselves.
  void RunSetup(std::vector<std::function<void()>> steps, bool leave = true) {
    // The steps are taken by value, so the added step does not show in the caller's vector. Pass
    // false when the steps make Setup end by themselves, otherwise the last step would be left
    // over.
    if (leave) steps.push_back([&] { Mail(SETUP_TREE_DIALOG_ID, MAIL_END_SETUP, 0, 0); });
    Script(std::move(steps));
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    // Checked directly after the mail returns: a step that did not run would mean its expectations
    // were skipped unnoticed.
    EXPECT_TRUE(ScriptDone());
  }

  HeldHostClock host;
  HZivudidSysTimer* clock = nullptr;
};

TEST_F(SystemPresetPages, EachGeneralControlReachesItsStoreFileOnApply) {
  const struct {
    int32_t click;           // a radio button or check box
    const char* delay;       // typed into the screen-saver delay
    int32_t file;
    uint32_t tag;
    const char* stored;
  } cases[] = {
      {32806, "75", GENERAL_STORE_ID, 0x80403C, "00000000"},  // "Large" stores 0, the delay at most 60
      {32796, nullptr, GENERAL_STORE_ID, 0x804038, "01000000"},
      {32843, nullptr, SYSTEM_STORE_ID, 0x80401E, "03000000"},  // "Comment"
      {32814, nullptr, GENERAL_STORE_ID, 0x804032, "00000000"},  // the screen saver off
  };
  // The general tab has to be opened first, because the controls of the cases are on it.
  std::vector<std::function<void()>> steps = {[&] { Tab(1); }};
  for (const auto& c : cases) {
    // Capturing c by reference is fine here: it is bound to an element of cases, not to a loop
    // copy, and cases lives until RunSetup is done.
    steps.push_back([&] { ClickControl(c.click); });
    if (c.delay) steps.push_back([&] { Retype(Control<HSpinBox>(HPageGeneralPreset::kDelay), c.delay); });
  }
  // The last case has just switched the screen saver off, so the delay is checked in its disabled
  // state. The typed 75 has already been limited to 60.
  steps.push_back([&] {
    EXPECT_TRUE(Pane()->HasUnsavedChanges());
    // Off keeps the delay, but it cannot be edited.
    EXPECT_FALSE(Control<HSpinBox>(HPageGeneralPreset::kDelay)->IsOwnEnabled());
    EXPECT_STREQ(Control<HSpinBox>(HPageGeneralPreset::kDelay)->GetText(), "60");
    ClickCentre(Pane()->GetUI().applyButton);
  });
  steps.push_back([&] {
    // Reading waits for the step after the click on Apply. All cases are compared after one Apply,
    // so they also show that the settings do not overwrite each other.
    for (const auto& c : cases) EXPECT_EQ(Stored(c.file, c.tag), c.stored) << c.click;
    // Four bytes, lowest first: 0x3c is 60, the limited delay and not the 75 that was typed.
    EXPECT_EQ(Stored(GENERAL_STORE_ID, 0x804034), "3c000000");
    EXPECT_FALSE(Pane()->HasUnsavedChanges());
  });
  RunSetup(steps);
  // The first box's text is read only when the expectation fails, that is, when there is at least
  // one box.
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
  EXPECT_EQ(host.writes, 0) << "the clock was not touched";
}

TEST_F(SystemPresetPages, EditsLeftWithCancelChangeNoFile) {
  const int32_t files[] = {GENERAL_STORE_ID, SYSTEM_STORE_ID, OTHER_STORE_ID, LOCALE_STORE_ID, PUNCTURE_STORE_ID};
  // A first run applies the pane without edits, so whatever Apply writes by itself is in the files
  // before their bytes are recorded.
  RunSetup({[&] { ClickCentre(Pane()->GetUI().applyButton); }});
  std::map<int32_t, std::string> before;
  for (int32_t f : files) before[f] = Bytes(StoreFile(f));
  // Answers the question asked on leaving, which the second run must bring up because it ends with
  // unsaved edits.
  boxes.answer = DLG_RESULT_CANCEL;
  // No tab is clicked for the telephone, since the pane opens on the page that holds it.
  RunSetup({[&] { Retype(Control<HEditText>(HPageLocalePreset::kTelephone), "+49 (0) 123-45"); },
            [&] { Tab(1); },
            [&] { ClickControl(32807); },
            [&] { ClickControl(32844); },
            [&] { Tab(3); },
            [&] { ClickControl(32896); }});
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Do you want to save?");
  for (int32_t f : files) EXPECT_EQ(Bytes(StoreFile(f)), before[f]) << f;
}

TEST_F(SystemPresetPages, HospitalTextsAreStoredAndTheTelephoneTakesOnlyANumber) {
  // Of the typed characters the "a" and the second plus are dropped, while the leading plus,
  // blanks, brackets and hyphen stay, which leaves "+49 (0) 123-45".
  RunSetup({[&] { Retype(Control<HEditText>(HPageLocalePreset::kTelephone), "+49 (0) 1a+23-45"); },
            [&] {
              ClickCentre(Control<HEditBox>(HPageLocalePreset::kName));
              // One backslash is typed between the two words; the field drops it.
              Type("Vet\\Clinic");
              ClickCentre(Pane()->GetUI().applyButton);
            },
            [&] {
              // The letter and the inner plus were refused as they were typed.
              EXPECT_STREQ(Control<HEditText>(HPageLocalePreset::kTelephone)->GetText(), "+49 (0) 123-45");
              EXPECT_STREQ(Control<HEditBox>(HPageLocalePreset::kName)->GetText(), "VetClinic");
            }});
  // The 28 hex digits are the 14 characters of "+49 (0) 123-45". Only this prefix is compared, so
  // the test says nothing about the bytes behind the text.
  EXPECT_EQ(Stored(LOCALE_STORE_ID, 0x80400C).substr(0, 28), "2b3439202830292031323"
                                                          "32d3435");
  EXPECT_EQ(Stored(LOCALE_STORE_ID, 0x804000).substr(0, 18), "566574436c696e6963");
}

TEST_F(SystemPresetPages, TheDateAndTimeSetTheClockAndMoveTheRunStart) {
  const HDateTime start = CurrentDateTime();
  HLogSysStat::SetStartTime(start);
  const struct {
    int32_t days, hour, minute;
  } cases[] = {{1, 14, 5}, {-2, 0, 0}};  // midnight is a time
  // The second pass starts from the clock the first one set, so its two days back are counted from
  // the moved date. That is why before and runStart are read anew in each pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    const HDateTime before = CurrentDateTime();
    const HDateTime runStart = HLogSysStat::GetStartTime();
    RunSetup({[&] { Tab(1); },
              [&] {
                auto* page = dynamic_cast<HPageGeneralPreset*>(Pane()->GetUI().generalPage);
                page->DateEdit()->SetDate(before.date.AddDays(c.days));
                page->TimeEdit()->SetTime(c.hour, c.minute, 0);
                ClickCentre(Pane()->GetUI().applyButton);
              }});
    const HDateTime now = CurrentDateTime();
    EXPECT_EQ(before.date.DaysBetween(now.date), c.days);
    EXPECT_EQ(now.time.GetHour(), c.hour);
    EXPECT_EQ(now.time.GetMinute(), c.minute);
    EXPECT_EQ(host.now.hour, c.hour);
    const HDateTime moved = HLogSysStat::GetStartTime();
    // The run's start moved by the change, so the running time did not jump.
    const int64_t change = int64_t(before.date.DaysBetween(now.date)) * 86400 +
                           (now.time.Milliseconds() - before.time.Milliseconds()) / 1000;
    // With a clock at 10:00 and the first case, the change is one day and 4 h 5 min, 86400 + 14700
    // = 101100 seconds, and the run's start must move by the same amount. The second case goes
    // from 14:05 to midnight two days earlier, -172800 - 50700 = -223500.
    const int64_t shift = int64_t(runStart.date.DaysBetween(moved.date)) * 86400 +
                          (moved.time.Milliseconds() - runStart.time.Milliseconds()) / 1000;
    EXPECT_EQ(shift, change);
  }
  EXPECT_EQ(host.writes, 4);  // date and time, twice
}

TEST_F(SystemPresetPages, ChineseRecommendsARestartEndsSetupAndSwitchesTheInput) {
  // Stands at object id 5 to record the mails sent there, and so must exist before the language is
  // applied.
  auto* ime = new MailRecorder(App(), 5);
  RunSetup({[&] { Tab(1); },
            [&] { ClickCentre(Control<HComboBox>(HPageGeneralPreset::kLanguage)); },
            [&] {
              HComboBox* box = Control<HComboBox>(HPageGeneralPreset::kLanguage);
              HPopupListview* list = box->GetDropDownList();
              // A failed ASSERT leaves just this lambda, so it spares the null access below while
              // the remaining steps still run.
              ASSERT_NE(list, nullptr);
              ASSERT_EQ(list->GetItemCount(), 10);
              // Row 1 is the second entry. The click position comes from the row's own rectangle,
              // which is available once the list has been opened in the step before.
              const HRect row = list->GetItemRect(1);
              Click(row.left + 10, (row.top + row.bottom) / 2);
            },
            [&] {
              auto* page = dynamic_cast<HPageGeneralPreset*>(Pane()->GetUI().generalPage);
              EXPECT_EQ(page->EditedLocale().language, 13);
              EXPECT_EQ(page->EditedLocale().region, 4);
              ClickCentre(Pane()->GetUI().applyButton);
            }},
           false);
  EXPECT_EQ(SetupScreen(), nullptr) << "Setup ended after the restart notice";
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(boxes.boxes[0].caption, "Reboot");
  EXPECT_EQ(boxes.boxes[0].text.rfind("System language has changed", 0), 0u);
  EXPECT_EQ(Stored(LOCALE_STORE_ID, 0x804001), "0d000000");
  EXPECT_EQ(Stored(LOCALE_STORE_ID, 0x80400A), "04000000");
  // The mail may stand anywhere among those recorded, as neither its position nor its neighbours
  // matter.
  EXPECT_NE(std::find(ime->mails.begin(), ime->mails.end(), 26), ime->mails.end());
  delete ime;
}

TEST_F(SystemPresetPages, ABracketChoiceAndTheDotSizeReachThePunctureFile) {
  // The probes have to be in the directory before the store is told to refresh, and both before
  // Setup fills its lists.
  HPodProbeDirectory::GetInstance().SetProbeData({BiopsyProbe(4, {"B1", "B2"}), BiopsyProbe(7, {"C1"})});
  Mail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_REFRESH, 0, 0);
  // Collects one column from top to bottom. GetItemText takes the column first and the row second.
  const auto cells = [](HListView* list, int32_t column) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(column, i));
    return texts;
  };
  RunSetup({[&] { Tab(3); },
            [&] {
              auto* page = dynamic_cast<HPagePuncturePreset*>(Pane()->GetUI().puncturePage);
              EXPECT_EQ(cells(page->ProbeList(), 0), (std::vector<std::string>{"P4", "P7"}));
              EXPECT_EQ(cells(page->ProbeList(), 1), (std::vector<std::string>{"B1", "C1"}));
              EXPECT_EQ(cells(page->BracketList(), 0), (std::vector<std::string>{"B1", "B2"}));
              // The second bracket, as the list reports a row chosen by key.
              page->BracketList()->SetCurSel(1, true);
            },
            [&] {
              auto* page = dynamic_cast<HPagePuncturePreset*>(Pane()->GetUI().puncturePage);
              // Choosing a bracket in one list has to show at once beside its probe in the other:
              // P4 goes from B1 to B2 and P7 keeps C1.
              EXPECT_EQ(cells(page->ProbeList(), 1), (std::vector<std::string>{"B2", "C1"}));
              // Another bracket alone is no change the tree asks about.
              EXPECT_FALSE(Pane()->HasUnsavedChanges());
              // The dot size does count as a change, so it is what makes the pane unsaved before
              // Apply.
              ClickControl(32896);
            },
            [&] {
              EXPECT_TRUE(Pane()->HasUnsavedChanges());
              ClickCentre(Pane()->GetUI().applyButton);
            }});
  const std::string record = Stored(PUNCTURE_STORE_ID, 0x804000);
  // The last piece compared ends at digit 52 + 12 = 64, so a shorter record must stop the test
  // here.
  ASSERT_GE(record.size(), 64u);
  EXPECT_EQ(record.substr(46, 2), "02");        // "Thick"
  // Two digits make a byte, so this starts at byte 26 and holds three 16-bit numbers, low byte
  // first: 4, 2 and 1. The chosen bracket is counted from zero.
  EXPECT_EQ(record.substr(52, 12), "040002000100");  // probe 4, two brackets, the second chosen
}

TEST_F(SystemPresetPages, TimeZonesGiveTheClockTheirWord) {
  // The zone number fills the upper 16 bits and a second number the lower ones: zone 26 gives 26 *
  // 65536 + 1440 = 1705376.
  const struct {
    int32_t zone, word;
  } cases[] = {{26, 26 * 65536 + 1440}, {56, 56 * 65536 + 960}, {18, 18 * 65536 + 1650}, {74, 74 * 65536 + 660}};
  for (const auto& c : cases) EXPECT_EQ(TimeZoneClockWord(c.zone), c.word) << c.zone;
}

}  // namespace
