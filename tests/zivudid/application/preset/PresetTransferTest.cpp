// Whole-preset and category transfers of the preset manager, and the package
// they travel in.
#include <cstring>

#include "PresetFixture.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetTransfer.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/application/preset/HPresetPaths.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// Drives exports, imports and factory restores through mails to the preset manager and compares
// the files and stores before and after. A typical test starts a tree, exports it, changes a
// store, imports the package and looks at what came back. Imports that must fail get packages
// built by hand, with one property wrong at a time. The progress callback is a plain function, so
// its count lives in a global that is set to zero for each test.
int32_t g_progressCalls = 0;
void CountProgress(int32_t, int32_t, intptr_t) { ++g_progressCalls; }

// Adds short forms of the manager's transfer mails to the fixture. The progress record is
// registered with a running manager, so Start comes first, and a test that restarts the tree
// registers it again.
class PresetTransfer : public PresetFixture {
 protected:
  PresetTransfer() { g_progressCalls = 0; }
  void RegisterProgress() { Mail(PRESET_MANAGER_ID, MAIL_SET_PROGRESS, 0, &progress); }
  int32_t Export(int32_t mail, const char* target) { return static_cast<int32_t>(Mail(PRESET_MANAGER_ID, mail, 0, target)); }
  int32_t Import(int32_t mail, const char* source) { return static_cast<int32_t>(Mail(PRESET_MANAGER_ID, mail, 0, source)); }
  // A preset data file of our own making, with the given entries.
  void WritePackage(const std::string& path, const char* version, const char* kind, const std::vector<HPackEntry>& entries) {
    // The order is the format: header, kind element, then the entries. An entry pairs the file to
    // read with the path stored for it, so a test can put any path into a package. The ASSERT
    // macros return from the function they stand in, which is why this helper returns void.
    HFile out;
    ASSERT_TRUE(out.Open(path.c_str(), HFile::MODE_CREATE_TRUNCATE));
    uint8_t header[kPsdHeaderSize];
    BuildPsdHeader(header, version);
    ASSERT_EQ(out.Write(header, kPsdHeaderSize), kPsdHeaderSize);
    ASSERT_TRUE(WriteKindElement(out, kind));
    ASSERT_TRUE(PackEntriesToDataSet(entries, out, nullptr, 0));
    out.Close();
  }
  PresetProgressCallback progress{&CountProgress, 0};
};

