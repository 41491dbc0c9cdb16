// The print service table as the "Printer" tab edits it, against the
// peripheral preset store: services added into the lowest free entry and
// refused past ten or under a taken or empty name, the report service never
// removed, paper and orientation with the size they store, margins from the
// printer's edges, and a save that reaches the store and the manager; the
// printers the tab offers, and the recorder tab's lists over the record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zivudid/application/preset/PresetFixture.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/application/periapp/media/HPeriPresetDlg.h"
#include "zivudid/application/periapp/media/HPrintServiceEditor.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/HPeripheralPresets.h"

namespace {

// Runs the peripheral tabs' editing classes against a real preset tree and compares what they hold
// with the bytes in the printer store. The constructor starts the tree, takes the store from it
// and puts a print service manager over it. An editor or page works on its own copy of the record,
// so the tests read that copy through its accessors and the stored record through Stored() or the
// store's Word(). Restart() replaces the tree, so tests that use it drop the manager first and
// fetch the store again before reading through it.
class PrintServiceEditor : public PresetFixture {
 protected:
  PrintServiceEditor() {
    Start();
    store = presets->GetPeriAndNetStore()->GetPrinterStore();
    manager = std::make_unique<HPrintServiceMng>(nullptr);
  }
  ~PrintServiceEditor() override { manager.reset(); }
  // Points into the store's live record, without copying or a range check: the index must be 0 to
  // 9, and the pointer must not be kept across a restart.
  const uint8_t* Stored(int32_t index) const {
    return store->Data() + kPrintServicesOffset + kPrintServiceSize * static_cast<uint32_t>(index);
  }
  HPrinterPresetServer* store = nullptr;
  std::unique_ptr<HPrintServiceMng> manager;
};

TEST_F(PrintServiceEditor, ServicesTakeTheLowestFreeEntryUpToTenUnderNamesOfTheirOwn) {
  HPrintServiceEditor editor(&sender);
  // A fresh store already holds the report service in entry 0, so the first added service gets
  // index 1.
  ASSERT_EQ(editor.Services(), std::vector<int32_t>{0});
  const char* error = nullptr;
  EXPECT_EQ(editor.Add(HPrintServiceEditor::kDigital, "Ward", &error), 1);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(editor.Add(HPrintServiceEditor::kAnalog, "Video", &error), 2);
  // Two words checked as one number: one row and one column give 1 * 10 + 1 = 11.
  EXPECT_EQ(editor.Word(1, PRINT_ENTRY_ROWS) * 10 + editor.Word(1, PRINT_ENTRY_COLUMNS), 11);
  EXPECT_EQ(editor.Word(1, PRINT_ENTRY_ORIENTATION), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(editor.Entry(2) + PRINT_ENTRY_PRINTER), "Black and White Printer");
  EXPECT_TRUE(editor.HasChanges());
  // "Report Print" is the name in entry 0, so the report service's name counts as taken like a
  // user service's.
  const struct {
    const char* name;
    const char* error;
  } refused[] = {{"Report Print", "The service name exists!"},
                 {"Ward", "The service name exists!"},
                 {"", "The service name can not be empty!"}};
  for (const auto& r : refused) {
    EXPECT_EQ(editor.Add(HPrintServiceEditor::kDigital, r.name, &error), -1) << r.name;
    EXPECT_STREQ(error, r.error) << r.name;
  }
  EXPECT_FALSE(editor.Remove(0)) << "the report print service stays";
  // Removing a service leaves a hole and moves no other entry. An index therefore stays valid for
  // its service, and "Video" is still 2.
  EXPECT_TRUE(editor.Remove(1));
  EXPECT_EQ(editor.Services(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(editor.Add(HPrintServiceEditor::kDigital, "Laser", &error), 1) << "the emptied slot first";
  // Entries 0, 1 and 2 are in use here, so the seven names S3 to S9 land on the index they carry
  // and fill the table to ten.
  for (int32_t i = 3; i < 10; ++i) ASSERT_EQ(editor.Add(HPrintServiceEditor::kDigital, "S" + std::to_string(i), &error), i);
  EXPECT_EQ(editor.Add(HPrintServiceEditor::kDigital, "Eleventh", &error), -1);
  EXPECT_STREQ(error, "Operation failed. The maximum print service number is 10.");

  // A new name is refused when another service has it, and stored at once.
  EXPECT_FALSE(editor.Rename(2, "Laser", &error));
  EXPECT_TRUE(editor.Rename(2, "Video", &error)) << "its own name";
  // The report service cannot be removed, but it can be renamed.
  EXPECT_TRUE(editor.Rename(0, "Reports", &error));
  EXPECT_STREQ(reinterpret_cast<const char*>(Stored(0) + PRINT_ENTRY_NAME), "Reports");
  // The changed mark is what the manager's sync query looks for when it unbinds panel keys from
  // renamed services, so the rename has to store it along with the name.
  EXPECT_EQ(Stored(0)[PRINT_ENTRY_CHANGED], 1);
  EXPECT_EQ(Stored(1)[PRINT_ENTRY_IN_USE], 0) << "nothing else is stored before a save";
}

TEST_F(PrintServiceEditor, PaperOrientationAndMarginsAreStoredAsThePrinterGivesThem) {
  HPrintServiceEditor editor(&sender);
  const int32_t s = editor.Add(HPrintServiceEditor::kDigital, "Ward", nullptr);
  // Width and height are kept in tenths of a millimetre: 2100 reads as 210.0mm.
  editor.SetPaper(s, BuiltInPapers()[1]);
  EXPECT_EQ(PaperSizeText(editor.Word(s, PRINT_ENTRY_WIDTH), editor.Word(s, PRINT_ENTRY_HEIGHT)), "210.0mm * 297.0mm");
  editor.SetOrientation(s, 2);
  EXPECT_EQ(PaperSizeText(editor.Word(s, PRINT_ENTRY_WIDTH), editor.Word(s, PRINT_ENTRY_HEIGHT)), "297.0mm * 210.0mm");
  // The swap belongs to the change of orientation, not to the call, so giving the same value twice
  // must leave the size alone.
  editor.SetOrientation(s, 2);
  EXPECT_EQ(editor.Word(s, PRINT_ENTRY_WIDTH), 2970) << "no second swap";
  // Paper picked while the orientation is 2 is stored already turned: 215.9 by 279.4 goes in as
  // 279.4 by 215.9.
  editor.SetPaper(s, BuiltInPapers()[0]);
  EXPECT_EQ(PaperSizeText(editor.Word(s, PRINT_ENTRY_WIDTH), editor.Word(s, PRINT_ENTRY_HEIGHT)), "279.4mm * 215.9mm");
  EXPECT_EQ(editor.Word(s, PRINT_ENTRY_PAPER_CODE), 1);

  // Margins come out as left, right, top, bottom in whole millimetres. In the last case the left
  // edge is 400 dots at 100 per inch, 101.6 mm, and the right is 2000 - 400 - 1000 = 600 dots,
  // 152.4 mm, so both are cut to 50. Top and bottom have no edge and get the minimum of 1.
  const struct {
    HPrinterMetrics metrics;
    int32_t margins[4];
  } cases[] = {
      {{300, 300, 0, 0, 2480, 3508, 2480, 3508}, {1, 1, 1, 1}},      // no unprintable edge: 1 mm, not 0
      {{300, 300, 50, 59, 2480, 3508, 2380, 3390}, {7, 7, 8, 8}},    // 4.23 mm, 4.23, 4.99, 4.99
      {{100, 100, 400, 0, 2000, 1000, 1000, 1000}, {50, 50, 1, 1}},  // capped at 50
  };
  for (const auto& c : cases) {
    int32_t margins[4] = {};
    ASSERT_TRUE(MarginsFromPrinter(c.metrics, margins));
    EXPECT_EQ(std::vector<int32_t>(margins, margins + 4), std::vector<int32_t>(c.margins, c.margins + 4));
  }
  // With a resolution of zero no margin can be worked out; the nines show that the caller's values
  // survive the refusal.
  int32_t unchanged[4] = {9, 9, 9, 9};
  EXPECT_FALSE(MarginsFromPrinter({0, 300}, unchanged));
  EXPECT_EQ(unchanged[0], 9);

  auto codes = [](const std::vector<HPrinterPaper>& papers) {
    std::vector<int32_t> c;
    for (const HPrinterPaper& p : papers) c.push_back(p.code);
    return c;
  };
  // Legal is dropped, and the rest do not keep the order in which the printer listed them.
  EXPECT_EQ(codes(OfferedPapers({{9, "A4"}, {5, "Legal"}, {70, "A6"}, {1, "Letter"}, {13, "B5"}})), (std::vector<int32_t>{1, 9, 13, 70}));
  EXPECT_EQ(codes(OfferedPapers({{5, "Legal"}, {8, "A3"}})), (std::vector<int32_t>{5, 8})) << "none of the four: all";
  EXPECT_EQ(codes(OfferedPapers({{256, "Roll"}, {9, "A4"}})), (std::vector<int32_t>{256, 9})) << "a custom-paper device";
}

TEST_F(PrintServiceEditor, ASavedServiceIsTheStoresAndTheManagersAndTheDefault) {
  HPrintServiceEditor editor(&sender);
  const int32_t s = editor.Add(HPrintServiceEditor::kDigital, "Ward", nullptr);
  editor.SetPrinter(s, "Office");
  editor.SetPaper(s, BuiltInPapers()[1]);
  editor.MakeDefault(s);
  // Checked first, so that the false after Save() shows the save cleared the mark.
  ASSERT_TRUE(editor.IsModified(s));
  editor.Save(s);
  EXPECT_FALSE(editor.IsModified(s));
  EXPECT_FALSE(editor.HasChanges());
  EXPECT_EQ(std::memcmp(Stored(s), editor.Entry(s), kPrintServiceSize), 0);
  EXPECT_EQ(store->GetCurrentService(), s);
  PrintServiceInfo found;
  // The name is the query's input; the manager fills in the rest of the record.
  std::strcpy(found.name, "Ward");
  ASSERT_EQ(Mail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_FIND, &found), 1);
  EXPECT_STREQ(found.printer, "Office");
  // The manager answers in whole millimetres, so the stored 2100 becomes 210.
  EXPECT_EQ(found.paperWidth, 210);
  // The store's file holds it after a restart.
  manager.reset();
  Restart();
  store = presets->GetPeriAndNetStore()->GetPrinterStore();
  EXPECT_STREQ(reinterpret_cast<const char*>(Stored(s) + PRINT_ENTRY_NAME), "Ward");
}

TEST(PrinterTab, FaxQueuesAndThePdfWriterAreNotOffered) {
  // With its terminator this name needs 257 bytes, one more than the record holds; it is left out,
  // not cut short.
  const std::string tooLong(256, 'p');
  // "fax" and "FAX" count anywhere in a name, while "PDFCreator" must be the whole name, which is
  // why "PDFCreator2" stays.
  const std::vector<_TEXT_PRINTER_INFO> offered =
      OfferedPrinters({"Ward Laser", "fax1", "Office FAX", "PDFCreator", "PDFCreator2", "", tooLong, "Faxless"});
  std::vector<std::string> names;
  for (const _TEXT_PRINTER_INFO& p : offered) names.emplace_back(p.name);
  // "Faxless": only the two spellings count, as the spooler's names go.
  EXPECT_EQ(names, (std::vector<std::string>{"Ward Laser", "PDFCreator2", "Faxless"}));
  static_assert(sizeof(_TEXT_PRINTER_INFO) == 256);
}

TEST_F(PrintServiceEditor, TheRecorderTabStoresItsChoicesAndLeavesTheServicesAlone) {
  HPrintServiceEditor editor(&sender);
  editor.Add(HPrintServiceEditor::kDigital, "Ward", nullptr);  // not saved
  HDVDPresetPage page(&sender);
  EXPECT_EQ(page.Field(PERI_BAUD_RATE), 9600) << "the factory rate";
  EXPECT_EQ(page.Field(PERI_CURRENT_RECORDER), 0);
  // Offsets are bytes into the peripheral record. Most lists store the row number itself, but the
  // baud rate list stores the rate. It appears twice, and the later 1200 is what remains.
  const struct {
    int32_t list, row;
    uint32_t offset;
    int32_t value;
  } cases[] = {
      {HDVDPresetPage::kInputChannel, 1, 60, 1},   {HDVDPresetPage::kOutputMode, 1, 48, 1},
      {HDVDPresetPage::kRecordQuality, 3, 56, 3},  {HDVDPresetPage::kLanguage, 1, 52, 1},
      {HDVDPresetPage::kMedium, 1, 64, 1},         {HDVDPresetPage::kBaudRate, 4, PERI_BAUD_RATE, 19200},
      {HDVDPresetPage::kBaudRate, 0, PERI_BAUD_RATE, 1200}, {HDVDPresetPage::kCurrentRecorder, 2, PERI_CURRENT_RECORDER, 2},
  };
  for (const auto& c : cases) {
    page.Choose(c.list, c.row);
    EXPECT_EQ(page.Field(c.offset), c.value) << c.list << " row " << c.row;
  }
  // A row outside the list leaves the field at its last valid choice.
  page.Choose(HDVDPresetPage::kCurrentRecorder, 3);  // no such row
  page.Choose(HDVDPresetPage::kBaudRate, -1);
  EXPECT_EQ(page.Field(PERI_CURRENT_RECORDER), 2);
  EXPECT_EQ(page.Field(PERI_BAUD_RATE), 1200);
  EXPECT_EQ(store->Word(PERI_CURRENT_RECORDER), 0) << "nothing stored before OK";
  page.Store();
  for (const auto& c : cases) {
    // The 19200 case was overwritten by the later 1200, so the rate is checked on its own below.
    if (c.list != HDVDPresetPage::kBaudRate) {
      EXPECT_EQ(store->Word(c.offset), c.value) << c.list;
    }
  }
  EXPECT_EQ(store->Word(PERI_BAUD_RATE), 1200);
  EXPECT_EQ(store->Word(PERI_SERVICE_COUNT), 1) << "the unsaved service stays the editor's";
  // The next start reads them back (the store starts with no recorder current).
  manager.reset();
  Restart();
  const HDVDPresetPage next(&sender);
  EXPECT_EQ(next.Field(PERI_BAUD_RATE), 1200);
  EXPECT_EQ(next.Field(56), 3);
}

// A display that keeps the modes it is given.
class ModeDisplay : public HBrightnessDriver {
 public:
  bool SetDisplayBrightness(int32_t) override { return true; }
  bool WriteDisplayMode(uint8_t mode) override {
    modes.push_back(mode);
    return true;
  }
  std::vector<uint8_t> modes;
};

TEST_F(PrintServiceEditor, TheDisplayTabWritesTheWordsOfEachChoiceAndStoresInputAndOutput) {
  ModeDisplay display;
  GetBrightnessSetting().SetDriver(&display);
  // The brightness setting outlives this test, so it must let go of the local display. Declared
  // after the display, this guard runs before the display is destroyed, also when an assertion
  // leaves the test early.
  struct DriverBack {
    ~DriverBack() { GetBrightnessSetting().SetDriver(nullptr); }
  } driverBack;
  HDisplayPresetPage page(&sender);
  EXPECT_FALSE(page.HasChanges());
  // The choices build on one another, so their order matters. Word 0 holds output mode and size
  // together, with PAL 3 above NTSC for the same size: 5 becomes 2 on NTSC, the smallest size
  // makes it 0, and PAL makes that 3.
  const struct {
    int32_t list, row;
    std::vector<std::pair<uint32_t, int32_t>> words;
  } cases[] = {
      {HDisplayPresetPage::kVideoInputPort, 1, {{20, 2}, {28, 2}, {36, 2}}},
      {HDisplayPresetPage::kVideoInputPort, 0, {{20, 1}, {28, 2}, {36, 1}}},
      {HDisplayPresetPage::kAudioInputPort, 1, {{44, 0}}},
      {HDisplayPresetPage::kInputMode, 1, {{16, 2}}},
      {HDisplayPresetPage::kOutputMode, 0, {{0, 2}}},   // factory 5 = PAL 1024x768 -> NTSC keeps the size
      {HDisplayPresetPage::kOutputSize, 0, {{0, 0}}},   // NTSC 640x480
      {HDisplayPresetPage::kOutputMode, 1, {{0, 3}}},   // PAL 640x480
      {HDisplayPresetPage::kColorTemperature, 1, {{4, 1}}},
  };
  for (const auto& c : cases) {
    page.Choose(c.list, c.row);
    for (const auto& [offset, value] : c.words) EXPECT_EQ(page.Field(offset), value) << c.list << " row " << c.row;
  }
  EXPECT_EQ(display.modes, std::vector<uint8_t>{1}) << "only the colour temperature reaches the display, at once";
  EXPECT_TRUE(page.ColourTemperatureEdited());
  page.Choose(HDisplayPresetPage::kColorTemperature, 2);
  EXPECT_EQ(display.modes.size(), 1u) << "a row the list does not have";
  EXPECT_TRUE(page.HasChanges());
  EXPECT_EQ(store->Word(0), 5) << "nothing stored before OK";
  // Storing makes the page's present values the new baseline, so both edited marks drop.
  page.Store();
  EXPECT_FALSE(page.HasChanges());
  EXPECT_FALSE(page.ColourTemperatureEdited());
  // Where a word was chosen more than once, the last choice is stored: word 0 ends at 3, and words
  // 20 and 36 are back at 1.
  const std::pair<uint32_t, int32_t> stored[] = {{0, 3}, {4, 1}, {16, 2}, {20, 1}, {28, 2}, {36, 1}, {44, 0}};
  for (const auto& [offset, value] : stored) EXPECT_EQ(store->Word(offset), value) << offset;
}

}  // namespace