TEST_F(PresetTransfer, ExportAllThenImportAllGivesBackTheSameFiles) {
  Start();
  RegisterProgress();
  const std::string system = DataPath(presets->GetSystemServer()->GetSystemStore());
  const std::string before = root.ReadFile(system);
  ASSERT_EQ(Export(MAIL_EXPORT_ALL, "D:\\all.PSD"), EXPORT_DONE);
  EXPECT_GT(g_progressCalls, 0);
  // The export goes through a temporary file, which must be gone once it is done.
  EXPECT_FALSE(PresetFileExists(PresetTempExportPath()));
  ProgramResult r = RunProgram({Python3(), FormatsReader(), "package", root.Host("D:\\all.PSD"), "1L"}, "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  // rfind with position 0 matches only at the start, so this asks whether the output begins with
  // the kind.
  EXPECT_EQ(r.out.rfind("kind 1V\n", 0), 0u);
  EXPECT_NE(r.out.find("\\Preset10_22.PSD "), std::string::npos);
  // Site files stay out of a whole export.
  EXPECT_EQ(r.out.find("\\Preset8_7.PSD "), std::string::npos);

  // Param 20 sets the value. Saving it makes the file differ from the exported one; without that
  // difference the import below would prove nothing.
  Mail(SYSTEM_STORE_ID, 1141, 20, 5);
  Mail(SYSTEM_STORE_ID, MAIL_PRESET_SAVE, 0, 0);
  ASSERT_NE(root.ReadFile(system), before);
  ASSERT_EQ(Import(MAIL_IMPORT_ALL, "D:\\all.PSD"), IMPORT_DONE);
  EXPECT_EQ(root.ReadFile(system), before);
  EXPECT_EQ(presets->GetSystemServer()->GetSystemStore()->Record().defaultSpecies, 0);  // the tree read it again
}

// RegisterProgress is left out on purpose, so the manager has no callback to report to.
TEST_F(PresetTransfer, AnExportWithoutAProgressRecordStillExports) {
  Start();
  EXPECT_EQ(Export(MAIL_EXPORT_PERIPHERAL, "D:\\p.PSD"), EXPORT_DONE);
  ProgramResult r = RunProgram({Python3(), FormatsReader(), "package", root.Host("D:\\p.PSD"), "1L"}, "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("kind 1Y\n\\Preset8_11.PSD 5592 ", 0), 0u) << r.out;
}

TEST_F(PresetTransfer, ImportsCheckFormatKindAndEveryPathBeforeWritingAnything) {
  Start();
  RegisterProgress();
  const std::string peri = DataPath(presets->GetPeriAndNetStore()->GetPrinterStore());
  const std::string system = DataPath(presets->GetSystemServer()->GetSystemStore());
  const std::string periBefore = root.ReadFile(peri), systemBefore = root.ReadFile(system);
  // 5592 is the size the export test above sees for Preset8_11.PSD, so the length gives no reason
  // to refuse this file.
  root.WriteFile("D:\\evil.bin", std::string(5592, 'x'));
  const struct {
    const char* version;
    const char* kind;
    std::vector<HPackEntry> entries;
    int32_t result;
  } cases[] = {
      // Another format (an exam-mode file) and another category.
      {"PRESET DATA", "1Y", {{peri, "\\Preset8_11.PSD"}}, IMPORT_WRONG_FORMAT},
      {"1L", "1W", {{peri, "\\Preset8_11.PSD"}}, IMPORT_WRONG_KIND},
      // A peripheral file that also carries a system file, or steps out of the tree.
      {"1L", "1Y", {{peri, "\\Preset8_11.PSD"}, {"D:\\evil.bin", "\\Preset10_22.PSD"}}, IMPORT_UNPACK_FAILED},
      {"1L", "1Y", {{peri, "\\Preset8_11.PSD"}, {"D:\\evil.bin", "\\..\\..\\evil.PSD"}}, IMPORT_UNPACK_FAILED},
      {"1L", "1Y", {{"D:\\evil.bin", "\\C:\\Preset8_11.PSD"}}, IMPORT_UNPACK_FAILED},
  };
  // Every refusal must leave both files as they were, including the system file that a peripheral
  // import has no business with.
  for (const auto& c : cases) {
    WritePackage("D:\\in.PSD", c.version, c.kind, c.entries);
    EXPECT_EQ(Import(MAIL_IMPORT_PERIPHERAL, "D:\\in.PSD"), c.result) << c.version << " " << c.kind;
    EXPECT_EQ(root.ReadFile(peri), periBefore);
    EXPECT_EQ(root.ReadFile(system), systemBefore);
  }
  EXPECT_EQ(Import(MAIL_IMPORT_PERIPHERAL, "D:\\missing.PSD"), IMPORT_NOT_OPENED);
  // A damaged package is refused whole.
  WritePackage("D:\\in.PSD", "1L", "1Y", {{peri, "\\Preset8_11.PSD"}});
  std::string bytes = root.ReadFile("D:\\in.PSD");
  // Version, kind and path are right this time, so the one flipped bit is what makes the unpack
  // fail. The staging folder must not stay behind either.
  bytes[bytes.size() - 40] ^= 1;
  root.WriteFile("D:\\in.PSD", bytes);
  EXPECT_EQ(Import(MAIL_IMPORT_PERIPHERAL, "D:\\in.PSD"), IMPORT_UNPACK_FAILED);
  EXPECT_FALSE(HFsObj().IsDirectory("D:\\T7\\Preset\\Current.staging"));
}

TEST_F(PresetTransfer, ImportAllKeepsTheSiteFilesAndALocaleTheUserSet) {
  Start();
  RegisterProgress();
  ASSERT_EQ(Export(MAIL_EXPORT_ALL, "D:\\all.PSD"), EXPORT_DONE);
  Locale_Preset_Data locale;
  // Param 24 fills the record and 20 stores it whole, so it is read first to keep the other
  // fields.
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, &locale);
  locale.language = 2;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, &locale);
  DcmFrmDataStruct::DcmLocalConfig dicom;
  std::strcpy(dicom.associate.aeTitle, "SCANNER7");
  Mail(DICOM_LOCAL_STORE_ID, MAIL_DICOM_LOCAL, 20, &dicom);
  ASSERT_EQ(Import(MAIL_IMPORT_ALL, "D:\\all.PSD"), IMPORT_DONE);
  EXPECT_EQ(presets->GetLocaleStore()->Record().language, 2);
  EXPECT_STREQ(presets->GetPeriAndNetStore()->GetDicomLocalStore()->Config().associate.aeTitle, "SCANNER7");
  // The language stays 2 through the import, so there is nothing to restart for.
  EXPECT_EQ(presets->RestartAfterSetup(), 0);
}

TEST_F(PresetTransfer, ASystemImportThatChangesTheLanguageAsksForARestart) {
  Start();
  RegisterProgress();
  Locale_Preset_Data locale;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, &locale);
  locale.language = 3;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, &locale);
  ASSERT_EQ(Export(MAIL_EXPORT_SYSTEM, "D:\\sys.PSD"), EXPORT_DONE);
  // Back to the factory locale, then the system presets with language 3 return.
  root.WriteFile(DataPath(presets->GetLocaleStore()), "");
  // With its file emptied, the locale store starts from the factory record with language 1. The
  // import then changes 1 to 3, and that change is what asks for the restart.
  Restart();
  RegisterProgress();
  ASSERT_EQ(presets->GetLocaleStore()->Record().language, 1);
  ASSERT_EQ(Import(MAIL_IMPORT_SYSTEM, "D:\\sys.PSD"), IMPORT_DONE);
  EXPECT_EQ(presets->GetLocaleStore()->Record().language, 3);
  EXPECT_EQ(presets->RestartAfterSetup(), 1);
  EXPECT_EQ(presets->ExamModesChanged(), 1);
}

TEST_F(PresetTransfer, FactoryRestoreAnswersNoDataAsksOnlyAndRestoresWithBrightness) {
  Start();
  // Param 7 picks the peripheral presets and data 1 asks for the restore itself; no factory file
  // exists yet.
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_RESTORE_FACTORY, 7, 1), RESTORE_NO_FACTORY_DATA);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_RESTORE_FACTORY, 3, 1), 0);  // the exam-mode manager's
  const std::string peri = DataPath(presets->GetPeriAndNetStore()->GetPrinterStore());
  root.WriteFile("C:\\T7\\app\\Preset\\Factory\\Preset8_11.PSD", root.ReadFile(peri));
  // Filling the record with the byte 2 makes each four-byte word 0x02020202, which is easy to tell
  // from the restored values. The temporary vector lives until the mail has returned.
  Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 4, std::vector<uint8_t>(kPeriPresetSize, 2).data());
  // Data 0 changes nothing, and the word checked next still holds the filled value. The answer is
  // RESTORE_FAILED although nothing was tried, so it does not by itself mean a broken restore.
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_RESTORE_FACTORY, 7, 0), RESTORE_FAILED);  // only asked
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetPrinterStore()->Word(PERI_DISC_OPTION), 0x02020202);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_RESTORE_FACTORY, 7, 1), RESTORE_DONE);
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetPrinterStore()->Word(PERI_DISC_OPTION), 1);
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetPrinterStore()->Word(PERI_BRIGHTNESS), 14);
  // The DICOM restore leaves a configured local node alone.
  DcmFrmDataStruct::DcmLocalConfig dicom;
  Mail(DICOM_LOCAL_STORE_ID, MAIL_DICOM_LOCAL, 20, &dicom);
  root.WriteFile("C:\\T7\\app\\Preset\\Factory\\Preset8_8.PSD", "x");
  root.WriteFile("C:\\T7\\app\\Preset\\Factory\\Preset8_7.PSD", "y");
  // Both factory files exist, but storing a local configuration, even one with default values,
  // keeps Preset8_8.PSD off the list. The one-letter contents do not matter, since the list holds
  // paths.
  const auto list = presets->FactoryRestoreList(8);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front(), "C:\\T7\\app\\Preset\\Factory\\Preset8_7.PSD");
}

TEST_F(PresetTransfer, TheFactoryDataVersionComesFromItsKeyRecord) {
  Start();
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_FACTORY_DATA_VERSION, 0, 0), 0);
  std::string file(48, '\0');
  BuildPsdHeader(reinterpret_cast<uint8_t*>(file.data()), "WHOLE PRE DATA");
  // Two records follow the header. The reader has to pass over the first with its 2 bytes of data;
  // the second begins its data with 2A 01, low byte first, which gives 0x12A. The two 7s after it
  // must not count.
  const uint8_t records[] = {0x01, 0, 0, 0, 2, 0, 0, 0, 9, 9, 0x00, 0x40, 0, 0, 6, 0, 0, 0, 0x2A, 0x01, 0, 0, 7, 7};
  file.append(reinterpret_cast<const char*>(records), sizeof records);
  root.WriteFile("C:\\T7\\app\\Preset\\Factory\\FactoryData.PSD", file);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_FACTORY_DATA_VERSION, 0, 0), 0x12A);
  // Byte 29 is the second letter of the version text. A file with another text answers 0, the same
  // as no file at all.
  file[29] = 'X';  // another version text
  root.WriteFile("C:\\T7\\app\\Preset\\Factory\\FactoryData.PSD", file);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_FACTORY_DATA_VERSION, 0, 0), 0);
}

// The amounts are in KiB, copy size first. Copying 9000 into 9100 leaves 100, less than two
// percent of either amount, while 10000 leaves 1000. An empty copy still needs the 20, and exactly
// 20 is enough.
TEST(PresetCopy, TheFreeSpaceRuleLeavesTwoPercentAndTwentyKiB) {
  EXPECT_TRUE(HasSpaceForCopy(9000, 10000));
  EXPECT_FALSE(HasSpaceForCopy(9000, 9100));
  EXPECT_TRUE(HasSpaceForCopy(0, 20));
  EXPECT_FALSE(HasSpaceForCopy(0, 19));
}

}  // namespace
